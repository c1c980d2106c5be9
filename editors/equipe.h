#pragma once
// The examiner register (1100) and the confirmation of the consensus team (1110), two windows
// over the examiners of the open evaluation that share one place: at most one of them is open.
//
// The consensus-team window holds one row per examiner, built when it opens: whether his
// individual scores count in the consensus and the items he studies with emphasis. "Ok"
// writes every row onto its own examiner's record (sought by number), all records locked
// first, or nothing.

#include <string>
#include <vector>

namespace vorlap {

class CAIXAEDICAO;
class CHECKBOX;
class JANELA;

void CADEX();
void DESIG();

// The consensus-team window's pieces: the check box and the item-list field of row i, the
// automatic proposal, the saving (true when written; the window then closes) and the
// closing.
CHECKBOX* ODESIGCKB(std::size_t row);
CAIXAEDICAO* ODESIGGET(std::size_t row);
void DESIGAUTO();
bool LDESIGOK();
bool LDESIGFIM();

// The open window of the place and its activity (null and 0 when none); the rows' examiners.
JANELA* oJanelaEquipe();
int nAtividadeEquipe();
std::vector<int> anExDesig();

} // namespace vorlap
