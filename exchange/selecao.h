#pragma once
// The selection dialogs of the merges: which items' depurated comments to receive, and which
// consensus data to replace.

#include <string>

namespace vorlap {

// "SelecaoDepurados": the item list (empty shown as "TODOS"); true on "Ok" with a list the
// criteria tree accepts, given back trimmed.
bool LSELDEP(const std::string& title, const std::string& text, std::string& items);

// "SelConsenso" or, post-visit, "SelConsensoVisita": the four flags (stage-1 scores, stage-1
// discussions, post-visit scores, post-visit discussions), those of the other stage false;
// true on "Ok" with something ticked.
struct SelecaoConsenso {
    bool pontuacoes1 = false;
    bool discussoes1 = false;
    bool pontuacoes2 = false;
    bool discussoes2 = false;
};
bool LSELCONS(const std::string& title, const std::string& text, bool postVisit,
              SelecaoConsenso& chosen);

// "SelecaoRA" in replace mode (preserve false) or preserve mode: the comment list, the
// conclusion list (only when the type keeps conclusions per criterion) and the general
// conclusion. On "Ok" each list is its trimmed text when its box was ticked, "NENHUM"
// otherwise. In replace mode nothing ticked keeps the dialog open.
struct SelecaoRA {
    std::string comentarios;
    std::string conclusoes;
    bool geral = false;
};
bool LSELRA(const std::string& title, const std::string& text, SelecaoRA& chosen, bool preserve);

} // namespace vorlap
