/*
 * Converts between Windows-1252 byte strings and Unicode. Bytes 0x80 to 0x9F go through kHigh, and
 * every other byte equals its own code point. fromUtf8 decodes each UTF-8 sequence and maps it
 * back, using '?' for anything the code page lacks; toUtf8 encodes each byte. The path functions
 * use wide characters on Windows and UTF-8 elsewhere.
 */
#include "support/text1252.h"

#include <array>

namespace vorlap {

namespace {

// Code points of bytes 80..9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// Decodes one UTF-8 sequence at s[i]; advances i. Returns U+FFFD for malformed input.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    // The lead byte sets how many continuation bytes follow. A bad lead, an early end or a byte
    // not of the form 10xxxxxx gives U+FFFD, which unicodeToCp1252 turns into '?'. For "a\xC3" the
    // C3 wants one more byte, the text ends, and the result is "a?".
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return 0xFFFD;
        const auto b = static_cast<unsigned char>(s[i]);
        // i is not moved past the bad byte, so that byte is decoded next as a sequence of its own.
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

// Writes at most three bytes; its only caller passes cp1252ToUnicode results, which are all below
// 0x10000.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char32_t cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

char unicodeToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    // Searches the 32 entries to find the byte for a character outside Latin-1; a character not
    // found becomes '?'.
    for (std::size_t k = 0; k < kHigh.size(); ++k) {
        if (kHigh[k] == cp) return static_cast<char>(0x80 + k);
    }
    return '?';
}

std::string fromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        out += unicodeToCp1252(decodeUtf8(utf8, i));
    return out;
}

std::string toUtf8(std::string_view text) {
    std::string out;
    // Reserves a quarter extra for bytes that grow into multi-byte sequences.
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::filesystem::path toPath(std::string_view text) {
#ifdef _WIN32
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text)
        wide += static_cast<wchar_t>(cp1252ToUnicode(static_cast<unsigned char>(c)));
    return std::filesystem::path(wide);
#else
    return std::filesystem::path(toUtf8(text));
#endif
}

std::string fromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    std::string out;
    for (wchar_t w : path.native())
        out += unicodeToCp1252(static_cast<char32_t>(w));
    return out;
#else
    return fromUtf8(path.native());
#endif
}

} // namespace vorlap
