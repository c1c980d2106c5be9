// The work settings and About: margins accepted and refused, what a valid "Ok" stores and
// rebuilds, forgetting window positions, the font description, and the About dialog's single
// instance and texts.
#include "data/base/configdbf.h"
#include "data/tabelas/basevorlane.h"
#include "shell/ambiente.h"
#include "shell/atualizacoes.h"
#include "shell/janelaprincipal.h"
#include "shell/servicos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace vorlap {
namespace {

// Runs the action once the modal dialog of that caption is active (the dialog runs its own
// event loop).
void quando(const std::string& caption, std::function<void(QWidget*)> action) {
    // The timer is parented to qApp and polls every 20 ms. After 3000 polls, about 60 seconds, it
    // records a failure and closes whatever modal widget is active, so that the blocked call can
    // return. quando must be called before the call that opens the dialog, because that call does
    // not return until the dialog closes.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    // Kept in shared storage because the lambda's copied captures are const.
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, caption, action, polls] {
        QWidget* w = QApplication::activeModalWidget();
        if (++*polls == 3000) {
            ADD_FAILURE() << "no dialog " << caption;
            timer->stop();
            timer->deleteLater();
            if (w) w->close();
            return;
        }
        // A modal widget with another title, such as a message box, is left alone and polling goes
        // on.
        if (!w || w->windowTitle() != toQString(caption)) return;
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

QPushButton* botao(QWidget* dlg, const std::string& caption) {
    for (auto* b : dlg->findChildren<QPushButton*>())
        if (b->text() == toQString(caption)) return b;
    return nullptr;
}

// The ASSERT returns only from this helper, not from the calling test.
void clica(QWidget* dlg, const std::string& caption) {
    QPushButton* b = botao(dlg, caption);
    ASSERT_NE(b, nullptr) << caption;
    b->click();
}

// The old content is selected and deleted before typing. Typing through key clicks passes the
// field's own input checks, which the "a9" check depends on.
void digita(QWidget* dlg, const char* name, const char* text) {
    auto* e = dlg->findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

const std::string kTitulo = "Configurações do Ambiente de Trabalho"_w;

class AmbienteTest : public ::testing::Test {
protected:
    // Shell services are installed before anything reads them. The message sink records each
    // message and answers 1, so no message box waits for a click. The temporary folder is both the
    // program folder and the configuration folder.
    void SetUp() override {
        installShellFunctions();
        NVERSAOSIS(26);
        NTIPOAPP(1);
        INFOAPP(aInfoEdicao(1));
        defineDirExe(fromPath(dir_.path()));
        sinkAntes_ = installMessageSink([this](const Mensagem& m) {
            mensagens_.push_back(m);
            return 1;
        });
        Value font = Array{"Arial", 9.0, false, false};
        INICCONFIG(config_, fromPath(dir_.path()), font);
        OCONFIG = &config_;
        rebuildAntes_ = reconstrucaoAmbiente();
        // The first hook counts menu rebuilds and the second counts bar rebuilds.
        reconstrucaoAmbiente() = {[this] { ++menus_; }, [this] { ++barras_; }};
    }
    // Any About dialog left open is closed, and the globals are put back, so the next test starts
    // from the same state.
    void TearDown() override {
        if (CAIXADIALOGOVORLANE* d = dialogoSobre()) d->lFim();
        reconstrucaoAmbiente() = rebuildAntes_;
        OCONFIG = nullptr;
        config_.Fim();
        CDIRDADOS.clear();
        OBASESIS = nullptr;
        installMessageSink(std::move(sinkAntes_));
        defineDirExe({});
    }
    std::vector<std::string> textos() const {
        std::vector<std::string> out;
        for (const Mensagem& m : mensagens_)
            out.push_back(m.texto);
        return out;
    }

    test::TempDir dir_;
    CONFIGDBF config_;
    MessageSink sinkAntes_;
    std::vector<Mensagem> mensagens_;
    ReconstrucaoAmbiente rebuildAntes_;
    int menus_ = 0, barras_ = 0;
};

const std::string kLargura =
    "As margens esquerda e direita precisam deixar pelo menos 40% da largura "
    "útil disponível para impressos."_w;
const std::string kAltura =
    "As margens superior e inferior precisam deixar pelo menos 40% da altura "
    "útil disponível para impressos."_w;

// 30 + 30 on one axis is accepted and 31 + 30 is refused, with the focus sent to the first field
// of that axis.
TEST_F(AmbienteTest, MarginsAndRebuildsAsATable) {
    struct Case {
        const char* margins[4];
        const char* toggle;  // a check box clicked, or null
        std::string refusal; // the message of a refused "Ok", or empty
        const char* focus;   // the field that takes the focus when refused
        int menus, barras;
    };
    const Case cases[] = {
        {{"30", "30", "0", "0"}, nullptr, "", nullptr, 0, 0},
        {{"31", "30", "0", "0"}, nullptr, kLargura, "MargemEsquerda", 0, 0},
        {{"0", "0", "30", "30"}, nullptr, "", nullptr, 0, 0},
        {{"0", "0", "30", "31"}, nullptr, kAltura, "MargemSuperior", 0, 0},
        {{"7", "0", "0", "0"}, "TitulosBarras", "", nullptr, 0, 1},
        {{"7", "0", "0", "0"}, "MenuOffLine", "", nullptr, 1, 0},
        {{"7", "0", "0", "0"}, "UsaTabForm", "", nullptr, 0, 0},
    };
    static const char* const kFields[4] = {"MargemEsquerda", "MargemDireita", "MargemSuperior",
                                           "MargemInferior"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.margins[0]) + "/" + c.margins[1] + "/" + c.margins[2] + "/" +
                     c.margins[3] + " " + (c.toggle ? c.toggle : "-"));
        // Counters and messages are reset because every case shares the same fixture.
        menus_ = barras_ = 0;
        mensagens_.clear();
        const Value optionBefore = c.toggle ? config_.uValor(c.toggle) : Value();
        const Value marginsBefore = config_.uValor("MargensImpressos");
        quando(kTitulo, [&](QWidget* dlg) {
            for (int i = 0; i < 4; ++i)
                digita(dlg, kFields[i], c.margins[i]);
            if (c.toggle) dlg->findChild<QCheckBox*>(c.toggle)->click();
            clica(dlg, "Ok");
            // An accepted "Ok" closes the dialog itself.
            if (c.refusal.empty()) return;
            EXPECT_EQ(textos(), std::vector<std::string>{c.refusal});
            ASSERT_TRUE(dlg->isVisible());
            ASSERT_NE(dlg->focusWidget(), nullptr);
            EXPECT_EQ(dlg->focusWidget()->objectName().toStdString(), c.focus);
            // A refused "Ok" leaves the dialog open, so "Cancelar" closes it.
            clica(dlg, "Cancelar");
        });
        AMBIENTETRAB();
        EXPECT_EQ(menus_, c.menus);
        EXPECT_EQ(barras_, c.barras);
        const Value margins = config_.uValor("MargensImpressos");
        if (!c.refusal.empty()) {
            // A refusal leaves the stored margins unchanged.
            EXPECT_EQ(margins.text(), marginsBefore.text());
            continue;
        }
        EXPECT_TRUE(mensagens_.empty());
        ASSERT_TRUE(margins.isArray());
        ASSERT_EQ(margins.array().size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(margins.array()[static_cast<std::size_t>(i)].isNumber());
            EXPECT_EQ(margins.array()[static_cast<std::size_t>(i)].number(),
                      std::atoi(c.margins[i]));
        }
        if (c.toggle) {
            EXPECT_EQ(config_.uValor(c.toggle).logical(), !optionBefore.logical());
        }
    }
}

TEST_F(AmbienteTest, DialogShowsTheStoredSettingsAndCancelStoresNothing) {
    config_.NovoValor("MargensImpressos", Array{12.0, 3.0, 0.0, 5.0});
    config_.NovoValor("ExibeDica", false);
    config_.NovoValor("FonteUsuario", Array{"Courier", 11.0, true, false});
    quando(kTitulo, [&](QWidget* dlg) {
        EXPECT_EQ(dlg->findChild<QLineEdit*>("MargemEsquerda")->text(), "12");
        // Single-digit margins show with a trailing blank, while "12" shows none.
        EXPECT_EQ(dlg->findChild<QLineEdit*>("MargemDireita")->text(), "3 ");
        EXPECT_EQ(dlg->findChild<QLineEdit*>("MargemInferior")->text(), "5 ");
        EXPECT_FALSE(dlg->findChild<QCheckBox*>("ExibeDica")->isChecked());
        EXPECT_TRUE(dlg->findChild<QCheckBox*>("UsaTabForm")->isChecked());
        EXPECT_EQ(dlg->findChild<QCheckBox*>("UsaTabForm")->text(),
                  toQString("Usar página dinâmica para edição de comentários"_w));
        EXPECT_EQ(dlg->findChild<QLabel*>("FonteUsuario")->text(),
                  QString::fromUtf8("Face: Courier\nTamanho: 11, Negrito: Sim, Itálico: Não"));
        // Letters never enter a margin.
        digita(dlg, "MargemSuperior", "a9");
        EXPECT_EQ(dlg->findChild<QLineEdit*>("MargemSuperior")->text(), "9");
        dlg->findChild<QCheckBox*>("MenuOffLine")->click();
        clica(dlg, "Cancelar");
    });
    AMBIENTETRAB();
    // The typed 9 was cancelled, so the stored third margin is still 0.
    EXPECT_EQ(config_.uValor("MargensImpressos").array()[2].number(), 0);
    // The MenuOffLine click was cancelled too: the stored value reads true, and no menu rebuild
    // happened.
    EXPECT_TRUE(config_.uValor("MenuOffLine").logical());
    EXPECT_EQ(menus_, 0);
}

// The window positions are forgotten as soon as the button is clicked, even though the dialog is
// then cancelled; column widths stay, because only EsquecePosicoes is clicked.
TEST_F(AmbienteTest, ForgettingPositionsHoldsEvenWhenCancelled) {
    BASEVORLANE base;
    base.Cria();
    base.oPosJan = std::make_unique<CONFIGDBF>();
    base.oPosJan->Cria("PosJan", fromPath(dir_.path()), 60);
    base.oPosBrw = std::make_unique<CONFIGDBF>();
    base.oPosBrw->Cria("PosBrw", fromPath(dir_.path()), 60);
    ASSERT_TRUE(base.oPosJan->NovoValor("Formulario6", Array{1.0, 2.0, 3.0, 4.0, 1.0}));
    ASSERT_TRUE(base.oPosBrw->NovoValor("CadastroEXs", Array{10.0, 20.0}));

    // With no evaluation open both buttons are disabled.
    quando(kTitulo, [](QWidget* dlg) {
        EXPECT_FALSE(dlg->findChild<QPushButton*>("EsquecePosicoes")->isEnabled());
        EXPECT_FALSE(dlg->findChild<QPushButton*>("EsqueceColunas")->isEnabled());
        clica(dlg, "Cancelar");
    });
    AMBIENTETRAB();

    // With a base and a data folder set, both buttons are enabled.
    OBASESIS = &base;
    CDIRDADOS = fromPath(dir_.path());
    quando(kTitulo, [](QWidget* dlg) {
        auto* forget = dlg->findChild<QPushButton*>("EsquecePosicoes");
        EXPECT_TRUE(forget->isEnabled());
        EXPECT_TRUE(dlg->findChild<QPushButton*>("EsqueceColunas")->isEnabled());
        forget->click();
        // The button disables itself after one use.
        EXPECT_FALSE(forget->isEnabled());
        clica(dlg, "Cancelar");
    });
    AMBIENTETRAB();
    EXPECT_TRUE(base.oPosJan->uValor("Formulario6").isNil());
    EXPECT_FALSE(base.oPosBrw->uValor("CadastroEXs").isNil());
    // Cleared before the local base goes out of scope, since OBASESIS points at it.
    OBASESIS = nullptr;
    CDIRDADOS.clear();
    base.oPosJan->Fim();
    base.oPosBrw->Fim();
}

TEST_F(AmbienteTest, AnotherSystemFontIsStoredAndBecomesTheDialogFont) {
    std::string face;
    int size = 0;
    bool bold = false, italic = false;
    // Read here with an empty face, and set back at the end with the saved one, because the font
    // is shared with the other tests.
    SWFONTE(nullptr, face, size, bold, italic);
    const std::string faceBefore = face;
    const int sizeBefore = size;
    const bool boldBefore = bold, italicBefore = italic;
    quando(kTitulo, [&](QWidget* dlg) {
        // The button beside the description of the system font.
        QLabel* description = dlg->findChild<QLabel*>("FonteSistema");
        QPushButton* configure =
            description ? description->parentWidget()->findChild<QPushButton*>() : nullptr;
        if (!configure) {
            ADD_FAILURE() << "no Configurar... beside the system font";
            clica(dlg, "Cancelar");
            return;
        }
        // Queued before the click that opens the chooser as a modal dialog.
        quando("Seleção de fonte"_w, [](QWidget* chooser) {
            for (auto* c : chooser->findChildren<QCheckBox*>())
                if (c->text() == "Negrito") c->click();
            clica(chooser, "Ok");
        });
        configure->click();
        // The description is already updated before "Ok"; the new bold setting is the opposite of
        // the saved one.
        EXPECT_TRUE(dlg->findChild<QLabel*>("FonteSistema")
                        ->text()
                        .contains(QString::fromUtf8(boldBefore ? "Negrito: Não" : "Negrito: Sim")));
        clica(dlg, "Ok");
    });
    AMBIENTETRAB();
    const Value stored = config_.uValor("FonteSistema");
    ASSERT_TRUE(stored.isArray());
    ASSERT_EQ(stored.array().size(), 4u);
    EXPECT_EQ(stored.array()[2].logical(), !boldBefore);
    face.clear();
    SWFONTE(nullptr, face, size, bold, italic);
    EXPECT_EQ(bold, !boldBefore);
    // A font change rebuilds neither menus nor bars.
    EXPECT_EQ(menus_ + barras_, 0);
    // The defaults of the other tests come back.
    face = faceBefore;
    size = sizeBefore;
    bold = boldBefore;
    italic = italicBefore;
    SWFONTE(nullptr, face, size, bold, italic);
}

// The description separates its lines with CR, while the dialog label in the earlier test shows
// LF.
TEST(DescricaoFonte, WritesFaceSizeBoldAndItalic) {
    EXPECT_EQ(cDescricaoFonte("Arial", 15, false, true),
              "Face: Arial\rTamanho: 15, Negrito: Não, Itálico: Sim"_w);
    EXPECT_EQ(cDescricaoFonte("Times New Roman", 8, true, false),
              "Face: Times New Roman\rTamanho: 8, Negrito: Sim, Itálico: Não"_w);
}

TEST_F(AmbienteTest, AboutIsOneDialogBroughtToTheFront) {
    SOBRE();
    CAIXADIALOGOVORLANE* first = dialogoSobre();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->oC3);
    EXPECT_EQ(first->oC3->windowTitle(), toQString("Sobre o Vorlane KEV 2023"));
    auto* version = first->oC3->findChild<QLabel*>("Versao");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(
        version->text(),
        QString::fromUtf8("Vorlane KEV 2023 versão 26.00\nSistema de Registro de Avaliações"));
    auto* description = first->oC3->findChild<QLabel*>("Descricao");
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->text().startsWith(QString::fromUtf8("Utilizado por equipes de ")));

    // A second call gives the same dialog, and exactly one visible window has its title.
    SOBRE();
    EXPECT_EQ(dialogoSobre(), first);
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == toQString("Sobre o Vorlane KEV 2023")) ++shown;
    EXPECT_EQ(shown, 1);

    // Its "Ok" closes it, and the next call opens a new one.
    clica(first->oC3, "Ok");
    // Closing does not happen at once, so the test waits up to 5 seconds for dialogoSobre to
    // become null.
    EXPECT_TRUE(QTest::qWaitFor([] { return dialogoSobre() == nullptr; }, 5000));
    SOBRE();
    EXPECT_NE(dialogoSobre(), nullptr);
}

TEST(InfoLogo, AnotherLogoGivesFourEmptyTexts) {
    // The starting "x" values show that logo 0 overwrites all four outputs with empty texts.
    std::string picture = "x", caption = "x", tooltip = "x", topic = "x";
    INFOLOGO(0, picture, caption, tooltip, topic);
    EXPECT_EQ(picture + caption + tooltip + topic, "");
}

} // namespace
} // namespace vorlap
