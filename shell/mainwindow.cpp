/*
 * Builds the program's top-level Qt window, titled "Vorlap" and sized 800 by 600, and hands
 * ownership to the caller.
 */
#include "shell/mainwindow.h"

namespace vorlap {

std::unique_ptr<QMainWindow> createMainWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Vorlap"));
    window->resize(800, 600);
    return window;
}

} // namespace vorlap
