/*
 * Draws the current candidate's score chart on one page, with one x position per code from
 * acCodCrit and values on a 0 to 100 scale. There is a series for the mean, one for the consensus
 * or median, and one per examiner with scores. DadosGrafico3 reads the item and examiner score
 * tables into a Grafico, and GeometriaGrafico3 maps canvas lines and columns to device units.
 * GRAFPERCS then draws the title, axes, grid, series, legend and note. A modeless dialog kept in
 * one static state chooses coloured symbols and preview before IMPGRAF3 prints; the state's
 * imprimindo flag blocks a second print or a close while drawing.
 */
#include "reports/grafico.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/tabelas/basevorlane.h"
#include "reports/comentariosform.h"
#include "reports/dialogotabela.h"
#include "reports/formularios.h"
#include "reports/preview.h"
#include "support/gdi.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/recursos.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vorlap {

using dados::AreaPropria;
using dados::cPad;
using dados::cStrN;
using formularios::vinculoForm;

// The chart page is a fixed grid of 150 columns by 60 lines, opened not in portrait.
int NGPERCCOLS() {
    return 150;
}

int NGPERCLINS() {
    return 60;
}

// Cycles through 14 standard colours: k = 15 wraps back to 1 and k = 0 gives 14. The added 14
// keeps the index positive when k is below 1.
long nCorSerieGrafico(int k) {
    return NCORPADRAO(1 + (((k - 1) % 14) + 14) % 14);
}

// Splits the text at CR, LF or CR LF and cuts each line into pieces of at most 148 characters, so
// a 300-character line gives 148, 148 and 4. An empty line between breaks stays as one empty
// entry, a trailing break adds none, and empty text gives no lines.
std::vector<std::string> acLinhasNotaGrafico(const std::string& note) {
    constexpr std::size_t kLargura = 148;
    std::vector<std::string> out;
    if (note.empty()) return out;
    std::size_t from = 0;
    for (;;) {
        std::size_t fim = note.find_first_of("\r\n", from);
        const std::string linha =
            note.substr(from, fim == std::string::npos ? std::string::npos : fim - from);
        if (linha.empty()) out.emplace_back();
        for (std::size_t i = 0; i < linha.size(); i += kLargura)
            out.push_back(linha.substr(i, kLargura));
        if (fim == std::string::npos) break;
        // CR LF is one break, so "a\r\nb" gives two lines with no empty line between them.
        if (note[fim] == '\r' && fim + 1 < note.size() && note[fim + 1] == '\n') ++fim;
        from = fim + 1;
        if (from >= note.size()) break;
    }
    return out;
}

double GeometriaGrafico::x(int i, int s) const {
    // The slot's centre is shifted per series: with 3 series the factor s - 2 puts series 1 one
    // step left, series 2 at the centre and series 3 one step right.
    return xEsq + (i + 0.5) * nSlot + (s - (nSeries + 1) / 2.0) * nPasso;
}

double GeometriaGrafico::y(double value) const {
    // 0 maps to yBase and 100 to 95% of the way up to yTopo, so 50 lands at yBase - 0.475·(yBase -
    // yTopo).
    return yBase - value / 100.0 * 0.95 * (yBase - yTopo);
}

GeometriaGrafico GeometriaGrafico3(const IMPRESSORAEMF& c, const Grafico& g) {
    GeometriaGrafico out;
    const double cols = c.nCols, lins = c.nLins;
    const double notas = static_cast<double>(acLinhasNotaGrafico(g.cNota).size());
    // The bottom margin grows to fit the note, so 2 note lines need a margin of at least 5 lines.
    out.nMargInf = std::max(g.nMargInf, notas > 0 ? notas + 3 : 0.0);
    out.yTopo = c.nYlin(g.nMargSup + 1);
    out.yBase = c.nYlin(lins - out.nMargInf + 1) - 1;
    out.xEsq = c.nXcol(g.nMargEsq + 1);
    out.xDir = c.nXcol(cols - g.nMargDir + 1) - 1;
    out.nAltCel = c.nAltChr;
    out.nLargCel = c.nLargChr;
    out.nSeries = static_cast<int>(g.series.size());
    const int n = static_cast<int>(g.rotulos.size());
    // A chart without x positions has no slot: its axes, legend and note only.
    if (n > 0) {
        // The slots share 98% of the plot width: 10 codes over 1000 units give 98 units each.
        out.nSlot = 0.98 * (out.xDir - out.xEsq) / n;
        // The series spread over the slot less one character width; 98-unit slots, 8-unit
        // characters and 3 series give steps of 30 units.
        if (out.nSeries > 0) out.nPasso = (out.nSlot - out.nLargCel) / out.nSeries;
    }
    return out;
}

void GRAFPSIMBOLO(IMPRESSORAEMF& c, const CanetaPtr& pen, int y, int x, double h, double w,
                  const SimboloGrafico& s) {
    // A non-negative colour gives a filled square whose half-side is 40% of the cell width;
    // otherwise the letter is boxed and printed at the point.
    if (s.nCor >= 0) {
        const int r = static_cast<int>(0.4 * w);
        // The colour first, the outline over it: on a coarser device the colour's point inside
        // the outline falls on the outline's pixels.
        c.CaixaCheia(y - r + 1, x - r + 1, y + r, x + r, PINCELWIN32::Cria(s.nCor, true), true);
        c.Caixa(y - r, x - r, y + r, x + r, pen, true);
        return;
    }
    // The letter's box is 1.1 cells tall and 1.4 cells wide around the point.
    c.Caixa(std::lround(y - 0.55 * h), std::lround(x - 0.7 * w), std::lround(y + 0.55 * h),
            std::lround(x + 0.7 * w), pen, true);
    c.Texto(std::lround(y - h / 2), std::lround(x - w / 2), s.cLetra, {}, true);
}

void GRAFPERCS(IMPRESSORAEMF& c, const Grafico& g) {
    const GeometriaGrafico geo = GeometriaGrafico3(c, g);
    const double h = geo.nAltCel, w = geo.nLargCel;
    const double cols = c.nCols;
    const int n = static_cast<int>(g.rotulos.size());
    const int S = static_cast<int>(g.series.size());
    const CanetaPtr solida = CANETAWIN32::Cria(kPenSolid, 0, 0, true);
    const CanetaPtr pontilhada = CANETAWIN32::Cria(kPenDot, 0, 0, true);
    // The series lines are solid: a dotted pen wider than one unit is drawn solid by the page
    // file's players anyway.
    std::vector<CanetaPtr> canetas;
    for (const SerieGrafico& s : g.series)
        canetas.push_back(CANETAWIN32::Cria(kPenSolid, 5, s.nCor, true));
    // Rounds device coordinates to whole units but keeps them as doubles for the drawing calls.
    auto r = [](double v) { return static_cast<double>(std::lround(v)); };

    c.NovaPagina();
    // The title.
    {
        // The title starts five lines above the top margin and is cut at 80 characters per printed
        // line. An empty title line still moves down one line.
        double line = g.nMargSup - 5;
        const double col = g.nMargEsq + 1;
        const double larg = cols - g.nMargDir - g.nMargEsq;
        for (const std::string& l : acLinhasNotaGrafico(g.cTitulo)) {
            for (std::size_t i = 0; i < std::max<std::size_t>(l.size(), 1); i += 80) {
                if (!l.empty()) c.TextoAlin(line, col, larg, 2, l.substr(i, 80));
                line += 1;
            }
        }
    }
    // Axes and grid.
    const double xe = geo.xEsq, xd = geo.xDir, yt = geo.yTopo, yb = geo.yBase;
    c.Linha(yt, xe, r(yb + h), xe, solida, true);
    // Eleven grid values, 0 to 100 in steps of 10. Each gets a tick left of the axis, a dotted
    // line across the plot, and a label in a 4-character box ending 1.5 characters before the
    // axis.
    for (int v = 0; v <= 100; v += 10) {
        const double yv = r(geo.y(v));
        c.Linha(yv, r(xe - w), yv, xe, solida, true);
        c.Linha(yv, xe, yv, xd, pontilhada, true);
        c.TextoAlin(r(yv - h / 2), r(xe - 5.5 * w), r(4 * w), 1, CSTRPERC(v, 3) + "%", {}, true);
    }
    c.TextoAlin(r(yt - 1.2 * h), r(xe - 20 * w), r(20 * w), 1, "Pontuação"_w, {}, true);
    c.Linha(yb, xe, yb, xd, solida, true);
    c.Texto(r(yb + h), r(xd + w / 2), g.cRotuloX, {}, true);
    // The x positions and the series.
    for (int i = 0; i < n; ++i) {
        // A tick and a dotted line at each slot's right edge; the label is aligned within the
        // slot's own span.
        const double xi = r(xe + (i + 1) * geo.nSlot);
        c.Linha(yb, xi, r(yb + h), xi, solida, true);
        c.Linha(yt, xi, yb, xi, pontilhada, true);
        c.TextoAlin(r(yb + h), r(xe + i * geo.nSlot), r(geo.nSlot), 2,
                    g.rotulos[static_cast<std::size_t>(i)], {}, true);
    }
    for (int i = 0; i < n; ++i) {
        // At each position the series are drawn from last to first, so series 1, the mean, is
        // drawn on top.
        for (int s = S; s >= 1; --s) {
            const SerieGrafico& serie = g.series[static_cast<std::size_t>(s - 1)];
            // An index past the end of the series counts as missing, the same as a negative value.
            auto valor = [&](int k) {
                return k < static_cast<int>(serie.valores.size())
                           ? serie.valores[static_cast<std::size_t>(k)]
                           : -1.0;
            };
            const double v = valor(i);
            if (v < 0) continue; // no segment to or from a missing value
            const double px = r(geo.x(i, s)), py = r(geo.y(v));
            // A segment joins i to i+1 only when both values exist, so a gap breaks the line.
            if (i + 1 < n && valor(i + 1) >= 0)
                c.Linha(py, px, r(geo.y(valor(i + 1))), r(geo.x(i + 1, s)),
                        canetas[static_cast<std::size_t>(s - 1)], true);
            GRAFPSIMBOLO(c, solida, static_cast<int>(py), static_cast<int>(px), h, w,
                         serie.simbolo);
        }
    }
    // The legend, right of the plot and centred on it.
    {
        // The box fills the right margin less 0.2 character and is 1.5 lines per series plus 2
        // tall; 5 series give 9.5 lines, centred between yTopo and yBase.
        const double larg = (g.nMargDir - 0.2) * w;
        const double alt = (1.5 * S + 2) * h;
        const double topo = r((yt + yb) / 2 - alt / 2);
        c.Caixa(topo, xd, r(topo + alt), r(xd + larg), solida, true);
        c.Texto(r(topo + h / 2), r(xd + w / 2), "Legenda", {}, true);
        for (int s = 1; s <= S; ++s) {
            const SerieGrafico& serie = g.series[static_cast<std::size_t>(s - 1)];
            // Row s sits 1 + 1.5·s lines below the box top, which leaves room for "Legenda" above
            // the first row.
            const double yy = r(topo + (1 + 1.5 * s) * h);
            c.Linha(yy, r(xd + 1.5 * w), yy, r(xd + 4 * w),
                    canetas[static_cast<std::size_t>(s - 1)], true);
            GRAFPSIMBOLO(c, solida, static_cast<int>(yy), static_cast<int>(r(xd + 1.5 * w)), h, w,
                         serie.simbolo);
            c.Texto(r(yy - h / 2), r(xd + 4.5 * w), serie.cLegenda, {}, true);
        }
    }
    // The note.
    const std::vector<std::string> nota = acLinhasNotaGrafico(g.cNota);
    // Note lines start two lines below the base, inside the bottom margin that GeometriaGrafico3
    // set aside for them.
    for (std::size_t k = 0; k < nota.size(); ++k)
        c.Texto(r(yb + (2 + static_cast<double>(k)) * h), c.nXcol(2), nota[k], {}, true);
    c.FimPagina();
}

// --- the data of the chart --------------------------------------------------------------------

std::string cNotaGrafico3(const std::vector<int>& notCounted) {
    // Empty when every registered examiner counts. A single examiner uses the singular with the
    // system's examiner name; several use the translated plural.
    if (notCounted.empty()) return {};
    const std::string lista = CTXTLSTEXS(notCounted);
    if (notCounted.size() == 1)
        return "OBS: " + (OPARMSIS ? OPARMSIS->cNomeEX : std::string()) + " " + lista +
               " não considerado"_w;
    return "OBS: " + CTRADUZTOKEN("Examinadores") + " " + lista + " não considerados"_w;
}

namespace {

// A series of letter symbols, its values still to come.
SerieGrafico serieLetra(const std::string& letter, const std::string& legend) {
    SerieGrafico s;
    s.simbolo.cLetra = letter;
    s.cLegenda = legend;
    return s;
}

} // namespace

Grafico DadosGrafico3(bool cores) {
    Grafico g;
    BASEVORLANE* b = OBASESIS;
    // Without a base, examiner table or criteria table, an empty chart is returned, with no series
    // and no positions.
    if (!b || !b->oExam || !b->oCrit) return g;
    const int cand = NCANDSIS;
    const std::vector<int> exs = b->oExam->anNumExPont(cand);
    bool c1 = false, c2 = false, c3 = false;
    if (b->oPonItem) b->oPonItem->TemConsenso(cand, c1, c2, c3);
    std::string campo2 = "MDNA";
    g.series.push_back(serieLetra("M", "Média"_w));
    // The second series reads PERCC2 when a second consensus exists, else PERCC1 after a first
    // consensus, else MDNA. Its letter and legend follow the same choice.
    if (c2)
        campo2 = "PERCC2";
    else if (c1)
        campo2 = "PERCC1";
    if (c1 || c2)
        g.series.push_back(serieLetra("©"_w, "Consenso"));
    else
        g.series.push_back(serieLetra("N", "Mediana"));
    const int sr = nExSrAval();
    for (std::size_t k = 0; k < exs.size(); ++k) {
        // Examiners take series 3 onwards. Their letter has character code 62 + series, so the
        // first examiner gets code 65 and each next one the next code.
        const int serie = static_cast<int>(k) + 3;
        g.series.push_back(serieLetra(std::string(1, static_cast<char>(62 + serie)),
                                      CZEROSESQ(exs[k], 5) + (exs[k] == sr ? " (Sr)" : "")));
    }
    for (std::size_t k = 0; k < g.series.size(); ++k) {
        const int serie = static_cast<int>(k) + 1;
        g.series[k].nCor = nCorSerieGrafico(serie);
        // With colours the letter is cleared and nCor is set, which GRAFPSIMBOLO draws as a filled
        // square.
        if (cores) {
            g.series[k].simbolo.cLetra.clear();
            g.series[k].simbolo.nCor = nCorSerieGrafico(serie);
        }
    }
    // The statistics made current; a record another copy holds keeps its stored figures.
    if (b->oPonItem) b->oPonItem->lAtualiza(cand);
    g.rotulos = b->oCrit->acCodCrit(1, -1);
    std::unique_ptr<AreaPropria> item, ex;
    if (b->oPonItem) {
        item = std::make_unique<AreaPropria>(*b->oPonItem, 1);
        if (!item->ok()) item.reset();
    }
    if (b->oPonEx) {
        ex = std::make_unique<AreaPropria>(*b->oPonEx, 2);
        if (!ex->ok()) ex.reset();
    }
    for (const std::string& codigo : g.rotulos) {
        double med = -1, seg = -1;
        // The key is the candidate in 4 characters plus the code padded to 7; examiner keys put
        // the examiner in 5 characters between them.
        if (item && dados::lBusca(**item, cStrN(cand, 4) + cPad(codigo, 7))) {
            med = dados::nCampo(**item, "MED");
            seg = dados::nCampo(**item, campo2);
        }
        // Missing records and negative stored values both become -1, which the drawing skips.
        g.series[0].valores.push_back(med < 0 ? -1 : med);
        g.series[1].valores.push_back(seg < 0 ? -1 : seg);
        for (std::size_t k = 0; k < exs.size(); ++k) {
            double p = -1;
            if (ex && dados::lBusca(**ex, cStrN(cand, 4) + cStrN(exs[k], 5) + cPad(codigo, 7)))
                p = dados::nCampo(**ex, "PERC2");
            // Series k+2 is examiner k, since the first two series are the mean and the consensus
            // or median.
            g.series[k + 2].valores.push_back(p < 0 ? -1 : p);
        }
    }
    // The note on the register's examiners that do not count.
    std::vector<int> numeros, fora;
    std::vector<std::string> textos;
    b->oExam->Examinadores(numeros, textos);
    // Registered examiners with no scores for this candidate go into the note.
    for (int n : numeros)
        if (std::find(exs.begin(), exs.end(), n) == exs.end()) fora.push_back(n);
    g.cNota = cNotaGrafico3(fora);
    // A two-line title joined by CR LF, which acLinhasNotaGrafico splits again when drawing.
    g.cTitulo = dados::semBrancos(cNomeAvaliacaoForm()) + "\r\n" + "PONTUAÇÃO POR "_w +
                CMAIUSCULAS(CTRADUZTOKEN("item")) + " (em %)";
    g.cRotuloX = CTRADUZTOKEN("Item");
    return g;
}

// --- the print and the dialog
// ----------------------------------------------------------------------

namespace {

// The one chart dialog's state, reset to its defaults when the dialog agrees to close.
struct DialogoGrafico {
    CAIXADIALOGOVORLANE* dlg = nullptr;
    BOTAO* imprimir = nullptr;
    bool imprimindo = false;
    std::shared_ptr<Value> vCores, vVisualiza;
};

DialogoGrafico& estado() {
    static DialogoGrafico d;
    return d;
}

void imprimeDoDialogo() {
    DialogoGrafico& d = estado();
    // Ignored when there is no dialog or a print is already running, so a double click prints only
    // once.
    if (!d.dlg || d.imprimindo) return;
    d.dlg->AtzVariavel();
    d.imprimindo = true;
    if (d.imprimir) d.imprimir->Desabilita();
    // IMPGRAF3 may close the dialog, and the close resets the state, so the state is read again
    // and touched only if a dialog still exists.
    IMPGRAF3(d.vCores->logical(), d.vVisualiza->logical(), d.dlg);
    DialogoGrafico& depois = estado();
    if (depois.dlg) {
        depois.imprimindo = false;
        if (depois.imprimir) depois.imprimir->Habilita();
    }
}

} // namespace

bool IMPGRAF3(bool cores, bool preview, CAIXADIALOGOVORLANE* dialog) {
    // Held from "Imprimir" to the canvas's end, whatever happens to the dialog meanwhile.
    ImpressaoEmCurso emCurso;
    std::string pasta;
    std::string titulo = "Pontuações da Candidata"_w;
    std::unique_ptr<IMPRESSORAEMF> canvas =
        SWIMPWMF(pasta, titulo, "Graf3", NGPERCCOLS(), NGPERCLINS(), false);
    if (!canvas) return false; // the folder function has told the examiner
    DialogoGrafico& d = estado();
    // Clearing imprimindo first lets the close callback accept, so the dialog ends once the canvas
    // exists; when the canvas fails, the dialog stays open.
    if (dialog && d.dlg == dialog) {
        d.imprimindo = false;
        dialog->lFim();
    }
    {
        // The wait window opens before drawing, because GRAFPERCS always makes exactly one page.
        JANELA* aguarde = SWJANAGUARDE(nullptr, "Preparando páginas do impresso..."_w, 5);
        GRAFPERCS(*canvas, DadosGrafico3(cores));
        if (aguarde) aguarde->Fim();
    }
    canvas->Fim();
    canvas.reset();
    // The page is always handed to VISUAIMP; the chart has no nothing-selectable path.
    VISUAIMP(pasta, titulo, !preview, true);
    return true;
}

void GRAFICO3() {
    DialogoGrafico& d = estado();
    // Only one dialog exists at a time; a second call brings the open one to the front.
    if (d.dlg) {
        d.dlg->Traz();
        return;
    }
    EXAMDBF* exam = OBASESIS ? OBASESIS->oExam.get() : nullptr;
    // Without scores from any examiner for the current candidate, the dialog does not open.
    if (!exam || exam->anNumExPont(NCANDSIS).empty()) {
        INFORMACAO(cSemExaminadoresPont("Não existem pontuações para a impressão do Gráfico 3."_w));
        return;
    }
    // Both options start ticked each time, because the last close reset the state.
    d.vCores = std::make_shared<Value>(true);
    d.vVisualiza = std::make_shared<Value>(true);
    int state = 1;
    d.dlg = SWDIALOGOFORM(
        "Grafico3", "Impressão do Gráfico de Pontuações da Candidata"_w,
        [] {
            DialogoGrafico& e = estado();
            // Refuses while printing; otherwise it clears the whole state, including dlg, so the
            // next GRAFICO3 builds a new dialog.
            if (e.imprimindo) return false;
            e = DialogoGrafico{};
            return true;
        },
        state);
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    CHECKBOX* cores =
        SWCHECKBOX("Utilizar símbolos coloridos"_w, vinculoForm(d.vCores), {}, TAM_AUTO, dlg,
                   "Para utilizar cores no lugar de letras nos símbolos da legenda"_w);
    cores->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    CHECKBOX* vis =
        SWCHECKBOX("Visualizar gráfico antes de imprimi-lo"_w, vinculoForm(d.vVisualiza), {},
                   TAM_AUTO, dlg, "Para consultar o gráfico na tela e opcionalmente imprimi-lo"_w);
    vis->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, cores, 4);
    dlg->NovoGrupo();
    BOTAO* impressora = nullptr;
    BOTAO* fechar = nullptr;
    SWBOTIMPSAI(impressora, d.imprimir, fechar, dlg, [] { imprimeDoDialogo(); });
    dlg->Abre(false, state);
}

CAIXADIALOGOVORLANE* dialogoGrafico3() {
    // Null when no chart dialog is open.
    return estado().dlg;
}

} // namespace vorlap
