// The archive front-ends: the writer's progress dialog, which always ends closable, and the
// maintenance actions with their logs.
#include "support/archive/archive.h"
#include "support/archive/ui/cipui.h"
#include "support/files.h"
#include "testsupport/fakeshell.h"
#include "testsupport/testsupport.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

using namespace vorlap;
using vorlap::test::readFileBytes;
using vorlap::test::TempDir;
using vorlap::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

class CipFrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Each message is recorded, and the fixture's answer is returned to it, so confirmations
        // follow whatever answer holds.
        installMessageSink([this](const Mensagem& m) {
            messages.push_back(m);
            return answer;
        });
    }
    void TearDown() override { installMessageSink({}); }

    // Presses the progress dialog's "Ok" as soon as it is enabled; counts the polls.
    void pressOkWhenEnabled() {
        // Retries every 100 ms, up to 100 polls; after that, visible windows are hidden and
        // deleted so the modal dialog's loop can end and the test can fail on pressed.
        QTimer::singleShot(100, [this] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (QPushButton* b : top->findChildren<QPushButton*>())
                    if (b->text() == "Ok" && b->isVisible() && b->isEnabled()) {
                        pressed = true;
                        b->click();
                        return;
                    }
            if (++polls < 100)
                pressOkWhenEnabled();
            else // never closable: end the dialog so that the test can report it
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible()) top->hide(), top->deleteLater();
        });
    }

    // Lists the folder's files with the same listing call and argument the maintenance actions use
    // for their masks.
    static Value listOf(const fs::path& folder) { return AADIR(fromPath(folder / "*"), "d"); }

    TempDir dir;
    test::FakeShell shell{dir.path()};
    std::vector<std::string>& errors = shell.errors;
    std::vector<std::string>& warnings = shell.warnings;
    std::vector<std::string> log;
    std::vector<Mensagem> messages;
    // 1 accepts confirmations; tests set 0 to refuse.
    int answer = 1;
    bool pressed = false;
    int polls = 0;
    // Collects each log call separately, so log.back() is the last piece of text an action logged.
    CipLog logger = [this](const std::string& t) { log.push_back(t); };
    std::string logText() const {
        std::string all;
        for (const std::string& l : log)
            all += l;
        return all;
    }
};

TEST_F(CipFrontEnd, EmptyListWarnsWithoutDialog) {
    // An empty list must fail without opening a dialog, so no Ok press is arranged.
    EXPECT_FALSE(LVORCIP(fromPath(dir / "x.cip"), fromPath(dir.path()), Value(Array{}), true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].tipo, Mensagem::Tipo::Alerta);
    EXPECT_NE(messages[0].texto.find("não foram localizados"_w), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "x.cip"));
}

TEST_F(CipFrontEnd, WritesTheArchiveAndClosesItself) {
    TempDir src, out;
    writeFileBytes(src / "CONTROLE.DBF", std::string(20000, 'c'));
    writeFileBytes(src / "COMREX.DBT", "memo");
    EXPECT_TRUE(
        LVORCIP(fromPath(out / "backup.cip"), fromPath(src.path()), listOf(src.path()), true));
    EXPECT_TRUE(warnings.empty());
    TempDir back;
    // The archive is checked by extracting it again rather than by trusting the true result alone.
    EXPECT_EQ(CIP32_EXTRAI(fromPath(out / "backup.cip"), fromPath(back.path()), "*", false),
              kCipOk);
    EXPECT_EQ(readFileBytes(back / "COMREX.DBT"), "memo");
}

// Each failure of the worker, the first step's included, ends with the dialog closable.
TEST_F(CipFrontEnd, FailureLeavesTheDialogClosable) {
    TempDir src, out;
    writeFileBytes(src / "A.DBF", "a");
    const Value list = listOf(src.path());
    // The list still names the file, so the writer fails when it tries to add it.
    fs::remove(src / "A.DBF"); // listed, then gone: adding it fails

    pressOkWhenEnabled();
    EXPECT_FALSE(LVORCIP(fromPath(out / "x.cip"), fromPath(src.path()), list, false));
    EXPECT_TRUE(pressed);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(fs::exists(out / "x.cip"));

    // No temporary folder can be taken: the program folder is a file.
    writeFileBytes(dir / "file", "x");
    // Makes the program folder a regular file, so the temporary folder step fails before any file
    // is added.
    shell.useProgramFolder(dir / "file");
    writeFileBytes(src / "A.DBF", "a");
    pressed = false;
    polls = 0;
    pressOkWhenEnabled();
    EXPECT_FALSE(LVORCIP(fromPath(out / "x.cip"), fromPath(src.path()), list, false));
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(errors.empty());
}

struct SampleArchive {
    TempDir src;
    std::string path;
    // b.txt is written after a.txt, so damaging a byte near the archive's end hits b's data and
    // leaves a.txt extractable.
    explicit SampleArchive(const fs::path& at, bool damageB) : path(fromPath(at)) {
        writeFileBytes(src / "a.txt", "alpha");
        std::string b;
        for (int i = 0; i < 4000; ++i)
            b += static_cast<char>('a' + (i * 7919) % 26);
        writeFileBytes(src / "b.txt", b);
        CIP32_CRIACIP(path);
        CIP32_ADICIONA(path, fromPath(src / "a.txt"));
        CIP32_ADICIONA(path, fromPath(src / "b.txt"));
        if (damageB) {
            std::string bytes = readFileBytes(at);
            bytes[bytes.size() - 20] = static_cast<char>(bytes[bytes.size() - 20] ^ 0x55);
            writeFileBytes(at, bytes);
        }
    }
};

TEST_F(CipFrontEnd, TestingAMaskThatMatchesNothing) {
    struct Case {
        bool damaged;
        std::string mask, tail;
    };
    // Each case pairs the archive's state with a mask and the last log piece expected, covering
    // CIPTESTA's three endings after a mask and the return right after the full test when there is
    // no mask.
    for (const Case& c : {Case{false, "z.txt", " Não localizado"_w}, Case{true, "z.txt", " Erro"},
                          Case{false, "a.txt", " Ok"}, Case{true, "", " Está corrompido"_w}}) {
        SampleArchive archive(dir / "t.cip", c.damaged);
        log.clear();
        CIPTESTA(logger, archive.path, c.mask);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.tail) << c.mask;
    }
}

TEST_F(CipFrontEnd, ExtractingFromADamagedArchive) {
    SampleArchive archive(dir / "t.cip", true);
    TempDir out;
    // The damaged archive with a mask still extracts that entry after one confirmation.
    CIPEXTRAI(logger, archive.path, "a.txt", fromPath(out.path()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].tipo, Mensagem::Tipo::Confirmacao);
    EXPECT_EQ(readFileBytes(out / "a.txt"), "alpha");
    EXPECT_EQ(log.back(), " Ok");

    log.clear();
    messages.clear();
    // b's own test fails, so CIPEXTRAI asks nothing and writes nothing.
    CIPEXTRAI(logger, archive.path, "b.txt", fromPath(out.path()));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(log.back(), " Erro");
    EXPECT_FALSE(fs::exists(out / "b.txt"));
}

TEST_F(CipFrontEnd, AddingCreatesTheArchiveAndRefusalsNeedNoLog) {
    TempDir src;
    writeFileBytes(src / "a.txt", "alpha");
    writeFileBytes(src / "b.txt", "beta");
    const std::string archive = fromPath(dir / "n.cip");
    CIPADICIONA(logger, archive, fromPath(src / "*.txt"));
    const std::string text = logText();
    EXPECT_NE(text.find("2 arquivo(s) selecionado(s), 9 bytes"), std::string::npos);
    EXPECT_NE(text.find("' criado"), std::string::npos);
    EXPECT_NE(text.find("' ficou com "), std::string::npos);
    TempDir back;
    EXPECT_EQ(CIP32_EXTRAI(archive, fromPath(back.path()), "*", false), kCipOk);
    EXPECT_EQ(readFileBytes(back / "b.txt"), "beta");

    // Adding to it again asks first; "Não" cancels.
    answer = 0;
    log.clear();
    CIPADICIONA(logger, archive, fromPath(src / "a.txt"));
    EXPECT_EQ(log.back(), "Ação cancelada"_w);

    messages.clear();
    // The blank archive path is refused before targets are looked at; the second call's mask
    // matches no file.
    CIPSUBMETE(logger, 1, "  ", "x", "");
    CIPADICIONA(logger, archive, fromPath(src / "*.none"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].texto, "Informe o arquivo Cip a manipular.");
    EXPECT_NE(messages[1].texto.find("não seleciona nenhum arquivo"_w), std::string::npos);
}

// The dialog's "Submeter" hands its fields to the action: "Adicionar" without targets asks
// for them.
TEST_F(CipFrontEnd, MaintenanceDialogSubmitsItsFields) {
    JANELA* dialog = CIPUTIL();
    ASSERT_NE(dialog, nullptr);
    QPointer<QWidget> form = dialog->oC3.data();
    ASSERT_TRUE(form);
    bool submitted = false;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == "Submeter") submitted = true, b->click();
    EXPECT_TRUE(submitted);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].texto, "Informe arquivo(s) alvo");
    for (QPushButton* b : form->findChildren<QPushButton*>())
        EXPECT_TRUE(b->isEnabled());
    dialog->Fim();
    delete form.data();
}

} // namespace
