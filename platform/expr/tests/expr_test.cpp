// Operators, names, literals, code blocks, the registry and the compiled form's reuse.
#include "platform/expr/expr.h"
#include "support/valuetext.h"
#include "testsupport/platform/expr/testcontext.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorlap::expr {
namespace {

using test::RecordContext;

// The order of fields matters to the layout tests. NUMCAND comes first, and record.set(1, i)
// further down changes it. The 42 comes back as recno().
RecordContext sampleRecord() {
    return RecordContext({{"NUMCAND", 12},
                          {"NUMEX", 345},
                          {"CODCRIT", std::string("8.5-2  ")},
                          {"CODREX", std::string("007")},
                          {"INDREQ", 3},
                          {"PARECER", 2},
                          {"SITDEP", 1},
                          {"CVV", true},
                          {"DTCONT", Date::fromYmd(2024, 5, 17)},
                          {"TEXTO", Value::memo("linha")},
                          {"VAZIO", std::string("   ")}},
                         42);
}

struct Case {
    const char* text;
    Value expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.text;
}

// Each case named by its expression.
std::string byText(const ::testing::TestParamInfo<Case>& info) {
    return vorlap::test::caseName(info.param.text);
}

class Evaluates : public ::testing::TestWithParam<Case> {};

// Each case gets a new record, so a case cannot see another's changes.
TEST_P(Evaluates, ToTheExpectedValue) {
    RecordContext record = sampleRecord();
    const Case& c = GetParam();
    const Result<Value> r = evaluateText(c.text, &record);
    ASSERT_TRUE(r) << c.text << ": " << r.error().message << " at " << r.error().position;
    EXPECT_EQ(*r, c.expected) << c.text << " gave " << CSTRCOMPILAVEL(*r) << " ("
                              << typeLetter(r->type()) << ")";
}

// Expressions of the index-key kind. Text fields keep their trailing spaces, so "8.5-2  " reaches
// the result whole.
const Case kKeys[] = {
    {"str(NUMCAND, 4) + CODCRIT", "  128.5-2  "},
    {"str(NUMEX, 5) + CODREX", "  345007"},
    {"str(NUMCAND, 4) + str(NUMEX, 5) + CODREX", "  12  345007"},
    {"str(NUMEX, 5) + CODCRIT + str(INDREQ, 2)", "  3458.5-2   3"},
    {"iif(PARECER == 2, '0', '1')", "0"},
    {"iif(CVV,'1','0')", "1"},
    {"ascan({0,1},SITDEP) > 0", true},
    {"at('8.5', CODCRIT) == 1", true},
    {"at('8.6', CODCRIT) == 1", false},
    {"left(CODCRIT,3)", "8.5"},
    {"substr(CODCRIT,4)", "-2  "},
    {"dtos(DTCONT)", "20240517"},
    {"str(recno(),10)", "        42"},
    {"upper('a\xE7\xE3o')", "A\xC7\xC3O"},
};
INSTANTIATE_TEST_SUITE_P(Keys, Evaluates, ::testing::ValuesIn(kKeys), byText);

// Some rules show only in the values. "1." is 1. An empty element, as in "{1,,2}", "{,}" or
// "{1,}", is NIL. A parenthesised list gives its last value, 3.
const Case kLiterals[] = {
    {"10", 10},
    {"2.5", 2.5},
    {".5", 0.5},
    {"1.", 1},
    {"-3", -3},
    {"- - 3", 3},
    {"+4", 4},
    {"'single'", "single"},
    {"\"double\"", "double"},
    {"\"a'b\"", "a'b"},
    {"'\x80\xFF\x01'", "\x80\xFF\x01"},
    {".T.", true},
    {".f.", false},
    {"nil", Value()},
    {"NIL", Value()},
    {"{}", Array{}},
    {"{1, 'a', .T.}", Array{1, "a", true}},
    {"{1,,2}", Array{1, Value(), 2}},
    {"{,}", Array{Value(), Value()}},
    {"{1,}", Array{1, Value()}},
    {"{{1},{}}", Array{Array{1}, Array{}}},
    {"(1, 2, 3)", 3},
};

// Some rules show only in the numbers. "-7 % 3" is -1, taking the sign of the left side. ==
// compares texts exactly, while = ignores trailing spaces on either side but not a shorter text:
// 'ab' = 'abc' is false. Date + number adds whole days, so 1.9 adds one. An offset off the
// calendar gives the empty date. An empty text is not contained in anything. With .AND. and .OR. a
// decided left side skips the right, so NAOEXISTE is never looked up and 1/0 never divided.
const Case kOperators[] = {
    {"1 + 2 * 3", 7},
    {"(1 + 2) * 3", 9},
    {"7 - 2 - 1", 4},
    {"8 / 2 / 2", 2},
    {"7 % 3", 1},
    {"-7 % 3", -1},
    {"2 * -3", -6},
    {"-NUMCAND", -12},
    {"+NUMCAND", 12},
    {"'ab' + 'cd'", "abcd"},
    {"'ab' + TEXTO", "ablinha"},
    {"DTCONT + 15", Value(Date::fromYmd(2024, 6, 1))},
    {"15 + DTCONT", Value(Date::fromYmd(2024, 6, 1))},
    {"DTCONT - 17", Value(Date::fromYmd(2024, 4, 30))},
    {"DTCONT - ctod('01/05/24')", 16},
    {"DTCONT + 1000000000 * 1000000000 * 1000000000", Value(Date())}, // out of the calendar
    {"DTCONT - 1000000000 * 1000000000 * 1000000000", Value(Date())},
    {"DTCONT + 0 / 1 * 1.5", Value(Date::fromYmd(2024, 5, 17))},
    {"DTCONT + 1.9", Value(Date::fromYmd(2024, 5, 18))}, // whole days
    {"ctod('') + 1", Value(Date())},
    {"str(1, -1000000000 * 1000000000 * 1000000000)", ""},
    {"'abc' == 'abc'", true},
    {"'abc ' == 'abc'", false},
    {"'abc ' = 'abc'", true},
    {"'abc' = 'abc  '", true},
    {"'ab' = 'abc'", false},
    {"'abc' != 'abd'", true},
    {"'abc' <> 'abc '", false},
    {"'abc' # 'abd'", true},
    {"'abc' < 'abd'", true},
    {"'ab' < 'abc'", true},
    {"'abc ' <= 'abc'", true},
    {"'\xE1' > 'z'", true}, // bytes compare unsigned
    {"'b' >= 'a'", true},
    {"'Z' < 'a'", true},
    {"1 < 2", true},
    {"2 <= 2", true},
    {"3 > 2", true},
    {"2 >= 3", false},
    {"1 == 1.0", true},
    {"1 = 2", false},
    {"1 != 2", true},
    {"DTCONT > ctod('01/01/24')", true},
    {"DTCONT == ctod('17/05/24')", true},
    {".F. < .T.", true},
    {".T. == .T.", true},
    {"NIL == NIL", true},
    {"NIL = 1", false},
    {"NIL != 'a'", true},
    {"'5-2' $ CODCRIT", true},
    {"'x' $ CODCRIT", false},
    {"'' $ 'abc'", false},
    {".NOT. .T.", false},
    {"!.F.", true},
    {"!!.T.", true},
    {".T. .AND. .F.", false},
    {".T. .and. .T.", true},
    {".F. .OR. .T.", true},
    {".F. .or. .F.", false},
    {".T. .OR. .F. .AND. .F.", true}, // .AND. binds tighter
    {"!.T. .OR. .T.", true},          // .NOT. binds tighter than .OR.
    {"1 + 1 == 2 .AND. 'a' $ 'bab'", true},
    {"NUMCAND=12.and.NUMEX=345", true},
    {".F. .AND. NAOEXISTE", false}, // short-circuit: the right side is not evaluated
    {".T. .OR. 1/0 == 1", true},
    {"iif(.F., 1/0, 'ok')", "ok"},
    {"ctod('') == ctod('  /  /  ')", true},
};

// Names match in any case, and a memo field keeps its memo type.
const Case kNames[] = {
    {"numcand", 12},  {"NumCand + 1", 13},  {"CVV", true},   {"TEXTO", Value::memo("linha")},
    {"VAZIO", "   "}, {"deleted()", false}, {"recno()", 42},
};

// The prefixes keep the three tables' test names apart within the one suite.
INSTANTIATE_TEST_SUITE_P(Literals, Evaluates, ::testing::ValuesIn(kLiterals), byText);
INSTANTIATE_TEST_SUITE_P(Operators, Evaluates, ::testing::ValuesIn(kOperators), byText);
INSTANTIATE_TEST_SUITE_P(Names, Evaluates, ::testing::ValuesIn(kNames), byText);

// --- code blocks ------------------------------------------------------------------------

TEST(Blocks, AreValuesCalledWithTheirParameters) {
    // A block literal evaluates to the block, not to its body.
    const Result<Value> r = evaluateText("{|c| left(c,1) == '8'}");
    ASSERT_TRUE(r) << r.error().message;
    ASSERT_TRUE(r->isBlock());
    EXPECT_EQ(r->call({"8.5"}), Value(true));
    EXPECT_EQ(r->call({"7.1"}), Value(false));
    // Call gives a value, not a Result, so the error inside the block comes back as NIL.
    EXPECT_EQ(r->call({}), Value()); // a missing parameter is NIL: left(NIL, 1) is an error
}

TEST(Blocks, TakeSeveralParametersAndListsOfExpressions) {
    // The block's parameters match in any case, so B and b are one parameter. a * 10 is computed
    // and dropped, and the last expression gives 1 + 2 = 3.
    const Result<Value> r = evaluateText("{|a, B| a * 10, a + b}");
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->call({1, 2}), Value(3));
    const Result<Value> none = evaluateText("{|| 'x'}");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->call({}), Value("x"));
}

TEST(Blocks, SeeTheParametersOfTheBlocksAroundThem) {
    // The inner block holds the outer block's frame through Frame::parent, so a is still 10 after
    // the outer call returns.
    const Result<Value> outer = evaluateText("{|a| {|b| a + b}}");
    ASSERT_TRUE(outer);
    const Value inner = outer->call({10});
    ASSERT_TRUE(inner.isBlock());
    EXPECT_EQ(inner.call({5}), Value(15));
    // A parameter hides a field of the same name.
    RecordContext record = sampleRecord();
    // The parameter NUMCAND wins over the field NUMCAND, so 12 is found at index 2.
    EXPECT_EQ(*evaluateText("ascan({3, 12}, {|NUMCAND| NUMCAND == 12})", &record), Value(2));
    EXPECT_EQ(*evaluateText("ascan({3, 12}, {|x| x == NUMCAND})", &record), Value(2));
    // ascan passes the element's index as the second argument, so i == 3 first holds at the third
    // element.
    EXPECT_EQ(*evaluateText("ascan({'a','b','c'}, {|e, i| i == 3})", &record), Value(3));
}

// The block was made on second, yet its first call reads "8" from first. Fields are read from
// whatever context the provider returns at call time.
TEST(Blocks, ReadFieldsOfTheContextCurrentWhenCalled) {
    RecordContext first({{"CODCRIT", std::string("8.1")}});
    RecordContext second({{"CODCRIT", std::string("9.1")}});
    RecordContext* current = &first;
    // The provider is global and captures locals, so it is cleared before the test ends.
    setCurrentContextProvider([&] { return static_cast<Context*>(current); });
    const Result<Value> block = evaluateText("{|n| left(CODCRIT, n)}", &second);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->call({1}), Value("8"));
    current = &second;
    EXPECT_EQ(block->call({1}), Value("9"));
    setCurrentContextProvider(nullptr);
    EXPECT_EQ(block->call({1}), Value()); // no work area: the error gives NIL
}

// --- the registry ----------------------------------------------------------------------

TEST(Registry, CallsRegisteredFunctionsByNameInAnyCase) {
    std::vector<Value> seen;
    Context* seenContext = nullptr;
    // Keeps the arguments and context of the last call for the checks below.
    registerFunction("tstDobra", [&](const Array& args, Context* c) -> Result<Value> {
        seen = args;
        seenContext = c;
        return Value(args.at(0).number() * 2);
    });
    RecordContext record = sampleRecord();
    // Both spellings reach one function: 12 * 2 + 1 * 2 = 26. seen ends with the last call's
    // arguments, {1}, and the extra 'x' is passed through unchecked.
    const Result<Value> r = evaluateText("TSTDOBRA(NUMCAND, 'x') + tstdobra(1)", &record);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(*r, Value(26));
    EXPECT_EQ(seen, (std::vector<Value>{1}));
    EXPECT_EQ(seenContext, &record);
}

// A compiled node keeps a pointer to the registry entry (Node::function). Registering again under
// any case changes the function in that entry, so a text compiled earlier calls the new one.
TEST(Registry, ReregisteringReplacesTheFunctionEvenInCompiledTexts) {
    registerFunction("tstVersao", [](const Array&, Context*) -> Result<Value> { return Value(1); });
    const auto compiled = compile("tstVersao()");
    ASSERT_TRUE(compiled);
    EXPECT_EQ(*evaluate(**compiled), Value(1));
    registerFunction("TSTVERSAO", [](const Array&, Context*) -> Result<Value> { return Value(2); });
    EXPECT_EQ(*evaluate(**compiled), Value(2));
}

TEST(Registry, ErrorsOfFunctionsAreErrorResults) {
    registerFunction("tstFalha",
                     [](const Array&, Context*) -> Result<Value> { return Error{"sem bloco"}; });
    const Result<Value> r = evaluateText("'a' + tstFalha(7)");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("sem bloco"), std::string::npos);
    // The error takes the call's position: tstFalha starts at column 7 of "'a' + tstFalha(7)".
    EXPECT_EQ(r.error().position, 7);
}

TEST(Registry, AnUnknownNameIsACompileError) {
    const auto r = compile("str(1) + tstNaoRegistrada(1)");
    ASSERT_FALSE(r);
    // Column 10 is where tstNaoRegistrada starts.
    EXPECT_EQ(r.error().position, 10);
    EXPECT_NE(r.error().message.find("tstNaoRegistrada"), std::string::npos);
}

TEST(Registry, FunctionsSeeTheAreaBeingEvaluated) {
    // A program function reading "the current record" through the context it is given, as a
    // registered block does while an index is built.
    registerFunction("tstRegistro", [](const Array&, Context* c) -> Result<Value> {
        if (!c) return Error{"no area"};
        return Value(static_cast<double>(c->recNo()));
    });
    // Two contexts with no fields and record numbers 5 and 9.
    RecordContext a({}, 5), b({}, 9);
    const auto compiled = compile("tstRegistro()");
    ASSERT_TRUE(compiled);
    // The same compiled text returns each context's own record number, so the function is given
    // the context of each evaluation.
    EXPECT_EQ(*evaluate(**compiled, &a), Value(5));
    EXPECT_EQ(*evaluate(**compiled, &b), Value(9));
}

// --- compiled form ---------------------------------------------------------------------

TEST(Compiled, IsCachedByText) {
    const auto a = compile("str(NUMEX, 5) + CODREX");
    const auto b = compile("str(NUMEX, 5) + CODREX");
    ASSERT_TRUE(a && b);
    // Equal texts give the same shared program, not two equal ones.
    EXPECT_EQ(a->get(), b->get());
}

// Field positions are found on the first evaluation for a layout and kept in
// Program::cachedPositions. NUMCAND appears twice but takes one slot, so five evaluations make
// only 2 lookups. With i = 3, for example, the result is "   3" + "8.5-2  " + "3".
TEST(Compiled, ResolvesFieldNamesOncePerLayout) {
    const auto key = compile("str(NUMCAND, 4) + CODCRIT + str(NUMCAND, 1)");
    ASSERT_TRUE(key);
    RecordContext record = sampleRecord();
    for (int i = 0; i < 5; ++i) {
        record.set(1, i);
        EXPECT_EQ(*evaluate(**key, &record),
                  Value("   " + std::to_string(i) + "8.5-2  " + std::to_string(i)));
    }
    EXPECT_EQ(record.lookups, 2); // NUMCAND and CODCRIT, once each

    // Another layout with the fields elsewhere.
    RecordContext other({{"CODCRIT", std::string("1.1")}, {"X", 0}, {"NUMCAND", 7}});
    // The new layout resolves again: "   7" + "1.1" + "7". The evaluation after it returns to
    // record, where NUMCAND is still 4 from the loop.
    EXPECT_EQ(*evaluate(**key, &other), Value("   71.17"));
    EXPECT_EQ(*evaluate(**key, &record), Value("   48.5-2  4"));
}

TEST(Compiled, KeepsItsPositionsWhenANestedEvaluationUsesAnotherLayout) {
    // While a key is evaluated on one area, a program function evaluates the same compiled
    // text on an area of another layout; the outer evaluation must still read its own fields.
    static bool inside = false;
    // Static, so the lambda below can reach them without captures.
    static ExpressionPtr key;
    static RecordContext other({{"X", 99}, {"Y", 98}, {"NUMCAND", 7}}, 3);
    registerFunction("tstAninha", [](const Array&, Context*) -> Result<Value> {
        if (inside) return Value(0);
        inside = true;
        // This inner run starts while the outer one is running (Program::running), so the cached
        // positions cannot be replaced. It reads its fields through positions of its own.
        Result<Value> inner = evaluate(*key, &other);
        inside = false;
        return inner;
    });
    auto compiled = compile("tstAninha() * 1000 + NUMCAND");
    ASSERT_TRUE(compiled);
    key = *compiled;
    RecordContext record = sampleRecord();
    // The inner run on other finds inside already set, so it gives 0 * 1000 + 7 = 7; the outer run
    // gives 7 * 1000 + 12. On other alone, the outer run gives 7 * 1000 + 7 = 7007.
    EXPECT_EQ(*evaluate(*key, &record), Value(7012)); // inner 7, outer 12
    EXPECT_EQ(*evaluate(*key, &other), Value(7007));
    EXPECT_EQ(*evaluate(*key, &record), Value(7012));
    // Releases the static's hold on the program.
    key.reset();
}

TEST(Compiled, ContextsWithoutLayoutAreResolvedEveryTime) {
    const auto key = compile("NUMCAND + 1");
    ASSERT_TRUE(key);
    struct NoLayout : RecordContext {
        using RecordContext::RecordContext;
        // A null layout cannot be cached against, so each evaluation looks NUMCAND up again, which
        // makes lookups 2.
        const void* layout() const override { return nullptr; }
    } plain({{"NUMCAND", 1}});
    EXPECT_EQ(*evaluate(**key, &plain), Value(2));
    EXPECT_EQ(*evaluate(**key, &plain), Value(2));
    EXPECT_EQ(plain.lookups, 2);
}

TEST(Compiled, UsesTheCurrentContextWhenGivenNone) {
    RecordContext record = sampleRecord();
    setCurrentContextProvider([&] { return static_cast<Context*>(&record); });
    EXPECT_EQ(currentContext(), &record);
    // With no context given, evaluation uses the one the provider returns.
    EXPECT_EQ(*evaluateText("str(NUMCAND, 4)"), Value("  12"));
    EXPECT_EQ(*evaluateText("recno()"), Value(42));
    setCurrentContextProvider(nullptr);
    EXPECT_EQ(currentContext(), nullptr);
    // With no provider, recno() gives 0 but a field name is an error.
    EXPECT_EQ(*evaluateText("recno()"), Value(0));
    EXPECT_FALSE(evaluateText("NUMCAND"));
}

// --- value texts -------------------------------------------------------------------------

TEST(ValueTexts, EvaluateToTheValueTheyWereWrittenFrom) {
    // Every byte value 0 to 255 in one text.
    const std::string allBytes = [] {
        std::string s;
        for (int b = 0; b < 256; ++b)
            s += static_cast<char>(b);
        return s;
    }();
    // One or more values of each type, with edge numbers, both quote marks, control bytes, an
    // embedded NUL, the empty date and nested arrays.
    const std::vector<Value> values = {
        Value(),
        true,
        false,
        0,
        10,
        -3,
        2.5,
        -0.001,
        1234567.125,
        1e-7,
        1e300,
        "",
        "texto",
        "a\"b\r",
        "'aspas' e \"aspas\"",
        "\r\n\0x",
        std::string("\0", 1),
        allBytes,
        Date::fromYmd(1999, 12, 31),
        Date::fromYmd(2079, 1, 1),
        Date(),
        Array{},
        Array{1, Array{2, "x"}, false, Value()},
        Array{Array{Array{}}, Date::fromYmd(1980, 1, 1), "\"", -2.5},
    };
    for (const Value& v : values) {
        // The written text must evaluate back to v and agree with UVALOREXP reading the same text.
        const std::string text = CSTRCOMPILAVEL(v);
        const Result<Value> r = evaluateText(text);
        ASSERT_TRUE(r) << text << ": " << r.error().message << " at " << r.error().position;
        EXPECT_EQ(*r, v) << text;
        EXPECT_EQ(*r, UVALOREXP(text)) << text;
    }
}

TEST(ValueTexts, CanBeEmbeddedInAFilter) {
    RecordContext record = sampleRecord();
    const std::string filter = "ascan(" + CSTRCOMPILAVEL(Array{0, 1}) + ",SITDEP) > 0";
    // The array is written with no spaces, so the filter text is predictable.
    EXPECT_EQ(filter, "ascan({0,1},SITDEP) > 0");
    EXPECT_EQ(*evaluateText(filter, &record), Value(true));
}

} // namespace
} // namespace vorlap::expr
