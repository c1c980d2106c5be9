// A power cut in the middle of shared work on a table with a memo file and four orders (three
// on long keys: few items a page). The file layer's writes and flushes are recorded during two
// user actions; every state a cut may leave of the folder (testsupport/crashstates.h) is then
// opened by the engine shared, then alone, and read by the independent xBase reader: the table
// opens, each record it counts is whole as before or as after the action broken off, the
// records of finished actions are there, and every order agrees with the table or, shared, is
// refused and reported; alone, none is refused.

#include "platform/table/cutmarks.h"
#include "platform/table/durable.h"
#include "tablefixture.h"
#include "testsupport/crashstates.h"
#include "testsupport/filerecorder.h"
#include "testsupport/platform/table/xbaseleitor.h"
#include "testsupport/statecheck.h"
#include "treeshape.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>

namespace vorlap::table::test {
namespace {

using namespace vorlap::test;
namespace fs = std::filesystem;

constexpr int kKeyWidth = 150; // six items a page
constexpr int kBefore = 2;     // records before the recording (the text order takes its width)
constexpr int kFirst = 40;     // records the first action appends
constexpr int kSecond = 4;     // records the second action appends

const char* const kIndexes[] = {"pcname.ntx", "pccat.ntx", "pctext.ntx", "pcid.ntx"};

const BootId kEarlierBoot = {0xB0, 0x07, 0xE4, 0x71, 0xE2, 0x01, 0x02, 0x03,
                             0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};

std::string nameKey(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "N%05d", (i * 7919) % 10007);
    std::string key = text;
    key.resize(kKeyWidth, '.');
    return key;
}

// A memo text of the record, in its version, at least 100 characters long: one to four blocks.
std::string textFor(int record, int version, std::size_t length) {
    char head[40];
    std::snprintf(head, sizeof head, "T%03d v%d %05d ", record, version, (record * 331) % 997);
    std::string text = head;
    while (text.size() < length)
        text += static_cast<char>('a' + (record + static_cast<int>(text.size())) % 26);
    text.resize(length);
    return text;
}

std::size_t firstLength(int record) {
    return 120 + static_cast<std::size_t>(record % 4) * 450;
}

std::vector<std::pair<int, Value>> bornWith(int i) {
    return {{1, Value(i)},
            {2, Value(nameKey(i))},
            {3, Value(i % 2 ? "A" : "B")},
            {4, Value(textFor(i, 0, firstLength(i)))}};
}

class PowerCut : public TableTest {
protected:
    fs::path live() const { return dir_ / "live"; }
    std::string inLive(const std::string& name) const { return fromPath(live() / name); }

    // One change of a saved record: a commit of its own, as a save of the program makes it.
    void change(WorkArea* a, long record, const std::vector<std::pair<int, Value>>& values) {
        a->setOrder(0);
        ASSERT_TRUE(a->goTo(record));
        ASSERT_TRUE(a->lockRecord());
        ASSERT_TRUE(a->fieldPuts(values)) << a->lastError();
        ASSERT_TRUE(a->commit()) << a->lastError();
        a->unlockAll();
        commits_.back().push_back(tableImage(*a));
    }
    void append(WorkArea* a, int i) {
        ASSERT_TRUE(a->appendWith(bornWith(i))) << a->lastError();
        ASSERT_TRUE(a->commit()) << a->lastError();
        a->unlockAll();
        commits_.back().push_back(tableImage(*a));
    }
    // Per recorded action, the table after each of its commits.
    std::vector<std::vector<std::vector<std::string>>> commits_;
    // The records with the lowest keys in the order, leaving out those in `taken`.
    std::vector<long> lowest(WorkArea* a, int order, int count, std::set<long>& taken) {
        std::vector<long> out;
        a->setOrder(order);
        for (a->goTop(); !a->eof() && static_cast<int>(out.size()) < count; a->skip())
            if (taken.insert(a->recNo()).second) out.push_back(a->recNo());
        a->setOrder(0);
        return out;
    }
};

TEST_F(PowerCut, EveryStateOpensWithItsRecordsWholeAndEveryOrderAgreeingOrRefused) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    fs::create_directories(live());
    // The table, its first records and its orders, on the disk before the recording.
    {
        auto made = createTable(inLive("pc.dbf"), {{"ID", 'N', 6, 0},
                                                   {"NAME", 'C', kKeyWidth, 0},
                                                   {"CAT", 'C', 1, 0},
                                                   {"TEXTO", 'M', 10, 0}});
        ASSERT_TRUE(made) << made.error().message;
        selectArea(1);
        ASSERT_TRUE(useTable(inLive("pc.dbf"), "", true)) << lastOpenError();
        WorkArea* a = currentArea();
        for (int i = 1; i <= kBefore; ++i)
            ASSERT_TRUE(a->appendWith(bornWith(i)));
        ASSERT_TRUE(a->commit());
        ASSERT_TRUE(a->createIndex(inLive("pcname"), "NAME"));
        IndexOptions onlyA;
        onlyA.condition = "CAT = \"A\"";
        ASSERT_TRUE(a->createIndex(inLive("pccat"), "CAT + LEFT(NAME, 120)", onlyA));
        ASSERT_TRUE(a->createIndex(inLive("pctext"), "LEFT(TEXTO, 100)"));
        ASSERT_TRUE(a->createIndex(inLive("pcid"), "STR(ID, 6)"));
        closeAllAreas();
    }
    const FolderImage before = readFolder(live());

    // The recorded work: two user actions on a shared area.
    std::vector<std::vector<std::string>> versions;
    std::vector<std::size_t> ends;
    std::vector<FileChange> changes;
    {
        // Recorded as a machine of a boot that the cut ends: the states are opened after the
        // machine started again.
        OtherBootScope earlierBoot(kEarlierBoot);
        FileRecorder recorder(live());
        selectArea(1);
        ASSERT_TRUE(useTable(inLive("pc.dbf"))) << lastOpenError();
        WorkArea* a = currentArea();
        for (const char* name : kIndexes)
            ASSERT_EQ(a->openIndex(inLive(name)), IndexStatus::Ok) << a->lastError();
        versions.push_back(tableImage(*a));
        ASSERT_EQ(versions.back().size(), static_cast<std::size_t>(kBefore));
        {
            commits_.emplace_back();
            DurableAction first;
            for (int i = kBefore + 1; i <= kBefore + kFirst; ++i)
                append(a, i);
            ASSERT_TRUE(first.finish());
        }
        versions.push_back(tableImage(*a));
        ends.push_back(recorder.size());
        {
            commits_.emplace_back();
            DurableAction second;
            const int namePages = treeShape(inLive("pcname.ntx")).pages;
            for (int i = kBefore + kFirst + 1; i <= kBefore + kFirst + kSecond; ++i)
                append(a, i);
            EXPECT_GT(treeShape(inLive("pcname.ntx")).pages, namePages) << "no page split";
            // Saved records: keys changed, memo texts longer, shorter and as long, removals from
            // the front of two orders (pages emptied, merged with their neighbours).
            std::set<long> taken;
            for (const long r : {5L, 17L}) {
                taken.insert(r);
                change(a, r, {{2, Value(nameKey(5000 + static_cast<int>(r)))}});
            }
            const struct {
                long record;
                std::size_t length;
            } texts[] = {{6, 1800}, {11, 200}, {9, firstLength(9)}, {20, 130}};
            for (const auto& t : texts) {
                ASSERT_TRUE(taken.insert(t.record).second);
                change(a, t.record, {{4, Value(textFor(static_cast<int>(t.record), 1, t.length))}});
            }
            const int catPages = treeShape(inLive("pccat.ntx")).pages;
            for (const long r : lowest(a, 2, 6, taken))
                change(a, r, {{3, Value("B")}});
            EXPECT_LT(treeShape(inLive("pccat.ntx")).pages, catPages) << "no pages merged";
            for (const long r : lowest(a, 1, 5, taken))
                change(a, r,
                       {{2, Value("Z" + nameKey(static_cast<int>(r)).substr(0, kKeyWidth - 1))}});
            ASSERT_TRUE(second.finish());
        }
        versions.push_back(tableImage(*a));
        ends.push_back(recorder.size());
        recorder.stop();
        changes = recorder.changes();
        closeAllAreas();
    }
    ASSERT_EQ(versions[2].size(), static_cast<std::size_t>(kBefore + kFirst + kSecond));

    // The states: every cut point of both actions.
    CrashStates states(before, changes);
    const std::vector<std::size_t> firstCuts = states.cutPoints(0, ends[0]);
    const std::vector<std::size_t> secondCuts = states.cutPoints(ends[0], ends[1]);
    std::vector<std::size_t> allCuts = firstCuts;
    allCuts.insert(allCuts.end(), secondCuts.begin(), secondCuts.end());
    std::set<std::uint64_t> seen;
    std::vector<CrashState> all;
    const auto add = [&](const std::vector<CrashState>& more) {
        const auto fresh = states.distinct(more, seen);
        all.insert(all.end(), fresh.begin(), fresh.end());
    };
    for (const std::size_t cut : secondCuts)
        add(states.lostOne(cut));
    for (const std::size_t cut : allCuts)
        add(states.prefixes(cut, std::max<std::size_t>(1, states.pending(cut).size() / 8)));
    std::mt19937 random(20240611);
    for (const std::size_t cut : allCuts) {
        add(states.randomPerFile(cut, 1, random));
        add(states.randomAcross(cut, 4, random));
    }

    // Each state opened shared, then alone.
    std::vector<std::string> reports;
    const auto previous = setIndexProblemReporter(
        [&](const std::string& message, IndexReport) { reports.push_back(message); });
    LeitorXBase reader;
    ASSERT_TRUE(reader.ok());

    StateTally tally;
    double phase[4]{}; // writing the states, shared, alone, the xBase reader
    int number = 0;
    for (const CrashState& state : all) {
        // Each state in a folder of its own.
        const fs::path folder = dir_ / ("state" + std::to_string(++number));
        const std::string table = fromPath(folder / "pc.dbf");
        std::vector<std::string> paths;
        for (const char* name : kIndexes)
            paths.push_back(fromPath(folder / name));
        const std::size_t finished = state.cut >= ends[1] ? 2 : state.cut >= ends[0] ? 1 : 0;
        const auto& was = versions[finished];
        const auto& will = versions[std::min<std::size_t>(finished + 1, 2)];
        auto mark = Clock::now();
        const auto lap = [&](int p) {
            const auto now = Clock::now();
            phase[p] += std::chrono::duration<double>(now - mark).count();
            mark = now;
        };
        ASSERT_TRUE(writeFolder(states.image(state), folder));
        lap(0);
        std::string found;
        std::vector<std::vector<long>> expected;
        bool readable = false;
        for (const bool alone : {false, true}) {
            reports.clear();
            selectArea(1);
            if (!useTable(table, "", alone)) {
                found += std::string(alone ? "alone" : "shared") +
                         ": the table is refused: " + lastOpenError() + "\n";
                lap(alone ? 2 : 1);
                continue;
            }
            WorkArea* a = currentArea();
            for (const std::string& path : paths)
                a->openIndex(path);
            const std::string problems =
                recordsProblems(*a, was, will, commits_[std::min<std::size_t>(finished, 1)]) +
                ordersProblems(*a, paths, reports, alone, &expected);
            if (!problems.empty())
                found += std::string(alone ? "alone" : "shared") + ":\n" + problems;
            closeAllAreas();
            readable = alone && problems.empty();
            lap(alone ? 2 : 1);
        }
        // The independent reader walks each order as the lone opening left it.
        if (readable)
            found += xbaseOrdersProblems(reader, table, paths, expected, "ID",
                                         [](long record) { return record; });
        leaveStateFolder(folder);
        lap(3);
        tally.add(state.family, states.describe(state), found);
    }
    setIndexProblemReporter(previous);

    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const std::string summary = tally.summary();
    std::printf("[ cuts     ] %zu changes recorded, %zu + %zu cut points, %zu states in %.1f s "
                "(writing %.1f s, shared %.1f s, alone %.1f s, xBase reader %.1f s)\n%s",
                changes.size(), firstCuts.size(), secondCuts.size(), all.size(), seconds, phase[0],
                phase[1], phase[2], phase[3], summary.c_str());
    EXPECT_EQ(tally.failed(), 0) << summary << tally.firstFailures();
    EXPECT_GE(all.size(), 300u);
}

} // namespace
} // namespace vorlap::table::test
