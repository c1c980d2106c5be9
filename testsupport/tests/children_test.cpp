// The children of a test never outlive it: a child whose test program is killed (as ctest's
// deadline kills it) ends with it, one a test leaves running is killed at the test's end and
// fails it, and a wait for a child, a file or a word from it fails the test past its deadline.
#include "testsupport/childprocess.h"
#include "testsupport/testsupport.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vorlap::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether a process runs: it is there, and not a zombie that ended and waits to be reaped.
bool running(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Whether the process ends within a minute.
bool ends(int pid) {
    for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(10ms))
        if (!running(pid)) return true;
    return false;
}

// Writes a process id into a file at once: a reader finds the file whole or not at all.
void writePid(const fs::path& file, long pid) {
    writeFileBytes(file.string() + ".new", std::to_string(pid));
    fs::rename(file.string() + ".new", file);
}

// The process id a child wrote into the file.
int pidIn(const fs::path& file) {
    waitForFile(file);
    return std::stoi(readFileBytes(file));
}

// A child of this process that writes its id into `file` and waits for nothing, forever.
int blockedChild(const fs::path& file) {
    return spawn([file] {
        writePid(file, ::getpid());
        for (;;)
            ::pause();
        return true;
    });
}

// Ends a process the test saw still running, whoever its parent is by now.
void endLeftover(int pid) {
    if (running(pid)) ::kill(pid, SIGKILL);
}

// The roles of this test program's copies (spawnCopy): the role's first word, then the folder.
std::string folderOfRole(const std::string& word) {
    const std::string role = copyRole();
    return role.rfind(word + ":", 0) == 0 ? role.substr(word.size() + 1) : std::string();
}

// ctest ends a test past its deadline with SIGKILL to the test program alone: its children,
// which hold ctest's output pipes, end with it.
TEST(Children, AChildEndsWithItsTestProgramKilledAsCtestKillsIt) {
    if (const std::string folder = folderOfRole("killed"); !folder.empty()) {
        blockedChild(fs::path(folder) / "child");
        waitForFile(fs::path(folder) / "child");
        for (;;)
            ::pause();
    }
    TempDir dir;
    const int copy = spawnCopy("killed:" + dir.path().string());
    ASSERT_GT(copy, 0);
    const int child = pidIn(dir / "child");
    ::kill(copy, SIGKILL);
    EXPECT_FALSE(succeeded(copy));
    EXPECT_TRUE(ends(child)) << "the child outlived its killed test program";
    endLeftover(child);
}

// A program a test starts through Qt ends with the test program as well.
TEST(Children, AProgramStartedThroughQtEndsWithItsTestProgram) {
    if (const std::string folder = folderOfRole("qt"); !folder.empty()) {
        ChildProcess sleeper;
        sleeper.start("sleep", {"600"});
        if (!sleeper.waitForStarted(60000)) return;
        writePid(fs::path(folder) / "child", static_cast<long>(sleeper.processId()));
        for (;;)
            ::pause();
    }
    TempDir dir;
    const int copy = spawnCopy("qt:" + dir.path().string());
    ASSERT_GT(copy, 0);
    const int child = pidIn(dir / "child");
    ::kill(copy, SIGKILL);
    EXPECT_FALSE(succeeded(copy));
    EXPECT_TRUE(ends(child)) << "the program outlived its killed test program";
    endLeftover(child);
}

// Writes into a file, when the test program ends, whether a process still runs.
struct AtTheProgramsEnd : ::testing::EmptyTestEventListener {
    AtTheProgramsEnd(int pid, fs::path file) : pid_(pid), file_(std::move(file)) {}
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        writeFileBytes(file_, running(pid_) ? "running" : "gone");
    }
    int pid_;
    fs::path file_;
};

// A test that ends (a failed assertion returns from it) with a child still running: the child
// is killed then, not left to the end of the test program, and the test fails.
TEST(Children, AChildLeftRunningIsKilledAtTheEndOfItsTestAndFailsIt) {
    if (const std::string folder = folderOfRole("left"); !folder.empty()) {
        const int child = blockedChild(fs::path(folder) / "child");
        waitForFile(fs::path(folder) / "child");
        // The test program goes on after this test: the child must be gone by its end.
        ::testing::UnitTest::GetInstance()->listeners().Append(
            new AtTheProgramsEnd(child, fs::path(folder) / "after"));
        return;
    }
    TempDir dir;
    const int copy = spawnCopy("left:" + dir.path().string());
    ASSERT_GT(copy, 0);
    EXPECT_FALSE(succeeded(copy)) << "the test that left its child running passed";
    const int child = pidIn(dir / "child");
    EXPECT_EQ(readFileBytes(dir / "after"), "gone");
    EXPECT_TRUE(ends(child));
    endLeftover(child);
}

// Every wait has a deadline: past it the test fails, and a child waited for is killed.
TEST(Children, AWaitPastItsDeadlineFailsTheTestAndKillsTheChild) {
    TempDir dir;
    const int child = blockedChild(dir / "child");
    ASSERT_GT(child, 0);
    waitForFile(dir / "child");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(succeeded(child, 1s)), "did not end within 1 s: killed");
    EXPECT_FALSE(running(child));

    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(waitForFile(dir / "never", 1s)), "within 1 s");

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int silent = blockedChild(dir / "silent");
    char c = 0;
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(readFromChild(pipeFds[0], &c, 1, 1s)),
                            "no word from the child process within 1 s");
    const int status = killChild(silent);
    EXPECT_TRUE(status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ::close(pipeFds[1]);
    EXPECT_FALSE(readFromChild(pipeFds[0], &c, 1, 1s)) << "the pipe's end is no word";
    ::close(pipeFds[0]);
}

} // namespace
} // namespace vorlap::test
