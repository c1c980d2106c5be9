#include "scoring/instalacao.h"

namespace vorlap {

// The criteria table object does not answer the scoring objects yet: a scoring object then
// answers as over a tree without codes (no item types, requirements or points).
std::shared_ptr<CRITERIOSPON> criteriosDaAvaliacao(CRITDBF*) {
    return nullptr;
}

} // namespace vorlap
