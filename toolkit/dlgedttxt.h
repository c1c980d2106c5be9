#pragma once
// The text-editing dialog SWDLGEDTTXT: a long text typed in a memo, with "Salvar", "Ok" and
// "Cancelar" (or only "Fechar" when the text cannot be edited), an automatic save every 30
// changes, and a close that asks before dropping unsaved changes. Also the progress dialog
// ODLGMEDPROG.
//
// The dialog never loses typed text: a refused validation or a save that fails keeps the text
// in the memo, marked changed, with the dialog open. At the end of a session with nobody to
// answer (JANELA::SalvaSemUsuario) a changed text is saved when it validates, else handed to
// the automatic save.

#include "toolkit/janela.h"

#include <functional>
#include <memory>
#include <string>

namespace vorlap {

class BITMAP;
class CAIXAEDICAOMEMO;
class MEDIDOR;
class ROTULO;

// Validation: true accepts the text.
using BlocoValidaTexto = std::function<bool(const std::string& text)>;
// Save: true when the text was committed; the label is the dialog's label (null without one).
using BlocoSalvaTexto = std::function<bool(const std::string& text, ROTULO* label)>;
// The automatic save of the text being typed.
using BlocoAutoSalva = std::function<void(const std::string& text)>;
// The extra button's action.
using BlocoExtraTexto = std::function<void(JANELA* dialog, CAIXAEDICAOMEMO* memo)>;

// The dialog state the callers share with the dialog: the text and whether it has changes not
// yet saved. Both outlive a modeless dialog.
struct TextoEditado {
    std::string texto;
    bool lAlterado = false;
};

// The dialog, already opened (after it has closed when modal).
CAIXADIALOGOVORLANE* SWDLGEDTTXT(const std::string& id, const std::string& title,
                                 const std::string& labelText, int labelAlignment,
                                 std::shared_ptr<TextoEditado> text, double widthRule,
                                 const std::string& statusMessage, const std::string& extraCaption,
                                 BlocoExtraTexto extraBlock, double extraWidthRule, JANELA* owner,
                                 bool editable, bool modal, BlocoValidaTexto validation,
                                 BlocoSalvaTexto save, BlocoAutoSalva autoSave, BlocoFim end);

// The message of a save that failed.
std::string cMsgFalhaGravacao();

// A text to be read and copied: a modal dialog owned by the main window with the label above
// the text, read only, and "Fechar". With a message sink installed the sink gets it as an
// information message under the identifier and title: the label, a line break, the text.
void MOSTRATEXTO(const std::string& id, const std::string& title, const std::string& label,
                 const std::string& text);

// The caption-only progress dialog with a picture, a label and a gauge; not yet opened.
CAIXADIALOGO* ODLGMEDPROG(JANELA* owner, ROTULO*& label, MEDIDOR*& gauge, const std::string& title,
                          std::shared_ptr<BITMAP> sheet, int cell, const std::string& labelText,
                          int total);

} // namespace vorlap
