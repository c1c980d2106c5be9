#pragma once
// What every printed form shares: the table of the forms (code, activity, page-file prefix,
// grid, orientation, dialog identifier, title line, options dialog, the names the buttons open
// it by), the options dialogs that the closing of an evaluation closes, the road from the
// dialog's "Imprimir" to the preview, the frame drawn on every page, and the count of prints in
// progress that the closing of an evaluation asks.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class CAIXADIALOGOVORLANE;
class CONTROLE;
class IMPRESSORAEMF;

// A form's options dialog, with the item list and the examiner a button passes (neither from
// the print menu).
using DialogoFormulario = void (*)(const std::optional<std::string>& items,
                                   std::optional<int> examiner);

// A name under which the comment editors, the comment lists and the score grid open a form from
// their buttons (scoring/entradasform.h), and the dialog it opens: the form's own when null.
struct EntradaBotao {
    std::string cNome;
    DialogoFormulario abre = nullptr;
};

// One row of the table of forms, the one list of the printed forms: the print menu opens `abre`
// under the activity code, the editors' buttons the dialogs of `entradas` (the whole program
// builds both look-ups from this table at start-up). A grid of 0 columns or lines is computed by
// the form's own generator; the title line is the fixed part of the line 4 title (the generator
// adds what depends on the evaluation).
struct Formulario {
    std::string cCodigo;
    int nAtividade = 0;
    std::string cPrefixo;
    int nColunas = 0;
    int nLinhas = 0;
    bool lRetrato = true;
    std::string cIdDialogo;
    std::string cTitulo;
    DialogoFormulario abre = nullptr;
    std::vector<EntradaBotao> entradas; // none: only the print menu opens the form
};

// Every form, in the order of the table.
const std::vector<Formulario>& tabelaFormularios();
// The row of a form's code; null for an unknown code.
const Formulario* formulario(std::string_view code);
// "Formulário " + code: the preview's title and the right-hand text of the page head.
std::string cNomeFormulario(std::string_view code);

// --- the options dialogs ----------------------------------------------------------------------
// The options dialog of a form or of the chart: the standard dialog under the identifier and
// caption, laid out width first, fixed in size, opened modeless. It is none of the main window's
// work windows (a backup or a text export may start while it stays open), but it prints from the
// open evaluation, so the evaluation's closing closes it (lFechaDialogosForm).
CAIXADIALOGOVORLANE* SWDIALOGOFORM(const std::string& id, const std::string& caption,
                                   std::function<bool()> mayClose, int& state);
// Asks every options dialog still open to close, the last opened first, as the evaluation's
// closing asks its work windows; false when one refused (its pages are being drawn), the ones
// opened before it left open.
bool lFechaDialogosForm();

// --- the road ---------------------------------------------------------------------------------
// The level selection of the "Imprimir..." boxes: 0 both (or no boxes), 1 the first only, 2 the
// second only; -1 when neither is ticked, after telling the examiner and focusing the first box.
int nSelNiveisForm(bool hasBoxes, bool first, bool second, CONTROLE* firstBox);

// What a form's print action hands to the road after its own checks.
struct RoteiroForm {
    std::string cCodigo;
    bool lVisualiza = true;
    // Draws the pages; sets `nothing` when no record was selectable.
    std::function<void(IMPRESSORAEMF& canvas, bool& nothing)> bGerador;
    // Gives the focus to the item field after "nothing selectable" (may be empty).
    std::function<void()> bFocoItens;
    // The message when nothing was selectable.
    std::string cNadaSelecionavel;
    // A drawing of no page goes to the preview all the same, which says it found none.
    bool lPreviewSemPaginas = false;
    // A grid the form computes (0: the table's).
    int nColunas = 0, nLinhas = 0;
    // Runs once the canvas is had, before the pages are drawn (the table forms close their
    // dialog there).
    std::function<void()> bAposCanvas;
};
// Obtains the canvas, draws under the wait window, closes the last page, and then deletes the
// folder and says why when nothing was selectable, else shows the preview or prints at once.
// False when no canvas could be had or nothing was printed.
bool lRoteiroForm(const RoteiroForm& road);

// The comment forms' message when no comment passes their filter.
std::string cMsgNenhumComentario();

// --- the page frame ---------------------------------------------------------------------------
// The open evaluation's name: the control table's cycle, deciphered; empty without one.
std::string cNomeAvaliacaoForm();
// Lines 2 to 4: the evaluation's name, "Formulário " + code right-aligned, the rule at 3.5 and
// the title at line 4.
void CabecalhoForm(IMPRESSORAEMF& canvas, std::string_view code, const std::string& title);
// The foot's rule at the last line and, when asked, the date of printing at column 1.
void RodapeForm(IMPRESSORAEMF& canvas, double lastLine, bool withDate);
// "Continua..." at the line and column.
void ContinuaForm(IMPRESSORAEMF& canvas, double line = 80, double column = 110);
// The truncation line of a comment cut at the foot of a page.
std::string cTruncadoForm();

// --- prints in progress -----------------------------------------------------------------------
// Held from a form's "Imprimir" until its canvas's end, whatever happens to the dialog.
class ImpressaoEmCurso {
public:
    ImpressaoEmCurso();
    ~ImpressaoEmCurso();
    ImpressaoEmCurso(const ImpressaoEmCurso&) = delete;
    ImpressaoEmCurso& operator=(const ImpressaoEmCurso&) = delete;
};
// How many prints are in progress; the closing of an evaluation waits while it is not zero.
int nImpressoesEmCurso();
// The closing's question: true when no print is in progress; else tells the examiner to wait
// for the end of the print and answers false.
bool lPodeFecharAvaliacao();

} // namespace vorlap
