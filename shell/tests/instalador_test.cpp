// The installer on a temporary home: a package folder made of the built resource archive and
// companion library, a small unstamped program file, a font and another program; the dialog is
// driven by its object names and the messages are recorded.
#include "platform/table/workarea.h"
#include "shell/carimbo.h"
#include "shell/inicio.h"
#include "shell/instalador.h"
#include "shell/servicos.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "testsupport/faults.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorlap {
namespace {

namespace fs = std::filesystem;

// Runs the action on the modal dialog of the title once it shows.
void quando(const std::string& caption, std::function<void(QWidget*)> action) {
    // Polls every 30 ms for the active modal widget, so it must be armed before the call that
    // opens and blocks in the dialog. The timer is parented to qApp so it outlives the caller.
    // After 3000 polls, about 90 seconds, it records a failure and closes whatever modal widget is
    // up, so the test does not hang.
    auto* timer = new QTimer(qApp);
    timer->setInterval(30);
    // Kept in a shared_ptr so the lambda, captured by value and not mutable, can still count.
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, caption, action, polls] {
        QWidget* w = QApplication::activeModalWidget();
        if (++*polls == 3000) {
            ADD_FAILURE() << "no dialog " << caption;
            timer->stop();
            if (w) w->close();
            return;
        }
        // No modal widget, or one with another title, waits for the next tick.
        if (!w || w->windowTitle() != toQString(caption)) return;
        timer->stop();
        // deleteLater rather than delete, because this runs inside the timer's own timeout signal.
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

// Matches the visible caption as UTF-8, so accented captions must be passed in that encoding; the
// first visible match is clicked, and no match is a test failure.
void clica(QWidget* dlg, const char* caption) {
    for (auto* b : dlg->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(caption) && b->isVisible()) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption;
}

// The field is found by object name; its text is selected and removed with a real Delete key press
// before the new text is inserted, so the field's own edit handling sees the change.
void digita(QWidget* dlg, const char* name, const std::string& text) {
    auto* e = dlg->findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    e->insert(toQString(text));
}

void marca(QWidget* dlg, const char* name, bool on) {
    auto* c = dlg->findChild<QCheckBox*>(name);
    ASSERT_NE(c, nullptr) << name;
    // Clicks only when the state differs, so the box's toggle handlers run as they would for a
    // user.
    if (c->isChecked() != on) c->click();
}

bool validaEntrada(const fs::path& entry) {
    // A missing validator counts as a failure of its own instead of letting the shortcut checks
    // pass.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "desktop-file-validate is missing (package desktop-file-utils)";
        return false;
    }
    return std::system(("desktop-file-validate '" + entry.string() + "' >/dev/null").c_str()) == 0;
}

class InstaladorTest : public ::testing::Test {
protected:
    // The HOME and XDG overrides are members, built before SetUp runs, so the user-dirs file
    // written here makes Mesa the desktop folder under that home.
    void SetUp() override {
        installShellFunctions();
        NVERSAOSIS(26);
        NTIPOAPP(1);
        INFOAPP(aInfoEdicao(1));
        fs::create_directories(pacote_);
        fs::create_directories(casa_ / ".config");
        fs::create_directories(casa_ / "Mesa");
        test::writeFileBytes(casa_ / ".config" / "user-dirs.dirs",
                             "XDG_DESKTOP_DIR=\"$HOME/Mesa\"\n");
        fs::copy_file(VORLAP_RECURSOS_CIP, pacote_ / "Recursos.cip");
        fs::copy_file(VORLAP_TENPAK_LIB, pacote_ / "libTenpak.so");
        // The program file holds the unstamped marker between filler bytes; the first test expects
        // a copy of the same size where the marker is gone and a stamp is present.
        programa_ = "ELF..." + marcadorSemCarimbo() + "...fim";
        test::writeFileBytes(pacote_ / "VorInst", programa_);
        // Fonte.TTF and Outro.exe are expected in the target, VorInst only under its installed
        // name, and leiame.txt not at all.
        test::writeFileBytes(pacote_ / "Fonte.TTF", "fonte");
        test::writeFileBytes(pacote_ / "Outro.exe", "outro");
        test::writeFileBytes(pacote_ / "leiame.txt", "fica");
        // INICIO runs on the package folder with its second argument true; the recording sink goes
        // in only afterwards, so mensagens_ holds only what the installer says.
        ASSERT_TRUE(INICIO(fromPath(pacote_), true));
        sinkAntes_ = installMessageSink([this](const Mensagem& m) {
            mensagens_.push_back(m);
            // resposta_ is read at each message, so a test can change the answer to confirmations
            // between installs.
            return resposta_;
        });
    }
    void TearDown() override {
        installMessageSink(std::move(sinkAntes_));
        FIMINICIO();
        table::closeAllAreas();
    }
    // Installs into the base with the boxes as given; the action records the target.
    void instala(const fs::path& base, bool menu = true, bool desktop = true) {
        // Armed before INSTALA, which blocks in the dialog. Setting VORLAP_CAPTURA saves a picture
        // of the dialog to that file. antesDoOk_ runs just before Ok, so fault counters armed
        // there count only the installer's own file operations.
        quando("Instalação do "_w + UINFOAPP(1), [&](QWidget* dlg) {
            if (const char* capture = std::getenv("VORLAP_CAPTURA"))
                dlg->grab().save(QString::fromUtf8(capture));
            digita(dlg, "pastaBase", fromPath(base));
            marca(dlg, "atalhoMenu", menu);
            marca(dlg, "atalhoArea", desktop);
            if (antesDoOk_) antesDoOk_();
            clica(dlg, "Ok");
        });
        // The callback records the target; tests that expect no finished install check that acao_
        // stays empty.
        INSTALA("VorInst", "Recursos", [this](const std::string& target) { acao_ = target; });
    }
    bool houve(const std::string& text) const {
        for (const Mensagem& m : mensagens_)
            if (m.texto.find(text) != std::string::npos) return true;
        return false;
    }
    // Empty when nothing was recorded, so comparisons fail cleanly rather than reading past the
    // end.
    std::string ultima() const { return mensagens_.empty() ? "" : mensagens_.back().texto; }
    // HOME joined with the edition's second info field; for the customer edition the tests expect
    // VorWBR22.
    fs::path alvo() const { return casa_ / UINFOAPP(2); }

    test::TempDir dir_;
    fs::path pacote_ = dir_ / "pacote";
    fs::path casa_ = dir_ / "casa";
    test::Environment home_{"HOME", (dir_ / "casa").string()};
    test::Environment dados_{"XDG_DATA_HOME", (dir_ / "casa" / ".local" / "share").string()};
    test::Environment config_{"XDG_CONFIG_HOME", (dir_ / "casa" / ".config").string()};
    std::string programa_;
    std::vector<Mensagem> mensagens_;
    int resposta_ = 1;
    std::string acao_;
    std::function<void()> antesDoOk_;
    MessageSink sinkAntes_;
};

TEST_F(InstaladorTest, FreshInstallationWithBothEntries) {
    instala(casa_);
    const fs::path target = alvo();
    EXPECT_EQ(acao_, fromPath(target));
    const std::string installed = test::readFileBytes(target / "Vorlap");
    EXPECT_EQ(installed.size(), programa_.size());
    // The copy keeps the original length, and the edition name fills ten characters inside the
    // brackets: "Normal" plus four spaces, "Quenmora" plus two.
    EXPECT_NE(installed.find("Aplicativo=[Normal    ]"), std::string::npos);
    EXPECT_EQ(installed.find(marcadorSemCarimbo()), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat((target / "Vorlap").c_str(), &st), 0);
    // 0755: read, write and execute for the owner, read and execute for everyone else.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // The package stays as it was.
    EXPECT_EQ(test::readFileBytes(pacote_ / "VorInst"), programa_);
    EXPECT_EQ(test::readFileBytes(target / "libTenpak.so"),
              test::readFileBytes(pacote_ / "libTenpak.so"));
    EXPECT_EQ(test::readFileBytes(target / "Recursos.cip"),
              test::readFileBytes(pacote_ / "Recursos.cip"));
    EXPECT_EQ(test::readFileBytes(target / "Fonte.TTF"), "fonte");
    EXPECT_EQ(test::readFileBytes(target / "Outro.exe"), "outro");
    EXPECT_FALSE(fs::exists(target / "VorInst"));
    EXPECT_FALSE(fs::exists(target / "leiame.txt"));
    // No leftover probe file in the home and no .instalando passing copy in the target.
    EXPECT_FALSE(fs::exists(casa_ / "TLDINST.XXX"));
    for (const auto& e : fs::directory_iterator(target))
        EXPECT_EQ(e.path().filename().string().find(".instalando"), std::string::npos);

    // The menu folder of this fresh account was made; both entries start the program there.
    const fs::path menu = casa_ / ".local" / "share" / "applications" / "Vorlane KEV 2023.desktop";
    const fs::path desktop = casa_ / "Mesa" / "Vorlane KEV 2023.desktop";
    ASSERT_TRUE(fs::exists(menu));
    ASSERT_TRUE(fs::exists(desktop));
    EXPECT_TRUE(validaEntrada(menu));
    EXPECT_TRUE(validaEntrada(desktop));
    const std::string entry = test::readFileBytes(menu);
    // Exec quotes the program path and Path sets the working folder, so the program starts in its
    // own folder.
    EXPECT_NE(entry.find("Exec=\"" + (target / "Vorlap").string() + "\""), std::string::npos);
    EXPECT_NE(entry.find("Path=" + target.string()), std::string::npos);
    EXPECT_EQ(ultima(), "A instalação do Vorlane KEV 2023 foi concluída com sucesso."_w);
}

TEST_F(InstaladorTest, OverAPreviousInstallationKeepsEvaluationsSettingsAndLogs) {
    const fs::path target = alvo();
    // Dados-001, with a nested folder and a 3000-byte file of 0x7f bytes, stands for evaluations
    // and must survive byte for byte, CR LF included.
    fs::create_directories(target / "Dados-001" / "sub");
    fs::create_directories(target / "Recursos");
    const std::string marker(3000, '\x7f');
    test::writeFileBytes(target / "Dados-001" / "COMREX.DBF", marker);
    test::writeFileBytes(target / "Dados-001" / "sub" / "x.txt", "x\r\n");
    test::writeFileBytes(target / "Config.dbf", "config");
    test::writeFileBytes(target / "LogDeErros.txt", "log");
    test::writeFileBytes(target / "Atualizacoes.def", "def");
    test::writeFileBytes(target / "Vorlap", "velho");
    test::writeFileBytes(target / "libTenpak.so", "velha");
    test::writeFileBytes(target / "Recursos.cip", "velho");
    test::writeFileBytes(target / "Fonte.TTF", "velha");
    // The extracted Recursos folder of the older install must be gone afterwards, while
    // Config.dbf, LogDeErros.txt and Atualizacoes.def are kept.
    test::writeFileBytes(target / "Recursos" / "Logo.bmp", "extraido");
    instala(casa_, false, false);
    EXPECT_TRUE(houve("O Vorlane KEV 2023 já havia sido instalado na pasta "_w + fromPath(target) +
                      " e será substituído, sem perda de avaliações já iniciadas."_w));
    EXPECT_EQ(test::readFileBytes(target / "Dados-001" / "COMREX.DBF"), marker);
    EXPECT_EQ(test::readFileBytes(target / "Dados-001" / "sub" / "x.txt"), "x\r\n");
    EXPECT_EQ(test::readFileBytes(target / "Config.dbf"), "config");
    EXPECT_EQ(test::readFileBytes(target / "LogDeErros.txt"), "log");
    EXPECT_EQ(test::readFileBytes(target / "Atualizacoes.def"), "def");
    EXPECT_NE(test::readFileBytes(target / "Vorlap").find("Aplicativo=[Normal    ]"),
              std::string::npos);
    EXPECT_EQ(test::readFileBytes(target / "libTenpak.so"),
              test::readFileBytes(pacote_ / "libTenpak.so"));
    EXPECT_EQ(test::readFileBytes(target / "Recursos.cip"),
              test::readFileBytes(pacote_ / "Recursos.cip"));
    EXPECT_EQ(test::readFileBytes(target / "Fonte.TTF"), "fonte");
    EXPECT_FALSE(fs::exists(target / "Recursos"));
    // Neither box: the closing message points at the program.
    EXPECT_EQ(ultima(), "A instalação do Vorlane KEV 2023 foi concluída com sucesso."_w + "\r" +
                            "Execute o aplicativo Vorlap da pasta " + fromPath(target) +
                            " para acionar o Vorlane KEV 2023.");
    EXPECT_FALSE(fs::exists(casa_ / "Mesa" / "Vorlane KEV 2023.desktop"));
}

TEST_F(InstaladorTest, EmptyTargetSilentlyForeignTargetAsks) {
    const fs::path target = alvo();
    fs::create_directories(target);
    // An existing but empty target is taken without any confirmation.
    instala(casa_, false, false);
    for (const Mensagem& m : mensagens_)
        EXPECT_NE(m.tipo, Mensagem::Tipo::Confirmacao) << m.texto;
    EXPECT_TRUE(fs::exists(target / "Vorlap"));

    // Another folder of that name with other content: "Não" cancels and nothing is copied.
    fs::remove_all(target);
    fs::create_directories(target);
    test::writeFileBytes(target / "outro.txt", "meu");
    mensagens_.clear();
    acao_.clear();
    // Answer 0 is "Não" to the single confirmation about the foreign folder.
    resposta_ = 0;
    instala(casa_, false, false);
    std::vector<std::string> perguntas;
    for (const Mensagem& m : mensagens_)
        if (m.tipo == Mensagem::Tipo::Confirmacao) perguntas.push_back(m.texto);
    ASSERT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(perguntas.front(),
              "A pasta "_w + fromPath(target) + " já existe e contém arquivos ou pastas. "_w +
                  "A instalação pode prosseguir normalmente, mas algum conteúdo existente nessa "
                  "pasta pode ser perdido."_w +
                  "\r\r" + "Deseja que a instalação continue?"_w);
    EXPECT_EQ(ultima(), "A instalação do Vorlane KEV 2023 foi cancelada."_w + "\r" +
                            "Volte a executar este instalador quando desejar.");
    EXPECT_FALSE(fs::exists(target / "Vorlap"));
    EXPECT_EQ(test::readFileBytes(target / "outro.txt"), "meu");
    EXPECT_TRUE(acao_.empty());

    // "Sim" goes on and keeps the other file.
    mensagens_.clear();
    resposta_ = 1;
    instala(casa_, false, false);
    EXPECT_TRUE(fs::exists(target / "Vorlap"));
    EXPECT_EQ(test::readFileBytes(target / "outro.txt"), "meu");
}

TEST_F(InstaladorTest, AFolderThatRefusesFilesKeepsTheDialogOpen) {
    // A folder that does not exist is refused like an unwritable one: the error is shown, the
    // dialog stays up for another choice, and the folder is not made.
    const fs::path none = dir_ / "nenhuma";
    quando("Instalação do "_w + UINFOAPP(1), [&](QWidget* dlg) {
        digita(dlg, "pastaBase", fromPath(none));
        clica(dlg, "Ok");
        // Checked inside the same handler, just after the click, so the message must already be
        // recorded when click returns.
        EXPECT_TRUE(houve("A pasta "_w + fromPath(none) + " não aceita gravação de arquivos."_w));
        EXPECT_TRUE(dlg->isVisible());
        clica(dlg, "Cancelar");
    });
    // An empty action, since a cancelled install never calls it.
    INSTALA("VorInst", "Recursos", {});
    EXPECT_EQ(ultima(), "A instalação do Vorlane KEV 2023 foi cancelada."_w + "\r" +
                            "Volte a executar este instalador quando desejar.");
    EXPECT_FALSE(fs::exists(none));
}

TEST_F(InstaladorTest, AFailedWriteOfTheProgramLeavesTheOldOneAndReportsIt) {
    const fs::path target = alvo();
    fs::create_directories(target);
    test::writeFileBytes(target / "Vorlap", "velho");
    std::unique_ptr<test::FileFaults> faults;
    // After Ok: the probe is created (1) and removed (2), the passing copy of the program
    // created (3) and written (4).
    antesDoOk_ = [&faults] { faults = std::make_unique<test::FileFaults>(4); };
    instala(casa_, true, true);
    ASSERT_TRUE(faults && faults->fired());
    faults.reset();
    // The old program is untouched and the passing copy is removed, so a failed write leaves
    // neither a half-written program nor a stray temp file.
    EXPECT_EQ(test::readFileBytes(target / "Vorlap"), "velho");
    EXPECT_FALSE(fs::exists(target / ".Vorlap.instalando"));
    EXPECT_TRUE(houve("Não foi possível gravar o arquivo "_w + fromPath(target / "Vorlap") + "."));
    EXPECT_FALSE(houve("concluída com sucesso"_w));
    EXPECT_TRUE(acao_.empty());
    // The failure stops the install before the shortcuts and the success callback.
    EXPECT_FALSE(fs::exists(casa_ / "Mesa" / "Vorlane KEV 2023.desktop"));
}

TEST_F(InstaladorTest, TheCustomerEditionIsStampedUnderItsOwnNames) {
    // Edition 2 changes the target folder, the program's file name, its stamp and the menu entry's
    // name.
    NTIPOAPP(2);
    INFOAPP(aInfoEdicao(2));
    instala(casa_);
    const fs::path target = casa_ / "VorWBR22";
    const std::string installed = test::readFileBytes(target / "Vorlane Quenmora 2023");
    EXPECT_NE(installed.find("Aplicativo=[Quenmora  ]"), std::string::npos);
    const fs::path menu = casa_ / ".local" / "share" / "applications" / "Vorlane Quenmora.desktop";
    ASSERT_TRUE(fs::exists(menu));
    EXPECT_TRUE(validaEntrada(menu));
    EXPECT_NE(test::readFileBytes(menu).find("Exec=\"" +
                                             (target / "Vorlane Quenmora 2023").string() + "\""),
              std::string::npos);
}

TEST_F(InstaladorTest, AMissingInstallerFileInstallsNothing) {
    // With the installer file gone INSTALA stops before the dialog, so no handler is armed and no
    // target folder is made.
    fs::remove(pacote_ / "VorInst");
    INSTALA("VorInst", "Recursos", {});
    EXPECT_EQ(ultima(), "O executável VorInst não foi localizado no pacote."_w);
    EXPECT_FALSE(fs::exists(alvo()));
}

} // namespace
} // namespace vorlap
