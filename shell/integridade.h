#pragma once
// The shell's integrity check of the open evaluation: the menu entry "Verificar integridade"
// runs INTEGRIDADE(true), the opening runs INTEGRIDADE(false) when the pass is due or the last
// use ended abnormally.

namespace vorlap {

// Stops when an update blocks activity 640; otherwise runs the registry's integrity pass with
// one extra step, "Conjunto mínimo de dados da Avaliação", whose action is CHKREGSBASICOS.
// True when the pass ran and nothing failed.
bool INTEGRIDADE(bool ask);

// Makes sure the records every evaluation needs exist, in a fixed order: the general
// conclusion, the introductions, the conclusions per criterion, one item-score row per scored
// item, the questionnaire answers. True when every check succeeded.
bool CHKREGSBASICOS();

} // namespace vorlap
