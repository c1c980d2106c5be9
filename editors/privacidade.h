#pragma once
// The question asked before a window that shows colleagues' initials opens while their
// protection is wished (the control value "ProtegeIniExSeNec"): answering yes ends the
// protection for good (from the next data sent to the team on), and the window opens.

#include <string>

namespace vorlap {

// True when the window may open: no protection wished, or the examiner agreed, after which
// the protection is lifted. `function` and `window` word the question ("cadastramento de
// locais de visita", "locais de visita").
bool LCONFIRMALIBERAINIEX(const std::string& function, const std::string& window);

} // namespace vorlap
