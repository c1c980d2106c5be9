#include "shell/integridade.h"

#include "data/basevorlane.h"
#include "data/congerdbf.h"
#include "support/shellservices.h"
#include "support/text1252.h"

namespace vorlap {

bool INTEGRIDADE(bool ask) {
    if (LATVOBSOLETA(640) || !OBASESIS) return false;
    const RESULTADOINTEG r =
        OBASESIS->Integridade(ask, {"Conjunto mínimo de dados da Avaliação"_w}, {CHKREGSBASICOS});
    return r.lRodou && r.acFalhas.empty();
}

bool CHKREGSBASICOS() {
    BASEVORLANE* b = OBASESIS;
    if (!b) return false;
    bool ok = true;
    // The conclusions, the introductions and the questionnaires' answers check their records
    // through their own table classes; a member still held as a plain table cannot be checked
    // and is answered as not verified rather than passed over.
    if (b->oConGer) ok = b->oConGer->lChkReg(NCANDSIS) && ok;
    for (SHAREDDBF* semClasse : {b->oIntros.get(), b->oConCrit.get()})
        if (semClasse) ok = false;
    if (b->oPonItem) ok = b->oPonItem->lChkRegs(NCANDSIS) && ok;
    for (SHAREDDBF* semClasse :
         {b->oAEXresp.get(), b->oARGresp.get(), b->oASRresp.get(), b->oAPresp.get()})
        if (semClasse) ok = false;
    return ok;
}

} // namespace vorlap
