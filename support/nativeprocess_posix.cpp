// The native layer for processes and documents over POSIX.

#include "support/nativefiles.h"
#include "support/nativeprocess.h"
#include "support/text1252.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorlap {

namespace {

struct Child {
    pid_t pid = 0;
    bool ended = false;
    int status = 0;
};

// Processes we started, by handle. Handles are never reused within a run.
struct Children {
    std::map<long, Child> byHandle;
    std::vector<pid_t> orphans; // started without a handle, or whose handle was closed
    long next = 1;
};

Children& children() {
    static Children c;
    return c;
}

// Reaps the processes nobody holds a handle for, so none is left as a zombie.
void reapOrphans() {
    auto& orphans = children().orphans;
    orphans.erase(std::remove_if(orphans.begin(), orphans.end(),
                                 [](pid_t pid) {
                                     int status = 0;
                                     const pid_t r = ::waitpid(pid, &status, WNOHANG);
                                     return r == pid || (r < 0 && errno == ECHILD);
                                 }),
                  orphans.end());
}

// The program file of a name: a name with a folder is looked up without regard to case; a
// bare name is searched on PATH by the spawn call.
std::string programFile(const std::string& program, bool& search) {
    search = program.find_first_of("\\/") == std::string::npos;
    return search ? toUtf8(program) : nativePath(program).string();
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args) {
    if (program.empty()) return 0;
    bool search = false;
    const std::string file = programFile(program, search);
    std::vector<std::string> utf8;
    utf8.reserve(args.size());
    for (const std::string& a : args)
        utf8.push_back(toUtf8(a));
    std::vector<char*> argv;
    for (std::string& a : utf8)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3); // no inherited handles
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = search
                       ? ::posix_spawnp(&pid, file.c_str(), &actions, &attr, argv.data(), environ)
                       : ::posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

Child* childOf(long process) {
    auto it = children().byHandle.find(process);
    return it == children().byHandle.end() ? nullptr : &it->second;
}

long exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string searchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    const std::string all = path;
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string folder = all.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace

bool W32_WINEXEC(std::string_view commandLine, int /*show*/) {
    reapOrphans();
    const std::vector<std::string> args = splitCommandLine(commandLine);
    const pid_t pid = spawn(args.front(), args);
    if (pid <= 0) return false;
    children().orphans.push_back(pid);
    return true;
}

bool W32_FINDEXECUTABLE(std::string_view document, std::string_view /*defaultFolder*/,
                        std::string& buffer) {
    if (!W32_ISFILE(document)) return false;
    const std::string opener = fromPath(searchPath("xdg-open"));
    const std::size_t room = std::min<std::size_t>(buffer.size(), 261);
    if (opener.empty() || opener.size() >= room) return false;
    std::copy(opener.begin(), opener.end(), buffer.begin());
    buffer[opener.size()] = '\0';
    return true;
}

long W32_LAUNCHAPPLICATION(std::string_view application, std::string_view commandLine,
                           int /*show*/) {
    reapOrphans();
    std::vector<std::string> args = splitCommandLine(commandLine);
    std::string program(application);
    if (program.empty()) program = args.front();
    args.front() = program;
    const pid_t pid = spawn(program, args);
    if (pid <= 0) return 0;
    const long handle = children().next++;
    children().byHandle[handle] = Child{pid, false, 0};
    return handle;
}

bool W32_PROCESSSTILLACTIVE(long process) {
    Child* child = childOf(process);
    if (!child) return false;
    if (!child->ended) {
        int status = 0;
        const pid_t r = ::waitpid(child->pid, &status, WNOHANG);
        if (r == child->pid) {
            child->ended = true;
            child->status = status;
        } else if (r < 0) {
            child->ended = true; // not ours any more: nothing left to wait for
            child->status = -1;
        }
    }
    return !child->ended;
}

bool W32_WAITFORPROCESS(long process, long& exitCode) {
    Child* child = childOf(process);
    if (!child) return false;
    while (!child->ended) {
        int status = 0;
        const pid_t r = ::waitpid(child->pid, &status, 0);
        if (r == child->pid) {
            child->ended = true;
            child->status = status;
        } else if (r < 0 && errno != EINTR) {
            return false;
        }
    }
    if (child->status == -1) return false;
    exitCode = exitCodeOf(child->status);
    return true;
}

bool W32_CLOSEHANDLE(long process) {
    Child* child = childOf(process);
    if (!child) return false;
    if (!child->ended) children().orphans.push_back(child->pid);
    children().byHandle.erase(process);
    reapOrphans();
    return true;
}

} // namespace vorlap
