/*
 * Builds the three modal selection dialogs of the merges. Each one lays out frames, labels, fields
 * and check boxes bound to Values, and opens with Abre(true). Its Ok closure checks the input and
 * returns early to keep the dialog open, or sets a shared result flag and ends the dialog. Only
 * after the dialog closes with that flag set does the function copy the typed or ticked choices
 * into the caller's output. Without a QApplication, every dialog returns false and builds nothing.
 */
#include "exchange/selecao.h"

#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/metrics.h"
#include "toolkit/radio.h"

#include <QApplication>
#include <QPointer>
#include <functional>
#include <memory>

namespace vorlap {

namespace {

// True only when the core application is a QApplication. Under a plain QCoreApplication or with no
// application, each dialog returns false without building widgets.
bool temInterface() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

bool LSELDEP(const std::string& title, const std::string& text, std::string& items) {
    // Without widgets or a criteria table the answer is false, and `items` is left as it came.
    if (!temInterface() || !OBASESIS || !OBASESIS->oCrit) return false;
    const CRITDBF& crit = *OBASESIS->oCrit;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO("SelecaoDepurados", title, true, false, oJanelaAtivaContexto(), {}, state);
    // The Ok closure ends the dialog only through this guarded pointer, so Fim is skipped once the
    // dialog object is gone.
    QPointer<JANELA> d = dlg;
    MOLDURA* frame = SWMOLDURA(3, true, dlg);
    int width = screenMetrics().screenWidth() / 2;
    const std::vector<ROTULO*> labels = AOSAYTXTDLG(text, width, frame);
    ROTULO* label = SWROTULO(crit.cTxtSaySel(0, -1), POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
    Value list = CPICTLISTA(items, 60, false);
    // Narrower than the 60 characters the list holds (it scrolls), so that the dialog stays
    // on the screen with large fonts.
    CAIXAEDICAO* field = SWTEXTO(vinculo(list), 0, -40, false, false, dlg, crit.cMsgGetSel(0, -1));
    // Shared so that the Ok closure's copy and this function see the same flag and text after the
    // dialog closes.
    auto result = std::make_shared<bool>(false);
    BOTAO *ok = nullptr, *cancel = nullptr;
    auto typed = std::make_shared<std::string>();
    // Ok reads the field and lets the criteria table check the codes. A list that lVrfLstCods
    // refuses returns before the flag is set, so the dialog stays open for correction.
    SWBOTOKCAN(ok, cancel, dlg, [d, result, typed, &crit, field] {
        *typed = field->cTexto();
        if (!crit.lVrfLstCods(*typed, field, 0, -1, false)) return;
        *result = true;
        if (d) d->Fim();
    });
    // The frame goes top-left. The field goes after the label and below the frame, and the label
    // is then centred vertically on the field. Cancel is right-aligned below the field.
    frame->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    labels.front()->InfoPos(POS_ESQUERDA, frame, 0, POS_TOPO, frame, 0);
    field->InfoPos(POS_DEPOIS, label, 4, POS_ABAIXO, frame, 8);
    label->InfoPos(POS_ESQUERDA, dlg, 0, POS_CENTRO, field, 0);
    cancel->InfoPos(POS_DIREITA, dlg, 0, POS_ABAIXO, field, 8);
    dlg->Abre(true);
    // On Ok, `items` takes the checked text with blanks removed by semBrancos. On cancel it keeps
    // its value.
    if (*result) items = dados::semBrancos(*typed);
    return *result;
}

bool LSELCONS(const std::string& title, const std::string& text, bool postVisit,
              SelecaoConsenso& chosen) {
    // Reset first, so that on cancel or without widgets all four flags are false.
    chosen = {};
    if (!temInterface()) return false;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(postVisit ? "SelConsensoVisita" : "SelConsenso", title,
                                         true, false, oJanelaAtivaContexto(), {}, state);
    QPointer<JANELA> d = dlg;
    MOLDURA* top = SWMOLDURA(3, true, dlg);
    int width = screenMetrics().screenWidth() / 2;
    const std::vector<ROTULO*> labels = AOSAYTXTDLG(text, width, top);
    MOLDURA* frame = SWMOLDURA(3, true, dlg);
    Value scores = false;
    Value talks = false;
    CHECKBOX* c1 =
        SWCHECKBOX(postVisit ? "Pontuações de Consenso Pós-Visita (todas)"_w
                             : "Pontuações de Consenso (todas)"_w,
                   vinculo(scores), {}, TAM_AUTO, frame,
                   postVisit ? "Assinale para receber todas as pontuações de consenso pós-visita"_w
                             : "Assinale para receber todas as pontuações de consenso"_w);
    CHECKBOX* c2 =
        SWCHECKBOX(postVisit ? "Discussões de Consenso Pós-Visita (todas)"_w
                             : "Discussões de Consenso (todas)"_w,
                   vinculo(talks), {}, TAM_AUTO, frame,
                   postVisit ? "Assinale para receber todas as discussões de consenso pós-visita"_w
                             : "Assinale para receber todas as discussões de consenso"_w);
    auto result = std::make_shared<bool>(false);
    BOTAO *ok = nullptr, *cancel = nullptr;
    // The two Values are captured by reference. The closure reads them when Ok is pressed during
    // Abre, while they are still in scope.
    SWBOTOKCAN(ok, cancel, dlg, [d, result, &scores, &talks] {
        // Ok with neither box ticked shows an information and keeps the dialog open.
        if (!scores.logical() && !talks.logical()) {
            INFORMACAO("Você não selecionou nada."_w);
            return;
        }
        *result = true;
        if (d) d->Fim();
    });
    top->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    labels.front()->InfoPos(POS_ESQUERDA, top, 0, POS_TOPO, top, 0);
    frame->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, top, 8);
    c1->InfoPos(POS_ESQUERDA, frame, 0, POS_TOPO, frame, 0);
    c2->InfoPos(POS_ESQUERDA, frame, 0, POS_ABAIXO, c1, 4);
    cancel->InfoPos(POS_DIREITA, dlg, 0, POS_ABAIXO, frame, 8);
    dlg->Abre(true);
    if (!*result) return false;
    (postVisit ? chosen.pontuacoes2 : chosen.pontuacoes1) = scores.logical();
    (postVisit ? chosen.discussoes2 : chosen.discussoes1) = talks.logical();
    return true;
}

bool LSELRA(const std::string& title, const std::string& text, SelecaoRA& chosen, bool preserve) {
    if (!temInterface() || !OBASESIS || !OBASESIS->oCrit) return false;
    const CRITDBF& crit = *OBASESIS->oCrit;
    // Decides whether the conclusion box, label and field exist at all. The abbreviation falls
    // back to "RA" when there are no system parameters.
    const bool conclusions = OPARMSIS && OPARMSIS->lConCrit;
    const std::string ra = OPARMSIS ? OPARMSIS->cIniRA : std::string("RA");
    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO("SelecaoRA", title, true, false, oJanelaAtivaContexto(), {}, state);
    QPointer<JANELA> d = dlg;
    MOLDURA* top = SWMOLDURA(3, true, dlg);
    int width = screenMetrics().screenWidth() / 2;
    const std::vector<ROTULO*> labels = AOSAYTXTDLG(text, width, top);
    MOLDURA* frame = SWMOLDURA(3, true, dlg);
    auto tickComments = std::make_shared<Value>(false);
    auto tickConclusions = std::make_shared<Value>(false);
    auto tickGeneral = std::make_shared<Value>(false);
    // Both lists start from the caller's current values, with widths 60 and 20 and the preserve
    // flag passed to CPICTLISTA.
    auto listComments = std::make_shared<Value>(CPICTLISTA(chosen.comentarios, 60, preserve));
    auto listConclusions = std::make_shared<Value>(CPICTLISTA(chosen.conclusoes, 20, preserve));
    ROTULO* l1 = SWROTULO(crit.cTxtSaySel(0, -1), POS_DIREITA, TAM_AUTO, TAM_AUTO, frame);
    // Narrower than the 60 characters the list holds (it scrolls), as in LSELDEP.
    CAIXAEDICAO* f1 = SWTEXTO(vinculo(*listComments), 0, -40, false, false, frame,
                              "Lista de "_w + crit.cTxtSaySel(0, -1) + " de comentários "_w + ra +
                                  " separados por espaço."_w);
    // A label and its field follow their box.
    auto habilita = std::make_shared<std::function<void()>>();
    // The checkboxes need their change block when they are created, but the enabling code refers
    // to controls made later. The block therefore calls through a shared pointer that is filled in
    // once all controls exist.
    const Block muda = [habilita](const Array&) -> Value {
        if (*habilita) (*habilita)();
        return Value();
    };
    CHECKBOX* c1 =
        SWCHECKBOX("Comentários do "_w + ra, vinculo(*tickComments), muda, TAM_AUTO, frame);
    ROTULO* l2 = nullptr;
    CAIXAEDICAO* f2 = nullptr;
    CHECKBOX* c2 = nullptr;
    if (conclusions) {
        l2 = SWROTULO(crit.cTxtSaySel(0, 1), POS_DIREITA, TAM_AUTO, TAM_AUTO, frame);
        f2 = SWTEXTO(vinculo(*listConclusions), 0, -20, false, false, frame,
                     "Lista de "_w + crit.cTxtSaySel(0, 1) +
                         " das conclusões separados por espaço."_w);
        c2 = SWCHECKBOX("Conclusões por "_w + CTRADUZTOKEN("criterio"), vinculo(*tickConclusions),
                        muda, TAM_AUTO, frame);
    }
    CHECKBOX* c3 = SWCHECKBOX("Conclusão Geral"_w, vinculo(*tickGeneral), {}, TAM_AUTO, frame);
    *habilita = [=] {
        const bool a = tickComments->logical();
        l1->Habilita(a);
        f1->Habilita(a);
        if (c2) {
            const bool b = tickConclusions->logical();
            l2->Habilita(b);
            f2->Habilita(b);
        }
    };
    auto result = std::make_shared<bool>(false);
    auto typed1 = std::make_shared<std::string>();
    auto typed2 = std::make_shared<std::string>();
    BOTAO *ok = nullptr, *cancel = nullptr;
    // Checks run in order: the comment list if ticked, then the conclusion list if ticked. After
    // that, replace mode refuses an empty choice. In preserve mode, Ok with nothing ticked is
    // accepted and yields "NENHUM", "NENHUM" and geral false.
    SWBOTOKCAN(ok, cancel, dlg, [=, &crit] {
        const bool a = tickComments->logical();
        // False whenever the conclusion box was never built, so its Value is ignored.
        const bool b = c2 && tickConclusions->logical();
        const bool g = tickGeneral->logical();
        *typed1 = f1->cTexto();
        if (a && !crit.lVrfLstCods(*typed1, f1, 0, -1, false)) return;
        if (b) {
            *typed2 = f2->cTexto();
            if (!crit.lVrfLstCods(*typed2, f2, 0, 1, false)) return;
        }
        if (!preserve && !a && !b && !g) {
            INFORMACAO("Você não selecionou nada."_w);
            return;
        }
        *result = true;
        if (d) d->Fim();
    });
    top->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    labels.front()->InfoPos(POS_ESQUERDA, top, 0, POS_TOPO, top, 0);
    frame->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, top, 8);
    c1->InfoPos(POS_ESQUERDA, frame, 0, POS_TOPO, frame, 0);
    f1->InfoPos(POS_DEPOIS, l1, 4, POS_ABAIXO, c1, 4);
    l1->InfoPos(POS_ESQUERDA, frame, 20, POS_CENTRO, f1, 0);
    // Tracks the lowest field, so the general box sits below f2 when conclusions are shown and
    // below f1 otherwise.
    CONTROLE* above = f1;
    if (c2) {
        c2->InfoPos(POS_ESQUERDA, frame, 0, POS_ABAIXO, above, 8);
        f2->InfoPos(POS_DEPOIS, l2, 4, POS_ABAIXO, c2, 4);
        l2->InfoPos(POS_ESQUERDA, frame, 20, POS_CENTRO, f2, 0);
        l1->nMesmaLarg({l2}, TAM_AUTO);
        above = f2;
    }
    c3->InfoPos(POS_ESQUERDA, frame, 0, POS_ABAIXO, above, 8);
    cancel->InfoPos(POS_DIREITA, dlg, 0, POS_ABAIXO, frame, 8);
    (*habilita)();
    dlg->Abre(true);
    if (!*result) return false;
    // An unticked list becomes "NENHUM". A ticked one becomes its text with blanks removed, even
    // when that text is empty.
    chosen.comentarios = tickComments->logical() ? dados::semBrancos(*typed1) : "NENHUM";
    chosen.conclusoes = c2 && tickConclusions->logical() ? dados::semBrancos(*typed2) : "NENHUM";
    chosen.geral = tickGeneral->logical();
    return true;
}

} // namespace vorlap
