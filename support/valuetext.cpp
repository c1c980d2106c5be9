/*
 * Converts dynamic values to and from a literal text form. write walks a value recursively and
 * appends numbers, logicals, ctod(...) dates, texts split around chr(n) pieces, and braced arrays;
 * any other type becomes NIL. Parser reads such text back through a 0-based index into a
 * string_view, choosing a reader by the first character in value() and going one level deeper for
 * each array and ctod. The exported functions translate between the 1-based positions callers use
 * and that 0-based index.
 */
#include "support/valuetext.h"

#include "support/numtext.h"

#include <charconv>
#include <cmath>

namespace vorlap {

namespace {

// Joins pieces with '+': each run of bytes other than control characters and the double quote
// becomes one quoted piece, and each such excluded byte becomes its own chr(n) piece, because a
// quoted piece cannot hold a double quote. Example: a"b is written "a"+chr(34)+"b".
void writeText(const std::string& s, std::string& out) {
    // The loop below writes nothing for an empty text, so it needs an explicit pair of quotes to
    // read back as a text.
    if (s.empty()) {
        out += "\"\"";
        return;
    }
    bool first = true;
    std::size_t i = 0;
    while (i < s.size()) {
        if (!first) out += '+';
        first = false;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 32 || c == '"') {
            out += "chr(";
            out += std::to_string(c);
            out += ')';
            ++i;
            continue;
        }
        out += '"';
        while (i < s.size()) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b < 32 || b == '"') break;
            out += static_cast<char>(b);
            ++i;
        }
        out += '"';
    }
}

void write(const Value& v, std::string& out) {
    switch (v.type()) {
    case ValueType::Number:
        // Infinite and NaN numbers have no literal form, so they are written as NIL and read back
        // as NIL.
        out += std::isfinite(v.number()) ? numberText(v.number()) : "NIL";
        break;
    case ValueType::Logical:
        out += v.logical() ? ".T." : ".F.";
        break;
    case ValueType::Date:
        out += "ctod('";
        out += DTOC(v.date());
        out += "')";
        break;
    case ValueType::Text:
        writeText(v.text(), out);
        break;
    case ValueType::Array: {
        out += '{';
        bool first = true;
        for (const Value& e : v.array()) {
            if (!first) out += ',';
            first = false;
            write(e, out);
        }
        out += '}';
        break;
    }
    default:
        out += "NIL";
        break;
    }
}

// Nesting deeper than this (arrays in arrays, ctod of ctod) reads the deeper opening
// character as an unknown one, so a hostile text cannot exhaust the stack.
constexpr int kMaxDepth = 200;

// Every reader advances i_ past what it consumed, and value() moves at least one character unless
// it is at the end, so any text is parsed in time proportional to its length.
class Parser {
public:
    Parser(std::string_view text, std::size_t pos) : s_(text), i_(pos) {}

    Value value(int depth);
    std::size_t position() const { return i_; }

private:
    bool atEnd() const { return i_ >= s_.size(); }
    char peek(std::size_t ahead = 0) const {
        return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0';
    }
    bool startsWithNoCase(std::string_view word) const;
    void skipBlanks() {
        while (!atEnd() && (s_[i_] == ' ' || s_[i_] == '\t'))
            ++i_;
    }
    Value text();
    Value date(int depth);
    Value number();
    Value array(int depth);
    double numberAt();

    std::string_view s_;
    std::size_t i_; // counted from 0
};

// Only lowercase ASCII letters are raised, so `word` must be given in uppercase.
bool Parser::startsWithNoCase(std::string_view word) const {
    if (s_.size() - i_ < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        char c = s_[i_ + k];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != word[k]) return false;
    }
    return true;
}

Value Parser::value(int depth) {
    skipBlanks();
    if (atEnd()) return Value();
    const char c = peek();
    if (c == '"' || c == '\'' || startsWithNoCase("CHR(")) return text();
    if (depth < kMaxDepth && startsWithNoCase("CTOD(")) return date(depth);
    // Tested before the number branch because '.' also starts a number.
    if (startsWithNoCase(".T.") || startsWithNoCase(".F.")) {
        const bool b = startsWithNoCase(".T.");
        i_ += 3;
        return Value(b);
    }
    if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) return number();
    // At the depth limit '{' and "CTOD(" fall through to the single-character skip below.
    if (c == '{' && depth < kMaxDepth) return array(depth);
    if (startsWithNoCase("NIL")) {
        i_ += 3;
        return Value();
    }
    ++i_; // anything else: one character skipped, no value
    return Value();
}

// Reads a chain of pieces joined by '+': a quoted piece runs to the next quote of the same kind,
// or to the end when unclosed; chr(n) truncates n and takes it modulo 256, so chr(-1) gives 255
// and chr(321) gives 65.
Value Parser::text() {
    std::string out;
    for (;;) {
        const char c = peek();
        if (c == '"' || c == '\'') {
            const std::size_t close = s_.find(c, i_ + 1);
            const std::size_t end = close == std::string_view::npos ? s_.size() : close;
            out.append(s_.substr(i_ + 1, end - i_ - 1));
            i_ = close == std::string_view::npos ? s_.size() : close + 1;
        } else if (startsWithNoCase("CHR(")) {
            i_ += 4;
            skipBlanks();
            const double n = numberAt();
            skipBlanks();
            if (peek() == ')') ++i_;
            const double code = std::fmod(std::trunc(n), 256.0);
            out += static_cast<char>(static_cast<int>(code < 0 ? code + 256.0 : code));
        } else if (!atEnd()) {
            ++i_; // any other character counts as a piece and is skipped
        }
        skipBlanks();
        // A '+' followed only by blanks ends the text.
        if (peek() != '+' || atEnd()) break;
        ++i_;
        skipBlanks();
        if (atEnd()) break;
    }
    return Value(std::move(out));
}

// Only a text argument goes through CTOD; anything else gives the empty date. Whatever follows the
// argument is then skipped up to and past the next ')'.
Value Parser::date(int depth) {
    i_ += 5;
    const Value arg = value(depth + 1);
    const Date d = arg.isText() ? CTOD(arg.text()) : Date();
    const std::size_t close = s_.find(')', i_);
    i_ = close == std::string_view::npos ? s_.size() : close + 1;
    return Value(d);
}

// Signs while no digit has been taken (each minus flips the sign), digits, and at most one
// point; stops at anything else.
double Parser::numberAt() {
    bool negative = false;
    bool anyDigit = false;
    bool point = false;
    std::string digits;
    // Digits and the point are collected for VAL and the sign applied afterwards: "--2.5" gives
    // 2.5, and "1.2.3" stops at the second point, giving 1.2.
    while (!atEnd()) {
        const char c = s_[i_];
        if ((c == '+' || c == '-') && !anyDigit) {
            if (c == '-') negative = !negative;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            digits += c;
        } else if (c == '.' && !point) {
            point = true;
            digits += c;
        } else {
            break;
        }
        ++i_;
    }
    const double n = VAL(digits);
    return negative ? -n : n;
}

Value Parser::number() {
    return Value(numberAt());
}

// Each comma appends a NIL that the next value replaces, so {1,,3} reads as {1,NIL,3} and {1,} as
// {1,NIL}. An array that is never closed ends with the text.
Value Parser::array(int depth) {
    ++i_;
    Array elements;
    bool pending = false; // the last element is the NIL that a comma appended
    for (;;) {
        skipBlanks();
        if (atEnd()) break;
        const char c = s_[i_];
        if (c == '}') {
            ++i_;
            break;
        }
        if (c == ',') {
            ++i_;
            elements.emplace_back();
            pending = true;
            continue;
        }
        Value v = value(depth + 1);
        if (pending)
            elements.back() = std::move(v);
        else
            elements.push_back(std::move(v));
        pending = false;
    }
    return Value(std::move(elements));
}

} // namespace

std::string CSTRCOMPILAVEL(const Value& value) {
    std::string out;
    write(value, out);
    return out;
}

Value UPARSEEXP(std::string_view text, std::size_t& position) {
    // Position 0 is taken as 1. Afterwards it holds the 1-based place of the first unread
    // character: "{1} x" from 1 leaves 4, the blank.
    Parser p(text, position == 0 ? 0 : position - 1);
    Value v = p.value(0);
    position = p.position() + 1;
    return v;
}

Value UVALOREXP(std::string_view text) {
    std::size_t position = 1;
    return UPARSEEXP(text, position);
}

std::string CPARSEDELIM(std::string_view text, std::size_t& position, char delimiter) {
    const std::size_t start = position == 0 ? 0 : position - 1;
    if (start >= text.size()) {
        // Past the end there is no text to take, and the position is set as if a delimiter had
        // closed it.
        position = text.size() + 2;
        return std::string();
    }
    const std::size_t at = text.find(delimiter, start);
    if (at == std::string_view::npos) {
        position = text.size() + 2;
        return std::string(text.substr(start));
    }
    // at is 0-based, so at + 2 is the 1-based place after the delimiter: "ab;cd" from 1 answers
    // "ab" and leaves 4, the 'c'.
    position = at + 2;
    return std::string(text.substr(start, at - start));
}

} // namespace vorlap
