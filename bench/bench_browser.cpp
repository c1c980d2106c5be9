// The table browser over a table of 100,000 records (four text columns and a memo), ordered by
// a column: opening it (temporary index and count), one recount, paging down with a paint per
// page into the grid's image beside a QTableView over the same rows held in memory and paged
// the same way, and a search that matches nothing (a full circle) beside a plain loop over the
// same table through the raw engine that reads the columns, upper-cases and tests the patterns.
#include "bench/benchcomum.h"
#include "data/navegador/swbrowser.h"
#include "platform/table/workarea.h"
#include "support/lists.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QTableView>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vorlap;

namespace {

constexpr int kRecords = 100000;
// Pixel size used both for the browser's grid and for the QTableView peer, so they paint the same
// area.
constexpr int kWidth = 800, kHeight = 600;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_browser");
}

// The named field of the current area as text with trailing blanks removed; empty when there is no
// current area.
std::string campo(const char* name) {
    table::WorkArea* a = table::currentArea();
    std::string s = a ? a->fieldGet(name).text() : std::string();
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The block ignores its argument and reads the field each time it is evaluated, so it follows the
// current record.
Block texto(const char* name) {
    return [name](const Array&) { return Value(campo(name)); };
}

// Five columns: four character columns of widths 6, 30, 12 and 20, and one memo column ("M").
std::vector<CAMPODBF> campos() {
    return {{"CODIGO", "C", 6, 0, texto("CODIGO"), "Código"_w, 4, POS_DIREITA, POS_TOPO, true,
             "CODIGO", texto("CODIGO")},
            {"NOME", "C", 30, 0, texto("NOME"), "Nome", 12, POS_ESQUERDA, POS_TOPO, true, "NOME",
             texto("NOME")},
            {"SETOR", "C", 12, 0, texto("SETOR"), "Setor", 6, POS_ESQUERDA, POS_TOPO, true, "SETOR",
             texto("SETOR")},
            {"CIDADE", "C", 20, 0, texto("CIDADE"), "Cidade", 8, POS_ESQUERDA, POS_TOPO, true,
             "CIDADE", texto("CIDADE")},
            {"TEXTO", "M", 10, 0, texto("TEXTO"), "Texto", 16, POS_ESQUERDA, POS_TOPO, true,
             "left(TEXTO,10)", texto("TEXTO")}};
}

// A fixed row for each index, taken from an unsigned product that wraps; for i = 0, k is 0 and the
// row is "000001", "Ana 0", "Norte", "Recife", "Observacao numero 1 sobre o processo avaliado".
std::array<std::string, 5> linha(int i) {
    static const char* nomes[] = {"Ana",   "Bruno", "Carla", "Davi",
                                  "Elisa", "Fabio", "Gil",   "Helena"};
    static const char* setores[] = {"Norte", "Sul", "Leste", "Oeste", "Centro"};
    static const char* cidades[] = {"Recife", "Curitiba", "Manaus", "Natal", "Belem", "Vitoria"};
    unsigned k = static_cast<unsigned>(i) * 2654435761u;
    char code[16];
    std::snprintf(code, sizeof code, "%06d", i + 1);
    // The name draws on k % 8 and k % 9973, the sector on bits 8 upward and the city on bits 12
    // upward, so the columns vary apart.
    return {code, std::string(nomes[k % 8]) + " " + std::to_string(k % 9973), setores[(k >> 8) % 5],
            cidades[(k >> 12) % 6],
            "Observacao numero " + std::to_string(i + 1) + " sobre o processo avaliado"};
}

// The table, made once: 100,000 records written through an exclusive area.
struct Dados {
    std::filesystem::path dir;
    std::string folder;
    SHAREDDBF t;
    // The same rows held as QStrings and sorted by name, for the in-memory QTableView peer.
    std::vector<std::array<QString, 5>> memoria;
    Dados() {
        dir = std::filesystem::temp_directory_path() /
              ("bench_browser_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        folder = fromPath(dir);
        {
            SHAREDDBF w;
            w.Cria("REGS", folder, campos(), {}, {{"Por nome", {"NOME"}}}, 0);
            const int n = w.nAbre();
            table::WorkArea* a = table::area(n);
            // The 100,000 records are appended one by one and committed once at the end.
            for (int i = 0; i < kRecords; ++i) {
                const auto r = linha(i);
                a->appendBlank();
                a->fieldPut("CODIGO", Value(r[0]));
                a->fieldPut("NOME", Value(r[1]));
                a->fieldPut("SETOR", Value(r[2]));
                a->fieldPut("CIDADE", Value(r[3]));
                a->fieldPut("TEXTO", Value::memo(r[4]));
            }
            a->commit();
            w.lFecha(n);
            w.Fim();
        }
        // `t` is the table object that every browser and peer opening uses.
        t.Cria("REGS", folder, campos(), {}, {{"Por nome", {"NOME"}}}, 12345);
        for (int i = 0; i < kRecords; ++i) {
            const auto r = linha(i);
            memoria.push_back({toQString(r[0]), toQString(r[1]), toQString(r[2]), toQString(r[3]),
                               toQString(r[4])});
        }
        // Sorted on column 1, the name, to match the "Por nome" order the browser shows.
        std::sort(memoria.begin(), memoria.end(),
                  [](const auto& x, const auto& y) { return x[1] < y[1]; });
    }
    ~Dados() {
        t.Fim();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Made once and never destroyed (its table objects would close after Qt's teardown), but its
// folder goes at exit.
Dados& dados() {
    static Dados* d = [] {
        auto* made = new Dados;
        // A static copy of the path, because the captureless atexit lambda cannot capture `made`.
        static const std::filesystem::path folder = made->dir;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return made;
    }();
    return *d;
}

// A browser ordered by name in a dialog of its own, laid out at 800 x 600.
struct Aberto {
    CAIXADIALOGO* dlg = nullptr;
    SWBROWSER* b = nullptr;
    int area = 0;
    // Opens an area on the shared table, creates the dialog and a browser over columns 1 to 5,
    // then sizes its grid to 800 x 600.
    Aberto() {
        Dados& d = dados();
        area = d.t.nAbre();
        dlg = (new CAIXADIALOGO)->Cria("Bench", 0, 0, TAM_MINIMIZA, TAM_AUTO, 0, 0, 1);
        b = (new SWBROWSER)
                ->Cria("REGS", &d.t, area, {1, 2, 3, 4, 5}, 0, 0, {}, {}, {}, BRW_BUSCA, {}, {}, 1,
                       {}, std::nullopt, {}, {}, {}, {}, dlg);
        b->oDlb->PosTam(0, 0, kWidth, kHeight);
    }
    ~Aberto() {
        // The browser is suspended before its area is closed; the dialog object is then deleted
        // through `oC3`.
        b->Suspende();
        dados().t.lFecha(area);
        delete dlg->oC3.data();
    }
};

// Read-only model over rows held by reference, so the vector must outlive the model; it answers
// only DisplayRole, with five columns.
class Modelo : public QAbstractTableModel {
public:
    explicit Modelo(const std::vector<std::array<QString, 5>>& rows) : rows_(rows) {}
    int rowCount(const QModelIndex&) const override { return static_cast<int>(rows_.size()); }
    int columnCount(const QModelIndex&) const override { return 5; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return rows_[static_cast<std::size_t>(i.row())][static_cast<std::size_t>(i.column())];
    }

    // Public wrappers for the protected reset calls, so AbertoPeer can bracket its refill of the
    // rows.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

private:
    const std::vector<std::array<QString, 5>>& rows_;
};

void BM_BrowserOpen(benchmark::State& state) {
    ensureApp();
    dados();
    for (auto _ : state) {
        // Each iteration builds and destroys a whole Aberto, so the timing covers opening and
        // teardown.
        Aberto o;
        benchmark::DoNotOptimize(o.b->nLinhas);
    }
}
BENCHMARK(BM_BrowserOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BrowserSitua(benchmark::State& state) {
    ensureApp();
    Aberto o;
    // The grid is placed on the middle row, 50,000, before the recounts are timed.
    o.b->oDlb->MoveParaLinha(kRecords / 2);
    for (auto _ : state)
        o.b->Situa();
    // The row count the browser reports after the last recount.
    state.counters["rows"] = o.b->nLinhas;
}
BENCHMARK(BM_BrowserSitua)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same table opened shared through the raw engine, ordered by name through an
// index built for the opening as the browser builds its own, and every row read in that order
// into the model of a QTableView laid out at 800 x 600.
struct AbertoPeer {
    int area = 0, saved = 0;
    std::string index;
    std::vector<std::array<QString, 5>> rows;
    // Declared after `rows`, since members are made in order, so the model binds to a vector that
    // already exists.
    Modelo model{rows};
    QTableView view;
    AbertoPeer() {
        Dados& d = dados();
        saved = table::selectedArea();
        area = table::lowestFreeArea();
        table::selectArea(area);
        table::useTable(d.folder + "/REGS.dbf", "PEER", false, false);
        table::WorkArea* a = table::area(area);
        index = d.folder + "/peeropen.ntx";
        // The name index is rebuilt at each opening, as the browser builds its own; the destructor
        // removes the file.
        static_cast<void>(a->createIndex(index, "NOME"));
        a->openIndex(index);
        a->setOrder(1);
        view.setModel(&model);
        // 17-pixel rows and no row header, the same as the page-down peer.
        view.verticalHeader()->setDefaultSectionSize(17);
        view.verticalHeader()->hide();
        view.resize(kWidth, kHeight);
        le();
    }
    // Every row read again in the order, the current one kept.
    void le() {
        static const char* names[] = {"CODIGO", "NOME", "SETOR", "CIDADE", "TEXTO"};
        table::WorkArea* a = table::area(area);
        // The record to keep, or 0 when the area is at end of file.
        const long keep = a->eof() ? 0 : a->recNo();
        int line = 0;
        model.beginReset();
        rows.clear();
        for (a->goTop(); !a->eof(); a->skip(1)) {
            std::array<QString, 5> r;
            for (std::size_t i = 0; i < r.size(); ++i) {
                std::string v = a->fieldGet(names[i]).text();
                while (!v.empty() && v.back() == ' ')
                    v.pop_back();
                r[i] = toQString(v);
            }
            rows.push_back(std::move(r));
            // `line` is the 1-based position of the kept record, set at its first match only.
            if (a->recNo() == keep && line == 0) line = static_cast<int>(rows.size());
        }
        model.endReset();
        // The pass leaves the area at end of file, so it returns to the kept record.
        if (keep > 0) a->goTo(keep);
        // Row `line - 1` becomes current, or row 0 when the record was not found; a record at
        // position 50,000 gives row 49,999.
        view.setCurrentIndex(model.index(std::max(line, 1) - 1, 0));
    }
    ~AbertoPeer() {
        table::closeArea(area);
        table::selectArea(saved);
        std::error_code ec;
        std::filesystem::remove(index, ec);
    }
};

void BM_BrowserOpen_Peer(benchmark::State& state) {
    ensureApp();
    dados();
    for (auto _ : state) {
        AbertoPeer o;
        benchmark::DoNotOptimize(o.rows.size());
    }
}
BENCHMARK(BM_BrowserOpen_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BrowserSitua_Peer(benchmark::State& state) {
    ensureApp();
    AbertoPeer o;
    table::area(o.area)->goTop();
    // Skipping 49,999 from the top lands on the 50,000th record by name, like the browser's middle
    // row.
    table::area(o.area)->skip(kRecords / 2 - 1);
    for (auto _ : state)
        o.le();
    state.counters["rows"] = static_cast<double>(o.rows.size());
}
BENCHMARK(BM_BrowserSitua_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BrowserPageDown(benchmark::State& state) {
    ensureApp();
    Aberto o;
    TABELA* g = o.b->oDlb;
    long pages = 0;
    for (auto _ : state) {
        // When the grid has reached its last line, it goes back to the top with timing paused, so
        // every timed step is a page down.
        if (g->nLinAtual >= g->nLinhas) {
            state.PauseTiming();
            o.b->Situa(); // back to the first row through a recount, not a long skip
            g->TrataTecla(36);
            state.ResumeTiming();
        }
        g->TrataTecla(34); // paints the page into the grid's image
        ++pages;
    }
    state.counters["rows_per_page"] = g->nLinsTela;
    // Items are pages, so the rate reads as pages per second.
    state.SetItemsProcessed(pages);
}
BENCHMARK(BM_BrowserPageDown)->Unit(benchmark::kMicrosecond);

void BM_PeerTableViewPageDown(benchmark::State& state) {
    ensureApp();
    Modelo model(dados().memoria);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(17);
    view.verticalHeader()->hide();
    view.resize(kWidth, kHeight);
    view.setCurrentIndex(model.index(0, 0));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    long pages = 0;
    for (auto _ : state) {
        // Wraps to row 0 outside timing once the last row is current.
        if (view.currentIndex().row() >= kRecords - 1) {
            state.PauseTiming();
            view.setCurrentIndex(model.index(0, 0));
            state.ResumeTiming();
        }
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&view, &key);
        // Painting into an image the size of the grid matches the browser's paint into its own
        // image.
        view.render(&image);
        ++pages;
    }
    state.SetItemsProcessed(pages);
}
BENCHMARK(BM_PeerTableViewPageDown)->Unit(benchmark::kMicrosecond);

void BM_BrowserSearchNoMatch(benchmark::State& state) {
    ensureApp();
    // A sink that answers every message with 1 is installed for the search; the earlier one is
    // restored afterwards.
    const MessageSink before = installMessageSink([](const Mensagem&) { return 1; });
    Aberto o;
    for (auto _ : state)
        benchmark::DoNotOptimize(o.b->lPesquisa("nada que exista, xyzzy", false, true));
    installMessageSink(before);
}
BENCHMARK(BM_BrowserSearchNoMatch)->Unit(benchmark::kMillisecond)->Iterations(2);

// The raw loop in record order (`indexed` 0) or in an index on the name, as the browser walks.
void BM_PeerRawEngineSearch(benchmark::State& state) {
    ensureApp();
    Dados& d = dados();
    const int saved = table::selectedArea();
    const int n = table::lowestFreeArea();
    table::selectArea(n);
    table::useTable(d.folder + "/REGS.dbf", "PEER", false, true);
    table::WorkArea* a = table::area(n);
    const std::string index = d.folder + "/peer.ntx";
    if (state.range(0)) {
        // The index is built only when missing, and its file is not the one AbertoPeer builds and
        // removes.
        if (!std::filesystem::exists(index)) static_cast<void>(a->createIndex(index, "NOME"));
        a->openIndex(index);
        a->setOrder(1);
    }
    // Patterns are made from the same search text as the browser's, upper-cased.
    const std::vector<std::string> patterns = ACPADROES(CMAIUSCULAS("nada que exista, xyzzy"));
    const char* names[] = {"CODIGO", "NOME", "SETOR", "CIDADE", "TEXTO"};
    long matches = 0;
    for (auto _ : state) {
        a->goTop();
        while (!a->eof()) {
            // Each field is trimmed and wrapped in 0xFE bytes, then the whole row is upper-cased
            // and tested against the patterns.
            std::string row = "\xfe";
            for (const char* f : names) {
                std::string v = a->fieldGet(f).text();
                while (!v.empty() && v.back() == ' ')
                    v.pop_back();
                row += v;
                row += '\xfe';
            }
            if (LSELPORPADROES(CMAIUSCULAS(row), patterns, false)) ++matches;
            a->skip(1);
        }
    }
    benchmark::DoNotOptimize(matches);
    // The peer's area is closed and the earlier selection restored, so later benchmarks find the
    // areas as before.
    table::closeArea(n);
    table::selectArea(saved);
}
// Argument 0 walks in record order and 1 in name order, with two iterations each.
BENCHMARK(BM_PeerRawEngineSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
