#pragma once
// The toolkit's dispatcher: every block of the program's code that the toolkit runs (menu items,
// buttons, timers, change notifications, may-close checks) runs through it. An exception that
// leaves the block never unwinds through the framework: it goes to the fatal-error handler
// (LERROFATAL), which ends the program.

#include <functional>

namespace vorlap {

void executaBloco(const std::function<void()>& block) noexcept;
// A may-close block: its answer, or the fatal-error handler.
bool executaBlocoFim(const std::function<bool()>& block) noexcept;
// Hands the exception being handled to the fatal-error handler (call only inside a catch).
[[noreturn]] void erroFatalDaExcecao() noexcept;

} // namespace vorlap
