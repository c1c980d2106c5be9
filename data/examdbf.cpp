/*
 * Shutdown passes straight through to the shared table's Fim.
 */
#include "data/examdbf.h"

namespace vorlap {

void EXAMDBF::Fim() {
    SHAREDDBF::Fim();
}

} // namespace vorlap
