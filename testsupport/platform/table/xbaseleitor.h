#pragma once
// A table and one of its indexes as an independent xBase reader (Debian's XBase and
// XBase::Index perl modules) reads them, for the tests that check what the engine leaves on disk.

#include "testsupport/testsupport.h"

#include <cstdio>
#include <string>

namespace vorlap::test {

// What a shell command prints (its standard output, and its errors where it sends them there).
inline std::string saidaDeComando(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// What platform/table/tests/xbase_read.pl prints of the table `dbf` and its index `ntx`: a line
// "FIELDS|...", one "REC|deleted|values..." per record, then "IDX|..." with the values of
// `fields` (names apart by spaces) of each record in the index's order; the reader's own error
// text when it cannot read them.
inline std::string saidaXBase(const std::string& dbf, const std::string& ntx,
                              const std::string& fields) {
    const std::string script = fromPath(fixturePath("platform/table/tests/xbase_read.pl"));
    return saidaDeComando("perl '" + script + "' '" + dbf + "' '" + ntx + "' " + fields + " 2>&1");
}

} // namespace vorlap::test
