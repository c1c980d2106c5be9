// Every window and dialog of the program shows its texts whole, with the system and user fonts
// at their defaults and at other faces and sizes: the program is walked as the user walks it
// (log-in, a new evaluation, every menu entry and toolbar button on the record-form page and,
// with the list windows chosen, every entry of the roles' menus), and each window, as it first
// shows, goes through the fit check of cabe.h. Column headings cut by their stored widths are
// printed, not failed: the widths are the examiner's.
#include "data/basevorlane.h"
#include "programa/tests/cabe.h"
#include "programa/tests/percurso.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/regcomentario.h"
#include "toolkit/janela.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace vorlap::percurso {
namespace {

struct Fontes {
    const char* nome;
    // {face, size, bold, italic} of "FonteSistema" and "FonteUsuario"; no face: the default.
    const char* face;
    int tamanho;
    bool negrito;
    int tamanhoUsuario;
};

// What the walk saw: the findings, one each, and the windows checked.
struct Registro {
    std::map<std::string, Achado> achados; // by their line
    std::set<std::string> janelas;         // "title / identifier", UTF-8
    std::set<std::string> outras;          // windows that are not the program's (Qt's dialogs)

    void olha(QWidget* w) {
        if (!w) return;
        const std::string title = toUtf8(fromQString(w->windowTitle()));
        if (!ehJanelaDoPrograma(w)) {
            outras.insert(title + " (" + w->metaObject()->className() + ")");
            return;
        }
        Janela j(w);
        janelas.insert(title + (j.ident().empty() ? "" : " / " + toUtf8(j.ident())));
        for (Achado& a : confereTextos(w)) {
            std::string key = a.resumo();
            achados.emplace(std::move(key), std::move(a));
        }
    }
};

// Presses every enabled entry of the menus (all when empty) and the toolbar buttons, "Sair"
// left out, closing what each leaves open.
void percorre(Programa& p, const std::vector<std::string>& menus, bool barra) {
    for (const auto& [path, enabled] : p.entradasDoMenu()) {
        if (!enabled || path == std::vector<std::string>{"Arquivo", "Sair"}) continue;
        if (!menus.empty() && std::find(menus.begin(), menus.end(), path[0]) == menus.end())
            continue;
        p.menu(path);
        for (const Janela& j : p.janelasAbertas()) {
            j.fecha();
            aguarda(5);
            if (j.existe()) j.respondePadrao();
        }
        if (p.encerrado()) return;
    }
    if (!barra) return;
    for (const std::string& dica : p.botoesDaBarra()) {
        if (dica == "Sair") continue;
        p.barra(dica);
        for (const Janela& j : p.janelasAbertas()) {
            j.fecha();
            aguarda(5);
            if (j.existe()) j.respondePadrao();
        }
        if (p.encerrado()) return;
    }
}

// Findings not yet mended, each with its reason: printed instead of failing. Each leaves the
// list with its fix.
const char* conhecido(const Achado& a) {
    // The help window lays its list and its text over each other (one shows at a time), and
    // its buttons below the list; its saved size may be smaller than that arrangement.
    if (a.janela.rfind("Ajuda - ", 0) == 0 && a.controle == "TABELA x BOTAO")
        return "janela de ajuda: botões sob a lista";
    return nullptr;
}

class TextoCabe : public ::testing::TestWithParam<Fontes> {};

TEST_P(TextoCabe, EveryWindowShowsItsTextsWhole) {
    const Fontes f = GetParam();
    Programa::Opcoes o;
    o.palavra1 = "#ZAPRO!";
    o.config.emplace_back("ExeRevisor", std::string("/bin/true"));
    if (f.face) {
        o.config.emplace_back("FonteSistema",
                              Array{std::string(f.face), f.tamanho, f.negrito, false});
        o.config.emplace_back("FonteUsuario",
                              Array{std::string(f.face), f.tamanhoUsuario, f.negrito, true});
    }
    Registro r;
    Programa p(o);
    p.inspeciona([&r](QWidget* w) { r.olha(w); });
    ASSERT_TRUE(p.iniciado());
    if (p.principal()) r.olha(p.principal()->oC3.data());
    Programa::Avaliacao a;
    ASSERT_TRUE(p.criaAvaliacao(a));
    if (p.principal()) r.olha(p.principal()->oC3.data());

    percorre(p, {}, true);
    ASSERT_FALSE(p.encerrado());
    // The score dialog of the item shown in the comment editor, from the editor's button.
    {
        Passo s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
        JANELAEDICAOCOMREX* editor = janelaEdicaoComRex();
        ASSERT_NE(editor, nullptr);
        const Passo t = p.executa([editor] { editor->AbreJanelaPerc(); });
        EXPECT_TRUE(!t.modais.empty() || !t.janelas.empty()) << t.resumo();
        for (const Janela& j : p.janelasAbertas()) {
            j.fecha();
            aguarda(5);
            if (j.existe()) j.respondePadrao();
        }
    }
    // The integrity pass, confirmed: its progress dialog.
    p.quando("Confirmacao", "Sim");
    p.menu({"Arquivo", "Verificar integridade"});
    p.esqueceRegras();
    // The list windows instead of the record-form page.
    p.quando("AmbienteTrabalho", [](Janela& j) {
        j.escolhe("Usar página dinâmica para edição de comentários"_w);
        j.pressiona("Ok");
    });
    p.menu({"Opções"_w, "Ambiente de trabalho"});
    std::vector<std::string> roles;
    for (const auto& [path, enabled] : p.entradasDoMenu())
        if (path[0] != "Arquivo" && path[0] != "Opções"_w && path[0] != "Ferramentas" &&
            path[0] != "Zapro!" && path[0] != "Ajuda" &&
            std::find(roles.begin(), roles.end(), path[0]) == roles.end())
            roles.push_back(path[0]);
    percorre(p, roles, false);
    EXPECT_TRUE(p.sai());
    // A layout that found no arrangement says which child kept it from fitting.
    for (const Visto& v : p.vistos())
        if (v.texto.find("sem arranjo") != std::string::npos) ADD_FAILURE() << v.resumo();

    std::ostringstream out;
    out << "== " << f.nome << ": " << r.janelas.size() << " janelas do programa\n";
    for (const std::string& j : r.janelas)
        out << "   " << j << "\n";
    out << "   outras: " << r.outras.size() << "\n";
    for (const std::string& j : r.outras)
        out << "   " << j << "\n";
    int headings = 0;
    for (const auto& [line, a] : r.achados)
        if (a.tipo == "cabeçalho"_w) {
            out << "   " << line << "\n";
            ++headings;
        }
    out << "   " << headings << " cabeçalhos cortados pela largura guardada\n";
    std::cout << out.str() << std::flush;
    for (const auto& [line, a] : r.achados) {
        if (a.tipo == "cabeçalho"_w) continue;
        if (const char* why = conhecido(a)) {
            std::cout << "   conhecido (" << why << "): " << line << "\n";
            continue;
        }
        ADD_FAILURE() << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , TextoCabe,
    ::testing::Values(Fontes{"Padrao", nullptr, 0, false, 0},
                      Fontes{"DejaVu", "DejaVu Sans", 15, false, 15},
                      Fontes{"DejaVuGrandeNegrito", "DejaVu Sans", 19, true, 21},
                      Fontes{"Liberation", "Liberation Sans", 15, false, 15},
                      Fontes{"LiberationGrandeNegrito", "Liberation Sans", 19, true, 21}),
    [](const ::testing::TestParamInfo<Fontes>& info) { return std::string(info.param.nome); });

} // namespace
} // namespace vorlap::percurso

namespace vorlap::percurso {
namespace {

// The record-form page of a window, found in its control tree.
TABFORM* paginaDe(CONTINENTE* k) {
    for (CONTROLE* c : k->aoFilho) {
        if (auto* page = dynamic_cast<TABFORM*>(c)) return page;
        if (auto* inner = dynamic_cast<CONTINENTE*>(c))
            if (TABFORM* page = paginaDe(inner)) return page;
    }
    return nullptr;
}

TABFORMREGCOMENTARIO* linhaCom(TABFORM* page, const std::string& start) {
    if (!page) return nullptr;
    page->completaLayout();
    for (TABFORMREGISTRO* r : page->aoReg)
        if (auto* c = dynamic_cast<TABFORMREGCOMENTARIO*>(r))
            if (c->oGetTexto && c->oGetTexto->cTxt.rfind(start, 0) == 0) return c;
    return nullptr;
}

// The memo shows each of its lines a full line of its font high, inside its row.
void confereMemo(const TABFORM* page, const TABFORMREGCOMENTARIO* row,
                 const TABFORMCAIXAEDICAOMEMO* m) {
    const QFontMetrics fm(page->fonteUsuario());
    SCOPED_TRACE(toUtf8(m->cTxt));
    ASSERT_GE(m->nLinhas(), 1);
    EXPECT_GE(m->nAlt, m->nLinhas() * fm.height() + 4) << m->nLinhas() << " linhas";
    EXPECT_GE(row->nY + row->nAlt, m->nY + m->nAlt);
    for (int i = 1; i <= m->nLinhas(); ++i)
        EXPECT_LE(fm.horizontalAdvance(toQString(m->cLinhaTexto(i))), m->nLarg - 4);
}

// A comment with descenders and a cedilla in its text and its note, typed, saved, and shown
// again when the editor opens anew: every line of both is as high as the user font's line.
TEST_P(TextoCabe, ACommentWithDescendersShowsWholeAfterItIsSavedAndOpenedAgain) {
    const Fontes f = GetParam();
    Programa::Opcoes o;
    if (f.face)
        o.config.emplace_back("FonteUsuario",
                              Array{std::string(f.face), f.tamanhoUsuario, f.negrito, true});
    Programa p(o);
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({}));
    const std::string texto =
        "Organização gjpqç: a gestão participativa é praticada em toda a organização, "
        "por grupos de trabalho que se reúnem a cada quinzena, e o progresso é medido."_w;
    const std::string nota = "Verificar gjpqç na visita, junto à direção."_w;

    Passo s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    Janela editor = s.janelas[0];
    ASSERT_TRUE(editor.clica("Novo comentário"_w));
    editor.digitaNoFoco(texto);
    TABFORM* page = paginaDe(editor.janela());
    ASSERT_NE(page, nullptr);
    auto* row = dynamic_cast<TABFORMREGCOMENTARIO*>(page->oRegFoco);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->oGetTexto->cTxt, texto);
    // The topic, from its list, as the examiner picks it.
    ASSERT_GE(row->oBotSubItem->auValOpcoes.size(), 2u);
    row->oBotSubItem->uValor(row->oBotSubItem->auValOpcoes[1]);
    // The sign: a strength.
    ASSERT_GE(row->oBotSinal->auValOpcoes.size(), 2u);
    row->oBotSinal->uValor(row->oBotSinal->auValOpcoes[1]);
    // The requirement, where the item has them.
    if (row->oBotReq && row->oBotReq->auValOpcoes.size() >= 2)
        row->oBotReq->uValor(row->oBotReq->auValOpcoes[1]);
    ASSERT_TRUE(page->lPassaFocoCampo(row->oGetNPV));
    editor.digitaNoFoco(nota);
    ASSERT_EQ(row->oGetNPV->cTxt, nota);
    confereMemo(page, row, row->oGetTexto);
    confereMemo(page, row, row->oGetNPV);
    editor.pressiona("Fechar");
    ASSERT_FALSE(editor.existe()) << resumo(p.vistos());

    s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    editor = s.janelas[0];
    page = paginaDe(editor.janela());
    row = linhaCom(page, "Organização gjpqç"_w);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->oGetTexto->cTxt, texto);
    EXPECT_EQ(row->oGetNPV->cTxt, nota);
    confereMemo(page, row, row->oGetTexto);
    confereMemo(page, row, row->oGetNPV);
    for (const Achado& a : confereTextos(editor.widget()))
        ADD_FAILURE() << a.resumo();
    editor.pressiona("Fechar");
    EXPECT_TRUE(p.sai());
}

} // namespace
} // namespace vorlap::percurso

namespace vorlap::percurso {
namespace {

// Not a test: shows one window of the program on a real display and keeps it there for a
// while, to be looked at (VORLAP_VITRINE = comentario, pontuacao, examinador or integridade;
// run with QT_QPA_PLATFORM=xcb and --gtest_also_run_disabled_tests).
TEST(DISABLED_Vitrine, MostraUmaJanela) {
    const std::string which = qEnvironmentVariable("VORLAP_VITRINE").toStdString();
    const int ms = 20000;
    Programa p;
    ASSERT_TRUE(p.iniciado());
    if (which == "examinador")
        p.quando("Cadastramento do Avaliador criador da avaliação"_w, [ms](Janela& j) {
            j.preencheVazios("JSA");
            aguarda(ms);
            j.pressiona("Ok");
        });
    ASSERT_TRUE(p.criaAvaliacao({}));
    if (which == "integridade") {
        p.inspeciona([ms](QWidget* w) {
            if (w->windowTitle().contains(QStringLiteral("ntegridade"))) aguarda(ms);
        });
        p.quando("Confirmacao", "Sim");
        p.menu({"Arquivo", "Verificar integridade"});
    } else if (which == "pontuacao") {
        Passo s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u);
        JANELAEDICAOCOMREX* editor = janelaEdicaoComRex();
        ASSERT_NE(editor, nullptr);
        p.inspeciona([ms](QWidget* w) {
            if (w->windowTitle().startsWith(QStringLiteral("Pontua"))) aguarda(ms);
        });
        p.executa([editor] { editor->AbreJanelaPerc(); });
        for (const Janela& j : p.janelasAbertas())
            if (j.titulo().rfind("Pontua", 0) == 0) aguarda(ms);
    } else if (which == "comentario") {
        Passo s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u);
        Janela editor = s.janelas[0];
        ASSERT_TRUE(editor.clica("Novo comentário"_w));
        editor.digitaNoFoco("Organização gjpqç: a gestão participativa é praticada em toda a "
                            "organização, por grupos de trabalho que se reúnem a cada quinzena, "
                            "e o progresso é medido."_w);
        TABFORM* page = paginaDe(editor.janela());
        ASSERT_NE(page, nullptr);
        auto* row = dynamic_cast<TABFORMREGCOMENTARIO*>(page->oRegFoco);
        ASSERT_NE(row, nullptr);
        row->oBotSubItem->uValor(row->oBotSubItem->auValOpcoes[1]);
        row->oBotSinal->uValor(row->oBotSinal->auValOpcoes[1]);
        if (row->oBotReq && row->oBotReq->auValOpcoes.size() >= 2)
            row->oBotReq->uValor(row->oBotReq->auValOpcoes[1]);
        ASSERT_TRUE(page->lPassaFocoCampo(row->oGetNPV));
        editor.digitaNoFoco("Verificar gjpqç na visita, junto à direção."_w);
        editor.pressiona("Fechar");
        s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u);
        aguarda(ms);
    }
}

} // namespace
} // namespace vorlap::percurso
