#include "exchange/sincpvs.h"

#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/ponver.h"
#include "exchange/leitura.h"
#include "exchange/restauracao.h"
#include "platform/table/durable.h"
#include "platform/table/fileio.h"
#include "platform/table/workarea.h"
#include "support/files.h"
#include "support/nativefiles.h"
#include "support/text1252.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vorlap {

namespace fs = std::filesystem;
using dados::cCampo;
using dados::cStrN;
using dados::semBrancos;

namespace {

int numero(const table::WorkArea& a, const char* field) {
    const Value v = a.fieldGet(field);
    return v.isNumber() ? static_cast<int>(v.number()) : 0;
}

// A point has a situation once it was verified during the visit.
bool verificado(const table::WorkArea& a) {
    const Value v = a.fieldGet("SIT");
    return v.isNumber() ? v.number() != 0
                        : !semBrancos(v.isText() ? v.text() : std::string()).empty();
}

std::string texto(const table::WorkArea& a, const char* field) {
    return semBrancos(cCampo(a, field));
}

// Author in five places + code: the key of order 1 of the team-report comments and of the
// verification points, and the form of a point's reference to its comment.
std::string chave(const table::WorkArea& a, const char* code) {
    return cStrN(numero(a, "NUMEX"), 5) + cCampo(a, code);
}

// The rows of a received table in memory: record numbers in the order of a key.
// The area is taken when the table is opened, so that two of them never share one.
struct TabelaArquivo {
    std::optional<AreaLeitura> leitura;
    table::WorkArea* a = nullptr;
    bool abre(const std::string& path) {
        leitura.emplace();
        if (!leitura->abre(path, true)) return false;
        a = leitura->area();
        return true;
    }
    int numero() const { return a->number(); }
};

// The source's current row appended to the area as one change.
bool acrescenta(table::WorkArea& to, int from, bool comment) {
    return comment ? ACRESCENTACOMRA(from, to.number()) : ACRESCENTAPV(from, to.number());
}

} // namespace

bool pvTomado(bool localVerified, const std::string& localStamp, bool fileVerified,
              const std::string& fileStamp) {
    const bool newer = fileStamp >= localStamp;
    return !localVerified ? newer || fileVerified : newer && fileVerified;
}

bool pvSubstituido(const std::string& localStamp, const std::string& fileStamp) {
    return fileStamp > localStamp;
}

bool SUBSTRAEPVS(const std::string& folder, const std::string& comments,
                 const std::string& conclusions, bool general, bool preserve, ContagemRA& counts) {
    counts = {};
    if (!OBASESIS || !OBASESIS->oComRa || !OBASESIS->oPonVer || !OBASESIS->oCrit) return false;
    BASEVORLANE& b = *OBASESIS;
    const CRITDBF& crit = *b.oCrit;
    auto qualifica = [&](const std::string& code, const std::string& list) {
        return crit.lCodCritSel(code, list) != preserve;
    };
    TabelaArquivo fc, fp;
    if (!fc.abre(CCONCATDIR(folder, "COMRA.DBF")) || !fp.abre(CCONCATDIR(folder, "PONVER.DBF")))
        return false;
    dados::AreaPropria lc(*b.oComRa, 1, true);
    dados::AreaPropria lp(*b.oPonVer, 1, true);
    if (!lc.ok() || !lp.ok()) return false;
    // 2. The local comments that qualify go.
    lc->setOrder(0);
    for (lc->goTop(); !lc->eof(); lc->skip())
        if (qualifica(texto(*lc, "CODCRIT"), comments) && !lc->deleteRecord()) return false;
    lc->setOrder(1);
    // The file's points by group and by the comment they were raised from.
    std::multimap<std::string, long> byGroup, byComment;
    for (fp.a->goTop(); !fp.a->eof(); fp.a->skip()) {
        const std::string g = texto(*fp.a, "CODGRUPOPV");
        if (!g.empty()) byGroup.emplace(g, fp.a->recNo());
        const std::string c = cCampo(*fp.a, "NUMCODRA");
        if (!semBrancos(c).empty()) byComment.emplace(c, fp.a->recNo());
    }
    auto trazPV = [&](long record) {
        fp.a->goTo(record);
        if (!dados::lBusca(*lp, chave(*fp.a, "CODPV"))) return acrescenta(*lp, fp.numero(), false);
        if (!pvSubstituido(cCampo(*lp, "DHATZ"), cCampo(*fp.a, "DHATZ"))) return true;
        return COPIAPV(fp.numero(), lp.numero());
    };
    // 3. The file's comments that qualify, in author and code order, with their points.
    std::vector<std::pair<std::string, long>> order;
    for (fc.a->goTop(); !fc.a->eof(); fc.a->skip())
        if (qualifica(texto(*fc.a, "CODCRIT"), comments))
            order.emplace_back(chave(*fc.a, "CODRA"), fc.a->recNo());
    std::sort(order.begin(), order.end());
    for (const auto& [key, record] : order) {
        fc.a->goTo(record);
        if (!acrescenta(*lc, fc.numero(), true)) return false;
        ++counts.comentariosRecebidos;
        std::vector<long> points;
        const std::string group = texto(*fc.a, "CODGRUPOPV");
        if (!group.empty())
            for (auto [it, end] = byGroup.equal_range(group); it != end; ++it)
                points.push_back(it->second);
        for (auto [it, end] = byComment.equal_range(key); it != end; ++it)
            points.push_back(it->second);
        for (long p : points)
            if (!trazPV(p)) return false;
    }
    // 4. Points raised from a comment that is no longer here go.
    std::set<std::string> present;
    lc->setOrder(0);
    for (lc->goTop(); !lc->eof(); lc->skip())
        present.insert(chave(*lc, "CODRA"));
    lp->setOrder(0);
    for (lp->goTop(); !lp->eof(); lp->skip()) {
        const std::string ref = cCampo(*lp, "NUMCODRA");
        if (!semBrancos(ref).empty() && !present.count(ref) && !lp->deleteRecord()) return false;
    }
    if (!lc->commit() || !lp->commit()) return false;
    // 5. The conclusions per criterion.
    if (OPARMSIS && OPARMSIS->lConCrit && b.oConCrit) {
        TabelaArquivo fk;
        if (!fk.abre(CCONCATDIR(folder, "CONCRIT.DBF"))) return false;
        dados::AreaPropria lk(*b.oConCrit, 1, true);
        if (!lk.ok()) return false;
        for (fk.a->goTop(); !fk.a->eof(); fk.a->skip()) {
            if (!qualifica(texto(*fk.a, "CODCRIT"), conclusions)) continue;
            const std::string key = cStrN(numero(*fk.a, "NUMCAND"), 4) + cCampo(*fk.a, "CODCRIT");
            if (!dados::lBusca(*lk, key)) {
                if (!lk->appendBlank() || !lk->fieldPut("NUMCAND", fk.a->fieldGet("NUMCAND")) ||
                    !lk->fieldPut("CODCRIT", fk.a->fieldGet("CODCRIT")))
                    return false;
            }
            for (const char* f : {"NUMEX", "TEXTO", "BKPTEXTO", "DHATZ"})
                if (!lk->fieldPut(f, fk.a->fieldGet(f))) return false;
            ++counts.conclusoesSubstituidas;
        }
        if (!lk->commit()) return false;
    }
    (void)general; // 6: on the staging folder, after the registry (substituiConGer)
    return true;
}

bool substituiConGer(const std::string& folder, const std::string& staging) {
    std::error_code ec;
    std::vector<std::string> ours, theirs;
    for (const auto& e : fs::directory_iterator(nativePath(staging), ec)) {
        const std::string name = fromPath(e.path().filename());
        if (matchesMask(name, "CONGER.DB*") || matchesMask(name, "CONGER*.NTX"))
            ours.push_back(name);
    }
    for (const auto& e : fs::directory_iterator(nativePath(folder), ec)) {
        const std::string name = fromPath(e.path().filename());
        if (matchesMask(name, "CONGER.DB*")) theirs.push_back(name);
    }
    if (theirs.empty()) return false;
    for (const std::string& name : ours)
        if (!table::removeFile(CCONCATDIR(staging, name))) return false;
    for (const std::string& name : theirs)
        if (!copiaConferida(CCONCATDIR(folder, name), CCONCATDIR(staging, name))) return false;
    return true;
}

namespace {

bool sincroniza(bool onlyWithSituation, const std::string& folder, ContagemPVs& counts) {
    counts = {};
    if (!OBASESIS || !OBASESIS->oComRa || !OBASESIS->oPonVer) return false;
    BASEVORLANE& b = *OBASESIS;
    COMRADBF& comra = *b.oComRa;
    {
        TabelaArquivo fc, fp;
        if (!fc.abre(CCONCATDIR(folder, "COMRA.DBF")) || !fp.abre(CCONCATDIR(folder, "PONVER.DBF")))
            return false;
        // The comments are shared: the next free group letter is read in an area of its own.
        dados::AreaPropria lc(comra, 1);
        dados::AreaPropria lp(*b.oPonVer, 1, true);
        if (!lc.ok() || !lp.ok()) return false;
        // The file's comments by key, in group order, and by point group in that order.
        std::map<std::string, long> byKey;
        std::vector<std::pair<std::string, long>> byGroupOrder;
        std::vector<std::pair<std::string, long>> byPvGroup;
        for (fc.a->goTop(); !fc.a->eof(); fc.a->skip()) {
            byKey.emplace(chave(*fc.a, "CODRA"), fc.a->recNo());
            byGroupOrder.emplace_back(cCampo(*fc.a, "CODGRUPORA"), fc.a->recNo());
            byPvGroup.emplace_back(cCampo(*fc.a, "CODGRUPOPV") + cCampo(*fc.a, "CODGRUPORA"),
                                   fc.a->recNo());
        }
        std::sort(byGroupOrder.begin(), byGroupOrder.end());
        std::sort(byPvGroup.begin(), byPvGroup.end());
        // The local comments' point groups and groups, by record: read once, when a point of a
        // group first asks, and kept up to date as the pass writes comments.
        struct ComentarioLocal {
            std::string grupoPV, grupo8;
        };
        std::optional<std::map<long, ComentarioLocal>> locais;
        std::map<std::string, std::set<long>> porGrupoPV;
        auto anota = [&] {
            if (!locais) return;
            const long rec = lc->recNo();
            if (const auto it = locais->find(rec); it != locais->end())
                porGrupoPV[it->second.grupoPV].erase(rec);
            ComentarioLocal c{cCampo(*lc, "CODGRUPOPV"), cCampo(*lc, "CODGRUPORA").substr(0, 8)};
            porGrupoPV[c.grupoPV].insert(rec);
            (*locais)[rec] = std::move(c);
        };
        // The group of the first local comment, in the table's order, of a point group.
        auto grupoLocal = [&](const std::string& pvGroup) -> std::string {
            if (!locais) {
                locais.emplace();
                lc->setOrder(0);
                for (lc->goTop(); !lc->eof(); lc->skip())
                    anota();
                lc->setOrder(1);
            }
            const auto it = porGrupoPV.find(pvGroup);
            if (it == porGrupoPV.end() || it->second.empty()) return {};
            return (*locais)[*it->second.begin()].grupo8;
        };
        // A file comment brought here: appended with the group given, or overwritten keeping
        // the local group when the file's stamp is not older.
        auto trazComentario = [&](long record, const std::optional<std::string>& newGroup,
                                  bool onlyWhenNewer) {
            fc.a->goTo(record);
            if (!dados::lBusca(*lc, chave(*fc.a, "CODRA"))) {
                const bool ok = acrescenta(*lc, fc.numero(), true) &&
                                (!newGroup || lc->fieldPut("CODGRUPORA", Value(*newGroup)));
                lc->unlockRecord(lc->recNo());
                if (!ok) return false;
                anota();
                ++counts.comentariosNovos;
                return true;
            }
            if (onlyWhenNewer && cCampo(*fc.a, "DHATZ") < cCampo(*lc, "DHATZ")) return true;
            // Overwritten whole under its record lock, or not at all.
            const long rec = lc->recNo();
            if (!lc->lockRecord(rec)) return false;
            const Value kept = lc->fieldGet("CODGRUPORA");
            const bool ok =
                COPIACOMRA(fc.numero(), lc.numero()) && lc->fieldPut("CODGRUPORA", kept);
            lc->unlockRecord(rec);
            if (!ok) return false;
            anota();
            ++counts.comentariosAtualizados;
            return true;
        };
        std::vector<std::pair<std::string, long>> points;
        for (fp.a->goTop(); !fp.a->eof(); fp.a->skip())
            points.emplace_back(chave(*fp.a, "CODPV"), fp.a->recNo());
        std::sort(points.begin(), points.end());
        for (const auto& [key, record] : points) {
            fp.a->goTo(record);
            const bool sit = verificado(*fp.a);
            const std::string ref = cCampo(*fp.a, "NUMCODRA");
            if (onlyWithSituation && !sit) continue;
            if (!semBrancos(ref).empty() && !byKey.count(ref)) continue;
            const bool present = dados::lBusca(*lp, key);
            if (present &&
                !pvTomado(verificado(*lp), cCampo(*lp, "DHATZ"), sit, cCampo(*fp.a, "DHATZ")))
                continue;
            if (!semBrancos(ref).empty()) {
                const long own = byKey.at(ref);
                fc.a->goTo(own);
                const std::string group = cCampo(*fc.a, "CODGRUPORA");
                const std::string group8 = group.substr(0, std::min<std::size_t>(8, group.size()));
                if (!trazComentario(own, std::nullopt, true)) return false;
                // The comment that follows it in its group.
                const auto it =
                    std::find(byGroupOrder.begin(), byGroupOrder.end(), std::make_pair(group, own));
                if (!semBrancos(group8).empty() && it != byGroupOrder.end() &&
                    std::next(it) != byGroupOrder.end() &&
                    std::next(it)->first.substr(0, 8) == group8) {
                    const long next = std::next(it)->second;
                    fc.a->goTo(next);
                    const std::string nextGroup = comra.cProxCodGrupo(0, group8);
                    if (!trazComentario(next, nextGroup, false)) return false;
                }
            } else {
                const std::string pvGroup = cCampo(*fp.a, "CODGRUPOPV");
                // The local group of the point group's comments, when there is one (a point
                // of no group has none).
                std::string localGroup =
                    semBrancos(pvGroup).empty() ? std::string() : grupoLocal(pvGroup);
                int taken = 0;
                for (const auto& [k, rec] : byPvGroup) {
                    if (taken == 2 || semBrancos(pvGroup).empty()) break;
                    if (k.substr(0, pvGroup.size()) != pvGroup) continue;
                    ++taken;
                    std::string newGroup = comra.cProxCodGrupo(0, localGroup);
                    if (!trazComentario(rec, newGroup, false)) return false;
                    if (semBrancos(localGroup).empty()) localGroup = newGroup.substr(0, 8);
                }
            }
            fp.a->goTo(record);
            if (present) {
                dados::lBusca(*lp, key);
                if (!COPIAPV(fp.numero(), lp.numero())) return false;
                ++counts.pvsAtualizados;
            } else {
                if (!acrescenta(*lp, fp.numero(), false)) return false;
                ++counts.pvsNovos;
            }
        }
        // The pass runs on a merge's staging, which is made durable whole before it is swapped
        // in: the tables are written through to the disk once, at the end. A write that failed
        // on the way is reported here; the comments, when none was written, have nothing to
        // write through.
        const bool comentarios = counts.comentariosNovos + counts.comentariosAtualizados > 0;
        if ((comentarios && !lc->commit()) || !lp->commit()) return false;
    }
    if (b.oLocais) b.oLocais->Importa(folder);
    if (b.oCargos) b.oCargos->Importa(folder);
    return true;
}

} // namespace

bool SINCPVS(bool onlyWithSituation, const std::string& folder, ContagemPVs& counts) {
    // One action, part of the merge's when it runs inside one.
    table::DurableAction acao;
    return sincroniza(onlyWithSituation, folder, counts) && acao.finish();
}

} // namespace vorlap
