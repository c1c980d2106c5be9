#pragma once
// What the comment tables ask of the verification-points table: the base of its table class.
// Team-report comments move their points with them when their topic or sign changes, refuse
// or extend a deletion when they have points, and the examiner register deletes an
// examiner's points.

#include "data/base/shareddbf.h"

#include <string>
#include <string_view>

namespace vorlap {

class PONVERBASE : public SHAREDDBF {
public:
    // Moves every point of the team-report comment (key: its examiner number right-aligned in
    // five characters followed by its code) to the topic and sign; false, with nothing
    // written, when the slot of any of them is held elsewhere.
    virtual bool lAtzPVs(const std::string& commentKey, const std::string& topic, int sign) = 0;
    // Whether some point belongs to the comment of that author and code.
    virtual bool lComRaTemPV(int author, const std::string& code) = 0;
    // Deletes the points whose comment key begins with the prefix, or, with an empty prefix,
    // every point of the author; false when the user stopped it.
    virtual bool lExcluiVarios(const std::string& prefix, int author = 0) = 0;
    // The integrity step: every point with an origin comment takes that comment's criterion,
    // plan and sign where they differ; false when the table could not be opened exclusively.
    virtual bool ChkAtzPVs() = 0;
};

} // namespace vorlap
