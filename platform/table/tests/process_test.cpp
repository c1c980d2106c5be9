// Two processes on one table: shared and exclusive opening, record locks, concurrent appends.

#include "tablefixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::table::test {
namespace {
using vorlap::test::spawn;
using vorlap::test::succeeded;

using ProcessTest = TableTest;

TEST_F(ProcessTest, ExclusiveOpeningWaitsForNoOtherProcess) {
    createAndOpen("t", {{"A", 'C', 2, 0}});
    const std::string path = file("t");
    // The parent has it open shared: the child cannot have it exclusively, but shared.
    pid_t child = spawn([&] {
        selectArea(10);
        if (useTable(path, "X", true)) return false;
        return useTable(path, "Y", false);
    });
    EXPECT_TRUE(succeeded(child));

    // The child holds it open; the parent cannot take it exclusively until the child is gone.
    closeAllAreas();
    Gate gate;
    child = spawn([&] {
        selectArea(10);
        const bool opened = useTable(path, "X", false);
        gate.signalParent();
        gate.waitParent();
        return opened;
    });
    gate.waitChild();
    selectArea(1);
    EXPECT_FALSE(useTable(path, "", true));
    EXPECT_TRUE(netErr());
    gate.signalChild();
    EXPECT_TRUE(succeeded(child));
    EXPECT_TRUE(useTable(path, "", true)) << lastOpenError();
    // And while the parent holds it exclusively, the child cannot open it at all.
    child = spawn([&] {
        selectArea(10);
        return !useTable(path, "X", false) && !useTable(path, "Y", true);
    });
    EXPECT_TRUE(succeeded(child));
}

TEST_F(ProcessTest, ARecordLockRefusesTheOtherProcess) {
    WorkArea* a = createAndOpen("t", {{"A", 'C', 2, 0}});
    for (int i = 0; i < 3; ++i)
        appendTexts(a, {"r" + std::to_string(i)});
    ASSERT_TRUE(a->lockRecord(2));
    const std::string path = file("t");
    pid_t child = spawn([&] {
        selectArea(10);
        if (!useTable(path, "X")) return false;
        WorkArea* b = currentArea();
        return !b->lockRecord(2) && b->lockRecord(3) && b->goTo(2) && !b->fieldPut(1, Value("zz"));
    });
    EXPECT_TRUE(succeeded(child));
    // The child's lock went with the child.
    EXPECT_TRUE(a->lockRecord(3));
    a->unlockAll();
    child = spawn([&] {
        selectArea(10);
        return useTable(path, "X") && currentArea()->lockRecord(2);
    });
    EXPECT_TRUE(succeeded(child));
}

TEST_F(ProcessTest, AppendsFromTwoProcessesLoseNoRecord) {
    WorkArea* a = createAndOpen("log", {{"WHO", 'C', 1, 0}, {"SEQ", 'N', 5, 0}, {"M", 'M', 10, 0}});
    ASSERT_TRUE(a->createIndex(file("log"), "WHO"));
    closeAllAreas();
    const std::string path = file("log");
    constexpr int perProcess = 150;
    auto writer = [&](const char* who) {
        return [&, who] {
            selectArea(10);
            if (!useTable(path, "X")) return false;
            WorkArea* w = currentArea();
            if (w->openIndex(file("log")) != IndexStatus::Ok) return false;
            for (int i = 1; i <= perProcess; ++i) {
                if (!w->appendBlank() || !w->fieldPut(1, Value(who)) || !w->fieldPut(2, Value(i)) ||
                    !w->fieldPut(3, Value(std::string(who) + std::to_string(i))) ||
                    !w->unlockRecord(w->recNo()))
                    return false;
            }
            return true;
        };
    };
    const pid_t first = spawn(writer("a"));
    const pid_t second = spawn(writer("b"));
    EXPECT_TRUE(succeeded(first));
    EXPECT_TRUE(succeeded(second));

    selectArea(1);
    ASSERT_TRUE(useTable(path));
    a = currentArea();
    EXPECT_EQ(a->recCount(), 2 * perProcess);
    std::set<std::string> seen;
    for (a->goTop(); !a->eof(); a->skip()) {
        const std::string key =
            a->fieldGet(1).text() + std::to_string(int(a->fieldGet(2).number()));
        EXPECT_EQ(a->fieldGet(3).text(), key);
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 2u * perProcess);
    ASSERT_EQ(a->openIndex(file("log")), IndexStatus::Ok);
    int inOrder = 0;
    std::string last;
    for (a->goTop(); !a->eof(); a->skip()) {
        EXPECT_LE(last, a->fieldGet(1).text());
        last = a->fieldGet(1).text();
        ++inOrder;
    }
    EXPECT_EQ(inOrder, 2 * perProcess);
}


// Another copy opening the table and its index while this one appends: every opening sees a
// sound table, even when it falls between the append of a record (or an index page) and the
// header that counts it (or points at it).
TEST_F(ProcessTest, OpeningsBesideAnAppendingProcessAreNeverRefused) {
    WorkArea* a = createAndOpen("log", {{"KEY", 'C', 100, 0}});
    ASSERT_TRUE(a->createIndex(file("log"), "KEY"));
    closeAllAreas();
    const std::string path = file("log");
    const auto done = dir_.path() / "done";
    constexpr int appends = 400;
    const pid_t writer = spawn([&] {
        selectArea(10);
        bool ok = useTable(path, "W") && currentArea()->openIndex(file("log")) == IndexStatus::Ok;
        WorkArea* w = currentArea();
        // Keys in falling order: each lands in the leftmost page, and the root splits often.
        for (int i = appends; ok && i > 0; --i)
            ok = w->appendBlank() && w->fieldPut(1, Value(std::to_string(100000 + i))) &&
                 w->unlockRecord(w->recNo());
        vorlap::test::writeFileBytes(done, "1");
        return ok;
    });
    int openings = 0;
    std::string refused;
    while (refused.empty() && !std::filesystem::exists(done)) {
        selectArea(1);
        if (!useTable(path, "R")) {
            refused = lastOpenError();
        } else if (currentArea()->openIndex(file("log")) != IndexStatus::Ok) {
            refused = currentArea()->lastError();
        }
        closeArea(1);
        ++openings;
    }
    EXPECT_EQ(refused, "") << "after " << openings << " openings";
    ASSERT_TRUE(succeeded(writer));
    selectArea(1);
    ASSERT_TRUE(useTable(path)) << lastOpenError();
    EXPECT_EQ(currentArea()->recCount(), appends);
}

} // namespace
} // namespace vorlap::table::test
