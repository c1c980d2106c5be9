// The numbered temporary folders, by one program copy and by several sharing a folder.
#include "support/files.h"
#include "support/tempfolders.h"
#include "testsupport/fakeshell.h"
#include "testsupport/testsupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorlap;
using vorlap::test::FakeShell;
using vorlap::test::readFileBytes;
using vorlap::test::TempDir;
using vorlap::test::waitForFile;
using vorlap::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

// Waits for the child and gives its exit code, or -1 when the wait failed or the child did not
// exit normally, for example when it was killed by a signal.
int finish(pid_t pid) {
    const int status = vorlap::test::waitForChild(pid);
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits text into lines without their newlines; a final newline adds no empty line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

TEST(TempFolders, TakenInOrderAndRemovedAfterUse) {
    TempDir dir;
    FakeShell shell(dir.path());
    // Existing numbers are skipped whatever their case, so with Temp-001 and TEMP-002 present the
    // first free folder is Temp-003, always with a three-digit number.
    fs::create_directories(dir / "Temp-001");
    fs::create_directories(dir / "TEMP-002");
    const std::string taken = CNOVODIRTEMP();
    EXPECT_EQ(taken, fromPath(dir / "Temp-003"));
    EXPECT_TRUE(fs::is_directory(dir / "Temp-003"));
    EXPECT_TRUE(fs::is_empty(dir / "Temp-003"));
    // A taken folder stays taken, so the next call moves on to 004.
    EXPECT_EQ(CNOVODIRTEMP(), fromPath(dir / "Temp-004"));
    ASSERT_TRUE(writeFileBytes(dir / "Temp-003" / "work.dbf", "x"));
    // Removal deletes the files inside the folder, hidden ones included, before removing the
    // folder itself.
    ASSERT_TRUE(writeFileBytes(dir / "Temp-003" / ".hidden", "x"));
    MATADIRTEMP(taken);
    EXPECT_FALSE(fs::exists(dir / "Temp-003"));
    EXPECT_TRUE(shell.errors.empty());
    EXPECT_TRUE(shell.warnings.empty());
    MATADIRTEMP(fromPath(dir / "Temp-999")); // none: nothing happens
    EXPECT_TRUE(shell.warnings.empty());
    EXPECT_EQ(CNOVODIRTEMP(), fromPath(dir / "Temp-003")); // free again
}

TEST(TempFolders, AFolderThatCannotBeRemovedIsReported) {
    TempDir dir;
    FakeShell shell(dir.path());
    const std::string taken = CNOVODIRTEMP();
    // The subfolder makes removal of Temp-001 fail, so the folder stays and one warning names it,
    // with its two sentences joined by a carriage return.
    fs::create_directories(dir / "Temp-001" / "sub"); // subfolders are not removed
    MATADIRTEMP(taken);
    EXPECT_TRUE(fs::exists(dir / "Temp-001" / "sub"));
    ASSERT_EQ(shell.warnings.size(), 1u);
    EXPECT_EQ(shell.warnings[0], "Não foi possível excluir a pasta temporária "_w + taken + ".\r" +
                                     "Tente excluir essa pasta via Windows Explorer ou "
                                     "Gerenciador de Arquivos."_w);
}

TEST(TempFolders, AFileInTheWayIsAnError) {
    TempDir dir;
    FakeShell shell(dir.path());
    // A plain file with the first number is not skipped: creation fails at once with an empty
    // result and one error that names that path.
    ASSERT_TRUE(writeFileBytes(dir / "Temp-001", "a file"));
    EXPECT_EQ(CNOVODIRTEMP(), "");
    ASSERT_EQ(shell.errors.size(), 1u);
    EXPECT_EQ(shell.errors[0], "Não foi possível criar a pasta temporária "_w +
                                   fromPath(dir / "Temp-001") + " para continuar a operação."_w);
}

TEST(TempFolders, AllNumbersTaken) {
    TempDir dir;
    FakeShell shell(dir.path());
    // Numbers run from 001 to 999; with every one taken, no folder is made and one error is
    // reported.
    for (int n = 1; n <= 999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Temp-%03d", n);
        fs::create_directory(dir / name);
    }
    EXPECT_EQ(CNOVODIRTEMP(), "");
    ASSERT_EQ(shell.errors.size(), 1u);
    EXPECT_EQ(shell.errors[0],
              "Não é possível criar mais uma pasta temporária para continuar a operação."_w);
    MATADIRTEMP(); // leftovers of no running copy: all go
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(TempFolders, StartUpSweepSparesOtherFoldersAndLiveOnes) {
    TempDir dir;
    FakeShell shell(dir.path());
    fs::create_directories(dir / "Temp-001");
    ASSERT_TRUE(writeFileBytes(dir / "Temp-001" / "left.dbf", "x"));
    fs::create_directories(dir / "Temp-Fotos");
    fs::create_directories(dir / "Dados-1");
    fs::create_directories(dir / "outside");
    ASSERT_TRUE(writeFileBytes(dir / "outside" / "keep.txt", "x"));
    // A link named like a numbered folder points outside; the sweep must not delete through it,
    // and keep.txt checks this.
    fs::create_directory_symlink(dir / "outside", dir / "Temp-007");
    const std::string mine = CNOVODIRTEMP(); // Temp-002, in use by this copy
    // The sweep without an argument removes unheld numbered leftovers such as Temp-001 with its
    // file, and leaves alone the folder this copy holds and any names outside the Temp-NNN
    // pattern.
    MATADIRTEMP();
    EXPECT_FALSE(fs::exists(dir / "Temp-001"));
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(dir / "Temp-Fotos"));
    EXPECT_TRUE(fs::exists(dir / "Dados-1"));
    EXPECT_TRUE(fs::exists(dir / "outside" / "keep.txt"));
    MATADIRTEMP(mine);
    EXPECT_FALSE(fs::exists(mine));
}

TEST(TempFolders, TwoProgramCopiesNeverTakeTheSameFolder) {
    TempDir dir;
    const std::string folder = fromPath(dir.path());
    const std::string go = fromPath(dir / "go"), release = fromPath(dir / "release");
    // Two helper processes each take 40 folders in the same place once go appears, list their
    // paths in a.txt and b.txt, then hold them until release appears.
    const pid_t a = vorlap::test::startProgram(
        {HELPER_TEMP, folder, "40", fromPath(dir / "a.txt"), go, release});
    const pid_t b = vorlap::test::startProgram(
        {HELPER_TEMP, folder, "40", fromPath(dir / "b.txt"), go, release});
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_TRUE(writeFileBytes(dir / "go", ""));
    waitForFile(dir / "a.txt");
    waitForFile(dir / "b.txt");
    std::set<std::string> all;
    for (const char* list : {"a.txt", "b.txt"})
        for (const std::string& path : lines(readFileBytes(dir / list))) {
            EXPECT_TRUE(fs::is_directory(path)) << path;
            all.insert(path);
        }
    // 80 distinct paths means that no folder was handed to both processes.
    EXPECT_EQ(all.size(), 80u);

    // While both still hold their folders, a sweep by a third copy removes none of them.
    {
        FakeShell shell(dir.path());
        fs::create_directories(dir / "Temp-900"); // a leftover nobody holds
        // Held folders are told apart from leftovers across processes: Temp-900 goes while every
        // held one stays.
        MATADIRTEMP();
        EXPECT_FALSE(fs::exists(dir / "Temp-900"));
        for (const std::string& path : all)
            EXPECT_TRUE(fs::is_directory(path)) << path;
    }
    ASSERT_TRUE(writeFileBytes(dir / "release", ""));
    // Each helper must exit with status 0.
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);

    // Both ended without removing theirs: the next start-up sweep does.
    FakeShell shell(dir.path());
    // With both holders gone, their folders count as leftovers, and the sweep removes all 80
    // without a warning.
    MATADIRTEMP();
    for (const std::string& path : all)
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(shell.warnings.empty());
}
