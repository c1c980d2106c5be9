// The table objects beside the raw table engine doing the same file work in the same run:
//  - opening a settings table object (structure check, index check) and reading one setting,
//    beside the engine opening the table read-only to read its structure, then exclusively
//    with its index, seeking the key and parsing the value;
//  - reading one setting through an existing settings object, beside the engine opening the
//    table with its index, seeking and parsing;
//  - rebuilding a 10,000-record table by copy (lEnxuga: checked copy, flushed, swapped so that
//    a crash loses nothing), beside the engine holding the old table exclusively, creating the
//    new table, appending the old one into it, flushing it and renaming it over the old files.
#include "data/base/configdbf.h"
#include "data/base/shareddbf.h"
#include "platform/table/workarea.h"
#include "support/valuetext.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

constexpr int kRecords = 10000;

struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/vorlap-bench-data-XXXXXX";
        path = ::mkdtemp(name) ? fs::path(name) : fs::temp_directory_path();
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& n) const { return (path / n).string(); }
};

// "Config" with the start-up defaults and a few more keys.
void makeSettings(const Folder& f) {
    CONFIGDBF config;
    Value font = Array{"Microsoft Sans Serif", 15, false, false};
    INICCONFIG(config, f.path.string(), font);
    for (int i = 0; i < 20; ++i)
        config.NovoValor("Chave" + std::to_string(i), Array{i, "texto", true});
    config.Fim();
}

void BM_ObjectOpenAndReadSetting(benchmark::State& state) {
    Folder f;
    makeSettings(f);
    for (auto _ : state) {
        CONFIGDBF config;
        config.Cria("Config", f.path.string(), 16, 200);
        benchmark::DoNotOptimize(config.uValor("MinutosPorPV"));
        config.Fim();
    }
}
BENCHMARK(BM_ObjectOpenAndReadSetting);

void BM_EngineOpenAndReadSetting(benchmark::State& state) {
    Folder f;
    makeSettings(f);
    const std::string table = f.file("Config.dbf");
    const std::string index = f.file("Config.ntx");
    const table::Structure declared = {{"PARAMETRO", 'C', 16, 0}, {"VALOR", 'C', 200, 0}};
    std::string key = "MinutosPorPV";
    key.resize(16, ' ');
    for (auto _ : state) {
        table::selectArea(1);
        if (!table::useTable(table, "", false, true)) state.SkipWithError("open");
        benchmark::DoNotOptimize(table::currentArea()->structure() == declared);
        table::closeArea(1);
        if (!table::fileExists(index)) state.SkipWithError("index");
        if (!table::useTable(table, "", true)) state.SkipWithError("open");
        table::WorkArea* a = table::currentArea();
        a->openIndex(index);
        a->seek(std::string_view(key));
        benchmark::DoNotOptimize(UVALOREXP(a->fieldGet(2).text()));
        table::closeArea(1);
    }
}
BENCHMARK(BM_EngineOpenAndReadSetting);

void BM_ObjectReadSetting(benchmark::State& state) {
    Folder f;
    makeSettings(f);
    CONFIGDBF config;
    config.Cria("Config", f.path.string(), 16, 200);
    for (auto _ : state)
        benchmark::DoNotOptimize(config.uValor("MinutosPorPV"));
    config.Fim();
}
BENCHMARK(BM_ObjectReadSetting);

void BM_EngineReadSetting(benchmark::State& state) {
    Folder f;
    makeSettings(f);
    const std::string table = f.file("Config.dbf");
    std::string key = "MinutosPorPV";
    key.resize(16, ' ');
    for (auto _ : state) {
        table::selectArea(1);
        if (!table::useTable(table, "", true)) state.SkipWithError("open");
        table::WorkArea* a = table::currentArea();
        a->openIndex(f.file("Config.ntx"));
        a->seek(std::string_view(key));
        benchmark::DoNotOptimize(UVALOREXP(a->fieldGet(2).text()));
        table::closeArea(1);
    }
}
BENCHMARK(BM_EngineReadSetting);

std::vector<CAMPODBF> itemFields() {
    std::vector<CAMPODBF> fields;
    fields.push_back({"CODIGO", "C", 10, 0});
    fields.push_back({"NOME", "C", 30, 0});
    fields.push_back({"QTD", "N", 10, 2});
    fields.push_back({"TEXTO", "M", 10, 0});
    return fields;
}

// 10,000 records, one in ten deleted, each with a short memo.
void makeItems(const Folder& f) {
    SHAREDDBF t;
    t.Cria("ITENS", f.path.string(), itemFields(), {{"ITENSCOD", "CODIGO"}}, {}, 0);
    const int area = t.nAbre();
    table::WorkArea* a = table::area(area);
    for (int i = 0; i < kRecords; ++i) {
        a->appendBlank();
        a->fieldPut(1, Value("K" + std::to_string(i)));
        a->fieldPut(2, Value("Item n\xfamero " + std::to_string(i)));
        a->fieldPut(3, Value(i * 0.25));
        a->fieldPut(4, Value("Texto do item " + std::to_string(i)));
        if (i % 10 == 3) a->deleteRecord();
    }
    a->commit();
    t.lFecha(area);
    t.Fim();
}

void BM_ObjectRebuildByCopy(benchmark::State& state) {
    Folder f;
    makeItems(f);
    SHAREDDBF t;
    t.Cria("ITENS", f.path.string(), itemFields(), {{"ITENSCOD", "CODIGO"}}, {}, 0);
    for (auto _ : state)
        if (!t.lEnxuga()) state.SkipWithError("rebuild");
    t.Fim();
}
BENCHMARK(BM_ObjectRebuildByCopy)->Unit(benchmark::kMillisecond);

void BM_EngineRebuildByCopy(benchmark::State& state) {
    Folder f;
    makeItems(f);
    const std::string table = f.file("ITENS.dbf");
    for (auto _ : state) {
        const auto structure = table::readStructure(table);
        if (!structure || !table::createTable(f.file("Tmp1.dbf"), *structure))
            state.SkipWithError("create");
        table::selectArea(2);
        if (!table::useTable(table, "", true)) state.SkipWithError("open");
        table::selectArea(1);
        if (!table::useTable(f.file("Tmp1.dbf"), "", true)) state.SkipWithError("open");
        if (!table::area(1)->appendFrom(*table::area(2)) || !table::area(1)->commit())
            state.SkipWithError("copy");
        table::closeArea(1);
        table::closeArea(2);
        table::removeFile(f.file("ITENSCOD.ntx"));
        if (!table::renameFile(f.file("Tmp1.dbt"), f.file("ITENS.dbt")) ||
            !table::renameFile(f.file("Tmp1.dbf"), table))
            state.SkipWithError("rename");
    }
}
BENCHMARK(BM_EngineRebuildByCopy)->Unit(benchmark::kMillisecond);

} // namespace
