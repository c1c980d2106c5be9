// The build's stamping tool: copies the unstamped program file to the given name and stamps the
// copy with the standard edition. The copy takes its name only once stamped.
//   vorstamp <unstamped program> <stamped program>
#include "shell/carimbo.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: vorstamp <programa sem carimbo> <programa carimbado>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path target = argv[2];
    const fs::path passing = target.string() + ".carimbando";
    std::error_code ec;
    fs::remove(passing, ec);
    if (!fs::copy_file(argv[1], passing, fs::copy_options::overwrite_existing, ec)) {
        std::fprintf(stderr, "vorstamp: não foi possível copiar %s\n", argv[1]);
        return 1;
    }
    // The path goes through as bytes: the build's folders are plain ASCII.
    if (!vorlap::LDEFINEAPP(passing.string(), 1)) {
        fs::remove(passing, ec);
        std::fprintf(stderr, "vorstamp: %s não tem um carimbo livre\n", argv[1]);
        return 1;
    }
    fs::rename(passing, target, ec);
    if (ec) {
        std::fprintf(stderr, "vorstamp: não foi possível criar %s\n", argv[2]);
        return 1;
    }
    return 0;
}
