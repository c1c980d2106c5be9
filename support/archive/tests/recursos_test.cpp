// The resource archive: extraction on first use, the start-up test, and the writing of a new
// archive that never spoils an earlier one.
#include "support/archive/archive.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "testsupport/fakeshell.h"
#include "testsupport/testsupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorlap;
using vorlap::test::readFileBytes;
using vorlap::test::TempDir;
using vorlap::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder and a FakeShell rooted there that collects the errors and
// warnings. SetUp resets the resource folder setting before each test.
class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override { setResourceFolder({}); }

    // An archive holding the files (name, content) at the path.
    static void makeArchive(const fs::path& archive,
                            const std::vector<std::pair<std::string, std::string>>& files) {
        // Creates the archive, then adds each file after writing it into a scratch folder. A
        // failed ASSERT ends only this helper, not the calling test.
        TempDir src;
        ASSERT_TRUE(CIP32_CRIACIP(fromPath(archive)));
        for (const auto& [name, content] : files) {
            ASSERT_TRUE(writeFileBytes(src / name, content));
            ASSERT_EQ(CIP32_ADICIONA(fromPath(archive), fromPath(src / name)), kCipOk);
        }
    }
    fs::path resources() const { return dir / "Recursos"; }
    // True when no entry in the test folder begins with "Temp-"; rfind at position 0 is a prefix
    // test.
    bool noTempFolders() const {
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("Temp-", 0) == 0) return false;
        return true;
    }

    TempDir dir;
    test::FakeShell shell{dir.path()};
    // These refer to the shell's own lists, so clearing them resets what later checks see.
    std::vector<std::string>& errors = shell.errors;
    std::vector<std::string>& warnings = shell.warnings;
};

// Only the entry asked for is extracted. Afterwards the folder copy is used even with the archive
// gone. Once that copy is deleted, the path is still returned, together with one error naming the
// resource.
TEST_F(ResourceTest, ExtractsOnFirstUseAndThenUsesTheFolderOnly) {
    makeArchive(dir / "Recursos.cip", {{"abrevs.txt", "{}"}, {"HELP.DBF", "x"}});
    const std::string path = CRECURSO("abrevs.txt");
    EXPECT_EQ(path, fromPath(resources() / "abrevs.txt"));
    EXPECT_EQ(readFileBytes(resources() / "abrevs.txt"), "{}");
    EXPECT_FALSE(fs::exists(resources() / "HELP.DBF")); // only the entry asked for

    // Already extracted: the archive is never opened, even when it is gone.
    fs::remove(dir / "Recursos.cip");
    EXPECT_EQ(CRECURSO("abrevs.txt"), path);
    EXPECT_TRUE(errors.empty());

    // Deleted: extracted again (here it cannot be, and says so, leaving no file).
    fs::remove(resources() / "abrevs.txt");
    EXPECT_EQ(CRECURSO("abrevs.txt"), path);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("abrevs.txt"), std::string::npos);
    EXPECT_FALSE(fs::exists(resources() / "abrevs.txt"));
}

// Readers ask for "HELP.dbf" where the entry is "HELP.DBF": found either way, extracted once.
TEST_F(ResourceTest, NamesMatchWhateverTheirCase) {
    // Asking for "HELP.dbt" extracts "HELP.DBT" under its archive name. Once the archive is
    // removed, a lookup in yet another case still finds that file, with no error.
    makeArchive(dir / "Recursos.cip", {{"HELP.DBT", "memo"}});
    CRECURSO("HELP.dbt");
    EXPECT_EQ(readFileBytes(resources() / "HELP.DBT"), "memo");
    fs::remove(dir / "Recursos.cip");
    CRECURSO("help.DBT");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResourceTest, FoldersAndArchiveFoundWhateverTheirCase) {
    // A program folder copied from a file system that ignores case.
    makeArchive(dir / "RECURSOS.CIP", {{"abrevs.txt", "{}"}});
    // The existing lower-case folder is used rather than creating "Recursos" beside it.
    fs::create_directory(dir / "recursos");
    CRECURSO("abrevs.txt");
    EXPECT_EQ(readFileBytes(dir / "recursos" / "abrevs.txt"), "{}");
    EXPECT_FALSE(fs::exists(resources()));
    EXPECT_TRUE(errors.empty());
}

// After the copy is deleted, extraction runs again from the archive, with no error.
TEST_F(ResourceTest, DeletedResourceIsExtractedAgain) {
    makeArchive(dir / "Recursos.cip", {{"padroes_OM.txt", "{\"a\"}"}});
    CRECURSO("padroes_OM.txt");
    fs::remove(resources() / "padroes_OM.txt");
    CRECURSO("padroes_OM.txt");
    EXPECT_EQ(readFileBytes(resources() / "padroes_OM.txt"), "{\"a\"}");
    EXPECT_TRUE(errors.empty());
}

// A call made during an extraction's error message (a repaint, say) answers the path at once.
TEST_F(ResourceTest, CallDuringAnExtractionDoesNotExtract) {
    makeArchive(dir / "Recursos.cip", {{"b.txt", "b"}});
    std::string inner;
    ShellServices s = shellServices();
    s.error = [&](const std::string& t) {
        errors.push_back(t);
        inner = CRECURSO("b.txt");
    };
    installShellServices(s);
    CRECURSO("missing.txt");
    EXPECT_EQ(inner, fromPath(resources() / "b.txt"));
    EXPECT_FALSE(fs::exists(resources() / "b.txt"));
    EXPECT_EQ(errors.size(), 1u);
    // Once the outer call has finished, extraction works normally again.
    CRECURSO("b.txt"); // the guard is clear again
    EXPECT_TRUE(fs::exists(resources() / "b.txt"));
}

// A plain file stands where the folder should be. Two errors follow, in order: one for the folder,
// then one naming the resource.
TEST_F(ResourceTest, FolderThatCannotBeMadeIsReported) {
    makeArchive(dir / "Recursos.cip", {{"a.txt", "a"}});
    writeFileBytes(resources(), "a file where the folder should be");
    CRECURSO("a.txt");
    ASSERT_EQ(errors.size(), 2u); // the folder, then the resource
    EXPECT_NE(errors[0].find("não pôde ser criada"_w), std::string::npos);
    EXPECT_NE(errors[1].find("a.txt"), std::string::npos);
}

// A name is one entry: mask characters or folder parts never extract anything.
TEST_F(ResourceTest, NameWithMaskCharactersExtractsNothing) {
    // Each name with mask characters, or one leaving the folder, produces exactly one error, and
    // no file is extracted anywhere.
    makeArchive(dir / "Recursos.cip", {{"a1.txt", "1"}, {"a2.txt", "2"}});
    for (const std::string name : {"a?.txt", "*", "a*.txt", "../a1.txt"}) {
        errors.clear();
        CRECURSO(name);
        EXPECT_EQ(errors.size(), 1u) << name;
        EXPECT_FALSE(fs::exists(resources() / "a1.txt")) << name;
        EXPECT_FALSE(fs::exists(resources() / "a2.txt")) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "a1.txt"));
}

// Runs the start-up check on a missing archive, a sound one, and one cut 3 bytes short. Each
// failure gives one error and the check carries on.
TEST_F(ResourceTest, StartUpTestReportsMissingOrDamagedArchiveAndGoesOn) {
    CRECTESTA();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("não foi localizado"_w), std::string::npos);
    EXPECT_NE(errors[0].find("Reinstale o Vorlap"), std::string::npos);

    makeArchive(dir / "Recursos.cip", {{"a.txt", std::string(5000, 'a')}});
    errors.clear();
    CRECTESTA();
    EXPECT_TRUE(errors.empty());

    std::string bytes = readFileBytes(dir / "Recursos.cip");
    bytes.resize(bytes.size() - 3);
    writeFileBytes(dir / "Recursos.cip", bytes);
    CRECTESTA();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("está corrompido"_w), std::string::npos);
}

// The progress amounts add up to the declared sizes, 5 + 3000 = 3005. Writing to "backup.cip"
// replaces "BACKUP.CIP", leaving a single file and no Temp- folders.
TEST_F(ResourceTest, NewArchiveReplacesTheDestination) {
    TempDir src, out;
    writeFileBytes(src / "A.DBF", "alpha");
    writeFileBytes(src / "B.DBT", std::string(3000, 'b'));
    writeFileBytes(out / "BACKUP.CIP", "older"); // replaced whatever its letter case
    std::uint64_t advanced = 0;
    std::vector<std::string> labels;
    CipWriteProgress progress{[&](const std::string& l) { labels.push_back(l); },
                              [&](std::uint64_t n) { advanced += n; }};
    ASSERT_TRUE(CipWriteFiles(fromPath(out / "backup.cip"), fromPath(src.path()),
                              {{"A.DBF", 5}, {"B.DBT", 3000}}, progress));
    EXPECT_EQ(advanced, 3005u);
    EXPECT_EQ(labels.size(), 2u);
    TempDir back;
    EXPECT_EQ(CIP32_EXTRAI(fromPath(out / "BACKUP.CIP"), fromPath(back.path()), "*", false),
              kCipOk);
    EXPECT_EQ(readFileBytes(back / "B.DBT"), std::string(3000, 'b'));
    EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(noTempFolders());
    EXPECT_TRUE(warnings.empty());
}

// A copy that fails its test where it lies (a damaged medium) leaves the earlier archive.
TEST_F(ResourceTest, FailedTestKeepsTheEarlierArchive) {
    TempDir src, out;
    writeFileBytes(src / "A.DBF", std::string(4000, 'a'));
    writeFileBytes(out / "backup.cip", "older");
    CipWriteProgress progress{[&](const std::string& l) {
                                  if (l != "Testando arquivo compactado..."_w) return;
                                  for (const auto& e : fs::directory_iterator(out.path()))
                                      if (e.path().filename() != "backup.cip")
                                          fs::resize_file(e.path(), fs::file_size(e.path()) - 2);
                              },
                              {}};
    EXPECT_FALSE(CipWriteFiles(fromPath(out / "backup.cip"), fromPath(src.path()),
                               {{"A.DBF", 4000}}, progress));
    EXPECT_EQ(readFileBytes(out / "backup.cip"), "older");
    EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("teste de integridade"), std::string::npos);
    EXPECT_TRUE(noTempFolders());
}

TEST_F(ResourceTest, WriteProtectedDestinationKeepsTheEarlierArchive) {
    // The superuser ignores directory permissions, so the write would succeed and nothing could be
    // checked.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes anyway";
    TempDir src, out;
    writeFileBytes(src / "A.DBF", "a");
    writeFileBytes(out / "backup.cip", "older");
    ::chmod(out.path().c_str(), 0555);
    EXPECT_FALSE(CipWriteFiles(fromPath(out / "backup.cip"), fromPath(src.path()), {{"A.DBF", 1}}));
    ::chmod(out.path().c_str(), 0755);
    EXPECT_EQ(readFileBytes(out / "backup.cip"), "older");
    EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(noTempFolders());
}

// The same where permissions do not bind: the destination's folder cannot take the copy (it is
// set aside and a plain file stands in its place while the copy is made).
TEST_F(ResourceTest, UnwritableDestinationKeepsTheEarlierArchive) {
    TempDir src, parent;
    const fs::path out = parent / "out", aside = parent / "aside";
    fs::create_directory(out);
    writeFileBytes(src / "A.DBF", "a");
    writeFileBytes(out / "backup.cip", "older");
    // At the copy label, the destination folder is moved aside and a plain file put in its place.
    // The original folder is restored before its contents are checked.
    CipWriteProgress progress{[&](const std::string& l) {
                                  if (l == "Copiando arquivo compactado para pasta destino..."_w) {
                                      fs::rename(out, aside);
                                      writeFileBytes(out, "not a folder");
                                  }
                              },
                              {}};
    EXPECT_FALSE(CipWriteFiles(fromPath(out / "backup.cip"), fromPath(src.path()), {{"A.DBF", 1}},
                               progress));
    fs::remove(out);
    fs::rename(aside, out);
    EXPECT_EQ(readFileBytes(out / "backup.cip"), "older");
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("pasta destino"), std::string::npos);
    EXPECT_TRUE(noTempFolders());
}

// A listed source that is missing stops the write with one warning; no archive is created and no
// Temp- folders are left.
TEST_F(ResourceTest, MissingSourceStopsWithAWarningAndNoArchive) {
    TempDir src, out;
    EXPECT_FALSE(CipWriteFiles(fromPath(out / "x.cip"), fromPath(src.path()), {{"NONE.DBF", 1}}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("todo o arquivo"), std::string::npos);
    EXPECT_FALSE(fs::exists(out / "x.cip"));
    EXPECT_TRUE(noTempFolders());
}

// A list with a missing file fails and leaves "older" untouched. A complete list replaces it with
// a valid archive and leaves one file in the folder.
TEST_F(ResourceTest, DirectWriterReplacesOnlyWhenSound) {
    TempDir src, out;
    writeFileBytes(src / "A.txt", "a");
    writeFileBytes(out / "R.cip", "older");
    std::string error;
    EXPECT_FALSE(CipWriteFilesDirect(fromPath(out / "R.cip"),
                                     {fromPath(src / "A.txt"), fromPath(src / "none")}, &error));
    EXPECT_EQ(readFileBytes(out / "R.cip"), "older");
    EXPECT_TRUE(CipWriteFilesDirect(fromPath(out / "R.cip"), {fromPath(src / "A.txt")}, &error));
    EXPECT_TRUE(CIP32_EHCIP(fromPath(out / "R.cip")));
    EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
}

} // namespace
