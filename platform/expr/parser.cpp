// The compiler: a text to a Program, by recursive descent over the xBase precedence levels
//
//   expression := or
//   or         := and { .OR. and }
//   and        := not { .AND. not }
//   not        := ( .NOT. | ! ) not | comparison
//   comparison := additive [ ( == = != <> # < <= > >= $ ) additive ]   (left to right)
//   additive   := multiplicative { ( + | - ) multiplicative }
//   multiplicative := unary { ( * | / | % ) unary }
//   unary      := ( + | - ) unary | primary
//   primary    := number | text | .T. | .F. | NIL | name | name ( args ) | ( list )
//               | { elements } | {| params | list }
//
// Every failure is an error result with the position where the text went wrong; nesting and
// literal sizes are bounded, so any input finishes in time and memory proportional to it.
#include "platform/expr/program.h"
#include "support/textutil.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap::expr::detail {

namespace {

// Token kinds. End also serves as the kind of a fresh Token, as the stop token list() uses for the
// whole text, and as the "no keyword" marker when a dotted word is read.
enum class Tok : unsigned char {
    End,
    Number,
    Text,
    Name,
    True,
    False,
    LParen,
    RParen,
    LBrace,
    RBrace,
    Pipe,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    EqEq,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Dollar,
    Not,
    And,
    Or,
};

// The current lookahead token. For texts, text excludes the quotes; for operators it is left
// empty, and describe() rebuilds their spelling from start and pos_.
struct Token {
    Tok kind = Tok::End;
    std::size_t start = 0; // offset in the text
    std::string_view text; // name, number digits or text contents
};

// The text between single quotes, for messages. (Built by appending: prepending a literal to a
// temporary string trips a false -Wrestrict of GCC 12 at -O3.)
std::string quoted(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q += '\'';
    q.append(s);
    q += '\'';
    return q;
}

// Name characters are ASCII only: a letter or '_' first, then letters, digits or '_'. Bytes of 128
// and above never start or continue a name.
bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9');
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// ASCII-only upper-casing, so names, parameters and function lookups compare case-insensitively
// only over a to z; other bytes pass unchanged.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

// Case-insensitive comparison of the words between dots in .T., .AND. and the like, with the same
// ASCII-only folding as upper().
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Recursive-descent compiler. It holds one token of lookahead in tok_, appends nodes to the
// Program behind p_, and refers to them by index, so every grammar method returns a node index or
// -1 after recording an error.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Reads the first token, parses a comma list up to the end of the text, and insists nothing is
    // left over. On success the root index is stored and the program is handed out as const.
    Result<std::shared_ptr<const Program>> run() {
        auto program = std::make_shared<Program>();
        // The program keeps its own copy of the text, while token views keep pointing into the
        // caller's text, which only has to live until parse() returns.
        program->text = std::string(text_);
        p_ = program.get();
        if (!advance()) return error_;
        int root = list(Tok::End);
        if (root < 0) return error_;
        // list(Tok::End) does not check its stop token, so text after a complete expression, as in
        // "a b", is reported here as "unexpected name 'b'".
        if (tok_.kind != Tok::End) {
            fail("unexpected " + describe(tok_), tok_.start);
            return error_;
        }
        p_->root = root;
        return std::shared_ptr<const Program>(std::move(program));
    }

private:
    // --- tokens -----------------------------------------------------------------------
    bool advance() {
        // Blanks, tabs, CR and LF separate tokens. At the end of the text the token is End, with
        // start equal to the text length, so errors there report position length + 1.
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
        tok_ = Token{};
        tok_.start = pos_;
        if (pos_ >= text_.size()) return true;
        const auto c = static_cast<unsigned char>(text_[pos_]);
        // One byte of lookahead, 0 past the end; two-character operators and the ".5" number form
        // are chosen from it.
        const auto next = pos_ + 1 < text_.size() ? static_cast<unsigned char>(text_[pos_ + 1]) : 0;
        auto single = [&](Tok k, std::size_t len = 1) {
            tok_.kind = k;
            pos_ += len;
            return true;
        };
        // A point followed by a digit starts a number, so ".5" is a number while ".T." falls
        // through to the dotted-word branch below.
        if (isDigit(c) || (c == '.' && isDigit(next))) return number();
        if (c == '"' || c == '\'') {
            // No escapes: the text runs to the next quote of the same kind, so "it's" reads as
            // it's and a quote of the same kind cannot appear inside.
            const std::size_t close = text_.find(static_cast<char>(c), pos_ + 1);
            if (close == std::string_view::npos) return fail("unterminated text", pos_);
            tok_.kind = Tok::Text;
            tok_.text = text_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            return true;
        }
        if (isNameStart(c)) {
            std::size_t end = pos_;
            while (end < text_.size() && isNameChar(static_cast<unsigned char>(text_[end])))
                ++end;
            tok_.kind = Tok::Name;
            tok_.text = text_.substr(pos_, end - pos_);
            pos_ = end;
            return true;
        }
        if (c == '.') {
            std::size_t end = pos_ + 1;
            // Collects at most seven letters after the point before requiring the closing point.
            // "1.AND.2" reaches here for ".AND." because number() left the point alone.
            while (end < text_.size() && isNameStart(static_cast<unsigned char>(text_[end])) &&
                   end - pos_ < 8)
                ++end;
            if (end < text_.size() && text_[end] == '.') {
                const std::string_view word = text_.substr(pos_ + 1, end - pos_ - 1);
                Tok k = Tok::End;
                if (equalsNoCase(word, "T"))
                    k = Tok::True;
                else if (equalsNoCase(word, "F"))
                    k = Tok::False;
                else if (equalsNoCase(word, "AND"))
                    k = Tok::And;
                else if (equalsNoCase(word, "OR"))
                    k = Tok::Or;
                else if (equalsNoCase(word, "NOT"))
                    k = Tok::Not;
                if (k != Tok::End) return single(k, end - pos_ + 1);
            }
            // A point that starts neither a number nor one of .T. .F. .AND. .OR. .NOT. is an
            // error, and so is any other letter run between points.
            return fail("unexpected character '.'", pos_);
        }
        switch (c) {
        case '(':
            return single(Tok::LParen);
        case ')':
            return single(Tok::RParen);
        case '{':
            return single(Tok::LBrace);
        case '}':
            return single(Tok::RBrace);
        case '|':
            return single(Tok::Pipe);
        case ',':
            return single(Tok::Comma);
        case '+':
            return single(Tok::Plus);
        case '-':
            return single(Tok::Minus);
        case '*':
            return single(Tok::Star);
        case '/':
            return single(Tok::Slash);
        case '%':
            return single(Tok::Percent);
        case '$':
            return single(Tok::Dollar);
        case '#':
            return single(Tok::Ne);
        case '=':
            // '=' and '==' are distinct operators (Eq and EqEq). '!' alone is .NOT., while '!=',
            // '<>' and '#' all read as Ne.
            return next == '=' ? single(Tok::EqEq, 2) : single(Tok::Eq);
        case '!':
            return next == '=' ? single(Tok::Ne, 2) : single(Tok::Not);
        case '<':
            if (next == '>') return single(Tok::Ne, 2);
            return next == '=' ? single(Tok::Le, 2) : single(Tok::Lt);
        case '>':
            return next == '=' ? single(Tok::Ge, 2) : single(Tok::Gt);
        default:
            break;
        }
        // Printable ASCII is quoted in the message; any other byte is shown by its decimal value,
        // since it may not print.
        if (c >= 32 && c < 127)
            return fail("unexpected character " + quoted(std::string_view(&text_[pos_], 1)), pos_);
        return fail("unexpected character " + std::to_string(c), pos_);
    }

    // Digits, optionally a point and more digits. The text stays raw; primary() converts it.
    // "12.50" is one token, "1." keeps its point, and "1.AND." stops before the point.
    bool number() {
        std::size_t end = pos_;
        while (end < text_.size() && isDigit(static_cast<unsigned char>(text_[end])))
            ++end;
        if (end < text_.size() && text_[end] == '.') {
            const auto after =
                end + 1 < text_.size() ? static_cast<unsigned char>(text_[end + 1]) : 0;
            if (isDigit(after)) {
                ++end;
                while (end < text_.size() && isDigit(static_cast<unsigned char>(text_[end])))
                    ++end;
            } else if (!isNameStart(after)) {
                ++end; // "1." is a number; "1.AND." leaves the point to the operator
            }
        }
        // The length check covers the whole literal, point included. It is made before conversion,
        // so a long run of digits costs no more than scanning it.
        if (end - pos_ > kMaxNumberDigits) return fail("number too long", pos_);
        tok_.kind = Tok::Number;
        tok_.text = text_.substr(pos_, end - pos_);
        pos_ = end;
        return true;
    }

    // Names the token for messages. Operators are quoted from the source between start and pos_,
    // which is right only for the current token, the one every caller passes.
    std::string describe(const Token& t) const {
        switch (t.kind) {
        case Tok::End:
            return "end of text";
        case Tok::Number:
            return "number";
        case Tok::Text:
            return "text";
        case Tok::Name:
            return "name " + quoted(t.text);
        default:
            return quoted(text_.substr(t.start, pos_ - t.start));
        }
    }

    // --- errors ------------------------------------------------------------------------
    bool fail(std::string message, std::size_t offset) {
        // Only the first failure is kept. A caller that fails after a callee has already failed,
        // for example with "expected ')'", cannot overwrite the more precise first message.
        if (!failed_) {
            error_ = Error{std::move(message), static_cast<long>(offset) + 1};
            failed_ = true;
        }
        return false;
    }
    // Returns -1 so grammar methods can write "return failHere(...)". The message is built from
    // the current token, e.g. "expected ')', found end of text".
    int failHere(const std::string& expected) {
        fail("expected " + expected + ", found " + describe(tok_), tok_.start);
        return -1;
    }
    // Consumes the token only when it is of the wanted kind; otherwise it records the error and
    // returns false.
    bool expect(Tok kind, const char* what) {
        if (tok_.kind != kind) {
            failHere(what);
            return false;
        }
        return advance();
    }

    // --- nodes -------------------------------------------------------------------------
    int add(Node n) {
        // Nodes are addressed by index into p_->nodes. References into that vector must not be
        // held across add(), because push_back may move the elements.
        p_->nodes.push_back(std::move(n));
        return static_cast<int>(p_->nodes.size()) - 1;
    }
    // Positions stored in nodes are one-based, the same as error positions, so run-time errors can
    // point into the text.
    int node(Kind kind, std::size_t offset, int a = -1, int b = -1, int c = -1) {
        Node n;
        n.kind = kind;
        n.position = static_cast<long>(offset) + 1;
        n.a = a;
        n.b = b;
        n.c = c;
        return add(std::move(n));
    }
    int listNode(Kind kind, std::size_t offset, const std::vector<int>& items) {
        Node n;
        n.kind = kind;
        n.position = static_cast<long>(offset) + 1;
        // List nodes store their children as a run in p_->lists: first is where the run starts,
        // count how long it is. Nested lists are appended before their parent's run, so the runs
        // never interleave.
        n.first = static_cast<int>(p_->lists.size());
        n.count = static_cast<int>(items.size());
        p_->lists.insert(p_->lists.end(), items.begin(), items.end());
        return add(std::move(n));
    }

    // Raises depth_ for the lifetime of one grammar frame, so every return path, including the
    // error returns, restores it.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser) { ++p.depth_; }
        ~DepthGuard() { --p.depth_; }
    };
    // depth_ is checked after the guard has raised it. One parenthesis level adds two, one from
    // primary() and one from expression() for its contents, so the text's own nesting runs out
    // earlier than depth_ does.
    bool tooDeep() {
        if (depth_ <= kMaxNesting) return false;
        fail("nesting too deep", tok_.start);
        return true;
    }

    // --- grammar -----------------------------------------------------------------------
    // One or more expressions separated by commas, up to `end` (not consumed).
    int list(Tok end) {
        // A single expression is returned as it is, with no wrapper node. Only comma-separated
        // lists such as "(a, b)" or a block body "x, y" become a Sequence node, positioned at its
        // first item.
        const std::size_t start = tok_.start;
        std::vector<int> items;
        for (;;) {
            const int e = expression();
            if (e < 0) return -1;
            items.push_back(e);
            if (tok_.kind != Tok::Comma) break;
            if (!advance()) return -1;
        }
        // With end == Tok::End the check is left to run(), which reports the leftover token
        // itself.
        if (tok_.kind != end && end != Tok::End)
            return failHere(end == Tok::RParen ? "')'" : "'}'");
        return items.size() == 1 ? items[0] : listNode(Kind::Sequence, start, items);
    }

    // Every expression, including each array element and call argument, passes through this guard,
    // which bounds recursion through nested brackets.
    int expression() {
        DepthGuard guard(*this);
        if (tooDeep()) return -1;
        return orExpr();
    }

    int orExpr() {
        int left = andExpr();
        // Left-associative: "a .OR. b .OR. c" becomes Or(Or(a, b), c). The node is positioned at
        // the operator.
        while (left >= 0 && tok_.kind == Tok::Or) {
            const std::size_t at = tok_.start;
            if (!advance()) return -1;
            const int right = andExpr();
            if (right < 0) return -1;
            left = node(Kind::Or, at, left, right);
        }
        return left;
    }

    int andExpr() {
        int left = notExpr();
        while (left >= 0 && tok_.kind == Tok::And) {
            const std::size_t at = tok_.start;
            if (!advance()) return -1;
            const int right = notExpr();
            if (right < 0) return -1;
            left = node(Kind::And, at, left, right);
        }
        return left;
    }

    int notExpr() {
        // A chain of prefixes such as "!!x" recurses once per operator. Each step takes a depth
        // guard, because prefixes do not pass through expression().
        if (tok_.kind != Tok::Not) return comparison();
        DepthGuard guard(*this);
        if (tooDeep()) return -1;
        const std::size_t at = tok_.start;
        if (!advance()) return -1;
        const int operand = notExpr();
        return operand < 0 ? -1 : node(Kind::Not, at, operand);
    }

    // Maps a token to its comparison operator and reports whether it is one; the same
    // out-parameter drives the loop in comparison().
    static bool comparisonOp(Tok t, Op& op) {
        switch (t) {
        case Tok::EqEq:
            op = Op::ExactEqual;
            return true;
        case Tok::Eq:
            op = Op::Equal;
            return true;
        case Tok::Ne:
            op = Op::NotEqual;
            return true;
        case Tok::Lt:
            op = Op::Less;
            return true;
        case Tok::Le:
            op = Op::LessEqual;
            return true;
        case Tok::Gt:
            op = Op::Greater;
            return true;
        case Tok::Ge:
            op = Op::GreaterEqual;
            return true;
        case Tok::Dollar:
            op = Op::Contains;
            return true;
        default:
            return false;
        }
    }

    // A Binary node whose operator is set after creation. The reference is taken only after node()
    // has pushed, so it stays valid.
    int binary(std::size_t at, Op op, int a, int b) {
        const int n = node(Kind::Binary, at, a, b);
        p_->nodes[static_cast<std::size_t>(n)].op = op;
        return n;
    }

    int comparison() {
        int left = additive();
        Op op;
        // Comparisons chain left to right: "a < b < c" becomes Binary(Binary(a, b), c), with the
        // outer comparison applied to the first one's result.
        while (left >= 0 && comparisonOp(tok_.kind, op)) {
            const std::size_t at = tok_.start;
            if (!advance()) return -1;
            const int right = additive();
            if (right < 0) return -1;
            left = binary(at, op, left, right);
        }
        return left;
    }

    int additive() {
        int left = multiplicative();
        // Same-level operators group to the left: "10 - 4 - 3" is (10 - 4) - 3 = 3, not 10 - (4 -
        // 3) = 9.
        while (left >= 0 && (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus)) {
            const Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Subtract;
            const std::size_t at = tok_.start;
            if (!advance()) return -1;
            const int right = multiplicative();
            if (right < 0) return -1;
            left = binary(at, op, left, right);
        }
        return left;
    }

    int multiplicative() {
        int left = unary();
        while (left >= 0 &&
               (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent)) {
            // '%' becomes Modulo. All three share one level, so "8 / 4 * 2" is (8 / 4) * 2 = 4.
            const Op op = tok_.kind == Tok::Star    ? Op::Multiply
                          : tok_.kind == Tok::Slash ? Op::Divide
                                                    : Op::Modulo;
            const std::size_t at = tok_.start;
            if (!advance()) return -1;
            const int right = unary();
            if (right < 0) return -1;
            left = binary(at, op, left, right);
        }
        return left;
    }

    // Prefix signs recurse one level per sign under a depth guard, so "- - - x" is bounded the
    // same way nesting is.
    int unary() {
        if (tok_.kind != Tok::Plus && tok_.kind != Tok::Minus) return primary();
        DepthGuard guard(*this);
        if (tooDeep()) return -1;
        const bool minus = tok_.kind == Tok::Minus;
        const std::size_t at = tok_.start;
        if (!advance()) return -1;
        const int operand = unary();
        if (operand < 0) return -1;
        // Safe to hold this reference: no node is added between taking it and returning. Folding
        // repeats through nested signs, so "- -3" folds to the literal 3. Unary plus is never
        // folded and always gets a node.
        Node& o = p_->nodes[static_cast<std::size_t>(operand)];
        if (minus && o.kind == Kind::Literal && o.literal.isNumber() && !o.literal.isNil()) {
            // Fold the sign into a number literal: "-3" is the literal -3.
            o.literal = Value(-o.literal.number());
            o.position = static_cast<long>(at) + 1;
            return operand;
        }
        return node(minus ? Kind::Negate : Kind::UnaryPlus, at, operand);
    }

    // Creates a constant node. NIL, booleans, numbers, texts and whole literal arrays all come
    // through here.
    int literal(std::size_t at, Value v) {
        Node n;
        n.kind = Kind::Literal;
        n.position = static_cast<long>(at) + 1;
        n.literal = std::move(v);
        return add(std::move(n));
    }

    int primary() {
        const Token t = tok_;
        switch (t.kind) {
        case Tok::Number: {
            double v = 0;
            // ".5" reads as "0.5" and "1." as "1".
            std::string_view body = t.text;
            if (body.back() == '.') body.remove_suffix(1);
            std::string digits;
            digits.reserve(body.size() + 1);
            if (body.front() == '.') digits += '0';
            digits.append(body);
            // Plain fixed notation only, with no exponent. A value too large for a double, or a
            // failure to consume every character, becomes "number out of range" at the literal's
            // start.
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v,
                                           std::chars_format::fixed);
            if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
                fail("number out of range", t.start);
                return -1;
            }
            if (!advance()) return -1;
            return literal(t.start, Value(v));
        }
        case Tok::Text:
            if (!advance()) return -1;
            return literal(t.start, Value(std::string(t.text)));
        case Tok::True:
        case Tok::False:
            if (!advance()) return -1;
            return literal(t.start, Value(t.kind == Tok::True));
        case Tok::Name:
            return name();
        // Parentheses add no node of their own: "(a)" is just a's node, while "(a, b)" yields a
        // Sequence.
        case Tok::LParen: {
            DepthGuard guard(*this);
            if (tooDeep() || !advance()) return -1;
            const int inner = list(Tok::RParen);
            if (inner < 0 || !expect(Tok::RParen, "')'")) return -1;
            return inner;
        }
        case Tok::LBrace: {
            DepthGuard guard(*this);
            if (tooDeep() || !advance()) return -1;
            // The token after '{' decides the form: '|' starts a code block such as {|x| x + 1},
            // anything else an array.
            return tok_.kind == Tok::Pipe ? block(t.start) : array(t.start);
        }
        default:
            return failHere("a value");
        }
    }

    // "{}" is an empty array. Leading, doubled or trailing commas yield NIL elements: "{1,}" is
    // {1, NIL} and "{,}" is {NIL, NIL}.
    int array(std::size_t at) {
        std::vector<int> items;
        if (tok_.kind == Tok::RBrace) {
            if (!advance()) return -1;
            return arrayNode(at, items);
        }
        for (;;) {
            if (tok_.kind == Tok::Comma || tok_.kind == Tok::RBrace) {
                items.push_back(literal(tok_.start, Value())); // an empty element is NIL
            } else {
                const int e = expression();
                if (e < 0) return -1;
                items.push_back(e);
            }
            if (tok_.kind == Tok::RBrace) break;
            if (tok_.kind != Tok::Comma) return failHere("',' or '}'");
            if (!advance()) return -1;
        }
        if (!advance()) return -1;
        return arrayNode(at, items);
    }

    // An array of literals is itself a literal: texts cannot change an array, so every
    // evaluation may share one.
    int arrayNode(std::size_t at, const std::vector<int>& items) {
        Array values;
        values.reserve(items.size());
        for (int i : items) {
            const Node& n = p_->nodes[static_cast<std::size_t>(i)];
            // If any element is not a constant, the array is built at each evaluation from an
            // ArrayLit list node. Otherwise the elements are copied into one Value, so "{{1},
            // {2}}" folds completely into a single literal.
            if (n.kind != Kind::Literal) return listNode(Kind::ArrayLit, at, items);
            values.push_back(n.literal);
        }
        return literal(at, Value(std::move(values)));
    }

    // Called with '{' consumed and the current token the first '|'. It reads the parameter names,
    // then the body as a comma list up to '}'.
    int block(std::size_t at) {
        if (!advance()) // past the first '|'
            return -1;
        std::vector<std::string> params;
        if (tok_.kind != Tok::Pipe) {
            for (;;) {
                if (tok_.kind != Tok::Name) return failHere("a parameter name");
                std::string u = upper(tok_.text);
                // Parameters are compared after upper-casing, so "{|a, A| ...}" is rejected as a
                // repeat.
                for (const auto& p : params)
                    if (p == u) {
                        fail("parameter " + quoted(tok_.text) + " repeated", tok_.start);
                        return -1;
                    }
                params.push_back(std::move(u));
                if (!advance()) return -1;
                if (tok_.kind == Tok::Pipe) break;
                if (tok_.kind != Tok::Comma) return failHere("',' or '|'");
                if (!advance()) return -1;
            }
        }
        if (!advance()) // past the second '|'
            return -1;
        // The parameter scope is visible only while the body is parsed, and it is popped before
        // the error check, so scopes_ stays balanced on failure too.
        scopes_.push_back(std::move(params));
        const int body = list(Tok::RBrace);
        // The block node's slot holds its parameter count, and a has the body; parameter nodes
        // inside refer to parameters by their index.
        const int count = static_cast<int>(scopes_.back().size());
        scopes_.pop_back();
        if (body < 0 || !expect(Tok::RBrace, "'}'")) return -1;
        const int n = node(Kind::BlockLit, at, body);
        p_->nodes[static_cast<std::size_t>(n)].slot = count;
        return n;
    }

    // Name resolution order: a call if '(' follows, then NIL, then block parameters, and last a
    // field of the work area. No name ever fails to compile here.
    int name() {
        const Token t = tok_;
        if (!advance()) return -1;
        const std::string u = upper(t.text);
        if (tok_.kind == Tok::LParen) return call(t, u);
        // NIL is matched only when no '(' follows; "nil(" is looked up as a function.
        if (u == "NIL") return literal(t.start, Value());
        // Block parameters, innermost block first.
        for (std::size_t s = scopes_.size(); s-- > 0;) {
            const auto& params = scopes_[s];
            for (std::size_t i = 0; i < params.size(); ++i) {
                if (params[i] == u) {
                    const int n = node(Kind::Param, t.start);
                    Node& nd = p_->nodes[static_cast<std::size_t>(n)];
                    nd.depth = static_cast<int>(scopes_.size() - 1 - s);
                    nd.slot = static_cast<int>(i);
                    return n;
                }
            }
        }
        // A field of the work area, resolved to a position when evaluated.
        int slot = -1;
        // Field names are kept once each, in upper case, so "name + NAME" gives both nodes slot 0
        // and the position is looked up only once per evaluation.
        for (std::size_t i = 0; i < p_->fieldNames.size(); ++i)
            if (p_->fieldNames[i] == u) slot = static_cast<int>(i);
        if (slot < 0) {
            slot = static_cast<int>(p_->fieldNames.size());
            p_->fieldNames.push_back(u);
        }
        const int n = node(Kind::Field, t.start);
        p_->nodes[static_cast<std::size_t>(n)].slot = slot;
        return n;
    }

    // Parses the argument list, then binds the name. iif becomes its own node so that only the
    // chosen branch is evaluated; every other name must already be in the function registry.
    int call(const Token& t, const std::string& u) {
        if (!advance()) // past '('
            return -1;
        std::vector<int> args;
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                // An omitted argument becomes a NIL literal: "f(, 2)" passes NIL and 2, and
                // "f(1,)" passes 1 and NIL, while "f()" passes none.
                if (tok_.kind == Tok::Comma || tok_.kind == Tok::RParen) {
                    args.push_back(literal(tok_.start, Value())); // an omitted argument is NIL
                } else {
                    const int e = expression();
                    if (e < 0) return -1;
                    args.push_back(e);
                }
                if (tok_.kind == Tok::RParen) break;
                if (tok_.kind != Tok::Comma) return failHere("',' or ')'");
                if (!advance()) return -1;
            }
        }
        if (!advance()) // past ')'
            return -1;
        const int count = static_cast<int>(args.size());
        // iif is matched before the registry is consulted, so a registered IIF is never reached,
        // and it must have exactly three arguments.
        if (u == "IIF") {
            if (count != 3) {
                fail("iif takes 3 arguments", t.start);
                return -1;
            }
            return node(Kind::Iif, t.start, args[0], args[1], args[2]);
        }
        // Lookup uses the upper-cased name. A name not registered at this moment fails
        // compilation, and the error is at the name's start.
        FunctionEntry* f = findFunction(u);
        if (!f) {
            fail("unknown function " + quoted(t.text), t.start);
            return -1;
        }
        // Only entries marked native have their argument count checked here; maxArgs < 0 means no
        // upper bound. With minimum 1 and maximum 3 the message reads "str takes 1 to 3
        // arguments", and with 1 and 1 it reads "1 argument".
        if (f->native && (count < f->minArgs || (f->maxArgs >= 0 && count > f->maxArgs))) {
            std::string expected = std::to_string(f->minArgs);
            if (f->maxArgs != f->minArgs)
                expected += f->maxArgs < 0 ? " or more" : " to " + std::to_string(f->maxArgs);
            fail(std::string(t.text) + " takes " + expected + " argument" +
                     (f->maxArgs == 1 && f->minArgs == 1 ? "" : "s"),
                 t.start);
            return -1;
        }
        // The node stores a pointer to the registry entry rather than the function itself.
        const int n = listNode(Kind::Call, t.start, args);
        p_->nodes[static_cast<std::size_t>(n)].function = f;
        return n;
    }

    // Caller's text; token views point into it. pos_ is the offset of the next unread character,
    // just past tok_.
    std::string_view text_;
    std::size_t pos_ = 0;
    Token tok_;
    // The program being built, owned by run()'s shared pointer. scopes_ holds the upper-cased
    // parameter names of each open block, innermost last.
    Program* p_ = nullptr;
    std::vector<std::vector<std::string>> scopes_;
    int depth_ = 0;
    // The first error recorded; failed_ keeps later failures from replacing it.
    Error error_;
    bool failed_ = false;
};

} // namespace

// Entry point used by compile(). A fresh Parser compiles each text, so no parser state carries
// over between calls.
Result<std::shared_ptr<const Program>> parse(std::string_view text) {
    // Over-long texts are rejected before any scanning, with a position one past the allowed
    // length.
    if (text.size() > kMaxTextLength)
        return Error{"text too long to compile (" + std::to_string(text.size()) +
                         " characters, at most " + std::to_string(kMaxTextLength) + ")",
                     static_cast<long>(kMaxTextLength) + 1};
    return Parser(text).run();
}

} // namespace vorlap::expr::detail
