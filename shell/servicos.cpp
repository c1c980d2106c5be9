/*
 * Keeps process-wide shell state in function-local statics: the edition info slots, the edition
 * number, the executable folder, the debug flag and replaceable callbacks. The edition number
 * comes from an explicit choice or, on first use, from the stamp text in kVorStamp.
 * installShellFunctions wires these into the shared ShellServices through lambdas that read the
 * statics when called. Slots, edition and callbacks can therefore change after installation, and
 * only an empty folder is filled in at install time.
 */
#include "shell/servicos.h"

#include "shell/carimbo.h"
#include "shell/errofatal.h"
#include "shell/janelaprincipal.h"
#include "support/files.h"
#include "support/nativefiles.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/ui/window.h"
#include "support/valuetext.h"
#include "toolkit/mensagens.h"

#include <QGuiApplication>
#include <cstdlib>

// The edition stamp: the only copy of the marker in the program file, overwritten in place by
// the stamping (LDEFINEAPP). Read through the volatile so that the compiler never folds the
// unstamped text into the code.
extern "C" {
// used and volatile keep the array in the binary and force every read to go to memory. The marker
// is 23 characters plus the terminator.
__attribute__((used)) const volatile char kVorStamp[24] = "Aplicativo=[**********]";
}

namespace vorlap {

std::string tagDoCarimbo() {
    std::string tag;
    // Indices 12 to 21 are the ten characters between the brackets of "Aplicativo=[...]", the part
    // the stamping overwrites.
    for (std::size_t i = 12; i < 22; ++i)
        tag += kVorStamp[i];
    return tag;
}

namespace {
std::vector<Value>& infoSlots() {
    static std::vector<Value> values;
    return values;
}
int& edicao() {
    static int e = 0;
    return e;
}
std::string& dirExe() {
    static std::string folder;
    return folder;
}

std::string textoDoValor(const Value& v) {
    if (v.isTextOrMemo()) return v.text();
    if (v.isNumber()) return CSTRCOMPILAVEL(v);
    return {};
}
} // namespace

std::vector<Value> aInfoEdicao(int edition) {
    // The fifth entry packs three byte values as a + 256·b + 65536·c: edition 1 gives 0 + 24576 +
    // 4194304 = 4218880, and edition 2 gives 0 + 16384 + 8388608 = 8404992. Any other edition gets
    // an empty list.
    if (edition == 1)
        return {"Vorlane KEV 2023", "VorW2023",    "Vorlap",      0,      0 + 256 * 96 + 65536 * 64,
                "FundoVorlane.bmp", "Vorlane.bmp", "Vorlane.ico", "HELP", "bd"};
    if (edition == 2)
        return {"Vorlane Quenmora",
                "VorWBR22",
                "Vorlane Quenmora 2023",
                0,
                0 + 256 * 64 + 65536 * 128,
                "FundoVorlaneQuenmora.bmp",
                "VorlaneQuenmora.bmp",
                "VorlaneQuenmora.ico",
                "HELP",
                "bd"};
    return {};
}

void INFOAPP(std::vector<Value> values) {
    infoSlots() = std::move(values);
}

Value UINFOAPPVALOR(int slot) {
    // Slots are 1-based, so 0, negative values or slots past the end give an empty Value.
    if (slot < 1 || static_cast<std::size_t>(slot) > infoSlots().size()) return {};
    return infoSlots()[static_cast<std::size_t>(slot) - 1];
}

int NTIPOAPP(std::optional<int> edition) {
    // An explicit edition always wins and is kept. Otherwise 0 means not known yet, so the stamp
    // is read again on each call for as long as UTIPOOUTAGAPP returns 0.
    if (edition)
        edicao() = *edition;
    else if (edicao() == 0)
        edicao() = UTIPOOUTAGAPP(tagDoCarimbo());
    return edicao();
}

std::string CDIREXE() {
    return dirExe();
}

void defineDirExe(std::string folder) {
    dirExe() = std::move(folder);
}

bool& LDEBUG() {
    static bool on = false;
    return on;
}

std::function<bool()>& teclaCtrl() {
    static std::function<bool()> held = [] {
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    };
    return held;
}

void DEBUGLOG() {
    if (!LDEBUG()) return;
    const FileHandle file = fileCreate("LogDeExecucao.txt");
    // A negative handle means creation failed, and nothing more is done.
    if (file >= 0) fileClose(file);
}

void DEBUGBEEP(int kind) {
    if (LDEBUG()) W32_MESSAGEBEEP(kind);
}

std::function<bool(int)>& portaAtualizacao() {
    static std::function<bool(int)> gate = [](int) { return false; };
    return gate;
}

std::function<void()>& fimPorErroFatal() {
    static std::function<void()> end;
    return end;
}

void erroFatal(const std::string& description) {
    erroFatalShell(VorError(description));
}

void installShellFunctions() {
    // A folder set by defineDirExe is kept. Otherwise the services are cleared before
    // programFolder() is asked, so the lookup runs with no shell callbacks installed.
    if (dirExe().empty()) {
        installShellServices({});
        dirExe() = programFolder(); // the running program's folder
    }
    ShellServices s;
    s.programFolder = [] { return CDIREXE(); };
    s.appInfo = [](int slot) { return textoDoValor(UINFOAPPVALOR(slot)); };
    s.error = [](const std::string& t) { ERRO(t); };
    s.warning = [](const std::string& t) { ALERTA(t); };
    s.information = [](const std::string& t) { INFORMACAO(t); };
    s.edition = [] { return NTIPOAPP(std::nullopt); };
    s.updateGate = [](int activity) {
        // Both the gate and the Ctrl test can be replaced by empty functions, so each is checked
        // before it is called; an empty gate answers false.
        return portaAtualizacao() ? portaAtualizacao()(activity) : false;
    };
    // Secrets are shown only in debug mode while the Ctrl test reports the key held.
    s.showSecrets = [] { return LDEBUG() && teclaCtrl() && teclaCtrl()(); };
    s.fatalError = [](const VorError& error) { erroFatalShell(error); };
    s.logoInfo = INFOLOGO;
    installShellServices(std::move(s));
}

} // namespace vorlap
