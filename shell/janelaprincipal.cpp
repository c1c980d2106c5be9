/*
 * Builds and runs the main window. CRIAJANPRI makes the window and sets OJANPRI, CRIAAREAPRINCIPAL
 * fills its work area, and POSICIONAJANPRI places it and answers the state that JANPRIINI shows it
 * in. The work area's controls and colours live in one function-local AreaPrincipal. APARENCIA
 * reads and updates that record on each call, fading the colours when the evaluation type changes
 * and then rebuilding the menu and toolbars. LJANPRIFIM, the window's close check, hands over to
 * FIMJANPRI, which stores the window's placement and ends the help, the settings and the GDI
 * start, the last at most once.
 */
#include "shell/janelaprincipal.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/tabelas/basevorlane.h"
#include "shell/atualizacoes.h"
#include "shell/entradas.h"
#include "shell/inicio.h"
#include "shell/menus.h"
#include "shell/servicos.h"
#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/sharedgdi.h"
#include "support/shellservices.h"
#include "support/tempfolders.h"
#include "support/text1252.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/metrics.h"
#include "toolkit/tabconfig.h"

#include <QWidget>

namespace vorlap {

namespace {

// The single AreaPrincipal shared by every function here and exposed read-only through
// areaPrincipal().
AreaPrincipal& area() {
    static AreaPrincipal a;
    return a;
}

// Set when JANPRIINI starts the GDI, so FIMJANPRI ends it only after a start, and only once even
// if the shut-down runs twice.
bool& gdiTomado() {
    static bool taken = false;
    return taken;
}

// Answers the token unchanged, so toolbar tips show words such as "criterio" exactly as written.
std::string termo(const std::string& token) {
    return token; // worded for the evaluation type once an evaluation can be open
}

} // namespace

const AreaPrincipal& areaPrincipal() {
    return area();
}

void INFOLOGO(int logo, std::string& picture, std::string& caption, std::string& tooltip,
              std::string& topic) {
    // Any number but 1 clears all four texts, so nothing of the caller's earlier values is left.
    if (logo != 1) {
        picture.clear();
        caption.clear();
        tooltip.clear();
        topic.clear();
        return;
    }
    picture = CRECURSO("LogoTLD.bmp");
    caption = "Taldrum Informática Ltda."_w;
    tooltip = "Sobre a Taldrum";
    topic = "SobreTaldrum";
}

JANELAAPLICATIVO* CRIAJANPRI(bool installer) {
    // The area is reset before the window is made, so tipoExibido is false and the next APARENCIA
    // repaints in full.
    area() = AreaPrincipal{};
    auto* window = (new JANELAAPLICATIVO)
                       ->Cria(UINFOAPP(1), POS_CENTRO, POS_CENTRO, TAM_AUTO, TAM_AUTO, 1280, 720, 0,
                              0, 8, 8, !installer, nullptr, {}, LJANPRIFIM);
    // OJANPRI must be set before the rest, since CRIAAREAPRINCIPAL, APARENCIA and the toolbar code
    // all read it.
    OJANPRI = window;
    NOVOCONTEXTO(window, "JanelaPrincipal");
    if (window->oC3) window->oC3->setWindowIcon(standardDialogServices().applicationIcon());
    std::string face;
    int size = 0;
    bool bold = false, italic = false;
    SWFONTE(window, face, size, bold, italic);
    // The background is navy in installer mode and black otherwise; APARENCIA later replaces it
    // with the evaluation's colours.
    window->CriaArea(2, 2, 8, 8, installer ? NRGB(0, 0, 128) : NRGB(0, 0, 0));
    window->MargensArea(0, 0, 0, 20);
    (new BARRASTATUS)->Cria(window);
    return window;
}

// Needs CRIAJANPRI to have run, since it uses OJANPRI's work area.
void CRIAAREAPRINCIPAL() {
    AreaPrincipal& a = area();
    const Value colour = UINFOAPPVALOR(5);
    // The starting colour is app value 5, or 0 when that value is not a number; this colour and
    // its contrast are where APARENCIA's first fade starts.
    a.cor = ANRGB(colour.isNumber() ? static_cast<long>(colour.number()) : 0);
    a.contraste = ANRGBCONTRASTE(a.cor);
    auto* work = static_cast<CONTINENTE*>(OJANPRI->oArea);

    std::string picture, caption, tooltip, topic;
    INFOLOGO(1, picture, caption, tooltip, topic);
    a.fundo = (new EXIBEBITMAP)->Cria(nullptr, 0, picture, TAM_AUTO, TAM_AUTO, work);
    a.fundo->InfoPos(POS_CENTRO, work, 0, POS_CENTRO, work, 0);
    a.fundo->bClickEsq([] { aciona(200, entradas().SOBRE); });
    // The background picture stays hidden until APARENCIA loads the evaluation's picture and shows
    // it.
    a.fundo->Esconde();

    a.logo =
        (new EXIBEBITMAP)->Cria(nullptr, 0, picture, TAM_AUTO, TAM_AUTO, work, caption, tooltip);
    a.logo->InfoPos(POS_DIREITA, work, 2, POS_BASE, work, 4);
    a.logo->bClickEsq([] { aciona(1700, entradas().SobreLogo, 1); });

    a.versao =
        SWROTULO(" Versão "_w + cVersao(versaoPrograma()), POS_CENTRO, TAM_AUTO, TAM_AUTO, work);
    a.versao->InfoPos(POS_CENTRO, work, 0, POS_BASE, work, 4);
}

int POSICIONAJANPRI() {
    const int sw = screenMetrics().screenWidth(), sh = screenMetrics().screenHeight();
    int width = 1280, height = 720, state = 1;
    // The defaults centre a 1280 x 720 window: on a 1920 x 1080 screen, x = (1920 - 1280) / 2 =
    // 320 and y = 180. Stored values replace them when the settings table exists.
    int x = (sw - width) / 2, y = (sh - height) / 2;
    TabelaConfig* config = settingsTables() ? settingsTables()->config() : nullptr;
    if (config) LEINFOJANSW("EstadoJanPri", x, y, &width, &height, &state, config);
    // A stored state 3 is opened as state 1.
    if (state == 3) state = 1;
    OJANPRI->PosTam(x, y, width, height);
    return state;
}

void JANPRIINI(int state) {
    W32GDIINI();
    gdiTomado() = true;
    // APARENCIA runs before the window gets its state, so the colours, menu and toolbars are in
    // place when it shows.
    APARENCIA();
    MATADIRTEMP();
    if (OJANPRI) OJANPRI->nEstado(state);
    // The tip of the day is scheduled only when the "ExibeDica" setting is on (its default), and
    // it runs only if the help has installed DicaDoDia.
    if (lConfig("ExibeDica", true) && OJANPRI)
        OJANPRI->AgendaAcao(1000, [] {
            if (entradas().DicaDoDia) entradas().DicaDoDia();
        });
}

void APARENCIA() {
    AreaPrincipal& a = area();
    // Does nothing before CRIAAREAPRINCIPAL has made the background. Without the system
    // parameters, the type is 0.
    if (!OJANPRI || !a.fundo) return;
    const int type = OPARMSIS ? OPARMSIS->nTipoAval : 0;
    // The picture and colours are redone only on the first call or after a type change; the menu
    // and toolbars below are rebuilt on every call.
    if (!a.tipoExibido || a.tipo != type) {
        const std::string title = UINFOAPP(1);
        a.logo->Esconde();
        a.fundo->Esconde();
        if (OPARMSIS) {
            a.fundo->TrocaImagem(std::nullopt, CRECURSO(OPARMSIS->cArqFundo), true);
            a.fundo->cMensagem(OPARMSIS->cMsgFundo);
        }
        a.fundo->cToolTip("Sobre o " + title);
        OJANPRI->FimBarrasFerramentas();

        const Rgb target =
            ANRGB(OPARMSIS ? OPARMSIS->nCorFundo : NRGB(a.cor[0], a.cor[1], a.cor[2]));
        const Rgb contrast = ANRGBCONTRASTE(target);
        // The fade takes 16 steps (f from 1/16 to 1) only when an earlier type was shown and the
        // colour differs. Otherwise k starts at 16, and the single step with f = 1 sets the target
        // at once, so passosUltimoEsmaecimento ends as 16 or 1.
        const int first = a.tipoExibido && target != a.cor ? 1 : 16;
        a.passosUltimoEsmaecimento = 0;
        for (int k = first; k <= 16; ++k) {
            const double f = k / 16.0;
            const long text = NRGBTRANS(a.contraste, contrast, f);
            const long background = NRGBTRANS(a.cor, target, f);
            OJANPRI->oArea->TrocaCores(text, background);
            a.versao->TrocaCores(text, background);
            // Repainting at each step lets each intermediate colour show while the area is
            // visible.
            if (OJANPRI->oArea->oC3 && OJANPRI->oArea->oC3->isVisible())
                OJANPRI->oArea->oC3->repaint();
            ++a.passosUltimoEsmaecimento;
        }
        // The colours reached here become the starting point of the next fade.
        a.cor = target;
        a.contraste = contrast;
        a.fundo->Exibe();
        a.logo->Exibe();
        a.tipoExibido = true;
        a.tipo = type;
    }
    MENUPRINCIPAL();
    TOOLBARATZ();
}

void TOOLBARCRIA(const std::string& title, std::vector<BotaoBarra>& buttons) {
    // The list is emptied even when no bar is made, so the next group starts with no buttons.
    if (!buttons.empty() && OJANPRI) {
        BARRAFERRAMENTAS* bar = SWBARRFERR(OJANPRI, title);
        for (BotaoBarra& b : buttons)
            bar->NovoBotao(OBMPBOTFERR, b.celula, b.acao, b.dica);
        bar->Abre();
    }
    buttons.clear();
}

void TOOLBARATZ() {
    if (!OJANPRI) return;
    const bool titles = lConfig("TitulosBarras", true);
    // Existing toolbars are removed first, so each call rebuilds all of them from the current
    // released activities and names.
    OJANPRI->FimBarrasFerramentas();
    Entradas& e = entradas();
    const PARMSISTEMA* p = OPARMSIS.get();
    // Without the system parameters, the names used in the tips are empty.
    const std::string rex = p ? p->cIniREX : std::string();
    const std::string ra = p ? p->cIniRA : std::string();
    const std::string rg = p ? p->cIniRG : std::string();
    const std::string ex = p ? p->cNomeEX : std::string();
    const std::string exsr = p ? p->cNomeEXSR : std::string();

    std::vector<BotaoBarra> buttons;
    // A button is kept only when its activity code is released.
    auto add = [&buttons](int code, int cell, Acao action, std::string tip) {
        if (LATVLIBERADA(code)) buttons.push_back({code, cell, std::move(action), std::move(tip)});
    };
    auto bar = [&](const std::string& title) {
        // The count is taken before TOOLBARCRIA empties the list. A group with no released button
        // makes no bar and names nothing, and a bar that is made gets its title as object name
        // even when "TitulosBarras" hides titles.
        const std::size_t count = buttons.size();
        TOOLBARCRIA(titles ? title : std::string(), buttons);
        if (count && !OJANPRI->aoBarFer.empty() && OJANPRI->aoBarFer.back()->oC3)
            OJANPRI->aoBarFer.back()->oC3->setObjectName(toQString(title));
    };
    // Each factory makes an action that passes its code both as the activity and as the argument;
    // for example, quadro(2200) calls QDPONT with 2200.
    auto quadro = [&e](int code) { return [&e, code] { aciona(code, e.QDPONT, code); }; };
    auto rexEd = [&e](int code) { return [&e, code] { aciona(code, e.EDICAOCOMREX, code); }; };
    auto dep = [&e](int code) { return [&e, code] { aciona(code, e.EDICAOCOMDEP, code); }; };
    auto raEd = [&e](int code) { return [&e, code] { aciona(code, e.EDICAOCOMRA, code); }; };
    auto pvs = [&e](int code) { return [&e, code] { aciona(code, e.REGPVSOVS, code); }; };
    auto ciclo = [&e](int code) { return [&e, code] { aciona(code, e.REGAVALCICLO, code); }; };

    add(
        600, 1, [&e] { aciona(600, e.SELDIR, true); }, "Criar nova avaliação"_w);
    add(
        610, 2, [&e] { aciona(610, e.SELDIR, false); }, "Abrir avaliação já existente"_w);
    add(
        700, 3, [&e] { aciona(700, e.GRAVADISCO, 0, NCARGOSIS); },
        "Gravar arquivo para intercâmbio de dados ou cópia de segurança"_w);
    add(
        1000, 4, [&e] { aciona(1000, e.LEDISCO, 1000, NCARGOSIS, NEXSIS, nullptr); },
        "Restaurar cópia de segurança"_w);
    add(
        300, 5, [] { MENUIMPRESSAO(); }, "Imprimir formulários"_w);
    add(
        100, 6,
        [] {
            if (OJANPRI) OJANPRI->lFim();
        },
        "Sair");
    bar("Arquivo:");

    add(1900, 17, rexEd(1900), "Comentários individuais"_w);
    add(2200, 9, quadro(2200), "Percentuais individuais");
    add(1910, 18, rexEd(1910), "Ajuste de comentários individuais"_w);
    add(2210, 10, quadro(2210), "Revisão de percentuais individuais"_w);
    add(2000, 65, dep(2000), "Depuração de comentários individuais"_w);
    bar("Produção de "_w + rex + ":");

    add(1920, 18, rexEd(1920), "Comentários individuais agregados"_w);
    add(2220, 11, quadro(2220), "Percentuais individuais agregados");
    add(
        1110, 16, [&e] { aciona(1110, e.DESIG); }, "Confirmação da equipe de consenso"_w);
    add(2230, 12, quadro(2230), "Discussão de consenso"_w);
    bar("Consenso:");

    add(
        2300, 25, [&e] { aciona(2300, e.CADLOC); }, "Locais de visita");
    add(
        2310, 26, [&e] { aciona(2310, e.CADCONT); }, "Contatos para entrevista");
    add(2410, 27, pvs(2410), "Complementação de Pontos de Verificação padrão"_w);
    add(2110, 28, raEd(2110), "Produção de Pontos de Verificação"_w);
    add(2420, 29, pvs(2420), "Registro de Observações da Visita"_w);
    add(2250, 13, quadro(2250), "Discussão de Consenso Pós-Visita"_w);
    bar("Visita:");

    add(2010, 19, dep(2010),
        "Análise e escolha de comentários "_w + rex + "s agregados para " + ra);
    add(2100, 20, raEd(2100), "Comentários do "_w + ra);
    add(
        2500, 21, [&e] { aciona(2500, e.CONCRIT, 2500); },
        "Produção de conclusões por "_w + termo("criterio") + " do " + ra);
    add(
        2520, 22, [&e] { aciona(2520, e.CONGER, 2520); }, "Produção de conclusão geral do "_w + ra);
    bar("Produção de "_w + ra + ":");

    add(2120, 30, raEd(2120), "Visualização de comentários do "_w + ra);
    add(
        2510, 31, [&e] { aciona(2510, e.CONCRIT, 2510); },
        "Visualização de conclusões por "_w + termo("criterio") + " do " + ra);
    add(
        2530, 32, [&e] { aciona(2530, e.CONGER, 2530); },
        "Visualização de conclusão geral do "_w + ra);
    bar("Visualização de "_w + ra + ":");

    add(
        1100, 8, [&e] { aciona(1100, e.CADEX); },
        "Manutenção do cadastro de "_w + termo("Examinadores"));
    bar("Opções:"_w);

    add(2610, 49, ciclo(2610), "Avaliação de Apresentação do "_w + rg);
    add(2620, 50, ciclo(2620), "Avaliação de Desempenho de "_w + ex);
    add(2630, 51, ciclo(2630), "Avaliação de Desempenho de "_w + exsr);
    add(2640, 52, ciclo(2640), "Avaliação do Processo"_w);
    add(
        950, 54, [&e] { aciona(950, e.GRAVADISCO, 950, NCARGOSIS); },
        "Gravação de dados de avaliações do Ciclo"_w);
    bar("Avaliações do Ciclo:"_w);

    add(
        1400, 55, [&e] { aciona(1400, e.LORTOGRAFIA); }, "Verificação ortográfica"_w);
    add(
        1510, 56, [&e] { aciona(1510, e.RATEXTO); }, "Exportação de "_w + ra + " para texto");
    bar("Ferramentas:");

    add(
        1700, 7, [&e] { aciona(1700, e.VORAJUDA); }, "Ajuda");
    bar("Ajuda:");
}

bool LJANPRIFIM() {
    // When an installed LFECHADIR refuses, the window stays open and nothing is shut down; when
    // none is installed, the shut-down goes ahead.
    if (entradas().LFECHADIR && !entradas().LFECHADIR(true)) return false;
    FIMJANPRI();
    return true;
}

void FIMJANPRI() {
    // The placement is stored only while both the configuration and the window exist.
    if (OCONFIG && OJANPRI) {
        TabelaConfig* config = settingsTables() ? settingsTables()->config() : nullptr;
        if (config) SALVAINFOJANSW("EstadoJanPri", OJANPRI, config);
    }
    if (entradas().fechaAjuda) entradas().fechaAjuda();
    FIMINICIO(); // the settings closed, the sheets released
    if (gdiTomado()) {
        gdiTomado() = false;
        W32GDIFIM();
    }
}

} // namespace vorlap
