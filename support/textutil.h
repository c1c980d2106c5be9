#pragma once
// Bit operations, trimming of system buffers, case and accent folding, and the text cipher.
//
// Each service has a buffer operation (C_UTIL_...) that works in place on a caller's buffer
// of a given length (a length of 0 or less does nothing), and a value function that the rest
// of the program calls, which works on a copy and never changes the caller's text.
//
// The text cipher
// ---------------
// CCRIPTO enciphers a text in place of its plain bytes, keeping the length and the position of
// every control byte (below 32). It can turn a byte into a blank, and it never leaves a blank
// a blank. So whoever trims or pads an enciphered text must do it on the plain text: trim or
// pad first, then encipher; decipher first, then trim. Trimming an enciphered text loses the
// bytes that happened to encipher to blanks.

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlap {

// --- buffer operations -----------------------------------------------------------------
std::int32_t C_UTIL_NAND(std::int32_t a, std::int32_t b);
std::int32_t C_UTIL_NOR(std::int32_t a, std::int32_t b);
std::int32_t C_UTIL_NXOR(std::int32_t a, std::int32_t b);
std::int32_t C_UTIL_NNOT(std::int32_t a);

// Leading bytes that are space, CR or LF (at most length); 0 for a missing buffer.
long C_UTIL_NCRLFSPCESQ(const char* text, long length);
// Trailing bytes, counted back from length, that are space, CR, LF or NUL.
long C_UTIL_NCRLFSPCDIR(const char* text, long length);

void C_UTIL_MAIUSCULAS(char* buffer, long length);
void C_UTIL_MINUSCULAS(char* buffer, long length);
void C_UTIL_SEMACENTOS(char* buffer, long length); // upper case without accents
void C_UTIL_CRIPTO(char* buffer, long length);
void C_UTIL_DECRIPTO(char* buffer, long length);

// --- value functions -------------------------------------------------------------------
// AND, OR and XOR of one to ten integers, folded left to right.
template <class... Rest>
std::int32_t NAND(std::int32_t first, Rest... rest) {
    static_assert(sizeof...(Rest) < 10, "at most ten arguments");
    return (first & ... & static_cast<std::int32_t>(rest));
}
template <class... Rest>
std::int32_t NOR(std::int32_t first, Rest... rest) {
    static_assert(sizeof...(Rest) < 10, "at most ten arguments");
    return (first | ... | static_cast<std::int32_t>(rest));
}
template <class... Rest>
std::int32_t NXOR(std::int32_t first, Rest... rest) {
    static_assert(sizeof...(Rest) < 10, "at most ten arguments");
    return (first ^ ... ^ static_cast<std::int32_t>(rest));
}
inline std::int32_t NNOT(std::int32_t a) {
    return C_UTIL_NNOT(a);
}

// The text without leading spaces, CR and LF and without trailing spaces, CR, LF and NUL.
std::string CTRIMCRLF(std::string_view text);

// The length that every "at least ten letters" rule measures: each line break (CR LF) and each
// soft break one character, leading and trailing blanks left out.
std::size_t nLetrasTexto(std::string_view text);

std::string CMAIUSCULAS(std::string_view text);
std::string CMINUSCULAS(std::string_view text);
std::string CSEMACENTOS(std::string_view text);
std::string CCRIPTO(std::string_view text);
std::string CDECRIPTO(std::string_view text);

// The accent table: parallel rows of the 23 accented letters, lower case, upper case, and
// plain upper case (which keeps the C with cedilla). The archive name match folds with it too.
inline constexpr int kAccentCount = 23;
extern const unsigned char kAccentLower[kAccentCount];
extern const unsigned char kAccentUpper[kAccentCount];
extern const unsigned char kAccentPlain[kAccentCount];

} // namespace vorlap
