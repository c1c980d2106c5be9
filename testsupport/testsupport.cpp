#include "testsupport/testsupport.h"

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vorlap::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    for (;;) {
        fs::path candidate = fs::temp_directory_path() / ("vorlap-test-" + std::to_string(gen()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path fixturePath(const std::string& relative) {
    return fs::path(VORLAP_SOURCE_DIR) / relative;
}

std::string readFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    // In blocks, not a character at a time: some files are the built program, hundreds of
    // megabytes in a sanitized build.
    std::string bytes;
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (!ec) bytes.reserve(static_cast<std::size_t>(size));
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

bool writeFileBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the answer: a small write waits in the stream's buffer, and a disk that
    // refuses it (full) says so only when the buffer is written out.
    out.close();
    return static_cast<bool>(out);
}

void waitForFile(const fs::path& file) {
    while (!fs::exists(file))
        ::usleep(5000);
}

Environment::Environment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        old_ = old;
        had_ = true;
    }
    ::setenv(name, value.c_str(), 1);
}

Environment::~Environment() {
    if (had_)
        ::setenv(name_, old_.c_str(), 1);
    else
        ::unsetenv(name_);
}

#ifndef _WIN32
int spawn(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() ? 0 : 1);
    return pid;
}

bool succeeded(int pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {
constexpr const char* kRoleVariable = "VORLAP_TESTE_PAPEL";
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
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> out;
        for (std::string& t : texts)
            out.push_back(t.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    pid_t pid = 0;
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : 0;
}

std::string copyRole() {
    const char* role = std::getenv(kRoleVariable);
    return role ? role : "";
}
#endif

} // namespace vorlap::test
