#pragma once
// The tables of an open evaluation, and the check that every declared index of each agrees with
// its table (testsupport/indexcheck.h): for the tests of the integrity pass, the merge and the
// synchronisation of verification points.

#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "testsupport/indexcheck.h"

#include <string>
#include <utility>
#include <vector>

namespace vorlap::test {

// Every present table of an evaluation but the control table, with its member's name.
inline std::vector<std::pair<std::string, SHAREDDBF*>> tabelasDe(BASEVORLANE& base) {
    std::vector<std::pair<std::string, SHAREDDBF*>> out;
    auto p = [&](const char* n, SHAREDDBF* t) {
        if (t) out.emplace_back(n, t);
    };
    p("oExam", base.oExam.get());
    p("oCrit", base.oCrit.get());
    p("oComRex", base.oComRex.get());
    p("oComDep", base.oComDep.get());
    p("oComRa", base.oComRa.get());
    p("oConCrit", base.oConCrit.get());
    p("oConGer", base.oConGer.get());
    p("oIntros", base.oIntros.get());
    p("oPonEx", base.oPonEx.get());
    p("oPonItem", base.oPonItem.get());
    p("oHistDisc", base.oHistDisc.get());
    p("oLocais", base.oLocais.get());
    p("oCargos", base.oCargos.get());
    p("oPonVer", base.oPonVer.get());
    p("oPrat", base.oPrat.get());
    p("oReqPrat", base.oReqPrat.get());
    p("oAEXperg", base.oAEXperg.get());
    p("oAEXresp", base.oAEXresp.get());
    p("oARGperg", base.oARGperg.get());
    p("oARGresp", base.oARGresp.get());
    p("oASRperg", base.oASRperg.get());
    p("oASRresp", base.oASRresp.get());
    p("oAPperg", base.oAPperg.get());
    p("oAPresp", base.oAPresp.get());
    p("oPosJan", base.oPosJan.get());
    p("oPosBrw", base.oPosBrw.get());
    return out;
}

// Empty when every declared index of the tables (and of the control table) agrees with its
// table; otherwise what differs, table by table.
inline std::string indicesDivergentes(BASEVORLANE& base) {
    auto tabelas = tabelasDe(base);
    if (base.oCtrl) tabelas.emplace_back("oCtrl", base.oCtrl.get());
    std::string out;
    for (auto& [nome, tab] : tabelas) {
        const int saved = table::selectedArea();
        const int area = tab->nAbre(false, true);
        table::WorkArea* a = table::area(area);
        if (area == 0 || !a) {
            out += nome + ": the table cannot be opened\n";
            continue;
        }
        for (int o = 1; o <= static_cast<int>(tab->acNomeNtx.size()); ++o) {
            const std::string d = indexDisagreement(*a, a->orderPath(o));
            if (!d.empty()) out += nome + ": " + d;
        }
        tab->lFecha(area);
        table::selectArea(saved);
    }
    return out;
}

} // namespace vorlap::test
