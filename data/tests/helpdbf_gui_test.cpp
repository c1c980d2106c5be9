// The help window following the active window, its busy flag and update gate, the logos' help,
// the tip of the day across start-ups, and two program copies on one help table.

#include "data/base/configdbf.h"
#include "data/criterios/helpdbf.h"
#include "helpfixture.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/shellservices.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QTest>

namespace vorlap::test {
namespace {

// Fixture that points the resource folder at a temporary directory, captures every message shown
// while answering 1, and lets tests choose the window the active-window query reports. The
// destructor undoes these in reverse and also clears the shell services.
struct Help : GuiTest {
    TempDir dir;
    // Read during member initialisation, before the constructor changes the folder, so the
    // destructor can restore it.
    std::string savedFolder = CDIRRECURSOS();
    std::vector<Mensagem> messages;
    MessageSink previous;
    QWidget* active = nullptr;

    Help() {
        setResourceFolder(fromPath(dir.path()));
        // previous keeps the sink this one replaces, so the destructor can reinstall it.
        previous = installMessageSink([this](const Mensagem& m) {
            messages.push_back(m);
            return 1;
        });
        installActiveWindowQuery([this] { return active; });
    }
    ~Help() override {
        installActiveWindowQuery(nullptr);
        installMessageSink(std::move(previous));
        installShellServices({});
        setResourceFolder(savedFolder);
    }
    // A window with a context, reported active.
    CAIXADIALOGO* janela(const std::string& id) {
        auto* d = dialog();
        // NOVOCONTEXTO gives the window the context id the help looks up.
        NOVOCONTEXTO(d, id);
        return d;
    }
    // Passing nullptr makes the query report no active window.
    void ativa(CAIXADIALOGO* d) { active = d ? d->oC3.data() : nullptr; }
    // "-" stands for no help dialog, so waits and checks can compare a title either way.
    static std::string titulo(const HELPDBF& h) { return h.oDlg ? h.oDlg->cTexto() : "-"; }
    // Lets the timer tick at least once.
    static void espera(HELPDBF& h, const std::string& title) {
        (void)QTest::qWaitFor([&] { return titulo(h) == title; }, 10000);
    }
};

TEST(HelpTypes, DescribeEachType) {
    const std::pair<int, std::string> cases[] = {
        {1, "Dica de janela"}, {2, "Dica"}, {3, "Informação"_w}, {4, "?"}, {0, "?"}};
    for (const auto& [type, text] : cases)
        EXPECT_EQ(HELPDBF::cDescTipo(type), text) << type;
}

TEST_F(Help, FollowsTheActiveWindowWithinATick) {
    ASSERT_TRUE(escreveHelp(dir.path(), helpRegistros()));
    HELPDBF h;
    h.Cria();
    auto* cadastro = janela("CadastroEXs");
    auto* exame = janela("Examinador/00012");
    auto* semTopico = janela("SemTopico");
    ativa(cadastro);
    h.Ativa();
    ASSERT_TRUE(h.lAtivo);
    // The title joins the type's description and the record's subject.
    EXPECT_EQ(titulo(h), "Dica de janela - Cadastro de examinadores");
    EXPECT_TRUE(h.lTextoExibido);
    EXPECT_EQ(h.nCelula, 7);
    EXPECT_EQ(h.oGet->cTexto(), "Lista os examinadores.");

    ativa(exame);
    // The context Examinador/00012 shows the Examinador record: only the part before the slash is
    // looked up, as cContxtAnt confirms.
    espera(h, "Dica de janela - Dados do examinador");
    EXPECT_EQ(titulo(h), "Dica de janela - Dados do examinador");
    EXPECT_EQ(h.cContxtAnt, "Examinador");

    // A window without a topic leaves the help where it was.
    ativa(semTopico);
    (void)QTest::qWaitFor([&] { return h.cContxtAnt == "SemTopico"; }, 10000);
    EXPECT_EQ(h.cContxtAnt, "SemTopico");
    EXPECT_EQ(titulo(h), "Dica de janela - Dados do examinador");

    // "Índice" goes back to the list.
    h.oBot->bAcao()();
    EXPECT_FALSE(h.lTextoExibido);
    EXPECT_EQ(titulo(h), "Ajuda - Tópicos e dicas disponíveis"_w);
    EXPECT_EQ(h.nCelula, 5);
    EXPECT_EQ(h.oBot->cTexto(), "Visualizar");

    // A second request while open shows the given topic.
    h.Ativa("Logo1");
    EXPECT_EQ(titulo(h), "Informação - Informação do fabricante"_w);
    EXPECT_EQ(h.nCelula, 1);
    // An unknown topic shows the list.
    h.Ativa("Nenhum");
    EXPECT_FALSE(h.lTextoExibido);

    // Closing the dialog clears lAtivo and releases the help's areas; Fim still runs afterwards.
    h.oDlg->lFim();
    EXPECT_FALSE(h.lAtivo);
    EXPECT_TRUE(h.anArea.empty());
    h.Fim();
    // No message was shown at any point of the walk.
    EXPECT_TRUE(messages.empty());
}

TEST_F(Help, BusyFlagTurnsRequestsAway) {
    ASSERT_TRUE(escreveHelp(dir.path(), helpRegistros()));
    HELPDBF h;
    h.Cria();
    // While busy, Ativa opens nothing and lDesativa refuses, which leaves an open help in place.
    h.lOcupado = true;
    h.Ativa("DICA01");
    EXPECT_FALSE(h.lAtivo);
    EXPECT_FALSE(h.oDlg);
    h.lOcupado = false;
    h.Ativa("DICA01");
    ASSERT_TRUE(h.lAtivo);
    h.lOcupado = true;
    EXPECT_FALSE(h.lDesativa());
    EXPECT_TRUE(h.lAtivo);
    h.lOcupado = false;
    EXPECT_TRUE(h.oDlg->lFim());
    EXPECT_FALSE(h.lAtivo);
    h.Fim();
}

TEST_F(Help, TheUpdateGateJudgesEachRequestAnew) {
    ASSERT_TRUE(escreveHelp(dir.path(), helpRegistros()));
    std::vector<int> asked;
    bool block = true;
    ShellServices s;
    // The gate is asked with 1700 on each Ativa while the help is closed; answering true keeps it
    // closed.
    s.updateGate = [&](int activity) {
        asked.push_back(activity);
        return block;
    };
    installShellServices(s);
    HELPDBF h;
    h.Cria();
    h.Ativa();
    h.Ativa();
    EXPECT_EQ(asked, (std::vector<int>{1700, 1700}));
    EXPECT_FALSE(h.lAtivo);
    EXPECT_TRUE(h.anArea.empty());
    block = false;
    h.Ativa();
    EXPECT_TRUE(h.lAtivo);
    // Open, the gate is not asked again.
    h.Ativa();
    EXPECT_EQ(asked.size(), 3u);
    h.Fim();
    EXPECT_FALSE(h.lAtivo);
}

TEST_F(Help, ALogoShowsItsOwnersInformation) {
    ASSERT_TRUE(escreveHelp(dir.path(), helpRegistros()));
    ShellServices s;
    // Only logo 1 gets a picture and a topic; Logo1 names the type-3 record.
    s.logoInfo = [](int logo, std::string& picture, std::string&, std::string&,
                    std::string& topic) {
        if (logo == 1) {
            picture = "logo1.bmp";
            topic = "Logo1";
        }
    };
    installShellServices(s);
    HELPDBF h;
    h.Cria();
    h.SobreLogo(1);
    EXPECT_EQ(titulo(h), "Informação - Informação do fabricante"_w);
    h.Fim();
}

TEST_F(Help, TipOfTheDayWrapsAcrossStartUps) {
    ASSERT_TRUE(escreveHelp(dir.path(), helpRegistros()));
    TempDir configDir;
    CONFIGDBF config;
    config.Cria("Config", fromPath(configDir.path()), 16, 200);
    // OCONFIG must point at this config so each new help object finds the last tip shown; it is
    // cleared before the config ends.
    OCONFIG = &config;
    const std::string expected[] = {"Primeira dica", "Segunda dica", "Terceira dica",
                                    "Primeira dica"};
    // Tips follow their ids DICA01 to DICA03 rather than record order, so the fourth start-up
    // wraps back to DICA01.
    for (const auto& subject : expected) {
        // Each start-up has its own help object.
        HELPDBF h;
        h.Cria();
        h.DicaDoDia();
        EXPECT_EQ(titulo(h), "Dica - " + subject);
        EXPECT_EQ(h.nCelula, 6);
        h.Fim();
    }
    // Records 4, 2, 7, then 4 again.
    EXPECT_EQ(config.uValor("UltRegDica"), Value(4));
    // A stored number beyond the table restarts at the first tip.
    config.NovoValor("UltRegDica", Value(99));
    {
        HELPDBF h;
        h.Cria();
        h.DicaDoDia();
        EXPECT_EQ(titulo(h), "Dica - Primeira dica");
        h.Fim();
    }
    OCONFIG = nullptr;
    config.Fim();
}

TEST_F(Help, WithoutTipsTheTipOfTheDayOpensTheList) {
    auto records = helpRegistros();
    // Removing every type-2 record leaves no tip, so DicaDoDia falls back to the topic list.
    std::erase_if(records, [](const RegHelp& r) { return r.tipo == 2; });
    ASSERT_TRUE(escreveHelp(dir.path(), records));
    TempDir configDir;
    CONFIGDBF config;
    config.Cria("Config", fromPath(configDir.path()), 16, 200);
    OCONFIG = &config;
    HELPDBF h;
    h.Cria();
    h.DicaDoDia();
    ASSERT_TRUE(h.lAtivo);
    EXPECT_FALSE(h.lTextoExibido);
    EXPECT_EQ(titulo(h), "Ajuda - Tópicos e dicas disponíveis"_w);
    EXPECT_EQ(h.nCelula, 5);
    h.Fim();
    OCONFIG = nullptr;
    config.Fim();
}

TEST_F(Help, TwoProgramCopiesShareTheHelpTable) {
    ASSERT_TRUE(escreveHelp(dir.path(), helpRegistros()));
    HELPDBF a;
    a.Cria();
    // Alone on the table, the first copy may reindex.
    EXPECT_TRUE(a.lReindexa());
    a.Ativa("DICA01");
    ASSERT_TRUE(a.lAtivo);
    // Another copy (its own handles on the same files) opens help while the first shows it,
    // and its reindexing fails without a word.
    HELPDBF b;
    b.Cria();
    b.Ativa("DICA02");
    EXPECT_TRUE(b.lAtivo);
    EXPECT_EQ(titulo(b), "Dica - Segunda dica");
    // The second copy's reindex fails while the first holds the table, yet no message reaches the
    // sink.
    EXPECT_FALSE(b.lReindexa());
    EXPECT_TRUE(messages.empty());
    b.Fim();
    a.Fim();
}

} // namespace
} // namespace vorlap::test
