#include "scoring/instalacao.h"

#include "scoring/percentuais.h"
#include "scoring/sisponexc.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

namespace vorlap {

std::unique_ptr<SISPON> criaSisPon(int code, std::shared_ptr<CRITERIOSPON> criteria,
                                   std::shared_ptr<LEITURASPON> readers) {
    switch (code) {
    case 4:
        return std::make_unique<SISPONRE>(std::move(criteria), std::move(readers));
    case 5:
        return std::make_unique<SISPONCCE>(std::move(criteria), std::move(readers));
    default:
        INFORMACAO("oCriaSisPon(): Usando sistema de pontuação dummy!"_w);
        return std::make_unique<SISPONBASE>(std::move(criteria), std::move(readers), "", "", 0, 0,
                                            0, std::nullopt);
    }
}

void installScoring() {
    ScoringServices services;
    services.criaSisPon = [](int code, CRITDBF* criteria) {
        return criaSisPon(code, criteriosDaAvaliacao(criteria),
                          std::make_shared<LEITURASTABELAS>());
    };
    services.lehDetPonEstatRo = [](const Value& detail) { return lDetalheEstatistico(detail); };
    installScoringServices(std::move(services));
}

} // namespace vorlap
