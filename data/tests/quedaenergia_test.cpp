// A power cut while an examiner saves comments: the file layer's writes and flushes are
// recorded during saves of new comments and edits of saved ones (each save one user action), and
// every state a cut may leave of the evaluation's folder (testsupport/crashstates.h) is opened
// through the table objects, first beside another copy that holds the comments table open, then
// alone. The table is never refused, every comment saved by a finished save is there whole, the
// one broken off reads as before or as after it, and every order agrees with the table or,
// beside the other copy, is refused and reported; alone, none is refused. The orders left by the
// lone opening are read by the independent xBase reader too.

#include "data/comentarios/comentario.h"
#include "platform/table/cutmarks.h"
#include "testsupport/crashstates.h"
#include "testsupport/data/comentarios_fixture.h"
#include "testsupport/filerecorder.h"
#include "testsupport/platform/table/xbaseleitor.h"
#include "testsupport/statecheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>

namespace vorlap::test {
namespace {

using namespace dados;
namespace fs = std::filesystem;
using QuedaDeEnergia = ComentariosTest;

const table::BootId kEarlierBoot = {0xB0, 0x07, 0xE4, 0x71, 0xE2, 0x01, 0x02, 0x03,
                                    0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0C};

// A comment text of `length` characters, told apart by its number and version.
std::string textoDe(int n, int version, std::size_t length) {
    char head[48];
    std::snprintf(head, sizeof head, "Comentário %03d, versão %d: "_w.c_str(), n, version);
    std::string text = head;
    while (text.size() < length)
        text += " a organização define e acompanha os seus processos"_w;
    text.resize(length);
    return text;
}

// The comment tables of a copy of the program on a folder, as far as the comments need.
struct CopiaLeve {
    BASEVORLANE base;
    CopiaLeve(const std::string& folder, int examiner) {
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(folder);
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, examiner, "CRITTST", "CODCRIT", true);
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, folder, examiner, nullptr);
    }
    ~CopiaLeve() { base.Fim(); }
};

TEST_F(QuedaDeEnergia, EveryCommentSavedBeforeIsWholeAndFoundThroughEveryOrder) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // As many comments saved before the recording as a page of the first order holds: the first
    // new one recorded splits it.
    int salvos = 0;
    {
        auto first = table::NtxFile::open(file("COMREX1.ntx"), true);
        ASSERT_TRUE(first);
        salvos = (*first)->header().maxItems;
    }
    const char* const topicos[] = {"-1", "-2"};
    for (int i = 1; i <= salvos; ++i)
        ASSERT_GT(
            novoRex(com("1.1", topicos[i % 2], 1 + i % 4,
                        textoDe(i, 0, 150 + static_cast<std::size_t>(i % 5) * 300), 1 + i % 2)),
            0)
            << i;
    const FolderImage before = readFolder(dir_.path());

    // The recorded saves: new comments, and saved ones edited (a longer text, a shorter one,
    // another topic and requirement, which move its entries in two orders).
    std::vector<std::vector<std::string>> versions;
    std::vector<std::size_t> ends;
    std::vector<FileChange> changes;
    {
        // Recorded as a machine of a boot that the cut ends: the states are opened after the
        // machine started again.
        table::OtherBootScope earlierBoot(kEarlierBoot);
        FileRecorder recorder(dir_.path());
        const auto versao = [&] {
            AreaPropria a(rex(), 1);
            ASSERT_TRUE(a.ok());
            versions.push_back(tableImage(*a));
        };
        versao();
        const int area = rex().nAbre();
        ASSERT_GT(area, 0);
        struct Gravacao {
            long record; // 0: a new comment
            const char* topic;
            int req;
            std::size_t length;
        };
        const Gravacao gravacoes[] = {{0, "-1", 1, 1400}, {7, "-1", 2, 1600}, {12, "-2", 1, 120},
                                      {0, "-2", 2, 600},  {9, "-2", 1, 450},  {0, "-1", 1, 200}};
        int novos = 0;
        for (const Gravacao& g : gravacoes) {
            const int n = g.record ? static_cast<int>(g.record) : salvos + ++novos;
            std::string code;
            long rec = g.record;
            int field = -1;
            bool written = false;
            ASSERT_TRUE(rex().lValidaGrava(code,
                                           com("1.1", g.topic, 3, textoDe(n, 1, g.length), g.req),
                                           area, rec, field, true, false, written));
            ASSERT_TRUE(written);
            if (&g == gravacoes) {
                EXPECT_GE(fs::file_size(dir_ / "COMREX1.ntx"), 4 * table::kNtxPage) << "no split";
            }
            versao();
            ends.push_back(recorder.size());
        }
        rex().lFecha(area);
        recorder.stop();
        changes = recorder.changes();
    }
    ASSERT_EQ(versions.back().size(), static_cast<std::size_t>(salvos + 3));

    // The states: at every cut point of every save.
    CrashStates states(before, changes);
    std::vector<std::size_t> cuts;
    std::vector<std::size_t> firstCuts; // the first of each save: all of it pending
    for (std::size_t k = 0; k < ends.size(); ++k) {
        const auto some = states.cutPoints(k == 0 ? 0 : ends[k - 1], ends[k]);
        firstCuts.push_back(some.front());
        cuts.insert(cuts.end(), some.begin(), some.end());
    }
    std::set<std::uint64_t> seen;
    std::vector<CrashState> all;
    const auto add = [&](const std::vector<CrashState>& more) {
        const auto fresh = states.distinct(more, seen);
        all.insert(all.end(), fresh.begin(), fresh.end());
    };
    // Every piece lost in turn in a new comment's save (which splits a page) and in an edit's;
    // prefixes of every save's writes; at the later cuts of a save, what its flushes so far
    // made durable, with or without the rest; random choices.
    add(states.lostOne(firstCuts[0]));
    add(states.lostOne(firstCuts[2]));
    std::mt19937 random(20240612);
    for (const std::size_t cut : cuts) {
        const std::size_t n = states.pending(cut).size();
        const bool first = std::find(firstCuts.begin(), firstCuts.end(), cut) != firstCuts.end();
        add(states.prefixes(cut,
                            first ? std::max<std::size_t>(1, n / 4) : std::max<std::size_t>(1, n)));
        if (!first) continue;
        add(states.randomPerFile(cut, 1, random));
        add(states.randomAcross(cut, 2, random));
    }

    std::vector<std::string> reports;
    const auto previous = table::setIndexProblemReporter(
        [&](const std::string& m, table::IndexReport) { reports.push_back(m); });
    LeitorXBase reader;
    ASSERT_TRUE(reader.ok());
    StateTally tally;
    TempDir estados;
    int numero = 0;
    for (const CrashState& state : all) {
        // Each state in a folder of its own.
        const fs::path pasta = estados / ("estado" + std::to_string(++numero));
        const std::string folderText = fromPath(pasta);
        const std::string tabela = fromPath(pasta / "COMREX.dbf");
        std::vector<std::string> indices;
        for (const std::string& name : rex().acNomeNtx)
            indices.push_back(fromPath(pasta / name));
        // The saves finished before the cut, and the one it broke off.
        std::size_t finished = 0;
        while (finished < ends.size() && state.cut >= ends[finished])
            ++finished;
        const auto& was = versions[finished];
        const auto& will = versions[std::min(finished + 1, versions.size() - 1)];
        ASSERT_TRUE(writeFolder(states.image(state), pasta));
        std::string found;
        std::vector<std::vector<long>> expected;
        std::vector<std::string> ids;
        bool readable = false;
        for (const bool alone : {false, true}) {
            reports.clear();
            const std::string phase = alone ? "alone" : "beside another copy";
            // The other copy: the comments table open in an area of its own.
            int other = 0;
            if (!alone) {
                table::selectArea(other = table::lowestFreeArea());
                if (!table::useTable(tabela, "OUTRA")) {
                    found += phase + ": the table is refused: " + table::lastOpenError() + "\n";
                    continue;
                }
            }
            {
                CopiaLeve copia(folderText, kEx);
                COMREXDBF& t = *copia.base.oComRex;
                const int area = t.nAbre();
                table::WorkArea* a = table::area(area);
                if (area == 0 || !a) {
                    found += phase + ": the table object refuses the table\n";
                } else {
                    const std::string problems =
                        recordsProblems(*a, was, will) +
                        ordersProblems(*a, indices, reports, alone, &expected);
                    if (!problems.empty()) found += phase + ":\n" + problems;
                    readable = alone && problems.empty();
                    if (readable) {
                        a->setOrder(0);
                        ids.assign(static_cast<std::size_t>(a->recCount()) + 1, "");
                        for (long r = 1; r <= a->recCount(); ++r)
                            if (a->goTo(r))
                                ids[static_cast<std::size_t>(r)] =
                                    std::to_string(static_cast<long>(nCampo(*a, "NUMEX"))) + "|" +
                                    cCampo(*a, "CODREX");
                    }
                    t.lFecha(area);
                }
            }
            if (other) table::closeArea(other);
        }
        // The independent reader walks each order as the lone opening left it.
        for (std::size_t i = 0; readable && i < indices.size(); ++i) {
            const std::string out = reader.le(tabela, indices[i], "NUMEX CODREX", "C");
            std::vector<std::string> walked, wanted;
            for (const auto& row : LeitorXBase::linhasIndice(out))
                walked.push_back(row.size() == 2 ? row[0] + "|" + row[1] : "?");
            for (const long r : expected[i])
                wanted.push_back(ids[static_cast<std::size_t>(r)]);
            if (walked == wanted) continue;
            const auto error = out.find("ERROR|");
            found += "xBase reader: " + fs::path(indices[i]).filename().string() + " gives " +
                     std::to_string(walked.size()) + " comments, the table " +
                     std::to_string(wanted.size()) +
                     (error != std::string::npos ? ": " + out.substr(error, 200) : "") + "\n";
        }
        leaveStateFolder(pasta);
        tally.add(state.family, states.describe(state), found);
    }
    table::setIndexProblemReporter(previous);

    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const std::string summary = tally.summary();
    std::printf("[ cortes  ] %zu changes recorded, %zu cut points, %zu states in %.1f s\n%s",
                changes.size(), cuts.size(), all.size(), seconds, summary.c_str());
    EXPECT_EQ(tally.failed(), 0) << summary << tally.firstFailures();
    EXPECT_GE(all.size(), 100u);
}

} // namespace
} // namespace vorlap::test
