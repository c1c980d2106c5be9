/*
 * Builds and serves the comment table "COMRA". Cria lays out its columns (the shared comment
 * columns, a group, a source key, a points group, a void flag and a computed "has points" column),
 * six index orders and four display orders, and Fim releases what Cria registered. A save goes
 * through lGravaComentario with this table's pieces: proximos draws the code and the group
 * together, the settings ULTCODRA and ULTGRUPORA are advanced after the commit, and the
 * verification points follow a comment whose criterion or sign changed before it is written.
 * Deletion asks, locks the comment's slot, removes its points, then the record. The rest counts
 * records, builds texts and copies rows between areas through the field list kCampos.
 */
#include "data/comentarios/comradbf.h"

#include "data/base/blocos.h"
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/comentarios/ponverbase.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "platform/table/dbt.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabela.h"

namespace vorlap {

using namespace dados;

namespace {

// Initials used in titles and messages, with fixed defaults while OPARMSIS is not set.
std::string iniRA() {
    return OPARMSIS ? OPARMSIS->cIniRA : std::string("RA");
}

std::string iniREX() {
    return OPARMSIS ? OPARMSIS->cIniREX : std::string("REX");
}

// The stored fields in declaration order; Cria declares them from this list and copiaCampos copies
// exactly these, so a field added here is both declared and copied.
const char* const kCampos[] = {"NUMCAND",    "NUMEX",   "CODRA", "CODGRUPORA", "NUMCODREX",
                               "CODGRUPOPV", "CODCRIT", "PFOM",  "ASSIST",     "INDREQ",
                               "TEXTO",      "ATRIB",   "CVV",   "TPV",        "DESTAQUE",
                               "IGNRA",      "DHATZ"};

} // namespace

COMRADBF& COMRADBF::Cria(BASEVORLANE* registry, std::string_view folder, int user,
                         SISPON* scoring) {
    oBase = registry;
    oSisPon = scoring;
    // Width of the item codes for the shared columns, 3 when there is no criteria tree.
    const int n = registry && registry->oCrit ? registry->oCrit->nTamCodCrit(-1) : 3;
    BlocosComentario blocks = registraBlocosComentario(registry, scoring);
    blocks.oFolhaGeral = &oBmpGeral;
    nBlocoTexto = blocks.nBlocoTexto;
    nBlocoIni = blocks.nBlocoIni;
    // "1" when the current row's comment has verification points, "0" otherwise (also with no row,
    // at end of file or without the points object); the PVS column both draws and sorts by this
    // block.
    nBlocoTemPV = NREGBLOCO([this](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof() || !oBase || !oBase->oPonVer) return std::string("0");
        return std::string(
            oBase->oPonVer->lComRaTemPV(static_cast<int>(nCampo(*a, "NUMEX")), cCampo(*a, "CODRA"))
                ? "1"
                : "0");
    });
    auto texto = [](const char* field) {
        return dados::blocoMostra(
            [field](const table::WorkArea& a) -> Value { return cCampo(a, field); });
    };
    auto fonte = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        // The source key is padded to 8 and shown split after its fifth character, e.g. "00012005"
        // is shown as "00012-005".
        const std::string k = cPad(cCampo(a, "NUMCODREX"), 8);
        return k.substr(0, 5) + "-" + k.substr(5, 3);
    });
    auto ign = dados::blocoMostra([this](const table::WorkArea& a) -> Value {
        // Voided rows show cell 3 of the sheet and the others cell 2; the column sorts by
        // "iif(IGNRA,'0','1')", which puts voided rows before the others.
        return valorCelula(oBmpGeral, a.fieldGet("IGNRA").logical() ? 3 : 2);
    });
    // Cell 2 of the sheet for a row with points, cell 1 without; the block number is captured by
    // value because nBlocoTemPV is cleared in Fim.
    const Block temPV = [this, b = nBlocoTemPV](const Array&) -> Value {
        return valorCelula(oBmpGeral, UEVALBLOCO(b).text() == "1" ? 2 : 1);
    };
    const Block nada = [](const Array&) -> Value { return std::string(); };
    std::vector<CAMPODBF> fields;
    for (const char* name : kCampos) {
        const std::string nm = name;
        // Four fields get their own declaration here; CODGRUPOPV is stored only, with no display;
        // every other name takes the shared comment column.
        if (nm == "CODGRUPORA")
            fields.push_back({nm, "C", 9, 0, texto(name), "Grupo", 5, POS_ESQUERDA, POS_CENTRO,
                              true, "CODGRUPORA", texto(name)});
        else if (nm == "NUMCODREX")
            fields.push_back({nm, "C", 8, 0, fonte, "Com. " + iniREX(), 4, POS_ESQUERDA, POS_CENTRO,
                              true, "NUMCODREX", fonte});
        else if (nm == "CODGRUPOPV")
            fields.push_back({nm, "C", 8, 0});
        else if (nm == "IGNRA")
            fields.push_back({nm, "L", 1, 0, ign, iniRA() + "?", 2, POS_CENTRO, POS_CENTRO, true,
                              "iif(IGNRA,'0','1')", nada});
        else
            fields.push_back(campoComentario(nm, blocks, n));
    }
    for (const char* name : {"CRITE", "CRITD", "INIEX", "PF/OM"})
        fields.push_back(campoComentario(name, blocks, n));
    // Computed column with no stored width; it sorts through the call text of nBlocoTemPV.
    fields.push_back({"PVS", "V", 0, 0, temPV, "PVs?", 2, POS_CENTRO, POS_CENTRO, true,
                      CCHAMABLOCO(nBlocoTemPV), nada});
    // Order 1 (examiner + code) feeds cProxCodRa and proximos, order 3 (group) feeds
    // grupoSeguinte, order 5 (candidate + criterion + requirement) feeds SitConfReqs and order 6
    // the filter bar.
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
    // The sheet is loaded only after the table exists; the picture blocks reach it through
    // oFolhaGeral, which points at this member.
    oBmpGeral = carregaFolha("BrowserGeral.bmp", 17, 17);
    return *this;
}

void COMRADBF::Fim() {
    liberaFolha(oBmpGeral);
    // Only the two block numbers are needed to remove the shared blocks; the PV block is removed
    // separately, and all three are zeroed so a second Fim removes nothing.
    BlocosComentario blocks{nBlocoTexto, nBlocoIni};
    eliminaBlocosComentario(blocks);
    if (nBlocoTemPV) ELIMBLOCO(nBlocoTemPV);
    nBlocoTexto = nBlocoIni = nBlocoTemPV = 0;
    SHAREDDBF::Fim();
}

bool COMRADBF::lRegIgual(int area, long record, const COMENTARIO& c, bool voided, bool& changed) {
    // Beside the shared comparison, the stored void flag must equal `voided` for the record to
    // count as equal.
    return lRegIgualArea(area, record, c, changed, [voided](const table::WorkArea& a) {
        return a.fieldGet("IGNRA").logical() == voided;
    });
}

CONTROLE* COMRADBF::oCtrlFiltro(SWBROWSER* browser, JANELA* window, MOLDURA* container, int,
                                BlocoMostraItem& show) {
    DEFFILTROCOM def;
    def.cIdDialogo = "FiltroComRa";
    def.cTitulo = "Filtrar tabela de comentários "_w + iniRA();
    // Order 6 (CODCRIT) is the filter bar's order.
    def.nOrdem = 6;
    return OCTRLFILTROCOM(def, oBase ? oBase->oCrit.get() : nullptr, browser, window, container,
                          show);
}

std::string COMRADBF::cIniConCrit(const std::string& criterion) {
    const std::string code = semBrancos(criterion);
    // The temporary index follows the display order by PF/OM and leaves voided rows out; an empty
    // criterion or an unknown order gives "".
    const std::string key = cChaveOrdem("Ordem do Formulário 6 por PF/OM"_w);
    std::string text;
    if (code.empty() || key.empty()) return text;
    AreaPropria a(*this, 1);
    if (!a.ok() || !NtxTemp(a.numero(), key, "!IGNRA")) return text;
    // From the first key at or after the criterion, the loop runs while CODCRIT starts with it, so
    // "1.2" also gathers "1.2.3".
    lBusca(*a, code, true);
    for (; !a->eof() && cCampo(*a, "CODCRIT").rfind(code, 0) == 0; a->skip()) {
        const int sign = static_cast<int>(nCampo(*a, "PFOM"));
        // Only the signs 1 ("++") and 4 ("--") are taken; each one is written as "[code sign]
        // text", with a blank line between entries.
        if (sign != 1 && sign != 4) continue;
        if (!text.empty()) text += "\r\n\r\n";
        text += "[" + semBrancos(cCampo(*a, "CODCRIT")) + " " + CPFOMPARAC(sign) + "] " +
                CTRIMCRLF(cCampoDecripto(*a, "TEXTO"));
    }
    FimNtxTemp(a.numero());
    return text;
}

std::string COMRADBF::cProxCodRa(int examiner) {
    return cProxCodigo(*this, oBase, 1, examiner, "CODRA", "ULTCODRA");
}

namespace {

// The group that follows in the area (in order 3): a new group of the examiner after the
// highest one and the control setting "ULTGRUPORA" (group empty), or the next member of the
// group; "" when no number or letter is left.
std::string grupoSeguinte(table::WorkArea& a, int examiner, const std::string& group,
                          const std::function<Value()>& lastGiven) {
    std::string result;
    // A blank group asks for a new group: examiner 12 with highest stored "007" and setting "005"
    // gives number 8 and the group "00012008a"; when nProximoNumero gives -1, the result is "".
    if (semBrancos(group).empty()) {
        const std::string p = CZEROSESQ(examiner, 5);
        const std::string highest =
            cMaiorNumero(a, p, [&p](const table::WorkArea& w) -> std::optional<std::string> {
                const std::string g = cPad(cCampo(w, "CODGRUPORA"), 9);
                if (g.substr(0, 5) != p) return std::nullopt;
                return g.substr(5, 3);
            });
        const int n = nProximoNumero(highest, lastGiven());
        if (n > 0) result = p + CZEROSESQ(n, 3) + "a";
    } else {
        // An existing group asks for its next member: the first 8 characters are the group, the
        // ninth is the member letter.
        const std::string k = cPad(group.substr(0, std::min<std::size_t>(8, group.size())), 8);
        // When the key is not found, the area steps back one record (to the last one at end of
        // file); if that record holds a 9-character group with the same 8 characters, its letter
        // advances, e.g. "00012008c" gives "00012008d", while "z" or a found key gives "".
        if (!lBusca(a, k + "\xff", true)) {
            if (a.eof())
                a.goBottom();
            else
                a.skip(-1);
            const std::string g = semBrancosDireita(cCampo(a, "CODGRUPORA"));
            if (!a.bof() && !a.eof() && cPad(g, 8).substr(0, 8) == k && g.size() == 9) {
                const char last = g[8];
                // The member letters run from "a" to "z".
                if (last >= 'a' && last < 'z') result = k + static_cast<char>(last + 1);
            }
        }
    }
    return result;
}

} // namespace

std::string COMRADBF::cProxCodGrupo(int examiner, const std::string& group) {
    AreaPropria a(*this, 3);
    if (!a.ok()) return {};
    // The setting defaults to "000" when missing; without control settings an empty Value is
    // passed.
    return grupoSeguinte(*a, examiner, group, [this] {
        return oBase && oBase->oCtrl ? oBase->oCtrl->uValor("ULTGRUPORA", Value(std::string("000")))
                                     : Value();
    });
}

void COMRADBF::proximos(int examiner, const std::string& group, std::string& code,
                        std::string& newGroup) {
    code.clear();
    newGroup.clear();
    AreaPropria a(*this, 1);
    // Without the table the codes in it are unknown: nothing is given.
    if (!a.ok()) return;
    // The examiner's highest code is read in order 1, whose keys start with the examiner padded to
    // 5.
    const std::string highest = cMaiorNumero(
        *a, cStrN(examiner, 5), [examiner](const table::WorkArea& w) -> std::optional<std::string> {
            if (static_cast<int>(nCampo(w, "NUMEX")) != examiner) return std::nullopt;
            return cCampo(w, "CODRA");
        });
    Value lastCode, lastGroup;
    // Both settings are read in one call; without control settings both stay empty Values.
    if (oBase && oBase->oCtrl) {
        const std::vector<Value> v = oBase->oCtrl->auValores(
            {{"ULTCODRA", Value(std::string("000"))}, {"ULTGRUPORA", Value(std::string("000"))}});
        lastCode = v[0];
        lastGroup = v[1];
    }
    const int n = nProximoNumero(highest, lastCode);
    // No code left means no group either: both outputs stay empty.
    if (n < 0) return;
    code = CZEROSESQ(n, 3);
    // The group is searched in order 3, on the same area used for the code.
    a->setOrder(3);
    newGroup = grupoSeguinte(*a, examiner, group, [&lastGroup] { return lastGroup; });
}

bool COMRADBF::lValidaGrava(std::string& code, std::string& group, const std::string& sourceKey,
                            const std::string& pvGroup, const COMENTARIO& c, bool voided, int area,
                            long& record, int& field, bool lock, bool silent, bool recompute,
                            bool& written) {
    GravacaoComentario g;
    // This table refuses only a zero requirement index.
    g.regra = RegraRequisito::NaoZero;
    g.campoCodigo = "CODRA";
    // The code and the group are found together, under the append lock taken for the code.
    std::string grupo;
    // Called under the append lock; the group found with the code is kept in `grupo` for nasce and
    // registraCodigo.
    g.proxCodigo = [&] {
        std::string code;
        proximos(nUsuario, group, code, grupo);
        return code;
    };
    g.nasce = [&] {
        return std::vector<std::pair<std::string, Value>>{{"CODGRUPORA", Value(grupo)},
                                                          {"NUMCODREX", Value(sourceKey)},
                                                          {"CODGRUPOPV", Value(pvGroup)}};
    };
    g.controle = oBase ? oBase->oCtrl.get() : nullptr;
    g.registraCodigo = [&](const std::string& novo) {
        if (!oBase || !oBase->oCtrl) return;
        std::vector<CONFIGDBF::ValorNovo> values{{"ULTCODRA", Value(novo), false}};
        // The group setting is written only for a full 9-character group, and holds its
        // three-digit number, e.g. "00012008a" stores "008".
        if (grupo.size() == 9) values.push_back({"ULTGRUPORA", Value(grupo.substr(5, 3)), true});
        oBase->oCtrl->NovosValores(values);
    };
    // Points and comment never disagree: the points move first, or nothing is written.
    const std::string cod = c.cCodigo();
    // Runs only when the stored criterion or sign differs from the row's; the points are rekeyed
    // by the examiner padded to 5 plus the stored code, and if that fails the save is refused with
    // the message.
    g.antes = [&](table::WorkArea& a, const std::string& stored) -> std::string {
        const bool moved = semBrancos(cCampo(a, "CODCRIT")) != cod ||
                           static_cast<int>(nCampo(a, "PFOM")) != c.nPFOM;
        if (!moved || !oBase || !oBase->oPonVer) return {};
        const long rec = a.recNo();
        const std::string key = cStrN(static_cast<long>(nCampo(a, "NUMEX")), 5) + stored;
        if (!oBase->oPonVer->lAtzPVs(key, cod, c.nPFOM))
            return "Não é possível atualizar os Pontos de Verificação associados a "
                   "esse comentário "_w +
                   iniRA() + ".\rVerifique se eles estão abertos em outra janela."_w;
        // The points may have been read through this area's table: back on the record.
        a.goTo(rec);
        return {};
    };
    // The void flag is written in the same change as the shared fields.
    g.campos = [voided] {
        return std::vector<std::pair<std::string, Value>>{{"IGNRA", Value(voided)}};
    };
    // The stored group is handed back to the caller after the commit.
    g.gravado = [&group](table::WorkArea& a) {
        group = semBrancosDireita(cCampo(a, "CODGRUPORA"));
    };
    // Without `recompute`, no score is recalculated; when it runs, only the candidate and the item
    // are used.
    if (recompute)
        g.recalcula = [this](int, int candidate, const std::string& item) {
            if (oBase && oBase->oPonItem) oBase->oPonItem->AutoCalcPerc(candidate, item, false);
        };
    return lGravaComentario(*this, g, c, oBase ? oBase->oCrit.get() : nullptr, oSisPon, area,
                            lAreaPropria(area), record, code, field, lock, silent, written);
}

bool COMRADBF::lExclui(int area, long record) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    int author = 0;
    std::string code, text;
    {
        PosicaoSalva pos(*a);
        if (!a->goTo(record)) return false;
        // The author, code and text (cut at 100) are read at the record, and the area's position
        // is restored before the prompt.
        author = static_cast<int>(nCampo(*a, "NUMEX"));
        code = cCampo(*a, "CODRA");
        text = cCorta(cCampoDecripto(*a, "TEXTO"), 100);
        pos.restaura();
    }
    PONVERBASE* pv = oBase ? oBase->oPonVer.get() : nullptr;
    // The prompt warns that the comment's points go too when it has any.
    const bool hasPV = pv && pv->lComRaTemPV(author, code);
    const std::string prompt =
        hasPV ? "ATENÇÃO: o comentário\r\r\""_w + text +
                    "\"\r\rgerou um ou mais PVs.\r\rConfirma a exclusão desse comentário e de "
                    "seus PVs?\r\r(Feche eventuais janelas que estejam exibindo PVs ou OVs antes "
                    "de confirmar.)"_w
              : "Confirma a exclusão do comentário\r\r\""_w + text + "\"?";
    if (!LCONFIRMACAO(prompt, 4, true)) return false;
    // The comment's own slot first, so that its points are never deleted while the comment
    // itself cannot be.
    if (!lTrava(record)) {
        ALERTA("O comentário não pôde ser excluído. Verifique se ele está aberto para edição em "
               "outra janela."_w);
        return false;
    }
    // When the points cannot be deleted, the slot is released and the record stays.
    if (hasPV && !pv->lExcluiVarios(cStrN(author, 5) + code)) {
        nDestrava(record);
        return false;
    }
    // The slot is already held, so lExcluiRegistro does not lock it again.
    return lExcluiRegistro(*this, area, record, true);
}

void COMRADBF::Conta(int& total, int& visit, int& voided, int& strengths, int& strengthsVisit,
                     int& improvements, int& improvementsVisit) {
    ContagemComentarios n;
    AreaPropria a(*this, 1);
    if (a.ok())
        for (a->goTop(); !a->eof(); a->skip())
            n.soma(*a, true);
    total = n.total;
    visit = n.visit;
    voided = n.voided;
    strengths = n.strengths;
    strengthsVisit = n.strengthsVisit;
    improvements = n.improvements;
    improvementsVisit = n.improvementsVisit;
}

void COMRADBF::ContaPaiPV(const std::string& prefix, int& strengths, int& improvements) {
    strengths = improvements = 0;
    PONVERBASE* pv = oBase ? oBase->oPonVer.get() : nullptr;
    if (!pv) return;
    const std::string p = semBrancos(prefix);
    AreaPropria a(*this, 1);
    if (!a.ok()) return;
    for (a->goTop(); !a->eof(); a->skip()) {
        // An empty prefix matches every criterion; only comments with points count.
        if (cCampo(*a, "CODCRIT").compare(0, p.size(), p) != 0) continue;
        if (!pv->lComRaTemPV(static_cast<int>(nCampo(*a, "NUMEX")), cCampo(*a, "CODRA"))) continue;
        const int s = static_cast<int>(nCampo(*a, "PFOM"));
        // Sign 5 ("NA") is counted in neither total.
        if (s == 1 || s == 2) ++strengths;
        if (s == 3 || s == 4) ++improvements;
    }
}

void COMRADBF::SitConfItem(const std::string& item, int candidate, int& none, int& strengthsOnly,
                           int& withImprovement, int& naOnly) {
    SitConfReqs(acTopicosConformidade(oBase, item), candidate, none, strengthsOnly, withImprovement,
                naOnly);
}

void COMRADBF::SitConfReqs(const std::vector<std::string>& topics, int candidate, int& none,
                           int& strengthsOnly, int& withImprovement, int& naOnly) {
    none = strengthsOnly = withImprovement = naOnly = 0;
    // Order 5 keys start with the candidate padded to 4, the prefix passed on, and voided rows are
    // skipped.
    AreaPropria a(*this, 5);
    if (!a.ok()) return;
    SitConfTopicos(
        *a, topics, cStrN(candidate, 4),
        [candidate](const table::WorkArea& w) {
            return static_cast<int>(nCampo(w, "NUMCAND")) == candidate;
        },
        true, none, strengthsOnly, withImprovement, naOnly);
}

namespace {

// The stored fields of the source's current record, by the target's positions, written as one
// change (the index entries move once): over the target's current record or as a new one.
bool copiaCampos(int sourceArea, int targetArea, bool append) {
    table::WorkArea* s = table::area(sourceArea);
    table::WorkArea* t = table::area(targetArea);
    if (!s || !t) return false;
    AreaSelecionada selected;
    table::selectArea(targetArea);
    bool ok = true;
    std::vector<std::pair<int, Value>> values;
    // A name missing from the target is skipped and makes the result false, while the fields found
    // are still written.
    for (const char* name : kCampos) {
        const int pos = t->fieldPos(name);
        if (pos > 0)
            values.emplace_back(pos, s->fieldGet(name));
        else
            ok = false;
    }
    // Fields are written by the target's positions after the target area is selected: appended as
    // a new record or over the current one.
    return (append ? t->appendWith(values) : t->fieldPuts(values)) && ok;
}

} // namespace

// Overwrites the target's current record with the source's current record.
bool COPIACOMRA(int sourceArea, int targetArea) {
    return copiaCampos(sourceArea, targetArea, false);
}

// Appends the source's current record to the target as a new record.
bool ACRESCENTACOMRA(int sourceArea, int targetArea) {
    return copiaCampos(sourceArea, targetArea, true);
}

} // namespace vorlap
