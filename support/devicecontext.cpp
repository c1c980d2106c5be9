/*
 * Emulates a GDI-style device context on top of a QPainter. It keeps the selected pen, brush, font
 * and bitmap, the colours, the background mode, the mapping and the clip, and maps each call's
 * logical coordinates to device pixels through logicalToDevice. A context can wrap a caller's
 * painter, which it restores on destruction, open its own painter on a device, or start as a
 * memory context that paints only once a bitmap is selected. Thin lines are drawn as pixels or
 * one-pixel fills so that they land on whole pixels, and drawText lays out lines before handing
 * each piece to extTextOut.
 */
#include "support/devicecontext.h"

#include "support/colour.h"
#include "support/qtext.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorlap {

// ---------------------------------------------------------------------------------------------
// Measuring

int expandedTextWidth(const QFont& font, std::string_view line) {
    TextMeasurer& m = textMeasurer();
    if (line.find('\t') == std::string_view::npos) return m.lineWidth(line, font);
    // With a 7-pixel average character width the stop is 56, so a 30-pixel piece followed by a tab
    // advances to 56, and a 56-pixel piece advances to 112. The max with 1 keeps the divisor
    // non-zero.
    const int stop = std::max(1, 8 * m.averageCharWidth(font));
    int x = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        x += m.lineWidth(line.substr(from, tab == std::string_view::npos ? line.npos : tab - from),
                         font);
        if (tab == std::string_view::npos) break;
        x = (x / stop + 1) * stop;
        from = tab + 1;
    }
    return x;
}

// ---------------------------------------------------------------------------------------------
// Construction

DeviceContext::DeviceContext() : memory_(true) {
    // A pen, a brush and a font are selected from the start, so pen_, brush_ and font_ always hold
    // a description before the first drawing call.
    selectObject(stockObject(7));
    selectObject(stockObject(0));
    selectObject(stockObject(17));
}

DeviceContext::DeviceContext(QPainter* painter) : DeviceContext() {
    // memory_ is cleared after the delegated constructor has run, so this context refuses bitmaps
    // in selectObject.
    memory_ = false;
    painter_ = painter;
    if (painter_) {
        // The painter's own transform becomes our base, and we draw in device pixels.
        base_ = painter_->worldTransform();
        callerTransform_ = base_;
        // save() pairs with restore() in the destructor. The identity world transform leaves
        // base_, folded into logicalToDevice, as the only transform applied.
        painter_->save();
        painter_->setWorldTransform(QTransform());
        painter_->setRenderHint(QPainter::Antialiasing, false);
        // The device's logical resolution sets the dot unit of dotted lines. A paged device such
        // as a printer or a PDF writer draws thin axis lines as cosmetic lines instead of fills.
        if (QPaintDevice* d = painter_->device()) {
            setResolution(d->logicalDpiX(), d->logicalDpiY());
            paged_ = dynamic_cast<QPagedPaintDevice*>(d) != nullptr;
        }
    }
}

DeviceContext::DeviceContext(QPaintDevice* device) : DeviceContext() {
    memory_ = false;
    // beginOn opens the context's own painter on the device, and the destructor ends it.
    beginOn(device);
    if (device) setResolution(device->logicalDpiX(), device->logicalDpiY());
}

DeviceContext::~DeviceContext() {
    // Only a caller's painter that was saved in its constructor, and so has callerTransform_ set,
    // is restored here.
    if (ownPainter_ && ownPainter_->isActive()) ownPainter_->end();
    // A caller's painter gets back its transform, clip and pen.
    if (!ownPainter_ && painter_ && callerTransform_) painter_->restore();
}

// Ends any own painter before opening a new one, so selecting another bitmap or ending painting
// always releases the previous painter. A device that will not begin leaves the context without a
// painter, and later drawing calls paint nothing. The current clip is reapplied because a fresh
// QPainter starts unclipped.
void DeviceContext::beginOn(QPaintDevice* device) {
    if (ownPainter_ && ownPainter_->isActive()) ownPainter_->end();
    ownPainter_.reset();
    painter_ = nullptr;
    paged_ = dynamic_cast<QPagedPaintDevice*>(device) != nullptr;
    if (!device) return;
    ownPainter_ = std::make_unique<QPainter>();
    if (!ownPainter_->begin(device)) {
        ownPainter_.reset();
        return;
    }
    painter_ = ownPainter_.get();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    applyClip();
}

bool DeviceContext::beginPainting(QPaintDevice* device) {
    beginOn(device);
    return painter_ != nullptr;
}

void DeviceContext::endPainting() {
    beginOn(nullptr);
}

void DeviceContext::setResolution(int dpiX, int dpiY) {
    // Non-positive resolutions fall back to 96, which keeps the dot unit at 1.
    dpiX_ = dpiX > 0 ? dpiX : 96;
    dpiY_ = dpiY > 0 ? dpiY : 96;
}

// ---------------------------------------------------------------------------------------------
// Objects and attributes

HGDIOBJ DeviceContext::selectObject(HGDIOBJ object) {
    HGDIOBJ old = 0;
    // Answers the previously selected object of the same kind, or 0 for an unknown object. A new
    // font drops both cached fonts, which are rebuilt from font_ on next use. A bitmap is accepted
    // only by a memory context, and selecting it makes its image the painter's target.
    switch (gdiKind(object)) {
    case GdiKind::Pen:
        old = penHandle_;
        penHandle_ = object;
        pen_ = *gdiLogPen(object);
        break;
    case GdiKind::Brush:
        old = brushHandle_;
        brushHandle_ = object;
        brush_ = *gdiLogBrush(object);
        break;
    case GdiKind::Font:
        old = fontHandle_;
        fontHandle_ = object;
        font_ = *gdiLogFont(object);
        fontCache_.reset();
        logicalFont_.reset();
        break;
    case GdiKind::Bitmap:
        if (!memory_) return 0;
        old = bitmapHandle_;
        bitmapHandle_ = object;
        image_ = gdiBitmap(object);
        beginOn(image_.get());
        break;
    case GdiKind::None:
        return 0;
    }
    return old;
}

long DeviceContext::setTextColor(long colour) {
    // Only the low 24 bits are kept, one byte each for red, green and blue, and the previous
    // colour is answered.
    return std::exchange(textColour_, colour & 0xFFFFFF);
}

long DeviceContext::setBkColor(long colour) {
    return std::exchange(bkColour_, colour & 0xFFFFFF);
}

int DeviceContext::setBkMode(int mode) {
    // Any other mode is refused with 0 and leaves the mode unchanged.
    if (mode != kTransparent && mode != kOpaque) return 0;
    return std::exchange(bkMode_, mode);
}

// ---------------------------------------------------------------------------------------------
// Mapping and clipping

int DeviceContext::setMapMode(int mode) {
    // Modes outside 1..8 are refused with 0. The device font depends on the mapping, so its cache
    // is dropped here, as it is in the extent setters.
    if (mode < 1 || mode > 8) return 0;
    fontCache_.reset();
    return std::exchange(mapMode_, mode);
}

namespace {
// Always answers true. The old coordinates are written only through non-null pointers.
bool store(QPoint& field, int x, int y, int* oldX, int* oldY) {
    if (oldX) *oldX = field.x();
    if (oldY) *oldY = field.y();
    field = QPoint(x, y);
    return true;
}
} // namespace

bool DeviceContext::setViewportOrg(int x, int y, int* oldX, int* oldY) {
    return store(viewportOrg_, x, y, oldX, oldY);
}

bool DeviceContext::setViewportExt(int width, int height, int* oldW, int* oldH) {
    // A zero extent would divide by zero in logicalToDevice.
    if (width == 0 || height == 0) return false;
    fontCache_.reset();
    return store(viewportExt_, width, height, oldW, oldH);
}

bool DeviceContext::setWindowOrg(int x, int y, int* oldX, int* oldY) {
    return store(windowOrg_, x, y, oldX, oldY);
}

bool DeviceContext::setWindowExt(int width, int height, int* oldW, int* oldH) {
    if (width == 0 || height == 0) return false;
    fontCache_.reset();
    return store(windowExt_, width, height, oldW, oldH);
}

QTransform DeviceContext::logicalToDevice() const {
    double sx = 1, sy = 1;
    // Only the anisotropic and isotropic modes scale. Every other mode maps one logical unit to
    // one device pixel, with only the two origins shifting points.
    if (mapMode_ == kMmAnisotropic || mapMode_ == kMmIsotropic) {
        sx = double(viewportExt_.x()) / windowExt_.x();
        sy = double(viewportExt_.y()) / windowExt_.y();
        // Isotropic keeps each axis's sign but uses the smaller magnitude on both axes: a viewport
        // of 200 by -100 over a window of 100 by 100 gives 2 and -1, then 1 and -1.
        if (mapMode_ == kMmIsotropic) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = sx < 0 ? -s : s;
            sy = sy < 0 ? -s : s;
        }
    }
    // x maps to viewportOrg.x + (x - windowOrg.x) * sx, so the window origin lands on the viewport
    // origin.
    const QTransform mapping(sx, 0, 0, sy, viewportOrg_.x() - windowOrg_.x() * sx,
                             viewportOrg_.y() - windowOrg_.y() * sy);
    // The mapping is applied first and the caller painter's original transform after it, since
    // QTransform products apply left to right.
    return mapping * base_;
}

QPoint DeviceContext::devicePoint(int x, int y) const {
    // Far outside any device, points are held at a distance that still draws as a far edge.
    const QPointF p = logicalToDevice().map(QPointF(x, y));
    const auto held = [](double v) {
        // Clamped to ±1e8 before rounding so that the int cannot overflow. NaN or infinity, from a
        // degenerate transform, becomes 0.
        return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, -1e8, 1e8))) : 0;
    };
    return QPoint(held(p.x()), held(p.y()));
}

QRect DeviceContext::deviceRect(int left, int top, int right, int bottom) const {
    const QPoint a = devicePoint(left, top);
    const QPoint b = devicePoint(right, bottom);
    // The right and bottom edges are excluded: logical 0,0 to 10,10 at identity gives a QRect from
    // 0,0 to 9,9, which is 10 pixels wide. Swapped corners are put in order first.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

void DeviceContext::applyClip() {
    if (!painter_) return;
    if (clip_)
        painter_->setClipRect(*clip_);
    else
        painter_->setClipping(false);
}

bool DeviceContext::intersectClipRect(int left, int top, int right, int bottom) {
    const QRect r = deviceRect(left, top, right, bottom);
    // The clip is kept in device pixels, so later mapping changes do not move it, and successive
    // calls only ever narrow it.
    clip_ = clip_ ? clip_->intersected(r) : r;
    applyClip();
    return true;
}

bool DeviceContext::clearClip() {
    clip_.reset();
    applyClip();
    return true;
}

DeviceContext::State DeviceContext::state() const {
    // The painter, the selected bitmap and the resolution are not part of the state, so restoreDC
    // never changes the drawing target.
    return State{penHandle_,   brushHandle_, fontHandle_, pen_,     brush_,     font_,
                 textColour_,  bkColour_,    bkMode_,     mapMode_, windowOrg_, windowExt_,
                 viewportOrg_, viewportExt_, position_,   clip_};
}

void DeviceContext::setState(const State& s) {
    penHandle_ = s.penHandle;
    brushHandle_ = s.brushHandle;
    fontHandle_ = s.fontHandle;
    pen_ = s.pen;
    brush_ = s.brush;
    font_ = s.font;
    textColour_ = s.textColour;
    bkColour_ = s.bkColour;
    bkMode_ = s.bkMode;
    mapMode_ = s.mapMode;
    windowOrg_ = s.windowOrg;
    windowExt_ = s.windowExt;
    viewportOrg_ = s.viewportOrg;
    viewportExt_ = s.viewportExt;
    position_ = s.position;
    clip_ = s.clip;
    // Both font caches are dropped because the font and the mapping may differ now, and the
    // restored clip is reapplied to the painter.
    fontCache_.reset();
    logicalFont_.reset();
    applyClip();
}

bool DeviceContext::saveDC() {
    // The stack holds at most 1024 states, and a further save answers false.
    if (saved_.size() >= 1024) return false;
    saved_.push_back(state());
    return true;
}

bool DeviceContext::restoreDC() {
    if (saved_.empty()) return false;
    setState(saved_.back());
    saved_.pop_back();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lines and shapes

void DeviceContext::paintLine(QPoint from, QPoint to) {
    // Takes device points. A null pen or a zero-length line draws nothing, so a one-point line
    // sets no pixel.
    if (!painter_ || pen_.style == kPenNull || from == to) return;
    const QColor colour = qColorOf(pen_.colour);
    // The square root of the determinant is the mapping's average linear scale: a 3-unit pen under
    // a 2x mapping gives width 6.
    const double scale = std::sqrt(std::abs(logicalToDevice().determinant()));
    const int width = static_cast<int>(std::lround(pen_.width * scale));
    // Wider pens go to Qt with round caps. Only widths of 0 or 1 after scaling take the pixel
    // paths below.
    if (width > 1) {
        QPen pen = qPenOf(pen_);
        pen.setWidth(width);
        pen.setCapStyle(Qt::RoundCap);
        painter_->setPen(pen);
        painter_->drawLine(from, to);
        return;
    }
    const bool dotted = pen_.style == kPenDot || pen_.style == kPenDash;
    // Solid horizontal and vertical lines as fills: the common case of frames and tables.
    if (!dotted && (from.y() == to.y() || from.x() == to.x())) {
        QRect r;
        // The last pixel is excluded: from x 3 to x 7 fills 3..6, and from 7 to 3 fills 4..7, so
        // the starting point is drawn and the end point is not.
        if (from.y() == to.y())
            r = from.x() < to.x() ? QRect(from.x(), from.y(), to.x() - from.x(), 1)
                                  : QRect(to.x() + 1, from.y(), from.x() - to.x(), 1);
        else
            r = from.y() < to.y() ? QRect(from.x(), from.y(), 1, to.y() - from.y())
                                  : QRect(from.x(), to.y() + 1, 1, from.y() - to.y());
        // Lines of one or two pixels stay fills even on a paged device.
        if (paged_ && r.width() + r.height() > 2) {
            // On a printer's or a PDF's page, the device's thinnest line through the pixels the
            // fill would cover: looked at or printed at another resolution, it stays at least
            // one pixel wide and meets the lines it meets, where thin fills, each fitted to the
            // pixels apart, can leave a gap at a box's corner.
            painter_->setPen(QPen(colour, 0, Qt::SolidLine, Qt::FlatCap));
            painter_->drawLine(
                QLineF(r.left() + 0.5, r.top() + 0.5, r.right() + 0.5, r.bottom() + 0.5));
            return;
        }
        painter_->fillRect(r, colour);
        return;
    }
    // A line far larger than the device (only damaged pictures make one) is left to Qt.
    const QRect device =
        painter_->device() ? QRect(0, 0, painter_->device()->width(), painter_->device()->height())
                           : QRect();
    const int span = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    // The limit is four times the larger of the device's width, its height and 1024.
    if (span > 4 * std::max({device.width(), device.height(), 1024})) {
        painter_->setPen(QPen(colour, 0, dotted ? Qt::DotLine : Qt::SolidLine));
        painter_->drawLine(from, to);
        return;
    }
    // Dotted pens alternate one unit on, one off, and dashed pens six on, three off. The unit
    // is a pixel of a 96 dpi screen, so that the dots stay apart on a printer's fine pixels.
    const int unit = std::max(1, static_cast<int>(std::lround(std::max(dpiX_, dpiY_) / 96.0)));
    // At 600 dpi the unit is 6, since 6.25 rounds to 6. Dots are then 6 pixels on and 6 off, and
    // dashes 36 on and 18 off.
    const int period = unit * (pen_.style == kPenDot ? 2 : 9);
    const int onLength = unit * (pen_.style == kPenDot ? 1 : 6);
    if (dotted && (from.y() == to.y() || from.x() == to.x())) {
        // Along an axis each dot is one fill, the last pixel left out.
        const bool horizontal = from.y() == to.y();
        const int a = horizontal ? from.x() : from.y(), b = horizontal ? to.x() : to.y();
        const int dir = a < b ? 1 : -1, n = std::abs(b - a);
        // Each period draws onLength pixels or whatever is left. Going left from 10 over 5 pixels
        // with unit 1, fills start at 10, 8 and 6, and the end at 5 is not reached.
        for (int start = 0; start < n; start += period) {
            const int length = std::min(onLength, n - start);
            const int first = dir > 0 ? a + start : a - start - length + 1;
            painter_->fillRect(horizontal ? QRect(first, from.y(), length, 1)
                                          : QRect(from.x(), first, 1, length),
                               colour);
        }
        return;
    }
    // Bresenham, the last pixel left out.
    std::vector<QPoint> points;
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int stepX = x < to.x() ? 1 : -1, stepY = y < to.y() ? 1 : -1;
    int err = dx + dy;
    // i counts Bresenham steps from the start, so the dot pattern follows steps rather than
    // distance. The loop stops on reaching the end point, before adding it.
    for (int i = 0; !(x == to.x() && y == to.y()); ++i) {
        const bool on = !dotted || i % period < onLength;
        if (on) points.emplace_back(x, y);
        const int e2 = 2 * err;
        // err carries dx + dy with dy negative. One iteration can move both x and y, which makes
        // the diagonal steps.
        if (e2 >= dy) {
            err += dy;
            x += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y += stepY;
        }
    }
    // A width-0 cosmetic pen makes each point exactly one device pixel.
    painter_->setPen(QPen(colour, 0));
    painter_->drawPoints(points.data(), static_cast<int>(points.size()));
}

bool DeviceContext::moveTo(int x, int y) {
    position_ = QPoint(x, y);
    return true;
}

bool DeviceContext::lineTo(int x, int y) {
    // Both ends are mapped at the time of the call, and the end becomes the new position. Chained
    // calls join without doubling the shared pixel, because each line leaves out its last one.
    paintLine(devicePoint(position_.x(), position_.y()), devicePoint(x, y));
    position_ = QPoint(x, y);
    return true;
}

bool DeviceContext::polyline(const std::vector<QPoint>& points) {
    for (std::size_t i = 1; i < points.size(); ++i)
        paintLine(devicePoint(points[i - 1].x(), points[i - 1].y()),
                  devicePoint(points[i].x(), points[i].y()));
    // Fewer than two points draw nothing and answer false.
    return points.size() >= 2;
}

bool DeviceContext::rectangle(int left, int top, int right, int bottom) {
    if (pen_.style == kPenNull) {
        // Without an outline the fill is one pixel smaller on the right and at the bottom.
        const QRect inner = deviceRect(left, top, right - 1, bottom - 1);
        if (painter_ && !brush_.null && !inner.isEmpty())
            painter_->fillRect(inner, qColorOf(brush_.colour));
        return true;
    }
    // With an outline the fill covers the full rectangle and the four edges are drawn over it.
    // Each edge omits its last pixel, so each corner is drawn once.
    const QRect r = deviceRect(left, top, right, bottom);
    if (!painter_ || r.isEmpty()) return true;
    if (!brush_.null) painter_->fillRect(r, qColorOf(brush_.colour));
    const QPoint a = r.topLeft(), b = r.bottomRight();
    paintLine(a, QPoint(b.x(), a.y()));
    paintLine(QPoint(b.x(), a.y()), b);
    paintLine(b, QPoint(a.x(), b.y()));
    paintLine(QPoint(a.x(), b.y()), a);
    // A one-pixel rectangle gives four zero-length edges, which paintLine skips, so its pixel is
    // filled with the pen colour here.
    if (pen_.style != kPenNull && pen_.width <= 1 && a == b)
        painter_->fillRect(r, qColorOf(pen_.colour));
    return true;
}

bool DeviceContext::ellipse(int left, int top, int right, int bottom) {
    const QRect r = deviceRect(left, top, right, bottom);
    if (!painter_ || r.isEmpty()) return true;
    QPen pen = qPenOf(pen_);
    // Thin pens become width 0, Qt's cosmetic one-pixel pen. Thicker ones scale with the mapping
    // as in paintLine.
    pen.setWidth(pen_.width <= 1
                     ? 0
                     : static_cast<int>(std::lround(
                           pen_.width * std::sqrt(std::abs(logicalToDevice().determinant())))));
    painter_->setPen(pen);
    painter_->setBrush(qBrushOf(brush_));
    painter_->drawEllipse(QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1)));
    painter_->setBrush(Qt::NoBrush);
    return true;
}

bool DeviceContext::polygon(const std::vector<QPoint>& points) {
    // Fewer than two points answer false. Without a painter, two or more points answer true
    // without drawing.
    if (!painter_ || points.size() < 2) return points.size() >= 2;
    QPolygon device;
    for (const QPoint& p : points)
        device << devicePoint(p.x(), p.y());
    // The fill uses no pen and the odd-even rule. The outline follows through paintLine and
    // includes the closing edge back to the first point.
    if (!brush_.null) {
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(qBrushOf(brush_));
        painter_->drawPolygon(device, Qt::OddEvenFill);
        painter_->setBrush(Qt::NoBrush);
    }
    for (int i = 0; i < device.size(); ++i)
        paintLine(device[i], device[(i + 1) % device.size()]);
    return true;
}

// A brush of 0 means the selected brush. A non-zero handle that gdiLogBrush does not recognise
// answers false.
bool DeviceContext::fillRect(int left, int top, int right, int bottom, HGDIOBJ brush) {
    LogBrush b = brush_;
    if (brush != 0) {
        const LogBrush* given = gdiLogBrush(brush);
        if (!given) return false;
        b = *given;
    }
    const QRect r = deviceRect(left, top, right, bottom);
    if (painter_ && !b.null && !r.isEmpty()) painter_->fillRect(r, qColorOf(b.colour));
    return true;
}

bool DeviceContext::fillRectColor(int left, int top, int right, int bottom, long colour) {
    // A temporary solid brush is created and deleted around the fill, so the selection is left
    // unchanged.
    const HGDIOBJ brush = W32_CREATESOLIDBRUSH(colour);
    const bool done = fillRect(left, top, right, bottom, brush);
    W32_DELETEOBJECT(brush);
    return done;
}

bool DeviceContext::invertRect(int left, int top, int right, int bottom) {
    const QRect r = deviceRect(left, top, right, bottom);
    if (!painter_ || r.isEmpty()) return true;
    // XOR with white flips every colour bit, so inverting twice restores the pixels. Composition
    // goes back to SourceOver for the other drawing paths.
    painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_->fillRect(r, Qt::white);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

bool DeviceContext::drawRect(int left, int top, int right, int bottom) {
    // Outline only, with the current pen and without a fill. The current position ends back at
    // left, top.
    moveTo(left, top);
    lineTo(right, top);
    lineTo(right, bottom);
    lineTo(left, bottom);
    lineTo(left, top);
    return true;
}

bool DeviceContext::draw3DRect(int left, int top, int right, int bottom, HGDIOBJ lightPen,
                               HGDIOBJ darkPen) {
    // Starts at the bottom-left: the light pen draws the left and top edges, and the dark pen the
    // right and bottom edges. Going to left - 1 makes the omitted end pixel fall outside, so the
    // bottom-left corner is drawn. The dark pen stays selected afterwards.
    moveTo(left, bottom);
    selectObject(lightPen);
    lineTo(left, top);
    lineTo(right, top);
    selectObject(darkPen);
    lineTo(right, bottom);
    lineTo(left - 1, bottom);
    return true;
}

bool DeviceContext::drawFocusRect(int left, int top, int right, int bottom) {
    const QRect r = deviceRect(left, top, right, bottom);
    if (!painter_ || r.isEmpty()) return true;
    std::vector<QPoint> points;
    const auto add = [&](int x, int y) {
        // Only pixels whose x + y is even are set, which gives a one-on, one-off pattern that
        // continues across the corners. Because of XOR, drawing the same rectangle again erases
        // it.
        if ((x + y) % 2 == 0) points.emplace_back(x, y);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        add(x, r.top());
        if (r.bottom() != r.top()) add(x, r.bottom());
    }
    // The side loops skip the top and bottom rows, which are already done. A single-row or
    // single-column rectangle visits each of its pixels once.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        add(r.left(), y);
        if (r.right() != r.left()) add(r.right(), y);
    }
    painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_->setPen(QPen(Qt::white, 0));
    painter_->drawPoints(points.data(), static_cast<int>(points.size()));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text

const QFont& DeviceContext::logicalFont() const {
    // Built once per font selection and used for measuring in logical units, while deviceFont
    // scales with the mapping.
    if (!logicalFont_) logicalFont_ = qFontOf(font_);
    return *logicalFont_;
}

QFont DeviceContext::deviceFont() const {
    const QTransform t = logicalToDevice();
    // Rebuilt whenever the transform differs from the cached one, which also covers a change of
    // the caller's base. sx and sy are the lengths of the axis vectors, so a pure rotation keeps
    // the size.
    if (!fontCache_ || fontCache_->first != t) {
        const double sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
        fontCache_.emplace(t, qFontOf(font_, sx, sy));
    }
    return fontCache_->second;
}

bool DeviceContext::extTextOut(int x, int y, unsigned options, const QRect* rect,
                               std::string_view text) {
    // Without a painter nothing is drawn, and true is still answered.
    if (!painter_) return true;
    TextMeasurer& m = textMeasurer();
    // The rectangle holds its last column and row (a GDI rectangle's right and bottom edges,
    // which deviceRect leaves out, are one past them).
    if (rect && (options & 2u))
        painter_->fillRect(
            deviceRect(rect->left(), rect->top(), rect->right() + 1, rect->bottom() + 1),
            qColorOf(bkColour_));
    // Empty text still gets the rectangle fill above, then stops.
    if (text.empty()) return true;
    // The clip for option 4 intersects the context clip when there is one and replaces painter
    // clipping otherwise. save and restore put the context clip back afterwards.
    const bool clipped = rect && (options & 4u);
    if (clipped) {
        painter_->save();
        painter_->setClipRect(
            deviceRect(rect->left(), rect->top(), rect->right() + 1, rect->bottom() + 1),
            clip_ ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    // In opaque mode the text's own box is filled, measured with the logical font in logical units
    // and then mapped through deviceRect.
    if (bkMode_ == kOpaque)
        painter_->fillRect(
            deviceRect(x, y, x + m.lineWidth(text, logicalFont()), y + m.lineHeight(logicalFont())),
            qColorOf(bkColour_));
    const QFont f = deviceFont();
    painter_->setFont(f);
    painter_->setPen(qColorOf(textColour_));
    // y is the top of the text, while QPainter::drawText takes a baseline, so the device font's
    // ascent is added below.
    const QPointF origin(devicePoint(x, y));
    const QFontMetricsF fm(f);
    painter_->drawText(QPointF(origin.x(), origin.y() + fm.ascent()), toQString(text));
    if (clipped) painter_->restore();
    return true;
}

namespace {

struct Line {
    std::string text;
    int underline = -1; // byte of the prefixed (underlined) character
};

// Removes prefix marks: "&&" is "&", "&x" underlines x.
Line stripPrefix(std::string_view s) {
    // A lone "&" at the end is kept as a character. Only the first prefixed character is recorded:
    // "&File &Edit" gives "File Edit" with underline 0, and "a&&b" gives "a&b" with none.
    Line l;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && l.underline < 0) l.underline = static_cast<int>(l.text.size());
        }
        l.text.push_back(s[i]);
    }
    return l;
}

} // namespace

int DeviceContext::drawText(std::string_view text, int left, int top, int right, int bottom,
                            unsigned flags) {
    // right and bottom are one past the box, so 0, 0, 100, 20 becomes a 100 by 20 QRect.
    QRect r(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return drawText(text, r, flags);
}

int DeviceContext::drawText(std::string_view text, QRect& rect, unsigned flags) {
    TextMeasurer& m = textMeasurer();
    const bool single = flags & kDtSingleLine;
    const bool tabs = flags & kDtExpandTabs;
    const int lineH = m.lineHeight(logicalFont());
    const int boxW = rect.width();
    const auto width = [&](std::string_view s) {
        return tabs ? expandedTextWidth(logicalFont(), s) : m.lineWidth(s, logicalFont());
    };

    // Paragraphs: the whole text on one line, or cut at CR LF, CR or LF.
    std::vector<std::string> paragraphs;
    // Single-line mode drops CR and LF instead of breaking at them.
    if (single) {
        std::string s;
        for (char c : text)
            if (c != '\r' && c != '\n') s.push_back(c);
        paragraphs.push_back(std::move(s));
    } else {
        std::string cur;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                // CR LF counts as one break, so "a\r\n\nb" gives three paragraphs, the middle one
                // empty.
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                paragraphs.push_back(std::move(cur));
                cur.clear();
            } else {
                cur.push_back(text[i]);
            }
        }
        paragraphs.push_back(std::move(cur));
    }

    // Drawn clipped, lines that would start below the box are not laid out: nothing of them
    // shows (the height answered then ends with the first such line).
    const bool clipped = !(flags & kDtCalcRect) && !(flags & kDtNoClip) && !single;
    const auto full = [&](const std::vector<Line>& ls) {
        // With lineH 16 and a 40-pixel box, a third line is still laid out because 32 < 40, but a
        // fourth is not.
        return clipped && static_cast<int>(ls.size()) * lineH >= rect.height();
    };
    std::vector<Line> lines;
    for (const std::string& p : paragraphs) {
        if (full(lines)) break;
        // Prefix marks are removed before wrapping, so widths are those of the visible text and
        // underline indexes the stripped text.
        Line whole = (flags & kDtNoPrefix) ? Line{p, -1} : stripPrefix(p);
        // An empty paragraph becomes an empty line, so blank lines still count in the height.
        if (single || !(flags & kDtWordBreak) || whole.text.empty()) {
            lines.push_back(std::move(whole));
            continue;
        }
        // Word wrap at blanks; a word wider than the box stands alone on its line. The line
        // ends at the last blank whose prefix fits, found among the blanks in order (the
        // prefixes' widths grow with them); the whole rest is measured only when every one
        // of them fits. The characters' advances guess the blank to start from, so that a
        // line takes about two measures, not one per word.
        std::string_view rest = whole.text;
        int offset = 0;
        std::vector<std::size_t> blanks;
        while (!rest.empty() && !full(lines)) {
            std::size_t cut = rest.size();
            std::size_t lastFit = std::string_view::npos;
            bool over = false;
            blanks.clear();
            for (std::size_t i = 0; i < rest.size(); ++i)
                if (rest[i] == ' ') blanks.push_back(i);
            if (!blanks.empty()) {
                const auto fits = [&](std::size_t k) {
                    return width(rest.substr(0, blanks[k])) <= boxW;
                };
                // With tab expansion no guess is made (-1), and the search starts at the first
                // blank.
                const int guess = tabs ? -1 : m.fittingPrefixGuess(rest, logicalFont(), boxW);
                std::size_t k = 0;
                // k moves to the last blank at or before the guessed byte.
                while (guess >= 0 && k + 1 < blanks.size() &&
                       blanks[k + 1] <= static_cast<std::size_t>(guess))
                    ++k;
                // If the guessed blank's prefix is already too wide, the search steps back toward
                // the first blank. Otherwise it steps forward until the next prefix no longer
                // fits. over records that some prefix did not fit.
                if (!fits(k)) {
                    over = true;
                    while (k > 0)
                        if (fits(--k)) {
                            lastFit = blanks[k];
                            break;
                        }
                } else {
                    for (lastFit = blanks[k]; k + 1 < blanks.size(); lastFit = blanks[++k])
                        if (!fits(k + 1)) {
                            over = true;
                            break;
                        }
                }
            }
            // When every blank fits, the whole rest is measured once. With a box of 100, blanks at
            // 5 and 11 measuring 40 and 90, and a rest of 130, the line is cut at 11.
            if (over || width(rest) > boxW) {
                if (lastFit != std::string_view::npos && lastFit > 0) {
                    cut = lastFit;
                } else {
                    const std::size_t blank = rest.find(' ', 1);
                    cut = blank == std::string_view::npos ? rest.size() : blank;
                }
            }
            Line l{std::string(rest.substr(0, cut)), -1};
            // The underline index moves from the whole paragraph to this line. offset counts the
            // bytes consumed so far, including the skipped blanks.
            if (whole.underline >= offset && whole.underline < offset + static_cast<int>(cut))
                l.underline = whole.underline - offset;
            lines.push_back(std::move(l));
            std::size_t next = cut;
            // Blanks at a break are dropped rather than starting the next line.
            while (next < rest.size() && rest[next] == ' ')
                ++next;
            offset += static_cast<int>(next);
            rest = rest.substr(next);
        }
    }

    if (flags & kDtEndEllipsis) {
        for (Line& l : lines) {
            if (width(l.text) <= boxW) continue;
            // Characters are removed from the end until the text plus "..." fits. If none fits,
            // the line is just "...".
            while (!l.text.empty() && width(l.text + "...") > boxW)
                l.text.pop_back();
            l.text += "...";
        }
    }

    const int height = lineH * static_cast<int>(lines.size());
    // Measuring only: nothing is drawn, left and top stay as they were, and the rectangle shrinks
    // or grows to the widest line and the total height.
    if (flags & kDtCalcRect) {
        int maxW = 0;
        for (const Line& l : lines)
            maxW = std::max(maxW, width(l.text));
        rect.setRight(rect.left() + maxW - 1);
        rect.setBottom(rect.top() + height - 1);
        return height;
    }

    int y = rect.top();
    // Vertical centring and bottom alignment apply only to single-line text, and bottom wins when
    // both are set.
    if (single && (flags & kDtVCenter)) y = rect.top() + (rect.height() - lineH) / 2;
    if (single && (flags & kDtBottom)) y = rect.top() + rect.height() - lineH;
    const bool clip = !(flags & kDtNoClip);
    const QRect box(rect.left(), rect.top(), rect.width(), rect.height());
    // The stop stays 1 without tabs and is used only when a tab is found.
    const int stop = tabs ? std::max(1, 8 * m.averageCharWidth(logicalFont())) : 1;
    for (const Line& l : lines) {
        // A line's width places it only when it is centred or right-aligned.
        int x = rect.left();
        if (flags & kDtCenter)
            x = rect.left() + (boxW - width(l.text)) / 2;
        else if (flags & kDtRight)
            x = rect.left() + boxW - width(l.text);
        // Tabs: each piece at its stop.
        std::size_t from = 0;
        int px = 0;
        for (;;) {
            const std::size_t tab = tabs ? l.text.find('\t', from) : std::string::npos;
            const std::string_view piece = std::string_view(l.text).substr(
                from, tab == std::string::npos ? std::string::npos : tab - from);
            // Each piece is clipped to the box through option 4 unless kDtNoClip is given. Tab
            // stops are counted from the line's own x, as in expandedTextWidth.
            extTextOut(x + px, y, clip ? 4u : 0u, clip ? &box : nullptr, piece);
            if (tab == std::string::npos) break;
            px += m.lineWidth(piece, logicalFont());
            px = (px / stop + 1) * stop;
            from = tab + 1;
        }
        if (l.underline >= 0 && l.underline < static_cast<int>(l.text.size())) {
            const std::string_view s(l.text);
            // The underline spans the prefixed character, one pixel tall and one pixel below the
            // baseline, in the text colour.
            const int ux = x + width(s.substr(0, static_cast<std::size_t>(l.underline)));
            const int uw =
                m.lineWidth(s.substr(static_cast<std::size_t>(l.underline), 1), logicalFont());
            const int uy = y + m.ascent(logicalFont()) + 1;
            fillRectColor(ux, uy, ux + uw, uy + 1, textColour_);
        }
        y += lineH;
    }
    return height;
}

// ---------------------------------------------------------------------------------------------
// Pixels

bool DeviceContext::bitBlt(int x, int y, int width, int height, const DeviceContext* source,
                           int sourceX, int sourceY, unsigned long rop) {
    // Only the listed raster operations are handled, and any other answers false. The pattern,
    // inversion, black and white cases ignore the source.
    switch (rop) {
    case kPatCopy:
        // A brush of 0 selects the current brush.
        return fillRect(x, y, x + width, y + height, 0);
    case kDstInvert:
        return invertRect(x, y, x + width, y + height);
    case kBlackness:
        return fillRectColor(x, y, x + width, y + height, 0);
    case kWhiteness:
        return fillRectColor(x, y, x + width, y + height, 0xFFFFFF);
    case kSrcCopy: {
        if (!source || !source->image()) return false;
        const QPoint s = source->devicePoint(sourceX, sourceY);
        const QImage* from = source->image();
        // Straight from the source, unless source and target are the same bitmap or the span
        // leaves the source (a copy then, black outside it).
        const bool same =
            from == image_.get() || (image_ && from->cacheKey() == image_->cacheKey());
        if (same || !from->rect().contains(QRect(s.x(), s.y(), width, height))) {
            const QImage part = from->copy(s.x(), s.y(), width, height);
            // The copy is drawn from its own origin at the same size.
            return stretchImage(x, y, width, height, part, 0, 0, width, height);
        }
        return stretchImage(x, y, width, height, *from, s.x(), s.y(), width, height);
    }
    default:
        return false;
    }
}

bool DeviceContext::stretchImage(int x, int y, int width, int height, const QImage& image,
                                 int sourceX, int sourceY, int sourceWidth, int sourceHeight) {
    if (!painter_) return true;
    const QRect target = deviceRect(x, y, x + width, y + height);
    if (target.isEmpty()) return true;
    // With smooth transform off, stretching does not blend neighbouring pixels.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_->drawImage(target, image, QRect(sourceX, sourceY, sourceWidth, sourceHeight));
    return true;
}

long DeviceContext::pixel(int x, int y) const {
    // x and y index the selected bitmap directly, without the mapping. Outside the image, or with
    // no bitmap selected, the answer is -1.
    if (!image_ || !image_->valid(x, y)) return -1;
    return colourOf(QColor(image_->pixel(x, y)));
}

} // namespace vorlap
