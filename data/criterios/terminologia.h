#pragma once
// The terminology of the open evaluation's criteria set and what else of the domain's small
// texts needs the criteria tree; the plain texts are in data/base/termos.h, included here.

#include "data/base/termos.h"

#include <string>
#include <string_view>

namespace vorlap {

// --- terminology -------------------------------------------------------------------------------
// A fixed token ("o item", "dos topicos", "Examinadores", "EX" ...) worded for the open
// evaluation: level nouns with their articles from the criteria tree, role nouns and initials
// from the evaluation-type parameters. Any other token comes back lower-cased; a token that
// began with a capital gives a result that begins with one.
std::string CTRADUZTOKEN(std::string_view token);

// Whether the open criteria tree selects the code with the list; false with no tree open.
bool LCODCRITSELECIONADO(std::string_view code, std::string_view list);

} // namespace vorlap
