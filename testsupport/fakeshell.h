#pragma once
// Shell services for one test: a program folder of the test's choosing, "Vorlap" as the
// application title, and the error, warning and information messages recorded instead of
// shown. The defaults come back when the object goes out of scope.

#include "support/shellservices.h"
#include "support/text1252.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vorlap::test {

class FakeShell {
public:
    explicit FakeShell(const std::filesystem::path& programFolder) {
        useProgramFolder(programFolder);
    }
    ~FakeShell() { installShellServices({}); }
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;

    // Installs the services again with another program folder.
    void useProgramFolder(const std::filesystem::path& programFolder) {
        ShellServices s;
        const std::string folder = fromPath(programFolder);
        s.programFolder = [folder] { return folder; };
        s.appInfo = [](int slot) { return slot == 1 ? std::string("Vorlap") : std::string(); };
        s.error = [this](const std::string& t) { errors.push_back(t); };
        s.warning = [this](const std::string& t) { warnings.push_back(t); };
        s.information = [this](const std::string& t) { informations.push_back(t); };
        installShellServices(s);
    }

    std::vector<std::string> errors, warnings, informations;
};

} // namespace vorlap::test
