#pragma once
// The small evaluation that the show-case's windows over fixtures open on (vitrine.h): the test
// criteria set in a temporary folder, which is the resource folder too, with examiner 12 logged
// in; and the visit tables with three places and one team-report comment whose verification
// point has two contacts.

#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "programa/tests/equipe.h"
#include "testsupport/data/comentarios_fixture.h"

#include <memory>
#include <optional>
#include <string>

namespace vorlap::vitrine {

struct AvaliacaoVitrine {
    test::TempDir dir;
    std::string folder = fromPath(dir.path());
    std::optional<test::Copia> copia;

    // Empty copia when the criteria set could not be written.
    AvaliacaoVitrine() {
        setResourceFolder(folder);
        if (!test::escreveCritTst(dir.path())) return;
        NEXSIS = 12;
        copia.emplace(folder, 12);
        OBASESIS = &copia->base;
        copia->base.oCtrl->LogIn(12, 1);
    }
    BASEVORLANE& base() { return copia->base; }

    // The visit tables, the places "SEDE", "FABRICA" and "ARMAZEM CENTRAL", and the verification
    // points, which come back.
    PONVERDBF& criaVisita() {
        BASEVORLANE& b = base();
        b.oLocais = std::make_unique<LOCAISDBF>();
        b.oLocais->Cria(&b, folder, 12);
        b.oCargos = std::make_unique<CARGOSDBF>();
        b.oCargos->Cria(&b, folder, 12);
        auto owned = std::make_unique<PONVERDBF>();
        PONVERDBF& pv = *owned;
        pv.Cria(&b, folder, 12);
        b.oPonVer = std::move(owned);
        for (const char* place : {"SEDE", "FABRICA", "ARMAZEM CENTRAL"}) {
            const int area = b.oLocais->nAbre();
            b.oLocais->lFimEdita(area, 0, place, true);
            b.oLocais->lFecha(area);
        }
        return pv;
    }

    // A team-report comment on item 1.1, an opportunity for improvement, saved in `group` (a
    // new group when empty); its code comes back.
    std::string comentarioRA(const std::string& text, std::string& group) {
        return percurso::comentarioRA(*base().oComRa, text, group);
    }

    // The verification point of the comment `code` with two contacts, written in the area.
    static void grupoPV(PONVERDBF& pv, int area, const std::string& code) {
        percurso::grupoPV(pv, area, 12, code);
    }
};

} // namespace vorlap::vitrine
