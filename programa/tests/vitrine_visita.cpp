// The show-case's site-visit dialogs over a small evaluation: VORLAP_VITRINE=visita:grupo opens
// the group dialog of a point with two contacts, visita:ov the observation dialog of a point
// whose origin comment has a sibling in its group.
#include "programa/tests/vitrine.h"

#include "testsupport/data/comentarios_fixture.h"

#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"

#include <QApplication>

namespace vorlap::vitrine {

int visita(const std::string& mode) {
    using namespace vorlap::test;
    TempDir dir;
    const std::string folder = fromPath(dir.path());
    setResourceFolder(folder);
    if (!escreveCritTst(dir.path())) return 1;
    NEXSIS = 12;
    Copia c(folder, 12);
    OBASESIS = &c.base;
    c.base.oCtrl->LogIn(12, 1);
    c.base.oLocais = std::make_unique<LOCAISDBF>();
    c.base.oLocais->Cria(&c.base, folder, 12);
    c.base.oCargos = std::make_unique<CARGOSDBF>();
    c.base.oCargos->Cria(&c.base, folder, 12);
    auto owned = std::make_unique<PONVERDBF>();
    PONVERDBF& pv = *owned;
    pv.Cria(&c.base, folder, 12);
    c.base.oPonVer = std::move(owned);
    for (const char* place : {"SEDE", "FABRICA", "ARMAZEM CENTRAL"}) {
        const int area = c.base.oLocais->nAbre();
        c.base.oLocais->lFimEdita(area, 0, place, true);
        c.base.oLocais->lFecha(area);
    }
    // An origin comment and its group sibling.
    const int ca = c.base.oComRa->nAbre();
    std::string code, group, code2;
    long rec = 0;
    int field = 0;
    bool written = false;
    COMENTARIO com;
    com.cItem = "1.1";
    com.cTopico = "-1";
    com.nPFOM = 3;
    com.nIndReq = 1;
    com.cTexto = "Não há evidência de que os valores sejam revistos periodicamente."_w;
    c.base.oComRa->lValidaGrava(code, group, "", "", com, false, ca, rec, field, true, true,
                                false, written);
    com.cTexto = "Os valores são comunicados apenas à liderança."_w;
    rec = 0;
    c.base.oComRa->lValidaGrava(code2, group, "", "", com, false, ca, rec, field, true, true,
                                false, written);
    c.base.oComRa->lFecha(ca);
    const int area = pv.nAbre();
    GRUPOPV g;
    pv.lLeGrupoPV(true, area, false, dados::cStrN(12, 5) + code, {}, {}, {}, "", g);
    g.cTexto = "Verificar como e quando os valores são revistos e comunicados."_w;
    g.aDet[0] = DETPV{"SEDE", "GERENTE RH", "Ana Souza", "A", "05/03/24"};
    g.aDet[1] = DETPV{"FABRICA", "COLABORADOR", "Qualquer", "B", ""};
    pv.lGravaGrupoPV(area, g);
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
