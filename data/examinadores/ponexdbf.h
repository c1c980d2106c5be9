#pragma once
// PONEXDBF: the examiners' scores, table "PONEX": one row per candidate, examiner and item,
// with the individual score (PERC1, DETPON1, DHATZ1) and the revised score (PERC2, DETPON2,
// DHATZ2). While DHATZ2 is empty the revised score follows the individual one.
//
// A score is -1 (none) or 0 to 100 with one decimal; its detail is the scoring object's value
// text (at most 200 characters). Examiner and candidate 0 mean none.

#include "data/base/shareddbf.h"

#include <string>
#include <string_view>

namespace vorlap {

class BASEVORLANE;
class CONTROLE;
class EDITORPON;
class JANELA;
class SISPON;

class PONEXDBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr;
    SISPON* oSisPon = nullptr;
    int nBlocoP1 = 0;
    int nBlocoP2 = 0;
    int nBlocoIni = 0;

    PONEXDBF& Cria(BASEVORLANE* registry, std::string_view folder, int user, SISPON* scoring);
    void Fim() override;

    // One row per scored item for the examiner (0: the table's user); false when a lock failed.
    bool lChkRegsEx(int candidate, int examiner = 0);
    // The score dialog of the area's current row; the browser is not used.
    bool lEdita(JANELA* parent, CONTROLE* browser, int area, bool revised);
    bool lVrfEdita(int examiner, const std::string& item, bool revised, EDITORPON* frame);
    // Records the scoring model's automatic proposal as the examiner's individual score.
    void AutoCalcPerc(int examiner, int candidate, const std::string& item);
    // The percent text of a score: of the area's current row (area not 0), or of the
    // examiner's row of the item.
    std::string cTextoPerc(int area, bool revised, bool simple, int examiner = 0,
                           const std::string& item = {});
    // The current row's revised score differs from its individual score.
    bool lMudouPerc(int area);
    // Counts the rows of the examiner (0: the candidate's examiners, scoring ones only with
    // scoringOnly) and those without a score.
    void Conta(int examiner, int candidate, bool revised, bool scoringOnly, int& total, int& empty);
    // Writes the dialog's score (confirmed); false, with ALERTA, when the write failed.
    bool lFimEdita(int area, long record, bool revised, EDITORPON* frame, bool confirmed);
};

} // namespace vorlap
