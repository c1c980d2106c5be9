#pragma once
// What the support library needs of the layers above it: the program folder, the application
// information and the message functions. The application shell installs the real services at
// start-up; until then, and in tests that install nothing, the program folder is the folder of
// the running program file, the application title is empty and messages go nowhere.
//
// Only the temporary folders and the file and folder choices talk to the user, and only
// through these services.

#include <functional>
#include <string>

namespace vorlap {

struct ShellServices {
    std::function<std::string()> programFolder;          // the program folder
    std::function<std::string(int slot)> appInfo;        // application information, slots 1 to 10
    std::function<void(const std::string&)> error;       // modal error message
    std::function<void(const std::string&)> warning;     // modal warning
    std::function<void(const std::string&)> information; // modal information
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

} // namespace vorlap
