/*
 * PONEXDBF's Fim only runs the shared SHAREDDBF::Fim, adding no steps.
 */
#include "data/ponexdbf.h"

namespace vorlap {

void PONEXDBF::Fim() {
    SHAREDDBF::Fim();
}

} // namespace vorlap
