#pragma once
// Inside the evaluator: the compiled form of a text (a flat tree of nodes), the function
// registry's entries and the evaluation state. Only the evaluator's own sources include this.

#include "platform/expr/expr.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vorlap::expr::detail {

// Hostile texts are refused at these bounds, with an error result.
inline constexpr std::size_t kMaxTextLength = 65536;      // characters of a text to compile
inline constexpr int kMaxNesting = 200;                   // parentheses, braces, unary operators
inline constexpr std::size_t kMaxNumberDigits = 400;      // characters of a number literal
inline constexpr std::size_t kMaxResultLength = 1u << 24; // bytes of a text made by evaluation
inline constexpr long kMaxSteps = 1'000'000;              // node evaluations of one evaluation
inline constexpr long kBlockCallSteps = 32; // what a code block call counts, its setup's cost
inline constexpr int kMaxCallDepth = 100;   // code blocks running inside each other

struct EvalState;

// A built-in: reads its arguments (literals of the text are passed where they stand, without a
// copy), writes the result to `out`, or answers false after setting the state's error.
using NativeFunction = bool (*)(const Value* const* args, int count, Value& out, EvalState& state);

struct FunctionEntry {
    std::string name;                // as registered, for messages
    Function function;               // registered functions
    NativeFunction native = nullptr; // built-ins, until a registration replaces them
    int minArgs = 0;
    int maxArgs = -1; // -1: any number
};

// The entry of a name (upper case), or nullptr. Entries live for the whole run.
FunctionEntry* findFunction(const std::string& upperName);

enum class Kind : unsigned char {
    Literal,   // literal
    Field,     // slot: index into Program::fieldNames
    Param,     // depth (frames out), slot (index in the frame)
    ArrayLit,  // list
    BlockLit,  // slot: parameter count; a: body
    Sequence,  // list: evaluated in order, the last one's value
    Not,       // a
    Negate,    // a
    UnaryPlus, // a
    Binary,    // op, a, b
    And,       // a, b
    Or,        // a, b
    Iif,       // a, b, c
    Call,      // function, list
};

enum class Op : unsigned char {
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    ExactEqual,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Contains,
};

struct Node {
    Kind kind = Kind::Literal;
    Op op = Op::Add;
    int a = -1, b = -1, c = -1;
    int first = 0, count = 0; // argument list: Program::lists[first .. first + count)
    int slot = 0;
    int depth = 0;
    long position = 0; // in the text, from 1
    Value literal;
    FunctionEntry* function = nullptr;
};

struct Program {
    std::string text;
    std::vector<Node> nodes;
    std::vector<int> lists;
    std::vector<std::string> fieldNames; // distinct field names met, in order
    int root = -1;

    // Field positions of the last layout evaluated. They are replaced only while no evaluation
    // of this program runs, so a running one may keep a plain pointer to them; a nested
    // evaluation on another layout works on positions of its own.
    mutable const void* cachedLayout = nullptr;
    mutable std::vector<int> cachedPositions;
    mutable int running = 0;
};

// Frame of code-block parameters; blocks keep the frames around them alive.
struct Frame {
    std::vector<Value> values;
    std::shared_ptr<const Frame> parent;
};

struct EvalState {
    const Program* program = nullptr;
    const std::shared_ptr<const Program>* programHolder = nullptr; // for the blocks it makes
    Context* context = nullptr;
    long* steps = nullptr;          // shared with the evaluations this one runs inside
    const int* positions = nullptr; // field positions by slot
    std::vector<int> ownPositions;  // when the program's cached ones cannot be used
    std::shared_ptr<const Frame> frame;
    Error error;
    bool failed = false;

    bool fail(std::string message, long position = 0) {
        if (!failed) {
            error.message = std::move(message);
            error.position = position;
            failed = true;
        }
        return false;
    }
};

Result<std::shared_ptr<const Program>> parse(std::string_view text);

// Runs a program's node with a frame of block parameters against a context.
Result<Value> run(const std::shared_ptr<const Program>& program, int node,
                  std::shared_ptr<const Frame> frame, Context* context);

} // namespace vorlap::expr::detail

namespace vorlap::expr {
class Expression {
public:
    explicit Expression(std::shared_ptr<const detail::Program> p) : program(std::move(p)) {}
    std::shared_ptr<const detail::Program> program;
};
} // namespace vorlap::expr
