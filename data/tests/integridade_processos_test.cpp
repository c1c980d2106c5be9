// The integrity pass across processes: a program copy ended at every file operation of the
// pass, or killed at random moments, loses nothing and the next pass finishes the job; a table
// held open by another copy is reported and keeps the pass due; two copies running the pass at
// once lose nothing.

#include "integridadefixture.h"

#include "datafixture.h"
#include "support/files.h"
#include "testsupport/faults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vorlap::test {

namespace {

using Tabelas = std::map<std::string, std::vector<std::vector<std::string>>>;

class ProgressoNulo : public PROGRESSOINTEG {
public:
    void Total(int) override {}
    void Texto(const std::string&) override {}
    void Avanca() override {}
};

RESULTADOINTEG passa(AvaliacaoInteg& av) {
    ProgressoNulo p;
    return av.base.IntegCont(p, {"Conjunto mínimo de dados da Avaliação"_w},
                             {[] { return true; }});
}

Tabelas fotografa(AvaliacaoInteg& av) {
    Tabelas t;
    for (auto& [nome, tab] : av.tabelas())
        t[nome] = vivos(*tab);
    return t;
}

// The tables equal the seeded ones; the scores may have gained the examiners' score rows.
void confereVivos(const Tabelas& agora, const Tabelas& fotos) {
    Tabelas a = agora;
    const auto& ponEx = agora.at("oPonEx");
    for (const auto& row : fotos.at("oPonEx"))
        EXPECT_NE(std::find(ponEx.begin(), ponEx.end(), row), ponEx.end());
    a["oPonEx"] = fotos.at("oPonEx");
    EXPECT_EQ(a, fotos);
}

// Every live record is reached through every declared order.
void confereIndices(AvaliacaoInteg& av, const Tabelas& fotos) {
    for (auto& [nome, tab] : av.tabelas()) {
        const int area = tab->nAbre(false, true);
        ASSERT_GT(area, 0) << nome;
        table::WorkArea* a = table::area(area);
        for (int o = 1; o <= static_cast<int>(tab->acNomeNtx.size()) && nome != "oPonEx"; ++o) {
            a->setOrder(o);
            long n = 0;
            for (a->goTop(); !a->eof(); a->skip(1))
                ++n;
            EXPECT_EQ(n, static_cast<long>(fotos.at(nome).size())) << nome << " order " << o;
        }
        tab->lFecha(area);
    }
}

} // namespace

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
        std::filesystem::copy(dir_.path() / "modelo", to,
                              std::filesystem::copy_options::recursive);
        return fromPath(to);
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

TEST_F(IntegridadeProcessosTest, EndedAtAnyFileOperationThePassLosesNothing) {
    long operations = 0;
    {
        AvaliacaoInteg av(copia("conta"), 4003);
        FileFaults counter;
        EXPECT_TRUE(passa(av).acFalhas.empty());
        operations = counter.count();
    }
    ASSERT_GT(operations, 50);
    // Every operation with VORLAP_VARREDURA_COMPLETA set; a stride through them otherwise.
    const long stride = std::getenv("VORLAP_VARREDURA_COMPLETA") ? 1 : operations / 11 + 1;
    for (long k = 1; k <= operations; k += stride) {
        SCOPED_TRACE("operation " + std::to_string(k));
        const std::string dir = copia("k" + std::to_string(k));
        const int child = spawn([&] {
            AvaliacaoInteg av(dir, 4003);
            FileFaults crash(k, FileFaults::Kind::Crash);
            passa(av);
            return true;
        });
        ASSERT_TRUE(succeeded(child));
        confere(dir);
    }
}

TEST_F(IntegridadeProcessosTest, KilledAtRandomMomentsThePassLosesNothing) {
    std::mt19937 random(25);
    long duracao = 0;
    {
        AvaliacaoInteg av(copia("mede"), 4003);
        const auto t0 = std::chrono::steady_clock::now();
        passa(av);
        duracao = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - t0)
                      .count();
    }
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        const std::string dir = copia("kill" + std::to_string(i));
        const std::string pronto = fromPath(dir_.path() / ("pronto" + std::to_string(i)));
        const int child = spawn([&] {
            AvaliacaoInteg av(dir, 4003);
            writeFileBytes(toPath(pronto), "1");
            passa(av);
            return true;
        });
        waitForFile(toPath(pronto));
        std::uniform_int_distribution<long> atraso(0, duracao + duracao / 4);
        std::this_thread::sleep_for(std::chrono::microseconds(atraso(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        confere(dir);
    }
}

TEST_F(IntegridadeProcessosTest, ATableHeldByAnotherCopyIsReportedAndKeepsThePassDue) {
    const std::string dir = copia("presa");
    const std::string pronto = fromPath(dir_.path() / "presa_pronto");
    const std::string fim = fromPath(dir_.path() / "presa_fim");
    const int child = spawn([&] {
        SHAREDDBF t;
        t.Cria("Locais", dir, camposTeste(), indicesTeste("Locais"), {}, 200);
        const int area = t.nAbre();
        if (area == 0) return false;
        writeFileBytes(toPath(pronto), "1");
        waitForFile(toPath(fim));
        t.lFecha(area);
        t.Fim();
        return true;
    });
    waitForFile(toPath(pronto));
    {
        AvaliacaoInteg av(dir, 4003);
        const RESULTADOINTEG r = passa(av);
        EXPECT_EQ(r.acFalhas, std::vector<std::string>{"Locais de visita"});
        EXPECT_FALSE(r.lDataGravada);
        EXPECT_EQ(av.base.oCtrl->uValor("DTINTEG"), Value(Date::fromYmd(2001, 2, 3)));
        EXPECT_EQ(shown(Mensagem::Tipo::Alerta).size(), 1u);
        confereVivos(fotografa(av), fotos_);
    }
    writeFileBytes(toPath(fim), "1");
    ASSERT_TRUE(succeeded(child));
    confere(dir);
}

TEST_F(IntegridadeProcessosTest, TwoCopiesRunningThePassAtOnceLoseNothing) {
    const std::string dir = copia("duas");
    const std::string vai = fromPath(dir_.path() / "duas_vai");
    std::vector<int> filhos;
    for (int i = 0; i < 2; ++i)
        filhos.push_back(spawn([&] {
            AvaliacaoInteg av(dir, 4003);
            waitForFile(toPath(vai));
            passa(av);
            return true;
        }));
    writeFileBytes(toPath(vai), "1");
    for (const int f : filhos)
        EXPECT_TRUE(succeeded(f));
    confere(dir);
}

} // namespace vorlap::test
