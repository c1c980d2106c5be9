// The companion library loaded by its full path from the program folder.
#include "support/choosefolder.h"
#include "support/companion.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "testsupport/fakeshell.h"
#include "testsupport/testsupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace vorlap;
using namespace std::string_literals;
using vorlap::test::Environment;
using vorlap::test::readFileBytes;
using vorlap::test::TempDir;
namespace fs = std::filesystem;

namespace {

// A program folder with (or without) the companion library, and a home of the user's own.
class ProgramFolder {
public:
    // Copies the given library into the program folder under companionLibraryName(); a null
    // library leaves the folder without one. Members are initialised in declaration order: dir
    // exists before shell takes its program path, and informations, a reference into shell, comes
    // after it.
    explicit ProgramFolder(const char* library) {
        fs::create_directories(dir.path() / "program");
        fs::create_directories(dir.path() / "home");
        if (library) fs::copy_file(library, dir.path() / "program" / companionLibraryName());
    }
    fs::path home() const { return dir.path() / "home"; }

    TempDir dir;
    test::FakeShell shell{dir.path() / "program"};
    // The information messages the fake shell collected; valid for as long as this ProgramFolder
    // lives.
    std::vector<std::string>& informations = shell.informations;
};

} // namespace

TEST(Companion, LoadedFromTheProgramFolder) {
    ProgramFolder program(TENPAK_LIBRARY);
    EXPECT_EQ(companionLibraryPath(), fromPath(program.dir.path() / "program" / "libTenpak.so"));
    const Environment home("HOME", program.home().string());
    // XDG_CONFIG_HOME points at cfg, whose user-dirs.dirs names the desktop folder. The $HOME in
    // that file expands against the HOME set just above.
    const Environment config("XDG_CONFIG_HOME", (program.home() / "cfg").string());
    fs::create_directories(program.home() / "cfg");
    fs::create_directories(program.home() / "Área de Trabalho");
    std::ofstream(program.home() / "cfg" / "user-dirs.dirs")
        << "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Área de Trabalho\"\n";

    EXPECT_EQ(CWINDOWSDIR(kCsidlDesktopDirectory), fromPath(program.home() / "Área de Trabalho"));
    EXPECT_EQ(CWINDOWSDIR(kCsidlPersonal), ""); // "Documents" does not exist
    // A folder number the library does not know answers an empty text.
    EXPECT_EQ(CWINDOWSDIR(9999), "");
    std::string small(100, ' ');
    // A 100-character buffer cannot hold the desktop path, so the call fails rather than writing a
    // partial path.
    EXPECT_FALSE(W32_GETSPECIALFOLDERPATH(kCsidlDesktopDirectory, small)); // too small a buffer

    const std::string link = fromPath(program.home() / "Área de Trabalho") + "\\Vorlap.lnk";
    EXPECT_TRUE(W32_CREATESHORTCUT(link, "/opt/vorlap/Vorlap", "/opt/vorlap", "Vorlap"));
    EXPECT_TRUE(fs::exists(program.home() / "Área de Trabalho" / "Vorlap.desktop"));
    // Fails because the folder meant to hold the link does not exist.
    EXPECT_FALSE(
        W32_CREATESHORTCUT(fromPath(program.home() / "none") + "/x.lnk", "/bin/true", "", "x"));
}

TEST(Companion, AMissingLibraryAnswersFalseWithoutAMessage) {
    ProgramFolder program(nullptr);
    const Environment home("HOME", program.home().string());
    std::string buffer(kPathBufferSize, ' ');
    EXPECT_FALSE(W32_GETSPECIALFOLDERPATH(kCsidlDesktopDirectory, buffer));
    // On failure the caller's buffer is left exactly as it was, spaces and all.
    EXPECT_EQ(buffer, std::string(kPathBufferSize, ' '));
    EXPECT_FALSE(W32_CREATESHORTCUT(fromPath(program.home() / "x.lnk"), "/bin/true", "", "x"));
    EXPECT_FALSE(fs::exists(program.home() / "x.desktop"));
    EXPECT_FALSE(W32_BROWSEFORFOLDER(0, buffer, "t"));
    EXPECT_EQ(CWINDOWSDIR(kCsidlDesktopDirectory), "");
    EXPECT_EQ(CPESQUISADIR(0, "/tmp", "Escolha"), "");
    // Without the library every call answers false or "" and no message reaches the user.
    EXPECT_TRUE(program.informations.empty());
}

TEST(Companion, ALibraryWithoutTheFunctionsAnswersFalse) {
    ProgramFolder program(TENPAK_EMPTY_LIBRARY);
    const Environment home("HOME", program.home().string());
    std::string buffer(kPathBufferSize, ' ');
    EXPECT_FALSE(W32_GETSPECIALFOLDERPATH(0x28, buffer));
    EXPECT_FALSE(W32_CREATESHORTCUT(fromPath(program.home() / "x.lnk"), "/bin/true", "", "x"));
    EXPECT_FALSE(W32_BROWSEFORFOLDER(0, buffer, "t"));
}

TEST(Companion, ProgramFolderDefaultsToTheProgramFilesFolder) {
    // An empty ShellServices puts every member back on its fallback, so the program folder becomes
    // the folder of the test program itself.
    installShellServices({});
    EXPECT_EQ(programFolder(), CREMOVEARQ(CNOMEEXEAPP()));
    // A library beside the test program would be found there; there is none.
    std::string buffer(kPathBufferSize, ' ');
    EXPECT_FALSE(W32_GETSPECIALFOLDERPATH(0x28, buffer));
}

TEST(ChoosingFolders, ARememberedFolderThatIsGoneFallsBackToTheProgramFolder) {
    ProgramFolder program(TENPAK_LIBRARY);
    // Without a running application the browser cannot be shown and answers as cancelled.
    const std::string gone = fromPath(program.dir.path() / "gone") + "/";
    // The remembered folder is gone, so one information message explains the fallback before the
    // browser, which cannot be shown here, answers as cancelled.
    EXPECT_EQ(CSELDIR(0, gone, "Escolha", false), "");
    ASSERT_EQ(program.informations.size(), 1u);
    EXPECT_EQ(program.informations[0],
              "A pasta "_w + fromPath(program.dir.path() / "gone") +
                  ", selecionada anteriormente para esta operação, não está acessível.\r"_w +
                  "A janela de seleção de pasta oferecerá como default a pasta onde reside o "
                  "aplicativo Vorlap."_w);
    // With the quiet flag true, and with no remembered folder at all, no further message is added;
    // the count stays at one.
    EXPECT_EQ(CSELDIR(0, gone, "Escolha", true), ""); // quiet
    EXPECT_EQ(CSELDIR(0, "", "Escolha", false), "");
    EXPECT_EQ(program.informations.size(), 1u);
}

TEST(ChoosingFolders, InitialSelectionBuffer) {
    // Surrounding spaces and the CR LF are trimmed. The path is followed by a zero, and the rest
    // of the kPathBufferSize characters stay spaces.
    const std::string b = initialPathBuffer("  /home/x \r\n");
    ASSERT_EQ(b.size(), kPathBufferSize);
    EXPECT_EQ(b.substr(0, 8), "/home/x"s + '\0');
    EXPECT_EQ(b.find_first_not_of(' ', 8), std::string::npos);
    // A path longer than the buffer is cut, with the zero at index 260 ending it.
    const std::string cut = initialPathBuffer(std::string(400, 'a'));
    ASSERT_EQ(cut.size(), kPathBufferSize);
    EXPECT_EQ(cut[260], '\0');
}
