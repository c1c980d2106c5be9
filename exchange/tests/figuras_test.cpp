// One consensus figure in every form: over the worked evaluation of the score tables, an item
// whose consensus is only the automatic proposal, one whose consensus a person saved before the
// visit (the post-visit stage following it) and one a person saved before and after the visit.
// Forms 16, 6, 5C, 5V and 3C, the chart, the text export of the team's report and both consensus
// grids show each stage's figure; the grids and Form 16 put a figure no person saved at its
// stage in parentheses, and Forms 5V and 3V mark only a post-visit save that changed the score.
#include "data/criterios/terminologia.h"
#include "data/examinadores/sispon.h"
#include "data/navegador/swbrowser.h"
#include "exchange/textoexport.h"
#include "reports/form16.h"
#include "reports/form6.h"
#include "reports/formperc.h"
#include "reports/formpont.h"
#include "reports/grafico.h"
#include "scoring/qdpont.h"
#include "support/textutil.h"
#include "testsupport/reports/tabelasfixture.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/tabela.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace vorlap::test {
namespace {

struct Janelas : GuiTest {
    void TestBody() override {}
};

// The worked evaluation's wording of percentages; the automatic proposal of every item 27.5
// over two factors; the forms' feet word a score as its percentage.
class PontuacaoFiguras : public PontuacaoTabelas {
public:
    bool lAutoCalcPerc(int examiner, int, const std::string&, double& score,
                       std::string& detail) override {
        if (examiner != 0) return false;
        score = 27.5;
        detail = "{25,30}";
        return true;
    }
    std::string cTxtPercDet(int plan, const std::string& item, double score,
                            const std::string& detail) override {
        return cTxtPerc(plan, item, score, detail, false);
    }
};

// A score editor that answers a fixed score, as the consensus dialog would after "Ok".
class EditorFixo : public EDITORPON {
public:
    EditorFixo(double score, std::string detail) : score_(score), detail_(std::move(detail)) {}
    bool lVerifica() override { return true; }
    double nValPerc() override { return score_; }
    std::string cValDetPon() override { return detail_; }
    CONTROLE* oControle() override { return nullptr; }

private:
    double score_;
    std::string detail_;
};

// Blank-separated tokens of a text, joined by one blank.
std::string tokens(const std::string& text) {
    std::istringstream in(text);
    std::string out, w;
    while (in >> w)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The change mark after an item's figure in a line of Form 5C or 5V: "*" or ""; "?" when the
// line does not begin with `begin` (the item, its maximum points and the figure).
std::string marcaApos(const std::string& line, const std::string& begin) {
    if (line.rfind(begin + " ", 0) != 0) return "?";
    return line.compare(begin.size() + 1, 2, "* ") == 0 ? "*" : "";
}

// The consensus figure ending a line of Form 3C or 3V, with its change mark: "27.5%" or
// "35.0% *".
std::string consensoAoFim(const std::string& line) {
    std::vector<std::string> t;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        t.push_back(w);
    if (t.size() >= 2 && t.back() == "*") return t[t.size() - 2] + " *";
    return t.empty() ? std::string() : t.back();
}

class FigurasTest : public TabelasTest {
protected:
    void SetUp() override {
        TabelasTest::SetUp();
        gui = std::make_unique<Janelas>();
        OPARMSIS->cIniRA = "RA";
        OPARMSIS->cIniREX = "REX";
        OPARMSIS->cIniRG = "RG";
        OPARMSIS->cNomeRA = "Relatório de Avaliação"_w;
        // The post-visit grid shows the consensus before the visit beside its own.
        OPARMSIS->lPreCons = true;
        figuras.base = &base();
        figuras.comDetalhe = false;
        for (SISPON** s :
             {&base().oPonEx->oSisPon, &base().oPonItem->oSisPon, &rex().oSisPon, &ra().oSisPon})
            *s = &figuras;
        avaliacaoExemplo();
        // No consensus yet: the worked one is set aside.
        for (const char* item : {"1.1", "1.2", "8.1"})
            poeItem(item, {{"PERCC1", -1.0},
                           {"PERCC2", -1.0},
                           {"PERCC3", -1.0},
                           {"DETPONC1", Value(std::string())}});
    }
    void TearDown() override {
        if (JANELA* g = oQdPontJanela()) g->lFim();
        QApplication::processEvents();
        gui.reset();
        for (SISPON** s :
             {&base().oPonEx->oSisPon, &base().oPonItem->oSisPon, &rex().oSisPon, &ra().oSisPon})
            *s = &pontuacao;
        TabelasTest::TearDown();
    }
    // A team-report comment, saved as the report's editor saves it: the item's consensus stages
    // that no person saved take the proposal.
    void novoRa(const std::string& item, int sign, const std::string& text) {
        COMENTARIO c = com(item, "-1", sign, text);
        const int area = ra().nAbre();
        std::string code, group;
        long rec = 0;
        int field = -1;
        bool written = false;
        const bool ok = ra().lValidaGrava(code, group, "", "", c, false, area, rec, field, true,
                                          true, false, written);
        ra().lFecha(area);
        EXPECT_TRUE(ok && written) << text;
    }
    // A person's save of an item's consensus at a stage, as the consensus dialog's "Ok" writes
    // it.
    void salva(const std::string& item, int stage, double score, const std::string& detail) {
        PONITEMDBF& t = *base().oPonItem;
        const int area = t.nAbre();
        ASSERT_GT(area, 0);
        table::WorkArea* a = table::area(area);
        a->setOrder(1);
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7)));
        EditorFixo editor(score, detail);
        EXPECT_TRUE(t.lFimEdita(area, a->recNo(), stage, 0, &editor,
                                "A equipe discutiu o item e chegou a esta pontuação."_w, true));
        t.lFecha(area);
    }
    // The copy of the picked comments into the team's report: its proposal of every item.
    void copiaParaORelatorio() {
        base().oPonItem->AutoCalcArray(NCANDSIS, {"1.1", "1.2", "8.1"}, true);
    }
    // What the open grid shows in a column, per item, as its rows are painted.
    std::map<std::string, std::string> colunaDaGrade(const std::string& field) {
        std::map<std::string, std::string> out;
        SWBROWSER* brw = oQdPontBrowser();
        if (!brw || !brw->oDlb) {
            ADD_FAILURE() << "no grid";
            return out;
        }
        TABELA& g = *brw->oDlb;
        std::size_t item = g.auColID.size(), col = g.auColID.size();
        for (std::size_t i = 0; i < g.auColID.size(); ++i) {
            if (g.auColID[i].text() == "CODCRIT") item = i;
            if (g.auColID[i].text() == field) col = i;
        }
        if (item == g.auColID.size() || col == g.auColID.size()) {
            ADD_FAILURE() << "no column " << field;
            return out;
        }
        dados::AreaSelecionada keep;
        table::selectArea(g.nArea);
        for (int row = 1; row <= brw->nLinhas; ++row) {
            if (g.bMoveLinha) g.bMoveLinha(row);
            out[dados::semBrancos(g.abColValor[item]({}).text())] = g.abColValor[col]({}).text();
        }
        if (g.bMoveLinha) g.bMoveLinha(g.nLinAtual);
        return out;
    }
    // The tokens of the logged line that begins with the item's code.
    std::string linhaDoItem(const std::string& item) const {
        std::map<int, std::vector<std::pair<int, std::string>>> porLinha;
        for (const auto& t : log.textos)
            porLinha[t.y].push_back({t.x, t.text});
        for (auto& [y, textos] : porLinha) {
            std::sort(textos.begin(), textos.end());
            std::string linha;
            for (const auto& [x, s] : textos)
                linha += s + " ";
            linha = tokens(linha);
            if (linha.rfind(item + " ", 0) == 0) return linha;
        }
        return {};
    }
    // Form 16's score line of each item's first page: "Consenso: ... Visita: ...".
    std::map<std::string, std::string> form16() {
        std::vector<formularios::ComentarioForm> own, report;
        LEFORM16(NCANDSIS, kEx, 0, "TODOS", false, own, report);
        grade(160, 80);
        bool nothing = true;
        GERAFORM16(*tabela, own, report, kEx, nothing);
        despeja();
        EXPECT_FALSE(nothing);
        std::map<std::string, std::string> out;
        std::string pontos;
        for (const auto& t : log.textos) {
            if (t.text.rfind("Pontuação Individual: "_w, 0) == 0) pontos = t.text;
            const std::string cabeca = CTRADUZTOKEN("Item") + ": ";
            if (t.text.rfind(cabeca, 0) == 0 && !pontos.empty()) {
                const std::string item = t.text.substr(cabeca.size(), 3);
                if (!out.count(item)) out[item] = tokens(pontos.substr(pontos.find("Consenso:")));
                pontos.clear();
            }
        }
        return out;
    }
    // Form 6's score foot of each item, by sign.
    std::map<std::string, std::string> form6() {
        std::vector<formularios::ComentarioForm> coms;
        EXPECT_GT(NCOMRAF6(NCANDSIS, 0, "TODOS", false, false, false, false, coms), 0);
        grade(120, 80);
        GERAFORM6(*tabela, coms, "");
        despeja();
        std::map<std::string, std::string> out;
        std::string item;
        const std::string cabeca = CTRADUZTOKEN("Item") + ": ";
        for (const auto& t : log.textos) {
            if (t.text.rfind(cabeca, 0) == 0) item = t.text.substr(cabeca.size(), 3);
            if (t.text.find("Pontuação de consenso"_w) != std::string::npos)
                out[item] = tokens(t.text);
        }
        return out;
    }
    // The table forms' line of each item.
    template <typename Gera>
    std::map<std::string, std::string> tabelaForm(int columns, Gera gera) {
        grade(columns, 60);
        gera(*tabela);
        despeja();
        std::map<std::string, std::string> out;
        for (const char* item : {"1.1", "1.2", "8.1"})
            out[item] = linhaDoItem(item);
        return out;
    }
    // The text export's score table line of each item, at the stage (0: the last complete).
    std::map<std::string, std::string> exportacao(int stage) {
        std::string texto;
        {
            SaidaTexto s(texto);
            EXPECT_TRUE(LGERARATEXTO(s, NCANDSIS, stage, "Empresa Modelo S.A.", 1, true, false));
        }
        std::map<std::string, std::string> out;
        std::istringstream in(texto);
        std::string l;
        while (std::getline(in, l))
            for (const char* item : {"1.1", "1.2", "8.1"})
                if (l.rfind(std::string(item) + " ", 0) == 0 && !out.count(item))
                    out[item] = tokens(l);
        return out;
    }

    PontuacaoFiguras figuras;
    std::unique_ptr<Janelas> gui;
};

// The consensus of each item, stage by stage, as a table of cases.
struct Figura {
    const char* item;
    const char* antes;       // stage 1's figure
    bool antesGravada;       // a person saved stage 1
    const char* depois;      // stage 2's figure (and stage 3's, which follows it)
    bool depoisGravada;      // a person saved stage 2
    const char* formPrefixo; // Forms 5C/5V/3C: the item's description and maximum points
};

TEST_F(FigurasTest, EveryFormShowsTheSameFigureAndTheGridsAndForm16MarkWhatNoPersonSaved) {
    // The team's report: an opportunity for improvement on each item; each save proposes the
    // consensus of the stages no person saved.
    novoRa("1.1", 3, "Não há revisão periódica dos valores."_w);
    novoRa("1.2", 3, "As partes interessadas não são ouvidas."_w);
    novoRa("8.1", 4, "Receita sem meta definida há três anos."_w);
    // The consensus meeting saves 1.2 and 8.1; the copy into the report proposes 1.1's stages;
    // after the visit, 8.1 is saved again.
    salva("1.2", 1, 42.5, "{40,45}");
    salva("8.1", 1, 62.5, "{60,65}");
    copiaParaORelatorio();
    salva("8.1", 2, 77.5, "{75,80}");
    const Figura casos[] = {
        {"1.1", "27.5%", false, "27.5%", false, "1.1 Governança 30.0"},
        {"1.2", "42.5%", true, "42.5%", false, "1.2 Texto do item 1.2 20.0"},
        {"8.1", "62.5%", true, "77.5%", true, "8.1 Resultados econômicos 50.0"},
    };
    auto marca = [](const char* figure, bool saved) {
        return saved ? std::string(figure) : "(" + std::string(figure) + ")";
    };

    const auto f16 = form16();
    const auto f6 = form6();
    const auto f5c =
        tabelaForm(100, [](IMPRESSORAEMF& c) { GERAFORM5C(c, NCANDSIS, false, {}, {}); });
    const auto f5v =
        tabelaForm(100, [](IMPRESSORAEMF& c) { GERAFORM5V(c, NCANDSIS, false, {}, {}); });
    const auto f3c = tabelaForm(185, [](IMPRESSORAEMF& c) {
        GERAFORM3C(c, NCANDSIS, {12, 34}, 12, false, {}, {});
    });
    const auto f3v = tabelaForm(185, [](IMPRESSORAEMF& c) {
        GERAFORM3V(c, NCANDSIS, {12, 34}, 0, false, {}, {});
    });
    const Grafico grafico = DadosGrafico3(false);
    const auto texto = exportacao(0);
    const auto texto1 = exportacao(1);
    QDPONT(2230);
    ASSERT_EQ(nQdPontAtividade(), 2230);
    const auto consenso = colunaDaGrade("PERCC1");
    QDPONT(2250);
    ASSERT_EQ(nQdPontAtividade(), 2250);
    const auto posVisita1 = colunaDaGrade("PERCC1");
    const auto posVisita2 = colunaDaGrade("PERCC2");

    ASSERT_EQ(grafico.series.size(), 4u);
    EXPECT_EQ(grafico.series[1].cLegenda, "Consenso");
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const Figura& c = casos[i];
        SCOPED_TRACE(c.item);
        const std::string item = c.item, antes = c.antes, depois = c.depois;
        const std::string prefixo = fromUtf8(c.formPrefixo);
        // Form 16: both stages, each marked when no person saved it.
        EXPECT_EQ(f16.count(item) ? f16.at(item) : "",
                  "Consenso: " + marca(c.antes, c.antesGravada) +
                      " Visita: " + marca(c.depois, c.depoisGravada));
        // Form 6's foot: the last stage's figure, named after the stages a person saved.
        EXPECT_EQ(f6.count(item) ? f6.at(item) : "",
                  tokens((c.depoisGravada ? "Pontuação de consenso pós-visita: "_w
                                          : "Pontuação de consenso: "_w) +
                         depois));
        // The table forms: the figure, unmarked; Forms 5V and 3V mark the post-visit change.
        const std::string muda = c.depoisGravada ? " *" : "";
        EXPECT_EQ(marcaApos(f5c.at(item), prefixo + " " + antes), "") << f5c.at(item);
        EXPECT_EQ(marcaApos(f5v.at(item), prefixo + " " + depois), c.depoisGravada ? "*" : "")
            << f5v.at(item);
        EXPECT_EQ(consensoAoFim(f3c.at(item)), antes) << f3c.at(item);
        EXPECT_EQ(consensoAoFim(f3v.at(item)), depois + muda) << f3v.at(item);
        // The chart plots the post-visit stage, complete for every item.
        ASSERT_EQ(grafico.series[1].valores.size(), 3u);
        EXPECT_EQ(CSTRPERC(grafico.series[1].valores[i], 5, 1) + "%", " " + depois);
        // The text export: the last complete stage (the post-visit one), and the first.
        EXPECT_NE(texto.count(item) ? texto.at(item).find(" " + depois + " ") : std::string::npos,
                  std::string::npos)
            << (texto.count(item) ? texto.at(item) : "");
        EXPECT_NE(texto1.count(item) ? texto1.at(item).find(" " + antes + " ") : std::string::npos,
                  std::string::npos)
            << (texto1.count(item) ? texto1.at(item) : "");
        // Both grids: the stage's figure, in parentheses when no person saved it.
        EXPECT_EQ(dados::semBrancos(consenso.count(item) ? consenso.at(item) : ""),
                  marca(c.antes, c.antesGravada));
        EXPECT_EQ(dados::semBrancos(posVisita1.count(item) ? posVisita1.at(item) : ""),
                  marca(c.antes, c.antesGravada));
        EXPECT_EQ(dados::semBrancos(posVisita2.count(item) ? posVisita2.at(item) : ""),
                  marca(c.depois, c.depoisGravada));
    }
}

// The post-visit change mark needs a consensus before the visit, not a person's save of it: the
// copy into the report proposes every item's consensus (never stamped); after the visit, 1.1 is
// saved with another score and 1.2 with the same one, and 8.1's post-visit stage still follows
// the proposal. Only 1.1 is marked as changed after the visit, in Forms 5V and 3V; the
// post-visit grid shows each figure, in parentheses where no person saved it.
TEST_F(FigurasTest, APostVisitSaveThatChangesAProposedConsensusIsMarkedAsChanged) {
    copiaParaORelatorio();
    salva("1.1", 2, 35.0, "{30,40}");
    salva("1.2", 2, 27.5, "{25,30}");
    struct Caso {
        const char* item;
        const char* formPrefixo;
        const char* visita; // the post-visit figure in Form 5V, with its mark
        const char* grade;  // the post-visit grid's figure
    };
    const Caso casos[] = {
        {"1.1", "1.1 Governança 30.0", "35.0% *", "35.0%"},
        {"1.2", "1.2 Texto do item 1.2 20.0", "27.5%", "27.5%"},
        {"8.1", "8.1 Resultados econômicos 50.0", "27.5%", "(27.5%)"},
    };
    const auto f5v =
        tabelaForm(100, [](IMPRESSORAEMF& c) { GERAFORM5V(c, NCANDSIS, false, {}, {}); });
    const std::string nota5v = linha(60);
    const auto f3v = tabelaForm(185, [](IMPRESSORAEMF& c) {
        GERAFORM3V(c, NCANDSIS, {12, 34}, 0, false, {}, {});
    });
    QDPONT(2250);
    ASSERT_EQ(nQdPontAtividade(), 2250);
    const auto antes = colunaDaGrade("PERCC1");
    const auto depois = colunaDaGrade("PERCC2");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        const std::string item = c.item, visita = c.visita;
        const std::size_t branco = visita.find(' ');
        const std::string figura = visita.substr(0, branco);
        const std::string marca = branco == std::string::npos ? "" : "*";
        EXPECT_EQ(marcaApos(f5v.at(item), fromUtf8(c.formPrefixo) + " " + figura), marca)
            << f5v.at(item);
        EXPECT_EQ(consensoAoFim(f3v.at(item)), visita) << f3v.at(item);
        EXPECT_EQ(dados::semBrancos(antes.count(item) ? antes.at(item) : ""), "(27.5%)");
        EXPECT_EQ(dados::semBrancos(depois.count(item) ? depois.at(item) : ""), c.grade);
    }
    EXPECT_EQ(nota5v, "*: Pontuação alterada após visita"_w);
}

} // namespace
} // namespace vorlap::test
