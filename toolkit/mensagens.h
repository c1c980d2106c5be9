#pragma once
// The message functions: information, warning and error messages, the yes/no confirmation,
// the question with buttons of its own, and the wait window. Every subsystem talks to the user
// through these.
//
// Tests and tools without a display install a sink that receives every message instead of a
// dialog and answers the questions.

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

class JANELA;
class CONTROLE;

void INFORMACAO(const std::string& message, int iconCell = 1);
void ALERTA(const std::string& message);
void ERRO(const std::string& message);
// True when "Sim" was pressed.
bool LCONFIRMACAO(const std::string& message, int iconCell = 4);
// The number (from 1) of the button pressed.
int NPERGMODAL(const std::string& id, const std::string& title, const std::string& message,
               const std::vector<std::string>& captions,
               const std::vector<std::string>& statusMessages = {}, int iconCell = 4);

// The wait window, shown until the caller ends it with Fim; null where no window can be shown
// (no display, or a sink installed). iconCell 0 shows no icon.
JANELA* SWJANAGUARDE(JANELA* owner, const std::string& text, int iconCell = 0,
                     CONTROLE** label = nullptr, CONTROLE** icon = nullptr);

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

} // namespace vorlap
