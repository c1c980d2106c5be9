#include "shell/encerramento.h"

#include "platform/table/workarea.h"
#include "shell/avaliacoes.h"
#include "shell/janelaprincipal.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vorlap {

namespace {

// The pipe from the signal handler to the event loop.
int tubo[2] = {-1, -1};

void aoSinal(int sig) {
    const int erro = errno;
    const unsigned char numero = static_cast<unsigned char>(sig);
    if (tubo[1] >= 0) {
        const ssize_t n = ::write(tubo[1], &numero, 1);
        (void)n; // a full pipe already holds a request to end
    }
    errno = erro;
}

QtMessageHandler anterior = nullptr;

// Qt's X11 plugin says this, in either of its two wordings, right before it calls exit().
void aoAvisoDoQt(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (anterior)
        anterior(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (message.startsWith(QLatin1String("The X11 connection broke"))) ENCERRAMENTOSEMUSUARIO();
}

} // namespace

void ENCERRAMENTOSEMUSUARIO() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    // Whatever the closing would show nobody reads: a question keeps the data.
    installMessageSink([](const Mensagem&) { return 0; });
    if (OJANPRI) OJANPRI->SalvaSemUsuario();
    FECHADADOS();
    FIMJANPRI();
}

void instalaEncerramentoSemUsuario() {
    anterior = qInstallMessageHandler(aoAvisoDoQt);
    if (tubo[0] >= 0 || ::pipe2(tubo, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* leitor =
        new QSocketNotifier(tubo[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(leitor, &QSocketNotifier::activated, [] {
        unsigned char numero = 0;
        while (::read(tubo[0], &numero, 1) == 1) {
        }
        ENCERRAMENTOSEMUSUARIO();
        // The data are closed; the windows, which hold work areas of ended tables, are not
        // closed again: the process ends here, as the session asked. The areas still open end
        // their write periods first, as exit() would have them end (_Exit runs nothing).
        table::closeAreasAtEnd();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    struct sigaction acao {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP})
        ::sigaction(sig, &acao, nullptr);
}

} // namespace vorlap
