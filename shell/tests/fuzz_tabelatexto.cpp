// Table scripts are files the developer picks: any bytes must be run without a crash. Each
// input runs in a fresh folder of its own, which is removed afterwards.
#include "platform/table/workarea.h"
#include "shell/tabelatexto.h"
#include "support/text1252.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("vorlap_fuzz_tabelatexto_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    {
        std::ofstream out(dir / "s.txt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vorlap::CRIADBF([](const std::string&) {}, vorlap::fromPath(dir / "s.txt"));
    vorlap::table::closeAllAreas();
    fs::remove_all(dir, ec);
    return 0;
}
