#pragma once
// The integrity pass of the open evaluation: every table is rebuilt by copy (packed, its
// structure brought up to date) and reindexed, the scores and verification points are checked,
// the extra steps of the caller run, and the date of the pass is recorded in the control table.
//
// The pass itself (IntegCont) works without windows: it reports what it is doing through a
// PROGRESSOINTEG, which the dialog of Integridade fills with its label and gauge. A step that
// answers false (a table held open by another program copy, a failed copy) does not stop the
// pass; the steps that failed are reported at the end, and then the date of the pass is not
// recorded, so that the pass stays due.

#include "data/base/registro.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

// What the pass shows while it runs.
class PROGRESSOINTEG {
public:
    virtual ~PROGRESSOINTEG() = default;
    // The gauge's total, before the first step.
    virtual void Total(int steps) = 0;
    // The label's text, repainted at once.
    virtual void Texto(const std::string& text) = 0;
    // The gauge advanced by one step.
    virtual void Avanca() = 0;
};

// What a pass did: the names of the steps that failed, in order, each once, and whether the
// date of the pass was recorded.
struct RESULTADOINTEG {
    bool lRodou = false;
    std::vector<std::string> acFalhas;
    bool lDataGravada = false;
    int nTotal = 0;
    int nFeitos = 0;
};

// The gauge's total of a pass over the registry's present members with that many extra steps.
int NTOTALINTEG(const BASEVORLANE& base, int extraSteps);

// The message that names the steps that could not be verified.
std::string CMSGFALHAINTEG(const std::vector<std::string>& names);

// Whether a pass is running in this program copy (a second request meanwhile does nothing).
bool LINTEGRODANDO();

} // namespace vorlap
