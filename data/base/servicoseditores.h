#pragma once
// What the table classes need of the evaluation editors: the sign check of a comment before
// the visit-observation dialog saves it. The editors install their check at start-up; tests
// install small ones.

#include <functional>
#include <string>

namespace vorlap {

struct EditorServices {
    // The sign check: true when the examiner changed the sign, which is then in `sign`.
    std::function<bool(const std::string& text, int& sign)> trocaPFOM;
};

// Replaces the installed services (an empty member: that service is missing).
void installEditorServices(EditorServices services);

// The sign check of a comment's text; false, with the sign unchanged, while none is
// installed.
bool LTROCAPFOM(const std::string& text, int& sign);

} // namespace vorlap
