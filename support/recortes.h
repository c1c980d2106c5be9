#pragma once
// Blanks cut from texts read from tables and typed by the user, and texts padded to a width.

#include <algorithm>
#include <string>
#include <string_view>

namespace vorlap {

// The text without trailing blanks.
inline std::string semBrancosDireita(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// The text without leading and trailing blanks.
inline std::string semBrancos(std::string_view text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    return semBrancosDireita(text.substr(begin));
}

// True when the text holds blanks only, or nothing.
inline bool soBrancos(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The text cut or padded with blanks to the width.
inline std::string ajustaLargura(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, ' ');
    return out;
}

} // namespace vorlap
