// Archive files: creating, recognising, adding and extracting by mask, with names, times and
// the read-only attribute kept, and archives from elsewhere that are cut short or hostile.
#include "support/archive/archive.h"
#include "support/archive/tests/cipfixtures.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace vorlap::test {
namespace {

namespace fs = std::filesystem;

// The stream of the one-byte file "A" (worked out in the codec tests).
const std::string kStreamOfA = bytes({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x82, 0x00});
// Every archive starts with these four bytes; an archive just created holds them and nothing else,
// as the first test checks.
const std::string kMagic = bytes({0x02, 0x43, 0x69, 0x70});

// Lays out a value low byte first, as the archive's 32-bit fields are stored: 0x7FFFFFFF gives FF
// FF FF 7F.
std::string le32(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(v >> (8 * i));
    return s;
}

// One entry as the format lays it out.
std::string entry(const std::string& name, const std::string& stream, std::uint32_t size = 1,
                  std::uint32_t attributes = 32, std::uint64_t time = 0) {
    // Entry signature, then five little-endian 32-bit fields (stored size, stream length,
    // attributes, low and high halves of the 64-bit time), a one-byte name length, the name and
    // the stream. The 25 bytes before the name are the offsets the tests below count with. The
    // size of 1 suits kStreamOfA, which holds the one-byte file "A".
    return bytes({0x02, 0x41, 0x72, 0x71}) + le32(size) +
           le32(static_cast<std::uint32_t>(stream.size())) + le32(attributes) +
           le32(static_cast<std::uint32_t>(time)) + le32(static_cast<std::uint32_t>(time >> 32)) +
           static_cast<char>(name.size()) + name + stream;
}

// Windows file times of the files' last write.
constexpr std::int64_t kEpochDelta = 11644473600LL;
// Turns the write time into 100 ns ticks (nanoseconds / 100) and adds the gap between the two
// epochs in the same ticks (seconds × 10,000,000), so it can be compared with the time stored in
// an entry.
std::uint64_t fileTimeOf(const fs::path& p) {
    const auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(p));
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count();
    return static_cast<std::uint64_t>((ns / 100) + kEpochDelta * 10000000LL);
}
// The inverse of fileTimeOf: ticks less the epoch gap, times 100, give nanoseconds since the Unix
// epoch. A value set here reads back exactly only while the file clock keeps 100 ns precision,
// which the byte-for-byte and round-trip tests rely on.
void setFileTime(const fs::path& p, std::uint64_t fileTime) {
    const auto ns = (static_cast<std::int64_t>(fileTime) - kEpochDelta * 10000000LL) * 100;
    const std::chrono::sys_time<std::chrono::nanoseconds> sys{std::chrono::nanoseconds(ns)};
    fs::last_write_time(p, std::chrono::file_clock::from_sys(sys));
}

// Only the owner's write bit decides, so removing just that bit makes a file count as read-only.
bool isReadOnly(const fs::path& p) {
    return (fs::status(p).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Bare names of the folder's own entries, not recursive; subfolders count as names too.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(fromPath(e.path().filename()));
    return names;
}

// Each test gets a new temporary folder holding an empty "src" for sources and an empty "dst" to
// extract into; the archive path is only a name until a test creates the file.
struct Fixture : ::testing::Test {
    TempDir dir;
    std::string archive = fromPath(dir / "test.cip");
    fs::path src = dir / "src";
    fs::path dst = dir / "dst";
    Fixture() {
        fs::create_directory(src);
        fs::create_directory(dst);
    }
    // Writes the source under src and answers its full path, ready to pass to CIP32_ADICIONA.
    std::string source(const std::string& name, const std::string& content) {
        writeFileBytes(src / toPath(name), content);
        return fromPath(src / toPath(name));
    }
    std::string into() const { return fromPath(dst); }
};

using CipArchive = Fixture;

// Creating writes over an existing file: the old contents are gone and only the leading bytes
// remain.
TEST_F(CipArchive, CreatesAndRecognisesArchives) {
    writeFileBytes(dir / "test.cip", "old contents");
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    EXPECT_EQ(readFileBytes(dir / "test.cip"), kMagic);
    EXPECT_TRUE(CIP32_EHCIP(archive));
    // Only the magic: nothing matches any mask.
    EXPECT_EQ(CIP32_EXTRAI(archive, "", "*", false), kCipNoMatch);
    // The empty mask still matches nothing here, as the archive has no entries, whether testing
    // (empty folder) or extracting into dst.
    EXPECT_EQ(CIP32_EXTRAI(archive, into(), "", false), kCipNoMatch);

    const struct {
        const char* what;
        std::string content;
        CipResult extraction;
    } others[] = {
        {"almost the magic", bytes({0x02, 0x43, 0x69, 0x71}), kCipDamaged},
        {"too short", bytes({0x02, 0x43}), kCipReadFailed},
        {"empty", "", kCipReadFailed},
    };
    // A file that is not an archive is never recognised; its bytes decide the error: near-magic of
    // full length is damage, fewer than four bytes is a read failure.
    for (const auto& o : others) {
        writeFileBytes(dir / "other.cip", o.content);
        EXPECT_FALSE(CIP32_EHCIP(fromPath(dir / "other.cip"))) << o.what;
        EXPECT_EQ(CIP32_EXTRAI(fromPath(dir / "other.cip"), "", "*", true), o.extraction) << o.what;
    }
    EXPECT_FALSE(CIP32_EHCIP(fromPath(dir / "missing.cip")));
    EXPECT_EQ(CIP32_EXTRAI(fromPath(dir / "missing.cip"), "", "*", false), kCipReadFailed);
    // Creating fails when the folder does not exist.
    EXPECT_FALSE(CIP32_CRIACIP(fromPath(dir / "no-such-folder" / "x.cip")));
}

TEST_F(CipArchive, LaysOutAnEntryByteForByte) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    const std::string a = source("a.txt", "A");
    // A time with nonzero units below a second, so a stored time rounded to coarser precision
    // would not compare equal.
    const std::uint64_t time = 133000000001234567ULL; // 100 ns precision
    setFileTime(toPath(a), time);
    ASSERT_EQ(CIP32_ADICIONA(archive, a), kCipOk);
    EXPECT_EQ(readFileBytes(dir / "test.cip"), kMagic + entry("a.txt", kStreamOfA, 1, 32, time));
}

// Names with accents, a read-only flag, random bytes and a one-byte file all come back with the
// same bytes, time and read-only state after a round trip.
TEST_F(CipArchive, RoundTripsFilesWithTimesAndReadOnly) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    const struct {
        std::string name;
        std::string content;
        bool readOnly;
        std::uint64_t time;
    } files[] = {
        {"CONTROLE.DBF", sampleText(3000), false, 132000000000000000ULL},
        {"Comentários.dbt"_w, sampleText(70000), true, 125911584000000000ULL},
        {"random.bin", randomBytes(20000, 1), false, 116444736000000000ULL},
        {"x", "x", true, 133500000000000001ULL},
    };
    for (const auto& f : files) {
        const std::string path = source(f.name, f.content);
        setFileTime(toPath(path), f.time);
        if (f.readOnly)
            fs::permissions(toPath(path),
                            fs::perms::owner_write | fs::perms::group_write |
                                fs::perms::others_write,
                            fs::perm_options::remove);
        ASSERT_EQ(CIP32_ADICIONA(archive, path), kCipOk) << f.name;
    }
    EXPECT_TRUE(CIP32_EHCIP(archive));
    // An empty destination folder tests the archive without writing files.
    EXPECT_EQ(CIP32_EXTRAI(archive, "", "*", false), kCipOk);
    ASSERT_EQ(CIP32_EXTRAI(archive, into(), "*", false), kCipOk);
    for (const auto& f : files) {
        const fs::path out = dst / toPath(f.name);
        EXPECT_TRUE(readFileBytes(out) == f.content) << f.name;
        EXPECT_EQ(fileTimeOf(out), f.time) << f.name;
        EXPECT_EQ(isReadOnly(out), f.readOnly) << f.name;
    }
}

// Each refused add must leave the archive byte for byte as it was, with no half-written entry at
// its end. An empty source counts as damage; names the format cannot hold or that carry a folder
// separator or colon are read failures; a missing archive is a write failure.
TEST_F(CipArchive, RefusesSourcesItCannotStoreAndLeavesNoPartialEntry) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    ASSERT_EQ(CIP32_ADICIONA(archive, source("first.txt", "first")), kCipOk);
    const std::string before = readFileBytes(dir / "test.cip");
    fs::create_directory(src / "folder");
    const struct {
        const char* what;
        std::string archive;
        std::string source;
        CipResult result;
    } cases[] = {
        {"empty source", archive, source("empty.txt", ""), kCipDamaged},
        {"missing source", archive, fromPath(src / "missing.txt"), kCipReadFailed},
        {"a folder", archive, fromPath(src / "folder"), kCipReadFailed},
        {"backslash in the name", archive, source("a\\b.txt", "x"), kCipReadFailed},
        {"colon in the name", archive, source("a:b.txt", "x"), kCipReadFailed},
        {"name of 256 bytes", archive, fromPath(src / std::string(256, 'n')), kCipReadFailed},
        {"missing archive", fromPath(dir / "none.cip"), source("b.txt", "b"), kCipWriteFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CIP32_ADICIONA(c.archive, c.source), c.result) << c.what;
        EXPECT_EQ(readFileBytes(dir / "test.cip"), before) << c.what;
    }
    // The archive is still sound after all the refusals.
    EXPECT_EQ(CIP32_EXTRAI(archive, "", "*", false), kCipOk);
}

TEST_F(CipArchive, ASourceChangedWhileStoredLeavesTheArchiveAsItWas) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    ASSERT_EQ(CIP32_ADICIONA(archive, source("first.txt", "first")), kCipOk);
    const std::string before = readFileBytes(dir / "test.cip");
    const std::string content = sampleText(200000);
    const std::string path = source("changing.txt", content);
    // The block hook fires once per 2048-byte block read: 200000 bytes make 98 blocks, so the 98th
    // call comes at the end of the first pass.
    const std::size_t blocks = (content.size() + 2047) / 2048;
    std::size_t calls = 0;
    // Swaps the source's contents for random bytes of the same size after that pass, so a second
    // reading of the source no longer agrees with the first.
    const CipBlockHook previous = setCipBlockHook([&] {
        if (++calls == blocks) // the first pass has read it all
            writeFileBytes(toPath(path), randomBytes(content.size(), 4));
    });
    // The add must notice the change and answer kCipDamaged, and the hook is put back before any
    // expectation can end the test.
    EXPECT_EQ(CIP32_ADICIONA(archive, path), kCipDamaged);
    setCipBlockHook(previous);
    EXPECT_EQ(readFileBytes(dir / "test.cip"), before);
    EXPECT_EQ(CIP32_EXTRAI(archive, "", "*", false), kCipOk);
}

TEST_F(CipArchive, StoresAndRestoresA255ByteName) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    const std::string name(255, 'n');
    ASSERT_EQ(CIP32_ADICIONA(archive, source(name, "long")), kCipOk);
    // The name-length byte sits after the 4-byte archive start and the 24 bytes of fixed fields;
    // 255 is the largest value it holds.
    EXPECT_EQ(static_cast<unsigned char>(readFileBytes(dir / "test.cip")[4 + 24]), 255);
    ASSERT_EQ(CIP32_EXTRAI(archive, into(), "*", false), kCipOk);
    EXPECT_EQ(readFileBytes(dst / name), "long");
}

// Entries are extracted in archive order, so a later copy of the same name writes over the earlier
// one.
TEST_F(CipArchive, ExtractsEveryCopyOfANameTheLastWinning) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    const std::string path = source("same.txt", "first copy");
    ASSERT_EQ(CIP32_ADICIONA(archive, path), kCipOk);
    writeFileBytes(toPath(path), "second copy");
    ASSERT_EQ(CIP32_ADICIONA(archive, path), kCipOk);
    // The uppercase mask still finds the lowercase name, as matching folds case.
    ASSERT_EQ(CIP32_EXTRAI(archive, into(), "SAME.TXT", false), kCipOk);
    EXPECT_EQ(readFileBytes(dst / "same.txt"), "second copy");
}

// The empty mask matches everything; '*' stands for one or more characters ("RE" does not match
// "RE*"), '?' for exactly one. A '*' in a name is an ordinary character.
TEST(CipNameMatch, FoldsCaseAndAccentsAndHonoursWildcards) {
    const struct {
        std::string name;
        std::string mask;
        bool matches;
    } cases[] = {
        {"Item.DBF", "", true},
        {"Item.DBF", "*", true},
        {"Item.DBF", "ITEM.dbf", true},
        {"Item.DBF", "ITEM.dbt", false},
        {"Item.DBF", "Item.DB", false},
        {"Item.DB", "Item.DBF", false},
        {"REX", "RE*", true},
        {"re1.dbf", "RE*", true},
        {"RE", "RE*", false},
        {"AB", "AB*", false},
        {"abc", "A?C", true},
        {"AC", "A?C", false},
        {"ação.txt"_w, "AÇÃO.TXT"_w, true},
        {"ÁGUA"_w, "água"_w, true},
        {"\xFF", "\x9F", false}, // y and Y with diaeresis are not in the accent table
        {"ñ"_w, "Ñ"_w, false},   // neither are n and N with tilde
        {"*", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CipNameMatch(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

// Each mask is run twice: extracting into a fresh dst and testing only; both must give the same
// result, and only the matching names may appear in dst.
TEST_F(CipArchive, ExtractsOnlyTheNamesOfTheMask) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    const std::string names[] = {"Item.DBF", "ITEM.DBT", "Exam.dbf", "AB", "ABC"};
    for (const auto& n : names)
        ASSERT_EQ(CIP32_ADICIONA(archive, source(n, n)), kCipOk);
    const struct {
        const char* mask;
        std::set<std::string> extracted;
        CipResult result;
    } cases[] = {
        {"item.dbf", {"Item.DBF"}, kCipOk},
        {"ITEM.*", {"Item.DBF", "ITEM.DBT"}, kCipOk},
        {"????.DBF", {"Item.DBF", "Exam.dbf"}, kCipOk},
        {"AB*", {"ABC"}, kCipOk},
        {"nothing", {}, kCipNoMatch},
    };
    for (const auto& c : cases) {
        fs::remove_all(dst);
        fs::create_directory(dst);
        EXPECT_EQ(CIP32_EXTRAI(archive, into(), c.mask, false), c.result) << c.mask;
        EXPECT_EQ(filesIn(dst), c.extracted) << c.mask;
        EXPECT_EQ(CIP32_EXTRAI(archive, "", c.mask, false), c.result) << c.mask;
    }
}

// An existing file whose name differs only in case is written over in place: dst still holds one
// file, under the spelling it had before, with the new contents.
TEST_F(CipArchive, WritesOverAFileWhoseNameDiffersOnlyInCase) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    ASSERT_EQ(CIP32_ADICIONA(archive, source("AÇÃO.DBF"_w, "new")), kCipOk);
    writeFileBytes(dst / toPath("ação.dbf"_w), "old contents");
    ASSERT_EQ(CIP32_EXTRAI(archive, into(), "*", false), kCipOk);
    EXPECT_EQ(filesIn(dst), std::set<std::string>{"ação.dbf"_w});
    EXPECT_EQ(readFileBytes(dst / toPath("ação.dbf"_w)), "new");
}

TEST_F(CipArchive, StopsAtAReadOnlyTargetEvenWhenContinuing) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    ASSERT_EQ(CIP32_ADICIONA(archive, source("locked.txt", "new")), kCipOk);
    ASSERT_EQ(CIP32_ADICIONA(archive, source("later.txt", "later")), kCipOk);
    writeFileBytes(dst / "locked.txt", "old");
    fs::permissions(dst / "locked.txt", fs::perms::owner_write, fs::perm_options::remove);
    // Continuing does not go past a target that cannot be written: the call stops with
    // kCipWriteFailed, the locked file keeps its old bytes and the entry after it is never
    // written.
    EXPECT_EQ(CIP32_EXTRAI(archive, into(), "*", true), kCipWriteFailed);
    EXPECT_EQ(readFileBytes(dst / "locked.txt"), "old");
    EXPECT_FALSE(fs::exists(dst / "later.txt"));
    // Nor is the archive being read replaced by an entry of its own name.
    const std::string inner = fromPath(dst / "inner.cip");
    // An archive inside dst holding an entry of its own name; extracting it into its own folder
    // must fail and leave its bytes unchanged.
    ASSERT_TRUE(CIP32_CRIACIP(inner));
    ASSERT_EQ(CIP32_ADICIONA(inner, source("inner.cip", "would overwrite")), kCipOk);
    const std::string innerBytes = readFileBytes(dst / "inner.cip");
    EXPECT_EQ(CIP32_EXTRAI(inner, into(), "*", true), kCipWriteFailed);
    EXPECT_EQ(readFileBytes(dst / "inner.cip"), innerBytes);
    // A destination folder that does not exist: no output file can be created.
    EXPECT_EQ(CIP32_EXTRAI(archive, fromPath(dir / "none"), "*", true), kCipWriteFailed);
}

// Each archive puts one hostile name before a sound entry "ok". Without continuing the hostile
// name is reported as damage before anything is written.
TEST_F(CipArchive, RefusesNamesThatLeaveTheFolder) {
    const std::string hostile[] = {
        "../evil", "a/b", "a\\b", "c:x", "", ".", "..", std::string("x\0y", 3), "/abs"};
    for (const auto& name : hostile) {
        writeFileBytes(dir / "test.cip",
                       kMagic + entry(name, kStreamOfA) + entry("ok", kStreamOfA));
        fs::remove_all(dst);
        fs::create_directory(dst);
        // The empty mask matches every name, the empty one too.
        EXPECT_EQ(CIP32_EXTRAI(archive, "", "", false), kCipDamaged) << name;
        EXPECT_EQ(CIP32_EXTRAI(archive, into(), "", false), kCipDamaged) << name;
        EXPECT_TRUE(filesIn(dst).empty()) << name;
        // Continuing skips the refused entry by its recorded length and takes the next.
        EXPECT_EQ(CIP32_EXTRAI(archive, into(), "", true), kCipOk) << name;
        EXPECT_EQ(filesIn(dst), std::set<std::string>{"ok"}) << name;
        // Nothing appears beside dst and src either, so no name could reach the parent folder.
        EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"dst", "src", "test.cip"})) << name;
    }
}

// The extracted file takes the place of the link itself, so the file the link pointed to keeps its
// contents.
TEST_F(CipArchive, ReplacesASymbolicLinkInsteadOfFollowingIt) {
    writeFileBytes(dir / "outside.txt", "keep me");
    fs::create_symlink(dir / "outside.txt", dst / "link.txt");
    writeFileBytes(dir / "test.cip", kMagic + entry("link.txt", kStreamOfA));
    ASSERT_EQ(CIP32_EXTRAI(archive, into(), "*", false), kCipOk);
    EXPECT_EQ(readFileBytes(dir / "outside.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(dst / "link.txt"));
    EXPECT_EQ(readFileBytes(dst / "link.txt"), "A");
}

// Three entries, cut short in the last entry's stream, its fixed fields or its name; the first two
// must come out whole every time.
TEST_F(CipArchive, ExtractsTheEntriesBeforeACut) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    ASSERT_EQ(CIP32_ADICIONA(archive, source("one.txt", sampleText(5000))), kCipOk);
    ASSERT_EQ(CIP32_ADICIONA(archive, source("two.txt", randomBytes(5000, 2))), kCipOk);
    const std::size_t twoEnds = readFileBytes(dir / "test.cip").size();
    ASSERT_EQ(CIP32_ADICIONA(archive, source("three.txt", sampleText(20000))), kCipOk);
    const std::string whole = readFileBytes(dir / "test.cip");
    const struct {
        const char* what;
        std::size_t length;
        std::set<CipResult> results;
        CipResult onlyTheSecond; // the second entry is sound, but the archive is still cut
    } cuts[] = {
        {"inside the last stream",
         twoEnds + (whole.size() - twoEnds) / 2,
         {kCipReadFailed, kCipDamaged},
         kCipReadFailed},
        {"inside the last header", twoEnds + 10, {kCipReadFailed}, kCipReadFailed},
        {"inside the last name", twoEnds + 27, {kCipReadFailed}, kCipReadFailed},
    };
    for (const auto& c : cuts) {
        writeFileBytes(dir / "test.cip", whole.substr(0, c.length));
        fs::remove_all(dst);
        fs::create_directory(dst);
        EXPECT_EQ(c.results.count(CIP32_EXTRAI(archive, "", "*", false)), 1u) << c.what;
        EXPECT_EQ(c.results.count(CIP32_EXTRAI(archive, into(), "*", false)), 1u) << c.what;
        EXPECT_EQ(readFileBytes(dst / "one.txt"), sampleText(5000)) << c.what;
        EXPECT_EQ(readFileBytes(dst / "two.txt"), randomBytes(5000, 2)) << c.what;
        // Even a mask that names only the sound second entry reports the cut, as the reading goes
        // on to the end of the archive.
        EXPECT_EQ(CIP32_EXTRAI(archive, into(), "two.txt", false), c.onlyTheSecond) << c.what;
    }
}

TEST_F(CipArchive, TestingWithContinueTriesEveryEntry) {
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    ASSERT_EQ(CIP32_ADICIONA(archive, source("one.txt", sampleText(5000))), kCipOk);
    ASSERT_EQ(CIP32_ADICIONA(archive, source("two.txt", sampleText(3000))), kCipOk);
    std::string damaged = readFileBytes(dir / "test.cip");
    // 4 archive bytes, 25 fixed bytes and the 7-byte name "one.txt" put the change 20 bytes into
    // the first stream.
    damaged[4 + 25 + 7 + 20] ^= 0x5A; // inside the first stream
    writeFileBytes(dir / "test.cip", damaged);
    EXPECT_NE(CIP32_EXTRAI(archive, "", "*", false), kCipOk);
    // With continuing the damaged stream does not end the run: the call answers kCipOk, and
    // two.txt is extracted whole.
    EXPECT_EQ(CIP32_EXTRAI(archive, "", "*", true), kCipOk);
    EXPECT_EQ(CIP32_EXTRAI(archive, "", "two.txt", false), kCipOk);
    EXPECT_EQ(CIP32_EXTRAI(archive, into(), "*", true), kCipOk);
    EXPECT_EQ(readFileBytes(dst / "two.txt"), sampleText(3000));
    // A damaged entry header stops even a continuing test.
    damaged[4] = 0;
    writeFileBytes(dir / "test.cip", damaged);
    EXPECT_EQ(CIP32_EXTRAI(archive, "", "*", true), kCipDamaged);
}

// Every file below a folder, with its contents.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    // Relative paths mapped to contents, folders marked "<folder>", so two snapshots of a tree
    // compare in one step.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[fromPath(fs::relative(e.path(), root))] =
            e.is_regular_file() ? readFileBytes(e.path()) : std::string("<folder>");
    return files;
}

TEST_F(CipArchive, AStreamRunningPastTheEndIsDamageAfterTheEntriesBeforeIt) {
    // A header whose stream length points far beyond the end of the file.
    std::string pastTheEnd = kMagic + entry("one.txt", kStreamOfA) + entry("two.txt", kStreamOfA);
    const std::string huge = le32(0x7FFFFFFF);
    // Offset 4 + 8 is the first entry's stream length field, set far beyond the end of the file.
    pastTheEnd.replace(4 + 8, 4, huge);

    // A second entry cut inside its stream.
    ASSERT_TRUE(CIP32_CRIACIP(archive));
    ASSERT_EQ(CIP32_ADICIONA(archive, source("one.txt", sampleText(7000))), kCipOk);
    const std::size_t oneEnds = readFileBytes(dir / "test.cip").size();
    ASSERT_EQ(CIP32_ADICIONA(archive, source("two.txt", sampleText(9000, 3))), kCipOk);
    const std::string sound = readFileBytes(dir / "test.cip");
    // Start of the second stream: the end of the first entry plus 25 fixed bytes and the 7-byte
    // name "two.txt".
    const std::size_t twoStream = oneEnds + 25 + 7;
    const std::string secondCut = sound.substr(0, twoStream + (sound.size() - twoStream) / 2);
    // Cut just after the second stream's header: the stream ends before it begins in earnest.
    const std::string secondCutEarly = sound.substr(0, twoStream + 13);

    const struct {
        const char* what;
        std::string archive;
        std::string first; // what one.txt holds once extracted
        CipResult result;
    } cases[] = {
        {"first stream length 0x7FFFFFFF", pastTheEnd, "A", kCipReadFailed},
        {"second entry cut inside its stream", secondCut, sampleText(7000), kCipReadFailed},
        {"second entry cut after its stream header", secondCutEarly, sampleText(7000),
         kCipReadFailed},
        {"sound archive", sound, sampleText(7000), kCipOk},
    };
    for (const auto& c : cases) {
        writeFileBytes(dir / "test.cip", c.archive);
        // Both with and without continuing the run must end with the same result, as damage that
        // reaches the end of the archive leaves nothing further to continue with.
        for (const bool continuing : {false, true}) {
            EXPECT_EQ(CIP32_EXTRAI(archive, "", "*", continuing), c.result) << c.what;
            fs::remove_all(dst);
            fs::create_directory(dst);
            // The snapshot is taken after dst is made anew, so only files written by the
            // extraction can differ.
            const auto before = treeOf(dir.path());
            // Drops everything under dst, leaving only what lies outside the target folder to
            // compare.
            const auto outside = [](std::map<std::string, std::string> files) {
                std::erase_if(files, [](const auto& f) { return f.first.starts_with("dst/"); });
                return files;
            };
            EXPECT_EQ(CIP32_EXTRAI(archive, into(), "*", continuing), c.result) << c.what;
            EXPECT_EQ(readFileBytes(dst / "one.txt"), c.first) << c.what;
            // Nothing written outside the target folder, nothing but the archive's names in it.
            EXPECT_EQ(outside(treeOf(dir.path())), outside(before)) << c.what;
            for (const auto& name : filesIn(dst))
                EXPECT_TRUE(name == "one.txt" || name == "two.txt") << c.what << ": " << name;
        }
        // The damage is reported whatever the mask: an entry before it, one that matches
        // nothing.
        EXPECT_EQ(CIP32_EXTRAI(archive, "", "one.txt", false), c.result) << c.what;
        // A mask that matches nothing gives kCipNoMatch only for the sound archive; otherwise the
        // damage found on the way wins.
        EXPECT_EQ(CIP32_EXTRAI(archive, "", "none.txt", false),
                  c.result == kCipOk ? kCipNoMatch : c.result)
            << c.what;
    }
    // A sound archive extracts the second entry whole as well.
    EXPECT_EQ(readFileBytes(dst / "two.txt"), sampleText(9000, 3));
}

} // namespace
} // namespace vorlap::test
