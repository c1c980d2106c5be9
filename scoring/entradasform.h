#pragma once
// The forms that the comment editors, the comment lists and the score grid open from their
// buttons. The reports subsystem draws them; start-up installs its dialog functions here.
// Until then (or for a form not yet installed) a button tells the examiner the form is not
// available.
#include <functional>
#include <optional>
#include <string>

namespace vorlap {

// A form's dialog: item list and examiner, each optional.
using EntradaFormulario =
    std::function<void(const std::optional<std::string>& items, std::optional<int> examiner)>;

struct EntradasFormularios {
    EntradaFormulario form1;
    EntradaFormulario form1B; // the examiner is not used
};

void installFormEntries(EntradasFormularios entries);

// Opens the form's dialog; false when no dialog is installed.
bool ABREFORM1(const std::optional<std::string>& items = std::nullopt,
               std::optional<int> examiner = std::nullopt);
bool ABREFORM1B(const std::optional<std::string>& items = std::nullopt);

} // namespace vorlap
