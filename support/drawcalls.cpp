// The platform-style entry points over device contexts, bitmap files and recolouring, the
// font list and print jobs.
#include "support/colour.h"
#include "support/devicecontext.h"
#include "support/qtext.h"
#include "support/text1252.h"

#include <QFontDatabase>
#include <QPagedPaintDevice>
#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace vorlap {

// ---------------------------------------------------------------------------------------------
// Entry points

std::unique_ptr<DeviceContext> W32_CREATECOMPATIBLEDC(HDC reference) {
    // The context is made with no painter or device, so it only measures and keeps state until a
    // bitmap is selected into it. Only the reference's resolution is copied, so fonts and page
    // frames measure the same as in the reference.
    auto dc = std::make_unique<DeviceContext>();
    if (reference) dc->setResolution(reference->dpiX(), reference->dpiY());
    return dc;
}

HGDIOBJ W32_CREATECOMPATIBLEBITMAP(HDC, int width, int height) {
    // A side outside 1..32767 answers 0 and makes no bitmap. The reference context is never read:
    // every bitmap is 32-bit RGB and starts all black.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return createBitmap(image);
}

HGDIOBJ W32_SELECTOBJECT(HDC dc, HGDIOBJ object) {
    return dc ? dc->selectObject(object) : 0;
}
long W32_SETTEXTCOLOR(HDC dc, long colour) {
    return dc ? dc->setTextColor(colour) : 0;
}
long W32_SETBKCOLOR(HDC dc, long colour) {
    return dc ? dc->setBkColor(colour) : 0;
}
int W32_SETBKMODE(HDC dc, int mode) {
    return dc ? dc->setBkMode(mode) : 0;
}

namespace {
// A negative length takes the whole string, and a length past the end is clamped. For example,
// "abc" with 5 gives "abc" and with 2 gives "ab".
std::string_view cut(const std::string& text, int length) {
    return std::string_view(text).substr(
        0, length < 0 ? text.size()
                      : std::min<std::size_t>(text.size(), static_cast<std::size_t>(length)));
}
} // namespace

bool W32_TEXTOUT(HDC dc, int x, int y, const std::string& text, int length) {
    return dc && dc->textOut(x, y, cut(text, length));
}
int W32_DRAWTEXT(HDC dc, const std::string& text, int length, int left, int top, int right,
                 int bottom, unsigned flags) {
    return dc ? dc->drawText(cut(text, length), left, top, right, bottom, flags) : 0;
}
bool W32_MOVETO(HDC dc, int x, int y) {
    return dc && dc->moveTo(x, y);
}
bool W32_LINETO(HDC dc, int x, int y) {
    return dc && dc->lineTo(x, y);
}
bool W32_FILLRECT(HDC dc, int left, int top, int right, int bottom, HGDIOBJ brush) {
    // A zero brush handle answers false here, although fillRect itself reads 0 as the selected
    // brush.
    return dc && brush != 0 && dc->fillRect(left, top, right, bottom, brush);
}
bool W32_FILLRECTCOLOR(HDC dc, int left, int top, int right, int bottom, long colour) {
    return dc && dc->fillRectColor(left, top, right, bottom, colour);
}
bool W32_INVERTRECT(HDC dc, int left, int top, int right, int bottom) {
    return dc && dc->invertRect(left, top, right, bottom);
}
bool W32_DRAWRECT(HDC dc, int left, int top, int right, int bottom) {
    return dc && dc->drawRect(left, top, right, bottom);
}
bool W32_DRAW3DRECT(HDC dc, int left, int top, int right, int bottom, HGDIOBJ lightPen,
                    HGDIOBJ darkPen) {
    return dc && dc->draw3DRect(left, top, right, bottom, lightPen, darkPen);
}
bool W32_DRAWFOCUSRECT(HDC dc, int left, int top, int right, int bottom) {
    return dc && dc->drawFocusRect(left, top, right, bottom);
}
bool W32_BITBLT(HDC target, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, unsigned long rop) {
    // Only the target is checked; a null source is passed on to bitBlt as it is.
    return target && target->bitBlt(x, y, width, height, source, sourceX, sourceY, rop);
}
int W32_SETMAPMODE(HDC dc, int mode) {
    return dc ? dc->setMapMode(mode) : 0;
}
bool W32_SETVIEWPORTORGEX(HDC dc, int x, int y, int* oldX, int* oldY) {
    return dc && dc->setViewportOrg(x, y, oldX, oldY);
}
bool W32_SETVIEWPORTEXTEX(HDC dc, int width, int height, int* oldW, int* oldH) {
    return dc && dc->setViewportExt(width, height, oldW, oldH);
}
bool W32_SETWINDOWEXTEX(HDC dc, int width, int height, int* oldW, int* oldH) {
    return dc && dc->setWindowExt(width, height, oldW, oldH);
}

void W32_DIMENSOESTEXTO(std::uintptr_t, HGDIOBJ font, const std::string& text, int length,
                        int& width, int& height) {
    // A handle that names no logical font falls back to the font of stock object 17.
    const LogFont* f = gdiLogFont(font);
    const QFont lf = qFontOf(f ? *f : *gdiLogFont(stockObject(17)));
    TextMeasurer& m = textMeasurer();
    const std::string_view s = cut(text, length);
    width = 0;
    height = 0;
    std::size_t from = 0;
    // Lines are cut at CR only, so an LF after it stays at the front of the next line and is
    // measured with it. For example, "ab\r\ncd" gives "ab" and "\ncd": the width is the wider of
    // the two and the height is two line heights. Empty text counts as one line, and a trailing CR
    // adds another.
    for (;;) {
        const std::size_t cr = s.find('\r', from);
        const std::string_view line =
            s.substr(from, cr == std::string_view::npos ? std::string_view::npos : cr - from);
        width = std::max(width, expandedTextWidth(lf, line));
        height += m.lineHeight(lf); // an empty line is as high as "X": one line
        if (cr == std::string_view::npos) break;
        from = cr + 1;
    }
}

bool W32_OBTEMINFOARQBITMAP(const std::string& path, int& width, int& height) {
    std::ifstream f(toPath(path), std::ios::binary);
    if (!f) return false;
    unsigned char head[54];
    // Reads the 14-byte file header and the 40-byte info header that follows it. A shorter file or
    // one without the "BM" signature answers false.
    const bool read = static_cast<bool>(f.read(reinterpret_cast<char*>(head), sizeof head));
    if (!read || head[0] != 'B' || head[1] != 'M') return false;
    // Reads a little-endian signed 32-bit value at a byte offset of the header.
    const auto i32 = [&](int at) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(head[at]) |
                                         static_cast<std::uint32_t>(head[at + 1]) << 8 |
                                         static_cast<std::uint32_t>(head[at + 2]) << 16 |
                                         static_cast<std::uint32_t>(head[at + 3]) << 24);
    };
    // Width and height sit at offsets 18 and 22, inside the info header. A negative height is
    // stored for top-down rows, so its absolute value is taken. INT32_MIN is refused because its
    // absolute value does not fit in int32.
    const std::int32_t w = i32(14 + 4), h = i32(14 + 8);
    if (h == INT32_MIN) return false;
    width = w;
    height = std::abs(h);
    return true;
}

bool W32_SUBSTITUIRGBBITMAP(HGDIOBJ bitmap, long from, long to) {
    const auto image = gdiBitmap(bitmap);
    if (!image) return false;
    // Pixels are compared with their alpha forced to opaque, because the colours from qColorOf are
    // opaque. A replaced pixel takes the new colour as opaque.
    const QRgb a = qColorOf(from).rgb(), b = qColorOf(to).rgb();
    for (int y = 0; y < image->height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x)
            if ((row[x] | 0xFF000000u) == a) row[x] = b;
    }
    return true;
}

bool W32_SUBSTITUIRGBBITMAPCINZA(HGDIOBJ bitmap, long transparent, long replacement) {
    const auto image = gdiBitmap(bitmap);
    if (!image) return false;
    const QRgb t = qColorOf(transparent).rgb(), r = qColorOf(replacement).rgb();
    for (int y = 0; y < image->height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const QRgb p = row[x] | 0xFF000000u;
            if (p == t) {
                row[x] = r;
            } else {
                // The grey is the mean of the channels moved two thirds of the way to 255. For
                // example, black gives 0 + 510/3 = 170, (90,120,150) gives 120 + 270/3 = 210, and
                // white stays 255.
                const int m = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
                const int v = m + (2 * (255 - m)) / 3;
                row[x] = qRgb(v, v, v);
            }
        }
    }
    return true;
}

int W32_ENUMERAFONTES(std::vector<std::string>* names) {
    // Names are cut to 31 bytes and stored in database order, up to the shorter of the array and
    // the family list. The answer is always the full family count.
    const QStringList families = QFontDatabase::families();
    if (names) {
        for (std::size_t i = 0; i < names->size() && i < static_cast<std::size_t>(families.size());
             ++i)
            (*names)[i] = fromQString(families[static_cast<qsizetype>(i)]).substr(0, 31);
    }
    return static_cast<int>(families.size());
}

PrinterDeviceContext::PrinterDeviceContext(QPagedPaintDevice* device) : device_(device) {
    // A null device keeps the default 96 dpi, and startDoc then refuses to start a job.
    if (device_) setResolution(device_->logicalDpiX(), device_->logicalDpiY());
}

PrinterDeviceContext::~PrinterDeviceContext() {
    // Ends an unfinished job so the context's painter is ended too.
    if (inDoc_) endDoc();
}

int PrinterDeviceContext::startDoc(const std::string& documentName) {
    // The counter is shared by every printer context in the process. Job numbers start at 1 and
    // rise with each job that starts; a startDoc during a running job answers 0.
    static int jobs = 0;
    if (!device_ || inDoc_) return 0;
    if (nameDocument) nameDocument(documentName);
    inDoc_ = true;
    pages_ = 0;
    return ++jobs;
}

int PrinterDeviceContext::startPage() {
    if (!inDoc_ || inPage_) return 0;
    // The first page begins painting on the device, and each later page asks the device for a new
    // sheet. A failure answers 0 and leaves the page count and state unchanged.
    if (pages_ == 0) {
        if (!beginPainting(device_)) return 0;
    } else if (!device_->newPage()) {
        return 0;
    }
    ++pages_;
    inPage_ = true;
    return 1;
}

int PrinterDeviceContext::endPage() {
    if (!inPage_) return 0;
    // Only the flag is cleared: the sheet break happens in the next startPage, and the last page
    // is closed by endDoc.
    inPage_ = false;
    return 1;
}

int PrinterDeviceContext::endDoc() {
    if (!inDoc_) return 0;
    // Painting is ended even when no page was ever started.
    endPainting();
    inDoc_ = false;
    inPage_ = false;
    return 1;
}

int W32_STARTDOC(PrinterDeviceContext* dc, const std::string& documentName) {
    return dc ? dc->startDoc(documentName) : 0;
}
int W32_STARTPAGE(PrinterDeviceContext* dc) {
    return dc ? dc->startPage() : 0;
}
int W32_ENDPAGE(PrinterDeviceContext* dc) {
    return dc ? dc->endPage() : 0;
}
int W32_ENDDOC(PrinterDeviceContext* dc) {
    return dc ? dc->endDoc() : 0;
}

std::vector<std::string> ACFONTESWINDOWS() {
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families())
        names.push_back(fromQString(family).substr(0, 31));
    // Cutting names to 31 bytes can make two faces equal, so the list is sorted and duplicates are
    // dropped.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace vorlap
