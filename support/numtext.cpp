#include "support/numtext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace vorlap {

std::string numberText(double n) {
    if (!std::isfinite(n) || n == 0.0)
        return "0";
    char buf[400]; // the longest fixed text of a double is about 330 characters
    const auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    if (res.ec != std::errc())
        return "0";
    return std::string(buf, res.ptr);
}

double VAL(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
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
    if (digits.empty() || digits == ".")
        return 0.0;
    if (digits.front() == '.')
        digits.insert(digits.begin(), '0');
    double value = 0.0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                     std::chars_format::fixed);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large (a non-zero digit before the point) or too small to hold.
        const bool large = digits.find_first_not_of('0') < digits.find('.');
        value = large ? std::numeric_limits<double>::max() : 0.0;
    }
    return negative ? -value : value;
}

std::string STR(double n, int width, int decimals) {
    if (width <= 0)
        return std::string();
    if (decimals < 0)
        decimals = 0;
    std::string body;
    bool negative = false;
    if (std::isfinite(n)) {
        // Round the shortest decimal text, so that 2.675 rounds as written, to 2.68.
        std::string t = numberText(std::fabs(n));
        negative = n < 0;
        std::size_t dot = t.find('.');
        std::string ip = dot == std::string::npos ? t : t.substr(0, dot);
        std::string fp = dot == std::string::npos ? std::string() : t.substr(dot + 1);
        bool roundUp = fp.size() > static_cast<std::size_t>(decimals) &&
                       fp[static_cast<std::size_t>(decimals)] >= '5';
        fp.resize(static_cast<std::size_t>(decimals), '0');
        std::string all = ip + fp;
        if (roundUp) {
            std::size_t k = all.size();
            while (k > 0) {
                --k;
                if (all[k] == '9') {
                    all[k] = '0';
                } else {
                    ++all[k];
                    break;
                }
                if (k == 0) {
                    all.insert(all.begin(), '1');
                    break;
                }
            }
        }
        const std::size_t intLen = all.size() - static_cast<std::size_t>(decimals);
        body = all.substr(0, intLen);
        if (body.empty())
            body = "0";
        if (decimals > 0)
            body += '.' + all.substr(intLen);
        if (negative && body.find_first_not_of("0.") == std::string::npos)
            negative = false; // -0.001 rounded to two places is 0.00
    } else {
        body = std::string(static_cast<std::size_t>(width) + 1, '*');
    }
    if (negative)
        body.insert(body.begin(), '-');
    if (body.size() > static_cast<std::size_t>(width))
        return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - body.size(), ' ') + body;
}

} // namespace vorlap
