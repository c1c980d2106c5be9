// Data files arrive from other examiners' computers: any bytes must be refused or read without
// a crash, without writing outside the temporary folder and without touching the update log.
#include "exchange/leitura.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// 1 MiB is the largest declared entry size an input may carry before it is skipped.
constexpr std::uint32_t kMaxDeclared = 1 << 20;

// Assembles a little-endian 32-bit value from four bytes; the caller guarantees that all four lie
// inside the input.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// Entries may declare up to 4 GB, which a few bytes can expand to; keep to inputs that declare
// little.
bool declaresLittle(const std::uint8_t* data, std::size_t size) {
    // Walks the archive layout: a 4-byte lead, then for each entry a 25-byte header holding the
    // declared size at bytes 4–7, the stream length at 8–11 and the name length at byte 24,
    // followed by the name and the stream. A header cut short ends the walk and counts as little.
    // Example: an entry at 4 with a 5-byte name and a 3-byte stream moves at to 4 + 25 + 5 + 3 =
    // 37.
    std::size_t at = 4;
    while (at + 25 <= size) {
        if (le32(data + at + 4) > kMaxDeclared) return false;
        at = at + 25 + data[at + 24] + le32(data + at + 8);
    }
    return true;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!declaresLittle(data, size)) return 0;
    const fs::path work = fs::temp_directory_path() / ("vorlap-lefuzz-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work / "Temp-001", ec);
    // This log is written into the program folder and must read back byte for byte after the read.
    const std::string log = "{26.00,4,{-1},{4003,4004,4002,4001}}\r\n";
    {
        std::ofstream out(work / "Atualizacoes.def", std::ios::binary);
        out << log;
    }
    const fs::path input = work / "input.bd";
    {
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vorlap::ShellServices s;
    const std::string base = vorlap::fromPath(work);
    // Points the program folder at the work folder, so everything the read touches lands inside
    // it.
    s.programFolder = [base] { return base; };
    vorlap::installShellServices(s);
    vorlap::NVERSAOSIS(26);
    // Each message is answered with 0 at once, so no dialog waits for a user.
    vorlap::installMessageSink([](const vorlap::Mensagem&) { return 0; });
    const std::string temp = vorlap::fromPath(work / "Temp-001");
    // The received-folder check runs only when the unpacking succeeded.
    if (vorlap::LVORUNCIP(vorlap::fromPath(input), temp)) {
        vorlap::ValoresArquivo v;
        vorlap::verificaPastaRecebida(vorlap::fromPath(input), temp, v);
    }
    // Only the three names made here may remain at the top level; any other name is a write
    // outside the temporary folder.
    for (const auto& e : fs::directory_iterator(work, ec)) {
        const std::string name = e.path().filename().string();
        if (name != "Temp-001" && name != "input.bd" && name != "Atualizacoes.def")
            __builtin_trap();
    }
    if (readAll(work / "Atualizacoes.def") != log) __builtin_trap();
    // The hooks are removed so the next input starts from the same state.
    vorlap::installMessageSink({});
    vorlap::installShellServices({});
    fs::remove_all(work, ec);
    return 0;
}
