// The team's consensus on the leader's road, every window real: the pre-visit consensus saved in
// its grid, the copy of the picked comments into the team's report ("Copiar TODOS"), a comment
// of the report edited afterwards. The saved consensus stays as the team saved it, in the table
// and in Forms 5C and 5V.
#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/comdep.h"
#include "editors/comra.h"
#include "editors/regcomra.h"
#include "programa/tests/percurso.h"
#include "reports/canvas.h"
#include "reports/formpont.h"
#include "scoring/qdpont.h"
#include "support/devicecontext.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/tabela.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformcampo.h"
#include "toolkit/tabformmemo.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <tuple>

namespace vorlap::percurso {
namespace {

// The item's consensus row of the open candidate: field -> value as text.
std::map<std::string, std::string> consensoDoItem(const std::string& item) {
    std::map<std::string, std::string> out;
    PONITEMDBF& t = *OBASESIS->oPonItem;
    dados::AreaPropria a(t, 1);
    if (!dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7))) return out;
    for (const char* f : {"PERCC1", "PERCC2", "PERCC3"})
        out[f] = dados::semBrancos(CSTRPERC(dados::nCampo(*a, f), 5, 1));
    for (const char* f : {"DHATZ1", "DHATZ2", "DHATZ3"})
        out[f] = dados::semBrancos(dados::cCampo(*a, f));
    for (const char* f : {"DISCU1", "DISCU2"})
        out[f] = dados::cCampoDecripto(*a, f);
    return out;
}

// A context that logs every text a form draws, with its line.
class RegistroForm : public DeviceContext {
public:
    std::map<int, std::vector<std::pair<int, std::string>>> linhas;
    bool extTextOut(int x, int y, unsigned, const QRect*, std::string_view text) override {
        linhas[y].push_back({x, std::string(text)});
        return true;
    }
    // The line that begins with the word, its texts left to right and blank-separated.
    std::string linha(const std::string& first) const {
        for (auto [y, texts] : linhas) {
            std::sort(texts.begin(), texts.end());
            std::string out;
            for (const auto& [x, s] : texts) {
                std::istringstream in(s);
                std::string w;
                while (in >> w)
                    out += (out.empty() ? "" : " ") + w;
            }
            if (out.rfind(first + " ", 0) == 0) return out;
        }
        return {};
    }
    bool tem(const std::string& text) const {
        for (const auto& [y, texts] : linhas)
            for (const auto& [x, s] : texts)
                if (s.find(text) != std::string::npos) return true;
        return false;
    }
};

void geraForm(void (*gera)(IMPRESSORAEMF&, int, bool, const std::string&, const std::string&),
              RegistroForm& log) {
    IMPRESSORAEMF canvas;
    canvas.Cria({}, 4800, 6600, 0, 0, 0, 0, NFPONTCOLS(), NLINSF5C(false), nullptr);
    canvas.DesenhaEm(&log);
    gera(canvas, NCANDSIS, false, {}, {});
    canvas.Fim(true);
}

// In the consensus dialog: each macro-factor list to its percentage (a choice every 10 %), the
// discussion typed, "Ok".
Resposta pontuaNoDialogo(std::vector<int> percents, std::string discussion) {
    return [percents, discussion](Janela& j) {
        QWidget* w = j.widget();
        escolhePercentuais(w, percents);
        if (::testing::Test::HasFatalFailure()) return;
        if (!discussion.empty()) {
            const auto boxes = w->findChildren<QPlainTextEdit*>();
            ASSERT_EQ(boxes.size(), 1);
            boxes[0]->setFocus();
            j.digitaNoFoco(discussion);
        }
        EXPECT_TRUE(j.pressiona("Ok"));
    };
}

TEST(ConsensoDaEquipe, TheCopyAndTheReportsCommentsNeverReplaceTheConsensusTheTeamSaved) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    Programa::Avaliacao av;
    av.cargo = 2; // the team's leader
    ASSERT_TRUE(p.criaAvaliacao(av)) << resumo(p.vistos());
    const std::vector<std::string> itens = OBASESIS->oCrit->acCodCrit(1, -1);
    ASSERT_GE(itens.size(), 2u);
    const std::string i1 = itens[0], i2 = itens[1];
    // Strengths on both items: the proposal from them (no factor lacking) is not the team's
    // score.
    ASSERT_TRUE(comentaIndividual(i1, "A organização avalia seus riscos."_w));
    ASSERT_TRUE(comentaIndividual(i2, "Metas com acompanhamento sistemático."_w));

    // Phase 5.2: the consensus grid; 1.1 at 62.5, 1.2 at 70 with its discussion.
    Passo s = p.barra("Discussão de consenso"_w);
    ASSERT_TRUE(s.pressionado) << s.resumo();
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    Janela grade = s.janelas[0];
    SWBROWSER* brw = oQdPontBrowser();
    ASSERT_NE(brw, nullptr);
    const std::string modificar = "Modificar percentual e discussão de consenso"_w;
    for (const auto& [item, percents, discussion] :
         std::vector<std::tuple<std::string, std::vector<int>, std::string>>{
             {i1, {50, 60, 70, 70}, ""}, {i2, {70, 70, 70, 70}, "A prática é parcial."_w}}) {
        SCOPED_TRACE(item);
        QDPONTPOS(item, std::nullopt);
        brw->Refresca();
        p.quando("Percentual de Consenso - "_w + CTRADUZTOKEN("item") + " " + item,
                 pontuaNoDialogo(percents, discussion));
        s = p.executa([&grade, &modificar] { EXPECT_TRUE(grade.clica(modificar)); });
        EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    }
    const auto salvo1 = consensoDoItem(i1), salvo2 = consensoDoItem(i2);
    ASSERT_EQ(salvo1.at("PERCC1"), "62.5");
    ASSERT_EQ(salvo2.at("PERCC1"), "70.0");
    ASSERT_EQ(salvo2.at("DISCU1"), "A prática é parcial."_w);
    ASSERT_FALSE(salvo1.at("DHATZ1").empty());
    ASSERT_TRUE(grade.pressiona("Fechar"));
    ASSERT_TRUE(espera([&grade] { return !grade.existe(); }));

    // Phase 6.2: both comments picked for the report, and "Copiar TODOS".
    OBASESIS->oComDep->ImportaREX();
    {
        COMDEPDBF& dep = *OBASESIS->oComDep;
        dados::AreaPropria a(dep, 0);
        for (a->goTop(); !a->eof(); a->skip())
            ASSERT_TRUE(dados::lGravaRegistro(dep, *a, a->recNo(), [](table::WorkArea& w) {
                return w.fieldPut("SELRA", Value(true));
            }));
    }
    std::vector<std::string> analise;
    for (const auto& [path, enabled] : p.entradasDoMenu())
        if (enabled && path.back().find("Análise e escolha de Comentários "_w) != std::string::npos)
            analise = path;
    ASSERT_FALSE(analise.empty());
    s = p.menu(analise);
    ASSERT_NE(janelaEdicaoComDep(), nullptr) << s.resumo();
    Janela dep(janelaEdicaoComDep()->dialogo()->oC3.data());
    std::string copiado;
    // The copy's question "Sim"; the one about the results' situation, when it comes, "Não".
    for (int i = 0; i < 2; ++i)
        p.quando("Confirmacao", [](Janela& j) {
            j.pressiona(j.texto().find("ATENÇÃO!"_w) != std::string::npos ? "Sim" : "Não"_w);
        });
    p.quando("Informacao", [&copiado](Janela& j) {
        copiado = j.texto();
        j.pressiona("Ok");
    });
    s = p.executa([&dep] { EXPECT_TRUE(dep.pressiona("Copiar TODOS")); });
    p.esqueceRegras();
    EXPECT_NE(copiado.find("0 pontuação(ões) de consenso proposta(s)"_w), std::string::npos)
        << toUtf8(copiado) << "\n"
        << s.resumo();
    EXPECT_NE(copiado.find("2 pontuação(ões) de consenso já gravada(s) mantida(s)"_w),
              std::string::npos)
        << toUtf8(copiado);
    EXPECT_EQ(consensoDoItem(i1), salvo1);
    EXPECT_EQ(consensoDoItem(i2), salvo2);

    // The report's editor came up: a comment of 1.1 revised and saved.
    JANELAEDICAOCOMRA* ra = janelaEdicaoComRa();
    ASSERT_NE(ra, nullptr) << s.resumo();
    TABFORMREGCOMRA* linha = nullptr;
    for (TABFORMREGISTRO* r : ra->oTabForm->aoReg)
        if (auto* c = dynamic_cast<TABFORMREGCOMRA*>(r); c && c->oGetTexto && !linha) linha = c;
    ASSERT_NE(linha, nullptr);
    ASSERT_TRUE(ra->oTabForm->lPassaFocoCampo(linha->oGetTexto));
    linha->oGetTexto->cTexto("A organização avalia seus riscos de forma sistemática."_w);
    Janela editor(ra->dialogo()->oC3.data());
    s = p.executa([&editor] { EXPECT_TRUE(editor.clica("Salvar comentário"_w)); });
    {
        dados::AreaPropria a(*OBASESIS->oComRa, 0);
        ASSERT_TRUE(a->goTo(linha->nReg));
        EXPECT_EQ(dados::cCampoDecripto(*a, "TEXTO"),
                  "A organização avalia seus riscos de forma sistemática."_w)
            << s.resumo();
    }
    EXPECT_EQ(consensoDoItem(i1), salvo1);
    EXPECT_EQ(consensoDoItem(i2), salvo2);

    // The forms count what the team saved; nothing is marked as changed after the visit.
    RegistroForm f5c, f5v;
    geraForm(&GERAFORM5C, f5c);
    geraForm(&GERAFORM5V, f5v);
    auto termina = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    for (const RegistroForm* f : {&f5c, &f5v}) {
        // The item's maximum points, the team's percentage unmarked, the points it gives.
        EXPECT_TRUE(termina(f->linha(i1), " 20.0 62.5% 12.5")) << toUtf8(f->linha(i1));
        EXPECT_TRUE(termina(f->linha(i2), " 20.0 70.0% 14.0")) << toUtf8(f->linha(i2));
        EXPECT_EQ(f->linha("Total"), "Total 60.0 44.2% 26.5");
    }
    EXPECT_FALSE(f5v.tem("*: Pontuação alterada após visita"_w));

    ASSERT_TRUE(editor.pressiona("Fechar"));
    ASSERT_TRUE(dep.pressiona("Fechar"));
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso
