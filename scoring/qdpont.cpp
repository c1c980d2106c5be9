/*
 * Keeps at most one score grid open, with its state in a single static Grade that QDPONT fills,
 * the three accessors read and LQDPONTFIM resets. QDPONT checks the activity, then reuses or
 * closes any open grid. It opens a work area on PONEX for the examiner activities 2200 and 2210,
 * or on PONITEM for the others, and builds the dialog and the browser with its edit action and row
 * colour. It also registers a table notification that forwards changes to the browser, and lays
 * out the form buttons. LQDPONTFIM is the dialog's may-close action, and LQDPONTATZPERC edits one
 * examiner score in a work area of its own.
 */
#include "scoring/qdpont.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "scoring/entradasform.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <QPointer>
#include <algorithm>

namespace vorlap {

namespace {

// The state of the one open grid.
struct Grade {
    // The flag that every accessor, QDPONTPOS and LQDPONTFIM test first; while it is false the
    // other fields are ignored.
    bool aberta = false;
    int atividade = 0;
    int tipo = 0; // 1 examiner grid on PONEX, 2 item grid on PONITEM
    // QPointer turns null once the dialog object is destroyed, so QDPONT's reuse test through
    // dlg.data() skips a window that no longer exists.
    QPointer<CAIXADIALOGOVORLANE> dlg;
    SWBROWSER* brw = nullptr;
    int area = 0;
    // The id that nAcaoNotificacao returned; 0 means none was registered, and LQDPONTFIM removes
    // it only when it is nonzero.
    int acao = 0; // notification slot on the table object
};

// A function-local static, so there is one grid state per process, built on first use.
Grade& grade() {
    static Grade g;
    return g;
}

// Type 1 answers PONEX and any other type PONITEM; the answer is null while the system base is not
// loaded.
SHAREDDBF* tabelaGrade(int type) {
    if (!OBASESIS) return nullptr;
    return type == 1 ? static_cast<SHAREDDBF*>(OBASESIS->oPonEx.get())
                     : static_cast<SHAREDDBF*>(OBASESIS->oPonItem.get());
}

// NUMEX of the control record wins when it is a positive number; otherwise the answer is NEXSIS.
int nExLogado() {
    if (OBASESIS && OBASESIS->oCtrl) {
        const Value v = OBASESIS->oCtrl->uValor("NUMEX");
        if (v.isNumber() && v.number() > 0) return static_cast<int>(v.number());
    }
    return NEXSIS;
}

struct BotaoForm {
    std::string texto;
    std::string form;
    int liberacao = 0;       // the activity whose release enables it, 0 always enabled
    bool item = false;       // the form takes the current row's item
    bool examinador = false; // the form takes the current row's examiner
};

// Entries written as {"Form. 3", "FORM3"} keep liberacao 0 and both flags false. In 2220, 3M and
// 5M exist only with lFormMedia, and each is enabled by its own release activity.
std::vector<BotaoForm> botoesForm(int activity) {
    switch (activity) {
    case 2200:
        return {{"Form. 2", "FORM2", 0, false, true}};
    case 2210:
        return {{"Form. 2", "FORM2", 0, false, true}, {"Form. 3", "FORM3"}, {"Form. 3R", "FORM3R"}};
    case 2220: {
        std::vector<BotaoForm> b;
        if (OPARMSIS && OPARMSIS->lFormMedia) {
            b.push_back({"Form. 3M", "FORM3M", 2770});
            b.push_back({"Form. 5M", "FORM5M", 2840});
        }
        b.push_back({"Form. 3R", "FORM3R", 2780});
        return b;
    }
    case 2230:
        return {{"Form. 1B", "FORM1B", 0, true},
                {"Form. 3C", "FORM3C"},
                {"Form. 3R", "FORM3R"},
                {"Form. 4C", "FORM4C"},
                {"Form. 5C", "FORM5C"}};
    case 2250:
        return {{"Form. 3V", "FORM3V"}, {"Form. 4V", "FORM4V"}, {"Form. 5V", "FORM5V"}};
    default:
        return {};
    }
}

// The current row's field of the grid's area.
std::string campoAtual(const char* name) {
    // Answers "" when the grid has no area or its row is at end of file, so the form buttons then
    // pass an empty item or no examiner.
    table::WorkArea* a = table::area(grade().area);
    if (!a || a->eof()) return {};
    return dados::semBrancos(dados::cCampo(*a, name));
}

} // namespace

// Each accessor answers 0 or null while no grid is open, so callbacks that outlive the grid reach
// nothing.
int nQdPontAtividade() {
    return grade().aberta ? grade().atividade : 0;
}

JANELA* oQdPontJanela() {
    return grade().aberta ? grade().dlg.data() : nullptr;
}

SWBROWSER* oQdPontBrowser() {
    return grade().aberta ? grade().brw : nullptr;
}

// Both grids seek on order 1. An examiner grid uses the 5-wide examiner number followed by the
// item padded to 7, or the examiner part alone when the item is empty. An item grid uses the
// 4-wide candidate NCANDSIS followed by the padded item. An examiner grid without an examiner, or
// an item grid without an item, does not move.
void QDPONTPOS(const std::string& item, std::optional<int> examiner) {
    Grade& g = grade();
    table::WorkArea* a = table::area(g.area);
    if (!g.aberta || !a) return;
    std::string key;
    if (g.tipo == 1) {
        if (!examiner) return;
        key = dados::cStrN(*examiner, 5) + (item.empty() ? std::string() : dados::cPad(item, 7));
    } else {
        if (item.empty()) return;
        key = dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7);
    }
    dados::AreaSelecionada keep;
    table::selectArea(g.area);
    const int order = a->order();
    const long record = a->recNo();
    // The user's chosen order is restored after the seek, and a failed seek returns to the saved
    // record, so the grid stays where it was.
    a->setOrder(1);
    const bool found = dados::lBusca(*a, key);
    a->setOrder(order);
    if (!found) a->goTo(record);
    if (g.brw) g.brw->Situa();
}

// The notification is removed before the area is closed. Resetting to Grade{} clears aberta, so
// the accessors answer nothing afterwards. The answer is always true, so the window may always
// close.
bool LQDPONTFIM() {
    Grade& g = grade();
    if (!g.aberta) return true;
    if (g.brw) g.brw->Suspende();
    if (SHAREDDBF* t = tabelaGrade(g.tipo)) {
        if (g.acao) t->RemoveAcaoNotificacao(g.acao);
        if (g.area) t->lFecha(g.area);
    }
    g = Grade{};
    return true;
}

void QDPONT(int activity, const std::string& itemGiven, std::optional<int> examinerGiven) {
    static const int atividades[] = {2200, 2210, 2220, 2230, 2250};
    // Only 2200, 2210, 2220, 2230 and 2250 open a grid; any other activity shows an error and
    // returns.
    if (std::find(std::begin(atividades), std::end(atividades), activity) == std::end(atividades)) {
        ERRO("Atividade invalida para procedimento QdPont()");
        return;
    }
    Grade& g = grade();
    // With a grid open: for the same activity it is brought forward, repositioned and refreshed.
    // For another activity its window must agree to end, or the user is told to close it and
    // nothing opens. When dlg is already null, only the stale state is cleared.
    if (g.aberta) {
        if (CAIXADIALOGOVORLANE* d = g.dlg.data()) {
            d->nEstado(1);
            d->RecebeFoco();
            if (g.atividade == activity) {
                QDPONTPOS(itemGiven, examinerGiven);
                if (g.brw) g.brw->Refresca();
                return;
            }
            if (!d->lFim()) {
                INFORMACAO(
                    "Feche essa janela de pontuações para poder acionar a função desejada."_w);
                return;
            }
        }
        LQDPONTFIM();
    }
    if (LATVOBSOLETA(activity)) return;
    if (!OBASESIS || !OBASESIS->oPonEx || !OBASESIS->oPonItem || !OBASESIS->oCrit) return;
    CRITDBF* crit = OBASESIS->oCrit.get();
    const std::string item = itemGiven.empty() ? crit->cCodCritAnt(-1, "") : itemGiven;
    const int examiner = examinerGiven.value_or(nExLogado());
    // The visible row count is the number of codes limited to 1..10: 25 codes give 10 rows and
    // none gives 1. It is passed to the browser as -linhas.
    const int linhas = std::max(1, std::min(10, static_cast<int>(crit->acCodCrit(1, -1).size())));

    // 2200 and 2210 are examiner grids on PONEX; 2220, 2230 and 2250 are item grids on PONITEM.
    const int tipo = activity <= 2210 ? 1 : 2;
    const std::string nomeEx = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    std::string id, title;
    std::vector<std::string> colunas;
    switch (activity) {
    case 2200:
        id = "PonExIndividual";
        title = "Pontuações do "_w + nomeEx;
        colunas = {"INIEX", "CODCRIT", "PERC1", "DHATZ1"};
        break;
    case 2210:
        id = "PonExRevista";
        title = "Pontuações revistas do "_w + nomeEx;
        colunas = {"INIEX", "CODCRIT", "PERC1", "PERC2", "DHATZ2"};
        break;
    case 2220:
        id = "PonItemAgregada";
        title = "Pontuações agregadas dos "_w + CTRADUZTOKEN("Examinadores");
        colunas = {"CODCRIT", "MED", "MDNA", "VAR"};
        break;
    case 2230:
        id = "PonItemConsenso";
        title = "Pontuações de Consenso"_w;
        colunas = {"CODCRIT", "MED", "MDNA", "VAR", "PERCC1", "DISCU1", "DHATZ1"};
        break;
    default:
        id = "PonItemPosVisita";
        title = "Pontuações de Consenso Pós-Visita"_w;
        colunas = {"CODCRIT", "MED", "MDNA", "VAR"};
        // The pre-visit consensus column appears unless the parameters exist and lPreCons is
        // false.
        if (!OPARMSIS || OPARMSIS->lPreCons) colunas.push_back("PERCC1");
        for (const char* c : {"PERCC2", "DISCU2", "DHATZ2"})
            colunas.push_back(c);
        break;
    }

    // The state is marked open before SWDIALOGO, so that LQDPONTFIM as the close action and the
    // activation callback through oQdPontBrowser find the grid open.
    g.aberta = true;
    g.atividade = activity;
    g.tipo = tipo;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        id, title, true, true, JANELAAPLICATIVO::principal(), [] { return LQDPONTFIM(); }, state);
    g.dlg = dlg;
    // Back in the grid: what another program copy saved meanwhile shows, without a row click.
    dlg->bAoAtivar = [] {
        if (SWBROWSER* b = oQdPontBrowser()) b->lAtzOutraCopia();
    };

    SHAREDDBF* table = tabelaGrade(tipo);
    PONEXDBF* ponex = OBASESIS->oPonEx.get();
    PONITEMDBF* ponitem = OBASESIS->oPonItem.get();
    // An item grid first updates PONITEM for the candidate, then adds the examiners' percentage
    // columns after the listed ones, at position size + 1.
    if (tipo == 2) {
        ponitem->lAtualiza(NCANDSIS);
        ponitem->InsColsPercExs(colunas, static_cast<int>(colunas.size()) + 1);
    }
    // Group gaps of 4 in every grid: the form buttons, a group of their own, stand 4 from the
    // grid's list, which a gap of 8 between groups would never allow.
    dlg->Espacamentos(2, 2, 4, 4);
    g.area = table->nAbre();
    // On failure the dialog is ended and the state reset, so no half-open grid remains.
    if (g.area == 0) {
        ERRO("Não foi possível abrir a tabela de pontuações."_w);
        dlg->lFim();
        LQDPONTFIM();
        return;
    }
    table::area(g.area)->setOrder(1);
    table::area(g.area)->goTop();
    QDPONTPOS(item, tipo == 1 ? std::optional<int>(examiner) : std::nullopt);

    std::optional<BOTAOBRW> modifica;
    BlocoColuna duplo;
    std::string dica;
    const int area = g.area;
    Acao edita;
    // Only 2220, the aggregated view, gets no edit action, and so no modify button, double click
    // or hint. The lambdas capture the area number, not the Grade.
    if (activity == 2200 || activity == 2210) {
        const bool revised = activity == 2210;
        edita = [dlg, ponex, area, revised] { ponex->lEdita(dlg, nullptr, area, revised); };
    } else if (activity == 2230 || activity == 2250) {
        const int stage = activity == 2230 ? 1 : 2;
        edita = [dlg, ponitem, area, stage] { ponitem->lEdita(dlg, nullptr, area, stage); };
    }
    if (edita) {
        modifica =
            BOTAOBRW{edita, activity <= 2210 ? "Modificar percentual"
                                             : "Modificar percentual e discussão de consenso"_w};
        duplo = [edita](const Value&) { edita(); };
        dica = "Duplo clique para modificar";
    }
    BlocoLinha cores;
    // In the revision grid the logged-in examiner's rows take that examiner's colour, read once
    // here; other rows answer an empty Value, which gives them no colour. The examiner number is
    // read again for each row.
    if (activity == 2210 && OBASESIS->oExam) {
        const long cor = OBASESIS->oExam->nCorEx(nExLogado());
        cores = [area, cor](int) {
            table::WorkArea* a = table::area(area);
            if (a && !a->eof() && static_cast<int>(dados::nCampo(*a, "NUMEX")) == nExLogado())
                return Value(static_cast<double>(cor));
            return Value();
        };
    }
    const double largura = tipo == 2 ? -40 : activity == 2210 ? -25 : -20;
    // Only 2200 filters its rows, to the examiner's own records, for example "NUMEX==12" for
    // examiner 12.
    const std::string preFiltro = activity == 2200 ? "NUMEX==" + std::to_string(examiner) : "";
    SWBROWSER* brw =
        (new SWBROWSER)
            ->Cria(id, table, g.area, table->anIndCampo(colunas), largura, -linhas, std::nullopt,
                   modifica, std::nullopt, 31, preFiltro, {}, tipo == 1 ? 1 : 0,
                   tipo == 1 ? std::vector<int>{1, 2} : std::vector<int>{}, std::nullopt, {}, {},
                   duplo, {}, dlg, {}, dica, cores);
    g.brw = brw;
    // The handler goes through oQdPontBrowser, so after LQDPONTFIM resets the state a late
    // notification does nothing.
    g.acao = table->nAcaoNotificacao([](int a, long r, int k) {
        if (SWBROWSER* b = oQdPontBrowser()) b->TrataAtz(a, r, k);
    });
    CONTROLE* lista = brw->oDlb;
    brw->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    // An item grid reaches the window's right edge, so that the rows of form buttons that end
    // at its right edge widen the window until they clear the browser's tools beside them.
    brw->InfoTam(tipo == 2 ? TAM_ATEBORDA : 1, tipo == 2 ? 0 : 1, 1, 1);

    // The form buttons.
    dlg->NovoGrupo();
    // "Fechar" is created before the form buttons because both layouts position them relative to
    // it.
    BOTAO* fechar = SWBOTSAI(dlg);
    std::vector<BOTAO*> botoes;
    for (const BotaoForm& f : botoesForm(activity)) {
        // A copy is captured because f refers into the temporary vector that botoesForm returned,
        // which is gone when a button is clicked.
        BotaoForm bf = f;
        BOTAO* b = SWBOTAO(
            f.texto,
            [bf, tipo] {
                std::optional<std::string> it;
                std::optional<int> ex;
                // The item and examiner are read from the current row at click time. An examiner
                // is passed only in examiner grids, and an empty NUMEX passes none.
                if (bf.item) it = campoAtual("CODCRIT");
                if (bf.examinador && tipo == 1) {
                    const std::string n = campoAtual("NUMEX");
                    if (!n.empty()) ex = std::atoi(n.c_str());
                }
                ACIONAFORM(bf.form, it, ex);
            },
            TAM_AUTO, dlg);
        // Only buttons gated by a release activity have their state set, and only once, when the
        // window is built.
        if (f.liberacao) b->Habilita(LFORMLIBERADO(f.liberacao));
        botoes.push_back(b);
    }
    if (tipo == 1) {
        // A single button, as in 2200, sits at the bottom-left corner.
        if (botoes.size() == 1) {
            botoes[0]->InfoPos(POS_ESQUERDA, dlg, 0, POS_BASE, dlg, 0);
        } else {
            // A column at the right edge, each 4 above the next, the last 4 above "Fechar".
            CONTROLE* below = fechar;
            // Buttons are placed from last to first, each 4 above the one placed before. For 2210
            // this gives Form. 3R above Fechar, Form. 3 above 3R and Form. 2 on top.
            for (auto it = botoes.rbegin(); it != botoes.rend(); ++it) {
                (*it)->InfoPos(POS_DIREITA, dlg, 0, POS_ACIMA, below, 4);
                below = *it;
            }
        }
    } else {
        // Two right-aligned rows under the grid, the first half (rounded up) above, and
        // "Fechar" in the bottom-right corner under them.
        const std::size_t first = (botoes.size() + 1) / 2;
        CONTROLE* lowest = lista;
        for (std::size_t i = 0; i < botoes.size(); ++i) {
            const bool row1 = i < first;
            // Each row is chained from right to left. Its last button is right-aligned with the
            // list, and every other button sits 4 before its right neighbour. The lower row hangs
            // under botoes[first - 1], the upper row's rightmost button.
            const std::size_t last = row1 ? first - 1 : botoes.size() - 1;
            CONTROLE* above = row1 ? lista : static_cast<CONTROLE*>(botoes[first - 1]);
            if (i == last)
                botoes[i]->InfoPos(POS_DIREITA, lista, 0, POS_ABAIXO, above, 4);
            else
                botoes[i]->InfoPos(POS_ANTES, botoes[i + 1], 4, POS_ABAIXO, above, 4);
            // lowest ends as the last button of the bottom row, so Fechar goes below both rows.
            if (i == last) lowest = botoes[i];
        }
        fechar->InfoPos(POS_DIREITA, dlg, 0, POS_ABAIXO, lowest, 4);
        if (activity == 2230 || activity == 2250) {
            // A consensus figure no person saved at its stage shows in parentheses: before the
            // visit the automatic proposal, after it also the value that stage 2 follows.
            ROTULO* legenda = SWROTULO(PONITEMDBF::cLegendaPercMarcado(activity != 2230),
                                       POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
            legenda->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, fechar, 4);
        }
    }
    dlg->Abre(false, state);
    ATZCONTEXTO(dlg, g.area);
}

// Opens its own PONEX area, independent of any open grid, and seeks the examiner's record of the
// item on order 1 before editing it.
bool LQDPONTATZPERC(int examiner, const std::string& item, bool revised, JANELA* owner) {
    if (!OBASESIS || !OBASESIS->oPonEx) return false;
    PONEXDBF& t = *OBASESIS->oPonEx;
    dados::AreaSelecionada keep;
    const int area = t.nAbre();
    if (area == 0) return false;
    table::WorkArea* a = table::area(area);
    a->setOrder(1);
    dados::lBusca(*a, dados::cStrN(examiner, 5) + dados::cPad(item, 7));
    const bool saved = t.lEdita(owner, nullptr, area, revised);
    t.lFecha(area);
    // Only an item grid gets the notice.
    if (saved && grade().aberta && grade().tipo == 2) {
        const int act = grade().atividade;
        const std::string kind = act == 2220   ? "agregadas"
                                 : act == 2230 ? "de Consenso"
                                               : "de Consenso Pós-Visita"_w;
        INFORMACAO("O quadro de pontuações "_w + kind +
                   " precisa ser fechado e reaberto para refletir essa alteração."_w);
    }
    return saved;
}

} // namespace vorlap
