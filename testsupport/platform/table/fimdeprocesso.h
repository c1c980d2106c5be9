#pragma once
// A process that ends with tables open, for the tests of the ways a process ends (a return from
// main, exit(), the end of a desktop session): the tables it leaves open, and what their folder
// must hold once it has ended, as after a closing: every record it wrote, no journal, no
// machine's name in an index. The process's standard error (where the sanitizers report) goes to
// a file the test reads.

#include "platform/table/cutmarks.h"
#include "platform/table/fileio.h"
#include "platform/table/tablejournal.h"
#include "platform/table/workarea.h"
#include "testsupport/testsupport.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace vorlap::test {

// The tables: one opened shared, one exclusively, each with a memo field and an index.
inline const char* const kTabelasDoFim[] = {"partilhada", "sozinha"};

inline std::string tabelaDoFim(const std::string& dir, int which) {
    return dir + "/" + kTabelasDoFim[which];
}

// Makes the tables in `dir`, with two records each (before the process that ends starts).
inline bool criaTabelasDoFim(const std::string& dir) {
    for (int t = 0; t < 2; ++t) {
        const std::string path = tabelaDoFim(dir, t);
        if (!table::createTable(path, {{"NOME", 'C', 10, 0}, {"TEXTO", 'M', 10, 0}})) return false;
        table::selectArea(1);
        if (!table::useTable(path, "", true)) return false;
        table::WorkArea* a = table::currentArea();
        for (const char* name : {"um", "dois"})
            if (!a->appendWith({{1, Value(name)}, {2, Value(std::string(name) + "!")}}))
                return false;
        const bool ok = a->commit() && a->createIndex(path, "NOME");
        table::closeAllAreas();
        if (!ok) return false;
    }
    return true;
}

// In the process that ends: the shared table with a record appended and another's memo changed,
// each committed (its write period open), and the exclusive one with a record appended and held
// back (written at its closing), both with their index open, in areas 1 and 2, left open.
inline bool escreveEDeixaAberto(const std::string& dir) {
    table::selectArea(1);
    if (!table::useTable(tabelaDoFim(dir, 0))) return false;
    table::WorkArea* a = table::currentArea();
    if (a->openIndex(tabelaDoFim(dir, 0)) != table::IndexStatus::Ok) return false;
    if (!a->appendWith({{1, Value("tres")}, {2, Value("tres!")}}) || !a->commit()) return false;
    a->unlockAll();
    a->setOrder(0);
    if (!a->goTo(1) || !a->lockRecord() || !a->fieldPuts({{2, Value("um, de novo")}}) ||
        !a->commit())
        return false;
    a->unlockAll();
    table::selectArea(2);
    if (!table::useTable(tabelaDoFim(dir, 1), "", true)) return false;
    a = table::currentArea();
    if (a->openIndex(tabelaDoFim(dir, 1)) != table::IndexStatus::Ok) return false;
    return a->appendWith({{1, Value("tres")}, {2, Value("tres!")}});
}

// What the folder holds that a closing would not have left, once the process ended: a journal,
// a machine's name in an index (the slots of its header, bytes 600-855), a record missing or
// other than written. Empty when nothing.
inline std::string problemasDoFim(const std::string& dir) {
    std::string found;
    for (int t = 0; t < 2; ++t) {
        const std::string path = tabelaDoFim(dir, t);
        if (table::fileExists(table::tableJournalName(path + ".dbf")))
            found += std::string(kTabelasDoFim[t]) + ": its journal is left\n";
        unsigned char slots[table::kWriterSlots * table::kBootBytes]{};
        const table::FileHandle index(table::openFile(path + ".ntx", table::OpenMode::Read));
        if (!index.valid() || !table::readAt(index.fd(), slots, sizeof slots, 600))
            found += std::string(kTabelasDoFim[t]) + ": its index cannot be read\n";
        else if (!table::SlotTable{slots, table::kBootBytes}.allFree())
            found += std::string(kTabelasDoFim[t]) + ": its index names a writer\n";
    }
    // The records as written, read alone (which mends nothing that a closing left whole).
    for (int t = 0; t < 2; ++t) {
        table::selectArea(1);
        if (!table::useTable(tabelaDoFim(dir, t), "", true)) {
            found += std::string(kTabelasDoFim[t]) + ": " + table::lastOpenError() + "\n";
            continue;
        }
        table::WorkArea* a = table::currentArea();
        std::string records;
        for (long r = 1; r <= a->recCount(); ++r) {
            a->goTo(r);
            std::string name = a->fieldGet(1).text();
            name.erase(name.find_last_not_of(' ') + 1);
            records += name + "=" + a->fieldGet(2).text() + ";";
        }
        const std::string expected =
            t == 0 ? "um=um, de novo;dois=dois!;tres=tres!;" : "um=um!;dois=dois!;tres=tres!;";
        if (records != expected)
            found += std::string(kTabelasDoFim[t]) + ": holds " + records + "\n";
        table::closeAllAreas();
    }
    return found;
}

// The process's standard error from here on goes to the file.
inline bool mandaErrosPara(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::dup2(fd, 2) == 2;
    ::close(fd);
    return ok;
}

// A sanitizer's finding in what a process wrote to its standard error (the lines from the first
// one on), or empty.
inline std::string achadoDoSanitizer(const std::string& errors) {
    for (const char* sign : {"Sanitizer", "runtime error", "double free", "free(): "}) {
        const auto at = errors.find(sign);
        if (at != std::string::npos) return errors.substr(errors.rfind('\n', at) + 1, 3000);
    }
    return {};
}

} // namespace vorlap::test
