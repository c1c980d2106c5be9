/*
 * Maintains the verification points of an evaluation. Cria builds the table with its columns, six
 * indexes and display blocks, and it registers the expression function that gives the grouping
 * key. Relaciona ties an open points area to the team-report comments table by NUMCODRA, which the
 * comment-text column reads; FimRelacao and Fim undo this. The other methods seek through the
 * indexes to generate codes, rewrite rows after a comment, location or contact change, delete rows
 * and count rows by criterion, item or plan. Writes lock the records first, and most of them
 * announce the change through NotificaAtz.
 */
#include "data/visita/ponver.h"

#include "data/base/blocos.h"
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "platform/expr/expr.h"
#include "support/lists.h"
#include "support/numtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabela.h"

#include <algorithm>
#include <map>
#include <utility>

namespace vorlap {

using namespace dados;

namespace {

// The grouping key is the group code, then the upper-cased text cut or padded to 100 characters,
// the text length in 5 places and its 32-bit hash in 10, then location, role and contact. The
// length and the hash keep apart texts whose first 100 upper-case characters agree.
std::string grupoPV(const table::WorkArea& a) {
    const std::string texto = cCampoDecripto(a, "TEXTO");
    return cCampo(a, "CODGRUPOPV") + cPad(CMAIUSCULAS(texto), 100) +
           cStrN(static_cast<long>(texto.size()), 5) +
           cStrN(static_cast<long>(NHASH32BITS(texto)), 10) + cCampoDecripto(a, "LOCAL") +
           cCampoDecripto(a, "CARGO") + cCampoDecripto(a, "CONTATO");
}

void registraGrupoPV() {
    // The static initializer runs once per process, so the function that PONVER2 calls is
    // registered only once, however many tables are created.
    static const bool done = [] {
        expr::registerFunction("cNtxGrupoPV", [](const Array&, expr::Context*) -> Result<Value> {
            return Value(CNTXGRUPOPV());
        });
        return true;
    }();
    (void)done;
}

// Locks the slots of every record that `match` collects (all or nothing), asking again while
// some are held; false when the examiner stopped.
bool travaTodos(SHAREDDBF& t, const std::function<std::vector<long>()>& match,
                const std::string& message, std::vector<long>& records) {
    for (;;) {
        // The rows are collected again on each round, since they may change while the examiner
        // waits; an empty set counts as success without taking any lock.
        records = match();
        if (records.empty() || t.lTrava(records)) return true;
        if (!LCONFIRMACAO(message + "\r\rDeseja continuar?")) return false;
    }
}

// Rewrites the rows that the order's key gives for `key` whose stored columns equal `stored`.
long troca(PONVERDBF& t, int order, const std::string& key,
           const std::vector<std::pair<const char*, std::string>>& stored,
           const std::vector<std::pair<const char*, std::string>>& novo,
           const std::string& message) {
    // Returns -1 when the order can't be opened or the examiner stops waiting for locks; otherwise
    // it returns the number of rows rewritten.
    AreaPropria a(t, order);
    if (!a.ok()) return -1;
    // Collects the rows before any is written, because rewriting the key fields moves them within
    // this order. Collection stops at the first row whose stored bytes differ.
    auto match = [&] {
        std::vector<long> out;
        lBusca(*a, key, true);
        for (; !a->eof(); a->skip()) {
            bool same = true;
            for (const auto& [field, bytes] : stored)
                same = same && cCampo(*a, field) == bytes;
            if (!same) break;
            out.push_back(a->recNo());
        }
        return out;
    };
    std::vector<long> records;
    if (!travaTodos(t, match, message, records)) return -1;
    long n = 0;
    for (const long r : records) {
        if (lGravaRegistro(
                t, *a, r,
                [&](table::WorkArea& w) {
                    bool ok = true;
                    for (const auto& [field, text] : novo)
                        ok = GravaCripto(w, field, text) && ok;
                    return ok;
                },
                true))
            ++n;
    }
    // Every collected record is unlocked, whether or not its write succeeded.
    t.nDestrava(records);
    return n;
}

} // namespace

std::string dados::cChaveGrupoPV(const table::WorkArea& a) {
    return grupoPV(a);
}

std::string CNTXGRUPOPV() {
    const table::WorkArea* a = linhaAtual();
    // With no current row, or at end of file, the result is 193 blanks, so the index entry keeps
    // the width of a real key.
    if (!a || a->eof()) return std::string(193, ' ');
    return grupoPV(*a);
}

namespace {

// The source's fields that the target has, by the target's positions (found once per pair of
// table structures).
std::vector<std::pair<int, Value>> camposPV(const table::WorkArea& s, const table::WorkArea& d) {
    // Cached for each pair of table layouts, holding the position in the target of each source
    // field.
    static std::map<std::pair<const void*, const void*>, std::vector<int>> known;
    auto [it, added] = known.try_emplace({s.layout(), d.layout()});
    if (added)
        for (const auto& f : s.structure())
            it->second.push_back(d.fieldPos(f.name));
    std::vector<std::pair<int, Value>> values;
    values.reserve(it->second.size());
    // Positions of 0 are skipped, and source fields are numbered from 1. E.g. source NUMCAND,
    // NUMEX, TEXTO against a target without NUMEX gives the values of fields 1 and 3 at their
    // target positions.
    for (std::size_t i = 0; i < it->second.size(); ++i)
        if (const int pos = it->second[i]; pos > 0)
            values.emplace_back(pos, s.fieldGet(static_cast<int>(i) + 1));
    return values;
}

} // namespace

bool COPIAPV(int sourceArea, int targetArea) {
    table::WorkArea* s = table::area(sourceArea);
    table::WorkArea* d = table::area(targetArea);
    // Both areas must be on a row, since the target row is overwritten.
    if (!s || !d || s->eof() || d->eof()) return false;
    // One change of the record: its index entries move once.
    return d->fieldPuts(camposPV(*s, *d));
}

bool ACRESCENTAPV(int sourceArea, int targetArea) {
    table::WorkArea* s = table::area(sourceArea);
    table::WorkArea* d = table::area(targetArea);
    if (!s || !d || s->eof()) return false;
    // Only the source must be on a row; the target gets a new record holding the shared fields.
    return d->appendWith(camposPV(*s, *d));
}

PONVERDBF& PONVERDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user) {
    oBase = registry;
    registerDataFunctions();
    registraFuncoesProtecao();
    registraGrupoPV();
    // Width of the criterion codes, taken from the criteria table, or 3 when that table is
    // missing.
    const int n = registry && registry->oCrit ? registry->oCrit->nTamCodCrit(-1) : 3;
    BlocosComentario blocks = registraBlocosComentario(registry, OSISPON.get());
    nBlocoIni = blocks.nBlocoIni;
    // The text block of the comment set is not used by this table and is released at once.
    ELIMBLOCO(blocks.nBlocoTexto);
    nBlocoRAini = NREGBLOCO([registry](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof()) return std::string();
        const std::string key = cCampo(*a, "NUMCODRA");
        if (semBrancos(key).empty()) return std::string();
        // The first five characters of NUMCODRA hold the comment author's number: "00012007" gives
        // examiner 12, whose initials come from the examiners table when there is one.
        const int ex = static_cast<int>(VAL(key.substr(0, 5)));
        const std::string own =
            registry && registry->oExam ? registry->oExam->cIniciais(ex) : std::string();
        return CINIEXPROTEGIDA(ex, own);
    });
    nBlocoComRA = NREGBLOCO([this](const Array& args) -> Value {
        // The origin comment's text through the relation; only the related area has one.
        const table::WorkArea* a = linhaAtual();
        // When called with .T., the block gives the index key of the text through CNTXMEMO, as the
        // sort key of the TEXTORA column.
        const bool sortKey = !args.empty() && args[0].isLogical() && args[0].logical();
        std::string text;
        table::WorkArea* c = nComRaRel ? table::area(nComRaRel) : nullptr;
        // Text is read only when the row belongs to the area Relaciona tied, the related comment
        // row exists and NUMCODRA is not blank; in every other case it is empty.
        if (a && !a->eof() && c && a == table::area(nPonVerRel) && !c->eof() &&
            !semBrancos(cCampo(*a, "NUMCODRA")).empty())
            text = cTextoComentario(oBase, OSISPON.get(), *c);
        return sortKey ? Value(CNTXMEMO(text)) : Value(text);
    });
    const std::string iniPV = cIniEx() + ".PV";
    // "RA" serves as the header initials when no system parameters are loaded.
    const std::string iniRA = OPARMSIS ? OPARMSIS->cIniRA : std::string("RA");
    auto texto = [](const char* field) {
        return dados::blocoMostra(
            [field](const table::WorkArea& a) -> Value { return cCampo(a, field); });
    };
    auto cripto = [](const char* field) {
        return dados::blocoMostra([field](const table::WorkArea& a) -> Value {
            return cSemQuebras(semBrancosDireita(cCampoDecripto(a, field)));
        });
    };
    auto celula = dados::blocoMostra([this](const table::WorkArea& a) -> Value {
        // Picks image 2 of the general sheet for standard points and image 1 for the rest.
        return valorCelula(oBmpGeral, a.fieldGet("PADRAO").logical() ? 2 : 1);
    });
    auto zeros5 = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMEX")), 5);
    });
    auto plano = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        return CPLANOPARAC(static_cast<int>(nCampo(a, "PLANO")));
    });
    auto sit = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        return CSITPARAC(static_cast<int>(nCampo(a, "SIT")));
    });
    auto data =
        dados::blocoMostra([](const table::WorkArea& a) -> Value { return a.fieldGet("DTCONT"); });
    const Block ini = [b = nBlocoIni](const Array&) { return UEVALBLOCO(b); };
    const Block iniRa = [b = nBlocoRAini](const Array&) { return UEVALBLOCO(b); };
    auto codra = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        const std::string k = cCampo(a, "NUMCODRA");
        // The last three characters of NUMCODRA are the comment code: "00012007" shows "007".
        return k.size() >= 3 ? k.substr(k.size() - 3) : k;
    });
    std::vector<CAMPODBF> fields{
        campoComentario("NUMCAND", blocks, n),
        {"NUMEX", "N", 5, 0, zeros5, iniPV, 2.8, POS_CENTRO, POS_CENTRO, true, "str(NUMEX,5)",
         zeros5},
        {"CODPV", "C", 3, 0, texto("CODPV"), "NºPV"_w, 2, POS_CENTRO, POS_CENTRO, true, "CODPV",
         texto("CODPV")},
        {"CODGRUPOPV", "C", 8, 0, texto("CODGRUPOPV"), "Grupo de PVs", 5, POS_CENTRO, POS_CENTRO,
         true, "CODGRUPOPV", texto("CODGRUPOPV")},
        {"PADRAO", "L", 1, 0, celula, "Padrão"_w, 2, POS_CENTRO, POS_CENTRO, true,
         "iif(PADRAO,'1','0')", [](const Array&) -> Value { return std::string(); }},
        {"NUMCODRA", "C", 8, 0},
        campoComentario("CODCRIT", blocks, n),
        {"PLANO", "N", 1, 0, plano, "Plano", 6, POS_ESQUERDA, POS_CENTRO, true, "str(PLANO,1)",
         plano},
        campoComentario("PFOM", blocks, n),
        {"TEXTO", "M", 10, 0, cripto("TEXTO"), "Ponto de Verificação"_w, 19, POS_ESQUERDA, POS_TOPO,
         false, "cNtxMemo(cDecripto(TEXTO))", cripto("TEXTO")},
        {"LOCAL", "C", kTamLocalPV, 0, cripto("LOCAL"), "Local", 12, POS_ESQUERDA, POS_CENTRO, true,
         "cDecripto(LOCAL)", cripto("LOCAL")},
        {"CARGO", "C", kTamCargoPV, 0, cripto("CARGO"), "Cargo", 10, POS_ESQUERDA, POS_CENTRO, true,
         "cDecripto(CARGO)", cripto("CARGO")},
        {"CONTATO", "C", kTamContatoPV, 0, cripto("CONTATO"), "Contato", 12, POS_ESQUERDA,
         POS_CENTRO, true, "upper(cDecripto(CONTATO))", cripto("CONTATO")},
        {"DTCONT", "D", 8, 0, data, "Dt. Cont.", 4, POS_CENTRO, POS_CENTRO, true, "dtos(DTCONT)",
         data},
        {"GRUPO", "C", 1, 0, texto("GRUPO"), "SG", 1.5, POS_CENTRO, POS_CENTRO, true, "GRUPO",
         texto("GRUPO")},
        {"OBS", "M", 10, 0, cripto("OBS"), "Observação da Visita"_w, 13, POS_ESQUERDA, POS_TOPO,
         false, "cNtxMemo(cDecripto(OBS))", cripto("OBS")},
        {"SIT", "N", 1, 0, sit, "Sit.", 2, POS_CENTRO, POS_CENTRO, true, "str(SIT,1)", sit},
        campoComentario("DHATZ", blocks, n),
        campoComentario("CRITE", blocks, n),
        campoComentario("CRITD", blocks, n),
        {"INIEX", "V", 0, 0, ini, iniPV, 2.5, POS_CENTRO, POS_CENTRO, true, CCHAMABLOCO(nBlocoIni),
         ini},
        {"INIEXRA", "V", 0, 0, iniRa, cIniEx() + "." + iniRA, 2.5, POS_CENTRO, POS_CENTRO, true,
         CCHAMABLOCO(nBlocoRAini), iniRa},
        {"CODRA", "V", 0, 0, codra, "Cód."_w + iniRA, 2, POS_CENTRO, POS_CENTRO, true,
         "right(NUMCODRA,3)", codra},
        campoComentario("PF/OM", blocks, n),
        {"TEXTORA", "V", 0, 0, [b = nBlocoComRA](const Array&) { return UEVALBLOCO(b); },
         "Comentário do "_w + iniRA, 19, POS_ESQUERDA, POS_TOPO, false,
         "uEvalBloco(" + std::to_string(nBlocoComRA) + ", .T.)",
         [b = nBlocoComRA](const Array&) { return UEVALBLOCO(b, Value(true)); }},
    };
    // The methods below open these indexes by position: 1 for examiner plus code, 2 for the group
    // key, 3 for NUMCODRA, 4 for the location, 5 for role plus contact.
    SHAREDDBF::Cria(
        "PONVER", folder, std::move(fields),
        {{"PONVER1", "str(NUMEX, 5) + CODPV"},
         {"PONVER2", "cNtxGrupoPV()"},
         {"PONVER3", "NUMCODRA"},
         {"PONVER4", "cDecripto(LOCAL)"},
         {"PONVER5", "cDecripto(CARGO) + cDecripto(CONTATO)"},
         {"PONVER6", "str(NUMCAND, 4) + str(NUMEX, 5) + CODPV"}},
        {{"Ordem de PVs por "_w + cNomeEx(), {"INIEX", "CODPV"}},
         {"Ordem de Comentários "_w + iniRA + " por " + cNomeEx(), {"INIEXRA", "CODRA"}},
         {"Ordem do Formulário 6"_w, {"CRITE", "PF/OM", "CRITD", "INIEXRA", "CODRA", "TEXTORA"}},
         {"Ordem de Contatos por Local", {"LOCAL", "CARGO", "CONTATO", "CRITE", "CRITD", "PFOM"}}},
        user);
    oBmpGeral = carregaFolha("BrowserGeral.bmp", 17, 17);
    return *this;
}

int PONVERDBF::Relaciona(int pvArea) {
    // Only one relation exists at a time: a later call returns the comment area already tied,
    // whatever pvArea it receives.
    if (nPonVerRel) return nComRaRel;
    table::WorkArea* pv = table::area(pvArea);
    if (!pv || !oBase || !oBase->oComRa) return 0;
    AreaSelecionada caller;
    const int c = oBase->oComRa->nAbre();
    if (c <= 0) return 0;
    table::area(c)->setOrder(1);
    if (!pv->setRelation(c, "NUMCODRA")) {
        // A failed relation closes the comments area it opened and returns 0.
        oBase->oComRa->lFecha(c);
        return 0;
    }
    nPonVerRel = pvArea;
    nComRaRel = c;
    return c;
}

void PONVERDBF::FimRelacao() {
    if (!nPonVerRel) return;
    // Clears the relation, closes the comments area, then zeroes both numbers so that Relaciona
    // can tie again.
    if (table::WorkArea* pv = table::area(nPonVerRel)) pv->clearRelations();
    if (oBase && oBase->oComRa) oBase->oComRa->lFecha(nComRaRel);
    nPonVerRel = nComRaRel = 0;
}

void PONVERDBF::Fim() {
    // The relation ends before the blocks are released; each block number is zeroed, so a second
    // Fim does not release a block again.
    FimRelacao();
    for (int* b : {&nBlocoIni, &nBlocoRAini, &nBlocoComRA}) {
        if (*b) ELIMBLOCO(*b);
        *b = 0;
    }
    liberaFolha(oBmpGeral);
    SHAREDDBF::Fim();
}

std::string PONVERDBF::cProxCodPV(int author) {
    return cProxCodigo(*this, oBase, 1, author, "CODPV", "ULTCODPV");
}

std::string PONVERDBF::cProxCodGrupo(int author) {
    // A group code is the author's number in five digits followed by a three-digit sequence:
    // author 12 with "00012041" as the highest gives "00012042".
    const std::string prefix = CZEROSESQ(author, 5);
    std::string highest = "000";
    {
        AreaPropria a(*this, 2);
        if (!a.ok()) return {};
        // A soft seek on the author's last possible code; an exact hit means 999 is already in
        // use.
        a->seek(std::string_view(prefix + "999"), true);
        if (!a->eof() && cCampo(*a, "CODGRUPOPV") == prefix + "999") {
            highest = "999";
        } else {
            // Otherwise the row before the landing point, or the last row at end of file, holds
            // the highest code if it carries this author's prefix.
            if (a->eof())
                a->goBottom();
            else
                a->skip(-1);
            if (!a->bof() && !a->eof()) {
                const std::string g = cCampo(*a, "CODGRUPOPV");
                if (g.size() == 8 && g.compare(0, 5, prefix) == 0) highest = g.substr(5);
            }
        }
    }
    if (oBase && oBase->oCtrl) {
        const Value v = oBase->oCtrl->uValor("ULTGRUPOPV", Value(std::string("000")));
        const std::string last = v.isTextOrMemo() ? semBrancos(v.text()) : std::string();
        // The stored ULTGRUPOPV is used when it compares higher as text, which matches numeric
        // order for three-digit values.
        if (last > highest) highest = last;
    }
    int n = 0;
    for (const char ch : highest) {
        // A suffix with a non-digit gives an empty code, as does reaching 999.
        if (ch < '0' || ch > '9') return {};
        n = n * 10 + (ch - '0');
    }
    if (n >= 999) return {};
    return prefix + CZEROSESQ(n + 1, 3);
}

bool PONVERDBF::lComRaTemPV(int author, const std::string& code) {
    AreaPropria a(*this, 3);
    // The key is the author in 5 places plus the comment code, the same layout as NUMCODRA.
    return a.ok() && lBusca(*a, cStrN(author, 5) + code);
}

bool PONVERDBF::lAtzPVs(const std::string& commentKey, const std::string& topic, int sign) {
    AreaPropria a(*this, 3);
    if (!a.ok()) return false;
    std::vector<long> records;
    lBusca(*a, commentKey, true);
    // Rows are matched against the key padded to 8; when there are no points there is nothing to
    // do, and the result is success.
    for (; !a->eof() && cCampo(*a, "NUMCODRA") == cPad(commentKey, 8); a->skip())
        records.push_back(a->recNo());
    if (records.empty()) return true;
    // All or nothing: if any row is held elsewhere, none is written and false is returned without
    // asking again.
    if (!lTrava(records)) return false;
    // Plan 1 is used when there is no criteria table.
    const int plan = oBase && oBase->oCrit ? oBase->oCrit->nPlanoCrit(topic) : 1;
    bool ok = true;
    for (const long r : records) {
        ok = lGravaRegistro(
                 *this, *a, r,
                 [&](table::WorkArea& w) {
                     return w.fieldPut("CODCRIT", topic) && w.fieldPut("PLANO", plan) &&
                            w.fieldPut("PFOM", sign);
                 },
                 true) &&
             ok;
    }
    nDestrava(records);
    // The change is announced even when some writes failed.
    NotificaAtz(a.numero(), 0, 5);
    return ok;
}

// Realigns every point with the team-report comment it came from (topic, plan and sign), for
// the integrity pass. Points whose comment is gone stay as they are; a table that cannot be had
// alone skips the step.
bool PONVERDBF::ChkAtzPVs() {
    if (!oBase || !oBase->oComRa) return true;
    AreaPropria a(*this, 3, true);
    if (!a.ok()) return true;
    AreaPropria c(*oBase->oComRa, 1);
    if (!c.ok()) return true;
    bool ok = true;
    for (a->goTop(); !a->eof(); a->skip()) {
        const std::string key = cCampo(*a, "NUMCODRA");
        if (semBrancos(key).empty() || !lBusca(*c, key)) continue;
        const std::string topic = cCampo(*c, "CODCRIT");
        const int sign = static_cast<int>(nCampo(*c, "PFOM"));
        // Here the plan is looked up with the trimmed topic.
        const int plan = oBase->oCrit ? oBase->oCrit->nPlanoCrit(semBrancos(topic)) : 1;
        // Rows already in step are skipped, so only changed rows are written.
        if (cCampo(*a, "CODCRIT") == topic && static_cast<int>(nCampo(*a, "PLANO")) == plan &&
            static_cast<int>(nCampo(*a, "PFOM")) == sign)
            continue;
        ok = lGravaRegistro(
                 *this, *a, a->recNo(),
                 [&](table::WorkArea& w) {
                     return w.fieldPut("CODCRIT", topic) && w.fieldPut("PLANO", plan) &&
                            w.fieldPut("PFOM", sign);
                 },
                 true) &&
             ok;
    }
    return ok;
}

bool PONVERDBF::lExcluiVarios(const std::string& prefix, int author) {
    // An empty prefix selects all points of the author through order 1; otherwise the points whose
    // NUMCODRA starts with prefix are selected through order 3.
    AreaPropria a(*this, prefix.empty() ? 1 : 3);
    if (!a.ok()) return false;
    const std::string key = prefix.empty() ? cStrN(author, 5) : prefix;
    auto belongs = [&] {
        return prefix.empty() ? static_cast<int>(nCampo(*a, "NUMEX")) == author
                              : cCampo(*a, "NUMCODRA").compare(0, prefix.size(), prefix) == 0;
    };
    bool any = false;
    bool answer = true;
    for (;;) {
        // Each round seeks the key again and takes its first row, ending when that row no longer
        // belongs or the seek reaches end of file.
        lBusca(*a, key, true);
        if (a->eof() || !belongs()) break;
        const long r = a->recNo();
        if (!lTrava(r)) {
            // A held row asks the examiner: yes retries the same row, no ends with false.
            if (LCONFIRMACAO(
                    "A exclusão de Pontos de Verificação ainda não foi concluída. Feche as janelas que exibem Pontos de Verificação ou Observações da Visita para poder prosseguir."_w +
                        "\r\rDeseja continuar?",
                    4, true))
                continue;
            answer = false;
            break;
        }
        const bool done = lGravaRegistro(
            *this, *a, r, [](table::WorkArea& w) { return w.deleteRecord(); }, true);
        nDestrava(r);
        if (!done) {
            answer = false;
            break;
        }
        any = true;
    }
    // One notification covers all the deletions made.
    if (any) NotificaAtz(a.numero(), 0, 4);
    return answer;
}

bool PONVERDBF::lExclui(int area, long record) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    const long before = a->recNo();
    if (!a->goTo(record)) return false;
    // Points flagged PADRAO with author -1 are standard and are refused before any question is
    // asked.
    const bool standard =
        a->fieldGet("PADRAO").logical() && static_cast<int>(nCampo(*a, "NUMEX")) == -1;
    const std::string text = cCampoDecripto(*a, "TEXTO");
    const std::string who =
        semBrancos(cCampoDecripto(*a, "CARGO")) + "/" + semBrancos(cCampoDecripto(*a, "CONTATO"));
    // Text and contact are read first, so the question can still show them after the position is
    // restored.
    if (before > 0) a->goTo(before);
    if (standard) {
        INFORMACAO("Esse é um PV padrão criado pelo sistema e, portanto, não pode ser excluído."_w);
        return false;
    }
    if (!LCONFIRMACAO("Confirma a exclusão do Ponto de Verificação\r\r\""_w + text + "\"\r\rcom " +
                          who + "\r\re sua respectiva observação?"_w,
                      4, true))
        return false;
    bool done = false;
    if (lTrava(record)) {
        done = lGravaRegistro(
            *this, *a, record, [](table::WorkArea& w) { return w.deleteRecord(); }, true);
        nDestrava(record);
        // The write works on the deleted record, so the caller's row is restored again.
        if (before > 0) a->goTo(before);
    }
    if (!done) {
        ALERTA(
            "O Ponto de Verificação não pôde ser excluído. Verifique se ele está aberto para edição em outra janela."_w);
        return false;
    }
    NotificaAtz(area, record, 4);
    return true;
}

bool PONVERDBF::lSinaliza(int area, long record, int situation) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    // The row's observation dialog is open: it comes to the front instead.
    if (lFocoEdicao(record, Value())) return false;
    const long before = a->recNo();
    const bool ok = lGravaRegistro(*this, *a, record, [&](table::WorkArea& w) {
        const int now = static_cast<int>(nCampo(w, "SIT"));
        // Toggles the flag: asking for the situation the row already has clears it to 0. E.g. SIT
        // 2 with situation 2 gives 0, and SIT 0 with situation 3 gives 3. DHATZ takes the current
        // date and time.
        return w.fieldPut("SIT", now == situation ? 0 : situation) &&
               w.fieldPut("DHATZ", Value(CDHATUAL()));
    });
    if (before > 0) a->goTo(before);
    if (ok) NotificaAtz(area, record, 2);
    return ok;
}

bool PONVERDBF::lLocalUsado(const std::string& location) {
    AreaPropria a(*this, 4);
    // Pads the name to the point table's width and seeks order 4 for an exact match.
    return a.ok() && lBusca(*a, cPad(location, kTamLocalPV));
}

bool PONVERDBF::lContatoUsado(const std::string& role, const std::string& contact) {
    AreaPropria a(*this, 5);
    // The contact is compared with its case, since PONVER5 does not upper-case it.
    return a.ok() && lBusca(*a, cPad(role, kTamCargoPV) + cPad(contact, kTamContatoPV));
}

long PONVERDBF::nTrocaLocal(const std::string& oldLocation, const std::string& newLocation) {
    const std::string old = cPad(oldLocation, kTamLocalPV);
    // Rows are matched by the enciphered padded old name in their stored bytes; the new name is
    // written through GravaCripto.
    return troca(
        *this, 4, old, {{"LOCAL", CCRIPTO(old)}}, {{"LOCAL", newLocation}},
        "A substituição de Local de visita ainda não foi concluída.\r\r"_w +
            "Feche as janelas que exibem Pontos de Verificação ou Observações da Visita para poder prosseguir."_w);
}

long PONVERDBF::nTrocaContato(const std::string& oldRole, const std::string& oldContact,
                              const std::string& newRole, const std::string& newContact) {
    const std::string role = cPad(oldRole, kTamCargoPV);
    const std::string contact = cPad(oldContact, kTamContatoPV);
    // Both stored fields must equal the enciphered padded old values for a row to be rewritten.
    return troca(
        *this, 5, role + contact, {{"CARGO", CCRIPTO(role)}, {"CONTATO", CCRIPTO(contact)}},
        {{"CARGO", newRole}, {"CONTATO", newContact}},
        "A substituição de Cargo/Contato para entrevista ainda não foi concluída.\r\r"_w +
            "Feche as janelas que exibem Pontos de Verificação ou Observações da Visita para poder prosseguir."_w);
}

bool PONVERDBF::lPVsPorCrit(std::vector<std::array<long, 4>>& counts, int candidate, int plan,
                            const std::string& selection) {
    counts.clear();
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    if (!crit) return true;
    // One count row per criterion code of the plan, in that list's order: entries 0 to 2 count
    // situations 1 to 3, and entry 3 counts all points.
    const std::vector<std::string> criteria = crit->acCodCrit(plan, 1);
    counts.assign(criteria.size(), {0, 0, 0, 0});
    const std::size_t width = static_cast<std::size_t>(std::max(1, crit->nTamCodCrit(1)));
    const std::vector<int> examiners =
        oBase->oExam ? oBase->oExam->anNumExCand(candidate) : std::vector<int>{};
    AreaPropria a(*this, 1);
    if (!a.ok()) return true;
    bool all = true;
    for (const int ex : examiners) {
        const std::string key = cStrN(ex, 5);
        lBusca(*a, key, true);
        for (; !a->eof() && static_cast<int>(nCampo(*a, "NUMEX")) == ex; a->skip()) {
            if (static_cast<int>(nCampo(*a, "PLANO")) != plan) continue;
            // The stored code is cut to the criterion width; a code outside the list or outside
            // the selection is not counted.
            const std::string criterion = semBrancosDireita(cCampo(*a, "CODCRIT").substr(0, width));
            if (!crit->lCodCritSel(criterion, selection)) continue;
            const auto at = std::find(criteria.begin(), criteria.end(), criterion);
            if (at == criteria.end()) continue;
            auto& row = counts[static_cast<std::size_t>(at - criteria.begin())];
            const int sit = static_cast<int>(nCampo(*a, "SIT"));
            ++row[3];
            // A counted row with any other situation makes the result false: rows of criterion
            // "1.1" with SIT 1, 1 and 0 give {2, 0, 0, 3} and false.
            if (sit >= 1 && sit <= 3)
                ++row[static_cast<std::size_t>(sit - 1)];
            else
                all = false;
        }
    }
    return all;
}

bool PONVERDBF::lPVsPorItem(int candidate, int planMask, const std::string& prefix, long& better,
                            long& equal, long& worse, long& none, long& standard) {
    better = equal = worse = none = standard = 0;
    std::vector<int> examiners =
        oBase && oBase->oExam ? oBase->oExam->anNumExCand(candidate) : std::vector<int>{};
    // -1 is the author of the standard points, so those points are always included.
    examiners.push_back(-1);
    AreaPropria a(*this, 0);
    if (!a.ok()) return false;
    for (a->goTop(); !a->eof(); a->skip()) {
        // An empty prefix matches every criterion.
        if (cCampo(*a, "CODCRIT").compare(0, prefix.size(), prefix) != 0) continue;
        const int plan = static_cast<int>(nCampo(*a, "PLANO"));
        // Every bit of planMask must be set in PLANO: mask 1 takes plans 1 and 3 but not 2, and
        // mask 0 takes all.
        if ((plan & planMask) != planMask) continue;
        const int author = static_cast<int>(nCampo(*a, "NUMEX"));
        if (std::find(examiners.begin(), examiners.end(), author) == examiners.end()) continue;
        switch (static_cast<int>(nCampo(*a, "SIT"))) {
        case 1:
            ++better;
            break;
        case 2:
            ++equal;
            break;
        case 3:
            ++worse;
            break;
        default:
            ++none;
            break;
        }
        if (a->fieldGet("PADRAO").logical()) ++standard;
    }
    return true;
}

void PONVERDBF::Conta(int plan, long& total, long& withoutSituation) {
    total = withoutSituation = 0;
    AreaPropria a(*this, 0);
    if (!a.ok()) return;
    for (a->goTop(); !a->eof(); a->skip()) {
        // A plan of 0 counts every row.
        if (plan != 0 && static_cast<int>(nCampo(*a, "PLANO")) != plan) continue;
        ++total;
        if (static_cast<int>(nCampo(*a, "SIT")) == 0) ++withoutSituation;
    }
}

} // namespace vorlap
