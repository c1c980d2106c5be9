#pragma once
// The end that no user asks for: the desktop session ends (SIGTERM, SIGHUP) or the display is
// lost (the X connection broken, after which Qt's X11 plugin ends the process through exit()).
// The data are closed as "Sair" closes them, without waiting for anybody: what the open
// windows hold and can keep without a question is kept, the evaluation and every table are
// closed in their order, the working times recorded. Nothing is shown any more.

namespace vorlap {

// Installs the handlers. A signal only writes its number into a pipe, which the event loop
// reads; the display's loss is heard in the warning Qt gives just before its exit().
void instalaEncerramentoSemUsuario();
// The closing itself; runs once.
void ENCERRAMENTOSEMUSUARIO();

} // namespace vorlap
