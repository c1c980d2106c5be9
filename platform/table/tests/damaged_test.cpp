// Damaged and foreign files: a clear failure, nothing changed, never a crash.

#include "tablefixture.h"

#include <gtest/gtest.h>

namespace vorlap::table::test {
namespace {

using vorlap::test::readFileBytes;
using vorlap::test::writeFileBytes;

class DamagedTest : public TableTest {
protected:
    // A table of three records with a memo and an index, closed again; its bytes.
    std::string good() {
        WorkArea* a = createAndOpen("t", {{"A", 'C', 3, 0}, {"M", 'M', 10, 0}});
        for (const char* s : {"one", "two", "six"}) {
            EXPECT_TRUE(a->appendBlank());
            EXPECT_TRUE(a->fieldPut(1, Value(s)));
            EXPECT_TRUE(a->fieldPut(2, Value(std::string(700, s[0]))));
        }
        EXPECT_TRUE(a->createIndex(file("t"), "A"));
        closeAllAreas();
        selectArea(1);
        return readFileBytes(dir_ / "t.dbf");
    }
};

TEST_F(DamagedTest, RefusesToOpenABrokenTable) {
    const std::string bytes = good();
    auto patched = [&](std::size_t at, std::string with) {
        std::string copy = bytes;
        copy.replace(at, with.size(), with);
        return copy;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"truncated header", bytes.substr(0, 40)},
        {"descriptors cut short", bytes.substr(0, 70)},
        {"foreign version", patched(0, "\x30")},
        {"header length past the file", patched(8, std::string("\xff\xff", 2))},
        {"no terminator", patched(96, "\x01")},
        {"unknown field type", patched(32 + 11, "X")},
        {"record length too short", patched(10, std::string("\x02\x00", 2))},
        {"text file", "hello, this is no table at all, really not, no no no no no no no"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFileBytes(dir_ / "t.dbf", c.bytes));
        EXPECT_FALSE(useTable(file("t"))) << c.what;
        EXPECT_TRUE(netErr()) << c.what;
        EXPECT_FALSE(lastOpenError().empty()) << c.what;
        EXPECT_FALSE(readStructure(file("t"))) << c.what;
        EXPECT_EQ(readFileBytes(dir_ / "t.dbf"), c.bytes) << c.what;
    }
}

// A header whose count was written before its last records reached the disk whole (a power
// cut during an append): the table opens with the records it holds whole, a user that has it
// alone (or alone for the moment) writes the count it holds, and the user is told.
TEST_F(DamagedTest, OpensATableWhoseHeaderCountsRecordsItDoesNotHold) {
    const std::string bytes = good();
    const std::size_t header = 32 + 2 * 32 + 1;
    const std::size_t length = 14;
    const struct {
        const char* what;
        std::string bytes;
        long whole;
        bool exclusive;
    } cases[] = {
        {"count beyond the file", std::string(bytes).replace(4, 1, "\x09"), 3, false},
        {"last record cut short", bytes.substr(0, bytes.size() - 10), 2, false},
        {"last record cut short, alone", bytes.substr(0, bytes.size() - 10), 2, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> told;
        auto previous =
            setIndexProblemReporter([&](const std::string& m, IndexReport) { told.push_back(m); });
        ASSERT_TRUE(writeFileBytes(dir_ / "t.dbf", c.bytes));
        ASSERT_TRUE(useTable(file("t"), "", c.exclusive)) << c.what << ": " << lastOpenError();
        WorkArea* a = currentArea();
        EXPECT_EQ(a->recCount(), c.whole) << c.what;
        long seen = 0;
        for (a->goTop(); !a->eof(); a->skip())
            ++seen;
        EXPECT_EQ(seen, c.whole) << c.what;
        EXPECT_EQ(told.size(), 1u) << c.what;
        closeAllAreas();
        selectArea(1);
        setIndexProblemReporter(std::move(previous));
        // Mended: the header counts what the file holds, ended as a table file ends.
        const std::string now = readFileBytes(dir_ / "t.dbf");
        EXPECT_EQ(static_cast<unsigned char>(now[4]), c.whole) << c.what;
        EXPECT_EQ(now.size(), header + static_cast<std::size_t>(c.whole) * length + 1) << c.what;
        EXPECT_EQ(now.back(), '\x1a') << c.what;
        std::uint32_t count = 0;
        ASSERT_TRUE(readStructure(file("t"), &count)) << c.what;
        EXPECT_EQ(count, static_cast<std::uint32_t>(c.whole)) << c.what;
    }
}

TEST_F(DamagedTest, FailsToReadAMemoThatIsNotThere) {
    good();
    const std::string memo = readFileBytes(dir_ / "t.dbt");
    // Cut in the middle of the last memo: its end marker is gone.
    ASSERT_TRUE(writeFileBytes(dir_ / "t.dbt", memo.substr(0, memo.size() - 600)));
    ASSERT_TRUE(useTable(file("t")));
    WorkArea* a = currentArea();
    EXPECT_EQ(a->fieldGet(2).text(), std::string(700, 'o'));
    a->goTo(3);
    auto cut = a->read(2);
    EXPECT_FALSE(cut);
    EXPECT_TRUE(a->fieldGet(2).isNil());
    EXPECT_FALSE(a->lastError().empty());
    // A pointer past the end of the memo file, and one that is no number.
    ASSERT_TRUE(a->lockRecord(1));
    a->goTo(1);
    closeAllAreas();
    std::string table = readFileBytes(dir_ / "t.dbf");
    const std::size_t memoField = 32 + 2 * 32 + 1 + 1 + 3;
    table.replace(memoField, 10, "      9999");
    table.replace(memoField + 14, 10, "  12x     ");
    ASSERT_TRUE(writeFileBytes(dir_ / "t.dbf", table));
    selectArea(1);
    ASSERT_TRUE(useTable(file("t")));
    a = currentArea();
    EXPECT_FALSE(a->read(2));
    a->goTo(2);
    EXPECT_FALSE(a->read(2));
    // Writing over a broken pointer does not destroy anything: the text goes to new blocks.
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->fieldPut(2, Value("fresh")));
    EXPECT_EQ(a->fieldGet(2).text(), "fresh");
}

TEST_F(DamagedTest, ReportsADamagedIndexPageOnTheWay) {
    good();
    std::string index = readFileBytes(dir_ / "t.ntx");
    ASSERT_EQ(index.size(), 2048u);
    // The first item of the root page points at a child page far beyond the file.
    const std::size_t firstItem = 1024 + (static_cast<unsigned char>(index[1026]) |
                                          static_cast<unsigned char>(index[1027]) << 8);
    index.replace(firstItem, 4, std::string("\x00\x00\x10\x00", 4));
    ASSERT_TRUE(writeFileBytes(dir_ / "t.ntx", index));
    ASSERT_TRUE(useTable(file("t")));
    WorkArea* a = currentArea();
    ASSERT_EQ(a->openIndex(file("t")), IndexStatus::Ok);
    EXPECT_FALSE(a->goTop());
    EXPECT_TRUE(a->eof());
    EXPECT_NE(a->lastError().find("damaged"), std::string::npos) << a->lastError();
    EXPECT_FALSE(a->seek(std::string_view("o")));
    EXPECT_FALSE(a->lastError().empty());
    // Physical order still reads the table.
    a->setOrder(0);
    EXPECT_TRUE(a->goTop());
    EXPECT_EQ(a->fieldGet(1).text(), "one");
}

} // namespace
} // namespace vorlap::table::test
