#pragma once
// A team's work written into the open evaluation of the whole-program tests, as the team's
// windows and receipts leave it, for the windows and forms that only show with it.

#include <string>

namespace vorlap {
class COMRADBF;
class PONVERDBF;
} // namespace vorlap

namespace vorlap::percurso {

// Two colleagues beside the examiner logged in, everybody's scores with the factors' levels,
// comments of each of them on the first items, consensus and post-visit scores and
// discussions. Reports through the test's assertions.
void preencheAvaliacao();

// The first scoring factor the comments of a topic (item code and topic) offer; "" when none.
std::string primeiroFator(const std::string& topic);

// A team-report comment on the item's topic, an opportunity for improvement with those scoring
// factors, saved in `group` (a new group when empty); its code comes back.
std::string comentarioRA(COMRADBF& ra, const std::string& text, std::string& group,
                         const std::string& item = "1.1", const std::string& topic = "-1",
                         const std::string& factors = {});

// The verification point of the comment `code` of the examiner, with two contacts, written in
// the area.
void grupoPV(PONVERDBF& pv, int area, int examiner, const std::string& code);

} // namespace vorlap::percurso
