// The function registry and the built-in functions of the expression language.
//
// Built-ins work on their evaluated arguments in place and answer through the evaluation
// state, so the common ones (str, left, substr, upper) cost no more than the support function
// they call. The registry is filled with them on first use; subsystems add theirs by name.
#include "platform/expr/program.h"
#include "support/date.h"
#include "support/numtext.h"
#include "support/textutil.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace vorlap::expr::detail {

namespace {

// Builds the message from the function name, the argument number counted from 1, the expected kind
// and the type letter of the value given. It answers with what s.fail answers, so a built-in can
// return it directly as its failure.
bool argError(EvalState& s, const char* function, int n, const char* expected, const Value& v) {
    return s.fail(std::string(function) + ": argument " + std::to_string(n) + " must be " +
                  expected + ", not " + typeLetter(v.type()));
}

// A count from a number: truncated towards zero, bounded so that no conversion overflows.
long long count(double n) {
    // NaN becomes 0. The bounds of ±1e15 keep later arithmetic on the count, such as start + count
    // - 1 in ascan, far from overflow. Truncation goes towards zero: 3.9 gives 3 and -3.9 gives
    // -3.
    if (std::isnan(n)) return 0;
    if (n > 1e15) return static_cast<long long>(1e15);
    if (n < -1e15) return static_cast<long long>(-1e15);
    return static_cast<long long>(n);
}

// The index counts from 0, as in args, while the message counts from 1. On a wrong type the macro
// returns early from the built-in.
#define NEED_TEXT(fn, i)                                                                           \
    if (!args[i]->isTextOrMemo()) return argError(s, fn, i + 1, "a text", *args[i])
#define NEED_NUMBER(fn, i)                                                                         \
    if (!args[i]->isNumber()) return argError(s, fn, i + 1, "a number", *args[i])

bool fnStr(const Value* const* args, int n, Value& out, EvalState& s) {
    NEED_NUMBER("str", 0);
    // The defaults (width 10, no decimals) apply when an argument is missing or nil. A negative
    // width or decimal count reaches STR as 0, while one that is too large fails before STR is
    // called.
    long long width = 10, decimals = 0;
    if (n > 1 && !args[1]->isNil()) {
        NEED_NUMBER("str", 1);
        width = count(args[1]->number());
    }
    if (n > 2 && !args[2]->isNil()) {
        NEED_NUMBER("str", 2);
        decimals = count(args[2]->number());
    }
    if (width > static_cast<long long>(kMaxResultLength))
        return s.fail("str: width " + std::to_string(width) + " too large");
    if (decimals > 300) return s.fail("str: " + std::to_string(decimals) + " decimals too many");
    out = STR(args[0]->number(), static_cast<int>(std::max(0LL, width)),
              static_cast<int>(std::max(0LL, decimals)));
    return true;
}

bool fnUpper(const Value* const* args, int, Value& out, EvalState& s) {
    NEED_TEXT("upper", 0);
    out = CMAIUSCULAS(args[0]->text());
    return true;
}

bool fnLeft(const Value* const* args, int, Value& out, EvalState& s) {
    NEED_TEXT("left", 0);
    NEED_NUMBER("left", 1);
    const std::string& t = args[0]->text();
    const long long k = count(args[1]->number());
    // A count beyond the text's length gives the whole text, because substr stops at the end. A
    // count of zero or less gives the empty text.
    out = k <= 0 ? std::string() : t.substr(0, static_cast<std::size_t>(k));
    return true;
}

bool fnRight(const Value* const* args, int, Value& out, EvalState& s) {
    NEED_TEXT("right", 0);
    NEED_NUMBER("right", 1);
    const std::string& t = args[0]->text();
    const long long k = count(args[1]->number());
    if (k <= 0)
        out = std::string();
    else if (static_cast<std::size_t>(k) >= t.size())
        out = t;
    else
        out = t.substr(t.size() - static_cast<std::size_t>(k));
    return true;
}

// substr(text, start [, length]): start from 1; 0 counts as 1; a negative start counts from
// the end of the text.
bool fnSubstr(const Value* const* args, int n, Value& out, EvalState& s) {
    NEED_TEXT("substr", 0);
    NEED_NUMBER("substr", 1);
    const std::string& t = args[0]->text();
    const long long size = static_cast<long long>(t.size());
    long long start = count(args[1]->number());
    // A negative start counts back from the end: for "abcdef" (size 6), start -2 becomes 6 - 2 + 1
    // = 5, giving "ef". A start further back than the text, such as -10, is held at 1.
    if (start < 0)
        start = std::max(1LL, size + start + 1);
    else if (start == 0)
        start = 1;
    long long length = size;
    if (n > 2 && !args[2]->isNil()) {
        NEED_NUMBER("substr", 2);
        length = count(args[2]->number());
    }
    // A start past the end, or a length of zero or less, gives the empty text. Otherwise the
    // length is cut to what remains: substr("abcdef", 3, 10) takes min(10, 6 - 3 + 1) = 4
    // characters, "cdef".
    if (start > size || length <= 0) {
        out = std::string();
        return true;
    }
    out = t.substr(static_cast<std::size_t>(start - 1),
                   static_cast<std::size_t>(std::min(length, size - start + 1)));
    return true;
}

// at(needle, text): position from 1 of the first occurrence, 0 when none or the needle is empty.
bool fnAt(const Value* const* args, int, Value& out, EvalState& s) {
    NEED_TEXT("at", 0);
    NEED_TEXT("at", 1);
    const std::string& needle = args[0]->text();
    const std::size_t p = needle.empty() ? std::string::npos : args[1]->text().find(needle);
    out = p == std::string::npos ? 0.0 : static_cast<double>(p + 1);
    return true;
}

// The comparison of ascan without a block: '=' of the language (texts without trailing
// blanks); values of other types never match.
bool scanEqual(const Value& a, const Value& b) {
    // A text and a memo compare as texts, and trailing blanks on either side are ignored, so "ab
    // " matches "ab".
    if (a.isTextOrMemo() && b.isTextOrMemo()) {
        std::string_view x = a.text(), y = b.text();
        while (!x.empty() && x.back() == ' ')
            x.remove_suffix(1);
        while (!y.empty() && y.back() == ' ')
            y.remove_suffix(1);
        return x == y;
    }
    // Apart from texts, the types must be equal. Nil matches nil; numbers, logicals and dates
    // compare by value; any other type falls to the default and never matches.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case ValueType::Nil:
        return true;
    case ValueType::Number:
        return a.number() == b.number();
    case ValueType::Logical:
        return a.logical() == b.logical();
    case ValueType::Date:
        return a.date() == b.date();
    default:
        return false;
    }
}

// ascan(array, value or block [, start [, count]]): index of the first element equal to the
// value, or for which the block (called with the element and its index) answers .T.; 0 if none.
bool fnAscan(const Value* const* args, int n, Value& out, EvalState& s) {
    if (!args[0]->isArray()) return argError(s, "ascan", 1, "an array", *args[0]);
    const Array& a = args[0]->array(); // the const overload: no copy of a shared array
    const long long size = static_cast<long long>(a.size());
    // Start is held at 1 or more. The fourth argument counts elements from start, so last =
    // min(size, start + count - 1). Size 5, start 2, count 3 scans elements 2 to 4. A count of 0,
    // or a start beyond the array, leaves the loop empty and the answer 0.
    long long start = 1, last = size;
    if (n > 2 && !args[2]->isNil()) {
        NEED_NUMBER("ascan", 2);
        start = std::max(1LL, count(args[2]->number()));
    }
    if (n > 3 && !args[3]->isNil()) {
        NEED_NUMBER("ascan", 3);
        last = std::min(size, start + count(args[3]->number()) - 1);
    }
    const Block* block = args[1]->block();
    out = 0.0;
    for (long long i = start; i <= last; ++i) {
        const Value& e = a[static_cast<std::size_t>(i - 1)];
        // A block that fails answers nil and records its error on the running activation. That
        // error becomes the call's failure only after ascan returns, when the evaluator's call()
        // takes it.
        const bool hit = block ? (*block)(Array{e, Value(static_cast<double>(i))}).logical()
                               : scanEqual(e, *args[1]);
        if (hit) {
            out = static_cast<double>(i);
            break;
        }
    }
    return true;
}

bool fnDtos(const Value* const* args, int, Value& out, EvalState& s) {
    if (!args[0]->isDate()) return argError(s, "dtos", 1, "a date", *args[0]);
    out = DTOS(args[0]->date());
    return true;
}

bool fnCtod(const Value* const* args, int, Value& out, EvalState& s) {
    NEED_TEXT("ctod", 0);
    out = CTOD(args[0]->text());
    return true;
}

bool fnChr(const Value* const* args, int, Value& out, EvalState& s) {
    NEED_NUMBER("chr", 0);
    // Folds any count into 0..255, negatives included: chr(300) gives code 44 and chr(-1) gives
    // 255.
    const long long code = ((count(args[0]->number()) % 256) + 256) % 256;
    out = std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
    return true;
}

bool fnRecno(const Value* const*, int, Value& out, EvalState& s) {
    // Without a work area's context, recno() answers 0 and deleted() answers .F. instead of
    // failing.
    out = s.context ? static_cast<double>(s.context->recNo()) : 0.0;
    return true;
}

bool fnDeleted(const Value* const*, int, Value& out, EvalState& s) {
    out = s.context ? s.context->deleted() : false;
    return true;
}

bool fnEmpty(const Value* const* args, int, Value& out, EvalState&) {
    const Value& v = *args[0];
    switch (v.type()) {
    case ValueType::Nil:
        out = true;
        break;
    case ValueType::Number:
        out = v.number() == 0;
        break;
    case ValueType::Logical:
        out = !v.logical();
        break;
    case ValueType::Date:
        out = v.date().isEmpty();
        break;
    case ValueType::Text:
    case ValueType::Memo:
        // A text counts as empty when it is empty or holds only blanks, tabs, CR and LF. A date
        // counts by its own isEmpty and an array by having no elements; any type not listed is
        // never empty.
        out = v.text().find_first_not_of(" \t\r\n") == std::string::npos;
        break;
    case ValueType::Array:
        out = v.size() == 0;
        break;
    default:
        out = false;
        break;
    }
    return true;
}

bool fnTrim(const Value* const* args, int, Value& out, EvalState& s) {
    NEED_TEXT("trim", 0);
    const std::string& t = args[0]->text();
    // Only trailing blanks are removed, which is why this one function serves both TRIM and RTRIM;
    // leading blanks stay.
    std::size_t k = t.size();
    while (k > 0 && t[k - 1] == ' ')
        --k;
    out = t.substr(0, k);
    return true;
}

bool fnVal(const Value* const* args, int, Value& out, EvalState& s) {
    NEED_TEXT("val", 0);
    out = VAL(args[0]->text());
    return true;
}

bool fnLen(const Value* const* args, int, Value& out, EvalState& s) {
    if (args[0]->isTextOrMemo())
        out = static_cast<double>(args[0]->text().size());
    else if (args[0]->isArray())
        out = static_cast<double>(args[0]->size());
    else
        return argError(s, "len", 1, "a text or an array", *args[0]);
    return true;
}

#undef NEED_TEXT
#undef NEED_NUMBER

// Maps upper-case names to entries owned through unique_ptr, so an entry's address stays fixed
// while the map grows or the name is registered again. The mutex guards lookups against
// registrations made from other threads.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<FunctionEntry>> entries;

    Registry() {
        add("STR", fnStr, 1, 3);
        add("UPPER", fnUpper, 1, 1);
        add("LEFT", fnLeft, 2, 2);
        add("RIGHT", fnRight, 2, 2);
        add("SUBSTR", fnSubstr, 2, 3);
        add("AT", fnAt, 2, 2);
        add("ASCAN", fnAscan, 2, 4);
        add("DTOS", fnDtos, 1, 1);
        add("CTOD", fnCtod, 1, 1);
        add("CHR", fnChr, 1, 1);
        add("RECNO", fnRecno, 0, 0);
        add("DELETED", fnDeleted, 0, 0);
        add("EMPTY", fnEmpty, 1, 1);
        add("TRIM", fnTrim, 1, 1);
        add("RTRIM", fnTrim, 1, 1);
        add("VAL", fnVal, 1, 1);
        add("LEN", fnLen, 1, 1);
    }

    void add(const char* name, NativeFunction f, int minArgs, int maxArgs) {
        auto e = std::make_unique<FunctionEntry>();
        e->name = name;
        // The map is keyed by the upper-case name, while the stored name is lowered for messages.
        // The subtraction holds only for names made of upper-case letters.
        for (char& c : e->name)
            c = static_cast<char>(c - 'A' + 'a');
        e->native = f;
        e->minArgs = minArgs;
        e->maxArgs = maxArgs;
        entries[name] = std::move(e);
    }
};

Registry& registry() {
    // A function-local static, so the built-ins are installed on the first lookup or registration,
    // and that initialisation is thread-safe.
    static Registry r;
    return r;
}

} // namespace

// The caller must give the name already in upper case; an unknown name answers nullptr. Entries
// are never removed here, so a returned pointer stays valid.
FunctionEntry* findFunction(const std::string& upperName) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(upperName);
    return it == r.entries.end() ? nullptr : it->second.get();
}

} // namespace vorlap::expr::detail

namespace vorlap::expr {

void registerFunction(std::string_view name, Function function) {
    // Only ASCII a-z are raised, so "myFn" and "MYFN" reach the same entry.
    std::string key(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    detail::Registry& r = detail::registry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.entries[key];
    if (!slot) slot = std::make_unique<detail::FunctionEntry>();
    // The entry is kept (compiled texts point at it); only what it runs changes.
    slot->name = std::string(name);
    slot->function = std::move(function);
    // Clearing native makes the evaluator's call() take the Function path, so a subsystem can
    // replace a built-in by name. The argument bounds become 0 and -1 for every function
    // registered here.
    slot->native = nullptr;
    slot->minArgs = 0;
    slot->maxArgs = -1;
}

} // namespace vorlap::expr
