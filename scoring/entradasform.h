#pragma once
// The forms that the comment editors, the comment lists and the score grid open from their
// buttons. The reports subsystem draws them; start-up installs its dialog functions here.
// Until then (or for a form not yet installed) a button tells the examiner the form is not
// available.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vorlap {

// A form's dialog: item list and examiner, each optional.
using EntradaFormulario =
    std::function<void(const std::optional<std::string>& items, std::optional<int> examiner)>;

struct EntradasFormularios {
    EntradaFormulario form1;
    EntradaFormulario form1B; // the examiner is not used
    // The other forms the editors and the score grid print, by name ("FORM1A", "FORM2",
    // "FORM3R" ...).
    std::map<std::string, EntradaFormulario> outros;
    // Tells that a function is not available (a form nobody installed); and whether an
    // activity is released (a form button of the score grid is enabled only then).
    std::function<void()> indisponivel;
    std::function<bool(int activity)> liberada;
};

void installFormEntries(EntradasFormularios entries);

// Opens the form's dialog; false when no dialog is installed.
bool ABREFORM1(const std::optional<std::string>& items = std::nullopt,
               std::optional<int> examiner = std::nullopt);
bool ABREFORM1B(const std::optional<std::string>& items = std::nullopt);

// Opens the named form's dialog ("FORM1", "FORM1B" or one of the others); a form not
// installed says that the function is not available.
void ACIONAFORM(const std::string& form, const std::optional<std::string>& items = std::nullopt,
                std::optional<int> examiner = std::nullopt);
// Whether the activity is released for the form buttons (true while nobody installed the
// answer).
bool LFORMLIBERADO(int activity);

} // namespace vorlap
