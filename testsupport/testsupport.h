#pragma once
// Helpers for tests: a temporary folder removed after the test, fixture files, and the
// Windows-1252 literal of the support library (`"ação"_w`) re-exported for brevity.

#include "support/text1252.h"

#include <filesystem>
#include <functional>
#include <string>

namespace vorlap::test {

// A fresh folder under the system temporary folder, removed with everything in it when the
// object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Path of a fixture file kept in the source tree, relative to the project root.
std::filesystem::path fixturePath(const std::string& relative);

// Whole file as bytes ("" when it cannot be read), and a file written from bytes.
std::string readFileBytes(const std::filesystem::path& file);
bool writeFileBytes(const std::filesystem::path& file, const std::string& bytes);

// Returns once the file exists (a child process writes it).
void waitForFile(const std::filesystem::path& file);

#ifndef _WIN32
// Runs `body` in a forked child process; its answer becomes the exit status (0 for true). A
// parent holding tables open shares their open files, and so their locks, with the child.
int spawn(const std::function<bool()>& body);
// Waits for a child of spawn; true when it exited with status 0.
bool succeeded(int pid);
#endif

// An environment variable set for the object's lifetime; the earlier value (or its absence)
// comes back when the object goes out of scope.
class Environment {
public:
    Environment(const char* name, const std::string& value);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

} // namespace vorlap::test
