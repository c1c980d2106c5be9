/*
 * Common part of the comment cells: reads a comment record into a COMENTARIO, builds the shared
 * fields (a first line of item, topic, sign, factors and the optional "V V" and "Melhores" boxes,
 * then the optional requirement, the text and the note), keeps them chained and enabled, and
 * prepares the values for saving. The choices cascade: the item sets the topic's options, the item
 * and topic set the sign's and the requirement's options, and those decide whether the factors
 * show. A subclass's Cria calls iniciaCria, then criaCampos, then concluiCria, because loading the
 * values needs the boxes, and clears carregando_ afterwards. lido_ keeps the values as loaded or
 * last saved, which nConfereRegistro compares with the stored row before a write.
 */
#include "editors/regcomentario.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "editors/getfatores.h"
#include "editors/regrascom.h"
#include "editors/trocapfom.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

#include <map>

namespace vorlap {

namespace {

// Zero for a value that is not a number, such as an empty choice.
int inteiro(const Value& v) {
    return v.isNumber() ? static_cast<int>(v.number()) : 0;
}

bool temSinalPF(int sign) {
    return regrascom::lSinalPF(sign);
}

} // namespace

// The control table's NUMEX when it is a positive number; zero, a missing value or no control
// table fall back to NEXSIS.
int nExLogadoComentarios() {
    if (OBASESIS && OBASESIS->oCtrl) {
        const Value v = OBASESIS->oCtrl->uValor("NUMEX");
        if (v.isNumber() && v.number() > 0) return static_cast<int>(v.number());
    }
    return NEXSIS;
}

// Empty when the system parameters are not loaded; the same holds for cIniRAComentarios.
std::string cIniREXComentarios() {
    return OPARMSIS ? OPARMSIS->cIniREX : std::string();
}

std::string cIniRAComentarios() {
    return OPARMSIS ? OPARMSIS->cIniRA : std::string();
}

// Splits CODCRIT into item and topic: the item is the code's parent as CRITDBF gives it (the whole
// code without a criteria table) and the topic is what follows the item's length. With a
// 3-character item in a 5-character code the topic is the last 2; std::min leaves an empty topic
// when the item is not shorter than the code.
COMENTARIO TABFORMREGCOMENTARIO::leRegistro(const table::WorkArea& a, CRITDBF* c) {
    COMENTARIO v;
    const std::string code = dados::semBrancosDireita(dados::cCampo(a, "CODCRIT"));
    v.cItem = c ? c->cSuperCodCrit(code) : code;
    v.cTopico = code.substr(std::min(code.size(), v.cItem.size()));
    v.nPFOM = static_cast<int>(dados::nCampo(a, "PFOM"));
    v.cAtrib = dados::semBrancosDireita(dados::cCampo(a, "ATRIB"));
    v.lDestaque = a.fieldGet("DESTAQUE").logical();
    v.nIndReq = static_cast<int>(dados::nCampo(a, "INDREQ"));
    v.cTexto = dados::cCampoDecripto(a, "TEXTO");
    v.lCVV = a.fieldGet("CVV").logical();
    v.cTPV = dados::cCampoDecripto(a, "TPV");
    v.cAssist = dados::cCampoDecripto(a, "ASSIST");
    return v;
}

// carregando_ stays true from here until the subclass clears it at the end of its Cria.
void TABFORMREGCOMENTARIO::iniciaCria(TABFORM* page, long record) {
    TABFORMREGISTRO::Cria(page);
    nReg = record;
    carregando_ = true;
}

// An empty parent means startCode is itself an item, so it becomes the item; without a start code
// or a criteria table the comment is blank.
COMENTARIO TABFORMREGCOMENTARIO::novoComentario(CRITDBF* c, const std::string& startCode) {
    COMENTARIO v;
    if (!startCode.empty() && c) {
        v.cItem = c->cSuperCodCrit(startCode);
        v.cTopico = c->cSubCodCrit(startCode);
        if (v.cItem.empty()) // an item code
            v.cItem = startCode;
    }
    return v;
}

void TABFORMREGCOMENTARIO::leIdentificacao(const table::WorkArea& a) {
    nNumCand = static_cast<int>(dados::nCampo(a, "NUMCAND"));
    nEx = static_cast<int>(dados::nCampo(a, "NUMEX"));
    cAssist = dados::cCampoDecripto(a, "ASSIST");
}

// The loaded item is kept as cItemDefault, the reference for the warning in MudouItem.
void TABFORMREGCOMENTARIO::concluiCria(const COMENTARIO& v, bool mayEdit) {
    cItemDefault = v.cItem;
    lPodeModif = mayEdit;
    preencheValores(v);
    AtzEstado();
}

CRITDBF* TABFORMREGCOMENTARIO::crit() const {
    return OBASESIS ? OBASESIS->oCrit.get() : nullptr;
}

// The optional boxes depend on the parameters: "V V" only when nClasseAval is 1, "Melhores" with
// lUsaDestaque, the requirement when the criteria use requirements. The text goes below the
// requirement when it exists, else below the first line.
void TABFORMREGCOMENTARIO::criaCampos(TABFORM*, SISPON* scoring, TABFORMCAMPO* above) {
    CRITDBF* c = crit();
    const PARMSISTEMA* parms = OPARMSIS.get();

    // First line: item, topic, sign, factors, "V V", "Melhores".
    oGrp = (new TABFORMGRUPO)->Cria(this, TAM_AUTO);
    oGrp->nDxBorda = oGrp->nDyBorda = 0;
    if (above)
        oGrp->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, above, 4);
    else
        oGrp->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
    const regrascom::Opcoes items = regrascom::opcoesItem(c);
    // The item starts on its first choice, or an empty string when there are no choices.
    oBotItem = (new TABFORMBOTAOCOMBO)
                   ->Cria(
                       items.valores.empty() ? Value(std::string()) : items.valores.front(),
                       items.textos, items.valores, items.descricoes,
                       [this](const Value& v) { MudouItem(v); }, -1.5, oGrp, true, false);
    oBotItem->cToolTip(CTRADUZTOKEN("Item"));
    // The topic and sign boxes start with one empty choice; MudouItem and MudouSubItem give them
    // their real options.
    oBotSubItem = (new TABFORMBOTAOCOMBO)
                      ->Cria(
                          Value(std::string()), {""}, {Value(std::string())}, {},
                          [this](const Value& v) { MudouSubItem(v); }, -2, oGrp, true, false);
    oBotSubItem->InfoPos(POS_DEPOIS, oBotItem, 4, POS_TOPO, oBotItem, 0);
    oBotSubItem->cToolTip(CTRADUZTOKEN("Topico"));
    oBotSinal = (new TABFORMBOTAOCOMBO)
                    ->Cria(
                        Value(0), {""}, {Value(0)}, {}, [this](const Value& v) { MudouSinal(v); },
                        -1.5, oGrp, true, false);
    oBotSinal->InfoPos(POS_DEPOIS, oBotSubItem, 4, POS_TOPO, oBotSubItem, 0);
    oBotSinal->cToolTip("Sinalização de PF ou OM"_w);
    oGetFatores = (new TABFORMGETFATORES)->Cria(oGrp, scoring, c);
    oGetFatores->InfoPos(POS_DEPOIS, oBotSinal, 8, POS_TOPO, oBotSinal, 0);
    TABFORMCAMPO* last = oGetFatores;
    if (parms && parms->nClasseAval == 1) {
        oBotVV = (new TABFORMBOTAOCHECK)->Cria(false, "V V", {}, TAM_AUTO, oGrp, true, false);
        oBotVV->InfoPos(POS_DEPOIS, last, 8, POS_TOPO, oBotSinal, 0);
        oBotVV->cToolTip("Verificar na Visita");
        last = oBotVV;
    }
    if (parms && parms->lUsaDestaque) {
        oBotDestaq =
            (new TABFORMBOTAOCHECK)->Cria(false, "Melhores", {}, TAM_AUTO, oGrp, true, false);
        oBotDestaq->InfoPos(POS_DEPOIS, last, 8, POS_TOPO, oBotSinal, 0);
        oBotDestaq->cToolTip("Melhores práticas ou resultados"_w);
    }
    TABFORMCAMPO* below = oGrp;
    if (c && c->lUsaReqs) {
        oBotReq = (new TABFORMBOTAOCOMBO)
                      ->Cria(
                          Value(0), {""}, {Value(0)}, {}, [this](const Value&) { AtzExibFats(); },
                          -30, this, true, false);
        oBotReq->Centro(false);
        oBotReq->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, oGrp, 4);
        oBotReq->InfoTam(TAM_ATEBORDA, 0, 0, 0);
        oBotReq->cToolTip("Requisito");
        below = oBotReq;
    }
    oGetTexto = (new TABFORMCAIXAEDICAOMEMO)->Cria("", -2, this, false);
    oGetTexto->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, below, 4);
    oGetTexto->InfoTam(TAM_ATEBORDA, 0, TAM_PROPRIO, 0);
    oGetTexto->cToolTip("Comentário"_w);
    oGetNPV = (new TABFORMCAIXAEDICAOMEMO)->Cria("", -2, this, false);
    oGetNPV->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, oGetTexto, 4);
    oGetNPV->InfoTam(TAM_ATEBORDA, 0, TAM_PROPRIO, 0);
    oGetNPV->cToolTip(parms ? parms->cNomeNPV : std::string());
}

// Item, topic and sign are set in that order because each box's options depend on the one before.
// lSinalMudado_ is reset so the loaded sign never counts as the user's change, and lido_ keeps
// these values as the loaded copy.
void TABFORMREGCOMENTARIO::preencheValores(const COMENTARIO& v) {
    lAtzEstado = false;
    lSinalMudado_ = false;
    // Each list follows the value before it, as for the user's own choices (also when the
    // value is already the box's first choice).
    MudouItem(oBotItem->uValor(Value(v.cItem), true));
    MudouSubItem(oBotSubItem->uValor(Value(v.cTopico), true));
    oBotSinal->uValor(Value(v.nPFOM), true);
    // The factors receive the full code and the stored attributes after the boxes that decide
    // them.
    oGetFatores->Atualiza(v.cItem + v.cTopico, v.cAtrib);
    if (oBotDestaq) oBotDestaq->lValor(v.lDestaque, true);
    if (oBotReq) oBotReq->uValor(Value(v.nIndReq));
    oGetTexto->cTexto(v.cTexto);
    if (oBotVV) oBotVV->lValor(v.lCVV, true);
    oGetNPV->cTexto(v.cTPV);
    lido_ = v;
    lAtzEstado = true;
}

// A colour given is passed to the factors too; the result is the base class's.
long TABFORMREGCOMENTARIO::nCorFundo(std::optional<long> colour) {
    const long c = TABFORMREGISTRO::nCorFundo(colour);
    if (colour && oGetFatores) oGetFatores->nCorFundo(*colour);
    return c;
}

std::string TABFORMREGCOMENTARIO::cCodCrit() const {
    return oBotItem->uValor().text() + oBotSubItem->uValor().text();
}

int TABFORMREGCOMENTARIO::nSinal() const {
    return inteiro(oBotSinal->uValor());
}

// The warning appears only after loading, for a non-empty item other than the one the cell was
// loaded with; choosing an empty item or the loaded one again shows nothing.
void TABFORMREGCOMENTARIO::MudouItem(const Value& item) {
    lAtzEstado = true;
    {
        const regrascom::Opcoes o = regrascom::opcoesTopico(crit(), item.text());
        // Keeps the current topic when offered, else the first choice (its reaction fires).
        oBotSubItem->NovasOpcoes(o.textos, o.valores, o.descricoes);
    }
    AtzEstado();
    if (!carregando_ && !item.text().empty() && !cItemDefault.empty() &&
        item.text() != cItemDefault)
        INFORMACAO("Atenção!\r\rVocê selecionou "_w + CTRADUZTOKEN("o item") + " " + item.text() +
                   " para o comentário.\rDepois que a página de edição for "_w
                   "atualizada, o comentário só será visível quando você selecionar tal "_w +
                   CTRADUZTOKEN("item") + ".");
}

// The sign options depend on whether a topic is chosen, and the requirement options are rebuilt
// with 0 selected.
void TABFORMREGCOMENTARIO::MudouSubItem(const Value&) {
    lAtzEstado = true;
    const std::string code = cCodCrit();
    const bool noTopic = oBotSubItem->uValor().text().empty();
    const regrascom::Opcoes signs = regrascom::opcoesSinal(crit(), code, noTopic);
    oBotSinal->NovasOpcoes(signs.textos, signs.valores, {});
    if (oBotReq) {
        const regrascom::Opcoes reqs = regrascom::opcoesRequisito(crit(), code, noTopic);
        oBotReq->NovasOpcoes(reqs.textos, reqs.valores, {}, Value(0));
    }
    AtzEstado();
}

// Only a change after loading counts as the user's, which is what lets AtzEstado untick
// "Melhores".
void TABFORMREGCOMENTARIO::MudouSinal(const Value&) {
    if (!carregando_) lSinalMudado_ = true;
    lAtzEstado = true;
    AtzEstado();
}

// Runs only when a change set lAtzEstado and clears it at once, so one change gives one pass. It
// ends with habilitaExtras and avisaEstado, so subclasses enable their own boxes and hear of each
// change.
void TABFORMREGCOMENTARIO::AtzEstado() {
    if (!lAtzEstado) return;
    lAtzEstado = false;
    const bool m = lPodeModif;
    oBotItem->Habilita(m);
    oBotSubItem->Habilita(m);
    oBotSinal->Habilita(m);
    oGetFatores->Atualiza(cCodCrit(), std::nullopt);
    oGetFatores->Habilita(m);
    AtzExibFats();
    if (oBotVV) oBotVV->Habilita(m);
    if (oBotDestaq) {
        // The loaded mark stays as stored, whatever the sign: only the user's change of sign
        // unticks it, so a row the user did not touch is never written again.
        const bool pf = temSinalPF(nSinal());
        if (!pf && lSinalMudado_) oBotDestaq->lValor(false, true);
        // "Melhores" can be edited only under a PF sign.
        oBotDestaq->Habilita(m && pf);
    }
    if (oBotReq) oBotReq->Habilita(m);
    oGetTexto->Habilita(m);
    oGetNPV->Habilita(m);
    habilitaExtras(m);
    avisaEstado();
}

// The page resizes the row only after loading, when the factors' visibility really changed for the
// user.
void TABFORMREGCOMENTARIO::AtzExibFats() {
    const bool hide = regrascom::lEscondeFatores(crit(), cCodCrit(), nSinal(),
                                                 oBotReq ? inteiro(oBotReq->uValor()) : 0);
    oGetFatores->Exibe(!hide);
    if (oTabForm && !carregando_) oTabForm->RedimensionaRegistro(this);
}

// Absent optional boxes give false or 0; cAssist is the value read from the record, since no box
// edits it.
COMENTARIO TABFORMREGCOMENTARIO::oValores() const {
    COMENTARIO v;
    v.cItem = oBotItem->uValor().text();
    v.cTopico = oBotSubItem->uValor().text();
    v.nPFOM = nSinal();
    v.cAtrib = oGetFatores->cValAtrib();
    v.lDestaque = oBotDestaq ? oBotDestaq->lVal : false;
    v.nIndReq = oBotReq ? inteiro(oBotReq->uValor()) : 0;
    v.cTexto = oGetTexto->cTxt;
    v.lCVV = oBotVV ? oBotVV->lVal : false;
    v.cTPV = oGetNPV->cTxt;
    v.cAssist = cAssist;
    return v;
}

// The factors' field focuses their first button when there is one; an unknown field or a missing
// box moves no focus.
void TABFORMREGCOMENTARIO::focaCampo(int field) {
    TABFORMCAMPO* f = nullptr;
    switch (field) {
    case CAMPO_ITEM:
        f = oBotItem;
        break;
    case CAMPO_TOPICO:
        f = oBotSubItem;
        break;
    case CAMPO_SINAL:
        f = oBotSinal;
        break;
    case CAMPO_TEXTO:
        f = oGetTexto;
        break;
    case CAMPO_FATORES:
        f = oGetFatores->aoBot.empty() ? nullptr : oGetFatores->aoBot.front();
        break;
    case CAMPO_REQUISITO:
        f = oBotReq;
        break;
    default:
        break;
    }
    if (f && oTabForm) oTabForm->lPassaFocoCampo(f);
}

// False when the cell may not be edited, which callers treat as nothing to save.
bool TABFORMREGCOMENTARIO::lPreparaGravacao(COMENTARIO& v) {
    if (!lPodeModif) return false;
    v = oValores();
    // Requirement tags; blanks and line breaks at either end are not stored. After a save the
    // examiner asked for (leaving the row, the save button) the boxes show what was stored; a
    // save that comes first in another action (a button that prints or scores) leaves them as
    // he typed them, tags replaced, the caret where it was, since he goes on typing there.
    const std::string typedText = v.cTexto, typedNote = v.cTPV;
    bool textChanged = false, noteChanged = false;
    regrascom::SubstTags(crit(), v, textChanged, noteChanged);
    if (oTabForm && oTabForm->lGravacaoNaoPedida()) {
        if (textChanged) oGetTexto->TrocaTexto(regrascom::cComoDigitado(typedText, v.cTexto));
        if (noteChanged) oGetNPV->TrocaTexto(regrascom::cComoDigitado(typedNote, v.cTPV));
    } else {
        if (textChanged) oGetTexto->cTexto(v.cTexto);
        if (noteChanged) oGetNPV->cTexto(v.cTPV);
    }
    // Strengths carry no factors under that rule; opportunities and "not applicable" keep
    // theirs.
    if (regrascom::lDescartaFatores(v.nPFOM) && !v.cAtrib.empty()) {
        v.cAtrib.clear();
        // The factor boxes are cleared too, so the cell shows what will be stored.
        oGetFatores->Atualiza(std::string(), std::string());
    }
    // The rule only ticks "V V"; it never unticks it here.
    if (oBotVV && regrascom::lMarcaCVV(v)) oBotVV->lValor(true, true);
    return true;
}

bool TABFORMREGCOMENTARIO::lVazio(const COMENTARIO& v) {
    return regrascom::lVazio(v);
}

// nReg 0 tells the rule the comment is new; the sign box changes only when the rule changed the
// sign.
void TABFORMREGCOMENTARIO::trocaSinal(COMENTARIO& v, bool changed) {
    if (regrascom::lTrocaSinal(v, nReg == 0, changed)) oBotSinal->uValor(Value(v.nPFOM));
}

// lido_ is read again only when the record can be reached; the area goes back to its previous
// record when it had one.
void TABFORMREGCOMENTARIO::releRegistro(int area) {
    if (table::WorkArea* a = table::area(area)) {
        const long before = a->recNo();
        if (a->goTo(nReg)) lido_ = leRegistro(*a, crit());
        if (before > 0) a->goTo(before);
    }
}

// A stored comment is removed only when deleteStored succeeds; a new one with text or a note needs
// the user's confirmation, while an empty new one goes without asking. Each removal then takes the
// row off the page.
bool TABFORMREGCOMENTARIO::lExcluiComentario(const std::function<bool()>& deleteStored) {
    if (!lPodeModif) return false;
    if (nReg != 0) {
        if (!deleteStored()) return false;
    } else if (!(oGetTexto->cTxt.empty() && oGetNPV->cTxt.empty()) &&
               !LCONFIRMACAO("Deseja mesmo desistir do novo comentário?"_w, 4, true)) {
        return false;
    }
    if (oTabForm) oTabForm->ExcluiRegistro(this, true);
    return true;
}

// Compares the stored row with the loaded copy, wording its messages for the page.
int TABFORMREGCOMENTARIO::nConfereRegistro(
    int area, const std::function<bool(const COMENTARIO&, bool&)>& equal, bool mayAppend) {
    return regrascom::nConfereRegistro(area, nReg, lido_, equal, mayAppend, "página"_w);
}

} // namespace vorlap
