// Two processes on one table: shared and exclusive opening, record locks, concurrent appends.

#include "tablefixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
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

// Pages of an index read under one taking of the update lock serve the next taking, in that
// area or another of the process, when no one changed the index in between: a change by another
// process in between, however quick, is seen at the next step (a seek finds the other's key)
// and is built on (an insert into the same page keeps the other's entry).
TEST_F(ProcessTest, PagesKeptBetweenTakingsOfTheLockGiveWayToAnotherProcesssChange) {
    WorkArea* a = createAndOpen("k", {{"KEY", 'C', 10, 0}});
    ASSERT_TRUE(a->createIndex(file("k"), "KEY"));
    closeAllAreas();
    const std::string path = file("k");
    constexpr int rounds = 40;
    Gate gate;
    const pid_t child = spawn([&] {
        selectArea(10);
        if (!useTable(path, "X")) return false;
        WorkArea* w = currentArea();
        if (w->openIndex(path) != IndexStatus::Ok) return false;
        for (int i = 0; i < rounds; ++i) {
            gate.waitParent();
            char key[16];
            std::snprintf(key, sizeof key, "b%03d", i);
            if (!w->appendBlank() || !w->fieldPut(1, Value(key)) || !w->commit() ||
                !w->unlockRecord(w->recNo()))
                return false;
            gate.signalParent();
        }
        return true;
    });
    selectArea(1);
    ASSERT_TRUE(useTable(path));
    a = currentArea();
    ASSERT_EQ(a->openIndex(path), IndexStatus::Ok);
    selectArea(2);
    ASSERT_TRUE(useTable(path));
    WorkArea* b = currentArea();
    ASSERT_EQ(b->openIndex(path), IndexStatus::Ok);
    const auto add = [&](const std::string& key) {
        return a->appendBlank() && a->fieldPut(1, Value(key)) && a->commit() &&
               a->unlockRecord(a->recNo());
    };
    for (int i = 0; i < rounds; ++i) {
        char mine[16], theirs[16], after[16];
        std::snprintf(mine, sizeof mine, "a%03d", i);
        std::snprintf(theirs, sizeof theirs, "b%03d", i);
        std::snprintf(after, sizeof after, "c%03d", i);
        // This process reads the index's pages (the append and a seek), then the other one
        // changes it, then this one looks and writes again at once.
        ASSERT_TRUE(add(mine)) << i;
        ASSERT_TRUE(a->seek(std::string_view(mine))) << i;
        gate.signalChild();
        gate.waitChild();
        WorkArea* look = i % 2 == 0 ? a : b;
        ASSERT_TRUE(look->seek(std::string_view(theirs))) << i;
        EXPECT_EQ(look->fieldGet(1).text(), std::string(theirs) + "      ") << i;
        ASSERT_TRUE(add(after)) << i;
    }
    ASSERT_TRUE(succeeded(child));
    std::vector<std::string> keys;
    for (a->goTop(); !a->eof(); a->skip())
        keys.push_back(a->fieldGet(1).text().substr(0, 4));
    ASSERT_EQ(keys.size(), 3u * rounds);
    for (int i = 0; i < rounds; ++i) {
        char k[16];
        for (const char* prefix : {"a", "b", "c"}) {
            std::snprintf(k, sizeof k, "%s%03d", prefix, i);
            const int group = *prefix - 'a';
            EXPECT_EQ(keys[static_cast<std::size_t>(group * rounds + i)], k);
        }
    }
}

// A change that one area makes to an index another area of the process has open (the record's
// entry in every index of the table) counts in that index's header too, however often that
// area's own index changed before: another process that keeps the index's pages sees it.
TEST_F(ProcessTest, AChangeThroughAnotherAreasIndexIsSeenByAnotherProcess) {
    WorkArea* a = createAndOpen("t", {{"KEY", 'C', 10, 0}, {"OTHER", 'C', 10, 0}});
    ASSERT_TRUE(a->createIndex(file("tx"), "KEY"));
    ASSERT_TRUE(a->createIndex(file("ty"), "OTHER"));
    closeAllAreas();
    const std::string path = file("t");
    constexpr int rounds = 20;
    Gate gate;
    const pid_t child = spawn([&] {
        selectArea(10);
        if (!useTable(path, "X")) return false;
        WorkArea* w = currentArea();
        if (w->openIndex(file("ty")) != IndexStatus::Ok) return false;
        // Every round answers the parent, found or not.
        bool all = true;
        for (int i = 0; i < 2 * rounds; ++i) {
            gate.waitParent();
            char key[16];
            std::snprintf(key, sizeof key, "%c%03d", i % 2 == 0 ? 'b' : 'a', i / 2);
            all = w->seek(std::string_view(key)) && all;
            gate.signalParent();
        }
        return all;
    });
    // Area 1 has the first index open, area 2 the second: an append through area 1 enters the
    // second index through area 2's file.
    selectArea(1);
    ASSERT_TRUE(useTable(path));
    WorkArea* one = currentArea();
    ASSERT_EQ(one->openIndex(file("tx")), IndexStatus::Ok);
    selectArea(2);
    ASSERT_TRUE(useTable(path));
    WorkArea* two = currentArea();
    ASSERT_EQ(two->openIndex(file("ty")), IndexStatus::Ok);
    const auto add = [](WorkArea* w, const char* other) {
        return w->appendBlank() && w->fieldPut(2, Value(other)) && w->commit() &&
               w->unlockRecord(w->recNo());
    };
    for (int i = 0; i < rounds; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "b%03d", i);
        ASSERT_TRUE(add(two, key)) << i;
        gate.signalChild(); // the child finds it, keeping the second index's pages
        gate.waitChild();
        std::snprintf(key, sizeof key, "a%03d", i);
        ASSERT_TRUE(add(one, key)) << i;
        gate.signalChild(); // and at once finds this one in the same pages
        gate.waitChild();
    }
    EXPECT_TRUE(succeeded(child));
}

// Another copy reading the table's structure, opening the table and its index while this one
// appends: every reading sees a sound table, even when it falls between the append of a record
// (or an index page) and the header that counts it (or points at it).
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
        // The header read alone too, as the table objects check the structure.
        if (auto structure = readStructure(path); !structure) {
            refused = structure.error().message;
        } else if (!useTable(path, "R")) {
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

// The record "A,B" of record 2 of a shared table of three, rewritten by a child process that
// locks it, writes both fields, commits and lets it go.
class RecordVersionTest : public ProcessTest {
protected:
    WorkArea* open() {
        WorkArea* a = createAndOpen("t", {{"A", 'C', 4, 0}, {"B", 'C', 4, 0}});
        for (const char* code : {"r1", "r2", "r3"})
            appendTexts(a, {code, std::string(code) + "b"});
        EXPECT_TRUE(a->createIndex(file("t"), "A"));
        EXPECT_EQ(a->openIndex(file("t")), IndexStatus::Ok);
        return a;
    }
    // The child rewrites record 2 once the parent lets it and tells when it is done.
    pid_t rewrite(Gate& gate, const std::string& a, const std::string& b) {
        const std::string path = file("t");
        return spawn([&gate, path, a, b] {
            selectArea(10);
            if (!useTable(path, "X")) return false;
            WorkArea* w = currentArea();
            if (w->openIndex(path) != IndexStatus::Ok) return false;
            gate.waitParent();
            const bool ok = w->goTo(2) && w->lockRecord() && w->fieldPut(1, Value(a)) &&
                            w->fieldPut(2, Value(b)) && w->commit() && w->unlockRecord(2);
            gate.signalParent();
            return ok;
        });
    }
    static std::string text(WorkArea* a, int pos) {
        std::string t = a->fieldGet(pos).text();
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        return t;
    }
};

TEST_F(RecordVersionTest, AFieldReadAfterPositioningSeesWhatAnotherProcessCommitted) {
    struct Case {
        const char* how;
        std::function<bool(WorkArea*)> position;
    };
    const std::vector<Case> cases{
        {"goTo", [](WorkArea* a) { return a->goTo(2); }},
        {"skip from the first in physical order",
         [](WorkArea* a) { return a->setOrder(0) && a->goTo(1) && a->skip(); }},
        {"skip back from the last in physical order",
         [](WorkArea* a) { return a->setOrder(0) && a->goTo(3) && a->skip(-1); }},
        {"skip in the index's order",
         [](WorkArea* a) {
             return a->setOrder(1) && a->seek(std::string_view("r3")) && a->skip();
         }},
        {"goBottom in the index's order",
         [](WorkArea* a) { return a->setOrder(1) && a->goBottom(); }},
        {"seek", [](WorkArea* a) { return a->setOrder(1) && a->seek(std::string_view("v")); }},
        {"skip(0)", [](WorkArea* a) { return a->skip(0); }},
    };
    WorkArea* a = open();
    int round = 0;
    for (const auto& c : cases) {
        ++round;
        // The parent stands on record 2 and has read it; the child rewrites it.
        ASSERT_TRUE(a->setOrder(0) && a->goTo(2)) << c.how;
        const std::string before = text(a, 1);
        const std::string va = "v" + std::to_string(round), vb = "w" + std::to_string(round);
        Gate gate;
        const pid_t child = rewrite(gate, va, vb);
        gate.signalChild();
        gate.waitChild();
        ASSERT_TRUE(succeeded(child)) << c.how;
        EXPECT_EQ(text(a, 1), before) << c.how << ": the record read when the area reached it";
        ASSERT_TRUE(c.position(a)) << c.how;
        EXPECT_EQ(a->recNo(), 2) << c.how;
        EXPECT_EQ(text(a, 1), va) << c.how;
        EXPECT_EQ(text(a, 2), vb) << c.how;
    }
}

TEST_F(RecordVersionTest, ARecordReadRightAfterItsLockIsTheCommittedOne) {
    WorkArea* a = open();
    ASSERT_TRUE(a->goTo(2));
    EXPECT_EQ(text(a, 1), "r2");
    Gate gate;
    const pid_t child = rewrite(gate, "new", "newb");
    gate.signalChild();
    gate.waitChild();
    ASSERT_TRUE(succeeded(child));
    // Standing on the record since before the rewrite, the area reads it again with the lock.
    ASSERT_TRUE(a->lockRecord());
    EXPECT_EQ(text(a, 1), "new");
    EXPECT_EQ(text(a, 2), "newb");
    // The area's own write stays what it reads, and is what the file holds.
    ASSERT_TRUE(a->fieldPut(2, Value("own")));
    EXPECT_EQ(text(a, 2), "own");
    ASSERT_TRUE(a->commit());
    a->unlockAll();
    const std::string path = file("t");
    const pid_t reader = spawn([path] {
        selectArea(10);
        return useTable(path, "X") && currentArea()->goTo(2) &&
               currentArea()->fieldGet(1).text() == "new " &&
               currentArea()->fieldGet(2).text() == "own ";
    });
    EXPECT_TRUE(succeeded(reader));
}

TEST_F(RecordVersionTest, AStepInAnOrderStartsWhereAnotherProcessMovedTheRecord) {
    struct Case {
        const char* newKey;
        long count;
        const char* reached;
        bool bof;
    };
    // Records r1, r2 and r3 in the order of field A; record 2's key changes under the area.
    const std::vector<Case> cases{
        {"a1", 1, "r1", false},  // a1, r1, r3: the next one after its new place
        {"z2", -1, "r3", false}, // r1, r3, z2: the one before its new place
        {"a3", -1, "a3", true},  // a3, r1, r3: nothing before it
        {"z4", 1, "", false},    // r1, r3, z4: nothing after it
    };
    WorkArea* a = open();
    ASSERT_TRUE(a->setOrder(1));
    for (const auto& c : cases) {
        // The area reached record 2 through its entry in the order.
        ASSERT_TRUE(a->goTo(2));
        ASSERT_TRUE(a->seek(std::string_view(text(a, 1)))) << c.newKey;
        ASSERT_EQ(a->recNo(), 2) << c.newKey;
        Gate gate;
        const pid_t child = rewrite(gate, c.newKey, std::string(c.newKey) + "b");
        gate.signalChild();
        gate.waitChild();
        ASSERT_TRUE(succeeded(child)) << c.newKey;
        a->skip(c.count);
        EXPECT_EQ(a->eof() ? std::string() : text(a, 1), c.reached) << c.newKey;
        EXPECT_EQ(a->bof(), c.bof) << c.newKey;
    }
}

TEST_F(RecordVersionTest, AHoldReadsWhatAnotherProcessCommittedBeforeItAndKeepsItsWriterWaiting) {
    WorkArea* a = open();
    ASSERT_TRUE(a->setOrder(1) && a->seek(std::string_view("r2")));
    // Committed after the area last read the index, before the hold: the hold's first step
    // reads the index again and finds the record under its new key.
    Gate before;
    const pid_t first = rewrite(before, "k2", "k2b");
    before.signalChild();
    before.waitChild();
    ASSERT_TRUE(succeeded(first));
    Gate during;
    pid_t second = 0;
    {
        const WorkArea::ReadHold hold(a);
        ASSERT_TRUE(a->seek(std::string_view("k2")));
        EXPECT_EQ(a->recNo(), 2);
        EXPECT_FALSE(a->seek(std::string_view("r2")));
        // A rewrite that moves the record in the order waits for the hold: every step of the
        // walk meets the index as the hold found it.
        second = rewrite(during, "a2", "a2b");
        during.signalChild();
        std::string order;
        for (a->goTop(); !a->eof(); a->skip())
            order += text(a, 1) + ",";
        EXPECT_EQ(order, "k2,r1,r3,");
    }
    during.waitChild();
    ASSERT_TRUE(succeeded(second));
    ASSERT_TRUE(a->seek(std::string_view("a2")));
    EXPECT_EQ(a->recNo(), 2);
    EXPECT_EQ(text(a, 2), "a2b");
}

TEST_F(RecordVersionTest, TwoFieldsOfOneRecordNeverComeFromTwoVersions) {
    WorkArea* a = open();
    ASSERT_TRUE(a->goTo(2));
    // Another process rewrites the record between the reads of its two fields.
    Gate gate;
    const pid_t child = rewrite(gate, "x2", "x2b");
    const std::string first = text(a, 1);
    gate.signalChild();
    gate.waitChild();
    const std::string second = text(a, 2);
    ASSERT_TRUE(succeeded(child));
    EXPECT_EQ(first, "r2");
    EXPECT_EQ(second, "r2b") << "the second field came from the record rewritten meanwhile";
    // The deletion mark comes from the same reading too.
    EXPECT_FALSE(a->deleted());
}

} // namespace
} // namespace vorlap::table::test

namespace vorlap::table::test {
namespace {

// Another process keeps a table open with its declared index and a temporary order of its own
// (built from the table, of one process): each change this one commits (an append, a key
// changed, a field no declared key reads, a memo rewritten, a deletion) shows at the keeper's
// next seek and walk of the declared order, in a fresh record count, and, once the keeper
// builds its temporary order again because the change count says another process changed the
// table, in that order too. The keeper's own changes reach its temporary order at once and
// never ask for it to be built again.
TEST_F(ProcessTest, EveryChangeAnotherProcessCommitsShowsInEveryOrderTheKeeperHolds) {
    WorkArea* w =
        createAndOpen("c", {{"KEY", 'C', 6, 0}, {"ITEM", 'C', 4, 0}, {"TEXT", 'M', 10, 0}});
    for (const auto& [key, item, text] :
         {std::tuple{"k1", "i2", "one"}, {"k2", "i1", "two"}, {"k3", "i3", "three"}})
        ASSERT_TRUE(w->appendWith({{1, Value(key)}, {2, Value(item)}, {3, Value(text)}}));
    ASSERT_TRUE(w->createIndex(file("ck"), "KEY"));
    closeAllAreas();
    const std::string path = file("c");
    struct Row {
        std::string key, item, text;
    };
    // What the table holds after each step, live records in record order.
    std::vector<Row> model = {{"k1", "i2", "one"}, {"k2", "i1", "two"}, {"k3", "i3", "three"}};
    const std::vector<std::function<bool(WorkArea&)>> steps = {
        [](WorkArea& a) {
            return a.appendWith({{1, Value("k4")}, {2, Value("i0")}, {3, Value("four")}});
        },
        [](WorkArea& a) { return a.goTo(1) && a.lockRecord(1) && a.fieldPut(1, Value("k9")); },
        [](WorkArea& a) { return a.goTo(2) && a.lockRecord(2) && a.fieldPut(2, Value("i7")); },
        [](WorkArea& a) {
            return a.goTo(3) && a.lockRecord(3) &&
                   a.fieldPut(3, Value(std::string(700, 'x') + " rewritten"));
        },
        [](WorkArea& a) { return a.goTo(2) && a.lockRecord(2) && a.deleteRecord(); },
    };
    const std::vector<std::function<void()>> expected = {
        [&] {
            model.push_back({"k4", "i0", "four"});
        },
        [&] { model[0].key = "k9"; },
        [&] { model[1].item = "i7"; },
        [&] { model[2].text = std::string(700, 'x') + " rewritten"; },
        [&] { model.erase(model.begin() + 1); },
    };
    Gate gate;
    const pid_t child = spawn([&] {
        selectArea(10);
        if (!useTable(path, "X")) return false;
        WorkArea* a = currentArea();
        if (a->openIndex(file("ck")) != IndexStatus::Ok) return false;
        for (const auto& step : steps) {
            gate.waitParent();
            if (!step(*a) || !a->commit()) return false;
            a->unlockAll();
            gate.signalParent();
        }
        return true;
    });
    selectArea(1);
    ASSERT_TRUE(useTable(path));
    WorkArea* b = currentArea();
    const auto openOrders = [&](std::uint64_t& seen) {
        b->clearIndexes();
        if (b->openIndex(file("ck")) != IndexStatus::Ok) return false;
        // The count before the records are read for the build.
        seen = b->changeCount();
        return b->createIndex(file("ctemp"), "ITEM+KEY") &&
               b->openIndex(file("ctemp"), {}, WorkArea::IndexUse::Temporary) == IndexStatus::Ok;
    };
    std::uint64_t seen = 0;
    ASSERT_TRUE(openOrders(seen));
    const auto trim = [](std::string s) {
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    // The keeper's view: the declared order's walk (key, item, text) and the temporary order's
    // keys, with the record count.
    const auto look = [&](int order) {
        std::vector<std::string> out;
        b->setOrder(order);
        for (b->goTop(); !b->eof(); b->skip())
            if (!b->deleted())
                out.push_back(trim(b->fieldGet(1).text()) + "/" + trim(b->fieldGet(2).text()) +
                              "/" + b->fieldGet(3).text());
        return out;
    };
    const auto want = [&](bool byItem) {
        std::vector<Row> rows = model;
        std::sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) {
            return byItem ? x.item + x.key < y.item + y.key : x.key < y.key;
        });
        std::vector<std::string> out;
        for (const Row& r : rows)
            out.push_back(r.key + "/" + r.item + "/" + r.text);
        return out;
    };
    // Pages read now are kept for the next looks.
    ASSERT_EQ(look(1), want(false));
    ASSERT_EQ(look(2), want(true));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        gate.signalChild();
        gate.waitChild();
        expected[i]();
        // The seek by the key the step left first, then the walks.
        b->setOrder(1);
        const std::string first = want(false).front();
        EXPECT_TRUE(b->seek(std::string_view(first.substr(0, first.find('/'))))) << i;
        EXPECT_EQ(look(1), want(false)) << "step " << i;
        EXPECT_EQ(b->recCount(), 4) << i;
        ASSERT_TRUE(b->changedElsewhere(seen)) << "step " << i;
        ASSERT_TRUE(openOrders(seen)) << i;
        EXPECT_EQ(look(2), want(true)) << "step " << i;
        EXPECT_FALSE(b->changedElsewhere(seen)) << i;
    }
    ASSERT_TRUE(succeeded(child));
    // The keeper's own change reaches its temporary order and counts as no one else's.
    b->setOrder(0);
    ASSERT_TRUE(b->appendWith({{1, Value("k5")}, {2, Value("i5")}, {3, Value("five")}}));
    ASSERT_TRUE(b->commit());
    model.push_back({"k5", "i5", "five"});
    EXPECT_FALSE(b->changedElsewhere(seen));
    EXPECT_EQ(look(2), want(true));
}

// Pages kept from one taking of the update lock to the next, however long ago, give way to a
// change another process made, even when that process made 65,536 changes, which bring the
// 16-bit version word back where it was and leave the root and the size as they were.
TEST_F(ProcessTest, KeptPagesGiveWayAfterAsManyChangesAsTheVersionWordCounts) {
    WorkArea* w = createAndOpen("v", {{"KEY", 'C', 8, 0}});
    for (const char* key : {"a", "b", "c"})
        ASSERT_TRUE(w->appendWith({{1, Value(key)}}));
    ASSERT_TRUE(w->createIndex(file("vk"), "KEY"));
    closeAllAreas();
    const std::string path = file("v");
    Gate gate;
    const pid_t child = spawn([&] {
        selectArea(10);
        if (!useTable(path, "X")) return false;
        WorkArea* a = currentArea();
        if (a->openIndex(file("vk")) != IndexStatus::Ok) return false;
        gate.waitParent();
        if (!a->goTo(2) || !a->lockRecord(2)) return false;
        // Each change moves the record's entry within the one leaf; the last leaves "b65535".
        for (int i = 0; i < 65536; ++i)
            if (!a->fieldPut(1, Value("b" + std::to_string(i)))) return false;
        if (!a->commit()) return false;
        a->unlockAll();
        gate.signalParent();
        return true;
    });
    selectArea(1);
    ASSERT_TRUE(useTable(path));
    WorkArea* b = currentArea();
    ASSERT_EQ(b->openIndex(file("vk")), IndexStatus::Ok);
    ASSERT_TRUE(b->seek(std::string_view("b")));
    gate.signalChild();
    gate.waitChild();
    ASSERT_TRUE(succeeded(child));
    EXPECT_FALSE(b->seek(std::string_view("b       ")));
    ASSERT_TRUE(b->seek(std::string_view("b65535")));
    EXPECT_EQ(b->recNo(), 2);
}

} // namespace
} // namespace vorlap::table::test

namespace vorlap::table::test {
namespace {

// The read calls the process made so far.
long readCalls() {
    std::FILE* f = std::fopen("/proc/self/io", "r");
    if (!f) return -1;
    char line[128];
    long n = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "syscr: %ld", &n) == 1) break;
    std::fclose(f);
    return n;
}

// A shared area's index pages stay with the process while no one changes the index, however long
// since they were read: a seek made again a while later reads the header and the record, not the
// pages down a deep tree again.
TEST_F(ProcessTest, IndexPagesAreKeptWhileTheIndexIsUnchangedHoweverLongAgo) {
    WorkArea* w = createAndOpen("p", {{"KEY", 'C', 120, 0}}, true);
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(w->appendWith({{1, Value("k" + std::to_string(i * 7919 % 3001))}}));
    ASSERT_TRUE(w->createIndex(file("pk"), "KEY"));
    closeAllAreas();
    selectArea(1);
    ASSERT_TRUE(useTable(file("p")));
    WorkArea* a = currentArea();
    ASSERT_EQ(a->openIndex(file("pk")), IndexStatus::Ok);
    ASSERT_TRUE(a->seek(std::string_view("k1234")));
    const long first = readCalls();
    if (first < 0) GTEST_SKIP() << "no count of read calls here";
    ASSERT_TRUE(a->seek(std::string_view("k1234")));
    const long quick = readCalls() - first;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = readCalls();
    ASSERT_TRUE(a->seek(std::string_view("k1234")));
    const long later = readCalls() - before;
    // Four items of 128 bytes a page: a tree of several levels, none of them read again.
    EXPECT_LE(later, quick) << "right away " << quick << " read calls, 200 ms later " << later;
}

} // namespace
} // namespace vorlap::table::test

namespace vorlap::table::test {
namespace {

// The descriptor of this process's that has the file open, or -1.
int openDescriptorOf(const std::string& path) {
    struct stat want {};
    if (::stat(path.c_str(), &want) != 0) return -1;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(e.path().filename().c_str());
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_dev == want.st_dev && st.st_ino == want.st_ino)
            return fd;
    }
    return -1;
}

// The reads of one descriptor while it lives.
struct ReadCount {
    long reads = 0;
    ReadFaultHook before;
    explicit ReadCount(int fd) {
        before = setReadFaultHook([this, fd](int read) {
            if (read == fd) ++reads;
            return 0;
        });
    }
    ~ReadCount() { setReadFaultHook(before); }
};

std::string listKey(int i) {
    char k[16];
    std::snprintf(k, sizeof k, "k%07d", i);
    return k;
}

// A long list walked in a shared area, one step (one taking of the update lock) at a time, as a
// list's arrow does: while no one changes the index, each of its pages is read once, however
// deep in the list the step is and however many pages lie behind it; a step back over rows
// already passed reads none (the header, read at a taking to learn whether another copy changed
// the index, is no page of the tree). An index of more pages than the process keeps is still
// walked whole and in order, each page read about once. A change of another copy deep in the
// list is seen all the same.
TEST_F(ProcessTest, AStepDeepInALongSharedListReadsNoIndexPageItReadBefore) {
    struct Case {
        const char* what;
        int keySize;
        int records;
        bool withinKept; // the index has fewer pages than the process keeps of it
    };
    const Case cases[] = {
        {"short keys", 10, 20000, true},
        {"long keys, more pages than are kept", 250, 5500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("list") + std::to_string(c.keySize);
        WorkArea* w = createAndOpen(name, {{"KEY", 'C', c.keySize, 0}}, true);
        for (int i = 0; i < c.records; ++i)
            ASSERT_TRUE(w->appendWith({{1, Value(listKey(i * 7919 % c.records))}}));
        ASSERT_TRUE(w->createIndex(file(name + "k"), "KEY"));
        closeAllAreas();
        selectArea(1);
        ASSERT_TRUE(useTable(file(name)));
        WorkArea* a = currentArea();
        ASSERT_EQ(a->openIndex(file(name + "k")), IndexStatus::Ok);
        const std::string index = file(name + "k.ntx");
        const int fd = openDescriptorOf(index);
        ASSERT_GE(fd, 0);
        const long pages = static_cast<long>(std::filesystem::file_size(index) / 1024) - 1;
        if (!c.withinKept) {
            ASSERT_GT(pages, 4096) << "the index must outgrow what is kept";
        }
        ASSERT_TRUE(a->goTop());

        // Down the whole list, from the first row to the last.
        long steps = 0;
        std::string previous = a->fieldGet(1).text();
        bool ordered = true;
        {
            ReadCount count(fd);
            while (a->skip(1)) {
                ++steps;
                const std::string key = a->fieldGet(1).text();
                ordered = ordered && previous < key;
                previous = key;
            }
            EXPECT_EQ(steps, c.records - 1);
            EXPECT_TRUE(ordered);
            // At most the header at each step, and each page once (beyond what is kept, the
            // pages of the path down again at each fresh start).
            const long allowed = steps + pages + (c.withinKept ? 0 : 64);
            EXPECT_LE(count.reads, allowed) << count.reads << " index reads for " << steps
                                            << " steps over " << pages << " pages";
        }
        if (!c.withinKept) {
            closeAllAreas();
            continue;
        }

        // Back up over the last thousand rows: every page was read on the way down.
        ASSERT_TRUE(a->goBottom());
        {
            ReadCount count(fd);
            for (int i = 0; i < 1000; ++i)
                ASSERT_TRUE(a->skip(-1));
            EXPECT_LE(count.reads, 1000) << count.reads << " index reads for 1000 steps back";
        }
        EXPECT_EQ(a->fieldGet(1).text(), listKey(c.records - 1001) + std::string(2, ' '));

        // Another copy adds a row among the last ones: the steps down see it.
        const std::string path = file(name);
        const pid_t child = spawn([&] {
            selectArea(10);
            if (!useTable(path, "X")) return false;
            WorkArea* b = currentArea();
            if (b->openIndex(index) != IndexStatus::Ok) return false;
            return b->appendWith({{1, Value(listKey(c.records - 500) + "a")}}) && b->commit();
        });
        ASSERT_TRUE(succeeded(child));
        long rows = 0;
        bool seen = false;
        while (a->skip(1)) {
            ++rows;
            seen = seen || a->fieldGet(1).text() == listKey(c.records - 500) + "a ";
        }
        EXPECT_EQ(rows, 1001);
        EXPECT_TRUE(seen);
        closeAllAreas();
    }
}

} // namespace
} // namespace vorlap::table::test
