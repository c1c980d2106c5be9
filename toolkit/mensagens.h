#pragma once
// The message functions: information, warning and error messages, the yes/no confirmation,
// the question with buttons of its own, and the wait window. Every subsystem talks to the user
// through these.
//
// Tests and tools without a display install a sink that receives every message instead of a
// dialog and answers the questions.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlap {

class JANELA;
class CONTROLE;
class BITMAP;

void INFORMACAO(const std::string& message, int iconCell = 1);
void ALERTA(const std::string& message);
void ERRO(const std::string& message);
// True when "Sim" was pressed. Enter answers "Sim", unless `simApaga` tells that "Sim" deletes
// or replaces stored data: then Enter answers "Não", which keeps it.
bool LCONFIRMACAO(const std::string& message, int iconCell = 4, bool simApaga = false);
// Asks the update gate with the activity code and, unless it blocks, tells that the function
// is not available in this version of the program (application-information slot 1). Every
// menu item, button or entry whose function is not in this build ends here.
void funcaoIndisponivel(int code);
// The number (from 1) of the button pressed. The button `enterButton` (from 1) has the focus
// when the question appears and answers Enter.
int NPERGMODAL(const std::string& id, const std::string& title, const std::string& message,
               const std::vector<std::string>& captions,
               const std::vector<std::string>& statusMessages = {}, int iconCell = 4,
               int enterButton = 1);

// The wait window, shown until the caller ends it with lFim or Fim; null where no window can be
// shown (no display, or a sink installed). iconCell 0 shows no icon. It stays above its owner
// (without one, the active window with a context) but belongs to no window, so the owner may
// close while it is shown; the examiner's close box does not end it. The label's width rule
// defaults to its natural width.
JANELA* SWJANAGUARDE(JANELA* owner, const std::string& text, int iconCell = 0,
                     CONTROLE** label = nullptr, CONTROLE** icon = nullptr);
JANELA* SWJANAGUARDE(JANELA* owner, const std::string& text, int iconCell, double labelWidthRule,
                     CONTROLE** label = nullptr, CONTROLE** icon = nullptr);

// The modal message dialog with an "Ok" button that all plain messages use; `sound` is the
// kind of system sound played when it appears (64 information, 48 exclamation, 16 error).
void MSGMODALOK(const std::string& id, const std::string& title, int iconCell,
                const std::string& message, int sound = 64);

// The decoration sheets: the large one's cells are the message icons (1 information, 2
// warning, 3 error, 4 question), the small one's decorate the wait window. Start-up installs
// them once it has loaded them; until then the plain messages and the confirmation are shown
// in the system's own message boxes, and the other windows go without icon.
struct DecorationSheets {
    std::shared_ptr<BITMAP> large; // OBMPDECGDE
    std::shared_ptr<BITMAP> small; // OBMPDECPEQ
};
// Each installed sheet is held by one use until another is installed.
void installDecorationSheets(DecorationSheets sheets);
// The installed sheets (null members while none is installed).
const DecorationSheets& decorationSheets();

// What a sink receives: the kind of message, its dialog identifier and title, the text and the
// button captions (questions only). Its answer is the question's result (1 = "Sim"); ignored for
// plain messages.
struct Mensagem {
    enum class Tipo { Informacao, Alerta, Erro, Confirmacao, Pergunta, Aguarde };
    Tipo tipo;
    std::string ident;
    std::string titulo;
    std::string texto;
    std::vector<std::string> botoes;
};
using MessageSink = std::function<int(const Mensagem&)>;

// Replaces the dialogs with the sink (an empty one restores the dialogs); answers the previous.
MessageSink installMessageSink(MessageSink sink);
// Whether a sink receives the messages now.
bool temSinkDeMensagens();

} // namespace vorlap
