#pragma once
// The toolkit's dispatcher: every block of the program's code that the toolkit runs (menu items,
// buttons, timers, change notifications, may-close checks) runs through it. An exception that
// leaves the block never unwinds through the framework: it goes to the fatal-error handler
// (LERROFATAL), which ends the program. No text of the standard library's exceptions becomes a
// description the user reads.

#include "support/vorerror.h"

#include <exception>
#include <functional>

namespace vorlap {

void executaBloco(const std::function<void()>& block) noexcept;
// A may-close block: its answer, or the fatal-error handler.
bool executaBlocoFim(const std::function<bool()>& block) noexcept;
// Hands the exception being handled to the fatal-error handler (call only inside a catch).
[[noreturn]] void erroFatalDaExcecao() noexcept;
// The report of an exception of the standard library: a Portuguese description by its kind (a
// file that could not be read or written, a file-system operation, a system service, memory,
// an access out of bounds ...), the file and system error code where it carries them; its
// English text is kept only as the report's extra data.
VorError erroDaBiblioteca(const std::exception& e);

} // namespace vorlap
