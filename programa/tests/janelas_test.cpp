// Windows that fit the screen the program is tested on, opened as the user opens them: the
// score grids of the items from their toolbar buttons and their menu entries, with their rows
// shown and "Fechar" within reach; the dialog of Form 7 and the team-report comment windows of
// the types with conclusions per criterion; and the comment cell of the list windows, whose
// every factor box is ticked with the mouse and whose controls stand clear of each other.
#include "data/base/parmsistema.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/celulacom.h"
#include "editors/listacom.h"
#include "programa/tests/percurso.h"
#include "scoring/getfatores.h"
#include "scoring/qdpont.h"
#include "shell/menus.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"
#include "toolkit/tabela.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace vorlap::percurso {
namespace {

std::string texto(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// The list of the score grid open now; null without one.
TABELA* listaDaGrade() {
    SWBROWSER* brw = oQdPontBrowser();
    return brw ? brw->oDlb : nullptr;
}

// The window lies on the screen and every button it shows lies inside it.
void confereNaTela(const Janela& j) {
    SCOPED_TRACE(toUtf8(j.titulo()));
    ASSERT_NE(j.widget(), nullptr);
    EXPECT_TRUE(j.naTela()) << texto(j.geometria());
    QWidget* w = j.widget();
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(w)) continue;
        const QRect r(b->mapTo(w, QPoint(0, 0)), b->size());
        EXPECT_TRUE(w->rect().contains(r)) << toUtf8(fromQString(b->text())) << " at " << texto(r);
    }
}

// The menu entry whose caption, less its step number, begins with `inicio` and holds none of
// `sem`; empty when there is none.
std::vector<std::string> entrada(const Programa& p, const std::string& inicio,
                                 const std::string& sem = {}) {
    for (const auto& [path, enabled] : p.entradasDoMenu()) {
        std::string c = path.back();
        const auto dot = c.find(". ");
        if (dot != std::string::npos && dot > 0 && dot < 3) c = c.substr(dot + 2);
        if (enabled && c.rfind(inicio, 0) == 0 && (sem.empty() || c.find(sem) == std::string::npos))
            return path;
    }
    return {};
}

struct Grade {
    int atividade;
    const char* titulo; // UTF-8
    const char* dica;   // the toolbar button (UTF-8)
    const char* menu;   // the role menu's entry, from its start; "" none (UTF-8)
    const char* sem;    // what that entry's caption does not hold (UTF-8)
};

struct CasoGrade {
    int cargo;
};

// The step opened the score grid of the activity, and nothing else, on the screen with its rows
// shown; "Fechar" closes it.
void confereGrade(const Passo& s, const char* titulo, int atividade) {
    ASSERT_TRUE(s.pressionado);
    EXPECT_TRUE(s.modais.empty()) << s.resumo();
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela j = s.janelas[0];
    EXPECT_EQ(toUtf8(j.titulo()).rfind(titulo, 0), 0u) << toUtf8(j.titulo());
    ASSERT_EQ(nQdPontAtividade(), atividade);
    confereNaTela(j);
    // Its rows are shown: the list lies inside the window and shows as many rows as the grid
    // asks for (the items, at most 10).
    TABELA* lista = listaDaGrade();
    ASSERT_NE(lista, nullptr);
    ASSERT_NE(lista->oC3.data(), nullptr);
    EXPECT_TRUE(lista->oC3->isVisibleTo(j.widget()));
    const QRect r(lista->oC3->mapTo(j.widget(), QPoint(0, 0)), lista->oC3->size());
    EXPECT_TRUE(j.widget()->rect().contains(r)) << texto(r);
    ASSERT_GT(lista->nLinhas, 0);
    const int itens = static_cast<int>(OBASESIS->oCrit->acCodCrit(1, -1).size());
    EXPECT_GE(lista->nLinsTela, std::min({lista->nLinhas, itens, 10}));
    EXPECT_TRUE(j.pressiona("Fechar"));
    EXPECT_TRUE(espera([&j] { return !j.existe(); }));
    EXPECT_EQ(nQdPontAtividade(), 0);
}

class GradesDosItens : public ::testing::TestWithParam<CasoGrade> {};

// Each grid of the items, opened by the user as the role allows, fits the screen: its rows are
// shown, its buttons lie inside it, nothing warns, and "Fechar" closes it.
TEST_P(GradesDosItens, OpenOnTheScreenSizedToTheirContentWithTheirRows) {
    Programa::Opcoes o;
    o.palavra1 = "#ZAPRO!"; // the layout engine's warnings come up as message boxes
    Programa p(o);
    ASSERT_TRUE(p.iniciado());
    Programa::Avaliacao a;
    a.cargo = GetParam().cargo;
    ASSERT_TRUE(p.criaAvaliacao(a)) << resumo(p.vistos());

    const Grade grades[] = {
        {2220, "Pontuações agregadas dos", "Percentuais individuais agregados", "", ""},
        {2230, "Pontuações de Consenso", "Discussão de consenso",
         "Registro de Pontuação e Discussão de Consenso", "Pós-Visita"},
        {2250, "Pontuações de Consenso Pós-Visita", "Discussão de Consenso Pós-Visita",
         "Registro de Pontuação e Discussão de Consenso Pós-Visita", ""},
    };
    int abertas = 0;
    for (const Grade& g : grades) {
        std::vector<std::pair<std::string, std::function<Passo()>>> modos;
        modos.emplace_back("barra", [&p, &g] { return p.barra(fromUtf8(g.dica)); });
        if (*g.menu) {
            const std::vector<std::string> path = entrada(p, fromUtf8(g.menu), fromUtf8(g.sem));
            ASSERT_FALSE(path.empty()) << g.menu;
            modos.emplace_back("menu", [&p, path] { return p.menu(path); });
        }
        for (const auto& [modo, abre] : modos) {
            SCOPED_TRACE(std::to_string(g.atividade) + " " + modo);
            confereGrade(abre(), g.titulo, g.atividade);
            if (HasFatalFailure()) return;
            ++abertas;
        }
    }
    EXPECT_EQ(abertas, 5);
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

INSTANTIATE_TEST_SUITE_P(, GradesDosItens, ::testing::Values(CasoGrade{1}, CasoGrade{2}),
                         [](const ::testing::TestParamInfo<CasoGrade>& info) {
                             return "Cargo" + std::to_string(info.param.cargo);
                         });

struct CasoPontCons {
    int cargo;
    bool usaTabForm;
};

class BotaoPontCons : public ::testing::TestWithParam<CasoPontCons> {};

// The team report's editor, on the record-form page or as a list window, has its score button
// "Pont. Cons.": it opens the consensus grid of the released stage on the screen, with its rows.
TEST_P(BotaoPontCons, OpensTheConsensusGridOnTheScreen) {
    Programa::Opcoes o;
    o.palavra1 = "#ZAPRO!"; // the layout engine's warnings come up as message boxes
    o.usaTabForm = GetParam().usaTabForm;
    Programa p(o);
    ASSERT_TRUE(p.iniciado());
    Programa::Avaliacao a;
    a.cargo = GetParam().cargo;
    ASSERT_TRUE(p.criaAvaliacao(a)) << resumo(p.vistos());
    // The stage whose grid the button opens: post-visit when released, else the first.
    const bool posVisita = LATVLIBERADA(2250);
    ASSERT_TRUE(posVisita || LATVLIBERADA(2230));

    const Passo editor = p.barra("Comentários do "_w + OPARMSIS->cIniRA);
    ASSERT_EQ(editor.janelas.size(), 1u) << editor.resumo();
    const Janela e = editor.janelas[0];
    const std::vector<std::string> botoes = e.botoes();
    ASSERT_NE(std::find(botoes.begin(), botoes.end(), "Pont. Cons."), botoes.end())
        << ::testing::PrintToString(botoes);
    confereGrade(p.executa([&e] { e.pressiona("Pont. Cons."); }),
                 posVisita ? "Pontuações de Consenso Pós-Visita" : "Pontuações de Consenso",
                 posVisita ? 2250 : 2230);
    EXPECT_TRUE(e.existe());
    EXPECT_TRUE(e.pressiona("Fechar"));
    EXPECT_TRUE(espera([&e] { return !e.existe(); }));
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

INSTANTIATE_TEST_SUITE_P(, BotaoPontCons,
                         ::testing::Values(CasoPontCons{1, true}, CasoPontCons{1, false},
                                           CasoPontCons{2, true}, CasoPontCons{2, false}),
                         [](const ::testing::TestParamInfo<CasoPontCons>& info) {
                             return "Cargo" + std::to_string(info.param.cargo) +
                                    (info.param.usaTabForm ? "PaginaDinamica" : "Lista");
                         });

// The examiner's own score grids (2200, and 2210 when the revision is open) open showing their
// whole content, every column and every row, since the screen allows it: not the small window
// of their least size.
TEST(GradesDoAvaliador, OpenShowingTheirWholeContent) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    int abertas = 0;
    for (const auto& [atividade, dica] :
         {std::pair<int, std::string>{2200, "Percentuais individuais"},
          std::pair<int, std::string>{2210, "Revisão de percentuais individuais"_w}}) {
        SCOPED_TRACE(atividade);
        const Passo s = p.barra(dica);
        if (atividade == 2210 && s.janelas.empty()) continue; // not open in this phase
        ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
        const Janela j = s.janelas[0];
        ASSERT_EQ(nQdPontAtividade(), atividade);
        confereNaTela(j);
        TABELA* lista = listaDaGrade();
        ASSERT_NE(lista, nullptr);
        ASSERT_GT(lista->nLinhas, 0);
        const QRect tela = QGuiApplication::primaryScreen()->geometry();
        ASSERT_LT(lista->nLargConteudo(), tela.width() / 2); // the screen allows it
        ASSERT_LT(lista->nAltConteudo(), tela.height() / 2);
        // Every column and every row shows, inside the window.
        EXPECT_GE(lista->nLarg, lista->nLargConteudo());
        EXPECT_GE(lista->nAlt, lista->nAltConteudo());
        EXPECT_EQ(lista->nLinsTela, lista->nLinhas);
        const QRect r(lista->oC3->mapTo(j.widget(), QPoint(0, 0)), lista->oC3->size());
        EXPECT_TRUE(j.widget()->rect().contains(r)) << texto(r);
        EXPECT_TRUE(j.pressiona("Fechar"));
        EXPECT_TRUE(espera([&j] { return !j.existe(); }));
        ++abertas;
    }
    EXPECT_GE(abertas, 1);
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

// In the types with conclusions per criterion: the dialog of Form 7 and the team-report comment
// windows open on the screen with every button inside.
TEST(JanelasDasConclusoes, Form7AndTheTeamReportWindowsFitTheScreen) {
    for (const int tipo : {4003, 4004}) {
        SCOPED_TRACE(tipo);
        Programa::Opcoes o;
        o.palavra1 = "#ZAPRO!";
        Programa p(o);
        ASSERT_TRUE(p.iniciado());
        Programa::Avaliacao a;
        a.tipo = tipo;
        ASSERT_TRUE(p.criaAvaliacao(a)) << resumo(p.vistos());
        ASSERT_TRUE(OPARMSIS && OPARMSIS->lConCrit);

        Passo s = p.menu({"Arquivo", "Imprimir...", "Formulário 7"_w});
        EXPECT_TRUE(s.modais.empty()) << s.resumo();
        ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
        EXPECT_EQ(s.janelas[0].titulo(), "Impressão do Formulário 7"_w);
        confereNaTela(s.janelas[0]);
        EXPECT_TRUE(s.janelas[0].pressiona("Fechar"));

        const std::string ra = OPARMSIS->cIniRA;
        for (const std::string& dica :
             {"Comentários do "_w + ra, "Visualização de comentários do "_w + ra}) {
            SCOPED_TRACE(toUtf8(dica));
            s = p.barra(dica);
            ASSERT_TRUE(s.pressionado);
            EXPECT_TRUE(s.modais.empty()) << s.resumo();
            ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
            confereNaTela(s.janelas[0]);
            // Laid out again as the window settles, it still fits.
            aguarda(200);
            confereNaTela(s.janelas[0]);
            EXPECT_TRUE(s.janelas[0].pressiona("Fechar"));
            EXPECT_TRUE(espera([&s] { return !s.janelas[0].existe(); }));
        }
        EXPECT_TRUE(p.sai()) << resumo(p.vistos());
    }
}

// The framework window of every shown leaf control under the container, with its place in the
// top-level window.
void folhas(CONTINENTE* c, QWidget* top, std::vector<std::pair<CONTROLE*, QRect>>& out) {
    for (CONTROLE* f : c->aoFilho) {
        if (auto* sub = dynamic_cast<CONTINENTE*>(f)) {
            folhas(sub, top, out);
            continue;
        }
        QWidget* w = f->oC3.data();
        if (!w || !w->isVisibleTo(top)) continue;
        out.emplace_back(f, QRect(w->mapTo(top, QPoint(0, 0)), w->size()));
    }
}

// The comment cell under the list of individual comments: each factor box, on either of its
// lines, is ticked by a mouse click where the user sees it; no control of the cell covers
// another.
TEST(CelulaDeComentario, EveryFactorBoxIsTickedWithTheMouseAndNoControlCoversAnother) {
    Programa::Opcoes o;
    o.usaTabForm = false;
    Programa p(o);
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    const Passo s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela j = s.janelas[0];
    confereNaTela(j);
    JANELALISTACOM* lista = listaComInd();
    ASSERT_NE(lista, nullptr);
    auto* cel = dynamic_cast<CELULACOM*>(lista->oCel.oCtrl);
    ASSERT_NE(cel, nullptr);
    ASSERT_NE(cel->oGetAtrib, nullptr);
    ASSERT_NE(cel->oBotReq, nullptr); // the requirement drop-down under the boxes

    // An opportunity for improvement of the first item: every factor box is offered.
    const std::string item = OBASESIS->oCrit->acCodCrit(1, -1).front();
    cel->oBotItem->uValor(Value(item));
    cel->oBotTop->uValor(Value(std::string("-1")));
    cel->oBotSinal->uValor(Value(3));
    aguarda(50);
    QWidget* top = j.widget();
    std::vector<CHECKBOX*> caixas;
    for (CHECKBOX* b : cel->oGetAtrib->aoCkbFator)
        if (b->oC3 && b->oC3->isVisibleTo(top)) caixas.push_back(b);
    ASSERT_GE(caixas.size(), 2u);
    for (CHECKBOX* b : caixas) {
        auto* q = qobject_cast<QCheckBox*>(b->oC3.data());
        ASSERT_NE(q, nullptr);
        const std::string nome = toUtf8(fromQString(q->text()));
        SCOPED_TRACE(nome);
        ASSERT_FALSE(q->isChecked());
        // Where the user sees the box, whatever lies on top there takes the click.
        const QPoint centro = q->mapTo(top, q->rect().center());
        QWidget* alvo = top->childAt(centro);
        ASSERT_NE(alvo, nullptr);
        EXPECT_EQ(alvo, q) << "covered by " << alvo->metaObject()->className() << " "
                           << toUtf8(fromQString(alvo->toolTip()));
        QTest::mouseClick(alvo, Qt::LeftButton, {}, alvo->mapFrom(top, centro));
        EXPECT_TRUE(q->isChecked());
    }

    // No shown control of the cell lies over another (the visit mark's caption over a factor
    // box's, the requirement over the boxes' second line).
    std::vector<std::pair<CONTROLE*, QRect>> fs;
    folhas(cel, top, fs);
    for (std::size_t i = 0; i < fs.size(); ++i)
        for (std::size_t k = i + 1; k < fs.size(); ++k)
            EXPECT_FALSE(fs[i].second.intersects(fs[k].second))
                << toUtf8(fs[i].first->cTexto() + " | " + fs[i].first->cToolTip()) << " at "
                << texto(fs[i].second) << " over "
                << toUtf8(fs[k].first->cTexto() + " | " + fs[k].first->cToolTip()) << " at "
                << texto(fs[k].second);

    // The examiner gives up the comment.
    p.quando("Confirmacao", "Sim");
    cel->lPodeModif = false;
    EXPECT_TRUE(j.pressiona("Fechar"));
    espera([&j] { return !j.existe(); });
    p.esqueceRegras();
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso
