/*
 * Builds and drives the team-report comment editor on the shared comments-window base. Cria sets
 * the kind's permissions, opens the report table's area under a temporary key, lays out the top
 * and bottom buttons by kind, opens the dialog and loads the rows. Each row is a TABFORMREGCOMRA
 * made by linha with the window's permissions, and each row change calls AtualizaBotoes, which
 * allows new, save and delete only in kind 1, the last two only with a comment row in focus.
 * Closing first empties the page, then frees the area.
 */
#include "editors/comra.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "editors/conclusoes.h"
#include "editors/janelas.h"
#include "editors/regcomra.h"
#include "editors/regcrit.h"
#include "platform/table/workarea.h"
#include "scoring/entradasform.h"
#include "scoring/qdpont.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformmemo.h"

namespace vorlap {

namespace {

// Temporary key for lAbreArea: CODCRIT, then the cNtxPFOM text of PFOM, then CODGRUPORA.
constexpr const char* kChaveTemp = "CODCRIT + cNtxPFOM(PFOM) + CODGRUPORA";
// Background of every comment row, loaded or new.
constexpr long kCinzaClaro = 15790320; // red, green and blue 240

} // namespace

JANELAEDICAOCOMRA* janelaEdicaoComRa() {
    return AberturaEditor<JANELAEDICAOCOMRA>::unica().janela();
}

void EDICAOCOMRA(int activity) {
    AberturaEditor<JANELAEDICAOCOMRA>::unica().Abre(
        activity, {{2100, 2120, 2110}, "EdicaoComRa", OJANCOMREL});
}

bool JANELAEDICAOCOMRA::lMostraRegistro(const table::WorkArea& a) const {
    // Only kind 3 hides records with IGNRA set; kinds 1 and 2 show every record.
    return nTipo != 3 || !a.fieldGet("IGNRA").logical();
}

JANELAEDICAOCOMRA* JANELAEDICAOCOMRA::Cria(int type, JANELA* owner, Acao afterClosing) {
    COMRADBF* t = ra();
    if (!lIniciaCria(type, std::move(afterClosing), t)) return nullptr;
    const std::string nomeRA = cIniRAComentarios();
    const std::string id = cPorTipo("ComRAedita", "ComRAvisualiza", "ComRAeditaPVs");
    const std::string title =
        cPorTipo("Comentários do "_w + nomeRA, "Visualização de Comentários do "_w + nomeRA,
                 "Comentários do "_w + nomeRA + " para Produção de Pontos de Verificação"_w);
    // Set before the area opens and the rows are built, since linha hands these flags to each row.
    lPodeModif = nTipo == 1;
    lPodeAnular = nTipo == 1;
    lBuscaPVs = nTipo == 3;
    if (!lAbreArea(*t, kChaveTemp)) return nullptr;

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = criaDialogo(id, title, owner, state);
    // Each row change refreshes the buttons; a double-click goes to DCliqEsq, which acts only in
    // kind 1.
    oTabForm->AcaoMudaReg([this](TABFORMREGISTRO*) { AtualizaBotoes(); });
    oTabForm->AcaoDCliqEsq([this] { DCliqEsq(); });

    CONTROLE* last = criaBotoesTopicos();
    last = criaBotoesItem(last, 0, 4, 4, "Escolher " + CTRADUZTOKEN("item"));
    oBotNovo = botaoNovo([this] { NovoComentario(); }, last, 8);
    oBotSalvar = botaoSalvar([this] { oTabForm->lValida(true); }, oBotNovo, 0);
    oBotExcluir = botaoExcluir([this] { ExcluiComentario(); }, oBotSalvar, 0);

    // The bottom buttons, left to right, "Fechar" in the bottom-right corner.
    dlg->NovoGrupo();
    std::vector<BOTAO*> ordem;
    // Fills the member slot and records the creation order that alinhaBotoesBase uses.
    auto novo = [&](BOTAO*& slot, const std::string& caption, Acao action) {
        slot = SWBOTAO(caption, std::move(action), -6, dlg);
        ordem.push_back(slot);
    };
    const bool conCrit = OPARMSIS && OPARMSIS->lConCrit;
    // The conclusions of the activities given and Form 6.
    auto conclusoes = [&](int criteria, int general) {
        // The criteria-conclusions button exists only when lConCrit is set; each conclusion button
        // is enabled only if its activity is released.
        if (conCrit) {
            novo(oBotConCrit, "Concl. Crit.", [criteria] { CONCRIT(criteria); });
            oBotConCrit->Habilita(LFORMLIBERADO(criteria));
        }
        novo(oBotConGer, "Concl. Geral", [general] { CONGER(general); });
        oBotConGer->Habilita(LFORMLIBERADO(general));
        novo(oBotFormA, "Form. 6", [this] { GeraForm(1); });
    };
    if (nTipo == 1) {
        // The score grid's activity follows the released activities at this moment.
        nAtvPont = LFORMLIBERADO(2250) ? 2250 : LFORMLIBERADO(2230) ? 2230 : 2220;
        const int atv = nAtvPont;
        novo(oBotPont, atv == 2220 ? "Pont. Agreg." : "Pont. Cons.", [this, atv] {
            // The grid opens only after the focused row validates.
            if (oTabForm->lValida()) QDPONT(atv, cItem, std::nullopt);
        });
        conclusoes(2500, 2520);
    } else if (nTipo == 2) {
        conclusoes(2510, 2530);
        novo(oBotFormB, "Form. 16", [this] { GeraForm(4); });
    } else {
        novo(oBotPVs, "PVs...", [this] { GeraPVs(); });
        novo(oBotFormA, "Form. 9", [this] { GeraForm(2); });
        novo(oBotFormB, "Form. 9R", [this] { GeraForm(3); });
    }
    oBotFechar = SWBOTSAI(dlg);
    alinhaBotoesBase(ordem, oBotFechar);

    dlg->Abre(false, state);
    // Rows load only after the dialog is open; AtualizaBotoes(true) also refreshes the topics
    // icon.
    CarregaRegistros();
    AtualizaBotoes(true);
    return this;
}

// Null slots are skipped: kind 2 without lConCrit gives Concl. Geral, Form. 6, Form. 16, Fechar.
std::vector<BOTAO*> JANELAEDICAOCOMRA::aoBotPadrao() const {
    std::vector<BOTAO*> out;
    for (BOTAO* b : {oBotPont, oBotConCrit, oBotConGer, oBotPVs, oBotFormA, oBotFormB, oBotFechar})
        if (b) out.push_back(b);
    return out;
}

COMRADBF* JANELAEDICAOCOMRA::ra() const {
    return OBASESIS ? OBASESIS->oComRa.get() : nullptr;
}

// Each row gets the window's permission flags and refreshes the buttons through its callback.
TABFORMREGCOMRA* JANELAEDICAOCOMRA::linha(long record, const std::string& start) {
    return (new TABFORMREGCOMRA)
        ->Cria(
            oTabForm, ra(), nAreaCom, record, start, [this](TABFORMREGCOMRA*) { AtualizaBotoes(); },
            lPodeModif, lPodeAnular, lBuscaPVs);
}

TABFORMREGCOMRA* JANELAEDICAOCOMRA::AdicionaRegComRa(long record) {
    TABFORMREGCOMRA* r = linha(record, {});
    adicionaLinha(r, kCinzaClaro);
    return r;
}

void JANELAEDICAOCOMRA::AtualizaBotoes(bool topicsIcon) {
    if (topicsIcon) atzBotaoCrits();
    atzBotaoExplic();
    const bool comentario =
        dynamic_cast<TABFORMREGCOMRA*>(oTabForm ? oTabForm->oRegFoco : nullptr) != nullptr;
    if (oBotNovo) oBotNovo->Habilita(nTipo == 1);
    if (oBotSalvar) oBotSalvar->Habilita(nTipo == 1 && comentario);
    if (oBotExcluir) oBotExcluir->Habilita(nTipo == 1 && comentario);
    // The PVs button exists only in kind 3.
    if (oBotPVs) oBotPVs->Habilita(comentario);
}

void JANELAEDICAOCOMRA::NovoComentario() {
    if (nTipo != 1) return;
    if (!oTabForm->lValida()) return;
    // A new row is inserted only in kind 1 and only after the focused row validates.
    insereComentarioNovo([this](const std::string& start) { return linha(0, start); },
                         [] { return kCinzaClaro; });
}

void JANELAEDICAOCOMRA::ExcluiComentario() {
    if (auto* r = dynamic_cast<TABFORMREGCOMRA*>(oTabForm->oRegFoco)) r->lExclui();
    oTabForm->RecebeFoco();
    AtualizaBotoes();
}

void JANELAEDICAOCOMRA::DCliqEsq() {
    if (nTipo != 1) return;
    // In kind 1, double-clicking a criterion row starts a new comment.
    if (dynamic_cast<TABFORMREGCRIT*>(oTabForm->oRegFoco)) NovoComentario();
}

void JANELAEDICAOCOMRA::GeraPVs() {
    if (!oTabForm->lValida()) return;
    auto* r = dynamic_cast<TABFORMREGCOMRA*>(oTabForm->oRegFoco);
    if (!r) return;
    // The callback may run after the dialog is gone; the QPointer lets it tell.
    QPointer<CAIXADIALOGOVORLANE> dlg = oDlg_.data();
    REGPVSOVS(
        2400, dados::cStrN(r->nEx, 5) + r->cCodRa,
        [this, dlg, r] {
            // The row is still on the page unless the page was emptied meanwhile.
            if (!dlg || fechado_) return;
            // The row pointer is used only once it is found among the page's current rows.
            for (TABFORMREGISTRO* reg : oTabForm->aoReg)
                if (reg == r) r->AtzTitulo();
        },
        dlg.data());
}

void JANELAEDICAOCOMRA::GeraForm(int which) {
    if (!oTabForm->lValida()) return;
    auto* r = dynamic_cast<TABFORMREGCOMRA*>(oTabForm->oRegFoco);
    // A row with examiner 0 counts as no row, so the forms go by item.
    if (r && r->nEx == 0) r = nullptr;
    switch (which) {
    case 1:
        ACIONAFORM("FORM6", cItem, std::nullopt);
        break;
    case 2:
    case 3: {
        const std::string form = which == 3 ? "FORM9R" : "FORM9";
        // With a row: the PVs of that comment (its code, with its examiner: "FORM9COM"); without
        // an examiner the form goes by items.
        if (r)
            ACIONAFORM(form + "COM", r->cCodRa, r->nEx);
        else
            ACIONAFORM(form, cItem, std::nullopt);
        break;
    }
    default:
        // Form 16 gets the focused row's examiner when there is one.
        ACIONAFORM("FORM16", cItem, r ? std::optional<int>(r->nEx) : std::nullopt);
        break;
    }
}

bool JANELAEDICAOCOMRA::lPodeFechar() {
    if (fechado_) return true;
    // If the page does not empty, the window stays open and the area stays open.
    if (!oTabForm->lEsvazia()) return false;
    fechaArea(ra());
    return lFechou();
}

} // namespace vorlap
