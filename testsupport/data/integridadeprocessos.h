#pragma once
// The integrity pass across processes: a seeded evaluation of type 4003 prepared once, cheap
// copies of it, the pass run without a dialog, and what a folder must hold after it (every
// live record, reached through every order).

#include "support/files.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/data/integridadefixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/wait.h>
#include <thread>

namespace vorlap::test {

using Tabelas = std::map<std::string, std::vector<std::vector<std::string>>>;

class ProgressoNulo : public PROGRESSOINTEG {
public:
    void Total(int) override {}
    void Texto(const std::string&) override {}
    void Avanca() override {}
};

inline RESULTADOINTEG passa(AvaliacaoInteg& av) {
    ProgressoNulo p;
    return av.base.IntegCont(p, {"Conjunto mínimo de dados da Avaliação"_w}, {[] { return true; }});
}

inline Tabelas fotografa(AvaliacaoInteg& av) {
    Tabelas t;
    for (auto& [nome, tab] : av.tabelas())
        t[nome] = vivos(*tab);
    return t;
}

// The tables equal the seeded ones; the scores may have gained the examiners' score rows.
inline void confereVivos(const Tabelas& agora, const Tabelas& fotos) {
    Tabelas a = agora;
    const auto& ponEx = agora.at("oPonEx");
    for (const auto& row : fotos.at("oPonEx"))
        EXPECT_NE(std::find(ponEx.begin(), ponEx.end(), row), ponEx.end());
    a["oPonEx"] = fotos.at("oPonEx");
    EXPECT_EQ(a, fotos);
}

// Every live record of the tables is reached through every declared order (the orders of the
// table named semOrdens are left out).
inline void confereIndicesDe(const std::vector<std::pair<std::string, SHAREDDBF*>>& tabelas,
                             const Tabelas& fotos, const std::string& semOrdens = {}) {
    for (auto& [nome, tab] : tabelas) {
        const int area = tab->nAbre(false, true);
        ASSERT_GT(area, 0) << nome;
        table::WorkArea* a = table::area(area);
        for (int o = 1; o <= static_cast<int>(tab->acNomeNtx.size()) && nome != semOrdens; ++o) {
            a->setOrder(o);
            long n = 0;
            for (a->goTop(); !a->eof(); a->skip(1))
                ++n;
            EXPECT_EQ(n, static_cast<long>(fotos.at(nome).size())) << nome << " order " << o;
        }
        // Each declared index agrees with its table entry for entry.
        for (int o = 1; o <= static_cast<int>(tab->acNomeNtx.size()); ++o)
            EXPECT_EQ(indexDisagreement(*a, a->orderPath(o)), "") << nome;
        tab->lFecha(area);
    }
}

// Every live record is reached through every declared order.
inline void confereIndices(AvaliacaoInteg& av, const Tabelas& fotos) {
    confereIndicesDe(av.tabelas(), fotos, "oPonEx");
}

class IntegridadeProcessosTest : public DataTest {
protected:
    // The seeded evaluation of type 4003 in "modelo", closed again; its live records.
    void SetUp() override {
        DataTest::SetUp();
        modelo_ = fromPath(dir_.path() / "modelo");
        std::filesystem::create_directories(dir_.path() / "modelo");
        {
            AvaliacaoInteg av(modelo_, 4003);
            int salt = 0;
            for (auto& [nome, tab] : av.tabelas()) {
                if (nome == "oPosJan" || nome == "oPosBrw") {
                    ASSERT_TRUE(static_cast<CONFIGDBF*>(tab)->NovoValor("A", "um"));
                    continue;
                }
                ASSERT_TRUE(semeia(*tab, ++salt)) << nome;
                ASSERT_TRUE(tab->lReindexa()) << nome;
            }
            ASSERT_TRUE(av.base.oCtrl->NovoValor("DTINTEG", Date::fromYmd(2001, 2, 3)));
            fotos_ = fotografa(av);
        }
    }

    std::string copia(const std::string& name) {
        const auto to = dir_.path() / name;
        std::filesystem::copy(dir_.path() / "modelo", to, std::filesystem::copy_options::recursive);
        return fromPath(to);
    }

    // How long one pass over a fresh copy takes, in microseconds.
    long duracaoPasso() {
        AvaliacaoInteg av(copia("mede"), 4003);
        const auto t0 = std::chrono::steady_clock::now();
        passa(av);
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - t0)
            .count();
    }

    // A program copy running the pass over `dir`, killed at a moment drawn from `random`
    // between its start and `ate` microseconds after it; `nome` tells its signal file apart.
    void mataNoPasso(const std::string& dir, const std::string& nome, long ate,
                     std::mt19937& random) {
        const std::string pronto = fromPath(dir_.path() / ("pronto" + nome));
        const int child = spawn([&] {
            AvaliacaoInteg av(dir, 4003);
            writeFileBytes(toPath(pronto), "1");
            passa(av);
            return true;
        });
        waitForFile(toPath(pronto));
        std::uniform_int_distribution<long> atraso(0, ate);
        std::this_thread::sleep_for(std::chrono::microseconds(atraso(random)));
        killChild(child);
    }

    // Reopens the folder as the opening does and checks what it holds; a second pass then
    // reports nothing.
    void confere(const std::string& dir) {
        AvaliacaoInteg av(dir, 4003);
        const Tabelas agora = fotografa(av);
        confereVivos(agora, fotos_);
        confereIndices(av, agora);
        const RESULTADOINTEG r = passa(av);
        EXPECT_TRUE(r.acFalhas.empty());
        EXPECT_TRUE(r.lDataGravada);
        confereVivos(fotografa(av), fotos_);
    }

    std::string modelo_;
    Tabelas fotos_;
};

} // namespace vorlap::test
