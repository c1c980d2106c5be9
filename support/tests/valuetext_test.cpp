/*
 * Checks the text form of Value. CSTRCOMPILAVEL writes a value as an expression: NIL, .T. or .F.,
 * ctod() dates, quoted strings with chr() for awkward bytes, and braces for arrays. UVALOREXP
 * reads such text back. UPARSEEXP and CPARSEDELIM read piece by piece from a 1-based position that
 * they advance. Reading is lenient, so odd input gives a defined value rather than an error.
 */
#include "support/text1252.h"
#include "support/valuetext.h"

#include <gtest/gtest.h>

using namespace vorlap;

namespace {
// Wraps an Array in a Value so that nested lists can be written inline in the cases.
Value arr(Array a) {
    return Value(std::move(a));
}
} // namespace

TEST(ValueText, WritesEachType) {
    EXPECT_EQ(CSTRCOMPILAVEL(Value()), "NIL");
    EXPECT_EQ(CSTRCOMPILAVEL(10), "10");
    EXPECT_EQ(CSTRCOMPILAVEL(2.5), "2.5");
    EXPECT_EQ(CSTRCOMPILAVEL(-3), "-3");
    EXPECT_EQ(CSTRCOMPILAVEL(true), ".T.");
    EXPECT_EQ(CSTRCOMPILAVEL(false), ".F.");
    EXPECT_EQ(CSTRCOMPILAVEL(Date::fromYmd(1999, 12, 31)), "ctod('31/12/99')");
    EXPECT_EQ(CSTRCOMPILAVEL(""), "\"\"");
    // The double quote and the carriage return leave the literal and are joined back in as chr()
    // terms with +.
    EXPECT_EQ(CSTRCOMPILAVEL(std::string("a\"b\r")), "\"a\"+chr(34)+\"b\"+chr(13)");
    EXPECT_EQ(CSTRCOMPILAVEL("ção"_w), "\"ção\""_w);
    EXPECT_EQ(CSTRCOMPILAVEL(arr({})), "{}");
    EXPECT_EQ(CSTRCOMPILAVEL(arr({1, arr({"x", Value()})})), "{1,{\"x\",NIL}}");
    // Memo and code block values have no written form and come out as NIL.
    EXPECT_EQ(CSTRCOMPILAVEL(Value::memo("m")), "NIL");
    EXPECT_EQ(CSTRCOMPILAVEL(Value(Block([](const Array&) { return Value(1); }))), "NIL");
}

TEST(ValueText, ReadsTheExamplesOfTheFormat) {
    struct Case {
        const char* text;
        Value expected;
    };
    // Two-digit years 80 to 99 read as 19xx and 79 or less as 20xx; an impossible date or a
    // non-text argument gives an empty Date. In lists an empty first slot is dropped, while an
    // empty slot after a comma is NIL, so {,} holds one NIL and {,1} only 1.
    const Case cases[] = {
        {"", Value()},
        {"abc", Value()},
        {"NIL", Value()},
        {"nil", Value()},
        {".t.", Value(true)},
        {" .F.", Value(false)},
        {"\"\"", Value("")},
        {"'single'", Value("single")},
        {"\"a\"+chr(34)+ 'b' + CHR(13)", Value("a\"b\r")},
        {"chr(65)", Value("A")},
        {"\"unclosed", Value("unclosed")},
        {"\"a\" x", Value("a")},
        {"ctod('31/12/99')", Value(Date::fromYmd(1999, 12, 31))},
        {"CTOD(\"01/01/80\")", Value(Date::fromYmd(1980, 1, 1))},
        {"ctod('15/06/79')", Value(Date::fromYmd(2079, 6, 15))},
        {"ctod(5)", Value(Date())},
        {"ctod('31/02/99')", Value(Date())},
        {"-.5", Value(-0.5)},
        {"--2", Value(2)},
        {"+", Value(0)},
        {"12.5.3", Value(12.5)},
        {"{1,2}", arr({1, 2})},
        {"{1,}", arr({1, Value()})},
        {"{,}", arr({Value()})},
        {"{}", arr({})},
        {"{,1}", arr({1})},
        {"{1,{2,'x'},.F.,NIL}", arr({1, arr({2, "x"}), false, Value()})},
        {"{1,2", arr({1, 2})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UVALOREXP(c.text), c.expected) << "text: " << c.text;
}

TEST(ValueText, RoundTripsWhatItWritesFaithfully) {
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    // Covers every byte, an embedded NUL, both ends of the two-digit-year date range, an empty
    // Date and very large and very small numbers; each must read back equal.
    const Value values[] = {
        Value(),
        true,
        false,
        "",
        allBytes,
        std::string("quote\" 'single' CR\r\nLF\0NUL ção", 28),
        Date::fromYmd(1980, 1, 1),
        Date::fromYmd(2079, 12, 31),
        Date(),
        0,
        -17,
        123456789012.0,
        0.1,
        -2.75,
        1e-7,
        1e300,
        arr({}),
        arr({Value(), 1, arr({arr({"deep", Value()}), Date::fromYmd(2024, 2, 29)}), Value()}),
    };
    for (const Value& v : values) {
        const std::string text = CSTRCOMPILAVEL(v);
        EXPECT_EQ(UVALOREXP(text), v) << "value text: " << text;
    }
    // kinds written as NIL come back as NIL
    EXPECT_TRUE(UVALOREXP(CSTRCOMPILAVEL(Value::memo("m"))).isNil());
}

TEST(ValueText, HostileTextsGiveDefinedResults) {
    // Even 100000 open braces give an array, and 10000 unclosed ctod( give an empty Date.
    EXPECT_EQ(UVALOREXP(std::string(100000, '{')).type(), ValueType::Array);
    EXPECT_EQ(UVALOREXP(std::string(100000, '}')), Value());
    std::string ctods;
    for (int i = 0; i < 10000; ++i)
        ctods += "ctod(";
    EXPECT_EQ(UVALOREXP(ctods), Value(Date()));
    // Too many digits clamp to the largest double, and a fraction too small to hold gives 0.
    EXPECT_EQ(UVALOREXP(std::string(5000, '9')).number(), std::numeric_limits<double>::max());
    EXPECT_EQ(UVALOREXP("0." + std::string(5000, '0') + "1"), Value(0));
    EXPECT_EQ(UVALOREXP(std::string("'a\0b'", 5)), Value(std::string("a\0b", 3)));
    // chr() wraps its code into one byte: 321 - 256 and -191 + 256 are both 65.
    EXPECT_EQ(UVALOREXP("chr(321)"), Value("A"));
    EXPECT_EQ(UVALOREXP("chr(-191)"), Value("A"));
    // A chr( with no number gives byte 0, and a trailing + adds nothing to the string.
    EXPECT_EQ(UVALOREXP("chr("), Value(std::string(1, '\0')));
    EXPECT_EQ(UVALOREXP("\"a\"+"), Value("a"));
}

TEST(ValueText, ParsePositionAndDelimiters) {
    std::size_t pos = 1;
    const std::string text = "1 'two' .T.";
    EXPECT_EQ(UPARSEEXP(text, pos), Value(1));
    // After reading 1, the position points at the blank that follows it; after the last value it
    // is one past the end.
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(UPARSEEXP(text, pos), Value("two"));
    EXPECT_EQ(UPARSEEXP(text, pos), Value(true));
    EXPECT_EQ(pos, text.size() + 1);

    pos = 1;
    EXPECT_EQ(CPARSEDELIM("ab;cd", pos, ';'), "ab");
    // CPARSEDELIM leaves the position just after the delimiter, which is 4 for ab;.
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(CPARSEDELIM("ab;cd", pos, ';'), "cd");
    EXPECT_EQ(pos, 7u); // two past the end
    EXPECT_EQ(CPARSEDELIM("ab;cd", pos, ';'), "");
}
