#pragma once
// The blank cutting of support/recortes.h, under the names the tables' code uses.

#include "support/recortes.h"

namespace vorlap::dados {

using vorlap::ajustaLargura;
using vorlap::semBrancos;
using vorlap::semBrancosDireita;

} // namespace vorlap::dados
