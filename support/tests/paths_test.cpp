// Path texts, masks and command lines: pure text operations.
#include "support/files.h"
#include "support/nativeprocess.h"
#include "support/text1252.h"

#include <gtest/gtest.h>

using namespace vorlap;

namespace {
// Rows for one-argument functions leave b empty and ignore it.
struct Case {
    const char* a;
    const char* b;
    const char* want;
};
} // namespace

TEST(Paths, ConcatFoldsParentComponents) {
    // ".." removes the component before it; with nothing left to remove, the ".." stays, and a
    // name that only begins with two dots is kept. A bare drive letter comes out ending in a
    // forward slash, as "C:" plus "" gives "C:/".
    const Case cases[] = {
        {"", "X", "X"},
        {"/", "X", "/X"},
        {"/A", "X", "/A/X"},
        {"/A/B", "../C", "/A/C"},
        {"/A/B", "..", "/A"},
        {"/A", "..", "/"},
        {"/..", "", "/../"},
        {"A/B", "../../C", "A/../C"}, // nothing before the second one
        {"/A/B/", "X/../Y", "/A/B/Y"},
        {"/A/B", "..x", "/A/B/..x"}, // a name that begins with two dots is no parent
        {"C:\\A\\B", "..\\C", "C:\\A\\C"},
        {"C:", "", "C:/"},
        {"C:\\A", "..", "C:/"},
        {"C:\\", "X", "C:\\X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCONCATDIR(c.a, c.b), c.want) << c.a << " + " << c.b;
}

TEST(Paths, RemovingPartsOfAPath) {
    // The last component and its separator go; a drive letter or the root "/" stays, either slash
    // counts, and a name with neither a separator nor a drive comes back whole.
    const Case folder[] = {{"C:\\X.TXT", "", "C:"}, {"C:X.TXT", "", "C:"},
                           {"X.TXT", "", "X.TXT"},  {"/home/a/b.c", "", "/home/a"},
                           {"/b.c", "", "/"},       {"a/b\\c", "", "a/b"}};
    for (const Case& c : folder)
        EXPECT_EQ(CREMOVEARQ(c.a), c.want) << c.a;
    // Only a dot in the last component starts an extension, and only the last such dot counts.
    const Case ext[] = {{"C:\\A.B\\C", "", "C:\\A.B\\C"},
                        {"/a.b/c.txt", "", "/a.b/c"},
                        {"x.tar.gz", "", "x.tar"},
                        {"noext", "", "noext"}};
    for (const Case& c : ext)
        EXPECT_EQ(CREMOVEEXT(c.a), c.want) << c.a;
    // A path ending in a separator has an empty name.
    const Case name[] = {
        {"C:\\A\\B.C", "", "B.C"}, {"/a/b", "", "b"}, {"b", "", "b"}, {"/a/", "", ""}};
    for (const Case& c : name)
        EXPECT_EQ(CREMOVECAMINHO(c.a), c.want) << c.a;
}

TEST(Paths, MasksMatchWithoutRegardToCase) {
    struct M {
        const char* name;
        const char* mask;
        bool match;
    };
    // '*' matches any run and '?' exactly one character; accented letters also match across case,
    // and an empty mask matches nothing.
    const M cases[] = {
        {"CONFIG.DBF", "config.dbf", true},
        {"Config.dbf", "*.DBF", true},
        {"README", "*.*", true},
        {"Temp-001", "Temp-*", true},
        {"temp-001", "TEMP-???", true},
        {"temp-01", "TEMP-???", false},
        {"a.dbf", "*.dbt", false},
        {"AÇÃO.TXT", "ação.txt", true},
        {"abcabd", "*abd", true},
        {"x", "", false},
    };
    for (const M& c : cases)
        EXPECT_EQ(matchesMask(fromUtf8(c.name), fromUtf8(c.mask)), c.match)
            << c.name << " ~ " << c.mask;
}

TEST(Paths, AttributeLettersAsBits) {
    // Each of the five letters adds its own bit: all five give 31, "DA" gives 24, and any other
    // letter adds nothing.
    EXPECT_EQ(NATRIBRHSDA("RHSDA"), 31);
    EXPECT_EQ(NATRIBRHSDA("DA"), 24);
    EXPECT_EQ(NATRIBRHSDA(""), 0);
    EXPECT_EQ(NATRIBRHSDA("x"), 0);
}

TEST(CommandLine, SplitFollowsThePlatformRules) {
    struct C {
        const char* line;
        std::vector<std::string> args;
    };
    // Backslashes are plain unless they stand before a quote, where each pair gives one backslash
    // and an odd one makes the quote literal. A doubled quote inside quotes gives one quote, a
    // leading blank gives an empty first item, and shell signs stay plain text.
    const C cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"\"my prog\" \"a b\" c", {"my prog", "a b", "c"}},
        {" \"doc name.txt\"", {"", "doc name.txt"}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},
        {"p \\\"x\\\"", {"p", "\"x\""}},
        {"p a\\b\\ c", {"p", "a\\b\\", "c"}},
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
        {"p \"\"", {"p", ""}},
        {"p   a\t\tb  ", {"p", "a", "b"}},
        {"p $(rm -rf x);`y`", {"p", "$(rm", "-rf", "x);`y`"}},
    };
    for (const C& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLine, QuotedArgumentsComeBackUnchanged) {
    const std::vector<std::string> awkward = {"plain",
                                              "with blank",
                                              "",
                                              "\"quoted\"",
                                              "tail\\",
                                              "tail \\",
                                              "a\\\"b",
                                              "\\\\server\\x",
                                              "$HOME; rm -rf /",
                                              "tab\there",
                                              fromUtf8("Relatório Ação.txt")};
    // The quoted line must split back into exactly the same items, empty ones, trailing
    // backslashes and embedded quotes included.
    std::string line = quoteProgram("/usr/bin/my prog");
    for (const std::string& a : awkward) {
        line += ' ';
        line += quoteArgument(a);
    }
    std::vector<std::string> want = {"/usr/bin/my prog"};
    want.insert(want.end(), awkward.begin(), awkward.end());
    EXPECT_EQ(splitCommandLine(line), want);
}
