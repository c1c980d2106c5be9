#pragma once
// The program's own pictures, drawn by the resource packer: the edition pictures and icons,
// the backgrounds of the evaluation types and the maker's logo. (The bitmap sheets and the
// installer's icon are drawn with the toolkit's pictures.)

#include <string>
#include <vector>

namespace vorlap {

// Draws every picture into the folder; `files` receives their paths. False with an error text
// when one cannot be written. Needs a QGuiApplication (any platform, offscreen will do).
bool desenhaFiguras(const std::string& folder, std::vector<std::string>& files, std::string& error);

} // namespace vorlap
