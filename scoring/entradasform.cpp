/*
 * Keeps one process-wide set of form dialog functions, replaced whole by installFormEntries. It
 * routes form requests to these functions and falls back to a not-available notice.
 */
#include "scoring/entradasform.h"

#include "support/shellservices.h"
#include "support/text1252.h"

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
    // The examiner is always dropped for this form.
    instaladas().form1B(items, std::nullopt);
    return true;
}

void ACIONAFORM(const std::string& form, const std::optional<std::string>& items,
                std::optional<int> examiner) {
    const EntradasFormularios& e = instaladas();
    const EntradaFormulario* entry = nullptr;
    // FORM1 and FORM1B always resolve to their own fields, even if `outros` also holds those
    // names.
    if (form == "FORM1")
        entry = &e.form1;
    else if (form == "FORM1B")
        entry = &e.form1B;
    else if (auto it = e.outros.find(form); it != e.outros.end())
        entry = &it->second;
    // An entry that is present but empty is treated like an unknown name.
    if (entry && *entry) {
        (*entry)(items, examiner);
        return;
    }
    if (e.indisponivel)
        e.indisponivel();
    else
        showInformation("Esta função ainda não está disponível nesta versão do "_w + UINFOAPP(1) +
                        ".");
}

bool LFORMLIBERADO(int activity) {
    // With no answer installed, every activity counts as released.
    return !instaladas().liberada || instaladas().liberada(activity);
}

} // namespace vorlap
