/*
 * Keeps the team-report comment table. Cria declares its stored and computed columns, six indexes
 * and four browse orders, and Fim releases what Cria registered. lValidaGrava validates a comment
 * and then does one of two things: it appends the comment under a code and group taken while the
 * append lock is held, or it rewrites an existing record after taking its slot and record lock. In
 * the rewrite case, if the topic or sign changed, it first moves the comment's verification points
 * through the points table. lExclui asks for confirmation, holds the comment's slot, deletes its
 * points and then the record. The counting methods walk the table to total comments by sign and by
 * the visit and voided flags, or to classify each topic of an item by the signs it received.
 */
#include "data/comradbf.h"

#include "data/basevorlane.h"
#include "data/blocos.h"
#include "data/critdbf.h"
#include "data/parmsistema.h"
#include "data/ponitemdbf.h"
#include "data/ponverbase.h"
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

// Prefix for team-report comments, used in column titles and messages; "RA" when the system
// parameters are not loaded.
std::string iniRA() {
    return OPARMSIS ? OPARMSIS->cIniRA : std::string("RA");
}

// Prefix for examiner comments, used in the source column title; "REX" when the system parameters
// are not loaded.
std::string iniREX() {
    return OPARMSIS ? OPARMSIS->cIniREX : std::string("REX");
}

// Turns a reader of one row into a display block. The block reads the row being drawn and yields
// an empty value when there is none or it is past the end, so f never sees an eof area.
Block mostra(std::function<Value(const table::WorkArea&)> f) {
    return [f = std::move(f)](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof()) return Value();
        return f(*a);
    };
}

// Remembers where an area stood so a method can move it and put it back. An area that was at eof,
// or had no record number, goes back past the last record (goBottom then skip) rather than to a
// record.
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

// Stored columns in table order. Cria builds one field per name and COPIACOMRA copies exactly
// these names, so a name added here is both created and copied.
const char* const kCampos[] = {"NUMCAND", "NUMEX",  "CODRA",  "CODGRUPORA", "NUMCODREX",
                               "CODGRUPOPV", "CODCRIT", "PFOM", "ASSIST",   "INDREQ",
                               "TEXTO",   "ATRIB",  "CVV",    "TPV",        "DESTAQUE",
                               "IGNRA",   "DHATZ"};

} // namespace

COMRADBF& COMRADBF::Cria(BASEVORLANE* registry, std::string_view folder, int user,
                         SISPON* scoring) {
    oBase = registry;
    oSisPon = scoring;
    // Item code width from the criteria table at level -1, or 3 without a criteria table; it is
    // passed to the shared comment columns.
    const int n = registry && registry->oCrit ? registry->oCrit->nTamCodCrit(-1) : 3;
    const BlocosComentario blocks = registraBlocosComentario(registry, scoring);
    nBlocoTexto = blocks.nBlocoTexto;
    nBlocoIni = blocks.nBlocoIni;
    // The points flag is a registered block, so the PVS column's display and its expression call
    // the same code. It yields the text "1" or "0" from the points table, and "0" when there is no
    // row or no points table.
    nBlocoTemPV = NREGBLOCO([this](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof() || !oBase || !oBase->oPonVer) return std::string("0");
        return std::string(oBase->oPonVer->lComRaTemPV(static_cast<int>(nCampo(*a, "NUMEX")),
                                                       cCampo(*a, "CODRA"))
                               ? "1"
                               : "0");
    });
    auto texto = [](const char* field) {
        return mostra([field](const table::WorkArea& a) -> Value { return cCampo(a, field); });
    };
    // Shows the source key padded to eight characters and split after its fifth, so "00012005"
    // shows as "00012-005".
    auto fonte = mostra([](const table::WorkArea& a) -> Value {
        const std::string k = cPad(cCampo(a, "NUMCODREX"), 8);
        return k.substr(0, 5) + "-" + k.substr(5, 3);
    });
    // Yields 3 for a voided comment and 2 otherwise.
    auto ign = mostra([](const table::WorkArea& a) -> Value {
        return a.fieldGet("IGNRA").logical() ? 3 : 2;
    });
    // Maps the points block's text to 2 when the comment has points and 1 when it has none.
    const Block temPV = [b = nBlocoTemPV](const Array&) -> Value {
        return UEVALBLOCO(b).text() == "1" ? 2 : 1;
    };
    const Block nada = [](const Array&) -> Value { return std::string(); };
    std::vector<CAMPODBF> fields;
    for (const char* name : kCampos) {
        const std::string nm = name;
        // Three names get their own display here and CODGRUPOPV is stored with no display entry;
        // every other name takes the shared comment layout sized by n.
        if (nm == "CODGRUPORA")
            fields.push_back({nm, "C", 9, 0, texto(name), "Grupo", 5, POS_ESQUERDA, POS_CENTRO,
                              true, "CODGRUPORA", texto(name)});
        else if (nm == "NUMCODREX")
            fields.push_back({nm, "C", 8, 0, fonte, "Com. " + iniREX(), 4, POS_ESQUERDA,
                              POS_CENTRO, true, "NUMCODREX", fonte});
        else if (nm == "CODGRUPOPV")
            fields.push_back({nm, "C", 8, 0});
        else if (nm == "IGNRA")
            fields.push_back({nm, "L", 1, 0, ign, iniRA() + "?", 2, POS_CENTRO, POS_CENTRO, true,
                              "iif(IGNRA,'0','1')", nada});
        else
            fields.push_back(campoComentario(nm, blocks, n));
    }
    // Computed columns with no stored field, added after the stored ones; the browse orders below
    // refer to them by these names.
    for (const char* name : {"CRITE", "CRITD", "INIEX", "PF/OM"})
        fields.push_back(campoComentario(name, blocks, n));
    fields.push_back({"PVS", "V", 0, 0, temPV, "PVs?", 2, POS_CENTRO, POS_CENTRO, true,
                      CCHAMABLOCO(nBlocoTemPV), nada});
    // COMRA1 puts the examiner, padded to five characters, ahead of the code, the same layout
    // lAtzPVs and lExcluiVarios take as a comment key. COMRA5 leads with the candidate in four
    // characters, the key SitConfReqs seeks.
    SHAREDDBF::Cria(
        "COMRA", folder, std::move(fields),
        {{"COMRA1", "str(NUMEX, 5) + CODRA"},
         {"COMRA2", "NUMCODREX"},
         {"COMRA3", "CODGRUPORA"},
         {"COMRA4", "CODGRUPOPV + CODGRUPORA"},
         {"COMRA5", "str(NUMCAND, 4) + CODCRIT + str(INDREQ, 2)"},
         {"COMRA6", "CODCRIT"}},
        {{"Ordem de entrada de comentários por "_w + cNomeEx(), {"INIEX", "CODRA"}},
         {"Ordem do Formulário 6 por Requisito"_w,
          {"CRITE", "CRITD", "INDREQ", "PF/OM", "CODGRUPORA"}},
         {"Ordem do Formulário 6 por PF/OM"_w, {"CRITE", "PF/OM", "CRITD", "CODGRUPORA"}},
         {"Ordem de exportação de comentários para texto"_w,
          {"CRITE", "CRITD", "PF/OM", "INDREQ", "CODGRUPORA"}}},
        user);
    oBmpGeral = carregaFolha("BrowserGeral.bmp", 17, 17);
    return *this;
}

// Releases the bitmap and the registered blocks; the points block is eliminated only when one was
// registered. Zeroing the numbers keeps a repeated call from eliminating it again.
void COMRADBF::Fim() {
    oBmpGeral.reset();
    BlocosComentario blocks{nBlocoTexto, nBlocoIni};
    eliminaBlocosComentario(blocks);
    if (nBlocoTemPV) ELIMBLOCO(nBlocoTemPV);
    nBlocoTexto = nBlocoIni = nBlocoTemPV = 0;
    SHAREDDBF::Fim();
}

// Compares a stored record with an edited comment: the shared fields first, then the voided flag.
// The area is put back where it stood. A missing area sets changed and returns false, and a failed
// goTo also counts as different.
bool COMRADBF::lRegIgual(int area, long record, const COMENTARIO& c, bool voided, bool& changed) {
    table::WorkArea* a = table::area(area);
    if (!a) {
        changed = true;
        return false;
    }
    if (!lRegIgualComentario(*a, record, c, changed)) return false;
    PosicaoSalva pos(*a);
    const bool same = a->goTo(record) && a->fieldGet("IGNRA").logical() == voided;
    pos.restaura();
    return same;
}

std::string COMRADBF::cProxCodRa(int examiner) {
    return cProxCodigo(*this, oBase, 1, examiner, "CODRA", "ULTCODRA");
}

// Next free group code for an examiner, nine characters long: the examiner in five digits with
// zeros, a three-digit number and a member letter. With an empty group it opens a new group at
// "a"; with a group it gives that group's next letter. The result is empty when numbers or letters
// are used up or the area cannot be opened.
std::string COMRADBF::cProxCodGrupo(int examiner, const std::string& group) {
    std::string result;
    std::string highest;
    {
        AreaPropria a(*this, 3);
        if (!a.ok()) return {};
        if (semBrancos(group).empty()) {
            const std::string p = CZEROSESQ(examiner, 5);
            // A hit on the highest possible key means group 999 exists and no number is left.
            // Otherwise the area stands past the examiner's keys, so stepping back (or going to
            // the bottom when past the end) reaches the examiner's last group, if any.
            if (lBusca(*a, p + "999", true)) {
                highest = "999";
            } else {
                if (a->eof())
                    a->goBottom();
                else
                    a->skip(-1);
                const std::string g = cPad(cCampo(*a, "CODGRUPORA"), 9);
                if (a->bof() || a->eof() || g.substr(0, 5) != p)
                    highest = "000";
                else
                    highest = g.substr(5, 3);
            }
            // The control value keeps the highest number ever given, so a number stays used after
            // its group is deleted. Plain string comparison works because both values are three
            // digits.
            if (oBase && oBase->oCtrl) {
                const Value v = oBase->oCtrl->uValor("ULTGRUPORA", Value(std::string("000")));
                const std::string last = v.isTextOrMemo() ? semBrancos(v.text()) : std::string();
                if (last > highest) highest = last;
            }
            // Any non-digit gives no code. Example: examiner 12 whose last group is "00012041c"
            // gives n 41 and the result "00012042a".
            int n = 0;
            for (const char ch : highest) {
                if (ch < '0' || ch > '9') return {};
                n = n * 10 + (ch - '0');
            }
            if (n < 999) result = p + CZEROSESQ(n + 1, 3) + "a";
        } else {
            // Only the first eight characters (examiner and number) count. The seek just past that
            // prefix is expected to miss, and stepping back lands on the group's last member.
            const std::string k = cPad(group.substr(0, std::min<std::size_t>(8, group.size())), 8);
            if (!lBusca(*a, k + "\xff", true)) {
                if (a->eof())
                    a->goBottom();
                else
                    a->skip(-1);
                const std::string g = semBrancosDireita(cCampo(*a, "CODGRUPORA"));
                // Another group's record or a code shorter than nine gives no letter. "00012042c"
                // gives "00012042d", and a last member "z" gives an empty result.
                if (!a->bof() && !a->eof() && cPad(g, 8).substr(0, 8) == k && g.size() == 9) {
                    const char last = g[8];
                    // The member letters run from "a" to "z".
                    if (last >= 'a' && last < 'z') result = k + static_cast<char>(last + 1);
                }
            }
        }
    }
    return result;
}

// Validates and stores a team-report comment: record 0 appends a new one and any other number
// rewrites that record. code always comes back, group only after a commit, record only for a new
// comment, and written only once data is committed. lock asks for the slot to be taken here, and
// silent suppresses every alert.
bool COMRADBF::lValidaGrava(std::string& code, std::string& group, const std::string& sourceKey,
                            const std::string& pvGroup, const COMENTARIO& row, bool voided,
                            int area, long& record, int& field, bool lock, bool silent,
                            bool recompute, bool& written) {
    field = CAMPO_NENHUM;
    written = false;
    COMENTARIO c = row;
    field = nValidaComentario(c, RegraRequisito::NaoZero, silent,
                              oBase ? oBase->oCrit.get() : nullptr, oSisPon);
    // A failed field returns before any area is touched, with field naming it.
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
    table::MemoSempreNovo fresh;
    int kind = 2;
    long rec = record;
    const std::string cod = c.cCodigo();
    // For a new record the append lock is held from taking the code until it is committed, so two
    // saves cannot be given the same code or group.
    if (rec == 0) {
        kind = 1;
        if (!a->lockAppend()) return avisa(cMsgFalhaGravacao());
        const std::string novo = cProxCodRa(nUsuario);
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
        const std::string grupo = cProxCodGrupo(nUsuario, group);
        bool born = a->fieldPut("NUMCAND", Value(NCANDSIS)) &&
                    a->fieldPut("NUMEX", Value(nUsuario)) && a->fieldPut("CODRA", Value(novo)) &&
                    a->fieldPut("CODGRUPORA", Value(grupo)) &&
                    a->fieldPut("NUMCODREX", Value(sourceKey)) &&
                    a->fieldPut("CODGRUPOPV", Value(pvGroup));
        // commit runs even after a failed put; the record is then either kept with all its keys or
        // deleted below.
        born = a->commit() && born;
        if (born) {
            // Control values move only after a committed record: ULTCODRA to the new code, and
            // ULTGRUPORA up to the new group's number when that is higher.
            if (oBase && oBase->oCtrl) {
                oBase->oCtrl->NovoValor("ULTCODRA", Value(novo));
                if (grupo.size() == 9) {
                    const Value v = oBase->oCtrl->uValor("ULTGRUPORA", Value(std::string("000")));
                    const std::string last = v.isTextOrMemo() ? semBrancos(v.text()) : std::string();
                    if (last < grupo.substr(5, 3))
                        oBase->oCtrl->NovoValor("ULTGRUPORA", Value(grupo.substr(5, 3)));
                }
            }
            code = novo;
            record = rec;
        } else {
            a->deleteRecord();
            a->commit();
        }
        a->unlockAppend();
        // After the append lock, a failed new record also gives back its own record lock and slot.
        if (!born) {
            a->unlockRecord(rec);
            nDestrava(rec);
            pos.restaura();
            return avisa(cMsgFalhaGravacao());
        }
        // The new record's slot counts as taken, so the shared tail below releases it.
        lock = true;
    } else {
        // A deleted or vanished record is reported with the same message as a lock held elsewhere.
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
        code = cCampo(*a, "CODRA");
        // Points follow their comment. When the topic or sign changes they are moved before
        // anything is written, and if any is held elsewhere the save stops with both locks
        // released.
        const bool moved = semBrancos(cCampo(*a, "CODCRIT")) != cod ||
                           static_cast<int>(nCampo(*a, "PFOM")) != c.nPFOM;
        if (moved && oBase && oBase->oPonVer) {
            const std::string key = cStrN(static_cast<long>(nCampo(*a, "NUMEX")), 5) + code;
            if (!oBase->oPonVer->lAtzPVs(key, cod, c.nPFOM)) {
                a->unlockRecord(rec);
                if (lock) nDestrava(rec);
                pos.restaura();
                return avisa("Não é possível atualizar os Pontos de Verificação associados a "
                             "esse comentário "_w +
                             iniRA() + ".\rVerifique se eles estão abertos em outra janela."_w);
            }
            // The points may have been read through this area's table: back on the record.
            a->goTo(rec);
        }
    }
    // Read before writing. oldItem is the stored topic cut to the new item's length: item "1.2"
    // with stored topic "2.1a" gives "2.1", so both items are recomputed. A new record has no
    // topic yet, so nothing old is recomputed.
    const int candidate = static_cast<int>(nCampo(*a, "NUMCAND"));
    const std::string item = semBrancosDireita(c.cItem);
    const std::string oldItem = cCampo(*a, "CODCRIT").substr(0, item.size());
    bool ok = GravaCamposComentario(*a, c) && a->fieldPut("IGNRA", Value(voided));
    ok = a->commit() && ok;
    if (ok) group = semBrancosDireita(cCampo(*a, "CODGRUPORA"));
    a->unlockRecord(rec);
    if (lock) nDestrava(rec);
    pos.restaura();
    if (!ok) return avisa(cMsgFalhaGravacao());
    written = true;
    // kind tells listeners 1 for an appended comment and 2 for a changed one.
    NotificaAtz(area, rec, kind);
    // Scores are recomputed only when recompute is set: for the new item, and for the old one when
    // it differs and is not blank.
    if (recompute && oBase && oBase->oPonItem) {
        oBase->oPonItem->AutoCalcPerc(candidate, item, false);
        if (oldItem != item && !semBrancos(oldItem).empty())
            oBase->oPonItem->AutoCalcPerc(candidate, oldItem, false);
    }
    return true;
}

// Deletes a team-report comment after confirmation, together with its points when it has any. The
// author, code and first 100 characters of the decrypted text are read first, and the area is put
// back afterwards.
bool COMRADBF::lExclui(int area, long record) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    int author = 0;
    std::string code, text;
    {
        PosicaoSalva pos(*a);
        if (!a->goTo(record)) return false;
        author = static_cast<int>(nCampo(*a, "NUMEX"));
        code = cCampo(*a, "CODRA");
        text = cCorta(cCampoDecripto(*a, "TEXTO"), 100);
        pos.restaura();
    }
    PONVERBASE* pv = oBase ? oBase->oPonVer.get() : nullptr;
    const bool hasPV = pv && pv->lComRaTemPV(author, code);
    const std::string prompt =
        hasPV ? "ATENÇÃO: o comentário\r\r\""_w + text +
                    "\"\r\rgerou um ou mais PVs.\r\rConfirma a exclusão desse comentário e de "
                    "seus PVs?\r\r(Feche eventuais janelas que estejam exibindo PVs ou OVs antes "
                    "de confirmar.)"_w
              : "Confirma a exclusão do comentário\r\r\""_w + text + "\"?";
    if (!LCONFIRMACAO(prompt)) return false;
    // The comment's own slot first, so that its points are never deleted while the comment
    // itself cannot be.
    if (!lTrava(record)) {
        ALERTA("O comentário não pôde ser excluído. Verifique se ele está aberto para edição em "
               "outra janela."_w);
        return false;
    }
    // Points are deleted by the comment key (examiner in five characters, then the code). If that
    // fails, the slot taken above is given back and the comment stays.
    if (hasPV && !pv->lExcluiVarios(cStrN(author, 5) + code)) {
        nDestrava(record);
        return false;
    }
    return lExcluiRegistro(*this, area, record, true);
}

// Counts every record, voided ones included. Signs 1 and 2 are strengths and 3 and 4 are
// improvements, each also counted per visit when CVV is set; any other sign counts only in total
// and visit.
void COMRADBF::Conta(int& total, int& visit, int& voided, int& strengths, int& strengthsVisit,
                     int& improvements, int& improvementsVisit) {
    total = visit = voided = strengths = strengthsVisit = improvements = improvementsVisit = 0;
    AreaPropria a(*this, 1);
    if (!a.ok()) return;
    for (a->goTop(); !a->eof(); a->skip()) {
        const bool vv = a->fieldGet("CVV").logical();
        const int s = static_cast<int>(nCampo(*a, "PFOM"));
        ++total;
        if (vv) ++visit;
        if (a->fieldGet("IGNRA").logical()) ++voided;
        if (s == 1 || s == 2) {
            ++strengths;
            if (vv) ++strengthsVisit;
        } else if (s == 3 || s == 4) {
            ++improvements;
            if (vv) ++improvementsVisit;
        }
    }
}

// Counts by sign the comments whose topic begins with the trimmed prefix and that have points; an
// empty prefix matches every comment. Both counts stay zero without a points table.
void COMRADBF::ContaPaiPV(const std::string& prefix, int& strengths, int& improvements) {
    strengths = improvements = 0;
    PONVERBASE* pv = oBase ? oBase->oPonVer.get() : nullptr;
    if (!pv) return;
    const std::string p = semBrancos(prefix);
    AreaPropria a(*this, 1);
    if (!a.ok()) return;
    for (a->goTop(); !a->eof(); a->skip()) {
        if (cCampo(*a, "CODCRIT").compare(0, p.size(), p) != 0) continue;
        if (!pv->lComRaTemPV(static_cast<int>(nCampo(*a, "NUMEX")), cCampo(*a, "CODRA")))
            continue;
        const int s = static_cast<int>(nCampo(*a, "PFOM"));
        if (s == 1 || s == 2) ++strengths;
        if (s == 3 || s == 4) ++improvements;
    }
}

// Builds the item's topics as the item followed by each sub-code the criteria table lists for plan
// 2 and level -3; without a criteria table every count stays zero.
void COMRADBF::SitConfItem(const std::string& item, int candidate, int& none, int& strengthsOnly,
                           int& withImprovement, int& naOnly) {
    std::vector<std::string> topics;
    if (oBase && oBase->oCrit)
        for (const std::string& sub : oBase->oCrit->acSubCodCrit(semBrancos(item), 2, -3))
            topics.push_back(semBrancos(item) + sub);
    SitConfReqs(topics, candidate, none, strengthsOnly, withImprovement, naOnly);
}

// Classifies each topic by the candidate's non-voided comments. Example: signs 1 and 5 count in
// strengthsOnly, a lone 5 in naOnly, 2 and 3 in withImprovement, and no comments in none.
void COMRADBF::SitConfReqs(const std::vector<std::string>& topics, int candidate, int& none,
                           int& strengthsOnly, int& withImprovement, int& naOnly) {
    none = strengthsOnly = withImprovement = naOnly = 0;
    AreaPropria a(*this, 5);
    if (!a.ok()) return;
    for (const std::string& t : topics) {
        const std::string code = semBrancosDireita(t);
        int pf = 0, om = 0, na = 0;
        // The seek uses the candidate in four characters and the topic padded to seven, the COMRA5
        // key shape. The loop then walks every requirement index of that topic until the candidate
        // or topic changes.
        lBusca(*a, cStrN(candidate, 4) + cPad(code, 7));
        for (; !a->eof() && static_cast<int>(nCampo(*a, "NUMCAND")) == candidate &&
               semBrancos(cCampo(*a, "CODCRIT")) == code;
             a->skip()) {
            if (a->fieldGet("IGNRA").logical()) continue;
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

// Copies each stored column from the current record of one area to the current record of another.
// It keeps going after a failed put and returns false if any put failed or either area is missing.
bool COPIACOMRA(int sourceArea, int targetArea) {
    table::WorkArea* s = table::area(sourceArea);
    table::WorkArea* t = table::area(targetArea);
    if (!s || !t) return false;
    AreaSelecionada selected;
    table::selectArea(targetArea);
    bool ok = true;
    for (const char* name : kCampos) ok = t->fieldPut(name, s->fieldGet(name)) && ok;
    return ok;
}

} // namespace vorlap
