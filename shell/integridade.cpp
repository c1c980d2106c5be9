#include "shell/integridade.h"

#include "data/tabelas/basevorlane.h"
#include "data/textos/congerdbf.h"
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
    // Every check runs, whatever an earlier one answered; the answer says whether all passed.
    if (b->oConGer) ok = b->oConGer->lChkReg(NCANDSIS) && ok;
    if (b->oIntros) ok = b->oIntros->lChkReg(NCANDSIS) && ok;
    if (b->oConCrit) ok = b->oConCrit->lChkRegs(NCANDSIS) && ok;
    if (b->oPonItem) ok = b->oPonItem->lChkRegs(NCANDSIS) && ok;
    // The colleagues' performance: every examiner of the team; the others: the folder's owner.
    if (b->oAEXresp) ok = b->oAEXresp->lChkRegs() && ok;
    const int owner = b->oCtrl ? static_cast<int>(b->oCtrl->uValor("NUMEX", 0).number()) : 0;
    for (AVCICRESPDBF* resp : {b->oARGresp.get(), b->oASRresp.get(), b->oAPresp.get()})
        if (resp && owner != 0) ok = resp->lChkRegs(NCANDSIS, owner) && ok;
    return ok;
}

} // namespace vorlap
