// Removals that leave a page without keys: the tree borrows from a neighbour or merges with it,
// every leaf stays at one depth, and every reader of the layout (the engine, a reader of the
// pages themselves, Perl's XBase::Index) finds every entry once and in order.

#include "tablefixture.h"
#include "testsupport/platform/table/xbaseleitor.h"
#include "treeshape.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sstream>

namespace vorlap::table::test {
namespace {

using Entry = std::pair<std::string, std::uint32_t>;

// The engine's walk, first to last or last to first (given back in the index's order).
std::vector<Entry> engineWalk(NtxFile& f, bool backwards) {
    std::vector<Entry> out;
    NtxCursor c;
    auto on = backwards ? f.last(c) : f.first(c);
    while (on && *on) {
        Entry e;
        if (!f.entry(c, e.first, e.second)) break;
        out.push_back(e);
        on = backwards ? f.prev(c) : f.next(c);
    }
    if (!on) out.emplace_back("walk failed: " + on.error().message, 0);
    if (backwards) std::reverse(out.begin(), out.end());
    return out;
}

// --- the engine alone, against a model --------------------------------------------------------

struct RawCase {
    const char* name;
    int keySize; // 250 and 210 give pages of 2 items, 150 of 4, 60 of 12
    bool caching;
    int grown; // entries before the changes start: enough for three levels at least
};

class RandomRemovals : public ::testing::TestWithParam<RawCase> {};

TEST_P(RandomRemovals, KeepEveryLeafAtOneDepthAndEveryEntryOnce) {
    const RawCase& c = GetParam();
    vorlap::test::TempDir dir;
    const std::string path = fromPath(dir / "r.ntx");
    auto made = NtxFile::create(path, "K", c.keySize, 0, false, "");
    ASSERT_TRUE(made) << made.error().message;
    NtxFile& f = **made;
    f.setCaching(c.caching);
    std::set<Entry> model;
    std::mt19937 rng(77u + static_cast<unsigned>(c.keySize));
    const auto randomKey = [&] {
        std::string k(static_cast<std::size_t>(c.keySize), '.');
        for (std::size_t i = 0; i < 3 && i < k.size(); ++i)
            k[i] = static_cast<char>('a' + rng() % 6);
        return k;
    };
    const auto insertOne = [&] {
        Entry e{randomKey(), static_cast<std::uint32_t>(rng() % 5000 + 1)};
        if (!model.insert(e).second) return true;
        return static_cast<bool>(f.insert(e.first, e.second));
    };
    const auto removeOne = [&] {
        auto it = model.begin();
        std::advance(it, static_cast<long>(rng() % model.size()));
        auto removed = f.remove(it->first, it->second);
        model.erase(it);
        return removed && *removed;
    };
    // What the file holds, read page by page, and what the engine walks, against the model.
    int checks = 0;
    const auto check = [&](const std::string& when) -> std::string {
        ++checks;
        if (c.caching && !f.flush()) return when + ": the pages cannot be written\n";
        const std::vector<Entry> expected(model.begin(), model.end());
        const TreeShape shape = treeShape(path);
        std::string found = shape.problems;
        if (shape.entries != expected)
            found += "the pages hold " + std::to_string(shape.entries.size()) + " entries, not " +
                     std::to_string(expected.size()) + " as inserted\n";
        if (engineWalk(f, false) != expected) found += "the walk forwards differs\n";
        if (engineWalk(f, true) != expected) found += "the walk backwards differs\n";
        return found.empty() ? found : when + ":\n" + found;
    };

    while (static_cast<int>(model.size()) < c.grown)
        ASSERT_TRUE(insertOne());
    ASSERT_EQ(check("grown"), "");
    const int grownDepth = treeShape(path).depth;
    EXPECT_GE(grownDepth, 3);

    // Inserts and removals in turn, at random, as keys change.
    int maxPages = 0;
    for (int step = 0; step < 1200; ++step) {
        ASSERT_TRUE(rng() % 2 == 0 ? insertOne() : removeOne()) << "step " << step;
        if (step % 7 == 0) {
            ASSERT_EQ(check("change " + std::to_string(step)), "");
            maxPages = std::max(maxPages, treeShape(path).pages);
        }
    }
    // Removals only, down to a few entries: the tree loses its levels.
    for (int step = 0; model.size() > 3; ++step) {
        ASSERT_TRUE(removeOne()) << "removal " << step;
        if (step % 5 == 0) {
            ASSERT_EQ(check("removal " + std::to_string(step)), "");
        }
    }
    ASSERT_EQ(check("shrunk"), "");
    const TreeShape small = treeShape(path);
    EXPECT_LE(small.depth, 2);
    std::printf("[ pages    ] %s: depth %d grown, %d shrunk; %d pages at most in the tree, %d now; "
                "the file holds %ld\n",
                c.name, grownDepth, small.depth, maxPages, small.pages, small.filePages);
    // Pages that left the tree were taken again by later splits: the file grew little beyond
    // the most pages the tree held at once.
    EXPECT_LE(small.filePages, maxPages + maxPages / 10 + 2);
    // Removing everything leaves one empty leaf at the root, which takes new entries again.
    while (!model.empty())
        ASSERT_TRUE(removeOne());
    ASSERT_EQ(check("emptied"), "");
    EXPECT_EQ(treeShape(path).pages, 1);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(insertOne());
    ASSERT_EQ(check("filled again"), "");
    EXPECT_GT(checks, 100);
}

INSTANTIATE_TEST_SUITE_P(KeySizes, RandomRemovals,
                         ::testing::Values(RawCase{"Key250", 250, false, 120},
                                           RawCase{"Key250Cached", 250, true, 120},
                                           RawCase{"Key210", 210, false, 120},
                                           RawCase{"Key150Cached", 150, true, 200},
                                           RawCase{"Key60", 60, false, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

// A change that freed pages and never reached the file (its journal could not be written)
// leaves those pages in the tree on the file: later splits never take them.
TEST(FreedPages, AreNotTakenAgainWhenTheirChangeNeverReachedTheFile) {
    vorlap::test::TempDir dir;
    const std::string path = fromPath(dir / "f.ntx");
    auto made = NtxFile::create(path, "K", 250, 0, false, "");
    ASSERT_TRUE(made) << made.error().message;
    NtxFile& f = **made;
    const auto key = [](int i) {
        std::string k = "k" + std::to_string(1000 + i);
        k.resize(250, '.');
        return k;
    };
    std::vector<Entry> model;
    for (int i = 1; i <= 40; ++i) {
        ASSERT_TRUE(f.insert(key(i), static_cast<std::uint32_t>(i)));
        model.emplace_back(key(i), i);
    }
    ASSERT_EQ(treeShape(path).entries, model);
    const int pages = treeShape(path).pages;
    // Removals that empty pages, held back; the disk refuses their writes.
    bool refuse = false;
    const auto previous = setFileFaultHook(
        [&](FileOp op, std::string_view) { return refuse && op == FileOp::Write ? EIO : 0; });
    f.setCaching(true);
    for (int i = 8; i <= 30; ++i)
        ASSERT_TRUE(f.remove(key(i), static_cast<std::uint32_t>(i)));
    refuse = true;
    EXPECT_FALSE(f.flush());
    f.setCaching(false);
    refuse = false;
    setFileFaultHook(previous);
    ASSERT_TRUE(f.refresh());
    TreeShape shape = treeShape(path);
    EXPECT_EQ(shape.problems, "");
    EXPECT_EQ(shape.entries, model) << "the removals reached the file";
    EXPECT_EQ(shape.pages, pages);
    // New entries split pages through the tree as the file holds it.
    f.setCaching(true);
    for (int i = 41; i <= 90; ++i) {
        ASSERT_TRUE(f.insert(key(i), static_cast<std::uint32_t>(i)));
        model.emplace_back(key(i), i);
    }
    ASSERT_TRUE(f.flush());
    shape = treeShape(path);
    EXPECT_EQ(shape.problems, "");
    EXPECT_EQ(shape.entries, model);
    EXPECT_EQ(engineWalk(f, false), model);
}

// --- a table's orders, read by the engine and by an independent reader ------------------------

// The records in the order the independent xBase reader walks the index `ntx`, each named by its
// NUM field (its record number); the reader's own words when it cannot read them.
std::vector<long> independentOrder(const std::string& dbf, const std::string& ntx,
                                   std::string& said) {
    said = vorlap::test::saidaXBase(dbf, ntx, "NUM");
    std::vector<long> order;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("IDX|", 0) == 0) order.push_back(std::atol(line.c_str() + 4));
    return order;
}

struct Rec {
    std::string name;
    std::string tag;
    bool in = true; // in the second order (its condition holds)
};

class TableRemovals : public TableTest, public ::testing::WithParamInterface<bool> {
protected:
    std::vector<Rec> recs_; // record r at r - 1
    std::mt19937 rng_{7707};

    std::string randomKey(int width) {
        std::string k(static_cast<std::size_t>(width), '.');
        for (std::size_t i = 0; i < 5; ++i)
            k[i] = static_cast<char>('a' + rng_() % 8);
        return k;
    }
    // The records each order should give, in its order.
    std::vector<long> expected(int order) const {
        std::vector<std::pair<std::string, long>> keyed;
        for (std::size_t i = 0; i < recs_.size(); ++i)
            if (order == 1 || recs_[i].in)
                keyed.emplace_back(order == 1 ? recs_[i].name : recs_[i].tag,
                                   static_cast<long>(i) + 1);
        std::sort(keyed.begin(), keyed.end());
        std::vector<long> out;
        for (const auto& k : keyed)
            out.push_back(k.second);
        return out;
    }
    static std::vector<long> records(const TreeShape& shape) {
        std::vector<long> out;
        for (const auto& e : shape.entries)
            out.push_back(e.second);
        return out;
    }
    // The pages of both index files as they lie; with `everyReader`, the engine's walk in each
    // order and the independent reader's too.
    std::string disagreement(WorkArea* a, bool everyReader) {
        if (!a->commit()) return "the commit failed: " + a->lastError() + "\n";
        std::string found;
        for (int order = 1; order <= 2; ++order) {
            const std::string ntx = file(order == 1 ? "t1.ntx" : "t2.ntx");
            const std::vector<long> want = expected(order);
            const TreeShape shape = treeShape(ntx);
            if (!shape.problems.empty()) found += ntx + ":\n" + shape.problems;
            if (records(shape) != want) found += ntx + ": the pages hold other entries\n";
            if (!everyReader) continue;
            std::vector<long> walked;
            a->setOrder(order);
            for (a->goTop(); !a->eof(); a->skip())
                walked.push_back(a->recNo());
            if (walked != want) found += ntx + ": the engine's walk differs\n";
            std::string said;
            if (independentOrder(file("t.dbf"), ntx, said) != want)
                found += ntx + ": the independent reader gives " + said.substr(0, 200) + "\n";
        }
        a->setOrder(0);
        return found;
    }
    // Writes one field of record r, one user action.
    bool put(WorkArea* a, long r, int field, const std::string& text) {
        a->setOrder(0);
        if (!a->goTo(r) || !a->lockRecord() || !a->fieldPut(field, Value(text))) return false;
        a->unlockAll();
        return a->commit();
    }
};

TEST_P(TableRemovals, EveryOrderListsEveryRecordOnceInOrderThroughEveryReader) {
    const bool exclusive = GetParam();
    WorkArea* a = createAndOpen(
        "t", {{"NAME", 'C', 230, 0}, {"TAG", 'C', 210, 0}, {"NUM", 'N', 6, 0}, {"S", 'C', 1, 0}},
        exclusive);
    const auto append = [&] {
        recs_.push_back({randomKey(230), randomKey(210), true});
        const Rec& r = recs_.back();
        const bool ok = a->appendWith({{1, Value(r.name)},
                                       {2, Value(r.tag)},
                                       {3, Value(static_cast<long>(recs_.size()))},
                                       {4, Value("S")}});
        a->unlockAll();
        return ok;
    };
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(append()) << a->lastError();
    ASSERT_TRUE(a->commit());
    // Two orders of pages of two items: one on every record, one on those marked S.
    ASSERT_TRUE(a->createIndex(file("t1"), "NAME"));
    IndexOptions marked;
    marked.condition = "S = \"S\"";
    ASSERT_TRUE(a->createIndex(file("t2"), "TAG", marked));
    ASSERT_EQ(a->openIndex(file("t1")), IndexStatus::Ok);
    ASSERT_EQ(a->openIndex(file("t2")), IndexStatus::Ok);
    ASSERT_EQ(disagreement(a, true), "");
    ASSERT_GE(treeShape(file("t1.ntx")).depth, 3);
    ASSERT_GE(treeShape(file("t2.ntx")).depth, 3);

    // Keys changed, records taken out of the second order and put back, a few appended.
    for (int step = 0; step < 240; ++step) {
        const long r = static_cast<long>(rng_() % recs_.size()) + 1;
        Rec& rec = recs_[static_cast<std::size_t>(r - 1)];
        switch (rng_() % 7) {
        case 0:
        case 1:
            rec.name = randomKey(230);
            ASSERT_TRUE(put(a, r, 1, rec.name)) << a->lastError();
            break;
        case 2:
        case 3:
            rec.tag = randomKey(210);
            ASSERT_TRUE(put(a, r, 2, rec.tag)) << a->lastError();
            break;
        case 4:
        case 5:
            rec.in = !rec.in;
            ASSERT_TRUE(put(a, r, 4, rec.in ? "S" : "N")) << a->lastError();
            break;
        default:
            ASSERT_TRUE(append()) << a->lastError();
            break;
        }
        ASSERT_EQ(disagreement(a, step % 40 == 39), "") << "after step " << step;
    }
    // The second order emptied down to three records, then filled again.
    for (std::size_t i = 3; i < recs_.size(); ++i) {
        if (!recs_[i].in) continue;
        recs_[i].in = false;
        ASSERT_TRUE(put(a, static_cast<long>(i) + 1, 4, "N")) << a->lastError();
        ASSERT_EQ(disagreement(a, false), "") << "after taking out record " << i + 1;
    }
    for (std::size_t i = 0; i < 3; ++i)
        if (!recs_[i].in) {
            recs_[i].in = true;
            ASSERT_TRUE(put(a, static_cast<long>(i) + 1, 4, "S")) << a->lastError();
        }
    ASSERT_EQ(disagreement(a, true), "");
    EXPECT_LE(treeShape(file("t2.ntx")).depth, 2);
    for (std::size_t i = 3; i < recs_.size(); ++i) {
        recs_[i].in = true;
        ASSERT_TRUE(put(a, static_cast<long>(i) + 1, 4, "S")) << a->lastError();
    }
    ASSERT_EQ(disagreement(a, true), "");
    EXPECT_GE(treeShape(file("t2.ntx")).depth, 3);
    EXPECT_FALSE(indexWantsRebuild(file("t1.ntx")));
    EXPECT_FALSE(indexWantsRebuild(file("t2.ntx")));
}

INSTANTIATE_TEST_SUITE_P(Modes, TableRemovals, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Exclusive" : "Shared"; });

// --- files that already hold pages without keys ---------------------------------------------

// Writes one page of the index at `path` by hand, in the layout every reader knows: the count,
// the offsets of all the slots, and per item its left child, its record and its key.
void writePage(const std::string& path, std::uint32_t offset,
               const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>& items,
               std::uint32_t rightmost) {
    FileHandle fd(openFile(path, OpenMode::ReadWrite));
    unsigned char header[kNtxPage];
    ASSERT_TRUE(readAt(fd.fd(), header, kNtxPage, 0));
    const int keySize = getU16(header + 14);
    const int slots = getU16(header + 18) + 1;
    const int itemSize = keySize + 8;
    unsigned char page[kNtxPage]{};
    putU16(page, static_cast<std::uint32_t>(items.size()));
    for (int j = 0; j < slots; ++j)
        putU16(page + 2 + 2 * j, static_cast<std::uint32_t>(2 + 2 * slots + j * itemSize));
    for (std::size_t j = 0; j <= items.size(); ++j) {
        unsigned char* p = page + 2 + 2 * slots + static_cast<int>(j) * itemSize;
        if (j == items.size()) {
            putU32(p, rightmost);
            break;
        }
        const auto& [left, record, key] = items[j];
        putU32(p, left);
        putU32(p + 4, record);
        std::string k = key;
        k.resize(static_cast<std::size_t>(keySize), ' ');
        std::memcpy(p + 8, k.data(), k.size());
    }
    ASSERT_TRUE(writeAt(fd.fd(), page, kNtxPage, offset));
}

void writeRoot(const std::string& path, std::uint32_t root) {
    FileHandle fd(openFile(path, OpenMode::ReadWrite));
    unsigned char bytes[4];
    putU32(bytes, root);
    ASSERT_TRUE(writeAt(fd.fd(), bytes, 4, 4));
}

struct StoredCase {
    const char* name;
    bool keylessRoot; // a root without keys above the whole tree too
    bool exclusive;
};

class StoredKeylessPages : public TableTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredKeylessPages, AreMendedByTheNextRemovalThatPassesThem) {
    const StoredCase& c = GetParam();
    WorkArea* a = createAndOpen("t", {{"NAME", 'C', 230, 0}, {"NUM", 'N', 6, 0}}, c.exclusive);
    for (long r = 1; r <= 7; ++r) {
        ASSERT_TRUE(a->appendWith(
            {{1, Value(std::string(1, static_cast<char>('A' + r - 1)))}, {2, Value(r)}}));
        a->unlockAll();
    }
    ASSERT_TRUE(a->createIndex(file("t1"), "NAME"));
    // Pages as an earlier version of the engine left them after removals: three levels, and
    // an inner page whose keys all went, left with its one child (above it all, optionally,
    // a root alike).
    const std::string ntx = file("t1.ntx");
    const std::uint32_t p = kNtxPage;
    const auto key = [](long r) { return std::string(1, static_cast<char>('A' + r - 1)); };
    writePage(ntx, 1 * p, {{2 * p, 5, key(5)}}, 5 * p); // root: E
    writePage(ntx, 2 * p, {{3 * p, 2, key(2)}}, 4 * p); // B
    writePage(ntx, 3 * p, {{0, 1, key(1)}}, 0);         // A
    writePage(ntx, 4 * p, {{0, 3, key(3)}, {0, 4, key(4)}}, 0);
    writePage(ntx, 5 * p, {}, 6 * p); // no key, one child
    writePage(ntx, 6 * p, {{0, 6, key(6)}, {0, 7, key(7)}}, 0);
    if (c.keylessRoot) writePage(ntx, 7 * p, {}, 1 * p);
    writeRoot(ntx, c.keylessRoot ? 7 * p : 1 * p);
    const TreeShape stored = treeShape(ntx);
    EXPECT_EQ(stored.depth, c.keylessRoot ? 4 : 3);
    EXPECT_EQ(stored.keyless, c.keylessRoot ? 2 : 1);
    ASSERT_EQ(stored.entries.size(), 7u);

    // The engine reads such a file whole.
    ASSERT_EQ(a->openIndex(file("t1")), IndexStatus::Ok);
    a->setOrder(1);
    std::vector<long> walked;
    for (a->goTop(); !a->eof(); a->skip())
        walked.push_back(a->recNo());
    EXPECT_EQ(walked, (std::vector<long>{1, 2, 3, 4, 5, 6, 7}));

    // Record 7 moves to the front: its removal passes the page without keys, which is mended.
    a->setOrder(0);
    ASSERT_TRUE(a->goTo(7));
    ASSERT_TRUE(a->lockRecord());
    ASSERT_TRUE(a->fieldPut(1, Value("0")));
    a->unlockAll();
    ASSERT_TRUE(a->commit());
    const TreeShape mended = treeShape(ntx);
    EXPECT_EQ(mended.problems, "");
    EXPECT_EQ(mended.keyless, 0);
    const std::vector<long> order{7, 1, 2, 3, 4, 5, 6};
    std::string said;
    EXPECT_EQ(independentOrder(file("t.dbf"), ntx, said), order) << said;
    a->setOrder(1);
    walked.clear();
    for (a->goTop(); !a->eof(); a->skip())
        walked.push_back(a->recNo());
    EXPECT_EQ(walked, order);
    EXPECT_FALSE(indexWantsRebuild(ntx));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredKeylessPages,
                         ::testing::Values(StoredCase{"InnerPage", false, false},
                                           StoredCase{"InnerPageAndRoot", true, false},
                                           StoredCase{"InnerPageAndRootExclusive", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlap::table::test
