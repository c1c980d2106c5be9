#include "shell/inicio.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/tabelasconfig.h"
#include "data/navegador/swbrowser.h"
#include "shell/atualizacoes.h"
#include "shell/servicos.h"
#include "support/archive/recursos.h"
#include "support/companion.h"
#include "support/files.h"
#include "support/gdi.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/dialogos.h"
#include "toolkit/mensagens.h"

namespace vorlap {

namespace {

constexpr char kRetorno = '\r';

// The settings object that OCONFIG points at while the program runs. The holder itself is never
// destroyed: a program ended by exit() (the display lost) must not end a table after the
// engine's registry of work areas is gone; FIMINICIO ends the settings.
std::unique_ptr<CONFIGDBF>& configuracao() {
    static auto* config = new std::unique_ptr<CONFIGDBF>;
    return *config;
}

std::vector<std::string>& componentes() {
    static std::vector<std::string> names;
    return names;
}

// Every named component must be in the program folder; the first one missing is reported.
// The list is remembered for the installer, which copies the same components.
bool LCHKDLLS(const std::vector<std::string>& names) {
    componentes() = names;
    for (const std::string& name : names) {
        const std::string path = CCONCATDIR(CDIREXE(), name);
        if (!LEHARQ(path)) {
            ERRO("O componente " + path + " não foi localizado."_w + kRetorno +
                 "Reinstale o aplicativo " + UINFOAPP(1) + ".");
            return false;
        }
    }
    return true;
}

// A prepared sheet: loaded from the resource folder, cut into its cells, magenta turned into
// the button face, and held by one use of the program's own.
std::shared_ptr<BITMAP> folha(const std::string& name, int cell, bool grey) {
    auto sheet = BITMAP::Cria(CRECURSO(name), true, grey);
    sheet->Mapeia(cell, cell);
    sheet->SubstCor(kMagenta, W32_GETSYSCOLOR(15));
    sheet->NovoUso();
    return sheet;
}

void liberaFolha(std::shared_ptr<BITMAP>& sheet) {
    if (sheet) sheet->FimUso();
    sheet.reset();
}

// The default dialog font: the stored one becomes the default; when none is stored the current
// default is stored.
void defineFonte(CONFIGDBF& config) {
    std::string face;
    int size = 0;
    bool bold = false, italic = false;
    SWFONTE(nullptr, face, size, bold, italic);
    Value font = Array{face, size, bold, italic};
    INICCONFIG(config, CDIREXE(), font);
    // A stored value of another shape leaves the current default as it is.
    if (font.size() < 4 || !font.at(1).isTextOrMemo() || font.at(1).text().empty() ||
        !font.at(2).isNumber() || !font.at(3).isLogical() || !font.at(4).isLogical())
        return;
    face = font.at(1).text();
    size = static_cast<int>(font.at(2).number());
    bold = font.at(3).logical();
    italic = font.at(4).logical();
    SWFONTE(nullptr, face, size, bold, italic);
}

} // namespace

const std::vector<std::string>& componentesRequeridos() {
    return componentes();
}

bool INICIO(const std::string& programFolder, bool installer) {
    if (!programFolder.empty()) defineDirExe(programFolder);
    if (!installer) {
        // The folder is Windows-1252 text: its length counts characters.
        if (CDIREXE().empty()) {
            ERRO("O " + UINFOAPP(1) + " não foi capaz de determinar a pasta de seu executável."_w +
                 kRetorno + "O aplicativo será encerrado."_w);
            return false;
        }
        if (CDIREXE().size() > 80) {
            ERRO("O caminho " + CDIREXE() + " para o executável do "_w + UINFOAPP(1) +
                 " é muito extenso."_w + kRetorno + "O aplicativo será encerrado."_w);
            return false;
        }
    }
    setResourceFolder(installer ? CDIREXE() : CCONCATDIR(CDIREXE(), "Recursos"));
    INICLOGATZ();
    portaAtualizacao() = portaDoLog;
    OPARMSIS = std::make_unique<PARMSISTEMA>();
    OPARMSIS->Cria(0);
    if (!LCHKDLLS({companionLibraryName()})) return false;

    OBMPBOTFERR = folha("Ferramentas.bmp", 32, false);
    OBMPBOTCMD = folha("Comandos.bmp", 16, true);
    OBMPDECPEQ = folha("EnfeitesPequenos.bmp", 32, false);
    OBMPDECGDE = folha("EnfeitesGrandes.bmp", 47, false);
    installDecorationSheets({OBMPDECGDE, OBMPDECPEQ});
    if (avisoFolhaFerramentas()) avisoFolhaFerramentas()(OBMPBOTFERR);
    installCommandSheet(OBMPBOTCMD);
    INSTALASELETORAREA();

    if (installer) return true; // neither settings nor help in installer mode
    CRECTESTA();
    configuracao() = std::make_unique<CONFIGDBF>();
    defineFonte(*configuracao());
    OCONFIG = configuracao().get();
    INSTALATABELASCONFIG();
    return true;
}

std::function<void(std::shared_ptr<BITMAP>)>& avisoFolhaFerramentas() {
    static std::function<void(std::shared_ptr<BITMAP>)> aviso;
    return aviso;
}

void FIMINICIO() {
    OPARMSIS.reset();
    if (configuracao()) {
        OCONFIG = nullptr;
        configuracao()->Fim();
        configuracao().reset();
    }
    installDecorationSheets({});
    if (avisoFolhaFerramentas()) avisoFolhaFerramentas()({});
    installCommandSheet({});
    liberaFolha(OBMPBOTFERR);
    liberaFolha(OBMPBOTCMD);
    liberaFolha(OBMPDECPEQ);
    liberaFolha(OBMPDECGDE);
}

} // namespace vorlap
