#include "data/comentarios/comdepdbf.h"

#include "data/base/blocos.h"
#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "platform/expr/expr.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabela.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorlap {

using namespace dados;

namespace {

const char* const kCampos13[] = {"NUMCAND", "NUMEX",    "CODREX", "CODCRIT", "PFOM",
                                 "ASSIST",  "INDREQ",   "TEXTO",  "ATRIB",   "CVV",
                                 "TPV",     "DESTAQUE", "DHATZ"};

std::string chave(const table::WorkArea& a) {
    return cStrN(static_cast<long>(nCampo(a, "NUMEX")), 5) + cPad(cCampo(a, "CODREX"), 3);
}

// The thirteen fields of the individual comment as stored, then situation 0, not selected.
bool copia(const table::WorkArea& from, table::WorkArea& to) {
    bool ok = true;
    for (const char* name : kCampos13)
        ok = ok && to.fieldPut(name, from.fieldGet(name));
    ok = ok && to.fieldPut("SITDEP", Value(0)) && to.fieldPut("SELRA", Value(false));
    return ok;
}

// The individual records of the import in progress, for the condition of the engine's copy.
const std::vector<long>* gImportando = nullptr;

class ImportacaoEmCurso {
public:
    explicit ImportacaoEmCurso(const std::vector<long>& records) {
        static const bool registered = [] {
            expr::registerFunction(
                "lImportaComRex", [](const Array& a, expr::Context*) -> Result<Value> {
                    if (a.size() != 1 || !a[0].isNumber())
                        return Error{"lImportaComRex: a record number"};
                    const long rec = static_cast<long>(a[0].number());
                    return Value(gImportando &&
                                 std::binary_search(gImportando->begin(), gImportando->end(), rec));
                });
            return true;
        }();
        (void)registered;
        sorted_ = records;
        std::sort(sorted_.begin(), sorted_.end());
        gImportando = &sorted_;
    }
    ~ImportacaoEmCurso() { gImportando = nullptr; }
    ImportacaoEmCurso(const ImportacaoEmCurso&) = delete;
    ImportacaoEmCurso& operator=(const ImportacaoEmCurso&) = delete;

private:
    std::vector<long> sorted_;
};

} // namespace

COMDEPDBF& COMDEPDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user,
                           SISPON* scoring) {
    oBase = registry;
    oSisPon = scoring;
    nComRaRel = 0;
    const int n = registry && registry->oCrit ? registry->oCrit->nTamCodCrit(-1) : 3;
    BlocosComentario blocks = registraBlocosComentario(registry, scoring);
    blocks.oFolhaGeral = &oBmpGeral;
    nBlocoTexto = blocks.nBlocoTexto;
    nBlocoIni = blocks.nBlocoIni;
    nBlocoSit = NREGBLOCO([this](const Array&) -> Value { return CZEROSESQ(nBmpSitRA(), 2); });
    std::vector<CAMPODBF> fields;
    for (const char* name : kCampos13)
        fields.push_back(campoComentario(name, blocks, n));
    const Block nada = [](const Array&) -> Value { return std::string(); };
    fields.push_back({"SITDEP", "N", 1, 0,
                      dados::blocoMostra([this](const table::WorkArea& a) -> Value {
                          return valorCelula(oBmpSitDep, 1 + static_cast<int>(nCampo(a, "SITDEP")));
                      }),
                      "Sit. Dep.", 2, POS_CENTRO, POS_CENTRO, true, "str(SITDEP,1)", nada});
    fields.push_back({"SELRA", "L", 1, 0,
                      dados::blocoMostra([this](const table::WorkArea& a) -> Value {
                          return valorCelula(oBmpGeral, a.fieldGet("SELRA").logical() ? 2 : 1);
                      }),
                      "Sel.", 2, POS_CENTRO, POS_CENTRO, true, "iif(SELRA,'1','0')", nada});
    for (const char* name : {"CRITE", "CRITD", "INIEX", "PF/OM"})
        fields.push_back(campoComentario(name, blocks, n));
    fields.push_back(
        {"SITRA", "V", 0, 0,
         [this](const Array&) -> Value { return valorCelula(oBmpSitDep, nBmpSitRA()); }, "RA", 2,
         POS_CENTRO, POS_CENTRO, true, CCHAMABLOCO(nBlocoSit), nada});
    SHAREDDBF::Cria("COMDEP", folder, std::move(fields),
                    {{"COMDEP1", "str(NUMEX, 5) + CODREX"},
                     {"COMDEP2", "CODCRIT"},
                     {"COMDEP3", "str(NUMCAND, 4) + str(NUMEX, 5) + CODREX"}},
                    ordensComentario(6), user);
    oBmpGeral = carregaFolha("BrowserGeral.bmp", 17, 17);
    oBmpSitDep = carregaFolha("Depuracao.bmp", 17, 17);
    return *this;
}

void COMDEPDBF::Fim() {
    DesvinculaComRa();
    liberaFolha(oBmpGeral);
    liberaFolha(oBmpSitDep);
    BlocosComentario blocks{nBlocoTexto, nBlocoIni};
    eliminaBlocosComentario(blocks);
    if (nBlocoSit) ELIMBLOCO(nBlocoSit);
    nBlocoTexto = nBlocoIni = nBlocoSit = 0;
    SHAREDDBF::Fim();
}

bool COMDEPDBF::lVinculaComRa() {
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

CONTROLE* COMDEPDBF::oCtrlFiltro(SWBROWSER* browser, JANELA* window, MOLDURA* container, int,
                                 BlocoMostraItem& show) {
    const bool depura = OPARMSIS && OPARMSIS->lDepuraREX;
    DEFFILTROCOM def;
    def.cIdDialogo = "FiltroComDep";
    def.cTitulo = "Filtrar tabela de comentários"_w + (depura ? " depurados" : "");
    def.nOrdem = 2;
    def.lDepurados = true;
    def.lBotoesDep = depura;
    return OCTRLFILTROCOM(def, oBase ? oBase->oCrit.get() : nullptr, browser, window, container,
                          show);
}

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
    if (da <= 0) {
        oBase->oComRex->lFecha(ra);
        return;
    }
    table::WorkArea* r = table::area(ra);
    table::WorkArea* d = table::area(da);
    // The table's append lock is held for the whole import: an import of another copy that
    // began first has ended and is seen by the walk, one that begins later waits and sees
    // this one's records, and no comment is brought in twice. The records are written as one
    // batch and committed once.
    if (!d->lockAppend()) {
        lFecha(da);
        oBase->oComRex->lFecha(ra);
        return;
    }
    // The depurated comments there are, read in the table itself rather than through its
    // index: a record that a program ended before indexing is still one of them.
    struct Depurado {
        long record;
        int situation;
        std::string stamp;
    };
    std::unordered_map<std::string, Depurado> existentes;
    d->setOrder(0);
    for (long rec = 1, n = d->recCount(); rec <= n; ++rec) {
        if (!d->goTo(rec) || d->deleted()) continue;
        existentes.try_emplace(
            chave(*d), Depurado{rec, static_cast<int>(nCampo(*d, "SITDEP")), cCampo(*d, "DHATZ")});
    }
    // The individual comments in key order: those not here yet are brought in, those still at
    // situation 0 and saved since copied again; a depurated comment whose individual one is
    // gone stays as it is.
    std::vector<long> novos;                        // individual comments not here yet
    std::vector<std::pair<long, long>> atualizados; // individual, depurated
    r->setOrder(1);
    for (r->goTop(); !r->eof(); r->skip()) {
        const auto it = existentes.find(chave(*r));
        if (it == existentes.end())
            novos.push_back(r->recNo());
        else if (it->second.situation == 0 && cCampo(*r, "DHATZ") > it->second.stamp)
            atualizados.emplace_back(r->recNo(), it->second.record);
    }
    // Records under the engine lock and slots held, until the commit.
    std::vector<long> travados, reservados;
    // A record held elsewhere is left as it is.
    for (const auto& [from, to] : atualizados) {
        if (!lTrava(to)) continue;
        reservados.push_back(to);
        if (!d->goTo(to) || !d->lockRecord(to)) continue;
        travados.push_back(to);
        r->goTo(from);
        copia(*r, *d);
    }
    // The slots of the records the appends will make, all taken before the records exist;
    // then the new comments are appended whole, one write a record, as the engine copies a
    // table: a process that ends half-way leaves no half-copied comment behind.
    const long first = d->recCount() + 1;
    std::vector<long> vagas;
    for (long i = 0; i < static_cast<long>(novos.size()); ++i)
        vagas.push_back(first + i);
    if (!vagas.empty() && lTrava(vagas)) {
        reservados.insert(reservados.end(), vagas.begin(), vagas.end());
        {
            ImportacaoEmCurso importing(novos);
            // A copy that fails half-way leaves its records counted below.
            (void)d->appendFrom(*r, "lImportaComRex(recno())");
        }
        // What the copy left blank: the situation and the selection.
        const long last = std::min(d->recCount(), first + static_cast<long>(vagas.size()) - 1);
        for (long rec = first; rec <= last; ++rec) {
            if (!d->goTo(rec) || !d->lockRecord(rec)) break;
            travados.push_back(rec);
            if (!d->fieldPut("SITDEP", Value(0)) || !d->fieldPut("SELRA", Value(false))) break;
        }
    } else {
        // Some slot ahead is held (by a copy that ended while it held it): one at a time.
        for (const long from : novos) {
            const long rec = nNovoRegistro(da);
            if (rec <= 0) break;
            travados.push_back(rec);
            reservados.push_back(rec);
            r->goTo(from);
            if (!copia(*r, *d)) break;
        }
    }
    if (!travados.empty()) d->commit();
    for (const long rec : travados)
        d->unlockRecord(rec);
    if (!reservados.empty()) nDestrava(reservados);
    d->unlockAppend();
    lFecha(da);
    oBase->oComRex->lFecha(ra);
}

bool COMDEPDBF::lRegIgual(int area, long record, const COMENTARIO& c, int situation, bool selected,
                          bool& changed) {
    return lRegIgualArea(area, record, c, changed, [&](const table::WorkArea& a) {
        return static_cast<int>(nCampo(a, "SITDEP")) == situation &&
               a.fieldGet("SELRA").logical() == selected;
    });
}

bool COMDEPDBF::lValidaGrava(const COMENTARIO& c, int situation, bool selected, int area,
                             long record, int& field, bool lock, bool silent, bool& written) {
    GravacaoComentario g;
    g.regra = RegraRequisito::NaoZero;
    g.campos = [&] {
        return std::vector<std::pair<std::string, Value>>{{"SITDEP", Value(situation)},
                                                          {"SELRA", Value(selected)}};
    };
    std::string code;
    return lGravaComentario(*this, g, c, oBase ? oBase->oCrit.get() : nullptr, oSisPon, area,
                            lAreaPropria(area), record, code, field, lock, silent, written);
}

bool COMDEPDBF::lExclui(int area, long record) {
    return lExcluiComentario(*this, oBase, oSisPon, area, record);
}

} // namespace vorlap
