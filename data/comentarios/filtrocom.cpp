/*
 * Builds and drives the filter bar of the comment lists. The bar's state is read from the
 * browser's stored value into a BarraFiltro that the bar's callbacks share. Each action changes
 * that state in atzFiltro, which writes it back to the browser and applies the filter that
 * filtroCom derives from it. Callbacks hold only a weak pointer to the state, and the frame's
 * destroyed connection holds the strong one, so the state lives exactly as long as the frame. The
 * specific-filter dialog edits its own copies and hands them back only on a confirmed "Ok".
 */
#include "data/comentarios/filtrocom.h"

#include "data/base/recortes.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/navegador/swbrowser.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/bitmap.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <QPointer>

namespace vorlap {

namespace dados {

ESTADOFILTROCOM estadoFiltroCom(const Value& stored, bool depurated, CRITDBF* criteria) {
    ESTADOFILTROCOM s;
    const std::size_t size = depurated ? 5 : 3;
    if (stored.isArray() && stored.size() == size) {
        // Positions from 1, as Value's arrays count.
        std::size_t i = 1;
        s.cItem = stored.at(i++).text();
        if (depurated) s.lEsconde = stored.at(i++).logical();
        s.lFiltro = stored.at(i++).logical();
        s.cLista = stored.at(i++).text();
        if (depurated) {
            // The situations are replaced as a whole and non-numeric entries are dropped, so an
            // empty stored array leaves no situation at all.
            s.anSituacoes.clear();
            const Value sits = stored.at(i);
            if (sits.isArray())
                for (std::size_t k = 1; k <= sits.size(); ++k)
                    if (sits.at(k).isNumber())
                        s.anSituacoes.push_back(static_cast<int>(sits.at(k).number()));
        }
        return s;
    }
    // Only the item departs from the struct's defaults here; it stays empty when there is no
    // criteria tree or it has no items.
    if (criteria) {
        const std::vector<std::string> items = criteria->acCodCrit(0, -1);
        if (!items.empty()) s.cItem = items.front();
    }
    return s;
}

// Writes the entries in the same order and count that estadoFiltroCom checks, so a stored state
// reads back unchanged.
Value valorFiltroCom(const ESTADOFILTROCOM& s, bool depurated) {
    Array a;
    a.push_back(Value(s.cItem));
    if (depurated) a.push_back(Value(s.lEsconde));
    a.push_back(Value(s.lFiltro));
    a.push_back(Value(s.cLista));
    if (depurated) {
        Array sits;
        for (const int n : s.anSituacoes)
            sits.push_back(Value(n));
        a.push_back(Value(sits));
    }
    return Value(a);
}

// With the specific filter on, only an expression over the list is produced, and the order, key
// and while condition stay at their empty defaults. With it off, the item's expression (with
// hiding, for depurated comments) is joined by the order, the item as seek key and the plain item
// filter as while condition.
FiltroCom filtroCom(const ESTADOFILTROCOM& s, bool depurated, int order) {
    FiltroCom f;
    if (s.lFiltro) {
        f.cExpressao =
            depurated ? cFiltroListaDep(s.cLista, s.anSituacoes) : cFiltroLista(s.cLista);
        return f;
    }
    f.cExpressao = depurated ? cFiltroItemDep(s.cItem, s.lEsconde) : cFiltroItem(s.cItem);
    f.nOrdem = order;
    f.cChave = s.cItem;
    f.cWhile = cFiltroItem(s.cItem);
    return f;
}

} // namespace dados

using namespace dados;

namespace {

enum class AcaoFiltro {
    Inicial,
    Pedido,
    Anterior,
    Escolhido,
    Seguinte,
    Esconde,
    Todos,
    Especifico
};

// The QPointers turn null once their widget is destroyed, so each use of them is checked.
// itemEscolhido is the value bound to the drop-down list.
struct BarraFiltro {
    DEFFILTROCOM def;
    CRITDBF* crit = nullptr;
    QPointer<SWBROWSER> browser;
    QPointer<JANELA> window;
    ESTADOFILTROCOM st;
    Value itemEscolhido;
    QPointer<BOTAOBITMAP> anterior, seguinte, esconde, todos, especifico;
    QPointer<BOTAOCOMBO> itens;
};

// The specific-filter dialog: true when "Ok" accepted new values.
bool dialogoEspecifico(BarraFiltro& b) {
    // Shared with the "Ok" block and bound to the controls, so the block reads what the user typed
    // and the caller reads what it accepted.
    struct Valores {
        Value ativo, lista;
        std::vector<std::shared_ptr<Value>> situacoes;
        bool confirmado = false;
    };
    auto v = std::make_shared<Valores>();
    v->ativo = b.st.lFiltro;
    v->lista = CPICTLISTA(b.st.cLista, 60);
    // Situations 0, 1 and 2 are offered, each box starting checked when the state holds its
    // number; the default {0, 1} checks the first two.
    const std::vector<int> oferecidas{0, 1, 2};
    for (const int s : oferecidas) {
        bool on = false;
        for (const int t : b.st.anSituacoes)
            on = on || t == s;
        v->situacoes.push_back(std::make_shared<Value>(on));
    }
    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO(b.def.cIdDialogo, b.def.cTitulo, true, false, b.window.data(), {}, state);
    QPointer<CAIXADIALOGOVORLANE> d = dlg;
    // Shared, because the checkbox's block is made before the controls it enables are added to the
    // list.
    auto dependentes = std::make_shared<std::vector<QPointer<CONTROLE>>>();
    CHECKBOX* check = SWCHECKBOX(
        "Utilizar filtro específico"_w, vinculo(v->ativo),
        [dependentes](const Array& args) -> Value {
            const bool on = !args.empty() && args.front().logical();
            for (const auto& c : *dependentes)
                if (c) c->Habilita(on);
            return Value();
        },
        TAM_AUTO, dlg, "Assinale para poder configurar um filtro específico"_w);
    check->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    const std::string say = b.crit ? b.crit->cTxtSaySel(0, -1) : std::string();
    const std::string get = b.crit ? b.crit->cMsgGetSel(0, -1) : std::string();
    ROTULO* rotulo = SWROTULO(say, POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
    rotulo->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, check, 6);
    CAIXAEDICAO* texto = SWTEXTO(vinculo(v->lista), 1, -20, false, false, dlg, get);
    texto->InfoPos(POS_DEPOIS, rotulo, 4, POS_CENTRO, rotulo, 0);
    dependentes->push_back(rotulo);
    dependentes->push_back(texto);
    std::vector<CHECKBOX*> caixas;
    if (b.def.lDepurados && b.def.lBotoesDep) {
        CAIXAGRUPO* g = SWGRUPO("Situações de depuração"_w, true, dlg);
        g->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, texto, 8);
        CONTROLE* acima = nullptr;
        for (std::size_t i = 0; i < oferecidas.size(); ++i) {
            CHECKBOX* c = SWCHECKBOX(
                CDEPPARAC(oferecidas[i]), vinculo(*v->situacoes[i]), {}, TAM_AUTO, g,
                "Assinale para exibir comentários sinalizados com essa situação de depuração"_w);
            if (acima)
                c->InfoPos(POS_ESQUERDA, g, 0, POS_ABAIXO, acima, 2);
            else
                c->InfoPos(POS_ESQUERDA, g, 0, POS_TOPO, g, 0);
            acima = c;
            caixas.push_back(c);
            dependentes->push_back(c);
        }
    }
    // The enabling starts from the stored filter flag, not from the checkbox block, which only
    // runs on a change.
    for (const auto& c : *dependentes)
        if (c) c->Habilita(b.st.lFiltro);
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    CRITDBF* crit = b.crit;
    QPointer<CAIXAEDICAO> caixaTexto = texto;
    QPointer<CHECKBOX> primeira = caixas.empty() ? nullptr : caixas.front();
    const bool comSituacoes = !caixas.empty();
    // AtzVariavel first copies the controls into the bound values. With the filter on, a list the
    // criteria tree rejects, or no situation checked while boxes are shown, returns without
    // closing the dialog. Only an accepted "Ok" sets confirmado.
    SWBOTOKCAN(ok, cancel, dlg, [d, v, crit, caixaTexto, primeira, comSituacoes] {
        if (!d) return;
        d->AtzVariavel();
        // lVrfFiltro: a list that the criteria tree accepts (it shows its own message), and
        // for depurated comments at least one situation.
        if (v->ativo.logical()) {
            if (!crit || !crit->lVrfLstCods(v->lista.text(), caixaTexto.data(), 0, -1, false))
                return;
            if (comSituacoes) {
                bool any = false;
                for (const auto& s : v->situacoes)
                    any = any || s->logical();
                if (!any) {
                    INFORMACAO("Assinale pelo menos uma situação de depuração."_w);
                    if (primeira) primeira->RecebeFoco();
                    return;
                }
            }
        }
        v->confirmado = true;
        d->Fim();
    });
    dlg->Abre(true);
    if (!v->confirmado) return false;
    b.st.lFiltro = v->ativo.logical();
    b.st.cLista = v->lista.text();
    // The situations are replaced only when their boxes were shown; otherwise the stored ones are
    // kept.
    if (comSituacoes) {
        b.st.anSituacoes.clear();
        for (std::size_t i = 0; i < oferecidas.size(); ++i)
            if (v->situacoes[i]->logical()) b.st.anSituacoes.push_back(oferecidas[i]);
    }
    return true;
}

// AtzFiltro: the action changes the state, which is then applied.
void atzFiltro(const std::shared_ptr<BarraFiltro>& bp, AcaoFiltro acao,
               const std::string& pedido = {}) {
    BarraFiltro& b = *bp;
    SWBROWSER* browser = b.browser.data();
    if (!browser) return;
    // Captured before the action changes the item, so bSaiItem is told the item being left; only
    // the three navigating actions call it.
    const std::string mostrado = b.st.cItem;
    auto saindo = [&] {
        if (b.def.bSaiItem) b.def.bSaiItem(mostrado);
    };
    switch (acao) {
    case AcaoFiltro::Inicial:
        break;
    case AcaoFiltro::Pedido: {
        const std::string code = semBrancos(pedido);
        // Already visible: nothing changes.
        const bool visivel = b.st.lFiltro ? LCODCRITSELECIONADO(code, semBrancos(b.st.cLista))
                                          : !semBrancos(b.st.cItem).empty() &&
                                                code.rfind(semBrancos(b.st.cItem), 0) == 0;
        if (visivel) return;
        b.st.cItem = code;
        b.st.lFiltro = false;
        break;
    }
    case AcaoFiltro::Anterior:
        saindo();
        if (b.crit) b.st.cItem = b.crit->cCodCritAnt(-1, b.st.cItem);
        break;
    case AcaoFiltro::Escolhido:
        saindo();
        b.st.cItem = b.itemEscolhido.text();
        break;
    case AcaoFiltro::Seguinte:
        saindo();
        if (b.crit) b.st.cItem = b.crit->cCodCritSeg(-1, b.st.cItem);
        break;
    case AcaoFiltro::Esconde:
        b.st.lEsconde = true;
        break;
    case AcaoFiltro::Todos:
        b.st.lEsconde = false;
        break;
    case AcaoFiltro::Especifico:
        // A cancelled dialog leaves the state as it was and nothing is reapplied.
        if (!dialogoEspecifico(b)) return;
        break;
    }
    // Checked again because the dialog can outlive the browser.
    if (!b.browser) return;
    b.st.cItem = semBrancos(b.st.cItem);
    b.st.cLista = semBrancos(b.st.cLista);
    bool valido = true;
    // A list that the criteria tree takes as one valid item becomes the shown item. Otherwise
    // valido is false, so the window's context is not updated and the navigating controls are
    // hidden.
    if (b.st.lFiltro) {
        // A list that is one item is that item.
        valido = b.crit && b.crit->lCodCritValido(b.st.cLista, 0, -1);
        if (valido) b.st.cItem = b.st.cLista;
    }
    if (valido && b.window)
        ATZCONTEXTO(b.window.data(), std::nullopt, "CODCRIT", Value(b.st.cItem));
    // The state is stored in the browser before the filter is applied. The last argument is false
    // only for the first application.
    browser->uParmEditFiltro(valorFiltroCom(b.st, b.def.lDepurados));
    const FiltroCom f = filtroCom(b.st, b.def.lDepurados, b.def.nOrdem);
    browser->InfoFiltro(f.cExpressao, f.nOrdem, f.cChave, f.cWhile, acao != AcaoFiltro::Inicial);
    // The bound value and the drop-down list are brought back in line with the item, which the
    // buttons and the dialog may have changed.
    b.itemEscolhido = Value(b.st.cItem);
    if (b.itens) b.itens->uValor(Value(b.st.cItem), true);
    // The navigating controls are disabled while the specific filter is on and hidden when the
    // list is not a single item.
    for (CONTROLE* c :
         std::initializer_list<CONTROLE*>{b.anterior.data(), b.itens.data(), b.seguinte.data()}) {
        if (!c) continue;
        c->Habilita(!b.st.lFiltro);
        c->Exibe(valido);
    }
    // Of hide and show-all, only the one that would change the state is enabled, and neither while
    // the specific filter is on.
    if (b.esconde) b.esconde->Habilita(!b.st.lFiltro && !b.st.lEsconde);
    if (b.todos) b.todos->Habilita(!b.st.lFiltro && b.st.lEsconde);
}

} // namespace

CONTROLE* OCTRLFILTROCOM(const DEFFILTROCOM& def, CRITDBF* criteria, SWBROWSER* browser,
                         JANELA* window, MOLDURA* container, BlocoMostraItem& show) {
    auto bp = std::make_shared<BarraFiltro>();
    BarraFiltro& b = *bp;
    b.def = def;
    b.crit = criteria;
    b.browser = browser;
    b.window = window;
    b.st =
        estadoFiltroCom(browser ? browser->uParmEditFiltro() : Value(), def.lDepurados, criteria);
    b.itemEscolhido = Value(b.st.cItem);
    MOLDURA* frame = SWMOLDURA(0, true, container);
    const std::shared_ptr<BITMAP> sheet = folhaBotoesComando();
    // The controls keep the callbacks, so a strong pointer in them would keep the state alive
    // through them; they take the weak one.
    std::weak_ptr<BarraFiltro> weak = bp;
    auto acao = [weak](AcaoFiltro a) {
        return [weak, a] {
            if (auto p = weak.lock()) atzFiltro(p, a);
        };
    };
    CONTROLE* last = nullptr;
    // Makes a button from one cell of the command sheet. The first one sits at the frame's left,
    // each later one after the previous control, `gap` pixels away.
    auto botao = [&](int cell, AcaoFiltro a, const std::string& tip, const std::string& hint,
                     int gap) {
        auto* bt =
            (new BOTAOBITMAP)
                ->Cria(sheet, cell, {}, acao(a), TAM_AUTO, TAM_AUTO, frame, true, true, hint, tip);
        if (!last)
            bt->InfoPos(POS_ESQUERDA, frame, 0, POS_CENTRO, frame, 0);
        else
            bt->InfoPos(POS_DEPOIS, last, gap, POS_CENTRO, frame, 0);
        last = bt;
        return bt;
    };
    b.anterior = botao(13, AcaoFiltro::Anterior,
                       "Clique para exibir na tabela os comentários "_w + CTRADUZTOKEN("do item") +
                           " de avaliação anterior"_w,
                       "Exibir " + CTRADUZTOKEN("item") + " anterior", 0);
    std::vector<std::string> codes, names;
    Array values;
    // The drop-down list offers every item code as both key and value, showing the item's name.
    if (criteria)
        for (const std::string& c : criteria->acCodCrit(0, -1)) {
            codes.push_back(c);
            values.push_back(Value(c));
            names.push_back(criteria->cNomeCrit(c));
        }
    auto* combo =
        (new BOTAOCOMBO)
            ->Cria(
                vinculo(b.itemEscolhido), codes, values, names,
                [weak](const Array&) -> Value {
                    if (auto p = weak.lock()) atzFiltro(p, AcaoFiltro::Escolhido);
                    return Value();
                },
                TAM_AUTO, TAM_AUTO, frame, true, true, CTRADUZTOKEN("Item") + " a visualizar",
                "Selecione "_w + CTRADUZTOKEN("o item") +
                    " de avaliação que deseja visualizar na tabela"_w);
    combo->InfoPos(POS_DEPOIS, last, 4, POS_CENTRO, frame, 0);
    last = combo;
    b.itens = combo;
    b.seguinte = botao(14, AcaoFiltro::Seguinte,
                       "Clique para exibir na tabela os comentários "_w + CTRADUZTOKEN("do item") +
                           " de avaliação seguinte"_w,
                       "Exibir " + CTRADUZTOKEN("item") + " seguinte", 4);
    // The hide and show-all buttons appear only when both depuration flags are set, as the
    // dialog's situation boxes do.
    if (def.lDepurados && def.lBotoesDep) {
        b.esconde = botao(15, AcaoFiltro::Esconde,
                          "Clique para exibir na tabela somente comentários com situações de "
                          "depuração interessantes"_w,
                          "Esconder comentários redundantes e inconsistentes"_w, 8);
        b.todos = botao(16, AcaoFiltro::Todos,
                        "Clique para exibir na tabela comentários com qualquer situação de "
                        "depuração"_w,
                        "Exibir todos os comentários "_w, 0);
    }
    b.especifico = botao(10, AcaoFiltro::Especifico,
                         "Clique para configurar um filtro específico para a tabela"_w,
                         "Filtro específico"_w, 8);
    // The bar's state lives as long as its frame.
    QObject::connect(frame, &QObject::destroyed, [bp] {});
    // Once the frame is gone, the weak pointer fails and asking to show an item does nothing.
    show = [weak](const std::string& code) {
        if (auto p = weak.lock()) atzFiltro(p, AcaoFiltro::Pedido, code);
    };
    // The first application calls no bSaiItem and passes false to InfoFiltro.
    atzFiltro(bp, AcaoFiltro::Inicial);
    return frame;
}

} // namespace vorlap
