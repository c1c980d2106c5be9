#pragma once
// The print dialog "SelPagsImp" and the printing loop: which pages of a report's folder to
// print, on which printer, with which orientation rule, fit or scale and centre, order and
// copies; the loop plays each page file on the printer page by page, under a progress dialog.

#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class JANELA;
class ROTULO;
class CONTROLE;
class MEDIDOR;
class BOTAO;

// Shows the print dialog (modal, owned by the window) and prints what it confirms; with
// `printDirectly` prints every page at once with the default options.
void SELPAGSIMP(const std::string& title, const std::string& folder,
                const std::vector<std::string>& pageFiles, int currentPage, JANELA* owner,
                bool printDirectly = false);

// The printer's description: name or "(nenhum)"; paper "W x H mm" or "(indeterminado)";
// "W x H pontos".
std::string cDescricaoImpressora();
void ATZSELIMP(ROTULO* label);

// Checks the dialog's choices (pages: 1 all, 2 current, 3 the list); answers the page list in
// `pageList`. Each refusal tells the user and gives the focus to the field at fault.
// `typedList` is the list field's text, `copies` the copies field's value; a changed printer
// description is shown in `printerLabel`.
bool LVRFSELPGIMP(int pageCount, int currentPage, int choice, std::string& pageList,
                  ROTULO* printerLabel, CONTROLE* listField, CONTROLE* copiesField,
                  const std::string& typedList, int copies);

// The progress label of a page: "Imprimindo página n" and " (cópia c)" from the second copy.
std::string cRotuloImpressao(int page, int copy);

// The options that reach the printing loop.
struct OpcoesImpressao {
    std::string cPaginas; // page list ("1-3", "2", "1, 4-6")
    int nOrientacao = 1;  // 1 automatic, 2 automatic inverted, 3 portrait, 4 landscape
    int nCopias = 1;
    bool lAjusta = true; // stretch to the paper
    bool lCentra = true; // centre a scaled page (fit off)
    bool lDecrescente = false;
};

// Opens the progress dialog and runs the loop on it 1000 ms after it shows; returns when it
// closed.
void IMPSELPAGS(const std::string& title, const std::string& folder,
                const std::vector<std::string>& pageFiles, int pageCount,
                const OpcoesImpressao& options, JANELA* owner);

// The loop itself; closes the progress dialog at its end.
void LOOPIMPRESSAO(const std::string& title, const std::string& folder,
                   const std::vector<std::string>& pageFiles, int pageCount,
                   const OpcoesImpressao& options, JANELA* progressDialog, ROTULO* label,
                   MEDIDOR* gauge, BOTAO* cancel);

// --- the loop's arithmetic, free of printers -------------------------------------------------

// The order in which pages print: the whole selection per copy, ascending or descending.
std::vector<std::pair<int, int>> ordemImpressao(int pageCount, const std::string& pageList,
                                                int copies, bool descending);

// Whether a page of w x h prints in portrait on a printer of W x H (portrait-first).
bool paginaEmRetrato(int orientationChoice, int w, int h, int printerW, int printerH);

// Where a page of w x h lands on the paper.
struct Enquadramento {
    int nLargPapel = 0, nAltPapel = 0; // PW, PH
    int nXvp = 0, nYvp = 0;            // viewport origin
    int nLargVp = 0, nAltVp = 0;       // viewport extents
    int nLargJan = 0, nAltJan = 0;     // window extents
};
Enquadramento enquadraPagina(bool portrait, int printerW, int printerH, int w, int h, bool fit,
                             bool centre);

} // namespace vorlap
