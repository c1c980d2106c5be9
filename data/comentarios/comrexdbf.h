#pragma once
// COMREXDBF: the individual comments, table "COMREX" in the evaluation folder. Each examiner
// writes his comments for the topics of the items; a comment is named by its examiner number
// and its three-digit code, given at its first save and never given again in the folder
// (control setting "ULTCODREX").
//
// A save validates, gives a new comment its code, enciphers the texts (TEXTO, ASSIST, TPV),
// writes, commits, notifies and has the examiner's automatic score of the item recomputed.
// Orders: 1 "str(NUMEX, 5) + CODREX", 2 "str(NUMEX, 5) + CODCRIT + str(INDREQ, 2)",
// 3 "CODCRIT + str(INDREQ, 2)", 4 "str(NUMCAND, 4) + str(NUMEX, 5) + CODREX".

#include "data/base/shareddbf.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/filtrocom.h"
#include "support/value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class BASEVORLANE;
class BITMAP;
class CONTROLE;
class JANELA;
class MOLDURA;
class SISPON;
class SWBROWSER;

class COMREXDBF : public SHAREDDBF {
public:
    BASEVORLANE* oBase = nullptr;
    SISPON* oSisPon = nullptr;
    std::shared_ptr<BITMAP> oBmpGeral; // "BrowserGeral.bmp", 17 x 17 cells
    int nBlocoTexto = 0;
    int nBlocoIni = 0;

    COMREXDBF& Cria(BASEVORLANE* registry, std::string_view folder, int user, SISPON* scoring);
    void Fim() override;

    // True when the record already holds exactly these values; `changed` is set when the text
    // or the side of the sign (PF, OM, NA) changed, and for record 0.
    bool lRegIgual(int area, long record, const COMENTARIO& c, bool& changed);
    // Validates and writes the comment (record 0: a new one, whose code and record come back).
    // `field` is the field at fault (CampoComentario); `written` whether the record was
    // written and committed. `lock`: the method takes the record's slot itself (always for a
    // new comment); `silent`: no message.
    bool lValidaGrava(std::string& code, const COMENTARIO& c, int area, long& record, int& field,
                      bool lock, bool silent, bool& written);
    // Asks, then deletes the comment of the area's record.
    bool lExclui(int area, long record);
    // Counts the examiner's comments (0: everybody's).
    void Conta(int examiner, int& total, int& visit, int& strengths, int& strengthsVisit,
               int& improvements, int& improvementsVisit);
    // Conformity situation of the examiner's topics: topics without comment, with strengths
    // only, with an opportunity, with "NA" only.
    void SitConfItem(const std::string& item, int examiner, int& none, int& strengthsOnly,
                     int& withImprovement, int& naOnly);
    void SitConfReqs(const std::vector<std::string>& topics, int examiner, int& none,
                     int& strengthsOnly, int& withImprovement, int& naOnly);
    // The filter bar of the list of comments ("FiltroComRex"), in the browser's command
    // area; `show` receives the block that asks it to show an item, `leaving` (may be empty)
    // is called with the item being left.
    CONTROLE* oCtrlFiltro(SWBROWSER* browser, JANELA* window, MOLDURA* container, int area,
                          BlocoMostraItem& show, BlocoMostraItem leaving = {});
    // The examiner's next free code, "" when "999" has been given.
    std::string cProxCodRex(int examiner);
};

} // namespace vorlap
