// The native layer for processes and documents over POSIX.

#include "support/nativefiles.h"
#include "support/nativeprocess.h"
#include "support/text1252.h"

#include <QMimeDatabase>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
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

// The standard output of a program run to its end with the arguments (UTF-8), its standard
// error discarded; false when it could not start, failed, or ran longer than a few seconds.
bool outputOf(const std::string& program, const std::vector<std::string>& args,
              std::string& output) {
    const std::string file = searchPath(program);
    if (file.empty()) return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> all{file};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    output.clear();
    bool timedOut = false;
    for (int waited = 0;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (++waited > 100) { // ten seconds
                timedOut = true;
                break;
            }
            continue;
        }
        char chunk[4096];
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string firstLine(const std::string& text) {
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

std::string environmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// The value of a key of a desktop entry's main group, its escapes undone.
std::string desktopEntryValue(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    bool inMain = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain || line.compare(0, key.size(), key) != 0) continue;
        std::size_t at = key.size();
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at >= line.size() || line[at] != '=') continue;
        ++at;
        while (at < line.size() && line[at] == ' ')
            ++at;
        std::string value;
        for (std::size_t i = at; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                const char c = line[++i];
                value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
            } else {
                value += line[i];
            }
        }
        return value;
    }
    return {};
}

// The program of an Exec value: its first argument, quoted or not.
std::string programOfExec(const std::string& exec) {
    std::size_t i = exec.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    std::string program;
    if (exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            program += exec[i];
        }
    } else {
        const std::size_t end = exec.find(' ', i);
        program = exec.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    return program;
}

bool isProgram(const std::string& file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(file.c_str(), X_OK) == 0;
}

// The desktop entry file of an identifier in the data folders ("vendor-app.desktop" may also
// be "vendor/app.desktop").
std::string desktopEntryFile(const std::string& id) {
    const std::string home = environmentOr("HOME", "");
    std::string folders = environmentOr("XDG_DATA_HOME", home + "/.local/share") + ":" +
                          environmentOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/') continue;
        const std::string plain = folder + "/applications/" + id;
        struct stat st;
        if (::stat(plain.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return plain;
        const std::size_t dash = id.find('-');
        if (dash != std::string::npos) {
            const std::string nested =
                folder + "/applications/" + id.substr(0, dash) + "/" + id.substr(dash + 1);
            if (::stat(nested.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return nested;
        }
    }
    return {};
}

// The program of the desktop's default application for the document's kind: the MIME type of
// its name (its contents when the name tells nothing), the default application the desktop
// records for that type, and the program of that entry's Exec line. Never the desktop's
// opener, whose process ends as soon as it has handed the document on: callers wait for the
// program they start.
std::filesystem::path defaultProgramOf(const std::filesystem::path& document) {
    // The name decides where it is known, as the desktop's file managers do.
    std::string type;
    const QMimeDatabase mimes;
    const QMimeType byName = mimes.mimeTypeForFile(QString::fromStdString(document.string()),
                                                   QMimeDatabase::MatchExtension);
    if (byName.isValid() && !byName.isDefault())
        type = byName.name().toStdString();
    else if (outputOf("xdg-mime", {"query", "filetype", document.string()}, type))
        type = firstLine(type);
    if (type.empty()) return {};
    std::string id;
    if (!outputOf("xdg-mime", {"query", "default", type}, id)) return {};
    id = firstLine(id);
    if (id.empty() || id.find('/') != std::string::npos) return {};
    const std::string entry = desktopEntryFile(id);
    if (entry.empty()) return {};
    // A program meant to run in a terminal has none here: started from the window it would
    // sit on the program's own input and output (a console editor), so it is not the answer.
    if (desktopEntryValue(entry, "Terminal") == "true") return {};
    std::string program = programOfExec(desktopEntryValue(entry, "Exec"));
    if (program.empty()) return {};
    if (program.find('/') == std::string::npos) program = searchPath(program);
    if (program.empty() || !isProgram(program)) return {};
    return program;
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
    const std::string opener = fromPath(defaultProgramOf(nativePath(document)));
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
