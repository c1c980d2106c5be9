#pragma once
// The factor catalogue: the one-character identifiers of every scoring factor with its long
// name, short name and lack text, and the functions that turn strings of identifiers into text.
// Identifiers compare exactly (case matters); retired factors keep their names ("### ...") so
// that older comments still print.

#include <string>
#include <string_view>

namespace vorlap {

// Mode 1 the long name, 2 the short name, 3 the lack text; "" for an identifier that is not
// in the catalogue (or not one character) and for another mode.
std::string CTEXTOFATOR(std::string_view id, int mode);
std::string CTEXTOSUBFAT(std::string_view id, int mode);

// The names of the identifiers in order, ", " between them, in parentheses; "" when the string
// is blank. An identifier outside the catalogue gives an empty name.
std::string CTXTLSTFAT(std::string_view ids, bool shortNames = false);

// Whether any character of `ids` occurs in `factors`.
bool LCONTEMFATOR(std::string_view ids, std::string_view factors);

} // namespace vorlap
