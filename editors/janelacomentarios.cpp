/*
 * Provides the shared machinery of comment windows. JANELACOMENTARIOS builds a dialog holding a
 * TABFORM of rows and a button frame, and keeps a current item. For that item it loads either each
 * topic's header row followed by its comments, or every comment whose code starts with the item.
 * Setup runs through lIniciaCria, lAbreArea and criaDialogo; teardown runs through fechaArea and
 * lFechou. AberturaComentarios keeps one window per editor kind, maps an activity to a type, and
 * uses a list instead when configuration turns the form off.
 */
#include "editors/janelacomentarios.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/regcomentario.h"
#include "editors/regcrit.h"
#include "editors/regrascom.h"
#include "platform/table/workarea.h"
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

constexpr long kAzulClaro = 16769216; // red 192, green 224, blue 255

bool comecaCom(std::string_view text, std::string_view prefix) {
    // substr clamps, so a text shorter than the prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

CRITDBF* JANELACOMENTARIOS::crit() const {
    return OBASESIS ? OBASESIS->oCrit.get() : nullptr;
}

bool JANELACOMENTARIOS::lIniciaCria(int type, Acao afterClosing, bool hasTable) {
    // Records the type and the after-close action; the result is true only when the criteria
    // object exists and the caller has its table.
    nTipo = type;
    bAvisaFim = std::move(afterClosing);
    return crit() && hasTable;
}

bool JANELACOMENTARIOS::lColetaItens() {
    CRITDBF* c = crit();
    if (!c) return false;
    acItens_ = c->acCodCrit(0, -1);
    nomesItens_.clear();
    for (const auto& i : acItens_)
        nomesItens_.push_back(i + " - " + c->cNomeCrit(i));
    lExibeCrits = true;
    // The first item becomes the current one; with no items it stays empty.
    cItem = acItens_.empty() ? std::string() : acItens_.front();
    return true;
}

bool JANELACOMENTARIOS::lAbreArea(SHAREDDBF& t, const char* key, const Acao& onFailure) {
    if (!lColetaItens()) return false;
    nAreaCom = t.nAbre();
    if (nAreaCom == 0) {
        // The caller's onFailure runs before the error message.
        if (onFailure) onFailure();
        ERRO("Não foi possível abrir a tabela de comentários."_w);
        return false;
    }
    // A temporary index on key, which fechaArea drops before closing the area.
    t.NtxTemp(nAreaCom, key);
    oTabCom_ = &t;
    return true;
}

CAIXADIALOGOVORLANE* JANELACOMENTARIOS::criaDialogo(const std::string& id, const std::string& title,
                                                    JANELA* owner, int& state) {
    // Nothing stored leaves the position as it was given: centred, as a new dialog's.
    int x = POS_CENTRO, y = POS_CENTRO;
    LEINFOJANSW(id, x, y, nullptr, nullptr, nullptr);
    // A centre kept in both coordinates means nothing was stored. The dialog then takes the screen
    // less a 64-unit margin, at least 200 each way: 1920x1080 gives 1792x952 at 64,64.
    const bool semGeometria = x == POS_CENTRO && y == POS_CENTRO;
    state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        id, title, false, true, owner, [this] { return lPodeFechar(); }, state);
    oDlg_ = dlg;
    cTitulo_ = title;
    dlg->bSalvaSemUsuario = [this] { SalvaSemUsuario(); };
    if (semGeometria) {
        ScreenMetrics& m = screenMetrics();
        dlg->PosTam(64, 64, std::max(200, m.screenWidth() - 128),
                    std::max(200, m.screenHeight() - 128));
    }
    oTabForm = (new TABFORM)->Cria(100, 200, dlg);
    oTabForm->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    oTabForm->InfoTam(TAM_ATEBORDA, 0, 1, 1);
    // The button frame sits 4 units below the form.
    oGrp = SWMOLDURA(4, false, dlg);
    oGrp->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, oTabForm, 4);
    return dlg;
}

void JANELACOMENTARIOS::SalvaSemUsuario() {
    if (fechado_ || !oTabForm) return;
    auto* row = dynamic_cast<TABFORMREGCOMENTARIO*>(oTabForm->oRegFoco);
    // When lValida succeeds nothing more is done here; only a focused comment row that fails it
    // has its values kept by lGuardaComentario.
    if (!row || oTabForm->lValida()) return;
    regrascom::lGuardaComentario(cTitulo_, row->oValores());
}

void JANELACOMENTARIOS::posicaoNovoComentario(std::string& start, int& position) const {
    CRITDBF* c = crit();
    start = cItem;
    // Without a focused row, the new comment goes after the last row and starts at the current
    // item.
    position = static_cast<int>(oTabForm->aoReg.size()) + 1;
    TABFORMREGISTRO* cur = oTabForm->oRegFoco;
    if (!cur) return;
    // With a focused row, the new comment goes right after it.
    position = oTabForm->nIndRegistro(cur) + 1;
    std::string code;
    if (auto* h = dynamic_cast<TABFORMREGCRIT*>(cur))
        code = h->cCodCrit();
    else if (auto* r = dynamic_cast<TABFORMREGCOMENTARIO*>(cur))
        code = r->cCodCrit();
    if (code.empty() || !c) return;
    const std::string item = c->cSuperCodCrit(code);
    // Starts at the focused code when it is valid at level nNivel(-3), else at its parent when
    // that is valid at nNivel(-1), else at the current item.
    if (!c->lCodCritValido(item, 0, c->nNivel(-1)))
        start = cItem;
    else if (!c->lCodCritValido(code, 0, c->nNivel(-3)))
        start = item;
    else
        start = code;
}

BOTAOBITMAP* JANELACOMENTARIOS::botao(int cell, Acao action, CONTROLE* before, int gap,
                                      const std::string& status, const std::string& tip) {
    // cell picks the image from the command-button sheet.
    auto* b = (new BOTAOBITMAP)
                  ->Cria(folhaBotoesComando(), cell, {}, std::move(action), TAM_AUTO, TAM_AUTO,
                         oGrp, false, false, status, tip);
    // The first button sits at the frame's left; the others follow before at the given gap, all
    // centred vertically in the frame.
    if (before)
        b->InfoPos(POS_DEPOIS, before, gap, POS_CENTRO, oGrp, 0);
    else
        b->InfoPos(POS_ESQUERDA, oGrp, 0, POS_CENTRO, oGrp, 0);
    return b;
}

BOTAOBITMAP* JANELACOMENTARIOS::botaoNovo(Acao action, CONTROLE* before, int gap) {
    return botao(1, std::move(action), before, gap,
                 "Clique para iniciar um novo comentário em branco"_w, "Novo comentário"_w);
}

BOTAOBITMAP* JANELACOMENTARIOS::botaoSalvar(Acao action, CONTROLE* before, int gap) {
    return botao(3, std::move(action), before, gap, "Clique para salvar o comentário em edição"_w,
                 "Salvar comentário"_w);
}

BOTAOBITMAP* JANELACOMENTARIOS::botaoExcluir(Acao action, CONTROLE* before, int gap) {
    return botao(4, std::move(action), before, gap, "Clique para excluir o comentário em edição"_w,
                 "Excluir comentário"_w);
}

void JANELACOMENTARIOS::alinhaBotoesBase(const std::vector<BOTAO*>& buttons, BOTAO* last) {
    BOTAO* next = last;
    // Walks backwards from last, placing each button 4 units before the next, all on the dialog's
    // bottom edge, so the list ends up left of last in the given order.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        (*it)->InfoPos(POS_ANTES, next, 4, POS_BASE, oDlg_.data(), 0);
        next = *it;
    }
}

void JANELACOMENTARIOS::adicionaLinha(TABFORMREGCOMENTARIO* r, long colour) {
    r->nCorFundo(colour);
    oTabForm->AdicionaRegistro(r, false);
}

void JANELACOMENTARIOS::insereLinhaNova(TABFORMREGCOMENTARIO* r, long colour, int position) {
    r->nCorFundo(colour);
    oTabForm->InsereRegistro(r, position, true);
    // The new row is scrolled into view and its text gets focus before the buttons are refreshed.
    oTabForm->GaranteRegVisivel(0, r);
    oTabForm->lPassaFocoCampo(r->oGetTexto);
    AtualizaBotoes();
}

void JANELACOMENTARIOS::insereComentarioNovo(
    const std::function<TABFORMREGCOMENTARIO*(const std::string&)>& make,
    const std::function<long()>& colour) {
    std::string start;
    int position = 0;
    posicaoNovoComentario(start, position);
    TABFORMREGCOMENTARIO* r = make(start);
    insereLinhaNova(r, colour(), position);
}

void JANELACOMENTARIOS::fechaArea(SHAREDDBF* t) {
    // With area 0 nothing is closed; both handles are still cleared.
    if (t && nAreaCom) {
        t->FimNtxTemp(nAreaCom);
        t->lFecha(nAreaCom);
    }
    nAreaCom = 0;
    oTabCom_ = nullptr;
}

bool JANELACOMENTARIOS::lFechou() {
    // From here lFechado reports true, so AberturaComentarios::janela stops returning this window.
    fechado_ = true;
    if (bAvisaFim) bAvisaFim();
    return true;
}

CONTROLE* JANELACOMENTARIOS::criaBotoesTopicos() {
    const std::string topicos = CTRADUZTOKEN("topicos");
    // Starts with the hide image (18), since lColetaItens leaves topics shown; atzBotaoCrits swaps
    // it with 17.
    oBotCrits = botao(
        18, [this] { AlternaExibCrits(); }, nullptr, 0,
        "Clique para ocultar "_w + topicos + " de avaliação"_w,
        "Ocultar "_w + topicos + " de avaliação"_w);
    CONTROLE* last = oBotCrits;
    // The explanation button exists only when the criteria use explanations.
    if (crit()->lUsaExplic) {
        oBotExplic = botao(
            19, [this] { ExibeExplicacao(); }, last, 0,
            "Clique para exibir explicação sobre "_w + CTRADUZTOKEN("o topico") + " em evidência"_w,
            "Exibir explicação sobre "_w + CTRADUZTOKEN("o topico"));
        last = oBotExplic;
    }
    return last;
}

CONTROLE* JANELACOMENTARIOS::criaBotoesItem(CONTROLE* last, int gapPrevious, int gapChooser,
                                            int gapNext, const std::string& chooserTip) {
    oBotAnt = botao(
        13, [this] { MudaItem(crit()->cCodCritAnt(-1, cItem)); }, last, gapPrevious,
        "Clique para exibir comentários "_w + CTRADUZTOKEN("do item") + " de avaliação anterior"_w,
        CTRADUZTOKEN("Item") + " anterior");
    Array valores;
    for (const auto& i : acItens_)
        valores.push_back(Value(i));
    // A shared Value bound to the chooser, starting at the current item.
    auto escolha = std::make_shared<Value>(Value(cItem));
    oBotItem = SWCOMBOBOX(
        // Item names can be long: the chooser keeps a fixed width and drops them in full.
        nomesItens_, valores, dados::vinculoDe(escolha), -25,
        [this](const Array&) {
            const Value v = oBotItem->uValor();
            // Non-text selections are ignored.
            if (v.isText()) MudaItem(v.text());
            return Value();
        },
        oGrp, "Clique para selecionar "_w + CTRADUZTOKEN("item") + " de avaliação"_w, chooserTip);
    oBotItem->InfoPos(POS_DEPOIS, oBotAnt, gapChooser, POS_CENTRO, oGrp, 0);
    oBotSeg = botao(
        14, [this] { MudaItem(crit()->cCodCritSeg(-1, cItem)); }, oBotItem, gapNext,
        "Clique para exibir comentários "_w + CTRADUZTOKEN("do item") + " de avaliação seguinte"_w,
        CTRADUZTOKEN("Item") + " seguinte");
    oBotAtz = botao(
        20,
        [this] {
            CarregaRegistros();
            aposMudanca();
        },
        oBotSeg, 0, "Clique para atualizar a exibição comentários"_w, "Atualizar página"_w);
    return oBotAtz;
}

void JANELACOMENTARIOS::AlternaExibCrits(std::optional<bool> show) {
    // A row that fails validation blocks the switch.
    if (!oTabForm->lValida()) return;
    lExibeCrits = show.value_or(!lExibeCrits);
    CarregaRegistros();
    AtualizaBotoes(true);
    aposMudanca();
}

void JANELACOMENTARIOS::ExibeExplicacao() {
    if (auto* h = dynamic_cast<TABFORMREGCRIT*>(oTabForm->oRegFoco)) crit()->Ativa(h->cCodCrit());
}

void JANELACOMENTARIOS::MudaItem(const std::string& item) {
    if (item.empty()) return;
    if (oTabForm->lValida()) {
        cItem = item;
        oBotItem->uValor(Value(cItem), true);
        CarregaRegistros();
        aposMudanca();
    } else {
        // On a validation failure the chooser returns to the current item, so it never shows an
        // item that is not loaded.
        oBotItem->uValor(Value(cItem), true);
    }
}

void JANELACOMENTARIOS::CarregaRegistros() {
    // The form must empty first; when lEsvazia refuses, nothing is reloaded.
    if (!oTabForm->lEsvazia()) return;
    dados::AreaSelecionada keep;
    const int area = nAreaCom;
    table::WorkArea* a = table::area(area);
    if (!a) return;
    // What another copy of the program committed since the order was built shows too.
    if (oTabCom_) oTabCom_->AtualizaNtxTemp(area);
    table::selectArea(area);
    auto registros = [&](const std::string& key, auto&& belongs) {
        std::vector<long> out;
        // Seeks the key, then reads while belongs holds and stops at the first code that does not
        // belong; lMostraRegistro filters which records become rows.
        dados::lBusca(*a, key, true);
        for (; !a->eof(); a->skip()) {
            const std::string code = dados::semBrancos(dados::cCampo(*a, "CODCRIT"));
            if (!belongs(code)) break;
            if (lMostraRegistro(*a)) out.push_back(a->recNo());
        }
        return out;
    };
    // Each row looks its examiner up (initials, colour): one area of the examiners' table
    // serves the page.
    const EXAMDBF::Leitura examiners(OBASESIS ? OBASESIS->oExam.get() : nullptr);
    auto adiciona = [&](const std::vector<long>& recs) {
        for (const long rec : recs)
            AdicionaComentario(rec);
    };
    if (lExibeCrits) {
        // Each sub-code makes a topic, item plus sub-code, shown as a header row followed by that
        // topic's comments.
        for (const auto& sub : crit()->acSubCodCrit(cItem, 0, -3)) {
            const std::string topic = cItem + sub;
            AdicionaRegCrit(topic);
            adiciona(registros(topic, [&](const std::string& code) { return code == topic; }));
        }
    } else {
        // Without headers, every comment whose code starts with the item is shown in one run.
        adiciona(registros(cItem, [&](const std::string& code) { return comecaCom(code, cItem); }));
    }
    oTabForm->Atualiza();
    oTabForm->Refresca();
}

TABFORMREGCRIT* JANELACOMENTARIOS::AdicionaRegCrit(const std::string& topic) {
    auto* r = (new TABFORMREGCRIT)->Cria(oTabForm, crit(), topic);
    r->nCorFundo(kAzulClaro);
    oTabForm->AdicionaRegistro(r, false);
    return r;
}

void JANELACOMENTARIOS::atzBotaoCrits() {
    if (!oBotCrits) return;
    const std::string topicos = CTRADUZTOKEN("topicos");
    oBotCrits->TrocaImagem(lExibeCrits ? 18 : 17);
    const std::string verbo = lExibeCrits ? "ocultar " : "exibir ";
    const std::string Verbo = lExibeCrits ? "Ocultar " : "Exibir ";
    oBotCrits->cMensagem("Clique para "_w + verbo + topicos + " de avaliação"_w);
    oBotCrits->cToolTip(Verbo + topicos + " de avaliação"_w);
}

void JANELACOMENTARIOS::atzBotaoExplic() {
    if (!oBotExplic) return;
    auto* h = dynamic_cast<TABFORMREGCRIT*>(oTabForm ? oTabForm->oRegFoco : nullptr);
    oBotExplic->Habilita(h && crit()->lCritTemExplic(h->cCodCrit()));
}

bool lComentariosEmTabForm() {
    // With no configuration object the form is used; true is also the value passed for UsaTabForm.
    return !OCONFIG || OCONFIG->uValor("UsaTabForm", true).logical();
}

JANELACOMENTARIOS* AberturaComentarios::janela() const {
    JANELACOMENTARIOS* w = janela_.get();
    // Null once the dialog is gone or the window is closed, even while the object still lives.
    return w && w->dialogo() && !w->lFechado() ? w : nullptr;
}

void AberturaComentarios::Abre(int activity, const TipoEditorComentarios& kind,
                               const std::function<std::unique_ptr<JANELACOMENTARIOS>()>& make,
                               const std::function<bool()>& beforeNew) {
    const auto& acts = kind.anAtividades;
    const auto it = std::find(acts.begin(), acts.end(), activity);
    if (it == acts.end()) {
        ERRO("Atividade inválida para "_w + kind.cFuncao + "()");
        return;
    }
    // The activity's 1-based position in kind.anAtividades: the second listed activity gives type
    // 2.
    const int type = static_cast<int>(it - acts.begin()) + 1;
    if (LATVOBSOLETA(activity)) return;
    if (janela_) {
        if (CAIXADIALOGOVORLANE* d = janela_->dialogo();
            d && (kind.lTrazFechando || !janela_->lFechado())) {
            d->nEstado(1);
            d->Traz();
            if (nTipo_ == type) return;
            if (!d->lFim()) return;
        }
        // The previous window object is destroyed here, not when it closed.
        janela_.reset();
    }
    if (beforeNew && !beforeNew()) return;
    nTipo_ = type;
    if (!lComentariosEmTabForm()) {
        // List mode: bLista's callback clears nTipo_ when the list ends, and a false return clears
        // it at once.
        if (!kind.bLista(activity, [this] { nTipo_ = 0; })) nTipo_ = 0;
        return;
    }
    janela_ = make();
    JANELACOMENTARIOS* raw = janela_.get();
    if (!raw->lCria(type, JANELAAPLICATIVO::principal(), [this, raw] {
            // Forgotten once the window has gone; the object lives until the next opening.
            if (janela_.get() == raw) nTipo_ = 0;
        })) {
        // A window that fails to build is dropped and its type is forgotten.
        janela_.reset();
        nTipo_ = 0;
    }
}

} // namespace vorlap
