#include "reports/form1.h"
#include "scoring/entradasform.h"
#include "scoring/instalacao.h"
#include "shell/inicio.h"
#include "shell/mainwindow.h"
#include "shell/servicos.h"
#include "support/shellservices.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vorlap::installShellFunctions();
    vorlap::installScoring();
    vorlap::installFormEntries({[](const std::optional<std::string>& items,
                                   std::optional<int> examiner) { vorlap::FORM1(items, examiner); },
                                {}});
    vorlap::NVERSAOSIS(26);
    // The standard edition until the edition stamp is read at start-up.
    vorlap::NTIPOAPP(1);
    vorlap::INFOAPP(vorlap::aInfoEdicao(1));
    if (!vorlap::INICIO()) return 1;
    int result = 0;
    {
        auto window = vorlap::createMainWindow();
        window->show();
        result = app.exec();
    }
    vorlap::FIMINICIO();
    return result;
}
