/*
 * Reports a fatal error and ends the process, along two paths that write the same report layout,
 * CR LF lines closed by 40 underscores, appended to LogDeErros.txt in the program folder.
 * `erroFatalShell`, reached from the terminate handler, from Qt's fatal messages and from callers,
 * builds the report with strings and shows it in a dialog or on the error stream. `sinalFatal`,
 * the handler of crash signals, can allocate nothing, so it fills fixed buffers from texts that
 * `preparaSinais` made beforehand. `instalaRedesDeSeguranca` must run at start-up, and
 * `atualizaRedesDeSeguranca` again whenever the title or version changes.
 */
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
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace vorlap {

namespace {

const std::string kCRLF = "\r\n";

// Cleared while a report is made, so a fatal error raised during the report or its dialog goes
// straight to the ending instead of reporting again.
bool& prontoParaRelatar() {
    static bool ready = true;
    return ready;
}

std::string valorNoRelatorio(const Value& v) {
    // Text values are marked with a "(string) " prefix; every other value is written in its
    // CSTRCOMPILAVEL form.
    if (v.isTextOrMemo()) return "(string) " + v.text();
    return CSTRCOMPILAVEL(v);
}

// --- call stack -------------------------------------------------------------------------------

backtrace_state* estadoPilha() {
    // Made once, on the first call; its errors are ignored, and a null state only leaves the stack
    // lists empty.
    static backtrace_state* state = backtrace_create_state(
        nullptr, 0, [](void*, const char*, int) {}, nullptr);
    return state;
}

// Turns a mangled name into a readable one without its parameter list: "vorlap::f(int)" gives
// "vorlap::f". When demangling fails, the name is used as given.
std::string nomeLegivel(const char* function) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(function, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : function;
    std::free(demangled);
    // The routine without its parameter list.
    int depth = 0;
    // `depth` counts angle brackets, so a "(" inside template arguments does not end the name, and
    // "(anonymous namespace)" is kept whole.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (name[i] == '(' && depth == 0 && i > 0 && name.compare(i, 11, "(anonymous ") != 0) {
            // For "X::operator()(int)" the first "(" belongs to "operator()" and is stepped over,
            // so the cut falls at the second one: "X::operator()".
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
    // A dialog needs a widget application, the program's title and the large bitmap; without them
    // the report goes to the error stream.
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
    // The text and the box are half the primary screen wide, or 0 when there is no screen.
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
    // Kept in a static, because the box is bound to this value.
    static Value contents;
    contents = report;
    CAIXAEDICAOMEMO* box = SWMEMO(vinculo(contents), 0, width, -8, true, frame);
    frame->NovoGrupo();
    // The button ends the dialog only while the dialog still exists.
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
    // Opened with the first argument true and a beep as it appears.
    dlg->Abre(true, 1, [] { W32_MESSAGEBEEP(16); });
}

// --- crash signals ---------------------------------------------------------------------------
// A crash signal's report is written by the handler itself, with plain system calls and with
// bytes prepared while the program ran normally: nothing is allocated there (libbacktrace, set up
// at start-up, takes the memory it needs with mmap, never malloc), no lock is taken and no time
// zone is read (the local offset is taken at start-up). The layout is the report's own; the
// values a signal has no use for are written empty, and the frames are those the handler sees,
// itself first.

// Texts prepared at start-up, in Windows-1252 for the log and in UTF-8 for the error stream.
struct TextosSinal {
    // Each text is cut to its buffer's size by `snprintf` in `preparaSinais`.
    char abertura[320]; // CR LF, the version line, "Data e hora do erro: "
    char descricao[64]; // CR LF, the empty line, "Descrição do erro: Sinal "
    char campos[512];   // CR LF, the values a signal leaves empty, "Pilha de chamadas:" CR LF
};

// An empty path, as before `preparaSinais` runs, makes the handler write no log.
char gCaminhoLog[1024];
TextosSinal gTextosSinal[2]; // 0 the log's, 1 the error stream's
// Taken once, so a change of the local offset after start-up is not followed by crash dates.
long gDeslocamentoLocal = 0; // local time minus UTC, in seconds, at start-up
// Null until `instalaRedesDeSeguranca` runs; the handler then writes no frames.
backtrace_state* gEstadoSinal = nullptr;

// The report in the making, in a fixed buffer; what does not fit is left out.
struct EscritaSinal {
    // Set by brace initialisation with a buffer and its size. `n` never passes `cabe`, and no
    // terminating zero is written.
    char* texto;
    std::size_t cabe;
    std::size_t n = 0;

    void poe(const char* s, std::size_t len) {
        for (std::size_t i = 0; i < len && n < cabe; ++i)
            texto[n++] = s[i];
    }
    void poe(const char* s) { poe(s, std::strlen(s)); }
    // The number in decimal, with at least `digits` digits.
    void numero(unsigned long v, int digits = 1) {
        char d[24];
        int k = 0;
        do {
            d[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0 || k < digits);
        while (k > 0)
            poe(&d[--k], 1);
    }
    // Lower-case hexadecimal without padding, such as "0x4005d0".
    void hexa(std::uintptr_t v) {
        char d[2 + 2 * sizeof v];
        int k = 0;
        do {
            d[k++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v > 0);
        poe("0x");
        while (k > 0)
            poe(&d[--k], 1);
    }
};

// The date "dd/mm/yy - hh:mm:ss" of a count of local seconds since 1970, by hand (the civil
// calendar of the days since the epoch).
void escreveDataHora(EscritaSinal& w, long long local) {
    long long days = local / 86400;
    long long secs = local % 86400;
    // Floors the division, so a count before 1970 still gets a second of the day in 0..86399.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Counts days from 0000-03-01 in 400-year eras of 146097 days, with years starting in March so
    // that the leap day ends the year. Local 0 gives era 4, doe 135080, yoe 369, doy 306, mp 10,
    // day 1, month 1, year 1970: "01/01/70 - 00:00:00".
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    w.numero(static_cast<unsigned long>(day), 2);
    w.poe("/");
    w.numero(static_cast<unsigned long>(month), 2);
    w.poe("/");
    // Kept non-negative for years before 0.
    w.numero(static_cast<unsigned long>(((year % 100) + 100) % 100), 2);
    w.poe(" - ");
    w.numero(static_cast<unsigned long>(secs / 3600), 2);
    w.poe(":");
    w.numero(static_cast<unsigned long>(secs / 60 % 60), 2);
    w.poe(":");
    w.numero(static_cast<unsigned long>(secs % 60), 2);
}

// A routine's name as the line tables give it (mangled), written readable where it is a plain
// name of namespaces and classes: "vorlap::(anonymous namespace)::Classe::metodo". Any other form
// (template arguments, lambdas, local names, operators) is written as it came.
void escreveRotina(EscritaSinal& w, const char* mangled) {
    // Parses an Itanium-mangled name into a local buffer. "_ZN6vorlap3fooEv" gives "vorlap::foo",
    // "_ZN6vorlap12_GLOBAL__N_13barEv" gives "vorlap::(anonymous namespace)::bar", and
    // "_ZSt9terminatev" gives "std::terminate". A name that is not nested ends after its first
    // component.
    char plain[512];
    EscritaSinal out{plain, sizeof plain};
    const char* p = mangled;
    bool ok = p[0] == '_' && p[1] == 'Z';
    if (ok) p += 2;
    if (ok && *p == 'L') ++p; // a routine of internal linkage
    const bool nested = ok && *p == 'N';
    if (nested) ++p;
    if (ok && !nested && p[0] == 'S' && p[1] == 't') {
        out.poe("std::");
        p += 2;
    }
    // Steps over the const, volatile, restrict and reference qualifiers of a member function.
    while (nested && (*p == 'K' || *p == 'V' || *p == 'r' || *p == 'R' || *p == 'O'))
        ++p;
    const char* last = nullptr;
    std::size_t lastLen = 0;
    bool first = true;
    while (ok) {
        if (!first && !nested) break;
        if (nested && *p == 'E') break;
        if (!first) out.poe("::");
        first = false;
        if (nested && p[0] == 'S' && p[1] == 't') {
            out.poe("std");
            p += 2;
        } else if (*p >= '0' && *p <= '9') {
            std::size_t len = 0;
            while (*p >= '0' && *p <= '9')
                len = len * 10 + static_cast<std::size_t>(*p++ - '0');
            // A length that runs past the string's end is malformed, so the name falls back to its
            // mangled form.
            if (std::strlen(p) < len) {
                ok = false;
                break;
            }
            if (len >= 10 && std::strncmp(p, "_GLOBAL__N", 10) == 0) {
                out.poe("(anonymous namespace)");
            } else {
                out.poe(p, len);
                last = p;
                lastLen = len;
            }
            p += len;
        } else if (nested && last && p[0] == 'C' && p[1] >= '1' && p[1] <= '3') {
            out.poe(last, lastLen);
            p += 2;
        } else if (nested && last && p[0] == 'D' && p[1] >= '0' && p[1] <= '2') {
            out.poe("~");
            out.poe(last, lastLen);
            p += 2;
        } else if (nested && p[0] == 'c' && p[1] == 'l') {
            out.poe("operator()");
            p += 2;
        } else {
            // Template arguments, substitutions and other operators stop the parse, and the
            // mangled name is written instead.
            ok = false;
        }
    }
    // A full buffer may hold a cut name, so the mangled one is used then as well.
    if (ok && out.n > 0 && out.n < out.cabe)
        w.poe(plain, out.n);
    else
        w.poe(mangled);
}

// The libbacktrace callback of each frame. A frame with a name gives "name (line)", with 0 for an
// unknown line; a frame without one gives its address.
int frameSinal(void* data, std::uintptr_t pc, const char*, int line, const char* function) {
    auto& w = *static_cast<EscritaSinal*>(data);
    if (pc == static_cast<std::uintptr_t>(-1)) return 0; // the unwinder's end mark, no frame
    w.poe("    ");
    if (function) {
        escreveRotina(w, function);
        w.poe(" (");
        w.numero(line > 0 ? static_cast<unsigned long>(line) : 0);
        w.poe(")\r\n");
    } else {
        w.hexa(pc);
        w.poe("\r\n");
    }
    // A nonzero return stops the unwinding once fewer than 256 bytes remain.
    return w.n + 256 >= w.cabe ? 1 : 0; // a frame more would not fit whole
}

// What the handler writes for every signal, made again when the title or version change.
void preparaSinais() {
    const std::string path = CCONCATDIR(CDIREXE(), "LogDeErros.txt");
    std::snprintf(gCaminhoLog, sizeof gCaminhoLog, "%s", nativePath(path).c_str());
    VorError vazio;
    const std::string opening = kCRLF + "Versão do "_w + UINFOAPP(1) + ": " +
                                cVersao(versaoPrograma()) + kCRLF + "Data e hora do erro: ";
    const std::string description = kCRLF + kCRLF + "Descrição do erro: Sinal "_w;
    std::string fields = kCRLF;
    const std::string lines[] = {"Parâmetros: "_w + valorNoRelatorio(vazio.argumentos),
                                 "Dados extras: " + valorNoRelatorio(vazio.dadosExtras),
                                 "Nome de arquivo: ",
                                 "Código de erro: 0"_w,
                                 "Subcódigo de erro: 0"_w,
                                 "Operação: "_w,
                                 "Código de SO: 0"_w,
                                 "Severidade: 0",
                                 "Subsistema: ",
                                 "Tentativas: 0",
                                 "",
                                 "Pilha de chamadas:"};
    for (const std::string& line : lines)
        fields += line + kCRLF;
    // Index 0 keeps the text as built, for the log; index 1 converts it to UTF-8, for the
    // terminal.
    for (int utf8 = 0; utf8 < 2; ++utf8) {
        auto put = [utf8](char* to, std::size_t size, const std::string& text) {
            std::snprintf(to, size, "%s", (utf8 ? toUtf8(text) : text).c_str());
        };
        TextosSinal& t = gTextosSinal[utf8];
        put(t.abertura, sizeof t.abertura, opening);
        put(t.descricao, sizeof t.descricao, description);
        put(t.campos, sizeof t.campos, fields);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local)) gDeslocamentoLocal = local.tm_gmtoff;
}

// Repeats partial writes until all bytes are out, and gives up at the first write that fails or
// writes nothing.
void escreveTudo(int fd, const char* text, std::size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, text, n);
        if (put <= 0) return;
        text += put;
        n -= static_cast<std::size_t>(put);
    }
}

// Static buffers: the handler runs on the alternate stack and may not allocate.
char gPilhaSinal[16384];
char gRelatorioSinal[20480];

// The frames are gathered once and used by both texts. The UTF-8 report goes to descriptor 2, the
// other is appended to the log, and then the process ends with status 1.
extern "C" void sinalFatal(int sig) {
    const char* name = sig == SIGSEGV   ? "SIGSEGV"
                       : sig == SIGBUS  ? "SIGBUS"
                       : sig == SIGFPE  ? "SIGFPE"
                       : sig == SIGILL  ? "SIGILL"
                       : sig == SIGABRT ? "SIGABRT"
                                        : "?";
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char when[32];
    EscritaSinal data{when, sizeof when};
    escreveDataHora(data, static_cast<long long>(now.tv_sec) + gDeslocamentoLocal);
    // The frames, the handler's own first.
    EscritaSinal frames{gPilhaSinal, sizeof gPilhaSinal};
    if (gEstadoSinal)
        backtrace_full(
            gEstadoSinal, 0, frameSinal, [](void*, const char*, int) {}, &frames);
    for (int utf8 = 0; utf8 < 2; ++utf8) {
        const TextosSinal& t = gTextosSinal[utf8];
        EscritaSinal r{gRelatorioSinal, sizeof gRelatorioSinal};
        r.poe(t.abertura);
        r.poe(when, data.n);
        r.poe(t.descricao);
        r.poe(name);
        r.poe(t.campos);
        r.poe(gPilhaSinal, frames.n);
        // The same separator `erroFatalShell` writes, so both kinds of report split alike in the
        // log.
        for (int i = 0; i < 40; ++i)
            r.poe("_");
        r.poe("\r\n");
        if (utf8) {
            escreveTudo(2, r.texto, r.n);
        } else if (gCaminhoLog[0]) {
            const int fd = ::open(gCaminhoLog, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd >= 0) {
                escreveTudo(fd, r.texto, r.n);
                ::close(fd);
            }
        }
    }
    ::_exit(1);
}

QtMessageHandler& handlerQtAnterior() {
    static QtMessageHandler previous = nullptr;
    return previous;
}

// `erroFatalShell` never returns, so the previous handler is reached only for messages that are
// not fatal.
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

// `skip` + 1 also leaves this function out. Frames without a name are dropped, and the list is
// empty without a backtrace state.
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
    // An error without its own stack takes the current one, from which this function is left out.
    for (const std::string& frame : e.pilha.empty() ? pilhaDeChamadas(1) : e.pilha)
        linha("    " + frame);
    return r;
}

// Writes the report to the log in one append, shows it or writes it to the error stream, runs the
// `fimPorErroFatal` hook when one is set, closes every work area and ends with status 1. It never
// returns.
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
    // The backtrace state is made here, in normal code, so that neither the handlers nor the first
    // report has to make it.
    estadoPilha();
    std::set_terminate([] {
        if (std::current_exception()) erroFatalDaExcecao();
        erroFatalShell(VorError("Término inesperado do programa"_w));
    });
    handlerQtAnterior() = qInstallMessageHandler(mensagemQt);

    gEstadoSinal = estadoPilha();
    // Room for the handler and the reading of the line tables it asks for.
    static char stack[256 * 1024];
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_handler = sinalFatal;
    // SA_RESETHAND restores the default action on entry, so a crash inside the handler ends the
    // process instead of entering it again.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(sig, &action, nullptr);
    // Until this runs, a crash writes empty texts and no log.
    preparaSinais();
}

void atualizaRedesDeSeguranca() {
    // Rebuilds the handler's texts once the title or version they quote has changed.
    preparaSinais();
}

} // namespace vorlap
