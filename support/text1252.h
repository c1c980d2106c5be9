#pragma once
// Windows-1252 texts.
//
// Every text of the program is a byte string in Windows-1252 held in a std::string: widths,
// the cipher, case folding, index keys and files all count bytes. Conversions happen only at
// the edges:
//   - source literals (UTF-8 in our source files) through fromUtf8() or the `_w` literal;
//   - Qt strings at the toolkit boundary through toQString() / fromQString() (qtext.h);
//   - file names at the file-system boundary through toPath() / fromPath().
// Nothing else converts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorlap {

// Unicode code point of a Windows-1252 byte. The five bytes that the code page leaves
// undefined (81 8D 8F 90 9D) map to the C1 controls of the same number, so every byte
// survives a round trip.
char32_t cp1252ToUnicode(unsigned char byte);

// Windows-1252 byte of a code point, or '?' when the code page has no such character.
char unicodeToCp1252(char32_t cp);

// UTF-8 to Windows-1252; characters the code page lacks and malformed sequences become '?'.
std::string fromUtf8(std::string_view utf8);

// Windows-1252 to UTF-8.
std::string toUtf8(std::string_view text);

// File-system names.
std::filesystem::path toPath(std::string_view text);
std::string fromPath(const std::filesystem::path& path);

inline namespace literals {
// "Ação"_w: a source literal as Windows-1252 bytes.
inline std::string operator""_w(const char* utf8, std::size_t size) {
    return fromUtf8(std::string_view(utf8, size));
}
} // namespace literals

} // namespace vorlap
