// What surrounds the file dialog; a stand-in answers in place of the desktop's dialog.
#include "support/shellservices.h"
#include "support/ui/filedialog.h"
#include "testsupport/testsupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace vorlap;
namespace fs = std::filesystem;

namespace {

// The program folder, the messages and the dialog's stand-in for one test.
class Stage {
public:
    // Makes the temporary folder the program folder and answers appInfo slot 1 with "Vorlap".
    // Every information message is collected in told.
    Stage() {
        ShellServices s;
        const std::string folder = fromPath(dir.path());
        s.programFolder = [folder] { return folder; };
        s.appInfo = [](int slot) { return slot == 1 ? std::string("Vorlap") : std::string(); };
        s.information = [this](const std::string& t) { told.push_back(t); };
        installShellServices(s);
        // Each dialog request is recorded and then answered with answer; an empty answer counts as
        // a cancel.
        setFileDialogRunner([this](const FileDialogRequest& r, std::string& chosen) {
            requests.push_back(r);
            chosen = answer;
            return !answer.empty();
        });
    }
    // Restores the desktop dialog and empty shell services; both captured this, so they must be
    // removed before the Stage goes.
    ~Stage() {
        setFileDialogRunner({});
        installShellServices({});
    }
    test::TempDir dir;
    std::vector<std::string> told;
    std::vector<FileDialogRequest> requests;
    std::string answer; // UTF-8; empty: cancelled
};

} // namespace

TEST(FileDialog, FilterTextAndBack) {
    const std::vector<FileFilter> rows = {{"Arquivos texto (*.txt)", "*.txt"},
                                          {"Tabelas", "*.dbf;*.dbt"}};
    const std::string text = filterText(rows);
    // The length 50 is needed because a C string would end at the first embedded zero: 22+1, 5+1,
    // 7+1 and 11+1 bytes, plus the closing zero.
    EXPECT_EQ(text, std::string("Arquivos texto (*.txt)\0*.txt\0Tabelas\0*.dbf;*.dbt\0\0", 50));
    const std::vector<FileFilter> back = parseFilterText(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].label, "Tabelas");
    EXPECT_EQ(back[1].mask, "*.dbf;*.dbt");
    // A lone zero is an empty first label, and text with no zero has no complete field, so both
    // give no rows.
    EXPECT_TRUE(parseFilterText(std::string("\0", 1)).empty());
    EXPECT_TRUE(parseFilterText("unterminated").empty());
}

TEST(FileDialog, MasksMatchEitherCase) {
    EXPECT_EQ(dialogPattern("*.*"), "*");
    EXPECT_EQ(dialogPattern("*.txt"), "*.[tT][xX][tT]");
    EXPECT_EQ(dialogPattern("Temp-?1"), "[tT][eE][mM][pP]-?1");
}

TEST(FileDialog, StartsInTheRememberedFolderOrFile) {
    Stage stage;
    fs::create_directories(stage.dir / "Dados");
    ASSERT_TRUE(test::writeFileBytes(stage.dir / "Dados" / "COPIA.BD", "x"));
    const std::string base = fromPath(stage.dir.path());
    std::vector<FileFilter> filters = {{"Cópias (*.bd)"_w, "*.bd"}};
    stage.answer = (stage.dir / "Dados" / "COPIA.BD").string();

    // The remembered folder gets the first mask appended, so the request opens on that folder with
    // no proposed file.
    EXPECT_EQ(CSELARQ(0, "Título"_w, base + "/dados", filters, "bd", true, false),
              base + "/Dados/COPIA.BD");
    ASSERT_EQ(stage.requests.size(), 1u);
    const FileDialogRequest& r = stage.requests[0];
    EXPECT_EQ(r.folder, (stage.dir / "Dados").string()); // the folder with the first mask
    EXPECT_EQ(r.file, "");
    EXPECT_EQ(r.title, "Título");
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.defaultSuffix, "bd");
    // The label is kept as written and the patterns follow in their own parentheses, so (*.bd)
    // appears twice.
    EXPECT_EQ(r.nameFilters,
              (std::vector<std::string>{"Cópias (*.bd) (*.[bB][dD])", "Todos os tipos (*.*) (*)"}));

    // A remembered file splits into its folder and the proposed name. A file that does not exist
    // yet is proposed too, because its folder exists.
    CSELARQ(0, "T", base + "/dados/copia.bd", filters, "bd", false, false);
    EXPECT_EQ(stage.requests.back().folder, (stage.dir / "Dados").string());
    EXPECT_EQ(stage.requests.back().file, "copia.bd");
    EXPECT_FALSE(stage.requests.back().open);
    CSELARQ(0, "T", base + "/dados/nova.bd", filters, "bd", false, false); // a new file
    EXPECT_EQ(stage.requests.back().file, "nova.bd");
    EXPECT_TRUE(stage.told.empty());
    // One initial row plus one all-files row from each of the three calls.
    EXPECT_EQ(filters.size(), 4u); // the all-files row once per call
}

TEST(FileDialog, AStartThatIsGoneFallsBackToTheProgramFolder) {
    Stage stage;
    const std::string base = fromPath(stage.dir.path());
    std::vector<FileFilter> filters = {{"Aplicativos (*.exe)", "*.exe"}};
    const std::string gone = base + "/gone/x.exe";
    // The start has neither file nor folder, so the user is told once and the dialog opens on the
    // program folder. The empty answer returns "".
    EXPECT_EQ(CSELARQ(0, "T", gone, filters, "exe", true, false), ""); // cancelled
    ASSERT_EQ(stage.told.size(), 1u);
    EXPECT_EQ(stage.told[0], "O arquivo ou pasta "_w + gone +
                                 ", selecionado(a) anteriormente para esta operação, não está "
                                 "acessível.\rA janela de seleção de arquivo exibirá "
                                 "inicialmente o conteúdo a pasta onde reside o aplicativo "
                                 "Vorlap."_w);
    ASSERT_EQ(stage.requests.size(), 1u);
    EXPECT_EQ(stage.requests[0].folder, stage.dir.path().string());
    EXPECT_EQ(stage.requests[0].file, "");
    CSELARQ(0, "T", gone, filters, "exe", true, true); // quiet
    CSELARQ(0, "T", "", filters, "exe", true, false);  // nothing remembered
    // Quiet skips the message, and an empty remembered start goes to the program folder without
    // one, so told stays at one.
    EXPECT_EQ(stage.told.size(), 1u);
}

TEST(FileDialog, AChoiceTooLongForTheBufferIsRefused) {
    Stage stage;
    stage.answer = "/" + std::string(300, 'a');
    std::string buffer(261, '\0');
    // filterText of no rows is a single zero, giving no name filters; 301 bytes plus their zero do
    // not fit in 261.
    EXPECT_FALSE(W32_GETFILENAME(0, filterText({}), buffer, "T", "", true));
    stage.answer = "/tmp/ok.txt";
    EXPECT_TRUE(W32_GETFILENAME(0, filterText({}), buffer, "T", "", true));
    // The accepted path is followed by its zero.
    EXPECT_EQ(buffer.substr(0, 12), std::string("/tmp/ok.txt\0", 12));
}
