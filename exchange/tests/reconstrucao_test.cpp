// A program copy killed during the integrity pass, that is mostly inside a rebuild by copy: a
// backup taken of the folder right then carries none of the rebuild's passing copies, the next
// opening of the evaluation (alone on the folder) removes them, and every table keeps all its
// live records. Some kills land at fixed points right inside the copy step of a rebuild, the
// others at random moments of the pass.

#include "data/base/registros.h"
#include "data/base/shareddbf.h"
#include "exchange/gravacao.h"
#include "shell/integridade.h"
#include "support/archive/archive.h"
#include "support/textutil.h"
#include "testsupport/data/integridadeprocessos.h"
#include "testsupport/faults.h"
#include "testsupport/shell/pastaprograma.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <sys/wait.h>

namespace vorlap::test {
namespace {

namespace fs = std::filesystem;

// The files of the folder whose names begin with "Tmp", in any letter case.
std::set<std::string> copias(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(toPath(dir)))
        if (e.is_regular_file() && CMAIUSCULAS(fromPath(e.path().filename())).rfind("TMP", 0) == 0)
            out.insert(fromPath(e.path().filename()));
    return out;
}

// Whether the names hold a rebuild's pair: Tmp<k>.dbf with its Tmp<k>.dbt.
bool temPar(const std::set<std::string>& names) {
    std::set<std::string> upper;
    for (const std::string& n : names)
        upper.insert(CMAIUSCULAS(n));
    for (const std::string& n : upper)
        if (n.ends_with(".DBF") && upper.count(n.substr(0, n.size() - 4) + ".DBT")) return true;
    return false;
}

// The creation of a rebuild's new memo file: from there to the copy's commit the new pair
// Tmp<k>.dbf/.dbt stands in the folder.
bool criaMemoDeCopia(table::FileOp op, std::string_view path) {
    if (op != table::FileOp::Create) return false;
    const std::string name = fromPath(toPath(std::string(path)).filename());
    return lNomeCopiaEnxuga(name) && CMAIUSCULAS(name).ends_with(".DBT");
}

// The integrity pass of the open evaluation, without its dialog.
RESULTADOINTEG passaAberta() {
    ProgressoNulo p;
    return OBASESIS->IntegCont(p, {"Conjunto mínimo de dados da Avaliação"_w}, {CHKREGSBASICOS});
}

// The tables whose records the pass rebuilds by copy (the others come from the resource folder
// or are only reindexed).
bool reconstruida(const std::string& member) {
    static const std::set<std::string> soIndices{"oCrit",    "oPrat",    "oReqPrat",
                                                 "oAEXperg", "oARGperg", "oASRperg",
                                                 "oAPperg",  "oPosJan",  "oPosBrw"};
    return soIndices.count(member) == 0;
}

// Each table as in the picture: its live records counted, and the first one that differs.
void confereTabelas(const Tabelas& agora, const Tabelas& fotos) {
    for (const auto& [nome, linhas] : fotos) {
        const auto it = agora.find(nome);
        ASSERT_NE(it, agora.end()) << nome;
        EXPECT_EQ(it->second.size(), linhas.size()) << nome << ": live records";
        for (std::size_t i = 0; i < std::min(linhas.size(), it->second.size()); ++i)
            if (it->second[i] != linhas[i]) {
                ADD_FAILURE() << nome << ": record " << i + 1 << " differs";
                break;
            }
    }
    EXPECT_EQ(agora.size(), fotos.size());
}

// The live records of every table of the open evaluation; the examiners' times on line, which
// every opening and closing update, left out.
Tabelas fotografaAberta() {
    Tabelas t;
    for (auto& [nome, tab] : tabelasDe(*OBASESIS))
        t[nome] = vivos(*tab);
    std::vector<int> tempos;
    {
        dados::AreaPropria a(*OBASESIS->oExam, 0);
        for (const char* f : {"SEGSON", "SEGSOFF"})
            if (a.ok() && a->fieldPos(f) > 0) tempos.push_back(a->fieldPos(f) - 1);
    }
    for (auto& row : t["oExam"])
        for (const int f : tempos)
            if (f < static_cast<int>(row.size())) row[static_cast<std::size_t>(f)] = "-";
    return t;
}

class ReconstrucaoMorta : public DataTest {
protected:
    static constexpr int kEx = 7;

    // An evaluation of type 4003 made by the creation and opened by the opening, each of its
    // rebuilt tables seeded with live records, a deleted one and memos, passed once.
    void SetUp() override {
        DataTest::SetUp();
        programa_.prepara(dir_.path());
        ASSERT_TRUE(INICIO(folder()));
        instalaAvaliacoes();
        entradas().INTEGRIDADE = [this](bool) { ++passesPedidos_; };
        ASSERT_NO_FATAL_FAILURE(criaPastaAvaliacao("748", kEx, 4003, 1, modelo_));
        ASSERT_TRUE(ABREDIR(modelo_, kEx, 1, false));
        int salt = 0;
        for (auto& [nome, tab] : tabelasDe(*OBASESIS)) {
            if (!reconstruida(nome)) continue;
            ASSERT_TRUE(semeia(*tab, ++salt)) << nome;
            ASSERT_TRUE(tab->lReindexa()) << nome;
        }
        ASSERT_TRUE(passaAberta().acFalhas.empty());
        fotos_ = fotografaAberta();
        ASSERT_TRUE(LFECHADIR(false));
    }
    void TearDown() override {
        programa_.encerra();
        DataTest::TearDown();
    }

    std::string copia(const std::string& name) {
        const fs::path to = dir_.path() / name;
        fs::copy(toPath(modelo_), to, fs::copy_options::recursive);
        return fromPath(to);
    }

    // One pass over a fresh copy: how long it takes, in microseconds, and how many memo files
    // of rebuilds it creates.
    std::pair<long, int> mede() {
        const std::string dir = copia("mede");
        EXPECT_TRUE(ABREDIR(dir, kEx, 1, false));
        KillAfterMark counter(criaMemoDeCopia);
        const auto t0 = std::chrono::steady_clock::now();
        passaAberta();
        const long us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - t0)
                            .count();
        const int memos = counter.marks();
        LFECHADIR(false);
        return {us, memos};
    }

    // A program copy that opens the folder and runs the pass, killed right after the creation
    // of the `memo`-th rebuild memo file, `nth` file operations later; or, with memo 0, at a
    // moment drawn from `random` between the pass's start and `ate` microseconds after it.
    // False when the copy was not killed.
    bool mata(const std::string& dir, const std::string& nome, int memo, long nth, long ate,
              std::mt19937& random) {
        const fs::path pronto = dir_.path() / ("pronto" + nome);
        const int child = spawn([&] {
            if (!ABREDIR(dir, kEx, 1, false)) return false;
            std::optional<KillAfterMark> kill;
            if (memo > 0) kill.emplace(criaMemoDeCopia, memo, nth);
            writeFileBytes(pronto, "1");
            passaAberta();
            return memo == 0;
        });
        if (memo == 0) {
            waitForFile(pronto);
            std::uniform_int_distribution<long> atraso(0, ate);
            std::this_thread::sleep_for(std::chrono::microseconds(atraso(random)));
            ::kill(child, SIGKILL);
        }
        const int status = waitForChild(child);
        return status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    test::PastaPrograma programa_;
    std::string modelo_;
    Tabelas fotos_;
    int passesPedidos_ = 0; // the passes the opening asked for
};

TEST_F(ReconstrucaoMorta, NoCopyOutlivesTheNextOpeningAndNoBackupCarriesOne) {
    const auto [duracao, memos] = mede();
    ASSERT_GT(memos, 3);
    // Ten kills, four of them inside a rebuild's copy step; VORLAP_MORTES asks for more.
    const char* pedidas = std::getenv("VORLAP_MORTES");
    const int mortes = pedidas ? std::max(1, std::atoi(pedidas)) : 10;
    const int fixas = std::max(1, mortes * 4 / 10);
    std::mt19937 random(48);
    int comCopias = 0;
    for (int i = 0; i < mortes; ++i) {
        const bool fixa = i < fixas;
        // Spread over the pass's rebuilds, one to three operations into the copy.
        const int memo = fixa ? 1 + i * memos / fixas : 0;
        const long nth = 1 + i % 3;
        SCOPED_TRACE(
            "kill " + std::to_string(i) +
            (fixa ? " after rebuild memo " + std::to_string(memo) + " + " + std::to_string(nth)
                  : std::string(" at random")));
        const std::string dir = copia("kill" + std::to_string(i));
        const bool morta = mata(dir, std::to_string(i), memo, nth, duracao, random);
        const std::set<std::string> antes = copias(dir);
        if (!antes.empty()) ++comCopias;
        if (fixa) {
            ASSERT_TRUE(morta) << "the pass ended before its kill point";
            EXPECT_TRUE(temPar(antes)) << "no rebuild's pair was left: " << antes.size();
        }

        // The automatic backup of the folder as the kill left it.
        const std::string backup = CBKPAUTO(dir);
        ASSERT_FALSE(backup.empty());
        std::vector<CipEntryInfo> entries;
        ASSERT_EQ(CipListEntries(backup, entries), kCipOk);
        for (const CipEntryInfo& e : entries)
            EXPECT_NE(CMAIUSCULAS(e.name).rfind("TMP", 0), 0u) << e.name;

        // The next opening, alone on the folder: it sees the killed session (and asks for a
        // pass), no copy is left, every table holds every live record, through every order; a
        // pass then finds nothing to report.
        const int pedidos = passesPedidos_;
        ASSERT_TRUE(ABREDIR(dir, kEx, 1, false));
        EXPECT_EQ(passesPedidos_, pedidos + 1);
        EXPECT_EQ(copias(dir), std::set<std::string>{});
        const Tabelas agora = fotografaAberta();
        confereTabelas(agora, fotos_);
        confereIndicesDe(tabelasDe(*OBASESIS), agora);
        const RESULTADOINTEG r = passaAberta();
        EXPECT_TRUE(r.acFalhas.empty());
        confereTabelas(fotografaAberta(), fotos_);
        EXPECT_EQ(copias(dir), std::set<std::string>{});
        ASSERT_TRUE(LFECHADIR(false));
        EXPECT_EQ(copias(dir), std::set<std::string>{});
    }
    std::printf("%d of %d kills left a rebuild's copy behind (%d inside the copy step by "
                "design); %d rebuild memo files in a pass\n",
                comCopias, mortes, fixas, memos);
}

} // namespace
} // namespace vorlap::test
