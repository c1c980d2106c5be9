#pragma once
// The sign check of a comment: a text that reads like an opportunity for improvement while
// it is signed as a strength, or the reverse, makes the examiner confirm or change the sign.
//
// Whether a text reads like an opportunity for improvement is told by the phrases of the
// resource "padroes_OM.txt" (an array of texts), loaded once per run at the first check.
// While no phrase list could be loaded the check asks nothing at all: without phrases every
// opportunity would otherwise be questioned as a possible strength.

#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

// The folded phrases (upper case, accents removed), loading them when they are not loaded
// yet; empty while no list could be loaded. Empty or non-text entries are skipped.
const std::vector<std::string>& ACPADROESOM();

// Whether the text reads like an opportunity for improvement under the folded phrases: the
// first occurrence of a phrase counts when it starts the text or follows a blank, ":", ";",
// "," or "-".
bool LPROVAVELOM(std::string_view text, const std::vector<std::string>& phrases);
bool LPROVAVELOM(std::string_view text);

// The check: true when the examiner changed the sign, which is then in `sign`. Start-up
// installs it as the data subsystem's LTROCAPFOM.
bool LTROCAPFOMPADROES(const std::string& text, int& sign);

namespace editores {
// Forgets the loaded phrase list (tests, and a resource folder replaced at run time).
void esquecePadroesOM();
} // namespace editores

} // namespace vorlap
