#pragma once
// Drawing objects by handle: pens, brushes, logical fonts and bitmaps, and the system colour
// table. Handles are small numbers, never pointers; 0 is no object. Only the user-interface
// thread uses them. Device contexts (devicecontext.h) select these objects and draw with them.

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vorlap {

using HGDIOBJ = std::uintptr_t;

// Pen styles of the platform's numbering that the program uses.
inline constexpr int kPenSolid = 0;
inline constexpr int kPenDash = 1;
inline constexpr int kPenDot = 2;
inline constexpr int kPenNull = 5;

struct LogPen {
    int style = kPenSolid;
    int width = 0; // 0 draws one device pixel whatever the scale
    long colour = 0;
    bool operator==(const LogPen&) const = default;
};

struct LogBrush {
    bool null = false; // a hollow brush fills nothing
    long colour = 0xFFFFFF;
    bool operator==(const LogBrush&) const = default;
};

// A logical font as the platform describes it. A negative height asks for that character
// height (em size) in logical units, a positive one for that cell height (ascent + descent);
// a width other than 0 asks for that average character width.
struct LogFont {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0; // 0 default (normal), 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    std::string face; // Windows-1252
    bool operator==(const LogFont&) const = default;
};

// A solid (0), dashed (1), dotted (2) or null (5) pen of a width and colour number; other
// styles draw solid.
HGDIOBJ W32_CREATEPEN(int style, int width, long colour);
HGDIOBJ W32_CREATESOLIDBRUSH(long colour);
HGDIOBJ createBrushIndirect(const LogBrush& brush);
HGDIOBJ W32_CREATEFONT(int height, int width, int escapement, int orientation, int weight,
                       bool italic, bool underline, bool strikeOut, int charSet, int outPrecision,
                       int clipPrecision, int quality, int pitchAndFamily, const std::string& face);
HGDIOBJ createFontIndirect(const LogFont& font);
// A bitmap over an image (converted to 32-bit RGB); 0 for a null image.
HGDIOBJ createBitmap(const QImage& image);
// Loads a Windows bitmap file (".bmp"); 0 when it cannot be read.
HGDIOBJ loadBitmapFile(const std::string& path);
// Deletes an object; false for a handle that names none. Stock objects are never deleted.
bool W32_DELETEOBJECT(HGDIOBJ object);

// Stock objects by the platform's numbers: 0 white brush, 4 black brush, 5 null brush,
// 6 white pen, 7 black pen, 8 null pen, 13 system font, 17 default GUI font. 0 for others.
HGDIOBJ stockObject(int number);
// The stock number of a handle, or -1 when it is not a stock object.
int stockNumber(HGDIOBJ object);

enum class GdiKind { None, Pen, Brush, Font, Bitmap };
GdiKind gdiKind(HGDIOBJ object);

// The description behind a handle; nullptr when the handle is not of that kind.
const LogPen* gdiLogPen(HGDIOBJ object);
const LogBrush* gdiLogBrush(HGDIOBJ object);
const LogFont* gdiLogFont(HGDIOBJ object);
// The pixels of a bitmap, shared with every device context it is selected into.
std::shared_ptr<QImage> gdiBitmap(HGDIOBJ object);

// Qt's view of a pen and a brush (for code that paints with Qt directly).
QPen qPenOf(const LogPen& pen);
QBrush qBrushOf(const LogBrush& brush);

// The face that stands in on this machine for a face name of the platform: metric-compatible
// families where one is installed ("Arial" -> "Liberation Sans", ...); other names unchanged.
QString mappedFontFamily(const std::string& face);
// The Qt font of a logical font at a scale (device pixels per logical unit, vertical and
// horizontal); its size is in pixels.
QFont qFontOf(const LogFont& font, double scaleX = 1.0, double scaleY = 1.0);

// The system colour of an index (0 to 30) as a colour number; 0 for other indexes. The table
// can be replaced, for tests or to follow the desktop's palette.
inline constexpr int kSysColorCount = 31;
long W32_GETSYSCOLOR(int index);
void setSysColorTable(const std::array<long, kSysColorCount>& colours);
const std::array<long, kSysColorCount>& defaultSysColorTable();

QColor qColorOf(long colour);
long colourOf(const QColor& colour);

} // namespace vorlap
