#pragma once
// The printer set-up behind the "Impressora..." button of the print dialogs.

namespace vorlap {

class JANELA;

// Shows the system's printer set-up owned by the window (the main window when none is given)
// and refreshes the kept printer; true when a printer is then known. Refuses, answering false,
// while another set-up is running or when an update blocks printing.
bool LCONFIGIMP(JANELA* window = nullptr);

} // namespace vorlap
