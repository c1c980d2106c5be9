#pragma once
// The filter bar of the comment lists (individual, team-report and depurated comments): in the
// browser's command area, the previous-item button, the drop-down list of items, the
// next-item button, for depurated comments the hide and show-all buttons, and the button of
// the specific-filter dialog. The bar shows one item's comments (through an index order of
// item codes, the item as seek key and while condition) or, with the specific filter on, the
// comments of a list of item codes. Its state lives in the browser (uParmEditFiltro):
// {item, specific filter on, list} or, for depurated comments, {item, hide, specific filter
// on, list, situations}.

#include "data/comentarios/comentario.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlap {

class CONTROLE;
class CRITDBF;
class JANELA;
class MOLDURA;
class SWBROWSER;

// Asks a filter bar to show the item of a code.
using BlocoMostraItem = std::function<void(const std::string& code)>;

// What distinguishes the bar of one table.
struct DEFFILTROCOM {
    std::string cIdDialogo;   // identifier of the specific-filter dialog
    std::string cTitulo;      // its title
    int nOrdem = 3;           // index order whose key begins with the item code
    bool lDepurados = false;  // situations of depuration in the state and the filter
    bool lBotoesDep = false;  // hide and show-all buttons, situation boxes in the dialog
    BlocoMostraItem bSaiItem; // called with the item being left (may be empty)
};

// The bar's state as the browser keeps it.
struct ESTADOFILTROCOM {
    std::string cItem;
    bool lEsconde = true;
    bool lFiltro = false;
    std::string cLista = "TODOS";
    std::vector<int> anSituacoes{0, 1};
};

// Builds the bar in the container (a borderless frame, which is answered) and applies the
// stored state once; `show` receives the block that asks the bar to show an item.
CONTROLE* OCTRLFILTROCOM(const DEFFILTROCOM& def, CRITDBF* criteria, SWBROWSER* browser,
                         JANELA* window, MOLDURA* container, BlocoMostraItem& show);

namespace dados {

// The state kept in the browser, read back (defaults where nothing valid is kept: the first
// item of the scoring level, hide on, the specific filter off, "TODOS", situations 0 and 1).
ESTADOFILTROCOM estadoFiltroCom(const Value& stored, bool depurated, CRITDBF* criteria);
Value valorFiltroCom(const ESTADOFILTROCOM& state, bool depurated);

// The filter the state gives: the expression, and with the specific filter off the index
// order, the seek key and the while condition.
struct FiltroCom {
    std::string cExpressao;
    int nOrdem = 0;
    std::string cChave;
    std::string cWhile;
};
FiltroCom filtroCom(const ESTADOFILTROCOM& state, bool depurated, int order);

} // namespace dados
} // namespace vorlap
