// What the engine writes, read by an independent xBase reader (Debian's XBase perl module).

#include "support/numtext.h"
#include "tablefixture.h"
#include "testsupport/platform/table/xbaseleitor.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

namespace vorlap::table::test {
namespace {

// Returns what follows the prefix on each line that starts with it, in order; rfind at position 0
// tests only the line's start, and lines without the prefix are dropped.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

// 1009 is prime and 7919 is not a multiple of it, so the 400 values of i give 400 different
// remainders; i=1 gives "N856", and i=5 also gets the extra byte.
std::string name(int i) {
    // Distinct names in no particular order, with a Windows-1252 letter now and then.
    std::string s = "N" + std::to_string((i * 7919) % 1009);
    if (i % 5 == 0) s += "\xe7";
    return s;
}

// The bool goes to createAndOpen and names each instance: false "shared", true "exclusive".
class IndependentReader : public TableTest, public ::testing::WithParamInterface<bool> {};

TEST_P(IndependentReader, ReadsTablesMemosAndIndexes) {
    // The command exits with 0 only when perl can load the module.
    ASSERT_EQ(std::system("perl -MXBase -e 1 2>/dev/null"), 0)
        << "the XBase perl module (Debian package libdbd-xbase-perl) is missing";
    WorkArea* a = createAndOpen("people",
                                {{"NAME", 'C', 10, 0},
                                 {"AGE", 'N', 6, 2},
                                 {"BORN", 'D', 8, 0},
                                 {"ACTIVE", 'L', 1, 0},
                                 {"NOTES", 'M', 10, 0}},
                                GetParam());
    ASSERT_TRUE(a->createIndex(file("people"), "NAME"));
    ASSERT_EQ(a->openIndex(file("people")), IndexStatus::Ok);
    constexpr int count = 400; // enough for a tree of several levels
    for (int i = 1; i <= count; ++i) {
        ASSERT_TRUE(a->appendBlank());
        ASSERT_TRUE(a->fieldPut("NAME", Value(name(i))));
        // AGE runs from -19.75 (i=1) to 80.00 (i=400), each within six characters with two
        // decimals.
        ASSERT_TRUE(a->fieldPut("AGE", Value(i / 4.0 - 20)));
        ASSERT_TRUE(
            a->fieldPut("BORN", Value(Date::fromYmd(1950 + i % 50, 1 + i % 12, 1 + i % 28))));
        ASSERT_TRUE(a->fieldPut("ACTIVE", Value(i % 3 == 0)));
        // Only every fourth record gets a memo, of 3*i letters plus two bytes; the rest keep none
        // and read back empty.
        if (i % 4 == 0) {
            const std::string notes(static_cast<std::size_t>(i) * 3,
                                    static_cast<char>('a' + i % 26));
            ASSERT_TRUE(a->fieldPut("NOTES", Value(notes + "\xe3o")));
        }
        a->unlockAll();
    }
    // Some names change after the fact, and one record is deleted.
    a->setOrder(0);
    // Records 10, 60, 110 and so on up to 360 get a "Z" before their name, so their keys move in
    // the index before the commit below.
    for (int i = 10; i <= count; i += 50) {
        a->goTo(i);
        ASSERT_TRUE(a->lockRecord());
        ASSERT_TRUE(a->fieldPut("NAME", Value("Z" + name(i))));
    }
    // Record 7 was never renamed, which is why its name is still name(7) when it is removed from
    // the index listing below.
    a->goTo(7);
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->deleteRecord());
    ASSERT_TRUE(a->commit());

    const std::string out =
        vorlap::test::saidaXBase(file("people.dbf"), file("people.ntx"), "NAME");
    const auto fields = linesStarting(out, "FIELDS|");
    ASSERT_EQ(fields.size(), 1u) << out.substr(0, 2000);
    EXPECT_EQ(fields[0], "NAME:C:10:0|AGE:N:6:2|BORN:D:8:0|ACTIVE:L:1:0|NOTES:M:10:0");

    const auto records = linesStarting(out, "REC|");
    // The reader lists deleted records too, so all 400 appear.
    ASSERT_EQ(records.size(), static_cast<std::size_t>(count));
    a->setOrder(0);
    int i = 0;
    // i counts from zero, so each pass checks record i+1.
    for (a->goTo(1); i < count; ++i, a->goTo(i + 1)) {
        std::string name = a->fieldGet(1).text();
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        std::ostringstream expected;
        // Each line is the deletion flag, the name without trailing spaces, the number as
        // numberText gives it, the date as DTOS, 1 or 0 for the logical, then the memo.
        expected << (i + 1 == 7 ? 1 : 0) << "|" << name << "|"
                 << numberText(a->fieldGet(2).number()) << "|" << DTOS(a->fieldGet(3).date()) << "|"
                 << (a->fieldGet(4).logical() ? 1 : 0) << "|";
        const std::string notes = a->fieldGet(5).text();
        expected << (notes.empty() ? "<undef>" : notes); // the reader has no value for no memo
        EXPECT_EQ(records[static_cast<std::size_t>(i)], expected.str()) << "record " << i + 1;
    }

    // The index order: every visible record once, in the engine's order.
    std::vector<std::string> engineOrder;
    a->setOrder(1);
    for (a->goTop(); !a->eof(); a->skip()) {
        std::string n = a->fieldGet(1).text();
        while (!n.empty() && n.back() == ' ')
            n.pop_back();
        engineOrder.push_back(n);
    }
    // The engine skips the deleted record 7, hence 399.
    EXPECT_EQ(engineOrder.size(), static_cast<std::size_t>(count - 1));
    auto indexOrder = linesStarting(out, "IDX|");
    // The reader does not hide deleted records.
    std::erase(indexOrder, name(7));
    EXPECT_EQ(indexOrder, engineOrder);
}

INSTANTIATE_TEST_SUITE_P(Modes, IndependentReader, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "exclusive" : "shared"; });

} // namespace
} // namespace vorlap::table::test
