/*
 * Validates, saves, compares, deletes and counts comment records, and builds the display columns,
 * orders, next codes and filter expressions that the comment tables share. A save in
 * lGravaComentario runs nValidaComentario on a copy of the comment. It then either appends a
 * record born with a new code under the append lock, or updates an existing record under its
 * locks, with fields built by camposComentario. The GravacaoComentario callbacks let each table
 * add its own fields, hooks and score recalculation. New codes come from cProxCodigo, which goes
 * through cMaiorNumero and then nProximoNumero. Columns from campoComentario call the blocks that
 * registraBlocosComentario registers, and eliminaBlocosComentario must release them.
 */
#include "data/comentarios/comentario.h"

#include "data/base/blocos.h"
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "platform/table/durable.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabela.h"

#include <cstdlib>

namespace vorlap {

// Only trailing blanks are trimmed, so blanks inside the item stay; camposComentario stores this
// same value in CODCRIT, and lRegIgualComentario compares against it.
std::string COMENTARIO::cCodigo() const {
    return dados::semBrancosDireita(cItem + cTopico);
}

namespace dados {

namespace {

// Used where a column has nothing to show or search, as for INDREQ and the search text of
// DESTAQUE.
Block vazio() {
    return [](const Array&) -> Value { return std::string(); };
}

// Heading of the TPV column; a fixed name is used while no system parameters are loaded.
std::string nomeNPV() {
    return OPARMSIS ? OPARMSIS->cNomeNPV : std::string("Nota para PV");
}

} // namespace

// A record of 0 appends a new comment, which requires g.proxCodigo; a positive record updates it.
// Returns true only once the write is flushed to disk. field receives the first invalid field.
// code receives the new code or the stored one. lock also takes the table's slot lock through
// lTrava.
bool lGravaComentario(SHAREDDBF& t, const GravacaoComentario& g, const COMENTARIO& row,
                      CRITDBF* criteria, SISPON* scoring, int area, bool ownArea, long& record,
                      std::string& code, int& field, bool lock, bool silent, bool& written) {
    // Outputs are reset first, so every early return reports nothing written and no invalid field.
    field = CAMPO_NENHUM;
    written = false;
    // Validation may clear the factors (cAtrib), so it works on a copy and leaves the caller's row
    // untouched.
    COMENTARIO c = row;
    field = nValidaComentario(c, g.regra, silent, criteria, scoring);
    if (field != CAMPO_NENHUM) return false;
    auto avisa = [silent](const std::string& message) {
        if (!silent) ALERTA(message);
        return false;
    };
    // Without ownArea no area is used, and the save fails with the write-failure message.
    table::WorkArea* a = ownArea ? table::area(area) : nullptr;
    if (!a) return avisa(cMsgFalhaGravacao());
    // Depurated comments come only by import: a save has a record to update.
    if (!g.proxCodigo && record <= 0) return avisa(cMsgFalhaGravacao());

    AreaSelecionada selected;
    table::selectArea(area);
    // Each exit path below calls pos.restaura(), so the area's current record returns to where it
    // was.
    PosicaoSalva pos(*a);
    // The save is one user action: every file it writes (the table, its memo file, the
    // control settings, the recomputed score) is written through at once and flushed to the
    // disk together at its end, before it counts as saved. Inside a larger action (a copy)
    // that one flushes.
    table::DurableAction acao;
    // The table's own extra fields are written with the comment's fields, both on append and on
    // update.
    const std::vector<std::pair<std::string, Value>> own =
        g.campos ? g.campos() : std::vector<std::pair<std::string, Value>>();
    // 1 marks an append and 2 an update, as passed to NotificaAtz; a deletion notifies with 4.
    int kind = 2;
    long rec = record;
    if (rec == 0) {
        kind = 1;
        // The append lock keeps the code given here and the record appended together against
        // every other window and program copy until the code is stored.
        if (!a->lockAppend()) return avisa(cMsgFalhaGravacao());
        CONFIGDBF::Rajada rajada(g.controle);
        const std::string novo = g.proxCodigo();
        // An empty code means no code can be given. For example, cProxCodigo yields empty after
        // "999" or without its table.
        if (novo.empty()) {
            rajada.fim();
            a->unlockAppend();
            return avisa("Não é possível gravar mais comentários para o "_w + cNomeEx() + " " +
                         CZEROSESQ(t.nUsuario, 5) + ".");
        }
        // Born with its code, the table's own fields and the comment's: written once, its
        // index entries made once.
        std::vector<std::pair<int, Value>> fields{{a->fieldPos("NUMCAND"), Value(NCANDSIS)},
                                                  {a->fieldPos("NUMEX"), Value(t.nUsuario)},
                                                  {a->fieldPos(g.campoCodigo), Value(novo)}};
        if (g.nasce)
            for (auto& [name, value] : g.nasce())
                fields.emplace_back(a->fieldPos(name), std::move(value));
        for (auto& field : camposComentario(*a, c, own))
            fields.push_back(std::move(field));
        // Under the append lock no one else appends: the new record's number.
        const long esperado = a->recCount() + 1;
        // A non-positive result means the append failed.
        rec = t.nNovoRegistro(area, fields);
        if (rec <= 0) {
            // An append that failed once the table counted the record leaves it standing: its
            // number is handed back, so that saving again rewrites it instead of making a
            // second one.
            if (a->recCount() >= esperado) {
                // The leftover record is unlocked and handed back through record, so the caller's
                // next save takes the update path.
                a->unlockRecord(esperado);
                record = esperado;
            }
            rajada.fim();
            a->unlockAppend();
            return avisa(cMsgFalhaGravacao());
        }
        // The code is registered only after the commit, so a failed commit does not use it up.
        const bool born = a->commit();
        if (born) {
            if (g.registraCodigo) g.registraCodigo(novo);
            code = novo;
            // The caller keeps the new record number, so saving again updates this record.
            record = rec;
        } else if (a->recCount() < rec) {
            // The new record never reached the table (its write failed): saving again appends
            // it. Under the append lock no one else took its number meanwhile.
        } else if (!a->deleteRecord() || !a->commit()) {
            // A record whose code could not be stored is taken back; one that cannot be taken
            // back either keeps its number, for saving again to rewrite it.
            record = rec;
        }
        rajada.fim();
        a->unlockAppend();
        // Until here the record stays locked, so the append lock is released first and the record
        // lock after it.
        if (!born) {
            a->unlockRecord(rec);
            t.nDestrava(rec);
            pos.restaura();
            return avisa(cMsgFalhaGravacao());
        }
        // From here the new record goes through the shared tail like an update: it is unlocked
        // there and nDestrava is called for it.
        lock = true;
    } else {
        // A missing or deleted record gets the same message as a record held by another window.
        if (!a->goTo(rec) || a->deleted()) {
            pos.restaura();
            return avisa(cMsgComentarioAberto());
        }
        // The slot lock is taken before the record lock, and each failure releases what was
        // already taken.
        if (lock && !t.lTrava(rec)) {
            pos.restaura();
            return avisa(cMsgComentarioAberto());
        }
        if (!a->lockRecord(rec)) {
            if (lock) t.nDestrava(rec);
            pos.restaura();
            return avisa(cMsgComentarioAberto());
        }
        // The stored code is read before g.antes runs, so the hook sees it and the caller gets it
        // back.
        if (!g.campoCodigo.empty()) code = cCampo(*a, g.campoCodigo);
        if (g.antes) {
            // A non-empty answer from g.antes refuses the save with that message before anything
            // is written.
            const std::string refused = g.antes(*a, code);
            if (!refused.empty()) {
                a->unlockRecord(rec);
                if (lock) t.nDestrava(rec);
                pos.restaura();
                return avisa(refused);
            }
        }
    }
    // Read before the write. For an update, oldItem is the stored CODCRIT cut to the new item's
    // length. For example, stored "2.1a" with new item "1.1" gives "2.1", so both items are
    // recalculated.
    const int examiner = static_cast<int>(nCampo(*a, "NUMEX"));
    const int candidate = static_cast<int>(nCampo(*a, "NUMCAND"));
    const std::string item = semBrancosDireita(c.cItem);
    const std::string oldItem =
        kind == 1 ? std::string() : cCampo(*a, "CODCRIT").substr(0, item.size());
    // A new record was born with the comment's fields, and committed.
    bool ok = true;
    // Only updates write here. commit() is evaluated first, so it runs even when the field write
    // failed.
    if (kind != 1) {
        ok = GravaCamposComentario(*a, c, own);
        ok = a->commit() && ok;
    }
    // g.gravado runs while the record is still locked and current.
    if (ok && g.gravado) g.gravado(*a);
    a->unlockRecord(rec);
    if (lock) t.nDestrava(rec);
    pos.restaura();
    if (!ok) return avisa(cMsgFalhaGravacao());
    written = true;
    // Other views are notified only after a successful write.
    t.NotificaAtz(area, rec, kind);
    if (g.recalcula) {
        g.recalcula(examiner, candidate, item);
        // New records have an empty oldItem, so only one recalculation runs for them.
        if (oldItem != item && !semBrancos(oldItem).empty())
            g.recalcula(examiner, candidate, oldItem);
    }
    // Written through but not on the disk: not saved. A new record keeps its number, so that
    // saving again writes it and makes no second one.
    if (!acao.finish()) {
        // The data is in the table but not on disk, so written goes back to false.
        written = false;
        return avisa(cMsgFalhaGravacao());
    }
    return true;
}

// A missing area counts as changed and different. extra compares table-specific fields on the
// positioned record, and the position is restored after it.
bool lRegIgualArea(int area, long record, const COMENTARIO& c, bool& changed,
                   const std::function<bool(const table::WorkArea&)>& extra) {
    table::WorkArea* a = table::area(area);
    if (!a) {
        changed = true;
        return false;
    }
    // This also returns false for record 0, with changed set.
    if (!lRegIgualComentario(*a, record, c, changed)) return false;
    if (!extra) return true;
    PosicaoSalva pos(*a);
    const bool same = a->goTo(record) && extra(*a);
    pos.restaura();
    return same;
}

// The confirmation shows at most 1000 characters of the flattened text, followed by "...". Only a
// confirmed deletion goes on to lExcluiRegistro.
bool lExcluiComentario(SHAREDDBF& t, BASEVORLANE* registry, SISPON* scoring, int area,
                       long record) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    std::string text;
    {
        PosicaoSalva pos(*a);
        if (!a->goTo(record)) return false;
        text = cCorta(cTextoComentario(registry, scoring, *a), 1000);
        pos.restaura();
    }
    if (!LCONFIRMACAO("Confirma a exclusão do comentário\r\r\""_w + text + "\"?", 4, true))
        return false;
    return lExcluiRegistro(t, area, record);
}

// PFOM 1 or 2 counts as a strength and 3 or 4 as an improvement. Any other value counts only in
// total and visit. Voided records are counted only when withVoided is set.
void ContagemComentarios::soma(const table::WorkArea& a, bool withVoided) {
    const bool vv = a.fieldGet("CVV").logical();
    const int s = static_cast<int>(nCampo(a, "PFOM"));
    ++total;
    if (vv) ++visit;
    if (withVoided && a.fieldGet("IGNRA").logical()) ++voided;
    if (s == 1 || s == 2) {
        ++strengths;
        if (vv) ++strengthsVisit;
    } else if (s == 3 || s == 4) {
        ++improvements;
        if (vv) ++improvementsVisit;
    }
}

// For each topic, the area is sought at prefix plus the code padded to 7. The walk stops at the
// first record that fails same or has another CODCRIT. The area is left where the walk ended, not
// restored.
void SitConfTopicos(table::WorkArea& a, const std::vector<std::string>& topics,
                    const std::string& prefix,
                    const std::function<bool(const table::WorkArea&)>& same, bool skipVoided,
                    int& none, int& strengthsOnly, int& withImprovement, int& naOnly) {
    none = strengthsOnly = withImprovement = naOnly = 0;
    for (const std::string& t : topics) {
        const std::string code = semBrancosDireita(t);
        int pf = 0, om = 0, na = 0;
        lBusca(a, prefix + cPad(code, 7));
        for (; !a.eof() && same(a) && semBrancos(cCampo(a, "CODCRIT")) == code; a.skip()) {
            if (skipVoided && a.fieldGet("IGNRA").logical()) continue;
            const int s = static_cast<int>(nCampo(a, "PFOM"));
            if (s == 1 || s == 2) ++pf;
            if (s == 3 || s == 4) ++om;
            if (s == 5) ++na;
        }
        // For example, signs 1 and 5 give pf=1, na=1, om=0, which counts as strengthsOnly. A
        // single sign 3 counts as withImprovement. Voided records that were skipped leave a topic
        // in none.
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

// Each sub-code from the criteria is appended to the trimmed item. Without a registry or criteria
// the list is empty.
std::vector<std::string> acTopicosConformidade(BASEVORLANE* registry, const std::string& item) {
    std::vector<std::string> topics;
    if (registry && registry->oCrit)
        for (const std::string& sub : registry->oCrit->acSubCodCrit(semBrancos(item), 2, -3))
            topics.push_back(semBrancos(item) + sub);
    return topics;
}

// Each CR, LF or CR-LF pair becomes one space. So "a\r\nb" gives "a b", while "a\n\rb" gives "a
// b".
std::string cSemQuebras(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += ch;
        }
    }
    return out;
}

// The result can be three characters longer than limit. For example, 1200 characters cut at 1000
// give 1003.
std::string cCorta(const std::string& text, std::size_t limit) {
    return text.size() > limit ? text.substr(0, limit) + "..." : text;
}

std::string cMsgComentarioAberto() {
    return "Não é possível gravar o comentário.\rVerifique se ele está aberto em outra janela."_w;
}

std::string cMsgFalhaGravacao() {
    return "Não é possível gravar o comentário.\r"
           "Verifique o espaço livre e o acesso à pasta da avaliação."_w;
}

// Returns CAMPO_NENHUM, or the first failing field in this order: item, topic, sign, requirement,
// factors, then the scoring system's own check. It may clear c.cAtrib.
int nValidaComentario(COMENTARIO& c, RegraRequisito rule, bool silent, CRITDBF* criteria,
                      SISPON* scoring) {
    const std::string code = c.cCodigo();
    std::vector<int> kinds;
    std::vector<std::string> texts;
    // Requirement kinds are loaded only when the criteria use requirements. Otherwise n is 0 and
    // the requirement check is skipped.
    if (criteria && criteria->lUsaReqs) criteria->InfoReqsCrit(code, kinds, texts);
    const int n = static_cast<int>(kinds.size());
    auto falha = [silent](int field, const std::string& message) {
        if (!silent) ALERTA(message);
        return field;
    };
    const std::string item = semBrancosDireita(c.cItem);
    if (semBrancos(c.cItem).empty())
        return falha(CAMPO_ITEM, "Informe "_w + CTRADUZTOKEN("o item") + " de avaliação."_w);
    // Without criteria, every comment fails at the item.
    if (!criteria || !criteria->lCodCritValido(semBrancos(c.cItem), 0, -1))
        return falha(CAMPO_ITEM,
                     CTRADUZTOKEN("Item") + " de avaliação '"_w + item + "' inválido."_w);
    if (semBrancos(c.cTopico).empty())
        return falha(CAMPO_TOPICO, "Informe "_w + CTRADUZTOKEN("o topico") + " a abordar.");
    if (!criteria->lCodCritValido(code, 0, -3))
        return falha(CAMPO_TOPICO, CTRADUZTOKEN("Topico") + " a abordar '" +
                                       semBrancosDireita(c.cTopico) + "' inválido para "_w +
                                       CTRADUZTOKEN("o item") + " " + item + ".");
    // A sign outside the scale is refused like a missing one.
    if (c.nPFOM < 1 || c.nPFOM > 5)
        return falha(CAMPO_SINAL, "Informe uma sinalização que indique se o comentário é de "
                                  "Ponto Forte ou de Oportunidade para Melhoria."_w);
    if (n > 0) {
        // With n=3, Faixa refuses 0 and 4. The other rule refuses only 0.
        const bool refused =
            rule == RegraRequisito::Faixa ? (c.nIndReq < 1 || c.nIndReq > n) : c.nIndReq == 0;
        if (refused)
            return falha(CAMPO_REQUISITO, "Indique o Requisito abordado pelo comentário"_w);
    }
    // Factors are cleared for a strength when the parameter says strengths take none. They are
    // also cleared when the addressed requirement's kind is not 1.
    const bool semFatorPF = OPARMSIS && OPARMSIS->lPFsemFator && (c.nPFOM == 1 || c.nPFOM == 2);
    // The kind of the addressed requirement counts only for an index that names one.
    const bool reqSemFator = n > 0 && c.nIndReq >= 1 && c.nIndReq <= n &&
                             kinds[static_cast<std::size_t>(c.nIndReq - 1)] != 1;
    if (semFatorPF || reqSemFator) c.cAtrib.clear();
    // The stored field holds 10 factors: more are refused, never cut.
    if (semBrancos(c.cAtrib).size() > 10)
        return falha(CAMPO_FATORES, "Assinale no máximo 10 fatores de pontuação."_w);
    // Without a scoring system, validation ends after the local checks.
    if (!scoring) return CAMPO_NENHUM;
    return scoring->nValidaCom(code, c.nPFOM, c.cTexto, c.cAtrib, c.nIndReq, silent);
}

// The text is decrypted first. With a scoring system, that system formats it for the item one
// level above the code, along with the factors and the DESTAQUE flag. Line breaks are flattened
// either way.
std::string cTextoComentario(BASEVORLANE* registry, SISPON* scoring, const table::WorkArea& a) {
    const std::string code = semBrancosDireita(cCampo(a, "CODCRIT"));
    const std::string text = cCampoDecripto(a, "TEXTO");
    if (!scoring) return cSemQuebras(text);
    std::string item = code;
    if (registry && registry->oCrit) item = registry->oCrit->cSuperCodCrit(code, -1);
    return cSemQuebras(scoring->cTextoCom(item, text, semBrancos(cCampo(a, "ATRIB")),
                                          a.fieldGet("DESTAQUE").logical()));
}

// Both blocks read the current row through linhaAtual and give empty text at end of file. They
// stay registered until eliminaBlocosComentario.
BlocosComentario registraBlocosComentario(BASEVORLANE* registry, SISPON* scoring) {
    registraFuncoesProtecao();
    BlocosComentario b;
    b.oBase = registry;
    b.oSisPon = scoring;
    b.nBlocoTexto = NREGBLOCO([registry, scoring](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof()) return CNTXMEMO("");
        return CNTXMEMO(cTextoComentario(registry, scoring, *a));
    });
    b.nBlocoIni = NREGBLOCO([registry](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof()) return std::string();
        const int n = static_cast<int>(nCampo(*a, "NUMEX"));
        const std::string own =
            registry && registry->oExam ? registry->oExam->cIniciais(n) : std::string();
        return CINIEXPROTEGIDA(n, own);
    });
    return b;
}

void eliminaBlocosComentario(BlocosComentario& blocks) {
    // The numbers are zeroed, so a second call releases nothing twice.
    for (int* n : {&blocks.nBlocoTexto, &blocks.nBlocoIni}) {
        if (*n) ELIMBLOCO(*n);
        *n = 0;
    }
}

// Each brace list follows CAMPODBF's member order. An unknown name gets a one-character "C"
// column. n is the length of the item part of CODCRIT.
CAMPODBF campoComentario(std::string_view name, const BlocosComentario& blocks, int n) {
    const std::string nm(name);
    auto zeros = [](const char* field, int width) {
        return dados::blocoMostra([field, width](const table::WorkArea& a) -> Value {
            return CZEROSESQ(static_cast<long long>(nCampo(a, field)), width);
        });
    };
    auto texto = [](std::string field) {
        return dados::blocoMostra(
            [field](const table::WorkArea& a) -> Value { return cCampo(a, field); });
    };
    // A true flag shows cell 2 of the general sheet and a false one cell 1.
    auto celula = [folha = blocks.oFolhaGeral](const char* field) {
        return dados::blocoMostra([field, folha](const table::WorkArea& a) -> Value {
            return valorCelula(folha ? *folha : nullptr, a.fieldGet(field).logical() ? 2 : 1);
        });
    };
    if (nm == "NUMCAND")
        return {nm, "N",         4,          0,    zeros("NUMCAND", 4), "Cand.",
                3,  POS_DIREITA, POS_CENTRO, true, "str(NUMCAND,4)",    zeros("NUMCAND", 4)};
    if (nm == "NUMEX")
        return {nm,  "N",        5,          0,    zeros("NUMEX", 5), "Nº "_w + cIniEx(),
                2.8, POS_CENTRO, POS_CENTRO, true, "str(NUMEX,5)",    zeros("NUMEX", 5)};
    if (nm == "CODREX" || nm == "CODRA")
        return {nm, "C", 3, 0, texto(nm), "Cód."_w, 2, POS_CENTRO, POS_CENTRO, true, nm, texto(nm)};
    if (nm == "CODCRIT")
        return {nm, "C",        7,          0,    texto(nm), CTRADUZTOKEN("Topico"),
                3,  POS_CENTRO, POS_CENTRO, true, "CODCRIT", texto(nm)};
    if (nm == "PFOM") {
        auto sinal = dados::blocoMostra([](const table::WorkArea& a) -> Value {
            return CPFOMPARAC(static_cast<int>(nCampo(a, "PFOM")));
        });
        return {nm,  "N",        1,          0,    sinal,         "±±"_w,
                1.5, POS_CENTRO, POS_CENTRO, true, "str(PFOM,1)", sinal};
    }
    if (nm == "INDREQ")
        return {nm,  "N",        2,          0,    vazio(),         "INDREQ_TXT",
                1.0, POS_CENTRO, POS_CENTRO, true, "str(INDREQ,2)", vazio()};
    if (nm == "TEXTO") {
        auto a = dados::blocoMostra([b = blocks](const table::WorkArea& w) -> Value {
            return cTextoComentario(b.oBase, b.oSisPon, w);
        });
        return {nm,
                "M",
                10,
                0,
                a,
                "Comentário"_w,
                30,
                POS_ESQUERDA,
                POS_TOPO,
                false,
                CCHAMABLOCO(blocks.nBlocoTexto),
                a};
    }
    if (nm == "CVV")
        return {nm,
                "L",
                1,
                0,
                celula("CVV"),
                "V V",
                2,
                POS_CENTRO,
                POS_CENTRO,
                true,
                "iif(CVV,'1','0')",
                dados::blocoMostra([](const table::WorkArea& a) -> Value {
                    return a.fieldGet("CVV").logical() ? std::string("VV") : std::string();
                })};
    if (nm == "TPV") {
        auto nota = dados::blocoMostra([](const table::WorkArea& a) -> Value {
            return cSemQuebras(cCampoDecripto(a, "TPV"));
        });
        auto busca = dados::blocoMostra(
            [](const table::WorkArea& a) -> Value { return cCampoDecripto(a, "TPV"); });
        return {nm,
                "M",
                10,
                0,
                nota,
                nomeNPV(),
                15,
                POS_ESQUERDA,
                POS_TOPO,
                false,
                "cNtxMemo(cDecripto(TPV))",
                busca};
    }
    if (nm == "DESTAQUE")
        return {nm, "L",        1,          0,    celula("DESTAQUE"),      "Melhores",
                2,  POS_CENTRO, POS_CENTRO, true, "iif(DESTAQUE,'1','0')", vazio()};
    if (nm == "DHATZ") {
        auto dh = dados::blocoMostra([](const table::WorkArea& a) -> Value {
            return CDHPARATXT(semBrancosDireita(cCampo(a, "DHATZ")));
        });
        return {nm, "C", 14, 0, dh, "Ult. Atz.", 9, POS_ESQUERDA, POS_CENTRO, true, "DHATZ", dh};
    }
    if (nm == "ASSIST") return {nm, "M", 10, 0};
    if (nm == "ATRIB") return {nm, "C", 10, 0};
    if (nm == "CRITE") {
        auto e = dados::blocoMostra([n](const table::WorkArea& a) -> Value {
            // With n=3, CODCRIT "1.1a" shows "1.1" here, and CRITD shows "a". CRITD's xBase
            // expression starts at n+1 because substr counts from 1.
            return cCampo(a, "CODCRIT").substr(0, static_cast<std::size_t>(n));
        });
        return {nm,
                "V",
                0,
                0,
                e,
                CTRADUZTOKEN("Item"),
                2,
                POS_CENTRO,
                POS_CENTRO,
                true,
                "left(CODCRIT," + std::to_string(n) + ")",
                e};
    }
    if (nm == "CRITD") {
        auto d = dados::blocoMostra([n](const table::WorkArea& a) -> Value {
            const std::string c = cCampo(a, "CODCRIT");
            return CTRIMSUBCOD(c.size() > static_cast<std::size_t>(n)
                                   ? c.substr(static_cast<std::size_t>(n))
                                   : std::string());
        });
        return {nm,
                "V",
                0,
                0,
                d,
                CTRADUZTOKEN("Topico"),
                2,
                POS_CENTRO,
                POS_CENTRO,
                true,
                "substr(CODCRIT," + std::to_string(n + 1) + ")",
                d};
    }
    if (nm == "INIEX") {
        // The registered initials block is called on each evaluation, so registraBlocosComentario
        // must have run first.
        const Block ini = [b = blocks.nBlocoIni](const Array&) { return UEVALBLOCO(b); };
        return {nm,
                "V",
                0,
                0,
                ini,
                "Exam.",
                2.5,
                POS_CENTRO,
                POS_CENTRO,
                true,
                CCHAMABLOCO(blocks.nBlocoIni),
                ini};
    }
    if (nm == "PF/OM") {
        auto p = dados::blocoMostra([](const table::WorkArea& a) -> Value {
            return CPFOUOM(static_cast<int>(nCampo(a, "PFOM")));
        });
        return {nm, "V", 0, 0, p, "PF/OM", 1.5, POS_CENTRO, POS_CENTRO, true, "cNtxPFOM(PFOM)", p};
    }
    return {nm, "C", 1, 0};
}

// Only the first count orders are returned. For example, a count of 2 gives the two entry orders.
std::vector<ORDEMDBF> ordensComentario(std::size_t count) {
    std::vector<ORDEMDBF> all{
        {"Ordem de entrada de comentários"_w, {"CODREX"}},
        {"Ordem de entrada de comentários por "_w + cNomeEx(), {"INIEX", "CODREX"}},
        {"Ordem do Formulário 1 por Requisito"_w, {"CRITE", "CRITD", "INDREQ", "PF/OM", "CODREX"}},
        {"Ordem do Formulário 1 por PF/OM"_w, {"CRITE", "PF/OM", "CRITD", "CODREX"}},
        {"Ordem do Formulário 1B por Requisito"_w,
         {"CRITE", "CRITD", "INDREQ", "PF/OM", "INIEX", "CODREX"}},
        {"Ordem do Formulário 1B por PF/OM"_w, {"CRITE", "PF/OM", "CRITD", "INIEX", "CODREX"}},
        {"Ordem de exportação de comentários para texto"_w,
         {"CRITE", "CRITD", "PF/OM", "INDREQ", "CODREX"}},
    };
    all.resize(std::min(count, all.size()));
    return all;
}

// Returns true only when every field matches, with the text compared in its encrypted form.
// changed reports only a different text or a different CPFOUOM of the sign.
bool lRegIgualComentario(table::WorkArea& a, long record, const COMENTARIO& c, bool& changed) {
    if (record == 0) {
        changed = true;
        return false;
    }
    const long before = a.recNo();
    const bool wasEof = a.eof();
    if (!a.goTo(record)) {
        changed = true;
        return false;
    }
    const std::string texto = CCRIPTO(c.cTexto);
    const std::string stored = cCampo(a, "TEXTO");
    const int pfom = static_cast<int>(nCampo(a, "PFOM"));
    changed = stored != texto || CPFOUOM(pfom) != CPFOUOM(c.nPFOM);
    const bool same =
        semBrancos(cCampo(a, "CODCRIT")) == semBrancos(c.cItem + c.cTopico) && pfom == c.nPFOM &&
        static_cast<int>(nCampo(a, "INDREQ")) == c.nIndReq && stored == texto &&
        semBrancos(cCampo(a, "ATRIB")) == semBrancos(c.cAtrib) &&
        cCampo(a, "ASSIST") == CCRIPTO(c.cAssist) && a.fieldGet("CVV").logical() == c.lCVV &&
        cCampo(a, "TPV") == CCRIPTO(c.cTPV) && a.fieldGet("DESTAQUE").logical() == c.lDestaque;
    // An end-of-file position is restored by stepping past the last record. A starting record of 0
    // is not restored.
    if (wasEof) {
        a.goBottom();
        a.skip();
    } else if (before > 0) {
        a.goTo(before);
    }
    return same;
}

bool GravaCamposComentario(table::WorkArea& a, const COMENTARIO& c,
                           const std::vector<std::pair<std::string, Value>>& own) {
    // One change of the record: it is written once and its index entries move once.
    return a.fieldPuts(camposComentario(a, c, own));
}

// DHATZ is stamped with the current time on each save. Memo fields are stored encrypted. The
// table's own fields come last.
std::vector<std::pair<int, Value>>
camposComentario(const table::WorkArea& a, const COMENTARIO& c,
                 const std::vector<std::pair<std::string, Value>>& own) {
    std::vector<std::pair<int, Value>> fields{
        {a.fieldPos("CODCRIT"), Value(c.cCodigo())},
        {a.fieldPos("PFOM"), Value(c.nPFOM)},
        {a.fieldPos("INDREQ"), Value(c.nIndReq)},
        {a.fieldPos("TEXTO"), Value::memo(CCRIPTO(c.cTexto))},
        {a.fieldPos("ATRIB"), Value(c.cAtrib)},
        {a.fieldPos("ASSIST"), Value::memo(CCRIPTO(c.cAssist))},
        {a.fieldPos("CVV"), Value(c.lCVV)},
        {a.fieldPos("TPV"), Value::memo(CCRIPTO(c.cTPV))},
        {a.fieldPos("DESTAQUE"), Value(c.lDestaque)},
        {a.fieldPos("DHATZ"), Value(CDHATUAL())}};
    for (const auto& [name, value] : own)
        fields.emplace_back(a.fieldPos(name), value);
    return fields;
}

// Finding prefix plus "999" means the top code is taken. Otherwise the record before the landing
// point, or the last one at end of file, holds the highest key under the prefix. For example,
// examiner 7 with codes 001 to 012 gives "012".
std::string
cMaiorNumero(table::WorkArea& a, const std::string& prefix,
             const std::function<std::optional<std::string>(const table::WorkArea&)>& numberOf) {
    if (lBusca(a, prefix + "999", true)) return "999";
    if (a.eof())
        a.goBottom();
    else
        a.skip(-1);
    // numberOf refuses a record of another examiner, which then counts as "000".
    if (a.bof() || a.eof()) return "000";
    return numberOf(a).value_or("000");
}

// The stored setting defaults to "000". Without a control registry, Nil is used and only the
// table's highest code counts.
int nProximoNumero(std::string highest, BASEVORLANE* registry, const char* setting) {
    if (registry && registry->oCtrl)
        return nProximoNumero(std::move(highest),
                              registry->oCtrl->uValor(setting, Value(std::string("000"))));
    return nProximoNumero(std::move(highest), Value());
}

// The setting wins when it is greater as text, which works for three-digit padded codes. For
// example, "012" with setting "020" gives 21. An empty highest gives 1, while a non-digit or 999
// gives -1.
int nProximoNumero(std::string highest, const Value& setting) {
    if (!setting.isNil()) {
        const std::string last =
            setting.isTextOrMemo() ? semBrancos(setting.text()) : std::string();
        if (last > highest) highest = last;
    }
    int n = 0;
    for (const char ch : highest) {
        if (ch < '0' || ch > '9') return -1;
        n = n * 10 + (ch - '0');
    }
    return n >= 999 ? -1 : n + 1;
}

// order must key on str(NUMEX,5) followed by the code. The result is a three-digit zero-padded
// code, or empty.
std::string cProxCodigo(SHAREDDBF& t, BASEVORLANE* registry, int order, int examiner,
                        const char* field, const char* setting) {
    std::string highest;
    {
        // The scope ends before the setting is read, so the own area is held only during the seek.
        AreaPropria a(t, order);
        // Without the table the codes in it are unknown: nothing is given.
        if (!a.ok()) return {};
        highest =
            cMaiorNumero(*a, cStrN(examiner, 5),
                         [examiner, field](const table::WorkArea& w) -> std::optional<std::string> {
                             if (static_cast<int>(nCampo(w, "NUMEX")) != examiner)
                                 return std::nullopt;
                             return cCampo(w, field);
                         });
    }
    const int n = nProximoNumero(highest, registry, setting);
    return n < 0 ? std::string() : CZEROSESQ(n, 3);
}

// slotHeld means the caller already holds the slot lock. The slot is released on every path,
// including a missing area.
bool lExcluiRegistro(SHAREDDBF& t, int area, long record, bool slotHeld) {
    table::WorkArea* a = table::area(area);
    if (!a) {
        if (slotHeld) t.nDestrava(record);
        return false;
    }
    if (!slotHeld && !t.lTrava(record)) {
        ALERTA("O comentário não pôde ser excluído. Verifique se ele está aberto para edição em "
               "outra janela."_w);
        return false;
    }
    // The record is locked before deletion, and commit runs even when the deletion failed.
    bool done = a->goTo(record) && a->lockRecord(record);
    if (done) {
        done = a->deleteRecord();
        done = a->commit() && done;
        a->unlockRecord(record);
    }
    t.nDestrava(record);
    if (!done) {
        ALERTA("O comentário não pôde ser excluído. Verifique o espaço livre e o acesso à pasta "
               "da avaliação."_w);
        return false;
    }
    t.NotificaAtz(area, record, 4);
    return true;
}

// Any quote turns the filter into ".F.", which matches nothing.
std::string cFiltroLista(std::string_view list) {
    // A quote would end the text inside the expression.
    if (list.find('\'') != std::string_view::npos) return ".F.";
    return "lCodCritSelecionado(CODCRIT,'" + std::string(list) + "')";
}

std::string cFiltroItem(std::string_view item) {
    if (item.find('\'') != std::string_view::npos) return ".F.";
    // CODCRIT must begin with the item for a record to pass.
    return "at('" + std::string(item) + "', CODCRIT) == 1";
}

std::string cFiltroListaDep(std::string_view list, const std::vector<int>& situations) {
    if (list.find('\'') != std::string_view::npos) return ".F.";
    Array sits;
    for (const int s : situations)
        sits.push_back(Value(s));
    // SITDEP must be one of the situations. An empty situation list makes ascan return 0, so
    // nothing passes.
    return cFiltroLista(list) + " .and. ascan(" + CSTRCOMPILAVEL(Value(sits)) + ",SITDEP) > 0";
}

std::string cFiltroItemDep(std::string_view item, bool hide) {
    std::string f = cFiltroItem(item);
    // The visibility test is not appended to ".F.", which already matches nothing.
    if (hide && f != ".F.") f += " .and. lSitDepVisivel(SITDEP)";
    return f;
}

} // namespace dados
} // namespace vorlap
