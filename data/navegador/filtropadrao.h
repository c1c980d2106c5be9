#pragma once
// The standard filter of the table browser: the rows whose columns hold at least one (or
// all) of the expressions the user typed, kept per work area while the browser lives.

#include <string>

namespace vorlap {

class CAIXAEDICAO;
class CAIXAGRUPO;
class CONTINENTE;
class Value;
class CONTROLE;
class JANELA;
class MOLDURA;
class SWBROWSER;

// Makes "lFiltraArea" known to the expression parser, once; every browser makes sure of it.
void REGISTRAFILTROPADRAO();
// The standard filter control, a frame with a button and a read-only text.
CONTROLE* OCTRLFILPADRAO(SWBROWSER* browser, JANELA* dialog, MOLDURA* area, int workArea);
// Edits (with the dialog "SelFiltroBrw") or applies the standard filter of the browser.
void EDITAFILTROPADRAO(SWBROWSER* browser, JANELA* dialog, CAIXAEDICAO* textBox, int workArea,
                       bool withDialog);
// The standard filter's predicate over the area's current record; true for an area without a
// standard filter (or whose browser has ended). Texts call it as "lFiltraArea(n)".
bool LFILTRAAREA(int workArea);
// The expressions a search or a filter of the browser takes: "Expressões" and its text box (of
// the width rule given), and under them the group `groupTitle` choosing at least one or all
// of them. The group is handed back through `group`, for what comes below it.
CAIXAEDICAO* CAMPOSEXPRESSOES(Value& text, Value& all, double widthRule, const std::string& tip,
                              const std::string& groupTitle, CONTINENTE* owner, CAIXAGRUPO*& group);
// Lets go of the browser's entries (and those of browsers that ended); its destructor calls it.
void LIBERAFILTROPADRAO(const SWBROWSER* browser);

} // namespace vorlap
