/*
 * Edits one comment at a time in a group box: item, topic and sign lists, factor boxes, a visit
 * mark with its note, the text, an optional requirement and optional marks below. Conteudo saves
 * the comment shown and then loads another record, or a blank new comment, moving its lock from
 * the old record to the new one. lSalva reads the controls and drops values the rules discard. It
 * skips writes of blank or unchanged comments, checks the record against what was read, writes it
 * through the subclass and locks a record it has just created. CELULACOMREX, CELULACOMDEP and
 * CELULACOMRA supply the table, extra fields, edit rights, comparison, write and delete. The flags
 * carregando_, lSalvando and lExcluindo keep the reactions and list notifications that these steps
 * set off from saving or loading again.
 */
#include "editors/celulacom.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/regcomentario.h"
#include "editors/regrascom.h"
#include "platform/table/workarea.h"
#include "scoring/getfatores.h"
#include "support/colour.h"
#include "support/numtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/bitmap.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

namespace vorlap {

using namespace dados;

namespace {

// Anything that is not a number reads as 0, so an empty or text value from a combo counts as no
// sign or no requirement.
int inteiro(const Value& v) {
    return v.isNumber() ? static_cast<int>(v.number()) : 0;
}

// Gives an empty name when the system parameters are not loaded, so the labels that use it still
// build.
std::string nomeNPV() {
    return OPARMSIS ? OPARMSIS->cNomeNPV : std::string();
}

// Runs a block with a flag raised, lowering it whatever happens.
struct Marca {
    bool& b;
    explicit Marca(bool& flag) : b(flag) { b = true; }
    ~Marca() { b = false; }
    Marca(const Marca&) = delete;
    Marca& operator=(const Marca&) = delete;
};

// Adapts a plain function to the combos' change callback, which receives an argument array and
// must return a Value; the arguments are ignored and an empty Value is returned.
Block aoMudar(std::function<void()> f) {
    return [f = std::move(f)](const Array&) {
        f();
        return Value();
    };
}

} // namespace

// --- building --------------------------------------------------------------------------------

CRITDBF* CELULACOM::crit() const {
    // Null when no base system is loaded; the option builders and rule checks below all receive
    // this pointer as it is.
    return OBASESIS ? OBASESIS->oCrit.get() : nullptr;
}

// Builds the controls shared by the three kinds of cell. carregando_ is raised here and lowered by
// each subclass's Cria only after its first carregaNovo, so nothing built here is treated as a
// user's change.
void CELULACOM::criaCelula(JANELA* dialog, SWBROWSER* browser, SHAREDDBF*, SISPON* scoring,
                           int area, bool buttons, ExibeItem showItem) {
    oBrw = browser;
    nAreaCom = area;
    bExibeItem = std::move(showItem);
    carregando_ = true;
    CAIXAGRUPO::Cria("", TAM_AUTO, TAM_AUTO, dialog);
    CRITDBF* c = crit();
    const PARMSISTEMA* parms = OPARMSIS.get();

    // Each control is bound through vinculoDe to one of these shared values, so they must exist
    // before the controls are created.
    vItem_ = std::make_shared<Value>(std::string());
    vTop_ = std::make_shared<Value>(std::string());
    vSinal_ = std::make_shared<Value>(0);
    vCVV_ = std::make_shared<Value>(false);
    vReq_ = std::make_shared<Value>(0);
    vTexto_ = std::make_shared<Value>(std::string());
    vDestaque_ = std::make_shared<Value>(false);

    // The buttons, stacked from the top.
    const auto botao = [this](int cell, Acao action, const std::string& status,
                              const std::string& tip) {
        // Command buttons from the shared bitmap sheet: the cell number picks the image, and each
        // button is a child of this group box.
        return (new BOTAOBITMAP)
            ->Cria(folhaBotoesComando(), cell, {}, std::move(action), TAM_AUTO, TAM_AUTO, this,
                   true, false, status, tip);
    };
    // The button the save button stacks under; it stays null when the cell has no New and Delete
    // buttons.
    CONTROLE* top = nullptr;
    if (buttons) {
        oBotNovo = botao(
            1,
            [this] {
                // On a new comment, New goes through lExclui, which asks before discarding typed
                // text. On a stored one, Conteudo(0) saves it first and then shows a blank
                // comment.
                if (nReg == 0)
                    lExclui();
                else
                    Conteudo(0);
            },
            "Clique para iniciar um novo comentário em branco"_w, "Novo comentário"_w);
        oBotNovo->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
        top = oBotNovo;
    }
    oBotSalvar = botao(
        3, [this] { lSalva(true); }, "Clique para salvar o comentário em edição"_w,
        "Salvar comentário"_w);
    // Without the New button the save button takes the top of the column.
    if (top)
        oBotSalvar->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, top, 0);
    else
        oBotSalvar->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
    if (buttons) {
        oBotExcluir = botao(
            4, [this] { lExclui(); }, "Clique para excluir o comentário em edição"_w,
            "Excluir comentário ou cancelar novo comentário"_w);
        oBotExcluir->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, oBotSalvar, 0);
    }

    // The frame of the fields.
    oGrp = (new MOLDURA)->Cria(0, TAM_AUTO, TAM_AUTO, 0, 0, this);
    oGrp->Espacamentos(0, 0, 8, 4);
    // The frame starts 8 to the right of the button column and level with the cell's top.
    oGrp->InfoPos(POS_DEPOIS, oBotNovo ? oBotNovo : oBotSalvar, 8, POS_TOPO, this, 0);

    // The item list comes from the criteria; topics, signs and requirements are rebuilt from the
    // chosen item and topic in MudouItem and MudouTop.
    const regrascom::Opcoes items = regrascom::opcoesItem(c);
    oBotItem = (new BOTAOCOMBO)
                   ->Cria(vinculoDe(vItem_), items.textos, items.valores, items.descricoes,
                          aoMudar([this] { MudouItem(); }), -1.5, TAM_AUTO, oGrp, true, false,
                          "Clique para selecionar "_w + CTRADUZTOKEN("o item") +
                              " a que se refere o comentário"_w,
                          CTRADUZTOKEN("Item"));
    oBotItem->InfoPos(POS_ESQUERDA, oGrp, 0, POS_TOPO, oGrp, 0);
    // The topic and sign lists start with a single empty option, since their real options depend
    // on the item.
    oBotTop = (new BOTAOCOMBO)
                  ->Cria(vinculoDe(vTop_), {""}, {Value(std::string())}, {},
                         aoMudar([this] { MudouTop(); }), -2, TAM_AUTO, oGrp, true, false,
                         "Clique para selecionar "_w + CTRADUZTOKEN("o topico") +
                             " a que se refere o comentário"_w,
                         CTRADUZTOKEN("Topico"));
    oBotTop->InfoPos(POS_DEPOIS, oBotItem, 4, POS_TOPO, oBotItem, 0);
    // The sign's reaction runs only on the user's change. Conteudo and carregaNovo set the mark
    // themselves after setting the sign, so a loaded mark is kept.
    oBotSinal = (new BOTAOCOMBO)
                    ->Cria(vinculoDe(vSinal_), {""}, {Value(0)}, {}, aoMudar([this] {
                               // Only the user's change of sign unticks "Melhores".
                               if (oCkbDestaq && !regrascom::lSinalPF(inteiro(oBotSinal->uValor())))
                                   oCkbDestaq->lValor(false);
                               AtzEstado();
                           }),
                           -1.5, TAM_AUTO, oGrp, true, false,
                           "Clique para selecionar sinalização que indica comentário de Ponto "_w
                           "Forte ou de Oportunidade para Melhoria",
                           "Sinalização de PF/OM"_w);
    oBotSinal->InfoPos(POS_DEPOIS, oBotTop, 4, POS_TOPO, oBotItem, 0);
    // The factor boxes exist only when the scoring object has factor sets. Every later use of
    // oGetAtrib checks for null.
    if (scoring && scoring->nConjFatores() != 0) {
        oGetAtrib = (new GETFATORESCKB)->Cria(oGrp, scoring);
        oGetAtrib->InfoPos(POS_DEPOIS, oBotSinal, 8, POS_TOPO, oBotItem, 0);
    }
    // The visit mark and its note at the right end of the first row form a group apart, so
    // the frame grows until they stand clear of the factor boxes.
    oGrp->NovoGrupo();
    oBotTPV = (new BOTAOBITMAP)
                  ->Cria(
                      folhaBotoesComando(), 2, {}, [this] { EditaTPV(); }, TAM_AUTO, TAM_AUTO, oGrp,
                      true, false,
                      "Clique para informar uma nota que facilite a criação de Pontos de "_w
                      "Verificação na Etapa de Visita"_w,
                      "Editar " + nomeNPV());
    oBotTPV->InfoPos(POS_DIREITA, oGrp, 0, POS_TOPO, oBotItem, 0);
    // Ticking the visit mark runs AtzEstado, which is what enables or disables the note button.
    oCkbCVV =
        (new CHECKBOX)
            ->Cria("V V", vinculoDe(vCVV_), aoMudar([this] { AtzEstado(); }), TAM_AUTO, TAM_AUTO,
                   oGrp, "Assinale para indicar comentário para verificação em visita"_w,
                   "Comentário para Verificação em Visita"_w);
    // Level with the first row's top: a check box of a large font is taller than the note
    // button, and centred on it would stand above the frame.
    oCkbCVV->InfoPos(POS_ANTES, oBotTPV, 4, POS_TOPO, oBotItem, 0);

    // The second group, from the frame's bottom up: the text at the bottom left, the
    // requirement 4 above it. The frame grows until this group stands below the first row,
    // the factor boxes' second line and the note button included.
    oGrp->NovoGrupo();
    // The text memo is anchored to the frame's bottom left and stretched to its edge. The
    // requirement and, in depurated cells, the situation list are placed relative to it.
    oGetTexto = SWMEMO(vinculoDe(vTexto_), POS_ESQUERDA, -30, -3, false, oGrp,
                       "Digite um comentário compatível com "_w + CTRADUZTOKEN("o topico") +
                           " e a sinalização"_w,
                       "Texto do comentário"_w);
    oGetTexto->InfoPos(POS_ESQUERDA, oGrp, 0, POS_BASE, oGrp, 0);
    oGetTexto->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    // The requirement list exists only when the criteria use requirements. Its single starting
    // option is the placeholder with value 0, which MudouTop replaces.
    if (c && c->lUsaReqs) {
        oBotReq =
            (new BOTAOCOMBO)
                ->Cria(vinculoDe(vReq_), {"(Escolha " + CTRADUZTOKEN("Topico") + ")"}, {Value(0)},
                       {}, aoMudar([this] { AtzExibFats(); }), -30, TAM_AUTO, oGrp, true, false,
                       "Selecione o Requisito abordado pelo comentário"_w, "Requisito");
        oBotReq->Centro(false);
        oBotReq->InfoPos(POS_ESQUERDA, oGrp, 0, POS_ACIMA, oGetTexto, 4);
        oBotReq->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    }

    // The "Melhores" box is a child of the cell, not of the frame, and stands right of the frame's
    // bottom. The subclasses move it above their own check box.
    if (parms && parms->lUsaDestaque) {
        oCkbDestaq =
            (new CHECKBOX)
                ->Cria("Melhores", vinculoDe(vDestaque_), {}, TAM_AUTO, TAM_AUTO, this,
                       "Assinale para indicar que o comentário aborda uma das melhores práticas "_w
                       "ou um dos melhores resultados da Candidata"_w,
                       "Uma das melhores práticas ou um dos melhores resultados"_w);
        oCkbDestaq->InfoPos(POS_DEPOIS, oGrp, 8, POS_BASE, oGrp, 0);
    }
}

// The frame takes the width the right column leaves.
static void esticaMoldura(MOLDURA* frame, bool rightColumn) {
    // REX cells pass whether the "Melhores" box exists; depurated and report cells always pass
    // true, since they always add a check box at the frame's right.
    if (rightColumn)
        frame->InfoTam(1, 1, 1, 1);
    else
        frame->InfoTam(TAM_ATEBORDA, 0, TAM_ATEBORDA, 0);
}

// --- loading ---------------------------------------------------------------------------------

bool CELULACOM::SegueLista() {
    // Shared by every cell, because it is static. Moving the list back notifies this method again,
    // and the raised flag makes that nested call succeed without trying to load or save.
    static bool voltando = false; // the list going back calls here again
    if (voltando) return true;
    table::WorkArea* a = table::area(nAreaCom);
    // A missing area, end of file, a record number of 0 or less, or a deleted row all give 0, so
    // the cell shows a blank new comment.
    const long record = a && !a->eof() && a->recNo() > 0 && !a->deleted() ? a->recNo() : 0;
    // Conteudo fails only when saving the comment shown was refused. In that case the list is put
    // back on that comment and the focus goes to the field that failed.
    if (Conteudo(record)) return true;
    Marca m(voltando);
    VoltaLista();
    RecebeFoco();
    return false;
}

// A new comment has no row to go back to, so the list stays where the user put it.
void CELULACOM::VoltaLista() {
    if (nReg == 0) return;
    table::WorkArea* a = table::area(nAreaCom);
    if (!a) return;
    if (a->recNo() != nReg) a->goTo(nReg);
    if (oBrw) oBrw->Situa();
}

bool CELULACOM::Conteudo(long record) {
    // While lSalva writes, the list may notify a move caused by the write itself; succeeding here
    // keeps that from loading another record in the middle of the save.
    if (lSalvando) return true;
    // The same stored record is not reloaded, so the edits in the controls survive. Record 0
    // always passes, so a new comment is saved and replaced by a fresh blank.
    if (record != 0 && record == nReg) return true;
    // A refused save leaves the record, the lock and the controls untouched.
    if (!lSalva()) return false;
    // The logged examiner is looked up only once here; carregaNovo looks it up again every time.
    if (nExLogado_ == 0) nExLogado_ = nExLogadoComentarios();
    SHAREDDBF* t = tabela();
    // The previous record's lock is released before any other record is read, so a cell never
    // holds two locks.
    if (lTravado && t) t->nDestrava(nReg);
    lTravado = false;
    Marca m(carregando_);
    COMENTARIO v;
    table::WorkArea* a = table::area(nAreaCom);
    bool read = false;
    if (record != 0 && a && t) {
        // Saving the area's position and restoring it afterwards keeps the read from moving the
        // list the user sees.
        PosicaoSalva pos(*a);
        if (a->goTo(record) && !a->deleted()) {
            nReg = record;
            lTravado = t->lTrava(record); // a failure is silent: the save locks for the write
            nNumCand = static_cast<int>(nCampo(*a, "NUMCAND"));
            nEx = static_cast<int>(nCampo(*a, "NUMEX"));
            v = TABFORMREGCOMENTARIO::leRegistro(*a, crit());
            cAssist = v.cAssist;
            leExtras(*a);
            read = true;
        }
        pos.restaura();
    }
    // A record that is missing, deleted or unreadable loads as a blank new comment instead of
    // failing.
    if (!read) {
        carregaNovo();
        return true;
    }
    // Each list follows the value before it, as for the user's own choices.
    oBotItem->uValor(Value(v.cItem), true);
    MudouItem();
    oBotTop->uValor(Value(v.cTopico), true);
    MudouTop();
    oBotSinal->uValor(Value(v.nPFOM), true);
    // The factors are set after MudouTop, which resets them for the new code without values.
    if (oGetAtrib) oGetAtrib->Atualiza(v.cItem + v.cTopico, v.cAtrib);
    oCkbCVV->lValor(v.lCVV);
    if (oBotReq) oBotReq->uValor(Value(v.nIndReq), true);
    oGetTexto->cTexto(v.cTexto);
    *vTexto_ = Value(v.cTexto);
    cTPV = v.cTPV;
    // The loaded mark stays as stored, whatever the sign: only the user's change of sign
    // unticks it.
    if (oCkbDestaq) oCkbDestaq->lValor(v.lDestaque);
    // lido_ keeps the comment as read from the table; lSalva hands it to nConfereRegistro to
    // detect a write made elsewhere.
    lido_ = v;
    // The snapshot is read back from the controls, not copied from v, so it holds what the combos
    // actually accepted.
    const COMENTARIO now = oValores();
    cItem = now.cItem;
    cTop = now.cTopico;
    nSinal = now.nPFOM;
    lCVV = now.lCVV;
    nIndReq = now.nIndReq;
    cTxt = now.cTexto;
    lDestaque = now.lDestaque;
    AtzTitulo();
    AtzEstado();
    return true;
}

// Clears the cell to a blank new comment. nNumCand -1 and cCodRex "000" stand until a write gives
// the real key, and nEx is the logged examiner, which makes the comment the user's own.
void CELULACOM::carregaNovo() {
    if (lTravado)
        if (SHAREDDBF* t = tabela()) t->nDestrava(nReg);
    nReg = 0;
    lTravado = false;
    nNumCand = -1;
    nExLogado_ = nExLogadoComentarios();
    nEx = nExLogado_;
    cCodRex = "000";
    // Subclass fields are cleared before the lists, so the title and edit state computed at the
    // end see them empty.
    limpaExtras();
    oBotItem->uValor(Value(std::string()), true);
    MudouItem();
    oBotTop->uValor(Value(std::string()), true);
    MudouTop();
    oBotSinal->uValor(Value(0), true);
    if (oGetAtrib) oGetAtrib->Atualiza(std::string(), std::string());
    oCkbCVV->lValor(false);
    if (oBotReq) oBotReq->uValor(Value(0), true);
    oGetTexto->cTexto("");
    *vTexto_ = Value(std::string());
    if (oCkbDestaq) oCkbDestaq->lValor(false);
    cAssist.clear();
    cTPV.clear();
    // A blank lido_ means a later conflict check has nothing stored to compare against.
    lido_ = COMENTARIO{};
    const COMENTARIO now = oValores();
    cItem = now.cItem;
    cTop = now.cTopico;
    // The snapshot of a blank comment takes its item and topic from the controls, which may have
    // fallen on a first offered choice.
    nSinal = 0;
    lCVV = false;
    nIndReq = 0;
    cTxt.clear();
    lDestaque = false;
    AtzTitulo();
    AtzEstado();
}

// --- reactions -------------------------------------------------------------------------------

void CELULACOM::MudouItem() {
    // The topic options depend only on the item's code as text. An empty item asks the rules for
    // the topics of no item.
    const regrascom::Opcoes o = regrascom::opcoesTopico(crit(), oBotItem->uValor().text());
    oBotTop->NovasOpcoes(o.textos, o.valores, o.descricoes, std::nullopt, true);
    // The current topic stays when offered, else the first choice, whose reaction runs.
    MudouTop();
    AtzEstado();
    AjudaCrit();
}

void CELULACOM::MudouTop() {
    // The criteria code is the item's text followed by the topic's. The sign, factors,
    // requirements and help context all key on it.
    const std::string code = oBotItem->uValor().text() + oBotTop->uValor().text();
    const bool noTopic = oBotTop->uValor().text().empty();
    const regrascom::Opcoes signs = regrascom::opcoesSinal(crit(), code, noTopic);
    oBotSinal->NovasOpcoes(signs.textos, signs.valores, {}, std::nullopt, true);
    if (oGetAtrib) oGetAtrib->Atualiza(code, std::nullopt);
    if (oBotReq) {
        const regrascom::Opcoes reqs = regrascom::opcoesRequisito(crit(), code, noTopic);
        // Unlike the topic and sign lists, the requirement is reset to 0 on every change of item
        // or topic.
        oBotReq->NovasOpcoes(reqs.textos, reqs.valores, {}, Value(0), true);
        // Enabled only when the rules offer more than the placeholder: a list with one entry has
        // nothing to choose.
        oBotReq->Habilita(lPodeModif && reqs.textos.size() > 1);
    }
    AtzExibFats();
    AjudaCrit();
}

void CELULACOM::AtzEstado() {
    // The edit right is cached in lPodeModif, which lSalva, lExclui and EditaTPV read. It must
    // therefore be refreshed whenever nReg or nEx changes, as every load and first write does
    // here.
    lPodeModif = lPodeModificar();
    const bool m = lPodeModif;
    if (oBotSalvar) oBotSalvar->Habilita(m);
    if (oBotExcluir) oBotExcluir->Habilita(m);
    oBotItem->Habilita(m);
    oBotTop->Habilita(m);
    oBotSinal->Habilita(m);
    if (oGetAtrib) oGetAtrib->Habilita(m);
    oCkbCVV->Habilita(m);
    if (oBotReq) oBotReq->Habilita(m && oBotReq->acOpcoes.size() > 1);
    oGetTexto->lPermiteAlterar(m);
    // The note button follows the visit mark and lNotaHabilitada, not the edit right, so a user
    // without it can still open the note, which EditaTPV then shows read-only.
    oBotTPV->Habilita(oCkbCVV->lValor() && lNotaHabilitada());
    if (oCkbDestaq) {
        // "Melhores" can be ticked only while the sign counts as a strong point under
        // regrascom::lSinalPF.
        oCkbDestaq->Habilita(m && regrascom::lSinalPF(inteiro(oBotSinal->uValor())));
    }
    habilitaExtras(m);
    AtzExibFats();
}

void CELULACOM::AtzExibFats() {
    if (!oGetAtrib) return;
    // The rules may hide the factor boxes for a given code, sign and requirement. lSalva then
    // drops the factors of a hidden box.
    const bool hide = regrascom::lEscondeFatores(
        crit(), oBotItem->uValor().text() + oBotTop->uValor().text(), inteiro(oBotSinal->uValor()),
        oBotReq ? inteiro(oBotReq->uValor()) : 0);
    oGetAtrib->Exibe(!hide);
}

void CELULACOM::AjudaCrit() {
    // With blanks removed, a code made only of blanks counts as empty, and the window's help
    // context is then left as it was.
    const std::string code = semBrancos(oBotItem->uValor().text() + oBotTop->uValor().text());
    if (code.empty()) return;
    if (JANELA* w = oJanelaBase()) ATZCONTEXTO(w, std::nullopt, "CODCRIT", Value(code));
}

void CELULACOM::AtzTitulo() {
    std::string t;
    // A new comment gets a blue bold title, a stored one a black plain title built from the
    // examiner number and the comment's code. The colour and weight are also kept in members.
    if (nReg == 0) {
        t = "Novo comentário "_w + cIniREXComentarios();
        nCorTitulo_ = NRGB(0, 64, 255);
        lTituloNegrito_ = true;
    } else {
        t = "Comentário "_w + cIniREXComentarios() + " " + CZEROSESQ(nEx, 5) + "-" + cCodRex;
        nCorTitulo_ = NRGB(0, 0, 0);
        lTituloNegrito_ = false;
    }
    cTexto(t);
    TrocaCores(nCorTitulo_);
    lNegrito(lTituloNegrito_);
}

std::string CELULACOM::cTitulo() const {
    // cTexto is not const in the group box, hence the cast. It only reads the title.
    return const_cast<CELULACOM*>(this)->cTexto();
}

// The assistant text and the visit note have no control in the cell, so they come from the
// members.
COMENTARIO CELULACOM::oValores() const {
    COMENTARIO v;
    v.cItem = oBotItem->uValor().text();
    v.cTopico = oBotTop->uValor().text();
    v.nPFOM = inteiro(oBotSinal->uValor());
    v.nIndReq = oBotReq ? inteiro(oBotReq->uValor()) : 0;
    v.cTexto = oGetTexto->cTexto();
    v.cAtrib = oGetAtrib ? oGetAtrib->cValAtrib() : std::string();
    v.cAssist = cAssist;
    v.lCVV = oCkbCVV->lValor();
    v.cTPV = cTPV;
    v.lDestaque = oCkbDestaq ? oCkbDestaq->lValor() : false;
    return v;
}

// --- saving ----------------------------------------------------------------------------------

bool CELULACOM::lNovoVazio(const COMENTARIO& v) const {
    // A new comment counts as blank only with no item, nothing the rules count as content and no
    // assistant text.
    return v.cItem.empty() && regrascom::lVazio(v) && v.cAssist.empty();
}

// Returns false only when the user must stay on the comment. Every case with nothing to write
// returns true, so moving away is allowed.
bool CELULACOM::lSalva(bool fromButton) {
    // Nested calls made while deleting or writing succeed at once, so they cannot start a second
    // write.
    if (lExcluindo || lSalvando) return true;
    // Without the right to edit, or when no new comment may be made, there is nothing to save, and
    // the move is allowed.
    if (!lPodeModif || (nReg == 0 && !lPodeNovo())) return true;
    COMENTARIO v = oValores();
    bool textChanged = false, noteChanged = false;
    // The tag substitution may rewrite the text and the note. The results go back into the memo
    // and cTPV, so the cell shows what will be stored.
    regrascom::SubstTags(crit(), v, textChanged, noteChanged);
    if (textChanged) oGetTexto->cTexto(v.cTexto);
    if (noteChanged) cTPV = v.cTPV;
    // Factors are dropped when their box is hidden or when the sign discards them, and the box is
    // cleared to match.
    if (oGetAtrib && !oGetAtrib->lVisivel(true) && !v.cAtrib.empty()) {
        v.cAtrib.clear();
        oGetAtrib->Atualiza(v.cItem + v.cTopico, std::string());
    } else if (regrascom::lDescartaFatores(v.nPFOM) && !v.cAtrib.empty()) {
        v.cAtrib.clear();
        if (oGetAtrib) oGetAtrib->Atualiza(v.cItem + v.cTopico, std::string());
    }
    // The snapshot is updated before the early returns below, so it matches the controls even when
    // nothing is written.
    cItem = v.cItem;
    cTop = v.cTopico;
    nSinal = v.nPFOM;
    lCVV = v.lCVV;
    nIndReq = v.nIndReq;
    cTxt = v.cTexto;
    lDestaque = v.lDestaque;
    // A blank new comment is never written, so the user can leave one without being asked.
    if (nReg == 0 && lNovoVazio(v)) return true;
    bool changed = true;
    // A stored comment equal to its record is not written again. lIgual may also report through
    // changed what differs, which the sign rule below reads.
    if (nReg != 0 && lIgual(nReg, v, changed)) return true;
    // The rule may change the sign before the write; the combo and the snapshot follow it so they
    // show what is stored.
    if (regrascom::lTrocaSinal(v, nReg == 0, changed)) {
        oBotSinal->uValor(Value(v.nPFOM));
        nSinal = v.nPFOM;
    }
    // A comment may have been written or deleted elsewhere since it was loaded: by another
    // window when the cell does not hold its lock, and even when it does, by whatever wrote
    // it without asking for the lock.
    if (nReg != 0) {
        // Outcome 0 keeps the user on the comment with the focus on field 4. Outcome 2 turns the
        // edit into a new comment. Any other outcome writes over the record.
        const int go = regrascom::nConfereRegistro(
            nAreaCom, nReg, lido_,
            [this](const COMENTARIO& read, bool& ch) { return lIgualLido(nReg, read, ch); },
            lPodeNovo(), "janela");
        if (go == 0) {
            nCampoFoco = 4;
            RecebeFoco();
            return false;
        }
        // The cell drops the record and its lock and takes the logged examiner's key, so lGrava
        // creates a new record with the user's text.
        if (go == 2) {
            if (lTravado)
                if (SHAREDDBF* t = tabela()) t->nDestrava(nReg);
            lTravado = false;
            nReg = 0;
            nNumCand = -1;
            nEx = nExLogadoComentarios();
            cCodRex = "000";
        }
    }
    long record = nReg;
    int field = CAMPO_NENHUM;
    bool ok = false;
    {
        // lSalvando is raised only around the write, so Conteudo ignores the list notifications it
        // causes.
        Marca m(lSalvando);
        // The last argument asks the write to lock the record itself when the cell does not hold
        // its lock.
        ok = lGrava(v, record, field, !lTravado);
    }
    if (!ok) {
        // The focus goes to the field lGrava reports, or to field 4 when it names none.
        nCampoFoco = field != CAMPO_NENHUM ? field : 4;
        RecebeFoco();
        return false;
    }
    // After a write the stored record equals v, so the next conflict check compares against it.
    lido_ = v;
    if (nReg == 0) {
        nReg = record;
        // A new record is locked at once. When that fails, lTravado stays false and later writes
        // lock for themselves.
        if (SHAREDDBF* t = tabela()) lTravado = t->lTrava(nReg);
        // The key as stored.
        if (table::WorkArea* a = table::area(nAreaCom)) {
            PosicaoSalva pos(*a);
            if (a->goTo(nReg)) {
                nNumCand = static_cast<int>(nCampo(*a, "NUMCAND"));
                nEx = static_cast<int>(nCampo(*a, "NUMEX"));
                leExtras(*a);
            }
            pos.restaura();
        }
        AtzTitulo();
        AtzEstado();
    }
    // After a save from the button, the area is moved onto the record before the callback shows
    // its item. The browser is then refreshed so the list shows the saved row.
    if (fromButton && bExibeItem) {
        if (table::WorkArea* a = table::area(nAreaCom)) a->goTo(nReg);
        bExibeItem(v.cItem);
        if (oBrw) oBrw->Refresca();
    }
    return true;
}

// --- deleting --------------------------------------------------------------------------------

bool CELULACOM::lExclui() {
    // Without the edit right nothing is deleted, and false tells the caller so.
    if (!lPodeModif) return false;
    const COMENTARIO v = oValores();
    if (nReg == 0) {
        // For a new comment, only text, assistant text or a note make it ask. An item or topic
        // alone is discarded without a question.
        if (!(v.cTexto.empty() && v.cAssist.empty() && v.cTPV.empty()) &&
            !LCONFIRMACAO("Deseja mesmo desistir do novo comentário?"_w, 4, true))
            return false;
        // Both flags are raised while the controls are cleared, so no reaction saves or counts as
        // the user's change.
        Marca m(lExcluindo);
        Marca c(carregando_);
        carregaNovo();
        return true;
    }
    SHAREDDBF* t = tabela();
    const long record = nReg;
    // The lock is released before the delete and taken again only when the delete fails while the
    // cell still shows that record.
    if (lTravado && t) t->nDestrava(record);
    lTravado = false;
    bool deleted = false;
    {
        Marca m(lExcluindo);
        deleted = lExcluiRegistro();
    }
    if (!deleted) {
        if (t && nReg == record) lTravado = t->lTrava(record);
    } else if (nReg == record) {
        // The list's notification moves it to a neighbour row, which it loads here; a list
        // that did not move leaves a blank new comment, never the deleted one.
        Marca c(carregando_);
        carregaNovo();
    }
    return deleted;
}

// --- focus, note, end ------------------------------------------------------------------------

void CELULACOM::focaCampo() {
    // Defaults to the text memo. The factor and requirement cases also fall back to it when their
    // control was not built.
    CONTROLE* f = oGetTexto;
    switch (nCampoFoco) {
    case CAMPO_ITEM:
        f = oBotItem;
        break;
    case CAMPO_TOPICO:
        f = oBotTop;
        break;
    case CAMPO_SINAL:
        f = oBotSinal;
        break;
    case CAMPO_FATORES:
        if (oGetAtrib) f = oGetAtrib;
        break;
    case CAMPO_REQUISITO:
        if (oBotReq) f = oBotReq;
        break;
    default:
        break;
    }
    f->RecebeFoco();
}

void CELULACOM::RecebeFoco() {
    AjudaCrit();
    focaCampo();
}

// Opens the note in a dialog: editable with a copy button when the user may edit, read-only
// otherwise.
void CELULACOM::EditaTPV() {
    const bool editable = lPodeModif;
    std::string note = cTPV;
    auto vNote = std::make_shared<Value>(note);
    int state = 1;
    JANELA* owner = oJanelaBase();
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO(cIdDlgTPV(),
                  std::string(editable ? "Edição"_w : "Visualização"_w) + " de " + nomeNPV() +
                      " de um comentário "_w + cIniREXComentarios(),
                  true, true, owner, {}, state);
    CAIXAEDICAOMEMO* memo = SWMEMO(
        vinculoDe(vNote), POS_ESQUERDA, -30, -3, !editable, dlg,
        "Informe uma nota que facilite a criação de Pontos de Verificação na Etapa de Visita"_w);
    memo->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    memo->InfoTam(1, 1, 1, 1);
    // The buttons stand 4 under the memo, closer than two groups may: one group with it.
    if (editable) {
        BOTAO* copy = SWBOTAO(
            "Copiar texto do comentário"_w, [this, memo] { memo->cTexto(oGetTexto->cTexto()); },
            TAM_AUTO, dlg,
            "Clique para inicializar o conteúdo da nota com o texto do comentário"_w);
        copy->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, memo, 4);
    }
    // The Ok action holds the dialog through a QPointer, so it does nothing to a dialog already
    // destroyed.
    QPointer<CAIXADIALOGOVORLANE> guard(dlg);
    BOTAO* ok = SWBOTAO(
        "Ok",
        [guard, memo, vNote] {
            *vNote = Value(memo->cTexto());
            if (guard) guard->Fim();
        },
        -6, dlg);
    ok->InfoPos(POS_DIREITA, dlg, 0, POS_ABAIXO, memo, 4);
    dlg->Abre(state);
    // Only an editable note is copied back into cTPV. It is written to the table by the next save,
    // not here.
    if (editable) {
        // The note typed is kept whichever way the dialog closed.
        const std::string typed = vNote->text();
        cTPV = typed;
    }
    // The focus returns to the note button once the dialog has closed.
    oBotTPV->RecebeFoco();
}

void CELULACOM::Fim() {
    // Fim may be reached more than once; the flag lets the lock be released and the group box be
    // ended only once.
    if (fimFeito_) return;
    fimFeito_ = true;
    if (lTravado)
        if (SHAREDDBF* t = tabela()) t->nDestrava(nReg);
    lTravado = false;
    CAIXAGRUPO::Fim();
}

// --- individual comments ---------------------------------------------------------------------

CELULACOMREX* CELULACOMREX::Cria(JANELA* dialog, SWBROWSER* browser, COMREXDBF* table, int area,
                                 bool allowNew, ExibeItem showItem) {
    // The table and the New permission must be set before criaCelula, since building the controls
    // and the first blank load consult them.
    oComRex = table;
    lPodeNovoCom = allowNew;
    criaCelula(dialog, browser, table, table ? table->oSisPon : nullptr, area, true,
               std::move(showItem));
    // The frame leaves room at its right only when the "Melhores" box exists, the only control REX
    // cells put there.
    esticaMoldura(oGrp, oCkbDestaq != nullptr);
    if (oBotNovo) oBotNovo->Habilita(allowNew);
    carregaNovo();
    // Loading the blank comment happens with carregando_ still raised from criaCelula; lowering it
    // afterwards makes later changes count as the user's.
    carregando_ = false;
    return this;
}

SHAREDDBF* CELULACOMREX::tabela() const {
    return oComRex;
}

void CELULACOMREX::leExtras(const table::WorkArea& a) {
    cCodRex = cCampo(a, "CODREX");
}

bool CELULACOMREX::lPodeModificar() const {
    // A new comment is always editable, a stored one only by its own examiner.
    return nReg == 0 || nEx == nExLogado_;
}

bool CELULACOMREX::lIgual(long record, const COMENTARIO& v, bool& changed) {
    return oComRex && oComRex->lRegIgual(nAreaCom, record, v, changed);
}

// The write may assign a code. Only a new record takes it, since a stored record keeps the code
// read by leExtras.
bool CELULACOMREX::lGrava(const COMENTARIO& v, long& record, int& field, bool lock) {
    if (!oComRex) return false;
    std::string code;
    bool written = false;
    const bool isNew = record == 0;
    if (!oComRex->lValidaGrava(code, v, nAreaCom, record, field, lock, false, written))
        return false;
    if (isNew) cCodRex = code;
    return true;
}

bool CELULACOMREX::lExcluiRegistro() {
    return oComRex && oComRex->lExclui(nAreaCom, nReg);
}

// --- depurated comments ----------------------------------------------------------------------

CELULACOMDEP* CELULACOMDEP::Cria(JANELA* dialog, SWBROWSER* browser, COMDEPDBF* table, int area,
                                 bool mayEdit, ExibeItem showItem) {
    // Depurated comments have no New or Delete buttons: criaCelula is called with buttons false.
    oComDep = table;
    lPodeEditar = mayEdit;
    vSit_ = std::make_shared<Value>(0);
    vSel_ = std::make_shared<Value>(false);
    criaCelula(dialog, browser, table, table ? table->oSisPon : nullptr, area, false,
               std::move(showItem));
    // The selection box stands right of the frame's bottom, and "Melhores", when present, moves 4
    // above it.
    oCkbSelRA =
        (new CHECKBOX)
            ->Cria("Sel. " + cIniRAComentarios(), vinculoDe(vSel_), {}, TAM_AUTO, TAM_AUTO, this,
                   "Assinale para permitir que o comentário seja copiado para o "_w +
                       cIniRAComentarios() + " pela função de cópia em lotes"_w,
                   "Comentário selecionado para copiar para o "_w + cIniRAComentarios());
    oCkbSelRA->InfoPos(POS_DEPOIS, oGrp, 8, POS_BASE, oGrp, 0);
    if (oCkbDestaq) oCkbDestaq->InfoPos(POS_ESQUERDA, oCkbSelRA, 0, POS_ACIMA, oCkbSelRA, 4);
    // The situation list exists only when the parameters ask for depuration. Its values are the
    // codes OPCSITDEP returns, in its order.
    if (OPARMSIS && OPARMSIS->lDepuraREX) {
        std::vector<int> codes;
        std::vector<std::string> texts;
        OPCSITDEP(codes, texts);
        Array values;
        for (int k : codes)
            values.push_back(Value(k));
        oSaySitDep = SWROTULO("Situação:"_w, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, oGrp);
        oBotSitDep =
            (new BOTAOCOMBO)
                ->Cria(vinculoDe(vSit_), texts, values, {}, aoMudar([this] { MudouSitDep(); }),
                       TAM_AUTO, TAM_AUTO, oGrp, true, false,
                       "Clique para selecionar uma situação de depuração para o "_w
                       "comentário"_w,
                       "Situação de depuração"_w);
        oBotSitDep->Centro(false);
        // The situation at the frame's bottom, the text 4 above it.
        oSaySitDep->InfoPos(POS_ESQUERDA, oGrp, 0, POS_CENTRO, oBotSitDep, 0);
        oBotSitDep->InfoPos(POS_DEPOIS, oSaySitDep, 4, POS_BASE, oGrp, 0);
        // With the situation list at the frame's bottom, the text is anchored 4 above it instead
        // of at the bottom.
        oGetTexto->InfoPos(POS_ESQUERDA, oGrp, 0, POS_ACIMA, oBotSitDep, 4);
    }
    esticaMoldura(oGrp, true);
    carregaNovo();
    carregando_ = false;
    return this;
}

SHAREDDBF* CELULACOMDEP::tabela() const {
    return oComDep;
}

bool CELULACOMDEP::lPodeModificar() const {
    // No new depurated comment can be written, so a blank cell is never editable and lGrava
    // refuses record 0.
    return lPodeEditar && nReg != 0;
}

// Besides filling the controls, the situation and selection as read are kept apart, so lIgualLido
// can compare the table with what was loaded, not with the edits.
void CELULACOMDEP::leExtras(const table::WorkArea& a) {
    cCodRex = cCampo(a, "CODREX");
    nSitDep = static_cast<int>(nCampo(a, "SITDEP"));
    lSelRA = a.fieldGet("SELRA").logical();
    nSitLida_ = nSitDep;
    lSelLida_ = lSelRA;
    if (oBotSitDep) oBotSitDep->uValor(Value(nSitDep), true);
    *vSit_ = Value(nSitDep);
    oCkbSelRA->lValor(lSelRA);
}

void CELULACOMDEP::limpaExtras() {
    cCodRex = "000";
    nSitDep = 0;
    lSelRA = false;
    nSitLida_ = 0;
    lSelLida_ = false;
    if (oBotSitDep) oBotSitDep->uValor(Value(0), true);
    *vSit_ = Value(0);
    if (oCkbSelRA) oCkbSelRA->lValor(false);
}

// Without the situation list, the stored situation counts as the edited one; lSelEditada does the
// same for the selection box.
int CELULACOMDEP::nSitEditada() const {
    return oBotSitDep ? inteiro(oBotSitDep->uValor()) : nSitDep;
}

bool CELULACOMDEP::lSelEditada() const {
    return oCkbSelRA ? oCkbSelRA->lValor() : lSelRA;
}

void CELULACOMDEP::habilitaExtras(bool mayEdit) {
    if (oBotSitDep) oBotSitDep->Habilita(mayEdit);
    if (oCkbSelRA) oCkbSelRA->Habilita(mayEdit);
}

void CELULACOMDEP::AtzTitulo() {
    if (nReg == 0)
        cTexto("...");
    else
        cTexto("Comentário "_w + cIniREXComentarios() + " " + CZEROSESQ(nEx, 5) + "-" + cCodRex);
}

// With the list, setting its value is left to the list. Without it, the member and bound value
// change and MudouSitDep runs directly.
void CELULACOMDEP::Situacao(int situation) {
    if (oBotSitDep) {
        oBotSitDep->uValor(Value(situation));
    } else {
        *vSit_ = Value(situation);
        nSitDep = situation;
        MudouSitDep();
    }
}

void CELULACOMDEP::MudouSitDep() {
    // Situation 1 ticks the selection; any other situation unticks it.
    if (oCkbSelRA) oCkbSelRA->lValor(nSitEditada() == 1);
}

// DestravaReg and RetravaReg let callers release the lock and take it back; RetravaReg reports
// whether the cell holds it afterwards.
void CELULACOMDEP::DestravaReg() {
    if (lTravado && oComDep) oComDep->nDestrava(nReg);
    lTravado = false;
}

bool CELULACOMDEP::RetravaReg() {
    if (!lTravado && nReg != 0 && oComDep) lTravado = oComDep->lTrava(nReg);
    return lTravado;
}

bool CELULACOMDEP::lIgual(long record, const COMENTARIO& v, bool& changed) {
    return oComDep &&
           oComDep->lRegIgual(nAreaCom, record, v, nSitEditada(), lSelEditada(), changed);
}

bool CELULACOMDEP::lIgualLido(long record, const COMENTARIO& read, bool& changed) {
    return oComDep && oComDep->lRegIgual(nAreaCom, record, read, nSitLida_, lSelLida_, changed);
}

bool CELULACOMDEP::lGrava(const COMENTARIO& v, long& record, int& field, bool lock) {
    // Record 0 is refused, so a depurated cell never creates a record.
    if (!oComDep || record == 0) return false;
    bool written = false;
    const int situation = nSitEditada();
    const bool selected = lSelEditada();
    if (!oComDep->lValidaGrava(v, situation, selected, nAreaCom, record, field, lock, false,
                               written))
        return false;
    // After the write, the read values take the written ones, so the next conflict check compares
    // against what is now stored.
    nSitDep = situation;
    lSelRA = selected;
    nSitLida_ = situation;
    lSelLida_ = selected;
    return true;
}

// --- the team's report -----------------------------------------------------------------------

CELULACOMRA* CELULACOMRA::Cria(JANELA* dialog, SWBROWSER* browser, COMRADBF* table, int area,
                               bool allowNew, bool mayEdit, ExibeItem showItem) {
    // Both permissions and the bound value must be set before criaCelula, because building the
    // controls and the first blank load use them.
    oComRa = table;
    lPodeNovoCom = allowNew;
    lPodeEditar = mayEdit;
    vNulo_ = std::make_shared<Value>(false);
    criaCelula(dialog, browser, table, table ? table->oSisPon : nullptr, area, true,
               std::move(showItem));
    oCkbNulo = (new CHECKBOX)
                   ->Cria("Nulo", vinculoDe(vNulo_), {}, TAM_AUTO, TAM_AUTO, this,
                          "Assinale para impedir que o comentário apareça no "_w +
                              cIniRAComentarios() + " sem eliminar seus PVs",
                          "Inibir comentário sem perder PVs/OVs"_w);
    oCkbNulo->InfoPos(POS_DEPOIS, oGrp, 8, POS_BASE, oGrp, 0);
    if (oCkbDestaq) oCkbDestaq->InfoPos(POS_ESQUERDA, oCkbNulo, 0, POS_ACIMA, oCkbNulo, 4);
    esticaMoldura(oGrp, true);
    if (oBotNovo) oBotNovo->Habilita(allowNew);
    carregaNovo();
    carregando_ = false;
    return this;
}

SHAREDDBF* CELULACOMRA::tabela() const {
    return oComRa;
}

bool CELULACOMRA::lPodeModificar() const {
    // Editing report comments depends only on the permission given to Cria, not on the examiner.
    return lPodeEditar;
}

void CELULACOMRA::leExtras(const table::WorkArea& a) {
    cCodRex = cCampo(a, "CODRA");
    // The group and source codes are kept without trailing blanks. An empty cNumCodREX then means
    // the comment is no copy, which AtzTitulo checks.
    cCodGrupoRA = semBrancosDireita(cCampo(a, "CODGRUPORA"));
    cNumCodREX = semBrancosDireita(cCampo(a, "NUMCODREX"));
    cCodGrupoPV = semBrancosDireita(cCampo(a, "CODGRUPOPV"));
    lNulo = a.fieldGet("IGNRA").logical();
    if (oCkbNulo) oCkbNulo->lValor(lNulo);
}

void CELULACOMRA::limpaExtras() {
    cCodRex = "000";
    cCodGrupoRA.clear();
    cNumCodREX.clear();
    cCodGrupoPV.clear();
    lNulo = false;
    if (oCkbNulo) oCkbNulo->lValor(false);
}

bool CELULACOMRA::lNuloEditado() const {
    return oCkbNulo ? oCkbNulo->lValor() : lNulo;
}

// A new comment with "Nulo" ticked is not blank and gets written even with nothing else filled in.
bool CELULACOMRA::lNovoVazio(const COMENTARIO& v) const {
    return CELULACOM::lNovoVazio(v) && !lNuloEditado();
}

void CELULACOMRA::habilitaExtras(bool mayEdit) {
    if (oCkbNulo) oCkbNulo->Habilita(mayEdit);
}

void CELULACOMRA::AtzTitulo() {
    std::string t;
    if (nReg == 0) {
        t = "Novo comentário "_w + cIniRAComentarios();
        nCorTitulo_ = NRGB(0, 64, 255);
        lTituloNegrito_ = true;
    } else {
        t = "Comentário "_w + cIniRAComentarios() + " " + CZEROSESQ(nEx, 5) + "-" + cCodRex;
        // For a copied comment, the first five characters of cNumCodREX give the source number and
        // the last three its code: from "00012003" come "00012" and "003".
        if (!cNumCodREX.empty()) {
            const std::string code =
                cNumCodREX.size() >= 3 ? cNumCodREX.substr(cNumCodREX.size() - 3) : cNumCodREX;
            const long source = static_cast<long>(VAL(cNumCodREX.substr(0, 5)));
            t += "   (cópia de "_w + cIniREXComentarios() + " " + CZEROSESQ(source, 5) + "-" +
                 code + ")";
        }
        nCorTitulo_ = NRGB(0, 0, 0);
        lTituloNegrito_ = false;
    }
    cTexto(t);
    TrocaCores(nCorTitulo_);
    lNegrito(lTituloNegrito_);
}

bool CELULACOMRA::lIgual(long record, const COMENTARIO& v, bool& changed) {
    return oComRa && oComRa->lRegIgual(nAreaCom, record, v, lNuloEditado(), changed);
}

bool CELULACOMRA::lIgualLido(long record, const COMENTARIO& read, bool& changed) {
    return oComRa && oComRa->lRegIgual(nAreaCom, record, read, lNulo, changed);
}

bool CELULACOMRA::lGrava(const COMENTARIO& v, long& record, int& field, bool lock) {
    if (!oComRa) return false;
    std::string code;
    // The group code goes in and comes back from the write, which may assign one; the member takes
    // it only after a successful write.
    std::string group = cCodGrupoRA;
    bool written = false;
    const bool isNew = record == 0;
    const bool voided = lNuloEditado();
    if (!oComRa->lValidaGrava(code, group, cNumCodREX, cCodGrupoPV, v, voided, nAreaCom, record,
                              field, lock, false, true, written))
        return false;
    if (isNew) cCodRex = code;
    cCodGrupoRA = group;
    // The write stored the "Nulo" mark as edited, so lIgualLido now compares against it.
    lNulo = voided;
    return true;
}

bool CELULACOMRA::lExcluiRegistro() {
    return oComRa && oComRa->lExclui(nAreaCom, nReg);
}

} // namespace vorlap
