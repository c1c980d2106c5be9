#pragma once
// What forms print of the criteria tree and of the examiners' table, looked up once per form.
// Every look-up of a criterion's name, description or requirements, or of an examiner's
// initials, opens a work area of its own on its table (tens of file operations), and a form
// prints the same few of them on many rows and pages. While a ConsultasForm lives, each
// look-up is made once and its answer reused: a form is a picture of its data at the moment
// it is drawn; the criteria tree and the examiners' table are read through one area each.
// Without one, every call looks up again.
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class CRITDBF;
class EXAMDBF;

namespace formularios {

// The answers kept while a form is drawn; an inner one (a generator called by another) uses
// the outer one's.
class ConsultasForm {
public:
    ConsultasForm();
    ~ConsultasForm();
    ConsultasForm(const ConsultasForm&) = delete;
    ConsultasForm& operator=(const ConsultasForm&) = delete;

private:
    bool dono_ = false;
};

// CRITDBF::cNomeCrit, cDescCrit and InfoReqsCrit.
std::string cNomeCritForm(CRITDBF& crit, std::string_view code);
std::string cDescCritForm(CRITDBF& crit, std::string_view code);
void InfoReqsCritForm(CRITDBF& crit, std::string_view code, std::vector<int>& classes,
                      std::vector<std::string>& texts);
// EXAMDBF::cIniciais, and CINIEXPROTEGIDA of an examiner without initials given.
std::string cIniciaisForm(EXAMDBF& exam, int examiner, int candidate);
std::string cIniProtegidaForm(int examiner);

} // namespace formularios
} // namespace vorlap
