#pragma once
// What the benchmark programs share: their one offscreen application and the comment texts
// they measure.

#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"

#include <QApplication>
#include <filesystem>
#include <string>

namespace vorlap::bench {

// The program's application, made on first use; offscreen unless a platform was chosen.
inline void garanteAplicacao(const char* name) {
    static QApplication* app = [name] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static std::string stored = name;
        static char* argv[] = {stored.data(), nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// About 600 characters of words, different for every comment.
inline std::string comentario(int n) {
    static const char* words[] = {"processo",    "de",        "melhoria",    "resultado",
                                  "evidência",   "a",         "liderança",   "pratica",
                                  "sistemático", "com",       "indicadores", "e",
                                  "metas",       "definidas", "para"};
    std::string t;
    unsigned k = static_cast<unsigned>(n) * 7u + 3u;
    while (t.size() < 600) {
        k = k * 1103515245u + 12345u;
        if (!t.empty()) t += ' ';
        t += fromUtf8(words[(k >> 16) % 15]);
    }
    return t;
}

// A program folder for a benchmark: the built resource archive copied in, the shell told where
// the program is, resources taken from its "Recursos" folder.
inline void preparaPastaPrograma(const std::filesystem::path& dir, const char* archive) {
    std::filesystem::copy_file(archive, dir / "Recursos.cip",
                               std::filesystem::copy_options::overwrite_existing);
    ShellServices s;
    const std::string folder = fromPath(dir);
    s.programFolder = [folder] { return folder; };
    installShellServices(s);
    setResourceFolder(fromPath(dir / "Recursos"));
}

} // namespace vorlap::bench
