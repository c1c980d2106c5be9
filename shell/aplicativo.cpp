/*
 * Starts and stops the program around a Qt application object. MAIN installs the shell functions
 * and the fatal-error safety nets, reads up to two command-line words and passes them to
 * INICIAPROGRAMA. INICIAPROGRAMA makes the program folder the current folder, decides the start
 * mode, runs INICIO and opens the main window, either on the installer path or for normal work.
 * After QApplication::exec returns, ENCERRAPROGRAMA gives back what start-up took. Any exception
 * thrown while an event is delivered is caught in notify and handed to erroFatalDaExcecao.
 */
#include "shell/aplicativo.h"

#include "shell/avaliacoes.h"
#include "shell/encerramento.h"
#include "shell/entradas.h"
#include "shell/errofatal.h"
#include "shell/inicio.h"
#include "shell/janelaprincipal.h"
#include "shell/partida.h"
#include "shell/servicos.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/ui/traducoes.h"
#include "toolkit/despacho.h"
#include "toolkit/janela.h"

#include <QDir>

namespace vorlap {

AplicativoVorlane::AplicativoVorlane(int& argc, char** argv) : QApplication(argc, argv) {
    instalaTraducoesQt();
}

bool AplicativoVorlane::notify(QObject* receiver, QEvent* event) {
    try {
        // The catch takes every exception type, so none can travel out through Qt's event
        // dispatch.
        return QApplication::notify(receiver, event);
    } catch (...) {
        erroFatalDaExcecao();
    }
}

namespace {

// The folder of the running program as Windows-1252 text; empty when it cannot be written so.
std::string pastaDoPrograma() {
    const QString folder = QCoreApplication::applicationDirPath();
    const std::string text = fromQString(folder);
    // Converting back and comparing to the original catches folder names with characters the
    // Windows-1252 text cannot hold; such a folder, or an empty one, gives an empty answer.
    if (folder.isEmpty() || toQString(text) != folder) return {};
    return text;
}

} // namespace

bool INICIAPROGRAMA(const std::string& first, const std::string& second,
                    const std::string& programFolder) {
    installShellFunctions();
    NVERSAOSIS(26);

    // The program folder is the current folder: files of the developer mode land there, never
    // where the program was started from.
    defineDirExe(programFolder.empty() ? pastaDoPrograma() : programFolder);
    // Skipped when no folder could be found, so the current folder then stays where the program
    // was started.
    if (!CDIREXE().empty()) QDir::setCurrent(toQString(CDIREXE()));

    const Partida partida = decidePartida(first, second);
    INFOAPP(aInfoEdicao(partida.edicao));
    atualizaRedesDeSeguranca();

    // When INICIO fails, FIMINICIO releases whatever INICIO had set up before INICIAPROGRAMA
    // reports the failure.
    if (!INICIO(programFolder, partida.instalador)) {
        FIMINICIO();
        return false;
    }
    // Runs a second time, now that INICIO has succeeded.
    atualizaRedesDeSeguranca();
    const std::string title = UINFOAPP(1);
    QCoreApplication::setApplicationName(toQString(title));

    instalaAvaliacoes();
    JANELAAPLICATIVO* window = CRIAJANPRI(partida.instalador);
    // The installer start returns early. It skips the recovery, help and main-area steps below and
    // schedules INSTALA through aciona once the window opens; INSTALA's callback forwards its
    // target to FORCAREORG only when that entry is set.
    if (partida.instalador) {
        window->Abre(2, [window] {
            window->AgendaAcao(1000, [] {
                aciona(0, entradas().INSTALA, std::string("VorInst"), std::string("Recursos"),
                       [](const std::string& target) {
                           if (entradas().FORCAREORG) entradas().FORCAREORG(target);
                       });
            });
        });
        return true;
    }

    // Restores that a killed program left half done are settled before any evaluation opens.
    if (entradas().recuperaRestauracoes) entradas().recuperaRestauracoes();
    // Both optional entries are skipped when unset.
    if (entradas().abreAjuda) entradas().abreAjuda();
    CRIAAREAPRINCIPAL();
    // The same state goes to Abre and to JANPRIINI, so the window opens and initialises with one
    // consistent value.
    const int state = POSICIONAJANPRI();
    window->Abre(state, [state] { JANPRIINI(state); });
    return true;
}

void ENCERRAPROGRAMA() {
    FIMINICIO();
    // Cleared after FIMINICIO, so the main-window pointer no longer refers to the window once
    // shut-down has run.
    OJANPRI = nullptr;
}

int MAIN(int argc, char** argv) {
    installShellFunctions();
    NVERSAOSIS(26);
    instalaRedesDeSeguranca();
    instalaEncerramentoSemUsuario();
    // A missing argument is passed as nullptr, and palavraDeComando turns it into a word.
    const std::string first = palavraDeComando(argc > 1 ? argv[1] : nullptr);
    const std::string second = palavraDeComando(argc > 2 ? argv[2] : nullptr);
    // A failed start-up exits with status 1 and never enters the message loop or ENCERRAPROGRAMA.
    if (!INICIAPROGRAMA(first, second)) return 1;
    const int status = QApplication::exec();
    ENCERRAPROGRAMA();
    return status;
}

} // namespace vorlap
