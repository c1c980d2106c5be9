/*
 * Packs colour triples into numbers (red + 256 * green + 65536 * blue) and unpacks them, blends
 * two triples component by component, and picks black or white as a contrast to a colour.
 */
#include "support/colour.h"

#include <cmath>

namespace vorlap {

long NRGB(int red, int green, int blue) {
    return red + 256L * green + 65536L * blue;
}

Rgb ANRGB(long colour) {
    return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
            static_cast<int>((colour >> 16) & 0xFF)};
}

long NRGBTRANS(const Rgb& from, const Rgb& to, double fraction) {
    Rgb c{};
    for (std::size_t i = 0; i < 3; ++i)
        c[i] = static_cast<int>(std::trunc(from[i] + fraction * (to[i] - from[i])));
    return NRGB(c[0], c[1], c[2]);
}

Rgb ANRGBCONTRASTE(const Rgb& colour) {
    // (200, 100, 90) adds up to 390, which is over 384, and gets black; (120, 120, 120) adds up to
    // 360 and gets white.
    if (colour[0] + colour[1] + colour[2] > 384) return {0, 0, 0};
    return {255, 255, 255};
}

} // namespace vorlap
