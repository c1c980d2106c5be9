#pragma once
// Form 7: the team's conclusions per criterion, one criterion a page.
#include <optional>
#include <string>

namespace vorlap {

class IMPRESSORAEMF;
class CONTROLE;

// The dialog "Formulario7" (a second call brings the open one to the front).
void FORM7(const std::optional<std::string>& items = std::nullopt);
// The print action: the list of criteria verified, then the road. True when the pages went to
// the preview or the printer.
bool IMPFORM7(const std::string& criteria, bool preview, CONTROLE* itemsField = nullptr);
// A page of one criterion's conclusion for the candidate (continuing: "Continua..." on the page
// left): the line of the body.
double FORM7PAG(IMPRESSORAEMF& canvas, bool continuing, const std::string& criterion,
                const std::string& candidateName);
void GERAFORM7(IMPRESSORAEMF& canvas, int candidate, const std::string& criteria, bool pvTotals,
               const std::string& candidateName);

} // namespace vorlap
