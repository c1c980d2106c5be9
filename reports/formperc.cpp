/*
 * Draws the score tables 3, 3M, 3C and 3V: one row per plan-1 item with each examiner's percentage
 * and one or two statistic columns, summed into points per criterion and in all, and opens their
 * dialogs. FORMPERC does the layout, ordering examiner columns with ordemExaminadores, placing
 * them with colunasPerc, and reading the statistics through AcoesFormPerc callbacks. geraMedias
 * fills those callbacks with an item's median and mean, geraConsenso with its stage-1 or stage-2
 * consensus; both read PONITEMDBF by candidate and item. For each item bPosiciona runs before the
 * other callbacks, which read the record it found. With detail, items get factor rows and pages
 * break by estimate; without, one page is sized to hold all rows.
 */
#include "reports/formperc.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "reports/algarismos.h"
#include "reports/comentariosform.h"
#include "reports/consultasform.h"
#include "reports/dialogotabela.h"
#include "reports/formularios.h"
#include "reports/tabelaform.h"
#include "scoring/catalogo.h"
#include "support/text1252.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <algorithm>
#include <optional>

namespace vorlap {

using dados::AreaPropria;
using dados::cPad;
using dados::cStrN;
using dados::semBrancosDireita;

namespace {

SISPON* sisPon() {
    return formularios::sisPonForm();
}

// Factors are listed only when the plan's detail type is 4; otherwise the item has no factor rows.
std::vector<std::string> fatoresDoItem(const CRITDBF& crit, int plan, const std::string& item) {
    SISPON* s = sisPon();
    if (!s || s->nTipoDetPon(plan) != 4) return {};
    return s->acIdFator(crit.nTipoCrit(item));
}

// The text shown in a column whose score has no record.
std::string textoVazio(const std::string& item) {
    SISPON* s = sisPon();
    return s ? s->cTxtPerc(1, item, -1, {}, false) : std::string();
}

} // namespace

// 185 columns hold up to 12 examiners, and each further examiner adds a 12-column slot; an empty
// list counts as 12. Example: 15 examiners give 185 + 36 = 221.
int NFPERCCOLS(const std::vector<int>& examiners) {
    const int n = examiners.empty() ? 12 : static_cast<int>(examiners.size());
    return n <= 12 ? 185 : 185 + 12 * (n - 12);
}

// Detail tables break pages, so their height is fixed at 60. Otherwise the half lines (19, two per
// item, plus the per-criterion share) are halved rounding up, never under 60. Example: 32 items in
// 7 criteria below: 19 + 64 + 42 = 125, so 63 lines.
int nLinsFormPerc(int items, int criteria, bool itemsBelowCriteria, bool detail) {
    if (detail) return 60;
    // Under criteria, each criterion takes its name, its subtotal and a quarter line after each
    // of its rules.
    const int meias = 19 + 2 * items + criteria * (itemsBelowCriteria ? 6 : 1);
    return std::max(60, (meias + 1) / 2);
}

int NFPERCLINS(int plan, bool detail) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!crit) return 60;
    return nLinsFormPerc(static_cast<int>(crit->acCodCrit(plan, -1).size()),
                         static_cast<int>(crit->acCodCrit(plan, 1).size()),
                         lItensSobCriterios(*crit), detail);
}

// All four forms count plan 1, so their pages size alike.
int NLINSF3(bool detail) {
    return NFPERCLINS(1, detail);
}
int NLINSF3M(bool detail) {
    return NFPERCLINS(1, detail);
}
int NLINSF3C(bool detail) {
    return NFPERCLINS(1, detail);
}
int NLINSF3V(bool detail) {
    return NFPERCLINS(1, detail);
}

// Examiner columns are 9 wide with 3 between; each statistic takes its width plus 3, and x is
// chosen so the last column ends at columns. Example: 185 columns, 5 examiners, widths {6, 6}: x =
// 185 - 45 - 12 - 18 = 110, examiners at 110 to 158, statistics at 170 and 179, the last ending at
// 185.
ColunasPerc colunasPerc(int columns, int examiners, const std::vector<int>& statWidths) {
    ColunasPerc c;
    double soma = 0;
    for (int w : statWidths)
        soma += w + 3;
    const double n = examiners;
    c.x = columns - 9 * n - 3 * (n - 1) - soma;
    for (int i = 0; i < examiners; ++i)
        c.examinadores.push_back(c.x + 12.0 * i);
    double col = c.x + 12 * n;
    for (std::size_t k = 0; k < statWidths.size(); ++k) {
        if (k > 0) col += statWidths[k - 1] + 3;
        c.estatisticas.push_back(col);
    }
    return c;
}

// Sorted by number, then lastExaminer goes to the end unless it is 0 or protected, then
// firstExaminer goes to the front; move leaves the list alone for 0 or an absent examiner.
// Example: {7, 3, 5} with last 5 and first 7 becomes {3, 5, 7}, {3, 7, 5}, then {7, 3, 5}. When
// both name the same examiner he ends up first.
std::vector<int> ordemExaminadores(std::vector<int> ex, int lastExaminer, int firstExaminer) {
    std::sort(ex.begin(), ex.end());
    auto move = [&](int who, bool toEnd) {
        auto it = std::find(ex.begin(), ex.end(), who);
        if (who == 0 || it == ex.end()) return false;
        ex.erase(it);
        if (toEnd)
            ex.push_back(who);
        else
            ex.insert(ex.begin(), who);
        return true;
    };
    if (lastExaminer != 0 && !LPROTEGEEX(lastExaminer)) move(lastExaminer, true);
    move(firstExaminer, false);
    return ex;
}

// Each examiner column gets three heading lines: on 5.5 the senior's initials label when
// seniorLast marks the last column, else the examiner label and the 1-based position; on 6.5 his
// initials as CINIEXPROTEGIDA gives them; on 7.5 his number zero-padded to 5 digits.
void FPERCINIPAG(IMPRESSORAEMF& c, int candidate, const std::vector<int>& ex,
                 const ColunasPerc& cols, double C, const std::string& formName,
                 const std::string& title, const std::string& descHeading,
                 const std::vector<std::string>& statHeadings, const std::vector<int>& statWidths,
                 bool seniorLast, bool firstBoxed) {
    CabecalhoTabela(c, formName, title, C);
    c.TextoTruncado(6.5, 1, cols.x - 2, 0, descHeading);
    const std::string iniEx = OPARMSIS ? OPARMSIS->cIniEX : std::string();
    const std::string iniSr = OPARMSIS ? OPARMSIS->cIniEXSR : std::string();
    EXAMDBF* exam = OBASESIS ? OBASESIS->oExam.get() : nullptr;
    for (std::size_t i = 0; i < ex.size(); ++i) {
        const double col = cols.examinadores[i];
        const bool sr = seniorLast && i + 1 == ex.size();
        c.TextoAlin(5.5, col, 9, 1, sr ? iniSr : iniEx + " " + std::to_string(i + 1));
        const std::string ini =
            exam ? formularios::cIniciaisForm(*exam, ex[i], candidate) : std::string();
        c.TextoAlin(6.5, col, 9, 1, semBrancosDireita(CINIEXPROTEGIDA(ex[i], ini)));
        c.TextoAlin(7.5, col, 9, 1, CZEROSESQ(ex[i], 5));
    }
    // The box spans the first column's three heading lines, from 5.5 to 8.5.
    if (firstBoxed && !ex.empty()) c.Caixa(5.5, cols.x, 8.5, cols.x + 9.5);
    // Headings beyond the computed statistic columns are dropped.
    for (std::size_t k = 0; k < statHeadings.size() && k < cols.estatisticas.size(); ++k)
        c.LinsTxtAlin(5.5, cols.estatisticas[k] - 1, 3, statWidths[k] + 1, 1, statHeadings[k]);
}

void FPERCFIMPAG(IMPRESSORAEMF& c, double lastLine, double C, const std::string& footnote,
                 const FontePtr& smallFont) {
    RodapeTabela(c, lastLine, C, footnote, smallFont);
}

void FORMPERC(IMPRESSORAEMF& c, int candidate, const std::vector<int>& examiners, int plan,
              const std::string& formName, const std::string& title, const std::string& descHeading,
              const std::vector<std::string>& statHeadings, const std::vector<int>& statWidths,
              const AcoesFormPerc& act, int lastExaminer, int firstExaminer, bool detail) {
    CRITDBF* critp = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!critp) return;
    formularios::ConsultasForm consultas;
    CRITDBF& crit = *critp;
    // When ponItem is null the maximum points come from the criteria table; when ponEx is null
    // areaEx stays empty and every examiner cell shows the empty text.
    PONITEMDBF* ponItem = OBASESIS->oPonItem.get();
    PONEXDBF* ponEx = OBASESIS->oPonEx.get();
    SISPON* sis = sisPon();
    FerramentasTabela f = CriaFerramentasTabela(c);
    const std::vector<int> ex = ordemExaminadores(examiners, lastExaminer, firstExaminer);
    // The senior heading and the boxed first column apply only when ordemExaminadores really
    // placed those examiners at the end and at the front.
    const bool srUltimo =
        lastExaminer != 0 && !ex.empty() && ex.back() == lastExaminer && !LPROTEGEEX(lastExaminer);
    const bool primeiro = firstExaminer != 0 && !ex.empty() && ex.front() == firstExaminer;
    // NFPERCCOLS takes the caller's list, which has the same size as ex.
    const double C = NFPERCCOLS(examiners);
    const double L = NFPERCLINS(plan, detail);
    const ColunasPerc cols =
        colunasPerc(static_cast<int>(C), static_cast<int>(ex.size()), statWidths);
    const bool sob = lItensSobCriterios(crit);
    // Without criterion name rows the body starts one line lower.
    const double corpo = sob ? 7.5 : 8.5;
    // Column index k counts the examiners first, then the statistics.
    const std::size_t nCols = ex.size() + statWidths.size();
    auto inicio = [&](std::size_t k) {
        return k < ex.size() ? cols.examinadores[k] : cols.estatisticas[k - ex.size()];
    };
    auto largura = [&](std::size_t k) {
        return k < ex.size() ? 9.0 : static_cast<double>(statWidths[k - ex.size()]);
    };
    auto rodape = [&] { return act.bRodape ? act.bRodape() : std::string(); };
    auto cabecalho = [&] {
        FPERCINIPAG(c, candidate, ex, cols, C, formName, title, descHeading, statHeadings,
                    statWidths, srUltimo, primeiro);
    };
    // Finishes the page and opens the next; callers reset linha to corpo themselves.
    auto quebra = [&] {
        ContinuaTabela(c, L, C);
        FPERCFIMPAG(c, L, C, rodape(), f.oFontePeq);
        cabecalho();
    };
    std::optional<AreaPropria> areaEx;
    if (ponEx) areaEx.emplace(*ponEx, 2);

    cabecalho();
    double linha = corpo;
    // paginaComItem keeps a page with no row yet from breaking, so a block taller than the page
    // starts where it is instead of leaving an empty page.
    bool paginaComItem = false;
    // Sums in tenths of points per column: somaCrit for the open criterion, somaGeral for the
    // whole table.
    std::vector<long long> somaCrit(nCols, 0), somaGeral(nCols, 0);
    std::size_t itensDoCrit = 0;
    auto escreveSomas = [&](double lin, const std::vector<long long>& somas) {
        for (std::size_t k = 0; k < nCols; ++k)
            c.TextoAlin(lin, inicio(k), largura(k), 1, cDecimos(somas[k]));
    };

    PasseioCriterios passeio;
    passeio.fecha = [&](const std::string&) {
        if (sob) {
            // A quarter line down: the descenders of the row above stay clear of the rule.
            linha += 0.25;
            c.LinhaHor(linha, std::nullopt, std::nullopt, f.oCanetaPont);
            c.TextoTruncado(linha, 1, cols.x - 2, 0, "Subtotais em pontos");
            escreveSomas(linha, somaCrit);
            linha += 1;
        }
        // Subtotals join the grand total in either layout.
        for (std::size_t k = 0; k < nCols; ++k)
            somaGeral[k] += somaCrit[k];
    };
    passeio.abre = [&](const std::string& criterio, const std::vector<std::string>& doCrit) {
        if (detail) {
            double altura = (sob ? 3 : 0.5) + 1.5 * static_cast<double>(doCrit.size()) - 0.5;
            for (const std::string& it : doCrit)
                altura += 0.5 * static_cast<double>(fatoresDoItem(crit, plan, it).size());
            if (paginaComItem && linha + altura - 1 > L - 3) {
                quebra();
                linha = corpo;
                paginaComItem = false;
            }
        }
        linha += 0.5;
        if (sob) {
            c.TextoTruncado(linha, 1, cols.x - 2, 0, formularios::cDescCritForm(crit, criterio));
            // The rule a quarter line below the name's line, clear of its descenders.
            linha += 1.25;
            c.LinhaHor(linha, std::nullopt, std::nullopt, f.oCanetaPont);
        }
        std::fill(somaCrit.begin(), somaCrit.end(), 0);
        // itensDoCrit lets the item callback tell which row is the criterion's last, whose height
        // includes the subtotal.
        itensDoCrit = doCrit.size();
    };
    passeio.item = [&](const std::string& item, int indice) {
        const std::vector<std::string> fatores =
            detail ? fatoresDoItem(crit, plan, item) : std::vector<std::string>{};
        // Items after a criterion's first are a half line apart in detail mode, and the page
        // breaks before an item whose rows would end past L - 3.
        if (detail) {
            if (indice > 0) linha += 0.5;
            // The line of its last row: the item, its factor rows, the criterion's total.
            double ultima = linha;
            if (!fatores.empty()) ultima += 0.5 + 0.5 * static_cast<double>(fatores.size());
            if (sob && static_cast<std::size_t>(indice) + 1 == itensDoCrit) ultima += 1.25;
            if (paginaComItem && ultima > L - 3) {
                quebra();
                linha = corpo;
            }
        }
        c.TextoTruncado(linha, 1, cols.x - 2, 0, formularios::cDescCritForm(crit, item));
        // A is the item's maximum in tenths of points, with negatives clamped to 0; each
        // percentage P becomes points through nPontosDecimos(A, P).
        const long long A = std::max(0LL, nDecimosDe(ponItem ? ponItem->nPontosMax(candidate, item)
                                                             : crit.nPontosCrit(item)));
        std::vector<std::string> detalhes(nCols);
        std::vector<bool> semDetalhe(nCols, false); // statistics that have no detail
        auto escreve = [&](std::size_t k, std::string texto, long long P) {
            // When lTiraMarca reports a mark in the text, "*" is drawn just right of the column
            // and the page is marked for its footnote.
            if (lTiraMarca(texto)) {
                c.Texto(linha, inicio(k) + largura(k), "*");
                if (act.bMarcaPagina) act.bMarcaPagina();
            }
            c.TextoAlin(linha, inicio(k), largura(k), 1, texto);
            // A P of -1 means no score and adds nothing to the subtotal.
            if (P >= 0) somaCrit[k] += nPontosDecimos(A, P);
        };
        for (std::size_t i = 0; i < ex.size(); ++i) {
            // The key is the candidate in 4 digits, the examiner in 5 and the item padded to 7
            // characters.
            const bool achou =
                areaEx && areaEx->ok() &&
                dados::lBusca(**areaEx, cStrN(candidate, 4) + cStrN(ex[i], 5) + cPad(item, 7));
            // An unscored cell shows the empty text, adds no points, and uses the plan's empty
            // detail for its factor rows.
            if (!achou) {
                escreve(i, textoVazio(item), -1);
                detalhes[i] = sis ? sis->cDetPonVazio(plan, item) : std::string();
                continue;
            }
            std::string texto = ponEx->cTextoPerc(areaEx->numero(), true, false);
            // A changed percentage gets a trailing "*".
            if (ponEx->lMudouPerc(areaEx->numero())) texto += "*";
            // Points come from PERC2 and the factor detail from DETPON2 of the examiner's record.
            escreve(i, texto, nDecimosDe(formularios::RegistroLido(**areaEx).n("PERC2")));
            detalhes[i] = semBrancosDireita(formularios::RegistroLido(**areaEx).c("DETPON2"));
        }
        // bPosiciona must run before bPercs, bDetalhes and bTextos, which read the record it found
        // for this item.
        if (act.bPosiciona) act.bPosiciona(item);
        const std::vector<double> percs = act.bPercs ? act.bPercs() : std::vector<double>{};
        const std::vector<std::string> dets =
            act.bDetalhes ? act.bDetalhes() : std::vector<std::string>{};
        const std::vector<std::string> textos =
            act.bTextos ? act.bTextos() : std::vector<std::string>{};
        for (std::size_t k = 0; k < statWidths.size(); ++k) {
            // A statistic without a percentage adds nothing, one without a text shows dashes, and
            // one without a detail gets no factor sub-texts.
            const long long P = k < percs.size() ? nDecimosDe(percs[k]) : -1;
            escreve(ex.size() + k, k < textos.size() ? textos[k] : cTracos(), P);
            detalhes[ex.size() + k] = k < dets.size() ? dets[k] : std::string();
            semDetalhe[ex.size() + k] = k >= dets.size();
        }
        linha += 1;
        paginaComItem = true;
        // Factor rows: each factor's text in the small font, then each column's sub-text for that
        // factor from acTxtSubPerc, a half line per factor; an empty detail is replaced by the
        // plan's empty detail.
        if (!fatores.empty() && sis) {
            std::vector<std::vector<std::string>> subs(nCols);
            for (std::size_t k = 0; k < nCols; ++k) {
                if (semDetalhe[k]) continue;
                const std::string lit =
                    detalhes[k].empty() ? sis->cDetPonVazio(plan, item) : detalhes[k];
                subs[k] = sis->acTxtSubPerc(plan, item, lit);
            }
            for (std::size_t j = 0; j < fatores.size(); ++j) {
                c.TextoAlin(linha, 1, cols.x - 2, 1, CTEXTOFATOR(fatores[j], 1), f.oFontePeq);
                for (std::size_t k = 0; k < nCols; ++k)
                    if (j < subs[k].size())
                        c.TextoAlin(linha, inicio(k), largura(k), 1, subs[k][j], f.oFontePeq);
                linha += 0.5;
            }
        }
    };
    PercorreCriterios(crit, crit.acCodCrit(plan, -1), passeio);

    // The grand totals sit at L - 1.5 on the last page, whatever line the body reached.
    c.TextoTruncado(L - 1.5, 1, cols.x - 2, 0, "Totais em pontos");
    escreveSomas(L - 1.5, somaGeral);
    FPERCFIMPAG(c, L, C, rodape(), f.oFontePeq);
    LiberaFerramentasTabela(f);
}

// --- the four generators --------------------------------------------------------------------

namespace {

// rodape returns base, with the note added when a mark was set, and clears the mark, so each
// page's footnote reflects only the marks on that page.
struct NotaPagina {
    std::string base, nota;
    bool marcada = false;
    std::string rodape() {
        std::string r = marcada ? cRodapeComNota(base, nota) : base;
        marcada = false;
        return r;
    }
};

// A negative tenths value prints dashes; otherwise the tenths print in width 5 followed by "%".
std::string textoEstat(double perc) {
    const long long t = nDecimosDe(perc);
    return t < 0 ? cTracos() : cDecimos(t, 5) + "%";
}

void geraMedias(IMPRESSORAEMF& c, const std::string& code, const std::string& title, int candidate,
                int meanKind, const std::vector<int>& examiners, bool detail,
                const std::string& footnote, int first) {
    PONITEMDBF* t = OBASESIS ? OBASESIS->oPonItem.get() : nullptr;
    if (!t) return;
    // The item table is brought up to date for these examiners before any of it is read.
    t->lAtualiza(candidate, examiners, true);
    // Records are found by the candidate in 4 digits and the item padded to 7 characters.
    AreaPropria a(*t, 1);
    if (!a.ok()) return;
    NotaPagina nota{footnote, "*: Pontuação alterada após revisão"_w};
    bool achou = false;
    AcoesFormPerc act;
    act.bPosiciona = [&](const std::string& item) {
        achou = dados::lBusca(*a, cStrN(candidate, 4) + cPad(item, 7));
    };
    // Two statistics, MDNA and the mean of kind meanKind; an item without a record gives -1 and
    // dashes for both.
    act.bPercs = [&]() -> std::vector<double> {
        if (!achou) return {-1, -1};
        return {formularios::RegistroLido(*a).n("MDNA"), t->nPegaMedia(a.numero(), meanKind)};
    };
    act.bTextos = [&]() -> std::vector<std::string> {
        if (!achou) return {cTracos(), cTracos()};
        return {textoEstat(formularios::RegistroLido(*a).n("MDNA")),
                textoEstat(t->nPegaMedia(a.numero(), meanKind))};
    };
    act.bMarcaPagina = [&] { nota.marcada = true; };
    act.bRodape = [&] { return nota.rodape(); };
    // No examiner is sent to the end here; first, when not 0, leads and has its column boxed.
    FORMPERC(c, candidate, examiners, 1, cNomeFormulario(code), title, cDescPontuacaoPerc(),
             {"Mdna.", "Média"_w}, {6, 6}, act, 0, first, detail);
}

void geraConsenso(IMPRESSORAEMF& c, const std::string& code, const std::string& title,
                  int candidate, const std::vector<int>& examiners, int senior, bool detail,
                  const std::string& footnote, int stage, const std::string& heading,
                  const std::string& note) {
    PONITEMDBF* t = OBASESIS ? OBASESIS->oPonItem.get() : nullptr;
    if (!t) return;
    AreaPropria a(*t, 1);
    if (!a.ok()) return;
    NotaPagina nota{footnote, note};
    bool achou = false;
    std::string atual;
    // Stage 1 reads PERCC1 and DETPONC1, stage 2 PERCC2 and DETPONC2.
    const std::string campoP = "PERCC" + std::to_string(stage);
    const std::string campoD = "DETPONC" + std::to_string(stage);
    AcoesFormPerc act;
    act.bPosiciona = [&](const std::string& item) {
        atual = item;
        achou = dados::lBusca(*a, cStrN(candidate, 4) + cPad(item, 7));
    };
    act.bPercs = [&]() -> std::vector<double> {
        return {achou ? formularios::RegistroLido(*a).n(campoP) : -1.0};
    };
    act.bDetalhes = [&]() -> std::vector<std::string> {
        return {achou ? semBrancosDireita(formularios::RegistroLido(*a).c(campoD)) : std::string()};
    };
    act.bTextos = [&]() -> std::vector<std::string> {
        if (!achou) return {textoVazio(atual)};
        std::string s = t->cTextoPerc(a.numero(), stage, false);
        // Only stage 2 marks a changed consensus with "*".
        if (stage == 2 && t->lMudouPerc(a.numero(), 2)) s += "*";
        return {s};
    };
    act.bMarcaPagina = [&] { nota.marcada = true; };
    act.bRodape = [&] { return nota.rodape(); };
    // One statistic column 7 wide; the senior goes last unless protected, and no column is boxed.
    FORMPERC(c, candidate, examiners, 1, cNomeFormulario(code), title, cDescPontuacaoPerc(),
             {heading}, {7}, act, senior, 0, detail);
}

} // namespace

std::string cDescPontuacaoPerc() {
    return "Pontuação "_w + CTRADUZTOKEN("dos itens") + " de Avaliação"_w;
}

void GERAFORM3(IMPRESSORAEMF& c, int candidate, int meanKind, const std::vector<int>& examiners,
               bool detail, const std::string& suffix, const std::string& footnote) {
    // Form 3 puts the evaluation's examiner first and boxes his column; 3M has no first column.
    geraMedias(c, "3", "QUADRO-RESUMO DE PERCENTUAIS MÉDIOS PARA COMPARAÇÃO E AJUSTE"_w + suffix,
               candidate, meanKind, examiners, detail, footnote, nExaminadorAval());
}

void GERAFORM3M(IMPRESSORAEMF& c, int candidate, int meanKind, const std::vector<int>& examiners,
                bool detail, const std::string& suffix, const std::string& footnote) {
    geraMedias(c, "3M", "QUADRO-RESUMO DE PERCENTUAIS MÉDIOS PARA PREPARO DO CONSENSO"_w + suffix,
               candidate, meanKind, examiners, detail, footnote, 0);
}

void GERAFORM3C(IMPRESSORAEMF& c, int candidate, const std::vector<int>& examiners, int senior,
                bool detail, const std::string& suffix, const std::string& footnote) {
    // 3C shows the stage-1 consensus; 3V shows stage 2 with a note that also names the visit.
    geraConsenso(c, "3C", "QUADRO-RESUMO DOS PERCENTUAIS DE CONSENSO"_w + suffix, candidate,
                 examiners, senior, detail, footnote, 1, "Cons.",
                 "*: Pontuação alterada após revisão"_w);
}

void GERAFORM3V(IMPRESSORAEMF& c, int candidate, const std::vector<int>& examiners, int senior,
                bool detail, const std::string& suffix, const std::string& footnote) {
    geraConsenso(c, "3V", "QUADRO-RESUMO DOS PERCENTUAIS DE CONSENSO PÓS-VISITA"_w + suffix,
                 candidate, examiners, senior, detail, footnote, 2, "Visita",
                 "*: Pontuação alterada após revisão ou visita"_w);
}

// Always candidate NCANDSIS and mean kind 1; the list and the detail flag are copied into the
// generator.
bool IMPFORM3(const std::vector<int>& ex, bool detail, bool preview, CAIXADIALOGOVORLANE* dlg) {
    return lImprimeTabela("3", preview, NFPERCCOLS(ex), NLINSF3(detail), dlg,
                          [=](IMPRESSORAEMF& c) { GERAFORM3(c, NCANDSIS, 1, ex, detail, {}, {}); });
}

bool IMPFORM3M(const std::vector<int>& ex, bool detail, bool preview, CAIXADIALOGOVORLANE* dlg) {
    return lImprimeTabela(
        "3M", preview, NFPERCCOLS(ex), NLINSF3M(detail), dlg,
        [=](IMPRESSORAEMF& c) { GERAFORM3M(c, NCANDSIS, 1, ex, detail, {}, {}); });
}

bool IMPFORM3C(const std::vector<int>& ex, bool detail, bool preview, CAIXADIALOGOVORLANE* dlg) {
    // The senior is read when the print is asked for and copied into the generator.
    const int sr = nExSrAval();
    return lImprimeTabela(
        "3C", preview, NFPERCCOLS(ex), NLINSF3C(detail), dlg,
        [=](IMPRESSORAEMF& c) { GERAFORM3C(c, NCANDSIS, ex, sr, detail, {}, {}); });
}

bool IMPFORM3V(const std::vector<int>& ex, bool detail, bool preview, CAIXADIALOGOVORLANE* dlg) {
    const int sr = nExSrAval();
    return lImprimeTabela(
        "3V", preview, NFPERCCOLS(ex), NLINSF3V(detail), dlg,
        [=](IMPRESSORAEMF& c) { GERAFORM3V(c, NCANDSIS, ex, sr, detail, {}, {}); });
}

namespace {

using Impressao = bool (*)(const std::vector<int>&, bool, bool, CAIXADIALOGOVORLANE*);

// An open dialog of the code is brought forward. Otherwise the examiners with scores for NCANDSIS
// are listed now; with none, a message is shown and no dialog opens. The list is copied into the
// dialog's action, so a print uses the examiners as they were at opening.
void abrePerc(const std::string& code, const std::string& hint, Impressao print) {
    if (CAIXADIALOGOVORLANE* dlg = dialogoTabela(code)) {
        dlg->Traz();
        return;
    }
    EXAMDBF* exam = OBASESIS ? OBASESIS->oExam.get() : nullptr;
    const std::vector<int> ex = exam ? exam->anNumExPont(NCANDSIS) : std::vector<int>{};
    if (ex.empty()) {
        INFORMACAO(cSemExaminadoresPont("Não existem pontuações para a impressão do Formulário "_w +
                                        code + "."));
        return;
    }
    OpcoesDialogoTabela o;
    o.cCodigo = code;
    o.cDicaDetalhe = hint;
    lAbreDialogoTabela(o, [ex, print](const EscolhasTabela& e, CAIXADIALOGOVORLANE* dlg) {
        print(ex, e.lDetalhe, e.lVisualiza, dlg);
    });
}

std::string dicaIndividual() {
    return "Assinale para detalhar a composição de todos os percentuais individuais"_w;
}
std::string dicaConsenso() {
    return "Assinale para detalhar a composição de todos os percentuais individuais e de consenso"_w;
}

} // namespace

// 3 and 3M offer the individual detail hint, 3C and 3V the one that includes consensus.
void FORM3() {
    abrePerc("3", dicaIndividual(), &IMPFORM3);
}
void FORM3M() {
    abrePerc("3M", dicaIndividual(), &IMPFORM3M);
}
void FORM3C() {
    abrePerc("3C", dicaConsenso(), &IMPFORM3C);
}
void FORM3V() {
    abrePerc("3V", dicaConsenso(), &IMPFORM3V);
}

} // namespace vorlap
