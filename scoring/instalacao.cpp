/*
 * Builds the scoring object for a scoring-system code and installs the scoring services.
 * installScoring binds the factory to the evaluation's criteria and fresh table readings, and adds
 * the detail recognition, the factor-checkbox editor and the results-statistics report lines. It
 * then hands them all to installScoringServices.
 */
#include "scoring/instalacao.h"

#include "data/criterios/critdbf.h"
#include "data/tabelas/basevorlane.h"
#include "scoring/estatro.h"
#include "scoring/getfatores.h"
#include "scoring/getponestatro.h"
#include "scoring/percentuais.h"
#include "scoring/sisponexc.h"
#include "scoring/sisponpqa.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

#include <cmath>

namespace vorlap {

std::unique_ptr<SISPON> criaSisPon(int code, std::shared_ptr<CRITERIOSPON> criteria,
                                   std::shared_ptr<LEITURASPON> readers) {
    switch (code) {
    case 4:
        return std::make_unique<SISPONRE>(std::move(criteria), std::move(readers));
    case 5:
        return std::make_unique<SISPONCCE>(std::move(criteria), std::move(readers));
    case 7:
        // Codes 7 and 8 build the same class and differ only in the level passed last, 1 or 2.
        return std::make_unique<SISPONPQA>(std::move(criteria), std::move(readers), 1);
    case 8:
        return std::make_unique<SISPONPQA>(std::move(criteria), std::move(readers), 2);
    default:
        INFORMACAO("oCriaSisPon(): Usando sistema de pontuação dummy!"_w);
        return std::make_unique<SISPONBASE>(std::move(criteria), std::move(readers), "", "", 0, 0,
                                            0, std::nullopt);
    }
}

void installScoring() {
    ScoringServices services;
    // Each created scoring object gets its own LEITURASTABELAS, which asks the open evaluation's
    // registry at every read.
    services.criaSisPon = [](int code, CRITDBF* criteria) {
        return criaSisPon(code, criteriosDaAvaliacao(criteria),
                          std::make_shared<LEITURASTABELAS>());
    };
    services.lehDetPonEstatRo = [](const Value& detail) { return lDetalheEstatistico(detail); };
    services.criaGetFatores = [](CONTROLE* parent) { return criaGetFatoresCkb(parent); };
    services.relEstatRo = [](const Value& detail, std::vector<std::string>& lines,
                             std::vector<std::string>& values) {
        // Without an open base or criteria the total is 0. Otherwise it is rounded to whole
        // points, so 499.6 becomes 500.
        const double total = OBASESIS && OBASESIS->oCrit ? OBASESIS->oCrit->nTotalPontos() : 0;
        linhasRelEstatRo(detail, ACIDFATESTATRO(), static_cast<int>(std::llround(total)), lines,
                         values);
    };
    installScoringServices(std::move(services));
}

} // namespace vorlap
