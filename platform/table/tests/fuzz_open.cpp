// Fuzzing the opening and reading of tables, memo files and index files.
// The first byte chooses what the rest is: 0 a table; 1 a table and its memo file, split at
// the second byte's share of the rest; 2 an index file over a fixed small table; 3 the journal
// of a fixed small table with a memo file (its mark and the table's birth number put in, so
// that its machines and record images are read: an opening after a cut mends the table by it).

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
    for (const char* f : {"/f.dbf", "/f.dbt", "/f.ntx", "/f.dbj"})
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
    const std::string journal = folder() + "/f.dbj";
    ::unlink(table.c_str());
    ::unlink(memo.c_str());
    ::unlink(index.c_str());
    ::unlink(journal.c_str());
    const int mode = data[0] % 4;
    const std::uint8_t* rest = data + 2;
    const std::size_t restSize = size - 2;
    if (mode == 0) {
        write(table, rest, restSize);
    } else if (mode == 1) {
        const std::size_t split = restSize * data[1] / 255;
        write(table, rest, split);
        write(memo, rest + split, restSize - split);
    } else if (mode == 3) {
        if (!createTable(table, {{"K", 'C', 3, 0}, {"M", 'M', 10, 0}})) return 0;
        selectArea(1);
        if (useTable(table)) {
            WorkArea* a = currentArea();
            for (const char* k : {"AB", "A", "C", "BB"})
                a->appendWith({{1, Value(k)}, {2, Value(std::string(300, k[0]))}});
            a->commit();
        }
        closeAllAreas();
        unsigned char birth[4] = {};
        if (FILE* f = std::fopen(table.c_str(), "rb")) {
            if (std::fseek(f, 24, SEEK_SET) != 0 || std::fread(birth, 1, 4, f) != 4) birth[0] = 0;
            std::fclose(f);
        }
        std::string bytes(reinterpret_cast<const char*>(rest), restSize);
        if (bytes.size() >= 12) {
            bytes.replace(0, 4, "VTJ1");
            bytes.replace(8, 4, reinterpret_cast<const char*>(birth), 4);
        }
        write(journal, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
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
    if (mode == 3) {
        // Alone as well: the journal read again by a user that mends.
        closeAllAreas();
        selectArea(1);
        if (useTable(table, "", true)) readEverything(currentArea(), 2000);
    }
    (void)readStructure(table);
    closeAllAreas();
    return 0;
}
