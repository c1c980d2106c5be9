// A power cut while a table with a memo field, none of whose records holds a text, is rebuilt by
// copy (packed, as the integrity pass does): in every state a cut may leave of the folder
// (testsupport/crashstates.h), the table's memo file and the memo staged to take its place start
// with their header, and the table object opens the table with its live records. No text is
// copied, so nothing but the copy's commit flushes the new memo file's header before its rename.

#include "data/base/shareddbf.h"
#include "platform/table/cutmarks.h"
#include "platform/table/dbt.h"
#include "testsupport/crashstates.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/filerecorder.h"

#include <filesystem>
#include <random>
#include <set>

namespace vorlap::test {
namespace {

namespace fs = std::filesystem;

const table::BootId kBootDoEnxugamento = {0xB0, 0x07, 0x3C, 0x11, 0xE2, 0x01, 0x02, 0x03,
                                          0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0D};

using EnxugamentoInterrompido = DataTest;

void criaItens(SHAREDDBF& t, const std::string& folder) {
    t.Cria("ITENS", folder, {{"CODIGO", "C", 3, 0}, {"TEXTO", "M", 10, 0}},
           {{"ITENSCOD", "CODIGO"}}, {}, 1);
}

// The codes of the live records, in physical order.
std::vector<std::string> codigosVivos(SHAREDDBF& t) {
    std::vector<std::string> out;
    const int area = t.nAbre();
    if (area == 0) return {"<not opened>"};
    table::WorkArea* a = table::area(area);
    for (long r = 1; r <= a->recCount(); ++r)
        if (a->goTo(r) && !a->deleted()) out.push_back(a->fieldGet("CODIGO").text());
    t.lFecha(area);
    return out;
}

TEST_F(EnxugamentoInterrompido, NenhumEstadoDeixaUmArquivoDeMemosSemCabecalho) {
    std::vector<std::string> vivos;
    {
        SHAREDDBF t;
        criaItens(t, folder());
        const int area = t.nAbre();
        ASSERT_GT(area, 0);
        table::WorkArea* a = table::area(area);
        for (const char* code : {"001", "002", "003", "004"}) {
            const long r = t.nNovoRegistro(area);
            ASSERT_GT(r, 0);
            ASSERT_TRUE(a->fieldPut("CODIGO", Value(code)));
            ASSERT_TRUE(a->commit());
            a->unlockRecord(r);
            t.nDestrava(r);
        }
        ASSERT_TRUE(a->goTo(2) && a->lockRecord() && a->deleteRecord() && a->commit());
        a->unlockAll();
        t.lFecha(area);
        vivos = codigosVivos(t);
        t.Fim();
    }
    ASSERT_EQ(vivos.size(), 3u);
    const FolderImage before = readFolder(dir_.path());

    std::vector<FileChange> changes;
    {
        table::OtherBootScope earlierBoot(kBootDoEnxugamento);
        FileRecorder recorder(dir_.path());
        SHAREDDBF t;
        criaItens(t, folder());
        ASSERT_TRUE(t.lEnxuga());
        t.Fim();
        recorder.stop();
        changes = recorder.changes();
    }

    CrashStates states(before, changes);
    std::mt19937 random(20240713);
    std::set<std::uint64_t> seen;
    std::vector<CrashState> all;
    for (const std::size_t cut : states.cutPoints(0, changes.size()))
        for (const auto& more :
             {states.lostOne(cut), states.prefixes(cut), states.randomPerFile(cut, 2, random),
              states.randomAcross(cut, 4, random)}) {
            const auto fresh = states.distinct(more, seen);
            all.insert(all.end(), fresh.begin(), fresh.end());
        }

    TempDir estados;
    int numero = 0;
    int falhas = 0;
    for (const CrashState& state : all) {
        const fs::path pasta = estados / ("estado" + std::to_string(++numero));
        ASSERT_TRUE(writeFolder(states.image(state), pasta));
        std::string found;
        for (const char* memo : {"ITENS.dbt", "ITENS.dtn"}) {
            const table::FileHandle f(
                table::openAnyCase(fromPath(pasta / memo), table::OpenMode::Read));
            if (f.valid() && table::memoHeaderMissing(f.fd()))
                found += std::string(memo) + " has no header; ";
        }
        {
            SHAREDDBF t;
            criaItens(t, fromPath(pasta));
            const std::vector<std::string> agora = codigosVivos(t);
            if (agora != vivos) found += "the live records differ; ";
            t.Fim();
        }
        table::closeAllAreas();
        if (!found.empty() && ++falhas <= 3)
            ADD_FAILURE() << states.describe(state) << "\n" << found;
    }
    EXPECT_EQ(falhas, 0) << "of " << all.size() << " states";
    EXPECT_GE(all.size(), 20u);
}

} // namespace
} // namespace vorlap::test
