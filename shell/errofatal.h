#pragma once
// The fatal-error handler: the report of an unexpected run-time error, appended to
// "LogDeErros.txt" in the program folder and shown in the dialog "ErroFatal"; then every table
// is closed and the program ends with exit status 1. A second error while a report is being made
// ends the program at once. Also the safety nets that bring every unexpected failure here: the
// uncaught-exception handler, Qt's fatal messages and the crash signals (whose short report is
// written with plain system calls on an alternate stack).

#include "support/vorerror.h"

#include <string>

namespace vorlap {

// The report's text (lines ended by CR LF), for the given date "dd/mm/yy" and time "hh:mm:ss".
std::string relatorioErroFatal(const VorError& error, const std::string& date,
                               const std::string& time);
// The call stack here, innermost first, as "routine (line)"; frames without a name are left out.
std::vector<std::string> pilhaDeChamadas(int skip = 0);

// The handler itself (installed as the shell service behind LERROFATAL).
[[noreturn]] void erroFatalShell(const VorError& error);

// Installs the uncaught-exception handler, the Qt message handler for fatal messages and the
// crash signal handlers. Called by the entry point before anything else can fail; call
// `atualizaRedesDeSeguranca` again once the program folder, title and version are known.
void instalaRedesDeSeguranca();
void atualizaRedesDeSeguranca();

} // namespace vorlap
