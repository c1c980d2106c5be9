/*
 * Draws Form 9T on one page of a table grid: two-line headers over seven count columns, then a
 * walk over the plan's criteria in which each item gets a row of counts, each criterion may get a
 * title, rules and a subtotal, and a grand total sits at a fixed line near the page foot. NF9TLINS
 * sizes the grid from the plan before drawing, and IMPFORM9T hands GERAFORM9T to the table
 * printer. The dialog keeps its controls in the state shared by the table forms and reads the plan
 * and the preview flag when printing is asked.
 */
#include "reports/form9t.h"

#include "data/base/parmsistema.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/ponver.h"
#include "reports/comentariosform.h"
#include "reports/consultasform.h"
#include "reports/dialogotabela.h"
#include "reports/formularios.h"
#include "reports/tabelaform.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/radio.h"

#include <algorithm>

namespace vorlap {

namespace {

// The left edges of the seven count columns, in the order of ContagemForm9T; escreveContagens
// indexes this array by a count's position, so both must keep seven entries.
constexpr double kColunas9T[] = {76, 83, 90, 97, 103, 109, 115};
constexpr double kLargContagem = 6;
constexpr double kLargDesc = 74;
// The vertical rule of a criterion's block stands at 97, the left edge of the fourth column,
// between the standard-PV count and the outcome counts.
constexpr double kColSeparador = 97;

void escreveContagens(IMPRESSORAEMF& c, double line, const ContagemForm9T& n) {
    for (std::size_t k = 0; k < n.size(); ++k)
        c.TextoAlin(line, kColunas9T[k], kLargContagem, 1, std::to_string(n[k]));
}

// Adds b into a position by position; it builds each criterion's subtotal and the grand total.
void soma(ContagemForm9T& a, const ContagemForm9T& b) {
    for (std::size_t k = 0; k < a.size(); ++k)
        a[k] += b[k];
}

} // namespace

// Gives all zeros without the system base. The PF and OM counts stay zero without the report
// table, and the five PV counts stay zero unless the verification-point table is a PONVERDBF.
ContagemForm9T aContagemForm9T(int candidate, int plan, const std::string& item) {
    ContagemForm9T n{};
    if (!OBASESIS) return n;
    if (OBASESIS->oComRa) {
        int pf = 0, om = 0;
        OBASESIS->oComRa->ContaPaiPV(item, pf, om);
        n[0] = pf;
        n[1] = om;
    }
    if (auto* pv = dynamic_cast<PONVERDBF*>(OBASESIS->oPonVer.get())) {
        long mais = 0, igual = 0, menos = 0, nenhum = 0, padrao = 0;
        // The five counts come back by reference and go to positions 2 to 6 so they line up with
        // the headers: standard, none, then CSITPARAC(3), (2) and (1).
        pv->lPVsPorItem(candidate, plan, item, mais, igual, menos, nenhum, padrao);
        n[2] = padrao;
        n[3] = nenhum;
        n[4] = menos;
        n[5] = igual;
        n[6] = mais;
    }
    return n;
}

int NF9TCOLS() {
    return 120;
}

int NF9TLINS(int plan, bool detail) {
    if (detail) return 56;
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!crit) return 60;
    const int itens = static_cast<int>(crit->acCodCrit(plan, -1).size());
    const int criterios = static_cast<int>(crit->acCodCrit(plan, 1).size());
    // In half lines: 9 + items + criteria x 3 (or 0.5), rounded up. Under criteria, each
    // criterion takes its name, its total and a quarter line after each of its two rules.
    const int meias = 18 + 2 * itens + criterios * (lItensSobCriterios(*crit) ? 6 : 1);
    // Example: 30 items and 8 criteria give 18 + 60 + 48 = 126 half lines, so 63 lines with items
    // under criteria; without that layout 18 + 60 + 8 = 86 gives 43, and the floor of 60 applies.
    return std::max(60, (meias + 1) / 2);
}

void F9TINIPAG(IMPRESSORAEMF& c, const std::string& suffix) {
    std::string titulo = "QUADRO-RESUMO DAS SINALIZAÇÕES DOS PONTOS DE VERIFICAÇÃO"_w;
    if (!suffix.empty()) titulo += "\r\n" + suffix;
    CabecalhoTabela(c, cNomeFormulario("9T"), titulo, NF9TCOLS());
    c.TextoTruncado(5.5, 1, kLargDesc, 0, CTRADUZTOKEN("Itens") + " de Avaliação"_w);
    const std::string ra = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    const std::string cabecalhos[] = {
        "PFs*\r\n" + ra,
        "OMs*\r\n" + ra,
        "PVs\r\nPad.",
        "PVs\r\n(?)",
        "PVs\r\n(" + CSITPARAC(3) + ")",
        "PVs\r\n(" + CSITPARAC(2) + ")",
        "PVs\r\n(" + CSITPARAC(1) + ")",
    };
    for (std::size_t k = 0; k < 7; ++k)
        c.LinsTxtAlin(5.5, kColunas9T[k], 2, kLargContagem, 1, cabecalhos[k]);
}

void F9TFIMPAG(IMPRESSORAEMF& c, double lastLine, const FontePtr& smallFont) {
    RodapeTabela(c, lastLine, NF9TCOLS(),
                 "*: Considerados somente PFs e OMs que deram origem a PVs", smallFont);
}

// Draws nothing without the criteria table. `detail` only changes the grid height L, which places
// the grand total 1.5 lines above the foot and the footer at L, so the total stays at the page
// bottom however many rows come before it.
void GERAFORM9T(IMPRESSORAEMF& c, int candidate, int plan, bool detail, const std::string& suffix) {
    CRITDBF* critp = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!critp) return;
    CRITDBF& crit = *critp;
    FerramentasTabela f = CriaFerramentasTabela(c);
    const double L = NF9TLINS(plan, detail);
    const bool sob = lItensSobCriterios(crit);
    F9TINIPAG(c, suffix);
    double linha = 7;
    double topoCrit = linha;
    ContagemForm9T doCrit{}, geral{};
    PasseioCriterios passeio;
    // The subtotal joins the grand total with or without the criteria layout, so the grand total
    // is built only from closed criteria.
    passeio.fecha = [&](const std::string&) {
        if (sob) {
            // A quarter line down: the descenders of the row above stay clear of the rule.
            linha += 0.25;
            c.Linha(topoCrit, kColSeparador, linha, kColSeparador, f.oCanetaPont);
            c.LinhaHor(linha, std::nullopt, std::nullopt, f.oCanetaPont);
            c.TextoTruncado(linha, 1, kLargDesc, 0, "Total");
            escreveContagens(c, linha, doCrit);
            linha += 1;
        }
        soma(geral, doCrit);
    };
    // Half a line separates criteria. Under criteria, the name and its rule add 1.75 lines and the
    // close adds 1.25, which is the 3 lines a criterion costs in NF9TLINS.
    passeio.abre = [&](const std::string& criterio, const std::vector<std::string>&) {
        linha += 0.5;
        if (sob) {
            c.TextoTruncado(linha, 1, kLargDesc, 0, formularios::cDescCritForm(crit, criterio));
            // The rule a quarter line below the name's line, clear of its descenders.
            linha += 1.25;
            c.LinhaHor(linha, std::nullopt, std::nullopt, f.oCanetaPont);
        }
        // The vertical rule drawn at the close runs from here, just under this criterion's rule,
        // down to its total row; the subtotal restarts at zero.
        topoCrit = linha;
        doCrit = ContagemForm9T{};
    };
    passeio.item = [&](const std::string& item, int) {
        const ContagemForm9T n = aContagemForm9T(candidate, plan, item);
        c.TextoTruncado(linha, 1, kLargDesc, 0, formularios::cDescCritForm(crit, item));
        escreveContagens(c, linha, n);
        soma(doCrit, n);
        linha += 1;
    };
    PercorreCriterios(crit, crit.acCodCrit(plan, -1), passeio);
    c.TextoTruncado(L - 1.5, 1, kLargDesc, 0, "Total Geral");
    escreveContagens(c, L - 1.5, geral);
    F9TFIMPAG(c, L, f.oFontePeq);
    LiberaFerramentasTabela(f);
}

bool IMPFORM9T(bool preview, int plan, bool detail, CAIXADIALOGOVORLANE* dialog) {
    // The candidate is read now and copied into the drawing callback, so the table is drawn for
    // the candidate that was current when printing was asked.
    const int candidato = NCANDSIS;
    return lImprimeTabela("9T", preview, NF9TCOLS(), NF9TLINS(plan, detail), dialog,
                          [=](IMPRESSORAEMF& c) { GERAFORM9T(c, candidato, plan, detail, {}); });
}

// --- the dialog ---------------------------------------------------------------------------------

namespace {

// The dialog's state lives with the table forms' dialogs, so that the road closes it once the
// canvas is had; the plan is kept in the order's variable.
DialogoTabela& estado() {
    return estadoDialogoTabela("9T");
}

// Re-entry is refused while a print runs. AtzVariavel moves the controls' values into vOrdem and
// vVisualiza before they are read; the plan is 1, 2, or 0 for both.
void imprimeDoDialogo() {
    DialogoTabela& d = estado();
    if (!d.dlg || d.imprimindo) return;
    d.dlg->AtzVariavel();
    const int plano = static_cast<int>(d.vOrdem->number());
    const bool visualiza = d.vVisualiza->logical();
    // The dialog pointer is kept apart because printing closes the dialog once the canvas is had,
    // and its close handler resets the shared state to an empty DialogoTabela.
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    d.imprimindo = true;
    if (d.imprimir) d.imprimir->Desabilita();
    IMPFORM9T(visualiza, plano, false, dlg);
    // The state is fetched again after printing. The button is re-enabled only while a dialog is
    // still registered, which is no longer so once the dialog has closed.
    DialogoTabela& depois = estado();
    if (depois.dlg) {
        depois.imprimindo = false;
        if (depois.imprimir) depois.imprimir->Habilita();
    }
}

} // namespace

CAIXADIALOGOVORLANE* dialogoForm9T() {
    return estado().dlg;
}

// A second call only raises the open dialog. The plan starts at 0, the radio's value for both
// plans, and stays 0 when the criteria hold a single plan and no radio is built.
void FORM9T() {
    DialogoTabela& d = estado();
    if (d.dlg) {
        d.dlg->Traz();
        return;
    }
    if (LATVOBSOLETA(2950) || LATVOBSOLETA(300)) return;
    if (!OBASESIS || !OBASESIS->oCrit) return;
    d.vOrdem = std::make_shared<Value>(0.0);
    d.vVisualiza = std::make_shared<Value>(true);
    int state = 1;
    d.dlg = SWDIALOGOFORM(
        "Formulario9T", "Impressão do Formulário 9T"_w,
        [] {
            // Closing always succeeds and wipes the state, so the next FORM9T builds a fresh
            // dialog.
            estado() = DialogoTabela{};
            return true;
        },
        state);
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    CONTROLE* acima = nullptr;
    if (OBASESIS->oCrit->nPlanos() > 1) {
        CAIXAGRUPO* g = SWGRUPO("Plano", true, dlg);
        g->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
        RADIOMENU* r = SWRADIO({"Excelência"_w, "Conformidade", "Ambos"},
                               Array{Value(1.0), Value(2.0), Value(0.0)},
                               formularios::vinculoForm(d.vOrdem), {}, TAM_AUTO, false, g);
        r->InfoPos(POS_ESQUERDA, g, 0, POS_TOPO, g, 0);
        acima = g;
    }
    // The footer holds the preview check box and the print button. It sits under the plan group,
    // or at the top when there is no group, and the button is kept so that printing can disable
    // it.
    d.imprimir =
        formularios::RodapeDialogoForm(dlg, acima, 4, d.vVisualiza, [] { imprimeDoDialogo(); });
    dlg->Abre(false, state);
}

} // namespace vorlap
