#pragma once
// CONCRITDBF: the team's conclusion for each criterion of the first level, one enciphered text
// per candidate and criterion, with who saved it last and when, and an enciphered backup of
// unsaved typing that the next opening offers back after an abnormal end. Only evaluation
// types with conclusions per criterion have it. Its editor holds the record's slot from
// opening to end, in view mode too.

#include "data/base/shareddbf.h"

#include <string>
#include <string_view>

namespace vorlap {

class BASEVORLANE;
class JANELA;
class ROTULO;

// The opening text of a criterion's conclusion, drawn from the comments of the team's report
// (COMRADBF::cIniConCrit, on a floor above this one). The table registry installs it when it is
// created (data/tabelas/basevorlane.cpp); while none is installed the text is empty.
using TextoInicialConclusao = std::string (*)(BASEVORLANE* registry, const std::string& criterion);
void installConclusionOpening(TextoInicialConclusao text);

class CONCRITDBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr;
    int nBlocoIni = 0; // the protected initials of the record's examiner

    CONCRITDBF& Cria(BASEVORLANE* registry, std::string_view folder, int examiner);
    // Unregisters the block, then ends the table.
    void Fim() override;
    // Makes sure the candidate has one record per criterion of the first level, in the tree's
    // order, deleting duplicates; false when a slot was refused (the records made so far stay).
    bool lChkRegs(int candidate);
    // Opens the editor of the record under the cursor of the area (the list window's); true
    // when an editor is open for the record. `prefill` gives an editing dialog the button
    // "Automático", which after a confirmation replaces the text with the criterion's opening
    // text (cIniConCrit): one change the examiner can undo or save.
    bool lEdita(JANELA* owner, int area, bool edit, bool prefill = false);
    bool lVrfEdita(const std::string& text);
    // Writes the text (a real save, which also empties the backup) or, with an empty text, the
    // backup; true when committed.
    bool Salva(int area, long record, const std::string& text, const std::string& backup,
               ROTULO* label);
    bool lFimEdita(int area, long record);
    // The opening text of the criterion's conclusion (the installed one; "" without it).
    std::string cIniConCrit(const std::string& criterion);
};

} // namespace vorlap
