/*
 * Runs the system printer set-up and keeps one cached description of the chosen printer for page
 * sizing. LCONFIGIMP lets only one set-up run at a time through a static flag, then refreshes the
 * cache. INFOIMP fills the cache on first use or on request and copies it out; the one-argument
 * overload only fills it.
 */
#include "toolkit/impressora.h"

#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/ui/printsetup.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QWidget>

namespace vorlap {

bool LCONFIGIMP(JANELA* window) {
    // Set while the system set-up is shown and cleared when it returns, so a second call in the
    // meantime is refused.
    static bool running = false;
    if (running) {
        ALERTA("A impressora já está sendo configurada em outra janela."_w);
        return false;
    }
    if (LATVOBSOLETA(400)) return false;
    if (!window) window = JANELAAPLICATIVO::principal();
    running = true;
    std::uintptr_t owner = 0;
    if (window && window->oC3) owner = static_cast<std::uintptr_t>(window->oC3->winId());
    W32_PRINTDLGSETUP(owner);
    running = false;
    std::string name;
    int w = 0, h = 0, wmm = 0, hmm = 0;
    bool portrait = true;
    // Forces a re-read, so the cache reflects the printer just chosen.
    INFOIMP(true, name, w, h, wmm, hmm, portrait);
    return !name.empty();
}

namespace {

struct InfoImpressora {
    // lida marks the cache as filled, so later calls without refresh skip the printer query.
    bool lida = false;
    std::string nome;
    int largura = 0, altura = 0, larguraMm = 0, alturaMm = 0;
    bool retrato = true;
};

InfoImpressora& infoImpressora() {
    static InfoImpressora info;
    return info;
}

} // namespace

void INFOIMP(bool refresh, std::string& name, int& width, int& height, int& widthMm, int& heightMm,
             bool& portrait) {
    InfoImpressora& c = infoImpressora();
    if (refresh || !c.lida) {
        // A 32-character buffer; the name is cut at the first NUL.
        std::string raw(32, '\0');
        long w = 0, h = 0, wmm = 0, hmm = 0, orientation = 0;
        if (W32_PRINTERINFORMATION(raw, w, h, wmm, hmm, orientation)) {
            c.nome = raw.substr(0, raw.find('\0'));
            // Only an orientation of 1 counts as portrait; any other value swaps width and height.
            c.retrato = orientation == 1;
            // Portrait-first: the narrow side of ordinary paper is the width.
            if (!c.retrato) {
                std::swap(w, h);
                std::swap(wmm, hmm);
            }
            c.largura = static_cast<int>(w);
            c.altura = static_cast<int>(h);
            c.larguraMm = static_cast<int>(wmm);
            c.alturaMm = static_cast<int>(hmm);
        } else {
            ALERTA("Não foi possível obter informações da impressora selecionada para o "_w +
                   UINFOAPP(1) + "." + "\r" +
                   "A preparação e visualização de páginas de formulários será possível, mas a "
                   "impressão não."_w);
            c.nome.clear();
            // These fallback sizes let pages still be prepared and previewed, while the empty name
            // marks the printer as unknown.
            c.largura = 1273;
            c.altura = 1800;
            c.larguraMm = 0;
            c.alturaMm = 0;
            c.retrato = true;
        }
        c.lida = true;
    }
    name = c.nome;
    width = c.largura;
    height = c.altura;
    widthMm = c.larguraMm;
    heightMm = c.alturaMm;
    portrait = c.retrato;
}

void INFOIMP(bool refresh) {
    std::string name;
    int w = 0, h = 0, wmm = 0, hmm = 0;
    bool portrait = true;
    INFOIMP(refresh, name, w, h, wmm, hmm, portrait);
}

} // namespace vorlap
