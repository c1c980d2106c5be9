// The tables of a received file come from another computer: whatever bytes one of them holds,
// the check before a merge refuses it or passes it without a crash and without writing.
// The first byte picks the table (examiners, comments, scores); the rest is its table file,
// beside whole tables of the other two.
#include "exchange/conferencia.h"
#include "platform/table/workarea.h"
#include "support/text1252.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace t = vorlap::table;

// The first input byte modulo 3 picks one of these names, and each name is also the base of a
// table file that cria makes, so the input replaces exactly one of the three table files.
const char* const kTabelas[] = {"EXAM", "COMREX", "PONEX"};

// Recreates the three tables in the folder, each with one record whose NUMEX is 2. The score
// record carries PERC1 of -1 and DETPON1 "{1,2}", and the comment record carries a memo, so the
// two tables the input leaves whole still hold non-empty records.
void cria(const fs::path& folder) {
    const std::string f = folder.string();
    // Closing every area first means repeated runs in one process always start with no table open.
    t::closeAllAreas();
    t::selectArea(1);
    (void)t::createTable(f + "/EXAM.DBF", {{"NUMCAND", 'N', 4, 0},
                                           {"NUMEX", 'N', 5, 0},
                                           {"INIEX", 'C', 4, 0},
                                           {"NOMEX", 'C', 40, 0},
                                           {"TEL", 'C', 40, 0},
                                           {"CIDADE", 'C', 40, 0},
                                           {"EMAIL", 'C', 40, 0},
                                           {"USAPONT", 'L', 1, 0},
                                           {"SEGSON", 'N', 8, 0},
                                           {"SEGSOFF", 'N', 8, 0},
                                           {"ITENS", 'C', 80, 0},
                                           {"COR", 'N', 8, 0}});
    // Each table is opened under its own alias, given one record, committed and closed before the
    // next is created, so every file is complete on disk before the input overwrites one of them.
    t::useTable(f + "/EXAM.DBF", "E", true);
    t::currentArea()->appendBlank();
    t::currentArea()->fieldPut("NUMEX", vorlap::Value(2));
    t::currentArea()->commit();
    t::closeArea();
    (void)t::createTable(f + "/COMREX.DBF", {{"NUMCAND", 'N', 4, 0},
                                             {"NUMEX", 'N', 5, 0},
                                             {"CODREX", 'C', 3, 0},
                                             {"CODCRIT", 'C', 7, 0},
                                             {"TEXTO", 'M', 10, 0},
                                             {"DHATZ", 'C', 14, 0}});
    t::useTable(f + "/COMREX.DBF", "C", true);
    t::currentArea()->appendBlank();
    t::currentArea()->fieldPut("NUMEX", vorlap::Value(2));
    t::currentArea()->fieldPut("CODREX", vorlap::Value("001"));
    t::currentArea()->fieldPut("TEXTO", vorlap::Value::memo("Texto"));
    t::currentArea()->commit();
    t::closeArea();
    (void)t::createTable(f + "/PONEX.DBF", {{"NUMCAND", 'N', 4, 0},
                                            {"NUMEX", 'N', 5, 0},
                                            {"CODCRIT", 'C', 7, 0},
                                            {"PERC1", 'N', 5, 1},
                                            {"DETPON1", 'C', 200, 0},
                                            {"DHATZ1", 'C', 14, 0},
                                            {"PERC2", 'N', 5, 1},
                                            {"DETPON2", 'C', 200, 0},
                                            {"DHATZ2", 'C', 14, 0}});
    t::useTable(f + "/PONEX.DBF", "P", true);
    t::currentArea()->appendBlank();
    t::currentArea()->fieldPut("NUMEX", vorlap::Value(2));
    t::currentArea()->fieldPut("PERC1", vorlap::Value(-1));
    t::currentArea()->fieldPut("DETPON1", vorlap::Value("{1,2}"));
    t::currentArea()->commit();
    t::closeArea();
}

// Reads a whole file as raw bytes; it is used to take a snapshot of the folder before and after
// the check.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // data[0] is read below to pick the table, so an empty input is skipped.
    if (size < 1) return 0;
    // The process id keeps parallel fuzzing processes in separate folders. Removing the folder
    // first clears whatever an earlier run with the same id left, and the error_code overloads
    // stop a failure here from throwing.
    const fs::path work = fs::temp_directory_path() / ("vorlap-cffuzz-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    cria(work);
    // Example: a first byte of 4 gives 4 % 3 = 1, so COMREX.DBF is truncated and replaced by the
    // remaining size - 1 bytes.
    const std::string table = kTabelas[data[0] % 3];
    {
        // The enclosing scope closes the stream, so the bytes are flushed before the snapshot is
        // taken.
        std::ofstream out(work / (table + ".DBF"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    // Records the name and bytes of each top-level entry, so the comparison below catches a
    // changed, added or removed file alike.
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(work, ec))
        before[e.path().filename().string()] = readAll(e.path());
    std::string culprit;
    (void)vorlap::motivoRecusaMescla(1010, vorlap::fromPath(work), 2, nullptr, culprit);
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(work, ec))
        after[e.path().filename().string()] = readAll(e.path());
    // Any difference stops the process, so the fuzzer keeps the input that caused it.
    if (after != before) __builtin_trap();
    // Any areas the check left open are closed before the folder is removed.
    t::closeAllAreas();
    fs::remove_all(work, ec);
    return 0;
}
