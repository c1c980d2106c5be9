/*
 * Runs the examiner's comment editor on the shared JANELACOMENTARIOS base and rates how well an
 * examiner's comments on an item cover its topics. Cria opens the comment table's own area, builds
 * the dialog, toolbar, status image and bottom buttons, then loads the rows. Edits, deletions, row
 * changes and item changes all call AtzSitComRexItem, which recounts the comments through
 * nSitComRexItem and swaps the status image's cell and tip. In types 1 and 2, the score button's
 * caption follows the score table through a notification that lPodeFechar removes when the window
 * closes.
 */
#include "editors/janelaedicaocomrex.h"

#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/janelas.h"
#include "editors/regcomrex.h"
#include "editors/regcrit.h"
#include "editors/sitcomrex.h"
#include "platform/table/workarea.h"
#include "scoring/entradasform.h"
#include "scoring/qdpont.h"
#include "support/archive/recursos.h"
#include "support/gdi.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/metrics.h"
#include "toolkit/radio.h"
#include "toolkit/recursos.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformmemo.h"

#include <algorithm>

namespace vorlap {

namespace {

constexpr long kCinzaClaro = 15790320; // red, green and blue 240
constexpr long kMagentaFolha = 0xFF00FF;
constexpr const char* kChaveTemp = "CODCRIT + cNtxPFOM(PFOM) + str(NUMEX, 5)";

bool comecaCom(std::string_view text, std::string_view prefix) {
    // substr from 0 never throws; a prefix longer than the text gives back the whole text, which
    // then fails the comparison.
    return text.substr(0, prefix.size()) == prefix;
}

// The required topics of the item as comment codes, the wildcard's code apart.
struct TopicosItem {
    std::vector<std::string> codigos;
    std::string coringa;
};

TopicosItem topicosItem(const std::string& item) {
    TopicosItem t;
    CRITDBF* c = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!c) return t;
    std::vector<std::string> subs = c->acSubCodCrit(item, 1, -3);
    std::string coringa;
    // The wildcard topic is set apart only when the parameter allows it and the last sub-code ends
    // in '*'.
    if (OPARMSIS && OPARMSIS->lTopCoringa && !subs.empty() && !subs.back().empty() &&
        subs.back().back() == '*') {
        coringa = subs.back();
        subs.pop_back();
    }
    // Codes of an uneven shape put a middle part between the item and the sub-code.
    std::string meio;
    if (!subs.empty()) {
        // For example, item "A1", first sub-code "01" and first code "A1X01" give base 4 and a
        // middle part "X", so the codes become "A1X01" and so on.
        const std::string primeiro = c->cCodCritAnt(-3, "");
        const std::size_t base = item.size() + subs.front().size();
        if (primeiro.size() > base) meio = primeiro.substr(item.size(), primeiro.size() - base);
    }
    for (const auto& s : subs)
        t.codigos.push_back(item + meio + s);
    if (!coringa.empty()) t.coringa = item + meio + coringa;
    return t;
}

// The trimmed codes of the examiner's comments on the item, in index order 2.
std::vector<std::string> codigosComentarios(const std::string& item, int examiner) {
    std::vector<std::string> out;
    if (!OBASESIS || !OBASESIS->oComRex) return out;
    // A private area in index order 2, so the shared table's position is left alone; no area means
    // no codes.
    dados::AreaPropria a(*OBASESIS->oComRex, 2);
    if (!a.ok()) return out;
    // The key is the examiner as a five-wide number followed by the item. The loop stops at the
    // first record of another examiner or of a code outside the item.
    const std::string chave = dados::cStrN(examiner, 5) + item;
    dados::lBusca(*a, chave, true);
    for (; !a->eof(); a->skip()) {
        if (static_cast<int>(dados::nCampo(*a, "NUMEX")) != examiner) break;
        const std::string code = dados::semBrancos(dados::cCampo(*a, "CODCRIT"));
        if (!comecaCom(code, item)) break;
        out.push_back(code);
    }
    return out;
}

} // namespace

int nSitComRexItem(const std::string& item, int examiner, std::string& tip) {
    const TopicosItem t = topicosItem(item);
    // The situation's cell picks the status image, and its tip is written back through `tip` for
    // the caller.
    const SitComRex s = AvaliaSitComRex(t.codigos, t.coringa, codigosComentarios(item, examiner));
    tip = cDicaSitComRex(s, item, CTRADUZTOKEN("todos os topicos"), CTRADUZTOKEN("do item"),
                         CTRADUZTOKEN("o item"));
    return s.nCelula();
}

void CHECAQTDCOMREXITEM(const std::string& item) {
    const int ex = nExLogadoComentarios();
    const std::vector<std::string> comentarios = codigosComentarios(item, ex);
    // With no comments at all there is nothing to warn about.
    if (comentarios.empty()) return;
    const TopicosItem t = topicosItem(item);
    // A comment covers a topic when its code starts with the topic's code, so comments on
    // sub-topics count too.
    auto cobre = [&](const std::string& code) {
        return std::any_of(comentarios.begin(), comentarios.end(),
                           [&](const std::string& c) { return comecaCom(c, code); });
    };
    bool falta = false;
    // A comment under the wildcard topic covers the whole item, so the per-topic check runs only
    // without it.
    if (t.coringa.empty() || !cobre(t.coringa)) {
        for (const auto& code : t.codigos)
            if (!cobre(code)) {
                falta = true;
                break;
            }
    }
    SitComRex s;
    s.lFaltaTopico = falta;
    s.nComentarios = static_cast<int>(comentarios.size());
    // An excess needs both limits. With 3 topics, 7 comments is one (7 > 6 and 7 > 5); with 2
    // topics, 5 comments is not (5 is not above 5).
    s.lExcesso = comentarios.size() > 2 * t.codigos.size() && comentarios.size() > 5;
    // Cell 1, a good count, returns without a message.
    if (s.nCelula() == 1) return;
    INFORMACAO(cDicaSitComRex(s, item, CTRADUZTOKEN("todos os topicos"), CTRADUZTOKEN("do item"),
                              CTRADUZTOKEN("o item")));
}

JANELAEDICAOCOMREX* janelaEdicaoComRex() {
    return AberturaEditor<JANELAEDICAOCOMREX>::unica().janela();
}

void EDICAOCOMREX(int activity) {
    // This editor also brings forward a window that is closing.
    AberturaEditor<JANELAEDICAOCOMREX>::unica().Abre(
        activity, {{1900, 1910, 1920}, "EdicaoComRex", OJANCOMIND, true});
}

COMREXDBF* JANELAEDICAOCOMREX::rex() const {
    return OBASESIS ? OBASESIS->oComRex.get() : nullptr;
}

long JANELAEDICAOCOMREX::corLinha(int examiner) const {
    // Type 1 paints every row grey. Type 2 gives only the owner's rows the examiner's colour. Type
    // 3 colours each examiner's rows, with grey when there is no examiner table.
    if (nTipo == 1) return kCinzaClaro;
    if (nTipo == 2 && examiner != nExDono) return kCinzaClaro;
    if (OBASESIS && OBASESIS->oExam) return OBASESIS->oExam->nCorEx(examiner);
    return kCinzaClaro;
}

bool JANELAEDICAOCOMREX::lMostra(int examiner) const {
    // Type 1 shows only the owner's records; the other types show every examiner's.
    return nTipo != 1 || examiner == nExDono;
}

bool JANELAEDICAOCOMREX::lMostraRegistro(const table::WorkArea& a) const {
    return lMostra(static_cast<int>(dados::nCampo(a, "NUMEX")));
}

void JANELAEDICAOCOMREX::aposMudanca() {
    AtualizaBotPerc();
    AtzSitComRexItem(cItem);
}

JANELAEDICAOCOMREX* JANELAEDICAOCOMREX::Cria(int type, JANELA* owner, Acao afterClosing) {
    COMREXDBF* t = rex();
    // The table pointer stands for `hasTable`, so a missing comment table ends the build here.
    if (!lIniciaCria(type, std::move(afterClosing), t)) return nullptr;
    const std::string nomeEx = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    const std::string id = cPorTipo("EdicaoComIndiv", "EdicaoComRevis", "EdicaoComAgreg");
    const std::string title =
        cPorTipo("Comentários do "_w + nomeEx, "Ajuste de comentários do "_w + nomeEx,
                 "Comentários agregados dos "_w + CTRADUZTOKEN("Examinadores"));
    const std::string capPont = cPorTipo("Pont. Indiv.", "Pont. Ajust.", "Pont. Agreg.");
    const std::string capForm = cPorTipo("Form. 1", "Form. 1A", "Form. 1B");
    // nExDono is read only once the area is open, and the build returns null when it cannot open.
    if (!lAbreArea(*t, kChaveTemp)) return nullptr;
    nExDono = nExLogadoComentarios();

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = criaDialogo(id, title, owner, state);
    // Moving to another row refreshes the enabled buttons and the status image.
    oTabForm->AcaoMudaReg([this](TABFORMREGISTRO*) {
        AtualizaBotoes();
        AtzSitComRexItem(cItem);
    });
    oTabForm->AcaoDCliqEsq([this] { DCliqEsq(); });

    // The toolbar.
    CONTROLE* last = criaBotoesTopicos();
    last = criaBotoesItem(last, 0, 4, 4, "Escolher " + CTRADUZTOKEN("Item"));
    oBotNovo = botaoNovo([this] { NovoComentario(); }, last, 8);
    oBotSalvar = botaoSalvar(
        [this] {
            // "Salvar" forces validation of the current row and then recounts, so the status image
            // reflects the saved text.
            oTabForm->lValida(true);
            AtzSitComRexItem(cItem);
        },
        oBotNovo, 0);
    oBotExcluir = botaoExcluir([this] { ExcluiComentario(); }, oBotSalvar, 0);

    // The status image: cell 1 a good count, cell 2 a warning.
    oBmpSitComs = BITMAP::Cria(CRECURSO("SitComRexItem.bmp"), false);
    if (oBmpSitComs) {
        oBmpSitComs->Mapeia(30, 30);
        oBmpSitComs->SubstCor(kMagentaFolha, W32_GETSYSCOLOR(15));
    }
    oExbSitComs = (new EXIBEBITMAP)->Cria(oBmpSitComs, 1, {}, TAM_AUTO, TAM_AUTO, dlg);
    oExbSitComs->InfoPos(POS_DEPOIS, oGrp, 8, POS_CENTRO, oGrp, 0);

    // The bottom buttons.
    dlg->NovoGrupo();
    oBotFechar = SWBOTSAI(dlg);
    oBotForm = SWBOTAO(
        capForm, [this] { GeraForm(); }, -6, dlg);
    oBotForm->InfoPos(POS_ANTES, oBotFechar, 4, POS_BASE, dlg, 0);
    oBotPont = SWBOTAO(
        capPont, [this] { AbreQuadroPont(); }, -6, dlg);
    oBotPont->InfoPos(POS_ANTES, oBotForm, 4, POS_BASE, dlg, 0);
    // Type 3 has no per-examiner score, so its button and the score notification are left out.
    if (nTipo != 3) {
        oBotPerc = SWBOTAO(
            "?", [this] { AbreJanelaPerc(); }, -6, dlg,
            "Clique para abrir a janela de pontuação "_w + CTRADUZTOKEN("do item") + " atual",
            "Pontuação para "_w + CTRADUZTOKEN("o item") + " atual");
        oBotPerc->InfoPos(POS_ANTES, oBotPont, 4, POS_BASE, dlg, 0);
        if (OBASESIS->oPonEx)
            nAcaoPonEx =
                OBASESIS->oPonEx->nAcaoNotificacao([this](int, long, int) { AtualizaBotPerc(); });
    }

    // The dialog opens before the rows load, and the buttons, status and score caption are set
    // from the loaded page.
    dlg->Abre(false, state);
    CarregaRegistros();
    AtualizaBotoes(true);
    AtzSitComRexItem(cItem);
    AtualizaBotPerc();
    return this;
}

bool JANELAEDICAOCOMREX::validaEAtualiza() {
    if (!oTabForm->lValida()) return false;
    AtzSitComRexItem(cItem);
    return true;
}

TABFORMREGCOMREX* JANELAEDICAOCOMREX::linha(long record, const std::string& start) {
    // Each row is built for the owner examiner on the window's own area, and every change to it
    // refreshes buttons and status.
    return (new TABFORMREGCOMREX)
        ->Cria(
            oTabForm, rex(), nAreaCom, record, start,
            [this](TABFORMREGCOMREX*) {
                AtualizaBotoes();
                AtzSitComRexItem(cItem);
            },
            nExDono);
}

TABFORMREGCOMREX* JANELAEDICAOCOMREX::AdicionaRegComRex(long record) {
    TABFORMREGCOMREX* r = linha(record, {});
    adicionaLinha(r, corLinha(r->nEx));
    return r;
}

void JANELAEDICAOCOMREX::AtualizaBotoes(bool topicsIcon) {
    if (topicsIcon) atzBotaoCrits();
    atzBotaoExplic();
    TABFORMREGISTRO* cur = oTabForm ? oTabForm->oRegFoco : nullptr;
    if (oBotNovo) oBotNovo->Habilita(nTipo != 3);
    auto* row = dynamic_cast<TABFORMREGCOMREX*>(cur);
    // Saving and deleting need a row that can be modified and that is either new (record 0) or the
    // owner's own.
    const bool meu = row && (row->nReg == 0 || row->nEx == nExDono) && row->lPodeModif;
    if (oBotSalvar) oBotSalvar->Habilita(meu);
    if (oBotExcluir) oBotExcluir->Habilita(meu);
}

void JANELAEDICAOCOMREX::AtzSitComRexItem(const std::string& item) {
    // The count is always for the logged-in examiner, whatever examiner owns the window.
    nCelSit_ = nSitComRexItem(item, nExLogadoComentarios(), cDicaSit_);
    if (oExbSitComs) {
        oExbSitComs->TrocaImagem(nCelSit_);
        oExbSitComs->cToolTip(cDicaSit_);
    }
}

void JANELAEDICAOCOMREX::AtualizaBotPerc() {
    if (!oBotPerc || nTipo == 3) return;
    std::string perc;
    if (OBASESIS && OBASESIS->oPonEx)
        perc = OBASESIS->oPonEx->cTextoPerc(0, nTipo == 2, true, nExDono, cItem);
    // An empty or "---" percentage shows as "%..." after the item code.
    if (perc.empty() || perc == "---") perc = "%...";
    oBotPerc->cTexto(cItem + " - " + perc);
}

void JANELAEDICAOCOMREX::NovoComentario() {
    if (nTipo == 3) return;
    // The current row must validate before a new one is inserted; a refusal adds nothing.
    if (!oTabForm->lValida()) return;
    AtzSitComRexItem(cItem);
    insereComentarioNovo([this](const std::string& start) { return linha(0, start); },
                         [this] { return nTipo == 1 ? kCinzaClaro : corLinha(nExDono); });
}

void JANELAEDICAOCOMREX::ExcluiComentario() {
    if (auto* r = dynamic_cast<TABFORMREGCOMREX*>(oTabForm->oRegFoco)) r->lExclui();
    // Focus returns to the page after the deletion, whether or not the focused row was a comment.
    oTabForm->RecebeFoco();
    AtualizaBotoes();
    AtzSitComRexItem(cItem);
}

void JANELAEDICAOCOMREX::DCliqEsq() {
    if (nTipo == 3) return;
    // Double-clicking a topic header row adds a comment under that topic.
    if (dynamic_cast<TABFORMREGCRIT*>(oTabForm->oRegFoco)) NovoComentario();
}

void JANELAEDICAOCOMREX::AbreJanelaPerc() {
    // Every button that leaves for another window saves the current row first and stops when it
    // does not validate.
    if (!validaEAtualiza()) return;
    LQDPONTATZPERC(nExDono, cItem, nTipo == 2, oDlg_.data());
}

void JANELAEDICAOCOMREX::AbreQuadroPont() {
    if (!validaEAtualiza()) return;
    // Each type opens its own scoring activity; type 3 is aggregated, so no examiner is passed.
    if (nTipo == 1)
        QDPONT(2200, cItem, NEXSIS);
    else if (nTipo == 2)
        QDPONT(2210, cItem, NEXSIS);
    else
        QDPONT(2220, cItem, std::nullopt);
}

void JANELAEDICAOCOMREX::GeraForm() {
    if (!validaEAtualiza()) return;
    if (nTipo == 1)
        ACIONAFORM("FORM1", cItem, NEXSIS);
    else if (nTipo == 2)
        ACIONAFORM("FORM1A", cItem, NEXSIS);
    else
        ACIONAFORM("FORM1B", cItem, std::nullopt);
}

bool JANELAEDICAOCOMREX::lPodeFechar() {
    if (fechado_) return true;
    // A page that will not empty, because a row refuses to save, keeps the window open with
    // nothing released.
    if (!oTabForm->lEsvazia()) return false;
    fechaArea(rex());
    // The score notification is removed so that it no longer calls into a closed window.
    if (nAcaoPonEx && OBASESIS && OBASESIS->oPonEx)
        OBASESIS->oPonEx->RemoveAcaoNotificacao(nAcaoPonEx);
    nAcaoPonEx = 0;
    return lFechou();
}

} // namespace vorlap
