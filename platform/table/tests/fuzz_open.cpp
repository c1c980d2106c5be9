// Fuzzing the opening and reading of tables, memo files and index files.
// The first byte chooses what the rest is: 0 a table; 1 a table and its memo file, split at
// the second byte's share of the rest; 2 an index file over a fixed small table.

#include "platform/table/workarea.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace vorlap;
using namespace vorlap::table;

namespace {

char folderName[] = "/tmp/vorlap-fuzz-table-XXXXXX";

void removeFolder() {
    for (const char* f : {"/f.dbf", "/f.dbt", "/f.ntx"})
        ::unlink((std::string(folderName) + f).c_str());
    ::rmdir(folderName);
}

std::string folder() {
    static const bool made = [] {
        if (!::mkdtemp(folderName)) std::abort();
        std::atexit(removeFolder);
        return true;
    }();
    (void)made;
    return folderName;
}

void write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void readEverything(WorkArea* a, int steps) {
    a->goTop();
    for (int i = 0; i < steps && !a->eof(); ++i) {
        for (int pos = 1; pos <= a->fieldCount(); ++pos)
            (void)a->read(pos);
        a->skip();
    }
    a->goBottom();
    a->skip(-3);
    a->goTo(2);
    if (a->order() > 0) {
        a->seek(std::string_view("A"), true);
        a->seek(std::string_view(""));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string table = folder() + "/f.dbf";
    const std::string memo = folder() + "/f.dbt";
    const std::string index = folder() + "/f.ntx";
    ::unlink(table.c_str());
    ::unlink(memo.c_str());
    ::unlink(index.c_str());
    const int mode = data[0] % 3;
    const std::uint8_t* rest = data + 2;
    const std::size_t restSize = size - 2;
    if (mode == 0) {
        write(table, rest, restSize);
    } else if (mode == 1) {
        const std::size_t split = restSize * data[1] / 255;
        write(table, rest, split);
        write(memo, rest + split, restSize - split);
    } else {
        if (!createTable(table, {{"K", 'C', 3, 0}, {"M", 'M', 10, 0}})) return 0;
        selectArea(1);
        if (useTable(table)) {
            for (const char* k : {"AB", "A", "C", "BB"}) {
                WorkArea* a = currentArea();
                a->appendBlank();
                a->fieldPut(1, Value(k));
            }
        }
        closeAllAreas();
        write(index, rest, restSize);
    }
    selectArea(1);
    if (useTable(table)) {
        WorkArea* a = currentArea();
        if (mode == 2) a->openIndex(index);
        readEverything(a, 2000);
    }
    (void)readStructure(table);
    closeAllAreas();
    return 0;
}
