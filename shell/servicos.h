#pragma once
// The shell's application-wide functions and variables that the lower subsystems read: the
// application information of the edition, the edition itself, the program folder, the
// developer mode, the update gate and the fatal-error handler. Start-up fills them and
// installs them as the support library's shell services (installShellFunctions), so that
// support, toolkit and data reach them without knowing the shell.

#include "support/value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The edition stamp of this program file (see shell/carimbo.h).
extern "C" const volatile char kVorStamp[24];

namespace vorlap {

// The ten characters of the stamp's tag, read from the program's own stamp.
std::string tagDoCarimbo();

// The ten values of an edition's application information (edition 1 the standard one, 2 the
// customer edition); an empty list for any other edition.
std::vector<Value> aInfoEdicao(int edition);
// Stores the ten slots, replacing earlier ones.
void INFOAPP(std::vector<Value> values);
// The slot's value (1 to 10); nil for another slot or before INFOAPP.
Value UINFOAPPVALOR(int slot);

// The edition of this run: with an argument it is set for the run; without, it is answered,
// read from the stamp while it is 0 (unstamped: 0, the installer).
int NTIPOAPP(std::optional<int> edition);

// The program folder, fixed at start-up: the running program's folder unless set before.
std::string CDIREXE();
void defineDirExe(std::string folder);

// The hidden developer mode.
bool& LDEBUG();
// Developer mode only: the candidate identifier replaced at the next opening, and the one that
// replaces it; empty otherwise.
inline std::string CIDCANDORIG;
inline std::string CIDCANDDEST;
// Whether the Ctrl key is held now; tests replace it.
std::function<bool()>& teclaCtrl();
// Developer mode only: creates the execution log "LogDeExecucao.txt" in the current folder,
// emptied when it exists.
void DEBUGLOG();
// Developer mode only: the system beep of the given kind.
void DEBUGBEEP(int kind);

// What LATVOBSOLETA asks: true when an update blocks the activity. Until the update log is
// read at start-up nothing is blocked.
std::function<bool(int activity)>& portaAtualizacao();

// What the fatal-error handler runs once the report is shown, before it closes every table and
// ends the program with status 1; nothing by default.
std::function<void()>& fimPorErroFatal();

// Writes the report of an unexpected failure to "LogDeErros.txt" in the program folder,
// shows it, and ends the program; a second failure while the report shows ends at once.
[[noreturn]] void erroFatal(const std::string& description);

// Installs all of the above as the support library's shell services.
void installShellFunctions();

} // namespace vorlap
