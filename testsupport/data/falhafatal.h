#pragma once
// For a child process that must meet a fatal error: the program folder it runs from, and each
// fatal error written as one line "description|file|attempts" to a log the parent reads, after
// which the child ends.

#include "support/files.h"
#include "support/shellservices.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vorlap::test {

inline void registraFalhasFataisEm(const std::filesystem::path& log, std::string programa) {
    ShellServices s;
    s.programFolder = [programa] { return programa; };
    s.fatalError = [log](const VorError& error) {
        std::ofstream(log, std::ios::app) << error.descricao << "|" << CREMOVECAMINHO(error.arquivo)
                                          << "|" << error.tentativas << "\n";
        ::_exit(0);
    };
    installShellServices(s);
}

} // namespace vorlap::test
