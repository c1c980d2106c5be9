// A table with a memo file and two orders emptied (zap) as the program empties it: opened alone,
// emptied, closed. Every state a power cut may leave of its folder (testsupport/crashstates.h:
// every subset of the pieces pending at each cut where they are few, the families of states
// elsewhere) opens shared and alone, with all its records whole as before or with none, and
// every order agreeing with the table or, shared, refused and reported (alone, one the cut left
// unreadable is the table objects' to build again). And a memo file that an
// older emptying left empty or without its header beside a table with records: the next opening
// without other users writes its header again, the records keep their pointers (a text that is
// gone answers an error when read, one still there reads as before) and the table opens.

#include "platform/table/cutmarks.h"
#include "platform/table/dbt.h"
#include "tablefixture.h"
#include "testsupport/crashstates.h"
#include "testsupport/filerecorder.h"
#include "testsupport/statecheck.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <set>

namespace vorlap::table::test {
namespace {

using namespace vorlap::test;
namespace fs = std::filesystem;

constexpr int kZapRecords = 60;
const char* const kZapOrders[] = {"zname.ntx", "ztext.ntx"};

const BootId kZapBoot = {0xB0, 0x07, 0x2A, 0x90, 0xE2, 0x01, 0x02, 0x03,
                         0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};

// A memo text of one to four blocks.
std::string zapText(int record) {
    char head[32];
    std::snprintf(head, sizeof head, "T%03d ", record);
    std::string text = head;
    text.resize(100 + static_cast<std::size_t>(record % 4) * 500,
                static_cast<char>('a' + record % 26));
    return text;
}

class ZapCut : public TableTest {
protected:
    void SetUp() override {
        previous_ = setIndexProblemReporter(
            [this](const std::string& message, IndexReport) { reports_.push_back(message); });
    }
    void TearDown() override {
        setIndexProblemReporter(previous_);
        TableTest::TearDown();
    }
    // The table "z" in the folder with its records and orders, closed.
    void makeTable(const fs::path& folder, int records) {
        const std::string table = fromPath(folder / "z.dbf");
        ASSERT_TRUE(createTable(table, {{"NAME", 'C', 10, 0}, {"TEXTO", 'M', 10, 0}}));
        selectArea(1);
        ASSERT_TRUE(useTable(table, "", true)) << lastOpenError();
        WorkArea* a = currentArea();
        for (int i = 1; i <= records; ++i)
            ASSERT_TRUE(
                a->appendWith({{1, Value("N" + std::to_string(i))}, {2, Value(zapText(i))}}))
                << a->lastError();
        ASSERT_TRUE(a->commit());
        ASSERT_TRUE(a->createIndex(fromPath(folder / "zname"), "NAME"));
        ASSERT_TRUE(a->createIndex(fromPath(folder / "ztext"), "LEFT(TEXTO, 20)"));
        closeAllAreas();
    }
    IndexProblemReporter previous_;
    std::vector<std::string> reports_;
};

// The states of a cut: every subset of the pending pieces, with either length rule, where there
// are few of them; the families elsewhere.
std::vector<CrashState> zapStates(const CrashStates& states, std::size_t cut,
                                  std::mt19937& random) {
    const std::size_t n = states.pending(cut).size();
    std::vector<CrashState> out;
    if (n <= 10) {
        for (std::size_t mask = 0; mask < (std::size_t{1} << n); ++mask)
            for (const bool full : {true, false}) {
                CrashState s{"subset", cut, full, std::vector<bool>(n)};
                for (std::size_t p = 0; p < n; ++p)
                    s.kept[p] = (mask >> p & 1) != 0;
                out.push_back(std::move(s));
            }
        return out;
    }
    for (const auto& more :
         {states.lostOne(cut), states.prefixes(cut), states.randomPerFile(cut, 4, random),
          states.randomAcross(cut, 16, random)})
        out.insert(out.end(), more.begin(), more.end());
    return out;
}

TEST_F(ZapCut, EveryStateOpensWithAllItsRecordsWholeOrNone) {
    const fs::path live = dir_.path() / "live";
    fs::create_directories(live);
    makeTable(live, kZapRecords);
    std::vector<std::string> before;
    {
        selectArea(1);
        ASSERT_TRUE(useTable(fromPath(live / "z.dbf")));
        before = tableImage(*currentArea());
        closeAllAreas();
    }
    ASSERT_EQ(before.size(), static_cast<std::size_t>(kZapRecords));
    const FolderImage image = readFolder(live);

    // The emptying as the program makes it, recorded as a machine of a boot that the cut ends.
    std::vector<FileChange> changes;
    {
        OtherBootScope earlierBoot(kZapBoot);
        FileRecorder recorder(live);
        selectArea(1);
        ASSERT_TRUE(useTable(fromPath(live / "z.dbf"), "", true)) << lastOpenError();
        WorkArea* a = currentArea();
        for (const char* name : kZapOrders)
            ASSERT_EQ(a->openIndex(fromPath(live / name)), IndexStatus::Ok) << a->lastError();
        const auto emptied = a->zap();
        ASSERT_TRUE(emptied) << emptied.error().message;
        closeAllAreas();
        recorder.stop();
        changes = recorder.changes();
    }

    CrashStates states(image, changes);
    std::mt19937 random(20240712);
    std::set<std::uint64_t> seen;
    std::vector<CrashState> all;
    for (const std::size_t cut : states.cutPoints(0, changes.size())) {
        const auto fresh = states.distinct(zapStates(states, cut, random), seen);
        all.insert(all.end(), fresh.begin(), fresh.end());
    }

    StateTally tally;
    int number = 0;
    for (const CrashState& state : all) {
        const fs::path folder = dir_.path() / ("state" + std::to_string(++number));
        ASSERT_TRUE(writeFolder(states.image(state), folder));
        const std::string table = fromPath(folder / "z.dbf");
        std::vector<std::string> paths;
        for (const char* name : kZapOrders)
            paths.push_back(fromPath(folder / name));
        std::string found;
        for (const bool alone : {false, true}) {
            const std::string how = alone ? "alone" : "shared";
            reports_.clear();
            selectArea(1);
            if (!useTable(table, "", alone)) {
                found += how + ": the table is refused: " + lastOpenError() + "\n";
                continue;
            }
            WorkArea* a = currentArea();
            // An index file the cut left unreadable (its new header lost) is one the table
            // objects build again at a lone opening (IndexFileState::WantsRebuild), and that
            // users beside others take as torn: it is left out of the lone opening's check.
            std::vector<std::string> checked;
            for (const std::string& path : paths) {
                const bool opened = a->openIndex(path) == IndexStatus::Ok;
                if (opened || !alone || indexFileState(path) != IndexFileState::WantsRebuild)
                    checked.push_back(path);
            }
            const std::vector<std::string> now = tableImage(*a);
            if (!now.empty() && now != before) {
                found += how + ": " + std::to_string(now.size()) + " records";
                for (std::size_t r = 0; r < now.size(); ++r)
                    if (r >= before.size() || now[r] != before[r]) {
                        found +=
                            ", record " + std::to_string(r + 1) + " reads " + now[r].substr(0, 80);
                        break;
                    }
                found += "\n";
            }
            const std::string orders = ordersProblems(*a, checked, reports_, alone);
            if (!orders.empty()) found += how + ":\n" + orders;
            closeAllAreas();
        }
        leaveStateFolder(folder);
        tally.add(state.family, states.describe(state), found);
    }
    const std::string summary = tally.summary();
    std::printf("[ zap cuts ] %zu changes recorded, %zu states\n%s", changes.size(), all.size(),
                summary.c_str());
    EXPECT_EQ(tally.failed(), 0) << summary << tally.firstFailures();
    EXPECT_GE(all.size(), 50u);
}

// What an older emptying may have left of the memo file beside the table's records.
struct ZapLeftMemo {
    const char* name;
    // The memo file as it is left, from the whole one.
    std::string (*left)(const std::string& whole);
    bool textsKept; // the texts still in the file read as before
};

const ZapLeftMemo kZapLeftMemos[] = {
    {"empty", [](const std::string&) { return std::string(); }, false},
    {"a header of zeros, alone", [](const std::string&) { return std::string(512, '\0'); }, false},
    {"a header of zeros, the texts after it",
     [](const std::string& whole) { return std::string(512, '\0') + whole.substr(512); }, true},
    {"shorter than a block number", [](const std::string&) { return std::string(2, '\x05'); },
     false},
};

TEST_F(ZapCut, AMemoFileLeftWithoutItsHeaderIsMendedByTheNextLoneOpening) {
    for (const ZapLeftMemo& c : kZapLeftMemos) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_.path() / ("m" + std::to_string(&c - kZapLeftMemos));
        fs::create_directories(folder);
        makeTable(folder, 3);
        const std::string table = fromPath(folder / "z.dbf");
        const std::string whole = readFileBytes(folder / "z.dbt");
        std::vector<std::string> pointers;
        selectArea(1);
        ASSERT_TRUE(useTable(table));
        for (long r = 1; r <= 3; ++r) {
            ASSERT_TRUE(currentArea()->goTo(r));
            pointers.push_back(currentArea()->rawField(2));
        }
        closeAllAreas();
        // Beside another user: it opens and reads what it can; it is not mended yet.
        selectArea(2);
        ASSERT_TRUE(useTable(table, "OTHER")) << lastOpenError();
        ASSERT_TRUE(writeFileBytes(folder / "z.dbt", c.left(whole)));
        selectArea(1);
        reports_.clear();
        ASSERT_TRUE(useTable(table, "", false)) << lastOpenError();
        EXPECT_EQ(reports_.size(), 1u);
        EXPECT_EQ(currentArea()->recCount(), 3);
        {
            const FileHandle memo(openFile(fromPath(folder / "z.dbt"), OpenMode::Read));
            EXPECT_TRUE(memoHeaderMissing(memo.fd()));
        }
        closeAllAreas();

        // Alone: mended and told.
        reports_.clear();
        selectArea(1);
        ASSERT_TRUE(useTable(table, "", true)) << lastOpenError();
        WorkArea* a = currentArea();
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_NE(reports_[0].find("z.dbt"), std::string::npos) << reports_[0];
        {
            const FileHandle memo(openFile(fromPath(folder / "z.dbt"), OpenMode::Read));
            EXPECT_FALSE(memoHeaderMissing(memo.fd()));
        }
        ASSERT_EQ(a->recCount(), 3);
        for (long r = 1; r <= 3; ++r) {
            ASSERT_TRUE(a->goTo(r));
            const auto text = a->read(2);
            if (c.textsKept) {
                ASSERT_TRUE(text) << r << ": " << text.error().message;
                EXPECT_EQ(text->text(), zapText(static_cast<int>(r)));
            } else {
                EXPECT_FALSE(text) << r;
                EXPECT_TRUE(a->fieldGet(2).isNil());
            }
        }
        // A new text goes after whatever the file holds, and every one still there reads.
        ASSERT_TRUE(a->appendWith({{1, Value("N4")}, {2, Value(zapText(4))}})) << a->lastError();
        ASSERT_TRUE(a->commit());
        closeAllAreas();
        selectArea(1);
        reports_.clear();
        ASSERT_TRUE(useTable(table, "", true)) << lastOpenError();
        a = currentArea();
        EXPECT_TRUE(reports_.empty());
        ASSERT_TRUE(a->goTo(4));
        EXPECT_EQ(a->fieldGet(2).text(), zapText(4));
        // The records kept their pointers.
        for (long r = 1; r <= 3; ++r) {
            ASSERT_TRUE(a->goTo(r));
            EXPECT_EQ(a->rawField(2), pointers[static_cast<std::size_t>(r - 1)]);
            if (c.textsKept) {
                EXPECT_EQ(a->fieldGet(2).text(), zapText(static_cast<int>(r)));
            }
        }
        closeAllAreas();
    }
}

} // namespace
} // namespace vorlap::table::test
