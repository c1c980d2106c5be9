/*
 * Builds and saves one comment row of the team's report. Cria takes the row's identity and values
 * from the start code for a new row, or from the record at the given area for a stored one. It
 * then puts the title label, and the optional "Nulo" box, above the shared fields and hands the
 * values to the shared ending. lValidaGrava runs the shared save steps and skips a row that is
 * empty or unchanged. It then checks for changes made elsewhere, writes through the table and
 * brings the code, group and title in line with what was written.
 */
#include "editors/regcomra.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/ponverbase.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "support/numtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

namespace vorlap {

TABFORMREGCOMRA* TABFORMREGCOMRA::Cria(TABFORM* page, COMRADBF* table, int area, long record,
                                       const std::string& startCode, AcaoEstado stateAction,
                                       bool mayEdit, bool mayVoid, bool lookUpPVs) {
    // Loading stays on until the end of Cria, so AtzTitulo below does not ask the page to resize a
    // half-built row.
    iniciaCria(page, record);
    oComRA = table;
    nAreaComRA = area;
    lPodeAnular = mayVoid;
    lBuscaPVs = lookUpPVs;
    CRITDBF* c = crit();

    COMENTARIO v;
    // A new row gets the logged examiner as author and the code "000" until its first write. A
    // stored record that cannot be reached leaves v at its defaults.
    if (nReg == 0) {
        nNumCand = -1;
        nEx = nExLogadoComentarios();
        cCodRa = "000";
        cCodGrupoRA.clear();
        cNumCodREX.clear();
        cCodGrupoPV.clear();
        lNulo = false;
        v = novoComentario(c, startCode);
    } else if (table::WorkArea* a = table::area(area); a && a->goTo(nReg)) {
        leIdentificacao(*a);
        cCodRa = dados::cCampo(*a, "CODRA");
        // Right-trimmed, so a blank field counts as empty in the title's copy test and in the
        // write.
        cCodGrupoRA = dados::semBrancosDireita(dados::cCampo(*a, "CODGRUPORA"));
        cNumCodREX = dados::semBrancosDireita(dados::cCampo(*a, "NUMCODREX"));
        cCodGrupoPV = dados::semBrancosDireita(dados::cCampo(*a, "CODGRUPOPV"));
        lNulo = a->fieldGet("IGNRA").logical();
        v = leRegistro(*a, c);
    }
    v.cAssist = cAssist;

    oRotTitulo = (new TABFORMROTULO)->Cria("", POS_ESQUERDA, -36, this);
    TABFORMCAMPO* above = oRotTitulo;
    // With the box, it takes the top right, the title is centred on it and the fields go below the
    // box. Without it, the fields go below the title.
    if (lPodeAnular) {
        oBotNulo = (new TABFORMBOTAOCHECK)->Cria(lNulo, "Nulo", {}, TAM_AUTO, this, true, false);
        oBotNulo->InfoPos(POS_DIREITA, this, 0, POS_TOPO, this, 0);
        oBotNulo->cToolTip("Anula comentário sem perder PVs"_w);
        oRotTitulo->InfoPos(POS_ESQUERDA, this, 0, POS_CENTRO, oBotNulo, 0);
        above = oBotNulo;
    } else {
        oRotTitulo->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
    }
    criaCampos(page, table ? table->oSisPon : nullptr, above);

    // Loading is still on here, so the title is set without resizing the row.
    AtzTitulo();
    concluiCria(v, mayEdit);
    carregando_ = false;
    // Set only after concluiCria, so the state refresh made while building calls no editor action
    // for this row.
    bAcaoEstado = std::move(stateAction);
    return this;
}

const std::string& TABFORMREGCOMRA::cTitulo() const {
    return oRotTitulo->cTxt;
}

// Where there is no box, the mark read from IGNRA decides, which is false for a new row.
bool TABFORMREGCOMRA::lAnulado() const {
    return oBotNulo ? oBotNulo->lVal : lNulo;
}

void TABFORMREGCOMRA::AtzTitulo() {
    if (!oRotTitulo) return;
    std::string t;
    if (nReg == 0) {
        t = "Novo comentário "_w + cIniRAComentarios();
    } else {
        t = "Comentário "_w + cIniRAComentarios() + " " + cCodRa + " de " +
            dados::semBrancos(CINIEXPROTEGIDA(nEx));
        // The copy's source is parsed from cNumCodREX. Example: "00007015" gives examiner
        // VAL("00007") = 7 and code "015".
        if (!cNumCodREX.empty()) {
            const std::string code =
                cNumCodREX.size() >= 3 ? cNumCodREX.substr(cNumCodREX.size() - 3) : cNumCodREX;
            const int source = static_cast<int>(VAL(cNumCodREX.substr(0, 5)));
            t += "   (cópia de comentário "_w + cIniREXComentarios() + " " + code + " de " +
                 dados::semBrancos(CINIEXPROTEGIDA(source)) + ")";
        }
        // Looked up only when the editor asked for it and the base has verification points.
        if (lBuscaPVs && OBASESIS && OBASESIS->oPonVer &&
            OBASESIS->oPonVer->lComRaTemPV(nEx, cCodRa))
            t += "   (possui PVs)";
    }
    oRotTitulo->cTexto(t);
    // A different title can change the row's size, so the page resizes the row once loading is
    // over.
    if (oTabForm && !carregando_) oTabForm->RedimensionaRegistro(this);
}

void TABFORMREGCOMRA::habilitaExtras(bool mayEdit) {
    if (oBotNulo) oBotNulo->Habilita(mayEdit);
}

bool TABFORMREGCOMRA::lValidaGrava() {
    COMENTARIO v;
    if (!lPreparaGravacao(v)) return true;
    const bool voided = lAnulado();
    bool changed = true;
    // The void mark counts as content, so a new row that is only voided is still written.
    // lRegIgual also fills changed, which decides whether trocaSinal reruns the sign check. A new
    // row keeps changed true.
    if (nReg == 0) {
        if (lVazio(v) && !voided) return true;
    } else if (oComRA->lRegIgual(nAreaComRA, nReg, v, voided, changed)) {
        return true;
    }
    trocaSinal(v, changed);
    // The check compares with lNulo, the mark as read, rather than the box, so only changes made
    // by others show.
    const int go = nConfereRegistro(
        nAreaComRA,
        [this](const COMENTARIO& read, bool& ch) {
            return oComRA->lRegIgual(nAreaComRA, nReg, read, lNulo, ch);
        },
        true);
    if (go == 0) return false;
    // Answer 2 means the record was deleted elsewhere. The row becomes new and loses its code and
    // group, but keeps its copy source and point group for the append.
    if (go == 2) {
        nReg = 0;
        cCodRa = "000";
        cCodGrupoRA.clear();
        nNumCand = -1;
    }
    std::string code;
    std::string group = cCodGrupoRA;
    long record = nReg;
    int field = CAMPO_NENHUM;
    bool written = false;
    // On a refused write, the table sets field to the field at fault.
    if (oComRA->lValidaGrava(code, group, cNumCodREX, cCodGrupoPV, v, voided, nAreaComRA, record,
                             field, true, false, true, written)) {
        // Only a new row takes the new record number, its code and the current candidate.
        if (nReg == 0) {
            nReg = record;
            cCodRa = code;
            nNumCand = NCANDSIS;
        }
        cCodGrupoRA = group;
        // From here on, the mark and values as written are what the next check against changes
        // elsewhere starts from.
        lNulo = voided;
        lido_ = v;
        releRegistro(nAreaComRA);
        AtzTitulo();
        return true;
    }
    focaCampo(field);
    return false;
}

bool TABFORMREGCOMRA::lExclui() {
    return lExcluiComentario([this] { return oComRA->lExclui(nAreaComRA, nReg); });
}

} // namespace vorlap
