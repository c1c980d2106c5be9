/*
 * Draws the program's own pictures with QPainter and saves them into a folder: five 640×480
 * backgrounds, two 160×120 edition pictures and a 120×40 maker logo as BMP files, plus two 32×32
 * icons through iconFile16. Each picture starts on a canvas from canvas() and is painted by one of
 * the drawing helpers. desenhaFiguras then hands it to one of two writers, which record each path
 * they write. The writers run in a fixed chain that stops at the first failure.
 */
#include "shell/recursos/figuras.h"

#include "support/files.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/resources/iconfile.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <fstream>
#include <functional>

namespace vorlap {

namespace {

// ARGB32 keeps an alpha channel, so the default transparent fill leaves the icon corners
// see-through; every other caller passes an opaque colour.
QImage canvas(int width, int height, QColor fill = Qt::transparent) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// The program's mark: a stylised check over a rounded square, in the edition's colour.
void drawMark(QPainter& p, QRectF box, QColor colour, QColor accent) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The corner radius is one sixth of each side, so the 80-pixel mark of an edition picture gets
    // radii of about 13.3.
    p.drawRoundedRect(box, box.width() / 6, box.height() / 6);
    QPainterPath check;
    // The check's three points are fractions of the box, so the same shape scales from the
    // 30-pixel icon to the 80-pixel picture.
    check.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.55);
    check.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.75);
    check.lineTo(box.left() + box.width() * 0.80, box.top() + box.height() * 0.28);
    // The brush is cleared first so the open check path is only stroked, not filled.
    p.setBrush(Qt::NoBrush);
    // The stroke width is a ninth of the box width: about 8.9 pixels in an 80-pixel box and about
    // 3.3 in the 30-pixel icon.
    p.setPen(QPen(accent, box.width() / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(check);
}

// A background: a soft diagonal gradient of the type's colour with faint bars.
QImage background(QColor base, int bars) {
    QImage image = canvas(640, 480, base);
    QPainter p(&image);
    // The gradient runs corner to corner across the 640×480 canvas, lighter at the top left and
    // darker at the bottom right, and it paints over the canvas fill colour.
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, base.lighter(135));
    g.setColorAt(1, base.darker(115));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < bars; ++i) {
        QColor c = base.lighter(150);
        c.setAlpha(40);
        p.setBrush(c);
        // Each bar moves 90 pixels right and 40 pixels up and grows 40 pixels taller, so every bar
        // ends on the bottom edge: for i = 2 the bar is at x 240, y 220 with height 260, reaching
        // 480.
        p.drawRect(QRectF(60 + i * 90, 300 - i * 40, 60, 180 + i * 40));
    }
    return image;
}

QImage productPicture(QColor colour, const QString& caption) {
    QImage image = canvas(160, 120, Qt::white);
    QPainter p(&image);
    // The 80-pixel mark is centred horizontally (x 40 to 120) above a 24-pixel caption band from y
    // 92 to 116.
    drawMark(p, QRectF(40, 8, 80, 80), colour, Qt::white);
    p.setPen(colour.darker(130));
    QFont f = p.font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 92, 160, 24), Qt::AlignCenter, caption);
    return image;
}

QImage icon(QColor colour, QColor accent) {
    // A transparent canvas, with the mark leaving a one-pixel margin on each side.
    QImage image = canvas(32, 32);
    QPainter p(&image);
    drawMark(p, QRectF(1, 1, 30, 30), colour, accent);
    return image;
}

QImage makerLogo() {
    QImage image = canvas(120, 40, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 64, 128));
    p.drawEllipse(QRectF(4, 4, 32, 32));
    p.setBrush(QColor(255, 160, 0));
    // The small disc (14 to 26) shares the centre point 20,20 of the large one (4 to 36).
    p.drawEllipse(QRectF(14, 14, 12, 12));
    p.setPen(QColor(0, 64, 128));
    QFont f = p.font();
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(42, 0, 76, 40), Qt::AlignVCenter | Qt::AlignLeft, "TLD");
    return image;
}

} // namespace

bool desenhaFiguras(const std::string& folder, std::vector<std::string>& files,
                    std::string& error) {
    // Converting to RGB888 drops the alpha channel before the BMP is saved. The path is added to
    // files only after a successful save. On failure, error names the path and the chain below
    // stops.
    auto bitmap = [&](const std::string& name, const QImage& image) {
        const std::string path = CCONCATDIR(folder, name);
        if (!image.convertToFormat(QImage::Format_RGB888).save(toQString(path), "BMP")) {
            error = "cannot write " + toUtf8(path);
            return false;
        }
        files.push_back(path);
        return true;
    };
    auto iconAt = [&](const std::string& name, const QImage& image) {
        const std::string path = CCONCATDIR(folder, name);
        // The icon bytes are written in binary with truncation. The stream state checked after the
        // write covers both a failed open and a failed write.
        const std::string bytes = iconFile16(image);
        std::ofstream out(toPath(path), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + toUtf8(path);
            return false;
        }
        files.push_back(path);
        return true;
    };
    const QColor standard(0, 96, 64), customer(0, 64, 128);
    // The && chain writes in this order and stops at the first false. files then holds the paths
    // written so far, error is set by the failing writer, and files already written stay on disk.
    return bitmap("FundoVorlane.bmp", background(standard, 3)) &&
           bitmap("FundoVorlaneQuenmora.bmp", background(customer, 3)) &&
           bitmap("FundoRE.bmp", background(QColor(224, 96, 96), 4)) &&
           bitmap("FundoCCE.bmp", background(QColor(224, 112, 0), 4)) &&
           bitmap("FundoPQA.bmp", background(QColor(216, 216, 232), 4)) &&
           bitmap("Vorlane.bmp", productPicture(standard, "Vorlane")) &&
           bitmap("VorlaneQuenmora.bmp", productPicture(customer, "Quenmora")) &&
           bitmap("LogoTLD.bmp", makerLogo()) &&
           iconAt("Vorlane.ico", icon(QColor(0, 128, 0), Qt::white)) &&
           iconAt("VorlaneQuenmora.ico", icon(QColor(0, 0, 128), QColor(255, 255, 0)));
}

} // namespace vorlap
