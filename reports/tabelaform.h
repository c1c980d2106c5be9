#pragma once
// What the table forms share: the small font and the dotted pen of their criterion rules, the
// walk of the items grouped by criterion, and the page head and foot of a table page.
#include "reports/canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

class CRITDBF;

// The drawing objects of a table: the small font (the default face, the full cell width and
// half the cell height) and the dotted black pen of width 0. Released with the object.
struct FerramentasTabela {
    FontePtr oFontePeq;
    CanetaPtr oCanetaPont;
};
FerramentasTabela CriaFerramentasTabela(const IMPRESSORAEMF& canvas);
// Releases the font and the pen at the end of the table.
void LiberaFerramentasTabela(FerramentasTabela& tools);

// Whether the items of the criteria lie below criteria (the scoring level differs from level
// 1); otherwise each item stands alone.
bool lItensSobCriterios(const CRITDBF& criteria);

// The walk of the items in order, with one empty code after the last that closes the last
// criterion. At every change of criterion `fecha` is called for the finished one (not before
// the first), then `abre` for the new one with its items (not for the closing code); every
// item is then given to `item` with its position within its criterion (from 0).
struct PasseioCriterios {
    std::function<void(const std::string& criterion)> fecha;
    std::function<void(const std::string& criterion, const std::vector<std::string>& items)> abre;
    std::function<void(const std::string& item, int index)> item;
};
void PercorreCriterios(const CRITDBF& criteria, const std::vector<std::string>& items,
                       const PasseioCriterios& walk);
// The criterion of an item (its code cut to the length of criterion codes).
std::string cCriterioDoItem(const CRITDBF& criteria, const std::string& item);

// A new page with the head of a table: at line 2 the evaluation's name and the form's name
// right-aligned over the columns, a rule at 3.25, the title in at most two lines from 3.5.
void CabecalhoTabela(IMPRESSORAEMF& canvas, const std::string& formName, const std::string& title,
                     double columns);
// The foot of a table page at its last line L: a rule at L - 0.25; the footnote wrapped over
// the columns, one line at L in the body font, or its first two lines at L and L + 0.5 in the
// small font; then the page ends.
void RodapeTabela(IMPRESSORAEMF& canvas, double lastLine, double columns,
                  const std::string& footnote, const FontePtr& smallFont);
// "Continua..." right-aligned over the columns at the line.
void ContinuaTabela(IMPRESSORAEMF& canvas, double line, double columns);

// A column text without its trailing blanks and its trailing mark "*"; true when it had the mark.
bool lTiraMarca(std::string& text);

// A note added to a base footnote: the base, a line break when the base is not empty, the note.
std::string cRodapeComNota(const std::string& base, const std::string& note);

} // namespace vorlap
