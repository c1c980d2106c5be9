// The window side of the table objects' internals (data/base/internos.h): the event pump of a
// long wait, the wait window, and bringing a window to the front.

#include "data/base/internos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QCoreApplication>

namespace vorlap::dados {

void processaMensagens() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

JANELA* abreAguarde(const std::string& text, int iconCell) {
    return SWJANAGUARDE(nullptr, text, iconCell);
}

void fechaAguarde(JANELA* window) {
    if (window) window->Fim();
}

void focaJanela(JANELA* window) {
    if (!window) return;
    window->nEstado(1);
    window->RecebeFoco();
}

} // namespace vorlap::dados
