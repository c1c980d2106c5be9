#pragma once
// The scoring subsystem's services: the factory of the scoring objects and the recognition of a
// results-statistics detail, installed into the evaluation data at start-up.

#include "data/examinadores/sispon.h"
#include "scoring/criteriospon.h"
#include "scoring/leituras.h"

#include <memory>

namespace vorlap {

// The scoring object of a scoring-system code: 4 SISPONRE (excellence model, 500 points), 5
// SISPONCCE (250 points), 7 and 8 SISPONPQA (public-management levels 1 and 2); any other code is
// told (INFORMACAO) and gives a scoring object without factor tables.
std::unique_ptr<SISPON> criaSisPon(int code, std::shared_ptr<CRITERIOSPON> criteria,
                                   std::shared_ptr<LEITURASPON> readers);

// What the evaluation's criteria table answers to the scoring objects; null while there is
// no criteria table.
std::shared_ptr<CRITERIOSPON> criteriosDaAvaliacao(CRITDBF* criteria);

// Installs the factory (over the evaluation's criteria and tables) and the detail recognition.
void installScoring();

} // namespace vorlap
