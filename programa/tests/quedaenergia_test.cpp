// A power cut while the examiner saves comments in a real evaluation, every window real. The
// file layer's writes and flushes are recorded while the program saves one comment after another
// (each save one user action); from the recording, states that a cut during a save may leave of
// the evaluation's folder are made (testsupport/crashstates.h): a journaled index page lost with
// the header's commit of its change kept, the table's header count kept without its record, a
// memo block lost with the record's pointer to it kept. The program started again on each opens
// the evaluation, tells the user (a message box), and every comment saved before the cut is there,
// whole, found through every order; the one the cut broke off is there whole or not at all. A
// state that lost nothing is opened first: the same checks, and no message.
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/cutmarks.h"
#include "platform/table/ntx.h"
#include "platform/table/workarea.h"
#include "programa/tests/percurso.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/crashstates.h"
#include "testsupport/filerecorder.h"
#include "testsupport/statecheck.h"
#include "testsupport/testsupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace vorlap::percurso {
namespace {

namespace fs = std::filesystem;
using test::CrashState;
using test::CrashStates;
using test::FileChange;
using test::PendingPiece;

const table::BootId kEarlierBoot = {0xB0, 0x07, 0xE4, 0x71, 0xE2, 0x01, 0x02, 0x03,
                                    0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0D};

// A comment text of a few memo blocks, told apart by its number.
std::string textoDe(int n) {
    char head[48];
    std::snprintf(head, sizeof head, "Comentário %03d: "_w.c_str(), n);
    std::string text = head;
    while (text.size() < 300 + static_cast<std::size_t>(n % 3) * 400)
        text += "a organização define, acompanha e melhora os seus processos; "_w;
    return text;
}

bool termina(const std::string& name, const std::string& extension) {
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.size() >= extension.size() &&
           lower.compare(lower.size() - extension.size(), extension.size(), extension) == 0;
}

// What a case loses of the pieces pending at the cut before a save's flushes: the pieces lost,
// none when the save does not give the case (the next save is tried). The table's file name
// is "COMREX.dbf" in any letter case, its memo file and indexes beside it.
using Escolha = std::function<std::vector<std::size_t>(const std::vector<PendingPiece>& pieces,
                                                       const std::vector<FileChange>& changes,
                                                       std::size_t from)>;

// A page of an index written in place by a journaled change (after its journal, before the
// header's commit of the change), in a 4 KiB page of the file other than the header's.
std::vector<std::size_t> paginaJournal(const std::vector<PendingPiece>& pieces,
                                       const std::vector<FileChange>&, std::size_t from) {
    for (std::size_t q = 0; q < pieces.size(); ++q) {
        const PendingPiece& p = pieces[q];
        if (p.change < from || p.truncation || !termina(p.name, ".ntx") ||
            p.offset < static_cast<off_t>(test::kCachePage))
            continue;
        const std::string journal = p.name.substr(0, p.name.size() - 4) + ".ntj";
        bool journaled = false, committed = false;
        for (const PendingPiece& r : pieces) {
            journaled = journaled || (r.change >= from && r.change < p.change && r.name == journal);
            committed = committed || (r.change > p.change && r.name == p.name && !r.truncation &&
                                      r.offset < static_cast<off_t>(table::kNtxPage));
        }
        if (journaled && committed) return {q};
    }
    return {};
}

// The new record's bytes of the table (every piece of the write), its header's count kept.
std::vector<std::size_t> registroNovo(const std::vector<PendingPiece>& pieces,
                                      const std::vector<FileChange>& changes, std::size_t from) {
    for (std::size_t q = 0; q < pieces.size(); ++q) {
        const PendingPiece& p = pieces[q];
        // An append (the write ends with the file's end byte) wholly past the header's page.
        const FileChange& c = changes[p.change];
        if (p.change < from || p.truncation || !termina(p.name, "comrex.dbf") ||
            c.offset < static_cast<off_t>(test::kCachePage) || c.bytes.empty() ||
            c.bytes.back() != '\x1A')
            continue;
        std::vector<std::size_t> all;
        for (std::size_t r = 0; r < pieces.size(); ++r)
            if (pieces[r].change == p.change) all.push_back(r);
        return all;
    }
    return {};
}

// The first block of the new memo text, written at the memo file's end, past its first 4 KiB.
std::vector<std::size_t> blocoMemo(const std::vector<PendingPiece>& pieces,
                                   const std::vector<FileChange>&, std::size_t from) {
    for (std::size_t q = 0; q < pieces.size(); ++q) {
        const PendingPiece& p = pieces[q];
        if (p.change >= from && !p.truncation && termina(p.name, "comrex.dbt") &&
            p.offset >= static_cast<off_t>(test::kCachePage) && p.length >= 512)
            return {q};
    }
    return {};
}

struct Caso {
    const char* nome;
    Escolha perde;        // empty: nothing lost (the whole save on the disk)
    bool todoComprimento; // the files as long as all their writes made them
};

// The folder of a program copied, its evaluation's files replaced by those of the state.
bool montaPasta(const fs::path& programa, const fs::path& copia, const std::string& avaliacao,
                const test::FolderImage& image) {
    fs::remove_all(copia);
    fs::copy(programa, copia, fs::copy_options::recursive);
    const fs::path dados = copia / avaliacao;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dados))
        if (e.is_regular_file()) files.push_back(e.path());
    for (const fs::path& f : files)
        fs::remove(f);
    for (const auto& [name, bytes] : image)
        if (!test::writeFileBytes(dados / name, bytes)) return false;
    return true;
}

TEST(QuedaDeEnergia, TheNextOpeningTellsTheUserAndKeepsEveryCommentSavedBeforeWhole) {
    test::TempDir dir;
    const fs::path programa = dir.path() / "programa";
    std::string avaliacao; // the evaluation's folder, in the program folder
    test::FolderImage before;
    std::vector<FileChange> changes;
    std::vector<std::vector<std::string>> versions; // the comments after each save
    std::vector<std::size_t> ends;                  // where each save ended in the recording
    std::vector<std::string> indices;               // the comment table's index files
    fs::create_directories(programa);
    {
        // The recorded session runs as a machine of a boot that the cut ends: the states are
        // opened after the machine started again.
        table::OtherBootScope earlierBoot(kEarlierBoot);
        Programa::Opcoes o;
        o.pasta = fromPath(programa);
        Programa p(o);
        ASSERT_TRUE(p.iniciado());
        ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
        const fs::path dados = toPath(CDIRDADOS);
        avaliacao = fs::relative(dados, programa).string();
        COMREXDBF& rex = *OBASESIS->oComRex;
        for (const std::string& name : rex.acNomeNtx)
            indices.push_back(name);
        const std::vector<std::string> itens = OBASESIS->oCrit->acCodCrit(0, -1);
        ASSERT_GE(itens.size(), 2u);
        const auto versao = [&] {
            const int area = rex.nAbre();
            ASSERT_GT(area, 0);
            versions.push_back(test::tableImage(*table::area(area)));
            rex.lFecha(area);
        };
        before = test::readFolder(dados);
        test::FileRecorder recorder(dados);
        versao();
        // Comments until a save splits an index page beyond the first 4 KiB of its file (so
        // that the header and the page lie in pages of their own of the page cache).
        for (int n = 1; n <= 120; ++n) {
            ASSERT_TRUE(
                comentaIndividual(itens[static_cast<std::size_t>(n % 2)], textoDe(n), 1 + n % 2))
                << n;
            versao();
            ends.push_back(recorder.size());
            // The save's writes, as pending at one of its cut points.
            const auto all = recorder.changes();
            const std::size_t from = ends.size() > 1 ? ends[ends.size() - 2] : 0;
            const CrashStates sofar({}, all);
            bool found = false;
            for (const std::size_t cut : sofar.cutPoints(from, all.size()))
                found = found || !paginaJournal(sofar.pending(cut), all, from).empty();
            if (found) break;
        }
        recorder.stop();
        changes = recorder.changes();
        ASSERT_TRUE(p.sai()) << resumo(p.vistos());
    }
    CrashStates states(before, changes);
    // The cut points of a save: before each of its flushes.
    const auto cortes = [&](std::size_t save) {
        return states.cutPoints(save == 0 ? 0 : ends[save - 1], ends[save]);
    };

    const Caso casos[] = {
        {"nothing lost", {}, true},
        {"a journaled index page lost, the header's commit kept", paginaJournal, true},
        {"the table's header count kept without its record", registroNovo, false},
        {"a memo block lost, the record's pointer to it kept", blocoMemo, true},
    };
    int numero = 0;
    const auto confere = [&](const Caso& caso) {
        // The state: the first save that gives the case, cut before the first of its flushes
        // that has it pending.
        CrashState state;
        std::size_t save = 0;
        if (!caso.perde) {
            state = {"nothing lost", changes.size(), true, {}};
            save = ends.size();
        } else {
            bool given = false;
            for (; save < ends.size() && !given; ++save) {
                const std::size_t from = save == 0 ? 0 : ends[save - 1];
                for (const std::size_t cut : cortes(save)) {
                    const auto lost = caso.perde(states.pending(cut), changes, from);
                    if (lost.empty()) continue;
                    state = {caso.nome, cut, caso.todoComprimento,
                             std::vector<bool>(states.pending(cut).size(), true)};
                    for (const std::size_t q : lost)
                        state.kept[q] = false;
                    given = true;
                    break;
                }
            }
            ASSERT_TRUE(given) << "no save gives the case";
            --save;
        }
        // The saves finished before the cut, and the one it broke off.
        const auto& was = versions[save];
        const auto& will = versions[std::min(save + 1, versions.size() - 1)];
        const fs::path copia = dir.path() / ("caso" + std::to_string(++numero));
        ASSERT_TRUE(montaPasta(programa, copia, avaliacao, states.image(state)));
        const std::string estado = states.describe(state);

        Programa::Opcoes o;
        o.pasta = fromPath(copia);
        Programa p(o);
        ASSERT_TRUE(p.iniciado());
        ASSERT_TRUE(p.abreAvaliacao()) << estado << resumo(p.vistos());
        ASSERT_NE(OBASESIS, nullptr);
        // The user is told what was checked and mended of the comments table (a cut that lost
        // nothing cannot be told from one that did: its opening tells as much).
        std::vector<Visto> novas;
        for (const Visto& v : p.vistos()) {
            if (v.ident == "LogIn" || v.ident == "AberturaAvaliacao") continue;
            if (CMAIUSCULAS(v.texto).find("COMREX") != std::string::npos) novas.push_back(v);
        }
        EXPECT_FALSE(novas.empty()) << estado << resumo(p.vistos());
        // Every comment saved before is there, whole, found through every order.
        COMREXDBF& rex = *OBASESIS->oComRex;
        const int area = rex.nAbre();
        table::WorkArea* a = table::area(area);
        ASSERT_TRUE(area > 0 && a)
            << estado << " the comment table is not opened" << resumo(p.vistos());
        std::vector<std::string> paths;
        for (const std::string& name : indices)
            paths.push_back(fromPath(toPath(rex.cDir) / name));
        EXPECT_EQ(test::recordsProblems(*a, was, will), "") << estado << resumo(novas);
        EXPECT_EQ(test::ordersProblems(*a, paths, {}, true), "") << estado << resumo(novas);
        rex.lFecha(area);
        EXPECT_TRUE(p.sai()) << resumo(p.vistos());
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        confere(caso);
    }
}

} // namespace
} // namespace vorlap::percurso
