#pragma once
// CONGERDBF: the general conclusion of the evaluation team's report, one enciphered text per
// candidate, with who saved it last and when, and an enciphered backup of unsaved typing that
// the next opening offers back after an abnormal end. Its editor holds the record's slot from
// opening to end, in view mode too, so that one editor at a time works on the text.

#include "data/base/shareddbf.h"

#include <functional>
#include <string>
#include <string_view>

namespace vorlap {

class BASEVORLANE;
class JANELA;
class ROTULO;

// The print dialog of form 8 (the general conclusion); the reports install it. While it is
// empty the "Form. 8" button tells that the form is not available yet.
std::function<void()>& FORM8();

// True when the text, each line break counted as one character and outer blanks cut, has at
// least 10 characters.
bool lTextoConclusaoOk(const std::string& text);
// The header of an editor: who saved last and when ("" for a text never saved).
std::string cCabecalhoConclusao(int examiner, const std::string& stamp);
// Saves a conclusion's record of the table: the text (a real save, stamped with the logged
// examiner, emptying the backup, the header shown on the label and the change notified) or,
// with an empty text, the backup alone. True when committed.
bool lSalvaConclusao(SHAREDDBF& table, int area, long record, const std::string& text,
                     const std::string& backup, ROTULO* label);
// The header of a text brought back from its backup.
std::string cCabecalhoRecuperado();

class CONGERDBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr;
    bool lInicTexto = false;

    CONGERDBF& Cria(BASEVORLANE* registry, std::string_view folder, int examiner, bool skeleton);
    // Makes sure the candidate's record exists (pre-filled when the skeleton flag is set); false
    // when a slot was refused.
    bool lChkReg(int candidate);
    // Opens the editor of the candidate's text (area 0: an area of its own); true when an editor
    // is open for the record.
    bool lEdita(JANELA* owner, int area, int candidate, bool edit);
    bool lVrfEdita(const std::string& text);
    // Writes the text (a real save) or, with an empty text, the backup; true when committed.
    bool Salva(int area, long record, const std::string& text, const std::string& backup,
               ROTULO* label);
    bool lFimEdita(int area, long record, int previousArea);

    // The opening text of a new conclusion.
    std::string cTextoInicial() const;
};

} // namespace vorlap
