#include "support/gdi.h"

#include "support/colour.h"

#include <unordered_map>
#include <variant>

namespace vorlap {

namespace {

struct Registry {
    std::unordered_map<HGDIOBJ, std::variant<QPen, QBrush>> objects;
    HGDIOBJ next = 1;

    HGDIOBJ add(std::variant<QPen, QBrush> object) {
        const HGDIOBJ h = next++;
        objects.emplace(h, std::move(object));
        return h;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

std::array<long, kSysColorCount> makeDefaults() {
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
    static std::array<long, kSysColorCount> table = makeDefaults();
    return table;
}

} // namespace

QColor qColorOf(long colour) {
    const Rgb c = ANRGB(colour);
    return QColor(c[0], c[1], c[2]);
}

HGDIOBJ W32_CREATEPEN(int style, int width, long colour) {
    QPen pen(qColorOf(colour));
    pen.setWidth(width < 0 ? 0 : width);
    pen.setStyle(style == 5 ? Qt::NoPen : Qt::SolidLine);
    return registry().add(pen);
}

HGDIOBJ W32_CREATESOLIDBRUSH(long colour) {
    return registry().add(QBrush(qColorOf(colour)));
}

bool W32_DELETEOBJECT(HGDIOBJ object) {
    return registry().objects.erase(object) > 0;
}

const QPen* gdiPen(HGDIOBJ object) {
    auto& objects = registry().objects;
    const auto it = objects.find(object);
    return it == objects.end() ? nullptr : std::get_if<QPen>(&it->second);
}

const QBrush* gdiBrush(HGDIOBJ object) {
    auto& objects = registry().objects;
    const auto it = objects.find(object);
    return it == objects.end() ? nullptr : std::get_if<QBrush>(&it->second);
}

long W32_GETSYSCOLOR(int index) {
    return index >= 0 && index < kSysColorCount ? sysColors()[static_cast<std::size_t>(index)] : 0;
}

void setSysColorTable(const std::array<long, kSysColorCount>& colours) {
    sysColors() = colours;
}

const std::array<long, kSysColorCount>& defaultSysColorTable() {
    static const std::array<long, kSysColorCount> table = makeDefaults();
    return table;
}

} // namespace vorlap
