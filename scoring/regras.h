#pragma once
// The rules every scoring system shares, without windows: validation of a comment, the text of
// a comment as printed, the mandatory consensus discussion and the items whose individual
// scores diverge. They answer results and message texts; the scoring objects show the texts.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

struct RegrasComentario {
    int nConjFats = 0;             // 0: comments carry no factors
    bool lPFsemFator = false;      // strengths may go without factors
    bool lUsaReqs = false;         // the criteria have requirements
    std::vector<int> anClassesReq; // the classes of the code's requirements
};

// 0 when the comment is valid; 5 when a factor is required and none is given; 4 when the text,
// line breaks counted as one character and outer blanks removed, is shorter than 10
// characters. `message` receives the warning of a refusal.
int nValidaComentario(const RegrasComentario& rules, int sign, std::string_view plainText,
                      std::string_view factorCodes, int requirement, std::string& message);

// The text of a comment as printed: the best-practice prefix of its item type, the text
// trimmed of blanks and line breaks, and the long names of its factors.
std::string cTextoComentario(int itemType, std::string_view plainText, std::string_view factorCodes,
                             bool bestPractice);

// True when the divergence (in tenths) is above 20%.
bool lDiscussaoObrigatoria(int rangeTenths);
// The message of the mandatory discussion, with the evaluation type's word for "item".
std::string cMsgDiscussao(const std::string& itemWord);

// The items to study for the consensus. `score` answers the revised score of examiner number
// `examiner` (an index into `examiners`) for item number `item`, in tenths (empty when there is
// none); `simplify` shortens a list of items. The answer is
// parallel to the examiners: the simplified list of each selected one, "" for the others;
// `all` receives the simplified list of every listed item. `selected` empty selects everyone;
// an examiner beyond the flags is not selected.
std::vector<std::string> acItensDivergentes(
    const std::vector<std::string>& items, std::size_t examiners, const std::vector<bool>& selected,
    const std::function<int(std::size_t examiner, std::size_t item)>& score,
    const std::function<std::string(const std::string&)>& simplify, std::string& all);

} // namespace vorlap
