// The criteria help panel: a code given by an editor, following the active window's code (as a
// registered value or through its work area), wildcard topics, the plan column, the update gate.

#include "data/criterios/critdbf.h"
#include "data/navegador/swbrowser.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/shellservices.h"
#include "testsupport/data/critfixture.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QTest>
#include <algorithm>

namespace vorlap::test {
namespace {

struct Panel : GuiTest {
    TempDir dir;
    std::string savedFolder = CDIRRECURSOS();
    std::vector<Mensagem> messages;
    MessageSink previous;
    QWidget* active = nullptr;

    Panel() {
        setResourceFolder(fromPath(dir.path()));
        previous = installMessageSink([this](const Mensagem& m) {
            messages.push_back(m);
            return 1;
        });
        installActiveWindowQuery([this] { return active; });
    }
    ~Panel() override {
        installActiveWindowQuery(nullptr);
        installMessageSink(std::move(previous));
        installShellServices({});
        setResourceFolder(savedFolder);
    }
    static std::string titulo(const CRITDBF& c) { return c.oDlg ? c.oDlg->cTexto() : "-"; }
    static bool temColuna(CRITDBF& c, const char* name) {
        const auto cols = c.oBrw->anIndCampo;
        const int n = c.anIndCampo(std::vector<std::string>{name}).front();
        return std::find(cols.begin(), cols.end(), n) != cols.end();
    }
};

TEST_F(Panel, ShowsTheCodeAnEditorGivesWithItsExplanation) {
    ASSERT_TRUE(escreveCritTst(dir.path()));
    CRITDBF c;
    c.Cria(nullptr, 1, "CRITTST");
    c.Ativa("1.2");
    ASSERT_TRUE(c.lAtivo);
    EXPECT_EQ(titulo(c), "Ajuda - Conjunto de teste - item 1.2");
    EXPECT_EQ(c.oGet->cTexto(), "Texto do item 1.2\r\n\r\nExplicação:\r\n\r\nUma explicação."_w);
    EXPECT_TRUE(temColuna(c, "PLANO")); // the set uses two plans
    // Without explanation, the text alone.
    c.Ativa("1.1-1");
    EXPECT_EQ(titulo(c), "Ajuda - Conjunto de teste - tópico 1.1-1"_w);
    EXPECT_EQ(c.oGet->cTexto(), "Como os valores são definidos?"_w);
    // A wildcard topic has no record: the list.
    c.Ativa("1.1-*");
    EXPECT_FALSE(c.lTextoExibido);
    EXPECT_EQ(titulo(c), "Ajuda - Conjunto de teste");
    EXPECT_EQ(c.oBot->cTexto(), "Visualizar");
    // The same code again is shown again.
    c.Ativa("1.2");
    c.Modo(false);
    c.Ativa("1.2");
    EXPECT_TRUE(c.lTextoExibido);
    EXPECT_TRUE(c.oDlg->lFim());
    EXPECT_FALSE(c.lAtivo);
    EXPECT_TRUE(c.Desativa());
    c.Fim();
    EXPECT_TRUE(messages.empty());
}

TEST_F(Panel, FollowsTheActiveWindowsCode) {
    ASSERT_TRUE(escreveCritTst(dir.path()));
    CRITDBF c;
    c.Cria(nullptr, 1, "CRITTST");
    auto* editor = dialog();
    NOVOCONTEXTO(editor, "EditorREX");
    ATZCONTEXTO(editor, std::nullopt, "CODCRIT", Value("1.1-1"));
    active = editor->oC3.data();
    c.Ativa();
    EXPECT_EQ(titulo(c), "Ajuda - Conjunto de teste - tópico 1.1-1"_w);
    // The editor moves to another topic: the panel follows within a tick.
    ATZCONTEXTO(editor, std::nullopt, "CODCRIT", Value("8.1-2"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return titulo(c) == "Ajuda - Conjunto de teste - tópico 8.1-2"_w; }, 10000));

    // A window that registers no code but names a work area with a code column.
    const int other = c.nAbre();
    ASSERT_GT(other, 0);
    table::WorkArea* a = table::area(other);
    a->goTop();
    while (!a->eof() && a->fieldGet("CODCRIT").text().rfind("8.1 ", 0) != 0)
        a->skip();
    ASSERT_FALSE(a->eof());
    auto* browse = dialog();
    NOVOCONTEXTO(browse, "Lista");
    ATZCONTEXTO(browse, other);
    active = browse->oC3.data();
    EXPECT_EQ(c.cContexto(), "8.1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return titulo(c) == "Ajuda - Conjunto de teste - item 8.1"; },
                                10000));
    // The panel's own area is never taken for a context.
    ATZCONTEXTO(browse, c.nAreaHlp);
    EXPECT_EQ(c.cContexto(), "");
    c.lFecha(other);
    c.Fim();
    EXPECT_FALSE(c.lAtivo);
}

TEST_F(Panel, OnePlanNoPlanColumnAndTheGateJudgesEachRequest) {
    auto records = critTstRegistros();
    std::erase_if(records, [](const RegCrit& r) { return r.plano == 2; });
    ASSERT_TRUE(escreveCritTst(dir.path(), records));
    std::vector<int> asked;
    bool block = true;
    ShellServices s;
    s.updateGate = [&](int activity) {
        asked.push_back(activity);
        return block;
    };
    installShellServices(s);
    CRITDBF c;
    c.Cria(nullptr, 1, "CRITTST");
    c.Ativa("1.1");
    c.Ativa("1.1");
    EXPECT_EQ(asked, (std::vector<int>{1800, 1800}));
    EXPECT_FALSE(c.lAtivo);
    block = false;
    c.Ativa("1.1");
    ASSERT_TRUE(c.lAtivo);
    EXPECT_FALSE(temColuna(c, "PLANO"));
    EXPECT_TRUE(temColuna(c, "EXPLIC"));
    EXPECT_EQ(c.oDlg->cIdent, "AjudaCODCRIT");
    // The maximum-points methods do nothing.
    c.AtzPont();
    c.SalvaPont();
    c.ResetaPont();
    c.Fim();
}

} // namespace
} // namespace vorlap::test
