#pragma once
// The option dialog of a table form: an optional examiner choice, an optional box of the
// composition of the percentages, an optional "Ordenação" group, the preview box and the row
// of buttons. One state per form: the dialog exists at most once.
#include "support/value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class BOTAO;
class CAIXADIALOGOVORLANE;
class COMBOBOX;

struct DialogoTabela {
    CAIXADIALOGOVORLANE* dlg = nullptr;
    COMBOBOX* exam = nullptr;
    BOTAO* imprimir = nullptr;
    bool imprimindo = false;
    std::shared_ptr<Value> vExam, vDetalhe, vOrdem, vVisualiza;
};

// What a table form's dialog holds besides the preview box.
struct OpcoesDialogoTabela {
    std::string cCodigo;      // the form's code: "2", "5M" ...
    bool lExaminador = false; // the examiner label and choice
    int nExaminador = 0;      // chosen at first
    std::string cDicaDetalhe; // the detail box's hint; empty: no detail box
    bool lOrdenacao = false;  // the "Ordenação" group of the ranking
};

// The state of a table form's dialog, by form code.
DialogoTabela& estadoDialogoTabela(const std::string& code);
// The open dialog of a table form, or null.
CAIXADIALOGOVORLANE* dialogoTabela(const std::string& code);
// The options as "Imprimir" reads them.
struct EscolhasTabela {
    int nExaminador = 0;
    bool lDetalhe = false;
    int nOrdem = 1;
    bool lVisualiza = true;
};
// Opens a table form's dialog: when it is open it only takes the focus; a gate of the form's
// activity or of printing keeps it closed. On "Imprimir" the options are read and `print` runs
// with them and the dialog (which the print closes once it has its canvas). True when opened.
bool lAbreDialogoTabela(const OpcoesDialogoTabela& options,
                        std::function<void(const EscolhasTabela&, CAIXADIALOGOVORLANE*)> print);
// The road of a table form on its grid: once the canvas is had, the form's dialog (when it is
// the one given) closes; the generator draws. True when pages were made.
class IMPRESSORAEMF;
bool lImprimeTabela(const std::string& code, bool preview, int columns, int lines,
                    CAIXADIALOGOVORLANE* dialog, std::function<void(IMPRESSORAEMF&)> draw);

// Opens the dialog into the state; `print` runs on "Imprimir". The detail box is offered
// (ticked) only when the scoring object keeps sub-percentages; without it the detail is off.
void AbreDialogoTabela(DialogoTabela& state, const OpcoesDialogoTabela& options,
                       std::function<void()> print);
// The text of the detail box.
std::string cCaixaDetalhe();
// Closes the state's dialog, when open.
void FechaDialogoTabela(DialogoTabela& state);
// The examiner's title suffix: " (" + the noun upper-cased + " Nº" + five digits + ")".
std::string cSufixoExaminador(const std::string& noun, int examiner);
// The evaluation's examiner and senior examiner (control values "NUMEX" and nExSrAval).
int nExaminadorAval();
int nExSrAval();
// The refusal of a form whose team has no counted examiner: the first line, then `second`.
std::string cSemExaminadoresPont(const std::string& second);

} // namespace vorlap
