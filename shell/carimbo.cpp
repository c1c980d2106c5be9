#include "shell/carimbo.h"

#include "support/nativefiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlap {

namespace {

std::string etiqueta(const std::string& name) {
    std::string tag = name;
    tag.resize(10, ' ');
    return tag;
}

// Reads the whole file from its start; false on a read error.
bool leTudo(int fd, std::string& bytes) {
    bytes.clear();
    // Room for the whole file at once: the program file runs to hundreds of megabytes.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

std::string UTIPOOUTAGAPP(int editionType) {
    if (editionType == 1) return etiqueta("Normal");
    if (editionType == 2) return etiqueta("Quenmora");
    return "...";
}

int UTIPOOUTAGAPP(const std::string& tag) {
    for (int type : {1, 2})
        if (tag == UTIPOOUTAGAPP(type)) return type;
    return 0;
}

std::string marcadorSemCarimbo() {
    // Built one character at a time through a volatile: no second copy of the whole marker
    // appears among the program's constants.
    static const volatile char star = '*';
    std::string marker = "Aplicativo=";
    marker += '[';
    for (int i = 0; i < 10; ++i)
        marker += star;
    marker += ']';
    return marker;
}

bool LDEFINEAPP(const std::string& path, int editionType) {
    if (editionType != 1 && editionType != 2) return false;
    const int fd = ::open(nativePath(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool done = false;
    std::string bytes;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && leTudo(fd, bytes)) {
        const std::string marker = marcadorSemCarimbo();
        const std::size_t at = bytes.find(marker);
        if (at != std::string::npos && bytes.find(marker, at + 1) == std::string::npos) {
            const std::string stamp = "Aplicativo=[" + UTIPOOUTAGAPP(editionType) + "]";
            done = ::pwrite(fd, stamp.data(), stamp.size(), static_cast<off_t>(at)) ==
                       static_cast<ssize_t>(stamp.size()) &&
                   ::fsync(fd) == 0;
        }
    }
    ::close(fd); // also ends the lock
    return done;
}

} // namespace vorlap
