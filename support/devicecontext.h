#pragma once
// Device contexts: the drawing surface of windows, memory bitmaps, printers and page files.
//
// A device context draws through a QPainter and keeps the platform's conventions, on which
// every pixel number of the toolkit and the reports relies:
//   - a filled rectangle (left, top, right, bottom) covers right - left by bottom - top pixels:
//     the right and bottom edges are left out;
//   - a line from one point to another leaves out its last pixel;
//   - text is placed by its top-left corner, in the selected font, text colour and background
//     mode; multi-line text follows the text-format flags (kDt...);
//   - 3-D frames, focus rectangles and outlines are made of those lines;
//   - coordinates are logical units turned into device pixels by the mapping mode.
// Objects (pens, brushes, fonts, bitmaps: gdi.h) are selected by handle; a context copies
// what it needs, so deleting an object while selected never leaves a dangling reference.
//
// Text is measured through the one injectable measurer (textmeasure.h) in the Qt font of the
// logical font, so that tests get exact layout numbers; glyphs are painted by Qt in the
// mapped face of the font.

#include "support/gdi.h"
#include "support/textmeasure.h"

#include <QPainter>
#include <QRect>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPaintDevice;
class QPagedPaintDevice;

namespace vorlap {

// Text-format flags of W32_DRAWTEXT, in the platform's numbering.
inline constexpr unsigned kDtLeft = 0x0;
inline constexpr unsigned kDtCenter = 0x1;
inline constexpr unsigned kDtRight = 0x2;
inline constexpr unsigned kDtVCenter = 0x4; // with kDtSingleLine only
inline constexpr unsigned kDtBottom = 0x8;  // with kDtSingleLine only
inline constexpr unsigned kDtWordBreak = 0x10;
inline constexpr unsigned kDtSingleLine = 0x20;
inline constexpr unsigned kDtExpandTabs = 0x40;
inline constexpr unsigned kDtNoClip = 0x100;
inline constexpr unsigned kDtCalcRect = 0x400;
inline constexpr unsigned kDtNoPrefix = 0x800;
inline constexpr unsigned kDtEndEllipsis = 0x8000;

// Raster operations of W32_BITBLT.
inline constexpr unsigned long kSrcCopy = 0x00CC0020;
inline constexpr unsigned long kPatCopy = 0x00F00021;
inline constexpr unsigned long kDstInvert = 0x00550009;
inline constexpr unsigned long kBlackness = 0x00000042;
inline constexpr unsigned long kWhiteness = 0x00FF0062;

// Mapping modes.
inline constexpr int kMmText = 1;
inline constexpr int kMmIsotropic = 7;
inline constexpr int kMmAnisotropic = 8;

// Background modes.
inline constexpr int kTransparent = 1;
inline constexpr int kOpaque = 2;

// Width of a line with tabs expanded at the default stops (eight average characters).
int expandedTextWidth(const QFont& font, std::string_view line);

class DeviceContext {
public:
    // A context that draws nothing: it measures, and keeps state (a window's context
    // outside painting, a memory context without a bitmap).
    DeviceContext();
    // Draws into a painter the caller keeps active for the context's life (a paint event).
    explicit DeviceContext(QPainter* painter);
    // Draws into a paint device (image, printer, PDF writer) with a painter of its own.
    explicit DeviceContext(QPaintDevice* device);
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Resolution the context stands for, in pixels per inch (the reference of fonts and
    // page frames).
    int dpiX() const { return dpiX_; }
    int dpiY() const { return dpiY_; }
    void setResolution(int dpiX, int dpiY);

    // Objects. Selecting answers the previous object of that kind (0 when the handle names
    // nothing). A bitmap can be selected only into a memory context (one made without a
    // painter or device).
    virtual HGDIOBJ selectObject(HGDIOBJ object);
    HGDIOBJ currentPen() const { return penHandle_; }
    HGDIOBJ currentBrush() const { return brushHandle_; }
    HGDIOBJ currentFont() const { return fontHandle_; }
    HGDIOBJ currentBitmap() const { return bitmapHandle_; }
    const LogPen& pen() const { return pen_; }
    const LogBrush& brush() const { return brush_; }
    const LogFont& font() const { return font_; }
    // The selected bitmap's pixels (memory contexts), or nullptr.
    QImage* image() const { return image_.get(); }

    virtual long setTextColor(long colour);
    virtual long setBkColor(long colour);
    virtual int setBkMode(int mode);
    long textColor() const { return textColour_; }
    long bkColor() const { return bkColour_; }
    int bkMode() const { return bkMode_; }

    // Mapping: device = (logical - window origin) * viewport extent / window extent + viewport
    // origin. The extents count in the anisotropic and isotropic modes only.
    virtual int setMapMode(int mode);
    virtual bool setViewportOrg(int x, int y, int* oldX = nullptr, int* oldY = nullptr);
    virtual bool setViewportExt(int width, int height, int* oldW = nullptr, int* oldH = nullptr);
    virtual bool setWindowOrg(int x, int y, int* oldX = nullptr, int* oldY = nullptr);
    virtual bool setWindowExt(int width, int height, int* oldW = nullptr, int* oldH = nullptr);
    int mapMode() const { return mapMode_; }
    // Logical units to device pixels (the mapping, then the base transform).
    QTransform logicalToDevice() const;
    // A transform applied after the mapping (used to play a picture into a rectangle).
    void setBaseTransform(const QTransform& t) { base_ = t; }
    const QTransform& baseTransform() const { return base_; }

    // Clipping, in logical units; the clip is kept in device pixels.
    virtual bool intersectClipRect(int left, int top, int right, int bottom);
    virtual bool clearClip();
    std::optional<QRect> clipRect() const { return clip_; }

    // Saved states (objects, colours, modes, mapping, clip, position); restore takes the
    // last saved one.
    virtual bool saveDC();
    virtual bool restoreDC();
    int savedDepth() const { return static_cast<int>(saved_.size()); }

    // Lines with the selected pen, the end point left out.
    virtual bool moveTo(int x, int y);
    virtual bool lineTo(int x, int y);
    QPoint currentPosition() const { return position_; }
    virtual bool polyline(const std::vector<QPoint>& points);

    // Shapes outlined with the pen and filled with the brush; the rectangle of rectangles and
    // ellipses leaves out its right and bottom edges (with the null pen a rectangle's fill
    // leaves out one more pixel there, as the platform does).
    virtual bool rectangle(int left, int top, int right, int bottom);
    virtual bool ellipse(int left, int top, int right, int bottom);
    virtual bool polygon(const std::vector<QPoint>& points);

    // Fills with a brush handle (0: the selected brush), right and bottom edges excluded.
    virtual bool fillRect(int left, int top, int right, int bottom, HGDIOBJ brush);
    bool fillRectColor(int left, int top, int right, int bottom, long colour);
    virtual bool invertRect(int left, int top, int right, int bottom);
    // Outline made of four lines with the selected pen.
    bool drawRect(int left, int top, int right, int bottom);
    // Light edges top and left, dark edges right and bottom; the dark pen stays selected.
    bool draw3DRect(int left, int top, int right, int bottom, HGDIOBJ lightPen, HGDIOBJ darkPen);
    // The dotted inverted frame of the keyboard focus.
    virtual bool drawFocusRect(int left, int top, int right, int bottom);

    // Text. `options` are 2 (opaque: fill the rectangle with the background colour) and
    // 4 (clipped to the rectangle); the rectangle is in logical units.
    virtual bool extTextOut(int x, int y, unsigned options, const QRect* rect,
                            std::string_view text);
    bool textOut(int x, int y, std::string_view text) { return extTextOut(x, y, 0, nullptr, text); }
    // Draws (or with kDtCalcRect measures) text in the rectangle by the flags; answers the
    // height of the text. With kDtCalcRect the rectangle's right and bottom are set.
    int drawText(std::string_view text, QRect& rect, unsigned flags);
    int drawText(std::string_view text, int left, int top, int right, int bottom, unsigned flags);

    // Pixel copies between contexts.
    bool bitBlt(int x, int y, int width, int height, const DeviceContext* source, int sourceX,
                int sourceY, unsigned long rop);
    // Draws part of an image stretched into a logical rectangle.
    virtual bool stretchImage(int x, int y, int width, int height, const QImage& image, int sourceX,
                              int sourceY, int sourceWidth, int sourceHeight);

    // Pixel access for tests and recolouring (device coordinates; memory contexts only).
    long pixel(int x, int y) const;

protected:
    struct State {
        HGDIOBJ penHandle, brushHandle, fontHandle;
        LogPen pen;
        LogBrush brush;
        LogFont font;
        long textColour, bkColour;
        int bkMode, mapMode;
        QPoint windowOrg, windowExt, viewportOrg, viewportExt, position;
        std::optional<QRect> clip;
    };
    State state() const;
    void setState(const State& s);
    QPainter* painter() const { return painter_; }
    // Starts painting on a device with a painter of the context's own (false when the device
    // refuses), and ends it.
    bool beginPainting(QPaintDevice* device);
    void endPainting();
    // Device rectangle of a logical one (normalised, right and bottom excluded).
    QRect deviceRect(int left, int top, int right, int bottom) const;
    QPoint devicePoint(int x, int y) const;

    // The selected font in logical units, as the measurer sees it.
    const QFont& logicalFont() const;

private:
    void beginOn(QPaintDevice* device);
    void applyClip();
    void paintLine(QPoint from, QPoint to);
    QFont deviceFont() const;

    QPainter* painter_ = nullptr;
    std::unique_ptr<QPainter> ownPainter_;
    std::optional<QTransform> callerTransform_; // set when drawing into a caller's painter
    bool memory_ = false;
    bool paged_ = false; // painting on the pages of a printer or a PDF writer
    int dpiX_ = 96;
    int dpiY_ = 96;

    HGDIOBJ penHandle_ = 0;
    HGDIOBJ brushHandle_ = 0;
    HGDIOBJ fontHandle_ = 0;
    HGDIOBJ bitmapHandle_ = 0;
    LogPen pen_;
    LogBrush brush_;
    LogFont font_;
    std::shared_ptr<QImage> image_;

    long textColour_ = 0;
    long bkColour_ = 0xFFFFFF;
    int bkMode_ = kOpaque;
    int mapMode_ = kMmText;
    QPoint windowOrg_{0, 0}, windowExt_{1, 1}, viewportOrg_{0, 0}, viewportExt_{1, 1};
    QTransform base_;
    QPoint position_{0, 0};
    std::optional<QRect> clip_;
    std::vector<State> saved_;
    mutable std::optional<std::pair<QTransform, QFont>> fontCache_;
    mutable std::optional<QFont> logicalFont_;
};

// The platform-style entry points over device contexts; a null context does nothing and
// answers false (or 0).
using HDC = DeviceContext*;
std::unique_ptr<DeviceContext> W32_CREATECOMPATIBLEDC(HDC reference);
HGDIOBJ W32_CREATECOMPATIBLEBITMAP(HDC reference, int width, int height);
HGDIOBJ W32_SELECTOBJECT(HDC dc, HGDIOBJ object);
long W32_SETTEXTCOLOR(HDC dc, long colour);
long W32_SETBKCOLOR(HDC dc, long colour);
int W32_SETBKMODE(HDC dc, int mode);
bool W32_TEXTOUT(HDC dc, int x, int y, const std::string& text, int length);
int W32_DRAWTEXT(HDC dc, const std::string& text, int length, int left, int top, int right,
                 int bottom, unsigned flags);
bool W32_MOVETO(HDC dc, int x, int y);
bool W32_LINETO(HDC dc, int x, int y);
bool W32_FILLRECT(HDC dc, int left, int top, int right, int bottom, HGDIOBJ brush);
bool W32_FILLRECTCOLOR(HDC dc, int left, int top, int right, int bottom, long colour);
bool W32_INVERTRECT(HDC dc, int left, int top, int right, int bottom);
bool W32_DRAWRECT(HDC dc, int left, int top, int right, int bottom);
bool W32_DRAW3DRECT(HDC dc, int left, int top, int right, int bottom, HGDIOBJ lightPen,
                    HGDIOBJ darkPen);
bool W32_DRAWFOCUSRECT(HDC dc, int left, int top, int right, int bottom);
bool W32_BITBLT(HDC target, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, unsigned long rop);
int W32_SETMAPMODE(HDC dc, int mode);
bool W32_SETVIEWPORTORGEX(HDC dc, int x, int y, int* oldX = nullptr, int* oldY = nullptr);
bool W32_SETVIEWPORTEXTEX(HDC dc, int width, int height, int* oldW = nullptr, int* oldH = nullptr);
bool W32_SETWINDOWEXTEX(HDC dc, int width, int height, int* oldW = nullptr, int* oldH = nullptr);

// Width and height of a text in a font: lines cut at CR (an LF after it belongs to the next
// line), the widest line's width with tabs expanded, the sum of the line heights (an empty
// line counts as high as "X"). Text is measured by the measurer, whatever the window.
void W32_DIMENSOESTEXTO(std::uintptr_t window, HGDIOBJ font, const std::string& text, int length,
                        int& width, int& height);

// Size of a Windows bitmap file from its headers; false when the file is not one.
bool W32_OBTEMINFOARQBITMAP(const std::string& path, int& width, int& height);
// Every pixel of colour `from` becomes `to`.
bool W32_SUBSTITUIRGBBITMAP(HGDIOBJ bitmap, long from, long to);
// Pixels of the transparent colour become the replacement; every other pixel a light grey
// two thirds of the way from its brightness to white.
bool W32_SUBSTITUIRGBBITMAPCINZA(HGDIOBJ bitmap, long transparent, long replacement);

// Installed font faces, sorted, each once.
std::vector<std::string> ACFONTESWINDOWS();
// The number of font faces; with an array, their names stored into it as far as it reaches.
int W32_ENUMERAFONTES(std::vector<std::string>* names = nullptr);

// Print jobs on a context made over a printer or a PDF writer (PrinterDeviceContext): the
// job's number (above 0) or 0 on failure; the page calls answer above 0 on success.
class PrinterDeviceContext;
int W32_STARTDOC(PrinterDeviceContext* dc, const std::string& documentName);
int W32_STARTPAGE(PrinterDeviceContext* dc);
int W32_ENDPAGE(PrinterDeviceContext* dc);
int W32_ENDDOC(PrinterDeviceContext* dc);

// The context of a paged device (a QPrinter, a QPdfWriter): painting starts with the job and
// each page after the first begins a new sheet.
class PrinterDeviceContext : public DeviceContext {
public:
    explicit PrinterDeviceContext(QPagedPaintDevice* device);
    ~PrinterDeviceContext() override;
    int startDoc(const std::string& documentName);
    int startPage();
    int endPage();
    int endDoc();
    // A job is running (between startDoc and endDoc).
    bool emDocumento() const { return inDoc_; }
    // Gives the job its name on the device (a printer's document name, a PDF's title).
    std::function<void(const std::string&)> nameDocument;

private:
    QPagedPaintDevice* device_;
    bool inDoc_ = false;
    bool inPage_ = false;
    int pages_ = 0;
};

} // namespace vorlap
