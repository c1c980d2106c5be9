// The text-file writer (cancelled, refused creation, a generator that fails) and the font
// chooser (cancelled and confirmed).

#include "support/nativefiles.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/ui/filedialog.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/geratexto.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabconfig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

namespace vorlap::test {
namespace {

// Settings tables that keep configuration in memory and have no window-position table, so the path
// the writer remembers lands in cfg.valores, where the tests read it back.
struct Tabelas : SettingsTables {
    TabelaConfigMemoria cfg;
    TabelaConfig* posJan() override { return nullptr; }
    TabelaConfig* config() override { return &cfg; }
};

// Fixture that captures every message instead of showing it and replaces the file dialog with a
// runner that records each request and answers with answer; the destructor removes the runner,
// restores the earlier sink and clears the tables, the reverse of the constructor's order.
struct TextFile : GuiTest {
    TempDir dir;
    std::shared_ptr<Tabelas> tables = std::make_shared<Tabelas>();
    std::vector<Mensagem> messages;
    MessageSink previous;
    std::vector<FileDialogRequest> asked;
    // An empty answer makes the runner return false, which the writer takes as a cancelled dialog.
    std::string answer; // "" cancels

    TextFile() {
        installSettingsTables(tables);
        // The sink answers 1 to every message, so no message window ever waits for a click.
        previous = installMessageSink([this](const Mensagem& m) {
            messages.push_back(m);
            return 1;
        });
        setFileDialogRunner([this](const FileDialogRequest& r, std::string& chosen) {
            asked.push_back(r);
            chosen = answer;
            return !answer.empty();
        });
    }
    ~TextFile() override {
        setFileDialogRunner({});
        installMessageSink(std::move(previous));
        installSettingsTables(nullptr);
    }
};

// With answer empty the dialog is cancelled: the generator never runs and no path is stored, yet
// the notice passed as third argument is still shown, as the only message.
TEST_F(TextFile, CancelledAnswersFalseAndStoresNothing) {
    bool called = false;
    EXPECT_FALSE(LGERATEXTO(
        "ArqTexto", [&](FileHandle) { return called = true; }, "Aviso", "Exportar", "Gerando"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Exportar");
    ASSERT_FALSE(asked[0].nameFilters.empty());
    // rfind from position 0 only matches at the start, so this checks that the first filter begins
    // with that text.
    EXPECT_EQ(asked[0].nameFilters[0].rfind("Arquivos texto (", 0), 0u);
    EXPECT_FALSE(asked[0].open);
    EXPECT_FALSE(called);
    EXPECT_TRUE(tables->cfg.valores.empty());
    ASSERT_EQ(messages.size(), 1u); // the notice
    EXPECT_EQ(messages[0].texto, "Aviso");
}

TEST_F(TextFile, AFileThatCannotBeCreatedIsReported) {
    // The folder falta is never made, so creating the file fails after the dialog answers.
    const std::string path = fromPath(dir.path() / "falta" / "saida.txt");
    answer = path;
    bool called = false;
    EXPECT_FALSE(LGERATEXTO(
        "ArqTexto", [&](FileHandle) { return called = true; }, {}, "T", "G"));
    EXPECT_FALSE(called);
    // The chosen path is stored under the key before creation fails, so the next dialog starts
    // from it.
    EXPECT_EQ(tables->cfg.valores.at("ArqTexto"), Value(path));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].tipo, Mensagem::Tipo::Alerta);
    EXPECT_EQ(messages[0].texto, cMsgArquivoNaoCriado(path));
    EXPECT_EQ(cMsgArquivoNaoCriado("x"),
              "Não foi possível criar o arquivo x.\r\rCertifique-se de que há espaço livre "
              "suficiente no disco destino e de que o mesmo não está danificado ou protegido "
              "contra gravação."_w);
}

TEST_F(TextFile, AGeneratorThatFailsLeavesNoFile) {
    const std::string path = fromPath(dir.path() / "saida.txt");
    answer = path;
    // The generator writes 4 bytes and then reports failure; the half-written file must be
    // removed.
    EXPECT_FALSE(LGERATEXTO(
        "ArqTexto",
        [](FileHandle f) {
            EXPECT_EQ(fileWrite(f, "meio", 4), 4);
            return false;
        },
        {}, "T", "G"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "saida.txt"));
    // The next choice starts from the path remembered.
    answer.clear();
    // No generator and answer cleared: the dialog cancels at once, and only the file it suggested
    // is checked.
    LGERATEXTO("ArqTexto", {}, {}, "T", "G");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[1].file.find("saida"), std::string::npos);
}

// The finished file goes to the desktop's opener, which is watched without holding the program
// up: when it fails (no program for text files), or when there is none, the examiner is told
// where the file was written.
TEST_F(TextFile, AFinishedFileThatNothingOpensIsNamedToTheExaminer) {
    const std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    // Only the opener of the case is found: no program of the machine starts.
    Environment programas("PATH", bin.string());
    // The data folders point at a folder that does not exist, so no desktop association for text
    // files is found.
    Environment dadosUsuario("XDG_DATA_HOME", (dir.path() / "nada").string());
    Environment dadosSistema("XDG_DATA_DIRS", (dir.path() / "nada").string());
    const struct {
        const char* caso;
        const char* opener; // none: no opener at all
        bool depois;        // told once the opener ended, not at once
    } casos[] = {
        {"an opener that fails",
         "#!/bin/sh\necho 'xdg-open: x-terminal-emulator: not found' >&2\nexit 3\n", true},
        {"no opener", nullptr, false},
    };
    const std::string path = fromPath(dir.path()) + "/relatório.txt"_w;
    answer = toUtf8(path); // the dialog's answer, as the desktop's dialogs give it
    // The messages, without the wait window's.
    auto avisos = [this] {
        std::vector<Mensagem> out;
        for (const Mensagem& m : messages)
            if (m.tipo != Mensagem::Tipo::Aguarde) out.push_back(m);
        return out;
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Removed on every round so that the case without an opener does not find the script from
        // the case before.
        std::filesystem::remove(bin / "xdg-open");
        if (c.opener) {
            ASSERT_TRUE(writeFileBytes(bin / "xdg-open", c.opener));
            // The execute bit lets the shell run the script as the opener.
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_exec,
                                         std::filesystem::perm_options::add);
        }
        messages.clear();
        EXPECT_TRUE(LGERATEXTO(
            "ArqTexto", [](FileHandle f) { return fileWrite(f, "linha\r\n", 7) == 7; }, {}, "T",
            "G"));
        EXPECT_EQ(readFileBytes(toPath(path)), "linha\r\n");
        // For the failing opener the alert must not exist yet when LGERATEXTO returns (depois true
        // means empty); without an opener it is already there.
        EXPECT_EQ(avisos().empty(), c.depois);
        // qWaitFor keeps processing events for up to 20 seconds, which lets the watched opener end
        // and its alert arrive.
        EXPECT_TRUE(QTest::qWaitFor([&avisos] { return !avisos().empty(); }, 20000));
        const std::vector<Mensagem> vistos = avisos();
        // One alert exactly: the opener's failure must not be reported twice.
        ASSERT_EQ(vistos.size(), 1u);
        EXPECT_EQ(vistos[0].tipo, Mensagem::Tipo::Alerta);
        EXPECT_EQ(vistos[0].texto, "O arquivo texto foi gravado em:\r\r"_w + path +
                                       "\r\rPorém nenhum programa deste computador conseguiu "
                                       "abri-lo. Abra o arquivo com um editor de textos."_w);
    }
}

using FontChooser = GuiTest;

// Acts on the font chooser once it is shown, then presses the button.
void agenda(const std::function<void(QWidget*)>& act, const char* button) {
    // The 50 ms delay lets LSELFONTE open its window before the action runs; act and button are
    // captured by value because agenda returns before the timer fires.
    QTimer::singleShot(50, [act, button] {
        QWidget* d = QApplication::activeModalWidget();
        // When no modal widget is active, the chooser is looked up among visible top-level windows
        // by its title.
        if (!d) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == toQString("Seleção de fonte"_w)) d = w;
        }
        ASSERT_NE(d, nullptr);
        act(d);
        // Every button whose text matches is clicked.
        for (auto* b : d->findChildren<QAbstractButton*>())
            if (b->text() == button) b->click();
    });
}

TEST_F(FontChooser, CancelledLeavesTheValuesUntouched) {
    std::string face = "Arial";
    int size = 12;
    bool bold = false, italic = true;
    agenda(
        [](QWidget* d) {
            auto boxes = d->findChildren<QComboBox*>();
            ASSERT_EQ(boxes.size(), 2);
            // Picks the eleventh size and toggles the first check box; Cancelar must throw both
            // changes away.
            boxes[1]->setCurrentIndex(10);
            d->findChildren<QCheckBox*>()[0]->click();
        },
        "Cancelar");
    EXPECT_FALSE(LSELFONTE(nullptr, face, size, bold, italic));
    EXPECT_EQ(face, "Arial");
    EXPECT_EQ(size, 12);
    EXPECT_FALSE(bold);
    EXPECT_TRUE(italic);
}

TEST_F(FontChooser, OkHandsTheChoiceBack) {
    std::string face = "Arial";
    int size = 12;
    bool bold = false, italic = false;
    std::vector<QString> sizes;
    agenda(
        [&sizes](QWidget* d) {
            auto boxes = d->findChildren<QComboBox*>();
            ASSERT_EQ(boxes.size(), 2);
            for (int i = 0; i < boxes[1]->count(); ++i)
                sizes.push_back(boxes[1]->itemText(i));
            // The sizes list runs from 10 to 20 in 11 entries, so index 10 is the last one, 20,
            // which is the size handed back.
            boxes[1]->setCurrentIndex(10);
            // The first check box turns bold on from false; italic, never touched, stays false.
            d->findChildren<QCheckBox*>()[0]->click();
        },
        "Ok");
    EXPECT_TRUE(LSELFONTE(nullptr, face, size, bold, italic));
    EXPECT_EQ(size, 20);
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
    ASSERT_EQ(sizes.size(), 11u);
    EXPECT_EQ(sizes.front(), "10");
    EXPECT_EQ(sizes.back(), "20");
}

} // namespace
} // namespace vorlap::test
