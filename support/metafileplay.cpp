// The player of enhanced metafiles: reads records defensively and draws them into a device
// context.
#include "support/metafile.h"
#include "support/text1252.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorlap {

namespace {

// Little-endian reads inside one record; reads past its end give 0 and mark it bad.
class Record {
public:
    // Holds only a view, so the bytes must outlive the record, as the views that playEnhMetaFile
    // cuts from the caller's buffer do.
    Record(std::string_view bytes) : b_(bytes) {}
    std::uint32_t u32(std::size_t at) const {
        // A read that would cross the end yields 0 and sets the sticky bad flag, so a caller can
        // make several reads and test bad() once afterwards.
        if (at + 4 > b_.size()) {
            bad_ = true;
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(b_.data() + at);
        // Bytes 01 02 03 04 give 0x04030201. The top byte is widened to 32 bits first because
        // shifting a promoted int by 24 could reach its sign bit.
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::uint16_t u16(std::size_t at) const {
        if (at + 2 > b_.size()) {
            bad_ = true;
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(b_.data() + at);
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    std::uint8_t u8(std::size_t at) const {
        if (at >= b_.size()) {
            bad_ = true;
            return 0;
        }
        return static_cast<std::uint8_t>(b_[at]);
    }
    std::size_t size() const { return b_.size(); }
    bool bad() const { return bad_; }
    std::string_view bytes() const { return b_; }

private:
    std::string_view b_;
    // Mutable so that the const readers can still mark the record bad.
    mutable bool bad_ = false;
};

// Coordinates of the format are 32-bit; drawing keeps them within what Qt handles.
int clampCoord(std::int32_t v) {
    // The bounds are ±16,777,216: 0x7FFFFFFF becomes 16,777,216. Clamped values can then take a -
    // 1 without wrapping.
    return std::clamp<std::int32_t>(v, -(1 << 24), 1 << 24);
}

// These cap what a file can make the player allocate: 65,535 object slots whatever the header
// claims, and 67,108,864 pixels for one bitmap.
constexpr std::size_t kMaxObjects = 65535;
constexpr std::size_t kMaxPixels = 64u * 1024 * 1024;

class Player {
public:
    explicit Player(DeviceContext& dc) : dc_(dc) {}
    // Deletes the objects still in the table when playing ends, so a picture that never deletes
    // its pens, brushes or fonts leaves none behind.
    ~Player() {
        for (HGDIOBJ h : objects_)
            if (h != 0) W32_DELETEOBJECT(h);
    }

    // Makes one empty slot per handle the header announces. Slot 0 stays empty because store
    // refuses index 0.
    void reserve(std::size_t handles) { objects_.assign(std::min(handles, kMaxObjects), 0); }

    // False to stop playing.
    bool play(std::uint32_t type, const Record& r);

private:
    HGDIOBJ object(std::uint32_t index) const {
        // An index with the top bit set names a stock object: 0x80000005 asks for stock object 5.
        // Any other index outside the table gives 0, which callers take as no object.
        if (index & 0x80000000u) return stockObject(static_cast<int>(index & 0x7FFFFFFFu));
        return index < objects_.size() ? objects_[index] : 0;
    }
    void store(std::uint32_t index, HGDIOBJ h) {
        // store owns the new handle. One it cannot file is deleted at once, and an occupied slot
        // has its old object deleted first, so no handle is lost.
        if (index == 0 || index >= objects_.size()) {
            W32_DELETEOBJECT(h);
            return;
        }
        if (objects_[index] != 0) W32_DELETEOBJECT(objects_[index]);
        objects_[index] = h;
    }
    std::vector<QPoint> points(const Record& r, std::size_t countAt, bool wide);
    void stretchDib(const Record& r);
    void text(const Record& r);

    DeviceContext& dc_;
    std::vector<HGDIOBJ> objects_;
    int saves_ = 0;
};

std::vector<QPoint> Player::points(const Record& r, std::size_t countAt, bool wide) {
    const std::uint32_t n = r.u32(countAt);
    const std::size_t each = wide ? 8 : 4;
    std::vector<QPoint> pts;
    // bad() is tested first, so a record too short to hold the count never reaches the
    // subtraction, which therefore cannot wrap. Dividing keeps huge counts from overflowing: a
    // 40-byte record with the count at 24 holds at most 3 narrow points or 1 wide one.
    if (r.bad() || n > (r.size() - countAt - 4) / each) return pts; // count beyond the record
    pts.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t at = countAt + 4 + i * each;
        if (wide)
            pts.emplace_back(clampCoord(r.i32(at)), clampCoord(r.i32(at + 4)));
        else
            pts.emplace_back(static_cast<std::int16_t>(r.u16(at)),
                             static_cast<std::int16_t>(r.u16(at + 2)));
    }
    return pts;
}

void Player::text(const Record& r) {
    // EMRTEXT at offset 36 of the record (type and size included).
    const int x = clampCoord(r.i32(36)), y = clampCoord(r.i32(40));
    const std::uint32_t n = r.u32(44), off = r.u32(48), options = r.u32(52);
    // The record's right and bottom edges are exclusive while QRect's are inclusive, hence the -
    // 1.
    const QRect rect(QPoint(clampCoord(r.i32(56)), clampCoord(r.i32(60))),
                     QPoint(clampCoord(r.i32(64)) - 1, clampCoord(r.i32(68)) - 1));
    // off is checked against the size before it is subtracted, and n must fit in the bytes left at
    // two per unit.
    if (r.bad() || off > r.size() || n > (r.size() - off) / 2) return;
    std::string s;
    s.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        s.push_back(unicodeToCp1252(r.u16(off + 2 * i)));
    // Only option bits 2 and 4 (opaque and clipped) pass through. The rectangle is given only when
    // one of them is set.
    dc_.extTextOut(x, y, options & 6u, (options & 6u) ? &rect : nullptr, s);
}

void Player::stretchDib(const Record& r) {
    // Destination position at 24, source rectangle at 32 to 44, bitmap header and pixel locations
    // at 48 to 60, destination size at 72. The source values go on unclamped.
    const int x = clampCoord(r.i32(24)), y = clampCoord(r.i32(28));
    const int sx = r.i32(32), sy = r.i32(36), sw = r.i32(40), sh = r.i32(44);
    const std::uint32_t offBmi = r.u32(48), cbBmi = r.u32(52), offBits = r.u32(56),
                        cbBits = r.u32(60);
    const int dw = clampCoord(r.i32(72)), dh = clampCoord(r.i32(76));
    // Each offset is compared with the size before it is subtracted, and the header needs its 40
    // bytes, so later reads of it and of the pixels stay inside the record.
    if (r.bad() || cbBmi < 40 || offBmi > r.size() || cbBmi > r.size() - offBmi ||
        offBits > r.size() || cbBits > r.size() - offBits)
        return;
    const std::int32_t w = r.i32(offBmi + 4), h = r.i32(offBmi + 8);
    const std::uint16_t bits = r.u16(offBmi + 14);
    const std::uint32_t compression = r.u32(offBmi + 16);
    // Only uncompressed 24- and 32-bit pixels are drawn. INT32_MIN is refused because std::abs
    // cannot represent its magnitude.
    if (w <= 0 || h == 0 || h == INT32_MIN || compression != 0 || (bits != 32 && bits != 24))
        return;
    const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(h));
    // The product is taken in 64 bits: 100,000 by 1,000 is 100,000,000 pixels and is refused.
    if (static_cast<std::uint64_t>(w) * rows > kMaxPixels) return;
    // Rows are padded to four bytes: width 3 at 24 bits is 9 bytes, stored as 12.
    const std::uint64_t stride = (static_cast<std::uint64_t>(w) * bits / 8 + 3) / 4 * 4;
    if (stride * rows > cbBits) return;
    QImage image(w, static_cast<int>(rows), QImage::Format_RGB32);
    const auto* data = reinterpret_cast<const unsigned char*>(r.bytes().data() + offBits);
    for (std::uint64_t row = 0; row < rows; ++row) {
        const unsigned char* line = data + row * stride;
        auto* out =
            reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(h > 0 ? rows - 1 - row : row)));
        for (int i = 0; i < w; ++i) {
            const unsigned char* p = line + static_cast<std::size_t>(i) * (bits / 8);
            // Pixels are stored blue, green, red. At 32 bits the fourth byte is skipped.
            out[i] = qRgb(p[2], p[1], p[0]);
        }
    }
    dc_.stretchImage(x, y, dw, dh, image, sx, sy, sw, sh);
}

bool Player::play(std::uint32_t type, const Record& r) {
    // Only end of file stops playing. Unknown types reach the default and are skipped.
    switch (type) {
    case 14:
        return false; // end of file
    case 9:
        dc_.setWindowExt(clampCoord(r.i32(8)), clampCoord(r.i32(12)));
        break;
    case 10:
        dc_.setWindowOrg(clampCoord(r.i32(8)), clampCoord(r.i32(12)));
        break;
    case 11:
        dc_.setViewportExt(clampCoord(r.i32(8)), clampCoord(r.i32(12)));
        break;
    case 12:
        dc_.setViewportOrg(clampCoord(r.i32(8)), clampCoord(r.i32(12)));
        break;
    case 17:
        dc_.setMapMode(r.i32(8));
        break;
    case 18:
        dc_.setBkMode(r.i32(8));
        break;
    case 24:
        // Keeps the low 24 bits: 0x01FF8000 becomes 0xFF8000.
        dc_.setTextColor(static_cast<long>(r.u32(8) & 0xFFFFFF));
        break;
    case 25:
        dc_.setBkColor(static_cast<long>(r.u32(8) & 0xFFFFFF));
        break;
    case 27:
        dc_.moveTo(clampCoord(r.i32(8)), clampCoord(r.i32(12)));
        break;
    case 54:
        dc_.lineTo(clampCoord(r.i32(8)), clampCoord(r.i32(12)));
        break;
    case 30:
        dc_.intersectClipRect(clampCoord(r.i32(8)), clampCoord(r.i32(12)), clampCoord(r.i32(16)),
                              clampCoord(r.i32(20)));
        break;
    case 75:
        // Only an empty region in mode 5 (copy) is understood, and it clears the clip. Any other
        // region selection is ignored.
        if (r.u32(8) == 0 && r.u32(12) == 5) dc_.clearClip();
        break;
    case 33:
        // saves_ counts only the states this picture saved, so a restore in the file never pops a
        // state pushed by the caller or by playEnhMetaFile.
        if (dc_.saveDC()) ++saves_;
        break;
    case 34: // only states the picture saved itself
        if (saves_ > 0 && dc_.restoreDC()) --saves_;
        break;
    case 37:
        if (const HGDIOBJ h = object(r.u32(8))) dc_.selectObject(h);
        break;
    case 40: {
        const std::uint32_t i = r.u32(8);
        if (!(i & 0x80000000u) && i < objects_.size() && objects_[i] != 0) {
            W32_DELETEOBJECT(objects_[i]); // the context keeps its own copy while selected
            objects_[i] = 0;
        }
        break;
    }
    case 38:
        if (r.size() >= 28)
            store(r.u32(8), W32_CREATEPEN(r.i32(12), std::clamp(r.i32(16), 0, 1000),
                                          static_cast<long>(r.u32(24) & 0xFFFFFF)));
        break;
    case 39:
        if (r.size() >= 24) {
            // The first LogBrush field is true only for style 1. Other styles are not told apart,
            // and the hatch at 20 is not read.
            const std::uint32_t style = r.u32(12);
            store(r.u32(8), createBrushIndirect(
                                LogBrush{style == 1, static_cast<long>(r.u32(16) & 0xFFFFFF)}));
        }
        break;
    case 82:
        if (r.size() >= 104) {
            LogFont f;
            // Sizes are clamped to ±100,000. Escapement, orientation and weight pass as read.
            f.height = std::clamp(r.i32(12), -100000, 100000);
            f.width = std::clamp(r.i32(16), -100000, 100000);
            f.escapement = r.i32(20);
            f.orientation = r.i32(24);
            f.weight = r.i32(28);
            f.italic = r.u8(32) != 0;
            f.underline = r.u8(33) != 0;
            f.strikeOut = r.u8(34) != 0;
            f.charSet = r.u8(35);
            f.outPrecision = r.u8(36);
            f.clipPrecision = r.u8(37);
            f.quality = r.u8(38);
            f.pitchAndFamily = r.u8(39);
            // The face name ends at its first zero unit or after 32 units. Each unit maps to one
            // Windows-1252 byte.
            for (int i = 0; i < 32; ++i) {
                const char16_t c = r.u16(40 + 2 * static_cast<std::size_t>(i));
                if (c == 0) break;
                f.face.push_back(unicodeToCp1252(c));
            }
            store(r.u32(8), createFontIndirect(f));
        }
        break;
    case 42:
    case 43: {
        const int l = clampCoord(r.i32(8)), t = clampCoord(r.i32(12)), rr = clampCoord(r.i32(16)),
                  b = clampCoord(r.i32(20));
        // A record too short for its four edges draws nothing.
        if (r.bad()) break;
        if (type == 42)
            dc_.ellipse(l, t, rr, b);
        else
            dc_.rectangle(l, t, rr, b);
        break;
    }
    case 3:
    case 4:
    case 86:
    case 87: {
        const bool wide = type == 3 || type == 4;
        const auto pts = points(r, 24, wide);
        // Fewer than two points draws nothing. This includes the empty list returned for a bad
        // count.
        if (pts.size() < 2) break;
        if (type == 3 || type == 86)
            dc_.polygon(pts);
        else
            dc_.polyline(pts);
        break;
    }
    case 71:
    case 73: {
        // One or more rectangles of region data, each filled (or inverted).
        const std::size_t regionAt = type == 71 ? 32 : 28;
        const std::uint32_t brush = type == 71 ? r.u32(28) : 0;
        const std::uint32_t count = r.u32(regionAt + 8);
        // std::min keeps the subtraction from wrapping when the record ends inside the region
        // header, and then any nonzero count is refused. A 96-byte fill record holds at most 2
        // rectangles.
        if (r.bad() || count > (r.size() - std::min(r.size(), regionAt + 32)) / 16) break;
        const HGDIOBJ h = type == 71 ? object(brush) : 0;
        // A fill whose brush index names no object is skipped whole.
        if (type == 71 && h == 0) break;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = regionAt + 32 + i * 16;
            const int l = clampCoord(r.i32(at)), t = clampCoord(r.i32(at + 4)),
                      rr = clampCoord(r.i32(at + 8)), b = clampCoord(r.i32(at + 12));
            if (type == 71)
                dc_.fillRect(l, t, rr, b, h);
            else
                dc_.invertRect(l, t, rr, b);
        }
        break;
    }
    case 84:
        text(r);
        break;
    case 81:
        stretchDib(r);
        break;
    default:
        break; // records we do not draw
    }
    return true;
}

} // namespace

bool playEnhMetaFile(DeviceContext& dc, std::string_view bytes, QRect target) {
    const Record header(bytes);
    if (bytes.size() < 88 || header.u32(0) != 1 || header.u32(40) != 0x464D4520u) return false;
    const std::uint32_t headerSize = header.u32(4);
    // Records start right after the header, so its size must lie within the bytes and keep
    // four-byte alignment.
    if (headerSize < 88 || headerSize > bytes.size() || headerSize % 4) return false;
    // Header values are any 32-bit numbers: the arithmetic is done in doubles.
    const double left = header.i32(8), top = header.i32(12);
    const double right = header.i32(16), bottom = header.i32(20);

    // The picture's bounds onto the target rectangle (both with inclusive edges).
    const auto scale = [](double to, double from) { return from == 0 ? 1.0 : to / from; };
    // Both spans have inclusive edges, so a target 0..99 over bounds 0..49 scales by 99 / 49,
    // about 2.02. A zero span scales by 1.
    const double sx = scale(double(target.right()) - target.left(), right - left);
    const double sy = scale(double(target.bottom()) - target.top(), bottom - top);
    // Applied left to right: move the picture's top-left to the origin, scale, move to the
    // target's top-left, then apply the context's current logical-to-device mapping. This keeps
    // the target in the caller's logical units.
    const QTransform place = QTransform::fromTranslate(-left, -top) *
                             QTransform::fromScale(sx, sy) *
                             QTransform::fromTranslate(target.left(), target.top());
    const QTransform oldBase = dc.baseTransform();
    const QTransform toDevice = dc.logicalToDevice();
    // The depth is taken before the save below, so the unwinding at the end removes that save and
    // every state the picture left.
    const int depth = dc.savedDepth();
    dc.saveDC();
    dc.setBaseTransform(place * toDevice);
    // The picture's own mapping records then start from text mode with zero origins, whatever
    // mapping the caller had.
    dc.setMapMode(kMmText);
    dc.setWindowOrg(0, 0);
    dc.setViewportOrg(0, 0);
    {
        // The block ends the player, deleting its objects, before the saved states are unwound.
        Player player(dc);
        player.reserve(header.u16(56));
        std::size_t at = headerSize;
        while (at + 8 <= bytes.size()) {
            const Record peek(bytes.substr(at, 8));
            const std::uint32_t type = peek.u32(0), size = peek.u32(4);
            // The size is compared with the bytes left rather than added to the position, so it
            // cannot wrap. A size under 8 or an unaligned one would stall or misalign the walk.
            if (size < 8 || size % 4 || size > bytes.size() - at) break; // damaged: stop here
            if (!player.play(type, Record(bytes.substr(at, size)))) break;
            at += size;
        }
    }
    // Stops early if a restore fails, so it cannot loop forever.
    while (dc.savedDepth() > depth && dc.restoreDC()) {
    }
    dc.setBaseTransform(oldBase);
    // Returns true once the header is accepted, even if damage stopped the play partway.
    return true;
}

} // namespace vorlap
