// Build tool: draws the program's bitmap sheets and icons into a folder.
//   makesheets <output folder>
// It runs without a display (it chooses Qt's offscreen platform itself) and writes Windows
// bitmap files with magenta wherever a cell is transparent, and 32 x 32 16-colour icons.

#include "pictures.h"
#include "toolkit/resources/iconfile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

using namespace vorlap::pictures;

namespace {

const QRgb kMagenta = qRgb(255, 0, 255);

// A cell drawn smoothly, then made hard-edged: pixels mostly covered keep their colour, the
// others become magenta, so that no pink fringe shows once magenta is replaced.
QImage drawCell(const Draw& draw, int width, int height, QRgb background) {
    QImage cell(width, height, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    {
        QPainter p(&cell);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(width / 32.0, height / 32.0);
        draw(p);
    }
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = cell.pixel(x, y);
            QRgb v = qAlpha(c) >= 128 ? qRgb(qRed(c), qGreen(c), qBlue(c)) : background;
            if (qAlpha(c) >= 128 && v == kMagenta) v = qRgb(254, 0, 255);
            out.setPixel(x, y, v);
        }
    return out;
}

bool writeSheet(const Sheet& sheet, const QDir& dir) {
    QImage image(sheet.cellWidth * sheet.columns, sheet.cellHeight * sheet.rows,
                 QImage::Format_RGB32);
    const QRgb background = sheet.magentaReplaced ? kMagenta : qRgb(255, 255, 255);
    image.fill(background);
    QPainter p(&image);
    for (const Cell& cell : sheet.cells) {
        const int i = cell.number - 1;
        if (i < 0 || i >= sheet.columns * sheet.rows) {
            std::fprintf(stderr, "%s: cell %d outside the sheet\n", sheet.file.c_str(),
                         cell.number);
            return false;
        }
        p.drawImage((i % sheet.columns) * sheet.cellWidth, (i / sheet.columns) * sheet.cellHeight,
                    drawCell(cell.draw, sheet.cellWidth, sheet.cellHeight, background));
    }
    p.end();
    return image.convertToFormat(QImage::Format_RGB888)
        .save(dir.filePath(QString::fromStdString(sheet.file)), "BMP");
}

// A 32 x 32, 16-colour icon file: 766 bytes. Magenta cells are the transparent ones.
bool writeIcon(const Icon& icon, const QDir& dir) {
    QImage cell = drawCell(icon.draw, 32, 32, kMagenta).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((cell.pixel(x, y) & 0xFFFFFF) == (kMagenta & 0xFFFFFF))
                cell.setPixel(x, y, qRgba(255, 0, 255, 0));
    const std::string bytes = vorlap::iconFile16(cell);
    QFile f(dir.filePath(QString::fromStdString(icon.file)));
    return bytes.size() == 766 && f.open(QIODevice::WriteOnly) &&
           f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesheets <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(".")) return 1;
    for (const Sheet& s : sheets())
        if (!writeSheet(s, dir)) {
            std::fprintf(stderr, "could not write %s\n", s.file.c_str());
            return 1;
        }
    for (const Icon& i : icons())
        if (!writeIcon(i, dir)) {
            std::fprintf(stderr, "could not write %s\n", i.file.c_str());
            return 1;
        }
    return 0;
}
