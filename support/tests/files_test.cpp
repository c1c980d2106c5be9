// Files and folders on a real file system, in temporary folders.
#include "support/files.h"
#include "support/nativefiles.h"
#include "support/textutil.h"
#include "testsupport/testsupport.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorlap;
using vorlap::test::readFileBytes;
using vorlap::test::TempDir;
using vorlap::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {
// Turns a std::filesystem path into the string form that the functions under test take, so each
// test can build its arguments by appending "/" or "\\" and names in any case.
std::string P(const fs::path& p) {
    return fromPath(p);
}

// Rows and their columns are numbered from 1, as the single-row check further down confirms with
// rows.at(1). Column 1 of each row holds the entry's name, so a listing of b.txt and Sub yields
// {"b.txt", "Sub"} in the order AADIR returned them.
std::vector<std::string> names(const Value& rows) {
    std::vector<std::string> out;
    for (const Value& row : rows.array())
        out.push_back(row.at(1).text());
    return out;
}
} // namespace

// The folders are created as "Dados-1/SUB" on disk, but every lookup below spells them in another
// case or with backslashes. Each one must still resolve to the same entries.
TEST(Files, NamesAreFoundWithoutRegardToCase) {
    TempDir dir;
    fs::create_directories(dir / "Dados-1" / "SUB");
    ASSERT_TRUE(writeFileBytes(dir / "Dados-1" / "SUB" / "CONFIG.DBF", "x"));
    const std::string base = P(dir.path());
    EXPECT_TRUE(LEHARQ(base + "/dados-1/sub/Config.dbf"));
    EXPECT_TRUE(LEHARQ(base + "\\DADOS-1\\Sub\\config.DBF"));
    EXPECT_TRUE(LEHDIR(base + "/DADOS-1/sub"));
    // LEHDIR and LEHARQ tell the two kinds apart: a file is not a folder, a folder is not a file,
    // and a missing name is neither.
    EXPECT_FALSE(LEHDIR(base + "/dados-1/sub/config.dbf"));
    EXPECT_FALSE(LEHARQ(base + "/dados-1/sub"));
    EXPECT_FALSE(LEHARQ(base + "/dados-1/other.dbf"));
    // nativePath swaps each existing component for its spelling on disk ("dados-1" becomes
    // "Dados-1", "sub" becomes "SUB"). The last component does not exist yet, so "new.txt" is kept
    // as written.
    EXPECT_EQ(nativePath(base + "/dados-1/sub/new.txt"), dir / "Dados-1" / "SUB" / "new.txt");
    // Accented names: Windows-1252 in the program, the file system's own names on disk.
    ASSERT_TRUE(writeFileBytes(dir / "AVALIAÇÃO.TXT", "y"));
    // fromUtf8 turns the UTF-8 literal into the program's encoding. The match must then ignore
    // case in the accented letters too, with ç against Ç and ã against Ã.
    EXPECT_TRUE(LEHARQ(base + "/" + fromUtf8("avaliação.txt")));
}

// LCRIADIR creates every missing folder along the path, like a recursive mkdir, and returns true
// when the whole path exists afterwards.
TEST(Files, CreatingFolderPaths) {
    TempDir dir;
    const std::string base = P(dir.path());
    EXPECT_TRUE(LCRIADIR(base + "/a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
    EXPECT_TRUE(LCRIADIR(base + "/A/B")); // exists under another case: nothing created
    EXPECT_FALSE(fs::exists(dir / "A"));
    EXPECT_TRUE(LCRIADIR(base + "/a/x/")); // a trailing separator adds nothing
    EXPECT_TRUE(fs::is_directory(dir / "a" / "x"));
    ASSERT_TRUE(writeFileBytes(dir / "file", "z"));
    // A component that is a regular file cannot hold a folder, so the call fails instead of
    // replacing it. An empty path fails as well.
    EXPECT_FALSE(LCRIADIR(base + "/file/sub"));
    EXPECT_FALSE(LCRIADIR(""));
    // LMATADIR removes only an empty folder: "a" still holds "b", so it stays.
    EXPECT_TRUE(LMATADIR(base + "/a/x"));
    EXPECT_FALSE(LMATADIR(base + "/a")); // not empty
    // Called without an argument, CDIRATUAL only reports the current folder. Called with one, it
    // changes to that folder and returns the new current folder spelled as on disk, which is why
    // "/A" comes back as ".../a".
    const std::string before = CDIRATUAL();
    EXPECT_EQ(CDIRATUAL(base + "/A"), P(dir / "a"));
    // A relative path is resolved against the current folder, which is now dir/a, so the folders
    // appear under it.
    EXPECT_TRUE(LCRIADIR("rel/ative"));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "rel" / "ative"));
    // Goes back to the folder that was current before, so that later tests do not run inside a
    // temporary folder that is about to be deleted.
    EXPECT_EQ(CDIRATUAL(before), before);
}

// W32_GETCURRENTDIRECTORY writes a zero-terminated path into the string and fails when the stated
// size cannot hold the terminator or is larger than the string really is.
TEST(Files, CurrentFolderNeedsRoomInTheBuffer) {
    TempDir dir;
    const std::string before = CDIRATUAL(P(dir.path()));
    const std::string current = P(dir.path());
    std::string big(261, '\0');
    ASSERT_TRUE(W32_GETCURRENTDIRECTORY(big, 261));
    // Only the text before the first zero byte is the path; the rest of the 261-byte buffer stays
    // zero.
    EXPECT_EQ(big.substr(0, big.find('\0')), current);
    // The buffer is exactly as long as the path, so the terminating zero does not fit and the call
    // must fail.
    std::string small(current.size(), '\0');
    EXPECT_FALSE(W32_GETCURRENTDIRECTORY(small, static_cast<long>(small.size())));
    std::string lying(8, '\0'); // a size larger than the buffer is not believed
    EXPECT_FALSE(W32_GETCURRENTDIRECTORY(lying, 261));
    CDIRATUAL(before);
    std::string module(261, '\0');
    // Module 0 stands for the running program. Its path must match CNOMEEXEAPP and name a file
    // that exists.
    ASSERT_TRUE(W32_GETMODULEFILENAME(0, module, 261));
    const std::string self = module.substr(0, module.find('\0'));
    EXPECT_EQ(self, CNOMEEXEAPP());
    std::string tight(self.size(), '\0'); // no room for the zero
    EXPECT_FALSE(W32_GETMODULEFILENAME(0, tight, static_cast<long>(tight.size())));
    EXPECT_FALSE(W32_GETMODULEFILENAME(1, module, 261)); // only the program itself
    EXPECT_FALSE(CNOMEEXEAPP().empty());
    EXPECT_TRUE(LEHARQ(CNOMEEXEAPP()));
    // There is no system folder of that kind here, so CDIRWINDOWS returns an empty string.
    EXPECT_EQ(CDIRWINDOWS(), "");
}

TEST(Files, ListingWithAttributeFilters) {
    TempDir dir;
    fs::create_directories(dir / "Sub");
    ASSERT_TRUE(writeFileBytes(dir / "b.txt", "12345"));
    ASSERT_TRUE(writeFileBytes(dir / ".hidden", ""));
    ASSERT_TRUE(writeFileBytes(dir / "ro.TXT", "r"));
    // Removing the owner's write permission makes the file read-only, which is what the "R" filter
    // looks for. Write permission is put back at the end of the test.
    fs::permissions(dir / "ro.TXT", fs::perms::owner_write, fs::perm_options::remove);
    // "*.*" also matches names without a dot, such as "Sub". The expected lists are in byte order
    // of the names: '.' comes before capitals, and capitals before lowercase.
    const std::string mask = P(dir.path()) + "/*.*";
    EXPECT_EQ(names(AADIR(mask)), (std::vector<std::string>{".hidden", "Sub", "b.txt", "ro.TXT"}));
    // An uppercase attribute letter keeps only entries that have the attribute, and a lowercase
    // one drops them. So "d" leaves out folders, "D" keeps only folders, and "Hd" keeps hidden
    // entries that are not folders. A name starting with a dot counts as hidden.
    EXPECT_EQ(names(AADIR(mask, "d")), (std::vector<std::string>{".hidden", "b.txt", "ro.TXT"}));
    EXPECT_EQ(names(AADIR(mask, "D")), std::vector<std::string>{"Sub"});
    EXPECT_EQ(names(AADIR(mask, "R")), std::vector<std::string>{"ro.TXT"});
    EXPECT_EQ(names(AADIR(mask, "Hd")), std::vector<std::string>{".hidden"});
    // The extension in the mask matches without regard to case, so "ro.TXT" is listed along with
    // "b.txt".
    EXPECT_EQ(names(AADIR(P(dir.path()) + "/*.txt")),
              (std::vector<std::string>{"b.txt", "ro.TXT"}));
    // A mask without wildcards names a single file. It is found despite the case difference and
    // reported under its on-disk spelling.
    const Value rows = AADIR(P(dir.path()) + "/B.TXT");
    ASSERT_EQ(rows.size(), 1u);
    const Value& row = rows.at(1);
    EXPECT_EQ(row.at(1).text(), "b.txt");
    // Column 2 holds the size in bytes (5 for "12345"), column 3 the modification date, column 4
    // an 8-character text, and column 5 the attribute letters, here just "A".
    EXPECT_EQ(row.at(2).number(), 5);
    EXPECT_FALSE(row.at(3).date().isEmpty());
    EXPECT_EQ(row.at(4).text().size(), 8u);
    EXPECT_EQ(row.at(5).text(), "A");
    // A folder that does not exist gives an empty listing, not an error.
    EXPECT_EQ(AADIR(P(dir.path()) + "/missing/*.*").size(), 0u);
    fs::permissions(dir / "ro.TXT", fs::perms::owner_write, fs::perm_options::add);
}

// i * 7 cast to char cycles through all byte values, so a copy that dropped, reordered or altered
// bytes would not compare equal.
TEST(Files, CopyIsWholeOrAbsent) {
    TempDir dir;
    std::string data;
    for (int i = 0; i < 300000; ++i)
        data += static_cast<char>(i * 7);
    ASSERT_TRUE(writeFileBytes(dir / "src.bin", data));
    const std::string base = P(dir.path());
    // The source is named in another case than on disk, and the copy must still be byte-identical.
    EXPECT_TRUE(LCOPIAARQ(base + "/SRC.BIN", base + "/copy.bin"));
    EXPECT_EQ(readFileBytes(dir / "copy.bin"), data);
    EXPECT_TRUE(LARQSIGUAIS(base + "/src.bin", base + "/copy.bin"));
    // An existing target, under another case, is replaced.
    ASSERT_TRUE(writeFileBytes(dir / "OLD.BIN", "old"));
    // The target matches an existing file only when case is ignored. The data must go into
    // OLD.BIN, and no second file named old.bin may appear.
    EXPECT_TRUE(LCOPIAARQ(base + "/src.bin", base + "/old.bin"));
    EXPECT_EQ(readFileBytes(dir / "OLD.BIN"), data);
    EXPECT_FALSE(fs::exists(dir / "old.bin"));
    // Failures leave no target, and no passing file, behind.
    EXPECT_FALSE(LCOPIAARQ(base + "/none.bin", base + "/t1.bin"));
    EXPECT_FALSE(fs::exists(dir / "t1.bin"));
    fs::create_directories(dir / "ro");
    ASSERT_TRUE(writeFileBytes(dir / "ro" / "kept.bin", "kept"));
    // With the folder read-only, nothing can be created inside it. The existing kept.bin must keep
    // its old content rather than being truncated first.
    fs::permissions(dir / "ro", fs::perms::owner_write, fs::perm_options::remove);
    if (::geteuid() != 0) { // the superuser writes anyway
        EXPECT_FALSE(LCOPIAARQ(base + "/src.bin", base + "/ro/kept.bin"));
        EXPECT_EQ(readFileBytes(dir / "ro" / "kept.bin"), "kept");
    }
    fs::permissions(dir / "ro", fs::perms::owner_write, fs::perm_options::add);
    // A target that is a folder is refused, even though copying into it would be possible.
    EXPECT_FALSE(LCOPIAARQ(base + "/src.bin", base + "/ro")); // a folder is no target
    // After all these failures, no file whose name contains ".part" may remain in the folder.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos);
}

namespace {
// A small memory file system mounted on a folder, for what only a full or read-only volume
// shows. Only the superuser can mount one; the tests that need it are skipped elsewhere.
class SmallVolume {
public:
    // Creates the mount point first, then mounts a 64k tmpfs on it only when running as the
    // superuser and only if the mount command succeeds. mounted_ records the outcome, so the
    // destructor unmounts only what this object mounted.
    explicit SmallVolume(const fs::path& at) : at_(fromPath(at)) {
        fs::create_directories(at);
        mounted_ =
            ::geteuid() == 0 &&
            ::system(("mount -t tmpfs -o size=64k tmpfs '" + at_ + "' 2>/dev/null").c_str()) == 0;
    }
    // In every test the TempDir is declared before the SmallVolume, so this destructor runs first
    // and the volume is unmounted before the temporary folder is removed.
    ~SmallVolume() {
        if (mounted_) (void)::system(("umount '" + at_ + "'").c_str());
    }
    bool mounted() const { return mounted_; }
    // Remounts the volume read-only and reports whether the command succeeded. Nothing makes it
    // writable again, so tests call it only after all their files are written.
    bool readOnly() {
        return ::system(("mount -o remount,ro '" + at_ + "' 2>/dev/null").c_str()) == 0;
    }

private:
    // The mount point as a string, placed inside single quotes in each shell command.
    std::string at_;
    bool mounted_ = false;
};
} // namespace

TEST(Files, CopyToAFullVolumeLeavesNoTarget) {
    TempDir dir;
    SmallVolume small(dir / "small");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    // The 1 MiB source cannot fit on the 64k volume, so the copy must run out of space part way
    // through.
    ASSERT_TRUE(writeFileBytes(dir / "big.bin", std::string(1 << 20, 'x')));
    ASSERT_TRUE(writeFileBytes(dir / "small" / "big.bin", "previous"));
    // "BIG.BIN" matches the existing "big.bin" once case is ignored, so the failed copy would have
    // replaced it. The listing afterwards shows that only the original file remains, with no
    // partial or temporary file.
    EXPECT_FALSE(LCOPIAARQ(P(dir / "big.bin"), P(dir / "small") + "/BIG.BIN"));
    EXPECT_EQ(readFileBytes(dir / "small" / "big.bin"), "previous"); // the old copy stays
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "small"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"big.bin"});
}

TEST(Files, ErasingByMaskReportsWhatItCouldNotErase) {
    TempDir dir;
    SmallVolume small(dir / "small");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    ASSERT_TRUE(writeFileBytes(dir / "small" / "a.txt", "a"));
    ASSERT_TRUE(writeFileBytes(dir / "small" / "b.txt", "b"));
    // On the read-only volume every erase fails. The count of erased files is 0, and both matched
    // names are reported in failed.
    ASSERT_TRUE(small.readOnly());
    std::vector<std::string> failed;
    EXPECT_EQ(NMATAARQS(P(dir / "small") + "/*.txt", &failed), 0);
    EXPECT_EQ(failed, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(Files, KindAndNameOfAMemoryVolume) {
    TempDir dir;
    SmallVolume small(dir / "small");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    // A tmpfs volume is reported as the RAM-disk kind, and LINFOVOLUME gives its file-system name
    // in capitals.
    EXPECT_EQ(W32_GETDRIVETYPE(P(dir / "small")), kDriveRamDisk);
    std::string name, fsName;
    long serial = 0, maxComponent = 0, flags = 0;
    ASSERT_TRUE(LINFOVOLUME(P(dir / "small"), name, serial, maxComponent, flags, fsName));
    EXPECT_EQ(fsName, "TMPFS");
    // The flag bit tested here is expected to be clear while the volume is writable and set once
    // it has been remounted read-only.
    EXPECT_EQ(flags & 0x80000, 0);
    ASSERT_TRUE(small.readOnly());
    ASSERT_TRUE(LINFOVOLUME(P(dir / "small"), name, serial, maxComponent, flags, fsName));
    EXPECT_NE(flags & 0x80000, 0); // a read-only volume
}

// The files are 100000 bytes long. "b" differs only in its last byte and "short" is one byte
// shorter, so neither may count as equal. Two empty files are equal, and a missing file never
// equals anything.
TEST(Files, ComparingFiles) {
    TempDir dir;
    const std::string base = P(dir.path());
    std::string a(100000, 'a');
    ASSERT_TRUE(writeFileBytes(dir / "a", a));
    ASSERT_TRUE(writeFileBytes(dir / "same", a));
    std::string b = a;
    b[99999] = 'b';
    ASSERT_TRUE(writeFileBytes(dir / "b", b));
    ASSERT_TRUE(writeFileBytes(dir / "short", a.substr(1)));
    ASSERT_TRUE(writeFileBytes(dir / "empty1", ""));
    ASSERT_TRUE(writeFileBytes(dir / "empty2", ""));
    EXPECT_TRUE(LARQSIGUAIS(base + "/a", base + "/SAME"));
    EXPECT_FALSE(LARQSIGUAIS(base + "/a", base + "/b"));
    EXPECT_FALSE(LARQSIGUAIS(base + "/a", base + "/short"));
    EXPECT_TRUE(LARQSIGUAIS(base + "/empty1", base + "/empty2"));
    EXPECT_FALSE(LARQSIGUAIS(base + "/a", base + "/none"));
}

TEST(Files, CopyingAndErasingByMask) {
    TempDir dir;
    fs::create_directories(dir / "src" / "Folder.dbf");
    fs::create_directories(dir / "dst");
    for (const char* name : {"A.DBF", "b.dbf", "c.txt"})
        ASSERT_TRUE(writeFileBytes(dir / "src" / name, name));
    const std::string base = P(dir.path());
    // The mask "*.dbf" matches "A.DBF" in any case. The folder "Folder.dbf" matches the mask too
    // but is neither copied nor counted, hence 2.
    EXPECT_EQ(NCOPIAARQS(base + "/src/*.dbf", base + "/dst"), 2);
    EXPECT_EQ(readFileBytes(dir / "dst" / "A.DBF"), "A.DBF");
    EXPECT_TRUE(fs::exists(dir / "dst" / "b.dbf"));
    // Erasing by mask behaves the same way: the two matching files go, while the matching folder
    // and the non-matching c.txt stay.
    EXPECT_EQ(NMATAARQS(base + "/src/*.DBF"), 2);
    EXPECT_TRUE(fs::is_directory(dir / "src" / "Folder.dbf"));
    EXPECT_TRUE(fs::exists(dir / "src" / "c.txt"));
    // A path without a mask, with or without a trailing separator, names the folder itself, and
    // that is never erased.
    EXPECT_EQ(NMATAARQS(base + "/src"), 0); // never the folder itself
    EXPECT_EQ(NMATAARQS(base + "/src/"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "src"));
}

// Builds a link to a file and a link to a folder inside "work", plus a link "linked" that points
// at the outside folder from next to it.
TEST(Files, ErasingByMaskNeverFollowsALinkOutOfTheFolder) {
    TempDir dir;
    fs::create_directories(dir / "outside" / "inner");
    ASSERT_TRUE(writeFileBytes(dir / "outside" / "precious.txt", "keep"));
    ASSERT_TRUE(writeFileBytes(dir / "outside" / "inner" / "also.txt", "keep"));
    fs::create_directories(dir / "work");
    ASSERT_TRUE(writeFileBytes(dir / "work" / "own.txt", "x"));
    fs::create_symlink(dir / "outside" / "precious.txt", dir / "work" / "link.txt");
    fs::create_symlink(dir / "outside" / "inner", dir / "work" / "folderlink");
    fs::create_symlink(dir / "outside", dir / "linked");
    const std::string base = P(dir.path());

    // Through a link to a folder: nothing at all.
    EXPECT_EQ(NMATAARQS(base + "/linked/*.*"), 0);
    EXPECT_TRUE(fs::exists(dir / "outside" / "precious.txt"));

    // Inside the folder: the link to a file goes, what it points to stays; a link to a folder
    // counts as a folder.
    std::vector<std::string> failed;
    // Only own.txt and link.txt are erased, so the count is 2 and no failures are reported.
    // folderlink counts as a folder and is skipped.
    EXPECT_EQ(NMATAARQS(base + "/work/*.*", &failed), 2);
    EXPECT_TRUE(failed.empty());
    // symlink_status looks at the link itself, not its target, so this checks that the link is
    // gone while the file it pointed to stays.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "work" / "link.txt")));
    EXPECT_FALSE(fs::exists(dir / "work" / "own.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "work" / "folderlink"));
    EXPECT_EQ(readFileBytes(dir / "outside" / "precious.txt"), "keep");
    EXPECT_EQ(readFileBytes(dir / "outside" / "inner" / "also.txt"), "keep");
}

// LCRIAARQ creates an empty file, or empties an existing one found without regard to case.
TEST(Files, MovingAndCreatingFiles) {
    TempDir dir;
    const std::string base = P(dir.path());
    EXPECT_TRUE(LCRIAARQ(base + "/new.txt"));
    EXPECT_EQ(fs::file_size(dir / "new.txt"), 0u);
    ASSERT_TRUE(writeFileBytes(dir / "full.txt", "content"));
    EXPECT_TRUE(LCRIAARQ(base + "/FULL.TXT")); // truncates the existing file
    EXPECT_EQ(fs::file_size(dir / "full.txt"), 0u);
    // LMOVEARQ refuses a target that already exists under any case. A rename where only the case
    // differs is still allowed, because source and target are the same file.
    EXPECT_FALSE(LMOVEARQ(base + "/new.txt", base + "/Full.txt")); // never replaces
    EXPECT_TRUE(LMOVEARQ(base + "/NEW.TXT", base + "/moved.txt"));
    EXPECT_TRUE(fs::exists(dir / "moved.txt"));
    EXPECT_FALSE(fs::exists(dir / "new.txt"));
    EXPECT_TRUE(LMOVEARQ(base + "/moved.txt", base + "/MOVED.TXT")); // only the case changes
    EXPECT_TRUE(fs::exists(dir / "MOVED.TXT"));
    EXPECT_FALSE(fs::exists(dir / "moved.txt"));
    EXPECT_FALSE(LMOVEARQ(base + "/none", base + "/x"));
}

// A file system that refuses the no-replace rename (as network shares do), and one that
// refuses links as well.
TEST(Files, MovingWhereTheNoReplaceRenameIsRefused) {
    for (const bool linksRefused : {false, true}) {
        SCOPED_TRACE(linksRefused ? "links refused" : "links allowed");
        long renames = 0, links = 0;
        const MoveFaultHook previous = setMoveFaultHook([&](MoveStep step) {
            if (step == MoveStep::RenameNoReplace) return ++renames, EINVAL;
            ++links;
            return linksRefused ? EPERM : 0;
        });
        TempDir dir;
        const std::string base = P(dir.path());
        ASSERT_TRUE(writeFileBytes(dir / "a.txt", "first"));
        ASSERT_TRUE(writeFileBytes(dir / "b.txt", "second"));
        ::chmod((dir / "a.txt").c_str(), 0640);

        EXPECT_TRUE(W32_MOVEFILE(base + "/a.txt", base + "/c.txt"));
        EXPECT_FALSE(fs::exists(dir / "a.txt"));
        EXPECT_EQ(readFileBytes(dir / "c.txt"), "first");
        EXPECT_EQ(fs::status(dir / "c.txt").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // Both counters above zero prove that the hook was consulted and that the fallback path
        // actually ran.
        EXPECT_GT(renames, 0);
        EXPECT_GT(links, 0);

        // An existing target is never replaced.
        EXPECT_FALSE(W32_MOVEFILE(base + "/c.txt", base + "/B.TXT"));
        EXPECT_EQ(readFileBytes(dir / "c.txt"), "first");
        EXPECT_EQ(readFileBytes(dir / "b.txt"), "second");

        // Only the case changes.
        EXPECT_TRUE(W32_MOVEFILE(base + "/c.txt", base + "/C.txt"));
        EXPECT_EQ(readFileBytes(dir / "C.txt"), "first");
        EXPECT_FALSE(fs::exists(dir / "c.txt"));

        // A folder with what it holds.
        ASSERT_TRUE(fs::create_directory(dir / "f"));
        ASSERT_TRUE(writeFileBytes(dir / "f" / "in.txt", "inside"));
        EXPECT_TRUE(W32_MOVEFILE(base + "/f", base + "/g"));
        EXPECT_EQ(readFileBytes(dir / "g" / "in.txt"), "inside");
        EXPECT_FALSE(fs::exists(dir / "f"));
        // Not into itself, and nothing is left behind trying.
        EXPECT_FALSE(W32_MOVEFILE(base + "/g", base + "/g/h"));
        EXPECT_FALSE(fs::exists(dir / "g" / "h"));
        EXPECT_EQ(readFileBytes(dir / "g" / "in.txt"), "inside");
        // Nowhere to go.
        EXPECT_FALSE(W32_MOVEFILE(base + "/C.txt", base + "/none/x.txt"));
        EXPECT_FALSE(W32_MOVEFILE(base + "/missing.txt", base + "/x.txt"));
        EXPECT_FALSE(fs::exists(dir / "x.txt"));

        // Exactly these three names may remain, so no temporary name or link from any fallback
        // attempt is left behind.
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(dir.path()))
            left.insert(fromPath(e.path().filename()));
        EXPECT_EQ(left, (std::set<std::string>{"C.txt", "b.txt", "g"}));
        // The previous hook is put back at the end of each loop iteration, so the second pass and
        // later tests start from it.
        setMoveFaultHook(previous);
    }
}

// A rename that must not replace works on such file systems too, for files and folders, and
// never takes a name that is already there.
TEST(Files, RenamingWithoutReplacingWhereTheNoReplaceRenameIsRefused) {
    for (const bool linksRefused : {false, true}) {
        SCOPED_TRACE(linksRefused ? "links refused" : "links allowed");
        const MoveFaultHook previous = setMoveFaultHook([&](MoveStep step) {
            if (step == MoveStep::RenameNoReplace) return EINVAL;
            return linksRefused ? EPERM : 0;
        });
        TempDir dir;
        const std::string base = P(dir.path());
        ASSERT_TRUE(writeFileBytes(dir / "a.txt", "first"));
        ASSERT_TRUE(writeFileBytes(dir / "b.txt", "second"));
        ASSERT_TRUE(fs::create_directory(dir / "f"));
        ASSERT_TRUE(writeFileBytes(dir / "f" / "in.txt", "inside"));
        ASSERT_TRUE(fs::create_directory(dir / "taken"));

        EXPECT_TRUE(renameNoReplace(base + "/a.txt", base + "/c.txt"));
        EXPECT_EQ(readFileBytes(dir / "c.txt"), "first");
        EXPECT_FALSE(fs::exists(dir / "a.txt"));
        // An existing file target is refused, and both files keep their contents.
        EXPECT_FALSE(renameNoReplace(base + "/c.txt", base + "/b.txt"));
        EXPECT_EQ(readFileBytes(dir / "c.txt"), "first");
        EXPECT_EQ(readFileBytes(dir / "b.txt"), "second");

        EXPECT_TRUE(renameNoReplace(base + "/f", base + "/g"));
        EXPECT_EQ(readFileBytes(dir / "g" / "in.txt"), "inside");
        // An existing folder is refused too, even an empty one. Nothing is moved into it.
        EXPECT_FALSE(renameNoReplace(base + "/g", base + "/taken"));
        EXPECT_EQ(readFileBytes(dir / "g" / "in.txt"), "inside");
        EXPECT_TRUE(fs::is_empty(dir / "taken"));
        setMoveFaultHook(previous);
    }
}

// Another error of the no-replace rename is not taken for a missing feature.
TEST(Files, MovingStopsAtOtherRenameErrors) {
    // EACCES is not taken as a missing feature. The move stops at once without a fallback, so the
    // source stays and no target appears.
    const MoveFaultHook previous = setMoveFaultHook(
        [](MoveStep step) { return step == MoveStep::RenameNoReplace ? EACCES : 0; });
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir / "a.txt", "first"));
    EXPECT_FALSE(W32_MOVEFILE(P(dir / "a.txt"), P(dir / "b.txt")));
    EXPECT_EQ(readFileBytes(dir / "a.txt"), "first");
    EXPECT_FALSE(fs::exists(dir / "b.txt"));
    setMoveFaultHook(previous);
}

TEST(Files, SharingModes) {
    TempDir dir;
    ASSERT_TRUE(writeFileBytes(dir / "f", "abc"));
    const std::string f = P(dir / "f");
    // kShareDenyNone lets readers open the file together. An exclusive read-write open, and
    // fileCreate, both fail while any reader has it open.
    const FileHandle reader = fileOpen(f, kOpenRead | kShareDenyNone);
    ASSERT_GE(reader, 0);
    const FileHandle another = fileOpen(f, kOpenRead | kShareDenyNone);
    EXPECT_GE(another, 0);                                       // readers share
    EXPECT_LT(fileOpen(f, kOpenReadWrite | kShareExclusive), 0); // not while others read
    EXPECT_LT(fileCreate(f), 0);
    fileClose(reader);
    fileClose(another);
    // Once all readers are closed, the exclusive open succeeds and then blocks every other open.
    const FileHandle exclusive = fileOpen(f, kOpenReadWrite | kShareExclusive);
    ASSERT_GE(exclusive, 0);
    EXPECT_LT(fileOpen(f, kOpenRead | kShareDenyNone), 0); // nobody while exclusive
    // The write overwrites the first two bytes of "abc", so reading from the start gives "XYc": 3
    // bytes, then 0 at the end of the file.
    EXPECT_EQ(fileWrite(exclusive, "XY", 2), 2);
    EXPECT_EQ(fileSeek(exclusive, 0, kSeekSet), 0);
    char buffer[4] = {};
    EXPECT_EQ(fileRead(exclusive, buffer, 4), 3);
    EXPECT_EQ(std::string(buffer, 3), "XYc");
    EXPECT_EQ(fileRead(exclusive, buffer, 4), 0);
    EXPECT_TRUE(fileClose(exclusive));
    // A folder can be neither opened as a file nor erased with fileErase. Erasing "F" finds "f"
    // without regard to case.
    EXPECT_LT(fileOpen(P(dir.path()), kOpenRead), 0); // a folder is no file
    EXPECT_FALSE(fileErase(P(dir.path())));
    EXPECT_TRUE(fileErase(P(dir / "F")));
    EXPECT_FALSE(fs::exists(dir / "f"));
}

TEST(Files, SearchingBytes) {
    TempDir dir;
    std::string data(2000, '.');
    const std::string pattern = "0123456789abcdefghijklmnopqrstuvwxyzLONGER"; // 42 bytes
    // The first 32 bytes appear twice before the full pattern, once across a window boundary.
    data.replace(100, 32, pattern.substr(0, 32));
    data.replace(500, pattern.size(), pattern);
    data.replace(1000, 32, pattern.substr(0, 32));
    data.replace(1993, 7, "THE-END");
    ASSERT_TRUE(writeFileBytes(dir / "f", data));
    const FileHandle f = fileOpen(P(dir / "f"), kOpenRead);
    ASSERT_GE(f, 0);
    fileSeek(f, 7, kSeekSet);
    // NBUSCAARQ returns the offset of the match and leaves the file position there.
    EXPECT_EQ(NBUSCAARQ(f, pattern), 500);
    EXPECT_EQ(fileSeek(f, 0, kSeekCurrent), 500); // left at the find
    fileSeek(f, 9, kSeekSet);
    // The third argument is where the search starts. From 501 the match at 500 is missed, so the
    // result is -1 and the position goes back to 9.
    EXPECT_EQ(NBUSCAARQ(f, pattern, 501), -1);
    EXPECT_EQ(fileSeek(f, 0, kSeekCurrent), 9); // restored
    // An empty pattern, or a start beyond the 2000-byte end of the file, yields -1.
    EXPECT_EQ(NBUSCAARQ(f, ""), -1);
    EXPECT_EQ(NBUSCAARQ(f, "abc", 5000), -1);
    // A match whose last byte is the last byte of the file is still found.
    EXPECT_EQ(NBUSCAARQ(f, "THE-END"), 1993); // at the very end
    fileClose(f);
    // A short pattern straddling every pair of windows.
    for (std::int64_t at : {505, 506, 510, 511, 1015}) {
        std::string d(1600, '-');
        d.replace(static_cast<std::size_t>(at), 6, "NEEDLE");
        ASSERT_TRUE(writeFileBytes(dir / "g", d));
        const FileHandle g = fileOpen(P(dir / "g"), kOpenRead);
        EXPECT_EQ(NBUSCAARQ(g, "NEEDLE"), at);
        fileClose(g);
    }
}

TEST(Files, TextLines) {
    TempDir dir;
    struct C {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A line ends at "\r\n" or at a lone "\r". A lone "\n" stays inside the line. A final "\r\n"
    // adds no empty last line, leading empty lines are kept, and an empty file yields no lines.
    const C cases[] = {
        {"A\r\nB\r\nC", {"A", "B", "C"}},
        {"A\rB", {"A", "B"}},
        {"A\nB\r\n", {"A\nB"}},
        {"\r\n\r\nX", {"", "", "X"}},
        {"", {}},
    };
    for (const C& c : cases) {
        ASSERT_TRUE(writeFileBytes(dir / "t", c.bytes));
        const FileHandle f = fileOpen(P(dir / "t"), kOpenRead);
        std::vector<std::string> got;
        // CLELINHATXT returns one line per call and a nil value once the file is exhausted, which
        // ends the loop.
        for (Value line = CLELINHATXT(f); !line.isNil(); line = CLELINHATXT(f))
            got.push_back(line.text());
        EXPECT_EQ(got, c.lines) << c.bytes;
        fileClose(f);
    }
    const FileHandle w = fileCreate(P(dir / "w"));
    // LGRAVATXT writes the text exactly as given and adds no line ending of its own.
    EXPECT_TRUE(LGRAVATXT(w, "one\r\ntwo"));
    fileClose(w);
    EXPECT_EQ(readFileBytes(dir / "w"), "one\r\ntwo");
}

TEST(Files, ReplacingAnIconImage) {
    TempDir dir;
    // The icon bytes follow two different arithmetic sequences, so the old and new images differ
    // in almost every byte.
    std::string oldIcon(766, '\0'), newIcon(766, '\0');
    for (int i = 0; i < 766; ++i) {
        oldIcon[i] = static_cast<char>(i * 3 + 1);
        newIcon[i] = static_cast<char>(i * 5 + 2);
    }
    // Only the bytes from offset 126 of the old icon are embedded in the program, between 3000
    // filler bytes and a tail.
    const std::string program = std::string(3000, 'p') + oldIcon.substr(126) + "tail";
    ASSERT_TRUE(writeFileBytes(dir / "prog", program));
    ASSERT_TRUE(writeFileBytes(dir / "old.ico", oldIcon));
    ASSERT_TRUE(writeFileBytes(dir / "new.ico", newIcon));
    ASSERT_TRUE(writeFileBytes(dir / "bad.ico", oldIcon.substr(1)));
    const std::string base = P(dir.path());
    // bad.ico is the old icon shifted by one byte, so its image does not occur in the program and
    // nothing is replaced.
    EXPECT_FALSE(LTROCAICONE(base + "/prog", base + "/bad.ico", base + "/new.ico"));
    EXPECT_TRUE(LTROCAICONE(base + "/prog", base + "/old.ico", base + "/new.ico"));
    // The new icon's bytes from the same offset overwrite the old ones in place, and the filler
    // and tail stay unchanged.
    EXPECT_EQ(readFileBytes(dir / "prog"), std::string(3000, 'p') + newIcon.substr(126) + "tail");
    // The old image is no longer in the program, so a second replacement fails.
    EXPECT_FALSE(LTROCAICONE(base + "/prog", base + "/old.ico", base + "/new.ico")); // gone
}

TEST(Files, NetworkFileSystemsAreKnownByTheirType) {
    struct C {
        const char* type;
        bool remote;
    };
    // The match is on the exact type text: "NFS" in capitals is not remote, plain "fuse" is not,
    // "fuse.sshfs" is, and an empty type is not.
    const C cases[] = {{"nfs", true},        {"nfs4", true},   {"cifs", true},     {"smb3", true},
                       {"fuse.sshfs", true}, {"9p", true},     {"davfs", true},    {"ext4", false},
                       {"tmpfs", false},     {"btrfs", false}, {"overlay", false}, {"NFS", false},
                       {"", false},          {"fuse", false}};
    for (const C& c : cases)
        EXPECT_EQ(isRemoteFileSystem(c.type), c.remote) << c.type;
}

TEST(Files, VolumeOfAFolder) {
    TempDir dir;
    // The outputs start with non-empty values so the checks can tell which of them the call
    // overwrites.
    std::string name = "x", fsName = "x";
    long serial = 7, maxComponent = 0, flags = 0;
    ASSERT_TRUE(LINFOVOLUME(P(dir.path()), name, serial, maxComponent, flags, fsName));
    EXPECT_FALSE(fsName.empty());
    // The file-system name comes back in capitals, and the longest allowed name component is
    // positive.
    EXPECT_EQ(fsName, CMAIUSCULAS(fsName));
    EXPECT_GT(maxComponent, 0);
    EXPECT_NE(W32_GETDRIVETYPE(P(dir.path())), kDriveNoRootDir);
    // A path that does not exist gives kDriveNoRootDir.
    EXPECT_EQ(W32_GETDRIVETYPE(P(dir / "none")), kDriveNoRootDir);
    long untouched = 123;
    // When the call fails, serial keeps its old value, while name is cleared to an empty string.
    EXPECT_FALSE(LINFOVOLUME("Q", name, untouched, maxComponent, flags, fsName));
    EXPECT_EQ(untouched, 123);
    EXPECT_EQ(name, "");
    // Buffers of 2 bytes cannot hold the names, so W32_GETVOLUMEINFORMATION fails.
    std::string tiny(2, '\0'), fsTiny(2, '\0');
    EXPECT_FALSE(
        W32_GETVOLUMEINFORMATION(P(dir.path()), tiny, 2, serial, maxComponent, flags, fsTiny, 2));
}
