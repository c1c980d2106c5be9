// Streams and archives arrive from other examiners' computers: any bytes must be read without
// a crash, in bounded time and memory. The first byte chooses what the rest is taken for:
// 0 a compressed stream, 1 an archive to test, 2 an archive to extract into a fresh folder.
#include "support/archive/archive.h"
#include "support/archive/cipcodec.h"
#include "support/archive/cipfile.h"
#include "support/text1252.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define VORLAP_PID _getpid()
#else
#include <unistd.h>
#define VORLAP_PID getpid()
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kMaxDeclared = 1 << 20;

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// Streams may declare up to 4 GB, which a few bytes can legitimately expand to; keep the
// fuzzer to inputs that declare little.
bool declaresLittle(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 4;
    while (at + 25 <= size) {
        const std::size_t stream = at + 25 + data[at + 24];
        if (stream + 4 <= size && le32(data + stream) > kMaxDeclared) return false;
        at = stream + le32(data + at + 8);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] % 3;
    ++data;
    --size;
    const fs::path work =
        fs::temp_directory_path() / ("vorlap-cipfuzz-" + std::to_string(VORLAP_PID));
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work / "out", ec);
    const fs::path input = work / "input.bin";
    {
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (mode == 0) {
        vorlap::CipFile in;
        if (in.open(vorlap::fromPath(input), true, false)) {
            std::size_t total = 0;
            vorlap::CipExpand(in, [&total](const std::uint8_t*, std::size_t n) {
                total += n;
                return total <= kMaxDeclared;
            });
        }
    } else if (declaresLittle(data, size)) {
        const std::string archive = vorlap::fromPath(input);
        vorlap::CIP32_EHCIP(archive);
        if (mode == 1) {
            vorlap::CIP32_EXTRAI(archive, "", "*", false);
            vorlap::CIP32_EXTRAI(archive, "", "", true);
        } else {
            vorlap::CIP32_EXTRAI(archive, vorlap::fromPath(work / "out"), "", true);
            // Nothing may land beside the output folder.
            for (const auto& e : fs::directory_iterator(work, ec))
                if (e.path() != input && e.path() != work / "out") __builtin_trap();
        }
    }
    fs::remove_all(work, ec);
    return 0;
}
