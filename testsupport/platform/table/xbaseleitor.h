#pragma once
// A table and one of its indexes as an independent xBase reader (Debian's XBase and
// XBase::Index perl modules) reads them, for the tests that check what the engine leaves on disk.

#include "testsupport/testsupport.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorlap::test {

// What a shell command prints (its standard output, and its errors where it sends them there).
inline std::string saidaDeComando(const std::string& command) {
    std::string out;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return out;
    const int pid = startProgram({"/bin/sh", "-c", command}, nullptr, -1, fds[1]);
    ::close(fds[1]);
    char buffer[4096];
    while (pid > 0 && readFromChild(fds[0], buffer, 1)) {
        out += buffer[0];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (pid > 0) waitForChild(pid);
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

// One reader process for many tables (the script without arguments): each question is answered
// as saidaXBase answers it, without starting the reader again. Ends the process with the object.
class LeitorXBase {
public:
    LeitorXBase() {
        int toReader[2], fromReader[2];
        if (::pipe2(toReader, O_CLOEXEC) != 0) return;
        if (::pipe2(fromReader, O_CLOEXEC) != 0) {
            ::close(toReader[0]);
            ::close(toReader[1]);
            return;
        }
        const std::string script = fromPath(fixturePath("platform/table/tests/xbase_read.pl"));
        pid_ = startProgram({"perl", script}, nullptr, toReader[0], fromReader[1], fromReader[1]);
        ::close(toReader[0]);
        ::close(fromReader[1]);
        in_ = ::fdopen(toReader[1], "w");
        out_ = ::fdopen(fromReader[0], "r");
    }
    ~LeitorXBase() {
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
        if (pid_ > 0) waitForChild(pid_);
    }
    LeitorXBase(const LeitorXBase&) = delete;
    LeitorXBase& operator=(const LeitorXBase&) = delete;

    bool ok() const { return pid_ > 0 && in_ && out_; }
    // What the reader prints of the table `dbf` and its index `ntx` ("ERROR|..." when it cannot
    // read them); empty when the reader is gone. An index whose key is an expression rather
    // than a field needs the key's type: "C" or "N".
    std::string le(const std::string& dbf, const std::string& ntx, const std::string& fields,
                   const std::string& keyType = {}) {
        if (!ok()) return {};
        std::fprintf(in_, "%s\t%s\t%s\t%s\n", dbf.c_str(), ntx.c_str(), fields.c_str(),
                     keyType.c_str());
        std::fflush(in_);
        std::string out;
        char* line = nullptr;
        std::size_t size = 0;
        ssize_t n = 0;
        while ((n = ::getline(&line, &size, out_)) > 0) {
            const std::string text(line, static_cast<std::size_t>(n));
            if (text == "END\n") break;
            out += text;
        }
        std::free(line);
        return out;
    }
    // The rows "IDX|..." of an answer, split at '|' (the leading "IDX" left out).
    static std::vector<std::vector<std::string>> linhasIndice(const std::string& answer) {
        std::vector<std::vector<std::string>> rows;
        std::istringstream in(answer);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("IDX|", 0) != 0) continue;
            std::vector<std::string> cells;
            std::istringstream parts(line.substr(4));
            for (std::string cell; std::getline(parts, cell, '|');)
                cells.push_back(cell);
            rows.push_back(std::move(cells));
        }
        return rows;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

// What the independent reader finds different in the orders of a table after the engine's lone
// opening: its walk through each index file `paths[i]` must give, in the number field `field`,
// the values of the records `expected[i]` lists (record numbers, as ordersProblems gives them),
// `valueOf` telling a record's value. Empty when the reader agrees; else a line per order,
// each beginning "xBase reader:".
inline std::string xbaseOrdersProblems(LeitorXBase& reader, const std::string& table,
                                       const std::vector<std::string>& paths,
                                       const std::vector<std::vector<long>>& expected,
                                       const std::string& field,
                                       const std::function<long(long)>& valueOf) {
    std::string found;
    for (std::size_t i = 0; i < paths.size() && i < expected.size(); ++i) {
        const std::string out = reader.le(table, paths[i], field, "C");
        std::vector<long> walked, wanted;
        for (const auto& row : LeitorXBase::linhasIndice(out))
            walked.push_back(row.empty() ? 0 : std::atol(row[0].c_str()));
        for (const long record : expected[i])
            wanted.push_back(valueOf(record));
        if (walked == wanted) continue;
        const auto error = out.find("ERROR|");
        found += "xBase reader: " + std::filesystem::path(paths[i]).filename().string() +
                 " gives " + std::to_string(walked.size()) + " records, the table " +
                 std::to_string(wanted.size()) +
                 (error != std::string::npos ? ": " + out.substr(error, 200) : "") + "\n";
    }
    return found;
}

} // namespace vorlap::test
