/*
 * Decides whether an examiner's comments on an item cover its required topics and whether there
 * are too many of them, then words the status tool tip from that verdict.
 */
#include "editors/sitcomrex.h"

#include "support/text1252.h"

#include <algorithm>

namespace vorlap {

SitComRex AvaliaSitComRex(std::vector<std::string> topics, const std::string& wildcard,
                          const std::vector<std::string>& comments) {
    SitComRex s;
    // Taken before any topic is erased, so it counts every required topic: with 3 topics the limit
    // is 6, and 7 comments give an excess (7 > 6 and 7 > 5).
    const std::size_t limit = 2 * topics.size();
    bool covered = false;
    for (const std::string& code : comments) {
        ++s.nComentarios;
        if (!wildcard.empty() && code == wildcard) covered = true;
        // After the wildcard comment, later comments are still counted but no longer matched
        // against topics.
        if (covered) continue;
        const auto it = std::find(topics.begin(), topics.end(), code);
        // Only one matching topic is removed, so repeated comments on a topic cover it once.
        if (it != topics.end()) topics.erase(it);
    }
    s.lFaltaTopico = !topics.empty() && !covered;
    const auto n = static_cast<std::size_t>(s.nComentarios);
    s.lExcesso = n > limit && n > 5;
    return s;
}

std::string cDicaSitComRex(const SitComRex& s, const std::string& item,
                           const std::string& allTopics, const std::string& ofItem,
                           const std::string& theItem) {
    std::string message;
    if (s.lFaltaTopico)
        message =
            "Você não forneceu comentários para "_w + allTopics + " " + ofItem + " " + item + ".";
    if (s.lExcesso) {
        // Both warnings share one tip, separated by a carriage return.
        if (!message.empty()) message += "\r";
        message +=
            "Você forneceu um número elevado de comentários para "_w + theItem + " " + item + ".";
    }
    if (message.empty())
        return "Você forneceu comentários para "_w + allTopics + " " + ofItem + " " + item +
               ", sem exagerar na quantidade.";
    return "Atenção:"_w + "\r" + message;
}

} // namespace vorlap
