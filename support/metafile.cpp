/*
 * Records drawing calls as an enhanced-metafile byte stream in memory and writes it as a file when
 * closed. EnhMetaFileRecorder overrides the device-context calls: each one appends a record, then
 * passes the call on to DeviceContext. Room for the header is kept at the start of the buffer and
 * filled in by close(), once the device-pixel bounds, the record count and the highest object
 * index are known. Pens, brushes and fonts get table indexes as they are first selected, and leave
 * the table again when deselected. Closed or loaded pictures live in a handle table that the play
 * and delete functions use.
 */
#include "support/metafile.h"

#include "support/text1252.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace vorlap {

namespace {

// Record types of the format that we write and play.
enum : std::uint32_t {
    kHeader = 1,
    kPolygon = 3,
    kPolyline = 4,
    kEof = 14,
    kSetWindowExtEx = 9,
    kSetWindowOrgEx = 10,
    kSetViewportExtEx = 11,
    kSetViewportOrgEx = 12,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kMoveToEx = 27,
    kIntersectClipRect = 30,
    kSaveDC = 33,
    kRestoreDC = 34,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kEllipse = 42,
    kRectangle = 43,
    kLineTo = 54,
    kFillRgn = 71,
    kInvertRgn = 73,
    kExtSelectClipRgn = 75,
    kStretchDIBits = 81,
    kExtCreateFontIndirectW = 82,
    kExtTextOutW = 84,
};

// Appends values in little-endian byte order, the order every record field is written in.
struct Bytes {
    std::string s;
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u16(std::uint16_t v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    }
    void u8(std::uint8_t v) { s.push_back(static_cast<char>(v)); }
    void f32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    // Writes QRect's right and bottom, which QRect counts inclusively.
    void rect(const QRect& r) { // inclusive
        i32(r.left());
        i32(r.top());
        i32(r.right());
        i32(r.bottom());
    }
    void ltrb(int l, int t, int r, int b) {
        i32(l);
        i32(t);
        i32(r);
        i32(b);
    }
    // Pads the data with zero bytes to a multiple of four, so that the record that follows stays
    // aligned.
    void pad4() {
        while (s.size() % 4)
            s.push_back('\0');
    }
};

// Produces one UTF-16 unit per byte, mapped from Windows-1252.
std::u16string utf16(std::string_view text) {
    std::u16string u;
    for (unsigned char c : text)
        u.push_back(static_cast<char16_t>(cp1252ToUnicode(c)));
    return u;
}

// The region data of one rectangle (right and bottom excluded).
void regionOf(Bytes& b, int l, int t, int r, int bt) {
    // The header gives its size (32), the rectangle count (1) and the bytes of rectangle data
    // (16); it is followed by the bounds and the one rectangle, both the same.
    b.u32(32); // header size
    b.u32(1);  // rectangles
    b.u32(1);  // count
    b.u32(16); // bytes of rectangles
    b.ltrb(l, t, r, bt);
    b.ltrb(l, t, r, bt);
}

// Writes the bytes as the whole file. An existing file is written over and then cut to their
// length, not emptied first: emptying a file frees its blocks, which a disk mounted with
// discards pays for at once (and the file system then forces the new bytes to the disk when
// the file is closed), while written over it keeps the blocks it needs.
bool escreveSobre(const std::string& file, const std::string& bytes) {
    // A missing or unreadable file takes the truncating path below, as does one that exists but
    // cannot be opened for reading and writing.
    const std::filesystem::path path = toPath(file);
    std::error_code ec;
    const std::uintmax_t before = std::filesystem::file_size(path, ec);
    if (!ec) {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        if (f) {
            f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            f.close();
            if (!f) return false;
            // The file is cut only when it was longer than the new bytes. For example, 5000 old
            // bytes and 3000 new ones leave a file of 3000 bytes.
            if (before > bytes.size()) std::filesystem::resize_file(path, bytes.size(), ec);
            return !ec;
        }
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    return static_cast<bool>(f);
}

} // namespace

EnhMetaFileRecorder::EnhMetaFileRecorder(std::string file, QRect frame, int dpiX, int dpiY,
                                         std::string description)
    : file_(std::move(file)), frame_(frame), description_(std::move(description)) {
    // The header is not written yet: its room is reserved now.
    setResolution(dpiX, dpiY);
    // The header goes first but is known only at the end: its room is kept at the start.
    out_.assign(headerSize(), '\0');
    // The context's default font, stated so that every player starts from the same one.
    Bytes b;
    // Stock objects are referred to by their number with the top bit set, the form that
    // objectIndex also uses; this select counts as one of records_.
    b.u32(0x80000000u | 17u);
    record(kSelectObject, b.s);
}

EnhMetaFileRecorder::~EnhMetaFileRecorder() = default;

void EnhMetaFileRecorder::record(std::uint32_t type, const std::string& body) {
    Bytes b;
    b.u32(type);
    // The size counts the 8 bytes of type and size, so an empty body gives a record of 8 bytes.
    b.u32(static_cast<std::uint32_t>(8 + body.size()));
    out_ += b.s;
    out_ += body;
    ++records_;
}

void EnhMetaFileRecorder::grow(QRect r) {
    // Empty rectangles never widen the bounds.
    if (r.isEmpty()) return;
    bounds_ = bounds_.isEmpty() ? r : bounds_.united(r);
}

void EnhMetaFileRecorder::growLogical(int left, int top, int right, int bottom) {
    const QPoint a = devicePoint(left, top), b = devicePoint(right, bottom);
    int extra = 0;
    // A wide pen reaches half its width beyond the shape's outline. For example, a pen of width 5
    // adds 2 pixels on every side.
    if (pen().width > 1 && pen().style != kPenNull) extra = pen().width / 2;
    grow(QRect(QPoint(std::min(a.x(), b.x()) - extra, std::min(a.y(), b.y()) - extra),
               QPoint(std::max(a.x(), b.x()) + extra, std::max(a.y(), b.y()) + extra)));
}

std::uint32_t EnhMetaFileRecorder::objectIndex(HGDIOBJ object) {
    const int stock = stockNumber(object);
    // Stock objects are never placed in objects_, so forget() later ignores them.
    if (stock >= 0) return 0x80000000u | static_cast<std::uint32_t>(stock);
    if (const auto it = objects_.find(object); it != objects_.end()) return it->second;
    std::set<std::uint32_t> used;
    for (const auto& [h, i] : objects_)
        used.insert(i);
    // Takes the lowest free index from 1 upward; with {1, 2, 4} in use, the result is 3. Index 0
    // is left unused.
    std::uint32_t index = 1;
    while (used.count(index))
        ++index;
    Bytes b;
    b.u32(index);
    // The object's create record is written before the select record that refers to its index.
    if (const LogPen* p = gdiLogPen(object)) {
        b.u32(static_cast<std::uint32_t>(p->style));
        b.i32(p->width);
        b.i32(0);
        b.u32(static_cast<std::uint32_t>(p->colour));
        record(kCreatePen, b.s);
    } else if (const LogBrush* br = gdiLogBrush(object)) {
        b.u32(br->null ? 1 : 0);
        b.u32(static_cast<std::uint32_t>(br->colour));
        b.u32(0);
        record(kCreateBrushIndirect, b.s);
    } else if (const LogFont* f = gdiLogFont(object)) {
        b.i32(f->height);
        b.i32(f->width);
        b.i32(f->escapement);
        b.i32(f->orientation);
        b.i32(f->weight);
        b.u8(f->italic);
        b.u8(f->underline);
        b.u8(f->strikeOut);
        b.u8(static_cast<std::uint8_t>(f->charSet));
        b.u8(static_cast<std::uint8_t>(f->outPrecision));
        b.u8(static_cast<std::uint8_t>(f->clipPrecision));
        b.u8(static_cast<std::uint8_t>(f->quality));
        b.u8(static_cast<std::uint8_t>(f->pitchAndFamily));
        std::u16string face = utf16(f->face.substr(0, 31));
        face.resize(32, u'\0');
        for (char16_t c : face)
            b.u16(c);
        record(kExtCreateFontIndirectW, b.s);
    } else {
        // The handle names no pen, brush or font: nothing is recorded and no index is kept.
        return 0;
    }
    objects_[object] = index;
    // close() writes maxIndex_ + 1 as the number of handles in the header.
    maxIndex_ = std::max(maxIndex_, index);
    return index;
}

void EnhMetaFileRecorder::forget(HGDIOBJ object) {
    const auto it = objects_.find(object);
    // Stock objects, 0 and objects never recorded are not in the table, so nothing is written for
    // them.
    if (it == objects_.end()) return;
    Bytes b;
    b.u32(it->second);
    record(kDeleteObject, b.s);
    objects_.erase(it);
}

HGDIOBJ EnhMetaFileRecorder::selectObject(HGDIOBJ object) {
    const GdiKind kind = gdiKind(object);
    // Handles that are bitmaps or that name nothing are refused: nothing is selected or recorded,
    // and 0 is returned.
    if (kind == GdiKind::None || kind == GdiKind::Bitmap) return 0;
    // The base class is called first, so the current* calls below already see the new selection.
    const HGDIOBJ old = DeviceContext::selectObject(object);
    const std::uint32_t index = objectIndex(object);
    Bytes b;
    b.u32(index);
    record(kSelectObject, b.s);
    // A deselected object leaves the picture's table (unless a saved state may select it
    // again), so that the table stays small however many objects a page uses.
    if (!holding_ && old != object && savedDepth() == 0 && old != currentPen() &&
        old != currentBrush() && old != currentFont())
        forget(old);
    return old;
}

namespace {
std::string one(std::uint32_t v) {
    Bytes b;
    b.u32(v);
    return b.s;
}
std::string two(std::int32_t x, std::int32_t y) {
    Bytes b;
    b.i32(x);
    b.i32(y);
    return b.s;
}
} // namespace

long EnhMetaFileRecorder::setTextColor(long colour) {
    // Only the low 24 bits of the colour go into the record, while the base call gets the whole
    // value.
    record(kSetTextColor, one(static_cast<std::uint32_t>(colour & 0xFFFFFF)));
    return DeviceContext::setTextColor(colour);
}

long EnhMetaFileRecorder::setBkColor(long colour) {
    record(kSetBkColor, one(static_cast<std::uint32_t>(colour & 0xFFFFFF)));
    return DeviceContext::setBkColor(colour);
}

int EnhMetaFileRecorder::setBkMode(int mode) {
    const int old = DeviceContext::setBkMode(mode);
    // Nothing is recorded when the base call returns 0.
    if (old != 0) record(kSetBkMode, one(static_cast<std::uint32_t>(mode)));
    return old;
}

int EnhMetaFileRecorder::setMapMode(int mode) {
    const int old = DeviceContext::setMapMode(mode);
    if (old != 0) record(kSetMapMode, one(static_cast<std::uint32_t>(mode)));
    return old;
}

bool EnhMetaFileRecorder::setViewportOrg(int x, int y, int* oldX, int* oldY) {
    // The origin is recorded before the base call and whatever it returns, while the extent
    // setters below record only when the base call succeeds.
    record(kSetViewportOrgEx, two(x, y));
    return DeviceContext::setViewportOrg(x, y, oldX, oldY);
}

bool EnhMetaFileRecorder::setViewportExt(int width, int height, int* oldW, int* oldH) {
    if (!DeviceContext::setViewportExt(width, height, oldW, oldH)) return false;
    record(kSetViewportExtEx, two(width, height));
    return true;
}

bool EnhMetaFileRecorder::setWindowOrg(int x, int y, int* oldX, int* oldY) {
    record(kSetWindowOrgEx, two(x, y));
    return DeviceContext::setWindowOrg(x, y, oldX, oldY);
}

bool EnhMetaFileRecorder::setWindowExt(int width, int height, int* oldW, int* oldH) {
    if (!DeviceContext::setWindowExt(width, height, oldW, oldH)) return false;
    record(kSetWindowExtEx, two(width, height));
    return true;
}

bool EnhMetaFileRecorder::intersectClipRect(int left, int top, int right, int bottom) {
    Bytes b;
    b.ltrb(left, top, right, bottom);
    record(kIntersectClipRect, b.s);
    return DeviceContext::intersectClipRect(left, top, right, bottom);
}

bool EnhMetaFileRecorder::clearClip() {
    Bytes b;
    b.u32(0); // no region data
    // Mode 5 with no region data removes the clip.
    b.u32(5); // copy: no clip
    record(kExtSelectClipRgn, b.s);
    return DeviceContext::clearClip();
}

bool EnhMetaFileRecorder::saveDC() {
    if (!DeviceContext::saveDC()) return false;
    record(kSaveDC, {});
    return true;
}

bool EnhMetaFileRecorder::restoreDC() {
    if (!DeviceContext::restoreDC()) return false;
    Bytes b;
    // Restores the most recently saved state, matching one saveDC.
    b.i32(-1);
    record(kRestoreDC, b.s);
    return true;
}

bool EnhMetaFileRecorder::moveTo(int x, int y) {
    record(kMoveToEx, two(x, y));
    return DeviceContext::moveTo(x, y);
}

bool EnhMetaFileRecorder::lineTo(int x, int y) {
    // The start point has to be read before the base call moves the current position to (x, y).
    const QPoint from = currentPosition();
    record(kLineTo, two(x, y));
    if (pen().style != kPenNull)
        growLogical(std::min(from.x(), x), std::min(from.y(), y), std::max(from.x(), x),
                    std::max(from.y(), y));
    return DeviceContext::lineTo(x, y);
}

namespace {
std::string pointsRecord(const std::vector<QPoint>& points, QRect& box) {
    box = QRect();
    for (const QPoint& p : points)
        box = box.isNull() ? QRect(p, p) : box.united(QRect(p, p));
    Bytes b;
    b.rect(box);
    b.u32(static_cast<std::uint32_t>(points.size()));
    for (const QPoint& p : points) {
        b.i32(p.x());
        b.i32(p.y());
    }
    return b.s;
}
} // namespace

bool EnhMetaFileRecorder::polyline(const std::vector<QPoint>& points) {
    // Fewer than two points record nothing and fail.
    if (points.size() < 2) return false;
    QRect box;
    record(kPolyline, pointsRecord(points, box));
    if (pen().style != kPenNull) growLogical(box.left(), box.top(), box.right(), box.bottom());
    return DeviceContext::polyline(points);
}

bool EnhMetaFileRecorder::polygon(const std::vector<QPoint>& points) {
    if (points.size() < 2) return false;
    QRect box;
    record(kPolygon, pointsRecord(points, box));
    // The bounds grow even with a null pen, because the polygon is filled.
    growLogical(box.left(), box.top(), box.right(), box.bottom());
    return DeviceContext::polygon(points);
}

bool EnhMetaFileRecorder::rectangle(int left, int top, int right, int bottom) {
    Bytes b;
    b.ltrb(left, top, right, bottom);
    record(kRectangle, b.s);
    // Right and bottom are excluded from the shape, so the bounds stop one pixel short of them.
    if (right > left && bottom > top) growLogical(left, top, right - 1, bottom - 1);
    return DeviceContext::rectangle(left, top, right, bottom);
}

bool EnhMetaFileRecorder::ellipse(int left, int top, int right, int bottom) {
    Bytes b;
    b.ltrb(left, top, right, bottom);
    record(kEllipse, b.s);
    if (right > left && bottom > top) growLogical(left, top, right - 1, bottom - 1);
    return DeviceContext::ellipse(left, top, right, bottom);
}

bool EnhMetaFileRecorder::fillRect(int left, int top, int right, int bottom, HGDIOBJ brush) {
    const HGDIOBJ used = brush != 0 ? brush : currentBrush();
    if (!gdiLogBrush(used)) return false;
    const int l = std::min(left, right), r = std::max(left, right);
    const int t = std::min(top, bottom), bt = std::max(top, bottom);
    // A zero-width or zero-height rectangle records nothing but counts as done.
    if (r == l || bt == t) return true;
    // Written as readers of the format know it best: a rectangle without outline, which
    // covers one pixel less than its coordinates on the right and at the bottom.
    const HGDIOBJ oldPen = currentPen(), oldBrush = currentBrush();
    // holding_ stops selectObject from deleting objects from the table while the pen and brush are
    // swapped and swapped back.
    holding_ = true;
    selectObject(stockObject(8));
    selectObject(used);
    Bytes b;
    // For example, l=10 and r=20 are written as 10 and 21, which a reader fills from 10 to 20.
    b.ltrb(l, t, r + 1, bt + 1);
    record(kRectangle, b.s);
    selectObject(oldPen);
    selectObject(oldBrush);
    holding_ = false;
    // Once the old brush is back, the fill brush leaves the table, unless a saved state may still
    // select it or it is the current brush.
    if (savedDepth() == 0 && used != currentBrush()) forget(used);
    growLogical(l, t, r - 1, bt - 1);
    return true;
}

bool EnhMetaFileRecorder::invertRect(int left, int top, int right, int bottom) {
    const int l = std::min(left, right), r = std::max(left, right);
    const int t = std::min(top, bottom), bt = std::max(top, bottom);
    if (r == l || bt == t) return true;
    Bytes b;
    // The record's bounds are inclusive, while the region's rectangle excludes right and bottom;
    // 48 is the region data's length (32 of header, 16 of rectangle).
    b.ltrb(l, t, r - 1, bt - 1);
    b.u32(48);
    regionOf(b, l, t, r, bt);
    record(kInvertRgn, b.s);
    growLogical(l, t, r - 1, bt - 1);
    return true;
}

bool EnhMetaFileRecorder::drawFocusRect(int, int, int, int) {
    return true; // a screen-only mark: pictures do not keep it
}

bool EnhMetaFileRecorder::extTextOut(int x, int y, unsigned options, const QRect* rect,
                                     std::string_view text) {
    TextMeasurer& m = textMeasurer();
    const QFont& font = logicalFont();
    // Where every character ends, the last one where the whole line does.
    const std::vector<int> ends = m.prefixWidths(text, font);
    // With no prefix widths, the width falls back to the whole line's measure.
    const int width = ends.empty() ? m.lineWidth(text, font) : ends.back();
    const int height = m.lineHeight(font);
    const std::u16string u = utf16(text);
    Bytes b;
    QRect box(x, y, width, height);
    // With option bit 4 the box is cut to the given rectangle; with bit 2 it grows to cover it.
    if (rect && (options & 4u)) box = box.intersected(*rect);
    if (rect && (options & 2u)) box = box.united(*rect);
    b.rect(box.isEmpty() ? QRect(0, 0, 0, 0) : box);
    b.u32(1);   // compatible graphics mode
    b.f32(0.f); // scales: not used in the compatible mode
    b.f32(0.f);
    b.i32(x);
    b.i32(y);
    b.u32(static_cast<std::uint32_t>(u.size()));
    // The string starts 76 bytes into the record: 8 of type and size plus 68 of fixed fields
    // written before it.
    const std::uint32_t offString = 76;
    // Rounded up to a multiple of four; 3 characters take 6 bytes, so 8.
    const std::uint32_t stringBytes = static_cast<std::uint32_t>((u.size() * 2 + 3) / 4 * 4);
    b.u32(offString);
    b.u32(options & 6u);
    if (rect)
        b.ltrb(rect->left(), rect->top(), rect->right() + 1, rect->bottom() + 1);
    else
        b.ltrb(0, 0, -1, -1);
    // The advances follow the padded string; their offset is 0 when there is no text.
    b.u32(u.empty() ? 0 : offString + stringBytes);
    for (char16_t c : u)
        b.u16(c);
    b.pad4();
    // Advances of every character, as the measurer gives them.
    int before = 0;
    // Each advance is the difference between neighbouring ends: ends {7, 14, 18} give 7, 7 and 4.
    for (const int upto : ends) {
        b.i32(upto - before);
        before = upto;
    }
    record(kExtTextOutW, b.s);
    // The bounds grow for visible text, or for an opaque rectangle even when the text is empty.
    if (!box.isEmpty() && (!text.empty() || (rect && (options & 2u))))
        growLogical(box.left(), box.top(), box.right(), box.bottom());
    return true;
}

bool EnhMetaFileRecorder::stretchImage(int x, int y, int width, int height, const QImage& image,
                                       int sourceX, int sourceY, int sourceWidth,
                                       int sourceHeight) {
    const QRect part = QRect(sourceX, sourceY, sourceWidth, sourceHeight).intersected(image.rect());
    // A source part outside the image, or an empty target, records nothing but counts as done.
    if (part.isEmpty() || width <= 0 || height <= 0) return true;
    const QImage pixels = image.copy(part).convertToFormat(QImage::Format_RGB32);
    const std::uint32_t w = static_cast<std::uint32_t>(pixels.width());
    const std::uint32_t h = static_cast<std::uint32_t>(pixels.height());
    Bytes b;
    b.ltrb(x, y, x + width - 1, y + height - 1);
    b.i32(x);
    b.i32(y);
    b.i32(0);
    b.i32(0);
    b.i32(static_cast<std::int32_t>(w));
    b.i32(static_cast<std::int32_t>(h));
    // The bitmap header starts after 8 bytes of type and size plus 72 bytes of fixed fields; the
    // pixels follow its 40 bytes, at 120.
    b.u32(80);         // bitmap header offset
    b.u32(40);         // its size
    b.u32(120);        // pixels offset
    b.u32(w * h * 4);  // pixel bytes
    b.u32(0);          // colours: RGB
    b.u32(0x00CC0020); // source copy
    b.i32(width);
    b.i32(height);
    b.u32(40);
    b.i32(static_cast<std::int32_t>(w));
    b.i32(static_cast<std::int32_t>(h)); // bottom-up
    b.u16(1);
    b.u16(32);
    b.u32(0);
    b.u32(w * h * 4);
    b.i32(3780);
    b.i32(3780);
    b.u32(0);
    b.u32(0);
    // A positive height in the bitmap header means the rows run from the bottom, so the last image
    // row goes first; each pixel is written as blue, green, red and a zero byte.
    for (int row = static_cast<int>(h) - 1; row >= 0; --row) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(row));
        for (std::uint32_t i = 0; i < w; ++i) {
            b.u8(static_cast<std::uint8_t>(qBlue(line[i])));
            b.u8(static_cast<std::uint8_t>(qGreen(line[i])));
            b.u8(static_cast<std::uint8_t>(qRed(line[i])));
            b.u8(0);
        }
    }
    record(kStretchDIBits, b.s);
    growLogical(x, y, x + width - 1, y + height - 1);
    return true;
}

bool EnhMetaFileRecorder::close() {
    // A second call writes nothing and tells whether bytes are still held; after takeBytes() that
    // is false.
    if (closed_) return !out_.empty();
    closed_ = true;
    Bytes eof;
    eof.u32(0);
    eof.u32(16);
    eof.u32(20);
    record(kEof, eof.s);

    const QRect bounds = bounds_.isEmpty() ? QRect(QPoint(0, 0), QPoint(-1, -1)) : bounds_;
    QRect frame = frame_;
    if (frame.isNull()) {
        const auto mm100 = [](int px, int dpi) {
            return static_cast<int>((static_cast<long long>(px) * 2540) / dpi);
        };
        // When no frame was given, it is derived from the bounds in hundredths of a millimetre.
        // For example, bounds 0..95 at 96 dpi give 0..2539, since mm100(96, 96) is 2540.
        frame = bounds_.isEmpty()
                    ? QRect(QPoint(0, 0), QPoint(-1, -1))
                    : QRect(QPoint(mm100(bounds.left(), dpiX()), mm100(bounds.top(), dpiY())),
                            QPoint(mm100(bounds.right() + 1, dpiX()) - 1,
                                   mm100(bounds.bottom() + 1, dpiY()) - 1));
    }
    const std::u16string desc = descriptionText();
    const std::uint32_t size = headerSize();
    Bytes h;
    h.u32(kHeader);
    h.u32(size);
    h.rect(bounds);
    h.rect(frame);
    h.u32(0x464D4520);
    h.u32(0x10000);
    h.u32(static_cast<std::uint32_t>(out_.size()));
    // The count includes the header record, which is not counted in records_.
    h.u32(records_ + 1);
    h.u16(static_cast<std::uint16_t>(std::min<std::uint32_t>(maxIndex_ + 1, 0xFFFF)));
    h.u16(0);
    h.u32(static_cast<std::uint32_t>(desc.size()));
    // The description starts right after the 108-byte fixed header, which headerSize() made room
    // for.
    h.u32(desc.empty() ? 0 : 108);
    h.u32(0);           // palette entries
    h.i32(10 * dpiX()); // reference device: 254 mm square at its resolution
    h.i32(10 * dpiY());
    h.i32(254);
    h.i32(254);
    h.u32(0); // pixel format
    h.u32(0);
    h.u32(0); // not OpenGL
    h.i32(254000);
    h.i32(254000);
    for (char16_t c : desc)
        h.u16(c);
    h.pad4();
    // The header overwrites the room reserved by the constructor; both sizes come from
    // headerSize(), so they match.
    std::copy(h.s.begin(), h.s.end(), out_.begin());
    return escreveSobre(file_, out_);
}

std::u16string EnhMetaFileRecorder::descriptionText() const {
    std::u16string desc = utf16(description_);
    if (!desc.empty()) desc.append(2, u'\0'); // the format's double-NUL ending
    return desc;
}

std::uint32_t EnhMetaFileRecorder::headerSize() const {
    // The description takes its characters plus two NULs, rounded up to four bytes: "Page" gives
    // 108 + 12 = 120.
    const std::size_t chars = description_.empty() ? 0 : description_.size() + 2;
    return static_cast<std::uint32_t>(108 + (chars * 2 + 3) / 4 * 4);
}

std::string EnhMetaFileRecorder::takeBytes() {
    return std::move(out_);
}

// ---------------------------------------------------------------------------------------------

namespace {
std::map<HENHMETAFILE, std::shared_ptr<const std::string>>& pictures() {
    static std::map<HENHMETAFILE, std::shared_ptr<const std::string>> p;
    return p;
}
HENHMETAFILE addPicture(std::string bytes) {
    // Handles count up from 1 and are never reused, even after a delete.
    static HENHMETAFILE next = 1;
    pictures()[next] = std::make_shared<const std::string>(std::move(bytes));
    return next++;
}
bool isMetafile(std::string_view bytes) {
    // A picture must hold at least 88 bytes, with record type 1 at its start and, at byte 40, the
    // signature that close() writes.
    if (bytes.size() < 88) return false;
    std::uint32_t type, signature;
    std::memcpy(&type, bytes.data(), 4);
    std::memcpy(&signature, bytes.data() + 40, 4);
    return type == 1 && signature == 0x464D4520;
}
} // namespace

std::unique_ptr<EnhMetaFileRecorder> W32_CREATEENHMETAFILE(HDC reference, const std::string& file,
                                                           int left, int top, int right, int bottom,
                                                           const std::string& description) {
    {
        // Created when missing; an earlier page's file keeps its blocks until it is written
        // over (see escreveSobre).
        std::ofstream probe(toPath(file), std::ios::binary | std::ios::app);
        if (!probe) return nullptr;
    }
    QRect frame;
    // An all-zero frame leaves the QRect null, so close() derives the frame from the drawn bounds.
    if (left != 0 || top != 0 || right != 0 || bottom != 0)
        frame = QRect(QPoint(left, top), QPoint(right, bottom));
    // Without a reference context, 96 dpi is assumed on both axes.
    return std::make_unique<EnhMetaFileRecorder>(file, frame, reference ? reference->dpiX() : 96,
                                                 reference ? reference->dpiY() : 96, description);
}

HENHMETAFILE W32_CLOSEENHMETAFILE(std::unique_ptr<EnhMetaFileRecorder>& recorder) {
    if (!recorder) return 0;
    // The recorder is destroyed in every case, but its bytes become a picture handle only when the
    // file was written.
    const bool written = recorder->close();
    std::string bytes = recorder->takeBytes();
    recorder.reset();
    return written ? addPicture(std::move(bytes)) : 0;
}

HENHMETAFILE W32_GETENHMETAFILE(const std::string& file) {
    std::ifstream f(toPath(file), std::ios::binary);
    if (!f) return 0;
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    // Pages are small; anything beyond this is not a page file.
    if (size < 88 || size > 256LL * 1024 * 1024) return 0;
    f.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!f.read(bytes.data(), size)) return 0;
    return isMetafile(bytes) ? addPicture(std::move(bytes)) : 0;
}

bool W32_DELETEENHMETAFILE(HENHMETAFILE metafile) {
    return pictures().erase(metafile) > 0;
}

bool W32_PLAYENHMETAFILE(HDC dc, HENHMETAFILE metafile, int left, int top, int right, int bottom) {
    const auto it = pictures().find(metafile);
    if (!dc || it == pictures().end()) return false;
    // The shared copy keeps the bytes alive even if the handle is deleted during playback.
    const auto bytes = it->second; // kept while playing
    return playEnhMetaFile(*dc, *bytes, QRect(QPoint(left, top), QPoint(right, bottom)));
}

bool LEHEMF(const std::string& file, int& left, int& top, int& right, int& bottom, int& frameLeft,
            int& frameTop, int& frameRight, int& frameBottom) {
    QFile f(QString::fromStdString(toPath(file).string()));
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Only the header's first 88 bytes are read: the bounds in device pixels at byte 8 and the
    // frame at byte 24.
    const QByteArray head = f.read(88);
    f.close();
    if (head.size() < 88) return false;
    const auto at = [&](int offset) {
        std::int32_t v;
        std::memcpy(&v, head.constData() + offset, 4);
        return static_cast<int>(v);
    };
    if (static_cast<std::uint32_t>(at(40)) != 0x464D4520u) return false;
    left = at(8);
    top = at(12);
    right = at(16);
    bottom = at(20);
    frameLeft = at(24);
    frameTop = at(28);
    frameRight = at(32);
    frameBottom = at(36);
    return true;
}

} // namespace vorlap
