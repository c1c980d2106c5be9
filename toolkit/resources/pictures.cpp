/*
 * Draws the program's pictures and lists them: sheets() gives each bitmap sheet its file, cell
 * size, layout and numbered cells, each with a label and a draw function, and icons() gives the
 * icon files with theirs. Every draw function paints in a 32-unit square; makesheets scales the
 * painter to the cell size before calling it and fills whatever is left transparent with the
 * sheet's background. The helpers share nothing but the painter. Most set the pen and brush they
 * need and leave them set, so a step's settings carry into the next unless that step sets its own.
 */
#include "pictures.h"

#include <QPainterPath>
#include <cmath>

namespace vorlap::pictures {

namespace {

// Palette.
const QColor kInk(40, 40, 40);
const QColor kPaper(252, 252, 248);
const QColor kBlue(30, 90, 190);
const QColor kLightBlue(120, 170, 230);
const QColor kGreen(30, 150, 50);
const QColor kRed(200, 30, 30);
const QColor kYellow(245, 200, 40);
const QColor kOrange(235, 130, 20);
const QColor kGrey(130, 130, 130);
const QColor kLightGrey(200, 200, 200);
const QColor kBrown(150, 100, 40);
const QColor kFolder(235, 185, 70);
const QColor kPurple(120, 60, 160);
const QColor kSkin(240, 190, 150);

// Round joins and caps keep the ends of thick strokes, such as the check and cross marks, from
// looking square.
QPen pen(const QColor& c, double w = 1.5) {
    QPen p(c, w);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// The pen and brush stay set after the rectangle, so a following drawLine or drawEllipse keeps
// this line colour unless it sets its own.
void box(QPainter& p, QRectF r, const QColor& fill, const QColor& line = kInk, double w = 1.5) {
    p.setPen(pen(line, w));
    p.setBrush(fill);
    p.drawRect(r);
}

// The size is cut to whole units in painter coordinates and scaled with the rest of the drawing:
// circleSign's default 28-unit circle asks for 19.6 and gets 19.
void text(QPainter& p, QRectF r, const QString& s, const QColor& c, double size, bool bold = true) {
    QFont f("DejaVu Sans");
    f.setPixelSize(static_cast<int>(size));
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, s);
}

// A page with a folded corner, with lines of text.
void page(QPainter& p, QRectF r = {6, 3, 18, 24}, bool lines = true) {
    // The outline cuts 5 units off the top-right corner. The two lines after drawPath draw the
    // fold inside it, still with the ink pen.
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 5, r.top()), QPointF(r.right() - 5, r.top() + 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.right(), r.top() + 5));
    if (!lines) return;
    p.setPen(pen(kGrey, 1.2));
    // Lines run every 3.5 units from 8 below the top to 2 above the bottom, 3 units in from each
    // side. For the default rectangle (bottom 27) that gives y 11, 14.5, 18 and 21.5; 25 is not
    // below 25, so there are four.
    for (double y = r.top() + 8; y < r.bottom() - 2; y += 3.5)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void folder(QPainter& p, bool open = false) {
    p.setPen(pen(kInk));
    // The back and its tab are drawn a darker shade first, so the front drawn after them covers
    // their lower part.
    p.setBrush(kFolder.darker(115));
    p.drawRect(QRectF(3, 8, 26, 19));
    p.drawRect(QRectF(3, 5, 10, 4));
    p.setBrush(kFolder);
    if (open) {
        // Open, the front is a parallelogram leaning right: x 7 to 31 at its top edge and 3 to 27
        // at its bottom.
        QPolygonF front{{7, 13}, {31, 13}, {27, 27}, {3, 27}};
        p.drawPolygon(front);
    } else {
        p.drawRect(QRectF(3, 11, 26, 16));
    }
}

void disk(QPainter& p, QRectF r = {4, 4, 24, 24}) {
    // The parts are laid out for a 24-unit square and scaled by k. For {3, 3, 26, 26} k is 26/24,
    // about 1.08; for {2, 2, 20, 20} it is about 0.83.
    const double k = r.width() / 24.0;
    box(p, r, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(kLightGrey);
    // The order is the grey shutter across the top, its dark slot, then the paper label at the
    // bottom; none of them is outlined, because the pen is off.
    p.drawRect(QRectF(r.left() + 5 * k, r.top() + 1 * k, 13 * k, 8 * k));
    p.setBrush(kInk);
    p.drawRect(QRectF(r.left() + 13 * k, r.top() + 2.5 * k, 3 * k, 5 * k));
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + 4 * k, r.top() + 13 * k, 16 * k, 10 * k));
}

void printer(QPainter& p) {
    // The paper is drawn behind, the body over it, then the printed sheet over the body, so the
    // draw order alone makes the overlaps.
    box(p, {9, 3, 14, 9}, kPaper);
    box(p, {3, 11, 26, 12}, kLightGrey);
    box(p, {8, 19, 16, 10}, kPaper);
    p.setPen(pen(kGrey, 1.2));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(19, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(24, 13, 3, 3));
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, double w = 3) {
    p.setPen(pen(c, w));
    p.drawLine(from, to);
    // The head is a triangle with its point at to and sides 3w long, 0.5 radian either side of the
    // shaft. For w 3 the sides are 9 units. The head's 1-unit outline keeps the point sharp where
    // the shaft's thick pen would round it.
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double len = 3 * w;
    QPolygonF head{to, to - QPointF(len * std::cos(a - 0.5), len * std::sin(a - 0.5)),
                   to - QPointF(len * std::cos(a + 0.5), len * std::sin(a + 0.5))};
    p.setBrush(c);
    p.setPen(pen(c, 1));
    p.drawPolygon(head);
}

void door(QPainter& p) {
    box(p, {6, 3, 16, 26}, kBrown);
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawEllipse(QRectF(17, 15, 3, 3));
    arrow(p, {14, 16}, {30, 16}, kGreen, 3);
}

void circleSign(QPainter& p, const QColor& fill, const QString& s, QRectF r = {2, 2, 28, 28}) {
    p.setPen(pen(fill.darker(140), 1.5));
    p.setBrush(fill);
    p.drawEllipse(r);
    // Text is ink on light fills and white on dark ones, by HSL lightness. Light grey (200) and
    // light blue (175) take ink; blue (110) and green (90) take white. The glyph is 0.7 of the
    // circle's height.
    text(p, r, s, fill.lightness() > 160 ? kInk : QColor(Qt::white), r.height() * 0.7);
}

void triangleSign(QPainter& p, const QColor& fill, const QString& s, QRectF r = {1, 2, 30, 28}) {
    // The apex is at the top centre. The text box is the lower three quarters of the rectangle,
    // where the triangle is wide enough for the glyph.
    QPolygonF t{{r.center().x(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
    p.setPen(pen(fill.darker(150), 1.5));
    p.setBrush(fill);
    p.drawPolygon(t);
    text(p, QRectF(r.left(), r.top() + r.height() * 0.25, r.width(), r.height() * 0.75), s, kInk,
         r.height() * 0.6);
}

void person(QPainter& p, double x, double y, double s, const QColor& shirt) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kSkin);
    // x is the centre line. The head is a circle 7s across starting at y; the shoulders start 8s
    // down and the body ends 17s down, as two quadratic curves meeting at the neck.
    p.drawEllipse(QRectF(x - 3.5 * s, y, 7 * s, 7 * s));
    p.setBrush(shirt);
    QPainterPath body;
    body.moveTo(x - 7 * s, y + 17 * s);
    body.quadTo(x - 7 * s, y + 8 * s, x, y + 8 * s);
    body.quadTo(x + 7 * s, y + 8 * s, x + 7 * s, y + 17 * s);
    body.closeSubpath();
    p.drawPath(body);
}

void people(QPainter& p) {
    // The back person is drawn first, so the larger front one overlaps it.
    person(p, 21, 4, 1.0, kLightBlue);
    person(p, 11, 10, 1.1, kBlue);
}

void chart(QPainter& p) {
    box(p, {3, 3, 26, 26}, kPaper);
    p.setPen(Qt::NoPen);
    const double heights[] = {8, 14, 11, 19};
    const QColor colours[] = {kBlue, kGreen, kOrange, kRed};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        // The bars are 4 wide, every 5.5 units from x 6, all standing on y 26. The fourth spans x
        // 22.5 to 26.5, inside the box's 3-to-29.
        p.drawRect(QRectF(6 + i * 5.5, 26 - heights[i], 4, heights[i]));
    }
}

void pencil(QPainter& p, QPointF at = {20, 12}, double s = 1.0) {
    // save and restore keep the translation, scale and rotation from reaching later drawing, and
    // they also bring back the pen and brush.
    p.save();
    p.translate(at);
    p.scale(s, s);
    // Rotated 45 degrees, the pencil runs down and right from at, with the eraser end behind it.
    // The 14-unit body and 5-unit tip reach 19s along the diagonal: at {18, 12} with s 0.8 the tip
    // ends near (28.75, 22.75).
    p.rotate(45);
    box(p, {0, -2.5, 14, 5}, kYellow, kInk, 1.2);
    p.setBrush(kSkin);
    p.drawPolygon(QPolygonF{{14, -2.5}, {19, 0}, {14, 2.5}});
    p.setBrush(kRed);
    p.drawRect(QRectF(-3, -2.5, 3, 5));
    p.restore();
}

void magnifier(QPainter& p, QPointF c = {13, 13}, double r = 8) {
    p.setPen(pen(kInk, 2.5));
    p.setBrush(QColor(200, 230, 250));
    p.drawEllipse(c, r, r);
    p.setPen(pen(kBrown, 4.5));
    // The handle runs from 0.75r to 1.9r along the down-right diagonal. It starts inside the rim,
    // so the joint is hidden under the thick stroke.
    p.drawLine(c + QPointF(r * 0.75, r * 0.75), c + QPointF(r * 1.9, r * 1.9));
}

void check(QPainter& p, QRectF r = {4, 6, 24, 20}, const QColor& c = kGreen, double w = 4) {
    p.setPen(pen(c, w));
    p.setBrush(Qt::NoBrush);
    // The stroke goes from the middle of the left side, down to 38 percent across at the bottom,
    // then up to the top right. The brush is cleared, so the polyline is not filled.
    p.drawPolyline(QPolygonF{{r.left(), r.center().y()},
                             {r.left() + r.width() * 0.38, r.bottom()},
                             {r.right(), r.top()}});
}

void cross(QPainter& p, QRectF r = {6, 6, 20, 20}, const QColor& c = kRed, double w = 4) {
    p.setPen(pen(c, w));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void eye(QPainter& p, QPointF c = {22, 24}, double s = 1.0) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(Qt::white);
    QPainterPath e;
    // The white of the eye is an almond made of two quadratic curves, 18s wide. The iris and pupil
    // are circles of radius 3.5s and 1.5s on the same centre.
    e.moveTo(c.x() - 9 * s, c.y());
    e.quadTo(c.x(), c.y() - 8 * s, c.x() + 9 * s, c.y());
    e.quadTo(c.x(), c.y() + 8 * s, c.x() - 9 * s, c.y());
    p.drawPath(e);
    p.setBrush(kBlue);
    p.drawEllipse(c, 3.5 * s, 3.5 * s);
    p.setBrush(kInk);
    p.drawEllipse(c, 1.5 * s, 1.5 * s);
}

void plusBadge(QPainter& p, QPointF c = {24, 24}) {
    p.setPen(pen(kGreen.darker(130), 1));
    p.setBrush(kGreen);
    // A filled circle of radius 7 holds a white plus whose arms reach 4 units from the centre.
    p.drawEllipse(c, 7, 7);
    p.setPen(pen(Qt::white, 2.5));
    p.drawLine(c - QPointF(4, 0), c + QPointF(4, 0));
    p.drawLine(c - QPointF(0, 4), c + QPointF(0, 4));
}

void bubble(QPainter& p, QRectF r, const QColor& c) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(c);
    p.drawRoundedRect(r, 4, 4);
    // The tail is a small triangle hanging below the left end of the bottom edge, drawn with the
    // same pen and brush as the rounded box.
    p.drawPolygon(QPolygonF{
        {r.left() + 4, r.bottom()}, {r.left() + 3, r.bottom() + 5}, {r.left() + 9, r.bottom()}});
}

void clipboard(QPainter& p, bool ticks = true) {
    box(p, {5, 4, 22, 26}, kBrown);
    box(p, {8, 7, 16, 21}, kPaper, kInk, 1);
    box(p, {11, 2, 10, 5}, kLightGrey, kInk, 1);
    if (!ticks) return;
    // Three rows, 6 units apart, each with a small white box, a thin tick and a grey line. check
    // leaves no brush set, so each box call sets its own fill again.
    for (int i = 0; i < 3; ++i) {
        const double y = 10 + i * 6;
        box(p, {10, y, 4, 4}, Qt::white, kInk, 0.8);
        check(p, QRectF(10, y, 4, 4), kGreen, 1.5);
        p.setPen(pen(kGrey, 1.2));
        p.drawLine(QPointF(16, y + 2), QPointF(22, y + 2));
    }
}

void pin(QPainter& p) {
    p.setPen(pen(kRed.darker(140), 1.5));
    p.setBrush(kRed);
    QPainterPath path;
    // A teardrop made of two cubic curves runs from the tip at (16, 30) up over the top and back
    // down, with a white hole near the top.
    path.moveTo(16, 30);
    path.cubicTo(4, 16, 6, 3, 16, 3);
    path.cubicTo(26, 3, 28, 16, 16, 30);
    p.drawPath(path);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 12), 4, 4);
}

void phone(QPainter& p) {
    box(p, {9, 2, 14, 28}, kInk, kInk);
    p.setBrush(kLightBlue);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(11, 5, 10, 16));
    p.setBrush(kLightGrey);
    p.drawEllipse(QPointF(16, 25.5), 2, 2);
}

void star(QPainter& p, QPointF c, double r, const QColor& colour) {
    QPolygonF s;
    // Ten points alternate between the full radius and 0.45 of it, 36 degrees apart. The first
    // points straight up (angle -pi/2), which gives five points.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = i % 2 ? r * 0.45 : r;
        s << c + QPointF(rr * std::cos(a), rr * std::sin(a));
    }
    p.setPen(pen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawPolygon(s);
}

void bullets(QPainter& p) {
    // The page is drawn without lines; blue dots with short grey lines take their place, 4 units
    // apart from y 10.
    page(p, {6, 3, 18, 24}, false);
    for (int i = 0; i < 4; ++i) {
        const double y = 10 + i * 4;
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(10, y), 1.3, 1.3);
        p.setPen(pen(kGrey, 1.2));
        p.drawLine(QPointF(13, y), QPointF(21, y));
    }
}

void bigStarPage(QPainter& p) {
    page(p, {6, 3, 18, 24}, true);
    star(p, {15, 16}, 7, kYellow);
}

void funnel(QPainter& p, QRectF r = {4, 4, 24, 24}, const QColor& c = kBlue) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(c);
    const double cx = r.center().x();
    // The outline goes from the top corners down to a spout 0.24 of the width across. The spout's
    // left side is 12 percent of the height shorter, which slants its end.
    p.drawPolygon(QPolygonF{r.topLeft(),
                            r.topRight(),
                            {cx + r.width() * 0.12, r.top() + r.height() * 0.55},
                            {cx + r.width() * 0.12, r.bottom()},
                            {cx - r.width() * 0.12, r.bottom() - r.height() * 0.12},
                            {cx - r.width() * 0.12, r.top() + r.height() * 0.55}});
}

void triangle(QPainter& p, bool right, double x, const QColor& c = kBlue) {
    p.setPen(pen(c.darker(140), 1));
    p.setBrush(c);
    // x is the left edge in both directions. Each triangle is 14 wide and spans y 6 to 26, the
    // same span as bar.
    if (right)
        p.drawPolygon(QPolygonF{{x, 6}, {x + 14, 16}, {x, 26}});
    else
        p.drawPolygon(QPolygonF{{x + 14, 6}, {x, 16}, {x + 14, 26}});
}

void bar(QPainter& p, double x, const QColor& c = kBlue) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(x, 6, 4, 20));
}

void zoomPage(QPainter& p, int kind) {
    page(p, {3, 2, 18, 24}, true);
    // The comma operator joins the two arrows under one condition. Drawn in opposite directions,
    // they put a head at each end. Kind 1 lies under the page and kind 2 beside it; kind 0 adds no
    // arrows.
    if (kind == 1) arrow(p, {4, 28}, {22, 28}, kRed, 2), arrow(p, {22, 28}, {4, 28}, kRed, 2);
    if (kind == 2) arrow(p, {25, 2}, {25, 24}, kRed, 2), arrow(p, {25, 24}, {25, 2}, kRed, 2);
    magnifier(p, {19, 18}, 6);
}

void hourglass(QPainter& p) {
    p.setPen(pen(kBrown, 3));
    p.drawLine(QPointF(7, 4), QPointF(25, 4));
    p.drawLine(QPointF(7, 28), QPointF(25, 28));
    p.setPen(pen(kInk, 1.2));
    p.setBrush(QColor(220, 235, 250));
    // The glass is a six-point outline pinched at y 16. The two sand triangles are drawn after it,
    // inside it.
    p.drawPolygon(QPolygonF{{9, 5}, {23, 5}, {17, 16}, {23, 27}, {9, 27}, {15, 16}});
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    p.drawPolygon(QPolygonF{{11, 8}, {21, 8}, {16, 15}});
    p.drawPolygon(QPolygonF{{16, 19}, {21, 26}, {11, 26}});
}

void database(QPainter& p) {
    p.setPen(pen(kInk, 1.2));
    // The disks are drawn from the bottom up, so each upper body and face covers the one below.
    // Only the top face (i 0) is lighter.
    for (int i = 2; i >= 0; --i) {
        const double y = 6 + i * 7;
        p.setBrush(kLightBlue);
        p.drawRect(QRectF(6, y, 20, 7));
        p.setBrush(i == 0 ? QColor(190, 215, 245) : kLightBlue);
        p.drawEllipse(QRectF(6, y - 3, 20, 6));
    }
    // A last ellipse draws the lowest disk's bottom rim over its body, which the loop left flat.
    p.drawEllipse(QRectF(6, 24, 20, 6));
}

void sortArrows(QPainter& p) {
    text(p, {0, 0, 18, 16}, "A", kBlue, 16);
    text(p, {0, 16, 18, 16}, "Z", kBlue, 16);
    arrow(p, {24, 4}, {24, 28}, kInk, 2.5);
}

void gear(QPainter& p, QPointF c = {16, 16}, double r = 11, const QColor& colour = kGrey) {
    QPolygonF g;
    for (int i = 0; i < 32; ++i) {
        const double a = i * M_PI / 16;
        // i / 2 changes every two points, so the outline alternates two points at r with two at
        // 0.75r. 32 points make 8 teeth, and the white hole is 0.3r.
        const double rr = (i / 2) % 2 ? r * 0.75 : r;
        g << c + QPointF(rr * std::cos(a), rr * std::sin(a));
    }
    p.setPen(pen(kInk, 1));
    p.setBrush(colour);
    p.drawPolygon(g);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r * 0.3, r * 0.3);
}

void calculator(QPainter& p) {
    box(p, {6, 2, 20, 28}, kGrey, kInk);
    box(p, {9, 5, 14, 6}, QColor(200, 230, 200), kInk, 1);
    p.setPen(Qt::NoPen);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // A 3 x 3 keypad with keys 5 units apart; only the bottom-right key is orange.
            p.setBrush(r == 2 && c == 2 ? kOrange : kPaper);
            p.drawRect(QRectF(9 + c * 5, 14 + r * 5, 3.5, 3.5));
        }
}

void archiveBox(QPainter& p) {
    box(p, {4, 10, 24, 18}, kFolder);
    // The lid is wider than the box and drawn after it, so it covers the box's top edge at y 10.
    box(p, {2, 5, 28, 6}, kFolder.darker(110));
    box(p, {12, 14, 8, 4}, kPaper, kInk, 1);
}

void book(QPainter& p) {
    box(p, {5, 3, 22, 26}, kBlue);
    box(p, {8, 3, 19, 23}, kPaper, kInk, 1);
    // The darker spine is drawn last, over the left side of the cover and the pages.
    box(p, {5, 3, 4, 26}, kBlue.darker(130), kInk, 1);
    text(p, {9, 6, 18, 18}, "?", kBlue, 16);
}

void bulb(QPainter& p) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kYellow);
    p.drawEllipse(QRectF(7, 2, 18, 18));
    box(p, {11, 19, 10, 7}, kGrey, kInk, 1);
    p.setPen(pen(kInk, 1));
    p.drawLine(QPointF(11, 22), QPointF(21, 22));
    p.drawLine(QPointF(13, 28), QPointF(19, 28));
}

void windowPicture(QPainter& p) {
    box(p, {3, 5, 26, 22}, kPaper);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The title bar is inset by 0.75 units, so the box's outline stays visible around it. A red
    // square sits at its right end.
    p.drawRect(QRectF(3.75, 5.75, 24.5, 5));
    p.setBrush(kRed);
    p.drawRect(QRectF(24, 6.5, 3.5, 3.5));
    p.setPen(pen(kGrey, 1.2));
    for (double y = 15; y < 26; y += 3.5)
        p.drawLine(QPointF(7, y), QPointF(24, y));
}

void plug(QPainter& p) {
    box(p, {4, 12, 10, 9}, kGrey);
    p.setPen(pen(kInk, 2));
    p.drawLine(QPointF(14, 14), QPointF(17, 14));
    p.drawLine(QPointF(14, 19), QPointF(17, 19));
    box(p, {20, 11, 8, 11}, kLightGrey);
    p.setPen(pen(kInk, 2));
    p.drawLine(QPointF(4, 16.5), QPointF(1, 16.5));
    p.drawLine(QPointF(28, 16.5), QPointF(31, 16.5));
    // A small red cross sits above the gap between the two halves.
    cross(p, {14, 3, 6, 6}, kRed, 2);
}

void refresh(QPainter& p) {
    p.setPen(pen(kGreen, 3.5));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree. The arc starts at 30 degrees and sweeps 250
    // counterclockwise, leaving a gap on the right; the arrow head is drawn at the upper end of
    // the gap.
    p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 250 * 16);
    arrow(p, {24, 10}, {26.5, 14}, kGreen, 3);
}

void tree(QPainter& p, bool expanded) {
    p.setPen(pen(kGrey, 1.5));
    p.drawLine(QPointF(9, 10), QPointF(9, 27));
    for (double y : {16.0, 22.0, 27.0})
        p.drawLine(QPointF(9, y), QPointF(15, y));
    for (double y : {16.0, 22.0, 27.0})
        box(p, {16, y - 2, 12, 4}, kLightBlue, kInk, 1);
    box(p, {3, 3, 12, 12}, Qt::white, kInk, 1.5);
    p.setPen(pen(kInk, 2.5));
    p.drawLine(QPointF(6, 9), QPointF(12, 9));
    // Expanded shows a minus; otherwise the vertical stroke is added and it becomes a plus. In
    // Comandos.bmp "show topics" takes the plus and "hide topics" the minus.
    if (!expanded) p.drawLine(QPointF(9, 6), QPointF(9, 12));
}

// Small marks of the 17 x 17 sheets, drawn in the same 32-unit box.
void tickBox(QPainter& p, int kind) {
    box(p, {4, 4, 24, 24}, Qt::white, kInk, 2);
    // Kind 0 leaves the box empty, 1 ticks it and 2 crosses it. Any other kind is also drawn
    // empty.
    if (kind == 1) check(p, {8, 9, 16, 14}, kGreen, 4.5);
    if (kind == 2) cross(p, {9, 9, 14, 14}, kRed, 4.5);
}

void mark(QPainter& p, const QColor& c, const QString& s) {
    // mark fills the same 28-unit circle as circleSign's default, so the ink-or-white rule for the
    // glyph applies here too.
    circleSign(p, c, s, {2, 2, 28, 28});
}

void docMark(QPainter& p, const QColor& c, const QString& s, bool dashed = false) {
    // Dashed, only a page-sized outline shows, with no fill; otherwise a plain page without lines.
    // The glyph drawn over either is 26 units high.
    if (dashed) {
        QPen d = pen(kGrey, 2);
        d.setStyle(Qt::DashLine);
        p.setPen(d);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6, 3, 20, 26));
    } else {
        page(p, {6, 3, 20, 26}, false);
    }
    text(p, {4, 5, 24, 26}, s, c, 26);
}

} // namespace

std::vector<Sheet> sheets() {
    std::vector<Sheet> all;

    // Cell numbers missing from this list (14, 15, 23 and others) are left as plain background,
    // because writeSheet fills the whole image before drawing any cell. A number beyond columns
    // times rows makes writeSheet report it and fail.
    all.push_back(Sheet{"Ferramentas.bmp",
                        32,
                        32,
                        10,
                        7,
                        {
                            {1, "new evaluation",
                             [](QPainter& p) {
                                 folder(p);
                                 plusBadge(p);
                             }},
                            {2, "open evaluation", [](QPainter& p) { folder(p, true); }},
                            {3, "write data file", [](QPainter& p) { disk(p); }},
                            {4, "restore backup",
                             [](QPainter& p) {
                                 // A smaller disk sits in the upper left, with a green arrow
                                 // coming in from the lower-right corner.
                                 disk(p, {2, 2, 20, 20});
                                 arrow(p, {30, 30}, {14, 22}, kGreen, 3);
                             }},
                            {5, "print", [](QPainter& p) { printer(p); }},
                            {6, "exit", [](QPainter& p) { door(p); }},
                            {7, "help", [](QPainter& p) { circleSign(p, kBlue, "?"); }},
                            {8, "examiner register",
                             [](QPainter& p) {
                                 box(p, {2, 6, 28, 22}, kPaper);
                                 person(p, 10, 9, 0.8, kBlue);
                                 p.setPen(pen(kGrey, 1.5));
                                 for (double y : {12.0, 17.0, 22.0})
                                     p.drawLine(QPointF(18, y), QPointF(27, y));
                             }},
                            {9, "individual scores",
                             [](QPainter& p) {
                                 chart(p);
                                 person(p, 25, 16, 0.55, kBlue);
                             }},
                            {10, "revision of individual scores",
                             [](QPainter& p) {
                                 chart(p);
                                 pencil(p, {18, 12}, 0.8);
                             }},
                            {11, "aggregated individual scores",
                             [](QPainter& p) {
                                 chart(p);
                                 person(p, 22, 17, 0.5, kLightBlue);
                                 person(p, 27, 17, 0.5, kBlue);
                             }},
                            {12, "consensus discussion",
                             [](QPainter& p) {
                                 bubble(p, {2, 3, 18, 12}, kLightBlue);
                                 bubble(p, {12, 13, 18, 12}, kYellow);
                             }},
                            {13, "post-visit consensus",
                             [](QPainter& p) {
                                 bubble(p, {2, 3, 18, 12}, kLightBlue);
                                 bubble(p, {12, 13, 18, 12}, kYellow);
                                 // The scale is applied first, so the translation is in scaled
                                 // units. The pin's tip at (16, 30) lands at 0.45 x (18, 70),
                                 // about (8.1, 31.5), below the bubbles.
                                 p.scale(0.45, 0.45);
                                 p.translate(2, 40);
                                 pin(p);
                             }},
                            {16, "consensus team confirmation",
                             [](QPainter& p) {
                                 people(p);
                                 check(p, {16, 18, 14, 11}, kGreen, 3.5);
                             }},
                            {17, "individual comments",
                             [](QPainter& p) {
                                 page(p);
                                 pencil(p, {18, 14}, 0.8);
                             }},
                            {18, "adjusted and aggregated comments",
                             [](QPainter& p) {
                                 page(p, {3, 2, 16, 21});
                                 page(p, {12, 9, 16, 21});
                             }},
                            {19, "choice of comments for the team report",
                             [](QPainter& p) {
                                 page(p, {3, 2, 16, 21});
                                 page(p, {12, 9, 16, 21});
                                 check(p, {14, 16, 14, 11}, kGreen, 3.5);
                             }},
                            {20, "team-report comments",
                             [](QPainter& p) {
                                 page(p);
                                 person(p, 24, 14, 0.6, kBlue);
                                 person(p, 18, 17, 0.6, kLightBlue);
                             }},
                            {21, "conclusions per criterion",
                             [](QPainter& p) {
                                 bullets(p);
                                 pencil(p, {18, 14}, 0.8);
                             }},
                            {22, "general conclusion",
                             [](QPainter& p) {
                                 bigStarPage(p);
                                 pencil(p, {18, 14}, 0.8);
                             }},
                            {25, "visit locations", [](QPainter& p) { pin(p); }},
                            {26, "interview contacts", [](QPainter& p) { phone(p); }},
                            {27, "standard verification points", [](QPainter& p) { clipboard(p); }},
                            {28, "production of verification points",
                             [](QPainter& p) {
                                 clipboard(p);
                                 pencil(p, {17, 13}, 0.8);
                             }},
                            {29, "visit observations",
                             [](QPainter& p) {
                                 clipboard(p, false);
                                 eye(p, {16, 18}, 1.0);
                             }},
                            {30, "view of team-report comments",
                             [](QPainter& p) {
                                 page(p);
                                 eye(p);
                             }},
                            {31, "view of conclusions per criterion",
                             [](QPainter& p) {
                                 bullets(p);
                                 eye(p);
                             }},
                            {32, "view of the general conclusion",
                             [](QPainter& p) {
                                 bigStarPage(p);
                                 eye(p);
                             }},
                            {37, "zoom to the whole page", [](QPainter& p) { zoomPage(p, 0); }},
                            {38, "zoom to the page width", [](QPainter& p) { zoomPage(p, 1); }},
                            {39, "zoom to the page height", [](QPainter& p) { zoomPage(p, 2); }},
                            {44, "first page",
                             [](QPainter& p) {
                                 // The bar spans x 6 to 10, then a left-pointing triangle spans 11
                                 // to 25.
                                 bar(p, 6);
                                 triangle(p, false, 11);
                             }},
                            {45, "previous page", [](QPainter& p) { triangle(p, false, 9); }},
                            {46, "next page", [](QPainter& p) { triangle(p, true, 9); }},
                            {47, "last page",
                             [](QPainter& p) {
                                 // This mirrors the first-page cell: the triangle spans x 7 to 21
                                 // and the bar 22 to 26.
                                 triangle(p, true, 7);
                                 bar(p, 22);
                             }},
                            {49, "questionnaire on the management report",
                             [](QPainter& p) {
                                 clipboard(p);
                                 // A small lined page is drawn over the clipboard's lower right.
                                 page(p, {18, 16, 12, 14}, true);
                             }},
                            {50, "questionnaire on an examiner",
                             [](QPainter& p) {
                                 clipboard(p);
                                 person(p, 24, 14, 0.7, kBlue);
                             }},
                            {51, "questionnaire on the senior examiner",
                             [](QPainter& p) {
                                 clipboard(p);
                                 person(p, 24, 14, 0.7, kPurple);
                                 // The star on the person's shoulder is what sets this cell apart
                                 // from cell 50.
                                 star(p, {27, 14}, 4, kYellow);
                             }},
                            {52, "questionnaire on the process",
                             [](QPainter& p) {
                                 clipboard(p);
                                 gear(p, {24, 23}, 7);
                             }},
                            {54, "write the cycle questionnaires",
                             [](QPainter& p) {
                                 disk(p, {2, 2, 20, 20});
                                 // Here the translation comes first, and the clipboard's units are
                                 // then scaled by 0.55 from (14, 12). Its board at x 5 to 27 lands
                                 // at about 16.75 to 28.85.
                                 p.translate(14, 12);
                                 p.scale(0.55, 0.55);
                                 clipboard(p);
                             }},
                            {55, "orthography review",
                             [](QPainter& p) {
                                 text(p, {0, 0, 32, 16}, "abc", kBlue, 13);
                                 check(p, {8, 16, 18, 12}, kGreen, 3.5);
                             }},
                            {56, "export of the team report to text",
                             [](QPainter& p) {
                                 page(p, {2, 3, 18, 24});
                                 // The label is 6 units high inside the page, and the arrow leaves
                                 // it toward the right edge.
                                 text(p, {2, 10, 18, 10}, "TXT", kInk, 6);
                                 arrow(p, {18, 22}, {31, 22}, kGreen, 3);
                             }},
                            {65, "depuration of comments",
                             [](QPainter& p) {
                                 page(p, {2, 2, 14, 18}, true);
                                 page(p, {9, 5, 14, 18}, true);
                                 funnel(p, {14, 14, 16, 16});
                             }},
                        }});

    all.push_back(Sheet{"Comandos.bmp",
                        16,
                        16,
                        8,
                        3,
                        {
                            {1, "new record",
                             [](QPainter& p) {
                                 page(p, {4, 2, 18, 24}, false);
                                 plusBadge(p, {22, 22});
                             }},
                            {2, "modify record",
                             [](QPainter& p) {
                                 // Only the pencil, scaled 1.4 from (6, 4), crosses the cell
                                 // diagonally; its tip reaches about (24.8, 22.8).
                                 pencil(p, {6, 4}, 1.4);
                             }},
                            {3, "save",
                             [](QPainter& p) {
                                 disk(p, {3, 3, 26, 26});
                             }},
                            {4, "delete",
                             [](QPainter& p) {
                                 cross(p, {5, 5, 22, 22}, kRed, 6);
                             }},
                            {5, "undo",
                             [](QPainter& p) {
                                 p.setPen(pen(kBlue, 4));
                                 p.setBrush(Qt::NoBrush);
                                 // The arc starts at 270 degrees (straight down) and sweeps 200
                                 // counterclockwise, round the right side to just past the top.
                                 // There the arrow points left.
                                 p.drawArc(QRectF(6, 8, 20, 18), 270 * 16, 200 * 16);
                                 arrow(p, {12, 8}, {5, 8}, kBlue, 3.5);
                             }},
                            {6, "confirm",
                             [](QPainter& p) {
                                 check(p, {3, 6, 26, 20}, kGreen, 6);
                             }},
                            {7, "search",
                             [](QPainter& p) {
                                 magnifier(p, {12, 12}, 9);
                             }},
                            {8, "repeat search",
                             [](QPainter& p) {
                                 magnifier(p, {11, 11}, 8);
                                 arrow(p, {17, 27}, {30, 27}, kGreen, 3.5);
                             }},
                            {9, "order", [](QPainter& p) { sortArrows(p); }},
                            {10, "filter",
                             [](QPainter& p) {
                                 funnel(p, {3, 3, 26, 26});
                             }},
                            {13, "previous", [](QPainter& p) { triangle(p, false, 8, kBlue); }},
                            {14, "next", [](QPainter& p) { triangle(p, true, 10, kBlue); }},
                            {15, "show only favourable comments",
                             [](QPainter& p) {
                                 funnel(p, {2, 2, 20, 22}, kGreen);
                                 check(p, {16, 18, 14, 11}, kGreen, 4);
                             }},
                            {16, "show comments of every situation",
                             [](QPainter& p) {
                                 eye(p, {16, 16}, 1.6);
                             }},
                            {17, "show topics", [](QPainter& p) { tree(p, false); }},
                            {18, "hide topics", [](QPainter& p) { tree(p, true); }},
                            {19, "explanation", [](QPainter& p) { circleSign(p, kBlue, "i"); }},
                            {20, "refresh", [](QPainter& p) { refresh(p); }},
                            {21, "situation: not yet depurated",
                             [](QPainter& p) { circleSign(p, kLightGrey, "?"); }},
                            {22, "situation: Ok",
                             [](QPainter& p) {
                                 // This is the same drawing as "confirm", cell 6.
                                 check(p, {3, 6, 26, 20}, kGreen, 6);
                             }},
                            {23, "situation: ignored",
                             [](QPainter& p) {
                                 // An empty string draws only the circle; the white cross is drawn
                                 // over it.
                                 circleSign(p, kGrey, "");
                                 cross(p, {9, 9, 14, 14}, Qt::white, 4);
                             }},
                        }});

    all.push_back(Sheet{"EnfeitesPequenos.bmp",
                        32,
                        32,
                        5,
                        2,
                        {
                            {1, "wait", [](QPainter& p) { hourglass(p); }},
                            {2, "preparing tables", [](QPainter& p) { database(p); }},
                            {3, "sorting records", [](QPainter& p) { sortArrows(p); }},
                            {4, "searching a table",
                             [](QPainter& p) {
                                 database(p);
                                 magnifier(p, {20, 20}, 6);
                             }},
                            {5, "preparing printed pages", [](QPainter& p) { printer(p); }},
                            {6, "working", [](QPainter& p) { gear(p); }},
                            {7, "reading a file",
                             [](QPainter& p) {
                                 page(p);
                                 // Reading brings the arrow in from the upper right onto the page.
                                 // In cell 8 the arrow leaves the page toward the lower right
                                 // instead.
                                 arrow(p, {30, 8}, {16, 20}, kGreen, 3);
                             }},
                            {8, "writing a file",
                             [](QPainter& p) {
                                 page(p);
                                 arrow(p, {14, 18}, {30, 28}, kBlue, 3);
                             }},
                            {9, "archive being made and tested",
                             [](QPainter& p) {
                                 archiveBox(p);
                                 check(p, {16, 16, 14, 12}, kGreen, 3.5);
                             }},
                            {10, "calculating totals", [](QPainter& p) { calculator(p); }},
                        }});

    // The 47-unit cells are scaled by 47/32 when makesheets draws them, so the 32-unit drawings
    // fill the larger cells.
    all.push_back(
        Sheet{"EnfeitesGrandes.bmp",
              47,
              47,
              5,
              2,
              {
                  {1, "information", [](QPainter& p) { circleSign(p, kBlue, "i"); }},
                  {2, "warning", [](QPainter& p) { triangleSign(p, kYellow, "!"); }},
                  {3, "error",
                   [](QPainter& p) {
                       circleSign(p, kRed, "");
                       cross(p, {10, 10, 12, 12}, Qt::white, 4);
                   }},
                  {4, "question", [](QPainter& p) { circleSign(p, kGreen, "?"); }},
                  {5, "help topics", [](QPainter& p) { book(p); }},
                  {6, "tip", [](QPainter& p) { bulb(p); }},
                  {7, "window topic", [](QPainter& p) { windowPicture(p); }},
                  {8, "offline activity", [](QPainter& p) { plug(p); }},
                  {9, "attention question", [](QPainter& p) { triangleSign(p, kOrange, "?"); }},
              }});

    all.push_back(
        Sheet{"SitComRexItem.bmp",
              30,
              30,
              2,
              1,
              {
                  {1, "comment count fine",
                   [](QPainter& p) {
                       circleSign(p, kGreen, "");
                       check(p, {8, 10, 16, 12}, Qt::white, 4);
                   }},
                  {2, "comment count warning", [](QPainter& p) { triangleSign(p, kYellow, "!"); }},
              }});

    // The last member, false, makes writeSheet use white instead of magenta for the background and
    // for pixels left mostly uncovered.
    all.push_back(Sheet{
        "Depuracao.bmp",
        17,
        17,
        11,
        1,
        {
            {1, "not yet depurated", [](QPainter& p) { mark(p, kLightGrey, "?"); }},
            {2, "Ok",
             [](QPainter& p) {
                 mark(p, kGreen, "");
                 check(p, {9, 10, 14, 11}, Qt::white, 4);
             }},
            {3, "ignored",
             [](QPainter& p) {
                 mark(p, kGrey, "");
                 cross(p, {10, 10, 12, 12}, Qt::white, 4);
             }},
            {4, "contained in another",
             [](QPainter& p) {
                 box(p, {3, 3, 26, 26}, kLightBlue, kBlue, 2.5);
                 box(p, {10, 10, 12, 12}, kBlue, kBlue, 2);
             }},
            {5, "similar to another", [](QPainter& p) { mark(p, kLightBlue, "\u2248"); }},
            {6, "inconsistent", [](QPainter& p) { mark(p, kOrange, "!"); }},
            {7, "contradicting another", [](QPainter& p) { mark(p, kRed, "\u2260"); }},
            {8, "confusing", [](QPainter& p) { mark(p, kPurple, "?"); }},
            {9, "not copied to the team report", [](QPainter& p) { docMark(p, kGrey, "", true); }},
            {10, "copy still equal", [](QPainter& p) { docMark(p, kGreen, "="); }},
            {11, "copy differs", [](QPainter& p) { docMark(p, kOrange, "\u2260"); }},
        },
        false});

    all.push_back(Sheet{"BrowserGeral.bmp",
                        17,
                        17,
                        3,
                        1,
                        {
                            {1, "empty box", [](QPainter& p) { tickBox(p, 0); }},
                            {2, "ticked box", [](QPainter& p) { tickBox(p, 1); }},
                            {3, "voided", [](QPainter& p) { tickBox(p, 2); }},
                        },
                        false});

    all.push_back(
        Sheet{"ConsensoRemoto.bmp",
              17,
              17,
              4,
              1,
              {
                  {1, "opinion not yet given", [](QPainter& p) { mark(p, kLightGrey, "?"); }},
                  {2, "proposal", [](QPainter& p) { mark(p, kBlue, "P"); }},
                  {3, "agree",
                   [](QPainter& p) {
                       mark(p, kGreen, "");
                       check(p, {9, 10, 14, 11}, Qt::white, 4);
                   }},
                  {4, "disagree",
                   [](QPainter& p) {
                       mark(p, kRed, "");
                       cross(p, {10, 10, 12, 12}, Qt::white, 4);
                   }},
              },
              false});

    // Beside the offline steps of the role menus: work done away from the program.
    all.push_back(Sheet{"OfflineBmp.bmp",
                        16,
                        16,
                        1,
                        1,
                        {
                            {1, "offline step",
                             [](QPainter& p) {
                                 // These lines use plain QPens rather than pen(), so they get Qt's
                                 // default square caps and bevel joins. The result is a grey face
                                 // with two hands from the centre.
                                 p.setPen(QPen(QColor(90, 90, 90), 2));
                                 p.setBrush(QColor(235, 235, 235));
                                 p.drawEllipse(QRectF(3, 3, 26, 26));
                                 p.setPen(QPen(QColor(60, 60, 60), 3));
                                 p.drawLine(QPointF(16, 16), QPointF(16, 8));
                                 p.drawLine(QPointF(16, 16), QPointF(22, 19));
                             }},
                        }});
    return all;
}

std::vector<Icon> icons() {
    // writeIcon draws each icon on magenta and then turns magenta transparent, so whatever is left
    // undrawn here becomes the icon's transparent pixels.
    return {
        {"Aplicativo.ico",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             // Blue and red bands, each cut at a slant at the bottom, stand above a star of radius
             // 10 centred at (16, 21).
             p.drawPolygon(QPolygonF{{9, 0}, {15, 0}, {15, 16}, {9, 13}});
             p.setBrush(kRed);
             p.drawPolygon(QPolygonF{{17, 0}, {23, 0}, {23, 13}, {17, 16}});
             star(p, {16, 21}, 10, kYellow);
         }},
        {"Instalador.ico",
         [](QPainter& p) {
             archiveBox(p);
             // The arrow starts at the top edge and ends inside the box.
             arrow(p, {16, 0}, {16, 20}, kGreen, 4);
         }},
    };
}

} // namespace vorlap::pictures
