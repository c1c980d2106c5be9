#pragma once
// The public-management programme's scoring by levels: every macro-factor of an item takes one
// of the levels 0, 20 ... 100, each with its description; the item's percentage is the lowest
// level, raised by 10 when at least two macro-factors lie above it; a 0 on a macro-factor that
// others depend on forces them to 0. Pure computation over plain inputs.

#include "scoring/proposta.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlap {

// The item percentage (whole) of the levels: -1 when any is -1 or there is none.
int nPercItemPQA(const std::vector<int>& levels);

// The description of a level of a macro-factor ("K", "L", "M", "N", "a", "=", "e") at a
// programme level (1 or 2): lines beginning "* " joined by CR LF; "" for anything else.
std::string CMACFATPQADESCPERC(std::string_view macroFactor, int level, int programme);

// The locking rules of a change: {target, 0} forces the target to 0 and locks it, {target, -1}
// unlocks (and empties) a locked target.
std::vector<std::pair<std::string, int>> AAMACFATPQAREGRAS(std::string_view macroFactor, int level);

// The warnings about an item's levels from the examiner's comments of the item. `itemType` 1
// process, 2 results; `subfactors` the type's sub-factor identifiers; `prefix` the words
// before the warning ("Item 1.1 "). Nothing for an empty list of levels.
std::vector<std::string> acAvisosPQA(const std::string& prefix, int itemType,
                                     const std::vector<int>& levels,
                                     const std::vector<std::string>& subfactors,
                                     const std::vector<ComentarioProposta>& comments);

} // namespace vorlap
