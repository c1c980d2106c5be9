// Child processes of the tests: forked or started tied to the test program, waited for within a
// deadline, and killed at the end of the test that left them running.
#include "testsupport/childprocess.h"
#include "testsupport/testsupport.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace vorlap::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#ifndef _WIN32
namespace {

// The children of spawn, spawnCopy and startProgram that may still run, one slot each (0 a
// free slot). Lock-free: a forked child clears the slots it inherited.
constexpr int kTracked = 256;
std::atomic<int> tracked[kTracked];

// Set in a child of spawn, which reports to no test.
bool inSpawnedChild = false;

void track(int pid) {
    for (std::atomic<int>& s : tracked) {
        int free = 0;
        if (s.compare_exchange_strong(free, pid)) return;
    }
}

void untrack(int pid) {
    for (std::atomic<int>& s : tracked) {
        int p = pid;
        if (s.compare_exchange_strong(p, 0)) return;
    }
}

bool onMainThread() {
    return ::syscall(SYS_gettid) == ::getpid();
}

// In a child just forked (only calls safe after a fork of a program with threads): the system
// sends it SIGKILL as soon as the thread that forked it ends, which for the main thread is the
// end of the program; a parent gone before that asks nothing more of it.
void tie(pid_t parent, bool fromMainThread) {
    if (fromMainThread) ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
}

// Forks a child tied to this program and counted among the test's children; 0 in the child.
pid_t forkTied() {
    const pid_t parent = ::getpid();
    const bool fromMainThread = onMainThread();
    const pid_t pid = ::fork();
    if (pid == 0) {
        tie(parent, fromMainThread);
    } else if (pid > 0) {
        track(pid);
    }
    return pid;
}

enum class Reaped { Ended, Running, NoChild };

// Waits up to `limit` for a child's end: Ended with its wait status in `status`, Running when
// it still runs, NoChild when it is no child of this program (or was waited for already).
Reaped reap(int pid, Clock::duration limit, int& status) {
    const Clock::time_point end = Clock::now() + limit;
    // A descriptor of the process wakes the wait at its end; where there is none, short naps.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    Reaped answer = Reaped::Running;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            answer = Reaped::Ended;
            break;
        }
        if (r < 0 && errno != EINTR) {
            answer = Reaped::NoChild;
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= end) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000)));
        } else {
            std::this_thread::sleep_for(std::min<Clock::duration>(left, 5ms));
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    return answer;
}

// The end of every test: a child it left running is killed, and fails a test that passed.
class ChildrenOfTheTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override {
        std::vector<int> killed;
        for (std::atomic<int>& s : tracked) {
            const int pid = s.load();
            if (pid <= 0) continue;
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            // Still running, and this program's child (not one that ended and was waited for
            // elsewhere, whose number may be another process's by now).
            if (r == 0) {
                ::kill(pid, SIGKILL);
                reap(pid, 30s, status);
                killed.push_back(pid);
            }
            untrack(pid);
        }
        if (killed.empty()) return;
        std::string list;
        for (const int pid : killed)
            list += " " + std::to_string(pid);
        if (info.result()->Failed())
            std::fprintf(stderr,
                         "Child process(es)%s still running at the end of the test: killed\n",
                         list.c_str());
        else
            ADD_FAILURE() << "Child process(es)" << list
                          << " still running at the end of the test: killed";
    }
};

// Joins the listeners of every test program that starts children.
const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ChildrenOfTheTest);
    return true;
}();

constexpr const char* kRoleVariable = "VORLAP_TESTE_PAPEL";

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

int spawn(const std::function<bool()>& body) {
    const pid_t pid = forkTied();
    if (pid == 0) {
        // The parent's other children are no children here.
        for (std::atomic<int>& s : tracked)
            s.store(0);
        inSpawnedChild = true;
        ::_exit(body() ? 0 : 1);
    }
    return pid > 0 ? pid : 0;
}

int waitForChild(int pid, std::chrono::milliseconds limit) {
    if (pid <= 0) {
        ADD_FAILURE() << "no child process to wait for";
        return -1;
    }
    int status = 0;
    const Reaped r = reap(pid, limit, status);
    untrack(pid);
    if (r == Reaped::Ended) return status;
    if (r == Reaped::NoChild) {
        ADD_FAILURE() << "process " << pid << " is no child of this test (or was waited for)";
        return -1;
    }
    ::kill(pid, SIGKILL);
    reap(pid, 30s, status);
    ADD_FAILURE() << "child process " << pid << " did not end within "
                  << std::chrono::duration_cast<std::chrono::seconds>(limit).count()
                  << " s: killed";
    return -1;
}

bool succeeded(int pid, std::chrono::milliseconds limit) {
    const int status = waitForChild(pid, limit);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int killChild(int pid) {
    if (pid > 0) ::kill(pid, SIGKILL);
    return waitForChild(pid, 30s);
}

bool readFromChild(int fd, void* data, std::size_t size, std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    auto* bytes = static_cast<char*>(data);
    for (std::size_t got = 0; got < size;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        const int ready =
            left > 0 ? ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000))) : 0;
        if (ready < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (ready == 0) {
            if (left > 0) continue;
            ADD_FAILURE() << "no word from the child process within "
                          << std::chrono::duration_cast<std::chrono::seconds>(limit).count()
                          << " s";
            return false;
        }
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

int startProgram(const std::vector<std::string>& argv, const std::vector<std::string>* environment,
                 int in, int out, int err) {
    if (argv.empty()) return 0;
    // Everything the child needs made before the fork: after it only calls safe in a child of a
    // program with threads.
    std::vector<std::string> args = argv;
    std::vector<char*> argp = pointers(args);
    std::vector<std::string> env = environment ? *environment : std::vector<std::string>{};
    std::vector<char*> envp = pointers(env);
    const pid_t pid = forkTied();
    if (pid == 0) {
        const int fds[] = {in, out, err};
        for (int target = 0; target < 3; ++target)
            if (fds[target] >= 0 && ::dup2(fds[target], target) < 0) ::_exit(127);
        ::execvpe(argp[0], argp.data(), environment ? envp.data() : environ);
        ::_exit(127);
    }
    return pid > 0 ? pid : 0;
}

int spawnCopy(const std::string& role, const fs::path& temporaries) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!test || ec) return 0;
    std::vector<std::string> args = {self.string(),
                                     std::string("--gtest_filter=") + test->test_suite_name() +
                                         "." + test->name(),
                                     "--gtest_brief=1", "--gtest_also_run_disabled_tests"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // The copy reports nothing of its own to a report file of this program.
        if (name == kRoleVariable || name == "GTEST_OUTPUT" ||
            (name == "TMPDIR" && !temporaries.empty()))
            continue;
        env.push_back(entry);
    }
    env.push_back(std::string(kRoleVariable) + "=" + role);
    if (!temporaries.empty()) {
        fs::create_directories(temporaries, ec);
        env.push_back("TMPDIR=" + temporaries.string());
    }
    return startProgram(args, &env);
}

std::string copyRole() {
    const char* role = std::getenv(kRoleVariable);
    return role ? role : "";
}

ChildProcess::ChildProcess() {
    const pid_t parent = ::getpid();
    const bool fromMainThread = onMainThread();
    setChildProcessModifier([parent, fromMainThread] { tie(parent, fromMainThread); });
}
#else
ChildProcess::ChildProcess() = default;
#endif

int ChildProcess::execute(const QString& program, const QStringList& arguments, int msecs) {
    ChildProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(msecs)) return -2;
    if (!p.waitForFinished(msecs)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool waitForFile(const fs::path& file, std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (!fs::exists(file)) {
        if (Clock::now() >= end) {
#ifndef _WIN32
            if (inSpawnedChild) ::_exit(3);
#endif
            ADD_FAILURE() << "no " << file << " within "
                          << std::chrono::duration_cast<std::chrono::seconds>(limit).count()
                          << " s";
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

} // namespace vorlap::test
