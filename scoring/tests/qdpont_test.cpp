// The score grid and the totals over a real evaluation's tables, offscreen: the activity
// check, one grid at a time (the same activity repositions, another replaces it), the form
// buttons of each grid, and the totals' figures.

#include "comentarios_fixture.h"
#include "guifix.h"
#include "data/swbrowser.h"
#include "scoring/qdpont.h"
#include "scoring/totaisgerais.h"
#include "support/qtext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

using namespace vorlap;
using namespace vorlap::test;

namespace {

struct Janelas : GuiTest {
    void TestBody() override {}
};

class Grade : public ComentariosTest {
protected:
    void SetUp() override {
        ComentariosTest::SetUp();
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->cNomeEX = "Examinador";
        OPARMSIS->cIniREX = "REX";
        OPARMSIS->cIniRA = "RA";
        gui = std::make_unique<Janelas>();
    }
    void TearDown() override {
        if (JANELA* g = oQdPontJanela()) g->lFim();
        QApplication::processEvents();
        gui.reset();
        OPARMSIS.reset();
        ComentariosTest::TearDown();
    }
    // The captions of the grid window's buttons, in creation order.
    std::vector<std::string> botoes() {
        std::vector<std::string> out;
        JANELA* g = oQdPontJanela();
        if (!g) return out;
        for (QAbstractButton* b : g->oC3->findChildren<QAbstractButton*>())
            if (!b->text().isEmpty()) out.push_back(fromQString(b->text()));
        return out;
    }
    std::string titulo() {
        JANELA* g = oQdPontJanela();
        return g ? fromQString(g->oC3->windowTitle()) : std::string();
    }
    std::unique_ptr<Janelas> gui;
};

TEST_F(Grade, AnActivityOutsideTheFiveIsACallerError) {
    QDPONT(9999);
    EXPECT_EQ(nQdPontAtividade(), 0);
    EXPECT_EQ(shown(Mensagem::Tipo::Erro),
              std::vector<std::string>{"Atividade invalida para procedimento QdPont()"});
}

TEST_F(Grade, OneGridAtATime) {
    QDPONT(2200);
    ASSERT_EQ(nQdPontAtividade(), 2200);
    EXPECT_EQ(titulo(), "Pontuações do Examinador"_w);
    ASSERT_NE(oQdPontBrowser(), nullptr);
    EXPECT_EQ(oQdPontBrowser()->cExpPreFiltro, "NUMEX==12");
    JANELA* first = oQdPontJanela();
    // The same activity brings it forward: no second window.
    QDPONT(2200);
    EXPECT_EQ(oQdPontJanela(), first);
    // Another activity replaces it.
    QDPONT(2230, "1.1");
    EXPECT_EQ(nQdPontAtividade(), 2230);
    EXPECT_NE(oQdPontJanela(), first);
    EXPECT_EQ(titulo(), "Pontuações de Consenso"_w);
    for (const auto& m : shown(Mensagem::Tipo::Informacao))
        EXPECT_EQ(m.find("Feche essa janela"), std::string::npos);
    // Closing forgets it.
    oQdPontJanela()->lFim();
    EXPECT_EQ(nQdPontAtividade(), 0);
}

TEST_F(Grade, TheFormButtonsOfEachGrid) {
    struct Caso {
        int activity;
        bool formMedia;
        std::vector<std::string> forms;
    };
    const std::vector<Caso> casos = {
        {2200, false, {"Form. 2"}},
        {2210, false, {"Form. 2", "Form. 3", "Form. 3R"}},
        {2220, false, {"Form. 3R"}},
        {2220, true, {"Form. 3M", "Form. 5M", "Form. 3R"}},
        {2230, false, {"Form. 1B", "Form. 3C", "Form. 3R", "Form. 4C", "Form. 5C"}},
        {2250, false, {"Form. 3V", "Form. 4V", "Form. 5V"}},
    };
    for (const Caso& c : casos) {
        OPARMSIS->lFormMedia = c.formMedia;
        if (JANELA* g = oQdPontJanela()) g->lFim();
        QDPONT(c.activity);
        ASSERT_EQ(nQdPontAtividade(), c.activity);
        std::vector<std::string> forms;
        for (const auto& b : botoes())
            if (b.rfind("Form. ", 0) == 0) forms.push_back(b);
        EXPECT_EQ(forms, c.forms) << c.activity;
        const auto all = botoes();
        EXPECT_NE(std::find(all.begin(), all.end(), "Fechar"), all.end()) << c.activity;
    }
}

TEST_F(Grade, TotalsOfTheCommentsMarkedForTheVisit) {
    auto marcado = [&](const std::string& topic, int sign, bool visit) {
        COMENTARIO c = com("1.1", topic, sign, "Comentário de teste suficiente."_w);
        c.lCVV = visit;
        ASSERT_GT(novoRex(c), 0);
    };
    TextosTotais t = TEXTOSTOTAIS();
    EXPECT_NE(t.cValores.find("0    (Não há comentários assinalados para verificar na visita)"_w),
              std::string::npos)
        << t.cValores;
    marcado("-1", 2, true);
    marcado("-2", 1, true);
    marcado("-1", 3, true);
    marcado("-2", 3, false);
    t = TEXTOSTOTAIS();
    EXPECT_NE(t.cValores.find("\r4\rDo total de 3 comentário(s) assinalado(s) para verificar na "
                              "visita,\r67% (2) é (são) de PF(s) e 33% (1) é (são) de OM(s)."_w),
              std::string::npos)
        << t.cValores;
    // The columns stay in step: as many lines on each side.
    EXPECT_EQ(std::count(t.cRotulos.begin(), t.cRotulos.end(), '\r'),
              std::count(t.cValores.begin(), t.cValores.end(), '\r'));
    EXPECT_EQ(t.cRotulos.rfind("\rPasta de dados da avaliação:"_w, 0), 0u);
    EXPECT_NE(t.cRotulos.find("Comentários REX:"_w), std::string::npos);
    EXPECT_NE(t.cValores.find("Não produzida"_w), std::string::npos);
}

TEST_F(Grade, OnlineTimeNeverDecreases) {
    TEXTOSTOTAIS();
    const double first = base().oExam->nSegsOn;
    TEXTOSTOTAIS();
    EXPECT_GE(base().oExam->nSegsOn, first);
}

} // namespace
