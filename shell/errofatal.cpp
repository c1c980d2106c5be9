#include "shell/errofatal.h"

#include "platform/table/workarea.h"
#include "shell/atualizacoes.h"
#include "shell/inicio.h"
#include "shell/servicos.h"
#include "support/files.h"
#include "support/nativefiles.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/ui/window.h"
#include "support/valuetext.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/despacho.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <QApplication>
#include <QDateTime>
#include <QScreen>
#include <backtrace.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace vorlap {

namespace {

const std::string kCRLF = "\r\n";

bool& prontoParaRelatar() {
    static bool ready = true;
    return ready;
}

std::string valorNoRelatorio(const Value& v) {
    if (v.isTextOrMemo()) return "(string) " + v.text();
    return CSTRCOMPILAVEL(v);
}

// --- call stack -------------------------------------------------------------------------------

backtrace_state* estadoPilha() {
    static backtrace_state* state = backtrace_create_state(
        nullptr, 0, [](void*, const char*, int) {}, nullptr);
    return state;
}

std::string nomeLegivel(const char* function) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(function, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : function;
    std::free(demangled);
    // The routine without its parameter list.
    int depth = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (name[i] == '(' && depth == 0 && i > 0 && name.compare(i, 11, "(anonymous ") != 0) {
            if (i >= 8 && name.compare(i - 8, 8, "operator") == 0 &&
                name.compare(i, 2, "()") == 0) {
                ++i; // the call operator's own "()"
                continue;
            }
            return name.substr(0, i);
        }
    }
    return name;
}

// --- the dialog ------------------------------------------------------------------------------

bool podeMostrar() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && !UINFOAPP(1).empty() &&
           OBMPDECGDE;
}

void mostraDialogo(const std::string& report, const std::string& logPath) {
    const std::string title = UINFOAPP(1);
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "ErroFatal", "Ops! - Erro inesperado", true, false, oJanelaAtivaContexto(),
        [] { return false; }, state);
    auto* icon = (new EXIBEBITMAP)->Cria(OBMPDECGDE, 3, {}, TAM_AUTO, TAM_AUTO, dlg);
    MOLDURA* frame = SWMOLDURA(3, true, dlg);
    int width = 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = screen->geometry().width() / 2;
    const std::string text = "Ocorreu um erro inesperado e o "_w + title +
                             " terá de ser encerrado."_w + "\r\r" +
                             "Informações detalhadas sobre o erro estão disponíveis na caixa de "
                             "texto abaixo e foram salvas no seguinte arquivo de texto:"_w +
                             "\r\r" + std::string(8, ' ') + logPath + "\r\r" +
                             "Se possível, encaminhe esse arquivo à Taldrum para análise."_w;
    std::vector<ROTULO*> labels = AOSAYTXTDLG(text, width, frame);
    frame->NovoGrupo();
    static Value contents;
    contents = report;
    CAIXAEDICAOMEMO* box = SWMEMO(vinculo(contents), 0, width, -8, true, frame);
    frame->NovoGrupo();
    QPointer<JANELA> d = dlg;
    BOTAO* ok = SWBOTAO(
        "Ok",
        [d] {
            if (d) d->Fim();
        },
        -6, frame);
    icon->InfoPos(POS_ANTES, frame, 8, POS_CENTRO, dlg, 0);
    frame->InfoPos(POS_DIREITA, dlg, 0, POS_TOPO, dlg, 0);
    labels.front()->InfoPos(POS_CENTRO, frame, 0, POS_TOPO, frame, 0);
    box->InfoPos(POS_CENTRO, frame, 0, POS_ABAIXO, labels.back(), 8);
    ok->InfoPos(POS_CENTRO, frame, 0, POS_ABAIXO, box, 8);
    dlg->Abre(true, 1, [] { W32_MESSAGEBEEP(16); });
}

// --- crash signals ---------------------------------------------------------------------------

// Prepared while the program runs normally: the signal handler only copies these bytes.
char gCaminhoLog[1024];
char gCabecalho[512];

void preparaSinais() {
    const std::string path = CCONCATDIR(CDIREXE(), "LogDeErros.txt");
    std::snprintf(gCaminhoLog, sizeof gCaminhoLog, "%s", nativePath(path).c_str());
    std::string header = kCRLF + "Versão do "_w + UINFOAPP(1) + ": " + cVersao(versaoPrograma()) +
                         kCRLF + kCRLF + "Descrição do erro: "_w;
    std::snprintf(gCabecalho, sizeof gCabecalho, "%s", header.c_str());
}

void escreveTudo(int fd, const char* text, std::size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, text, n);
        if (put <= 0) return;
        text += put;
        n -= static_cast<std::size_t>(put);
    }
}

extern "C" void sinalFatal(int sig) {
    const char* name = sig == SIGSEGV   ? "SIGSEGV"
                       : sig == SIGBUS  ? "SIGBUS"
                       : sig == SIGFPE  ? "SIGFPE"
                       : sig == SIGILL  ? "SIGILL"
                       : sig == SIGABRT ? "SIGABRT"
                                        : "?";
    char line[128];
    const char prefix[] = "Sinal ";
    std::size_t n = 0;
    for (const char* p = prefix; *p; ++p)
        line[n++] = *p;
    for (const char* p = name; *p && n < 100; ++p)
        line[n++] = *p;
    line[n++] = '\r';
    line[n++] = '\n';
    for (int i = 0; i < 40; ++i)
        line[n++] = '_';
    line[n++] = '\r';
    line[n++] = '\n';
    if (gCaminhoLog[0]) {
        const int fd = ::open(gCaminhoLog, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            escreveTudo(fd, gCabecalho, std::strlen(gCabecalho));
            escreveTudo(fd, line, n);
            ::close(fd);
        }
    }
    escreveTudo(2, gCabecalho, std::strlen(gCabecalho));
    escreveTudo(2, line, n);
    ::_exit(1);
}

QtMessageHandler& handlerQtAnterior() {
    static QtMessageHandler previous = nullptr;
    return previous;
}

void mensagemQt(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        VorError e(fromQString(message));
        e.subsistema = "Qt";
        if (context.file) e.arquivo = context.file;
        erroFatalShell(e);
    }
    if (handlerQtAnterior()) handlerQtAnterior()(type, context, message);
}

} // namespace

std::vector<std::string> pilhaDeChamadas(int skip) {
    std::vector<std::string> frames;
    if (backtrace_state* state = estadoPilha())
        backtrace_full(
            state, skip + 1,
            [](void* data, uintptr_t, const char*, int line, const char* function) -> int {
                if (function)
                    static_cast<std::vector<std::string>*>(data)->push_back(
                        nomeLegivel(function) + " (" + std::to_string(line) + ")");
                return 0;
            },
            [](void*, const char*, int) {}, &frames);
    return frames;
}

std::string relatorioErroFatal(const VorError& e, const std::string& date,
                               const std::string& time) {
    std::string r;
    auto linha = [&r](const std::string& text) { r += text + kCRLF; };
    linha("Versão do "_w + UINFOAPP(1) + ": " + cVersao(NVERSAOSIS() * 100));
    linha("Data e hora do erro: " + date + " - " + time);
    linha("");
    linha("Descrição do erro: "_w + e.descricao);
    linha("Parâmetros: "_w + valorNoRelatorio(e.argumentos));
    linha("Dados extras: " + valorNoRelatorio(e.dadosExtras));
    linha("Nome de arquivo: " + e.arquivo);
    linha("Código de erro: "_w + std::to_string(e.codigo));
    linha("Subcódigo de erro: "_w + std::to_string(e.subcodigo));
    linha("Operação: "_w + e.operacao);
    linha("Código de SO: "_w + std::to_string(e.codigoSO));
    linha("Severidade: " + std::to_string(e.severidade));
    linha("Subsistema: " + e.subsistema);
    linha("Tentativas: " + std::to_string(e.tentativas));
    linha("");
    linha("Pilha de chamadas:");
    for (const std::string& frame : e.pilha.empty() ? pilhaDeChamadas(1) : e.pilha)
        linha("    " + frame);
    return r;
}

void erroFatalShell(const VorError& error) {
    if (prontoParaRelatar()) {
        prontoParaRelatar() = false;
        const QDateTime now = QDateTime::currentDateTime();
        const std::string report =
            relatorioErroFatal(error, now.toString(QStringLiteral("dd/MM/yy")).toStdString(),
                               now.toString(QStringLiteral("hh:mm:ss")).toStdString());
        const std::string path = CCONCATDIR(CDIREXE(), "LogDeErros.txt");
        const std::string entry = kCRLF + report + std::string(40, '_') + kCRLF;
        // Appended in one write: the file only grows, and copies writing at once do not mix.
        const int fd =
            ::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            escreveTudo(fd, entry.data(), entry.size());
            ::close(fd);
        }
        if (podeMostrar()) {
            mostraDialogo(report, path);
        } else {
            const std::string text = toUtf8(entry);
            escreveTudo(2, text.data(), text.size());
        }
        prontoParaRelatar() = true;
    }
    if (fimPorErroFatal()) fimPorErroFatal()();
    table::closeAllAreas();
    std::_Exit(1);
}

void instalaRedesDeSeguranca() {
    estadoPilha();
    std::set_terminate([] {
        if (std::current_exception()) erroFatalDaExcecao();
        erroFatalShell(VorError("Término inesperado do programa"_w));
    });
    handlerQtAnterior() = qInstallMessageHandler(mensagemQt);

    static char stack[64 * 1024];
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_handler = sinalFatal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(sig, &action, nullptr);
    preparaSinais();
}

void atualizaRedesDeSeguranca() {
    preparaSinais();
}

} // namespace vorlap
