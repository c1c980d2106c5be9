// A change of a record that several calls make (its fields put one by one, an append filled field
// by field, a deletion beside a field, a change let go of without a commit) reaches the table in
// one write. A power cut or a kill at any moment leaves each record as before its change or as
// after it, memo texts included, and an appended record whole or absent; another copy reading
// the record between two of the calls reads it as before.

#include "platform/table/cutmarks.h"
#include "platform/table/durable.h"
#include "tablefixture.h"
#include "testsupport/crashstates.h"
#include "testsupport/filerecorder.h"
#include "testsupport/platform/table/xbaseleitor.h"
#include "testsupport/statecheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>

namespace vorlap::table::test::wholechange {
namespace {

using namespace vorlap::test;
namespace fs = std::filesystem;

constexpr int kKeyWidth = 120;
constexpr int kRecords = 30;
// Record 21 lies across the file's first 4 KiB boundary (a header of 225 bytes, records of 192).
constexpr long kAcross = 21;
const char* const kIndexes[] = {"mfname.ntx", "mfcat.ntx", "mfid.ntx"};

const BootId kEarlierBoot = {0xB0, 0x07, 0xE4, 0x71, 0xE2, 0x01, 0x02, 0x03,
                             0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x21};

enum Field { kId = 1, kName, kCat, kStamp, kNote, kText };

const Structure& structure() {
    static const Structure fields = {{"ID", 'N', 6, 0},    {"NAME", 'C', kKeyWidth, 0},
                                     {"CAT", 'C', 1, 0},   {"DHATZ", 'C', 14, 0},
                                     {"NOTE", 'C', 40, 0}, {"TEXTO", 'M', 10, 0}};
    return fields;
}

std::string nameOf(long record, int version) {
    char text[24];
    std::snprintf(text, sizeof text, "N%05ld-%d", (record * 7919) % 10007, version);
    std::string key = text;
    key.resize(kKeyWidth, '.');
    return key;
}

std::string textOf(long record, int version) {
    char head[32];
    std::snprintf(head, sizeof head, "T%03ld v%d ", record, version);
    std::string text = head;
    const std::size_t length = 100 + static_cast<std::size_t>((record + version) % 3) * 500;
    while (text.size() < length)
        text += static_cast<char>('a' + (record + static_cast<long>(text.size())) % 26);
    return text;
}

// The fields of a record in a version, in the order a save puts them one by one.
std::vector<std::pair<int, Value>> fieldsOf(long record, int version) {
    return {{kName, Value(nameOf(record, version))},
            {kCat, Value((record + version) % 2 ? "A" : "B")},
            {kStamp, Value("2026121610" + std::to_string(1000 + version))},
            {kNote, Value("nota " + std::to_string(record) + "/" + std::to_string(version))},
            {kText, Value(textOf(record, version))},
            {kId, Value(static_cast<double>(record))}};
}

// The table with its records (version 0) and its orders, made alone.
void makeTable(const fs::path& folder) {
    const std::string table = fromPath(folder / "mf.dbf");
    auto made = createTable(table, structure());
    ASSERT_TRUE(made) << made.error().message;
    selectArea(1);
    ASSERT_TRUE(useTable(table, "", true)) << lastOpenError();
    WorkArea* a = currentArea();
    for (long r = 1; r <= kRecords; ++r)
        ASSERT_TRUE(a->appendWith(fieldsOf(r, 0))) << a->lastError();
    ASSERT_TRUE(a->commit());
    ASSERT_TRUE(a->createIndex(fromPath(folder / "mfname"), "NAME"));
    IndexOptions onlyA;
    onlyA.condition = "CAT = \"A\"";
    ASSERT_TRUE(a->createIndex(fromPath(folder / "mfcat"), "CAT + LEFT(NAME, 40)", onlyA));
    ASSERT_TRUE(a->createIndex(fromPath(folder / "mfid"), "STR(ID, 6)"));
    closeAllAreas();
}

WorkArea* openShared(const fs::path& folder) {
    selectArea(lowestFreeArea());
    if (!useTable(fromPath(folder / "mf.dbf"))) return nullptr;
    WorkArea* a = currentArea();
    for (const char* name : kIndexes)
        if (a->openIndex(fromPath(folder / name)) != IndexStatus::Ok) return nullptr;
    return a;
}

// Puts the fields one call each.
bool putOneByOne(WorkArea* a, const std::vector<std::pair<int, Value>>& fields) {
    for (const auto& [pos, value] : fields)
        if (!a->fieldPut(pos, value)) return false;
    return true;
}

class WholeChange : public TableTest {
protected:
    fs::path live() const { return dir_ / "live"; }
};

TEST_F(WholeChange, ACutOrAKillAtAnyWriteLeavesEveryRecordAsBeforeOrAfterItsChange) {
    fs::create_directories(live());
    makeTable(live());
    const FolderImage before = readFolder(live());

    std::vector<std::vector<std::string>> versions;
    std::vector<std::vector<std::string>> commits;
    std::vector<FileChange> changes;
    std::size_t end = 0;
    {
        OtherBootScope earlierBoot(kEarlierBoot);
        FileRecorder recorder(live());
        WorkArea* a = openShared(live());
        ASSERT_NE(a, nullptr) << lastOpenError();
        a->setOrder(0);
        versions.push_back(tableImage(*a));
        const auto committed = [&] {
            ASSERT_TRUE(a->commit()) << a->lastError();
            a->unlockAll();
            commits.push_back(tableImage(*a));
        };
        DurableAction action;
        // A save of a record field by field: a key, a condition, a memo text and the others.
        for (const long r : {4L, kAcross}) {
            ASSERT_TRUE(a->goTo(r) && a->lockRecord(r));
            ASSERT_TRUE(putOneByOne(a, fieldsOf(r, 1))) << a->lastError();
            committed();
        }
        // An append filled field by field.
        ASSERT_TRUE(a->appendBlank()) << a->lastError();
        ASSERT_TRUE(putOneByOne(a, fieldsOf(kRecords + 1, 1))) << a->lastError();
        committed();
        // A change let go of without a commit (the lock let go writes it), then a deletion
        // beside a field in the next record's change, committed with it.
        ASSERT_TRUE(a->goTo(10) && a->lockRecord(10));
        ASSERT_TRUE(a->fieldPut(kName, Value(nameOf(10, 1))) && a->fieldPut(kNote, Value("x")));
        ASSERT_TRUE(a->unlockRecord(10)) << a->lastError();
        ASSERT_TRUE(a->goTo(12) && a->lockRecord(12));
        ASSERT_TRUE(a->fieldPut(kNote, Value("apagado")) && a->deleteRecord());
        committed();
        // An append whose filling ends at a move of the area: the seek writes it as it stands.
        ASSERT_TRUE(a->appendBlank() && a->fieldPut(kId, Value(99.0)) &&
                    a->fieldPut(kName, Value(nameOf(99, 1))));
        a->setOrder(1);
        EXPECT_TRUE(a->seek(std::string_view(nameOf(4, 1))));
        a->setOrder(0);
        committed();
        ASSERT_TRUE(action.finish());
        versions.push_back(tableImage(*a));
        end = recorder.size();
        recorder.stop();
        changes = recorder.changes();
        closeAllAreas();
    }
    ASSERT_EQ(versions[1].size(), static_cast<std::size_t>(kRecords + 2));

    // Every cut point; at each the kills (every prefix of the writes, in the order made) and the
    // cuts (pieces lost in turn, and seeded choices).
    CrashStates states(before, changes);
    std::set<std::uint64_t> seen;
    std::vector<CrashState> all;
    const auto add = [&](const std::vector<CrashState>& more) {
        const auto fresh = states.distinct(more, seen);
        all.insert(all.end(), fresh.begin(), fresh.end());
    };
    std::mt19937 random(20261216);
    for (const std::size_t cut : states.cutPoints(0, end)) {
        add(states.prefixes(cut));
        add(states.lostOne(cut));
        add(states.randomAcross(cut, 4, random));
    }

    std::vector<std::string> reports;
    const auto previous = setIndexProblemReporter(
        [&](const std::string& message, IndexReport) { reports.push_back(message); });
    LeitorXBase reader;
    ASSERT_TRUE(reader.ok());
    StateTally tally;
    int number = 0;
    for (const CrashState& state : all) {
        const fs::path folder = dir_ / ("state" + std::to_string(++number));
        ASSERT_TRUE(writeFolder(states.image(state), folder));
        std::vector<std::string> declared;
        for (const char* name : kIndexes)
            declared.push_back(fromPath(folder / name));
        // The action was broken off in every state but the last ones.
        const bool finished = state.cut >= end;
        const auto& was = finished ? versions[1] : versions[0];
        std::string found;
        std::vector<std::vector<long>> expected;
        std::map<long, long> ids; // each record's ID, as the engine read it alone
        bool readable = false;
        for (const bool alone : {false, true}) {
            reports.clear();
            selectArea(1);
            if (!useTable(fromPath(folder / "mf.dbf"), "", alone)) {
                found += std::string(alone ? "alone" : "shared") +
                         ": the table is refused: " + lastOpenError() + "\n";
                continue;
            }
            WorkArea* a = currentArea();
            for (const std::string& path : declared)
                a->openIndex(path);
            const std::string problems =
                recordsProblems(*a, was, versions[1], commits) +
                ordersProblems(*a, declared, reports, alone, alone ? &expected : nullptr);
            if (!problems.empty())
                found += std::string(alone ? "alone" : "shared") + ":\n" + problems;
            readable = alone && problems.empty();
            if (readable) {
                a->setOrder(0);
                for (a->goTop(); !a->eof(); a->skip())
                    ids[a->recNo()] = static_cast<long>(a->fieldGet(kId).number());
            }
            closeAllAreas();
        }
        // The independent reader walks each order as the lone opening left it.
        if (readable)
            found += xbaseOrdersProblems(reader, fromPath(folder / "mf.dbf"), declared, expected,
                                         "ID", [&ids](long record) { return ids[record]; });
        leaveStateFolder(folder);
        tally.add(state.family, states.describe(state), found);
    }
    setIndexProblemReporter(previous);
    std::printf("[ cuts     ] %zu changes recorded, %zu states\n%s", changes.size(), all.size(),
                tally.summary().c_str());
    EXPECT_EQ(tally.failed(), 0) << tally.summary() << tally.firstFailures();
    EXPECT_GE(all.size(), 100u);
}

// What a child reads of a record and of the table's count, sent back through a pipe.
struct Reading {
    long count = 0;
    std::string record;
    std::string appended; // the record past the first count, when the table counts one
};

TEST_F(WholeChange, AnotherCopyReadsTheRecordAsBeforeUntilItsChangeIsWritten) {
    fs::create_directories(live());
    makeTable(live());
    WorkArea* a = openShared(live());
    ASSERT_NE(a, nullptr) << lastOpenError();
    a->setOrder(0);
    const std::vector<std::string> before = tableImage(*a);

    Gate gate;
    int answers[2];
    ASSERT_EQ(::pipe(answers), 0);
    // The child reads record 4, the count and the record past the first count each time the
    // parent lets it, through the physical order; while no append is under way, also record 4
    // through the order on NAME, where it stands under its old key.
    const pid_t child = spawn([&] {
        closeAllAreas();
        WorkArea* b = openShared(live());
        if (!b) return false;
        for (;;) {
            char what = 0;
            if (::read(gate.toChild[0], &what, 1) != 1 || what == 'q') return true;
            Reading r;
            b->setOrder(0);
            r.count = b->recCount();
            r.record = recordImage(*b, 4);
            if (r.count > kRecords) r.appended = recordImage(*b, kRecords + 1);
            if (what == 'k') {
                b->setOrder(1);
                if (!b->seek(std::string_view(nameOf(4, 0))) || b->recNo() != 4)
                    r.record += " (not found by key)";
            }
            // Each number in 8 bytes, each text after its length.
            std::string line;
            const auto number = [&](std::uint64_t n) {
                line.append(reinterpret_cast<const char*>(&n), sizeof n);
            };
            number(static_cast<std::uint64_t>(r.count));
            number(r.record.size());
            line += r.record;
            number(r.appended.size());
            line += r.appended;
            if (::write(answers[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                return false;
        }
    });
    ASSERT_GT(child, 0);
    const auto ask = [&](char what) {
        Reading r;
        EXPECT_EQ(::write(gate.toChild[1], &what, 1), 1);
        const auto number = [&] {
            std::uint64_t n = 0;
            return readFromChild(answers[0], &n, sizeof n) ? n : 0;
        };
        const auto text = [&](std::string& out) {
            out.assign(number(), '\0');
            return out.empty() || readFromChild(answers[0], out.data(), out.size());
        };
        r.count = static_cast<long>(number());
        if (text(r.record)) text(r.appended);
        return r;
    };

    // Record 4 changed field by field: read as before between every two calls.
    ASSERT_TRUE(a->goTo(4) && a->lockRecord(4));
    int step = 0;
    for (const auto& [pos, value] : fieldsOf(4, 1)) {
        ASSERT_TRUE(a->fieldPut(pos, value)) << a->lastError();
        const Reading r = ask('k');
        EXPECT_EQ(r.record, before[3])
            << "after the fieldPut of field " << pos << " (call " << ++step << ")";
    }
    ASSERT_TRUE(a->commit()) << a->lastError();
    a->unlockAll();
    EXPECT_EQ(ask('r').record, recordImage(*a, 4)) << "after the commit";
    EXPECT_NE(recordImage(*a, 4), before[3]);

    // An append filled field by field: absent for the other copy until it is written whole.
    ASSERT_TRUE(a->appendBlank()) << a->lastError();
    for (const auto& [pos, value] : fieldsOf(kRecords + 1, 1)) {
        const Reading r = ask('r');
        EXPECT_EQ(r.count, kRecords) << "before the fieldPut of field " << pos;
        EXPECT_EQ(r.appended, "") << "before the fieldPut of field " << pos;
        ASSERT_TRUE(a->fieldPut(pos, value)) << a->lastError();
    }
    ASSERT_TRUE(a->commit()) << a->lastError();
    a->unlockAll();
    const Reading r = ask('k');
    EXPECT_EQ(r.count, kRecords + 1);
    EXPECT_EQ(r.appended, recordImage(*a, kRecords + 1));
    EXPECT_EQ(::write(gate.toChild[1], "q", 1), 1);
    EXPECT_TRUE(succeeded(child));
    ::close(answers[0]);
    ::close(answers[1]);
}

// A table a cut left with records that no writer finished (the count reached the disk, the
// records' pieces did not: zeros, or the bytes of a record cut short), opened beside another copy
// that holds it open, so that no one mends it: no such record is ever read as data.
TEST_F(WholeChange, ACutTableBesideAnotherCopyReadsNoRecordThatNoWriterFinished) {
    fs::create_directories(live());
    makeTable(live());
    const std::string table = fromPath(live() / "mf.dbf");
    // Records 7 and 8: a piece of zeros, and the tail of another record where a deletion flag
    // should stand.
    {
        FileHandle f(openFile(table, OpenMode::ReadWrite));
        ASSERT_TRUE(f.valid());
        const off_t header = 225;
        const std::string zeros(192, '\0');
        ASSERT_TRUE(writeAt(f.fd(), zeros.data(), zeros.size(), header + 6 * 192));
        const char stray = 'Q';
        ASSERT_TRUE(writeAt(f.fd(), &stray, 1, header + 7 * 192));
    }
    Gate gate;
    const pid_t holder = spawn([&] {
        closeAllAreas();
        selectArea(1);
        if (!useTable(table)) return false;
        gate.signalParent();
        gate.waitParent();
        return true;
    });
    ASSERT_GT(holder, 0);
    gate.waitChild();
    std::vector<std::string> reports;
    const auto previous = setIndexProblemReporter(
        [&](const std::string& message, IndexReport) { reports.push_back(message); });
    WorkArea* a = openShared(live());
    ASSERT_NE(a, nullptr) << lastOpenError();
    // Every order gives the records it holds but those two (the second only those of CAT "A").
    for (int order = 0; order <= 3; ++order) {
        a->setOrder(order);
        std::set<long> read;
        for (a->goTop(); !a->eof(); a->skip()) {
            read.insert(a->recNo());
            ASSERT_LE(read.size(), static_cast<std::size_t>(kRecords)) << "order " << order;
        }
        std::set<long> expected;
        for (long r = 1; r <= kRecords; ++r)
            if (r != 7 && r != 8 && (order != 2 || r % 2 == 1)) expected.insert(r);
        EXPECT_EQ(read, expected) << "order " << order;
    }
    a->setOrder(0);
    EXPECT_FALSE(a->goTo(7));
    EXPECT_FALSE(a->goTo(8));
    EXPECT_TRUE(a->goTo(9));
    closeAllAreas();
    setIndexProblemReporter(previous);
    gate.signalChild();
    EXPECT_TRUE(succeeded(holder));
}

} // namespace
} // namespace vorlap::table::test::wholechange
