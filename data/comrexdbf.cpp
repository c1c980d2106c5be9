/*
 * Keeps the examiners' own comment table, shaped like the team-report table but without group
 * codes, voided flag or verification points. Cria declares its columns, four indexes and the
 * shared comment orders, and Fim releases them. lValidaGrava validates a comment and either
 * appends it under a code taken while the append lock is held, or rewrites an existing record
 * under its slot and record lock. It then recomputes the author's scores for the new item and,
 * when it changed, the old one. The counting methods seek by examiner, topic and requirement to
 * total comments by sign or to classify an item's topics.
 */
#include "data/comrexdbf.h"

#include "data/basevorlane.h"
#include "data/blocos.h"
#include "data/critdbf.h"
#include "data/ponexdbf.h"
#include "data/registros.h"
#include "data/termos.h"
#include "platform/table/dbt.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"

namespace vorlap {

using namespace dados;

namespace {

// Item code width from the criteria table at level -1, or 3 without a criteria table.
int tamItem(BASEVORLANE* registry) {
    return registry && registry->oCrit ? registry->oCrit->nTamCodCrit(-1) : 3;
}

// Puts the area back on the record it stood on (or past the end).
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

} // namespace

COMREXDBF& COMREXDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user,
                           SISPON* scoring) {
    oBase = registry;
    oSisPon = scoring;
    const int n = tamItem(registry);
    const BlocosComentario blocks = registraBlocosComentario(registry, scoring);
    nBlocoTexto = blocks.nBlocoTexto;
    nBlocoIni = blocks.nBlocoIni;
    std::vector<CAMPODBF> fields;
    for (const char* name : {"NUMCAND", "NUMEX", "CODREX", "CODCRIT", "PFOM", "ASSIST", "INDREQ",
                             "TEXTO", "ATRIB", "CVV", "TPV", "DESTAQUE", "DHATZ", "CRITE",
                             "CRITD", "INIEX", "PF/OM"})
        fields.push_back(campoComentario(name, blocks, n));
    // COMREX1 puts the examiner in five characters before the code, which Conta seeks. COMREX2
    // adds topic and requirement after the examiner, which SitConfReqs seeks.
    SHAREDDBF::Cria("COMREX", folder, std::move(fields),
                    {{"COMREX1", "str(NUMEX, 5) + CODREX"},
                     {"COMREX2", "str(NUMEX, 5) + CODCRIT + str(INDREQ, 2)"},
                     {"COMREX3", "CODCRIT + str(INDREQ, 2)"},
                     {"COMREX4", "str(NUMCAND, 4) + str(NUMEX, 5) + CODREX"}},
                    ordensComentario(7), user);
    oBmpGeral = carregaFolha("BrowserGeral.bmp", 17, 17);
    return *this;
}

// Releases the bitmap and the registered blocks and zeroes their numbers before the base closes
// the table.
void COMREXDBF::Fim() {
    oBmpGeral.reset();
    BlocosComentario blocks{nBlocoTexto, nBlocoIni};
    eliminaBlocosComentario(blocks);
    nBlocoTexto = nBlocoIni = 0;
    SHAREDDBF::Fim();
}

// Only the shared comment fields are compared; a missing area counts as changed.
bool COMREXDBF::lRegIgual(int area, long record, const COMENTARIO& c, bool& changed) {
    table::WorkArea* a = table::area(area);
    if (!a) {
        changed = true;
        return false;
    }
    return lRegIgualComentario(*a, record, c, changed);
}

std::string COMREXDBF::cProxCodRex(int examiner) {
    return cProxCodigo(*this, oBase, 1, examiner, "CODREX", "ULTCODREX");
}

// Validates and stores an examiner comment: record 0 appends one under a new code, and any other
// number rewrites that record. code always comes back, and record comes back for a new comment.
// written is set only after a commit, and silent suppresses every alert.
bool COMREXDBF::lValidaGrava(std::string& code, const COMENTARIO& row, int area, long& record,
                             int& field, bool lock, bool silent, bool& written) {
    field = CAMPO_NENHUM;
    written = false;
    COMENTARIO c = row;
    field = nValidaComentario(c, RegraRequisito::Faixa, silent,
                              oBase ? oBase->oCrit.get() : nullptr, oSisPon);
    if (field != CAMPO_NENHUM) return false;
    auto avisa = [silent](const std::string& message) {
        if (!silent) ALERTA(message);
        return false;
    };
    table::WorkArea* a = lAreaPropria(area) ? table::area(area) : nullptr;
    if (!a) return avisa(cMsgFalhaGravacao());

    AreaSelecionada selected;
    table::selectArea(area);
    PosicaoSalva pos(*a);
    // A failed save leaves the old texts whole: new texts go to fresh memo blocks.
    table::MemoSempreNovo fresh;
    int kind = 2;
    long rec = record;
    int examiner = 0;
    bool ok = false;
    if (rec == 0) {
        kind = 1;
        // The append lock keeps the code given here and the record appended together against
        // every other window and program copy until the code is stored.
        if (!a->lockAppend()) return avisa(cMsgFalhaGravacao());
        const std::string novo = cProxCodRex(nUsuario);
        if (novo.empty()) {
            a->unlockAppend();
            return avisa("Não é possível gravar mais comentários para o "_w + cNomeEx() + " " +
                         CZEROSESQ(nUsuario, 5) + ".");
        }
        rec = nNovoRegistro(area);
        if (rec <= 0) {
            a->unlockAppend();
            return avisa(cMsgFalhaGravacao());
        }
        bool born = a->fieldPut("NUMCAND", Value(NCANDSIS)) &&
                    a->fieldPut("NUMEX", Value(nUsuario)) && a->fieldPut("CODREX", Value(novo));
        born = a->commit() && born;
        if (born) {
            if (oBase && oBase->oCtrl) oBase->oCtrl->NovoValor("ULTCODREX", Value(novo));
            code = novo;
            record = rec;
        } else {
            // A record without its code is taken back.
            a->deleteRecord();
            a->commit();
        }
        a->unlockAppend();
        // A failed new record also gives back its own record lock and slot after the append lock.
        if (!born) {
            a->unlockRecord(rec);
            nDestrava(rec);
            pos.restaura();
            return avisa(cMsgFalhaGravacao());
        }
        // The new record's slot counts as taken, so the shared tail releases it.
        lock = true;
        ok = true;
    } else {
        // A vanished or deleted record gets the same message as a lock held elsewhere.
        if (!a->goTo(rec) || a->deleted()) {
            pos.restaura();
            return avisa(cMsgComentarioAberto());
        }
        if (lock && !lTrava(rec)) {
            pos.restaura();
            return avisa(cMsgComentarioAberto());
        }
        if (!a->lockRecord(rec)) {
            if (lock) nDestrava(rec);
            pos.restaura();
            return avisa(cMsgComentarioAberto());
        }
        code = cCampo(*a, "CODREX");
        ok = true;
    }
    // Scores are recomputed for the record's author, which on an edit need not be the current
    // user.
    examiner = static_cast<int>(nCampo(*a, "NUMEX"));
    const std::string item = semBrancosDireita(c.cItem);
    // oldItem is the stored topic cut to the new item's length, so moving a comment to another
    // item recomputes both items. A new record has no topic yet.
    const std::string oldItem = cCampo(*a, "CODCRIT").substr(0, item.size());
    ok = GravaCamposComentario(*a, c);
    ok = a->commit() && ok;
    a->unlockRecord(rec);
    if (lock) nDestrava(rec);
    pos.restaura();
    if (!ok) return avisa(cMsgFalhaGravacao());
    written = true;
    NotificaAtz(area, rec, kind);
    // After every successful save the scores are recomputed for the new item, and for the old one
    // when it differs and is not blank.
    if (oBase && oBase->oPonEx) {
        oBase->oPonEx->AutoCalcPerc(examiner, 0, item);
        if (oldItem != item && !semBrancos(oldItem).empty())
            oBase->oPonEx->AutoCalcPerc(examiner, 0, oldItem);
    }
    return true;
}

// Shows up to 1000 characters of the comment's text, read with the area put back afterwards, and
// deletes on confirmation; there are no points to remove here.
bool COMREXDBF::lExclui(int area, long record) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    std::string text;
    {
        PosicaoSalva pos(*a);
        if (!a->goTo(record)) return false;
        text = cCorta(cTextoComentario(oBase, oSisPon, *a), 1000);
        pos.restaura();
    }
    if (!LCONFIRMACAO("Confirma a exclusão do comentário\r\r\""_w + text + "\"?")) return false;
    return lExcluiRegistro(*this, area, record);
}

// With an examiner it seeks that examiner's first record and stops at the first record of another;
// with 0 it counts the whole table. Signs 1 and 2 are strengths and 3 and 4 improvements, each
// also counted per visit when CVV is set.
void COMREXDBF::Conta(int examiner, int& total, int& visit, int& strengths, int& strengthsVisit,
                      int& improvements, int& improvementsVisit) {
    total = visit = strengths = strengthsVisit = improvements = improvementsVisit = 0;
    AreaPropria a(*this, 1);
    if (!a.ok()) return;
    if (examiner != 0)
        lBusca(*a, cStrN(examiner, 5));
    else
        a->goTop();
    for (; !a->eof(); a->skip()) {
        if (examiner != 0 && static_cast<int>(nCampo(*a, "NUMEX")) != examiner) break;
        const bool vv = a->fieldGet("CVV").logical();
        const int s = static_cast<int>(nCampo(*a, "PFOM"));
        ++total;
        if (vv) ++visit;
        if (s == 1 || s == 2) {
            ++strengths;
            if (vv) ++strengthsVisit;
        } else if (s == 3 || s == 4) {
            ++improvements;
            if (vv) ++improvementsVisit;
        }
    }
}

// Topics are the item followed by each sub-code the criteria table lists for plan 2 and level -3;
// there are none without a criteria table.
void COMREXDBF::SitConfItem(const std::string& item, int examiner, int& none, int& strengthsOnly,
                            int& withImprovement, int& naOnly) {
    std::vector<std::string> topics;
    if (oBase && oBase->oCrit)
        for (const std::string& sub : oBase->oCrit->acSubCodCrit(semBrancos(item), 2, -3))
            topics.push_back(semBrancos(item) + sub);
    SitConfReqs(topics, examiner, none, strengthsOnly, withImprovement, naOnly);
}

// Classifies each topic by that examiner's comments. Sign 5 alone counts in naOnly, strengths
// without improvements in strengthsOnly, any improvement in withImprovement, and no comments in
// none.
void COMREXDBF::SitConfReqs(const std::vector<std::string>& topics, int examiner, int& none,
                            int& strengthsOnly, int& withImprovement, int& naOnly) {
    none = strengthsOnly = withImprovement = naOnly = 0;
    AreaPropria a(*this, 2);
    if (!a.ok()) return;
    for (const std::string& t : topics) {
        const std::string code = semBrancosDireita(t);
        int pf = 0, om = 0, na = 0;
        // The seek uses the examiner in five characters and the topic padded to seven, and the
        // loop stops at the first record of another examiner or topic.
        lBusca(*a, cStrN(examiner, 5) + cPad(code, 7));
        for (; !a->eof() && static_cast<int>(nCampo(*a, "NUMEX")) == examiner &&
               semBrancos(cCampo(*a, "CODCRIT")) == code;
             a->skip()) {
            const int s = static_cast<int>(nCampo(*a, "PFOM"));
            if (s == 1 || s == 2) ++pf;
            if (s == 3 || s == 4) ++om;
            if (s == 5) ++na;
        }
        if (pf == 0 && om == 0 && na == 0)
            ++none;
        else if (pf == 0 && om == 0)
            ++naOnly;
        else if (om == 0)
            ++strengthsOnly;
        else
            ++withImprovement;
    }
}

} // namespace vorlap
