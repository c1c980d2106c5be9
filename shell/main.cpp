#include "shell/mainwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto window = vorlap::createMainWindow();
    window->show();
    return app.exec();
}
