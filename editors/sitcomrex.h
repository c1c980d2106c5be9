#pragma once
// The comment-count status of an item in the individual comment editor: whether the examiner
// commented on every required topic of the item, and whether he wrote too many comments.

#include <string>
#include <vector>

namespace vorlap {

struct SitComRex {
    bool lFaltaTopico = false; // some required topic has no comment
    bool lExcesso = false;     // more than twice the topics, and more than 5
    int nComentarios = 0;
    int nCelula() const { return lFaltaTopico || lExcesso ? 2 : 1; }
};

// The judgement: `topics` are the item's required topic codes as the comments store them
// (item + middle part + sub-code); `wildcard` the code of the wildcard topic, or empty; and
// `comments` the trimmed codes of the examiner's comments on the item, in index order. A
// comment on the wildcard topic covers every topic.
SitComRex AvaliaSitComRex(std::vector<std::string> topics, const std::string& wildcard,
                          const std::vector<std::string>& comments);

// The tool tip of the status image. The terms are the evaluation's words for "todos os
// topicos", "do item" and "o item".
std::string cDicaSitComRex(const SitComRex& s, const std::string& item,
                           const std::string& allTopics, const std::string& ofItem,
                           const std::string& theItem);

} // namespace vorlap
