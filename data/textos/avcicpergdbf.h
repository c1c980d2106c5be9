#pragma once
// AVCICPERGDBF: the questions of an end-of-cycle questionnaire, a reference table of the
// resource folder ("NARG", "NAEX", "NASR", "NAP"). Types: 1 heading of scored questions, 2
// option question (OPCOES and PERCS hold, as value texts, the option texts and the percentage
// of each), 3 heading of unscored questions, 4 open question. The questionnaire windows show
// each question beside its answer through a relation from the questions area to the answers
// area (AVCICRESPDBF) whose key reads the candidate and examiner stored here at each
// evaluation, so that changing the examiner moves every question to his answers.

#include "data/base/shareddbf.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlap::table {
class WorkArea;
}

namespace vorlap {

class AVCICRESPDBF;

class AVCICPERGDBF : public SHAREDDBF {
public:
    AVCICRESPDBF* oDbfResp = nullptr;
    int nAreaRel = 0;  // the questions area of the active relation (0: none)
    int nAreaResp = 0; // its answers area
    int nNumCandResp = 0;
    int nExResp = 0;
    std::vector<std::string> acCodQitem; // the answerable questions (types 2 and 4), in order
    std::vector<int> anTipoQitem;

    // Extracts the questions file from the resources when missing, declares and opens it and
    // reads the answerable questions.
    AVCICPERGDBF& Cria(std::string_view fileName, int examiner);
    // Ends the relation, then the table.
    void Fim() override;
    void DefineResp(AVCICRESPDBF* answers);
    // Sets, changes (another candidate or examiner) or, with questions area 0, ends the
    // relation. The selected area stays.
    void Relaciona(int questionsArea, int answersArea, int candidate, int examiner);
    const std::vector<std::string>& acCodQresp() const { return acCodQitem; }
    // True when every option question has an answer of the candidate and examiner with an
    // option chosen (open questions need none).
    bool lAvalObrigOk(int candidate, int examiner);
    // The grid cells of the current question: a colour (a number) for headings and for the
    // option cell of open questions, else a text.
    Value uColOpcao();
    Value uColObs();

    // The option texts and percentages of the current question, read as value texts (never
    // evaluated); empty when they do not parse as arrays.
    static std::vector<std::string> acOpcoes(const table::WorkArea& question);

private:
    bool somenteLeitura_ = false;
    const table::WorkArea* questaoAtual() const;
    const table::WorkArea* respostaAtual() const;
};

} // namespace vorlap
