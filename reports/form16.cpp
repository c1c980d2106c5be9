/*
 * Prints Form 16, which puts an examiner's own comments on each item beside the report's comments
 * (read with the Form 6 filter), one column each. Each item ends with a self-assessment block of
 * four tick boxes. LEFORM16 reads both lists, prefixes each text with its subcode and sign, adds
 * the source examiner to report comments, and sorts both lists in the walk's order. GERAFORM16
 * merges the two sorted lists item by item, keeping a line, a sign group and a written flag per
 * column, and calls FORM16PAG for each page head and FORM16FIMITEM at each item's end. IMPFORM16
 * refreshes the item means and runs the walk inside the form's print route.
 */
#include "reports/form16.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "reports/canvas.h"
#include "reports/consultasform.h"
#include "reports/dialogotabela.h"
#include "reports/form1.h"
#include "reports/form6.h"
#include "reports/formularios.h"
#include "support/colour.h"
#include "support/gdi.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/radio.h"
#include "toolkit/recursos.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace vorlap {

using namespace formularios;

namespace {

// A number in five digits with leading zeros.
std::string cCincoDigitos(int n) {
    std::string s = std::to_string(n);
    // Longer numbers stay whole: 42 gives "00042", 123456 stays "123456".
    return s.size() < 5 ? std::string(5 - s.size(), '0') + s : s;
}

std::string prefixo(const ComentarioForm& c) {
    return "(" + c.cSubCod + " " + CPFOMPARAC(c.nPFOM) + ") ";
}

// The order of the walk: item in the criteria tree's order, sign group, topic.
void ordena(std::vector<ComentarioForm>& v) {
    const PosicaoItensForm p;
    // stable_sort keeps the read order among comments of the same item, sign group and topic.
    std::stable_sort(v.begin(), v.end(), [&p](const ComentarioForm& a, const ComentarioForm& b) {
        return std::make_tuple(p(a.cItem), nGrupoPFOM(a.nPFOM), a.cTopico) <
               std::make_tuple(p(b.cItem), nGrupoPFOM(b.nPFOM), b.cTopico);
    });
}

} // namespace

void LEFORM16(int candidate, int examiner, int levels, const std::string& items, bool bestOnly,
              std::vector<ComentarioForm>& own, std::vector<ComentarioForm>& report) {
    // Both lists are emptied first, so a missing table leaves them empty instead of holding an
    // earlier read.
    own.clear();
    report.clear();
    if (!OBASESIS || !OBASESIS->oComRex || !OBASESIS->oComRa) return;
    LFORM1FILTRO(candidate, examiner, levels, items, bestOnly);
    lLeComentarios(*OBASESIS->oComRex, "Ordem do Formulário 1 por PF/OM"_w, "lForm1Filtro()", false,
                   {}, own);
    for (ComentarioForm& c : own)
        c.cTexto = prefixo(c) + c.cTexto;
    LFORM6FILTRO(candidate, levels, items, bestOnly, false);
    lLeComentarios(*OBASESIS->oComRa, "Ordem do Formulário 6 por PF/OM"_w, "lForm6Filtro()", false,
                   {}, report);
    const std::string rex = OPARMSIS ? OPARMSIS->cIniREX : std::string();
    const std::string ex = OPARMSIS ? OPARMSIS->cIniEX : std::string();
    for (ComentarioForm& c : report) {
        std::string origem;
        // The first five characters name the examiner the comment was copied from.
        const int n = c.cNumCodRex.size() >= 5 ? std::atoi(c.cNumCodRex.substr(0, 5).c_str()) : 0;
        // atoi gives 0 when the first five characters are not digits, and then no origin is added.
        // For example, "00042" gives 42, and the origin names 00042 with that examiner's protected
        // initials.
        if (n > 0) {
            origem = "(" + rex + " de " + ex + " " + cCincoDigitos(n) + " - " +
                     dados::semBrancos(cIniProtegidaForm(n)) + ") ";
        }
        c.cTexto = prefixo(c) + origem + c.cTexto;
    }
    // Sorting after prefixing does not change the order, because the key uses item, sign group and
    // topic and never the text.
    ordena(own);
    ordena(report);
}

double FORM16PAG(IMPRESSORAEMF& c, const std::string& item, int examiner) {
    c.NovaPagina();
    const std::string nomeEx = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    const std::string ra = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    CabecalhoForm(c, "16",
                  "COMENTÁRIOS INDIVIDUAIS VS. DO "_w + CMAIUSCULAS(ra) + " (" +
                      CMAIUSCULAS(nomeEx) + " Nº"_w + cCincoDigitos(examiner) + ")");
    // The score line: the examiner's revised score, the mean, the consensus and the visit.
    std::string individual, consenso, visita;
    // med stays -1 when no item-score row is read, and then the mean prints as "-----".
    double med = -1;
    if (OBASESIS && OBASESIS->oPonEx)
        individual = OBASESIS->oPonEx->cTextoPerc(0, true, true, examiner, item);
    lPonItemForm(item, [&](PONITEMDBF& t, dados::AreaPropria& a) {
        med = dados::nCampo(*a, "MED");
        // Each stage's figure as every other form prints it; one no person saved at that stage
        // (a proposal, or the visit's following the consensus) in parentheses, as the grids
        // show it.
        auto estagio = [&](const char* perc, int stage) {
            return dados::nCampo(*a, perc) >= 0
                       ? dados::semBrancos(t.cTextoPercMarcado(a.numero(), stage, true))
                       : std::string();
        };
        consenso = estagio("PERCC1", 1);
        visita = estagio("PERCC2", 2);
    });
    const std::string media = med < 0 ? "-----" : CSTRPERC(med, 5, 1) + "%";
    const std::string pontos = "Pontuação Individual: "_w + dados::semBrancos(individual) +
                               "  Média: "_w + media + "  Consenso: " + consenso +
                               "  Visita: " + visita;
    c.TextoAlin(6, 1, c.nCols, 1, pontos);
    // Gives the columns left for the item name: the page width minus the score text's width in
    // characters, minus a gap of two. For example, 160 columns, a 600-pixel text and 10-pixel
    // characters leave 160 - 60 - 2 = 98. max(1, …) avoids dividing by a zero character width, and
    // max(0.0, …) keeps the width from going negative.
    const double resta = static_cast<double>(c.nCols) -
                         static_cast<double>(c.nLargTexto(pontos)) / std::max(1, c.nLargChr) - 2;
    c.TextoTruncado(6, 1, std::max(0.0, resta), 0,
                    CTRADUZTOKEN("Item") + ": " + item + " " + cNomeItemForm(item));
    // Under the score line, what its parentheses mean, in the post-visit grid's words.
    c.TextoAlin(7, 1, c.nCols, 1, PONITEMDBF::cLegendaPercMarcado(true));
    c.LinhaHor(8.5);
    c.Linha(8.5, 81, 80, 81);
    c.LinhaHor(80);
    return 9;
}

void FORM16CAIXA(IMPRESSORAEMF& c, double line, double column) {
    // The box fills the middle of its cell: 0.1 to 0.9 of the column and 0.2 to 0.8 of the line.
    const int x1 = c.nXcol(column + 0.1), x2 = c.nXcol(column + 0.9);
    const int y1 = c.nYlin(line + 0.2), y2 = c.nYlin(line + 0.8);
    // A grey fill two pixels right of and below the box lies behind it.
    c.CaixaCheia(y1 + 2, x1 + 2, y2 + 2, x2 + 2, PINCELWIN32::Cria(NRGB(192, 192, 192), true),
                 true);
    // The white inside before the outline: a point inside the outline is less than a pixel
    // wherever the page is shown coarser than it was drawn (the preview, a PDF on the screen),
    // and there a fill drawn last would cover the outline's edges.
    c.CaixaCheia(y1 + 1, x1 + 1, y2 - 1, x2 - 1, PINCELWIN32::Cria(NRGB(255, 255, 255), true),
                 true);
    c.Caixa(y1, x1, y2, x2, CANETAWIN32::Cria(kPenSolid, 0, 0, true), true);
}

void FORM16FIMITEM(IMPRESSORAEMF& c, double line, const std::string& item, int examiner) {
    if (line + 7 > 79) {
        c.FimPagina();
        line = FORM16PAG(c, item, examiner);
    } else {
        // This rule spans the left column only, since the block sits under the examiner's own
        // comments.
        c.LinhaHor(line + 0.5, 1, 81);
        line += 1;
    }
    c.Texto(line, 1, "Minha auto-avaliação. Preciso rever:"_w);
    const std::string rg = OPARMSIS ? OPARMSIS->cIniRG : std::string();
    const std::string caixas[] = {"Análise Crítica do "_w + rg, "Redação de Comentários"_w,
                                  "Sinalização de Comentários"_w, "Sistema de Pontuação"_w};
    double l = line + 2;
    for (const std::string& t : caixas) {
        FORM16CAIXA(c, l, 1);
        c.Texto(l, 3, t);
        l += 1;
    }
    // Each item ends its page, so the next item always starts a new one.
    c.FimPagina();
}

void GERAFORM16(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& own,
                const std::vector<ComentarioForm>& report, int examiner, bool& nothing) {
    nothing = own.empty() && report.empty();
    if (nothing) return;
    // Column 0 holds the own comments, drawn from column 1; column 1 holds the report's, drawn
    // from column 82.
    const std::array<const std::vector<ComentarioForm>*, 2> col{&own, &report};
    std::array<std::size_t, 2> prox{0, 0};
    std::array<double, 2> lin{9, 9};
    std::array<int, 2> grupo{0, 0};
    // tem tells whether the column has written a comment on the current page.
    std::array<bool, 2> tem{false, false};
    std::string item;
    // Starts true so the first pass does not break a page before any page exists.
    bool escreveu = true;
    const PosicaoItensForm pos;
    auto proximo = [&](int k) -> const ComentarioForm* {
        const auto& v = *col[static_cast<std::size_t>(k)];
        const std::size_t i = prox[static_cast<std::size_t>(k)];
        return i < v.size() ? &v[i] : nullptr;
    };
    while (proximo(0) || proximo(1)) {
        // The current topic: the smaller of the two next ones (by the walk's order).
        const ComentarioForm* a = proximo(0);
        const ComentarioForm* b = proximo(1);
        // Ties go to the own comments. Only atual's item is used below: each pass writes the next
        // comment of every column that belongs to that item.
        const ComentarioForm* atual =
            !a   ? b
            : !b ? a
            : std::make_pair(pos(a->cItem), a->cTopico) <= std::make_pair(pos(b->cItem), b->cTopico)
                ? a
                : b;
        if (atual->cItem != item) {
            // The end block follows the left column's line, since it is drawn in that column.
            if (!item.empty()) FORM16FIMITEM(c, lin[0], item, examiner);
            item = atual->cItem;
            lin[0] = lin[1] = FORM16PAG(c, item, examiner);
            for (int k = 0; k < 2; ++k) {
                const ComentarioForm* p = proximo(k);
                // Each column's group starts as its first comment's group, so no rule is drawn
                // above an item's first comment.
                grupo[static_cast<std::size_t>(k)] =
                    p && p->cItem == item ? nGrupoPFOM(p->nPFOM) : 0;
                tem[static_cast<std::size_t>(k)] = false;
            }
        } else if (!escreveu) {
            c.FimPagina();
            lin[0] = lin[1] = FORM16PAG(c, item, examiner);
            tem = {false, false};
        }
        escreveu = false;
        for (int k = 0; k < 2; ++k) {
            const std::size_t u = static_cast<std::size_t>(k);
            const ComentarioForm* p = proximo(k);
            if (!p || p->cItem != item) continue;
            const std::vector<std::string> ls = c.acLinTexto(p->cTexto, 79.0);
            const bool novoGrupo = nGrupoPFOM(p->nPFOM) != grupo[u];
            // One extra line goes before a comment that opens a sign group or follows another
            // comment on this page.
            const double precisa = static_cast<double>(ls.size()) + (novoGrupo || tem[u] ? 1 : 0);
            bool corta = false;
            if (lin[u] + precisa > 79) {
                // A comment that does not fit waits for the next page. If its column is still
                // empty on this page, it is written cut instead, so a comment taller than a page
                // cannot stall the walk.
                if (tem[u]) continue;
                corta = true;
            }
            if (novoGrupo) {
                if (k == 0)
                    c.LinhaHor(lin[u] + 0.5, 1, 81);
                else
                    c.LinhaHor(lin[u] + 0.5, 81, std::nullopt);
                lin[u] += 1;
                grupo[u] = nGrupoPFOM(p->nPFOM);
            } else if (tem[u]) {
                lin[u] += 1;
            }
            lin[u] = EscreveLinhas(c, lin[u], k == 0 ? 1 : 82, ls, corta);
            tem[u] = true;
            ++prox[u];
            escreveu = true;
        }
        if (!escreveu && !tem[0] && !tem[1]) break; // never loops on an empty page
    }
    // The last item's block closes the final page.
    if (!item.empty()) FORM16FIMITEM(c, lin[0], item, examiner);
}

bool IMPFORM16(const OpcoesForm16& o) {
    const int niveis = nNiveisOpcoesForm(o);
    if (niveis < 0) return false;
    RoteiroForm r = RoteiroComentariosForm("16", o);
    r.bGerador = [&](IMPRESSORAEMF& c, bool& nothing) {
        std::vector<ComentarioForm> own, report;
        LEFORM16(NCANDSIS, o.nExaminador, niveis, o.cItens, o.lSoDestaques, own, report);
        // The means through the item scores' own update: a row another copy holds keeps its
        // stored mean and the print goes on.
        if (!own.empty() || !report.empty())
            if (OBASESIS->oPonItem) OBASESIS->oPonItem->lAtualiza(NCANDSIS);
        GERAFORM16(c, own, report, o.nExaminador, nothing);
    };
    return lRoteiroForm(r);
}

// --- the dialog ---------------------------------------------------------------------------------

CAIXADIALOGOVORLANE* dialogoForm16() {
    return DialogoForm("16").dlg;
}

void FORM16(const std::optional<std::string>& items, std::optional<int> examiner) {
    DialogoComentariosForm& d = DialogoForm("16");
    CONTROLE* acima = InicioDialogoForm(d, "16", 2960, items, examiner, "");
    if (!acima) return;
    // The best-practice box stands right under the levels.
    acima = CaixaDestaqueForm(d.dlg, acima, 8, d.vDestaque);
    AbreDialogoForm(
        d, RodapeDialogoForm(d.dlg, acima, 4, d.vVisualiza, ImpressaoForm("16", IMPFORM16)));
}

} // namespace vorlap
