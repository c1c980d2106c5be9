#pragma once
// What the rows of scoring-factor boxes share, wherever they are drawn: how the boxes are
// arranged (one line up to 8 boxes, else two lines, the first holding half rounded down of
// n + 1) and which boxes a factor string ticks.

#include "support/value.h"

#include <string>
#include <vector>

namespace vorlap {

enum class LugarCaixa {
    Inicio,    // the first box: the row's top left
    NovaLinha, // the first box of the second line: below the first box
    Depois     // right of the previous box, tops aligned
};

int nCaixasPrimeiraLinha(int boxes);
LugarCaixa lugarCaixa(int index, int boxes);

// The tick of each of `boxes` boxes: a box not in use (beyond `ids`) is unticked, a box with a
// fixed tick (a logical in `fixed`) takes it, a free box is ticked when its identifier occurs
// in the factor string.
std::vector<bool> alMarcasFatores(const std::vector<std::string>& ids, const Array& fixed,
                                  const std::string& factors, std::size_t boxes);

// The identifiers of the ticked boxes in use, in box order.
std::string cFatoresMarcados(const std::vector<std::string>& ids, const std::vector<bool>& ticks);

} // namespace vorlap
