#pragma once
// Colour numbers: red + 256 * green + 65536 * blue, each 0 to 255, and colour triples.

#include <array>

namespace vorlap {

using Rgb = std::array<int, 3>; // {red, green, blue}

long NRGB(int red, int green, int blue);
Rgb ANRGB(long colour);

// The colour at `fraction` of the way from one triple to another, each component truncated.
long NRGBTRANS(const Rgb& from, const Rgb& to, double fraction);

// Black on a light colour (components adding up to more than 384), white otherwise.
Rgb ANRGBCONTRASTE(const Rgb& colour);

} // namespace vorlap
