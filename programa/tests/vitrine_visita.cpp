// The show-case's site-visit dialogs over a small evaluation: VORLAP_VITRINE=visita:grupo opens
// the group dialog of a point with two contacts, visita:ov the observation dialog of a point
// whose origin comment has a sibling in its group.
#include "programa/tests/vitrine.h"
#include "programa/tests/vitrine_avaliacao.h"

#include <QApplication>

namespace vorlap::vitrine {

int visita(const std::string& mode) {
    AvaliacaoVitrine av;
    if (!av.copia) return 1;
    PONVERDBF& pv = av.criaVisita();
    // An origin comment and its group sibling.
    std::string group;
    const std::string code = av.comentarioRA(
        "Não há evidência de que os valores sejam revistos periodicamente."_w, group);
    av.comentarioRA("Os valores são comunicados apenas à liderança."_w, group);
    const int area = pv.nAbre();
    AvaliacaoVitrine::grupoPV(pv, area, code);
    table::area(area)->setOrder(1);
    table::area(area)->goTop();
    if (mode == "ov") {
        if (!pv.lEditaObs(area, nullptr)) return 2;
        return QApplication::exec();
    }
    pv.lEditaPVs(false, nullptr, area, false, "", {}, {}, {}, "");
    return 0;
}

} // namespace vorlap::vitrine
