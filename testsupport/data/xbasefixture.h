#pragma once
// The reading of a table by an independent xBase reader (Debian's XBase perl module), for the
// tests that check what the tables hold on disk.

#include "testsupport/platform/table/xbaseleitor.h"
#include "testsupport/testsupport.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vorlap::test {

// A table as an independent xBase reader (Debian's XBase perl module) sees it: the structure
// line and, per record, its deletion flag and the asked columns.
struct LeituraXBase {
    std::string fields;
    std::vector<std::vector<std::string>> records;
};

inline LeituraXBase leXBase(const std::string& table, const std::string& columns) {
    const std::string script = fromPath(fixturePath("data/tests/xbase_dump.pl"));
    const std::string command = "perl '" + script + "' '" + table + "' " + columns + " 2>&1";
    const std::string out = saidaDeComando(command);
    LeituraXBase r;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("FIELDS|", 0) == 0) r.fields = line.substr(7);
        if (line.rfind("REC|", 0) != 0) continue;
        std::vector<std::string> values;
        std::istringstream cells(line.substr(4));
        for (std::string c; std::getline(cells, c, '|');) {
            std::string v = c == "-" ? "<undef>" : "";
            for (std::size_t i = 0; c != "-" && i + 1 < c.size(); i += 2)
                v += static_cast<char>(std::stoi(c.substr(i, 2), nullptr, 16));
            values.push_back(v);
        }
        r.records.push_back(values);
    }
    return r;
}

// What the independent reader (platform/table/tests/xbase_read.pl) prints of a table of the
// folder and one of its indexes, both named in any letter case ("COMREX", "COMREX1"): a line
// "FIELDS|...", one "REC|deleted|values..." per record, then "IDX|..." in index order. Empty
// when either file is missing.
inline std::string saidaXBaseComIndice(const std::filesystem::path& folder,
                                       const std::string& table, const std::string& index,
                                       const std::string& keyFields) {
    std::string dbf, ntx;
    auto upper = [](std::string n) {
        for (auto& ch : n)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return n;
    };
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string n = upper(e.path().filename().string());
        if (n == upper(table) + ".DBF") dbf = e.path().string();
        if (n == upper(index) + ".NTX") ntx = e.path().string();
    }
    if (dbf.empty() || ntx.empty()) return {};
    return saidaXBase(dbf, ntx, keyFields);
}

} // namespace vorlap::test
