/*
 * Lays out and prints Form 3R for the current candidate. colunasF3R places the five statistic
 * columns from the right edge and the examiner columns to their left. GERAFORM3R walks the
 * candidate's item-score records through a temporary index keyed by the chosen ordering, writing
 * one row per item: each examiner's percentage from the examiner score records, then the consensus
 * and the statistics. F3RINIPAG and F3RFIMPAG draw each page's head and foot, and the foot's
 * legend depends on whether a marked cell was written on that page. FORM3R opens the dialog whose
 * choices reach IMPFORM3R.
 */
#include "reports/form3r.h"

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
#include "platform/expr/expr.h"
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
using dados::cCampo;
using dados::cPad;
using dados::cStrN;
using dados::nCampo;
using dados::semBrancosDireita;

namespace {

SISPON* sisPon() {
    return formularios::sisPonForm();
}

// Reads a field of the record being evaluated by name. Without a context, or when the name has no
// position above zero, it yields an empty Value, which cPerda treats as zero maximum points.
Value campoCtx(expr::Context* ctx, std::string_view name) {
    if (!ctx) return Value();
    const int pos = ctx->fieldPos(name);
    return pos > 0 ? ctx->fieldGet(pos) : Value();
}

// Widths of the five statistic columns, indexed by statistic number minus one: consensus 7, then
// mean, amplitude, points lost and maximum points at 6 each.
constexpr int kLargEstat[5] = {7, 6, 6, 6, 6};

} // namespace

int NCOLSF3R(const std::vector<int>& examiners) {
    const int n = static_cast<int>(examiners.size());
    // For example, 15 examiners give 210 + 12 x 3 = 246 columns.
    return n <= 12 ? 210 : 210 + 12 * (n - 12);
}

// Counts in half-lines: 22 for the head and foot plus 3 per item row, halved and rounded up, with
// a minimum of 60. So 40 items give 142 half-lines, which is 71 lines, while 30 items give 56,
// which is raised to 60.
int nLinsForm3R(int items, bool detail) {
    if (detail) return 60;
    const int meias = 22 + 3 * items;
    return std::max(60, (meias + 1) / 2);
}

int NLINSF3R(bool detail) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    return nLinsForm3R(crit ? static_cast<int>(crit->acCodCrit(1, -1).size()) : 0, detail);
}

// Fills from the right edge. Position k holds statistic ordem[k]; the rightmost ends at columns +
// 1, and each one to its left starts its own width plus 3 further left. With ordering 3 and 210
// columns the starts are 168, 178, 187, 196 and 205. Two examiners then start at 144 and 156, and
// the description width is 141.
ColunasF3R colunasF3R(int columns, int examiners, int ordering) {
    static const int ordens[3][5] = {{1, 2, 4, 5, 3}, {1, 2, 3, 5, 4}, {1, 2, 3, 4, 5}};
    const int* ordem = ordens[std::clamp(ordering, 1, 3) - 1];
    ColunasF3R c;
    double inicio = columns + 1;
    for (int k = 4; k >= 0; --k) {
        const int s = ordem[k];
        const int w = kLargEstat[s - 1];
        inicio = k == 4 ? columns + 1 - w : inicio - w - 3;
        c.estat[s - 1] = inicio;
    }
    // The ranked statistic sits rightmost: amplitude for ordering 1, points lost for 2, maximum
    // points for 3.
    c.ranking = ordem[4];
    const double esq = c.estat[ordem[0] - 1];
    for (int i = 0; i < examiners; ++i)
        c.examinadores.push_back(esq - 12.0 * (examiners - i));
    c.largDesc = (examiners > 0 ? c.examinadores.front() : esq) - 3;
    return c;
}

void registraCPerda() {
    static const bool done = [] {
        registerDataFunctions();
        expr::registerFunction("cPerda", [](const Array& a, expr::Context* ctx) -> Result<Value> {
            if (a.size() != 1 || !a[0].isNumber()) return Error{"cPerda() takes a percentage"};
            const long long p = nDecimosDe(a[0].number());
            // A negative percentage gives five blanks, so the key text keeps its width.
            if (p < 0) return Value(std::string(5, ' '));
            const Value max = campoCtx(ctx, "PONTOSMAX");
            const long long m = max.isNumber() ? nDecimosDe(max.number()) : 0;
            return Value(cDecimos(nPerdaDecimos(std::max(0LL, m), p), 5));
        });
        return true;
    }();
    (void)done;
}

void F3RINIPAG(IMPRESSORAEMF& c, int candidate, const std::vector<int>& ex, const ColunasF3R& cols,
               double C, int ordering, bool seniorLast) {
    CabecalhoTabela(c, cNomeFormulario("3R"), {}, C);
    c.Texto(3.5, 1, "QUADRO-RESUMO DOS PERCENTUAIS MÉDIOS E DE CONSENSO"_w);
    if (ordering == 1) c.Texto(4.5, 1, "RANKING PELA MAIOR AMPLITUDE");
    if (ordering == 2) c.Texto(4.5, 1, "RANKING POR PERDA DE PONTOS");
    const std::string iniEx = OPARMSIS ? OPARMSIS->cIniEX : std::string();
    const std::string iniSr = OPARMSIS ? OPARMSIS->cIniEXSR : std::string();
    EXAMDBF* exam = OBASESIS ? OBASESIS->oExam.get() : nullptr;
    for (std::size_t i = 0; i < ex.size(); ++i) {
        const double col = cols.examinadores[i];
        // The last label uses the senior initials only when the senior was moved to the end. The
        // others read the examiner prefix followed by their 1-based position, so the third column
        // gets the prefix and 3.
        const bool sr = seniorLast && i + 1 == ex.size();
        c.TextoAlin(5.5, col, 9, 1, sr ? iniSr : iniEx + std::to_string(i + 1));
        const std::string ini =
            exam ? formularios::cIniciaisForm(*exam, ex[i], candidate) : std::string();
        c.TextoAlin(6.5, col, 9, 1, semBrancosDireita(CINIEXPROTEGIDA(ex[i], ini)));
        c.TextoAlin(7.5, col, 9, 1, CZEROSESQ(ex[i], 5));
    }
    const char* cab[5][2] = {
        {"Cons.", ""}, {"Média", "%"}, {"Ampl.", "%"}, {"Pts.", "Perd."}, {"Pts.", "Máx."}};
    for (int s = 0; s < 5; ++s) {
        c.TextoAlin(5.5, cols.estat[s], kLargEstat[s], 1, fromUtf8(cab[s][0]));
        if (*cab[s][1]) c.TextoAlin(6.5, cols.estat[s], kLargEstat[s], 1, fromUtf8(cab[s][1]));
    }
    c.Texto(7.5, 1, CTRADUZTOKEN("Itens") + " de Avaliação"_w);
    if (ordering == 1 || ordering == 2) {
        // The outlined arrow under the ranking column's heading.
        const double x = cols.estat[cols.ranking - 1] + 3;
        const double h = 0.2, p = 0.5;
        c.Linha(7.5, x - h, 7.5, x + h);
        c.Linha(7.5, x - h, 9, x - h);
        c.Linha(7.5, x + h, 9, x + h);
        c.Linha(9, x - h, 9, x - p);
        c.Linha(9, x + h, 9, x + p);
        c.Linha(9, x - p, 9.5, x);
        c.Linha(9, x + p, 9.5, x);
    }
}

void F3RFIMPAG(IMPRESSORAEMF& c, double L, double C, bool flagged, const std::string& footnote,
               const FontePtr& smallFont) {
    std::string texto = footnote;
    if (flagged) {
        texto = "*: Pontuação alterada na revisão"_w;
        if (!footnote.empty()) texto += "\r\n" + footnote;
    }
    RodapeTabela(c, L, C, texto, smallFont);
}

void GERAFORM3R(IMPRESSORAEMF& c, int candidate, const std::vector<int>& examiners, int senior,
                int ordering, bool detail, const std::string&, const std::string&,
                const std::string& footnote) {
    CRITDBF* critp = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    PONITEMDBF* ponItem = OBASESIS ? OBASESIS->oPonItem.get() : nullptr;
    PONEXDBF* ponEx = OBASESIS ? OBASESIS->oPonEx.get() : nullptr;
    if (!critp || !ponItem) return;
    formularios::ConsultasForm consultas;
    CRITDBF& crit = *critp;
    SISPON* sis = sisPon();
    // This must run before NtxTemp, because the ordering 2 key calls cPerda.
    registraCPerda();
    std::vector<int> ex = examiners;
    bool srUltimo = false;
    // Moves the senior to the last column unless LPROTEGEEX holds for it or it is not in the list.
    // Only then does the head label that column as senior.
    if (senior != 0 && !LPROTEGEEX(senior)) {
        auto it = std::find(ex.begin(), ex.end(), senior);
        if (it != ex.end()) {
            ex.erase(it);
            ex.push_back(senior);
            srUltimo = true;
        }
    }
    const double C = NCOLSF3R(examiners);
    const double L = NLINSF3R(detail);
    const ColunasF3R cols = colunasF3R(static_cast<int>(C), static_cast<int>(ex.size()), ordering);
    FerramentasTabela f = CriaFerramentasTabela(c);

    ponItem->lAtualiza(candidate, examiners, true);
    AreaPropria a(*ponItem, 1);
    if (!a.ok()) return;
    const std::string cond = "NUMCAND == " + std::to_string(candidate);
    bool indice = false;
    // Ordering 1 keys on the formatted amplitude and ordering 2 on the points lost, each followed
    // by cDescendente of the code; ordering 3 keys on the code alone. If the index fails, the loop
    // does nothing and only the head and foot are drawn.
    if (ordering == 1)
        indice =
            ponItem->NtxTemp(a.numero(), "cNtxPerc(VAR, 5, 1) + cDescendente(CODCRIT)", cond, true);
    else if (ordering == 2)
        indice = ponItem->NtxTemp(a.numero(), "cPerda(PERCC3) + cDescendente(CODCRIT)", cond, true);
    else
        indice = ponItem->NtxTemp(a.numero(), "CODCRIT", cond, false);
    std::optional<AreaPropria> areaEx;
    if (ponEx) areaEx.emplace(*ponEx, 2);

    // Set when any cell on the page carries a mark, so that page's foot shows the asterisk legend.
    // It is reset after each foot.
    bool marcada = false;
    auto cabecalho = [&] { F3RINIPAG(c, candidate, ex, cols, C, ordering, srUltimo); };
    auto fimPagina = [&] {
        F3RFIMPAG(c, L, C, marcada, footnote, f.oFontePeq);
        marcada = false;
    };
    cabecalho();
    double linha = 9.5;
    bool paginaComItem = false;
    a->goTop();
    for (; indice && !a->eof(); a->skip()) {
        if (static_cast<int>(nCampo(*a, "NUMCAND")) != candidate) continue;
        const std::string code = semBrancosDireita(cCampo(*a, "CODCRIT"));
        std::vector<std::string> fatores;
        if (detail && sis && sis->nTipoDetPon(1) == 4)
            fatores = sis->acIdFator(crit.nTipoCrit(code));
        // Half a line of gap, one line for the row and half a line per factor: 4 factors need 3.5
        // lines.
        const double altura = 1.5 + 0.5 * static_cast<double>(fatores.size());
        // Only the detail breaks pages, and never before a page's first item; without the detail,
        // nLinsForm3R already sized the page to fit every row. With L = 60 and 3.5 lines needed, a
        // row at 55 breaks, since 55 + 2.5 > 57.
        if (detail && paginaComItem && linha + altura - 1 > L - 3) {
            ContinuaTabela(c, L, C);
            fimPagina();
            cabecalho();
            linha = 9.5;
        }
        linha += 0.5;
        c.TextoTruncado(linha, 1, cols.largDesc, 0,
                        formularios::cDescCritForm(crit, crit.cSuperCodCrit(code, 0)));
        std::vector<std::string> detalhes(ex.size() + 1);
        // When lTiraMarca reports a mark, an asterisk goes just past the cell's right edge and the
        // page is flagged.
        auto escreve = [&](double col, double w, std::string texto) {
            if (lTiraMarca(texto)) {
                c.Texto(linha, col + w, "*");
                marcada = true;
            }
            c.TextoAlin(linha, col, w, 1, texto);
        };
        for (std::size_t i = 0; i < ex.size(); ++i) {
            // The examiner record is found by candidate (4 characters), examiner (5) and code
            // padded to 7. A missing record shows cTxtPerc's text for -1 and leaves that column's
            // detail empty.
            const bool achou =
                areaEx && areaEx->ok() &&
                dados::lBusca(**areaEx, cStrN(candidate, 4) + cStrN(ex[i], 5) + cPad(code, 7));
            if (!achou) {
                escreve(cols.examinadores[i], 9, sis ? sis->cTxtPerc(1, code, -1, {}, false) : "");
                continue;
            }
            std::string t = ponEx->cTextoPerc(areaEx->numero(), true, false);
            if (ponEx->lMudouPerc(areaEx->numero())) t += "*";
            escreve(cols.examinadores[i], 9, t);
            detalhes[i] = semBrancosDireita(cCampo(**areaEx, "DETPON2"));
        }
        std::string cons = ponItem->cTextoPerc(a.numero(), 3, false);
        if (ponItem->lMudouPerc(a.numero(), 3) || ponItem->lMudouPerc(a.numero(), 2)) cons += "*";
        escreve(cols.estat[0], 7, cons);
        detalhes[ex.size()] = semBrancosDireita(cCampo(*a, "DETPONC3"));
        c.TextoAlin(linha, cols.estat[1], 6, 1, CSTRPERC(nCampo(*a, "MED"), 5, 1));
        c.TextoAlin(linha, cols.estat[2], 6, 1, CSTRPERC(nCampo(*a, "VAR"), 5, 1));
        // Maximum points and loss are in tenths. A negative maximum counts as zero, and a negative
        // loss prints dashes.
        const long long maxT = std::max(0LL, nDecimosDe(nCampo(*a, "PONTOSMAX")));
        const long long perda = nPerdaDecimos(maxT, nDecimosDe(nCampo(*a, "PERCC3")));
        c.TextoAlin(linha, cols.estat[3], 6, 1, perda < 0 ? cTracos() : cDecimos(perda, 6));
        c.TextoAlin(linha, cols.estat[4], 6, 1, cDecimos(maxT));
        linha += 1;
        paginaComItem = true;
        // The sub-score columns are the examiners plus the consensus in the last slot. An empty
        // detail is replaced by cDetPonVazio, and a column with fewer texts than factors leaves
        // the remaining lines blank.
        if (!fatores.empty() && sis) {
            std::vector<std::vector<std::string>> subs;
            for (const std::string& d : detalhes)
                subs.push_back(
                    sis->acTxtSubPerc(1, code, d.empty() ? sis->cDetPonVazio(1, code) : d));
            for (std::size_t j = 0; j < fatores.size(); ++j) {
                c.TextoAlin(linha, 1, cols.largDesc, 1, CTEXTOFATOR(fatores[j], 1), f.oFontePeq);
                for (std::size_t i = 0; i < subs.size(); ++i) {
                    const double col = i < ex.size() ? cols.examinadores[i] : cols.estat[0];
                    const double w = i < ex.size() ? 9 : 7;
                    if (j < subs[i].size()) c.TextoAlin(linha, col, w, 1, subs[i][j], f.oFontePeq);
                }
                linha += 0.5;
            }
        }
    }
    fimPagina();
    ponItem->FimNtxTemp(a.numero());
    LiberaFerramentasTabela(f);
}

bool IMPFORM3R(const std::vector<int>& ex, int ordering, bool detail, bool preview,
               CAIXADIALOGOVORLANE* dlg) {
    const int sr = nExSrAval();
    return lImprimeTabela(
        "3R", preview, NCOLSF3R(ex), NLINSF3R(detail), dlg,
        [=](IMPRESSORAEMF& c) { GERAFORM3R(c, NCANDSIS, ex, sr, ordering, detail, {}, {}, {}); });
}

void FORM3R() {
    // An open Form 3R dialog is brought forward instead of opening a second one.
    if (CAIXADIALOGOVORLANE* dlg = dialogoTabela("3R")) {
        dlg->Traz();
        return;
    }
    EXAMDBF* exam = OBASESIS ? OBASESIS->oExam.get() : nullptr;
    const std::vector<int> ex = exam ? exam->anNumExPont(NCANDSIS) : std::vector<int>{};
    if (ex.empty()) {
        INFORMACAO(cSemExaminadoresPont("Não existem médias para a impressão do Formulário 3R."_w));
        return;
    }
    OpcoesDialogoTabela o;
    o.cCodigo = "3R";
    o.lOrdenacao = true;
    o.cDicaDetalhe =
        "Assinale para detalhar a composição de todos os percentuais individuais e de consenso"_w;
    // The examiner list is captured when the dialog opens.
    lAbreDialogoTabela(o, [ex](const EscolhasTabela& e, CAIXADIALOGOVORLANE* dlg) {
        IMPFORM3R(ex, e.nOrdem, e.lDetalhe, e.lVisualiza, dlg);
    });
}

} // namespace vorlap
