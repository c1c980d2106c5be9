#pragma once
// PONVERDBF: the verification points (PV) of the site visit, table "PONVER": one row per point
// and contact, with its code per author, its group (the rows written together with one text),
// its origin team-report comment, place, role and contact (enciphered), and the visit
// observation (situation and text).
//
// Codes and groups are given under the table's append lock, so two program copies never give
// one twice. Renames of places and contacts lock every row they change before they write one.
//
// Grouping key (index PONVER2, cNtxGrupoPV(), 193 characters): CODGRUPOPV + the deciphered
// text upper-cased (CMAIUSCULAS, the Windows-1252 upper case of the index keys) padded or cut
// to 100 + the length of the whole text as str(n, 5) + NHASH32BITS of the whole text (not
// upper-cased) as str(n, 10) + the deciphered LOCAL, CARGO and CONTATO.

#include "data/comentarios/ponverbase.h"

#include <array>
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
class CONTINENTE;
class CONTROLE;
class JANELA;
class MOLDURA;
class GETFATORES;

// One row of the visit-details grid: place, role and contact as typed, subgroup, and the date
// as its text ("dd/mm/yy", blank when none).
struct DETPV {
    std::string cLocal, cCargo, cContato, cGrupo, cData;
    // Whether anything of the row is filled.
    bool lPreenchida() const;
    bool operator==(const DETPV&) const = default;
};

// The controls of the visit-details grid, one per row in each list.
struct CONTROLESDETPV {
    std::vector<CONTROLE*> aoLocal, aoCargo, aoContato, aoGrupo, aoData;
};

// One comment panel of the observation dialog: the comment's record (0: none yet) and its
// values as the panel shows them.
struct PAINELOV {
    long nReg = 0;
    std::string cItem, cTopico; // item code and topic sub-code
    int nPFOM = 0;
    int nIndReq = 0;
    std::string cTexto, cAtrib;
    bool lDestaque = false;
    bool lIgnRA = false;
    bool operator==(const PAINELOV&) const = default;
    // In use: a comment, or a sign, requirement, text or highlight typed.
    bool lEmUso() const;
};

// A point's observation as its dialog edits it.
struct OBSPV {
    long nReg = 0;        // the point's record
    bool lOrigem = false; // it has an origin comment
    bool lPadrao = false;
    int nPlano = 1;
    std::string cCodCrit;  // the point's topic code
    std::string cCodGrupo; // the point's group
    std::string cGrupoRA;  // the origin comment's team-report group
    std::vector<PAINELOV> aPainel = std::vector<PAINELOV>(2);
    std::vector<long> aTravados; // comment slots held by the dialog
    std::string cTexto, cObs;
    int nSit = 0;
    DETPV det;
    std::string cIdent;
    // What the dialog read, which its save compares with the stored records: the point's
    // observation fields and the panels' comments.
    std::vector<Value> aLido;
    std::vector<PAINELOV> aPainelLido = std::vector<PAINELOV>(2);
    bool operator==(const OBSPV&) const = default;
};

// The controls of one comment panel (null where the panel has none).
struct CONTROLESOV {
    CONTROLE* oItem = nullptr;
    CONTROLE* oTopico = nullptr;
    CONTROLE* oSinal = nullptr;
    CONTROLE* oFatores = nullptr;
    CONTROLE* oRequisito = nullptr;
    CONTROLE* oTexto = nullptr;
};

// A group of points as its dialog edits it: the values every row shares, and the (up to
// four) rows of the dialog's window with their records (0: a free position).
struct GRUPOPV {
    bool lNovo = true;
    bool lPadrao = false;
    std::string cNumCodRa; // origin comment key, empty when none
    std::string cCodCrit;
    int nPlano = 1;
    int nPFOM = 0;
    std::string cCodGrupo; // the group's code ("" for a new group until it is written)
    std::string cTexto;
    std::vector<DETPV> aDet = std::vector<DETPV>(4);
    std::vector<long> aReg = std::vector<long>(4, 0);
    long nRegInicial = 0; // the area's record when the edit began
    int nLinhaSel = 0;    // the grid row of that record
    std::string cIdent;   // the dialog's identifier
};

class PONVERDBF : public PONVERBASE {
public:
    BASEVORLANE* oBase = nullptr;

    PONVERDBF& Cria(BASEVORLANE* registry, std::string_view folder, int user);

    // The related areas of the observation list (0: no relation).
    int nPonVerRel = 0;
    int nComRaRel = 0;

    // Relates the point area to a new area of the team-report comments (their order 1, by
    // NUMCODRA), so that the TEXTORA column shows the origin comment; the comment area, the
    // existing one when a relation exists, 0 when it could not be opened.
    int Relaciona(int pvArea);
    void FimRelacao();

    // The next code of the author ("001" to "999"), or empty when none is left.
    std::string cProxCodPV(int author);
    // The next group code: the author zero-padded to 5 + 3 digits, or empty.
    std::string cProxCodGrupo(int author);

    // The group dialog "PonVerPV/": a new group (with the caller's comment key, topic, plan,
    // sign and note) or the group of the area's current row, whose window of rows is held
    // until the dialog closes. True when it was confirmed.
    bool lEditaPVs(bool isNew, JANELA* parent, int area, bool standard,
                   const std::string& commentKey, const std::optional<std::string>& topic,
                   const std::optional<int>& plan, const std::optional<int>& sign,
                   const std::string& note);
    // The reading half of the group dialog: the shared values and the rows of the window,
    // each row's slot taken (all or nothing; a message and false when one is held).
    bool lLeGrupoPV(bool isNew, int area, bool standard, const std::string& commentKey,
                    const std::optional<std::string>& topic, const std::optional<int>& plan,
                    const std::optional<int>& sign, const std::string& note, GRUPOPV& g);
    // The writing half: filled rows written (new ones with the next codes, under the append
    // lock), emptied rows deleted (a standard one kept), every slot released and notified;
    // the area positioned as the list expects. False when some write failed.
    bool lGravaGrupoPV(int area, GRUPOPV& g);
    // Releases the slots of the group's rows (a cancelled dialog).
    void LiberaGrupoPV(const GRUPOPV& g);
    // The visit-details grid of `rows` rows in a borderless frame of the parent; the controls
    // write straight into the rows.
    MOLDURA* oGetDetPV(CONTINENTE* parent, std::shared_ptr<std::vector<DETPV>> values, int rows,
                       CONTROLESDETPV& controls);
    void CamposDetPV(MOLDURA* frame, std::shared_ptr<std::vector<DETPV>> values, int row,
                     CONTROLESDETPV& controls);
    // The Ok check of the group dialog (ALERTA; the focus on the field at fault).
    bool lVrfEdtPVs(const std::string& text, const std::vector<DETPV>& rows,
                    const std::vector<long>& records, CONTROLE* textBox,
                    const CONTROLESDETPV& controls);

    // Deletes one point after the examiner confirmed; a standard point is refused.
    bool lExclui(int area, long record);

    // The observation dialog "PonVerOV/" of the area's current point (non-modal): true once
    // it is open or was brought to the front; false, with a message, when the point or one of
    // its comments is held elsewhere or its origin comment is missing.
    bool lEditaObs(int area, JANELA* parent);
    // The reading half: the point's slot and its comments' slots taken, their values read;
    // the message and false on failure (nothing held then).
    bool lLeObs(int area, OBSPV& o);
    // The Ok check; `factors` and `controls` per panel, each may be empty.
    bool lVrfEdtObs(OBSPV& o, const std::vector<std::string>& factors,
                    const std::vector<CONTROLESOV>& controls, CONTROLE* textBox,
                    CONTROLE* observationBox, CONTROLE* placeBox, CONTROLE* roleBox);
    // The writing of a confirmed dialog: the point, then each panel's comment that differs
    // from its row. False when a comment save was refused: what was saved is kept in `o`
    // (records), the point's slot is held again and the dialog stays open.
    bool lGravaObs(int area, OBSPV& o, const std::vector<std::string>& factors);
    // Releases every slot of the dialog and its registration.
    void lFimEdtObs(const OBSPV& o);
    // The topic choices of an item; the sign, factor and requirement choices of a topic.
    void AtzTop(CONTROLE* itemButton, CONTROLE* topicButton, int plan);
    void AtzSinalAtrib(CONTROLE* itemButton, CONTROLE* topicButton, CONTROLE* signButton,
                       GETFATORES* factors, CONTROLE* requirementButton, bool resetRequirement);

    bool lAtzPVs(const std::string& commentKey, const std::string& topic, int sign) override;
    bool ChkAtzPVs() override;
    bool lComRaTemPV(int author, const std::string& code) override;
    bool lExcluiVarios(const std::string& prefix, int author = 0) override;
    // Toggles the row's situation mark; false when its slot is held.
    bool lSinaliza(int area, long record, int situation);

    bool lLocalUsado(const std::string& location);
    // Rewrites every point naming the old place; the count, or -1 when rows were held and the
    // examiner stopped (nothing rewritten then).
    long nTrocaLocal(const std::string& oldLocation, const std::string& newLocation);
    bool lContatoUsado(const std::string& role, const std::string& contact);
    long nTrocaContato(const std::string& oldRole, const std::string& oldContact,
                       const std::string& newRole, const std::string& newContact);

    // Counts of the visit forms. Per criterion of the plan's first level (the criteria
    // tree's order), {better, equal, worse, total} over the points of the candidate's
    // examiners on selected criteria; false when some counted point has no situation.
    bool lPVsPorCrit(std::vector<std::array<long, 4>>& counts, int candidate, int plan,
                     const std::string& selection);
    // Over the points under the code prefix whose plan holds the mask's bits, of the
    // candidate's examiners or standard: by situation (+, =, -, none) and how many are
    // standard. False when the table could not be read.
    bool lPVsPorItem(int candidate, int planMask, const std::string& prefix, long& better,
                     long& equal, long& worse, long& none, long& standard);
    // Plan 0: every plan.
    void Conta(int plan, long& total, long& withoutSituation);

    void Fim() override;

private:
    std::shared_ptr<BITMAP> oBmpGeral; // "BrowserGeral.bmp", 17 x 17 cells
    int nBlocoIni = 0;
    int nBlocoRAini = 0;
    int nBlocoComRA = 0;
};

namespace dados {
// The widths of the enciphered place, role and contact columns.
inline constexpr int kTamLocalPV = 30;
inline constexpr int kTamCargoPV = 15;
inline constexpr int kTamContatoPV = 25;
// The grouping key of the area's current row.
std::string cChaveGrupoPV(const table::WorkArea& a);
} // namespace dados

// The grouping key of the current row of the area being evaluated (or the selected one).
std::string CNTXGRUPOPV();
// Copies every field of the source's current row, as stored, into the target's current row.
bool COPIAPV(int sourceArea, int targetArea);
// Appends to the target a copy of the source's current row, as COPIAPV copies, as one change.
bool ACRESCENTAPV(int sourceArea, int targetArea);

} // namespace vorlap
