// A machine crash in the middle of a change of an index's pages: the change's journal lost (the
// previous change's journal in its place, or none) while the mark that tells of the change
// reached the disk, at every page write of every change that writes more than one page. The
// next user either finds every committed record once and in order, or never reads the index
// as the crash left it: alone, it builds the index again before anything reads it; beside
// another copy, it neither walks nor seeks it. The user is told either way.

#include "tablefixture.h"
#include "testsupport/indexcheck.h"
#include "testsupport/platform/table/xbaseleitor.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::table::test {
namespace {
using vorlap::test::indexDisagreement;
using vorlap::test::readFileBytes;
using vorlap::test::spawn;
using vorlap::test::succeeded;
using vorlap::test::writeFileBytes;
namespace fs = std::filesystem;

struct CrashCase {
    const char* name;
    int keyWidth;         // a long key makes small pages and a deep tree
    int prefilled;        // records in the table and index before the copy starts
    int appended;         // records the copy appends, each one user action
    bool exclusive;       // the copy has the table alone (its writes held back to the commit)
    bool previousJournal; // the previous change's journal takes the lost one's place; else none
};

std::string crashKey(int i, int width) {
    // Keys in no particular order, so that splits fall anywhere in the tree.
    char text[16];
    std::snprintf(text, sizeof text, "K%05d", (i * 7919) % 10007);
    std::string key = text;
    key.resize(static_cast<std::size_t>(width), '.');
    return key;
}

// The byte of the index header that marks a change of its pages under way.
bool changeMarked(const std::string& index) {
    const std::string bytes = readFileBytes(toPath(index));
    return bytes.size() > 279 && bytes[279] == 'J';
}

class MachineCrash : public TableTest, public ::testing::WithParamInterface<CrashCase> {
protected:
    void SetUp() override {
        previous_ = setIndexProblemReporter(
            [this](const std::string& message, IndexReport) { reports_.push_back(message); });
    }
    void TearDown() override {
        setIndexProblemReporter(previous_);
        TableTest::TearDown();
    }
    // The table, its index (on NAME) and its records before the copy starts; SEQ holds each
    // record's number.
    void makeBase() {
        const CrashCase& c = GetParam();
        WorkArea* a = createAndOpen("base", {{"NAME", 'C', c.keyWidth, 0}, {"SEQ", 'N', 6, 0}});
        for (int i = 1; i <= c.prefilled; ++i) {
            ASSERT_TRUE(a->appendWith({{1, Value(crashKey(i, c.keyWidth))}, {2, Value(i)}}));
            a->unlockAll();
        }
        ASSERT_TRUE(a->createIndex(file("base"), "NAME"));
        ASSERT_TRUE(a->commit());
        closeAllAreas();
    }
    std::string copyBase(const std::string& name) {
        const fs::path folder = dir_.path() / name;
        fs::create_directories(folder);
        for (const char* f : {"base.dbf", "base.ntx"})
            fs::copy_file(dir_.path() / f, folder / f);
        return fromPath(folder);
    }
    IndexProblemReporter previous_;
    std::vector<std::string> reports_;
};

// The copy appends its records, one user action each, and a record's number goes down the pipe
// once its action is over. Before each write call it looks at the journal: when the call before
// changed it, that call wrote the journal of a change, and the journal it replaced (or none) is
// kept beside as "previous.ntj". It is killed at the `nth` write call after the `change`-th
// journal write (that write counting as the 0th): nth 1 is the write of the change's mark.
bool appendUntilCrash(const std::string& folder, const CrashCase& c, int change, long nth,
                      int reportFd) {
    const fs::path journal = toPath(folder + "/base.ntj");
    const fs::path kept = toPath(folder + "/previous.ntj");
    std::string last;
    bool had = false;
    int changes = 0;
    long after = 0;
    setFileFaultHook([&](FileOp op, std::string_view) {
        if (op != FileOp::Write) return 0;
        const bool has = fs::exists(journal);
        const std::string now = has ? readFileBytes(journal) : std::string();
        if (has != had || now != last) {
            ++changes;
            std::error_code ignored;
            if (had)
                writeFileBytes(kept, last);
            else
                fs::remove(kept, ignored);
            last = now;
            had = has;
        }
        if (changes >= change && change > 0 && ++after >= nth) ::raise(SIGKILL);
        return 0;
    });
    selectArea(30);
    if (!useTable(folder + "/base.dbf", "COPY", c.exclusive)) return false;
    WorkArea* w = currentArea();
    if (w->openIndex(folder + "/base.ntx") != IndexStatus::Ok) return false;
    for (int i = c.prefilled + 1; i <= c.prefilled + c.appended; ++i) {
        if (!w->appendWith({{1, Value(crashKey(i, c.keyWidth))}, {2, Value(i)}})) return false;
        w->unlockAll();
        if (!w->commit()) return false;
        const int record = static_cast<int>(w->recNo());
        if (::write(reportFd, &record, sizeof record) != sizeof record) return false;
    }
    closeAllAreas();
    setFileFaultHook({});
    const int total = changes;
    return ::write(reportFd, &total, sizeof total) == sizeof total;
}

struct CopyRun {
    bool killed = false;
    int committed = 0;
    int changes = 0; // journal writes of the whole work (a run that was not killed)
};

CopyRun runCopy(const std::string& folder, const CrashCase& c, int change, long nth) {
    CopyRun run;
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = spawn([&] {
        ::close(pipeFds[0]);
        return appendUntilCrash(folder, c, change, nth, pipeFds[1]);
    });
    ::close(pipeFds[1]);
    std::vector<int> got;
    int v = 0;
    while (vorlap::test::readFromChild(pipeFds[0], &v, sizeof v))
        got.push_back(v);
    ::close(pipeFds[0]);
    const int status = vorlap::test::waitForChild(child);
    run.killed = status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!run.killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(got.size(), static_cast<std::size_t>(c.appended) + 1);
        if (!got.empty()) run.changes = got.back();
        run.committed = c.prefilled + c.appended;
    } else {
        run.committed = got.empty() ? c.prefilled : got.back();
    }
    return run;
}

// The walk of the area's active order: every committed record once, in the order of the keys,
// the record in flight at most once, nothing else. Answers what disagrees.
std::string walkDisagreement(WorkArea* a, int committed, const std::vector<long>& records,
                             const std::vector<std::string>& keys) {
    std::string found;
    std::map<long, int> seen;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ++seen[records[i]];
        if (i > 0 &&
            (keys[i] < keys[i - 1] || (keys[i] == keys[i - 1] && records[i] < records[i - 1])))
            found += "record " + std::to_string(records[i]) + " out of order\n";
    }
    for (long r = 1; r <= committed; ++r)
        if (seen[r] != 1)
            found +=
                "record " + std::to_string(r) + " walked " + std::to_string(seen[r]) + " times\n";
    for (const auto& [r, n] : seen)
        if (r > committed + 1 || (r == committed + 1 && n > 1))
            found += "record " + std::to_string(r) + " walked " + std::to_string(n) +
                     " times, never committed\n";
    if (!a->lastError().empty()) found += "walk: " + a->lastError() + "\n";
    return found;
}

// The table and index as the independent xBase reader reads them: every committed record once
// (by its SEQ), the keys in ascending order.
std::string readerDisagreement(const std::string& folder, int committed) {
    const std::string out =
        vorlap::test::saidaXBase(folder + "/base.dbf", folder + "/base.ntx", "NAME SEQ");
    std::map<long, int> seen;
    std::string previous, found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream parts(line);
        for (std::string cell; std::getline(parts, cell, '|');)
            cells.push_back(cell);
        if (cells.size() != 3 || cells[0] != "IDX") continue;
        if (cells[1] < previous) found += "key " + cells[1] + " after " + previous + "\n";
        previous = cells[1];
        ++seen[std::atol(cells[2].c_str())];
    }
    for (long r = 1; r <= committed; ++r)
        if (seen[r] != 1)
            found += "the reader finds record " + std::to_string(r) + " " +
                     std::to_string(seen[r]) + " times\n";
    if (!found.empty()) found += out.substr(0, 300);
    return found;
}

TEST_P(MachineCrash, TheIndexHoldsEveryCommittedRecordOrIsNeverReadTorn) {
    const CrashCase& c = GetParam();
    makeBase();
    const CopyRun whole = runCopy(copyBase("whole"), c, 0, 0);
    ASSERT_FALSE(whole.killed);
    ASSERT_GT(whole.changes, 0) << "no change wrote more than one page";

    int points = 0, refused = 0, rebuilt = 0;
    for (int change = 1; change <= whole.changes; ++change) {
        // From the first page write after the change's mark to the write that ends the change.
        for (long nth = 2;; ++nth) {
            const std::string folder =
                copyBase("run" + std::to_string(change) + "-" + std::to_string(nth));
            const CopyRun run = runCopy(folder, c, change, nth);
            if (!run.killed || !changeMarked(folder + "/base.ntx")) break;
            ++points;
            const std::string where = "change " + std::to_string(change) + ", write " +
                                      std::to_string(nth) + " after its journal";
            // The machine's crash: the journal's last write never reached the disk.
            std::error_code ignored;
            fs::remove(toPath(folder + "/base.ntj"), ignored);
            if (c.previousJournal && fs::exists(toPath(folder + "/previous.ntj")))
                fs::copy_file(toPath(folder + "/previous.ntj"), toPath(folder + "/base.ntj"));
            reports_.clear();

            // Another copy's view: a shared opening.
            selectArea(1);
            ASSERT_TRUE(useTable(folder + "/base.dbf", "", false)) << lastOpenError();
            WorkArea* a = currentArea();
            ASSERT_EQ(a->openIndex(folder + "/base.ntx"), IndexStatus::Ok) << a->lastError();
            std::vector<long> records;
            std::vector<std::string> keys;
            for (a->goTop(); !a->eof(); a->skip()) {
                records.push_back(a->recNo());
                keys.push_back(a->fieldGet(1).text());
            }
            const bool walkRefused = records.empty() && !a->lastError().empty();
            const bool seekRefused =
                !a->seek(std::string_view(crashKey(1, c.keyWidth))) && !a->lastError().empty();
            if (walkRefused) {
                ++refused;
                EXPECT_TRUE(seekRefused) << where << ": the torn index was sought";
                EXPECT_FALSE(reports_.empty()) << where << ": nobody was told";
            } else {
                EXPECT_EQ(walkDisagreement(a, run.committed, records, keys), "") << where;
                EXPECT_FALSE(seekRefused) << where;
                EXPECT_EQ(a->recNo(), 1) << where;
            }
            closeAllAreas();

            // The next user that has the table alone.
            const std::size_t told = reports_.size();
            selectArea(1);
            ASSERT_TRUE(useTable(folder + "/base.dbf", "", true)) << lastOpenError();
            a = currentArea();
            ASSERT_EQ(a->openIndex(folder + "/base.ntx"), IndexStatus::Ok) << a->lastError();
            if (reports_.size() > told) ++rebuilt;
            records.clear();
            keys.clear();
            for (a->goTop(); !a->eof(); a->skip()) {
                records.push_back(a->recNo());
                keys.push_back(a->fieldGet(1).text());
            }
            EXPECT_EQ(walkDisagreement(a, run.committed, records, keys), "") << where;
            std::vector<long> inFlight{run.committed + 1};
            EXPECT_EQ(indexDisagreement(*a, folder + "/base.ntx", inFlight), "") << where;
            closeAllAreas();
            EXPECT_FALSE(reports_.empty()) << where << ": nobody was told";
            EXPECT_EQ(readerDisagreement(folder, run.committed), "") << where;
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(points, 0);
    std::printf("[ crashes  ] %s: %d journaled changes, %d crash points, %d refused beside "
                "another copy, %d rebuilt alone\n",
                c.name, whole.changes, points, refused, rebuilt);
}

INSTANTIATE_TEST_SUITE_P(Cases, MachineCrash,
                         ::testing::Values(
                             // 32 items a page: the appends split a leaf, then the root.
                             CrashCase{"LeafSplits", 20, 60, 12, false, true},
                             CrashCase{"LeafSplitsNoJournal", 20, 60, 12, false, false},
                             // 2 items a page: three levels, inner pages split up to a new root.
                             CrashCase{"InnerSplitsDepth3", 200, 30, 8, false, true},
                             CrashCase{"InnerSplitsDepth3NoJournal", 200, 30, 8, false, false},
                             CrashCase{"LeafSplitsExclusive", 20, 60, 12, true, true},
                             CrashCase{"InnerSplitsDepth3Exclusive", 200, 30, 8, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlap::table::test
