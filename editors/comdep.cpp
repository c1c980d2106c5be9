/*
 * Opens and runs the window that edits, views or copies depurated comments, one tab-form row per
 * comment. EDICAOCOMDEP opens it through the editor's single opener. That runs the
 * individual-comment import first, unless a list of the same activity only needs to come forward
 * or another list will not close. Cria opens the table's area, builds the toolbar and bottom
 * buttons by type, and loads the rows, each of which borrows the window's sheet of situation
 * pictures. The toggle, form and copy actions validate the form first and stop when it refuses.
 */
#include "editors/comdep.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comdepdbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/comdepcopia.h"
#include "editors/conclusoes.h"
#include "editors/janelas.h"
#include "editors/listacom.h"
#include "editors/regcomdep.h"
#include "editors/regcrit.h"
#include "platform/table/workarea.h"
#include "scoring/entradasform.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/recursos.h"
#include "toolkit/tabform.h"

namespace vorlap {

namespace {

constexpr const char* kChaveTemp = "CODCRIT + cNtxPFOM(PFOM) + str(NUMEX, 5)";
// The row colour used when there is no examiner table to give the row examiner's own colour.
constexpr long kCinzaClaro = 15790320;

} // namespace

JANELAEDICAOCOMDEP* janelaEdicaoComDep() {
    return AberturaEditor<JANELAEDICAOCOMDEP>::unica().janela();
}

void EDICAOCOMDEP(int activity) {
    const TipoEditorComentarios tipo{{2000, 2020, 2010}, "EdicaoComDep", OJANCOMDEP};
    // The check returns false when the opening should go no further, and true only after the
    // import has been tried.
    AberturaEditor<JANELAEDICAOCOMDEP>::unica().Abre(activity, tipo, [activity] {
        // The list window of the same type only comes forward, without importing again.
        if (JANELALISTACOM* l = listaComDep(); l && l->nAtividade == activity) {
            OJANCOMDEP(activity, {});
            return false;
        }
        // The list of another type closes first: the import runs only once it has gone.
        if (JANELALISTACOM* l = listaComDep(); l && !lComentariosEmTabForm()) {
            // The other list's dialog gets state 1 and comes forward; unless lFim then reports it
            // ended, the opening stops, so ImportaREX never runs while that list is open.
            l->oDlg->nEstado(1);
            l->oDlg->Traz();
            if (!l->oDlg->lFim()) return false;
        }
        // With no base or no depurated table the import is skipped, but the opening still goes on.
        if (OBASESIS && OBASESIS->oComDep) OBASESIS->oComDep->ImportaREX();
        return true;
    });
}

// Null when no system base is open.
COMDEPDBF* JANELAEDICAOCOMDEP::dep() const {
    return OBASESIS ? OBASESIS->oComDep.get() : nullptr;
}

bool JANELAEDICAOCOMDEP::lDepura() const {
    return OPARMSIS && OPARMSIS->lDepuraREX;
}

// With lExibeTodos off, a row shows only when LSITDEPVISIVEL accepts its SITDEP value, truncated
// to int.
bool JANELAEDICAOCOMDEP::lMostraRegistro(const table::WorkArea& a) const {
    return lExibeTodos || LSITDEPVISIVEL(static_cast<int>(dados::nCampo(a, "SITDEP")));
}

JANELAEDICAOCOMDEP* JANELAEDICAOCOMDEP::Cria(int type, JANELA* owner, Acao afterClosing) {
    COMDEPDBF* t = dep();
    // Null when lIniciaCria refuses, or below when the area cannot be opened; this on success.
    if (!lIniciaCria(type, std::move(afterClosing), t)) return nullptr;
    const bool depura = lDepura();
    const std::string rex = cIniREXComentarios();
    const std::string id = cPorTipo("ComDepEdita", "ComDepVisualiza", "ComDepCopia");
    const std::string title =
        cPorTipo("Depuração de comentários "_w + rex,
                 "Visualização de comentários "_w + rex + (depura ? " depurados" : ""),
                 "Análise e escolha de comentários "_w + rex +
                     (depura ? " depurados para " : " para ") + cIniRAComentarios());
    // The copy's window holds the team report's table while it is open.
    if (nTipo != 1 && nTipo != 2) t->lVinculaComRa();
    if (!lAbreArea(*t, kChaveTemp, [this, t] {
            if (nTipo == 3) t->DesvinculaComRa();
        }))
        return nullptr;
    // Every window starts filtered, so the "all" button first gets picture 16 in AtualizaBotoes.
    lExibeTodos = false;

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = criaDialogo(id, title, owner, state);
    // The window's own sheet of depuration pictures, lent to its rows: every row takes a use
    // and gives it back when it goes, and the window holds one of its own until it closes, so
    // the sheet outlives the rows of every page it shows.
    oBmpSitDep = dados::carregaFolha("Depuracao.bmp", 17, 17, true);
    if (oBmpSitDep) oBmpSitDep->NovoUso();
    // Each change of the focused row re-enables the save, situation and copy-one buttons by
    // whether that row is a comment.
    oTabForm->AcaoMudaReg([this](TABFORMREGISTRO*) { AtualizaBotoes(); });

    // The toolbar.
    CONTROLE* last = criaBotoesTopicos();
    // The "all" toggle exists only when individual comments are depurated; AtualizaBotoes checks
    // it for null.
    if (depura) {
        oBotTodos = botao(
            16, [this] { AlternaExibTodos(); }, last, 0,
            "Clique para exibir comentários com qualquer situação de depuração"_w,
            "Exibir comentários com qualquer situação de depuração"_w);
        last = oBotTodos;
    }
    last = criaBotoesItem(last, 4, 4, 4, "Escolher " + CTRADUZTOKEN("item"));
    oBotSalvar = botaoSalvar([this] { oTabForm->lValida(true); }, last, 8);
    last = oBotSalvar;
    // Three situation buttons, 0 to 2, on pictures 21 to 23; the first stands 8 from the save
    // button and the others touch. A view window (type 2) gets none.
    if (depura && nTipo != 2) {
        for (int k = 0; k <= 2; ++k) {
            aoBotDep.push_back(oBotSitDep(k, last, k == 0 ? 8 : 0));
            last = aoBotDep.back();
        }
    }

    // The bottom buttons, the last ("Fechar") in the bottom-right corner.
    dlg->NovoGrupo();
    std::vector<std::pair<std::string, Acao>> botoes;
    if (nTipo != 3) {
        // "Intro. Geral" opens form 2540 when released, else 2560; with neither released there is
        // no such button.
        if (LFORMLIBERADO(2540))
            botoes.emplace_back("Intro. Geral", [] { INTROGER(2540); });
        else if (LFORMLIBERADO(2560))
            botoes.emplace_back("Intro. Geral", [] { INTROGER(2560); });
        botoes.emplace_back("Form. 1B", [this] { GeraForm(1); });
        if (nTipo == 2) botoes.emplace_back("Form. 3R", [this] { GeraForm(2); });
    } else {
        botoes.emplace_back("Copiar ESTE", [this] { CopiaParaRA(false); });
        botoes.emplace_back("Copiar TODOS", [this] { CopiaParaRA(true); });
    }
    BOTAO* fechar = SWBOTSAI(dlg);
    // Made right to left, from "Fechar".
    std::vector<BOTAO*> criados(botoes.size());
    // Counting down with i-- > 0 visits 2, 1, 0 for three buttons and none for zero, never
    // wrapping the unsigned index.
    for (std::size_t i = botoes.size(); i-- > 0;)
        criados[i] = SWBOTAO(botoes[i].first, botoes[i].second, -6, dlg);
    alinhaBotoesBase(criados, fechar);
    aoBotPadrao = criados;
    aoBotPadrao.push_back(fechar);
    // In the copy window botoes[0] is "Copiar ESTE", so the front of aoBotPadrao is the button
    // AtualizaBotoes enables per row.
    if (nTipo == 3) oBotCopiaUm = aoBotPadrao.front();

    dlg->Abre(false, state);
    CarregaRegistros();
    AtualizaBotoes(true, true);
    return this;
}

// The first exact caption match; null when none, as for "Form. 3R" outside the view window.
BOTAO* JANELAEDICAOCOMDEP::oBotPadrao(const std::string& caption) const {
    for (BOTAO* b : aoBotPadrao)
        if (b && b->cTexto() == caption) return b;
    return nullptr;
}

BOTAOBITMAP* JANELAEDICAOCOMDEP::oBotSitDep(int situation, CONTROLE* before, int gap) {
    const std::string texto = "\"" + CDEPPARAC(situation) + "\"";
    return botao(
        21 + situation, [this, situation] { AtribuiSitDep(situation); }, before, gap,
        "Clique para sinalizar o comentário selecionado como "_w + texto,
        "Sinalizar comentário como "_w + texto);
}

// A given value sets the filter and an empty one flips it. A refused validation leaves the filter
// and the rows as they were. Otherwise the rows reload, since lMostraRegistro reads the filter.
void JANELAEDICAOCOMDEP::AlternaExibTodos(std::optional<bool> all) {
    if (!oTabForm->lValida()) return;
    lExibeTodos = all.value_or(!lExibeTodos);
    CarregaRegistros();
    AtualizaBotoes(false, true);
}

TABFORMREGCOMDEP* JANELAEDICAOCOMDEP::AdicionaRegComDep(long record) {
    COMDEPDBF* t = dep();
    auto* r = (new TABFORMREGCOMDEP)
                  ->Cria(
                      oTabForm, t, nAreaCom, record, oBmpSitDep,
                      [this](TABFORMREGCOMDEP*) { AtualizaBotoes(); }, nTipo != 2,
                      nTipo == 3 && t ? t->nComRaRel : 0);
    // The examiner's colour for the row's nEx when the examiner table exists, else light grey.
    long cor = kCinzaClaro;
    if (OBASESIS && OBASESIS->oExam) cor = OBASESIS->oExam->nCorEx(r->nEx);
    adicionaLinha(r, cor);
    return r;
}

// The flags choose whether the topics icon and the "all" icon are redone; both are redone only at
// creation and on the toggle.
void JANELAEDICAOCOMDEP::AtualizaBotoes(bool topicsIcon, bool situationsIcon) {
    if (topicsIcon) atzBotaoCrits();
    if (situationsIcon && oBotTodos) {
        // While all rows show, picture 15 and its texts offer going back to the favourable rows
        // only.
        if (lExibeTodos) {
            oBotTodos->TrocaImagem(15);
            oBotTodos->cMensagem("Clique para exibir somente comentários com situação de "_w
                                 "depuração favorável"_w);
            oBotTodos->cToolTip("Exibir somente comentários com situação de depuração favorável"_w);
        } else {
            oBotTodos->TrocaImagem(16);
            oBotTodos->cMensagem(
                "Clique para exibir comentários com qualquer situação de depuração"_w);
            oBotTodos->cToolTip("Exibir comentários com qualquer situação de depuração"_w);
        }
    }
    atzBotaoExplic();
    const bool comentario =
        dynamic_cast<TABFORMREGCOMDEP*>(oTabForm ? oTabForm->oRegFoco : nullptr) != nullptr;
    if (oBotSalvar) oBotSalvar->Habilita(comentario);
    for (BOTAOBITMAP* b : aoBotDep)
        b->Habilita(comentario);
    if (oBotCopiaUm) oBotCopiaUm->Habilita(comentario);
}

void JANELAEDICAOCOMDEP::AtribuiSitDep(int situation) {
    auto* r = dynamic_cast<TABFORMREGCOMDEP*>(oTabForm->oRegFoco);
    // Only a focused comment row takes a situation; the form is validated right after, without the
    // true the save button passes.
    if (!r) return;
    r->AtribuiSitDep(situation);
    oTabForm->lValida();
}

void JANELAEDICAOCOMDEP::GeraForm(int which) {
    if (!oTabForm->lValida()) return;
    // 1 makes FORM1B and any other value FORM3R, both for the window's current item.
    if (which == 1)
        ACIONAFORM("FORM1B", cItem, std::nullopt);
    else
        ACIONAFORM("FORM3R", cItem, std::nullopt);
}

void JANELAEDICAOCOMDEP::CopiaParaRA(bool all) {
    if (!oTabForm->lValida()) return;
    if (all) {
        if (!LCOMDEPCOPIA(std::nullopt)) return;
        // The page may have gone while the copy's messages were up.
        if (fechado_ || !oTabForm) return;
        // Copying all can change any row's team-report state, so every comment row refreshes it,
        // not just the focused one.
        for (TABFORMREGISTRO* reg : oTabForm->aoReg)
            if (auto* r = dynamic_cast<TABFORMREGCOMDEP*>(reg)) r->AtzSitRA();
        oTabForm->Refresca();
        return;
    }
    auto* r = dynamic_cast<TABFORMREGCOMDEP*>(oTabForm->oRegFoco);
    if (!r) return;
    // The focused row's record alone is copied; fechado_ is checked because the window may have
    // closed during the copy.
    if (LCOMDEPCOPIA(r->nReg) && !fechado_) {
        r->AtzSitRA();
        oTabForm->Refresca();
    }
}

bool JANELAEDICAOCOMDEP::lPodeFechar() {
    // A second call after closing returns true at once.
    if (fechado_) return true;
    // A copy under way walks this window's comments.
    if (lCopiaComDepEmCurso()) return false;
    // The form must empty first; only then are the area closed, the team report unbound (copy
    // window) and the window's own use of the sheet given back.
    if (!oTabForm->lEsvazia()) return false;
    COMDEPDBF* t = dep();
    fechaArea(t);
    if (t && nTipo == 3) t->DesvinculaComRa();
    if (oBmpSitDep) oBmpSitDep->FimUso();
    oBmpSitDep.reset();
    return lFechou();
}

} // namespace vorlap
