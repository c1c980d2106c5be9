/*
 * Keeps the depurated comments: copies of the individual comments of oComRex with a depuration
 * situation, SITDEP, and a selection flag, SELRA. Cria declares the thirteen comment fields, those
 * two, four columns from campoComentario and a computed SITRA column that compares the row with
 * the same key in oComRa. That column reads the area lVinculaComRa opens and shares through
 * nComRaRel, and gives 1 until it is called. ImportaREX merges the individual table into this one,
 * lValidaGrava checks and writes an edited row, lRegIgual tells whether a record still matches a
 * row, and Fim unlinks and drops its blocks before the table ends.
 */
#include "data/comdepdbf.h"

#include "data/basevorlane.h"
#include "data/blocos.h"
#include "data/comradbf.h"
#include "data/critdbf.h"
#include "data/registros.h"
#include "data/termos.h"
#include "platform/table/dbt.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"

namespace vorlap {

using namespace dados;

namespace {

// Display block for the row linhaAtual points at; an empty Value when there is none or it is past
// the end.
Block mostra(std::function<Value(const table::WorkArea&)> f) {
    return [f = std::move(f)](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof()) return Value();
        return f(*a);
    };
}

// Remembers where an area stood; restaura returns there, or to the end of the table when the area
// was at eof or on no record, by going to the last record and one step past it.
struct PosicaoSalva {
    table::WorkArea& a;
    long record;
    bool eof;
    explicit PosicaoSalva(table::WorkArea& area)
        : a(area), record(area.recNo()), eof(area.eof()) {}
    void restaura() {
        if (eof || record <= 0) {
            a.goBottom();
            a.skip();
        } else {
            a.goTo(record);
        }
    }
};

// The stored comment fields, in the order Cria declares them and copia copies them.
const char* const kCampos13[] = {"NUMCAND", "NUMEX", "CODREX", "CODCRIT", "PFOM",
                                 "ASSIST",  "INDREQ", "TEXTO", "ATRIB",   "CVV",
                                 "TPV",     "DESTAQUE", "DHATZ"};

// The COMDEP1 key, NUMEX in 5 characters and CODREX padded to 3, so 8 characters; ImportaREX and
// nBmpSitRA seek and compare with it.
std::string chave(const table::WorkArea& a) {
    return cStrN(static_cast<long>(nCampo(a, "NUMEX")), 5) + cPad(cCampo(a, "CODREX"), 3);
}

// The thirteen fields of the individual comment as stored, then situation 0, not selected.
bool copia(const table::WorkArea& from, table::WorkArea& to) {
    bool ok = true;
    // The first failed write stops the copy, leaving later fields as they were.
    for (const char* name : kCampos13) ok = ok && to.fieldPut(name, from.fieldGet(name));
    ok = ok && to.fieldPut("SITDEP", Value(0)) && to.fieldPut("SELRA", Value(false));
    return ok;
}

} // namespace

COMDEPDBF& COMDEPDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user,
                           SISPON* scoring) {
    oBase = registry;
    oSisPon = scoring;
    nComRaRel = 0;
    // Width of a criteria code from the registry's criteria table, 3 without one.
    const int n = registry && registry->oCrit ? registry->oCrit->nTamCodCrit(-1) : 3;
    const BlocosComentario blocks = registraBlocosComentario(registry, scoring);
    nBlocoTexto = blocks.nBlocoTexto;
    nBlocoIni = blocks.nBlocoIni;
    nBlocoSit = NREGBLOCO([this](const Array&) -> Value { return CZEROSESQ(nBmpSitRA(), 2); });
    std::vector<CAMPODBF> fields;
    for (const char* name : kCampos13) fields.push_back(campoComentario(name, blocks, n));
    const Block nada = [](const Array&) -> Value { return std::string(); };
    // Shown as 1 plus the stored situation, so situation 0 shows 1; SELRA below shows 2 when
    // selected and 1 otherwise.
    fields.push_back({"SITDEP", "N", 1, 0, mostra([](const table::WorkArea& a) -> Value {
                          return 1 + static_cast<int>(nCampo(a, "SITDEP"));
                      }),
                      "Sit. Dep.", 2, POS_CENTRO, POS_CENTRO, true, "str(SITDEP,1)", nada});
    fields.push_back({"SELRA", "L", 1, 0, mostra([](const table::WorkArea& a) -> Value {
                          return a.fieldGet("SELRA").logical() ? 2 : 1;
                      }),
                      "Sel.", 2, POS_CENTRO, POS_CENTRO, true, "iif(SELRA,'1','0')", nada});
    for (const char* name : {"CRITE", "CRITD", "INIEX", "PF/OM"})
        fields.push_back(campoComentario(name, blocks, n));
    // A virtual column of width 0, computed for each row by nBmpSitRA.
    fields.push_back({"SITRA", "V", 0, 0, [this](const Array&) -> Value { return nBmpSitRA(); },
                      "RA", 2, POS_CENTRO, POS_CENTRO, true, CCHAMABLOCO(nBlocoSit), nada});
    SHAREDDBF::Cria("COMDEP", folder, std::move(fields),
                    {{"COMDEP1", "str(NUMEX, 5) + CODREX"},
                     {"COMDEP2", "CODCRIT"},
                     {"COMDEP3", "str(NUMCAND, 4) + str(NUMEX, 5) + CODREX"}},
                    ordensComentario(6), user);
    // The bitmaps are loaded only after the table is declared.
    oBmpGeral = carregaFolha("BrowserGeral.bmp", 17, 17);
    oBmpSitDep = carregaFolha("Depuracao.bmp", 17, 17);
    return *this;
}

void COMDEPDBF::Fim() {
    // The COMRA area is closed first; the handles are zeroed after their blocks are dropped, so a
    // second Fim drops none again.
    DesvinculaComRa();
    oBmpGeral.reset();
    oBmpSitDep.reset();
    BlocosComentario blocks{nBlocoTexto, nBlocoIni};
    eliminaBlocosComentario(blocks);
    if (nBlocoSit) ELIMBLOCO(nBlocoSit);
    nBlocoTexto = nBlocoIni = nBlocoSit = 0;
    SHAREDDBF::Fim();
}

bool COMDEPDBF::lVinculaComRa() {
    // Opens COMRA once, in order 2 for the key seek of nBmpSitRA, and keeps the area; a failed
    // open leaves it unlinked and a later call tries again.
    if (nComRaRel == 0 && oBase && oBase->oComRa) {
        AreaSelecionada selected;
        const int n = oBase->oComRa->nAbre();
        if (n > 0) {
            if (table::WorkArea* a = table::area(n)) a->setOrder(2);
            nComRaRel = n;
        }
    }
    return nComRaRel != 0;
}

void COMDEPDBF::DesvinculaComRa() {
    if (nComRaRel == 0) return;
    AreaSelecionada selected;
    if (oBase && oBase->oComRa) oBase->oComRa->lFecha(nComRaRel);
    nComRaRel = 0;
}

// 1 when unlinked or on no row, 9 when COMRA has no comment with this key, 10 when its criterion,
// PFOM and text equal this row's, 11 when any differs.
int COMDEPDBF::nBmpSitRA() {
    if (nComRaRel == 0) return 1;
    const table::WorkArea* cur = linhaAtual();
    table::WorkArea* ra = table::area(nComRaRel);
    if (!cur || cur->eof() || !ra) return 1;
    AreaSelecionada selected;
    if (!lBusca(*ra, chave(*cur))) return 9;
    const bool same = cCampo(*ra, "CODCRIT") == cCampo(*cur, "CODCRIT") &&
                      nCampo(*ra, "PFOM") == nCampo(*cur, "PFOM") &&
                      cCampo(*ra, "TEXTO") == cCampo(*cur, "TEXTO");
    return same ? 10 : 11;
}

void COMDEPDBF::ImportaREX() {
    if (!oBase || !oBase->oComRex) return;
    AreaSelecionada selected;
    const int ra = oBase->oComRex->nAbre();
    if (ra <= 0) return;
    const int da = nAbre();
    // Without this table's area, the COMREX area just opened is closed again.
    if (da <= 0) {
        oBase->oComRex->lFecha(ra);
        return;
    }
    table::WorkArea* r = table::area(ra);
    table::WorkArea* d = table::area(da);
    table::MemoSempreNovo fresh;
    // Both walks use order 1, keyed like chave, so they advance together as a merge.
    r->setOrder(1);
    d->setOrder(1);
    r->goTop();
    d->goTop();
    // Eight 0xFF bytes, the length of a key: std::string compares characters as unsigned, so a
    // side that has ended sorts after every ordinary key and is never taken.
    const std::string fim(8, '\xff');
    while (!r->eof() || !d->eof()) {
        const std::string kr = r->eof() ? fim : chave(*r);
        const std::string kd = d->eof() ? fim : chave(*d);
        if (kr < kd) {
            // Not here yet. Under the append lock, and only when no other copy brought it in
            // meanwhile, a new record (its slot taken before it exists) takes the comment.
            const long at = d->eof() ? 0 : d->recNo();
            if (d->lockAppend()) {
                if (!lBusca(*d, kr)) {
                    const long rec = nNovoRegistro(da);
                    if (rec > 0) {
                        copia(*r, *d);
                        d->commit();
                        d->unlockRecord(rec);
                        nDestrava(rec);
                    }
                }
                d->unlockAppend();
            }
            // The seek and the append moved the area; it returns to the record it was on, or past
            // the end when it was at eof.
            if (at > 0) {
                d->goTo(at);
            } else {
                d->goBottom();
                d->skip();
            }
            r->skip();
        } else if (kr > kd) {
            // A depurated comment whose individual one is gone is passed over unchanged.
            d->skip();
        } else {
            // An existing comment is copied again only while still at situation 0 and when the
            // individual DHATZ sorts after this one's; the copy resets SITDEP to 0 and SELRA to
            // false.
            if (static_cast<int>(nCampo(*d, "SITDEP")) == 0 &&
                cCampo(*r, "DHATZ") > cCampo(*d, "DHATZ")) {
                const long rec = d->recNo();
                // A record held elsewhere is left as it is.
                if (lTrava(rec)) {
                    if (d->lockRecord(rec)) {
                        copia(*r, *d);
                        d->commit();
                        d->unlockRecord(rec);
                    }
                    nDestrava(rec);
                }
            }
            r->skip();
            d->skip();
        }
    }
    lFecha(da);
    oBase->oComRex->lFecha(ra);
}

bool COMDEPDBF::lRegIgual(int area, long record, const COMENTARIO& c, int situation,
                          bool selected, bool& changed) {
    table::WorkArea* a = table::area(area);
    // No area counts as changed and unequal.
    if (!a) {
        changed = true;
        return false;
    }
    if (!lRegIgualComentario(*a, record, c, changed)) return false;
    // Once the comment fields match, situation and selection are compared at the record, and the
    // area is put back where it was.
    PosicaoSalva pos(*a);
    const bool same = a->goTo(record) &&
                      static_cast<int>(nCampo(*a, "SITDEP")) == situation &&
                      a->fieldGet("SELRA").logical() == selected;
    pos.restaura();
    return same;
}

bool COMDEPDBF::lValidaGrava(const COMENTARIO& row, int situation, bool selected, int area,
                             long record, int& field, bool lock, bool silent, bool& written) {
    field = CAMPO_NENHUM;
    written = false;
    COMENTARIO c = row;
    // The checks run on a copy; field names the first failing field, and nothing is written unless
    // it is CAMPO_NENHUM.
    field = nValidaComentario(c, RegraRequisito::NaoZero, silent,
                              oBase ? oBase->oCrit.get() : nullptr, oSisPon);
    if (field != CAMPO_NENHUM) return false;
    // Messages are shown only when not silent; each refusal returns false.
    auto avisa = [silent](const std::string& message) {
        if (!silent) ALERTA(message);
        return false;
    };
    table::WorkArea* a = lAreaPropria(area) ? table::area(area) : nullptr;
    if (!a || record <= 0) return avisa(cMsgFalhaGravacao());
    AreaSelecionada sel;
    table::selectArea(area);
    PosicaoSalva pos(*a);
    table::MemoSempreNovo fresh;
    if (!a->goTo(record) || a->deleted()) {
        pos.restaura();
        return avisa(cMsgComentarioAberto());
    }
    // With lock set, the program's own lock is taken before the record lock, and each failure
    // undoes what was taken, in reverse order, before restoring the position.
    if (lock && !lTrava(record)) {
        pos.restaura();
        return avisa(cMsgComentarioAberto());
    }
    if (!a->lockRecord(record)) {
        if (lock) nDestrava(record);
        pos.restaura();
        return avisa(cMsgComentarioAberto());
    }
    bool ok = GravaCamposComentario(*a, c) && a->fieldPut("SITDEP", Value(situation)) &&
              a->fieldPut("SELRA", Value(selected));
    // The commit runs even when a field write failed; ok keeps both results.
    ok = a->commit() && ok;
    a->unlockRecord(record);
    if (lock) nDestrava(record);
    pos.restaura();
    if (!ok) return avisa(cMsgFalhaGravacao());
    // written and the update notice, kind 2, follow only a successful commit.
    written = true;
    NotificaAtz(area, record, 2);
    return true;
}

bool COMDEPDBF::lExclui(int area, long record) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    std::string text;
    {
        PosicaoSalva pos(*a);
        if (!a->goTo(record)) return false;
        // The prompt shows the comment's text cut by cCorta at 1000; the area is put back before
        // asking.
        text = cCorta(cTextoComentario(oBase, oSisPon, *a), 1000);
        pos.restaura();
    }
    if (!LCONFIRMACAO("Confirma a exclusão do comentário\r\r\""_w + text + "\"?")) return false;
    return lExcluiRegistro(*this, area, record);
}

} // namespace vorlap
