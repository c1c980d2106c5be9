#pragma once
// The score tables, Forms 2, 5M, 5C and 5V: for every item its maximum points, a percentage and
// the points it earns, with a subtotal per criterion and a grand total. One generator,
// FORMPONT; each form binds it to one score source.
#include "reports/canvas.h"

#include <functional>
#include <optional>
#include <string>

namespace vorlap {

class CAIXADIALOGOVORLANE;

// The table: canvas, plan (1), detail, candidate, form name, title, description heading,
// column-B heading, and the five actions a form gives: position on the score record of an
// item; that record's percentage (-1 when there is none); its score-detail literal ("" when
// none); its percentage text (a trailing "*" marks a changed score); the page's footnote.
void FORMPONT(IMPRESSORAEMF& canvas, int plan, bool detail, int candidate,
              const std::string& formName, const std::string& title, const std::string& descHeading,
              const std::string& headingB, std::function<void(const std::string& item)> position,
              std::function<double()> perc, std::function<std::string()> detailLiteral,
              std::function<std::string()> percText, std::function<std::string()> footnote);

// The page head and the page foot (L: the last grid line).
void FPONTINIPAG(IMPRESSORAEMF& canvas, const std::string& formName, const std::string& title,
                 const std::string& descHeading, const std::string& headingB);
void FPONTFIMPAG(IMPRESSORAEMF& canvas, double lastLine, const std::string& footnote,
                 const FontePtr& smallFont);

// The grid: 100 columns; 56 lines when paginated, else max(60, 10 + items + criteria x 2.5
// (items below criteria) or x 0.5), rounded up.
int NFPONTCOLS();
int NFPONTLINS(int plan, bool paginated);
// The same from the counts of a plan's items and criteria.
int nLinsFormPont(int items, int criteria, bool itemsBelowCriteria, bool paginated);
int NLINSF2(bool detail);
int NLINSF5M();
int NLINSF5C(bool detail);
int NLINSF5V(bool detail);

// The description heading of every score table.
std::string cDescPontuacaoItens();

// The generators.
void GERAFORM2(IMPRESSORAEMF& canvas, int candidate, int examiner, bool detail,
               const std::string& suffix, const std::string& footnote);
void GERAFORM5M(IMPRESSORAEMF& canvas, int candidate, int meanKind, const std::string& suffix,
                const std::string& footnote);
void GERAFORM5C(IMPRESSORAEMF& canvas, int candidate, bool detail, const std::string& suffix,
                const std::string& footnote);
void GERAFORM5V(IMPRESSORAEMF& canvas, int candidate, bool detail, const std::string& suffix,
                const std::string& footnote);

// The print actions: the road with the form's prefix and grid; the dialog (may be null) is
// closed as soon as the canvas is had. True when pages were made.
bool IMPFORM2(int examiner, bool detail, bool preview, CAIXADIALOGOVORLANE* dialog);
bool IMPFORM5M(bool preview, CAIXADIALOGOVORLANE* dialog);
bool IMPFORM5C(bool detail, bool preview, CAIXADIALOGOVORLANE* dialog);
bool IMPFORM5V(bool detail, bool preview, CAIXADIALOGOVORLANE* dialog);

// The dialogs (opened once; Form 2 given an examiner while open selects it).
void FORM2(std::optional<int> examiner = std::nullopt);
void FORM5M();
void FORM5C();
void FORM5V();
// The open dialog of a score table ("2", "5M", "5C", "5V"), or null.
CAIXADIALOGOVORLANE* dialogoFormPont(const std::string& code);

} // namespace vorlap
