// The B-tree of an index file against a model, and damaged index files.

#include "platform/table/ntx.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

namespace vorlap::table {
namespace {

using Entry = std::pair<std::string, std::uint32_t>;

// Walks the whole index with one cursor, from the first entry forward or from the last entry
// backward, and collects each key and record number. `on` carries an error when its test is false;
// otherwise `*on` tells whether the cursor stands on an entry. The backward list is reversed, so
// both walks compare with the model's ascending order.
std::vector<Entry> scan(NtxFile& f, bool backwards) {
    std::vector<Entry> out;
    NtxCursor c;
    auto on = backwards ? f.last(c) : f.first(c);
    EXPECT_TRUE(on);
    while (on && *on) {
        Entry e;
        EXPECT_TRUE(f.entry(c, e.first, e.second));
        out.push_back(e);
        on = backwards ? f.prev(c) : f.next(c);
        EXPECT_TRUE(on) << on.error().message;
    }
    if (backwards) std::reverse(out.begin(), out.end());
    return out;
}

// The parameters are a key size and whether page caching is on, so each key size runs with the
// cache and without it.
class NtxModel : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(NtxModel, KeepsOrderThroughInsertsAndRemovals) {
    vorlap::test::TempDir dir;
    const int keySize = std::get<0>(GetParam());
    const bool caching = std::get<1>(GetParam());
    auto made = NtxFile::create(fromPath(dir / "m.ntx"), "K", keySize, 0, false, "");
    ASSERT_TRUE(made) << made.error().message;
    NtxFile& f = **made;
    f.setCaching(caching);
    std::set<Entry> model;
    // Seeding with the key size makes each case replay the same rounds.
    std::mt19937 rng(keySize);
    auto randomKey = [&] {
        std::string k(static_cast<std::size_t>(keySize), ' ');
        for (auto& c : k)
            c = static_cast<char>(rng() % 4 == 0 ? 0xE9 : 'a' + rng() % 3);
        return k;
    };
    for (int round = 0; round < 3000; ++round) {
        // An empty model always inserts; otherwise two rounds in three insert. A pair already in
        // the model is not given to the file, so the file only receives new pairs.
        if (model.empty() || rng() % 3 != 0) {
            Entry e{randomKey(), static_cast<std::uint32_t>(rng() % 500 + 1)};
            if (model.insert(e).second) {
                ASSERT_TRUE(f.insert(e.first, e.second));
            }
        } else {
            auto it = model.begin();
            // Picks an existing entry at random, so every removal names a pair the file holds.
            std::advance(it, static_cast<long>(rng() % model.size()));
            ASSERT_TRUE(f.remove(it->first, it->second));
            model.erase(it);
        }
    }
    const std::vector<Entry> expected(model.begin(), model.end());
    const auto forwards = scan(f, false);
    const auto backwards = scan(f, true);
    ASSERT_EQ(forwards.size(), expected.size());
    ASSERT_EQ(backwards.size(), expected.size());
    EXPECT_TRUE(forwards == expected);
    EXPECT_TRUE(backwards == expected);
    // What reached the file reads back the same.
    ASSERT_TRUE(f.flush());
    auto reopened = NtxFile::open(fromPath(dir / "m.ntx"), true);
    ASSERT_TRUE(reopened) << reopened.error().message;
    EXPECT_TRUE(scan(**reopened, false) == expected);
    // Removing everything leaves an index that is empty in both directions.
    for (const auto& e : expected)
        ASSERT_TRUE(f.remove(e.first, e.second));
    EXPECT_TRUE(scan(f, false).empty());
    EXPECT_TRUE(scan(f, true).empty());
    // ... and that takes new entries again.
    ASSERT_TRUE(f.insert("b", 2));
    ASSERT_TRUE(f.insert("a", 1));
    EXPECT_EQ(scan(f, false).size(), 2u);
}

// Small keys give wide pages, long keys give deep trees with few items per page.
INSTANTIATE_TEST_SUITE_P(KeySizes, NtxModel,
                         ::testing::Combine(::testing::Values(1, 4, 60, 250), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             // Names the cases like "Key60Cached" or "Key1".
                             return "Key" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Cached" : "");
                         });

TEST(Ntx, SeeksPrefixesInBothDirections) {
    vorlap::test::TempDir dir;
    for (const bool descending : {false, true}) {
        auto made = NtxFile::create(fromPath(dir / "s.ntx"), "K", 3, 0, descending, "");
        ASSERT_TRUE(made);
        NtxFile& f = **made;
        std::uint32_t r = 0;
        // Record numbers follow insertion order: "abc" is 1 and "aaa" is 5.
        for (const char* k : {"abc", "abd", "b  ", "\xe9zz", "aaa"})
            ASSERT_TRUE(f.insert(k, ++r));
        // Each case gives the key a prefix seek must land on in each direction, or null for none.
        // With "abz", nothing matches, so ascending lands on the next greater key "b  " and
        // descending on the next lower key "abd". With "\xff", ascending runs past every key.
        struct Case {
            const char* prefix;
            const char* ascending;
            const char* descending;
        } cases[] = {{"ab", "abc", "abd"},
                     {"abz", "b  ", "abd"},
                     {"a", "aaa", "abd"},
                     {"\xe9", "\xe9zz", "\xe9zz"},
                     {"c", "\xe9zz", "b  "},
                     {"\xff", nullptr, "\xe9zz"},
                     {"", descending ? "\xe9zz" : "aaa", "\xe9zz"}};
        for (const auto& c : cases) {
            NtxCursor cur;
            auto on = f.seekPrefix(cur, c.prefix);
            ASSERT_TRUE(on);
            const char* want = descending ? c.descending : c.ascending;
            if (!want) {
                // When nothing is found, the seek still succeeds; only the inner flag is false.
                EXPECT_FALSE(*on) << c.prefix;
                continue;
            }
            ASSERT_TRUE(*on) << c.prefix;
            std::string k;
            std::uint32_t rec = 0;
            ASSERT_TRUE(f.entry(cur, k, rec));
            EXPECT_EQ(k, want) << c.prefix << (descending ? " descending" : "");
        }
    }
}

TEST(Ntx, ReportsDamagedFiles) {
    vorlap::test::TempDir dir;
    const std::string path = fromPath(dir / "d.ntx");
    {
        auto made = NtxFile::create(path, "NAME", 10, 0, false, "");
        ASSERT_TRUE(made);
        for (std::uint32_t r = 1; r <= 300; ++r)
            ASSERT_TRUE((*made)->insert(std::to_string(r * 7919 % 1000), r));
    }
    const std::string good = vorlap::test::readFileBytes(dir / "d.ntx");
    // Copies the good file and overwrites bytes at an offset. Offsets 1024 and 1026 fall in the
    // first page after the header, because pages are 1024 bytes, as the loop below steps.
    auto damage = [&](std::size_t at, std::string bytes) {
        std::string copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    const std::string cases[] = {
        good.substr(0, 1000),                          // truncated header
        damage(0, std::string("\x07\x00", 2)),         // signature
        damage(4, std::string("\x00\x00\x10\x00", 4)), // root beyond the file
        damage(14, std::string("\x00\x00", 2)),        // key size 0
        damage(1024, std::string("\xff\x00", 2)),      // item count beyond the page
        damage(1026, std::string("\xff\x03", 2)),      // item offset beyond the page
    };
    for (const auto& bytes : cases) {
        ASSERT_TRUE(vorlap::test::writeFileBytes(dir / "d.ntx", bytes));
        auto opened = NtxFile::open(path, true);
        // A file may be refused at open. If it opens, then the full walk, the seek, or both must
        // return an error.
        if (!opened) continue; // refused at the header
        NtxFile& f = **opened;
        NtxCursor c;
        bool failed = false;
        auto on = f.first(c);
        // The guard stops the walk after 1000 steps, so damaged links that loop cannot hang the
        // test.
        for (int guard = 0; on && *on && guard < 1000; ++guard)
            on = f.next(c);
        failed = !on;
        auto s = f.seekPrefix(c, "5");
        failed = failed || !s;
        EXPECT_TRUE(failed);
    }
    // A child page out of range: every walk ends in an error, never a crash.
    std::string copy = good;
    // For each page, reads the little-endian offset of its first item from bytes 2 and 3. It then
    // sets a high byte of that item's child reference to 0x7f, which points it far past the file's
    // end.
    for (std::size_t page = 1024; page < copy.size(); page += 1024) {
        const auto first = static_cast<unsigned char>(copy[page + 2]) |
                           (static_cast<unsigned char>(copy[page + 3]) << 8);
        copy[page + first + 2] = '\x7f'; // left child of the first item, far away
    }
    ASSERT_TRUE(vorlap::test::writeFileBytes(dir / "d.ntx", copy));
    auto opened = NtxFile::open(path, true);
    ASSERT_TRUE(opened);
    NtxCursor c;
    auto on = (*opened)->first(c);
    for (int guard = 0; on && *on && guard < 1000; ++guard)
        on = (*opened)->next(c);
    // Passing requires the walk to end in an error, not to reach the end normally.
    EXPECT_FALSE(on);
}

} // namespace
} // namespace vorlap::table
