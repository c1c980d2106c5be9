/*
 * Packs a 32 x 32 image into a 4-bit icon file. The file is a 6-byte directory and one 16-byte
 * entry, then the bitmap header, the fixed 16-colour palette, the colour pixels and the
 * transparency mask. Rows run bottom-up, and put16 and put32 write every field little-endian.
 */
#include "toolkit/resources/iconfile.h"

#include <array>
#include <cstdint>

namespace vorlap {

namespace {

// The sixteen colours of the icons, in the order of the icon palette.
const std::array<QRgb, 16> kPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// Squared RGB distance decides; on a tie the lower index wins, since only a strictly smaller
// distance replaces it. Example: (200, 200, 200) is 192 from index 7 and 9075 from white.
int nearest(QRgb c) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = qRed(c) - qRed(kPalette[i]), dg = qGreen(c) - qGreen(kPalette[i]),
                   db = qBlue(c) - qBlue(kPalette[i]);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

std::string iconFile16(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    std::string out;
    put16(out, 0); // reserved
    put16(out, 1); // an icon
    put16(out, 1); // one image
    out += static_cast<char>(32);
    out += static_cast<char>(32);
    out += static_cast<char>(16);
    out += '\0';
    put16(out, 1);                   // planes
    put16(out, 4);                   // bits per pixel
    // The image takes 40 header bytes, 64 for sixteen 4-byte palette entries, 512 for 1024 pixels
    // at half a byte each and 128 for 1024 mask bits. That is 744, which with the 22 bytes before
    // it makes 766.
    put32(out, 40 + 64 + 512 + 128); // bytes of the image
    put32(out, 22);                  // where it starts
    put32(out, 40);                  // information header
    put32(out, 32);
    put32(out, 64); // height of pixels and mask
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);         // not compressed
    put32(out, 512 + 128); // bytes of pixels and mask
    put32(out, 0);         // no resolution
    put32(out, 0);
    put32(out, 16); // colours used
    put32(out, 0);  // all important
    for (QRgb c : kPalette) {
        out += static_cast<char>(qBlue(c));
        out += static_cast<char>(qGreen(c));
        out += static_cast<char>(qRed(c));
        out += '\0';
    }
    // Each byte holds two pixels, the left one in the high nibble. A row is 16 bytes, already a
    // multiple of four, so it needs no padding. Only x and y 0 to 31 are read.
    for (int y = 31; y >= 0; --y) // bottom-up
        for (int x = 0; x < 32; x += 2) {
            const QRgb a = image.pixel(x, y), b = image.pixel(x + 1, y);
            const int ia = qAlpha(a) < 128 ? 0 : nearest(a), ib = qAlpha(b) < 128 ? 0 : nearest(b);
            out += static_cast<char>((ia << 4) | ib);
        }
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 8) {
            unsigned bits = 0;
            for (int k = 0; k < 8; ++k)
                if (qAlpha(image.pixel(x + k, y)) < 128) bits |= 0x80u >> k;
            out += static_cast<char>(bits);
        }
    return out;
}

} // namespace vorlap
