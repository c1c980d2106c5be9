#pragma once
// Form 8: the team's general conclusion.
#include <string>

namespace vorlap {

class IMPRESSORAEMF;

// The dialog "Formulario8" (preview box and buttons); start-up installs it behind the general
// conclusion's "Form. 8" button.
void DIALOGOFORM8();
bool IMPFORM8(bool preview);
void GERAFORM8(IMPRESSORAEMF& canvas, int candidate, const std::string& candidateName);

} // namespace vorlap
