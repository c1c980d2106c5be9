#include "toolkit/impressora.h"

#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/ui/printsetup.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QWidget>

namespace vorlap {

bool LCONFIGIMP(JANELA* window) {
    static bool running = false;
    if (running) {
        ALERTA("A impressora já está sendo configurada em outra janela."_w);
        return false;
    }
    if (LATVOBSOLETA(400)) return false;
    if (!window) window = JANELAAPLICATIVO::principal();
    running = true;
    std::uintptr_t owner = 0;
    if (window && window->oC3) owner = static_cast<std::uintptr_t>(window->oC3->winId());
    W32_PRINTDLGSETUP(owner);
    running = false;
    std::string name(32, '\0');
    long w = 0, h = 0, wmm = 0, hmm = 0, orientation = 0;
    return W32_PRINTERINFORMATION(name, w, h, wmm, hmm, orientation) && name[0] != '\0';
}

} // namespace vorlap
