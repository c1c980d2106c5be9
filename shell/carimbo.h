#pragma once
// The edition stamp of the program file: the 23 bytes "Aplicativo=[" + a 10-character tag +
// "]" among its constant data. Ten asterisks: unstamped, the file runs as its own installer;
// "Normal" padded with blanks: the standard edition (1); "Quenmora" padded: the customer
// edition (2). Shared by the program and by the build's stamping tool; nothing here needs Qt.

#include <string>

namespace vorlap {

inline constexpr std::size_t kTamanhoCarimbo = 23;

// The tag of an edition type ("..." for an unknown one).
std::string UTIPOOUTAGAPP(int editionType);
// The edition type of a tag (0 for an unknown one, the ten asterisks included).
int UTIPOOUTAGAPP(const std::string& tag);

// The unstamped marker, composed at run time so that the program holds it only once, in its
// stamp.
std::string marcadorSemCarimbo();

// Stamps a program file with edition 1 or 2: opened for reading and writing and locked
// exclusively, its single unstamped marker is overwritten in place with the edition's tag.
// False, with the file untouched, when it cannot be opened or locked, holds no unstamped
// marker (already stamped) or more than one, or for another edition.
bool LDEFINEAPP(const std::string& path, int editionType);

} // namespace vorlap
