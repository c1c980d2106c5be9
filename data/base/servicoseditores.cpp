/*
 * Keeps one process-wide EditorServices, which installEditorServices replaces, and routes the
 * comment sign check through it; sign changes only when the installed check answers true.
 */
#include "data/base/servicoseditores.h"

#include <utility>

namespace vorlap {

namespace {
EditorServices& servicos() {
    static EditorServices s;
    return s;
}
} // namespace

void installEditorServices(EditorServices services) {
    servicos() = std::move(services);
}

bool LTROCAPFOM(const std::string& text, int& sign) {
    const auto& check = servicos().trocaPFOM;
    if (!check) return false;
    int changed = sign;
    if (!check(text, changed)) return false;
    sign = changed;
    return true;
}

} // namespace vorlap
