/*
 * Builds and saves one individual comment row. Cria builds the fields and then reads the values,
 * from the start code for a new row (authored by the owner) or from the record. The row may be
 * edited only when its author is the owner. lValidaGrava follows the shared save steps and adds a
 * cap on ticked factors. It then checks for changes made elsewhere and writes through the comment
 * table.
 */
#include "editors/regcomrex.h"

#include "data/base/registros.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformmemo.h"

namespace vorlap {

namespace {

// ATRIB holds ten characters: more ticked factors would be cut off silently.
constexpr std::size_t kMaxAtrib = 10;

} // namespace

TABFORMREGCOMREX* TABFORMREGCOMREX::Cria(TABFORM* page, COMREXDBF* table, int area, long record,
                                         const std::string& startCode, AcaoEstado stateAction,
                                         int owner) {
    iniciaCria(page, record);
    oComREX = table;
    nAreaComREX = area;
    nExDono = owner;
    CRITDBF* c = crit();
    // There is no title line, so the first line of fields starts at the top of the row.
    criaCampos(page, table ? table->oSisPon : nullptr, nullptr);

    // The values.
    COMENTARIO v;
    if (nReg == 0) {
        nNumCand = -1;
        nEx = owner;
        cCodRex = "000";
        cAssist.clear();
        v = novoComentario(c, startCode);
    } else if (table::WorkArea* a = table::area(area); a && a->goTo(nReg)) {
        leIdentificacao(*a);
        cCodRex = dados::cCampo(*a, "CODREX");
        v = leRegistro(*a, c);
    }
    v.cAssist = cAssist;
    AtzTitulo();
    // Example: a record by examiner 3, opened with owner 5, is read-only.
    concluiCria(v, nEx == nExDono);
    carregando_ = false;
    bAcaoEstado = std::move(stateAction);
    return this;
}

bool TABFORMREGCOMREX::lValidaGrava() {
    COMENTARIO v;
    if (!lPreparaGravacao(v)) return true;
    bool changed = true;
    if (nReg == 0) {
        // A new row holding only its item and topic is not written, and neither is a stored row
        // equal to its record.
        if (lVazio(v)) return true;
    } else if (oComREX->lRegIgual(nAreaComREX, nReg, v, changed)) {
        return true;
    }
    // Checked before any write. Example: eleven ticked factors give an ATRIB of 11 characters,
    // which is refused with the focus on the factors.
    if (v.cAtrib.size() > kMaxAtrib) {
        ALERTA("Marque no máximo "_w + std::to_string(kMaxAtrib) + " fatores para o comentário."_w);
        focaCampo(CAMPO_FATORES);
        return false;
    }
    trocaSinal(v, changed);
    const int go = nConfereRegistro(
        nAreaComREX,
        [this](const COMENTARIO& read, bool& ch) {
            return oComREX->lRegIgual(nAreaComREX, nReg, read, ch);
        },
        true);
    if (go == 0) return false;
    // Deleted elsewhere: the row becomes new, so the table appends it with a fresh code.
    if (go == 2) {
        nReg = 0;
        cCodRex = "000";
        nNumCand = -1;
    }
    std::string code;
    long record = nReg;
    int field = CAMPO_NENHUM;
    bool written = false;
    const bool ok =
        oComREX->lValidaGrava(code, v, nAreaComREX, record, field, true, false, written);
    if (ok) {
        // Only a new row takes the record number, code and current candidate the write produced.
        if (nReg == 0) {
            nReg = record;
            cCodRex = code;
            nNumCand = NCANDSIS;
            AtzTitulo();
        }
        // What was stored (the table may have cleared factors) is the row's view from now on.
        lido_ = v;
        releRegistro(nAreaComREX);
        return true;
    }
    // Every value typed stays, and the focus goes to the field the table names.
    focaCampo(field);
    return false;
}

bool TABFORMREGCOMREX::lExclui() {
    return lExcluiComentario([this] { return oComREX->lExclui(nAreaComREX, nReg); });
}

} // namespace vorlap
