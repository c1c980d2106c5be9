/*
 * Installs the program from the package folder (the folder the installer runs from) into a folder
 * named by UINFOAPP(2) under a base folder the user chooses. INSTALA drives the whole run. It
 * shows the dialog, whose OK handler checks the base with LVRFDRIVE, then classifies the target
 * with situacaoDaPasta and prepares it. COPIACOMPONENTES then copies the package through
 * INSTALAARQUIVO, which writes each file under a hidden passing name before renaming it into
 * place. After the copy, the caller's afterCopy hook runs, the shortcuts are made, a closing
 * message is shown and the main window is ended.
 */
#include "shell/instalador.h"

#include "platform/table/fileio.h"
#include "shell/carimbo.h"
#include "shell/inicio.h"
#include "shell/janelaprincipal.h"
#include "shell/servicos.h"
#include "support/archive/recursos.h"
#include "support/companion.h"
#include "support/files.h"
#include "support/gdi.h"
#include "support/nativefiles.h"
#include "support/recortes.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"
#include "toolkit/recursos.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vorlap {

namespace {

namespace fs = std::filesystem;

const std::string CR = "\r";

// The test ignores case and needs the name to be strictly longer than the suffix. "Tld.EXE" ends
// with ".exe", but a file named just ".exe" does not.
bool terminaCom(const std::string& name, const std::string& suffix) {
    return name.size() > suffix.size() &&
           CMAIUSCULAS(name.substr(name.size() - suffix.size())) == CMAIUSCULAS(suffix);
}

// The names of the package folder's files, in name order.
std::vector<std::string> arquivosDoPacote(const std::string& folder) {
    std::vector<std::string> names;
    // If the folder cannot be listed, the error lands in ec and the result is empty. An entry
    // whose type cannot be read is skipped through ec2.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(nativePath(folder), ec)) {
        std::error_code ec2;
        if (entry.is_regular_file(ec2)) names.push_back(fromPath(entry.path().filename()));
    }
    // The sort is a plain byte-wise string order, not a locale order.
    std::sort(names.begin(), names.end());
    return names;
}

// The folder as the installer finds it.
enum class Pasta { Nova, Vazia, Instalada, Ocupada, Invalida };

Pasta situacaoDaPasta(const std::string& target, const std::string& executable) {
    const fs::path path = nativePath(target);
    std::error_code ec;
    // symlink_status makes a dangling link count as existing. is_directory then follows the link,
    // finds nothing and gives Invalida.
    if (!fs::exists(fs::symlink_status(path, ec))) return Pasta::Nova;
    if (!fs::is_directory(path, ec)) return Pasta::Invalida;
    // When the contents cannot be read, ec is set and the folder is not taken as empty. It falls
    // through to the executable check instead.
    if (fs::is_empty(path, ec) && !ec) return Pasta::Vazia;
    if (LEHARQ(CCONCATDIR(target, executable))) return Pasta::Instalada;
    return Pasta::Ocupada;
}

// Removes the extracted resources of a previous installation; they are extracted again from
// the new archive on first use.
void removePastaRecursos(const std::string& folder) {
    if (!LEHDIR(folder)) return;
    std::error_code ec;
    // Errors from remove_all are dropped. Anything left behind stays in place.
    fs::remove_all(nativePath(folder), ec);
}

} // namespace

std::string CPASTAINSTALACAO(const std::string& base) {
    // The installed folder's name is always UINFOAPP(2); only its base is chosen.
    return CCONCATDIR(base, UINFOAPP(2));
}

bool INSTALAARQUIVO(const std::string& from, const std::string& to, int edition, unsigned mode) {
    // The passing copy sits in the target's own folder, hidden by a leading dot. For example, to
    // "/x/App" gives "/x/.App.instalando". The copy loop writes only to this file, so `to` is
    // touched only by the final rename.
    const std::string passing =
        CCONCATDIR(CREMOVEARQ(to), "." + CREMOVECAMINHO(to) + ".instalando");
    const table::FileHandle source(table::openFile(from, table::OpenMode::Read));
    if (!source.valid()) return false;
    struct stat st;
    if (::fstat(source.fd(), &st) != 0) return false;
    // Mode 0 keeps the source's permission bits, including setuid, setgid and sticky. Callers pass
    // 0755 or 0644 to force a mode instead.
    if (mode == 0) mode = st.st_mode & 07777;

    bool ok = false;
    {
        table::FileHandle copy(table::openFile(passing, table::OpenMode::Replace));
        if (!copy.valid()) return false;
        ok = true;
        // The 1 MiB buffer is moved by an explicit offset, the same for reading and writing. A
        // negative count is a read error and zero is the end of the source.
        std::vector<char> buffer(1 << 20);
        off_t offset = 0;
        for (;;) {
            const long long n = table::readSome(source.fd(), buffer.data(), buffer.size(), offset);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            if (!table::writeAt(copy.fd(), buffer.data(), static_cast<std::size_t>(n), offset)) {
                ok = false;
                break;
            }
            offset += static_cast<off_t>(n);
        }
        if (ok && edition != 0) {
            // The stamp goes into the passing copy, never into the file that may be running.
            ok = LDEFINEAPP(passing, edition);
        }
        // Because of the short-circuit, the mode is set and the data synced only when every
        // earlier step succeeded.
        ok =
            ok && ::fchmod(copy.fd(), static_cast<mode_t>(mode)) == 0 && table::syncFile(copy.fd());
    }
    // On any failure the passing copy is removed and `to` keeps whatever it held before.
    ok = ok && table::renameFile(passing, to);
    if (!ok) {
        table::removeFile(passing);
        return false;
    }
    // The folder is synced after the rename so the new entry is written out too. Its result is not
    // checked.
    table::syncFolder(CREMOVEARQ(to));
    return true;
}

bool COPIACOMPONENTES(const std::string& target, const std::string& installer,
                      const std::string& executable, std::string& failed) {
    const std::string package = CDIREXE();
    const std::vector<std::string> files = arquivosDoPacote(package);
    // The first failing destination is stored in `failed` and stops the copy. Files copied before
    // it stay in the target.
    auto instala = [&](const std::string& name, const std::string& as, int edition, unsigned mode) {
        const std::string to = CCONCATDIR(target, as);
        if (INSTALAARQUIVO(CCONCATDIR(package, name), to, edition, mode)) return true;
        failed = to;
        return false;
    };
    // The programs: the installer becomes the program file, stamped with the edition in force.
    const std::string installerName = CMAIUSCULAS(installer);
    // The installer itself becomes the program file under the executable's name, stamped with
    // NTIPOAPP().
    if (!instala(installer, executable, NTIPOAPP(), 0755)) return false;
    for (const std::string& name : files) {
        // Other .exe files keep their names. The installer is skipped here, and so is any file
        // named like the executable, which would overwrite the program just installed; both tests
        // ignore case.
        if (CMAIUSCULAS(name) == installerName || !terminaCom(name, ".exe") ||
            CMAIUSCULAS(name) == CMAIUSCULAS(executable))
            continue;
        if (!instala(name, name, 0, 0755)) return false;
    }
    // The components required at start-up keep the source's mode.
    for (const std::string& name : componentesRequeridos())
        if (!instala(name, name, 0, 0)) return false;
    for (const std::string& name : files)
        if (terminaCom(name, ".cip") || terminaCom(name, ".ttf"))
            if (!instala(name, name, 0, 0644)) return false;
    return true;
}

bool LVRFDRIVE(CAIXAEDICAO* field, const std::string& base) {
    // field may be null. On refusal the focus goes back to it when it is given.
    auto recusa = [field] {
        if (field) field->RecebeFoco();
        return false;
    };
    const std::string probe = CCONCATDIR(base, "TLDINST.XXX");
    // An empty base, or one that is not a folder, is refused at once.
    bool writable = !base.empty() && LEHDIR(base);
    if (writable) {
        // Created anew and removed; a file of that name that was there already is left alone.
        const int fd = table::openFile(probe, table::OpenMode::CreateNew);
        if (fd >= 0) {
            table::FileHandle(fd).reset();
            table::removeFile(probe);
        } else {
            // If the probe name already exists, writability falls back to access(W_OK). Any other
            // failure to create the probe means the folder is not writable.
            writable = errno == EEXIST && ::access(nativePath(base).c_str(), W_OK) == 0;
        }
    }
    if (!writable) {
        ALERTA("A pasta "_w + base +
               " não aceita gravação de arquivos. Será necessário escolher outra pasta para a "
               "instalação do aplicativo."_w);
        return recusa();
    }
    std::string name, fileSystem;
    long serial = 0, maxComponent = 0, flags = 0;
    const bool read = LINFOVOLUME(base, name, serial, maxComponent, flags, fileSystem);
    // A volume serial of 0, or volume information that cannot be read, only asks for confirmation.
    // The base is accepted if the user agrees.
    if (read && serial == 0) {
        if (!LCONFIRMACAO("A pasta "_w + base +
                          " apresenta comportamento típico de disco de rede. Deseja tentar "
                          "instalar o aplicativo nessa pasta assim mesmo?"_w))
            return recusa();
    } else if (!read) {
        if (!LCONFIRMACAO("O instalador não conseguiu obter algumas informações básicas sobre a "
                          "pasta "_w +
                          base +
                          ". Deseja tentar instalar o aplicativo nessa pasta assim mesmo?"_w))
            return recusa();
    }
    return true;
}

void INSTALA(const std::string& installer, const std::string& resourceFolder,
             std::function<void(const std::string& target)> afterCopy,
             const std::string& progressText) {
    const std::string title = UINFOAPP(1);
    const std::string executable = UINFOAPP(3);
    // The installer must be found in the package folder, or nothing else is done.
    if (!LEHARQ(CCONCATDIR(CDIREXE(), installer))) {
        ERRO("O executável "_w + installer + " não foi localizado no pacote."_w);
        return;
    }
    const std::string programs = CWINDOWSDIR(kCsidlPrograms);
    const std::string desktop = CWINDOWSDIR(kCsidlDesktopDirectory);

    const char* home = std::getenv("HOME");
    std::string baseDefault = home ? fromUtf8(home) : std::string();
    auto base = std::make_shared<Value>(
        baseDefault + std::string(260 - std::min<std::size_t>(260, baseDefault.size()), ' '));
    // An empty system folder leaves its box unticked and, below, disabled.
    auto menuTicked = std::make_shared<Value>(!programs.empty());
    auto desktopTicked = std::make_shared<Value>(!desktop.empty());
    // Each bound value is a getter and setter: with an argument it stores args[0], and it always
    // returns the current value. The shared pointers keep the values alive for the dialog's
    // callbacks and after the dialog ends.
    auto bind = [](std::shared_ptr<Value> var) -> Block {
        return [var](const Array& args) {
            if (!args.empty()) *var = args[0];
            return *var;
        };
    };

    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO("Instalacao", "Instalação do "_w + title, true, false, OJANPRI, {}, state);
    EXIBEBITMAP* logo = nullptr;
    // The logo is optional. Without it, the frame is placed at the dialog's left edge.
    if (const std::string picture = CRECURSO(UINFOAPP(7)); !picture.empty()) {
        auto sheet = BITMAP::Cria(picture, true, false);
        if (sheet) {
            sheet->SubstCor(kMagenta, W32_GETSYSCOLOR(15));
            logo = (new EXIBEBITMAP)->Cria(sheet, 1, {}, TAM_AUTO, TAM_AUTO, dlg);
        }
    }
    MOLDURA* frame = SWMOLDURA(1, true, dlg);
    // The width of 480 is used only when there is no primary screen.
    int width = 480; // half the screen wide
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = screen->availableGeometry().width() / 2;
    const std::string text =
        "O sistema "_w + title + " está pronto para ser instalado."_w + CR + CR +
        "O aplicativo será obrigatoriamente colocado na pasta "_w + UINFOAPP(2) +
        " dentro da pasta base informada abaixo."_w + CR + CR +
        "Se o sistema já tiver sido instalado anteriormente, ele será automaticamente "
        "substituído e todas as avaliações criadas serão preservadas."_w;
    std::vector<ROTULO*> labels = AOSAYTXTDLG(text, width, frame);
    ROTULO* baseLabel = SWROTULO("Pasta base", POS_DIREITA, TAM_AUTO, TAM_AUTO, frame);
    CAIXAEDICAO* baseField = SWTEXTO(bind(base), 1, -20, false, false, frame,
                                     "Indique a pasta em que o aplicativo será instalado"_w);
    nomeia(baseField, "pastaBase");
    CHECKBOX* menu =
        SWCHECKBOX("Criar atalho no Menu de Programas", bind(menuTicked), {}, TAM_AUTO, frame);
    nomeia(menu, "atalhoMenu");
    CHECKBOX* area =
        SWCHECKBOX("Criar atalho na Área de Trabalho"_w, bind(desktopTicked), {}, TAM_AUTO, frame);
    nomeia(area, "atalhoArea");
    if (programs.empty()) menu->Desabilita();
    if (desktop.empty()) area->Desabilita();
    if (logo) logo->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    if (logo)
        frame->InfoPos(POS_DEPOIS, logo, 8, POS_TOPO, dlg, 0);
    else
        frame->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    labels.front()->InfoPos(POS_ESQUERDA, frame, 0, POS_TOPO, frame, 0);
    baseField->InfoPos(POS_DEPOIS, baseLabel, 4, POS_ABAIXO, labels.back(), 12);
    baseLabel->InfoPos(POS_ESQUERDA, frame, 0, POS_CENTRO, baseField, 0);
    menu->InfoPos(POS_ESQUERDA, frame, 0, POS_ABAIXO, baseField, 8);
    area->InfoPos(POS_ESQUERDA, frame, 0, POS_ABAIXO, menu, 4);
    dlg->NovoGrupo();
    auto confirmed = std::make_shared<bool>(false);
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    // The dialog ends only when LVRFDRIVE accepts the base. Otherwise it stays open with the focus
    // on the base field.
    SWBOTOKCAN(ok, cancel, dlg, [dlg, baseField, base, confirmed] {
        baseField->AtzVariavel();
        if (!LVRFDRIVE(baseField, semBrancos(base->text()))) return;
        *confirmed = true;
        dlg->lFim();
    });
    // The code after this reads *confirmed, which only the OK handler sets, so any other way out
    // counts as cancelled.
    dlg->Abre(true, state, [baseField] { baseField->RecebeFoco(); });

    const std::string target = CPASTAINSTALACAO(semBrancos(base->text()));
    bool cancelled = !*confirmed;
    bool failed = false;
    bool shortcut = false;
    if (!cancelled) {
        CONTROLE* label = nullptr;
        JANELA* wait = SWJANAGUARDE(OJANPRI, CR + "Preparando a pasta do aplicativo...", 0, &label);
        // Each step replaces the waiting window's text. Nothing is shown when no label was handed
        // back.
        auto passo = [label](const std::string& message) {
            if (label) label->cTexto(CR + message);
        };
        // A target that cannot be created or emptied, or that is not a folder, counts as
        // cancelled. The user then sees the cancellation message rather than an error.
        switch (situacaoDaPasta(target, executable)) {
        case Pasta::Nova:
            cancelled = !LCRIADIR(target);
            break;
        case Pasta::Vazia:
            cancelled = !(LMATADIR(target) && LCRIADIR(target));
            break;
        case Pasta::Instalada:
            INFORMACAO("O "_w + title + " já havia sido instalado na pasta "_w + target +
                       " e será substituído, sem perda de avaliações já iniciadas."_w);
            // An earlier installation keeps its files except the resource folder, which is
            // removed.
            removePastaRecursos(CCONCATDIR(target, resourceFolder));
            break;
        case Pasta::Ocupada:
            cancelled = !LCONFIRMACAO(
                "A pasta "_w + target + " já existe e contém arquivos ou pastas. "_w +
                    "A instalação pode prosseguir normalmente, mas algum conteúdo existente nessa "
                    "pasta pode ser perdido."_w +
                    CR + CR + "Deseja que a instalação continue?"_w,
                4, true);
            break;
        case Pasta::Invalida:
            cancelled = true;
            break;
        }
        if (!cancelled) {
            passo("Copiando componentes...");
            std::string failedFile;
            // The waiting window is ended before the error so the message is not hidden behind it.
            // It is then nulled so it is not ended twice below.
            if (!COPIACOMPONENTES(target, installer, executable, failedFile)) {
                failed = true;
                if (wait) wait->Fim();
                wait = nullptr;
                ERRO("Não foi possível gravar o arquivo "_w + failedFile + "." + CR +
                     "A instalação do "_w + title + " não foi concluída."_w);
            }
        }
        if (!cancelled && !failed) {
            // afterCopy runs only after every file was copied and receives the installed folder.
            if (afterCopy) {
                passo(progressText.empty() ? "Analisando avaliações existentes..."_w
                                           : progressText);
                afterCopy(target);
            }
            const std::string installed = CCONCATDIR(target, executable);
            const std::string description = "Sistema de Registro de Avaliações"_w;
            // A shortcut is tried only when its box is ticked and its system folder is known. One
            // success is enough to drop the "run it from the folder" hint.
            if (menuTicked->logical() && !programs.empty()) {
                passo("Tentando criar atalho no Menu de Programas...");
                if (W32_CREATESHORTCUT(CCONCATDIR(programs, title + ".desktop"), installed, target,
                                       description))
                    shortcut = true;
                else
                    INFORMACAO("Não foi possível criar um atalho no Menu de Programas"_w);
            }
            if (desktopTicked->logical() && !desktop.empty()) {
                passo("Tentando criar atalho na Área de Trabalho..."_w);
                if (W32_CREATESHORTCUT(CCONCATDIR(desktop, title + ".desktop"), installed, target,
                                       description))
                    shortcut = true;
                else
                    INFORMACAO("Não foi possível criar um atalho na Área de Trabalho."_w);
            }
        }
        if (wait) wait->Fim();
    }
    // After a failed copy the error was already shown, so no closing message follows.
    if (cancelled) {
        INFORMACAO("A instalação do "_w + title + " foi cancelada."_w + CR +
                   "Volte a executar este instalador quando desejar.");
    } else if (!failed) {
        std::string message = "A instalação do "_w + title + " foi concluída com sucesso."_w;
        if (!shortcut)
            message += CR + "Execute o aplicativo " + executable + " da pasta " + target +
                       " para acionar o " + title + ".";
        INFORMACAO(message);
    }
    // The main window is ended whatever the outcome, which ends the installer.
    if (OJANPRI) OJANPRI->lFim();
}

} // namespace vorlap
