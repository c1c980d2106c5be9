/*
 * Runs the comment list windows of three tables: individual, depurated and team-report comments.
 * Each table has at most one window, owned by a static slot. abreJanela builds the window's
 * dialog, its browser, an optional situation column, a cell editor from a replaceable factory and
 * a button column that depends on the activity. The LCOM…ACAO functions carry out the buttons'
 * actions, and most of them save the cell before they act. Table notifications and row changes
 * reload the cell and refresh captions, and they are ignored while lSalvando is set. Closing goes
 * through the dialog's may-close block, which saves the cell and then releases everything the
 * opening took.
 */
#include "editors/listacom.h"

#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/comentarios/filtrocom.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/comdepcopia.h"
#include "editors/conclusoes.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/regcomentario.h"
#include "editors/regrascom.h"
#include "platform/table/workarea.h"
#include "scoring/entradasform.h"
#include "scoring/qdpont.h"
#include "support/colour.h"
#include "support/text1252.h"
#include "support/ui/window.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"
#include "toolkit/tabela.h"

#include <map>

namespace vorlap {

namespace {

// The enum's values index slot's array of three (Rex 0, Dep 1, Ra 2), so the order of its members
// must match that array.
enum class Tabela { Rex, Dep, Ra };

// A window keeps its slot after closing, with lFechada set, until the next opening of its table
// replaces it. Callbacks hold a raw pointer to their window and compare it with the slot to detect
// that replacement.
std::unique_ptr<JANELALISTACOM>& slot(Tabela t) {
    static std::unique_ptr<JANELALISTACOM> w[3];
    return w[static_cast<int>(t)];
}

JANELALISTACOM* aberta(Tabela t) {
    JANELALISTACOM* w = slot(t).get();
    // Open means the window exists, has not closed and its dialog pointer is still live.
    return w && !w->lFechada && w->oDlg ? w : nullptr;
}

std::function<void(int)>& bip() {
    // The beep can be replaced through instalaBipListaCom. This code uses kind 16 for an unknown
    // or impossible action and kind 48 when there is no stored comment for the PVs.
    static std::function<void(int)> b = [](int kind) { W32_MESSAGEBEEP(kind); };
    return b;
}

std::string nomeEX() {
    return OPARMSIS ? OPARMSIS->cNomeEX : std::string();
}

// Returns null when no base is loaded. The final return is reached only by a value outside the
// enum.
SHAREDDBF* tabelaDe(Tabela t) {
    if (!OBASESIS) return nullptr;
    switch (t) {
    case Tabela::Rex:
        return OBASESIS->oComRex.get();
    case Tabela::Dep:
        return OBASESIS->oComDep.get();
    case Tabela::Ra:
        return OBASESIS->oComRa.get();
    }
    return nullptr;
}

// The owner's colour, remembered for the window's life (rows repaint often).
long corEx(JANELALISTACOM& w, int examiner) {
    auto it = w.aCorEx.find(examiner);
    if (it != w.aCorEx.end()) return it->second;
    // This is the fixed colour used when the examiner table is absent. It is cached like a real
    // colour.
    long c = 15790320;
    if (OBASESIS && OBASESIS->oExam) c = OBASESIS->oExam->nCorEx(examiner);
    w.aCorEx[examiner] = c;
    return c;
}

// --- the current comment -------------------------------------------------------------------------

table::WorkArea* areaDe(const JANELALISTACOM& w) {
    // Area number 0 means the window has no open area.
    return w.nArea ? table::area(w.nArea) : nullptr;
}

bool listaVazia(const JANELALISTACOM& w) {
    const SWBROWSER* b = w.oBrw.data();
    return !b || b->nLinhas <= 0;
}

// The record of the browser's current row, 0 on an empty list.
long registroLinha(const JANELALISTACOM& w) {
    if (listaVazia(w)) return 0;
    table::WorkArea* a = areaDe(w);
    return a && !a->eof() ? a->recNo() : 0;
}

// The comment an action works on: the one the cell shows, else the browser's current row.
struct Alvo {
    long nReg = 0;    // 0: no stored comment
    std::string cCod; // CODCRIT
    int nEx = 0;
    std::string cCodigo; // CODREX / CODRA
};

// The order of precedence is a stored record in the cell, then a new comment whose item the cell
// already has, then the browser row. For a new comment typed under item code "1.1", the result is
// nReg 0, cCod "1.1", nEx 0 and no code. On an empty list the result is all empty.
Alvo alvo(const JANELALISTACOM& w, const char* codeField) {
    Alvo r;
    const CELULALISTA& c = w.oCel;
    if (c.registro && c.registro() > 0) {
        r.nReg = c.registro();
        r.cCod = c.codCrit ? c.codCrit() : std::string();
        r.nEx = c.examinador ? c.examinador() : 0;
        r.cCodigo = c.codigo ? c.codigo() : std::string();
        return r;
    }
    if (c.codCrit) {
        // A new comment with an item chosen: the item is the cell's, there is no key.
        const std::string cod = c.codCrit();
        // A code of only blanks counts as no item chosen, so the browser row is used instead.
        if (!dados::semBrancos(cod).empty()) {
            r.cCod = cod;
            return r;
        }
    }
    table::WorkArea* a = areaDe(w);
    if (listaVazia(w) || !a || a->eof()) return r;
    r.nReg = a->recNo();
    r.cCod = dados::cCampo(*a, "CODCRIT");
    r.nEx = static_cast<int>(dados::nCampo(*a, "NUMEX"));
    r.cCodigo = dados::cCampo(*a, codeField);
    return r;
}

// The code is trimmed and mapped to its parent code through the criterion table when that table
// exists. An empty or all-blank code gives "".
std::string itemDe(const std::string& code) {
    const std::string trimmed = dados::semBrancos(code);
    if (trimmed.empty()) return {};
    CRITDBF* c = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    return c ? dados::semBrancos(c->cSuperCodCrit(trimmed)) : trimmed;
}

void repoeLista(JANELALISTACOM& w);

// The item the filter bar shows ("" with the specific filter on).
std::string itemBarra(const JANELALISTACOM& w, bool depurated) {
    SWBROWSER* b = w.oBrw.data();
    if (!b || !OBASESIS) return {};
    // The item is empty whenever the specific filter is on, so callers fall back to no item.
    const ESTADOFILTROCOM e =
        dados::estadoFiltroCom(b->uParmEditFiltro(), depurated, OBASESIS->oCrit.get());
    return e.lFiltro ? std::string() : e.cItem;
}

// Saves the cell; true when it saved or had nothing to save. After the save the list is put
// back on the cell's record (a notification sent while saving may have moved it).
bool salvaCelula(JANELALISTACOM& w) {
    // A cell without a save function has nothing to save, which counts as success.
    if (!w.oCel.salva) return true;
    // While lSalvando is set, the notification handler and carregaLinha ignore the row moves and
    // updates that the save itself causes.
    w.lSalvando = true;
    const bool ok = w.oCel.salva();
    w.lSalvando = false;
    // The list is put back even when the save was refused, so the browser row matches the record
    // still being edited.
    repoeLista(w);
    return ok;
}

// Loads the current row into the cell. A refresh that leaves the list on the row loaded last
// changes nothing (a new comment being typed stays); a click always loads the row.
void carregaLinha(JANELALISTACOM& w, bool click) {
    // Nothing loads during a save or when the cell has no loader.
    if (w.lSalvando || !w.oCel.conteudo) return;
    const long rec = registroLinha(w);
    // If the list is on record 12 and record 12 is already loaded, a refresh returns here, while a
    // click on record 12 reloads it and discards what was typed.
    if (!click && rec == w.nRegLinha && w.lLinhaCarregada) return;
    w.nRegLinha = rec;
    w.lLinhaCarregada = true;
    w.oCel.conteudo(rec);
}

// Puts the list back on the cell's record when it left it.
void repoeLista(JANELALISTACOM& w) {
    // A cell with its own way of putting the list back takes precedence over the generic move
    // below.
    if (w.oCel.repoe) {
        w.oCel.repoe();
        return;
    }
    const long rec = w.oCel.registro ? w.oCel.registro() : 0;
    table::WorkArea* a = areaDe(w);
    SWBROWSER* b = w.oBrw.data();
    // Nothing moves for a new comment (record 0), without an area or browser, or when the area
    // already stands on the record.
    if (rec <= 0 || !a || !b || (!a->eof() && a->recNo() == rec)) return;
    w.lSalvando = true; // the row change that follows is the cell's own record
    a->goTo(rec);
    b->Situa();
    b->Refresca(true, true);
    w.lSalvando = false;
    // Remembering the row keeps the next refresh on this record from reloading the cell over
    // unsaved text.
    w.nRegLinha = registroLinha(w);
}

// --- closing -------------------------------------------------------------------------------------

void encerra(JANELALISTACOM& w) {
    // The browser is suspended first, so it does not repaint from an area that is about to close.
    if (SWBROWSER* b = w.oBrw.data()) b->Suspende();
    // The notification is removed before the area closes, so the table no longer calls a window
    // whose area is gone.
    if (w.oDbf && w.nAcao) w.oDbf->RemoveAcaoNotificacao(w.nAcao);
    w.nAcao = 0;
    if (w.oDbf && w.nArea) w.oDbf->lFecha(w.nArea);
    w.nArea = 0;
    if (w.nAcaoPonEx && OBASESIS && OBASESIS->oPonEx)
        OBASESIS->oPonEx->RemoveAcaoNotificacao(w.nAcaoPonEx);
    w.nAcaoPonEx = 0;
    if (w.nAreaPonEx && OBASESIS && OBASESIS->oPonEx) {
        // This is the same selected-area guard that textoPerc holds when it opens this area.
        dados::AreaSelecionada keep;
        OBASESIS->oPonEx->lFecha(w.nAreaPonEx);
    }
    w.nAreaPonEx = 0;
    // This releases the read hold taken in abreJanela, and only if it was taken.
    if (w.lLeituraExam && OBASESIS && OBASESIS->oExam) OBASESIS->oExam->SoltaLeitura();
    w.lLeituraExam = false;
    if (w.oCel.fim) w.oCel.fim();
    // The cell is reset to an empty CELULALISTA, so later tests of its functions find them unset.
    w.oCel = CELULALISTA{};
    // The window is marked closed before the after-closing action, so aberta already reports no
    // window to that action.
    w.lFechada = true;
    if (w.bAposFim) {
        // The action is copied before the call because it may open a new window of this table,
        // which would destroy w and its bAposFim.
        const Acao after = w.bAposFim;
        after();
    }
}

// The closing action: refused while the cell cannot save.
bool podeFechar(JANELALISTACOM& w, Tabela t) {
    if (w.lFechada) return true;
    // A depurated window cannot close while a copy of depurated comments is running.
    if (t == Tabela::Dep && lCopiaComDepEmCurso()) return false;
    if (!salvaCelula(w)) return false;
    // The RA link is undone for every depurated window that closes, although abreJanela links it
    // only for 2010.
    if (t == Tabela::Dep && w.oDbf) static_cast<COMDEPDBF*>(w.oDbf)->DesvinculaComRa();
    encerra(w);
    return true;
}

// Closes through the dialog, whose may-close block runs the closing action.
bool fecha(JANELALISTACOM& w) {
    if (w.lFechada) return true;
    CAIXADIALOGOVORLANE* d = w.oDlg.data();
    // The dialog's lFim runs the may-close block, which is podeFechar. Without a dialog the window
    // counts as closed.
    return d ? d->lFim() : true;
}

// --- the depuration window's situation column ----------------------------------------------------

void atzColunaSit(JANELALISTACOM& w) {
    if (!w.oGrpSit) return;
    // The situation buttons are shown and enabled only when the list has rows.
    const bool on = !listaVazia(w);
    w.oGrpSit->Habilita(on);
    w.oGrpSit->Exibe(on);
}

// --- opening -------------------------------------------------------------------------------------

Value coresLinha(JANELALISTACOM* w, int) {
    table::WorkArea* a = areaDe(*w);
    if (!a || a->eof()) return Value();
    const int ex = static_cast<int>(dados::nCampo(*a, "NUMEX"));
    // Mode 1 colours only the logged-in examiner's rows. Mode 2 gives each row its owner's colour.
    // Mode 3 gives a text and background pair that depends on SITDEP. An empty Value leaves the
    // browser's default colours.
    switch (w->oTipo.nCores) {
    case 1:
        return ex == w->nExLogado ? Value(static_cast<double>(w->nCorEx)) : Value();
    case 2:
        return Value(static_cast<double>(corEx(*w, ex)));
    case 3: {
        const auto [text, back] =
            coresLinhaComDep(corEx(*w, ex), static_cast<int>(dados::nCampo(*a, "SITDEP")));
        return Value(Array{Value(static_cast<double>(text)), Value(static_cast<double>(back))});
    }
    default:
        return Value();
    }
}

JANELALISTACOM* abreJanela(Tabela t, int activity, Acao afterClosing);

// The flag carries whether a row change was a click through the ATZBRW functions, which take no
// argument. It is reset afterwards so later refreshes do not count as clicks.
bool lCliqueLinha = false;

void linhaMudou(Tabela t, bool click = false) {
    lCliqueLinha = click;
    if (t == Tabela::Rex)
        COMINDATZBRW();
    else if (t == Tabela::Dep)
        COMDEPATZBRW();
    else
        COMRELATZBRW();
    lCliqueLinha = false;
}

BOTAO* botaoColuna(JANELALISTACOM& w, std::vector<CONTROLE*>& coluna, const std::string& caption,
                   Acao action, const std::string& message = {}, const std::string& tip = {}) {
    // The button is added to the local column, which is used for layout, and to aoBotColuna, which
    // lists every button of the window.
    BOTAO* b = SWBOTAO(caption, std::move(action), -6, w.oDlg.data(), message, tip);
    coluna.push_back(b);
    w.aoBotColuna.push_back(b);
    return b;
}

JANELALISTACOM* abreJanela(Tabela t, int activity, Acao afterClosing) {
    const int ex = nExLogadoComentarios();
    TIPOLISTACOM tipo = tipoListaCom(activity, ex);
    SHAREDDBF* dbf = tabelaDe(t);
    // An unknown activity (nAtividade 0) or a missing table reports the function as unavailable.
    if (tipo.nAtividade == 0 || !dbf) {
        funcaoIndisponivel(activity);
        return nullptr;
    }
    // The opener keeps one window of each table; asked again, the open one comes forward.
    if (JANELALISTACOM* open = aberta(t)) {
        open->oDlg->nEstado(1);
        open->oDlg->Traz();
        // Asking for the same activity only brings the window forward. Another activity closes the
        // open window first, and if that close is refused, the open window is returned unchanged.
        if (open->nAtividade == activity) return open;
        if (!fecha(*open)) return open;
    }
    // For 2010 the RA link is made before the area opens, and it is undone if the area cannot
    // open.
    if (t == Tabela::Dep && activity == 2010) static_cast<COMDEPDBF*>(dbf)->lVinculaComRa();
    const int area = dbf->nAbre();
    if (area == 0) {
        if (t == Tabela::Dep && activity == 2010) static_cast<COMDEPDBF*>(dbf)->DesvinculaComRa();
        ERRO("Não foi possível abrir a tabela de comentários."_w);
        return nullptr;
    }
    // The assignment destroys the previous closed window of this table, and callbacks that still
    // point to it stop at their slot check.
    slot(t) = std::make_unique<JANELALISTACOM>();
    JANELALISTACOM& w = *slot(t);
    JANELALISTACOM* wp = &w;
    w.nAtividade = activity;
    w.oTipo = tipo;
    w.oDbf = dbf;
    w.nArea = area;
    w.nExLogado = ex;
    w.nCorEx = corEx(w, ex);
    w.bAposFim = std::move(afterClosing);
    if (OBASESIS && OBASESIS->oExam) {
        // The read hold is paired with SoltaLeitura in encerra.
        OBASESIS->oExam->SeguraLeitura();
        w.lLeituraExam = true;
    }

    w.nAcao = dbf->nAcaoNotificacao([t, wp](int a, long record, int kind) {
        // The check is repeated after TrataAtz because the browser update may close or replace the
        // window.
        if (slot(t).get() != wp || wp->lFechada) return;
        SWBROWSER* b = wp->oBrw.data();
        if (!b) return;
        b->TrataAtz(a, record, kind);
        if (slot(t).get() != wp || wp->lFechada) return;
        if (wp->lSalvando) return; // the window puts the list back once the save returns
        if (t == Tabela::Dep) {
            atzColunaSit(*wp);
            return;
        }
        // When the last row disappears while the cell shows a stored record, the cell is cleared
        // to a new comment.
        if (listaVazia(*wp) && wp->oCel.conteudo && wp->oCel.registro && wp->oCel.registro() != 0)
            wp->oCel.conteudo(0);
        if (t == Tabela::Rex) COMINDATZPERC();
    });

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        tipo.cIdDialogo, tipo.cTitulo, false, true, JANELAAPLICATIVO::principal(),
        [t, wp] {
            // A dialog whose window has already been replaced closes without asking anything.
            if (slot(t).get() != wp) return true;
            return podeFechar(*wp, t);
        },
        state);
    w.oDlg = dlg;
    // The end of a session with nobody to answer: the cell saves its comment as the closing
    // saves it, without a question; a comment it cannot save is kept for the next opening.
    dlg->bSalvaSemUsuario = [t, wp, title = tipo.cTitulo] {
        // Values are kept for the next opening only when the save fails and the cell can give its
        // values. In every other case the block returns without doing anything.
        if (slot(t).get() != wp || wp->lFechada || salvaCelula(*wp) || !wp->oCel.valores) return;
        regrascom::lGuardaComentario(title, wp->oCel.valores());
    };

    // The filter bar of the table; the item check of the individual list on leaving an item.
    BlocoCtrlFiltro barra = [t, wp](SWBROWSER* b, JANELA* d, MOLDURA* m, int a) -> CONTROLE* {
        BlocoMostraItem show;
        CONTROLE* c = nullptr;
        // Only the individual list passes the item check that runs on leaving an item. The show
        // block returned by the filter control is kept in bExibeItem.
        if (t == Tabela::Rex)
            c = OBASESIS->oComRex->oCtrlFiltro(
                b, d, m, a, show, [](const std::string& item) { CHECAQTDCOMREXITEM(item); });
        else if (t == Tabela::Dep)
            c = OBASESIS->oComDep->oCtrlFiltro(b, d, m, a, show);
        else
            c = OBASESIS->oComRa->oCtrlFiltro(b, d, m, a, show);
        wp->bExibeItem = show;
        return c;
    };
    BlocoLinha cores;
    if (tipo.nCores) cores = [wp](int row) { return coresLinha(wp, row); };
    BlocoColuna duplo;
    // In 2110 a double click opens the PVs, just like the "PVs" button.
    if (activity == 2110) duplo = [](const Value&) { LCOMRELACAO(3); };
    const std::vector<int> campos = dbf->anIndCampo(tipo.acColunas);
    // A row change calls linhaMudou without a click, and a click calls it with one, so only a
    // click forces the cell to reload.
    SWBROWSER* brw =
        (new SWBROWSER)
            ->Cria(
                tipo.cIdBrowser, dbf, area, campos, -40, t == Tabela::Dep ? -5 : -4, std::nullopt,
                std::nullopt, std::nullopt, BRW_ORDEMCABECALHO | BRW_BUSCA | BRW_ORDEM,
                tipo.cRestricao, {}, 0, tipo.anOrdens, std::nullopt, [t](int) { linhaMudou(t); },
                [t](const Value&) { linhaMudou(t, true); }, duplo, {}, dlg, {}, {}, cores, barra);
    w.oBrw = brw;
    if (brw->oDlb) brw->oDlb->DefineAltLinha(3);

    // The situation column left of the grid (depuration with situations).
    CONTROLE* esquerda = dlg;
    // The situation column exists only for depurated windows other than 2020, and only when
    // lDepuraREX is on. It holds one bitmap button per situation from OPCSITDEP, stacked from the
    // top down.
    if (t == Tabela::Dep && activity != 2020 && OPARMSIS && OPARMSIS->lDepuraREX) {
        w.oGrpSit = SWMOLDURA(0, true, dlg);
        w.oGrpSit->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
        std::vector<int> codes;
        std::vector<std::string> texts;
        OPCSITDEP(codes, texts);
        CONTROLE* above = nullptr;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            BOTAOBITMAP* b = OBOTSITDEP(wp, w.oGrpSit, codes[i], CDEPPARAC(codes[i]), above);
            w.aoBotSit.push_back(b);
            above = b;
        }
        esquerda = w.oGrpSit;
    }
    if (esquerda == dlg)
        brw->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    else
        brw->InfoPos(POS_DEPOIS, esquerda, 4, POS_TOPO, dlg, 0);
    brw->InfoTam(1, 1, 1, 1);

    // The cell under the browser's tool group.
    const bool novos = activity == 1900 || activity == 2100;
    const bool edita = activity == 2000 || activity == 2010 || activity == 2100;
    FabricaCelula& fabrica = t == Tabela::Rex   ? fabricasCelula().rex
                             : t == Tabela::Dep ? fabricasCelula().dep
                                                : fabricasCelula().ra;
    // Without a factory the cell stays empty, and the window works with the browser alone.
    if (fabrica) w.oCel = fabrica(w, novos, edita);
    if (w.oCel.oCtrl) {
        w.oCel.oCtrl->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO,
                              brw->oGrp ? static_cast<CONTROLE*>(brw->oGrp) : brw->oDlb, 8);
        w.oCel.oCtrl->InfoTam(1, 1, 0, 0);
    }

    // The button column, bottom right, "Fechar" last.
    dlg->NovoGrupo();
    std::vector<CONTROLE*> coluna;
    if (t == Tabela::Rex) {
        if (activity != 1920) {
            w.oRotPerc = SWROTULO("Pont.", POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
            coluna.push_back(w.oRotPerc);
            w.oBotPerc = botaoColuna(
                w, coluna, "?", [] { LCOMINDACAO(1); },
                "Clique para abrir a janela de pontuação "_w + CTRADUZTOKEN("do item") +
                    " do comentário selecionado"_w,
                "Atribuir pontuação para "_w + CTRADUZTOKEN("o item") +
                    " do comentário selecionado"_w);
            w.oBotPont = botaoColuna(w, coluna, activity == 1900 ? "Pont. Indiv." : "Ajuste Pont.",
                                     [] { LCOMINDACAO(2); });
        } else {
            w.oBotPont = botaoColuna(w, coluna, "Pont. Agreg.", [] { LCOMINDACAO(3); });
        }
        // The numbers 4, 5 and 6 are the LCOMINDACAO actions that open FORM1, FORM1A and FORM1B.
        const int n = activity == 1900 ? 4 : activity == 1910 ? 5 : 6;
        w.aoBotForm.push_back(botaoColuna(w, coluna,
                                          activity == 1900   ? "Form. 1"
                                          : activity == 1910 ? "Form. 1A"
                                                             : "Form. 1B",
                                          [n] { LCOMINDACAO(n); }));
        // In 1900 and 1910, any change to the scores refreshes the score caption.
        if (activity != 1920 && OBASESIS->oPonEx)
            w.nAcaoPonEx = OBASESIS->oPonEx->nAcaoNotificacao([wp](int, long, int) {
                if (slot(Tabela::Rex).get() == wp && !wp->lFechada) COMINDATZPERC();
            });
    } else if (t == Tabela::Dep) {
        if (activity == 2010) {
            w.oBotCopiaUm = botaoColuna(w, coluna, "<< Copiar este", [] { LCOMDEPACAO(2); });
            w.oBotCopia = botaoColuna(w, coluna, "Copiar...", [] { LCOMDEPACAO(3); });
        } else {
            if (LFORMLIBERADO(2540))
                w.oBotIntro = botaoColuna(w, coluna, "Intro. Geral", [] { INTROGER(2540); });
            else if (LFORMLIBERADO(2560))
                w.oBotIntro = botaoColuna(w, coluna, "Intro. Geral", [] { INTROGER(2560); });
            w.aoBotForm.push_back(botaoColuna(w, coluna, "Form. 1B", [] { LCOMDEPACAO(4); }));
            if (activity == 2020)
                w.aoBotForm.push_back(botaoColuna(w, coluna, "Form. 3R", [] { LCOMDEPACAO(5); }));
        }
    } else {
        const bool conCrit = OPARMSIS && OPARMSIS->lConCrit;
        if (activity == 2100) {
            // The activity is the first one released among 2250 and 2230, otherwise 2220, and it
            // also decides the button's caption.
            w.nAtvPont = LFORMLIBERADO(2250) ? 2250 : LFORMLIBERADO(2230) ? 2230 : 2220;
            const int atv = w.nAtvPont;
            w.oBotPont =
                botaoColuna(w, coluna, atv == 2220 ? "Pont. Agreg." : "Pont. Cons.", [wp, atv] {
                    // The grid opens without saving the cell.
                    const Alvo a = alvo(*wp, "CODRA");
                    QDPONT(atv, itemDe(a.cCod), std::nullopt);
                });
            if (conCrit) {
                w.oBotConCrit = botaoColuna(w, coluna, "Concl. Crit.", [] { CONCRIT(2500); });
                w.oBotConCrit->Habilita(LFORMLIBERADO(2500));
            }
            w.oBotConGer = botaoColuna(w, coluna, "Concl. Geral", [] { CONGER(2520); });
            w.oBotConGer->Habilita(LFORMLIBERADO(2520));
            w.aoBotForm.push_back(botaoColuna(w, coluna, "Form. 6", [] { LCOMRELACAO(4); }));
        } else if (activity == 2110) {
            w.oBotPVs = botaoColuna(w, coluna, "PVs", [] { LCOMRELACAO(3); });
            w.aoBotForm.push_back(botaoColuna(w, coluna, "Form. 9", [] { LCOMRELACAO(5); }));
            w.aoBotForm.push_back(botaoColuna(w, coluna, "Form. 9R", [] { LCOMRELACAO(6); }));
        } else {
            if (conCrit) {
                w.oBotConCrit = botaoColuna(w, coluna, "Concl. Crit.", [] { CONCRIT(2510); });
                w.oBotConCrit->Habilita(LFORMLIBERADO(2510));
            }
            w.oBotConGer = botaoColuna(w, coluna, "Concl. Geral", [] { CONGER(2530); });
            w.oBotConGer->Habilita(LFORMLIBERADO(2530));
            w.aoBotForm.push_back(botaoColuna(w, coluna, "Form. 6", [] { LCOMRELACAO(4); }));
            w.aoBotForm.push_back(botaoColuna(w, coluna, "Form. 16", [] { LCOMRELACAO(7); }));
        }
    }
    w.oBotFechar = SWBOTSAI(dlg);
    w.aoBotColuna.push_back(w.oBotFechar);
    CONTROLE* below = w.oBotFechar;
    // The column is laid out from the bottom up, each control placed above the one after it. For
    // 1900 the list is [Pont., ?, Pont. Indiv., Form. 1]: "Form. 1" sits above "Fechar", and so on
    // upward. The "Pont." label sits above "?" with its left edge on that button's.
    for (auto it = coluna.rbegin(); it != coluna.rend(); ++it) {
        CONTROLE* c = *it;
        if (c == w.oRotPerc)
            c->InfoPos(POS_ESQUERDA, w.oBotPerc, 0, POS_ACIMA, below, 4);
        else
            c->InfoPos(POS_DIREITA, dlg, 0, POS_ACIMA, below, 4);
        below = c;
    }

    // The first row and the captions load before the dialog opens. These handlers and the opening
    // may replace the window, so the slot is checked after each step and null is returned if it
    // has changed.
    linhaMudou(t);
    if (slot(t).get() != wp) return nullptr;
    dlg->Abre(false, state);
    if (slot(t).get() != wp) return nullptr;
    ATZCONTEXTO(dlg, area);
    return wp;
}

void atzTodos(Tabela t) {
    // Only the open window of table t is repositioned and repainted.
    if (JANELALISTACOM* w = aberta(t))
        if (SWBROWSER* b = w->oBrw.data()) {
            b->Situa();
            b->Refresca(true, true);
        }
}

} // namespace

// --- widget-free parts ---------------------------------------------------------------------------

TIPOLISTACOM tipoListaCom(int activity, int examiner) {
    // An unknown activity gives a default TIPOLISTACOM whose nAtividade is 0, which abreJanela
    // treats as unavailable.
    TIPOLISTACOM t;
    t.nAtividade = activity;
    const std::vector<std::string> resto = {"CRITE", "CRITD", "PF/OM", "PFOM",
                                            "TEXTO", "CVV",   "DHATZ"};
    switch (activity) {
    case 1900:
        t.cTitulo = "Comentários do "_w + nomeEX();
        t.cIdDialogo = "BrowserComIndiv";
        t.cIdBrowser = "ComREXindiv";
        t.acColunas = {"CODREX"};
        t.anOrdens = {1, 3, 4};
        // Only 1900 restricts the rows, to the given examiner's comments.
        t.cRestricao = "NUMEX==" + std::to_string(examiner);
        break;
    case 1910:
        t.cTitulo = "Ajuste de comentários do "_w + nomeEX();
        t.cIdDialogo = "BrowserComRevis";
        t.cIdBrowser = "ComREXrevis";
        t.nCores = 1;
        break;
    case 1920:
        t.cTitulo = "Comentários agregados dos "_w + CTRADUZTOKEN("Examinadores");
        t.cIdDialogo = "BrowserComAgreg";
        t.cIdBrowser = "ComREXagreg";
        t.acColunas = {"INIEX", "CODREX"};
        t.anOrdens = {2, 5, 6};
        t.nCores = 2;
        break;
    case 2000:
    case 2010:
    case 2020: {
        const bool depura = OPARMSIS && OPARMSIS->lDepuraREX;
        if (activity == 2000) {
            t.cTitulo = "Depuração de comentários "_w + cIniREXComentarios();
            t.cIdDialogo = "BrowserDepurCom";
            t.cIdBrowser = "DepurCom";
        } else if (activity == 2010) {
            t.cTitulo = "Análise e escolha de comentários "_w + cIniREXComentarios() +
                        (depura ? " depurados para " : " para ") + cIniRAComentarios();
            t.cIdDialogo = "BrowserCopiaCom";
            t.cIdBrowser = "CopiaCom";
            t.acColunas = {"SELRA", "SITRA"};
        } else {
            t.cTitulo = "Visualização de comentários "_w + cIniREXComentarios() +
                        (depura ? " depurados" : "");
            t.cIdDialogo = "BrowserVisDepur";
            t.cIdBrowser = "VisDepur";
        }
        // For 2010 with depuration on, the columns become SELRA, SITRA, SITDEP, INIEX, CODREX and
        // then the common ones.
        if (depura) t.acColunas.push_back("SITDEP");
        for (const char* c : {"INIEX", "CODREX"})
            t.acColunas.push_back(c);
        t.nCores = 3;
        break;
    }
    case 2100:
    case 2110:
    case 2120:
        if (activity == 2100) {
            t.cTitulo = "Comentários do "_w + cIniRAComentarios();
            t.cIdDialogo = "BrowserRAedt";
            t.cIdBrowser = "ComRaEdicao";
            t.acColunas = {"IGNRA"};
        } else if (activity == 2110) {
            t.cTitulo = "Comentários do "_w + cIniRAComentarios() +
                        " para Produção de Pontos de Verificação"_w;
            t.cIdDialogo = "BrowserRAPVs";
            t.cIdBrowser = "ComRaPVs";
            t.acColunas = {"IGNRA", "PVS"};
        } else {
            t.cTitulo = "Visualização de Comentários do "_w + cIniRAComentarios();
            t.cIdDialogo = "BrowserRAvis";
            t.cIdBrowser = "ComRaVisualizacao";
            t.acColunas = {"IGNRA"};
        }
        t.acColunas.push_back("INIEX");
        t.acColunas.push_back("CODGRUPORA");
        break;
    default:
        return TIPOLISTACOM{};
    }
    for (const std::string& c : resto)
        t.acColunas.push_back(c);
    std::vector<std::string> out;
    const bool npv = OPARMSIS && OPARMSIS->lNPV;
    const bool destaque = OPARMSIS && OPARMSIS->lUsaDestaque;
    // DESTAQUE goes before DHATZ when lUsaDestaque is on, and TPV goes after CVV when lNPV is on.
    // For 1900 with both on: CODREX, CRITE, CRITD, PF/OM, PFOM, TEXTO, CVV, TPV, TEXTO excluded,
    // DESTAQUE, DHATZ.
    for (const std::string& c : t.acColunas) {
        if (c == "DHATZ" && destaque) out.push_back("DESTAQUE");
        out.push_back(c);
        if (c == "CVV" && npv) out.push_back("TPV");
    }
    t.acColunas = std::move(out);
    return t;
}

std::pair<long, long> coresLinhaComDep(long ownerColour, int situation) {
    // A visible situation gets text 0 on the owner's colour. Otherwise the text takes the owner's
    // colour over a background that NRGBTRANS derives from black and that colour with factor 0.4.
    if (LSITDEPVISIVEL(situation)) return {0, ownerColour};
    return {ownerColour, NRGBTRANS({0, 0, 0}, ANRGB(ownerColour), 0.4)};
}

std::string cLegendaPerc(const std::string& item, const std::string& scoreText) {
    // For example, ("", anything) gives "%...", ("1.1", "---") gives "1.1 - %..." and ("1.1",
    // "45%") gives "1.1 - 45%".
    if (item.empty()) return "%...";
    return item + " - " + (scoreText.empty() || scoreText == "---" ? "%..." : scoreText);
}

FABRICASCELULA& fabricasCelula() {
    // The factories are returned by reference, so callers can replace them before a window opens.
    static FABRICASCELULA f{celulaListaRex, celulaListaDep, celulaListaRa};
    return f;
}

void instalaBipListaCom(std::function<void(int)> beep) {
    // Passing an empty function restores the system beep.
    bip() = beep ? std::move(beep) : [](int kind) { W32_MESSAGEBEEP(kind); };
}

// Each of these three returns null when its table's window is closed.
JANELALISTACOM* listaComInd() {
    return aberta(Tabela::Rex);
}
JANELALISTACOM* listaComDep() {
    return aberta(Tabela::Dep);
}
JANELALISTACOM* listaComRel() {
    return aberta(Tabela::Ra);
}

JANELA* OJANCOMIND(int activity, Acao afterClosing) {
    JANELALISTACOM* w = abreJanela(Tabela::Rex, activity, std::move(afterClosing));
    return w ? w->oDlg.data() : nullptr;
}

JANELA* OJANCOMDEP(int activity, Acao afterClosing) {
    JANELALISTACOM* w = abreJanela(Tabela::Dep, activity, std::move(afterClosing));
    return w ? w->oDlg.data() : nullptr;
}

JANELA* OJANCOMREL(int activity, Acao afterClosing) {
    JANELALISTACOM* w = abreJanela(Tabela::Ra, activity, std::move(afterClosing));
    return w ? w->oDlg.data() : nullptr;
}

// --- individual comments -------------------------------------------------------------------------

namespace {

// The score text of the logged examiner's item. The caption follows every row move, so the
// scores are read through one area of the window's, opened at the first read and closed with
// the window, not through an area opened and closed at each move; a shared area reads the
// row as it stands in the file, whoever wrote it.
std::string textoPerc(JANELALISTACOM& w, const std::string& item) {
    PONEXDBF* p = OBASESIS->oPonEx.get();
    const bool revised = w.nAtividade == 1910;
    // Without a logged-in examiner or a scoring system, the text is read with area 0.
    if (w.nExLogado == 0 || !p->oSisPon) return p->cTextoPerc(0, revised, true, w.nExLogado, item);
    if (w.nAreaPonEx == 0) {
        dados::AreaSelecionada keep;
        w.nAreaPonEx = p->nAbre();
    }
    table::WorkArea* a = w.nAreaPonEx ? table::area(w.nAreaPonEx) : nullptr;
    if (!a) return p->cTextoPerc(0, revised, true, w.nExLogado, item);
    // The key is the examiner number in five characters followed by the item padded to seven.
    a->setOrder(1);
    a->seek(std::string_view(dados::cStrN(w.nExLogado, 5) + dados::cPad(item, 7)));
    return p->cTextoPerc(w.nAreaPonEx, revised, true, w.nExLogado, item);
}

} // namespace

void COMINDATZBRW() {
    JANELALISTACOM* w = slot(Tabela::Rex).get();
    if (!w || w->lFechada) return;
    carregaLinha(*w, lCliqueLinha);
    COMINDATZPERC();
}

void COMINDATZPERC() {
    JANELALISTACOM* w = slot(Tabela::Rex).get();
    // Windows without a score button (1920) have no caption to update.
    if (!w || w->lFechada || !w->oBotPerc) return;
    // On an empty list the button shows "%..." and is disabled.
    if (listaVazia(*w)) {
        w->oBotPerc->cTexto("%...");
        w->oBotPerc->Desabilita();
        return;
    }
    const std::string item = itemDe(alvo(*w, "CODREX").cCod);
    std::string perc;
    // Without a score table or an item, perc stays empty and the caption falls back to "%...".
    if (OBASESIS && OBASESIS->oPonEx && !item.empty()) perc = textoPerc(*w, item);
    w->oBotPerc->cTexto(cLegendaPerc(item, perc));
    w->oBotPerc->Habilita();
}

// Actions: 1 opens the score window, 2 the individual or adjustment grid, 3 the aggregated grid, 4
// to 6 the forms and 7 closes. With no window open, only closing counts as done.
bool LCOMINDACAO(int action) {
    JANELALISTACOM* w = aberta(Tabela::Rex);
    if (!w) return action == 7;
    const bool vazia = listaVazia(*w);
    switch (action) {
    case 1: {
        if (vazia) return false;
        // A save the cell refuses stops the action.
        if (!salvaCelula(*w)) return false;
        const std::string item = itemDe(alvo(*w, "CODREX").cCod);
        if (item.empty()) return false;
        LQDPONTATZPERC(w->nExLogado, item, w->nAtividade == 1910, w->oDlg.data());
        // The score window may have closed this window, so the caption is refreshed only if it is
        // still the open one.
        if (aberta(Tabela::Rex) == w) COMINDATZPERC();
        return true;
    }
    case 2: {
        // The grid opens without saving the cell.
        const Alvo a = alvo(*w, "CODREX");
        // 1910 opens grid 2210 and every other activity opens 2200. An empty list with no item
        // chosen opens the grid with no item, for NEXSIS.
        const int atv = w->nAtividade == 1910 ? 2210 : 2200;
        if (vazia && a.cCod.empty())
            QDPONT(atv, {}, NEXSIS);
        else
            QDPONT(atv, itemDe(a.cCod), a.nEx ? a.nEx : NEXSIS);
        return true;
    }
    case 3:
        QDPONT(2220, itemDe(alvo(*w, "CODREX").cCod), std::nullopt);
        return true;
    case 4:
    case 5:
    case 6: {
        if (!salvaCelula(*w)) return false;
        const Alvo a = alvo(*w, "CODREX");
        const std::string item = itemDe(a.cCod);
        const std::optional<std::string> itens =
            item.empty() ? std::nullopt : std::optional<std::string>(item);
        // Only FORM1 receives an examiner. FORM1A and FORM1B get none.
        if (action == 4)
            ACIONAFORM("FORM1", itens, a.nEx ? a.nEx : NEXSIS);
        else
            ACIONAFORM(action == 5 ? "FORM1A" : "FORM1B", itens, std::nullopt);
        return true;
    }
    case 7:
        return fecha(*w);
    default:
        bip()(16);
        return false;
    }
}

// --- depurated comments --------------------------------------------------------------------------

void COMDEPATZBRW() {
    // The depurated list's row change reloads the cell and shows or hides the situation column.
    JANELALISTACOM* w = slot(Tabela::Dep).get();
    if (!w || w->lFechada) return;
    carregaLinha(*w, lCliqueLinha);
    atzColunaSit(*w);
}

BOTAOBITMAP* OBOTSITDEP(JANELALISTACOM* window, MOLDURA* frame, int situation,
                        const std::string& text, CONTROLE* above) {
    const std::string quoted = "\"" + text + "\"";
    // The image index is 21 plus the situation. A click sets the cell's situation and saves at
    // once, unless the window has been replaced or the cell has no situation function.
    auto* b = (new BOTAOBITMAP)
                  ->Cria(
                      folhaBotoesComando(), 21 + situation, {},
                      [window, situation] {
                          if (aberta(Tabela::Dep) != window || !window->oCel.situacao) return;
                          window->oCel.situacao(situation);
                          salvaCelula(*window);
                      },
                      TAM_AUTO, TAM_AUTO, frame, true, true,
                      "Clique para sinalizar o comentário selecionado como "_w + quoted,
                      "Sinalizar como "_w + quoted);
    if (above)
        b->InfoPos(POS_ESQUERDA, frame, 0, POS_ABAIXO, above, 0);
    else
        b->InfoPos(POS_ESQUERDA, frame, 0, POS_TOPO, frame, 0);
    return b;
}

// Actions: 1 closes, 2 copies the current comment (it needs a stored record, otherwise it beeps),
// 3 opens the copy dialog and 4 and 5 open FORM1B and FORM3R.
bool LCOMDEPACAO(int action) {
    JANELALISTACOM* w = aberta(Tabela::Dep);
    if (!w) return action == 1;
    switch (action) {
    case 1:
        return fecha(*w);
    case 2:
    case 3: {
        if (!salvaCelula(*w)) return false;
        const Alvo a = alvo(*w, "CODREX");
        if (action == 2 && a.nReg == 0) {
            bip()(16);
            return false;
        }
        // The cell's lock is released around the copy and taken back afterwards.
        if (w->oCel.destrava) w->oCel.destrava();
        if (action == 2)
            LCOMDEPCOPIA(a.nReg);
        else
            LCOMDEPCOPIA(std::nullopt);
        // The copy may have closed this window, in which case there is nothing more to refresh.
        if (aberta(Tabela::Dep) != w) return true;
        // Another window may have taken the row meanwhile: the cell then saves without the
        // lock, through the lost-update check.
        if (w->oCel.retrava && !w->oCel.retrava() && w->oCel.perdeuTrava) w->oCel.perdeuTrava();
        atzTodos(Tabela::Dep);
        return true;
    }
    case 4:
    case 5: {
        if (!salvaCelula(*w)) return false;
        const std::string item = itemDe(alvo(*w, "CODREX").cCod);
        ACIONAFORM(action == 4 ? "FORM1B" : "FORM3R",
                   item.empty() ? std::nullopt : std::optional<std::string>(item), std::nullopt);
        return true;
    }
    default:
        bip()(16);
        return false;
    }
}

// --- team-report comments ------------------------------------------------------------------------

void COMRELATZBRW() {
    JANELALISTACOM* w = slot(Tabela::Ra).get();
    if (!w || w->lFechada) return;
    carregaLinha(*w, lCliqueLinha);
}

// Actions: 3 opens the PVs, 4 opens FORM6, 7 opens FORM16, 5 and 6 open FORM9 and FORM9R, and 8
// closes.
bool LCOMRELACAO(int action) {
    JANELALISTACOM* w = aberta(Tabela::Ra);
    if (!w) return action == 8;
    switch (action) {
    case 3: {
        if (!salvaCelula(*w)) return false;
        const Alvo a = alvo(*w, "CODRA");
        if (listaVazia(*w) || a.nReg == 0) {
            bip()(48);
            return false;
        }
        Acao refresh;
        // Only 2110 refreshes its list after the PV window closes.
        if (w->nAtividade == 2110) refresh = [] { atzTodos(Tabela::Ra); };
        // For examiner 12 and comment code "A01", the key is "12" in five characters followed by
        // "A01".
        REGPVSOVS(2400, dados::cStrN(a.nEx, 5) + a.cCodigo, refresh, w->oDlg.data());
        return true;
    }
    case 4:
    case 7: {
        if (!salvaCelula(*w)) return false;
        const Alvo a = alvo(*w, "CODRA");
        const std::string item = itemDe(a.cCod);
        const std::optional<std::string> itens =
            item.empty() ? std::nullopt : std::optional<std::string>(item);
        if (action == 4)
            ACIONAFORM("FORM6", itens, std::nullopt);
        else
            ACIONAFORM("FORM16", itens, a.nEx ? std::optional<int>(a.nEx) : std::nullopt);
        return true;
    }
    case 5:
    case 6: {
        if (!salvaCelula(*w)) return false;
        const std::string form = action == 6 ? "FORM9R" : "FORM9";
        const Alvo a = alvo(*w, "CODRA");
        // Without a stored comment or without an examiner, the form runs by item instead of by
        // comment.
        if (listaVazia(*w) || a.nReg == 0 || a.nEx == 0) {
            // By items: the comment's item, else the item the list shows.
            std::string item = itemDe(a.cCod);
            if (item.empty()) item = itemBarra(*w, false);
            ACIONAFORM(form, item.empty() ? std::nullopt : std::optional<std::string>(item),
                       std::nullopt);
        } else
            ACIONAFORM(form + "COM", a.cCodigo, a.nEx); // the PVs of that comment
        return true;
    }
    case 8:
        return fecha(*w);
    default:
        bip()(16);
        return false;
    }
}

} // namespace vorlap
