#pragma once
// The score chart: on one landscape page, a line chart of every item's percentages, one series
// for the mean of the counted examiners, one for their median (or the consensus once a stage
// is complete) and one per counted examiner, over a 0-100 % grid, with a legend and a note of
// the examiners left out. GRAFPERCS draws any such percentage chart on the page canvas.
#include "reports/canvas.h"

#include <string>
#include <vector>

namespace vorlap {

class CAIXADIALOGOVORLANE;

// The grid of the chart's page (landscape).
int NGPERCCOLS(); // 150
int NGPERCLINS(); // 60

// A symbol: a letter, or a colour (nCor >= 0) drawn as a filled square.
struct SimboloGrafico {
    std::string cLetra;
    long nCor = -1;
};

struct SerieGrafico {
    SimboloGrafico simbolo;
    std::string cLegenda;
    long nCor = 0;               // the colour of its line
    std::vector<double> valores; // one percentage per x position; -1 none
};

// The arguments of a chart. The title may hold line breaks; the margins are in grid cells.
struct Grafico {
    std::vector<std::string> rotulos; // the x positions
    std::vector<SerieGrafico> series;
    std::string cTitulo;
    std::string cNota;
    std::string cRotuloX;
    double nMargSup = 8, nMargInf = 8, nMargEsq = 12, nMargDir = 17;
};

// Where the chart's parts fall, in device units, for a canvas and a chart (what GRAFPERCS
// draws by).
struct GeometriaGrafico {
    double nMargInf = 0; // the bottom margin after the note's growth
    int yTopo = 0, yBase = 0, xEsq = 0, xDir = 0;
    double nAltCel = 0, nLargCel = 0;
    double nSlot = 0, nPasso = 0; // width of an x position, step between its series
    // The point of series s (from 1) at x position i (from 0) for a value.
    double x(int i, int s) const;
    double y(double value) const;
    int nSeries = 0;
};
GeometriaGrafico GeometriaGrafico3(const IMPRESSORAEMF& canvas, const Grafico& chart);

// The note's lines: each line break starts a line, and a line longer than 148 characters
// goes on in the next.
std::vector<std::string> acLinhasNotaGrafico(const std::string& note);

// Draws the chart as one page.
void GRAFPERCS(IMPRESSORAEMF& canvas, const Grafico& chart);
// One symbol centred on (x, y), in device units.
void GRAFPSIMBOLO(IMPRESSORAEMF& canvas, const CanetaPtr& pen, int y, int x, double cellHeight,
                  double cellWidth, const SimboloGrafico& symbol);

// The colour of series k (from 1): the standard colours in a cycle of 14.
long nCorSerieGrafico(int k);
// The note on the register's examiners that do not count.
std::string cNotaGrafico3(const std::vector<int>& notCounted);
// The chart of the open evaluation's candidate: the series, the items of plan 1, the note,
// the title. The items' statistics are recomputed first (a record another copy holds keeps its
// stored figures).
Grafico DadosGrafico3(bool colouredSymbols);

// The print: the canvas, the dialog closed, the page under the wait window, the preview or
// the printer; the count of prints in progress is held throughout. True when it printed.
bool IMPGRAF3(bool colouredSymbols, bool preview, CAIXADIALOGOVORLANE* dialog);
// The dialog "Grafico3"; refused when no examiner of the team counts. Open, it comes forward.
void GRAFICO3();
CAIXADIALOGOVORLANE* dialogoGrafico3();

} // namespace vorlap
