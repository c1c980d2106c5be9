// The journal a writer leaves when it is killed with a write period open (a copy of this
// machine killed, or one of a boot that ended, as a power cut leaves it; and such a journal once
// its table took another birth number, rebuilt by copy) goes at the next opening without other
// users, alone or alone for the moment. A journal that a live writer names stays: one whose
// areas closed inside an action that has not ended yet, and one that still has the table open.

#include "platform/table/cutmarks.h"
#include "platform/table/dbf.h"
#include "platform/table/durable.h"
#include "platform/table/tablejournal.h"
#include "tablefixture.h"

#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::table::test {
namespace {

using vorlap::test::spawn;
using vorlap::test::succeeded;

const BootId kDeadBoot = {0xB0, 0x07, 0xDE, 0xAD, 0xE2, 0x01, 0x02, 0x03,
                          0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0E};

struct DeadWriter {
    const char* name;
    bool earlierBoot;  // the writer's machine stopped (a cut), not only the writer
    bool anotherBirth; // the table took another birth number since
};

const DeadWriter kDeadWriters[] = {
    {"killed", false, false},
    {"stopped with its machine", true, false},
    {"killed, its table rebuilt since", false, true},
    {"stopped with its machine, its table rebuilt since", true, true},
};

class DeadJournal : public TableTest {
protected:
    // The table "t" (a memo field, an index) with a record.
    std::string makeTable(const std::string& name) {
        WorkArea* a = createAndOpen(name, {{"NAME", 'C', 8, 0}, {"TEXT", 'M', 10, 0}}, true);
        EXPECT_TRUE(a->appendWith({{1, Value("one")}, {2, Value("first")}}));
        EXPECT_TRUE(a->commit());
        EXPECT_TRUE(a->createIndex(file(name), "NAME"));
        closeAllAreas();
        return file(name);
    }
    std::string journal(const std::string& table) const { return tableJournalName(table + ".dbf"); }
};

// A child that writes the table shared (a record appended and committed, its index open) and is
// killed with its area open.
void killedWriting(const std::string& table, bool earlierBoot) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::optional<OtherBootScope> boot;
        if (earlierBoot) boot.emplace(kDeadBoot);
        selectArea(5);
        if (!useTable(table) || currentArea()->openIndex(table) != IndexStatus::Ok) ::_exit(2);
        WorkArea* w = currentArea();
        if (!w->appendWith({{1, Value("two")}, {2, Value("second")}}) || !w->commit()) ::_exit(3);
        w->unlockAll();
        ::raise(SIGKILL);
        ::_exit(4);
    }
    const int status = vorlap::test::waitForChild(child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

TEST_F(DeadJournal, ADeadWritersJournalGoesAtTheNextOpeningWithoutOtherUsers) {
    int number = 0;
    for (const DeadWriter& c : kDeadWriters) {
        for (const bool exclusive : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (exclusive ? ", alone" : ", alone for the moment"));
            const std::string table = makeTable("t" + std::to_string(++number));
            // Another user has the table open from before the writer's death.
            selectArea(2);
            ASSERT_TRUE(useTable(table, "OTHER"));
            killedWriting(table, c.earlierBoot);
            ASSERT_TRUE(fileExists(journal(table)));
            if (c.anotherBirth) {
                FileHandle f(openFile(table + ".dbf", OpenMode::ReadWrite));
                unsigned char birth[4];
                putU32(birth, newBirth());
                ASSERT_TRUE(writeAt(f.fd(), birth, 4, kBirthAt));
            }
            // Beside the other user it stays.
            selectArea(1);
            ASSERT_TRUE(useTable(table));
            EXPECT_TRUE(fileExists(journal(table)));
            closeAllAreas();
            // Without one it goes; the table holds both records, and a write takes a journal
            // again, which its end removes.
            selectArea(1);
            ASSERT_TRUE(useTable(table, "", exclusive)) << lastOpenError();
            WorkArea* a = currentArea();
            EXPECT_FALSE(fileExists(journal(table)));
            EXPECT_EQ(a->recCount(), 2);
            ASSERT_EQ(a->openIndex(table), IndexStatus::Ok) << a->lastError();
            ASSERT_TRUE(a->appendWith({{1, Value("three")}, {2, Value("third")}}));
            ASSERT_TRUE(a->commit());
            a->unlockAll();
            EXPECT_TRUE(a->goTo(2));
            EXPECT_EQ(a->fieldGet(2).text(), "second");
            closeAllAreas();
            EXPECT_FALSE(fileExists(journal(table)));
        }
    }
}

TEST_F(DeadJournal, ALiveWritersJournalStays) {
    const std::string table = makeTable("live");
    Gate gate;
    // A writer whose area closed inside an action not ended yet: its names stand until the
    // action's flush, and then go with its journal.
    const pid_t child = spawn([&] {
        {
            DurableAction action;
            selectArea(5);
            if (!useTable(table)) return false;
            WorkArea* w = currentArea();
            if (!w->appendWith({{1, Value("two")}, {2, Value("second")}}) || !w->commit())
                return false;
            w->unlockAll();
            closeAllAreas();
            gate.signalParent();
            gate.waitParent();
            if (!action.finish()) return false;
        }
        return !fileExists(tableJournalName(table + ".dbf"));
    });
    gate.waitChild();
    ASSERT_TRUE(fileExists(journal(table)));
    for (const bool exclusive : {true, false}) {
        selectArea(1);
        ASSERT_TRUE(useTable(table, "", exclusive)) << lastOpenError();
        EXPECT_TRUE(fileExists(journal(table))) << exclusive;
        closeAllAreas();
    }
    gate.signalChild();
    EXPECT_TRUE(succeeded(child));
    EXPECT_FALSE(fileExists(journal(table)));

    // A writer that has the table open: no one opens it alone meanwhile.
    Gate held;
    const pid_t holder = spawn([&] {
        selectArea(5);
        if (!useTable(table)) return false;
        WorkArea* w = currentArea();
        if (!w->appendWith({{1, Value("three")}, {2, Value("third")}}) || !w->commit())
            return false;
        w->unlockAll();
        held.signalParent();
        held.waitParent();
        closeAllAreas();
        return true;
    });
    held.waitChild();
    ASSERT_TRUE(fileExists(journal(table)));
    selectArea(1);
    EXPECT_FALSE(useTable(table, "", true));
    ASSERT_TRUE(useTable(table));
    EXPECT_TRUE(fileExists(journal(table)));
    closeAllAreas();
    held.signalChild();
    EXPECT_TRUE(succeeded(holder));
    EXPECT_FALSE(fileExists(journal(table)));
}

} // namespace
} // namespace vorlap::table::test
