/*
 * PONITEMDBF's Fim only runs the shared SHAREDDBF::Fim, adding no steps.
 */
#include "data/ponitemdbf.h"

namespace vorlap {

void PONITEMDBF::Fim() {
    SHAREDDBF::Fim();
}

} // namespace vorlap
