// The built-in functions, each against the cases that decide its behaviour.
#include "platform/expr/expr.h"
#include "support/numtext.h"
#include "support/valuetext.h"
#include "testsupport/platform/expr/testcontext.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

namespace vorlap::expr {
namespace {

// One table row: the expression and the value it must give. Failures print the result through
// CSTRCOMPILAVEL and add its type letter.
struct Case {
    const char* text;
    Value expected;
};

// gtest prints a parameter through PrintTo in its failure output. Printing only the text keeps
// that output to the expression.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.text;
}

class Builtin : public ::testing::TestWithParam<Case> {};

TEST_P(Builtin, GivesTheExpectedValue) {
    // The context's fields cover each kind of input the cases read. D is a leap day, which dtos
    // must keep. M is a memo with two trailing spaces, so len(M) is 6, trim(M) drops them and
    // upper(M) keeps them. The 17 and true come back as recno() and deleted().
    test::RecordContext record({{"D", Date::fromYmd(2024, 2, 29)},
                                {"M", Value::memo("memo  ")},
                                {"CODCRIT", std::string("8.5-2  ")}},
                               17, true);
    const Case& c = GetParam();
    // Compiles and evaluates in one call, with the record as context so field names such as D
    // resolve.
    const Result<Value> r = evaluateText(c.text, &record);
    // ASSERT ends this case on an error result, before *r is read below.
    ASSERT_TRUE(r) << c.text << ": " << r.error().message;
    EXPECT_EQ(*r, c.expected) << c.text << " gave " << CSTRCOMPILAVEL(*r) << " ("
                              << typeLetter(r->type()) << ")";
}

// Cases are grouped by function, and each group's comment states the rule its cases pin down. Some
// rules are only in the numbers. str(-0.001, 5, 2) gives " 0.00" with no minus sign. An omitted
// argument, as in str(7,,1), acts like NIL and keeps the default width. In substr a start of 0
// acts as 1 and a negative start counts from the end, clamped at the first character. chr(256 +
// 66) wraps to "B". ascan skips elements of another type instead of failing. Invalid dates give
// the empty date.
const Case kCases[] = {
    // str: width 10 by default, right-aligned, halves away from zero, asterisks when too wide
    {"str(12)", "        12"},
    {"str(12, 4)", "  12"},
    {"str(-12, 4)", " -12"},
    {"str(2.5, 2)", " 3"},
    {"str(-2.5, 3)", " -3"},
    {"str(2.675, 6, 2)", "  2.68"},
    {"str(12.34, 5, 1)", " 12.3"},
    {"str(12345, 4)", "****"},
    {"str(1, 0)", ""},
    {"str(7, NIL, 1)", "       7.0"},
    {"str(7,,1)", "       7.0"},
    {"str(0.001, 5, 2)", " 0.00"},
    {"str(-0.001, 5, 2)", " 0.00"},
    // upper: the folding of the text utilities, accented letters included
    {"upper('abc xyz')", "ABC XYZ"},
    {"upper('\xE7\xE3\xE9\xFC')", "\xC7\xC3\xC9\xDC"},
    {"upper(M)", "MEMO  "},
    // left, right, substr
    {"left('abcdef', 3)", "abc"},
    {"left('abc', 10)", "abc"},
    {"left('abc', 0)", ""},
    {"left('abc', -2)", ""},
    {"right('abcdef', 2)", "ef"},
    {"right('abc', 5)", "abc"},
    {"right('abc', -1)", ""},
    {"substr('abcdef', 2, 3)", "bcd"},
    {"substr('abcdef', 4)", "def"},
    {"substr('abcdef', 0, 2)", "ab"},
    {"substr('abcdef', -2)", "ef"},
    {"substr('abcdef', -10, 2)", "ab"},
    {"substr('abcdef', 7)", ""},
    {"substr('abcdef', 2, 0)", ""},
    {"substr('abcdef', 2, -1)", ""},
    {"substr('abcdef', 5, 10)", "ef"},
    {"substr(CODCRIT, 4)", "-2  "},
    // at, ascan
    {"at('cd', 'abcdcd')", 3},
    {"at('x', 'abc')", 0},
    {"at('', 'abc')", 0},
    {"ascan({0,1}, 1)", 2},
    {"ascan({0,1}, 2)", 0},
    {"ascan({}, 1)", 0},
    {"ascan({'a ', 'b'}, 'a')", 1},
    {"ascan({1, '1', .T.}, .T.)", 3},
    {"ascan({1, 2, 1, 2}, 2, 3)", 4},
    {"ascan({1, 2, 1, 2}, 2, 1, 1)", 0},
    {"ascan({1, 2, 3}, {|x| x > 1})", 2},
    {"ascan({1, 2, 3}, {|x| x > 5})", 0},
    // dates
    {"dtos(D)", "20240229"},
    {"dtos(ctod(''))", "        "},
    {"ctod('31/12/99')", Value(Date::fromYmd(1999, 12, 31))},
    {"ctod('01/01/80')", Value(Date::fromYmd(1980, 1, 1))},
    {"ctod('31/02/99')", Value(Date())},
    {"ctod('lixo')", Value(Date())},
    // chr
    {"chr(65)", "A"},
    {"chr(0)", std::string(1, '\0')},
    {"chr(255)", "\xFF"},
    {"chr(256 + 66)", "B"},
    // record functions
    {"recno()", 17},
    {"deleted()", true},
    // empty
    {"empty(NIL)", true},
    {"empty(0)", true},
    {"empty(0.5)", false},
    {"empty('')", true},
    {"empty(' \t\r\n')", true},
    {"empty(' x')", false},
    {"empty(.F.)", true},
    {"empty(.T.)", false},
    {"empty(ctod(''))", true},
    {"empty(D)", false},
    {"empty({})", true},
    {"empty({NIL})", false},
    {"empty(M)", false},
    {"empty({|| 1})", false},
    // trim, rtrim
    {"trim('  ab  ')", "  ab"},
    {"rtrim('ab')", "ab"},
    {"trim('   ')", ""},
    {"trim(M)", "memo"},
    // val
    {"val('12.5')", 12.5},
    {"val('  -3abc')", -3},
    {"val('abc')", 0},
    {"val(str(12.5, 6, 1))", 12.5},
    // len
    {"len('abc')", 3},
    {"len('')", 0},
    {"len(M)", 6},
    {"len({1, {2, 3}})", 2},
    // iif
    {"iif(.T., 'a', 'b')", "a"},
    {"iif(.F., 'a', 'b')", "b"},
    {"iif(1 > 2, 1, iif(2 > 1, 2, 3))", 2},
    // case of names
    {"STR(1, 1) + Str(2, 1) + sTr(3, 1)", "123"},
    {"IIF(.t., 1, 2)", 1},
};
// The name generator turns each expression into the test's name, so a failure names the expression
// that caused it.
INSTANTIATE_TEST_SUITE_P(All, Builtin, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return vorlap::test::caseName(info.param.text);
                         });

// Compares str with the support library's STR on 13 numbers, each with widths 0, 3, 6, 9 and 12
// and decimals 0 to 3. That is 260 three-argument checks plus 13 with the defaults.
TEST(Builtin, StrAgreesWithTheSupportLibrary) {
    // The list has halves of both signs and 1.005 and 2.675, whose nearest doubles lie just below
    // the half. It also has -0.049, which rounds to zero, and values too wide for the small
    // widths.
    const double numbers[] = {0,     1,         -1,     0.5,  -0.5,           1.005, 2.675,
                              99.95, 12345.678, -0.049, 1e10, 123456789012.0, 0.125};
    for (double n : numbers) {
        for (int w = 0; w <= 12; w += 3) {
            for (int d = 0; d <= 3; ++d) {
                // The number enters as the field N rather than as a literal, so the parser's
                // reading of number text takes no part.
                test::RecordContext record({{"N", n}});
                // For example, w = 6 and d = 2 give "str(N, 6, 2)".
                const std::string text =
                    "str(N, " + std::to_string(w) + ", " + std::to_string(d) + ")";
                const Result<Value> r = evaluateText(text, &record);
                ASSERT_TRUE(r);
                // Only the text is compared; STR gives a plain string.
                EXPECT_EQ(r->text(), STR(n, w, d)) << text << " with " << n;
            }
        }
        test::RecordContext record({{"N", n}});
        // The one-argument form, against STR's own default width.
        EXPECT_EQ(evaluateText("str(N)", &record)->text(), STR(n)) << n;
    }
}

} // namespace
} // namespace vorlap::expr
