// A failing disk under the engine: no write error is lost, no half-made table left behind.

#include "tablefixture.h"
#include "testsupport/faults.h"

namespace vorlap::table::test {
namespace {

using vorlap::test::FileFaults;

using FaultsTest = TableTest;

TEST_F(FaultsTest, AHeldBackWriteThatFailsIsReportedByCommit) {
    WorkArea* a = createAndOpen("t", {{"A", 'C', 2, 0}}, true);
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->commit());
    a->goTo(1);
    ASSERT_TRUE(a->fieldPut(1, Value("x")));
    {
        // The change is held back while the area moves on to the next record, written when
        // the area comes back to it, and that write fails.
        FileFaults failing(1, FileFaults::Kind::DiskFull);
        a->goTo(2);
        EXPECT_FALSE(failing.fired());
        a->goTo(1);
        EXPECT_TRUE(failing.fired());
    }
    EXPECT_FALSE(a->commit());
    EXPECT_TRUE(a->commit()); // reported once
}

TEST_F(FaultsTest, ATableThatCannotBeWrittenIsNotLeftHalfMade) {
    for (const long at : {1L, 2L, 3L}) {
        const std::string name = "m" + std::to_string(at);
        {
            FileFaults failing(at, FileFaults::Kind::IoError);
            EXPECT_FALSE(createTable(file(name), {{"A", 'C', 2, 0}, {"M", 'M', 10, 0}}));
        }
        EXPECT_FALSE(fileExists(file(name + ".dbf"))) << at;
        EXPECT_FALSE(fileExists(file(name + ".dbt"))) << at;
    }
}

TEST_F(FaultsTest, RenameReplacesInOneStep) {
    createAndOpen("a", {{"A", 'C', 2, 0}});
    closeAllAreas();
    ASSERT_TRUE(vorlap::test::writeFileBytes(dir_ / "b.dbf", "old"));
    {
        FileFaults failing(1);
        EXPECT_FALSE(renameFile(file("a.dbf"), file("b.dbf")));
    }
    EXPECT_EQ(vorlap::test::readFileBytes(dir_ / "b.dbf"), "old");
    EXPECT_TRUE(renameFile(file("a.dbf"), file("b.dbf")));
    EXPECT_TRUE(syncFolder(fromPath(dir_.path())));
    EXPECT_TRUE(readStructure(file("b.dbf")));
    EXPECT_FALSE(fileExists(file("a.dbf")));
}

} // namespace
} // namespace vorlap::table::test
