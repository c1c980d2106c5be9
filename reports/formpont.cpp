/*
 * Prints the score tables, Forms 2, 5M, 5C and 5V: each item's maximum points (A), a percentage
 * (B) and the points A×B, grouped by criterion, with criterion totals and a grand total. FORMPONT
 * lays out the pages by walking the criteria through a `PasseioCriterios` whose `abre`, `item` and
 * `fecha` callbacks draw the rows and keep the sums. Each generator hands FORMPONT callbacks over
 * its own table: `position` finds the item's record first, then the percentage, detail and text
 * callbacks read what it found. `NotaPagina` collects the changed-score flag of one page and
 * clears it at each footer. The IMPFORM functions wrap the generators in `lImprimeTabela` with the
 * grid size, and the FORM functions open their dialogs.
 */
#include "reports/formpont.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "reports/algarismos.h"
#include "reports/comentariosform.h"
#include "reports/consultasform.h"
#include "reports/dialogotabela.h"
#include "reports/formularios.h"
#include "reports/tabelaform.h"
#include "scoring/catalogo.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/controle.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <algorithm>
#include <cmath>

namespace vorlap {

using dados::AreaPropria;
using dados::cCampo;
using dados::cPad;
using dados::cStrN;
using dados::nCampo;
using dados::semBrancosDireita;

namespace {

// Columns of the score tables.
constexpr double kColDesc = 1, kLargDesc = 75;
// The A column starts where the description ends. B follows at 85, the change mark sits just past
// B at 92, and the points column is at 95.
constexpr double kColA = 76, kLargA = 6;
constexpr double kColB = 85, kLargB = 7;
constexpr double kColMarca = 92;
constexpr double kColPontos = 95, kLargPontos = 6;
constexpr double kLinCorpo = 7.5;

// May return null, so every caller checks it before use.
SISPON* sisPon() {
    return formularios::sisPonForm();
}

// The macro-factors of an item's type when the plan's detail is the macro-factor detail.
std::vector<std::string> fatoresDoItem(const CRITDBF& crit, int plan, const std::string& item) {
    SISPON* s = sisPon();
    // Without a SISPON, or when the plan's detail kind is not 4, the item gets no factor rows and
    // its height in FORMPONT does not grow.
    if (!s || s->nTipoDetPon(plan) != 4) return {};
    return s->acIdFator(crit.nTipoCrit(item));
}

} // namespace

int NFPONTCOLS() {
    return 100;
}

int nLinsFormPont(int items, int criteria, bool itemsBelowCriteria, bool paginated) {
    // With pagination the page height is fixed and FORMPONT breaks pages. Without it the page is
    // sized to hold the whole table on one page.
    if (paginated) return 56;
    // In half lines: 10 + items + criteria x 3 (or 0.5), rounded up. Under criteria, each
    // criterion takes its name, its total and a quarter line after each of its two rules.
    const int meias = 20 + 2 * items + criteria * (itemsBelowCriteria ? 6 : 1);
    // `(meias + 1) / 2` rounds half lines up. Example: 50 items and 10 criteria under criteria
    // give 20 + 100 + 60 = 180 half lines, which is 90 lines. 20 items and 3 criteria not under
    // criteria give 63, which rounds to 32 and is then raised to the floor of 60.
    return std::max(60, (meias + 1) / 2);
}

int NFPONTLINS(int plan, bool paginated) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    // Without a criteria base the counts are unknown, so the fixed sizes are used.
    if (!crit) return paginated ? 56 : 60;
    return nLinsFormPont(static_cast<int>(crit->acCodCrit(plan, -1).size()),
                         static_cast<int>(crit->acCodCrit(plan, 1).size()),
                         lItensSobCriterios(*crit), paginated);
}

int NLINSF2(bool detail) {
    return NFPONTLINS(1, detail);
}
// 5M is never paginated, because GERAFORM5M always prints without detail.
int NLINSF5M() {
    return NFPONTLINS(1, false);
}
int NLINSF5C(bool detail) {
    return NFPONTLINS(1, detail);
}
int NLINSF5V(bool detail) {
    return NFPONTLINS(1, detail);
}

std::string cDescPontuacaoItens() {
    return "Pontuação "_w + CTRADUZTOKEN("dos itens") + " de Avaliação"_w;
}

void FPONTINIPAG(IMPRESSORAEMF& c, const std::string& formName, const std::string& title,
                 const std::string& descHeading, const std::string& headingB) {
    CabecalhoTabela(c, formName, title, NFPONTCOLS());
    c.TextoTruncado(6, kColDesc, kLargDesc, 0, descHeading);
    // Each heading is two centred lines, with its letter under the label.
    c.LinsTxtAlin(5.5, 74.5, 2, 9, 2, "TotMáx\r\n(A)"_w);
    c.LinsTxtAlin(5.5, 83.5, 2, 10, 2, headingB + "\r\n(B)");
    c.LinsTxtAlin(5.5, 93.5, 2, 9, 2, "Pontos\r\n(AxB)");
}

void FPONTFIMPAG(IMPRESSORAEMF& c, double lastLine, const std::string& footnote,
                 const FontePtr& smallFont) {
    RodapeTabela(c, lastLine, NFPONTCOLS(), footnote, smallFont);
}

// Any callback may be empty. For each item, `position` is called before `perc`, `detailLiteral`
// and `percText`, so generators can keep the found record in shared state. A negative `perc` means
// no score.
void FORMPONT(IMPRESSORAEMF& c, int plan, bool detail, int candidate, const std::string& formName,
              const std::string& title, const std::string& descHeading, const std::string& headingB,
              std::function<void(const std::string& item)> position, std::function<double()> perc,
              std::function<std::string()> detailLiteral, std::function<std::string()> percText,
              std::function<std::string()> footnote) {
    CRITDBF* critp = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    // Without a criteria base nothing is drawn, not even the page head.
    if (!critp) return;
    CRITDBF& crit = *critp;
    // May be null. A then comes from the criterion's own points.
    PONITEMDBF* ponItem = OBASESIS->oPonItem.get();
    SISPON* sis = sisPon();
    FerramentasTabela f = CriaFerramentasTabela(c);
    // With detail, L is the fixed 56 and pages break. Without detail, L already fits every row, so
    // the break checks below are skipped. The grand total goes at L - 1.5, and items must end by L
    // - 3.
    const double L = NFPONTLINS(1, detail);
    const double C = NFPONTCOLS();
    const bool sob = lItensSobCriterios(crit);
    const std::vector<std::string> itens = crit.acCodCrit(plan, -1);
    // Called exactly once per page footer. NotaPagina clears its flag on each call, so the note
    // follows the rows drawn since the previous footer.
    auto rodape = [&] { return footnote ? footnote() : std::string(); };
    auto cabecalho = [&] { FPONTINIPAG(c, formName, title, descHeading, headingB); };
    // Draws the continuation marker, closes the page with its footer and starts the next head. The
    // caller resets `linha`.
    auto quebra = [&] {
        ContinuaTabela(c, L, C);
        FPONTFIMPAG(c, L, rodape(), f.oFontePeq);
        cabecalho();
    };

    cabecalho();
    double linha = kLinCorpo;
    bool paginaComItem = false;
    // The criterion sums are reset in `abre` and added to the grand sums in `fecha`. Values are
    // summed as returned by `nDecimosDe`.
    long long maxGeral = 0, pontosGeral = 0, maxCrit = 0, pontosCrit = 0;
    std::size_t itensDoCrit = 0;

    PasseioCriterios passeio;
    // Even when items are not under criteria and no total row is drawn, the criterion sums still
    // reach the grand total.
    passeio.fecha = [&](const std::string&) {
        if (sob) {
            // A quarter line down: the descenders of the row above stay clear of the rule.
            linha += 0.25;
            c.LinhaHor(linha, std::nullopt, std::nullopt, f.oCanetaPont);
            c.TextoTruncado(linha, kColDesc, kLargDesc, 0, "Total");
            c.TextoAlin(linha, kColA, kLargA, 1, cDecimos(maxCrit));
            // B of a total row is the points as a share of the maximum.
            c.TextoAlin(linha, kColB, kLargB, 1, cPercDoTotal(pontosCrit, maxCrit));
            c.TextoAlin(linha, kColPontos, kLargPontos, 1, cDecimos(pontosCrit));
            linha += 1;
        }
        maxGeral += maxCrit;
        pontosGeral += pontosCrit;
    };
    passeio.abre = [&](const std::string& criterio, const std::vector<std::string>& doCrit) {
        if (detail) {
            // Estimates the criterion's block so that it starts on a new page when it won't fit.
            // Each item takes 1 line plus a 0.5 gap, less the first gap, and each factor row takes
            // 0.5. A heading under criteria adds 3: 0.5 + 1.25 + 0.25 + 1. Example: 3 items with
            // no factors under criteria give 3 + 4.5 - 0.5 = 7. At `linha` 40 with L 56, 40 + 7 -
            // 1 = 46 <= 53, so there is no break.
            double altura = (sob ? 3 : 0.5) + 1.5 * static_cast<double>(doCrit.size()) - 0.5;
            for (const std::string& it : doCrit)
                altura += 0.5 * static_cast<double>(fatoresDoItem(crit, plan, it).size());
            // A page still empty keeps the block: breaking again would only leave it blank.
            if (paginaComItem && linha + altura - 1 > L - 3) {
                quebra();
                linha = kLinCorpo;
                paginaComItem = false;
            }
        }
        // Every criterion is preceded by a half-line gap.
        linha += 0.5;
        if (sob) {
            c.TextoTruncado(linha, kColDesc, kLargDesc, 0,
                            formularios::cDescCritForm(crit, criterio));
            // The rule a quarter line below the name's line, clear of its descenders.
            linha += 1.25;
            c.LinhaHor(linha, std::nullopt, std::nullopt, f.oCanetaPont);
        }
        maxCrit = pontosCrit = 0;
        // Lets `item` tell when it is drawing the criterion's last item, which carries the total
        // row after it.
        itensDoCrit = doCrit.size();
    };
    passeio.item = [&](const std::string& item, int indice) {
        const std::vector<std::string> fatores =
            detail ? fatoresDoItem(crit, plan, item) : std::vector<std::string>{};
        if (detail) {
            // The gap between items exists only with detail, which matches the 1.5 per item in
            // `abre`.
            if (indice > 0) linha += 0.5;
            // An item whose rows (and the criterion's total after the last) would pass L - 3
            // goes to the next page when this one already holds an item.
            // The line of its last row: the item, its factor rows, the criterion's total.
            double ultima = linha;
            if (!fatores.empty()) ultima += 0.5 + 0.5 * static_cast<double>(fatores.size());
            // The total row below the last item adds 0.25 + 1. Example: `linha` 50 with two
            // factors gives 50 + 0.5 + 1 = 51.5. As the last item this becomes 52.75, which is
            // still within 56 - 3.
            if (sob && static_cast<std::size_t>(indice) + 1 == itensDoCrit) ultima += 1.25;
            if (paginaComItem && ultima > L - 3) {
                quebra();
                // `paginaComItem` is not cleared here, because the item drawn next sets it again.
                linha = kLinCorpo;
            }
        }
        c.TextoTruncado(linha, kColDesc, kLargDesc, 0, formularios::cDescCritForm(crit, item));
        const long long A =
            nDecimosDe(ponItem ? ponItem->nPontosMax(candidate, item) : crit.nPontosCrit(item));
        // A negative maximum shows and counts as 0.
        c.TextoAlin(linha, kColA, kLargA, 1, cDecimos(std::max(0LL, A)));
        // Must come before the other callbacks, whose answers refer to this item's record.
        if (position) position(item);
        const long long P = nDecimosDe(perc ? perc() : -1);
        const std::string det = detailLiteral ? detailLiteral() : std::string();
        std::string texto = percText ? percText() : std::string();
        // The trailing mark is taken off the text and drawn in its own column instead.
        const bool marca = lTiraMarca(texto);
        c.TextoAlin(linha, kColB, kLargB, 1, texto);
        if (marca) c.Texto(linha, kColMarca, "*");
        // An item without a score shows dashes and adds no points, but its maximum still counts in
        // `maxCrit`, so it lowers the criterion's percentage.
        if (P < 0) {
            c.TextoAlin(linha, kColPontos, kLargPontos, 1, cTracos());
        } else {
            const long long pts = nPontosDecimos(std::max(0LL, A), P);
            c.TextoAlin(linha, kColPontos, kLargPontos, 1, cDecimos(pts));
            pontosCrit += pts;
        }
        linha += 1;
        maxCrit += std::max(0LL, A);
        paginaComItem = true;
        // The B values of the factor rows come from the record's detail literal, or from the
        // plan's empty detail when there is none. A factor beyond the last sub-text gets a blank
        // B.
        if (!fatores.empty() && sis) {
            const std::string literal = det.empty() ? sis->cDetPonVazio(plan, item) : det;
            const std::vector<std::string> subs = sis->acTxtSubPerc(plan, item, literal);
            for (std::size_t k = 0; k < fatores.size(); ++k) {
                c.TextoAlin(linha, kColDesc, kLargDesc, 1, CTEXTOFATOR(fatores[k], 1), f.oFontePeq);
                if (k < subs.size()) c.TextoAlin(linha, kColB, kLargB, 1, subs[k], f.oFontePeq);
                linha += 0.5;
            }
        }
    };
    PercorreCriterios(crit, itens, passeio);

    // The grand total is placed at a fixed line near the foot of the last page, whatever line the
    // rows reached.
    c.TextoTruncado(L - 1.5, kColDesc, kLargDesc, 0, "Total Geral");
    c.TextoAlin(L - 1.5, kColA, kLargA, 1, cDecimos(maxGeral));
    c.TextoAlin(L - 1.5, kColB, kLargB, 1, cPercDoTotal(pontosGeral, maxGeral));
    c.TextoAlin(L - 1.5, kColPontos, kLargPontos, 1, cDecimos(pontosGeral));
    // The last page gets a footer but no continuation marker.
    FPONTFIMPAG(c, L, rodape(), f.oFontePeq);
    LiberaFerramentasTabela(f);
}

// --- the four generators --------------------------------------------------------------------

namespace {

// The changed-score flag of the page and its footnote.
struct NotaPagina {
    // `base` is the form's footnote, and `nota` is the line added when a changed value appears on
    // the page.
    std::string base, nota;
    bool marcada = false;
    // The footer of a page is built before the next page's texts are read, so the note lands only
    // on pages that hold a marked item. Clearing the flag starts each page unmarked.
    std::string rodape() {
        std::string r = marcada ? cRodapeComNota(base, nota) : base;
        marcada = false;
        return r;
    }
};

std::string textoVazio(const std::string& item) {
    SISPON* s = sisPon();
    // The text of an item with no record is built with a percentage of -1. Without a SISPON it is
    // empty.
    return s ? s->cTxtPerc(1, item, -1, {}, false) : std::string();
}

// An item's PONITEM record: the percentage and detail of a stage, the text at that stage,
// and the mark of a change at the stage when `mark`.
void geraPorItem(IMPRESSORAEMF& c, int candidate, bool detail, int stage, bool mark,
                 const std::string& code, const std::string& title, const std::string& headingB,
                 const std::string& note, const std::string& footnote) {
    PONITEMDBF* t = OBASESIS ? OBASESIS->oPonItem.get() : nullptr;
    if (!t) return;
    // When the area can't be opened, nothing is printed at all.
    AreaPropria a(*t, 1);
    if (!a.ok()) return;
    NotaPagina nota{footnote, note};
    bool achou = false;
    std::string atual;
    // The stage selects the fields: stage 1 reads PERCC1 and DETPONC1, and stage 2 reads PERCC2
    // and DETPONC2.
    const std::string campoP = "PERCC" + std::to_string(stage);
    const std::string campoD = "DETPONC" + std::to_string(stage);
    FORMPONT(
        c, 1, detail, candidate, cNomeFormulario(code), title, cDescPontuacaoItens(), headingB,
        [&](const std::string& item) {
            atual = item;
            // The key is the candidate in 4 digits followed by the item padded to 7. `achou` and
            // `atual` are read by the callbacks that follow.
            achou = dados::lBusca(*a, cStrN(candidate, 4) + cPad(item, 7));
        },
        [&] { return achou ? nCampo(*a, campoP) : -1.0; },
        [&] { return achou ? semBrancosDireita(cCampo(*a, campoD)) : std::string(); },
        [&] {
            if (!achou) return textoVazio(atual);
            std::string s = t->cTextoPerc(a.numero(), stage, false);
            // The star and the page's note are raised only for forms asked to mark changes, and
            // only when the record shows a change at this stage.
            if (mark && t->lMudouPerc(a.numero(), stage)) {
                s += "*";
                nota.marcada = true;
            }
            return s;
        },
        [&] { return nota.rodape(); });
}

} // namespace

void GERAFORM2(IMPRESSORAEMF& c, int candidate, int examiner, bool detail,
               const std::string& suffix, const std::string& footnote) {
    // Reads the examiner's own records, keyed by candidate, examiner in 5 digits and item.
    PONEXDBF* t = OBASESIS ? OBASESIS->oPonEx.get() : nullptr;
    if (!t) return;
    AreaPropria a(*t, 2);
    if (!a.ok()) return;
    NotaPagina nota{footnote, "*: Pontuação alterada após revisão"_w};
    bool achou = false;
    std::string atual;
    FORMPONT(
        c, 1, detail, candidate, cNomeFormulario("2"),
        "QUADRO-RESUMO DA PONTUAÇÃO INDIVIDUAL"_w + suffix, cDescPontuacaoItens(), "%",
        [&](const std::string& item) {
            atual = item;
            achou = dados::lBusca(*a, cStrN(candidate, 4) + cStrN(examiner, 5) + cPad(item, 7));
        },
        [&] { return achou ? nCampo(*a, "PERC2") : -1.0; },
        [&] { return achou ? semBrancosDireita(cCampo(*a, "DETPON2")) : std::string(); },
        [&] {
            if (!achou) return textoVazio(atual);
            std::string s = t->cTextoPerc(a.numero(), true, false);
            // Every change found here is marked, with the fixed revision note.
            if (t->lMudouPerc(a.numero())) {
                s += "*";
                nota.marcada = true;
            }
            return s;
        },
        [&] { return nota.rodape(); });
}

void GERAFORM5M(IMPRESSORAEMF& c, int candidate, int meanKind, const std::string& suffix,
                const std::string& footnote) {
    PONITEMDBF* t = OBASESIS ? OBASESIS->oPonItem.get() : nullptr;
    if (!t) return;
    // The means are made current first; a record another copy holds keeps its stored figures.
    t->lAtualiza(candidate, std::nullopt, true);
    AreaPropria a(*t, 1);
    if (!a.ok()) return;
    bool achou = false;
    double media = -1;
    FORMPONT(
        c, 1, false, candidate, cNomeFormulario("5M"),
        "QUADRO-RESUMO DAS PONTUAÇÕES MÉDIAS"_w + suffix, cDescPontuacaoItens(), "Média"_w,
        [&](const std::string& item) {
            achou = dados::lBusca(*a, cStrN(candidate, 4) + cPad(item, 7));
            // The mean is read once, when the item is found. A missing record leaves -1, so the
            // text shows dashes and the points column stays empty.
            media = achou ? t->nPegaMedia(a.numero(), meanKind) : -1.0;
        },
        [&] { return media; }, [] { return std::string(); },
        [&] {
            const long long m = nDecimosDe(media);
            // The mean is printed with `cDecimos` at width 5, followed by a percent sign.
            return m < 0 ? cTracos() : cDecimos(m, 5) + "%";
        },
        [&] { return footnote; });
}

void GERAFORM5C(IMPRESSORAEMF& c, int candidate, bool detail, const std::string& suffix,
                const std::string& footnote) {
    // The consensus stage 1 without change marks, so its footnote never carries a note.
    geraPorItem(c, candidate, detail, 1, false, "5C",
                "QUADRO-RESUMO DAS PONTUAÇÕES DE CONSENSO"_w + suffix, "Cons.", {}, footnote);
}

void GERAFORM5V(IMPRESSORAEMF& c, int candidate, bool detail, const std::string& suffix,
                const std::string& footnote) {
    // The post-visit stage 2, with changes starred and the visit note added to the footer of those
    // pages.
    geraPorItem(c, candidate, detail, 2, true, "5V",
                "QUADRO-RESUMO DAS PONTUAÇÕES DE CONSENSO PÓS-VISITA"_w + suffix, "Visita",
                "*: Pontuação alterada após visita"_w, footnote);
}

// --- print actions and dialogs ----------------------------------------------------------------

namespace {

std::string nomeEx() {
    return OPARMSIS ? OPARMSIS->cNomeEX : std::string();
}
std::string nomeExSr() {
    return OPARMSIS ? OPARMSIS->cNomeEXSR : std::string();
}

} // namespace

bool IMPFORM2(int examiner, bool detail, bool preview, CAIXADIALOGOVORLANE* dialog) {
    // The suffix and arguments are captured by value, so the generator does not depend on this
    // function's locals.
    const std::string suf = cSufixoExaminador(nomeEx(), examiner);
    return lImprimeTabela(
        "2", preview, NFPONTCOLS(), NLINSF2(detail), dialog,
        [=](IMPRESSORAEMF& c) { GERAFORM2(c, NCANDSIS, examiner, detail, suf, {}); });
}

bool IMPFORM5M(bool preview, CAIXADIALOGOVORLANE* dialog) {
    const std::string suf = cSufixoExaminador(nomeEx(), nExaminadorAval());
    return lImprimeTabela("5M", preview, NFPONTCOLS(), NLINSF5M(), dialog,
                          [=](IMPRESSORAEMF& c) { GERAFORM5M(c, NCANDSIS, 1, suf, {}); });
}

bool IMPFORM5C(bool detail, bool preview, CAIXADIALOGOVORLANE* dialog) {
    const std::string suf = cSufixoExaminador(nomeExSr(), nExSrAval());
    return lImprimeTabela("5C", preview, NFPONTCOLS(), NLINSF5C(detail), dialog,
                          [=](IMPRESSORAEMF& c) { GERAFORM5C(c, NCANDSIS, detail, suf, {}); });
}

bool IMPFORM5V(bool detail, bool preview, CAIXADIALOGOVORLANE* dialog) {
    const std::string suf = cSufixoExaminador(nomeExSr(), nExSrAval());
    return lImprimeTabela("5V", preview, NFPONTCOLS(), NLINSF5V(detail), dialog,
                          [=](IMPRESSORAEMF& c) { GERAFORM5V(c, NCANDSIS, detail, suf, {}); });
}

void FORM2(std::optional<int> examiner) {
    DialogoTabela& d = estadoDialogoTabela("2");
    if (d.dlg) {
        // An open dialog is reused: its examiner control is set to the requested one and the
        // dialog is brought forward.
        if (examiner && d.exam) d.exam->uValor(Value(static_cast<double>(*examiner)));
        d.dlg->Traz();
        return;
    }
    OpcoesDialogoTabela o;
    o.cCodigo = "2";
    o.lExaminador = true;
    // With no examiner given, the one chosen for evaluation is used.
    o.nExaminador = examiner.value_or(nExaminadorAval());
    o.cDicaDetalhe =
        "Assinale para detalhar a composição de todos os percentuais individuais do "_w + nomeEx();
    lAbreDialogoTabela(o, [](const EscolhasTabela& e, CAIXADIALOGOVORLANE* dlg) {
        IMPFORM2(e.nExaminador, e.lDetalhe, e.lVisualiza, dlg);
    });
}

void FORM5M() {
    if (CAIXADIALOGOVORLANE* dlg = dialogoTabela("5M")) {
        dlg->Traz();
        return;
    }
    EXAMDBF* exam = OBASESIS ? OBASESIS->oExam.get() : nullptr;
    // When no examiner of the candidate has scores, there are no means to print, so a message is
    // shown instead of the dialog.
    if (!exam || exam->anNumExPont(NCANDSIS).empty()) {
        INFORMACAO(cSemExaminadoresPont("Não existem médias para a impressão do Formulário 5M."_w));
        return;
    }
    OpcoesDialogoTabela o;
    o.cCodigo = "5M";
    lAbreDialogoTabela(
        o, [](const EscolhasTabela& e, CAIXADIALOGOVORLANE* dlg) { IMPFORM5M(e.lVisualiza, dlg); });
}

void FORM5C() {
    OpcoesDialogoTabela o;
    o.cCodigo = "5C";
    o.cDicaDetalhe = "Assinale para detalhar a composição de todos os percentuais de consenso"_w;
    lAbreDialogoTabela(o, [](const EscolhasTabela& e, CAIXADIALOGOVORLANE* dlg) {
        IMPFORM5C(e.lDetalhe, e.lVisualiza, dlg);
    });
}

void FORM5V() {
    OpcoesDialogoTabela o;
    o.cCodigo = "5V";
    o.cDicaDetalhe =
        "Assinale para detalhar a composição de todos os percentuais de consenso pós-visita"_w;
    lAbreDialogoTabela(o, [](const EscolhasTabela& e, CAIXADIALOGOVORLANE* dlg) {
        IMPFORM5V(e.lDetalhe, e.lVisualiza, dlg);
    });
}

// Returns the open dialog of the form with this code, as `dialogoTabela` finds it.
CAIXADIALOGOVORLANE* dialogoFormPont(const std::string& code) {
    return dialogoTabela(code);
}

} // namespace vorlap
