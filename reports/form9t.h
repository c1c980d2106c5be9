#pragma once
// Form 9T: per item, how the site visit went: how many strengths and opportunities of the team's
// report gave rise to verification points (PVs), how many PVs are standard and how many have
// each outcome or none yet; one page, criteria subtotals and a grand total.
#include "reports/canvas.h"

#include <array>
#include <string>

namespace vorlap {

class CAIXADIALOGOVORLANE;

// The seven counts of a row: strengths and opportunities that gave rise to PVs, standard PVs,
// PVs without outcome, with "-", "=" and "+".
using ContagemForm9T = std::array<long, 7>;
// The counts of an item (or of every item under a code prefix).
ContagemForm9T aContagemForm9T(int candidate, int plan, const std::string& item);

int NF9TCOLS();
// 56 with the detail; else the larger of 60 and 9 + the plan's items + its criteria x 2.5
// (items below criteria) or x 0.5, rounded up.
int NF9TLINS(int plan, bool detail);
void F9TINIPAG(IMPRESSORAEMF& canvas, const std::string& suffix);
void F9TFIMPAG(IMPRESSORAEMF& canvas, double lastLine, const FontePtr& smallFont);
void GERAFORM9T(IMPRESSORAEMF& canvas, int candidate, int plan, bool detail,
                const std::string& suffix);
// The road of the form on its grid; the dialog (may be null) closes once the canvas is had.
bool IMPFORM9T(bool preview, int plan, bool detail, CAIXADIALOGOVORLANE* dialog);
// The dialog "Formulario9T" (opened once).
void FORM9T();
CAIXADIALOGOVORLANE* dialogoForm9T();

} // namespace vorlap
