// The file formats: byte-exact tables and memo files, field encodings, structures.

#include "platform/table/dbf.h"
#include "platform/table/dbt.h"
#include "tablefixture.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorlap::table::test {
namespace {

using vorlap::test::readFileBytes;
using vorlap::test::writeFileBytes;

std::string descriptor(const char* name, char type, int width, int decimals) {
    std::string d(32, '\0');
    std::memcpy(d.data(), name, std::strlen(name));
    d[11] = type;
    d[16] = static_cast<char>(width);
    d[17] = static_cast<char>(decimals);
    return d;
}

class ByteExact : public TableTest, public ::testing::WithParamInterface<bool> {};

// Shared areas write through at once; exclusive ones keep the record back until they move or
// close: the files come out the same.
TEST_P(ByteExact, WritesTheTableAndMemoFileByteForByte) {
    WorkArea* a = createAndOpen("Sample",
                                {{"name", 'C', 5, 0},
                                 {"QTY", 'N', 6, 2},
                                 {"WHEN", 'D', 0, 0},
                                 {"OK", 'L', 0, 0},
                                 {"NOTE", 'M', 0, 0}},
                                GetParam());
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->fieldPut("NAME", Value(std::string("A\0\xff", 3))));
    ASSERT_TRUE(a->fieldPut("QTY", Value(1.5)));
    ASSERT_TRUE(a->fieldPut("WHEN", Value(Date::fromYmd(2024, 2, 29))));
    ASSERT_TRUE(a->fieldPut("OK", Value(true)));
    ASSERT_TRUE(a->fieldPut("NOTE", Value::memo("hello")));
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->deleteRecord());
    ASSERT_TRUE(a->commit());
    closeAllAreas();

    std::string header(32, '\0');
    header[0] = '\x83';
    header[4] = 2;
    header[8] = static_cast<char>(193);
    header[10] = 31;
    // A shared table counts its commits that end changes in bytes 16-23.
    if (!GetParam()) header[16] = 1;
    std::string expected = header + descriptor("NAME", 'C', 5, 0) + descriptor("QTY", 'N', 6, 2) +
                           descriptor("WHEN", 'D', 8, 0) + descriptor("OK", 'L', 1, 0) +
                           descriptor("NOTE", 'M', 10, 0) + "\r";
    expected += std::string(" A\0\xff  ", 6) + "  1.50" + "20240229" + "T" + "         1";
    expected += "*" + std::string(30, ' ');
    expected += '\x1a';

    std::string actual = readFileBytes(dir_ / "Sample.dbf");
    ASSERT_EQ(actual.size(), expected.size());
    const Date now = today();
    EXPECT_EQ(static_cast<unsigned char>(actual[1]), now.year() - 1900);
    EXPECT_EQ(actual[2], now.month());
    EXPECT_EQ(actual[3], now.day());
    actual[1] = actual[2] = actual[3] = '\0';
    // The table's birth number (bytes 24-27), drawn at its first write, to which its journal is
    // tied.
    EXPECT_NE(actual.substr(24, 4), std::string(4, '\0'));
    actual.replace(24, 4, std::string(4, '\0'));
    EXPECT_EQ(actual, expected);

    std::string memo(1024, '\0');
    memo[0] = 2;
    memo[16] = 3;
    std::memcpy(memo.data() + 512, "hello\x1a\x1a", 7);
    EXPECT_EQ(readFileBytes(dir_ / "Sample.dbt"), memo);
}

INSTANTIATE_TEST_SUITE_P(Modes, ByteExact, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "exclusive" : "shared"; });

TEST_F(TableTest, ReadsItsStructureBackWithFixedWidths) {
    ASSERT_TRUE(createTable(file("t"), {{"a", 'c', 3, 0},
                                        {"b", 'M', 4, 0},
                                        {"c", 'L', 9, 0},
                                        {"d", 'D', 1, 0},
                                        {"e", 'N', 7, 3}}));
    auto s = readStructure(file("T.DBF"));
    ASSERT_TRUE(s) << s.error().message;
    const Structure expected{
        {"A", 'C', 3, 0}, {"B", 'M', 10, 0}, {"C", 'L', 1, 0}, {"D", 'D', 8, 0}, {"E", 'N', 7, 3}};
    EXPECT_EQ(*s, expected);
}

TEST_F(TableTest, RefusesBadStructures) {
    const Structure bad[] = {
        {},
        {{"", 'C', 1, 0}},
        {{"TOOLONGNAME", 'C', 1, 0}},
        {{"1A", 'C', 1, 0}},
        {{"A", 'C', 0, 0}},
        {{"A", 'C', 255, 0}},
        {{"A", 'N', 5, 4}},
        {{"A", 'X', 5, 0}},
        {{"A", 'C', 5, 0}, {"a", 'C', 5, 0}},
    };
    for (const auto& s : bad)
        EXPECT_FALSE(createTable(file("bad"), s));
    EXPECT_FALSE(fileExists(file("bad.dbf")));
}

TEST_F(TableTest, DoesNotReplaceAnExistingTableInAnyCase) {
    ASSERT_TRUE(createTable(file("CONFIG.DBF"), {{"A", 'C', 1, 0}}));
    EXPECT_FALSE(createTable(file("Config"), {{"B", 'C', 1, 0}}));
    EXPECT_TRUE(useTable(file("Config"))) << lastOpenError();
    EXPECT_EQ(currentArea()->fieldName(1), "A");
    EXPECT_EQ(currentArea()->alias(), "CONFIG");
}

TEST_F(TableTest, ANewTableOpenedAtItsCreationIsNeverFoundFree) {
    ASSERT_TRUE(useNewTable(file("Novo"), {{"K", 'C', 2, 0}, {"M", 'M', 10, 0}}, "NOVO"))
        << lastOpenError();
    WorkArea* a = currentArea();
    EXPECT_TRUE(fileExists(file("Novo.dbt")));
    // Held exclusively: no other area, and no descriptor of another program, takes it.
    const FileHandle other(openFile(file("Novo.dbf"), OpenMode::ReadWrite));
    EXPECT_FALSE(lockByte(other.fd(), kOpenLockByte, LockKind::Read, false));
    selectArea(2);
    EXPECT_FALSE(useTable(file("Novo")));
    selectArea(1);
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->fieldPut(2, Value("memo text")));
    ASSERT_TRUE(a->commit());
    closeAllAreas();
    EXPECT_TRUE(lockByte(other.fd(), kOpenLockByte, LockKind::Write, false));
    unlockByte(other.fd(), kOpenLockByte);
    // A name that is taken, or a bad structure, opens nothing and creates nothing.
    selectArea(1);
    EXPECT_FALSE(useNewTable(file("NOVO.DBF"), {{"K", 'C', 2, 0}}));
    EXPECT_TRUE(netErr());
    EXPECT_FALSE(useNewTable(file("outro"), {{"K", 'X', 2, 0}}));
    EXPECT_FALSE(fileExists(file("outro.dbf")));
    EXPECT_EQ(currentArea(), nullptr);
    ASSERT_TRUE(useTable(file("Novo"))) << lastOpenError();
    EXPECT_EQ(currentArea()->fieldGet(2).text(), "memo text");
}

TEST_F(TableTest, FindsMemoAndIndexFilesWhateverTheirCase) {
    WorkArea* a = createAndOpen("Notes", {{"K", 'C', 2, 0}, {"M", 'M', 10, 0}});
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->fieldPut(1, Value("k1")));
    ASSERT_TRUE(a->fieldPut(2, Value("memo text")));
    ASSERT_TRUE(a->createIndex(file("Notes"), "K"));
    closeAllAreas();
    std::filesystem::rename(dir_ / "Notes.dbf", dir_ / "NOTES.DBF");
    std::filesystem::rename(dir_ / "Notes.dbt", dir_ / "NOTES.DBT");
    std::filesystem::rename(dir_ / "Notes.ntx", dir_ / "nOtEs.NtX");
    selectArea(1);
    ASSERT_TRUE(useTable(file("notes"))) << lastOpenError();
    a = currentArea();
    EXPECT_EQ(a->fieldGet(2).text(), "memo text");
    EXPECT_EQ(a->openIndex(file("NOTES")), IndexStatus::Ok);
    EXPECT_TRUE(a->seek(std::string_view("k1")));
    // Without its memo file the table does not open.
    closeAllAreas();
    std::filesystem::remove(dir_ / "NOTES.DBT");
    EXPECT_FALSE(useTable(file("notes")));
    EXPECT_NE(lastOpenError().find("memo"), std::string::npos);
}

// A whole file read: one read when it is shorter than a block, its size asked when longer;
// appended after what the string held.
TEST_F(TableTest, ReadsAWholeFileOfAnySize) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{10}, kBlockBytes - 1, kBlockBytes,
                                   kBlockBytes + 1, 3 * kBlockBytes + 17}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>('a' + i % 23);
        ASSERT_TRUE(writeFileBytes(dir_ / "whole.bin", bytes));
        const FileHandle fd(openFile(file("whole.bin"), OpenMode::Read));
        ASSERT_TRUE(fd.valid());
        std::string out = "x:";
        EXPECT_EQ(appendWholeFile(fd.fd(), out), static_cast<off_t>(size)) << size;
        EXPECT_EQ(out, "x:" + bytes) << size;
    }
}

// A read leaves the file's access time as it was, also where the system would bring an access
// time older than the last change up to date (relatime).
TEST_F(TableTest, ReadsLeaveTheAccessTime) {
#ifdef O_NOATIME
    ASSERT_TRUE(writeFileBytes(dir_ / "lido.bin", std::string(100, 'x')));
    const std::string name = file("lido.bin");
    const struct timespec times[2] = {{1000, 0}, {0, UTIME_NOW}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    for (const OpenMode mode : {OpenMode::Read, OpenMode::ReadWrite}) {
        const FileHandle fd(openFile(name, mode));
        ASSERT_TRUE(fd.valid());
        char b[10];
        ASSERT_TRUE(readAt(fd.fd(), b, sizeof b, 0));
    }
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1000);
#else
    GTEST_SKIP() << "the system has no way to leave the access time";
#endif
}

// A file's name in any letter case, or nothing when there is none; an index that is missing,
// or whose name stands for a folder, is reported missing. Opening by the name asked finds the
// same file, and tells a name that no file has (ENOENT).
TEST_F(TableTest, FindsAnExistingNameInAnyCaseOrNothing) {
    WorkArea* a = createAndOpen("Casos", {{"K", 'C', 2, 0}});
    ASSERT_TRUE(a->createIndex(file("Casos"), "K"));
    std::filesystem::rename(dir_ / "Casos.ntx", dir_ / "CASOS.NTX");
    std::filesystem::create_directory(dir_ / "Pasta.ntx");
    const struct {
        std::string asked;
        std::optional<std::string> found;
    } cases[] = {
        {file("Casos.dbf"), file("Casos.dbf")},
        {file("casos.DBF"), file("Casos.dbf")},
        {file("Casos.ntx"), file("CASOS.NTX")},
        {file("Outro.dbf"), std::nullopt},
    };
    // The name that opening by `asked` opens, or nothing (with ENOENT).
    auto opened = [](const std::string& asked, OpenMode mode) -> std::optional<std::string> {
        std::string name;
        errno = 0;
        const FileHandle fd(openAnyCase(asked, mode, &name));
        if (fd.valid()) return name;
        EXPECT_EQ(errno, ENOENT) << asked;
        return std::nullopt;
    };
    for (const auto& c : cases) {
        EXPECT_EQ(existingCase(c.asked), c.found) << c.asked;
        EXPECT_EQ(resolveCase(c.asked), c.found.value_or(c.asked)) << c.asked;
        EXPECT_EQ(opened(c.asked, OpenMode::ReadWrite), c.found) << c.asked;
    }
    EXPECT_EQ(opened(file("pasta.ntx"), OpenMode::ReadWrite), std::nullopt);
    EXPECT_EQ(opened(file("Pasta.ntx"), OpenMode::ReadWrite), std::nullopt);
    // The name found last time is tried first, and forgotten once it is gone.
    std::filesystem::rename(dir_ / "CASOS.NTX", dir_ / "Casos.ntx");
    EXPECT_EQ(existingCase(file("Casos.ntx")), file("Casos.ntx"));
    std::filesystem::rename(dir_ / "Casos.ntx", dir_ / "casos.Ntx");
    EXPECT_EQ(existingCase(file("Casos.ntx")), file("casos.Ntx"));
    std::filesystem::rename(dir_ / "casos.Ntx", dir_ / "CASOS.NTX");
    EXPECT_EQ(opened(file("Casos.ntx"), OpenMode::Read), file("CASOS.NTX"));
    std::filesystem::rename(dir_ / "CASOS.NTX", dir_ / "Casos.ntx");
    EXPECT_EQ(opened(file("Casos.ntx"), OpenMode::Read), file("Casos.ntx"));
    std::filesystem::rename(dir_ / "Casos.ntx", dir_ / "CASOS.NTX");
    EXPECT_EQ(opened(file("Casos.ntx"), OpenMode::Read), file("CASOS.NTX"));
    EXPECT_EQ(a->openIndex(file("Casos")), IndexStatus::Ok);
    EXPECT_EQ(a->openIndex(file("Outro")), IndexStatus::Missing);
    EXPECT_EQ(a->openIndex(file("pasta")), IndexStatus::Missing);
    EXPECT_EQ(pathSize(file("Casos.dbf")),
              static_cast<off_t>(std::filesystem::file_size(dir_ / "Casos.dbf")));
    EXPECT_EQ(pathSize(file("Outro.dbf")), -1);
    EXPECT_EQ(pathSize((dir_ / "Pasta.ntx").string()), -1);
}

TEST_F(TableTest, KeepsEveryByteOfATextField) {
    WorkArea* a = createAndOpen("bytes", {{"T", 'C', 254, 0}});
    std::string all;
    for (int i = 0; i < 254; ++i)
        all += static_cast<char>(i + 1 == 254 ? 0 : i + 2);
    all[0] = '\0';
    all[1] = '\xff';
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->fieldPut(1, Value(all)));
    ASSERT_TRUE(a->fieldPut(1, Value(all)));
    a->goTop();
    EXPECT_EQ(a->fieldGet(1).text(), all);
    // Shorter texts are padded, longer ones cut to the width.
    ASSERT_TRUE(a->fieldPut(1, Value("ab")));
    EXPECT_EQ(a->fieldGet(1).text(), "ab" + std::string(252, ' '));
}

TEST_F(TableTest, WritesNumbersRoundedOrNotAtAll) {
    WorkArea* a = createAndOpen("nums", {{"N", 'N', 6, 2}, {"I", 'N', 3, 0}});
    ASSERT_TRUE(a->appendBlank());
    struct Case {
        int field;
        double value;
        bool ok;
        const char* stored;
    } cases[] = {
        {1, 1.5, true, "  1.50"},      {1, -2.125, true, " -2.13"}, {1, 999.994, true, "999.99"},
        {1, 999.995, false, "999.99"}, {1, -99.99, true, "-99.99"}, {1, -100, false, "-99.99"},
        {2, 999, true, "999"},         {2, 1000, false, "999"},     {2, 0.5, true, "  1"},
        {2, -0.4, true, "  0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a->fieldPut(c.field, Value(c.value)), c.ok) << c.value;
        EXPECT_EQ(a->rawField(c.field), c.stored) << c.value;
    }
    EXPECT_FALSE(a->fieldPut(1, Value("12")));
    EXPECT_DOUBLE_EQ(a->fieldGet(1).number(), -99.99);
}

TEST_F(TableTest, ReadsAndWritesDatesLogicalsAndMemos) {
    WorkArea* a = createAndOpen("mix", {{"D", 'D', 8, 0}, {"L", 'L', 1, 0}, {"M", 'M', 10, 0}});
    ASSERT_TRUE(a->appendBlank());
    EXPECT_TRUE(a->fieldGet(1).date().isEmpty());
    EXPECT_FALSE(a->fieldGet(2).logical());
    EXPECT_TRUE(a->fieldGet(3).isMemo());
    EXPECT_EQ(a->fieldGet(3).text(), "");
    ASSERT_TRUE(a->fieldPut(1, Value(Date::fromYmd(1999, 12, 31))));
    ASSERT_TRUE(a->fieldPut(2, Value(true)));
    EXPECT_FALSE(a->fieldPut(1, Value(3)));
    EXPECT_FALSE(a->fieldPut(2, Value("T")));
    EXPECT_EQ(a->fieldGet(1).date(), Date::fromYmd(1999, 12, 31));
    EXPECT_TRUE(a->fieldGet(2).logical());

    // Every text goes to the end of the file, one that would fit the old one's blocks too:
    // the old text stays whole until the record pointing at the new one is on the disk.
    const std::string big(1500, 'x');
    ASSERT_TRUE(a->fieldPut(3, Value("short")));
    EXPECT_EQ(a->rawField(3), "         1");
    ASSERT_TRUE(a->fieldPut(3, Value(big)));
    EXPECT_EQ(a->rawField(3), "         2");
    EXPECT_EQ(a->fieldGet(3).text(), big);
    ASSERT_TRUE(a->fieldPut(3, Value(std::string(600, 'y'))));
    EXPECT_EQ(a->rawField(3), "         5");
    EXPECT_EQ(a->fieldGet(3).text(), std::string(600, 'y'));
    // The end marker cannot be stored inside a memo: refused, the old text kept.
    EXPECT_FALSE(a->fieldPut(3, Value("a\x1a"
                                      "b")));
    EXPECT_EQ(a->fieldGet(3).text(), std::string(600, 'y'));
    ASSERT_TRUE(a->fieldPut(3, Value("")));
    EXPECT_EQ(a->rawField(3), "          ");
}

TEST_F(TableTest, HonoursALongerHeaderAndUpperCasesNames) {
    // A table written by another program with a header longer than ours.
    std::string header(32, '\0');
    header[0] = 3;
    header[4] = 1;
    header[8] = static_cast<char>(32 + 32 + 1 + 263);
    header[9] = static_cast<char>((32 + 32 + 1 + 263) >> 8);
    header[10] = 4;
    std::string bytes = header + descriptor("abc", 'C', 3, 0) + "\r" + std::string(263, '\0');
    bytes += " xyz\x1a";
    ASSERT_TRUE(writeFileBytes(dir_ / "LONG.DBF", bytes));
    ASSERT_TRUE(useTable(file("long"))) << lastOpenError();
    WorkArea* a = currentArea();
    EXPECT_EQ(a->fieldPos("Abc"), 1);
    EXPECT_EQ(a->fieldPos("none"), 0);
    EXPECT_EQ(a->recCount(), 1);
    EXPECT_EQ(a->fieldGet(1).text(), "xyz");
}

} // namespace
} // namespace vorlap::table::test
