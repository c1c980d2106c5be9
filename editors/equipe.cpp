/*
 * Runs two windows over the examiners table: the register browser (1100) and the consensus-team
 * form (1110). Both share the single LugarEquipe returned by lugar(), and tomaLugar must be passed
 * before either opens, closing the other or refusing. CADEX opens a work area, hooks a change
 * listener and shows a browser; fimCadex undoes that. DESIG reads every examiner once into per-row
 * shared Values bound to check boxes and text fields. LDESIGOK validates those rows and writes
 * them back under locks, and LDESIGFIM drops them.
 */
#include "editors/equipe.h"

#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/base/textosguardados.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/sispon.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/privacidade.h"
#include "platform/table/workarea.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QPointer>
#include <cstdio>
#include <memory>

namespace vorlap {

using namespace dados;

namespace {

// The width of the item lists.
constexpr int kTamItens = 80;

// Whichever of the two windows is open keeps its state here; every close path forgets it by
// assigning a default LugarEquipe.
struct LugarEquipe {
    bool aberta = false;
    int atividade = 0;
    QPointer<CAIXADIALOGOVORLANE> dlg;
    // Plain pointer, cleared only by the reset in fimCadex.
    SWBROWSER* brw = nullptr;
    int area = 0;
    int acao = 0;
    // The consensus-team rows, in examiner-number order.
    std::vector<int> anEx;
    // flags[i] and itens[i] are bound to row i's check box and item field, so edits land in them;
    // all row vectors share the index i.
    std::vector<std::shared_ptr<Value>> flags, itens;
    std::vector<CHECKBOX*> ckb;
    std::vector<CAIXAEDICAO*> gets;
    std::vector<std::string> rotulos; // each row's caption: number and name
    // The rows as the window read them: whether anything changed since.
    std::vector<bool> flagsLidas;
    std::vector<std::string> itensLidos;
};

LugarEquipe& lugar() {
    // Function-local static, so the process holds one instance, built on first use.
    static LugarEquipe l;
    return l;
}

EXAMDBF* exames() {
    return OBASESIS ? OBASESIS->oExam.get() : nullptr;
}

std::string nomeEx() {
    return OPARMSIS ? OPARMSIS->cNomeEX : std::string("Examinador");
}

bool fimCadex() {
    // Close handler of the register window. It always returns true, so closing never fails.
    LugarEquipe& l = lugar();
    if (l.brw) l.brw->Suspende();
    if (EXAMDBF* t = exames()) {
        if (l.acao) t->RemoveAcaoNotificacao(l.acao);
        if (l.area) t->lFecha(l.area);
    }
    l = LugarEquipe{};
    return true;
}

// Takes the place for the activity: false when the other window refused to close, or the
// update gate blocks the activity, or the window of the activity is already open (brought
// forward).
bool tomaLugar(int activity) {
    LugarEquipe& l = lugar();
    if (l.aberta) {
        if (CAIXADIALOGOVORLANE* d = l.dlg.data()) {
            d->nEstado(1);
            d->RecebeFoco();
            if (l.atividade == activity) return false;
            // When the other window refuses to close, the message names the window that is already
            // open as the one to close first.
            if (!d->lFim()) {
                const std::string ex = CTRADUZTOKEN("Examinadores");
                INFORMACAO(activity == 1100
                               ? "Feche a janela de Confirmação da equipe de consenso para poder "_w
                                 "acionar o Cadastro de " +
                                     ex + "."
                               : "Feche a janela de Cadastro de "_w + ex +
                                     " para poder acionar a função de Confirmação da equipe de "
                                     "consenso."_w);
                return false;
            }
        }
        // Reached when there is no dialog or lFim agreed. Both close handlers reset l, so aberta
        // still true means neither ran, and the matching cleanup runs here.
        if (l.aberta) {
            if (l.atividade == 1100)
                fimCadex();
            else
                LDESIGFIM();
        }
    }
    // Obsolete activities are refused only after the other window is gone.
    return !LATVOBSOLETA(activity);
}

std::string texto(const Value& v) {
    // A non-text value counts as an empty list.
    return v.isTextOrMemo() ? v.text() : std::string();
}

// The end of a session with nobody to answer: rows changed since the window read them are
// written as "Ok" writes them, without a question; when they cannot be (a list that does not
// validate, a record held elsewhere), what the rows hold is kept for the next opening.
void salvaEquipeSemUsuario() {
    LugarEquipe& l = lugar();
    // Only the consensus-team window has rows to keep.
    if (!l.aberta || l.atividade != 1110) return;
    bool changed = false;
    for (std::size_t i = 0; i < l.anEx.size(); ++i) {
        // The field is refreshed into its bound Value before reading, as LDESIGOK does, so the
        // comparison sees what is on screen.
        if (l.gets[i]) l.gets[i]->AtzVariavel();
        // Text is compared trimmed, so padding alone is no change: "A1 B2" padded to 80 characters
        // equals the "A1 B2" that was read.
        changed = changed || l.flags[i]->logical() != l.flagsLidas[i] ||
                  semBrancos(texto(*l.itens[i])) != semBrancos(l.itensLidos[i]);
    }
    // Saving as Ok would is tried first; the rows become stored text only when that refuses.
    if (!changed || LDESIGOK()) return;
    std::string rows;
    for (std::size_t i = 0; i < l.anEx.size(); ++i) {
        if (!rows.empty()) rows += "\r\n";
        // For example, examiner 12, unchecked, with list A1 becomes "00012 - <name> (desmarcado):
        // A1".
        rows += l.rotulos[i] + (l.flags[i]->logical() ? ": " : " (desmarcado): ") +
                semBrancos(texto(*l.itens[i]));
    }
    // Kept under the window's title for the next opening.
    LGUARDATEXTO("Confirmação da equipe de consenso"_w, rows);
}

} // namespace

JANELA* oJanelaEquipe() {
    return lugar().aberta ? lugar().dlg.data() : nullptr;
}
int nAtividadeEquipe() {
    return lugar().aberta ? lugar().atividade : 0;
}
std::vector<int> anExDesig() {
    // A copy; empty unless the consensus window has been built.
    return lugar().anEx;
}
CHECKBOX* ODESIGCKB(std::size_t row) {
    // Null for any row out of range, which covers every row while the consensus window is not
    // built.
    return row < lugar().ckb.size() ? lugar().ckb[row] : nullptr;
}
CAIXAEDICAO* ODESIGGET(std::size_t row) {
    return row < lugar().gets.size() ? lugar().gets[row] : nullptr;
}

void CADEX() {
    // Also false when the register is already open; tomaLugar has then raised it.
    if (!tomaLugar(1100)) return;
    EXAMDBF* t = exames();
    if (!t) return;
    LugarEquipe& l = lugar();
    // Marked open before the area is opened; a failure resets the whole record, which marks it
    // closed again.
    l.aberta = true;
    l.atividade = 1100;
    AreaSelecionada caller;
    l.area = t->nAbre();
    if (l.area == 0) {
        ERRO("Não foi possível abrir a tabela de "_w + CTRADUZTOKEN("Examinadores") + ".");
        l = LugarEquipe{};
        return;
    }
    // Order 1 and top, so the browser starts at the first record in that order.
    table::area(l.area)->setOrder(1);
    table::area(l.area)->goTop();
    l.acao = t->nAcaoNotificacao([](int a, long r, int k) {
        if (lugar().brw) lugar().brw->TrataAtz(a, r, k);
    });
    // A copy, so the lambdas capture the number and not the record that fimCadex resets.
    const int area = l.area;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "CadastroEXs", "Cadastro de "_w + CTRADUZTOKEN("Examinadores"), true, true,
        JANELAAPLICATIVO::principal(), [] { return fimCadex(); }, state);
    l.dlg = dlg;
    // Re-syncs the browser and treats a missing or empty browser as nothing to act on, so modify
    // and delete do nothing on an empty list.
    auto vazia = [] {
        SWBROWSER* b = lugar().brw;
        if (!b) return true;
        b->Situa(true);
        return b->nLinhas <= 0;
    };
    auto modifica = [t, dlg, area, vazia] {
        if (vazia()) return;
        t->lEdita(false, dlg, area, 0, true);
    };
    auto exclui = [t, area, vazia] {
        if (vazia()) return;
        table::WorkArea* a = table::area(area);
        // Deletes the record under the area's cursor, which the browser positions; at end of file
        // nothing is deleted.
        if (a && !a->eof()) t->lExclui(area, a->recNo());
    };
    SWBROWSER* brw =
        (new SWBROWSER)
            ->Cria(
                "CadastroEXs", t, area,
                t->anIndCampo(
                    {"USAPONT", "COR", "NUMEX", "INIEX", "NOMEX", "TEL", "CIDADE", "EMAIL"}),
                -35, -5, std::nullopt, BOTAOBRW{modifica, "Modificar dados de "_w + nomeEx()},
                BOTAOBRW{exclui, "Excluir "_w + nomeEx()},
                BRW_ORDEMCABECALHO | BRW_VERTICAL | BRW_BUSCA | BRW_ORDEM | BRW_FILTRO, {}, {}, 0,
                {}, std::nullopt, {}, {}, [modifica](const Value&) { modifica(); }, {}, dlg,
                "Duplo clique para modificar");
    l.brw = brw;
    brw->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    brw->InfoTam(1, 1, 1, 1);
    dlg->NovoGrupo();
    SWBOTSAI(dlg);
    dlg->Abre(false, state);
}

void DESIG() {
    if (!tomaLugar(1110)) return;
    EXAMDBF* t = exames();
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!t || !crit) return;
    // When this is refused, tomaLugar has already closed the other window, but nothing new opens.
    if (!LCONFIRMALIBERAINIEX("confirmação da equipe de consenso"_w,
                              "confirmação da equipe de consenso"_w))
        return;
    LugarEquipe& l = lugar();
    // Cleared before filling, so the vectors start empty.
    l = LugarEquipe{};
    l.aberta = true;
    l.atividade = 1110;
    AreaSelecionada caller;
    l.area = t->nAbre();
    if (l.area == 0) {
        ERRO("Não foi possível abrir a tabela de "_w + CTRADUZTOKEN("Examinadores") + ".");
        l = LugarEquipe{};
        return;
    }
    table::WorkArea* a = table::area(l.area);
    a->setOrder(1);
    std::vector<std::string> nomes;
    // Every examiner is read once, in order 1. The rows are fixed here: later additions do not
    // appear, and examiners deleted in the meantime are reported by LDESIGOK.
    for (a->goTop(); !a->eof(); a->skip()) {
        l.anEx.push_back(static_cast<int>(nCampo(*a, "NUMEX")));
        nomes.push_back(semBrancos(cCampoDecripto(*a, "NOMEX")));
        l.flags.push_back(std::make_shared<Value>(a->fieldGet("USAPONT").logical()));
        // The decrypted list, right-trimmed and laid out by CPICTLISTA to the kTamItens width.
        l.itens.push_back(std::make_shared<Value>(
            CPICTLISTA(semBrancosDireita(cCampoDecripto(*a, "ITENS")), kTamItens, true)));
    }
    a->goTop();

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "DesignacaoItens", "Confirmação da equipe de consenso"_w, true, true,
        JANELAAPLICATIVO::principal(), [] { return LDESIGFIM(); }, state);
    l.dlg = dlg;
    // Runs when the session ends with nobody to answer.
    dlg->bSalvaSemUsuario = [] { salvaEquipeSemUsuario(); };
    const std::string sel = crit->cTxtSaySel(0, -1);
    ROTULO* cabEx = SWROTULO(nomeEx() + ":", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
    ROTULO* cabItens =
        SWROTULO(sel + " a estudar com ênfase:"_w, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
    cabEx->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    CONTROLE* above = cabEx;
    std::vector<CONTROLE*> caixas;
    for (std::size_t i = 0; i < l.anEx.size(); ++i) {
        char num[16];
        // Zero-padded to five digits: examiner 7 shows as 00007.
        std::snprintf(num, sizeof num, "%05d", l.anEx[i]);
        auto flag = l.flags[i];
        CHECKBOX* ck = SWCHECKBOX(
            std::string(num) + " - " + nomes[i], vinculoDe(flag),
            [i](const Array&) {
                LugarEquipe& g = lugar();
                if (i < g.gets.size() && g.gets[i]) g.gets[i]->Exibe(g.flags[i]->logical());
                return Value();
            },
            TAM_AUTO, dlg,
            "Desmarque para desconsiderar a pontuação do "_w + nomeEx() +
                ", indicando-o como fora da equipe de consenso");
        CAIXAEDICAO* get = SWTEXTO(vinculoDe(l.itens[i]), 32 + 64, -20, false, false, dlg,
                                   sel + " para o " + nomeEx() +
                                       " estudar para o consenso separados por espaço."_w);
        // The box takes its length from the padded list and shows the list from its start.
        get->cTexto(semBrancosDireita(texto(*l.itens[i])));
        get->InfoPos(POS_DEPOIS, ck, 4, POS_ABAIXO, above, 4);
        get->InfoTam(TAM_ATEBORDA, 0, 0, 0);
        ck->InfoPos(POS_ESQUERDA, dlg, 0, POS_CENTRO, get, 0);
        // Unchecked rows start with the field hidden, matching the handler.
        if (!flag->logical()) get->Exibe(false);
        l.ckb.push_back(ck);
        l.gets.push_back(get);
        l.rotulos.push_back(std::string(num) + " - " + nomes[i]);
        // Snapshots taken as read, for the change test in salvaEquipeSemUsuario.
        l.flagsLidas.push_back(flag->logical());
        l.itensLidos.push_back(texto(*l.itens[i]));
        caixas.push_back(ck);
        // Each field goes under the previous row's field, and the first goes under the header.
        above = get;
    }
    // The examiner noun and the check boxes take one width: the item fields share one left edge.
    cabEx->nMesmaLarg(caixas, TAM_AUTO);
    // The items header lines up with the fields' shared left edge; with no rows it follows the
    // examiner header.
    if (!l.gets.empty())
        cabItens->InfoPos(POS_ESQUERDA, l.gets.front(), 0, POS_TOPO, dlg, 0);
    else
        cabItens->InfoPos(POS_DEPOIS, cabEx, 4, POS_TOPO, dlg, 0);

    dlg->NovoGrupo();
    BOTAO* autom = SWBOTAO(
        "Automático"_w, [] { DESIGAUTO(); }, -6, dlg, {},
        "Preenchimento automático de "_w + CTRADUZTOKEN("itens") + " a estudar para o consenso");
    autom->InfoPos(POS_ESQUERDA, dlg, 0, POS_BASE, dlg, 0);
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    SWBOTOKCAN(
        ok, cancel, dlg,
        [dlg] {
            // Closes only when saving succeeds; otherwise the window stays open with the rows as
            // edited.
            if (LDESIGOK()) dlg->lFim();
        },
        [dlg] { dlg->lFim(); });
    dlg->Abre(false, state);
}

void DESIGAUTO() {
    LugarEquipe& l = lugar();
    // Needs the consensus window open and a scoring object.
    if (!l.aberta || l.atividade != 1110 || !OSISPON) return;
    std::vector<bool> selected;
    for (const auto& f : l.flags)
        selected.push_back(f->logical());
    std::string all;
    const std::vector<std::string> lists = OSISPON->acItensDesig(l.anEx, selected, all);
    for (std::size_t i = 0; i < l.anEx.size(); ++i) {
        // Unchecked rows keep their lists.
        if (!selected[i]) continue;
        const std::string list =
            CPICTLISTA(i < lists.size() ? lists[i] : std::string(), kTamItens, true);
        *l.itens[i] = Value(list);
        // Sets both the bound Value and the shown text.
        if (l.gets[i]) l.gets[i]->cTexto(semBrancosDireita(list));
    }
}

bool LDESIGOK() {
    LugarEquipe& l = lugar();
    EXAMDBF* t = exames();
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    // Outside the open consensus window this returns false without writing anything.
    if (!l.aberta || l.atividade != 1110 || !t || !crit) return false;
    bool any = false;
    for (const auto& f : l.flags)
        any = any || f->logical();
    // At least one examiner must stay checked.
    if (!any) {
        INFORMACAO("Você não confirmou nenhum "_w + nomeEx() + " para o consenso.");
        return false;
    }
    // The lists as they will be stored: an empty one of a checked examiner is "NENHUM".
    std::vector<std::string> lists;
    // Validation runs before any record is touched and stops at the first checked row whose list
    // lVrfLstCods refuses.
    for (std::size_t i = 0; i < l.anEx.size(); ++i) {
        if (l.gets[i]) l.gets[i]->AtzVariavel();
        std::string text = semBrancos(texto(*l.itens[i]));
        if (l.flags[i]->logical()) {
            if (text.empty()) text = "NENHUM";
            if (!crit->lVrfLstCods(text, l.gets[i], 0, -1, true)) return false;
        }
        // Unchecked rows keep their text as typed, even empty, without validation.
        lists.push_back(text);
    }
    // Every row goes onto its own examiner's record, sought by number; an examiner that is
    // gone meanwhile is skipped, and told. All records are held before the first is written.
    AreaSelecionada caller;
    // The examiners table in order 1, where each examiner is sought by number.
    AreaPropria a(*t, 1);
    if (!a.ok()) return false;
    std::vector<long> records(l.anEx.size(), 0);
    std::vector<long> held;
    for (std::size_t i = 0; i < l.anEx.size(); ++i)
        if (lBusca(*a, cStrN(l.anEx[i], 5))) {
            records[i] = a->recNo();
            held.push_back(records[i]);
        }
    const std::string warning = "As informações da janela não puderam ser salvas."_w + "\r\r" +
                                "Feche outras janelas que estejam exibindo dados dos " +
                                CTRADUZTOKEN("Examinadores") + " e tente novamente.";
    // If any found record cannot be locked, nothing is written.
    if (!t->lTrava(held)) {
        ALERTA(warning);
        return false;
    }
    bool ok = true;
    // Writing stops at the first record that lGravaRegistro fails on.
    for (std::size_t i = 0; i < l.anEx.size() && ok; ++i) {
        if (records[i] == 0) continue;
        const bool flag = l.flags[i]->logical();
        const std::string text = lists[i];
        ok = lGravaRegistro(
            *t, *a, records[i],
            [flag, &text](table::WorkArea& w) {
                // Writes the check-box state and the list, encrypted and padded to kTamItens.
                return w.fieldPut("USAPONT", flag) &&
                       GravaCripto(w, "ITENS", cPad(text, kTamItens));
            },
            true);
    }
    // Unlocks the held records whether or not writing succeeded.
    t->nDestrava(held);
    if (!ok) {
        ALERTA(warning);
        return false;
    }
    std::vector<std::string> gone;
    for (std::size_t i = 0; i < l.anEx.size(); ++i)
        if (records[i] == 0)
            gone.push_back(i < l.rotulos.size() ? l.rotulos[i] : cStrN(l.anEx[i], 5));
    // One missing examiner gets a singular message; several are listed one per line.
    if (gone.size() == 1)
        ALERTA("Os dados do "_w + nomeEx() + " " + gone[0] +
               " não foram salvos: ele foi excluído do cadastro em outra janela depois que "_w
               "esta foi aberta."_w);
    if (gone.size() > 1) {
        std::string list;
        for (const std::string& g : gone)
            list += "\r" + g;
        ALERTA("Os dados dos "_w + CTRADUZTOKEN("Examinadores") +
               " abaixo não foram salvos: eles foram excluídos do cadastro em outra janela "_w
               "depois que esta foi aberta.\r"_w +
               list);
    }
    // True even when some examiners were gone, once the others are written.
    return true;
}

bool LDESIGFIM() {
    // Close handler of the consensus window, also called by tomaLugar. Rows not yet saved are
    // dropped, and it always returns true.
    LugarEquipe& l = lugar();
    if (EXAMDBF* t = exames())
        if (l.area) t->lFecha(l.area);
    l = LugarEquipe{};
    return true;
}

} // namespace vorlap
