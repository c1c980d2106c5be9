// A small program the temporary-folder tests start, as another copy of the program sharing one
// program folder: helper_temp <program folder> <count> <list file> [<go file> [<release file>]]
// It waits for the go file, takes <count> temporary folders, writes their paths to the list
// file, and keeps them until the release file exists. It then ends without removing them.
#include "support/shellservices.h"
#include "support/tempfolders.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void waitFor(const char* file) {
    struct stat st;
    while (::stat(file, &st) != 0)
        ::usleep(5000);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string folder = argv[1];
    vorlap::ShellServices services;
    services.programFolder = [folder] { return folder; };
    services.error = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    vorlap::installShellServices(services);
    if (argc > 4) waitFor(argv[4]);
    std::string list;
    for (int i = 0; i < std::atoi(argv[2]); ++i) {
        const std::string path = vorlap::CNOVODIRTEMP();
        if (path.empty()) return 1;
        list += path + "\n";
    }
    const std::string part = std::string(argv[3]) + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return 1;
    std::fputs(list.c_str(), f);
    std::fclose(f);
    std::rename(part.c_str(), argv[3]);
    if (argc > 5) waitFor(argv[5]);
    return 0;
}
