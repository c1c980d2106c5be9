// Indexes that agree with their table: a memo text rewritten in its own blocks moves its
// entries, a missing entry is recorded as damage, and a copy killed at any write leaves every
// index whole.

#include "tablefixture.h"
#include "testsupport/indexcheck.h"
#include "testsupport/platform/table/xbaseleitor.h"
#include "treeshape.h"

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
using vorlap::test::spawn;
using vorlap::test::succeeded;

// --- a memo text rewritten in place -----------------------------------------------------------

struct MemoCase {
    const char* name;
    std::size_t oldLength; // the texts' lengths: the new one needs as many blocks, or fewer
    std::size_t newLength;
    bool several; // written through fieldPuts with another field, not through fieldPut
    bool exclusive;
};

std::string memoText(int record, const char* words, std::size_t length) {
    char head[16];
    std::snprintf(head, sizeof head, "R%03d ", record);
    std::string text = std::string(head) + words + " ";
    text.resize(length, static_cast<char>('a' + record % 26));
    return text;
}

class MemoRewrite : public TableTest, public ::testing::WithParamInterface<MemoCase> {};

TEST_P(MemoRewrite, MovesTheEntriesOfEveryOrderOnTheMemo) {
    const MemoCase& c = GetParam();
    WorkArea* a = createAndOpen("pv", {{"NOME", 'C', 8, 0}, {"TEXTO", 'M', 10, 0}}, c.exclusive);
    constexpr int count = 30;
    for (int r = 1; r <= count; ++r) {
        ASSERT_TRUE(a->appendWith({{1, Value("N" + std::to_string(r))},
                                   {2, Value(memoText(r, "Verificar as atas", c.oldLength))}}))
            << a->lastError();
        a->unlockAll();
    }
    ASSERT_TRUE(a->commit());
    // A declared order on the memo and, in the same process, a temporary one.
    ASSERT_TRUE(a->createIndex(file("pv1"), "LEFT(TEXTO, 24)"));
    ASSERT_TRUE(a->createIndex(file("temp1"), "UPPER(SUBSTR(TEXTO, 6, 20)) + NOME"));
    ASSERT_EQ(a->openIndex(file("pv1")), IndexStatus::Ok);
    ASSERT_EQ(a->openIndex(file("temp1"), {}, WorkArea::IndexUse::Temporary), IndexStatus::Ok);
    // Deleted records keep their entries.
    a->setOrder(0);
    a->goTo(4);
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->deleteRecord());
    a->unlockAll();

    for (int r = 2; r <= count; r += 2) {
        a->setOrder(0);
        ASSERT_TRUE(a->goTo(r));
        ASSERT_TRUE(a->lockRecord());
        const Value text(memoText(r, "Verificar os atos", c.newLength));
        if (c.several)
            ASSERT_TRUE(a->fieldPuts({{1, Value("M" + std::to_string(r))}, {2, text}}))
                << a->lastError();
        else
            ASSERT_TRUE(a->fieldPut(2, text)) << a->lastError();
        a->unlockAll();
        ASSERT_TRUE(a->commit());
        ASSERT_EQ(indexDisagreement(*a, file("pv1.ntx")), "") << "after record " << r;
        ASSERT_EQ(indexDisagreement(*a, file("temp1.ntx")), "") << "after record " << r;
    }
    // The record is found under its new text and no longer under the old one.
    a->setOrder(1);
    EXPECT_TRUE(a->seek(std::string_view(memoText(6, "Verificar os atos", 24))));
    EXPECT_EQ(a->recNo(), 6);
    EXPECT_FALSE(a->seek(std::string_view(memoText(6, "Verificar as atas", 24))));
    // Written again, the record moves once more and leaves no second entry behind.
    a->setOrder(0);
    ASSERT_TRUE(a->goTo(6));
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->fieldPut(2, Value(memoText(6, "Verificar as notas", c.newLength))));
    a->unlockAll();
    ASSERT_TRUE(a->commit());
    EXPECT_EQ(indexDisagreement(*a, file("pv1.ntx")), "");
    EXPECT_EQ(indexDisagreement(*a, file("temp1.ntx")), "");
    EXPECT_FALSE(indexWantsRebuild(file("pv1.ntx")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoRewrite,
    ::testing::Values(MemoCase{"SameBlocks", 100, 100, false, false},
                      MemoCase{"FewerBlocks", 1500, 700, false, false},
                      MemoCase{"SameBlocksWithAnotherField", 100, 100, true, false},
                      MemoCase{"FewerBlocksWithAnotherField", 1500, 700, true, false},
                      MemoCase{"SameBlocksExclusive", 100, 100, false, true},
                      MemoCase{"FewerBlocksWithAnotherFieldExclusive", 1500, 700, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The declared order, while another process appends records with memo texts of their own.
TEST_F(TableTest, AMemoRewrittenBesideAnAppendingProcessKeepsTheIndexWhole) {
    WorkArea* a = createAndOpen("pv", {{"NOME", 'C', 8, 0}, {"TEXTO", 'M', 10, 0}});
    for (int r = 1; r <= 20; ++r) {
        ASSERT_TRUE(a->appendWith({{1, Value("N" + std::to_string(r))},
                                   {2, Value(memoText(r, "Verificar as atas", 600))}}));
        a->unlockAll();
    }
    ASSERT_TRUE(a->createIndex(file("pv1"), "LEFT(TEXTO, 24)"));
    ASSERT_EQ(a->openIndex(file("pv1")), IndexStatus::Ok);
    const std::string path = file("pv");
    const std::string index = file("pv1");
    Gate gate;
    constexpr int rounds = 10;
    const pid_t child = spawn([&] {
        selectArea(20);
        if (!useTable(path, "OTHER")) return false;
        WorkArea* w = currentArea();
        if (w->openIndex(index) != IndexStatus::Ok) return false;
        for (int i = 0; i < rounds; ++i) {
            gate.waitParent();
            const int r = 100 + i;
            if (!w->appendWith({{1, Value("C" + std::to_string(r))},
                                {2, Value(memoText(r, "Anotar as falas", 500 + 200 * i))}}))
                return false;
            w->unlockAll();
            gate.signalParent();
        }
        return true;
    });
    for (int i = 0; i < rounds; ++i) {
        gate.signalChild();
        gate.waitChild();
        const long r = 1 + 2 * i;
        a->setOrder(0);
        ASSERT_TRUE(a->goTo(r));
        ASSERT_TRUE(a->lockRecord());
        // Same blocks and fewer, in turn.
        const std::size_t length = i % 2 == 0 ? 600 : 200;
        ASSERT_TRUE(
            a->fieldPut(2, Value(memoText(static_cast<int>(r), "Verificar os atos", length))))
            << a->lastError();
        a->unlockAll();
        ASSERT_EQ(indexDisagreement(*a, file("pv1.ntx")), "") << "after record " << r;
    }
    EXPECT_TRUE(succeeded(child));
    EXPECT_EQ(a->recCount(), 20 + rounds);
    EXPECT_EQ(indexDisagreement(*a, file("pv1.ntx")), "");
}

// --- an entry missing at its removal ------------------------------------------------------------

TEST_F(TableTest, AnEntryMissingAtRemovalIsReportedAndTheIndexMarkedForRebuilding) {
    std::vector<std::string> reports;
    const auto previous = setIndexProblemReporter(
        [&](const std::string& message, IndexReport) { reports.push_back(message); });
    WorkArea* a = createAndOpen("t", {{"NAME", 'C', 10, 0}});
    for (const char* n : {"alpha", "beta", "gamma"})
        appendTexts(a, {n});
    ASSERT_TRUE(a->createIndex(file("t1"), "NAME"));
    ASSERT_TRUE(a->createIndex(file("t2"), "NAME"));
    // The second index loses the entry of record 2 behind the table's back.
    {
        auto raw = NtxFile::open(file("t2.ntx"), false);
        ASSERT_TRUE(raw);
        const auto removed = (*raw)->remove("beta", 2);
        ASSERT_TRUE(removed && *removed);
    }
    ASSERT_EQ(a->openIndex(file("t1")), IndexStatus::Ok);
    ASSERT_EQ(a->openIndex(file("t2"), {}, WorkArea::IndexUse::Temporary), IndexStatus::Ok);
    ASSERT_TRUE(a->goTo(2));
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->fieldPut(1, Value("delta"))) << a->lastError();
    a->unlockAll();
    // A temporary order is the process's own business: nothing is reported, nothing marked.
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(indexWantsRebuild(file("t2.ntx")));
    EXPECT_EQ(indexDisagreement(*a, file("t2.ntx")), "");

    // The same in a declared order: the save succeeds, the new key goes in, and the damage is
    // reported and marked for the next opening without other users.
    a->clearIndexes();
    {
        auto raw = NtxFile::open(file("t1.ntx"), false);
        ASSERT_TRUE(raw);
        const auto removed = (*raw)->remove("delta", 2);
        ASSERT_TRUE(removed && *removed);
    }
    ASSERT_EQ(a->openIndex(file("t1")), IndexStatus::Ok);
    ASSERT_TRUE(a->goTo(2));
    ASSERT_TRUE(a->lockRecord());
    EXPECT_TRUE(a->fieldPut(1, Value("epsilon"))) << a->lastError();
    a->unlockAll();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("t1.ntx"), std::string::npos) << reports[0];
    EXPECT_TRUE(indexWantsRebuild(file("t1.ntx")));
    EXPECT_EQ(indexDisagreement(*a, file("t1.ntx")), "");
    EXPECT_TRUE(a->seek(std::string_view("epsilon")));
    setIndexProblemReporter(previous);
}

// A page out of range is reported by the walk that meets it, not passed over.
TEST_F(TableTest, AWalkThatMeetsADamagedPageReportsIt) {
    std::vector<std::string> reports;
    const auto previous = setIndexProblemReporter(
        [&](const std::string& message, IndexReport) { reports.push_back(message); });
    WorkArea* a = createAndOpen("t", {{"NAME", 'C', 10, 0}});
    for (int i = 0; i < 200; ++i)
        appendTexts(a, {"n" + std::to_string(1000 + i)});
    ASSERT_TRUE(a->createIndex(file("t1"), "NAME"));
    ASSERT_EQ(a->openIndex(file("t1")), IndexStatus::Ok);
    // The root's last child pointed past the end of the file.
    {
        FileHandle fd(openFile(file("t1.ntx"), OpenMode::ReadWrite));
        unsigned char h[8];
        ASSERT_TRUE(readAt(fd.fd(), h, 8, 0));
        const std::uint32_t root = getU32(h + 4);
        unsigned char page[kNtxPage];
        ASSERT_TRUE(readAt(fd.fd(), page, kNtxPage, root));
        const int n = getU16(page);
        const int at = getU16(page + 2 + 2 * n);
        ASSERT_NE(getU32(page + at), 0u) << "the tree has one level only";
        putU32(page + at, 45056 * 4);
        ASSERT_TRUE(writeAt(fd.fd(), page, kNtxPage, root));
    }
    int walked = 0;
    for (a->goTop(); !a->eof(); a->skip())
        ++walked;
    EXPECT_LT(walked, 200);
    EXPECT_NE(a->lastError().find("out of range"), std::string::npos) << a->lastError();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("t1.ntx"), std::string::npos);
    EXPECT_TRUE(indexWantsRebuild(file("t1.ntx")));
    // A file that is not there wants creating, not rebuilding; one there that is not an index
    // wants rebuilding.
    EXPECT_FALSE(indexWantsRebuild(file("none.ntx")));
    {
        FileHandle fd(openFile(file("junk.ntx"), OpenMode::CreateNew));
        ASSERT_TRUE(writeAt(fd.fd(), "junk", 4, 0));
    }
    EXPECT_TRUE(indexWantsRebuild(file("junk.ntx")));
    // The state at an opening, with the name the file has, in whatever letter case it is asked.
    ASSERT_TRUE(a->createIndex(file("t3"), "NAME"));
    const struct {
        const char* asked;
        IndexFileState state;
        const char* found;
    } states[] = {
        {"none.ntx", IndexFileState::Missing, ""},
        {"JUNK.NTX", IndexFileState::WantsRebuild, "junk.ntx"},
        {"T1.ntx", IndexFileState::WantsRebuild, "t1.ntx"},
        {"T3.Ntx", IndexFileState::Sound, "t3.ntx"},
    };
    for (const auto& c : states) {
        std::string found;
        EXPECT_EQ(indexFileState(file(c.asked), &found), c.state) << c.asked;
        EXPECT_EQ(found, *c.found ? file(c.found) : std::string()) << c.asked;
    }
    setIndexProblemReporter(previous);
}

// --- a copy killed at any write ------------------------------------------------------------------

struct KillCase {
    const char* name;
    int keyWidth;      // a long key makes small pages and a deep tree
    int prefilled;     // records in the table and index before the copy starts
    int appended;      // records the copy appends, each one user action
    bool exclusive;    // the copy has the table alone (its writes held back to the commit)
    int newPages;      // at least so many pages made by the splits
    bool memo = false; // each record is born with a memo text too (written before the append)
    int moves = 0;     // then the records with the first keys (but record 1) get keys that sort
                       // last, one user action each: their removals empty pages at the front of
                       // the tree, which borrow from or merge with their neighbours
};

std::string keyFor(int i, int width) {
    // Keys in no particular order, so that splits fall anywhere in the tree.
    char text[16];
    std::snprintf(text, sizeof text, "K%05d", (i * 7919) % 10007);
    std::string key = text;
    key.resize(static_cast<std::size_t>(width), '.');
    return key;
}

// The records whose keys move, in turn: those with the first keys, but record 1.
std::vector<long> movedRecords(const KillCase& c) {
    std::vector<std::pair<std::string, long>> keyed;
    for (int i = 2; i <= c.prefilled; ++i)
        keyed.emplace_back(keyFor(i, c.keyWidth), i);
    std::sort(keyed.begin(), keyed.end());
    std::vector<long> records;
    for (int m = 0; m < c.moves && m < static_cast<int>(keyed.size()); ++m)
        records.push_back(keyed[static_cast<std::size_t>(m)].second);
    return records;
}

// The key a record moves to: after every other.
std::string movedKey(long record, int width) {
    std::string key = "Z" + std::to_string(100 + record);
    key.resize(static_cast<std::size_t>(width), '.');
    return key;
}

// The memo text a record is born with.
std::string memoFor(int i) {
    return "T" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 3) * 300, 'm');
}

// A record's values: its key, its number and, with memo texts, its text.
std::vector<std::pair<int, Value>> valuesFor(int i, const KillCase& c) {
    std::vector<std::pair<int, Value>> v{{1, Value(keyFor(i, c.keyWidth))}, {2, Value(i)}};
    if (c.memo) v.emplace_back(3, Value(memoFor(i)));
    return v;
}

class KilledCopy : public TableTest, public ::testing::WithParamInterface<KillCase> {
protected:
    // The table, its index (on NAME) and its records before the copy starts.
    void makeBase() {
        const KillCase& c = GetParam();
        Structure structure{{"NAME", 'C', c.keyWidth, 0}, {"SEQ", 'N', 6, 0}};
        if (c.memo) structure.push_back({"TEXTO", 'M', 10, 0});
        WorkArea* a = createAndOpen("base", structure);
        for (int i = 1; i <= c.prefilled; ++i) {
            ASSERT_TRUE(a->appendWith(valuesFor(i, c)));
            a->unlockAll();
        }
        ASSERT_TRUE(a->createIndex(file("base"), "NAME"));
        ASSERT_TRUE(a->commit());
        closeAllAreas();
        // The depth of the tree: the pages from the root down to the first leaf.
        auto index = NtxFile::open(file("base.ntx"), true);
        ASSERT_TRUE(index);
        NtxCursor first;
        ASSERT_TRUE((*index)->first(first));
        EXPECT_GE(static_cast<int>(first.path.size()), c.keyWidth > 100 ? 3 : 2);
    }
    // Copies the base files to a folder of their own.
    std::string copyBase(int run) {
        namespace fs = std::filesystem;
        const fs::path folder = dir_.path() / ("run" + std::to_string(run));
        fs::create_directories(folder);
        for (const char* name : {"base.dbf", "base.ntx", "base.dbt"})
            if (fs::exists(dir_.path() / name)) fs::copy_file(dir_.path() / name, folder / name);
        return fromPath(folder);
    }
};

// The copy appends its records, one user action each, and a record's number goes down the pipe
// once the action is over; a write counter kills it (SIGKILL) at write call `killAt`.
bool appendUntilKilled(const std::string& folder, const KillCase& c, long killAt, int reportFd,
                       bool counting) {
    long writes = 0;
    setFileFaultHook([&](FileOp op, std::string_view) {
        if (op != FileOp::Write) return 0;
        if (++writes == killAt) ::raise(SIGKILL);
        return 0;
    });
    selectArea(30);
    if (!useTable(folder + "/base.dbf", "COPY", c.exclusive)) return false;
    WorkArea* w = currentArea();
    if (w->openIndex(folder + "/base.ntx") != IndexStatus::Ok) return false;
    for (int i = c.prefilled + 1; i <= c.prefilled + c.appended; ++i) {
        if (!w->appendWith(valuesFor(i, c))) return false;
        w->unlockAll();
        if (!w->commit()) return false;
        const int record = static_cast<int>(w->recNo());
        if (::write(reportFd, &record, sizeof record) != sizeof record) return false;
    }
    // Keys that move to the end of the order: their removals rebalance the tree.
    for (const long r : movedRecords(c)) {
        if (!w->goTo(r) || !w->lockRecord() || !w->fieldPut(1, Value(movedKey(r, c.keyWidth))) ||
            !w->commit())
            return false;
        w->unlockAll();
        const int done = -2;
        if (::write(reportFd, &done, sizeof done) != sizeof done) return false;
    }
    // A key changed: its entry moves from one leaf to another.
    if (!w->goTo(1) || !w->lockRecord() || !w->fieldPut(1, Value(keyFor(99999, c.keyWidth))) ||
        !w->commit())
        return false;
    const int moved = -1;
    if (::write(reportFd, &moved, sizeof moved) != sizeof moved) return false;
    if (counting) {
        const int total = static_cast<int>(writes);
        if (::write(reportFd, &total, sizeof total) != sizeof total) return false;
    }
    closeAllAreas();
    setFileFaultHook({});
    return true;
}

// The killed copy's table and index as the independent xBase reader (Perl's XBase and
// XBase::Index) sees them: every record up to `committed` holds its own number in SEQ; the index
// gives each of them once (a record in flight at most once), and its keys in ascending order;
// a memo text, when the table has them, is the record's own.
// Answers what disagrees, or nothing.
std::string independentDisagreement(const std::string& folder, int committed,
                                    const std::vector<long>& inFlight) {
    const std::string out =
        vorlap::test::saidaXBase(folder + "/base.dbf", folder + "/base.ntx", "NAME SEQ");
    std::string found;
    int records = 0;
    std::map<long, int> seen;
    std::string previous;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream parts(line);
        for (std::string cell; std::getline(parts, cell, '|');)
            cells.push_back(cell);
        if (cells.size() >= 4 && cells[0] == "REC") {
            ++records;
            if (records <= committed && cells[3] != std::to_string(records))
                found += "record " + std::to_string(records) + " holds SEQ " + cells[3] + "\n";
            // A memo text, when the table has them, as the reader reads it.
            if (records <= committed && cells.size() == 5 && cells[4] != memoFor(records))
                found += "record " + std::to_string(records) + " holds another memo text\n";
        } else if (cells.size() == 3 && cells[0] == "IDX") {
            if (cells[1] < previous) found += "key " + cells[1] + " after " + previous + "\n";
            previous = cells[1];
            ++seen[std::atol(cells[2].c_str())];
        }
    }
    if (records < committed)
        found += "the reader found " + std::to_string(records) + " of " +
                 std::to_string(committed) + " committed records:\n" + out.substr(0, 500) + "\n";
    for (long r = 1; r <= committed; ++r) {
        const bool flying = std::find(inFlight.begin(), inFlight.end(), r) != inFlight.end();
        const int n = seen.count(r) ? seen[r] : 0;
        if (flying ? n > 1 : n != 1)
            found += "record " + std::to_string(r) + " is in the index " + std::to_string(n) +
                     " times\n";
    }
    for (const auto& [r, n] : seen)
        if (r > committed &&
            (std::find(inFlight.begin(), inFlight.end(), r) == inFlight.end() || n > 1))
            found += "the index gives record " + std::to_string(r) + ", never committed\n";
    return found;
}

TEST_P(KilledCopy, EveryCommittedRecordStaysInTheIndexOnceAndInOrder) {
    const KillCase& c = GetParam();
    makeBase();
    // A first run counts the write calls of the whole work.
    long total = 0;
    {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const std::string folder = copyBase(0);
        const pid_t child = spawn([&] {
            ::close(pipeFds[0]);
            return appendUntilKilled(folder, c, 0, pipeFds[1], true);
        });
        ::close(pipeFds[1]);
        std::vector<int> got;
        int v = 0;
        while (::read(pipeFds[0], &v, sizeof v) == sizeof v)
            got.push_back(v);
        ::close(pipeFds[0]);
        ASSERT_TRUE(succeeded(child));
        ASSERT_EQ(got.size(), static_cast<std::size_t>(c.appended + c.moves) + 2);
        total = got.back();
        // The work splits pages: leaves, and with the long key inner pages too.
        const auto pages = [](const std::string& path) {
            return static_cast<int>(std::filesystem::file_size(path) / kNtxPage);
        };
        EXPECT_GE(pages(folder + "/base.ntx") - pages(file("base.ntx")), c.newPages);
        // Every leaf at one depth, no page without keys, read from the pages themselves.
        EXPECT_EQ(treeShape(folder + "/base.ntx").problems, "");
    }
    ASSERT_GT(total, 0);

    int damaged = 0;
    int marked = 0;
    for (long killAt = 1; killAt <= total; ++killAt) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const std::string folder = copyBase(static_cast<int>(killAt));
        const pid_t child = spawn([&] {
            ::close(pipeFds[0]);
            return appendUntilKilled(folder, c, killAt, pipeFds[1], false);
        });
        ::close(pipeFds[1]);
        int committed = c.prefilled;
        int moved = 0;
        bool keyMoved = false;
        int v = 0;
        while (vorlap::test::readFromChild(pipeFds[0], &v, sizeof v)) {
            if (v == -2)
                ++moved;
            else if (v < 0)
                keyMoved = true;
            else
                committed = v;
        }
        ::close(pipeFds[0]);
        const int status = vorlap::test::waitForChild(child);
        ASSERT_TRUE(status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "write call " << killAt << " of " << total << " was not reached";

        // The change in flight: the append after the last one committed or, once all are, the
        // next key that moves to the end, and last the key change of record 1.
        const bool appending = committed < c.prefilled + c.appended;
        std::vector<long> inFlight;
        if (appending)
            inFlight.push_back(committed + 1);
        else if (moved < c.moves)
            inFlight.push_back(movedRecords(c)[static_cast<std::size_t>(moved)]);
        else if (!keyMoved)
            inFlight.push_back(1);
        // Opened after the kill, as the next copy would: the walk in the index's order gives
        // every committed record once, in order, under its key.
        selectArea(1);
        ASSERT_TRUE(useTable(folder + "/base.dbf", "", false)) << lastOpenError();
        WorkArea* a = currentArea();
        ASSERT_EQ(a->openIndex(folder + "/base.ntx"), IndexStatus::Ok) << a->lastError();
        std::string foundMemo;
        std::vector<long> order;
        for (a->goTop(); !a->eof(); a->skip())
            order.push_back(a->recNo());
        const std::string walkError = a->lastError();
        // Every committed record's memo text is its own.
        for (long r = 1; c.memo && r <= committed; ++r)
            if (!a->goTo(r) || a->fieldGet(3).text() != memoFor(static_cast<int>(r)))
                foundMemo += "record " + std::to_string(r) + " lost its memo text\n";
        std::string found = foundMemo + indexDisagreement(*a, folder + "/base.ntx", inFlight);
        if (!walkError.empty()) found += "walk: " + walkError + "\n";
        // The change in flight too agrees with the index, or the index is marked to be built
        // again at the next lone opening.
        const bool rebuild = indexWantsRebuild(folder + "/base.ntx");
        if (rebuild)
            ++marked;
        else if (const std::string all = indexDisagreement(*a, folder + "/base.ntx"); !all.empty())
            found += "the change in flight left the index unmarked:\n" + all;
        else
            // An index the next opening uses as it is: read by a reader nobody here wrote too.
            found += independentDisagreement(folder, committed, inFlight);
        // (A walk meets record 1 where its key in the table says, so while its key change is in
        // flight the walk may step past some records: the entry check above covers that case.)
        if ((appending || keyMoved) && static_cast<long>(order.size()) < committed)
            found += "the walk gave " + std::to_string(order.size()) + " of " +
                     std::to_string(committed) + " committed records\n";
        // The key change, once committed, is there; before, record 1 is under its old key or,
        // the change in flight, under the new one: never under both nor under none.
        a->setOrder(1);
        const bool underNew =
            a->seek(std::string_view(keyFor(99999, c.keyWidth))) && a->recNo() == 1;
        const bool underOld = a->seek(std::string_view(keyFor(1, c.keyWidth))) && a->recNo() == 1;
        if (keyMoved ? !underNew || underOld : underNew == underOld)
            found += "record 1 is not once under its old key or its new one\n";
        closeAllAreas();
        if (rebuild) {
            // Built again as the next lone opening builds it (removed and made anew from the
            // table), then read by the independent reader.
            selectArea(1);
            ASSERT_TRUE(useTable(folder + "/base.dbf", "", true)) << lastOpenError();
            ASSERT_TRUE(std::filesystem::remove(folder + "/base.ntx"));
            ASSERT_TRUE(currentArea()->createIndex(folder + "/base.ntx", "NAME"));
            closeAllAreas();
            found += independentDisagreement(folder, committed, inFlight);
        }
        if (!found.empty()) {
            ++damaged;
            ADD_FAILURE() << "killed at write call " << killAt << " of " << total << " ("
                          << committed << " records committed):\n"
                          << found;
        }
    }
    std::printf("[ kills    ] %s: %ld write points, %d left a damaged or incomplete index, %d an "
                "index marked to be built again\n",
                c.name, total, damaged, marked);
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledCopy,
                         ::testing::Values(
                             // 32 items a page: the appends split a leaf, then the root.
                             KillCase{"LeafSplits", 20, 60, 12, false, 1},
                             // 2 items a page: three levels before the copy starts, and its appends
                             // split inner pages up to a new root.
                             KillCase{"InnerSplitsDepth3", 200, 30, 8, false, 6},
                             KillCase{"LeafSplitsExclusive", 20, 60, 12, true, 1},
                             KillCase{"InnerSplitsDepth3Exclusive", 200, 30, 8, true, 6},
                             // Records born with their memo texts, as a new comment is.
                             KillCase{"LeafSplitsWithMemos", 20, 60, 12, false, 1, true},
                             // 2 items a page, three levels: keys moved away empty pages.
                             KillCase{"RemovalsThatRebalance", 200, 30, 2, false, 0, false, 8},
                             KillCase{"RemovalsThatRebalanceExclusive", 200, 30, 2, true, 0, false,
                                      8}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlap::table::test
