/*
 * Ends a HISTDISCDBF by running SHAREDDBF's own Fim and nothing more.
 */
#include "data/histdiscdbf.h"

namespace vorlap {

void HISTDISCDBF::Fim() {
    SHAREDDBF::Fim();
}

} // namespace vorlap
