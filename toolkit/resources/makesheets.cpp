// Build tool: draws the program's bitmap sheets and icons into a folder.
//   makesheets <output folder>
// It runs without a display (it chooses Qt's offscreen platform itself) and writes Windows
// bitmap files with magenta wherever a cell is transparent, and 32 x 32 16-colour icons.

#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <array>
#include <cstdio>

using namespace vorlap::pictures;

namespace {

const QRgb kMagenta = qRgb(255, 0, 255);

// A cell drawn smoothly, then made hard-edged: pixels mostly covered keep their colour, the
// others become magenta, so that no pink fringe shows once magenta is replaced.
QImage drawCell(const Draw& draw, int width, int height) {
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
            QRgb v = qAlpha(c) >= 128 ? qRgb(qRed(c), qGreen(c), qBlue(c)) : kMagenta;
            if (qAlpha(c) >= 128 && v == kMagenta) v = qRgb(254, 0, 255);
            out.setPixel(x, y, v);
        }
    return out;
}

bool writeSheet(const Sheet& sheet, const QDir& dir) {
    QImage image(sheet.cellWidth * sheet.columns, sheet.cellHeight * sheet.rows,
                 QImage::Format_RGB32);
    image.fill(kMagenta);
    QPainter p(&image);
    for (const Cell& cell : sheet.cells) {
        const int i = cell.number - 1;
        if (i < 0 || i >= sheet.columns * sheet.rows) {
            std::fprintf(stderr, "%s: cell %d outside the sheet\n", sheet.file.c_str(),
                         cell.number);
            return false;
        }
        p.drawImage((i % sheet.columns) * sheet.cellWidth, (i / sheet.columns) * sheet.cellHeight,
                    drawCell(cell.draw, sheet.cellWidth, sheet.cellHeight));
    }
    p.end();
    return image.convertToFormat(QImage::Format_RGB888)
        .save(dir.filePath(QString::fromStdString(sheet.file)), "BMP");
}

// The 16 colours of the classic palette.
const std::array<QRgb, 16> kPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

int nearest(QRgb c) {
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const int dr = qRed(c) - qRed(kPalette[i]), dg = qGreen(c) - qGreen(kPalette[i]),
                  db = qBlue(c) - qBlue(kPalette[i]);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) bestD = d, best = i;
    }
    return best;
}

void put16(QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, int v) {
    put16(b, v & 0xFFFF);
    put16(b, (v >> 16) & 0xFFFF);
}

// A 32 x 32, 16-colour icon file: 766 bytes (directory, header, palette, pixels, mask).
bool writeIcon(const Icon& icon, const QDir& dir) {
    const QImage cell = drawCell(icon.draw, 32, 32);
    QByteArray b;
    put16(b, 0); // reserved
    put16(b, 1); // icon
    put16(b, 1); // one image
    b.append(char(32));
    b.append(char(32));
    b.append(char(16));
    b.append(char(0));
    put16(b, 1);   // planes
    put16(b, 4);   // bits per pixel
    put32(b, 744); // bytes of the image
    put32(b, 22);  // where it starts
    put32(b, 40);  // information header
    put32(b, 32);
    put32(b, 64); // height of pixels and mask
    put16(b, 1);
    put16(b, 4);
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    for (QRgb c : kPalette) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append(char(0));
    }
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 2) {
            const auto idx = [&](int xx) {
                const QRgb c = cell.pixel(xx, y);
                return (c & 0xFFFFFF) == (kMagenta & 0xFFFFFF) ? 0 : nearest(c);
            };
            b.append(char(idx(x) << 4 | idx(x + 1)));
        }
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 8) {
            int bits = 0;
            for (int k = 0; k < 8; ++k)
                if ((cell.pixel(x + k, y) & 0xFFFFFF) == (kMagenta & 0xFFFFFF)) bits |= 0x80 >> k;
            b.append(char(bits));
        }
    QFile f(dir.filePath(QString::fromStdString(icon.file)));
    return b.size() == 766 && f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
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
