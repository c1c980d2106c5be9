/*
 * Places each scoring-factor box in a one- or two-line row, and converts between a factor string
 * and the boxes' ticks.
 */
#include "scoring/caixasfatores.h"

namespace vorlap {

int nCaixasPrimeiraLinha(int boxes) {
    // Nine boxes put 5 on the first line; ten boxes also put 5 there.
    return boxes > 8 ? (boxes + 1) / 2 : boxes;
}

LugarCaixa lugarCaixa(int index, int boxes) {
    if (index == 0) return LugarCaixa::Inicio;
    if (index == nCaixasPrimeiraLinha(boxes)) return LugarCaixa::NovaLinha;
    return LugarCaixa::Depois;
}

std::vector<bool> alMarcasFatores(const std::vector<std::string>& ids, const Array& fixed,
                                  const std::string& factors, std::size_t boxes) {
    std::vector<bool> out(boxes, false);
    for (std::size_t k = 0; k < boxes && k < ids.size(); ++k) {
        if (k < fixed.size() && fixed[k].isLogical())
            out[k] = fixed[k].logical();
        else
            out[k] = !ids[k].empty() && factors.find(ids[k]) != std::string::npos;
    }
    return out;
}

std::string cFatoresMarcados(const std::vector<std::string>& ids, const std::vector<bool>& ticks) {
    std::string out;
    for (std::size_t k = 0; k < ids.size() && k < ticks.size(); ++k)
        if (ticks[k]) out += ids[k];
    return out;
}

} // namespace vorlap
