// The main window's refresh for the same evaluation type (APARENCIA: the main menu and all 37
// toolbar buttons built again) beside a plain QMainWindow rebuilding the same QMenuBar and the
// same QToolButtons with the same pictures, in the same run.
#include "shell/inicio.h"
#include "shell/janelaprincipal.h"
#include "shell/menus.h"
#include "shell/servicos.h"
#include "support/gdi.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/recursos.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The 37 buttons' codes and cells, toolbar by toolbar.
const std::vector<std::vector<std::pair<int, int>>> kBarras = {
    {{600, 1}, {610, 2}, {700, 3}, {1000, 4}, {300, 5}, {100, 6}},
    {{1900, 17}, {2200, 9}, {1910, 18}, {2210, 10}, {2000, 65}},
    {{1920, 18}, {2220, 11}, {1110, 16}, {2230, 12}},
    {{2300, 25}, {2310, 26}, {2410, 27}, {2110, 28}, {2420, 29}, {2250, 13}},
    {{2010, 19}, {2100, 20}, {2500, 21}, {2520, 22}},
    {{2120, 30}, {2510, 31}, {2530, 32}},
    {{1100, 8}},
    {{2610, 49}, {2620, 50}, {2630, 51}, {2640, 52}, {950, 54}},
    {{1400, 55}, {1510, 56}},
    {{1700, 7}}};

// Starts the program once, inside a headless QApplication. The resource archive and library are
// copied to a temporary folder and a message sink is installed. The version and application type
// are set, INICIO runs on the folder, and the main window is created, opened and given its first
// APARENCIA. Both benchmarks share it through programa().
struct Programa {
    fs::path folder;
    Programa() {
        // Offscreen is used only when the environment has not chosen a platform already.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps references to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "bench_shell";
        static char* argv[] = {name, nullptr};
        // Made with new and not deleted here, so the application object lasts until the process
        // ends.
        new QApplication(argc, argv);
        using namespace vorlap;
        folder = fs::temp_directory_path() / ("bench_shell_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        fs::copy_file(VORLAP_RECURSOS_CIP, folder / "Recursos.cip",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(VORLAP_TENPAK_LIB, folder / "libTenpak.so",
                      fs::copy_options::overwrite_existing);
        // Every message is answered with 1, so none waits for input.
        installMessageSink([](const Mensagem&) { return 1; });
        installShellFunctions();
        NVERSAOSIS(26);
        NTIPOAPP(1);
        INFOAPP(aInfoEdicao(1));
        INICIO(fromPath(folder));
        CRIAJANPRI(false);
        CRIAAREAPRINCIPAL();
        OJANPRI->Abre(1, {});
        APARENCIA();
    }
    ~Programa() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Programa& programa() {
    static Programa p;
    return p;
}

// The toolbars see every code released, as with an evaluation open in the richest state.
void liberaTudo() {
    for (const auto& bar : kBarras)
        for (auto [code, cell] : bar)
            vorlap::LIBERAATV(code);
}

// One refresh as the program does it: main menu rebuilt, codes released, toolbars updated. Pending
// events are processed so deferred work is timed as well.
void BM_Aparencia(benchmark::State& state) {
    programa();
    for (auto _ : state) {
        vorlap::MENUPRINCIPAL();
        liberaTudo();
        vorlap::TOOLBARATZ();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Aparencia)->Unit(benchmark::kMillisecond);

void BM_QMainWindowPeer(benchmark::State& state) {
    programa();
    QMainWindow window;
    window.resize(1280, 720);
    window.show();
    // The button picture sheet is converted once. Each button then copies its own cell, as the
    // program's toolbar does.
    const std::shared_ptr<QImage> sheet = vorlap::gdiBitmap(vorlap::OBMPBOTFERR->hHandle());
    std::vector<QToolBar*> bars;
    for (auto _ : state) {
        // Three menus of four items each plus a separator, rebuilt every iteration.
        QMenuBar* menu = new QMenuBar;
        for (const char* title : {"Arquivo", "Opções", "Ajuda"}) {
            QMenu* m = menu->addMenu(QString::fromUtf8(title));
            for (int i = 0; i < 4; ++i) {
                QAction* a = m->addAction(QStringLiteral("Item %1").arg(i));
                a->setStatusTip(QStringLiteral("Dica"));
                QObject::connect(a, &QAction::triggered, [] {});
            }
            m->addSeparator();
        }
        window.setMenuBar(menu); // the old bar is deleted
        // The previous toolbars stay owned by the window until deleted, so without this they would
        // pile up across iterations.
        for (QToolBar* b : bars)
            delete b;
        bars.clear();
        // Ten toolbars, 37 buttons in all, each with a 32-pixel icon, a tooltip and a click
        // connection.
        for (const auto& group : kBarras) {
            QToolBar* bar = window.addToolBar(QStringLiteral("Barra"));
            for (auto [code, cell] : group) {
                auto* button = new QToolButton;
                button->setIcon(
                    QIcon(QPixmap::fromImage(sheet->copy(vorlap::OBMPBOTFERR->cellRect(cell)))));
                button->setIconSize(QSize(32, 32));
                button->setToolTip(QStringLiteral("Botão %1").arg(code));
                button->setAutoRaise(true);
                QObject::connect(button, &QToolButton::clicked, [] {});
                bar->addWidget(button);
            }
            bars.push_back(bar);
        }
        QApplication::processEvents();
    }
}
BENCHMARK(BM_QMainWindowPeer)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which runs every benchmark registered in this program.
BENCHMARK_MAIN();
