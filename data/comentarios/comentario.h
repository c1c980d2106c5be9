#pragma once
// What the three comment tables (individual, depurated, team report) share: the values a
// comment row carries, the thirteen leading columns with their display and sort blocks, the
// validation steps before a save and the filter texts of their filter bars.

#include "data/base/registros.h"
#include "data/base/shareddbf.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap::table {
class WorkArea;
}

namespace vorlap {

class BASEVORLANE;
class BITMAP;
class CONFIGDBF;
class CRITDBF;
class SISPON;

// The values of one comment as an editor row hands them over; texts plain (never enciphered).
struct COMENTARIO {
    std::string cItem;   // item code
    std::string cTopico; // topic code (without the item code)
    int nPFOM = 0;       // sign: 1 "++", 2 "+", 3 "-", 4 "--", 5 "NA"
    int nIndReq = 0;     // 1-based requirement index, 0 none
    std::string cTexto;
    std::string cAtrib;  // factor codes
    std::string cAssist; // assistant text
    bool lCVV = false;   // to be verified during the visit
    std::string cTPV;    // note for the writing of verification points
    bool lDestaque = false;
    // Item code immediately followed by the topic code, trailing blanks removed.
    std::string cCodigo() const;
};

// Field numbers reported by a refused save.
enum CampoComentario {
    CAMPO_NENHUM = 0,
    CAMPO_ITEM = 1,
    CAMPO_TOPICO = 2,
    CAMPO_SINAL = 3,
    CAMPO_TEXTO = 4,
    CAMPO_FATORES = 5,
    CAMPO_REQUISITO = 6,
};

namespace dados {

// How a table tests the requirement index of a topic that has n requirements.
enum class RegraRequisito {
    Faixa,   // refused unless 1 <= index <= n (individual comments)
    NaoZero, // refused only when the index is 0 (depurated and team-report comments)
};

// Validation steps before a save: the codes, the sign and the requirement (messages with
// ALERTA unless silent), the factors emptied where the model or the requirement kind does not
// take them, then the scoring object's own check. The field at fault (0 when valid); `c`
// comes back with the factors that are to be written.
int nValidaComentario(COMENTARIO& c, RegraRequisito rule, bool silent, CRITDBF* criteria,
                      SISPON* scoring);

// What one comment table adds to the save that the three tables share (lGravaComentario).
struct GravacaoComentario {
    RegraRequisito regra = RegraRequisito::Faixa;
    // The creation path, for record 0: the code column, the next code of the user ("" none
    // left), the table's own fields of the new record (beside NUMCAND, NUMEX and the code) and
    // the control settings written once the new record is committed. Without `proxCodigo`
    // records are only updated.
    std::string campoCodigo;
    std::function<std::string()> proxCodigo;
    std::function<std::vector<std::pair<std::string, Value>>()> nasce;
    std::function<void(const std::string& code)> registraCodigo;
    // The settings table that `proxCodigo` and `registraCodigo` read and write: opened once
    // for both (none: each opens it as it needs).
    CONFIGDBF* controle = nullptr;
    // Before an existing record is written, under its locks: the message that refuses the
    // save, "" to go on.
    std::function<std::string(table::WorkArea&, const std::string& code)> antes;
    // The table's own fields, written with the shared ones in the same change.
    std::function<std::vector<std::pair<std::string, Value>>()> campos;
    // After the commit, still on the record.
    std::function<void(table::WorkArea&)> gravado;
    // After the notification: the automatic score of the item of the record's examiner or
    // candidate (called again with the former item of a moved comment).
    std::function<void(int examiner, int candidate, const std::string& item)> recalcula;
};

// The save of the three comment tables, in the write order: validation, the record's slot
// (for a new record the code under the table's append lock), the engine lock, the fields,
// commit, the engine unlock, the slot, the notification, the recomputation. Arguments as the
// tables' lValidaGrava (`ownArea`: the area is one of the table object's); `code` comes back
// for a table with a code column.
bool lGravaComentario(SHAREDDBF& table, const GravacaoComentario& g, const COMENTARIO& row,
                      CRITDBF* criteria, SISPON* scoring, int area, bool ownArea, long& record,
                      std::string& code, int& field, bool lock, bool silent, bool& written);

// The area's lRegIgual with the table's own columns compared by `extra` on the record.
bool lRegIgualArea(int area, long record, const COMENTARIO& c, bool& changed,
                   const std::function<bool(const table::WorkArea&)>& extra = {});

// Asks, with the comment text cut at 1000 characters, and deletes the area's record.
bool lExcluiComentario(SHAREDDBF& table, BASEVORLANE* registry, SISPON* scoring, int area,
                       long record);

// The counters of the tables' Conta.
struct ContagemComentarios {
    int total = 0, visit = 0, voided = 0, strengths = 0, strengthsVisit = 0, improvements = 0,
        improvementsVisit = 0;
    void soma(const table::WorkArea& a, bool withVoided = false);
};

// The conformity counters of the topics: the records of each topic are those from the seek of
// `prefix` + the topic padded to 7, while `same` holds and the trimmed CODCRIT is the topic;
// voided ones skipped where the table has them.
void SitConfTopicos(table::WorkArea& a, const std::vector<std::string>& topics,
                    const std::string& prefix,
                    const std::function<bool(const table::WorkArea&)>& same, bool skipVoided,
                    int& none, int& strengthsOnly, int& withImprovement, int& naOnly);
// The item's topics of plan 2 (full codes).
std::vector<std::string> acTopicosConformidade(BASEVORLANE* registry, const std::string& item);

// The blocks that every comment table registers for its display columns.
struct BlocosComentario {
    int nBlocoTexto = 0; // the sort text of the comment
    int nBlocoIni = 0;   // the protected initials of the examiner
    BASEVORLANE* oBase = nullptr;
    SISPON* oSisPon = nullptr;
    // The table's sheet "BrowserGeral.bmp", read when a picture column is drawn.
    const std::shared_ptr<BITMAP>* oFolhaGeral = nullptr;
};
BlocosComentario registraBlocosComentario(BASEVORLANE* registry, SISPON* scoring);
void eliminaBlocosComentario(BlocosComentario& blocks);

// The declaration of a comment column shared by the three tables: the stored "NUMCAND",
// "NUMEX", "CODREX"/"CODRA", "CODCRIT", "PFOM", "ASSIST", "INDREQ", "TEXTO", "ATRIB", "CVV",
// "TPV", "DESTAQUE", "DHATZ" and the computed "CRITE", "CRITD", "INIEX", "PF/OM", for a table
// whose item codes are n wide.
CAMPODBF campoComentario(std::string_view name, const BlocosComentario& blocks, int n);
// The orders of the individual comments (the first `count` of them).
std::vector<ORDEMDBF> ordensComentario(std::size_t count);

// The record's values against the row's: true when equal; `changed` is set when the text or
// the side of the sign differs. The area's position is kept.
bool lRegIgualComentario(table::WorkArea& a, long record, const COMENTARIO& c, bool& changed);
// Writes the row's fields and the table's own ones given into the area's current record (texts
// enciphered, DHATZ now), as one change: nothing is written when a value does not fit its field.
bool GravaCamposComentario(table::WorkArea& a, const COMENTARIO& c,
                           const std::vector<std::pair<std::string, Value>>& own = {});
// Those fields by the area's positions, as GravaCamposComentario writes them (a new record is
// born with them).
std::vector<std::pair<int, Value>>
camposComentario(const table::WorkArea& a, const COMENTARIO& c,
                 const std::vector<std::pair<std::string, Value>>& own = {});
// The code that follows the highest of the examiner's stored codes (area's order whose key is
// "str(NUMEX, 5) + code") and the control setting; "" when "999" has been given.
std::string cProxCodigo(SHAREDDBF& table, BASEVORLANE* registry, int order, int examiner,
                        const char* field, const char* setting);
// The highest three-digit number of an owner in the area's order, whose keys are the owner's
// `prefix` followed by the number: "999" when that key is there, else the number that
// `numberOf` reads in the record before it (nothing: another owner's record, "000").
std::string
cMaiorNumero(table::WorkArea& a, const std::string& prefix,
             const std::function<std::optional<std::string>(const table::WorkArea&)>& numberOf);
// The number after the higher of `highest` and the control setting; -1 when "999" has been
// given (or a number is not one).
int nProximoNumero(std::string highest, BASEVORLANE* registry, const char* setting);
// The same with the control setting's value as read ("000" when missing).
int nProximoNumero(std::string highest, const Value& setting);
// Deletes the record in the write order after the prompt was accepted: the deletion
// message when its slot is held elsewhere (unless the caller holds it already). Notifies
// kind 4; the slot is released.
bool lExcluiRegistro(SHAREDDBF& table, int area, long record, bool slotHeld = false);

// The comment text shown in lists and prompts: the scoring object's text of the current
// record's comment, line breaks as blanks.
std::string cTextoComentario(BASEVORLANE* registry, SISPON* scoring, const table::WorkArea& a);
// Line breaks (CR LF, CR, LF) as blanks.
std::string cSemQuebras(std::string_view text);
// The text cut at `limit` characters with "..." after it.
std::string cCorta(const std::string& text, std::size_t limit);

// Message of a comment held by another window or copy.
std::string cMsgComentarioAberto();
// Message of a save that could not be written (disk full, no access).
std::string cMsgFalhaGravacao();

// The filter texts of the filter bars: the list of item codes (already accepted by the
// criteria tree's list check) or the item shown; the situations of depurated comments as a
// list literal, and the hiding of the invisible situations.
std::string cFiltroLista(std::string_view list);
std::string cFiltroItem(std::string_view item);
std::string cFiltroListaDep(std::string_view list, const std::vector<int>& situations);
std::string cFiltroItemDep(std::string_view item, bool hide);

} // namespace dados
} // namespace vorlap
