#pragma once
// Helpers for tests: a temporary folder removed after the test, fixture files, child processes
// that end with their test (children.cpp), and the Windows-1252 literal of the support library
// (`"ação"_w`) re-exported for brevity.

#include "support/text1252.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The longest wait for a child process or for a file it writes: far past what any child of the
// tests takes, well within the deadline ctest gives a test.
inline constexpr std::chrono::milliseconds kChildWait = std::chrono::minutes(3);

// Returns true once the file exists (a child process writes it). Past `limit` it answers false
// and fails the test; in a child of spawn, which reports nowhere, the child ends with status 3.
bool waitForFile(const std::filesystem::path& file, std::chrono::milliseconds limit = kChildWait);

#ifndef _WIN32
// Child processes of a test never outlive it. A child of spawn or spawnCopy is tied to this
// program: the system kills it as soon as the program ends, however it ends (a failed assertion,
// a crash, ctest's deadline). One still running when its test ends is killed then, and fails a
// test that had not failed. Every wait for a child has a deadline, past which the child is
// killed and the test fails. A child forked from another thread than the main one is not tied
// (the system would kill it when that thread ends): the end of its test still kills it.

// Runs `body` in a forked child process; its answer becomes the exit status (0 for true). A
// parent holding tables open shares their open files, and so their locks, with the child.
// Answers the child's process id, 0 when it could not start.
int spawn(const std::function<bool()>& body);
// Waits for a child of spawn or spawnCopy; true when it exited with status 0. A child still
// running past `limit` is killed, and the test fails.
bool succeeded(int pid, std::chrono::milliseconds limit = kChildWait);
// Waits for a child, as succeeded does: its wait status (sys/wait.h), -1 when it did not end in
// time (killed, and the test failed) or is no child of this program.
int waitForChild(int pid, std::chrono::milliseconds limit = kChildWait);
// Kills a child and waits for its end: its wait status, as waitForChild answers it.
int killChild(int pid);
// Reads `size` bytes that a child writes into a pipe, within `limit`: true when they all came;
// false at the pipe's end, and false with the test failed when `limit` passed first.
bool readFromChild(int fd, void* data, std::size_t size,
                   std::chrono::milliseconds limit = kChildWait);
// Starts a program (`argv[0]` a path, or a name looked for on PATH) as a child tied as those of
// spawn, with `environment` ("NAME=value" each) when given, and its standard input, output and
// error on the descriptors given (-1: this program's own). Answers its process id, 0 when it
// could not start; a program that is not there ends at once with status 127.
int startProgram(const std::vector<std::string>& argv,
                 const std::vector<std::string>* environment = nullptr, int in = -1, int out = -1,
                 int err = -1);
// Starts a fresh copy of this test program that runs only the current test, where copyRole()
// answers `role`. A new program, not a fork: a body that opens windows or runs the toolkit
// belongs there, for a fork of a program whose toolkit has started inherits locks its other
// threads held. The copy's temporary folders go under `temporaries` when given, so that a copy
// killed halfway leaves nothing behind. Answers its process id, 0 when it could not start.
int spawnCopy(const std::string& role, const std::filesystem::path& temporaries = {});
// In a copy started by spawnCopy, the role it was given; empty otherwise.
std::string copyRole();
#endif

// A name for a case of a table of cases made of a text the case holds (an expression, an
// entry): letters and digits as they are, a blank as "_", every other character spelled ("Lp"
// and "Rp" for parentheses, "Q" for a quote, "Plus", "Eq", "xE7" for a byte past ASCII ...);
// "Empty" for an empty text. The test's name then says what the case is, the same in every build.
std::string caseName(std::string_view text);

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
