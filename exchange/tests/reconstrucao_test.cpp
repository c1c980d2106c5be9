// A program copy killed at random moments of the integrity pass, that is mostly inside a
// rebuild by copy: a backup taken of the folder right then carries none of the rebuild's
// passing copies, the next opening (alone on the folder) removes them, and every table keeps
// all its live records.

#include "data/tests/integridadeprocessos.h"

#include "exchange/conteudo.h"
#include "support/archive/archive.h"
#include "support/textutil.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace vorlap::test {
namespace {

// The files of the folder whose names begin with "Tmp", in any letter case.
std::vector<std::string> copias(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (CMAIUSCULAS(name).rfind("TMP", 0) == 0) out.push_back(name);
    }
    return out;
}

using ReconstrucaoMorta = IntegridadeProcessosTest;

TEST_F(ReconstrucaoMorta, NoCopyOutlivesTheNextOpeningAndNoBackupCarriesOne) {
    const long duracao = duracaoPasso();
    // Ten seeded kills; VORLAP_MORTES asks for more.
    const char* pedidas = std::getenv("VORLAP_MORTES");
    const int mortes = pedidas ? std::atoi(pedidas) : 10;
    std::mt19937 random(48);
    int comCopias = 0;
    for (int i = 0; i < mortes; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        const std::string dir = copia("kill" + std::to_string(i));
        mataNoPasso(dir, std::to_string(i), duracao, random);
        if (!copias(dir).empty()) ++comCopias;

        // A backup of the folder as the kill left it.
        const std::string backup = fromPath(dir_.path() / ("b" + std::to_string(i) + ".bd"));
        ASSERT_TRUE(gravaArquivoDados({backup}, listaArquivosAvaliacao(dir, {}), true));
        std::vector<CipEntryInfo> entries;
        ASSERT_EQ(CipListEntries(backup, entries), kCipOk);
        for (const CipEntryInfo& e : entries)
            EXPECT_NE(CMAIUSCULAS(e.name).rfind("TMP", 0), 0u) << e.name;

        // The next opening, alone on the folder.
        limpaSobrasEnxuga(dir);
        EXPECT_EQ(copias(dir), std::vector<std::string>{});
        confere(dir);
        EXPECT_EQ(copias(dir), std::vector<std::string>{});
    }
    std::printf("%d of %d kills left a rebuild's copy behind\n", comCopias, mortes);
}

} // namespace
} // namespace vorlap::test
