#pragma once
// An evaluation folder for the integrity pass: every table the opening creates for the type
// (4001: without the conclusions per criterion; 4003: with them), optionally the history and
// the practices, each table seeded with live records, a record marked deleted and memos. The
// tables whose classes are not part of the program yet are plain table objects declared with
// their columns and indexes.

#include "data/base/parmsistema.h"
#include "data/base/termos.h"
#include "data/tabelas/basevorlane.h"
#include "data/tabelas/integridade.h"
#include "platform/table/workarea.h"
#include "support/text1252.h"
#include "support/valuetext.h"
#include "testsupport/data/avaliacaofixture.h"
#include "testsupport/data/indicesconferidos.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorlap::test {

// The verification points: a plain table with the points' realignment answering as told.
class PonVerTeste : public PONVERBASE {
public:
    bool chk = true;
    int chamadas = 0;
    bool lAtzPVs(const std::string&, const std::string&, int) override { return true; }
    bool lComRaTemPV(int, const std::string&) override { return false; }
    bool lExcluiVarios(const std::string&, int) override { return true; }
    bool ChkAtzPVs() override {
        ++chamadas;
        return chk;
    }
};

inline std::vector<CAMPODBF> camposTeste() {
    return {{"NUMCAND", "N", 4, 0},
            {"NUMEX", "N", 5, 0},
            {"CODIGO", "C", 10, 0},
            {"TEXTO", "M", 10, 0}};
}
inline std::vector<INDICEDBF> indicesTeste(const std::string& table) {
    return {{table + "1", "str(NUMEX,5)+CODIGO"}, {table + "2", "CODIGO"}};
}

inline std::unique_ptr<SHAREDDBF> tabelaTeste(const std::string& name, const std::string& dir) {
    auto t = std::make_unique<SHAREDDBF>();
    t->Cria(name, dir, camposTeste(), indicesTeste(name), {}, 100);
    return t;
}

// A table class's object over the plain test structure: the pass treats every member alike.
template <class T>
std::unique_ptr<T> comoTeste(const std::string& name, const std::string& dir) {
    auto t = std::make_unique<T>();
    static_cast<SHAREDDBF&>(*t).Cria(name, dir, camposTeste(), indicesTeste(name), {}, 100);
    return t;
}

// The registry of a fixture evaluation in the folder (created when missing).
struct AvaliacaoInteg {
    BASEVORLANE base;
    PontuacaoTeste pontuacao;
    PonVerTeste* ponVer = nullptr;

    AvaliacaoInteg(const std::string& dir, int type, bool extras = false) {
        base.Cria();
        OBASESIS = &base;
        NEXSIS = 100;
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->Cria(type);
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(dir);
        base.oCtrl->LogIn(100, 1);
        auto crit = std::make_unique<CRITDBF>();
        crit->oBase = &base;
        crit->nNivPont = 2;
        crit->nNivMax = 3;
        crit->anTamCod = {1, 3, 5};
        crit->aaCodCrit = {{"1", "8"}, {"1.1", "1.2", "8.1"}, {"1.1-1", "1.2-1", "8.1-1"}};
        crit->aaFlagsPlano = {{1, 1}, {1, 1, 1}, {1, 1, 1}};
        crit->aaNomeNivel = {{10, 1, "critério"_w}, {11, 1, "critérios"_w}, {20, 1, "item"},
                             {21, 1, "itens"},      {30, 1, "tópico"_w},    {31, 1, "tópicos"_w}};
        crit->cNomePacote = "Conjunto de teste";
        static_cast<SHAREDDBF&>(*crit).Cria("CRITTST", dir,
                                            {{"CODCRIT", "C", 10, 0}, {"NOME", "C", 30, 0}},
                                            {{"CRITTST1", "CODCRIT"}}, {}, 100);
        base.oCrit = std::move(crit);
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, dir, 100);
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, dir, 100, &pontuacao);
        base.oComDep = std::make_unique<COMDEPDBF>();
        base.oComDep->Cria(&base, dir, 100, &pontuacao);
        base.oComRa = std::make_unique<COMRADBF>();
        base.oComRa->Cria(&base, dir, 100, &pontuacao);
        if (type == 4003 || type == 4004) base.oConCrit = comoTeste<CONCRITDBF>("ConCrit", dir);
        base.oConGer = comoTeste<CONGERDBF>("ConGer", dir);
        base.oIntros = comoTeste<INTROSDBF>("Intros", dir);
        base.oPonEx = std::make_unique<PONEXDBF>();
        base.oPonEx->Cria(&base, dir, 100, &pontuacao);
        base.oPonItem = std::make_unique<PONITEMDBF>();
        base.oPonItem->Cria(&base, dir, 100, &pontuacao);
        if (extras) {
            base.oHistDisc = std::make_unique<HISTDISCDBF>();
            base.oHistDisc->Cria(&base, dir, 100);
        }
        base.oLocais = comoTeste<LOCAISDBF>("Locais", dir);
        base.oCargos = comoTeste<CARGOSDBF>("Cargos", dir);
        auto pv = std::make_unique<PonVerTeste>();
        pv->Cria("PonVer", dir, camposTeste(), indicesTeste("PonVer"), {}, 100);
        ponVer = pv.get();
        base.oPonVer = std::move(pv);
        if (extras) {
            base.oPrat = tabelaTeste("Prat", dir);
            base.oReqPrat = tabelaTeste("ReqPrat", dir);
        }
        base.oAEXperg = comoTeste<AVCICPERGDBF>("AEXperg", dir);
        base.oAEXresp = comoTeste<AVCICRESPDBF>("AEXresp", dir);
        base.oARGperg = comoTeste<AVCICPERGDBF>("ARGperg", dir);
        base.oARGresp = comoTeste<AVCICRESPDBF>("ARGresp", dir);
        base.oASRperg = comoTeste<AVCICPERGDBF>("ASRperg", dir);
        base.oASRresp = comoTeste<AVCICRESPDBF>("ASRresp", dir);
        base.oAPperg = comoTeste<AVCICPERGDBF>("APperg", dir);
        base.oAPresp = comoTeste<AVCICRESPDBF>("APresp", dir);
        base.oPosJan = std::make_unique<CONFIGDBF>();
        base.oPosJan->Cria("PosJan", dir, 60);
        base.oPosBrw = std::make_unique<CONFIGDBF>();
        base.oPosBrw->Cria("PosBrw", dir, 60);
    }
    ~AvaliacaoInteg() {
        base.Fim();
        OBASESIS = nullptr;
        NEXSIS = 0;
        OPARMSIS.reset();
        table::closeAllAreas();
        table::selectArea(1);
    }
    AvaliacaoInteg(const AvaliacaoInteg&) = delete;
    AvaliacaoInteg& operator=(const AvaliacaoInteg&) = delete;

    // Every present table but the control table, with its member's name.
    std::vector<std::pair<std::string, SHAREDDBF*>> tabelas() { return tabelasDe(base); }
};

// An area of its own on a table for a test's reading or writing, closed when it ends.
struct AreaTeste {
    int n = 0;
    AreaTeste(const std::string& path, bool exclusive, bool readOnly) {
        const int free = table::lowestFreeArea();
        if (free > 0 && table::selectArea(free) &&
            table::useTable(path, "TESTE_" + std::to_string(free), exclusive, readOnly))
            n = free;
    }
    ~AreaTeste() {
        if (n > 0) table::closeArea(n);
    }
    AreaTeste(const AreaTeste&) = delete;
    AreaTeste& operator=(const AreaTeste&) = delete;
    table::WorkArea* operator->() const { return table::area(n); }
};

// Appends three records to the table, each field filled by its type (memos of about 600
// characters), and marks the second one deleted. False when the table could not be written.
inline bool semeia(SHAREDDBF& t, int salt) {
    AreaTeste a(t.cArqTabela(), true, false);
    if (a.n == 0) return false;
    const auto estrutura = a->structure();
    for (int r = 1; r <= 3; ++r) {
        if (!a->appendBlank()) return false;
        for (std::size_t f = 0; f < estrutura.size(); ++f) {
            const auto& d = estrutura[f];
            const int pos = static_cast<int>(f) + 1;
            const std::string txt = "v" + std::to_string(salt) + "_" + std::to_string(r) + "_" +
                                    std::to_string(f) + " ação"_w;
            Value v;
            switch (d.type) {
            case 'C':
                v = txt.substr(0, static_cast<std::size_t>(d.width));
                break;
            case 'M':
                v = std::string(600, static_cast<char>('a' + (r + salt) % 26)) + txt;
                break;
            case 'N':
                v = static_cast<double>(r + (d.width > 1 ? salt % 10 : 0));
                break;
            case 'L':
                v = (r % 2) == 1;
                break;
            default:
                continue;
            }
            if (!a->fieldPut(pos, v)) return false;
        }
        if (r == 2 && !a->deleteRecord()) return false;
    }
    return a->commit();
}

// The live records of a table, every field as text, in physical order.
inline std::vector<std::vector<std::string>> vivos(SHAREDDBF& t) {
    std::vector<std::vector<std::string>> out;
    // Read-write and shared: memos are read through such an area.
    AreaTeste a(t.cArqTabela(), false, false);
    if (a.n == 0) return {{"<closed>"}};
    for (long r = 1; r <= a->recCount(); ++r) {
        a->goTo(r);
        if (a->deleted()) continue;
        std::vector<std::string> row;
        for (int f = 1; f <= a->fieldCount(); ++f) {
            row.push_back(CSTRCOMPILAVEL(a->fieldGet(f)));
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace vorlap::test
