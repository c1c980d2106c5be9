#pragma once
// COMRADBF: the comments of the evaluation team's report, table "COMRA". Shaped like the
// individual comments, with the group of comments written together (CODGRUPORA: examiner in
// five digits, group number, member letter), the individual comment it was copied from
// (NUMCODREX: "xxxxx" + "ccc"), the visit observation it came from (CODGRUPOPV) and the mark
// that voids it (IGNRA). Codes and groups are never given twice in a folder ("ULTCODRA",
// "ULTGRUPORA"). Its verification points move with it when its topic or sign changes.
// Orders: 1 "str(NUMEX, 5) + CODRA", 2 "NUMCODREX", 3 "CODGRUPORA",
// 4 "CODGRUPOPV + CODGRUPORA", 5 "str(NUMCAND, 4) + CODCRIT + str(INDREQ, 2)", 6 "CODCRIT".

#include "data/base/shareddbf.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comrexdbf.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class COMRADBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr;
    SISPON* oSisPon = nullptr;
    std::shared_ptr<BITMAP> oBmpGeral; // cell 3 marks a voided comment
    int nBlocoTexto = 0;
    int nBlocoIni = 0;
    int nBlocoTemPV = 0;

    COMRADBF& Cria(BASEVORLANE* registry, std::string_view folder, int user, SISPON* scoring);
    void Fim() override;

    bool lRegIgual(int area, long record, const COMENTARIO& c, bool voided, bool& changed);
    // As the individual comments' save, with the group (empty: a new group; it comes back as
    // stored), the source key and the observation group of a new comment, the voided flag
    // and the recompute flag (the item's consensus scores are recomputed after the write).
    bool lValidaGrava(std::string& code, std::string& group, const std::string& sourceKey,
                      const std::string& pvGroup, const COMENTARIO& c, bool voided, int area,
                      long& record, int& field, bool lock, bool silent, bool recompute,
                      bool& written);
    bool lExclui(int area, long record);
    // Over every record, voided ones included.
    void Conta(int& total, int& visit, int& voided, int& strengths, int& strengthsVisit,
               int& improvements, int& improvementsVisit);
    // Comments under the code prefix that have verification points.
    void ContaPaiPV(const std::string& prefix, int& strengths, int& improvements);
    // Conformity situation by candidate, voided comments skipped.
    void SitConfItem(const std::string& item, int candidate, int& none, int& strengthsOnly,
                     int& withImprovement, int& naOnly);
    void SitConfReqs(const std::vector<std::string>& topics, int candidate, int& none,
                     int& strengthsOnly, int& withImprovement, int& naOnly);
    // The filter bar of the list ("FiltroComRa"); order 6 for one item.
    CONTROLE* oCtrlFiltro(SWBROWSER* browser, JANELA* window, MOLDURA* container, int area,
                          BlocoMostraItem& show);
    std::string cProxCodRa(int examiner);
    // The group of a new comment: a new group of the examiner (group empty) or the next
    // member of the given group; "" when no number or letter is left.
    std::string cProxCodGrupo(int examiner, const std::string& group);
    // The opening text offered for the conclusion of a criterion: its comments that are not
    // voided and are signed ++ or --, in the order of Form 6 by sign, each as "[" + topic +
    // " " + sign + "] " + its text without outer blanks and line breaks, separated by an empty
    // line ("" when there is none).
    std::string cIniConCrit(const std::string& criterion);

private:
    // The code and the group of a new comment of the examiner, found together in one area of
    // the table and one reading of the control table: as cProxCodRa and cProxCodGrupo give
    // them ("" when none is left).
    void proximos(int examiner, const std::string& group, std::string& code, std::string& newGroup);
};

// Copies the seventeen stored fields of the source area's current record into the target
// area's current record, as stored; the caller positions, appends, locks and commits.
bool COPIACOMRA(int sourceArea, int targetArea);
// Appends to the target area a record holding those fields of the source's current record.
bool ACRESCENTACOMRA(int sourceArea, int targetArea);

} // namespace vorlap
