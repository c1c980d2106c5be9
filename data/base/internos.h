#pragma once
// What the table objects need of the window side, kept apart so that the data code itself
// includes no window headers: pending messages, the wait window and an editor's focus.

#include <string>

namespace vorlap {

class JANELA;

namespace dados {

// Lets the windows paint while a long operation runs.
void processaMensagens();
// The wait window with the text and icon cell; null where none can be shown.
JANELA* abreAguarde(const std::string& text, int iconCell);
void fechaAguarde(JANELA* window);
// Brings the window to its normal state and gives it the focus.
void focaJanela(JANELA* window);

} // namespace dados
} // namespace vorlap
