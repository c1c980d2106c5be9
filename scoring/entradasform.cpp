#include "scoring/entradasform.h"

namespace vorlap {

namespace {
EntradasFormularios& instaladas() {
    static EntradasFormularios e;
    return e;
}
} // namespace

void installFormEntries(EntradasFormularios entries) {
    instaladas() = std::move(entries);
}

bool ABREFORM1(const std::optional<std::string>& items, std::optional<int> examiner) {
    if (!instaladas().form1) return false;
    instaladas().form1(items, examiner);
    return true;
}

bool ABREFORM1B(const std::optional<std::string>& items) {
    if (!instaladas().form1B) return false;
    instaladas().form1B(items, std::nullopt);
    return true;
}

} // namespace vorlap
