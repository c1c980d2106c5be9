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
// Waits for a child of spawn or spawnCopy; true when it exited with status 0.
bool succeeded(int pid);
// Starts a fresh copy of this test program that runs only the current test, where copyRole()
// answers `role`. A new program, not a fork: a body that opens windows or runs the toolkit
// belongs there, for a fork of a program whose toolkit has started inherits locks its other
// threads held. The copy's temporary folders go under `temporaries` when given, so that a copy
// killed halfway leaves nothing behind. Answers its process id, 0 when it could not start.
int spawnCopy(const std::string& role, const std::filesystem::path& temporaries = {});
// In a copy started by spawnCopy, the role it was given; empty otherwise.
std::string copyRole();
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
