/*
 * Opens the site-visit windows: three PV/OV windows that share one place, and two registers, each
 * with a place of its own. Each opener opens an area on its table and installs a notification
 * listener that forwards table changes to the place's browser. It then builds a dialog with a
 * browser and buttons and opens it. The dialog's close action undoes these steps through fimPVsOVs
 * or fimCadastro and resets the place. The PV/OV accessors report a window only while the place is
 * marked open, which MARCAPVSOVS does before an opener runs. An opener that fails resets the
 * place, and services set by instalaServicosVisita replace data preparation and beeps.
 */
#include "editors/visita.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "editors/janelas.h"
#include "editors/privacidade.h"
#include "platform/table/workarea.h"
#include "scoring/entradasform.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/ui/window.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QPointer>
#include <cstdlib>

namespace vorlap {

using namespace dados;

namespace {

// Every member starts empty. bipe then falls back to a system beep and REGPVSSTD to an
// unavailable-function notice, and no debug beep sounds.
ServicosVisita& servicos() {
    static ServicosVisita s;
    return s;
}

void bipe(int kind) {
    if (servicos().bipe)
        servicos().bipe(kind);
    else
        W32_MESSAGEBEEP(kind);
}

// Empty when no system parameters are loaded, so the texts then lack the word.
std::string iniRA() {
    return OPARMSIS ? OPARMSIS->cIniRA : std::string();
}

// nullptr when no base is loaded or when its PV table is not a PONVERDBF.
PONVERDBF* pontos() {
    return OBASESIS ? dynamic_cast<PONVERDBF*>(OBASESIS->oPonVer.get()) : nullptr;
}

// The place of the PV/OV windows.
struct LugarPVs {
    // Set only by MARCAPVSOVS; while it is false the accessors report no window.
    bool aberta = false;
    int atividade = 0;
    // Becomes null by itself when the dialog is destroyed.
    QPointer<CAIXADIALOGOVORLANE> dlg;
    SWBROWSER* brw = nullptr;
    // 0 means that no area is open.
    int area = 0;
    int acao = 0;   // the listener on the PV table
    int acaoRa = 0; // the listener on the team-report comments (observations)
    // True only after REGOVS's Relaciona succeeded, so FimRelacao runs only in that case.
    bool relacao = false;
};

LugarPVs& lugar() {
    static LugarPVs l;
    return l;
}

// Hands every notification of the tables to the open browser.
AcaoNotificacao repassa(SWBROWSER** browser) {
    // Captures the address of the place's browser field rather than the browser. A listener
    // installed before the browser exists therefore reaches it once it is set, and stops reaching
    // it once the place is reset. The places are statics, so the address stays valid.
    return [browser](int area, long record, int kind) {
        // Each notification gives a debug beep of 64 when that service is set.
        if (servicos().debugBeep) servicos().debugBeep(64);
        if (*browser) (*browser)->TrataAtz(area, record, kind);
    };
}

// The closing of the PV/OV window: the browser stops, the listeners go, the relation ends,
// the area closes and the place is free.
bool fimPVsOVs() {
    LugarPVs& l = lugar();
    // Each step checks its own field. A place that got only part of the way, as when REGOVS fails
    // to relate, is undone only as far as it got.
    if (l.brw) l.brw->Suspende();
    PONVERDBF* pv = pontos();
    if (pv) {
        if (l.acao) pv->RemoveAcaoNotificacao(l.acao);
        if (l.relacao) pv->FimRelacao();
        if (l.area) pv->lFecha(l.area);
    }
    if (l.acaoRa && OBASESIS && OBASESIS->oComRa) OBASESIS->oComRa->RemoveAcaoNotificacao(l.acaoRa);
    // Leaves aberta false, so the accessors report no window.
    l = LugarPVs{};
    // Always true, so the dialog closes.
    return true;
}

// The current row's examiner and PV code, for the forms of one PV; empty when the list is
// empty.
bool pvAtual(int area, std::string& code, int& examiner) {
    table::WorkArea* a = table::area(area);
    // There is no PV at end or start of file, or on a record number of 0 or less; the caller then
    // opens the form by items.
    if (!a || a->eof() || a->bof() || a->recNo() <= 0) return false;
    code = cCampo(*a, "CODPV");
    examiner = static_cast<int>(nCampo(*a, "NUMEX"));
    return true;
}

bool listaVazia(SWBROWSER* brw) {
    if (!brw) return true;
    // Refreshes the row count before reading it; a missing browser counts as an empty list.
    brw->Situa(true);
    return brw->nLinhas <= 0;
}

// "Form. 9" / "Form. 9R": by items for an empty list, else for the current PV (its code as
// the item, its examiner).
void abreForm9(const std::string& form, SWBROWSER* brw, int area) {
    std::string code;
    int examiner = 0;
    if (listaVazia(brw) || !pvAtual(area, code, examiner)) {
        ACIONAFORM(form);
        return;
    }
    // For example, a current PV with examiner 12 gives ACIONAFORM(form, code, 12).
    ACIONAFORM(form, code, examiner);
}

long registroAtual(int area) {
    table::WorkArea* a = table::area(area);
    // 0 when there is no area or it is at end of file; the callers then do nothing.
    return a && !a->eof() ? a->recNo() : 0;
}

// A register's place.
struct LugarCadastro {
    // Set before the area opens in abreCadastro, so a register that is still open is brought
    // forward instead of reopened.
    bool aberta = false;
    QPointer<CAIXADIALOGOVORLANE> dlg;
    SWBROWSER* brw = nullptr;
    int area = 0;
    int acao = 0;
};

// Two separate statics, so both registers can be open together without sharing a place.
LugarCadastro& lugarLocais() {
    static LugarCadastro l;
    return l;
}
LugarCadastro& lugarContatos() {
    static LugarCadastro l;
    return l;
}

} // namespace

void instalaServicosVisita(ServicosVisita services) {
    // Replaces all services at once; an empty set brings back the defaults.
    servicos() = std::move(services);
}

JANELA* oJanelaPVsOVs() {
    // dlg.data() can be null when the dialog is gone even though the place is still marked.
    return lugar().aberta ? lugar().dlg.data() : nullptr;
}
int nAtividadePVsOVs() {
    return lugar().aberta ? lugar().atividade : 0;
}
SWBROWSER* oBrowserPVsOVs() {
    return lugar().aberta ? lugar().brw : nullptr;
}
JANELA* oJanelaLocais() {
    return lugarLocais().aberta ? lugarLocais().dlg.data() : nullptr;
}
JANELA* oJanelaContatos() {
    return lugarContatos().aberta ? lugarContatos().dlg.data() : nullptr;
}

void MARCAPVSOVS(int activity) {
    // Clears every field first, so the new window keeps no area, listener or browser from an
    // earlier one.
    lugar() = LugarPVs{};
    lugar().aberta = true;
    lugar().atividade = activity;
}

bool LFIMPVSOVS() {
    return fimPVsOVs();
}

std::string CCABECALHOCOMRA(const table::WorkArea& c) {
    const int examiner = static_cast<int>(nCampo(c, "NUMEX"));
    const std::string sep = "    ";
    // The fields are joined by four blanks. For example, sign 3 with no note for the PVs and topic
    // "1.1-1" ends "...: 1.1-1    Sinal: " followed by CPFOMPARAC(3), then "    VV: Não".
    return "Comentário "_w + iniRA() + sep + "Ex: " + CINIEXPROTEGIDA(examiner) + sep + "Cód: "_w +
           cCampo(c, "CODRA") + sep + CTRADUZTOKEN("Topico") + ": " +
           semBrancos(cCampo(c, "CODCRIT")) + sep +
           "Sinal: " + CPFOMPARAC(static_cast<int>(nCampo(c, "PFOM"))) + sep +
           "VV: " + (c.fieldGet("CVV").logical() ? "Sim" : "Não"_w);
}

std::string CTEXTOCOMRA(const table::WorkArea& c) {
    std::string text = cCampoDecripto(c, "TEXTO");
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    const int index = static_cast<int>(nCampo(c, "INDREQ"));
    // A prefix is added only when the criteria use requirements and INDREQ is a valid 1-based
    // index into both lists. For example, INDREQ 2 gives the prefix for classes[1], a blank,
    // texts[1] and a CRLF, followed by the comment text.
    if (crit && crit->lUsaReqs && index > 0) {
        std::vector<int> classes;
        std::vector<std::string> texts;
        crit->InfoReqsCrit(semBrancos(cCampo(c, "CODCRIT")), classes, texts);
        const std::size_t i = static_cast<std::size_t>(index);
        if (i <= texts.size() && i <= classes.size())
            text = CRITDBF::cPrefixoReq(classes[i - 1]) + " " + texts[i - 1] + "\r\n" + text;
    }
    return text;
}

void REGPVS(const std::string& key, Acao refresh, JANELA* owner) {
    LugarPVs& l = lugar();
    PONVERDBF* pv = pontos();
    // Without the PV table or the comments table the place is reset and nothing opens.
    if (!pv || !OBASESIS->oComRa) {
        l = LugarPVs{};
        return;
    }
    std::string heading, text, note, topic;
    int sign = 0;
    {
        // The comment is read in its own area, which closes at the end of this block, before the
        // PV area opens.
        AreaPropria a(*OBASESIS->oComRa, 1);
        // An empty key, or a key with no comment, resets the place without any message.
        if (!a.ok() || key.empty() || !lBusca(*a, key)) {
            l = LugarPVs{};
            return;
        }
        heading = CCABECALHOCOMRA(*a);
        text = CTEXTOCOMRA(*a);
        note = cCampoDecripto(*a, "TPV");
        topic = semBrancos(cCampo(*a, "CODCRIT"));
        sign = static_cast<int>(nCampo(*a, "PFOM"));
    }
    AreaSelecionada caller;
    l.area = pv->nAbre();
    if (l.area == 0) {
        ERRO("Não foi possível abrir a tabela de Pontos de Verificação."_w);
        l = LugarPVs{};
        return;
    }
    // Installed before the browser exists; repassa reads l.brw at each notification.
    l.acao = pv->nAcaoNotificacao(repassa(&l.brw));

    int state = 1;
    // Kept in a shared pointer so that the copyable close action calls this one refresh. The place
    // is freed before the refresh runs.
    auto done = std::make_shared<Acao>(std::move(refresh));
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "RegistroPVsComRA", "Edição dos PVs de um comentário "_w + iniRA(), true, true,
        owner ? owner : JANELAAPLICATIVO::principal(),
        [done] {
            fimPVsOVs();
            if (*done) (*done)();
            return true;
        },
        state);
    l.dlg = dlg;
    const int area = l.area;
    ROTULO* head = SWROTULO(heading, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
    auto textVar = std::make_shared<Value>(text);
    CAIXAEDICAOMEMO* memo = SWMEMO(vinculoDe(textVar), POS_ESQUERDA, -39, -3, true, dlg,
                                   "Comentário selecionado para gerar Pontos de Verificação"_w);
    ROTULO* label =
        SWROTULO("Pontos de Verificação desse comentário"_w, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);

    // New PVs start from the comment's key, topic, sign and note.
    auto novo = [pv, dlg, area, key, topic, sign, note] {
        pv->lEditaPVs(true, dlg, area, false, key, topic, std::nullopt, sign, note);
    };
    auto modifica = [pv, dlg, area, key] {
        // Modify and delete do nothing on an empty list.
        if (listaVazia(lugar().brw)) return;
        pv->lEditaPVs(false, dlg, area, false, key, std::nullopt, std::nullopt, std::nullopt, "");
    };
    auto exclui = [pv, area] {
        if (listaVazia(lugar().brw)) return;
        if (const long r = registroAtual(area)) pv->lExclui(area, r);
    };
    // The filter NUMCODRA == key lists only this comment's PVs, and a double click modifies the
    // current one.
    SWBROWSER* brw =
        (new SWBROWSER)
            ->Cria(
                "PonVerPVs", pv, area,
                pv->anIndCampo({"INIEX", "CODPV", "TEXTO", "LOCAL", "CARGO", "CONTATO", "GRUPO",
                                "DTCONT", "DHATZ"}),
                -39, -5, BOTAOBRW{novo, "Novo Ponto de Verificação"_w},
                BOTAOBRW{modifica, "Modificar Ponto de Verificação"_w},
                BOTAOBRW{exclui, "Excluir Ponto de Verificação"_w}, 0, "NUMCODRA == '" + key + "'",
                "cNtxGrupoPV()", 0, {}, std::nullopt, {}, {},
                [modifica](const Value&) { modifica(); }, {}, dlg, "Duplo clique para modificar");
    l.brw = brw;

    dlg->NovoGrupo();
    BOTAO* fechar = SWBOTSAI(dlg);
    // Reads lugar().brw at the click, so it follows the place rather than a captured browser.
    BOTAO* form9 = SWBOTAO(
        "Form. 9", [area] { abreForm9("FORM9", lugar().brw, area); }, TAM_AUTO, dlg);
    // The heading sits at the top left, the memo 4 below it, the label 8 below the memo, the
    // browser 4 below the label, and "Form. 9" 4 before the close button at the bottom.
    head->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    memo->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, head, 4);
    memo->InfoTam(1, 1, 2, 1);
    label->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, memo, 8);
    brw->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, label, 4);
    brw->InfoTam(1, 1, 2, 2);
    form9->InfoPos(POS_ANTES, fechar, 4, POS_BASE, dlg, 0);

    // Sets the dialog's context to the comment's topic.
    ATZCONTEXTO(dlg, std::nullopt, "CODCRIT", Value(topic));
    dlg->Abre(true, state, [brw] { brw->RecebeFoco(); });
}

void REGPVSSTD() {
    LugarPVs& l = lugar();
    PONVERDBF* pv = pontos();
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!pv || !crit) {
        l = LugarPVs{};
        return;
    }
    // Read once and used twice: for the preparation on opening and for the "Preparar PVs" button.
    const bool plano2 = crit->lUsaPlano(2);
    // Without the service, funcaoIndisponivel(2410) is called instead.
    auto prepara = [] {
        if (servicos().inicDados)
            servicos().inicDados(2);
        else
            funcaoIndisponivel(2410);
    };
    // The PVs are prepared on opening only when plan 2 is used and the value-2 bit of the
    // control's preparation flags is clear; the button prepares whatever that bit holds.
    if (plano2 && OBASESIS->oCtrl && (OBASESIS->oCtrl->nInicDados() & 2) == 0) prepara();

    AreaSelecionada caller;
    l.area = pv->nAbre();
    if (l.area == 0) {
        ERRO("Não foi possível abrir a tabela de Pontos de Verificação."_w);
        l = LugarPVs{};
        return;
    }
    l.acao = pv->nAcaoNotificacao(repassa(&l.brw));
    // Starts the list at the first record.
    table::area(l.area)->goTop();
    const int area = l.area;

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "RegistroPVsStd", "Complementação de PVs padrão"_w, true, true,
        JANELAAPLICATIVO::principal(), [] { return fimPVsOVs(); }, state);
    l.dlg = dlg;
    auto modifica = [pv, dlg, area] {
        if (listaVazia(lugar().brw)) return;
        pv->lEditaPVs(false, dlg, area, true, "", std::nullopt, std::nullopt, std::nullopt, "");
    };
    auto exclui = [pv, area] {
        if (listaVazia(lugar().brw)) return;
        if (const long r = registroAtual(area)) pv->lExclui(area, r);
    };
    SWBROWSER* brw =
        (new SWBROWSER)
            ->Cria(
                "PonVerPVsStd", pv, area,
                pv->anIndCampo({"SIT", "CRITE", "CRITD", "INIEX", "CODPV", "CODGRUPOPV", "TEXTO",
                                "LOCAL", "CARGO", "CONTATO", "OBS", "GRUPO", "DTCONT", "DHATZ"}),
                -40, -10, std::nullopt,
                BOTAOBRW{modifica, "Modificar Ponto de Verificação padrão"_w},
                BOTAOBRW{exclui, "Excluir Ponto de Verificação padrão"_w},
                BRW_ORDEMCABECALHO | BRW_BUSCA | BRW_ORDEM | BRW_FILTRO, "PADRAO", {}, 1, {1},
                std::nullopt, {}, {}, [modifica](const Value&) { modifica(); }, {}, dlg,
                "Duplo clique para modificar");
    brw->oDlb->DefineAltLinha(2);
    l.brw = brw;
    brw->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    brw->InfoTam(1, 1, 1, 1);
    dlg->NovoGrupo();
    BOTAO* fechar = SWBOTSAI(dlg);
    (void)fechar;
    // The button exists only under plan 2, and its tooltip ends with the word from the parameters.
    if (plano2) {
        BOTAO* preparar = SWBOTAO("Preparar PVs", prepara, TAM_AUTO, dlg, {},
                                  "Criar PVs padrão para "_w + CTRADUZTOKEN("todos os topicos") +
                                      " ainda não comentados no "_w + iniRA());
        preparar->InfoPos(POS_ESQUERDA, dlg, 0, POS_BASE, dlg, 0);
    }
    ATZCONTEXTO(dlg, area);
    dlg->Abre(false, state);
}

void REGOVS() {
    LugarPVs& l = lugar();
    PONVERDBF* pv = pontos();
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!pv || !crit || !OBASESIS->oComRa) {
        l = LugarPVs{};
        return;
    }
    std::vector<std::string> cols = {"SIT",        "CRITE", "CRITD",  "INIEX",   "CODPV",
                                     "CODGRUPOPV", "TEXTO", "CARGO",  "CONTATO", "LOCAL",
                                     "OBS",        "GRUPO", "DTCONT", "DHATZ",   "INIEXRA",
                                     "CODRA",      "PF/OM", "PFOM",   "TEXTORA"};
    // Under plan 2 the PADRAO column comes first.
    if (crit->lUsaPlano(2)) cols.insert(cols.begin(), "PADRAO");

    AreaSelecionada caller;
    l.area = pv->nAbre();
    if (l.area == 0) {
        ERRO("Não foi possível abrir a tabela de Pontos de Verificação."_w);
        l = LugarPVs{};
        return;
    }
    l.acao = pv->nAcaoNotificacao(repassa(&l.brw));
    // On failure, fimPVsOVs removes the listener and closes the area. relacao is still false, so
    // no relation is ended.
    if (pv->Relaciona(l.area) == 0) {
        ERRO("Não foi possível abrir a tabela de comentários "_w + iniRA() + ".");
        fimPVsOVs();
        return;
    }
    l.relacao = true;
    // A second listener, on the comments table, refreshes the same browser when a related comment
    // changes.
    l.acaoRa = OBASESIS->oComRa->nAcaoNotificacao(repassa(&l.brw));
    table::area(l.area)->goTop();
    const int area = l.area;

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "RegistroOVs", "Registro das Observações da Visita"_w, true, true,
        JANELAAPLICATIVO::principal(), [] { return fimPVsOVs(); }, state);
    l.dlg = dlg;
    auto modifica = [pv, dlg, area] {
        if (listaVazia(lugar().brw)) return;
        pv->lEditaObs(area, dlg);
    };
    auto exclui = [pv, area] {
        if (listaVazia(lugar().brw)) return;
        if (const long r = registroAtual(area)) pv->lExclui(area, r);
    };
    SWBROWSER* brw =
        (new SWBROWSER)
            ->Cria(
                "PonVerOVs", pv, area, pv->anIndCampo(cols), -40, -10, std::nullopt,
                BOTAOBRW{modifica,
                         "Registrar ou modificar Observação da Visita e Comentário "_w + iniRA()},
                BOTAOBRW{exclui, "Excluir PV e Observação da Visita"_w},
                BRW_ORDEMCABECALHO | BRW_VERTICAL | BRW_BUSCA | BRW_ORDEM | BRW_FILTRO, {}, {}, 1,
                {1, 2, 3, 4}, std::nullopt, {}, {}, [modifica](const Value&) { modifica(); }, {},
                dlg, "Duplo clique para modificar");
    brw->oDlb->DefineAltLinha(2);
    l.brw = brw;
    brw->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    brw->InfoTam(1, 1, 1, 1);

    dlg->NovoGrupo();
    BOTAO* fechar = SWBOTSAI(dlg);
    BOTAO* form9 = SWBOTAO(
        "Form. 9", [area] { abreForm9("FORM9", lugar().brw, area); }, TAM_AUTO, dlg);
    BOTAO* form9r = SWBOTAO(
        "Form. 9R", [area] { abreForm9("FORM9R", lugar().brw, area); }, TAM_AUTO, dlg);
    // "Form. 9" sits at the top right and "Form. 9R" 4 below it.
    form9->InfoPos(POS_DIREITA, dlg, 0, POS_TOPO, dlg, 0);
    form9r->InfoPos(POS_DIREITA, dlg, 0, POS_ABAIXO, form9, 4);
    (void)fechar;
    // The marks, from the left "-", "=", "+", ending 4 to the left of "Form. 9".
    CONTROLE* right = form9;
    // Each mark goes 4 before the previous control, so sit 1 is placed next to "Form. 9" and sit 3
    // leftmost; the tests show "+" setting SIT 1 and "-" setting SIT 3.
    for (int sit : {1, 2, 3}) {
        const std::string mark = CSITPARAC(sit);
        BOTAO* b = SWBOTAO(
            mark,
            [pv, area, sit] {
                // On an empty list a mark only beeps, with 48.
                if (listaVazia(lugar().brw)) {
                    bipe(48);
                    return;
                }
                // Clicking the same mark twice clears it, as the tests show: "-" twice gives SIT
                // 3, then 0.
                if (const long r = registroAtual(area)) pv->lSinaliza(area, r, sit);
            },
            -2, dlg, {}, "Marcar/desmarcar situação '"_w + mark + "'");
        b->InfoPos(POS_ANTES, right, 4, POS_TOPO, dlg, 0);
        right = b;
    }
    ATZCONTEXTO(dlg, area);
    dlg->Abre(false, state);
}

// --- the registers ---------------------------------------------------------------------------

namespace {

// Holds everything that tells one register from the other: its activity, place and table, the
// privacy prompt's wording, the dialog and browser texts, columns, options and orders, and its
// edit and delete calls.
struct DefCadastro {
    int atividade;
    LugarCadastro* lugar;
    SHAREDDBF* tabela;
    std::string funcao, janela; // the privacy prompt's wording
    std::string id, titulo, brwId, novo, modifica, exclui;
    std::vector<std::string> colunas;
    int opcoes;
    int ordem;
    std::vector<int> ordens;
    std::function<bool(bool, JANELA*, int)> edita;
    std::function<bool(int, long)> excluiReg;
};

bool fimCadastro(LugarCadastro* l, SHAREDDBF* t) {
    // Follows the same order as fimPVsOVs, without a relation, and returns true so that the dialog
    // closes.
    if (l->brw) l->brw->Suspende();
    if (t) {
        if (l->acao) t->RemoveAcaoNotificacao(l->acao);
        if (l->area) t->lFecha(l->area);
    }
    *l = LugarCadastro{};
    return true;
}

void abreCadastro(const DefCadastro& d) {
    LugarCadastro* l = d.lugar;
    // A register already open with a live dialog is brought forward with nEstado(1) and focus, and
    // nothing is asked again. A stale place whose dialog is gone is cleaned up and the register
    // reopens.
    if (l->aberta) {
        if (CAIXADIALOGOVORLANE* w = l->dlg.data()) {
            w->nEstado(1);
            w->RecebeFoco();
            return;
        }
        fimCadastro(l, d.tabela);
    }
    // An obsolete activity or a missing table opens nothing.
    if (LATVOBSOLETA(d.atividade)) return;
    if (!d.tabela) return;
    // If the privacy question is refused, nothing opens; the place is claimed only after the
    // question.
    if (!LCONFIRMALIBERAINIEX(d.funcao, d.janela)) return;
    l->aberta = true;
    AreaSelecionada caller;
    l->area = d.tabela->nAbre();
    // On failure the place is reset, so aberta goes back to false.
    if (l->area == 0) {
        ERRO("Não foi possível abrir a tabela "_w + d.tabela->cArqTabela() + ".");
        *l = LugarCadastro{};
        return;
    }
    table::area(l->area)->goTop();
    // Installed after goTop; repassa reads l->brw at each notification.
    l->acao = d.tabela->nAcaoNotificacao(repassa(&l->brw));
    const int area = l->area;
    SHAREDDBF* t = d.tabela;
    int state = 1;
    // The close action frees only this register's place and table.
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        d.id, d.titulo, false, true, JANELAAPLICATIVO::principal(),
        [l, t] { return fimCadastro(l, t); }, state);
    l->dlg = dlg;
    auto edita = d.edita;
    auto excluiReg = d.excluiReg;
    auto novo = [edita, dlg, area] { edita(true, dlg, area); };
    // Checks the list through l->brw at the click, so an empty list is left alone.
    auto modifica = [edita, dlg, area, l] {
        if (listaVazia(l->brw)) return;
        edita(false, dlg, area);
    };
    auto exclui = [excluiReg, area, l] {
        if (listaVazia(l->brw)) return;
        if (const long r = registroAtual(area)) excluiReg(area, r);
    };
    SWBROWSER* brw =
        (new SWBROWSER)
            ->Cria(
                d.brwId, t, area, t->anIndCampo(d.colunas), -10, -10, BOTAOBRW{novo, d.novo},
                BOTAOBRW{modifica, d.modifica}, BOTAOBRW{exclui, d.exclui}, d.opcoes, {}, {},
                d.ordem, d.ordens, std::nullopt, {}, {}, [modifica](const Value&) { modifica(); },
                {}, dlg, "Duplo clique para modificar");
    l->brw = brw;
    brw->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    brw->InfoTam(TAM_ATEBORDA, 0, 1, 1);
    dlg->NovoGrupo();
    SWBOTSAI(dlg);
    dlg->Abre(false, state);
}

} // namespace

void CADLOC() {
    LOCAISDBF* t = OBASESIS ? OBASESIS->oLocais.get() : nullptr;
    // Activity 2300, a single LOCAL column and no order list. t can be null; abreCadastro then
    // stops at the missing table before the edit calls could run.
    DefCadastro d{2300,
                  &lugarLocais(),
                  t,
                  "cadastramento de locais de visita",
                  "locais de visita",
                  "CadastroLocais",
                  "Cadastramento de Locais de visita",
                  "Locais",
                  "Novo Local",
                  "Modificar Local",
                  "Excluir Local",
                  {"LOCAL"},
                  BRW_ORDEMCABECALHO | BRW_BUSCA,
                  0,
                  {},
                  [t](bool n, JANELA* w, int a) { return t->lEdita(n, w, a); },
                  [t](int a, long r) { return t->lExclui(a, r); }};
    abreCadastro(d);
}

void CADCONT() {
    CARGOSDBF* t = OBASESIS ? OBASESIS->oCargos.get() : nullptr;
    // Activity 2310, columns CARGO and CONTATO, ordered by 1 out of the orders {1, 2}.
    DefCadastro d{2310,
                  &lugarContatos(),
                  t,
                  "cadastramento de contatos para entrevista",
                  "contatos para entrevista",
                  "CadastroContatos",
                  "Cadastramento de Contatos para entrevista",
                  "Cargos",
                  "Novo Contato",
                  "Modificar Contato",
                  "Excluir Contato",
                  {"CARGO", "CONTATO"},
                  BRW_ORDEMCABECALHO | BRW_VERTICAL | BRW_BUSCA | BRW_ORDEM,
                  1,
                  {1, 2},
                  [t](bool n, JANELA* w, int a) { return t->lEdita(n, w, a); },
                  [t](int a, long r) { return t->lExclui(a, r); }};
    abreCadastro(d);
}

} // namespace vorlap
