#pragma once
// What the support library needs of the layers above it: the program folder, the application
// information and the message functions. The application shell installs the real services at
// start-up; until then, and in tests that install nothing, the program folder is the folder of
// the running program file, the application title is empty and messages go nowhere.
//
// Only the temporary folders and the file and folder choices talk to the user, and only
// through these services.

#include "support/vorerror.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vorlap {

struct ShellServices {
    std::function<std::string()> programFolder;            // the program folder
    std::function<std::string(int slot)> appInfo;          // application information, slots 1 to 10
    std::function<void(const std::string&)> error;         // modal error message
    std::function<void(const std::string&)> warning;       // modal warning
    std::function<void(const std::string&)> information;   // modal information
    std::function<int()> edition;                          // edition of the stamp: 0, 1 or 2
    std::function<bool(int activity)> updateGate;          // true when an update blocks the action
    std::function<bool()> showSecrets;                     // developer mode with Ctrl held
    std::function<void(const VorError& error)> fatalError; // never returns
    // A logo's picture path, caption, tooltip and help topic (logo 1: the program's maker);
    // empty texts for an unknown logo.
    std::function<void(int logo, std::string& picture, std::string& caption, std::string& tooltip,
                       std::string& topic)>
        logoInfo;
};

// Replaces the installed services; an empty member falls back to the default above.
void installShellServices(ShellServices services);
const ShellServices& shellServices();

// The calls the support library makes; each uses the installed service or its fallback.
std::string programFolder();
std::string appInfo(int slot);
void showError(const std::string& text);
void showWarning(const std::string& text);
void showInformation(const std::string& text);
// The installed logo information; without it every text is empty.
void logoInfo(int logo, std::string& picture, std::string& caption, std::string& tooltip,
              std::string& topic);

// The application-wide services of the shell, under the names the rest of the program uses.
inline std::string UINFOAPP(int slot) {
    return appInfo(slot);
}
// The program's version: set once by start-up; asked before that it shows an error and is 0.
int NVERSAOSIS(std::optional<int> version = std::nullopt);
int NTIPOAPP();                  // 0 until the shell installs the edition
bool LATVOBSOLETA(int activity); // false until the shell installs the update gate
bool LEXIBESEGREDOS();           // false until the shell installs it
// Reports an unexpected failure and ends the program; without the shell, it aborts. The error
// object form, the form with the eleven values, and a description alone.
[[noreturn]] void LERROFATAL(const VorError& error);
[[noreturn]] void LERROFATAL(std::nullptr_t, const std::string& description, const Value& arguments,
                             const Value& extraData, const std::string& fileName, int code,
                             int subCode, const std::string& operation, int osCode, int severity,
                             const std::string& subsystem, int tries);
[[noreturn]] void LERROFATAL(const std::string& description);

} // namespace vorlap
