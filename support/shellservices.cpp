/*
 * Keeps one process-wide ShellServices object, created on first use. installShellServices replaces
 * it, and every forwarding function reads it again on each call. Each forwarding function calls
 * the installed member when that member is set. Otherwise it falls back to an empty string, false,
 * 0 or no message; programFolder instead falls back to the folder of the running program file.
 * NVERSAOSIS keeps its own static number apart from the services. All three LERROFATAL forms end
 * in the VorError form, which passes the error to the installed handler and then aborts.
 */
#include "support/shellservices.h"

#include "support/nativefiles.h"
#include "support/text1252.h"

#include <cstdlib>
#include <utility>

namespace vorlap {

namespace {
// A function-local static, so the object exists the first time any of the functions below is
// called, whatever order static initialisation runs in.
ShellServices& installed() {
    static ShellServices services;
    return services;
}
} // namespace

void installShellServices(ShellServices services) {
    installed() = std::move(services);
}
const ShellServices& shellServices() {
    return installed();
}

std::string programFolder() {
    if (installed().programFolder) return installed().programFolder();
    // The buffer starts as all zeros, so after the call the first zero marks where the written
    // path ends.
    std::string buffer(261, '\0');
    if (!W32_GETMODULEFILENAME(0, buffer, static_cast<long>(buffer.size()))) return {};
    buffer.resize(buffer.find('\0'));
    const auto slash = buffer.find_last_of("/\\");
    // For "/opt/vorlap/Vorlap" the last separator is at 11, giving "/opt/vorlap". For "/Vorlap" it
    // is at 0, and the root "/" is kept rather than an empty folder. A name with no separator
    // gives "".
    return slash == std::string::npos ? std::string() : buffer.substr(0, slash == 0 ? 1 : slash);
}

std::string appInfo(int slot) {
    return installed().appInfo ? installed().appInfo(slot) : std::string();
}

void showError(const std::string& text) {
    if (installed().error) installed().error(text);
}

void showWarning(const std::string& text) {
    if (installed().warning) installed().warning(text);
}

void showInformation(const std::string& text) {
    if (installed().information) installed().information(text);
}

// A call with a value stores it and returns it; a call without one only reads. Zero stands for
// "not set", so storing 0 makes later reads show the error again.
int NVERSAOSIS(std::optional<int> version) {
    static int current = 0;
    if (version)
        current = *version;
    else if (current == 0)
        showError("nVersaoSis(): Número de versão não inicializado"_w);
    return current;
}

int NTIPOAPP() {
    return installed().edition ? installed().edition() : 0;
}

bool LATVOBSOLETA(int activity) {
    return installed().updateGate ? installed().updateGate(activity) : false;
}

bool LEXIBESEGREDOS() {
    return installed().showSecrets ? installed().showSecrets() : false;
}

void LERROFATAL(const VorError& error) {
    if (installed().fatalError) installed().fatalError(error);
    // Reached even when the installed handler returns, so the [[noreturn]] declaration holds
    // either way.
    std::abort();
}

void LERROFATAL(std::nullptr_t, const std::string& description, const Value& arguments,
                const Value& extraData, const std::string& fileName, int code, int subCode,
                const std::string& operation, int osCode, int severity,
                const std::string& subsystem, int tries) {
    // The first parameter only selects this overload. The other values are copied field by field
    // into one VorError and handed to the single-error form.
    VorError e(description);
    e.argumentos = arguments;
    e.dadosExtras = extraData;
    e.arquivo = fileName;
    e.codigo = code;
    e.subcodigo = subCode;
    e.operacao = operation;
    e.codigoSO = osCode;
    e.severidade = severity;
    e.subsistema = subsystem;
    e.tentativas = tries;
    LERROFATAL(e);
}

void LERROFATAL(const std::string& description) {
    LERROFATAL(VorError(description));
}

} // namespace vorlap
