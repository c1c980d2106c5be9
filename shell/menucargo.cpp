/*
 * Builds each role's numbered roadmap menu and keeps the numbering for it. A stack of levels, one
 * per open submenu, counts the steps. INICIAMENU numbers a phase at the current level and pushes a
 * fresh level; ITEMMENUCARGO numbers a step at the innermost level; TERMINAMENU pops that level.
 * Each INICIAMENU must therefore be closed by a TERMINAMENU before the next phase starts.
 * MENUCARGO resets the stack, then walks the phases for one role, enabling steps and releasing
 * their activity codes only for the logged-in role. With debugging on, every shown caption is also
 * appended to the menu transcript.
 */
#include "shell/menucargo.h"

#include "data/base/parmsistema.h"
#include "data/tabelas/basevorlane.h"
#include "shell/entradas.h"
#include "shell/menus.h"
#include "shell/servicos.h"
#include "support/archive/recursos.h"
#include "support/gdi.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"
#include "toolkit/menu.h"
#include "toolkit/recursos.h"
#include "toolkit/tabconfig.h"

#include <cstdio>
#include <vector>

namespace vorlap {

namespace {

// Numbering state of one menu level: whether the last step counted was offline, whether any step
// at this level has been shown yet, and how many steps have been counted, shown or hidden.
struct Nivel {
    bool ultimoOffline = false;
    bool exibiu = false;
    int contador = 0;
};

// Stack of levels shared by INICIAMENU, ITEMMENUCARGO and TERMINAMENU; the back element is the
// level being numbered. It is static and lives across builds, so each build must reset it first.
std::vector<Nivel>& pilha() {
    static std::vector<Nivel> levels;
    return levels;
}

// Offline-step bitmap, loaded at the first shown offline step and shared by every later one; when
// creation fails it stays null and loading is tried again at the next offline step.
std::shared_ptr<BITMAP>& figuraOffline() {
    static std::shared_ptr<BITMAP> sheet;
    return sheet;
}

// Whether offline steps appear in the menus, asked of lConfig under the key "MenuOffLine".
bool mostraOffline() {
    return lConfig("MenuOffLine", true);
}

// Numbers the step at the innermost level; answers the caption to show, or empty when the step
// is hidden.
std::string numera(MENU* menu, const std::string& caption, bool offline) {
    // A level is created on demand, so a step added before any reset still has a counter.
    if (pilha().empty()) pilha().push_back({});
    Nivel& level = pilha().back();
    // Online steps are always shown; offline ones only while mostraOffline() answers true.
    const bool shown = !offline || mostraOffline();
    // A separator goes between a run of offline steps and a run of online ones, but never before
    // the level's first shown step and never for a hidden step; ultimoOffline is updated for
    // hidden steps too.
    if (offline != level.ultimoOffline && level.exibiu && shown) menu->Separador();
    level.ultimoOffline = offline;
    // The counter moves for hidden steps as well, so numbers don't depend on the offline setting:
    // with offline steps hidden, a phase that opens with an offline step and then an online one
    // shows the online one as "2. ...".
    ++level.contador;
    if (!shown) return {};
    level.exibiu = true;
    const std::string text = std::to_string(level.contador) + ". " + caption;
    // Transcript line: 8 spaces per level below the outermost, so a phase caption starts at column
    // 0 and its steps at 8, then "OFF " or four spaces so online and offline captions line up.
    if (LDEBUG())
        MENUPRITXT(std::string(8 * (pilha().size() - 1), ' ') + (offline ? "OFF " : "    ") + text);
    return text;
}

} // namespace

void reiniciaMenuCargo() {
    // One outermost level is pushed again so phases number from 1 straight away.
    pilha().clear();
    pilha().push_back({});
}

void MENUPRITXT(std::optional<std::string> line) {
    // Binary mode keeps the CR LF written below exactly as given; when the file can't be opened
    // the line is dropped without notice.
    std::FILE* f = std::fopen("MenuPrincipal.txt", line ? "ab" : "wb");
    if (!f) return;
    if (line) {
        std::fwrite(line->data(), 1, line->size(), f);
        std::fwrite("\r\n", 1, 2, f);
    }
    std::fclose(f);
}

void ATVOFFLINE() {
    // Runs as the action of every offline step; the message is split into two lines by "\r" and
    // names the program through UINFOAPP(1).
    INFORMACAO("Essa é uma atividade offline, ou seja, uma atividade que dispensa o uso do "_w +
                   UINFOAPP(1) + " para ser realizada." + "\r" +
                   "Ela aparece no menu apenas para lembrar que deve ser feita.",
               8);
}

void ITEMMENUCARGO(MENU* menu, const std::string& caption, Acao action, bool enabled) {
    // An empty Acao marks an offline step; its action is replaced by ATVOFFLINE below, so clicking
    // it only explains itself.
    const bool offline = !action;
    const std::string text = numera(menu, caption, offline);
    // Hidden offline steps were still counted by numera but add nothing to the menu.
    if (text.empty()) return;
    if (offline) {
        // The bitmap is prepared once: loaded from the resource, passed through Mapeia(16, 16) and
        // recoloured, then reused for every offline step.
        if (!figuraOffline()) {
            figuraOffline() = BITMAP::Cria(CRECURSO("OfflineBmp.bmp"), true);
            if (figuraOffline()) {
                figuraOffline()->Mapeia(16, 16);
                // Magenta is the sheet's transparent colour.
                figuraOffline()->SubstCor(kMagenta, W32_GETSYSCOLOR(15));
            }
        }
        // Offline steps carry the shared bitmap, which is still null here if loading failed.
        menu->NovoItem(
            text, [] { ATVOFFLINE(); }, {}, enabled, figuraOffline(), 1);
    } else {
        // Online steps keep their own action and get no bitmap.
        menu->NovoItem(text, std::move(action), {}, enabled);
    }
}

MENU* INICIAMENU(MENU* menu, const std::string& caption, bool /*enabled*/) {
    // The phase is numbered as an online step, so the offline setting never hides it. Its level is
    // pushed only afterwards, so the phase takes the outer number and its steps start again from
    // 1.
    const std::string text = numera(menu, caption, false);
    MENU* sub = menu->NovoSubmenu(text);
    pilha().push_back({});
    return sub;
}

void TERMINAMENU() {
    // The outermost level is never popped, so an extra call leaves phase numbering intact.
    if (pilha().size() > 1) pilha().pop_back();
}

void MENUCARGO(MENU* menu, int role) {
    // Every role's roadmap numbers its phases from 1: the senior's, built after the examiner's,
    // must not go on from the examiner's last phase.
    reiniciaMenuCargo();
    const PARMSISTEMA& p = *OPARMSIS;
    Entradas& e = entradas();
    // Only the logged-in role (NCARGOSIS) gets enabled steps and released codes; the menus of the
    // other roles are built with every step disabled and release nothing.
    const bool own = role == NCARGOSIS;
    // Role 2 takes the sr path; every other role, whatever its number, takes the ex path.
    const bool sr = role == 2;
    const bool ex = !sr;
    // Labels from the system parameters, held by reference and spliced into the captions below.
    const std::string& rex = p.cIniREX;
    const std::string& ra = p.cIniRA;
    const std::string& rg = p.cIniRG;
    const std::string& iex = p.cIniEX;
    const std::string& iexsr = p.cIniEXSR;
    const std::string& iexrl = p.cIniEXRL;
    const std::string& coord = p.cNomeCoord;
    // True only when a base with criteria is loaded and it uses plan 2; it adds the completion
    // step to the PV steps of phase 7.
    const bool plan2 = OBASESIS && OBASESIS->oCrit && OBASESIS->oCrit->lUsaPlano(2);

    // Releases every listed code, but only for the logged-in role. LIBERAATV skips codes already
    // released, so a code repeated across phases, such as 1010 or 1090, is stored once.
    auto libera = [own](std::initializer_list<int> codes) {
        for (int c : codes)
            LIBERAATV(c, own);
    };
    // Every online step is enabled and releases its codes only when own; an empty code list, as
    // given with le(1020, role), releases nothing.
    auto online = [&](MENU* m, const std::string& caption, Acao action,
                      std::initializer_list<int> codes) {
        ITEMMENUCARGO(m, caption, std::move(action), own);
        libera(codes);
    };
    auto offline = [&](MENU* m, const std::string& caption) { ITEMMENUCARGO(m, caption, {}, own); };
    // grava and le build the actions that write and read the exchange file. The purpose number is
    // both the activity code given to aciona and the first argument passed on. r is the role whose
    // roadmap holds the step, which is not necessarily the logged-in one.
    auto grava = [&e](int purpose, int r) {
        return [&e, purpose, r] { aciona(purpose, e.GRAVADISCO, purpose, r); };
    };
    auto le = [&e](int purpose, int r) {
        return [&e, purpose, r] { aciona(purpose, e.LEDISCO, purpose, r, NEXSIS, nullptr); };
    };
    // Like le, but the notice text is built once, while the menu is built, from cNomeEXSR and
    // lDepuraREX, and copied into the action; after the read, the notice is shown and INTROGER
    // runs under code 2560.
    auto leComIntro = [&e, &p](int purpose, int r) {
        const std::string text =
            "A Introdução Geral elaborada pelo "_w + p.cNomeEXSR + " será exibida a seguir. "_w +
            "Você poderá visualizá-la novamente mais tarde no Formulário 4C"_w +
            (p.lDepuraREX ? " ou clicando o botão de atalho existente na janela de "
                            "depuração de comentários "_w +
                                p.cIniREX
                          : std::string()) +
            ".";
        // Only a receipt that succeeded brings an introduction to show.
        return [&e, text, purpose, r] {
            aciona(purpose, e.LEDISCO, purpose, r, NEXSIS, [&e, text] {
                INFORMACAO(text);
                aciona(2560, e.INTROGER, 2560);
            });
        };
    };
    // Wraps one entry point of Entradas with a code that serves both as the activity code and as
    // its argument; the entry is captured by reference to the member of e, not copied.
    auto por = [](const std::function<void(int)>& entry, int code) {
        return [&entry, code] { aciona(code, entry, code); };
    };
    // Suffix for the phase 4 labels: with rex "X", captions read "Xs depurados" when lDepuraREX is
    // set and "Xs ajustados" otherwise.
    const std::string depAj = p.lDepuraREX ? "s depurados" : "s ajustados";

    // 1
    MENU* m = INICIAMENU(menu, "Avaliação individual"_w);
    // Phase 1 opens with an offline step, so with offline steps hidden the production step below
    // still shows as number 2.
    offline(m, "Estudo do " + rg + " da Candidata");
    // Both 1900 and 2200 are released by this step, though only 1900 is passed to its action.
    online(m, "Produção de Comentários e Pontuação Individual do "_w + rex,
           por(e.EDICAOCOMREX, 1900), {1900, 2200});
    // Only ex roles send their individual file on to iexsr, so sr's phase 1 has just two steps.
    if (ex)
        online(m, "Gravação de "_w + rex + " para " + iexsr + " agregar com outros",
               grava(710, role), {710});
    TERMINAMENU();
    // 2
    m = INICIAMENU(menu, "Agregação, comparação e ajustes"_w);
    // sr collects and redistributes while ex receives; code 1010 appears twice in sr's phase and
    // is released once.
    if (sr) {
        online(m, "Agregação de "_w + rex + "s de " + "outros " + iex + "s", le(1010, role),
               {1010});
        online(m, "Gravação de "_w + rex + "s agregados para " + iex + "s compararem avaliações"_w,
               grava(730, role), {730});
    } else {
        online(m, "Recebimento de " + rex + "s agregados para comparar avaliações"_w,
               le(1090, role), {1090});
    }
    online(m, "Comparação de avaliações e ajustes no próprio "_w + rex, por(e.EDICAOCOMREX, 1910),
           {1910, 2210});
    if (ex)
        online(m, "Gravação de "_w + rex + "s ajustados para " + iexsr + " agregar",
               grava(740, role), {740});
    // The adjusted files go on to cNomeCoord only when lREXcoord is set.
    if (sr) {
        online(m, "Agregação de "_w + rex + "s ajustados de " + "outros " + iex + "s",
               le(1010, role), {1010});
        if (p.lREXcoord)
            online(m, "Gravação de "_w + rex + "s ajustados para " + coord, grava(750, role),
                   {750});
    }
    TERMINAMENU();
    // 3
    if (p.lDepuraREX) {
        // ex roles see ", se solicitada" appended to the caption.
        m = INICIAMENU(menu, "Depuração de comentários"_w + (ex ? ", se solicitada" : ""));
        if (sr) {
            online(m,
                   "Preparo de Introdução Geral para orientar depuração e análise dos "_w + iex +
                       "s",
                   por(e.INTROGER, 2540), {2540});
            online(m,
                   "Gravação de "_w + rex + "s " + "ajustados" + " com Introdução Geral para "_w +
                       iex + "s",
                   grava(760, role), {760});
        } else {
            online(m,
                   "Recebimento de " + rex + "s " + "ajustados" + " com Introdução Geral do "_w +
                       iexsr,
                   leComIntro(1090, role), {1090, 2560});
        }
        // Both roles run EDICAOCOMDEP here under 2000; the same entry runs under 2020 in phase 4
        // and 2010 in phase 6.
        online(m,
               "Depuração da sua parte de comentários redundantes de "_w + rex + "s " + "ajustados",
               por(e.EDICAOCOMDEP, 2000), {2000});
        if (sr)
            online(m, "Integração de "_w + rex + "s depurados pelos " + iex + "s", le(1020, role),
                   {});
        else
            online(m, "Gravação de "_w + rex + "s depurados para o " + iexsr, grava(770, role),
                   {770});
        TERMINAMENU();
    }
    // 4
    m = INICIAMENU(menu, "Preparação de reunião de consenso pré-visita"_w);
    // The other party named in the caption depends on the role: iex in the plural for sr, iexsr
    // for ex.
    offline(m, "Reconfirmação de data da reunião de consenso pré-visita com "_w +
                   (sr ? iex + "s" : iexsr) + " e Coordenação"_w);
    // sr reads with plain le; ex reads with leComIntro, so the introduction notice follows its
    // receipt.
    if (sr)
        online(m,
               "Recebimento de " + rex + depAj + " d" + "e " + iexsr + " anterior, se for o caso",
               le(1090, role), {1090});
    else
        online(m, "Recebimento de " + rex + depAj + " d" + "o " + iexsr, leComIntro(1090, role),
               {1090, 2560});
    // One action releases three codes: 2020, 1920 and 2220.
    online(m, "Análise de divergências para reunião de consenso pré-visita"_w,
           por(e.EDICAOCOMDEP, 2020), {2020, 1920, 2220});
    if (sr) {
        online(m,
               "Definição de "_w + iex + "s que participarão da reunião de consenso pré-visita"_w,
               [&e] { aciona(1110, e.DESIG); }, {1110});
        online(m,
               std::string(p.lDepuraREX ? "Revisão"_w : "Preparo") +
                   " de Introdução Geral para orientar consenso e análise dos "_w + iex + "s",
               por(e.INTROGER, 2540), {2540});
        online(m,
               "Gravação de "_w + rex + depAj + " com Introdução Geral para "_w + iex +
                   "s prepararem consenso",
               grava(780, role), {780});
    }
    TERMINAMENU();
    // 5
    m = INICIAMENU(menu, "Reunião de consenso pré-visita"_w);
    // The offline caption is picked by role: "Condução" for sr, "Participação" otherwise.
    offline(m, std::string(sr ? "Condução"_w : "Participação"_w) + " da Reunião de Consenso"_w);
    if (sr) {
        // QDPONT serves both roles under 2230; sr may instead read another examiner's consensus
        // records through le(1050).
        online(m, "Registro de Pontuação e Discussão de Consenso"_w, por(e.QDPONT, 2230), {2230});
        online(m, "Ou integração de dados do consenso registrados por outro "_w + iex,
               le(1050, role), {1050});
        online(m, "Gravação de registros pós-consenso para "_w + coord, grava(810, role), {810});
    } else {
        online(m, "Registro de Pontuação e Discussão de Consenso, se solicitado pelo "_w + iexsr,
               por(e.QDPONT, 2230), {2230});
        online(m, "Gravação de registros de consenso para "_w + iexsr + " integrar",
               grava(820, role), {820});
    }
    TERMINAMENU();
    // 6
    m = INICIAMENU(menu, "Produção de "_w + ra + " preliminar" + (ex ? ", se relator" : ""));
    if (sr)
        online(m,
               "Gravação de "_w + "registros pós-consenso"_w + " para " + iexrl +
                   " apoiar preparo do " + ra + " preliminar",
               grava(830, role), {830});
    else
        online(m, "Recebimento de dados do " + iexsr + " para produção de "_w + ra + " preliminar",
               le(1090, role), {1090});
    online(m, "Análise e escolha de Comentários "_w + rex + " para " + ra + " preliminar",
           por(e.EDICAOCOMDEP, 2010), {2010});
    online(m,
           "Edição de Comentários e "_w + (p.lConCrit ? "Conclusões"_w : "Conclusão"_w) + " do " +
               ra + " preliminar",
           por(e.EDICAOCOMRA, 2100), {2100, 2520});
    // 2500 is released with this step only for the logged-in role and only with lConCrit; no item
    // here carries it.
    LIBERAATV(2500, own && p.lConCrit);
    if (ex)
        online(m, "Gravação de "_w + "dados para " + iexsr + " integrar " + ra + " preliminar",
               grava(840, role), {840});
    else
        online(m, "Integração de dados do "_w + ra + " preliminar preparados por " + iexrl,
               le(1040, role), {1040});
    TERMINAMENU();
    // 7
    m = INICIAMENU(menu, "Preparação para visita"_w);
    offline(m, "Reconfirmação de data da visita com "_w + (sr ? std::string("equipe") : iexsr) +
                   " e " + coord);
    // Shared PV steps, added straight to m for sr and to a nested submenu for ex; with plan2 the
    // completion step comes first.
    auto pvs = [&](MENU* mm) {
        if (plan2)
            online(mm, "Complementação de Pontos de Verificação padrão com locais e contatos"_w,
                   por(e.REGPVSOVS, 2410), {2410});
        online(mm, "Produção de Pontos de Verificação"_w, por(e.EDICAOCOMRA, 2110), {2110});
    };
    if (sr) {
        online(m, "Recebimento de " + ra + " preliminar do " + iexsr + " anterior, se for o caso",
               le(1090, role), {1090});
        online(m, "Cadastramento de locais de visita para gerar PVs"_w,
               [&e] { aciona(2300, e.CADLOC); }, {2300});
        online(m, "Cadastramento de contatos para entrevista para gerar PVs"_w,
               [&e] { aciona(2310, e.CADCONT); }, {2310});
        online(m, "Gravação de "_w + "dados para " + iex + "s gerarem PVs", grava(850, role),
               {850});
        pvs(m);
        online(m, "Integração de PVs preparados por "_w + iex, le(1070, role), {1070});
        online(m,
               "Gravação de "_w + "PVs " + "integrados " + "para " + iex +
                   "s emitirem e estudarem PVs",
               grava(870, role), {870});
    } else {
        // ex nests a submenu inside the phase. INICIAMENU numbers it in phase 7's level and pushes
        // a third level, so its steps count from 1 and sit 16 spaces deep in the transcript.
        // TERMINAMENU below returns to phase 7's count for the next step.
        MENU* sub = INICIAMENU(m, "Se solicitado pelo " + iexsr + ", apoio à preparação de PVs"_w);
        online(sub, "Recebimento de dados " + ra + " preliminar com locais e contatos do " + iexsr,
               le(1090, role), {1090});
        pvs(sub);
        online(sub, "Gravação de "_w + "dados para " + iexsr + " integrar PVs", grava(860, role),
               {860});
        TERMINAMENU();
        online(m, "Integração de PVs "_w + "agregados " + "pelo " + iexsr, le(1090, role), {1090});
    }
    // Both roles end phase 7 with EDICAOCOMRA under 2110, the same code as the PV production step,
    // which is released once.
    online(m, "Emissão e estudo dos PVs"_w, por(e.EDICAOCOMRA, 2110), {2110});
    TERMINAMENU();
    // 8
    m = INICIAMENU(menu, "Registros da visita"_w);
    offline(m, sr ? std::string("Condução da visita"_w)
                  : std::string("Participação da visita, anotando observações"_w));
    // The OV registration step is listed for sr always and for ex only when lEXregOVs is set.
    if (sr || p.lEXregOVs)
        online(m,
               "Registro de sinalizações de OVs e ajustes nos comentários do "_w + ra +
                   " preliminar" + (ex ? ", se solicitado pelo " + iexsr : std::string()),
               por(e.REGPVSOVS, 2420), {2420});
    // lEXregOVs adds an exchange pair: ex sends its OV records (880) and sr integrates them
    // (1080).
    if (p.lEXregOVs) {
        if (ex)
            online(m,
                   "Gravação de "_w + "dados para " + iexsr +
                       " integrar sinalizações de OVs, se solicitado pelo "_w + iexsr,
                   grava(880, role), {880});
        else
            online(m, "Integração de sinalizações de OVs registradas por outro "_w + iex,
                   le(1080, role), {1080});
    }
    // For ex, the wording of the last step depends on lEXregOVs: "agregadas" or "registradas".
    if (sr)
        online(m, "Gravação de "_w + "dados para equipe integrar sinalizações de OVs"_w,
               grava(890, role), {890});
    else
        online(m,
               "Integração de sinalizações de OVs "_w +
                   (p.lEXregOVs ? "agregadas" : "registradas") + " pelo " + iexsr,
               le(1090, role), {1090});
    TERMINAMENU();
    // 9
    m = INICIAMENU(menu, "Reunião de consenso pós-visita"_w);
    offline(m, std::string(sr ? "Condução"_w : "Participação"_w) +
                   " da Reunião de Consenso Pós-Visita"_w);
    if (sr) {
        online(m, "Registro de Pontuação e Discussão de Consenso Pós-Visita"_w, por(e.QDPONT, 2250),
               {2250});
        online(m,
               "Ou integração de registros do consenso pós-visita registrados por outro "_w + iex,
               le(1060, role), {1060});
    } else {
        online(m,
               "Registro de Pontuação e Discussão de Consenso Pós-Visita, se solicitado pelo "_w +
                   iexsr,
               por(e.QDPONT, 2250), {2250});
        online(m,
               "Gravação de "_w + "registros de consenso pós-visita para "_w + iexsr + " integrar",
               grava(900, role), {900});
    }
    TERMINAMENU();
    // 10
    m = INICIAMENU(menu, "Revisão do "_w + ra + " final");
    // edicaoFinal is shared: sr adds it straight to phase 10, ex inside its relator submenu. It
    // also releases 2500 under the same condition as in phase 6.
    auto edicaoFinal = [&](MENU* mm) {
        online(mm, "Edição de sua parte do "_w + ra + " final", por(e.EDICAOCOMRA, 2100),
               {2100, 2520});
        LIBERAATV(2500, own && p.lConCrit);
    };
    if (sr) {
        online(m,
               "Gravação de "_w + ra + " preliminar para " + iexrl +
                   " preparar sua parte, se for o caso",
               grava(910, role), {910});
        edicaoFinal(m);
        online(m,
               "Integração da parte do "_w + ra + " final preparada pelo " + iexrl +
                   ", se for o caso",
               le(1040, role), {1040});
        online(m,
               "Gravação do "_w + ra + " final para equipe e " + coord +
                   ", para julgamento pós-visita"_w,
               grava(930, role), {930});
        // The offline presentation step is added only when lApresCand is set.
        if (p.lApresCand)
            offline(m, "Apresentação do desempenho da Candidata na Reunião de Juízes"_w);
    } else {
        MENU* sub =
            INICIAMENU(m, "Apoio ao refinamento do "_w + ra + " final, se designado como relator");
        online(sub, "Recebimento de dados do " + iexsr + " para refinamento de " + ra + " final",
               le(1090, role), {1090});
        edicaoFinal(sub);
        online(sub, "Gravação de "_w + "dados para " + iexsr + " integrar " + ra + " final",
               grava(920, role), {920});
        TERMINAMENU();
        online(m, "Recebimento de " + ra + " final completo do " + iexsr, le(1090, role), {1090});
        online(m, "Revisão de pontuação e comentários do "_w + ra + " final",
               por(e.EDICAOCOMRA, 2120), {2120, 2530});
        // ex also gets 2510 released with lConCrit; sr does not.
        LIBERAATV(2510, own && p.lConCrit);
    }
    TERMINAMENU();
    // 11
    m = INICIAMENU(menu, "Encerramento do ciclo");
    online(m, "Preenchimento de Avaliação de Apresentação do "_w + rg, por(e.REGAVALCICLO, 2610),
           {2610});
    // The examiner-performance form is offered to sr always and to ex only with lRLfazAEX.
    if (sr || p.lRLfazAEX)
        online(m,
               "Preenchimento de Avaliação de Desempenho de "_w + p.cNomeEX +
                   (ex ? ", se solicitado pelo " + iexsr : std::string()),
               por(e.REGAVALCICLO, 2620), {2620});
    // Only ex roles rate cNomeEXSR.
    if (ex)
        online(m, "Preenchimento de Avaliação de Desempenho de "_w + p.cNomeEXSR,
               por(e.REGAVALCICLO, 2630), {2630});
    online(m, "Preenchimento de Avaliação do Processo"_w, por(e.REGAVALCICLO, 2640), {2640});
    // With lRLfazAEX, ex sends its performance ratings (940) and sr integrates them (1091).
    if (p.lRLfazAEX) {
        if (ex)
            online(m,
                   "Gravação de "_w + "Avaliação de Desempenho de "_w + iex + "s para " + iexsr +
                       " integrar, se solicitado pelo " + iexsr,
                   grava(940, role), {940});
        else
            online(m, "Integração de Avaliação de Desempenho de "_w + iex + "s feita por " + iexrl,
                   le(1091, role), {1091});
    }
    online(m, "Gravação de "_w + "dados de Avaliações de Encerramento do Ciclo para "_w + coord,
           grava(950, role), {950});
    // The roadmap closes with an offline reminder; TERMINAMENU then returns to the outermost
    // level, and the next role's build resets it anyway.
    offline(m, "Devolução de documentos da Candidata para "_w + coord);
    TERMINAMENU();
}

} // namespace vorlap
