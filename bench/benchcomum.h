#pragma once
// What the benchmark programs share: their one offscreen application and the comment texts
// they measure.

#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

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

// A table file read the plain way, for peers that read the tables without the engine: the whole
// file in one read, its field list and its records as they lie in it.
struct TabelaLida {
    struct Campo {
        std::string nome;
        char tipo = 'C';
        int inicio = 0;
        int largura = 0;
    };
    std::string bytes;
    std::vector<Campo> campos;
    std::size_t inicioRegistros = 0;
    std::size_t tamRegistro = 0;
    long nRegistros = 0;

    // False when the file cannot be read or is not a table.
    bool le(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        bytes.clear();
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        if (bytes.size() < 32) return false;
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        nRegistros = static_cast<long>(b[4] | (b[5] << 8) | (b[6] << 16) |
                                       (static_cast<std::uint32_t>(b[7]) << 24));
        inicioRegistros = static_cast<std::size_t>(b[8] | (b[9] << 8));
        tamRegistro = static_cast<std::size_t>(b[10] | (b[11] << 8));
        campos.clear();
        int inicio = 1;
        for (std::size_t at = 32; at + 32 <= bytes.size() && b[at] != 0x0D; at += 32) {
            Campo c;
            c.nome = std::string(bytes.data() + at, ::strnlen(bytes.data() + at, 11));
            c.tipo = bytes[at + 11];
            c.largura = b[at + 16];
            c.inicio = inicio;
            inicio += c.largura;
            campos.push_back(std::move(c));
        }
        if (tamRegistro == 0) return false;
        const long cabem = static_cast<long>((bytes.size() - inicioRegistros) / tamRegistro);
        if (nRegistros > cabem) nRegistros = cabem;
        return true;
    }
    int campo(std::string_view nome) const {
        for (std::size_t i = 0; i < campos.size(); ++i)
            if (campos[i].nome == nome) return static_cast<int>(i);
        return -1;
    }
    std::string_view registro(long n) const {
        return std::string_view(bytes).substr(
            inicioRegistros + static_cast<std::size_t>(n) * tamRegistro, tamRegistro);
    }
    std::string_view valor(long n, int campo) const {
        const Campo& c = campos[static_cast<std::size_t>(campo)];
        return registro(n).substr(static_cast<std::size_t>(c.inicio),
                                  static_cast<std::size_t>(c.largura));
    }
};

// The plain Qt peer of our text windows: the texts set into a QPlainTextEdit of the windows'
// size and every block laid out, as a page lays out every row.
inline void textoNoPlainTextEdit(benchmark::State& state, const QString& all) {
    for (auto _ : state) {
        QPlainTextEdit e;
        e.resize(1152, 896);
        e.show();
        e.setPlainText(all);
        auto* layout = e.document()->documentLayout();
        for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
            benchmark::DoNotOptimize(layout->blockBoundingRect(b));
    }
}

} // namespace vorlap::bench
