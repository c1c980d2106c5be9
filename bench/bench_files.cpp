// Copying and comparing a 100 MB file, beside cp and cmp run as processes on the same files in
// the same run.
#include "support/files.h"
#include "support/text1252.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The environment handed to each spawned cp and cmp.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// 100u << 20 = 104,857,600 bytes.
constexpr std::size_t kSize = 100u << 20;

// Two equal 100 MB files of varied bytes in a folder of their own, made once for the run.
struct Files {
    // copy is the target of both copy benchmarks and is overwritten every round.
    fs::path folder, a, b, copy;
    Files() {
        folder = fs::temp_directory_path() / ("vorlap-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        a = folder / "a.bin";
        b = folder / "b.bin";
        copy = folder / "copy.bin";
        // One 1 MiB block of pseudo-random bytes from a linear congruential step, written whole to
        // each file. This makes a and b equal byte for byte.
        std::string block(1 << 20, '\0');
        std::uint32_t x = 12345;
        for (char& c : block) {
            x = x * 1103515245u + 12345u;
            // Takes the top byte of the 32-bit state. The unsigned multiply wraps modulo 2^32.
            c = static_cast<char>(x >> 24);
        }
        for (const fs::path& p : {a, b}) {
            std::ofstream out(p, std::ios::binary);
            // kSize / block.size() = 100 blocks per file.
            for (std::size_t i = 0; i < kSize / block.size(); ++i)
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Built on first use and shared by all four benchmarks, so the 200 MB of setup is paid once.
const Files& files() {
    static Files f;
    return f;
}

// Spawns the program found in PATH and waits for it. It returns the exit status, or -1 if spawning
// fails or the child is signalled.
int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_CopyFile(benchmark::State& state) {
    const Files& f = files();
    // Paths are converted once, outside the loop, so only the copy is timed.
    const std::string from = vorlap::fromPath(f.a), to = vorlap::fromPath(f.copy);
    for (auto _ : state) {
        if (!vorlap::LCOPIAARQ(from, to)) state.SkipWithError("copy failed");
    }
    // Each round moves kSize bytes, so the report shows throughput in bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFile_cp(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        if (run({"cp", f.a.string(), f.copy.string()}) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CopyFile_cp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompareFiles(benchmark::State& state) {
    const Files& f = files();
    const std::string a = vorlap::fromPath(f.a), b = vorlap::fromPath(f.b);
    for (auto _ : state) {
        if (!vorlap::LARQSIGUAIS(a, b)) state.SkipWithError("files differ");
    }
    // Both files are read each round, hence 2 × kSize bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kSize));
}
BENCHMARK(BM_CompareFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompareFiles_cmp(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        // cmp -s prints nothing. Status 0 means equal, and any other value, including -1 from run,
        // skips.
        if (run({"cmp", "-s", f.a.string(), f.b.string()}) != 0) state.SkipWithError("cmp failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kSize));
}
BENCHMARK(BM_CompareFiles_cmp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
