// The evaluator: walks a compiled Program against a work area's context.
//
// Values flow through references to the caller's slots, so a typical key (a few fields, a
// str() and a concatenation) allocates only what its texts need. Every node costs one step of
// a budget shared by the evaluations nested in one outer evaluation, and code blocks running
// inside each other are counted, so no text can run away with time or stack.
#include "platform/expr/program.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlap::expr::detail {

namespace {

// The evaluation running on this thread, innermost first.
struct Activation {
    // Each run() links one of these onto tlActive for as long as it runs. Nested runs share the
    // outermost run's steps counter, and depth counts code blocks run inside another run, checked
    // against kMaxCallDepth.
    Context* context = nullptr;
    long* steps = nullptr;
    int depth = 0;
    Activation* outer = nullptr;
    // Only the first error of a block is kept. It waits here until the function that called the
    // block returns, and then takeBlockError moves it into the evaluation state.
    Error blockError; // the first error of a code block called while this one ran
    bool blockFailed = false;
};
thread_local Activation* tlActive = nullptr;

// Serves only the '=' family of text comparisons; '==' compares the texts exactly as they are.
std::string_view trimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

// Days to move a date by: the whole part of a number, bounded so that no conversion overflows
// (a date moved out of the calendar becomes the empty date).
std::int64_t wholeDays(double n) {
    // NaN moves the date by no days. The clamp keeps the cast to int64 defined, and truncation
    // means 3.7 moves three days forward and -3.7 three days back.
    if (std::isnan(n)) return 0;
    return static_cast<std::int64_t>(std::clamp(n, -1e15, 1e15));
}

std::string mismatch(const char* op, const Value& a, const Value& b) {
    return std::string("type mismatch: ") + typeLetter(a.type()) + " " + op + " " +
           typeLetter(b.type());
}

const char* opText(Op op) {
    switch (op) {
    case Op::Add:
        return "+";
    case Op::Subtract:
        return "-";
    case Op::Multiply:
        return "*";
    case Op::Divide:
        return "/";
    case Op::Modulo:
        return "%";
    case Op::ExactEqual:
        return "==";
    case Op::Equal:
        return "=";
    case Op::NotEqual:
        return "!=";
    case Op::Less:
        return "<";
    case Op::LessEqual:
        return "<=";
    case Op::Greater:
        return ">";
    case Op::GreaterEqual:
        return ">=";
    case Op::Contains:
        return "$";
    }
    return "?";
}

// Turns a three-way result (negative, zero or positive) into the answer of a comparison operator.
// Arithmetic operators and $ give false here, as they are handled elsewhere.
bool ordered(Op op, int c) {
    switch (op) {
    case Op::ExactEqual:
    case Op::Equal:
        return c == 0;
    case Op::NotEqual:
        return c != 0;
    case Op::Less:
        return c < 0;
    case Op::LessEqual:
        return c <= 0;
    case Op::Greater:
        return c > 0;
    case Op::GreaterEqual:
        return c >= 0;
    default:
        return false;
    }
}

template <class T>
int threeWay(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool compare(const Node& n, const Value& l, const Value& r, Value& out, EvalState& s) {
    const Op op = n.op;
    // Nil is equal only to nil and unequal to anything else. Ordering, or $, with a nil on either
    // side is a type mismatch.
    if (l.isNil() || r.isNil()) {
        const bool same = l.isNil() && r.isNil();
        if (op == Op::ExactEqual || op == Op::Equal) {
            out = same;
            return true;
        }
        if (op == Op::NotEqual) {
            out = !same;
            return true;
        }
        return s.fail(mismatch(opText(op), l, r), n.position);
    }
    if (l.isTextOrMemo() && r.isTextOrMemo()) {
        const std::string& a = l.text();
        const std::string& b = r.text();
        if (op == Op::ExactEqual)
            out = a == b;
        else if (op == Op::Contains)
            out = !a.empty() && b.find(a) != std::string::npos;
        else // char_traits<char> compares as unsigned bytes
            out = ordered(op, trimRight(a).compare(trimRight(b)));
        return true;
    }
    if (op == Op::Contains) return s.fail(mismatch("$", l, r), n.position);
    if (l.isNumber() && r.isNumber()) {
        const double a = l.number(), b = r.number();
        // Any comparison with NaN is false except !=, which is true. The NaN test is needed
        // because threeWay answers 0 for NaN, which would make '=' true.
        if (op == Op::NotEqual)
            out = a != b;
        else
            out = ordered(op, threeWay(a, b)) && !std::isnan(a) && !std::isnan(b);
        return true;
    }
    if (l.isDate() && r.isDate()) {
        // Dates order by day number, and logicals put .F. before .T. Mixed types, such as a number
        // with a date, fall through to the mismatch.
        out = ordered(op, threeWay(l.date().dayNumber(), r.date().dayNumber()));
        return true;
    }
    if (l.isLogical() && r.isLogical()) {
        out = ordered(op, threeWay(l.logical() ? 1 : 0, r.logical() ? 1 : 0));
        return true;
    }
    return s.fail(mismatch(opText(op), l, r), n.position);
}

bool arithmetic(const Node& n, const Value& l, const Value& r, Value& out, EvalState& s) {
    switch (n.op) {
    case Op::Add:
        if (l.isNumber() && r.isNumber()) {
            out = l.number() + r.number();
            return true;
        }
        if (l.isTextOrMemo() && r.isTextOrMemo()) {
            const std::string& a = l.text();
            const std::string& b = r.text();
            // The combined length is checked before any allocation, so a concatenation longer than
            // kMaxResultLength fails instead of building the text.
            if (a.size() + b.size() > kMaxResultLength) return s.fail("text too long", n.position);
            std::string sum;
            sum.reserve(a.size() + b.size());
            sum.append(a).append(b);
            out = std::move(sum);
            return true;
        }
        // A number added to a date, on either side, moves it by whole days. Days can be subtracted
        // only from a date on the left. Two dates subtracted give the days between them: the 10th
        // minus the 3rd of a month gives 7.
        if (l.isDate() && r.isNumber()) {
            out = l.date().plusDays(wholeDays(r.number()));
            return true;
        }
        if (l.isNumber() && r.isDate()) {
            out = r.date().plusDays(wholeDays(l.number()));
            return true;
        }
        break;
    case Op::Subtract:
        if (l.isNumber() && r.isNumber()) {
            out = l.number() - r.number();
            return true;
        }
        if (l.isDate() && r.isNumber()) {
            out = l.date().plusDays(-wholeDays(r.number()));
            return true;
        }
        if (l.isDate() && r.isDate()) {
            out = static_cast<double>(l.date().dayNumber()) - r.date().dayNumber();
            return true;
        }
        break;
    case Op::Multiply:
        if (l.isNumber() && r.isNumber()) {
            out = l.number() * r.number();
            return true;
        }
        break;
    case Op::Divide:
    case Op::Modulo:
        if (l.isNumber() && r.isNumber()) {
            // A zero divisor fails rather than giving infinity or NaN. Modulo takes the sign of
            // the left operand, as fmod does, so -7 % 3 gives -1.
            if (r.number() == 0)
                return s.fail(n.op == Op::Divide ? "division by zero" : "modulo by zero",
                              n.position);
            out = n.op == Op::Divide ? l.number() / r.number() : std::fmod(l.number(), r.number());
            return true;
        }
        break;
    default:
        break;
    }
    return s.fail(mismatch(opText(n.op), l, r), n.position);
}

bool eval(int index, Value& out, EvalState& s);
const Value* evalRef(int index, Value& slot, EvalState& s);

// The value of a node: a literal where it stands in the program, anything else evaluated
// into `slot`. nullptr after an error.
const Value* evalRef(int index, Value& slot, EvalState& s) {
    // A literal is answered by pointer into the program, with no copy, but it still costs one
    // step, the same as a literal evaluated through eval.
    const Node& n = s.program->nodes[static_cast<std::size_t>(index)];
    if (n.kind != Kind::Literal) return eval(index, slot, s) ? &slot : nullptr;
    if (++*s.steps > kMaxSteps) {
        s.fail("evaluation takes too long");
        return nullptr;
    }
    return &n.literal;
}

bool evalLogical(int index, bool& out, const char* what, long position, EvalState& s) {
    Value slot;
    const Value* v = evalRef(index, slot, s);
    if (!v) return false;
    if (!v->isLogical())
        return s.fail(std::string(what) + " needs a logical value, not " + typeLetter(v->type()),
                      position);
    out = v->logical();
    return true;
}

// A block error without a position of its own takes the position of the call that ran the block.
// The flag is cleared so the error is reported once.
bool takeBlockError(EvalState& s, long position) {
    Activation* a = tlActive;
    if (!a || !a->blockFailed) return true;
    a->blockFailed = false;
    s.fail(a->blockError.message, a->blockError.position ? a->blockError.position : position);
    return false;
}

bool call(const Node& n, Value& out, EvalState& s) {
    const Program& p = *s.program;
    const int* args = p.lists.data() + n.first;
    FunctionEntry& f = *n.function;
    if (f.native) {
        // Up to four arguments live on the stack, and more move to vectors. Arguments are
        // evaluated left to right, and the first failure stops the call before the function runs.
        constexpr int kInline = 4;
        Value inlineSlots[kInline];
        const Value* inlineArgs[kInline];
        std::vector<Value> moreSlots;
        std::vector<const Value*> moreArgs;
        Value* slots = inlineSlots;
        const Value** values = inlineArgs;
        if (n.count > kInline) {
            moreSlots.resize(static_cast<std::size_t>(n.count));
            moreArgs.resize(static_cast<std::size_t>(n.count));
            slots = moreSlots.data();
            values = moreArgs.data();
        }
        for (int i = 0; i < n.count; ++i)
            if (!(values[i] = evalRef(args[i], slots[i], s))) return false;
        if (!f.native(values, n.count, out, s)) {
            // An argument error raised by a native function carries position 0, so here it is
            // given the position of the call in the source text.
            if (s.error.position == 0) s.error.position = n.position;
            return false;
        }
        return takeBlockError(s, n.position);
    }
    // Registered functions receive copies of their argument values in an Array, whereas native
    // ones read them in place.
    Array values(static_cast<std::size_t>(n.count));
    for (int i = 0; i < n.count; ++i)
        if (!eval(args[i], values[static_cast<std::size_t>(i)], s)) return false;
    const Function function = f.function; // a copy: the function may register names itself
    if (!function) return s.fail("function '" + f.name + "' is not available", n.position);
    Result<Value> r = function(values, s.context);
    if (!r) return s.fail(f.name + ": " + r.error().message, n.position);
    if (!takeBlockError(s, n.position)) return false;
    out = std::move(*r);
    return true;
}

bool eval(int index, Value& out, EvalState& s) {
    if (++*s.steps > kMaxSteps) return s.fail("evaluation takes too long");
    const Program& p = *s.program;
    const Node& n = p.nodes[static_cast<std::size_t>(index)];
    switch (n.kind) {
    case Kind::Literal:
        out = n.literal;
        return true;
    case Kind::Field: {
        // A position of 0 or less means the name was not found in the work area's layout, or that
        // no context supplied positions; the message tells the two apart.
        const int pos = s.positions ? s.positions[n.slot] : 0;
        if (pos <= 0) {
            const std::string& name = p.fieldNames[static_cast<std::size_t>(n.slot)];
            return s.fail(s.context ? "unknown name '" + name + "'"
                                    : "no work area for the name '" + name + "'",
                          n.position);
        }
        out = s.context->fieldGet(pos);
        return true;
    }
    case Kind::Param: {
        const Frame* f = s.frame.get();
        // The node's depth counts how many enclosing block frames to climb. A frame missing on the
        // way, or a slot past its values, fails instead of reading outside.
        for (int d = 0; d < n.depth && f; ++d)
            f = f->parent.get();
        if (!f || static_cast<std::size_t>(n.slot) >= f->values.size())
            return s.fail("parameter out of reach", n.position);
        out = f->values[static_cast<std::size_t>(n.slot)];
        return true;
    }
    case Kind::ArrayLit: {
        Array items(static_cast<std::size_t>(n.count));
        for (int i = 0; i < n.count; ++i)
            if (!eval(p.lists[static_cast<std::size_t>(n.first + i)],
                      items[static_cast<std::size_t>(i)], s))
                return false;
        out = std::move(items);
        return true;
    }
    case Kind::BlockLit: {
        // The block keeps the program, the body node, its parameter count and the frame around it.
        // It therefore stays callable after this evaluation ends and still reaches the enclosing
        // block's parameters.
        std::shared_ptr<const Program> program = *s.programHolder;
        const int body = n.a;
        const int count = n.slot;
        std::shared_ptr<const Frame> around = s.frame;
        out = Block([program, body, count, around](const Array& args) -> Value {
            auto frame = std::make_shared<Frame>();
            // Arguments past the parameter count are dropped and missing ones become nil: a block
            // with 3 parameters called with one value gets that value and two nils.
            frame->values.assign(args.begin(),
                                 args.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                    args.size(), static_cast<std::size_t>(count))));
            frame->values.resize(static_cast<std::size_t>(count));
            frame->parent = around;
            // The block runs against the context of the evaluation that calls it, or against the
            // current context when called from outside any evaluation.
            Context* context = tlActive ? tlActive->context : currentContext();
            Result<Value> r = run(program, body, std::move(frame), context);
            if (r) return std::move(*r);
            // Only the first failure is recorded, on the caller's activation, and the block
            // answers nil. The call that ran the block then fails through takeBlockError.
            if (tlActive && !tlActive->blockFailed) {
                tlActive->blockFailed = true;
                tlActive->blockError = r.error();
            }
            return Value();
        });
        return true;
    }
    case Kind::Sequence:
        // Every item writes into the same out, so the sequence answers the value of its last item.
        for (int i = 0; i < n.count; ++i)
            if (!eval(p.lists[static_cast<std::size_t>(n.first + i)], out, s)) return false;
        return true;
    case Kind::Not: {
        bool b;
        if (!evalLogical(n.a, b, ".NOT.", n.position, s)) return false;
        out = !b;
        return true;
    }
    case Kind::Negate:
    case Kind::UnaryPlus: {
        Value v;
        if (!eval(n.a, v, s)) return false;
        if (!v.isNumber())
            return s.fail(std::string("unary ") + (n.kind == Kind::Negate ? "-" : "+") +
                              " needs a number, not " + typeLetter(v.type()),
                          n.position);
        out = n.kind == Kind::Negate ? -v.number() : v.number();
        return true;
    }
    case Kind::Binary: {
        Value ls, rs;
        const Value* l = evalRef(n.a, ls, s);
        if (!l) return false;
        const Value* r = evalRef(n.b, rs, s);
        if (!r) return false;
        // Relies on the Op enumeration listing Add through Modulo before the comparison operators.
        if (n.op <= Op::Modulo) return arithmetic(n, *l, *r, out, s);
        return compare(n, *l, *r, out, s);
    }
    case Kind::And:
    case Kind::Or: {
        const bool isAnd = n.kind == Kind::And;
        bool b;
        if (!evalLogical(n.a, b, isAnd ? ".AND." : ".OR.", n.position, s)) return false;
        // Short-circuit: the right side is evaluated only when the left of .AND. is .T. or the
        // left of .OR. is .F. Its value is then the answer, and it too must be logical.
        if (b == isAnd && !evalLogical(n.b, b, isAnd ? ".AND." : ".OR.", n.position, s))
            return false;
        out = b;
        return true;
    }
    case Kind::Iif: {
        bool b;
        if (!evalLogical(n.a, b, "iif", n.position, s)) return false;
        // Only the chosen branch is evaluated, so an error in the other branch is never raised.
        return eval(b ? n.b : n.c, out, s);
    }
    case Kind::Call:
        return call(n, out, s);
    }
    return s.fail("internal error: unknown node", n.position);
}

} // namespace

Result<Value> run(const std::shared_ptr<const Program>& program, int node,
                  std::shared_ptr<const Frame> frame, Context* context) {
    Activation* outer = tlActive;
    // Nested runs come from blocks called inside an evaluation. Each is charged kBlockCallSteps of
    // the shared budget before it starts, so even a loop of cheap blocks reaches kMaxSteps.
    if (outer && outer->depth >= kMaxCallDepth) return Error{"code blocks nested too deeply", 0};
    long ownSteps = 0;
    if (outer && (*outer->steps += kBlockCallSteps) > kMaxSteps)
        return Error{"evaluation takes too long", 0};
    Activation active;
    active.context = context;
    // The outermost run counts into its local ownSteps, and every nested run adds to that same
    // variable through the pointer.
    active.steps = outer ? outer->steps : &ownSteps;
    active.depth = outer ? outer->depth + 1 : 0;
    active.outer = outer;
    tlActive = &active;
    // Puts the outer activation back on every return from here on, including failures during eval.
    struct Restore {
        Activation* outer;
        ~Restore() { tlActive = outer; }
    } restore{outer};

    EvalState s;
    s.program = program.get();
    s.programHolder = &program;
    s.context = context;
    s.steps = active.steps;
    s.frame = std::move(frame);
    if (context && !program->fieldNames.empty()) {
        const void* layout = context->layout();
        // Field positions are looked up again only when the context's layout differs from the
        // cached one. The cache is written only when no other run of this program is in progress
        // and the layout is known; otherwise positions go into this run's own vector, so a nested
        // run on another layout cannot move the positions under an outer run.
        if (!layout || layout != program->cachedLayout) {
            std::vector<int>& target =
                program->running == 0 && layout ? program->cachedPositions : s.ownPositions;
            target.resize(program->fieldNames.size());
            for (std::size_t i = 0; i < target.size(); ++i)
                target[i] = context->fieldPos(program->fieldNames[i]);
            if (&target == &program->cachedPositions) program->cachedLayout = layout;
        }
        // Suppose a block re-enters its program on a second work area. It finds running at 1 and
        // fills ownPositions, and since cachedLayout still names the first layout, the outer run
        // keeps using the cached vector.
        s.positions = program->cachedLayout == layout && layout ? program->cachedPositions.data()
                                                                : s.ownPositions.data();
    }
    struct Running {
        const Program* p;
        // Counts the runs of this program in progress, which the cache choice above reads; the
        // destructor undoes the count on every exit from eval.
        explicit Running(const Program* program) : p(program) { ++p->running; }
        ~Running() { --p->running; }
    } running(program.get());
    Value out;
    // The error in s, with the message and position set by the failing node, becomes the Result's
    // error.
    if (!eval(node, out, s)) return s.error;
    return out;
}

} // namespace vorlap::expr::detail
