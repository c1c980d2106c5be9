#pragma once
// The check of a received file before a merge reads anything of it. The file comes from
// another computer and may be damaged, foreign or made up: every table the purpose's routine
// reads must open read-only with the engine and hold the fields it reads; every row is read
// once (memos too); repeated keys, malformed references, stamps, percentages and score
// details, and criterion codes this evaluation does not know are refused, and so is a sender
// missing from the file's team.

#include <string>

namespace vorlap {

class CRITDBF;

// "" when the folder may be merged for the purpose (1010 to 1091); else the reason, one line.
// `criteria` is the receiving evaluation's criteria tree (null: codes are not checked); the
// table at fault comes back in `culprit` (the folder when no table is at fault).
std::string motivoRecusaMescla(int purpose, const std::string& folder, int sender,
                               CRITDBF* criteria, std::string& culprit);

// Runs the check against the open evaluation; a refusal is shown as a warning naming the file,
// the reason and that nothing was changed. True when the merge may go on.
bool LCONFEREMESCLA(int purpose, const std::string& folder, int sender);

} // namespace vorlap
