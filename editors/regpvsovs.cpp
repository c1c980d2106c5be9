#include "editors/janelas.h"
#include "editors/visita.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

namespace vorlap {

// One place for the three windows: asking for the open one brings it forward; another one
// first asks the open window to close.
void REGPVSOVS(int activity, const std::string& key, Acao refresh, JANELA* owner) {
    if (activity != 2400 && activity != 2410 && activity != 2420) {
        ERRO("Atividade invalida para RegPVsOVs()");
        return;
    }
    if (JANELA* open = oJanelaPVsOVs()) {
        open->nEstado(1);
        open->RecebeFoco();
        if (nAtividadePVsOVs() == activity) return;
        if (!open->lFim()) {
            INFORMACAO("Feche essa janela de PVs/OVs para poder acionar a função desejada."_w);
            return;
        }
    }
    if (nAtividadePVsOVs() != 0) LFIMPVSOVS();
    if (LATVOBSOLETA(activity)) return;
    MARCAPVSOVS(activity);
    if (activity == 2400)
        REGPVS(key, std::move(refresh), owner);
    else if (activity == 2410)
        REGPVSSTD();
    else
        REGOVS();
}

} // namespace vorlap
