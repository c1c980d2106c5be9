#pragma once
// What the tests of the site-visit tables share: the location, contact and point tables of a
// program copy, and another copy that holds one point's slot while the test works.

#include "data/tabelas/basevorlane.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "platform/table/workarea.h"
#include "testsupport/data/xbasefixture.h"
#include "testsupport/testsupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vorlap::test {

// The location, contact and point tables beside the other tables of one copy.
inline void criaTabelasVisita(BASEVORLANE& base, const std::string& folder, int examiner) {
    base.oLocais = std::make_unique<LOCAISDBF>();
    base.oLocais->Cria(&base, folder, examiner);
    base.oCargos = std::make_unique<CARGOSDBF>();
    base.oCargos->Cria(&base, folder, examiner);
    auto pv = std::make_unique<PONVERDBF>();
    pv->Cria(&base, folder, examiner);
    base.oPonVer = std::move(pv);
}

inline PONVERDBF& pontosDe(BASEVORLANE& base) {
    return *dynamic_cast<PONVERDBF*>(base.oPonVer.get());
}

// Another program copy (examiner 13) holding the slot of a point until the file `done`
// exists; returns once it holds it. The child's pid, for `succeeded`.
inline int outraCopiaSegura(const std::string& folder, long record,
                            const std::filesystem::path& done) {
    const auto go = done.parent_path() / ("segura-" + std::to_string(record));
    const int child = spawn([&] {
        PONVERDBF t;
        t.Cria(nullptr, folder, 13);
        const bool held = t.lTrava(record);
        writeFileBytes(go, "1");
        waitForFile(done);
        t.nDestrava(record);
        t.Fim();
        return held;
    });
    waitForFile(go);
    return child;
}

} // namespace vorlap::test
