#pragma once
// INTROSDBF: the general introduction of the evaluation team's report, one record per
// candidate holding two enciphered texts: set 1 before the site visit, set 2 after it, each
// with who saved it last and when and an enciphered backup of unsaved typing. The two texts
// share the record, and so its slot: one of their editors at a time.

#include "data/base/shareddbf.h"

#include <functional>
#include <string>
#include <string_view>

namespace vorlap {

class BASEVORLANE;
class CAIXADIALOGOVORLANE;
class JANELA;
class ROTULO;

class INTROSDBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr;

    INTROSDBF& Cria(BASEVORLANE* registry, std::string_view folder, int examiner);
    // Makes sure the candidate's record exists; false when a slot was refused.
    bool lChkReg(int candidate);
    // Opens the editor of one of the candidate's texts (area 0: an area of its own); the
    // editor, or null. `end` runs when the editor has ended.
    CAIXADIALOGOVORLANE* oDlgEdita(JANELA* owner, int area, int candidate, bool afterVisit,
                                   bool edit, std::function<void()> end = {});
    bool lVrfEdita(const std::string& text, bool afterVisit);
    // Writes the set's text (a real save, which empties its backup) or, with an empty text,
    // the set's backup; true when committed.
    bool Salva(int area, long record, const std::string& text, const std::string& backup,
               bool afterVisit, ROTULO* label);
    bool lFimEdita(int area, long record, bool afterVisit, int previousArea,
                   const std::function<void()>& end);
};

} // namespace vorlap
