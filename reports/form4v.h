#pragma once
// Form 4V: the record of the post-visit consensus discussion of every item, beside the scores
// of the consensus and of the visit.
#include <functional>
#include <string>

namespace vorlap {

class IMPRESSORAEMF;

void FORM4V();
bool IMPFORM4V(bool preview);
// The pages of the post-visit stage (always asked with postVisit true); `closeDialog` runs once
// something is found to print.
void GERAFORM4VT(IMPRESSORAEMF& canvas, bool postVisit, int candidate, const std::string& suffix,
                 const std::function<void()>& closeDialog, bool& nothing);
std::string cMsgNadaForm4V();
// The last line of a discussion cut to the page.
std::string cTruncadoForm4V();

} // namespace vorlap
