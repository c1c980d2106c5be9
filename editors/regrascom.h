#pragma once
// The rules a comment's editors share, whatever shows the comment (a row of the record-form
// page or the edit cell under a comment list): the options of the item, topic, sign and
// requirement choosers, when the factor boxes are hidden, the steps before a save that do not
// depend on the screen, and the check against a record changed or deleted elsewhere.

#include "data/comentarios/comentario.h"
#include "support/value.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

class CRITDBF;

namespace regrascom {

// The choices of a chooser: texts shown, values, and (the items') descriptions.
struct Opcoes {
    std::vector<std::string> textos;
    Array valores;
    std::vector<std::string> descricoes;
};

// The items of the scored level, each described by its name; an empty choice first when there
// is more than one.
Opcoes opcoesItem(CRITDBF* criteria);
// The item's topics (trimmed sub-codes); one empty choice without an item, an empty choice
// first unless there is exactly one topic.
Opcoes opcoesTopico(CRITDBF* criteria, const std::string& item);
// The signs of the topic's plan (value 0 shown empty); one empty choice without a topic.
Opcoes opcoesSinal(CRITDBF* criteria, const std::string& code, bool noTopic);
// The requirements of the topic, after the choice 0 that names what to do.
Opcoes opcoesRequisito(CRITDBF* criteria, const std::string& code, bool noTopic);

// Strength signs ("++" and "+").
bool lSinalPF(int sign);
// Whether the factor boxes are hidden: strengths exempt from factors, or a requirement chosen
// whose kind is not the first.
bool lEscondeFatores(CRITDBF* criteria, const std::string& code, int sign, int requirement);
// Whether a comment of this sign keeps no factors (strengths exempt from factors).
bool lDescartaFatores(int sign);
// Replaces the requirement tag in the text and the note; tells which of them changed.
void SubstTags(CRITDBF* criteria, COMENTARIO& v, bool& textChanged, bool& noteChanged);
// The text a save stored (trimmed, its tags replaced) with the blanks and line breaks the
// examiner typed before and after it: what his text box goes on showing after a save he did
// not ask for.
std::string cComoDigitado(const std::string& typed, const std::string& stored);
// A note makes the comment one to be verified during the visit.
bool lMarcaCVV(COMENTARIO& v);
// A comment holding nothing but its item and topic.
bool lVazio(const COMENTARIO& v);
// The sign check, run for a new comment or when the text or side changed: true when the
// examiner changed the sign, which is then in `v`.
bool lTrocaSinal(COMENTARIO& v, bool isNew, bool changed);

// Before writing over a stored comment: has somebody else changed or deleted it since the
// editor read it (`equal` compares the values read with the stored record)? `where` names
// the editor in the question ("página", "janela"). Answers 1 to go on, 2 to write a new comment
// instead (only where `mayAppend`), 0 to stop.
int nConfereRegistro(int area, long record, const COMENTARIO& read,
                     const std::function<bool(const COMENTARIO&, bool&)>& equal, bool mayAppend,
                     const std::string& where);

// Keeps the typed texts of a comment that could not be saved at the end of a session with
// nobody to answer (LGUARDATEXTO), named by the editor's title, the item and the topic: the
// comment's text and its note. True when kept (or nothing was typed).
bool lGuardaComentario(const std::string& editor, const COMENTARIO& v);

} // namespace regrascom
} // namespace vorlap
