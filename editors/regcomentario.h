#pragma once
// TABFORMREGCOMENTARIO: what the comment rows of the three comment tables (individual,
// depurated, team report) share on the record-form page: the first line (item, topic, sign,
// factors, "V V", "Melhores"), the requirement box, the text and the note, the reactions to
// item, topic and sign, the state refresh, and the steps of a save that do not depend on the
// table. Each table's row adds its title line, its own values and its write.

#include "data/comentarios/comentario.h"
#include "toolkit/tabformcampo.h"

#include <functional>
#include <optional>
#include <string>

namespace vorlap {

class CRITDBF;
class SISPON;
class TABFORMBOTAOCHECK;
class TABFORMBOTAOCOMBO;
class TABFORMCAIXAEDICAOMEMO;
class TABFORMGETFATORES;
class TABFORMGRUPO;
class Value;

namespace table {
class WorkArea;
}

// The examiner of this copy of the program: the control table's, else the one it started with.
int nExLogadoComentarios();
// The settings' short names of the individual comments and of the team's report, which the
// editors' titles and rows name ("" without settings).
std::string cIniREXComentarios();
std::string cIniRAComentarios();

class TABFORMREGCOMENTARIO : public TABFORMREGISTRO {
public:
    long nReg = 0;
    std::string cItemDefault;
    bool lPodeModif = true;
    bool lAtzEstado = false;
    int nNumCand = -1;
    int nEx = 0;
    std::string cAssist;
    TABFORMGRUPO* oGrp = nullptr;
    TABFORMBOTAOCOMBO *oBotItem = nullptr, *oBotSubItem = nullptr, *oBotSinal = nullptr;
    TABFORMGETFATORES* oGetFatores = nullptr;
    TABFORMBOTAOCHECK *oBotVV = nullptr, *oBotDestaq = nullptr;
    TABFORMBOTAOCOMBO* oBotReq = nullptr;
    TABFORMCAIXAEDICAOMEMO *oGetTexto = nullptr, *oGetNPV = nullptr;

    long nCorFundo(std::optional<long> colour = std::nullopt) override;
    std::string cCodCrit() const;
    void MudouItem(const Value& item);
    void MudouSubItem(const Value& topic);
    void MudouSinal(const Value& sign);
    void AtzEstado();
    void AtzExibFats();

    // The row's current values as the table takes them.
    COMENTARIO oValores() const;
    int nSinal() const;

    // The comment of the area's current record.
    static COMENTARIO leRegistro(const table::WorkArea& a, CRITDBF* criteria);

protected:
    CRITDBF* crit() const;
    // The start of every row's Cria: the row on the page, its record, loading begun.
    void iniciaCria(TABFORM* page, long record);
    // The values of a new row: the item and topic of the start code (an item code alone
    // leaves the topic empty).
    static COMENTARIO novoComentario(CRITDBF* criteria, const std::string& startCode);
    // The record's candidate, examiner and assistant into the row.
    void leIdentificacao(const table::WorkArea& a);
    // The end of every row's Cria before its own extras: the default item, whether the row
    // may be edited, the values into the fields and the state refreshed.
    void concluiCria(const COMENTARIO& v, bool mayEdit);
    // Builds the fields; the first line goes below `above` (the top of the row when null).
    void criaCampos(TABFORM* page, SISPON* scoring, TABFORMCAMPO* above);
    // Puts the values into the fields in their order (each list follows the one before it)
    // and remembers them as the values read.
    void preencheValores(const COMENTARIO& v);
    // What the table's row adds to the state refresh (its own boxes), and the editor's action.
    virtual void habilitaExtras(bool) {}
    virtual void avisaEstado() {}
    // The save's steps before the write: a row that may not be edited has nothing to save
    // (false), else the fields read, tags replaced, the factor rule and the "V V" mark.
    bool lPreparaGravacao(COMENTARIO& v);
    // A new row holding nothing but its item and topic.
    static bool lVazio(const COMENTARIO& v);
    // The sign check, run when the row is new or its text or side changed.
    void trocaSinal(COMENTARIO& v, bool changed);
    void focaCampo(int field);
    // The record as written becomes the row's view of it.
    void releRegistro(int area);
    // Deletes the row where it may be edited: a stored record through `deleteStored`, a new
    // row holding text or a note only once the user confirms giving it up.
    bool lExcluiComentario(const std::function<bool()>& deleteStored);
    // Before writing over the record: has somebody else changed or deleted it since the row
    // read it? `equal` compares the values read with the stored ones. Answers 1 to go on, 2
    // to write a new comment instead (only where `mayAppend`), 0 to stop.
    int nConfereRegistro(int area, const std::function<bool(const COMENTARIO&, bool&)>& equal,
                         bool mayAppend);

    bool carregando_ = false;
    bool lSinalMudado_ = false; // the user chose a sign since the row was filled
    COMENTARIO lido_;           // the record's values as the row read or last wrote them
};

} // namespace vorlap
