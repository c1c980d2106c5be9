/*
 * Converts between doubles and text. numberText writes the shortest round-tripping fixed text with
 * std::to_chars. VAL gathers a leading decimal number and hands its digits to std::from_chars. STR
 * takes the text numberText gives for the absolute value, rounds it at the chosen place and
 * right-aligns it with any sign.
 */
#include "support/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace vorlap {

std::string numberText(double n) {
    // Zero is caught here so that -0.0 gives "0", not "-0".
    if (!std::isfinite(n) || n == 0.0) return "0";
    char buf[400]; // the longest fixed text of a double is about 330 characters
    const auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    if (res.ec != std::errc()) return "0";
    return std::string(buf, res.ptr);
}

double VAL(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    // The sign is taken apart because from_chars refuses a leading plus; it is applied at the end.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '.' && !point) {
            point = true;
            digits += c;
        } else {
            break;
        }
    }
    if (digits.empty() || digits == ".") return 0.0;
    if (digits.front() == '.') digits.insert(digits.begin(), '0');
    double value = 0.0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                     std::chars_format::fixed);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large (a non-zero digit before the point) or too small to hold.
        const bool large = digits.find_first_not_of('0') < digits.find('.');
        // With no point, find('.') is npos, so any non-zero digit counts as large.
        value = large ? std::numeric_limits<double>::max() : 0.0;
    }
    return negative ? -value : value;
}

std::string STR(double n, int width, int decimals) {
    if (width <= 0) return std::string();
    const std::size_t w = static_cast<std::size_t>(width);
    if (!std::isfinite(n)) return std::string(w, '*');
    const std::size_t dec = static_cast<std::size_t>(decimals < 0 ? 0 : decimals);

    // Round the shortest decimal text, so that 2.675 rounds as written, to 2.68.
    const std::string t = numberText(std::fabs(n));
    // Without a point, min turns npos into the text's length, so every decimal is padded with 0:
    // 12 to 2 places gives 1200, printed as 12.00.
    const std::size_t dot = std::min(t.find('.'), t.size());
    std::string digits(t, 0, dot); // integer digits, then exactly `dec` decimals
    for (std::size_t k = 0; k < dec; ++k)
        digits += dot + 1 + k < t.size() ? t[dot + 1 + k] : '0';
    // Only the first dropped digit decides: 2.675 to 2 places keeps 267, sees 5, and gives 268,
    // printed as 2.68.
    if (dot + 1 + dec < t.size() && t[dot + 1 + dec] >= '5') {
        std::size_t k = digits.size();
        // Trailing nines carry: 9.96 to 1 place gives 99, then 100, printed as 10.0.
        while (k > 0 && digits[k - 1] == '9')
            digits[--k] = '0';
        if (k == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[k - 1];
    }
    const bool negative =
        n < 0 && digits.find_first_not_of('0') != std::string::npos; // -0.001 to 2 places is 0.00

    const std::size_t intLen = digits.size() - dec;
    const std::size_t bodyLen = (intLen == 0 ? 1 : intLen) + (dec > 0 ? dec + 1 : 0);
    const std::size_t needed = bodyLen + (negative ? 1 : 0);
    // The sign counts in the width: -12.5 to 1 place needs 5 characters, so a width of 4 gives
    // four asterisks.
    if (needed > w) return std::string(w, '*');
    std::string out(w, ' ');
    std::size_t at = w - needed;
    if (negative) out[at++] = '-';
    if (intLen == 0) out[at++] = '0';
    for (std::size_t k = 0; k < intLen; ++k)
        out[at++] = digits[k];
    if (dec > 0) {
        out[at++] = '.';
        for (std::size_t k = intLen; k < digits.size(); ++k)
            out[at++] = digits[k];
    }
    return out;
}

} // namespace vorlap
