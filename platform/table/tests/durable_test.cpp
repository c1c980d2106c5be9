// Durability per user action: inside an action a commit writes through at once and flushes at
// the action's end, once per file; a failed flush there is reported; a rename never publishes
// a file whose data is not flushed; noting a file keeps none of the area's locks alive; and an
// action begun inside another leaves the flush to the outer one.

#include "platform/table/durable.h"
#include "tablefixture.h"
#include "testsupport/faults.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vorlap::table::test {
namespace {

using vorlap::test::FileFaults;

class DurableTest : public TableTest {
protected:
    // Records the operations of the file layer for the life of the object.
    struct Log {
        std::vector<FileOp> ops;
        FileFaultHook previous;
        Log() {
            previous = setFileFaultHook([this](FileOp op, std::string_view) {
                ops.push_back(op);
                return 0;
            });
        }
        ~Log() { setFileFaultHook(std::move(previous)); }
        long count(FileOp op) const { return std::count(ops.begin(), ops.end(), op); }
    };
    static void appendOne(WorkArea* a, const std::string& text) {
        ASSERT_TRUE(a->appendBlank()) << a->lastError();
        ASSERT_TRUE(a->fieldPut(1, Value(text))) << a->lastError();
        ASSERT_TRUE(a->commit()) << a->lastError();
        a->unlockAll();
    }
};

TEST_F(DurableTest, CommitsInsideAnActionAreSeenAtOnceAndFlushedOnceAtItsEnd) {
    WorkArea* a = createAndOpen("t", {{"A", 'C', 4, 0}, {"M", 'M', 10, 0}});
    {
        Log log;
        appendOne(a, "out");
        // The table's first write draws its birth number and names this machine in its journal
        // (new: its folder too), all flushed in a round of its own (cutmarks.h); outside an
        // action each commit flushes the table and its memo file.
        EXPECT_EQ(log.count(FileOp::Sync), 3 + 2);
    }
    Log log;
    {
        DurableAction action;
        for (const char* t : {"a", "b", "c"})
            appendOne(a, t);
        EXPECT_EQ(log.count(FileOp::Sync), 0);
        EXPECT_EQ(action.pending(), 2u);
        // Another area (another program copy alike) sees every record before the flush.
        selectArea(lowestFreeArea());
        ASSERT_TRUE(useTable(file("t"), "B"));
        EXPECT_EQ(currentArea()->recCount(), 4);
        currentArea()->goTo(4);
        EXPECT_EQ(currentArea()->fieldGet(1).text().substr(0, 1), "c");
        closeArea();
        EXPECT_TRUE(action.finish());
        EXPECT_EQ(log.count(FileOp::Sync), 2);
        EXPECT_EQ(action.pending(), 0u);
    }
    EXPECT_EQ(log.count(FileOp::Sync), 2);
}

TEST_F(DurableTest, AFailedFlushAtTheEndIsReportedAsFailure) {
    WorkArea* a = createAndOpen("t", {{"A", 'C', 4, 0}});
    DurableAction action;
    appendOne(a, "a");
    {
        FileFaults failing(1, FileFaults::Kind::IoError, FileOp::Sync);
        EXPECT_FALSE(action.finish());
        EXPECT_TRUE(failing.fired());
    }
    // Reported again, not forgotten, by a later finish.
    EXPECT_FALSE(action.finish());
}

TEST_F(DurableTest, ARenameFlushesTheNotedFilesFirstAndFailsWhenTheyCannotBe) {
    WorkArea* a = createAndOpen("t", {{"A", 'C', 4, 0}});
    DurableAction action;
    appendOne(a, "a");
    {
        Log log;
        ASSERT_TRUE(renameFile(file("t.dbf"), file("u.dbf")));
        ASSERT_EQ(log.ops.size(), 2u);
        EXPECT_EQ(log.ops[0], FileOp::Sync);
        EXPECT_EQ(log.ops[1], FileOp::Rename);
    }
    appendOne(a, "b");
    {
        FileFaults failing(1, FileFaults::Kind::IoError, FileOp::Sync);
        EXPECT_FALSE(renameFile(file("u.dbf"), file("v.dbf")));
    }
    EXPECT_TRUE(fileExists(file("u.dbf")));
    EXPECT_FALSE(action.finish());
}

TEST_F(DurableTest, ANotedFileKeepsNoLockOfTheClosedArea) {
    createAndOpen("t", {{"A", 'C', 4, 0}}, true);
    DurableAction action;
    appendOne(currentArea(), "a");
    closeArea();
    // The exclusive opening's lock went with the area: the table opens exclusively again.
    selectArea(lowestFreeArea());
    EXPECT_TRUE(useTable(file("t"), "", true)) << lastOpenError();
    closeArea();
    EXPECT_TRUE(action.finish());
}

TEST_F(DurableTest, ADescriptorIsNotedOnceUntilItsNumberStandsForAnotherFileOrTheNotesAreFlushed) {
    DurableAction action;
    FileHandle one(openFile(file("one"), OpenMode::CreateNew));
    ASSERT_TRUE(one.valid());
    const int number = one.fd();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(commitFile(one.fd()));
    EXPECT_EQ(action.pending(), 1u);
    // Closed, its number goes to the next file opened: that is another file, noted apart.
    one.reset();
    FileHandle two(openFile(file("two"), OpenMode::CreateNew));
    ASSERT_EQ(two.fd(), number) << "the number was not given again: the case is not reached";
    EXPECT_TRUE(commitFile(two.fd()));
    EXPECT_EQ(action.pending(), 2u);
    // A flush in the middle of the action (a rename's) forgets what it flushed: the file's next
    // commit notes it again, for the flush at the end.
    EXPECT_TRUE(flushNotedFiles());
    EXPECT_EQ(action.pending(), 0u);
    EXPECT_TRUE(commitFile(two.fd()));
    EXPECT_EQ(action.pending(), 1u);
    EXPECT_TRUE(action.finish());
}

TEST_F(DurableTest, AnActionBegunInsideAnotherIsPartOfIt) {
    WorkArea* a = createAndOpen("a", {{"A", 'C', 4, 0}});
    WorkArea* b = createAndOpen("b", {{"A", 'C', 4, 0}});
    // Each table's first write (with the flush of the machine's name in its journal) done.
    appendOne(a, "w");
    appendOne(b, "w");
    Log log;
    DurableAction outer;
    appendOne(a, "a");
    {
        DurableAction inner;
        appendOne(b, "b");
        appendOne(a, "c");
        EXPECT_TRUE(inner.finish());
        EXPECT_EQ(inner.pending(), 2u);
    }
    EXPECT_EQ(log.count(FileOp::Sync), 0);
    EXPECT_TRUE(outer.finish());
    EXPECT_EQ(log.count(FileOp::Sync), 2);
}

// Files flushed together: each is asked of the hook once, and one that fails fails the whole.
TEST_F(DurableTest, FilesFlushedTogetherAreEachFlushedAndAFailureIsReported) {
    std::vector<FileHandle> files;
    std::vector<int> fds;
    for (int i = 0; i < 20; ++i) {
        files.emplace_back(openFile(file("f" + std::to_string(i)), OpenMode::CreateNew));
        ASSERT_TRUE(files.back().valid());
        ASSERT_TRUE(writeAt(files.back().fd(), "x", 1, 0));
        fds.push_back(files.back().fd());
    }
    {
        Log log;
        EXPECT_TRUE(syncFiles(fds));
        EXPECT_EQ(log.count(FileOp::Sync), 20);
    }
    EXPECT_TRUE(syncFiles({}));
    {
        FileFaults failing(1, FileFaults::Kind::IoError, FileOp::Sync);
        EXPECT_FALSE(syncFiles(fds));
    }
    fds.push_back(-1); // not a descriptor: its flush fails
    EXPECT_FALSE(syncFiles(fds));
}

// The threads a flush of several files waits on start with that flush; a fork right after it,
// with a thread still starting, gives a child that runs (a thread caught starting may hold a lock
// of the run-time library that the child, which has none of the threads, would wait on for
// ever). Each round in a new process, whose first such flush starts its threads; pipes, whose
// flush fails at once, leave the threads no time to finish starting.
TEST_F(DurableTest, AChildForkedJustAfterAFlushOfSeveralFilesRuns) {
    for (int round = 0; round < 20; ++round) {
        const pid_t copy = vorlap::test::spawn([] {
            int p[2][2];
            if (::pipe(p[0]) != 0 || ::pipe(p[1]) != 0) return false;
            const std::vector<int> fds = {p[0][1], p[1][1], p[0][0], p[1][0]};
            syncFiles(fds);
            const pid_t child = ::fork();
            if (child == 0) {
                // Memory of several sizes, a thread, and the flush again with threads anew.
                std::vector<std::string> texts;
                for (int i = 0; i < 2000; ++i)
                    texts.emplace_back(static_cast<std::size_t>(i % 300 + 20), 'x');
                std::thread([] {}).join();
                syncFiles(fds);
                ::_exit(0);
            }
            return vorlap::test::succeeded(child, std::chrono::seconds(60));
        });
        ASSERT_TRUE(vorlap::test::succeeded(copy)) << "round " << round;
    }
}

// A scratch folder's files, and the folder itself, are left to its owner while the scope lives:
// their commits and flushes do nothing and a rename within the folder flushes no noted file;
// files elsewhere are flushed as before, and the folder's again once the scope has ended.
TEST_F(DurableTest, AScratchFolderIsLeftToItsOwner) {
    std::filesystem::create_directories(dir_ / "scratch");
    WorkArea* in = createAndOpen("scratch/t", {{"A", 'C', 4, 0}, {"M", 'M', 10, 0}});
    WorkArea* out = createAndOpen("u", {{"A", 'C', 4, 0}});
    FileHandle loose(openFile(file("scratch/x"), OpenMode::CreateNew));
    ASSERT_TRUE(loose.valid());
    // The first write of "u" (with the flush of the machine's name in its journal) done.
    appendOne(out, "w");
    Log log;
    {
        ScratchFolder scratch(file("scratch"));
        appendOne(in, "a");
        EXPECT_TRUE(syncFile(loose.fd()));
        EXPECT_TRUE(syncFiles({loose.fd()}));
        EXPECT_TRUE(syncFolder(file("scratch")));
        EXPECT_EQ(log.count(FileOp::Sync), 0);
        appendOne(out, "b");
        EXPECT_EQ(log.count(FileOp::Sync), 1);
        DurableAction action;
        appendOne(in, "c");
        appendOne(out, "d");
        EXPECT_EQ(action.pending(), 1u);
        ASSERT_TRUE(renameFile(file("scratch/x"), file("scratch/y")));
        EXPECT_EQ(log.count(FileOp::Sync), 1);
        EXPECT_EQ(action.pending(), 1u);
        // A rename that publishes into another folder flushes first.
        ASSERT_TRUE(renameFile(file("scratch/y"), file("y")));
        EXPECT_EQ(log.count(FileOp::Sync), 2);
        EXPECT_EQ(action.pending(), 0u);
        EXPECT_TRUE(action.finish());
    }
    appendOne(in, "e");
    EXPECT_EQ(log.count(FileOp::Sync), 4);
    EXPECT_TRUE(syncFolder(file("scratch")));
    EXPECT_EQ(log.count(FileOp::Sync), 5);
}

} // namespace
} // namespace vorlap::table::test
