#pragma once
// A small report for the preview and printing tests: three pages (portrait, landscape, square),
// each with its own text and a dark box over the whole page.

#include "reports/canvas.h"
#include "support/colour.h"
#include "testsupport/childprocess.h"
#include "toolkit/recursos.h"

#include <QProcess>
#include <QString>
#include <string>
#include <vector>

namespace vorlap::test {

inline std::vector<std::string> relatorioTresPaginas(const std::string& folder,
                                                     const std::string& prefix = "Form1") {
    struct Pagina {
        int w, h;
        const char* texto;
    } paginas[] = {
        {4800, 6600, "PAGINA UM"}, {6600, 4800, "PAGINA DOIS"}, {5000, 5000, "PAGINA TRES"}};
    std::vector<std::string> files;
    int n = 0;
    for (const Pagina& p : paginas) {
        ++n;
        IMPRESSORAEMF c;
        const int page = n;
        c.Cria([&](int) { return nomePaginaRelatorio(folder, prefix, page); }, p.w, p.h, 0, 0, 0, 0,
               40, 40, nullptr);
        c.NovaPagina();
        c.CaixaCheia(1, 1, IMPRESSORAEMF::kUltimo, IMPRESSORAEMF::kUltimo,
                     PINCELWIN32::Cria(NRGB(0, 0, 128), true));
        c.CaixaCheia(2, 2, 8, 30, PINCELWIN32::Cria(0xFFFFFF, true));
        c.Texto(3, 3, p.texto, c.CriaFonte({}, 1, 2));
        c.Fim();
        files.push_back(nomePaginaRelatorio(folder, prefix, page));
    }
    return files;
}

// Output of a poppler tool, or "" when it failed.
inline std::string poppler(const QString& tool, const QStringList& args) {
    vorlap::test::ChildProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput().toStdString();
}

} // namespace vorlap::test
