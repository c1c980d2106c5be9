// A save of a verification-point group through its table object, which puts each point's fields
// one call each (twelve for a point changed, sixteen for a new one), recorded as a machine of a
// boot that a cut ends. Every state a kill or a cut may leave of the folder is opened through the
// table object, beside another copy that holds the table (no one mends it) and alone: each point
// reads as before the save or as after it, a new point whole or absent, and every order agrees
// with the table or is reported.

#include "data/visita/ponver.h"
#include "platform/table/cutmarks.h"
#include "testsupport/crashstates.h"
#include "testsupport/data/comentarios_fixture.h"
#include "testsupport/data/pontosfixture.h"
#include "testsupport/filerecorder.h"
#include "testsupport/statecheck.h"

#include <random>
#include <set>

namespace vorlap::test {
namespace {

using namespace dados;
namespace fs = std::filesystem;

const table::BootId kEarlierBootPV = {0xB0, 0x07, 0xE4, 0x71, 0xE2, 0x01, 0x02, 0x03,
                                      0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x22};

class MudancaInteira : public ComentariosTest {
protected:
    void SetUp() override {
        ComentariosTest::SetUp();
        criaTabelasVisita(base(), folder(), kEx);
    }
    PONVERDBF& pv() { return pontosDe(base()); }
};

TEST_F(MudancaInteira, UmaGravacaoDePontosCortadaEmQualquerEscritaDeixaCadaPontoInteiro) {
    const auto linha = [](const std::string& place, const std::string& role) {
        return DETPV{place, role, "", "", ""};
    };
    {
        const int area = pv().nAbre();
        GRUPOPV g;
        ASSERT_TRUE(
            pv().lLeGrupoPV(true, area, false, "", std::string("1.1-1"), std::nullopt, 1, "", g));
        g.cTexto = "Verificar os registros de compras.";
        g.aDet[0] = linha("SEDE", "GERENTE");
        g.aDet[1] = linha("FILIAL", "DIRETOR");
        ASSERT_TRUE(pv().lGravaGrupoPV(area, g));
        pv().lFecha(area);
    }
    const FolderImage before = readFolder(dir_.path());

    // The recorded save: both points changed, a third one new.
    std::vector<std::vector<std::string>> versions;
    std::vector<FileChange> changes;
    std::size_t end = 0;
    {
        table::OtherBootScope earlierBoot(kEarlierBootPV);
        FileRecorder recorder(dir_.path());
        const auto versao = [&] {
            AreaPropria a(pv(), 0);
            ASSERT_TRUE(a.ok());
            versions.push_back(tableImage(*a));
        };
        versao();
        const int area = pv().nAbre();
        ASSERT_TRUE(table::area(area)->goTo(1));
        GRUPOPV g;
        ASSERT_TRUE(pv().lLeGrupoPV(false, area, false, "", {}, {}, {}, "", g));
        g.cTexto = "Verificar os registros de compras e de vendas.";
        g.aDet[0] = linha("SEDE NOVA", "PRESIDENTE");
        g.aDet[1] = linha("FILIAL SUL", "GERENTE");
        g.aDet[2] = linha("DEPOSITO", "ALMOXARIFE");
        ASSERT_TRUE(pv().lGravaGrupoPV(area, g));
        pv().lFecha(area);
        versao();
        end = recorder.size();
        recorder.stop();
        changes = recorder.changes();
    }
    ASSERT_EQ(versions[0].size(), 2u);
    ASSERT_EQ(versions[1].size(), 3u);

    // Every kill (each prefix of the writes) and cuts at every cut point.
    CrashStates states(before, changes);
    std::set<std::uint64_t> seen;
    std::vector<CrashState> all;
    const auto add = [&](const std::vector<CrashState>& more) {
        const auto fresh = states.distinct(more, seen);
        all.insert(all.end(), fresh.begin(), fresh.end());
    };
    std::mt19937 random(20261217);
    for (const std::size_t cut : states.cutPoints(0, end)) {
        add(states.prefixes(cut));
        add(states.lostOne(cut));
        add(states.randomAcross(cut, 2, random));
    }

    std::vector<std::string> reports;
    const auto previous = table::setIndexProblemReporter(
        [&](const std::string& m, table::IndexReport) { reports.push_back(m); });
    StateTally tally;
    TempDir estados;
    int numero = 0;
    for (const CrashState& state : all) {
        const fs::path pasta = estados / ("estado" + std::to_string(++numero));
        ASSERT_TRUE(writeFolder(states.image(state), pasta));
        const std::string folderText = fromPath(pasta);
        std::vector<std::string> indices;
        for (const std::string& name : pv().acNomeNtx)
            indices.push_back(fromPath(pasta / name));
        const auto& was = state.cut >= end ? versions[1] : versions[0];
        std::string found;
        for (const bool alone : {false, true}) {
            reports.clear();
            const std::string phase = alone ? "alone" : "beside another copy";
            int other = 0;
            if (!alone) {
                table::selectArea(other = table::lowestFreeArea());
                if (!table::useTable(fromPath(pasta / "PONVER.dbf"), "OUTRA")) {
                    found += phase + ": the table is refused: " + table::lastOpenError() + "\n";
                    continue;
                }
            }
            {
                PONVERDBF t;
                t.Cria(nullptr, folderText, 13);
                const int area = t.nAbre();
                table::WorkArea* a = table::area(area);
                if (area == 0 || !a) {
                    found += phase + ": the table object refuses the table\n";
                } else {
                    const std::string problems = recordsProblems(*a, was, versions[1]) +
                                                 ordersProblems(*a, indices, reports, alone);
                    if (!problems.empty()) found += phase + ":\n" + problems;
                    t.lFecha(area);
                }
                t.Fim();
            }
            if (other) table::closeArea(other);
        }
        leaveStateFolder(pasta);
        tally.add(state.family, states.describe(state), found);
    }
    table::setIndexProblemReporter(previous);
    std::printf("[ cortes  ] %zu changes recorded, %zu states\n%s", changes.size(), all.size(),
                tally.summary().c_str());
    EXPECT_EQ(tally.failed(), 0) << tally.summary() << tally.firstFailures();
    EXPECT_GE(all.size(), 50u);
}

} // namespace
} // namespace vorlap::test
