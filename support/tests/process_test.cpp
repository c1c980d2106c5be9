// Real child processes: a small helper program writes the arguments it received.
#include "support/files.h"
#include "support/nativeprocess.h"
#include "testsupport/testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace vorlap;
using vorlap::test::Environment;
using vorlap::test::readFileBytes;
using vorlap::test::TempDir;
using vorlap::test::waitForFile;
using vorlap::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

// The arguments the helper wrote, as it received them (UTF-8).
std::vector<std::string> received(const fs::path& file) {
    // The helper's file holds one record per argument: a decimal byte count, a colon, the bytes,
    // then one separator byte. Counting rather than splitting keeps empty arguments and ones that
    // contain separators intact. For "3:abc" plus a separator, colon is 1, n is 3, the argument is
    // "abc" and the next record starts at 1 + 1 + 3 + 1 = 6.
    const std::string bytes = readFileBytes(file);
    std::vector<std::string> args;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t colon = bytes.find(':', at);
        const std::size_t n = std::stoul(bytes.substr(at, colon - at));
        args.push_back(bytes.substr(colon + 1, n));
        at = colon + 1 + n + 1;
    }
    return args;
}

} // namespace

TEST(Processes, ArgumentsArriveSeparatelyAndUnchanged) {
    TempDir dir;
    const Environment out("HELPER_OUT", (dir / "args").string());
    // Each argument tests one quoting case: an inner blank, double quotes, shell metacharacters,
    // an empty argument, a trailing backslash and a non-ASCII name converted to the program's code
    // page.
    const std::vector<std::string> args = {"with blank",     "\"quoted\"",
                                           "$HOME;`id`|x>y", "",
                                           "back\\slash\\",  fromUtf8("Relatório.txt")};
    // The command line is built by hand, with the program quoted and each argument quoted and
    // joined by a blank, so the launcher must split it back into exactly these arguments.
    std::string line = quoteProgram(HELPER_ARGS);
    for (const std::string& a : args)
        line += " " + quoteArgument(a);
    // With no program given apart, the program is taken from the start of the line; a result of 0
    // means the launch failed.
    const long process = W32_LAUNCHAPPLICATION("", line, kShowNormal);
    ASSERT_NE(process, 0);
    long code = -1;
    // The wait fills code with the child's exit status; code starts at -1 so that an unfilled
    // value would fail the next check.
    ASSERT_TRUE(W32_WAITFORPROCESS(process, code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(W32_PROCESSSTILLACTIVE(process));
    std::vector<std::string> want;
    // The helper writes UTF-8, so the expected list is each code-page argument converted the same
    // way.
    for (const std::string& a : args)
        want.push_back(toUtf8(a));
    EXPECT_EQ(received(dir / "args"), want);
    // The argument with shell metacharacters must not have been run by a shell: no file named x>y
    // may appear in the home folder, or in / when HOME is unset.
    EXPECT_FALSE(fs::exists(fs::path(getenv("HOME") ? getenv("HOME") : "/") / "x>y"));
    // A handle closes once; a second close of the same value reports failure.
    EXPECT_TRUE(W32_CLOSEHANDLE(process));
    EXPECT_FALSE(W32_CLOSEHANDLE(process));
}

TEST(Processes, ApplicationWithALineThatBeginsWithABlank) {
    TempDir dir;
    const Environment out("HELPER_OUT", (dir / "args").string());
    // The helper ends with the status given in HELPER_EXIT, and the wait must hand back that 7
    // unchanged.
    const Environment exit("HELPER_EXIT", "7");
    // The program given apart, the line a blank and the document in double quotes.
    const long process = W32_LAUNCHAPPLICATION(HELPER_ARGS, " \"my document.txt\"", 1);
    ASSERT_NE(process, 0);
    long code = 0;
    ASSERT_TRUE(W32_WAITFORPROCESS(process, code));
    EXPECT_EQ(code, 7);
    // The surrounding double quotes are removed and the inner blank is kept, which gives a single
    // argument.
    EXPECT_EQ(received(dir / "args"), std::vector<std::string>{"my document.txt"});
    W32_CLOSEHANDLE(process);
}

TEST(Processes, StillActiveUntilItEnds) {
    TempDir dir;
    const Environment out("HELPER_OUT", (dir / "started").string());
    // The helper reports its start through started and is released by creating go, so it stays
    // running between the two.
    const Environment wait("HELPER_WAIT", (dir / "go").string());
    const long process = W32_LAUNCHAPPLICATION(HELPER_ARGS, "x", 1);
    ASSERT_NE(process, 0);
    waitForFile(dir / "started");
    EXPECT_TRUE(W32_PROCESSSTILLACTIVE(process));
    // The second query must give the same answer, which shows that asking has no effect on the
    // process.
    EXPECT_TRUE(W32_PROCESSSTILLACTIVE(process));
    ASSERT_TRUE(writeFileBytes(dir / "go", ""));
    long code = -1;
    ASSERT_TRUE(W32_WAITFORPROCESS(process, code));
    // Once the wait returns the process has ended, and the handle still answers until it is
    // closed.
    EXPECT_FALSE(W32_PROCESSSTILLACTIVE(process));
    W32_CLOSEHANDLE(process);
    EXPECT_FALSE(W32_PROCESSSTILLACTIVE(process)); // a closed handle names nothing
    // Zero, the value a failed launch returns, is never active.
    EXPECT_FALSE(W32_PROCESSSTILLACTIVE(0));
}

TEST(Processes, ProgramsThatCannotStart) {
    TempDir dir;
    // A missing program file, or an empty program with an empty line, gives 0 instead of a handle.
    EXPECT_EQ(W32_LAUNCHAPPLICATION(fromPath(dir / "none"), "", 1), 0);
    EXPECT_EQ(W32_LAUNCHAPPLICATION("", "", 1), 0);
    // W32_WINEXEC reports failure both for a program that is not on the search path and for a file
    // that exists but is not executable.
    EXPECT_FALSE(W32_WINEXEC("no-such-program-here arg", 1));
    ASSERT_TRUE(writeFileBytes(dir / "data.txt", "not a program"));
    EXPECT_FALSE(W32_WINEXEC(quoteProgram(fromPath(dir / "data.txt")), 1));
}

TEST(Processes, WinExecStartsWithoutWaiting) {
    TempDir dir;
    const Environment out("HELPER_OUT", (dir / "args").string());
    // W32_WINEXEC returns once the program starts, so the file must be awaited; the quoted pair
    // arrives as one argument.
    EXPECT_TRUE(W32_WINEXEC(quoteProgram(HELPER_ARGS) + " one \"two three\"", 1));
    waitForFile(dir / "args");
    EXPECT_EQ(received(dir / "args"), (std::vector<std::string>{"one", "two three"}));
}

TEST(Documents, OpenedWithTheDesktopsProgramOrTheFallback) {
    TempDir dir;
    // A default application for plain texts under a temporary desktop configuration: its
    // program, found on the search path, records its arguments.
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "data" / "applications");
    fs::create_directories(dir / "cfg");
    // Both revisor and the xdg-open in bin are scripts that pass their arguments to the helper, so
    // whichever of them runs records what it was given.
    const fs::path revisor = dir / "bin" / "revisor";
    ASSERT_TRUE(
        writeFileBytes(revisor, "#!/bin/sh\nexec '" + std::string(HELPER_ARGS) + "' \"$@\"\n"));
    // Without the execute bit the script could not be run from the search path.
    fs::permissions(revisor, fs::perms::owner_exec, fs::perm_options::add);
    // The desktop entry runs revisor with the file as %f; it becomes the default only through the
    // mimeapps.list written in each block below.
    ASSERT_TRUE(writeFileBytes(dir / "data" / "applications" / "teste-revisor.desktop",
                               "[Desktop Entry]\nType=Application\nName=Revisor\n"
                               "Exec=revisor %f\n"));
    const fs::path opener = dir / "bin" / "xdg-open";
    ASSERT_TRUE(
        writeFileBytes(opener, "#!/bin/sh\nexec '" + std::string(HELPER_ARGS) + "' \"$@\"\n"));
    fs::permissions(opener, fs::perms::owner_exec, fs::perm_options::add);
    fs::create_directories(dir / "Docs");
    ASSERT_TRUE(writeFileBytes(dir / "Docs" / "Relatório Final.TXT", "text"));
    // The document is named in a different case from the file on disk, and the checks below expect
    // the on-disk spelling, so the name is resolved ignoring case.
    const std::string document = fromPath(dir.path()) + fromUtf8("/docs/relatório final.txt");
    // The desktop variables are emptied and the data and config folders point into the temporary
    // folder, where the none entries do not exist, so only this test's desktop files and
    // associations are seen.
    const Environment desktop("XDG_CURRENT_DESKTOP", "");
    const Environment session("DESKTOP_SESSION", "");
    const Environment data("XDG_DATA_HOME", (dir / "data").string());
    const Environment dirs("XDG_DATA_DIRS", (dir / "none").string());
    const Environment config("XDG_CONFIG_HOME", (dir / "cfg").string());
    const Environment configDirs("XDG_CONFIG_DIRS", (dir / "none").string());
    // bin comes first, so its revisor and xdg-open are found before any installed ones.
    const std::string path = (dir / "bin").string() + ":/usr/bin:/bin";

    {
        // The desktop's default program for the kind, never its opener.
        ASSERT_TRUE(writeFileBytes(dir / "cfg" / "mimeapps.list",
                                   "[Default Applications]\ntext/plain=teste-revisor.desktop\n"));
        const Environment p("PATH", path);
        const Environment out("HELPER_OUT", (dir / "opened").string());
        // CNOMEEXEDOC gives the full path of the default program as found on PATH; a document that
        // does not exist gives an empty text.
        EXPECT_EQ(CNOMEEXEDOC(document), fromPath(revisor));
        EXPECT_EQ(CNOMEEXEDOC(fromPath(dir / "none.txt")), "");
        // LABREDOC returns before the program records anything, so the record file is awaited
        // before it is read.
        EXPECT_TRUE(LABREDOC(document, ""));
        waitForFile(dir / "opened");
        EXPECT_EQ(received(dir / "opened"),
                  std::vector<std::string>{(dir / "Docs" / "Relatório Final.TXT").string()});
    }
    {
        // A default program meant for a terminal would sit on our own input: not named.
        ASSERT_TRUE(writeFileBytes(dir / "data" / "applications" / "teste-console.desktop",
                                   "[Desktop Entry]\nType=Application\nName=Console\n"
                                   "Exec=revisor %f\nTerminal=true\n"));
        ASSERT_TRUE(writeFileBytes(dir / "cfg" / "mimeapps.list",
                                   "[Default Applications]\ntext/plain=teste-console.desktop\n"));
        const Environment p("PATH", path);
        // With Terminal=true the same program is no longer named.
        EXPECT_EQ(CNOMEEXEDOC(document), "");
    }
    {
        // No default program: none is named, and opening goes through the desktop's opener.
        fs::remove(dir / "cfg" / "mimeapps.list");
        const Environment p("PATH", path);
        const Environment out("HELPER_OUT", (dir / "handed").string());
        // Without an association nothing is named, yet opening still works by handing the document
        // to the xdg-open found on the path.
        EXPECT_EQ(CNOMEEXEDOC(document), "");
        EXPECT_TRUE(LABREDOC(document, ""));
        waitForFile(dir / "handed");
        EXPECT_EQ(received(dir / "handed"),
                  std::vector<std::string>{(dir / "Docs" / "Relatório Final.TXT").string()});
    }
    {
        // With no opener on PATH, opening with an empty fallback fails, while a given fallback
        // program is used to open the document.
        const Environment p("PATH", (dir / "nothing").string());
        const Environment out("HELPER_OUT", (dir / "fallback").string());
        EXPECT_EQ(CNOMEEXEDOC(document), "");
        EXPECT_FALSE(LABREDOC(document, ""));
        EXPECT_TRUE(LABREDOC(document, HELPER_ARGS));
        waitForFile(dir / "fallback");
        EXPECT_EQ(received(dir / "fallback"),
                  std::vector<std::string>{(dir / "Docs" / "Relatório Final.TXT").string()});
    }
}
