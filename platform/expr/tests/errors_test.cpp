// Compile and run-time errors: results with positions, never exceptions or crashes, and
// hostile texts refused within bounds.
#include "platform/expr/expr.h"
#include "testsupport/platform/expr/testcontext.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vorlap::expr {
namespace {

// An expected error: the position, counted from 1, and a part the message must contain.
struct ErrorCase {
    const char* text;
    long position;       // where the error is reported, from 1
    const char* message; // part of the message
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.text;
}

// Each case named by its expression.
std::string byText(const ::testing::TestParamInfo<ErrorCase>& info) {
    // Names each test after its expression, as in builtins_test.
    return vorlap::test::caseName(info.param.text);
}

class CompileError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompileError, IsReportedWithItsPosition) {
    const ErrorCase& c = GetParam();
    // These texts must fail at compile, before any context exists.
    const auto r = compile(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().position, c.position) << c.text << ": " << r.error().message;
    // The message is matched with find, so it may hold more than the expected part.
    EXPECT_NE(r.error().message.find(c.message), std::string::npos)
        << c.text << ": " << r.error().message;
}

// Each position is where scanning stopped. An empty text reports 1 and "   " reports 4, one past
// the spaces. "1 +" reports 4, the end of the text. An unterminated text is reported at its
// opening quote. Arity errors point at the function name and are caught here at compile time,
// while unknown field names are caught only on evaluation (see kRunErrors). "AREA_1->CAMPO"
// reports 8: the '-' is read as subtraction, and the '>' at 8 cannot start a value.
const ErrorCase kCompileErrors[] = {
    {"", 1, "expected a value"},
    {"   ", 4, "expected a value"},
    {"1 +", 4, "expected a value"},
    {"'abc", 1, "unterminated text"},
    {"\"abc'", 1, "unterminated text"},
    {"(1 + 2", 7, "expected ')'"},
    {"1 + 2)", 6, "unexpected ')'"},
    {"{1, 2", 6, "expected ',' or '}'"},
    {"{|a b| a}", 5, "expected ',' or '|'"},
    {"{|a, a| a}", 6, "repeated"},
    {"{|1| 1}", 3, "expected a parameter name"},
    {"{|a| a", 7, "expected '}'"},
    {"str(1", 6, "expected ',' or ')'"},
    {"naoExiste(1)", 1, "unknown function 'naoExiste'"},
    {"str()", 1, "str takes 1 to 3 arguments"},
    {"str(1,2,3,4)", 1, "str takes 1 to 3 arguments"},
    {"left('a')", 1, "left takes 2 arguments"},
    {"recno(1)", 1, "recno takes 0 arguments"},
    {"iif(.T., 1)", 1, "iif takes 3 arguments"},
    {"1 .xor. 2", 3, "unexpected character '.'"},
    {"a := 1", 3, "unexpected character ':'"},
    {"AREA_1->CAMPO", 8, "expected a value, found '>'"},
    {"oBase:oTabela", 6, "unexpected character ':'"},
    {"&macro", 1, "unexpected character '&'"},
    {"1 2", 3, "unexpected number"},
    {"'a' 'b'", 5, "unexpected text"},
    {"x\x01", 2, "unexpected character 1"},
    {"[texto]", 1, "unexpected character '['"},
};
INSTANTIATE_TEST_SUITE_P(All, CompileError, ::testing::ValuesIn(kCompileErrors), byText);

class RunError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RunError, IsAnErrorResult) {
    // NUMCAND is a number and CODCRIT a text, so the last case can mix them in one sum.
    test::RecordContext record({{"NUMCAND", 12}, {"CODCRIT", std::string("8.5")}});
    const ErrorCase& c = GetParam();
    // Every text here compiles; the failure must come from evaluation. The second * in evaluate's
    // argument reaches the Expression behind the compiled pointer.
    const auto compiled = compile(c.text);
    ASSERT_TRUE(compiled) << c.text << ": " << compiled.error().message;
    const Result<Value> r = evaluate(**compiled, &record);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().position, c.position) << c.text << ": " << r.error().message;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos)
        << c.text << ": " << r.error().message;
}

// Operator errors point at the operator. In "1 + 'a'" that is 3, and the message lists the left
// type letter before the right. Unary errors and function argument errors point at the first
// character of the expression or of the function name. Unknown names are reported in upper case.
// In the ascan case the error comes from inside the block, at its '+' in column 24. The scan stops
// at that first element rather than skipping it. In the last case, column 27 is the second '+',
// where the text meets NUMCAND.
const ErrorCase kRunErrors[] = {
    {"1 + 'a'", 3, "type mismatch: N + C"},
    {"'a' - 'b'", 5, "type mismatch: C - C"},
    {"'a' * 2", 5, "type mismatch"},
    {"1 / 0", 3, "division by zero"},
    {"5 % 0", 3, "modulo by zero"},
    {"1 < 'a'", 3, "type mismatch: N < C"},
    {"1 == 'a'", 3, "type mismatch: N == C"},
    {"NIL < 1", 5, "type mismatch"},
    {"{1} == {1}", 5, "type mismatch: A == A"},
    {"1 $ 'a'", 3, "type mismatch: N $ C"},
    {"-'a'", 1, "unary - needs a number"},
    {"!1", 1, ".NOT. needs a logical value"},
    {"1 .AND. .T.", 3, ".AND. needs a logical value"},
    {".F. .OR. 'x'", 5, ".OR. needs a logical value"},
    {"iif(1, 2, 3)", 1, "iif needs a logical value"},
    {"NAOEXISTE", 1, "unknown name 'NAOEXISTE'"},
    {"1 + naoexiste", 5, "unknown name 'NAOEXISTE'"},
    {"str('a')", 1, "str: argument 1 must be a number, not C"},
    {"str(1, 'a')", 1, "str: argument 2 must be a number"},
    {"str(1, 100000000)", 1, "too large"},
    {"left(1, 1)", 1, "left: argument 1 must be a text"},
    {"substr('a', 'b')", 1, "substr: argument 2 must be a number"},
    {"upper(1)", 1, "upper: argument 1 must be a text"},
    {"dtos('20240101')", 1, "dtos: argument 1 must be a date"},
    {"ctod(1)", 1, "ctod: argument 1 must be a text"},
    {"chr('a')", 1, "chr: argument 1 must be a number"},
    {"val(1)", 1, "val: argument 1 must be a text"},
    {"len(1)", 1, "len: argument 1 must be a text or an array"},
    {"ascan(1, 1)", 1, "ascan: argument 1 must be an array"},
    {"ascan({'a', 1}, {|x| x + 1 > 0})", 24, "type mismatch: C + N"},
    {"trim(NIL)", 1, "trim: argument 1 must be a text"},
    {"str(NUMCAND, 4) + CODCRIT + NUMCAND", 27, "type mismatch: C + N"},
};
INSTANTIATE_TEST_SUITE_P(All, RunError, ::testing::ValuesIn(kRunErrors), byText);

// Each opener repeated 10000 times goes far past kMaxNesting (200). The refusal must come as a
// nesting error, not as a crash or as the end-of-text error the unclosed text would give.
TEST(Hostile, DeepNestingIsRefused) {
    // The openers cover each construct that nests: parentheses, arrays, unary minus, .NOT., blocks
    // and function calls.
    for (const char* open : {"(", "{", "-", "!", "{||", "str("}) {
        std::string text;
        for (int i = 0; i < 10000; ++i)
            text += open;
        const auto r = compile(text);
        ASSERT_FALSE(r) << open;
        EXPECT_NE(r.error().message.find("nesting too deep"), std::string::npos)
            << open << ": " << r.error().message;
    }
    // Nesting within the bound compiles and evaluates.
    std::string text(60, '(');
    text += "1";
    text += std::string(60, ')');
    EXPECT_EQ(*evaluateText(text), Value(1));
}

// Texts built by appending (a literal prepended to a temporary trips a false -Wrestrict of
// GCC 12 at -O3).
std::string joined(std::initializer_list<std::string_view> parts) {
    // Each part is appended to one string.
    std::string s;
    for (std::string_view p : parts)
        s.append(p);
    return s;
}

TEST(Hostile, HugeLiteralsAndTextsAreRefused) {
    // 70000 characters is over kMaxTextLength (65536), so it is refused before the number is read.
    EXPECT_FALSE(compile(std::string(70000, '1')));
    // 401 digits is one over kMaxNumberDigits.
    EXPECT_FALSE(compile(std::string(401, '1')));
    // "0." and 398 ones make exactly 400 characters, which is accepted. The bound counts the "0."
    // as well as the digits.
    EXPECT_TRUE(compile(joined({"0.", std::string(398, '1')})));
    // A text literal of 70002 characters is over the text length bound.
    EXPECT_FALSE(compile(joined({"'", std::string(70000, 'x'), "'"})));
    // 302 characters, within the digit bound; about 1e300 is below the largest double, about
    // 1.8e308.
    const auto longText = compile(joined({std::string(300, '9'), ".5"})); // fits a double
    ASSERT_TRUE(longText);
    // 400 characters fit the digit bound, but the value 1e399 overflows a double and is refused
    // for that.
    EXPECT_FALSE(compile(joined({"1", std::string(399, '0')}))); // beyond a double
}

// Twelve nested scans of ten elements. kMaxSteps is 1,000,000 node evaluations, shared by nested
// evaluations through EvalState::steps. Each block call also counts kBlockCallSteps (32), so the
// run stops after at most 31,250 block calls.
TEST(Hostile, RunawayWorkIsStopped) {
    // Nested scans over arrays: 10^12 comparisons if left alone.
    std::string text = "ascan({1,2,3,4,5,6,7,8,9,10}, {|a| ";
    std::string close = "})";
    // The outer scan plus these 11 make twelve levels.
    for (int i = 0; i < 11; ++i) {
        text += "ascan({1,2,3,4,5,6,7,8,9,10}, {|b" + std::to_string(i) + "| ";
        // Each level adds one "})" so the closing braces and parentheses balance.
        close = "})" + close;
    }
    // The innermost body is .F., so no scan finds a match and each one visits all ten elements.
    text += ".F." + close;
    const auto r = evaluateText(text);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("too long"), std::string::npos) << r.error().message;
}

// The registered function calls the block with the block itself, and the block calls the function
// again. The recursion passes through host code, so only the block call depth (kMaxCallDepth, 100)
// can end it.
TEST(Hostile, RecursionThroughRegisteredFunctionsIsBounded) {
    // A registered function that calls back a block that calls it again.
    registerFunction("tstRecursa", [](const Array& args, Context*) -> Result<Value> {
        const Value& block = args.at(0);
        // Passing the block as its own argument gives the inner block something to call next.
        return block.call({block});
    });
    const auto r = evaluateText("tstRecursa({|b| tstRecursa(b)})");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("nested too deeply"), std::string::npos) << r.error().message;
}

// A width of 20000000 bytes is over kMaxResultLength, which is 1 << 24 = 16,777,216.
TEST(Hostile, TextGrowthIsBounded) {
    const auto r = evaluateText("str(1, 20000000)");
    EXPECT_FALSE(r);
}

} // namespace
} // namespace vorlap::expr
