/*
 * Compiles index keys, conditions and relation keys against a work area's fields, and evaluates
 * them on the current record. compile picks a route in order: fields read straight from the
 * record, otherwise the expression evaluator. With the evaluator it also records which fields the
 * text reads and, when possible, a list of pieces built without it. value and key take the
 * quickest route that applies, and fall back to the evaluator when a piece finds a field value it
 * does not expect. keyOfValue turns any value into key bytes that sort in value order, and
 * dependsOn answers from the direct fields or from the recorded reads.
 */
#include "platform/table/keys.h"

#include "platform/table/workarea.h"
#include "support/numtext.h"

#include <cctype>

#ifdef VORLAP_TABLE_HAVE_EXPR
#include "platform/expr/expr.h"
#endif

namespace vorlap::table {

namespace {

// Strips the blanks that isspace finds at both ends; an all-blank text gives an empty string.
std::string trimmed(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return std::string(s.substr(a, b - a));
}

// A letter or underscore, then only letters, digits and underscores: "NOME_1" passes, while "1A",
// "a.b" and "" fail.
bool isName(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (const char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// The parts of a text joined by "+", each without its surrounding blanks.
std::vector<std::string> partsOfSum(std::string_view text) {
    std::vector<std::string> parts;
    // Each "+" ends a part, so "A + B" gives "A" and "B", and "A+" gives "A" and an empty part
    // that no later name check accepts.
    for (std::size_t start = 0;;) {
        const auto plus = text.find('+', start);
        parts.push_back(trimmed(text.substr(
            start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
        if (plus == std::string_view::npos) return parts;
        start = plus + 1;
    }
}

// Fields read straight from the record: text fields joined by "+", or one date field.
std::vector<int> directFields(std::string_view text, const WorkArea& area) {
    const std::vector<std::string> parts = partsOfSum(text);
    std::vector<int> out;
    for (const std::string& part : parts) {
        // One part that is not a known plain field name makes the whole text not direct, shown by
        // an empty result.
        if (!isName(part)) return {};
        const int pos = area.fieldPos(part);
        if (pos == 0) return {};
        // fieldPos counts from 1, and 0 means no such field, so the structure is indexed at pos -
        // 1.
        const char type = area.structure()[static_cast<std::size_t>(pos - 1)].type;
        // Several parts must all be 'C' fields, while a lone field may be of any type but 'M'. So
        // "NOME+CIDADE" and "VALOR" alone pass, but "NOME+VALOR" fails.
        if (type != 'C' && !(parts.size() == 1 && type != 'M')) return {};
        out.push_back(pos);
    }
    return out;
}

// The number of a constant width or decimals: plain digits, at most 255.
bool constantCount(std::string_view s, int& out) {
    // At most three plain digits: "10" gives 10, "256" fails the last check and "1000" fails the
    // length check.
    if (s.empty() || s.size() > 3) return false;
    out = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return out <= 255;
}

// The arguments of `name(...)` in a part of a key, or false when the part is not that call.
bool callArguments(std::string_view part, std::string_view name, std::vector<std::string>& args) {
    // The name is compared case-blind with the lowercase `name` as a prefix. "strzero(x)" still
    // fails for "str" because the rest does not start with "(" after blanks.
    if (part.size() <= name.size() + 1) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(part[i])) != name[i]) return false;
    std::string_view rest = part.substr(name.size());
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    // "str (VALOR, 10, 2)" passes and gives the args "VALOR", "10" and "2"; "str()" gives one
    // empty argument.
    if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return false;
    rest = rest.substr(1, rest.size() - 2);
    args.clear();
    for (;;) {
        const auto comma = rest.find(',');
        args.push_back(trimmed(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return true;
}

// Functions of the evaluator that read nothing but their arguments (and the record number).
bool funcaoPura(std::string name) {
    // `name` is a copy, so lowering its case leaves the caller's text alone.
    for (auto& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const pure[] = {
        "str",   "strzero", "left",      "right",   "substr", "upper", "lower", "trim",  "rtrim",
        "ltrim", "alltrim", "dtos",      "val",     "iif",    "if",    "padl",  "padr",  "padc",
        "len",   "space",   "replicate", "descend", "chr",    "asc",   "int",   "round", "abs",
        "recno", "deleted", "empty",     "stuff",   "dtoc",   "ctod",  "year",  "month", "day"};
    for (const char* p : pure)
        if (name == p) return true;
    return false;
}

// The fields that the text reads: false when it may read anything else (a function of the
// program, another area, a variable, a macro).
bool camposLidos(std::string_view text, const WorkArea& area, std::vector<int>& out) {
    // Scans left to right: quoted texts are skipped, known dot words are passed over, and every
    // other name must be a listed function or a field of the area.
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            const auto end = text.find(c, i + 1);
            // A quote with no closing quote means the reads cannot be bounded.
            if (end == std::string_view::npos) return false;
            i = end + 1;
            continue;
        }
        if (c == '&' || c == '[') return false; // macros, texts in brackets
        // "->" names another area's field, which this area's positions cannot describe.
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '>') return false;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t end = i;
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            const std::string name(text.substr(i, end - i));
            std::size_t next = end;
            while (next < text.size() && text[next] == ' ')
                ++next;
            // A name followed, after blanks, by "(" is a call and must be one of the listed
            // functions.
            if (next < text.size() && text[next] == '(') {
                if (!funcaoPura(name)) return false;
            } else {
                const int pos = area.fieldPos(name);
                if (pos == 0) return false; // a variable, or .T./.and. and the like below
                // A field read twice is listed twice; dependsOn only searches the list.
                out.push_back(pos);
            }
            i = end;
            continue;
        }
        // The check at the first dot keeps "and" in ".and." from reaching the name branch, which
        // would reject it as an unknown field.
        if (c == '.') {
            // .T., .F., .and., .or., .not.
            const auto end = text.find('.', i + 1);
            // end - i <= 4 allows at most three characters between the dots; ".and." and ".not."
            // are exactly three.
            if (end != std::string_view::npos && end - i <= 4) {
                std::string word(text.substr(i + 1, end - i - 1));
                for (auto& ch : word)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                if (word == "t" || word == "f" || word == "and" || word == "or" || word == "not" ||
                    word == "y" || word == "n") {
                    i = end + 1;
                    continue;
                }
            }
        }
        // Digits, operators, blanks and a dot that starts no known word are passed over one
        // character at a time.
        ++i;
    }
    return true;
}

} // namespace

// Text fields, str(number field, width[, decimals]) and dtos(date field) joined by "+"; false
// for any other text.
bool Expression::piecesOf(std::string_view text, const WorkArea& area, std::vector<Piece>& out) {
    out.clear();
    // Each part is str(field, width[, decimals]) of an 'N' field, dtos(field) of a 'D' field, or a
    // plain name whose field must be 'C', the default kind. Example:
    // "NOME+str(VALOR,10,2)+dtos(DATA)".
    for (const std::string& part : partsOfSum(text)) {
        std::vector<std::string> args;
        Piece piece;
        std::string name = part;
        if (callArguments(part, "str", args)) {
            if (args.size() < 2 || args.size() > 3 || !constantCount(args[1], piece.width) ||
                (args.size() == 3 && !constantCount(args[2], piece.decimals)))
                return false;
            piece.kind = 'N';
            name = args[0];
        } else if (callArguments(part, "dtos", args)) {
            if (args.size() != 1) return false;
            piece.kind = 'D';
            name = args[0];
        }
        if (!isName(name)) return false;
        piece.pos = area.fieldPos(name);
        if (piece.pos == 0) return false;
        // The field's type must equal the kind, so str() of a text field or a bare number field
        // makes the whole list fail.
        if (area.structure()[static_cast<std::size_t>(piece.pos - 1)].type != piece.kind)
            return false;
        out.push_back(piece);
    }
    return true;
}

bool Expression::dependsOn(int pos) const {
    // An empty text is a constant true.
    if (text_.empty()) return false;
    if (!direct_.empty()) {
        for (const int p : direct_)
            if (p == pos) return true;
        return false;
    }
    // readsAny_ stays true unless the scan fully bounded the reads.
    if (readsAny_) return true;
    for (const int p : reads_)
        if (p == pos) return true;
    return false;
}

bool haveEvaluator() {
#ifdef VORLAP_TABLE_HAVE_EXPR
    return true;
#else
    return false;
#endif
}

Result<Expression> Expression::compile(std::string_view text, const WorkArea& area) {
    Expression e;
    // An empty text returns at once with no direct fields, pieces or compiled form: value gives
    // true and dependsOn gives false.
    e.text_ = trimmed(text);
    if (e.text_.empty()) return e;
    e.direct_ = directFields(e.text_, area);
    if (!e.direct_.empty()) {
        // Numbers and logicals are keyed through their values; texts and dates as stored.
        const char type = area.structure()[static_cast<std::size_t>(e.direct_[0] - 1)].type;
        // Several direct fields are all 'C', so only a lone 'N' or 'L' field is keyed through its
        // value. Dates and texts are keyed as their stored bytes.
        e.directValue_ = type == 'N' || type == 'L';
        return e;
    }
#ifdef VORLAP_TABLE_HAVE_EXPR
    auto compiled = expr::compile(e.text_);
    if (!compiled)
        return Error{"'" + e.text_ + "': " + compiled.error().message, compiled.error().position};
    e.compiled_ = std::static_pointer_cast<const void>(*compiled);
    e.readsAny_ = !camposLidos(e.text_, area, e.reads_);
    // A partial list is cleared so that piecesText declines and the evaluator answers.
    if (!piecesOf(e.text_, area, e.pieces_)) e.pieces_.clear();
    return e;
#else
    // Without the evaluator, any text that is not direct fails to compile.
    return Error{"'" + e.text_ + "' needs the expression evaluator"};
#endif
}

Result<Value> Expression::value(WorkArea& area) const {
    if (!direct_.empty()) {
        // A lone direct field comes back typed. Several come back as their raw bytes joined into
        // one text.
        if (direct_.size() == 1) return area.bufferedField(direct_[0]);
        std::string s;
        for (const int pos : direct_)
            s += area.rawField(pos);
        return Value(std::move(s));
    }
    if (text_.empty()) return Value(true);
    if (std::string s; piecesText(area, s)) return Value(std::move(s));
#ifdef VORLAP_TABLE_HAVE_EXPR
    const auto* compiled = static_cast<const expr::Expression*>(compiled_.get());
    // The scope is opened around the evaluation only, and closes when value returns.
    WorkArea::EvaluationScope scope(area);
    return expr::evaluate(*compiled, &area);
#else
    return Error{"no expression evaluator"};
#endif
}

bool Expression::holds(WorkArea& area) const {
    if (text_.empty()) return true;
    auto v = value(area);
    // An evaluation error or a value that is not logical counts as false.
    return v && v->isLogical() && v->logical();
}

Result<std::string> Expression::key(WorkArea& area, int keySize, int keyDecimals) const {
    if (!direct_.empty() && !directValue_) {
        std::string s;
        for (const int pos : direct_)
            s += area.rawField(pos);
        // Example: NOME C(30) and CIDADE C(20) with keySize 50 give the 50 bytes unchanged. A
        // shorter keySize cuts the end, and a longer one pads it with blanks.
        s.resize(static_cast<std::size_t>(keySize), ' ');
        return s;
    }
    if (std::string s; piecesText(area, s)) {
        s.resize(static_cast<std::size_t>(keySize), ' ');
        return s;
    }
    auto v = value(area);
    if (!v) return v.error();
    // Errors from value are passed on unchanged, and a number too wide for keySize fails in
    // keyOfValue.
    return keyOfValue(*v, keySize, keyDecimals, true);
}

bool Expression::piecesText(WorkArea& area, std::string& out) const {
    // A false result may leave `out` partly filled; callers then evaluate the text instead.
    if (pieces_.empty()) return false;
    out.clear();
    for (const Piece& p : pieces_) {
        if (p.kind == 'C') {
            out += area.rawField(p.pos);
            continue;
        }
        // The field's value as the evaluator would see it; anything unexpected is left to it.
        const Value v = area.bufferedField(p.pos);
        if (p.kind == 'N') {
            if (!v.isNumber()) return false;
            out += STR(v.number(), p.width, p.decimals);
        } else {
            if (!v.isDate()) return false;
            out += DTOS(v.date());
        }
    }
    return true;
}

Result<std::string> keyOfValue(const Value& value, int size, int decimals, bool fit) {
    std::string s;
    switch (value.type()) {
    case ValueType::Text:
    case ValueType::Memo:
        s = value.text();
        break;
    case ValueType::Number: {
        const double n = value.number();
        s = STR(n, size, decimals);
        // A '*' in the formatted number is taken to mean it overflowed `size`.
        if (s.find('*') != std::string::npos) return Error{"the number does not fit the key"};
        // Leading blanks and the sign become zeros; the digits of a negative number are
        // mirrored so that it sorts below every positive number, larger magnitudes first.
        for (auto& c : s) {
            // Only the leading run of blanks and '-' is changed, and the first other character
            // ends it.
            if (c == ' ' || c == '-')
                c = '0';
            else
                break;
        }
        if (n < 0)
            for (auto& c : s)
                if (c >= '0' && c <= '9') c = static_cast<char>('\\' - c);
        break;
    }
    case ValueType::Date:
        s = DTOS(value.date());
        break;
    case ValueType::Logical:
        s = value.logical() ? "T" : "F";
        break;
    default:
        return Error{"a key must be a text, a number, a date or a logical"};
    }
    // Without `fit`, a text keeps its own length.
    if (fit) s.resize(static_cast<std::size_t>(size), ' ');
    return s;
}

} // namespace vorlap::table
