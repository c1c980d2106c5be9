// The text export of the team's report over 20 examiners x 500 team comments of about 300
// characters on 40 items of the shipped set "CRITRE", written to a file by its generator, beside
// a hand-written peer doing the core of the same work in the same run: the engine reading the
// same records, deciphering each text and writing it as a line to a file.
#include "bench/benchcomum.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/tabelas/basevorlane.h"
#include "exchange/textoexport.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/nativefiles.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// 20 examiners with 500 comments each give the 10,000 rows that both benchmarks write out.
constexpr int kExaminadores = 20;
constexpr int kPorExaminador = 500;
// This caps how many distinct items the rows are spread over. Topics of items past the first 40
// are never used.
constexpr int kItens = 40;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_textoexport");
}

// Builds a 300-byte text starting with "Comentário n: ". Words are then added cyclically, starting
// at word n mod 15, so neighbouring comments begin differently. For example, n = 3 starts with
// "práticas".
std::string comentario(int n) {
    static const char* words[] = {"A",           "organização", "demonstra",       "práticas",
                                  "de",          "liderança",   "sistematizadas,", "com",
                                  "indicadores", "e",           "metas",           "coerentes",
                                  "com",         "as",          "estratégias."};
    std::string s = "Comentário " + std::to_string(n) + ": ";
    for (std::size_t i = static_cast<std::size_t>(n); s.size() < 300; ++i)
        s += fromUtf8(words[i % 15]) + " ";
    // The loop stops once the size reaches 300, so it can overshoot. This cut makes every text
    // exactly 300 bytes, possibly mid-word.
    s.resize(300);
    return s;
}

struct Stage {
    fs::path dir;
    BASEVORLANE base;
    std::string saida, saidaPar, tabela;
    Stage() {
        // The process id in the folder name keeps parallel runs from sharing or deleting each
        // other's files.
        dir = fs::temp_directory_path() / ("vorlap_bench_texto_" + std::to_string(::getpid()));
        fs::create_directories(dir / "dados");
        vorlap::bench::preparaPastaPrograma(dir, VORLAP_RECURSOS_CIP);
        const std::string dados = fromPath(dir / "dados");
        // The base is created before the tables, since each table's Cria receives &base.
        base.Cria();
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, 1, "CRITRE", "CODCRIT", true);
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, dados, 1);
        base.oPonEx = std::make_unique<PONEXDBF>();
        base.oPonEx->Cria(&base, dados, 1, nullptr);
        base.oPonItem = std::make_unique<PONITEMDBF>();
        base.oPonItem->Cria(&base, dados, 1, nullptr);
        base.oPonItem->lChkRegs(NCANDSIS);
        base.oComRa = std::make_unique<COMRADBF>();
        base.oComRa->Cria(&base, dados, 1, nullptr);
        // The global base pointer is set only after all tables exist. The destructor clears it
        // before base.Fim().
        OBASESIS = &base;
        // The first 40 items that have topics, with their topics.
        std::map<std::string, std::vector<std::string>> porItem;
        std::vector<std::string> itens;
        // Codes that are empty, end in '*', have no parent, or are their own parent are skipped.
        // Only topics under an item are collected.
        for (const auto& t : base.oCrit->acCodCrit(0, -3)) {
            if (t.empty() || t.back() == '*') continue;
            const std::string item = base.oCrit->cSuperCodCrit(t);
            if (item.empty() || item == t) continue;
            if (!porItem.count(item)) {
                // Once 40 items are held, new items are ignored. Topics of items already held keep
                // being appended.
                if (static_cast<int>(itens.size()) == kItens) continue;
                itens.push_back(item);
            }
            porItem[item].push_back(t);
        }
        const int area = base.oComRa->nAbre(true);
        table::WorkArea* a = table::area(area);
        int n = 0;
        for (int ex = 1; ex <= kExaminadores; ++ex) {
            for (int i = 0; i < kPorExaminador; ++i, ++n) {
                // Rows rotate through the items by n mod itens.size(). Fewer than 40 items found
                // gives a shorter rotation.
                const auto& topicos = porItem[itens[static_cast<std::size_t>(n) % itens.size()]];
                char code[4];
                // i stays below 500, so the code runs from "000" to "499". Its four bytes hold
                // three digits plus the terminator.
                std::snprintf(code, sizeof code, "%03d", i % 1000);
                a->appendBlank();
                a->fieldPut("NUMCAND", Value(NCANDSIS));
                a->fieldPut("NUMEX", Value(ex));
                a->fieldPut("CODRA", Value(std::string(code)));
                // The group code joins the examiner written by cStrN at width 5 with the
                // three-digit code. For example, examiner 3 with i = 7 gives cStrN(3, 5) + "007".
                a->fieldPut("CODGRUPORA", Value(dados::cStrN(ex, 5) + code));
                a->fieldPut("CODCRIT",
                            Value(topicos[static_cast<std::size_t>(n / kItens) % topicos.size()]));
                a->fieldPut("PFOM", Value(1 + n % 4));
                a->fieldPut("INDREQ", Value(1 + n % 3));
                // The text is stored enciphered by CCRIPTO. The peer has to run CDECRIPTO on each
                // row to get it back.
                a->fieldPut("TEXTO", Value::memo(CCRIPTO(comentario(n))));
                // Every row is written with IGNRA false, so the peer's skip never fires and both
                // benchmarks cover all rows.
                a->fieldPut("IGNRA", Value(false));
            }
        }
        // Rows are committed and the area closed before timing starts, so the peer can reopen the
        // file by its path.
        a->commit();
        base.oComRa->lFecha(area);
        tabela = fromPath(dir / "dados" / "COMRA.DBF");
        saida = fromPath(dir / "ra.txt");
        saidaPar = fromPath(dir / "par.txt");
    }
    // Teardown runs in reverse order: global pointer, base, shell services, then the folder.
    // Removal errors go into ec and are not thrown.
    ~Stage() {
        OBASESIS = nullptr;
        base.Fim();
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// This function-local static is built by whichever benchmark runs first and is shared by both.
Stage& stage() {
    static Stage s;
    return s;
}

void BM_RATexto(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const FileHandle f = fileCreate(s.saida);
        {
            // The writer lives in its own block, so it is done with the file before the file's
            // length is read below.
            SaidaTexto out(f);
            if (!LGERARATEXTO(out, NCANDSIS, 0, "Candidata", 1, true, false))
                state.SkipWithError("export failed");
        }
        // Seeking to origin 2 with offset 0 returns the end position, which is taken as the file's
        // size.
        bytes = fileSeek(f, 0, 2);
        fileClose(f);
    }
    // Only the last iteration's size is reported.
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RATexto)->Unit(benchmark::kMillisecond);

// The peer: the same records read by the engine, each text deciphered and written as a line.
void BM_LacoManual(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const FileHandle f = fileCreate(s.saidaPar);
        // The selected area is saved and a free area is used, so the table opens without
        // disturbing open areas. The selection is restored after closing.
        const int saved = table::selectedArea();
        const int n = table::lowestFreeArea();
        table::selectArea(n);
        if (!table::useTable(s.tabela, "PAR", false, true)) {
            state.SkipWithError("open failed");
            break;
        }
        table::WorkArea* a = table::currentArea();
        std::string buffer;
        for (a->goTop(); !a->eof(); a->skip()) {
            if (a->fieldGet("IGNRA").logical()) continue;
            // Each line is written as "  ++ ", the deciphered and trimmed text, then CRLF.
            buffer += "  ++ ";
            buffer += CTRIMCRLF(CDECRIPTO(a->fieldGet("TEXTO").text()));
            buffer += "\r\n";
            if (buffer.size() >= 64 * 1024) {
                fileWrite(f, buffer.data(), static_cast<long>(buffer.size()));
                buffer.clear();
            }
        }
        // This writes the tail left below 64 KiB, which may be empty.
        fileWrite(f, buffer.data(), static_cast<long>(buffer.size()));
        table::closeArea(n);
        table::selectArea(saved);
        bytes = fileSeek(f, 0, 2);
        fileClose(f);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LacoManual)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
