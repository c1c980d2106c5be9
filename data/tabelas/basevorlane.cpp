#include "data/tabelas/basevorlane.h"

#include "data/criterios/terminologia.h"

namespace vorlap {

// Every registry installs the criteria tree's code selection for the evaluator's
// lCodCritSelecionado, and the conclusions' opening text drawn from the team's comments, before
// any registry is the open evaluation's.
BASEVORLANE::BASEVORLANE() {
    installCodeSelection(&LCODCRITSELECIONADO);
    installConclusionOpening([](BASEVORLANE* registry, const std::string& criterion) {
        return registry && registry->oComRa ? registry->oComRa->cIniConCrit(criterion)
                                            : std::string();
    });
}
BASEVORLANE::~BASEVORLANE() = default;
BASEVORLANE::BASEVORLANE(BASEVORLANE&&) noexcept = default;
BASEVORLANE& BASEVORLANE::operator=(BASEVORLANE&&) noexcept = default;

BASEVORLANE& BASEVORLANE::Cria() {
    *this = BASEVORLANE();
    return *this;
}

void BASEVORLANE::Fim() {
    SHAREDDBF* const order[] = {
        oComRex.get(),  oComDep.get(),  oComRa.get(),   oConCrit.get(),  oConGer.get(),
        oIntros.get(),  oPonEx.get(),   oPonItem.get(), oHistDisc.get(), oLocais.get(),
        oCargos.get(),  oPonVer.get(),  oPrat.get(),    oReqPrat.get(),  oAEXperg.get(),
        oAEXresp.get(), oARGperg.get(), oARGresp.get(), oASRperg.get(),  oASRresp.get(),
        oAPperg.get(),  oAPresp.get(),  oPosJan.get(),  oPosBrw.get(),   oCateg.get(),
        oCand.get(),    oExPon.get(),   oHistEx.get(),  oRecAvals.get(), oRecAEC.get(),
        oExam.get(),    oCrit.get(),    oCtrl.get(),
    };
    for (SHAREDDBF* table : order)
        if (table) table->Fim();
}

} // namespace vorlap
