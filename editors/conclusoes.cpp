/*
 * Opens the window of conclusions per criterion and the introduction dialog, and hands the general
 * conclusion to its table's own editor. Each window's state lives in a file-scope struct that the
 * three accessors read; the close callbacks clear the open flag, and the QPointer fields turn null
 * on their own once the dialog or browser is destroyed. CONCRIT opens a work area of the
 * conclusions table, registers a change listener that forwards to the browser, then builds the
 * dialog and browser. The dialog's close callback undoes those steps.
 */
#include "editors/conclusoes.h"

#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/criterios/terminologia.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/concritdbf.h"
#include "data/textos/congerdbf.h"
#include "data/textos/introsdbf.h"
#include "platform/table/workarea.h"
#include "scoring/entradasform.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabela.h"

#include <QPointer>

namespace vorlap {

namespace {

// The conclusions window.
struct ConCrit {
    bool lAberta = false;
    QPointer<CAIXADIALOGOVORLANE> oDlg;
    QPointer<SWBROWSER> oBrw;
    // The activity the open window was built for, compared on the next request to decide between
    // raising it and replacing it.
    int nAtividade = 0;
    // Work area of the conclusions table; 0 means none is open, which the close callback relies on
    // to close it at most once.
    int nArea = 0;
    // Handle returned by nAcaoNotificacao; 0 when no listener is registered.
    int nAcao = 0;
} conCrit;

// The introduction dialog.
struct Intro {
    bool lAberta = false;
    QPointer<CAIXADIALOGOVORLANE> oDlg;
    int nAtividade = 0;
} intro;

std::string iniRA() {
    // Empty when no system parameters are loaded; the value ends the window title.
    return OPARMSIS ? OPARMSIS->cIniRA : std::string();
}

} // namespace

JANELA* janelaConCrit() {
    // Null both while closed and after the dialog object is destroyed, because the QPointer clears
    // itself.
    return conCrit.lAberta ? conCrit.oDlg.data() : nullptr;
}

SWBROWSER* browserConCrit() {
    return conCrit.lAberta ? conCrit.oBrw.data() : nullptr;
}

JANELA* dialogoIntroGer() {
    return intro.lAberta ? intro.oDlg.data() : nullptr;
}

void CONCRIT(int activity) {
    // An open window is restored and raised first. The same activity stops there. Another activity
    // goes on only if the window agrees to close through lFim, whose callback resets conCrit.
    if (conCrit.lAberta && conCrit.oDlg) {
        conCrit.oDlg->nEstado(1);
        conCrit.oDlg->Traz();
        if (conCrit.nAtividade == activity) return;
        if (!conCrit.oDlg->lFim()) return;
    }
    if (LATVOBSOLETA(activity)) return;
    if (!OBASESIS || !OBASESIS->oConCrit) {
        funcaoIndisponivel(activity);
        return;
    }
    CONCRITDBF* t = OBASESIS->oConCrit.get();
    // Only 2500 edits; every other activity that reaches this point opens the view variant.
    const bool edita = activity == 2500;
    const int area = t->nAbre();
    // nAbre returns 0 on failure; conCrit is still untouched, so the window counts as closed.
    if (area == 0) {
        ERRO("Não foi possível abrir a tabela de conclusões."_w);
        return;
    }
    conCrit.lAberta = true;
    conCrit.nAtividade = activity;
    conCrit.nArea = area;

    const std::string id = edita ? "ConclusoesCrit" : "VisConclusoesCrit";
    const std::string title =
        (edita ? "Produção de Conclusões por "_w : "Visualização de Conclusões por "_w) +
        CTRADUZTOKEN("criterio") + " do " + iniRA();
    int state = 1;
    // The listener is registered before the dialog, so that it is removed on every close.
    conCrit.nAcao = t->nAcaoNotificacao([](int a, long record, int kind) {
        // The browser is read through conCrit when a notification arrives, so notifications before
        // it exists or after it is gone are dropped.
        if (SWBROWSER* b = conCrit.oBrw.data()) b->TrataAtz(a, record, kind);
    });
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        id, title, true, true, JANELAAPLICATIVO::principal(),
        [t] {
            // The browser is suspended before the area it reads is closed. Handles are zeroed so a
            // repeated call does nothing, and true lets the close go ahead.
            if (SWBROWSER* b = conCrit.oBrw.data()) b->Suspende();
            if (conCrit.nAcao) t->RemoveAcaoNotificacao(conCrit.nAcao);
            conCrit.nAcao = 0;
            if (conCrit.nArea) t->lFecha(conCrit.nArea);
            conCrit.nArea = 0;
            conCrit.lAberta = false;
            return true;
        },
        state);
    conCrit.oDlg = dlg;
    BOTAOBRW modifica;
    // conCrit.nArea is read at click time instead of being captured, so the action follows the
    // area that is open then.
    modifica.acao = [dlg, t, edita] { t->lEdita(dlg, conCrit.nArea, edita); };
    modifica.cToolTip = edita ? "Editar conclusão"_w : "Visualizar conclusão"_w;
    SWBROWSER* brw =
        (new SWBROWSER)
            ->Cria(
                id == "ConclusoesCrit" ? "ConCritEdicao" : "ConCritVisualizacao", t, area,
                t->anIndCampo({"CODCRIT", "INIEX", "TEXTO", "DHATZ"}), -37, -5, std::nullopt,
                modifica, std::nullopt, BRW_ORDEMCABECALHO | BRW_BUSCA | BRW_ORDEM, {}, {}, 1, {},
                std::nullopt, {}, {},
                [dlg, t, edita](const Value&) { t->lEdita(dlg, conCrit.nArea, edita); }, {}, dlg,
                {}, edita ? "Duplo clique para modificar" : "Duplo clique para visualizar");
    conCrit.oBrw = brw;
    if (brw->oDlb) brw->oDlb->DefineAltLinha(3);
    brw->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    brw->InfoTam(1, 1, 1, 1);
    dlg->NovoGrupo();
    BOTAO* fechar = SWBOTSAI(dlg);
    BOTAO* form7 = SWBOTAO(
        "Form. 7",
        [] {
            std::string code;
            // The trimmed criterion code of the browser's current record; at end of file the form
            // opens with an empty code.
            if (table::WorkArea* a = table::area(conCrit.nArea); a && !a->eof())
                code = dados::semBrancos(a->fieldGet("CODCRIT").text());
            ACIONAFORM("FORM7", code, std::nullopt);
        },
        -6, dlg);
    // Places Form. 7 just left of the exit button, 4 units apart, with their tops aligned.
    form7->InfoPos(POS_ANTES, fechar, 4, POS_TOPO, fechar, 0);
    dlg->Abre(false, state);
    ATZCONTEXTO(dlg, area);
}

void CONGER(int activity) {
    if (LATVOBSOLETA(activity)) return;
    if (!OBASESIS || !OBASESIS->oConGer) {
        funcaoIndisponivel(activity);
        return;
    }
    // The general conclusion has no window here: the table's editor opens over the main window,
    // editing for 2520 and viewing for any other activity.
    OBASESIS->oConGer->lEdita(JANELAAPLICATIVO::principal(), 0, NCANDSIS, activity == 2520);
}

void INTROGER(int activity) {
    // Same single-instance rule as CONCRIT, but the introductions table builds the dialog, and its
    // close callback forgets it.
    if (intro.lAberta && intro.oDlg) {
        intro.oDlg->nEstado(1);
        intro.oDlg->Traz();
        if (intro.nAtividade == activity) return;
        if (!intro.oDlg->lFim()) return;
    }
    if (LATVOBSOLETA(activity)) return;
    if (!OBASESIS || !OBASESIS->oIntros) {
        funcaoIndisponivel(activity);
        return;
    }
    intro.nAtividade = activity;
    CAIXADIALOGOVORLANE* d = OBASESIS->oIntros->oDlgEdita(JANELAAPLICATIVO::principal(), 0,
                                                          NCANDSIS, false, activity == 2540, [] {
                                                              intro.lAberta = false;
                                                              intro.oDlg = nullptr;
                                                          });
    intro.oDlg = d;
    // A null dialog from oDlgEdita leaves the introduction marked closed.
    intro.lAberta = d != nullptr;
}

} // namespace vorlap
