// The window side of the table objects: the only data file that includes the toolkit's
// window headers.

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
