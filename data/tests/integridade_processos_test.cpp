// The integrity pass across processes: a program copy ended at every file operation of the
// pass, or killed at random moments, loses nothing and the next pass finishes the job; a table
// held open by another copy is reported and keeps the pass due; two copies running the pass at
// once lose nothing.

#include "testsupport/data/integridadeprocessos.h"
#include "testsupport/faults.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace vorlap::test {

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
    const long duracao = duracaoPasso();
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        const std::string dir = copia("kill" + std::to_string(i));
        mataNoPasso(dir, std::to_string(i), duracao + duracao / 4, random);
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
