/*
 * Pure functions over plain values. nValidaComentario checks for factors, then text length.
 * cTextoComentario builds the printed text. The discussion pair compares a range in tenths against
 * 200, and acItensDivergentes lists items whose selected examiners' scores spread more than 200
 * tenths.
 */
#include "scoring/regras.h"

#include "scoring/catalogo.h"
#include "support/lists.h"
#include "support/recortes.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <algorithm>

namespace vorlap {

int nValidaComentario(const RegrasComentario& rules, int sign, std::string_view plainText,
                      std::string_view factorCodes, int requirement, std::string& message) {
    message.clear();
    // The factor check runs only for a factor-using set and a blank code list. Strengths (sign 1
    // or 2) are exempt under lPFsemFator, as is a requirement in range whose class is not 1. With
    // classes {1, 2}, requirement 2 is exempt and requirement 3, out of range, is not.
    if (semBrancos(factorCodes).empty() && rules.nConjFats != 0) {
        bool exempt = rules.lPFsemFator && (sign == 1 || sign == 2);
        if (!exempt && rules.lUsaReqs && requirement >= 1 &&
            requirement <= static_cast<int>(rules.anClassesReq.size()))
            exempt = rules.anClassesReq[static_cast<std::size_t>(requirement - 1)] != 1;
        if (!exempt) {
            message = "Assinale pelo menos um fator de pontuação para o comentário."_w;
            return 5;
        }
    }
    // Length is checked only after factors, so a comment missing both answers 5.
    if (nLetrasTexto(plainText) < 10) {
        message = "Informe um comentário com pelo menos 10 letras."_w;
        return 4;
    }
    return 0;
}

std::string cTextoComentario(int itemType, std::string_view plainText, std::string_view factorCodes,
                             bool bestPractice) {
    std::string out;
    if (bestPractice) out = itemType == 1 ? "Melhores práticas: "_w : "Melhores resultados: "_w;
    out += CTRIMCRLF(plainText);
    const std::string names = CTXTLSTFAT(factorCodes);
    if (!names.empty()) out += " " + names;
    return out;
}

// 200 tenths is 20%; exactly 200 does not make the discussion mandatory.
bool lDiscussaoObrigatoria(int rangeTenths) {
    return rangeTenths > 200;
}

std::string cMsgDiscussao(const std::string& itemWord) {
    return "Para "_w + itemWord +
           " com divergência entre percentuais individuais superior a 20%, a Discussão do "
           "Consenso é mandatória, com pelo menos 10 letras."_w;
}

std::vector<std::string> acItensDivergentes(
    const std::vector<std::string>& items, std::size_t examiners, const std::vector<bool>& selected,
    const std::function<int(std::size_t examiner, std::size_t item)>& score,
    const std::function<std::string(const std::string&)>& simplify, std::string& all) {
    const std::size_t n = examiners;
    // With no flags every examiner is chosen; with flags, examiners beyond them stay unchosen.
    std::vector<bool> chosen(n, selected.empty());
    for (std::size_t i = 0; i < n && i < selected.size(); ++i)
        chosen[i] = selected[i];
    std::vector<std::string> lists(n);
    all.clear();
    std::vector<int> scores(n);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const std::string& item = items[k];
        int high = -1, low = -1;
        for (std::size_t i = 0; i < n; ++i) {
            scores[i] = chosen[i] ? score(i, k) : -1;
            // A negative score means none and takes no part in the spread.
            if (scores[i] < 0) continue;
            if (high < 0 || scores[i] > high) high = scores[i];
            if (low < 0 || scores[i] < low) low = scores[i];
        }
        // A spread of more than 200 tenths is needed; one scorer has spread 0. With 650 and 400
        // the spread is 250, and every examiner holding the highest or lowest score gets the item.
        if (high < 0 || high - low <= 200) continue;
        for (std::size_t i = 0; i < n; ++i)
            if (chosen[i] && scores[i] >= 0 && (scores[i] == high || scores[i] == low))
                lists[i] += item + " ";
        all += item + " ";
    }
    std::vector<std::string> out(n);
    for (std::size_t i = 0; i < n; ++i)
        if (chosen[i]) out[i] = simplify ? simplify(lists[i]) : lists[i];
    if (simplify) all = simplify(all);
    return out;
}

} // namespace vorlap
