#pragma once
// The protection of colleagues' initials and personal data: until the consensus team is named,
// while more than two examiners form the evaluation team and the protection is wished, every
// window and form shows a colleague's initials as substitute initials ("AAA", "BBB", ...) and
// his personal data as "(não disponível)". The folder owner (NUMEX of the control table) always
// sees his own data.
//
// State: the owner's number and whether the protection is in force, set by each ATZPROTINIEX;
// the table of substitute initials, kept in the control value "TabIniFacil" and cached from its
// first use until CINIEXFACIL is called without a number (the closing of an evaluation does).
// Examiner 0 means none.

#include <optional>
#include <string>

namespace vorlap {

// Recomputes whether the protection is in force: wished (the stored "ProtegeIniExSeNec" when
// not given) and more than two examiners. Stores the wish and the force in the control table
// and tells the user when the force changed; `role` words the message when it was lifted.
void ATZPROTINIEX(std::optional<bool> wanted, int role);
// ATZPROTINIEX in two steps, for a caller that stores the state inside its own opening of the
// control table and tells the user after closing it: the first stores and answers the change
// (1 put in force, -1 lifted, 0 none), the second words the message.
int ATZPROTINIEXDADOS(std::optional<bool> wanted);
void AVISOPROTINIEX(int change, int role);
// True when the protection is in force and the number is not the folder owner's.
bool LPROTEGEEX(int examiner);
// A protected colleague's substitute initials; otherwise the initials given, or the
// examiner's own from the examiners' table.
std::string CINIEXPROTEGIDA(int examiner, const std::optional<std::string>& initials = {});
// "(não disponível)" for a protected colleague (cut or padded to the text's length with fit);
// otherwise the text.
std::string CSTRINGPROTEGIDA(int examiner, const std::string& text, bool fit = false);
// The examiner's substitute initials, made and stored on first request. Without a number, or
// while no evaluation is open, forgets the cache and answers "".
std::string CINIEXFACIL(std::optional<int> examiner = std::nullopt);

// Registers cIniExProtegida and cStringProtegida with the expression evaluator (done once;
// the examiners' table calls it when it is created).
void registraFuncoesProtecao();

} // namespace vorlap
