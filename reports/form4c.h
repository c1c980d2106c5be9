#pragma once
// Form 4C: the team's general introduction and the record of the consensus discussion of every
// item.
#include <functional>
#include <string>

namespace vorlap {

class IMPRESSORAEMF;

// The dialog "Formulario4C" (preview box and buttons).
void FORM4C();
// The print action; true when pages were made.
bool IMPFORM4C(bool preview);
// The pages for the candidate; `closeDialog` runs once something is found to print.
void GERAFORM4C(IMPRESSORAEMF& canvas, int candidate, const std::string& suffix,
                const std::function<void()>& closeDialog, bool& noIntroduction, bool& noDiscussion);
// The page start ("Continua..." on the page left): the line of the body.
double FORM4CPAG(IMPRESSORAEMF& canvas, bool& pageOpen, const std::string& suffix);
// The item column head from the line: the line of the first row.
double FORM4CDIV(IMPRESSORAEMF& canvas, double line);
// The message when there is nothing to print.
std::string cMsgNadaForm4C();

} // namespace vorlap
