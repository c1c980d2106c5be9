#pragma once
// Form 3R: the items in a flat list ranked by the largest amplitude between the examiners'
// percentages, by the points lost at consensus, or by item code, each with every examiner's
// revised percentage, the latest consensus, the mean, the amplitude, the points lost and the
// maximum points.
#include "reports/canvas.h"

#include <string>
#include <vector>

namespace vorlap {

class CAIXADIALOGOVORLANE;

// The grid: 210 columns up to 12 examiners, 12 more per examiner above; 60 lines with the
// detail, else max(60, 11 + 1.5 x the items of plan 1), rounded up.
int NCOLSF3R(const std::vector<int>& examiners);
int NLINSF3R(bool detail);
int nLinsForm3R(int items, bool detail);

// The columns of Form 3R for an ordering (1 amplitude, 2 points lost, 3 item code): the start
// of each statistic (1 consensus, 2 mean, 3 amplitude, 4 points lost, 5 maximum points) and of
// each examiner column.
struct ColunasF3R {
    double estat[5] = {0, 0, 0, 0, 0};
    std::vector<double> examinadores;
    double largDesc = 0;
    int ranking = 0; // the statistic of the rightmost column
};
ColunasF3R colunasF3R(int columns, int examiners, int ordering);

// Registers the evaluator's "cPerda(<percentage>)": the points lost of the record being
// evaluated (its PONTOSMAX), one decimal in width 5, blanks for -1.
void registraCPerda();

void F3RINIPAG(IMPRESSORAEMF& canvas, int candidate, const std::vector<int>& examiners,
               const ColunasF3R& columns, double gridColumns, int ordering, bool seniorLast);
void F3RFIMPAG(IMPRESSORAEMF& canvas, double lastLine, double gridColumns, bool flagged,
               const std::string& footnote, const FontePtr& smallFont);

// The two arguments after the detail flag are kept for the callers and not used.
void GERAFORM3R(IMPRESSORAEMF& canvas, int candidate, const std::vector<int>& examiners, int senior,
                int ordering, bool detail, const std::string& unused1, const std::string& unused2,
                const std::string& footnote);
bool IMPFORM3R(const std::vector<int>& examiners, int ordering, bool detail, bool preview,
               CAIXADIALOGOVORLANE* dialog);
void FORM3R();

} // namespace vorlap
