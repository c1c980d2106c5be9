#pragma once
// The editor windows that other editors open: the verification-point and visit-observation
// windows, and the comment list windows that replace the record-form editors when the setting
// "UsaTabForm" is off. Each is defined by its own module; a window whose module is not in this
// build says that the function is not available.

#include "toolkit/controle.h" // Acao

#include <string>

namespace vorlap {

class JANELA;

// Opens one of the verification-point/visit-observation windows by its activity: 2400 the PVs
// of one team-report comment (the key is the examiner number in five characters, right
// aligned, followed by the comment code; `refresh` runs after the window has closed; `owner`
// owns the modal window, the main window when null), 2410 the standard PVs with places and
// contacts, 2420 the visit observations. Only 2400 uses the other arguments.
void REGPVSOVS(int activity, const std::string& key = {}, Acao refresh = {},
               JANELA* owner = nullptr);

// The comment list windows, one of each at a time; `afterClosing` runs once the window has
// closed. Individual comments: 1900, 1910, 1920; depurated: 2000, 2010, 2020; team report:
// 2100, 2110, 2120. Null when no window opened.
JANELA* OJANCOMIND(int activity, Acao afterClosing);
JANELA* OJANCOMDEP(int activity, Acao afterClosing);
JANELA* OJANCOMREL(int activity, Acao afterClosing);

} // namespace vorlap
