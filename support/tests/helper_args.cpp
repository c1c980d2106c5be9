// A small program the process tests start. It writes its arguments, each on a line of its own
// after its length, into the file named by HELPER_OUT; with HELPER_WAIT it then waits until that
// file exists; it ends with the exit code in HELPER_EXIT (0 by default).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (const char* out = std::getenv("HELPER_OUT")) {
        const std::string part = std::string(out) + ".part";
        if (FILE* f = std::fopen(part.c_str(), "wb")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%zu:%s\n", std::string(argv[i]).size(), argv[i]);
            std::fclose(f);
            std::rename(part.c_str(), out);
        }
    }
    if (const char* wait = std::getenv("HELPER_WAIT")) {
        struct stat st;
        while (::stat(wait, &st) != 0)
            ::usleep(10000);
    }
    const char* code = std::getenv("HELPER_EXIT");
    return code ? std::atoi(code) : 0;
}
