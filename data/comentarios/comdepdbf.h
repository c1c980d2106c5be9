#pragma once
// COMDEPDBF: the depurated comments, table "COMDEP": a copy of the individual comments that
// the depuration works on, with the depuration situation (SITDEP 0 to 7) and the selection
// for the copy into the team's report (SELRA). Records come in only through ImportaREX;
// a save updates an existing record and recomputes nothing.
// Orders: 1 "str(NUMEX, 5) + CODREX", 2 "CODCRIT", 3 "str(NUMCAND, 4) + str(NUMEX, 5) + CODREX".

#include "data/base/shareddbf.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comrexdbf.h"

#include <memory>
#include <string>
#include <string_view>

namespace vorlap {

class COMDEPDBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr;
    SISPON* oSisPon = nullptr;
    std::shared_ptr<BITMAP> oBmpGeral;
    std::shared_ptr<BITMAP> oBmpSitDep; // "Depuracao.bmp", 17 x 17 cells
    int nBlocoTexto = 0;
    int nBlocoIni = 0;
    int nBlocoSit = 0;
    int nComRaRel = 0; // linked area of team-report comments, 0 none

    COMDEPDBF& Cria(BASEVORLANE* registry, std::string_view folder, int user, SISPON* scoring);
    void Fim() override;

    // Opens (once) an area of team-report comments in order 2 for the copy status.
    bool lVinculaComRa();
    void DesvinculaComRa();
    // Brings the individual comments in: new ones appended, those still at situation 0 and
    // changed since copied again.
    void ImportaREX();
    bool lRegIgual(int area, long record, const COMENTARIO& c, int situation, bool selected,
                   bool& changed);
    bool lValidaGrava(const COMENTARIO& c, int situation, bool selected, int area, long record,
                      int& field, bool lock, bool silent, bool& written);
    bool lExclui(int area, long record);
    // The filter bar of the depuration list ("FiltroComDep"), with the situations of
    // depuration; hide and show-all buttons when the evaluation type depurates.
    CONTROLE* oCtrlFiltro(SWBROWSER* browser, JANELA* window, MOLDURA* container, int area,
                          BlocoMostraItem& show);
    // Copy status of the selected area's record: 1 no link, 9 not copied, 10 copied as it
    // is, 11 copied and changed since.
    int nBmpSitRA();
};

} // namespace vorlap
