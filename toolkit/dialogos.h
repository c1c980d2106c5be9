#pragma once
// The dialog functions every subsystem builds its windows with: the default dialog font, the
// standard dialog with its remembered geometry, the pop-up dialog, the control factories with
// the program's usual defaults, the standard button rows, laying a message text out as a
// stack of labels, and the window contexts through which the help panels learn which dialog
// is active.

#include "toolkit/controle.h"
#include "toolkit/janela.h"

#include <string>
#include <vector>

namespace vorlap {

class TabelaConfig;
class ROTULO;
class BOTAO;
class CAIXAEDICAO;
class CAIXAEDICAOMEMO;
class CHECKBOX;
class COMBOBOX;
class MEDIDOR;
class MOLDURA;
class CAIXAGRUPO;
class RADIOMENU;

// --- font, dialogs and geometry ---------------------------------------------------------------

// With an empty face the current defaults come back through the other four; otherwise the four
// become the defaults. A given window takes the defaults, and so every control created on it
// afterwards.
void SWFONTE(JANELA* window, std::string& face, int& size, bool& bold, bool& italic);

// The standard dialog; `state` receives 1, or the saved state of a resizable dialog.
CAIXADIALOGOVORLANE* SWDIALOGO(const std::string& id, const std::string& title, bool widthFirst,
                               bool resizable, JANELA* owner, BlocoFim mayClose, int& state);
// The caption-only pop-up dialog, centred, for progress and waiting windows.
CAIXADIALOGO* SWDIALOGOPOPUP(const std::string& title, bool widthFirst, JANELA* owner,
                             BlocoFim mayClose = {});

// Reads the saved geometry of a dialog; each given argument may receive its value. Without a
// table the open evaluation's window positions; with none, nothing is read.
void LEINFOJANSW(const std::string& id, int& x, int& y, int* width, int* height, int* state,
                 TabelaConfig* table = nullptr);
// Saves a window's normal rectangle and state under the identifier.
void SALVAINFOJANSW(const std::string& id, JANELA* window, TabelaConfig* table = nullptr);
// The may-close answer of every standard dialog around its caller's block.
bool LFIMJANSW(const std::string& id, JANELA* dialog, const BlocoFim& callerBlock);

// The standard dialog's services over these functions (installed by default).
std::shared_ptr<StandardDialogServices> criaServicosDialogo();

// The oversize warning of the pop-up dialogs and the wait window.
std::string cAvisoJanelaTruncada();

// --- control factories ------------------------------------------------------------------------

MOLDURA* SWMOLDURA(int appearance, bool widthFirst, CONTINENTE* owner);
CAIXAGRUPO* SWGRUPO(const std::string& title, bool widthFirst, CONTINENTE* owner);
ROTULO* SWROTULO(const std::string& text, int alignment, double minWidthRule, double minHeightRule,
                 CONTINENTE* owner, bool border = false);
BOTAO* SWBOTAO(const std::string& caption, Acao action, double minWidthRule, CONTINENTE* owner,
               const std::string& statusMessage = {}, const std::string& tooltip = {});
CAIXAEDICAO* SWTEXTO(Block variable, int format, double minWidthRule, bool readOnly, bool password,
                     CONTINENTE* owner, const std::string& statusMessage = {},
                     const std::string& tooltip = {});
CAIXAEDICAOMEMO* SWMEMO(Block variable, int alignment, double minWidthRule, double minHeightRule,
                        bool readOnly, CONTINENTE* owner, const std::string& statusMessage = {},
                        const std::string& tooltip = {});
CHECKBOX* SWCHECKBOX(const std::string& caption, Block variable, Block change, double minWidthRule,
                     CONTINENTE* owner, const std::string& statusMessage = {},
                     const std::string& tooltip = {});
COMBOBOX* SWCOMBOBOX(const std::vector<std::string>& texts, const Array& values, Block variable,
                     double minWidthRule, Block change, CONTINENTE* owner,
                     const std::string& statusMessage = {}, const std::string& tooltip = {});
RADIOMENU* SWRADIO(const std::vector<std::string>& texts, const Array& values, Block variable,
                   Block change, double minWidthRule, bool vertical, CONTINENTE* owner,
                   const std::string& statusMessage = {}, const std::string& tooltip = {});
MEDIDOR* SWMEDIDOR(int total, double minWidthRule, CONTINENTE* owner,
                   const std::string& statusMessage = {}, const std::string& tooltip = {});

// Standard button rows at the window's bottom-right corner.
void SWBOTOKCAN(BOTAO*& ok, BOTAO*& cancel, JANELA* window, Acao okBlock, Acao cancelBlock = {});
BOTAO* SWBOTSAI(JANELA* window);
void SWBOTIMPSAI(BOTAO*& printer, BOTAO*& print, BOTAO*& close, JANELA* window, Acao printBlock);

// --- text layout ------------------------------------------------------------------------------

// The text wrapped to `width` pixels as measured in the control's font; `width` receives the
// widest line's width.
std::vector<std::string> ACLINTXTDLG(const std::string& text, int& width, CONTROLE* measurer);
// Joins consecutive lines with CR into chunks of at most `maxLength` characters; `counts`
// receives the number of lines of each chunk.
void AGRUPLINHAS(std::vector<std::string>& lines, std::vector<int>& counts, std::size_t maxLength);
// The text as a stack of labels in the container; `width` is the wrapping width and receives
// the widest line's width.
std::vector<ROTULO*> AOSAYTXTDLG(const std::string& text, int& width, CONTINENTE* container,
                                 int alignment = POS_ESQUERDA);
// The largest number of wrapped lines among the texts.
int NCALCMAXLINS(const std::vector<std::string>& texts, int& width, CONTROLE* window);

// --- window contexts --------------------------------------------------------------------------

void NOVOCONTEXTO(JANELA* window, const std::string& id);
void FIMCONTEXTO(JANELA* window);
void ATZCONTEXTO(JANELA* window, std::optional<int> number, const std::string& key = {},
                 const Value& value = {});
// Describes the active window's context: window, identifier, number and, when the key is
// present, the value under it. With none: null, "", 0 and the value as it was.
void CONTEXTO(JANELA*& window, std::string& id, int& number, const std::string& key, Value& value);
// The active window with a context, or null.
JANELA* oJanelaAtivaContexto();

// Which window the system reports active; replaceable for tests (null restores the system's).
using ActiveWindowQuery = std::function<QWidget*()>;
void installActiveWindowQuery(ActiveWindowQuery query);

} // namespace vorlap
