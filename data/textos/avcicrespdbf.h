#pragma once
// AVCICRESPDBF: the answers of an end-of-cycle questionnaire in the evaluation folder
// ("NARG-RESP", "NAEX-RESP", "NASR-RESP", "NAP-RESP"), one row per candidate, examiner the
// answers are about, and question: the option chosen (0 none), its percentage (-1 none) and
// an enciphered comment.

#include "data/base/shareddbf.h"

#include <string>
#include <string_view>

namespace vorlap {

class AVCICPERGDBF;
class BASEVORLANE;

class AVCICRESPDBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr;
    AVCICPERGDBF* oDbfPerg = nullptr;

    AVCICRESPDBF& Cria(BASEVORLANE* registry, AVCICPERGDBF* questions, std::string_view folder,
                       std::string_view tableName, int examiner);
    // Makes sure one row exists per answerable question for the candidate and examiner (both
    // 0: every candidate and examiner of the examiners' table), deleting later duplicates.
    // Needs the table exclusively: false when it cannot be had, and nothing is written.
    bool lChkRegs(int candidate = 0, int examiner = 0);
    bool lTemResp(int candidate, int examiner, const std::string& code);
};

// The key of an answer: candidate in 4, examiner in 5 and the question's code.
std::string cChaveResposta(int candidate, int examiner, std::string_view code);

} // namespace vorlap
