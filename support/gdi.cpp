/*
 * Models graphics objects (pens, brushes, fonts and bitmaps) as integer handles kept in one
 * process-wide registry, and converts them to Qt colours, pens, brushes and fonts for drawing. The
 * creators add a variant to the registry and answer a fresh handle, while lookups go through find,
 * which gives null for an unknown handle or one of another kind. Stock objects are made on first
 * request and remembered by number, and deleting them leaves them in place. Bitmaps decoded from
 * files are cached by path and bytes, Qt fonts are cached per thread, and a replaceable table
 * holds the system colours.
 */
#include "support/gdi.h"

#include "support/colour.h"
#include "support/qtext.h"
#include "support/text1252.h"

#include <QFile>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vorlap {

namespace {

using Bitmap = std::shared_ptr<QImage>;
using Object = std::variant<LogPen, LogBrush, LogFont, Bitmap>;

struct Registry {
    std::unordered_map<HGDIOBJ, Object> objects;
    std::unordered_map<int, HGDIOBJ> stock;
    // Handles start at 1 and only count upward, so 0 can serve as the failure answer of the
    // creators.
    HGDIOBJ next = 1;

    HGDIOBJ add(Object object) {
        const HGDIOBJ h = next++;
        objects.emplace(h, std::move(object));
        return h;
    }
    bool isStock(HGDIOBJ h) const {
        // The stock map is scanned linearly by handle, so this costs one step per stock object
        // made so far.
        return std::any_of(stock.begin(), stock.end(),
                           [h](const auto& s) { return s.second == h; });
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

template <class T>
const T* find(HGDIOBJ object) {
    auto& objects = registry().objects;
    const auto it = objects.find(object);
    // get_if gives null when the handle holds another kind, so asking a brush handle for a pen
    // gives null.
    return it == objects.end() ? nullptr : std::get_if<T>(&it->second);
}

std::array<long, kSysColorCount> makeDefaults() {
    // Entries not set below stay 0: index 25 and any index above 30.
    std::array<long, kSysColorCount> t{};
    t[0] = NRGB(200, 200, 200);  // scroll bar
    t[1] = NRGB(0, 0, 0);        // desktop
    t[2] = NRGB(153, 180, 209);  // active caption
    t[3] = NRGB(191, 205, 219);  // inactive caption
    t[4] = NRGB(240, 240, 240);  // menu
    t[5] = NRGB(255, 255, 255);  // window
    t[6] = NRGB(100, 100, 100);  // window frame
    t[7] = NRGB(0, 0, 0);        // menu text
    t[8] = NRGB(0, 0, 0);        // window text
    t[9] = NRGB(0, 0, 0);        // caption text
    t[10] = NRGB(180, 180, 180); // active border
    t[11] = NRGB(244, 247, 252); // inactive border
    t[12] = NRGB(171, 171, 171); // application work space
    t[13] = NRGB(0, 120, 215);   // highlight
    t[14] = NRGB(255, 255, 255); // highlighted text
    t[15] = NRGB(240, 240, 240); // button face
    t[16] = NRGB(160, 160, 160); // button shadow
    t[17] = NRGB(109, 109, 109); // grey text
    t[18] = NRGB(0, 0, 0);       // button text
    t[19] = NRGB(0, 0, 0);       // inactive caption text
    t[20] = NRGB(255, 255, 255); // button highlight
    t[21] = NRGB(105, 105, 105); // 3D dark shadow
    t[22] = NRGB(227, 227, 227); // 3D light
    t[23] = NRGB(0, 0, 0);       // tooltip text
    t[24] = NRGB(255, 255, 225); // tooltip background
    t[26] = NRGB(0, 102, 204);   // hot-tracked item
    t[27] = NRGB(185, 209, 234); // gradient of the active caption
    t[28] = NRGB(215, 228, 242); // gradient of the inactive caption
    t[29] = NRGB(51, 153, 255);  // menu highlight
    t[30] = NRGB(240, 240, 240); // menu bar
    return t;
}

std::array<long, kSysColorCount>& sysColors() {
    // The modifiable copy that setSysColorTable replaces; defaultSysColorTable keeps a separate
    // copy that never changes.
    static std::array<long, kSysColorCount> table = makeDefaults();
    return table;
}

} // namespace

QColor qColorOf(long colour) {
    const Rgb c = ANRGB(colour);
    return QColor(c[0], c[1], c[2]);
}

long colourOf(const QColor& colour) {
    return NRGB(colour.red(), colour.green(), colour.blue());
}

HGDIOBJ W32_CREATEPEN(int style, int width, long colour) {
    // A negative width becomes 0, and the colour is masked to its low 24 bits, dropping any high
    // byte.
    return registry().add(LogPen{style, width < 0 ? 0 : width, colour & 0xFFFFFF});
}

HGDIOBJ W32_CREATESOLIDBRUSH(long colour) {
    return registry().add(LogBrush{false, colour & 0xFFFFFF});
}

HGDIOBJ createBrushIndirect(const LogBrush& brush) {
    return registry().add(LogBrush{brush.null, brush.colour & 0xFFFFFF});
}

HGDIOBJ W32_CREATEFONT(int height, int width, int escapement, int orientation, int weight,
                       bool italic, bool underline, bool strikeOut, int charSet, int outPrecision,
                       int clipPrecision, int quality, int pitchAndFamily,
                       const std::string& face) {
    LogFont f;
    f.height = height;
    f.width = width;
    f.escapement = escapement;
    f.orientation = orientation;
    f.weight = weight;
    f.italic = italic;
    f.underline = underline;
    f.strikeOut = strikeOut;
    f.charSet = charSet;
    f.outPrecision = outPrecision;
    f.clipPrecision = clipPrecision;
    f.quality = quality;
    f.pitchAndFamily = pitchAndFamily;
    f.face = face.substr(0, 31); // the platform keeps at most 31 characters of a face name
    return createFontIndirect(f);
}

HGDIOBJ createFontIndirect(const LogFont& font) {
    return registry().add(font);
}

HGDIOBJ createBitmap(const QImage& image) {
    if (image.isNull()) return 0;
    // Every bitmap is stored as RGB32 so the registry holds a single pixel format; a null image
    // gives handle 0.
    return registry().add(std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32)));
}

HGDIOBJ loadBitmapFile(const std::string& path) {
    // The pictures decoded from files, by name, with the bytes they were decoded from: the
    // tables of an evaluation load the same sheets at every opening. Every handle made from
    // one shares its picture until it changes its own copy.
    struct Lida {
        QByteArray bytes;
        QImage imagem;
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, Lida> lidas;
    QFile file(toQString(path));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    // The file is read whole every time so the cache can be checked against its current bytes.
    const QByteArray bytes = file.readAll();
    file.close();
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = lidas.find(path);
        // A cached picture is reused only while the file's bytes are unchanged; a changed file is
        // decoded again and replaces the entry.
        if (it != lidas.end() && it->second.bytes == bytes)
            return registry().add(std::make_shared<QImage>(it->second.imagem));
    }
    QImage image;
    // Decoded as BMP whatever the file's extension.
    if (!image.loadFromData(bytes, "BMP")) return 0;
    QImage kept = image.convertToFormat(QImage::Format_RGB32);
    if (kept.isNull()) return 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        lidas[path] = Lida{bytes, kept};
    }
    return registry().add(std::make_shared<QImage>(std::move(kept)));
}

bool W32_DELETEOBJECT(HGDIOBJ object) {
    Registry& r = registry();
    // Stock objects report success but stay registered, so the handle stockObject answers stays
    // valid.
    if (r.isStock(object)) return true;
    return r.objects.erase(object) > 0;
}

HGDIOBJ stockObject(int number) {
    Registry& r = registry();
    // The first request for a number creates the object and records its handle, and later requests
    // answer that same handle.
    if (const auto it = r.stock.find(number); it != r.stock.end()) return it->second;
    Object object;
    switch (number) {
    case 0:
        object = LogBrush{false, 0xFFFFFF};
        break;
    case 4:
        object = LogBrush{false, 0};
        break;
    case 5:
        object = LogBrush{true, 0};
        break;
    case 6:
        object = LogPen{kPenSolid, 0, 0xFFFFFF};
        break;
    case 7:
        object = LogPen{kPenSolid, 0, 0};
        break;
    case 8:
        object = LogPen{kPenNull, 0, 0};
        break;
    case 13:
    case 17: {
        LogFont f;
        f.height = number == 13 ? 16 : -11;
        f.weight = number == 13 ? 700 : 400;
        f.face = "Microsoft Sans Serif";
        object = f;
        break;
    }
    default:
        // A number without a case gives 0 and records nothing.
        return 0;
    }
    const HGDIOBJ h = r.add(std::move(object));
    r.stock.emplace(number, h);
    return h;
}

int stockNumber(HGDIOBJ object) {
    for (const auto& [number, handle] : registry().stock)
        if (handle == object) return number;
    // -1 for any handle that is not a stock object, deleted or unknown ones included.
    return -1;
}

GdiKind gdiKind(HGDIOBJ object) {
    auto& objects = registry().objects;
    const auto it = objects.find(object);
    if (it == objects.end()) return GdiKind::None;
    // The cases follow the order of the alternatives in Object (pen, brush, font, bitmap), so
    // reordering Object changes this mapping.
    switch (it->second.index()) {
    case 0:
        return GdiKind::Pen;
    case 1:
        return GdiKind::Brush;
    case 2:
        return GdiKind::Font;
    default:
        return GdiKind::Bitmap;
    }
}

const LogPen* gdiLogPen(HGDIOBJ object) {
    return find<LogPen>(object);
}

const LogBrush* gdiLogBrush(HGDIOBJ object) {
    return find<LogBrush>(object);
}

const LogFont* gdiLogFont(HGDIOBJ object) {
    return find<LogFont>(object);
}

std::shared_ptr<QImage> gdiBitmap(HGDIOBJ object) {
    const Bitmap* b = find<Bitmap>(object);
    // The answer shares ownership, so the picture stays alive even if the handle is deleted
    // afterwards.
    return b ? *b : nullptr;
}

QPen qPenOf(const LogPen& pen) {
    QPen q(qColorOf(pen.colour));
    q.setWidth(pen.width);
    // Styles without a case draw solid.
    switch (pen.style) {
    case kPenNull:
        q.setStyle(Qt::NoPen);
        break;
    case kPenDash:
        q.setStyle(Qt::DashLine);
        break;
    case kPenDot:
        q.setStyle(Qt::DotLine);
        break;
    default:
        q.setStyle(Qt::SolidLine);
        break;
    }
    return q;
}

QBrush qBrushOf(const LogBrush& brush) {
    return brush.null ? QBrush(Qt::NoBrush) : QBrush(qColorOf(brush.colour));
}

QString mappedFontFamily(const std::string& face) {
    // Faces of the platform and the installed families with the same metrics (or, where no
    // metric-compatible family exists, the nearest in width).
    static const std::pair<const char*, const char*> table[] = {
        {"", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"MS Shell Dlg", "Liberation Sans"},
        {"MS Shell Dlg 2", "Liberation Sans"},
        {"System", "Liberation Sans"},
        {"Tahoma", "DejaVu Sans"},
        {"Verdana", "DejaVu Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
    };
    // The whole name is compared without regard to case; the empty face has its own entry, and an
    // unlisted face goes to Qt unchanged.
    for (const auto& [from, to] : table) {
        if (face.size() == std::char_traits<char>::length(from) &&
            std::equal(face.begin(), face.end(), from, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return QString::fromLatin1(to);
    }
    return toQString(face);
}

namespace {
QFont novaQFont(const LogFont& font, double scaleX, double scaleY) {
    QFont q(mappedFontFamily(font.face));
    q.setStyleStrategy(QFont::PreferAntialias);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setWeight(
        static_cast<QFont::Weight>(std::clamp(font.weight <= 0 ? 400 : font.weight, 100, 900)));
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setStrikeOut(font.strikeOut);
    q.setKerning(false);
    double pixels = 0;
    if (font.height < 0) {
        // A negative height is the em size in pixels, scaled vertically.
        pixels = -font.height * scaleY;
    } else {
        // A cell height: the em size whose ascent plus descent fill it.
        QFont probe = q;
        probe.setPixelSize(100);
        const QFontMetricsF m(probe);
        const double cell = font.height == 0 ? 16.0 : font.height;
        // Height 20, with ascent plus descent measuring 115 at 100 px, gives 20 * 100 / 115, about
        // 17.4 px, which rounds to 17.
        pixels = cell * scaleY * 100.0 / std::max(1.0, m.ascent() + m.descent());
    }
    // Capped before rounding so huge values cannot overflow lround, then kept within 1..16384 px.
    q.setPixelSize(std::clamp(static_cast<int>(std::lround(std::min(pixels, 1e6))), 1, 16384));
    if (font.width != 0) {
        const QFontMetricsF m(q);
        const double natural = m.averageCharWidth();
        if (natural > 0) {
            const double want = std::abs(font.width) * scaleX;
            // The stretch is the wanted width over the measured average character width, so width
            // 6 against a natural 8 px gives 75.
            q.setStretch(
                std::clamp(static_cast<int>(std::lround(100.0 * want / natural)), 1, 4000));
        }
    }
    return q;
}
} // namespace

QFont qFontOf(const LogFont& font, double scaleX, double scaleY) {
    // Making a Qt font looks its family up (and measures a probe for a cell height): the
    // fonts made last are kept, per thread, the most recently asked first.
    struct Feita {
        LogFont font;
        double scaleX, scaleY;
        QFont q;
    };
    thread_local std::vector<Feita> feitas;
    const auto it = std::find_if(feitas.begin(), feitas.end(), [&](const Feita& f) {
        // A hit needs equal scales and a LogFont that compares equal.
        return f.scaleX == scaleX && f.scaleY == scaleY && f.font == font;
    });
    if (it != feitas.end()) {
        // The hit moves to the front while the others keep their order, so the list stays most
        // recently used first.
        std::rotate(feitas.begin(), it, it + 1);
        return feitas.front().q;
    }
    // The list holds at most 8 fonts, and the one at the back, the least recently used, is dropped
    // first.
    if (feitas.size() >= 8) feitas.pop_back();
    feitas.insert(feitas.begin(), Feita{font, scaleX, scaleY, novaQFont(font, scaleX, scaleY)});
    return feitas.front().q;
}

long W32_GETSYSCOLOR(int index) {
    // Indexes outside the table give 0.
    return index >= 0 && index < kSysColorCount ? sysColors()[static_cast<std::size_t>(index)] : 0;
}

void setSysColorTable(const std::array<long, kSysColorCount>& colours) {
    // The whole table is replaced at once, so later W32_GETSYSCOLOR calls see the new colours.
    sysColors() = colours;
}

const std::array<long, kSysColorCount>& defaultSysColorTable() {
    // Built separately from sysColors, so it keeps the defaults after setSysColorTable replaces
    // the live table.
    static const std::array<long, kSysColorCount> table = makeDefaults();
    return table;
}

} // namespace vorlap
