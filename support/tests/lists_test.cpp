/*
 * Tests the text-list, array and colour helpers with worked inputs and the exact results expected.
 * Lists are texts split at a separator, patterns are lists whose items may be quoted, and arrays
 * are Value sequences indexed from 1, where 0 means not found and an index past the end gives nil.
 */
#include "support/colour.h"
#include "support/lists.h"
#include "support/text1252.h"

#include <gtest/gtest.h>

using namespace vorlap;

TEST(Lists, MemoLinesAndSimpleNumbers) {
    // A CR LF pair becomes the separator, ';' unless another is given, and byte 0x8D becomes a
    // blank; a lone CR or LF is kept, as the next cases show.
    EXPECT_EQ(MEMOTRAN("a\r\nb\x8D\nc"), "a;b \nc");
    EXPECT_EQ(MEMOTRAN("a\r\nb", " / "), "a / b");
    EXPECT_EQ(MEMOTRAN("a\rb\n"), "a\rb\n");
    EXPECT_EQ(CSTRSIMPLES(3), "3");
    EXPECT_EQ(CSTRSIMPLES(2.5), "2.5");
    EXPECT_EQ(CSTRSIMPLES(-0.125), "-0.125");
}

TEST(Lists, TakingAndTidyingItems) {
    std::string list = "a b";
    EXPECT_EQ(CPROXDALISTA(list), "a");
    EXPECT_EQ(list, "b");
    list = "abc";
    EXPECT_EQ(CPROXDALISTA(list), "abc");
    EXPECT_EQ(list, "");
    list = "1.1;2.3";
    // A width pads the item taken with blanks to that many characters: "1.1" becomes "1.1  ".
    EXPECT_EQ(CPROXDALISTA(list, ';', 5), "1.1  ");
    EXPECT_EQ(list, "2.3");
    // Blanks around each item go, and items left empty are dropped with their separators.
    EXPECT_EQ(CAJEITALISTA(" a ,, b,  ,c ", ','), "a,b,c");
    EXPECT_EQ(CAJEITALISTA("", ','), "");
}

TEST(Lists, Patterns) {
    // Commas split, double or single quotes keep commas and blanks inside an item, empty items are
    // dropped, and an unclosed quote runs to the end.
    EXPECT_EQ(ACPADROES("a, \"b,c\", d"), (std::vector<std::string>{"a", "b,c", "d"}));
    EXPECT_EQ(ACPADROES("  'x y' ,,z  "), (std::vector<std::string>{"x y", "z"}));
    EXPECT_EQ(ACPADROES("\"open, end"), (std::vector<std::string>{"open, end"}));
    EXPECT_TRUE(ACPADROES("  ").empty());
    const std::vector<std::string> p = {"ab", "cd"};
    // No patterns select anything; with the flag true every pattern must occur in the text, with
    // false any one is enough.
    EXPECT_TRUE(LSELPORPADROES("xx", {}, true));
    EXPECT_TRUE(LSELPORPADROES("abcd", p, true));
    EXPECT_FALSE(LSELPORPADROES("abxx", p, true));
    EXPECT_TRUE(LSELPORPADROES("abxx", p, false));
    EXPECT_FALSE(LSELPORPADROES("ABCD", p, false)); // case-sensitive
}

TEST(Lists, PageRanges) {
    // A range written backwards, 5-3, still holds the pages between.
    EXPECT_TRUE(LSELPAGINA(4, "1, 5-3"));
    EXPECT_TRUE(LSELPAGINA(2, "3-"));
    EXPECT_TRUE(LSELPAGINA(1, "1,3-5"));
    EXPECT_FALSE(LSELPAGINA(2, "1,3-5"));
    EXPECT_FALSE(LSELPAGINA(6, "1,3-5"));
}

TEST(Lists, HashAndDescendingKeys) {
    EXPECT_EQ(NHASH32BITS("abc"), 543384161u);
    EXPECT_EQ(NHASH32BITS(""), 0u);
    // A text made of one four-byte group twice gives 0.
    EXPECT_EQ(NHASH32BITS("abcdabcd"), 0u);
    EXPECT_EQ(NHASH32BITS("\xFF\xFF\xFF\xFF"), 4294967295u); // negative group shown unsigned
    const std::string a = CDESCENDENTE("AB"), b = CDESCENDENTE("AC");
    // Each byte becomes 255 minus itself: 'A' (65) gives 190, 0xBE, so a later letter gives a
    // lower byte and keys sort in reverse.
    EXPECT_EQ(a, "\xBE\xBD");
    EXPECT_GT(static_cast<unsigned char>(a[1]), static_cast<unsigned char>(b[1]));
}

TEST(Arrays, DeepComparison) {
    EXPECT_FALSE(LDIFERENTES(Value(), Value()));
    // A memo and a string with the same text are equal, but a trailing blank, or a number against
    // its text, differs.
    EXPECT_FALSE(LDIFERENTES(Value::memo("x"), Value("x")));
    EXPECT_TRUE(LDIFERENTES(Value("x"), Value("x ")));
    EXPECT_TRUE(LDIFERENTES(Value(1), Value("1")));
    EXPECT_FALSE(
        LDIFERENTES(Value(Array{1, Array{"a"}}), Value(Array{1, Array{Value::memo("a")}})));
    EXPECT_TRUE(LDIFERENTES(Value(Array{1, 2}), Value(Array{1})));
}

TEST(Arrays, EditingAndSearching) {
    Array a = {1, 2};
    // Only values not yet present are added, each once: 2 is skipped and 3 added a single time.
    ADICOPCOES(a, {2, 3, 3});
    EXPECT_EQ(a, (Array{1, 2, 3}));
    // Inserting at position 2 puts "x" before the old second item; a position past the end
    // appends.
    INSNAPOS(a, "x", 2);
    EXPECT_EQ(a, (Array{1, "x", 2, 3}));
    INSNAPOS(a, "end", 99);
    EXPECT_EQ(a.back(), Value("end"));
    EXPECT_EQ(AUVETOR(3, Value(Array{0})), (Array{Array{0}, Array{0}, Array{0}}));
    // A negative count gives an empty array.
    EXPECT_TRUE(AUVETOR(-1, 5).empty());
    EXPECT_EQ(NPOSVALOR(a, 2), 3u);
    EXPECT_EQ(NPOSVALOR(a, 9), 0u);
    const Array rows = {Array{"A", 10}, Array{"B", 20}};
    // Column 1 of the rows is searched for the key and column 2 of the matching row is given, or
    // the default -1 when no row matches.
    EXPECT_EQ(UBUSCAVALID("B", rows, 1, 2, -1), Value(20));
    EXPECT_EQ(UBUSCAVALID("C", rows, 1, 2, -1), Value(-1));

    // value semantics: a copy does not see later changes
    Value shared(Array{1});
    Value copy = shared;
    shared.array().push_back(2);
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(shared.at(2), Value(2));
    EXPECT_TRUE(shared.at(3).isNil());
}

TEST(Colours, NumbersAndTriples) {
    // Red is the low byte, green is multiplied by 256 and blue by 65536.
    EXPECT_EQ(NRGB(1, 2, 3), 1 + 512 + 196608);
    EXPECT_EQ(ANRGB(NRGB(10, 20, 30)), (Rgb{10, 20, 30}));
    // Halfway from 0 to 255 gives 127 and to 11 gives 5: fractions are dropped.
    EXPECT_EQ(NRGBTRANS({0, 0, 0}, {255, 100, 11}, 0.5), NRGB(127, 50, 5));
    EXPECT_EQ(ANRGBCONTRASTE({200, 200, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(ANRGBCONTRASTE({128, 128, 128}), (Rgb{255, 255, 255}));
}
