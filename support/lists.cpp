/*
 * Text helpers over byte strings and array helpers over dynamic values. The text functions trim
 * only the blank character, so tabs and other white space stay inside items. The array functions
 * all compare through LDIFERENTES: NPOSVALOR, ADICOPCOES and UBUSCAVALID therefore share its rule
 * that text and memo compare by their text and arrays compare deeply. Positions are counted from
 * 1, with 0 meaning not found.
 */
#include "support/lists.h"

#include "support/numtext.h"

#include <algorithm>

namespace vorlap {

namespace {

// Returns an empty view when the text is all blanks or empty; otherwise the slice from the first
// to the last non-blank byte.
std::string_view trimBlanks(std::string_view s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string_view trimLeft(std::string_view s) {
    const std::size_t b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

std::string_view trimRight(std::string_view s) {
    const std::size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

} // namespace

// A lone CR or a lone LF is kept as it is; only the pair is replaced. For example, "a\r\nb" with
// ";" gives "a;b".
std::string MEMOTRAN(std::string_view text, std::string_view hardBreak,
                     std::string_view softBreak) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out.append(hardBreak);
            ++i;
        } else {
            out += text[i];
        }
    }
    // Second pass: the soft breaks, including any that the hard-break text brought in.
    std::string result;
    result.reserve(out.size());
    for (char c : out) {
        if (static_cast<unsigned char>(c) == 141)
            result.append(softBreak);
        else
            result += c;
    }
    return result;
}

std::string CSTRSIMPLES(double number) {
    return numberText(number);
}

// The list is changed in place: "a b c" with a blank separator gives "a" and leaves "b c". An
// empty list gives an empty item (padded when a width is given). A longer item is never cut to the
// width.
std::string CPROXDALISTA(std::string& list, char separator, std::optional<int> width) {
    std::string item;
    const std::size_t at = list.find(separator);
    if (at == std::string::npos) {
        item = std::move(list);
        list.clear();
    } else {
        item = list.substr(0, at);
        list.erase(0, at + 1);
    }
    if (width && static_cast<int>(item.size()) < *width)
        item.append(static_cast<std::size_t>(*width) - item.size(), ' ');
    return item;
}

// Blank-only items count as empty and are dropped. For example, " a ,, b ," with ',' gives "a,b".
std::string CAJEITALISTA(std::string_view list, char separator) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = list.find(separator, start);
        const std::string_view item = trimBlanks(
            list.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (!item.empty()) {
            if (!out.empty()) out += separator;
            out.append(item);
        }
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

// An unquoted pattern is trimmed on both sides, while a quoted one keeps its inner blanks. A quote
// that never closes takes the rest of the text. After a closing quote, the next comma leads to an
// empty pattern that is dropped, so "'x' , y" gives {"x", "y"}.
std::vector<std::string> ACPADROES(std::string_view patternList) {
    std::vector<std::string> patterns;
    std::string_view rest = trimLeft(patternList);
    while (!rest.empty()) {
        std::string_view pattern;
        const char q = rest.front();
        if (q == '"' || q == '\'') {
            const std::size_t close = rest.find(q, 1);
            pattern = rest.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                     : close - 1);
            rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
        } else {
            const std::size_t comma = rest.find(',');
            pattern = trimRight(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        if (!pattern.empty()) patterns.emplace_back(pattern);
        rest = trimLeft(rest);
    }
    return patterns;
}

// The match is case-sensitive.
bool LSELPORPADROES(std::string_view text, const std::vector<std::string>& patterns, bool all) {
    if (patterns.empty()) return true;
    const auto occurs = [&](const std::string& p) {
        return text.find(p) != std::string_view::npos;
    };
    return all ? std::all_of(patterns.begin(), patterns.end(), occurs)
               : std::any_of(patterns.begin(), patterns.end(), occurs);
}

// Each item is read with VAL and compared as a number. A reversed range such as "5-3" is swapped,
// so it covers 3 to 5. The first item that covers the page ends the search.
bool LSELPAGINA(long page, std::string_view pageList) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = pageList.find(',', start);
        const std::string_view item = pageList.substr(
            start, at == std::string_view::npos ? std::string_view::npos : at - start);
        double from, to;
        const std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) {
            from = to = VAL(trimBlanks(item));
        } else {
            from = VAL(trimBlanks(item.substr(0, dash)));
            to = VAL(trimBlanks(item.substr(dash + 1)));
            if (from > to) std::swap(from, to);
        }
        if (page >= from && page <= to) return true;
        if (at == std::string_view::npos) return false;
        start = at + 1;
    }
}

// Because the groups are combined with XOR, their order does not matter and two equal groups
// cancel: "AAAAAAAA" hashes to 0, and so does the empty text. With "ABCDE", the second group is
// 'E' followed by three blanks.
std::uint32_t NHASH32BITS(std::string_view text) {
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const unsigned char b =
                i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : ' ';
            group |= static_cast<std::uint32_t>(b) << (8 * k);
        }
        h ^= group;
    }
    return h;
}

// For example, 'A' (65) becomes 190.
std::string CDESCENDENTE(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(255 - static_cast<unsigned char>(c));
    return out;
}

// The text-or-memo test comes before the type test, so a text and a memo with the same bytes do
// not differ.
bool LDIFERENTES(const Value& a, const Value& b) {
    if (a.isTextOrMemo() && b.isTextOrMemo()) return a.text() != b.text();
    if (a.type() != b.type()) return true;
    if (a.isArray()) {
        const Array& x = a.array();
        const Array& y = b.array();
        if (x.size() != y.size()) return true;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (LDIFERENTES(x[i], y[i])) return true;
        }
        return false;
    }
    return !(a == b);
}

// Each addition is checked against the target as it grows, so a value repeated within the
// additions is appended only once.
void ADICOPCOES(Array& target, const Array& additions) {
    for (const Value& v : additions) {
        if (NPOSVALOR(target, v) == 0) target.push_back(v);
    }
}

// A position of 0 or below inserts at the front; one past the end appends. For example, with 3
// elements, position 9 is clamped to 4.
void INSNAPOS(Array& array, Value value, long position) {
    const long clamped = std::clamp<long>(position, 1, static_cast<long>(array.size()) + 1);
    array.insert(array.begin() + (clamped - 1), std::move(value));
}

// A length of zero or less gives an empty array.
Array AUVETOR(long length, const Value& value) {
    return Array(length > 0 ? static_cast<std::size_t>(length) : 0, value);
}

std::size_t NPOSVALOR(const Array& array, const Value& value) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (!LDIFERENTES(array[i], value)) return i + 1;
    }
    return 0;
}

// The first matching row wins, even when later rows hold the same key.
Value UBUSCAVALID(const Value& key, const Array& rows, std::size_t keyColumn,
                  std::size_t valueColumn, const Value& defaultValue) {
    for (const Value& row : rows) {
        if (!LDIFERENTES(row.at(keyColumn), key)) return row.at(valueColumn);
    }
    return defaultValue;
}

} // namespace vorlap
