#include "editors/comra.h"

#include "data/tabelas/basevorlane.h"
#include "data/comentarios/comradbf.h"
#include "data/base/configdbf.h"
#include "data/criterios/critdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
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

constexpr const char* kChaveTemp = "CODCRIT + cNtxPFOM(PFOM) + CODGRUPORA";
constexpr long kCinzaClaro = 15790320; // red, green and blue 240

std::unique_ptr<JANELAEDICAOCOMRA>& janelaAberta() {
    static std::unique_ptr<JANELAEDICAOCOMRA> w;
    return w;
}
int nTipoAberto = 0;

std::string iniRA() {
    return OPARMSIS ? OPARMSIS->cIniRA : std::string();
}

bool usaTabForm() {
    return !OCONFIG || OCONFIG->uValor("UsaTabForm", true).logical();
}

} // namespace

JANELAEDICAOCOMRA* janelaEdicaoComRa() {
    JANELAEDICAOCOMRA* w = janelaAberta().get();
    return w && w->dialogo() && !w->lFechado() ? w : nullptr;
}

void EDICAOCOMRA(int activity) {
    int type = 0;
    switch (activity) {
    case 2100: type = 1; break;
    case 2120: type = 2; break;
    case 2110: type = 3; break;
    default:
        ERRO("Atividade inválida para EdicaoComRa()"_w);
        return;
    }
    if (LATVOBSOLETA(activity)) return;
    if (auto& open = janelaAberta()) {
        if (CAIXADIALOGOVORLANE* d = open->dialogo(); d && !open->lFechado()) {
            d->nEstado(1);
            d->RecebeFoco();
            if (nTipoAberto == type) return;
            if (!d->lFim()) return;
        }
        janelaAberta().reset();
    }
    nTipoAberto = type;
    if (!usaTabForm()) {
        if (!OJANCOMREL(activity, [] { nTipoAberto = 0; })) nTipoAberto = 0;
        return;
    }
    auto w = std::make_unique<JANELAEDICAOCOMRA>();
    JANELAEDICAOCOMRA* raw = w.get();
    janelaAberta() = std::move(w);
    if (!raw->Cria(type, JANELAAPLICATIVO::principal(), [raw] {
            if (janelaAberta().get() == raw) nTipoAberto = 0;
        })) {
        janelaAberta().reset();
        nTipoAberto = 0;
    }
}

COMRADBF* JANELAEDICAOCOMRA::ra() const {
    return OBASESIS ? OBASESIS->oComRa.get() : nullptr;
}

bool JANELAEDICAOCOMRA::lMostraRegistro(const table::WorkArea& a) const {
    return nTipo != 3 || !a.fieldGet("IGNRA").logical();
}

JANELAEDICAOCOMRA* JANELAEDICAOCOMRA::Cria(int type, JANELA* owner, Acao afterClosing) {
    nTipo = type;
    bAvisaFim = std::move(afterClosing);
    COMRADBF* t = ra();
    if (!crit() || !t) return nullptr;
    std::string id, title;
    switch (nTipo) {
    case 1:
        id = "ComRAedita";
        title = "Comentários do "_w + iniRA();
        break;
    case 2:
        id = "ComRAvisualiza";
        title = "Visualização de Comentários do "_w + iniRA();
        break;
    default:
        id = "ComRAeditaPVs";
        title = "Comentários do "_w + iniRA() + " para Produção de Pontos de Verificação"_w;
        break;
    }
    lPodeModif = nTipo == 1;
    lPodeAnular = nTipo == 1;
    lBuscaPVs = nTipo == 3;
    if (!lColetaItens()) return nullptr;
    nAreaComRa = t->nAbre();
    if (nAreaComRa == 0) {
        ERRO("Não foi possível abrir a tabela de comentários."_w);
        return nullptr;
    }
    t->NtxTemp(nAreaComRa, kChaveTemp);

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = criaDialogo(id, title, owner, state);
    oTabForm->AcaoMudaReg([this](TABFORMREGISTRO*) { AtualizaBotoes(); });
    oTabForm->AcaoDCliqEsq([this] { DCliqEsq(); });

    CONTROLE* last = criaBotoesTopicos();
    last = criaBotoesItem(last, 0, 4, 4, "Escolher " + CTRADUZTOKEN("item"));
    oBotNovo = botao(
        1, [this] { NovoComentario(); }, last, 8,
        "Clique para iniciar um novo comentário em branco"_w, "Novo comentário"_w);
    oBotSalvar = botao(
        3, [this] { oTabForm->lValida(); }, oBotNovo, 0,
        "Clique para salvar o comentário em edição"_w, "Salvar comentário"_w);
    oBotExcluir = botao(
        4, [this] { ExcluiComentario(); }, oBotSalvar, 0,
        "Clique para excluir o comentário em edição"_w, "Excluir comentário"_w);

    // The bottom buttons, left to right, "Fechar" in the bottom-right corner.
    dlg->NovoGrupo();
    std::vector<BOTAO**> ordem;
    auto novo = [&](BOTAO*& slot, const std::string& caption, Acao action) {
        slot = SWBOTAO(caption, std::move(action), -6, dlg);
        ordem.push_back(&slot);
    };
    const bool conCrit = OPARMSIS && OPARMSIS->lConCrit;
    if (nTipo == 1) {
        // The score grid's activity follows the released activities at this moment.
        nAtvPont = LFORMLIBERADO(2250) ? 2250 : LFORMLIBERADO(2230) ? 2230 : 2220;
        const int atv = nAtvPont;
        novo(oBotPont, atv == 2220 ? "Pont. Agreg." : "Pont. Cons.", [this, atv] {
            if (oTabForm->lValida()) QDPONT(atv, cItem, std::nullopt);
        });
        if (conCrit) {
            novo(oBotConCrit, "Concl. Crit.", [] { CONCRIT(2500); });
            oBotConCrit->Habilita(LFORMLIBERADO(2500));
        }
        novo(oBotConGer, "Concl. Geral", [] { CONGER(2520); });
        oBotConGer->Habilita(LFORMLIBERADO(2520));
        novo(oBotFormA, "Form. 6", [this] { GeraForm(1); });
    } else if (nTipo == 2) {
        if (conCrit) {
            novo(oBotConCrit, "Concl. Crit.", [] { CONCRIT(2510); });
            oBotConCrit->Habilita(LFORMLIBERADO(2510));
        }
        novo(oBotConGer, "Concl. Geral", [] { CONGER(2530); });
        oBotConGer->Habilita(LFORMLIBERADO(2530));
        novo(oBotFormA, "Form. 6", [this] { GeraForm(1); });
        novo(oBotFormB, "Form. 16", [this] { GeraForm(4); });
    } else {
        novo(oBotPVs, "PVs...", [this] { GeraPVs(); });
        novo(oBotFormA, "Form. 9", [this] { GeraForm(2); });
        novo(oBotFormB, "Form. 9R", [this] { GeraForm(3); });
    }
    oBotFechar = SWBOTSAI(dlg);
    BOTAO* next = oBotFechar;
    for (auto it = ordem.rbegin(); it != ordem.rend(); ++it) {
        (**it)->InfoPos(POS_ANTES, next, 4, POS_BASE, dlg, 0);
        next = **it;
    }

    dlg->Abre(false, state);
    CarregaRegistros();
    AtualizaBotoes(true);
    return this;
}

std::vector<BOTAO*> JANELAEDICAOCOMRA::aoBotPadrao() const {
    std::vector<BOTAO*> out;
    for (BOTAO* b : {oBotPont, oBotConCrit, oBotConGer, oBotPVs, oBotFormA, oBotFormB, oBotFechar})
        if (b) out.push_back(b);
    return out;
}

TABFORMREGCOMRA* JANELAEDICAOCOMRA::AdicionaRegComRa(long record) {
    auto* r = (new TABFORMREGCOMRA)
                  ->Cria(
                      oTabForm, ra(), nAreaComRa, record, {},
                      [this](TABFORMREGCOMRA*) { AtualizaBotoes(); }, lPodeModif, lPodeAnular,
                      lBuscaPVs);
    r->nCorFundo(kCinzaClaro);
    oTabForm->AdicionaRegistro(r, false);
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
    if (oBotPVs) oBotPVs->Habilita(comentario);
}

void JANELAEDICAOCOMRA::NovoComentario() {
    if (nTipo != 1) return;
    if (!oTabForm->lValida()) return;
    std::string start;
    int position = 0;
    posicaoNovoComentario(start, position);
    auto* r = (new TABFORMREGCOMRA)
                  ->Cria(
                      oTabForm, ra(), nAreaComRa, 0, start,
                      [this](TABFORMREGCOMRA*) { AtualizaBotoes(); }, lPodeModif, lPodeAnular,
                      lBuscaPVs);
    r->nCorFundo(kCinzaClaro);
    oTabForm->InsereRegistro(r, position, true);
    oTabForm->GaranteRegVisivel(0, r);
    oTabForm->lPassaFocoCampo(r->oGetTexto);
    AtualizaBotoes();
}

void JANELAEDICAOCOMRA::ExcluiComentario() {
    if (auto* r = dynamic_cast<TABFORMREGCOMRA*>(oTabForm->oRegFoco)) r->lExclui();
    oTabForm->RecebeFoco();
    AtualizaBotoes();
}

void JANELAEDICAOCOMRA::DCliqEsq() {
    if (nTipo != 1) return;
    if (dynamic_cast<TABFORMREGCRIT*>(oTabForm->oRegFoco)) NovoComentario();
}

void JANELAEDICAOCOMRA::GeraPVs() {
    if (!oTabForm->lValida()) return;
    auto* r = dynamic_cast<TABFORMREGCOMRA*>(oTabForm->oRegFoco);
    if (!r) return;
    QPointer<CAIXADIALOGOVORLANE> dlg = oDlg_.data();
    REGPVSOVS(
        2400, dados::cStrN(r->nEx, 5) + r->cCodRa,
        [this, dlg, r] {
            // The row is still on the page unless the page was emptied meanwhile.
            if (!dlg || fechado_) return;
            for (TABFORMREGISTRO* reg : oTabForm->aoReg)
                if (reg == r) r->AtzTitulo();
        },
        dlg.data());
}

void JANELAEDICAOCOMRA::GeraForm(int which) {
    if (!oTabForm->lValida()) return;
    auto* r = dynamic_cast<TABFORMREGCOMRA*>(oTabForm->oRegFoco);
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
        ACIONAFORM("FORM16", cItem, r ? std::optional<int>(r->nEx) : std::nullopt);
        break;
    }
}

bool JANELAEDICAOCOMRA::lPodeFechar() {
    if (fechado_) return true;
    if (!oTabForm->lEsvazia()) return false;
    if (COMRADBF* t = ra(); t && nAreaComRa) {
        t->FimNtxTemp(nAreaComRa);
        t->lFecha(nAreaComRa);
    }
    nAreaComRa = 0;
    fechado_ = true;
    if (bAvisaFim) bAvisaFim();
    return true;
}

} // namespace vorlap
