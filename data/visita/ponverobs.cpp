// The visit-observation dialog of a verification point: the observation with its mark and
// visit details, and up to two team-report comments that the observation corrects, voids or
// gives rise to.
//
// Everything is written by the Ok button. A comment save that the comment table refuses keeps
// the dialog open with every text; what was saved stays saved and is not saved again (the
// panel keeps the record it got). The point's slot is released while the comments are saved
// (a moved comment moves its points, which locks them) and taken back when the dialog stays.

#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/servicoseditores.h"
#include "data/base/textosguardados.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/sispon.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "support/date.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <algorithm>
#include <type_traits>

namespace vorlap {

using namespace dados;

namespace {

// The comment-kind prefix from the system parameters, or the fixed "RA" when no parameters are
// loaded; every caption and message below that names a comment goes through it.
std::string iniRA() {
    return OPARMSIS ? OPARMSIS->cIniRA : std::string("RA");
}
// The same fallback for the prefix that the situation button's tooltip compares against.
std::string iniRG() {
    return OPARMSIS ? OPARMSIS->cIniRG : std::string("RG");
}

void foco(CONTROLE* c) {
    if (c) c->RecebeFoco();
}

// Shows the message, moves the focus to the field at fault (nothing moves when it is null) and
// returns false, so a check can end with `return recusa(...)`.
bool recusa(const std::string& message, CONTROLE* field) {
    INFORMACAO(message);
    foco(field);
    return false;
}

// Shown whenever the point's slot or a comment's slot cannot be taken.
std::string cMsgObsIndisponivel() {
    return "Não é possível registrar a Observação da Visita agora."_w +
           "\rVerifique se o PV ou algum Comentário "_w + iniRA() +
           " correspondente está sendo alterado em outra janela."_w;
}

// A panel's values from the comment row.
PAINELOV painelDe(CRITDBF* crit, const table::WorkArea& c) {
    PAINELOV p;
    p.nReg = c.recNo();
    const std::string code = semBrancosDireita(cCampo(c, "CODCRIT"));
    p.cItem = crit ? crit->cSuperCodCrit(code) : code;
    p.cTopico = crit ? crit->cSubCodCrit(code) : std::string();
    p.nPFOM = static_cast<int>(nCampo(c, "PFOM"));
    p.nIndReq = static_cast<int>(nCampo(c, "INDREQ"));
    p.cTexto = cCampoDecripto(c, "TEXTO");
    p.cAtrib = semBrancos(cCampo(c, "ATRIB"));
    p.lDestaque = c.fieldGet("DESTAQUE").logical();
    p.lIgnRA = c.fieldGet("IGNRA").logical();
    return p;
}

// The point's fields that the observation dialog writes.
const std::vector<std::string>& camposObs() {
    // One list serves both the snapshot taken on reading (aValoresLidos) and the check before
    // writing (lConfereLido), so the two line up field by field.
    static const std::vector<std::string> fields = {"TEXTO", "OBS",     "SIT",   "LOCAL",
                                                    "CARGO", "CONTATO", "GRUPO", "DTCONT"};
    return fields;
}

// Before the observation's save writes anything: each panel's comment that the dialog would
// write, written elsewhere since the dialog read it, is replaced only when the user says so.
bool lConferePaineis(COMRADBF& ra, CRITDBF* crit, const OBSPV& o) {
    // Opens its own area on the comment table, so the caller's position there is not moved.
    AreaPropria c(ra, 1);
    if (!c.ok()) return true; // the save reports what it cannot reach
    for (std::size_t i = 0; i < o.aPainel.size() && i < o.aPainelLido.size(); ++i) {
        const PAINELOV& p = o.aPainel[i];
        // A panel with no stored row, or with its text emptied, writes nothing over a stored
        // comment (lGravaObs skips empty texts), so it cannot conflict.
        if (p.nReg <= 0 || semBrancos(p.cTexto).empty()) continue;
        if (!c->goTo(p.nReg) || c->deleted()) {
            ALERTA("O comentário foi excluído em outra janela."_w);
            return false;
        }
        const PAINELOV stored = painelDe(crit, *c);
        // A stored row equal to what was read has not been touched, and one equal to the dialog's
        // panel already holds these values; either way nothing would be lost.
        if (stored == o.aPainelLido[i] || stored == p) continue;
        // Any answer other than 1 stops the save before anything is written.
        if (nPerguntaAlteradoFora("comentário"_w, false, "janela", false) != 1) return false;
    }
    return true;
}

// Stores a value handed to a bound block into a member of its type.
template <typename M>
void atribui(M& member, const Value& v) {
    // The branch is chosen at compile time by the member's type. A numeric member takes the number
    // cast to its type, e.g. a Value of 2.0 stored into the int nPFOM gives 2.
    if constexpr (std::is_same_v<M, std::string>)
        member = v.text();
    else if constexpr (std::is_same_v<M, bool>)
        member = v.logical();
    else
        member = static_cast<M>(v.number());
}

// A bound block over a member of the shared observation.
template <typename T, typename M>
Block vinculoMembro(std::shared_ptr<T> owner, M T::*member) {
    // One block both reads and writes: with no argument or a nil one it only returns the member,
    // otherwise it stores the argument first. The captured shared_ptr keeps the observation alive
    // for as long as a control holds the block.
    return [owner, member](const Array& args) -> Value {
        auto& v = (*owner).*member;
        if (!args.empty() && !args[0].isNil()) atribui(v, args[0]);
        return Value(v);
    };
}

// A bound block over a member of one panel of the shared observation.
template <typename M>
Block vinculoPainel(std::shared_ptr<OBSPV> o, int i, M PAINELOV::*member) {
    return [o, i, member](const Array& args) -> Value {
        // The panel is looked up on every call, not captured, so the block still sees the panel
        // after it is replaced by assignment, as lEditaObs does when it puts the remembered values
        // back.
        auto& v = o->aPainel[static_cast<std::size_t>(i)].*member;
        if (!args.empty() && !args[0].isNil()) atribui(v, args[0]);
        return Value(v);
    };
}

} // namespace

// Item and topic alone do not count, since lLeObs prefills them on every empty panel. A stored
// row, a sign, a requirement, non-blank text or the highlight does.
bool PAINELOV::lEmUso() const {
    return nReg > 0 || nPFOM != 0 || nIndReq != 0 || !semBrancos(cTexto).empty() || lDestaque;
}

// Reads the point row at the area's current record into `o`, takes the point's slot, then finds
// and takes up to two comments. A failure after the point's slot was taken releases every slot
// taken so far and shows the unavailable message.
bool PONVERDBF::lLeObs(int area, OBSPV& o) {
    table::WorkArea* a = table::area(area);
    if (!a || a->eof() || !oBase || !oBase->oComRa) return false;
    CRITDBF* crit = oBase->oCrit.get();
    COMRADBF& ra = *oBase->oComRa;
    o = OBSPV{};
    o.nReg = a->recNo();
    // The dialog's identity. lEditaObs also uses its last three characters as the point's code
    // when it keeps unsaved texts.
    o.cIdent = "PonVerOV/" + cStrN(static_cast<long>(nCampo(*a, "NUMEX")), 5) + cCampo(*a, "CODPV");
    const std::string key = cCampo(*a, "NUMCODRA");
    // A point with a NUMCODRA key came from a comment, and that comment becomes the first panel.
    // Otherwise the point's comments are found through the point's own group code.
    o.lOrigem = !semBrancos(key).empty();
    o.lPadrao = a->fieldGet("PADRAO").logical();
    o.cCodCrit = semBrancosDireita(cCampo(*a, "CODCRIT"));
    o.nPlano = static_cast<int>(nCampo(*a, "PLANO"));
    // A PLANO below 1 falls back to the criterion's plan, or to 1 without criteria.
    if (o.nPlano < 1) o.nPlano = crit ? crit->nPlanoCrit(o.cCodCrit) : 1;
    o.cCodGrupo = cCampo(*a, "CODGRUPOPV");
    o.cTexto = cCampoDecripto(*a, "TEXTO");
    o.cObs = cCampoDecripto(*a, "OBS");
    o.nSit = static_cast<int>(nCampo(*a, "SIT"));
    o.det = DETPV{cCampoDecripto(*a, "LOCAL"), cCampoDecripto(*a, "CARGO"),
                  cCampoDecripto(*a, "CONTATO"), cPad(cCampo(*a, "GRUPO"), 1),
                  DTOC(a->fieldGet("DTCONT").date())};
    // The written fields as read; lGravaObs hands them to lConfereLido to find changes made
    // elsewhere.
    o.aLido = aValoresLidos(*a, o.nReg, camposObs());
    // Releases the comments taken so far and then the point, and empties the list so that
    // lFimEdtObs does not release them a second time.
    auto falha = [&] {
        ra.nDestrava(o.aTravados);
        nDestrava(o.nReg);
        o.aTravados.clear();
        INFORMACAO(cMsgObsIndisponivel());
        return false;
    };
    // The point is taken first; when this fails, nothing else is held.
    if (!lTrava(o.nReg)) {
        INFORMACAO(cMsgObsIndisponivel());
        return false;
    }
    {
        AreaPropria c(ra, 1);
        if (!c.ok()) return falha();
        std::vector<PAINELOV> found;
        if (o.lOrigem) {
            // An origin key that is no longer found fails the whole read rather than showing an
            // empty origin panel.
            if (!lBusca(*c, key)) return falha();
            const long origin = c->recNo();
            if (!ra.lTrava(origin)) return falha();
            o.aTravados.push_back(origin);
            found.push_back(painelDe(crit, *c));
            o.cGrupoRA = cCampo(*c, "CODGRUPORA");
            // Its group sibling: the next row in the group order with the same group.
            c->setOrder(3);
            lBusca(*c, o.cGrupoRA, true);
            while (!c->eof() && c->recNo() != origin && cCampo(*c, "CODGRUPORA") == o.cGrupoRA)
                c->skip();
            // Stopping on anything but the origin (the end of the table, or the group ending
            // before it) leaves the second panel new.
            if (!c->eof() && c->recNo() == origin) {
                c->skip();
                if (!c->eof() && cCampo(*c, "CODGRUPORA").substr(0, 8) == o.cGrupoRA.substr(0, 8)) {
                    if (!ra.lTrava(c->recNo())) return falha();
                    o.aTravados.push_back(c->recNo());
                    found.push_back(painelDe(crit, *c));
                }
            }
        } else {
            // Without an origin, up to two comments carrying the point's group code are taken in
            // order 4. Each is locked before it becomes a panel, so a comment open elsewhere fails
            // the read.
            c->setOrder(4);
            lBusca(*c, o.cCodGrupo, true);
            for (; !c->eof() && found.size() < 2 && cCampo(*c, "CODGRUPOPV") == o.cCodGrupo;
                 c->skip()) {
                if (!ra.lTrava(c->recNo())) return falha();
                o.aTravados.push_back(c->recNo());
                found.push_back(painelDe(crit, *c));
            }
        }
        // Panels with no comment found are reset and prefilled with the point's own criterion, so
        // a new comment starts on the point's item and topic.
        for (std::size_t i = 0; i < 2; ++i) {
            if (i < found.size()) {
                o.aPainel[i] = found[i];
                continue;
            }
            PAINELOV& p = o.aPainel[i];
            p = PAINELOV{};
            p.cItem = crit ? crit->cSuperCodCrit(o.cCodCrit) : o.cCodCrit;
            p.cTopico = crit ? crit->cSubCodCrit(o.cCodCrit) : std::string();
        }
    }
    // What each panel held on reading; lConferePaineis and the close checks compare against it.
    o.aPainelLido = o.aPainel;
    return true;
}

// Checks each panel in use, then the point's fields, stopping at the first refusal with a message
// and the focus on the field at fault. The factors are copied into each panel first, so lEmUso and
// the scoring see the current ones. The sign check may rewrite a panel's sign.
bool PONVERDBF::lVrfEdtObs(OBSPV& o, const std::vector<std::string>& factors,
                           const std::vector<CONTROLESOV>& controls, CONTROLE* textBox,
                           CONTROLE* observationBox, CONTROLE* placeBox, CONTROLE* roleBox) {
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    COMRADBF* ra = oBase ? oBase->oComRa.get() : nullptr;
    SISPON* scoring = ra ? ra->oSisPon : OSISPON.get();
    bool anyInUse = false;
    for (std::size_t i = 0; i < o.aPainel.size(); ++i) {
        PAINELOV& p = o.aPainel[i];
        if (i < factors.size()) p.cAtrib = factors[i];
        if (!p.lEmUso()) continue;
        anyInUse = true;
        // A panel without controls gets an empty set, so a refusal there only shows its message.
        const CONTROLESOV c = i < controls.size() ? controls[i] : CONTROLESOV{};
        const std::string ra_ = " para o comentário "_w + iniRA() + ".";
        if (semBrancos(p.cItem).empty())
            return recusa("Indique " + CTRADUZTOKEN("item") + ra_, c.oItem);
        if (semBrancos(p.cTopico).empty())
            return recusa("Indique " + CTRADUZTOKEN("topico") + ra_, c.oTopico);
        if (p.nPFOM == 0)
            return recusa("Indique sinalização para o comentário "_w + iniRA() + ".", c.oSinal);
        const std::string code = semBrancosDireita(p.cItem) + semBrancosDireita(p.cTopico);
        // A requirement is demanded only when the requirement button exists and the criterion
        // actually lists requirements.
        if (p.nIndReq == 0 && c.oRequisito && crit) {
            std::vector<int> classes;
            std::vector<std::string> texts;
            crit->InfoReqsCrit(code, classes, texts);
            if (!classes.empty())
                return recusa("Indique o Requisito abordado pelo comentário"_w, c.oRequisito);
        }
        // The sign check of a new comment, or of one whose text or side changed.
        bool changed = p.nReg == 0;
        if (p.nReg > 0 && ra) {
            AreaPropria area(*ra, 1);
            COMENTARIO com{p.cItem,  p.cTopico, p.nPFOM, p.nIndReq, p.cTexto,
                           p.cAtrib, "",        false,   "",        p.lDestaque};
            bool sideOrText = false;
            if (area.ok() && !ra->lRegIgual(area.numero(), p.nReg, com, p.lIgnRA, sideOrText))
                changed = sideOrText;
        }
        // LTROCAPFOM may turn the sign over, judging by the text. The new sign goes into the panel
        // and its button, so the user sees it even when a later check refuses the save.
        if (changed && !semBrancos(p.cTexto).empty()) {
            int sign = p.nPFOM;
            if (LTROCAPFOM(p.cTexto, sign)) {
                p.nPFOM = sign;
                if (auto* b = dynamic_cast<BOTAOCOMBO*>(c.oSinal)) b->uValor(Value(sign), true);
            }
        }
        if (scoring) {
            // Gives 0 when the comment passes, or the number of the field at fault from 1 to 6, in
            // the order of the array below. For example, 3 puts the focus on the sign button; a
            // number outside 1..6 refuses without moving the focus.
            const int field =
                scoring->nValidaCom(code, p.nPFOM, p.cTexto, p.cAtrib, p.nIndReq, false);
            if (field != 0) {
                CONTROLE* const fields[] = {c.oItem,  c.oTopico,  c.oSinal,
                                            c.oTexto, c.oFatores, c.oRequisito};
                if (field >= 1 && field <= 6) foco(fields[field - 1]);
                return false;
            }
        }
    }
    // The point's text is mandatory with at least 10 letters. The observation may be empty, but 1
    // to 9 letters are refused: 0 letters passes, 5 does not.
    if (nLetrasTexto(o.cTexto) < 10)
        return recusa("O texto do Ponto de Verificação é mandatório, com pelo menos 10 letras."_w,
                      textBox);
    const std::size_t obs = nLetrasTexto(o.cObs);
    if (obs > 0 && obs < 10)
        return recusa("A observação, quando informada, deve ter pelo menos 10 letras."_w,
                      observationBox);
    if (semBrancos(o.det.cLocal).empty())
        return recusa("Selecione um dos Locais de visita.", placeBox);
    if (semBrancos(o.det.cCargo).empty())
        return recusa(
            "Digite o Cargo do contato ou clique o botão à direita do campo para selecionar um dos Cargos existentes na tabela de Contatos para entrevista."_w,
            roleBox);
    // Only standard points of plan 2 with no panel in use ask this, and declining keeps the dialog
    // open.
    if (o.lPadrao && o.nPlano == 2 && !anyInUse) {
        const std::string levels = crit ? crit->cNomeNivel(2, -3, true, true, false) : "";
        if (!LCONFIRMACAO(
                "Você não informou nenhum comentário "_w + iniRA() +
                " como resultado da observação feita na visita. "_w +
                "Lembre-se de que é importante que no final da avaliação haja comentários "_w +
                iniRA() + " para todos " + levels +
                " a fim de que a pontuação de Alinhamento possa ser corretamente calculada."_w +
                "\r\rDeseja continuar?"))
            return false;
    }
    return true;
}

// The order matters: copy the factors, check for outside changes, write the point row, release the
// point, then save each changed comment. A failure before the comments returns with the point
// still held; a failure among the comments takes the point back.
bool PONVERDBF::lGravaObs(int area, OBSPV& o, const std::vector<std::string>& factors) {
    table::WorkArea* a = table::area(area);
    if (!a || !oBase || !oBase->oComRa) return false;
    COMRADBF& ra = *oBase->oComRa;
    AreaSelecionada caller;
    for (std::size_t i = 0; i < factors.size() && i < o.aPainel.size(); ++i)
        o.aPainel[i].cAtrib = factors[i];
    // Written elsewhere since the dialog read it: replaced only when the user says so;
    // otherwise the dialog stays with every text typed.
    if (!lConfereLido(*a, o.nReg, camposObs(), o.aLido, "observação"_w, true) ||
        !lConferePaineis(ra, oBase->oCrit.get(), o))
        return false;
    {
        table::selectArea(area);
        // The caller's record is remembered and restored after the write, whether it succeeded or
        // not.
        const long before = a->recNo();
        const bool ok = lGravaRegistro(
            *this, *a, o.nReg,
            [&](table::WorkArea& w) {
                bool r = GravaCripto(w, "TEXTO", o.cTexto);
                // Place, role and contact are padded to the table's fixed widths; the role is
                // trimmed and uppercased first.
                r = GravaCripto(w, "LOCAL", cPad(semBrancosDireita(o.det.cLocal), kTamLocalPV)) &&
                    r;
                r = GravaCripto(w, "CARGO",
                                cPad(semBrancos(CMAIUSCULAS(o.det.cCargo)), kTamCargoPV)) &&
                    r;
                r = GravaCripto(w, "CONTATO", cPad(semBrancos(o.det.cContato), kTamContatoPV)) && r;
                r = w.fieldPut("GRUPO", cPad(CMAIUSCULAS(o.det.cGrupo), 1)) && r;
                r = w.fieldPut("DTCONT", Value(CTOD(semBrancos(o.det.cData)))) && r;
                r = w.fieldPut("DHATZ", Value(CDHATUAL())) && r;
                r = GravaCripto(w, "OBS", o.cObs) && r;
                return w.fieldPut("SIT", o.nSit) && r;
            },
            true);
        if (!ok) {
            if (before > 0) a->goTo(before);
            ALERTA(cMsgFalhaGravacao());
            return false;
        }
        // The snapshot is renewed from what was just written, so a second Ok after a comment was
        // refused does not see this write as a change made elsewhere.
        o.aLido = aValoresLidos(*a, o.nReg, camposObs());
        if (before > 0) a->goTo(before);
    }
    NotificaAtz(area, o.nReg, 2);
    // The point's slot is free while its comments are saved: a comment moved to another topic
    // or sign moves its points, which takes their slots.
    nDestrava(o.nReg);
    // A result of 0 or less means the comment table did not open; the point is taken back because
    // the dialog stays open.
    const int ca = ra.nAbre();
    if (ca <= 0) {
        lTrava(o.nReg);
        ALERTA(cMsgFalhaGravacao());
        return false;
    }
    bool ok = true;
    bool anySaved = false;
    std::string lastGroup;
    for (std::size_t i = 0; i < o.aPainel.size() && ok; ++i) {
        PAINELOV& p = o.aPainel[i];
        if (semBrancos(p.cTexto).empty()) continue; // an emptied panel leaves its comment
        COMENTARIO c{p.cItem,  p.cTopico, p.nPFOM, p.nIndReq, p.cTexto,
                     p.cAtrib, "",        false,   "",        p.lDestaque};
        // A stored comment keeps its ASSIST, CVV and TPV, which the dialog does not edit, both for
        // the comparison and for the write. A row equal to the panel is skipped, which is why a
        // retried Ok does not save a comment twice.
        if (p.nReg > 0) {
            table::WorkArea* w = table::area(ca);
            if (w->goTo(p.nReg)) {
                c.cAssist = cCampoDecripto(*w, "ASSIST");
                c.lCVV = w->fieldGet("CVV").logical();
                c.cTPV = cCampoDecripto(*w, "TPV");
            }
            bool changed = false;
            if (ra.lRegIgual(ca, p.nReg, c, p.lIgnRA, changed)) continue;
        }
        // A new comment joins the group of the comment saved before it in this save; the
        // second panel's new comment beside an origin comment joins the origin's group.
        std::string group = anySaved                              ? lastGroup
                            : (p.nReg == 0 && o.lOrigem && i > 0) ? semBrancos(o.cGrupoRA)
                                                                  : std::string();
        std::string code;
        long rec = p.nReg;
        int field = 0;
        bool written = false;
        const bool isNew = p.nReg == 0;
        // An origin point passes no point group, and any other point passes its own group code. A
        // refusal ends the loop, and panels saved before it stay saved.
        ok = ra.lValidaGrava(code, group, "", o.lOrigem ? std::string() : o.cCodGrupo, c, p.lIgnRA,
                             ca, rec, field, isNew, false, true, written);
        if (!ok) break;
        // The new record number stays in the panel, so the next save updates that row instead of
        // adding another. The slot goes into aTravados only when it is taken, so lFimEdtObs
        // releases it with the others.
        if (isNew && rec > 0) {
            p.nReg = rec;
            if (ra.lTrava(rec)) o.aTravados.push_back(rec);
        }
        // What this save wrote is what the dialog now holds as read.
        if (table::WorkArea* w = table::area(ca); w && w->goTo(p.nReg))
            o.aPainelLido[i] = painelDe(oBase->oCrit.get(), *w);
        anySaved = true;
        lastGroup = group;
    }
    // The comment table is closed on success and on failure alike.
    ra.lFecha(ca);
    if (!ok) lTrava(o.nReg); // the dialog stays: the point is held again
    return ok;
}

// Ends the edit registered for the point and releases the point and every comment taken by lLeObs
// or by saving. The dialog's close block runs it on every close.
void PONVERDBF::lFimEdtObs(const OBSPV& o) {
    FimEdicao(o.nReg);
    nDestrava(o.nReg);
    if (oBase && oBase->oComRa) oBase->oComRa->nDestrava(o.aTravados);
}

// Rebuilds the topic choices from the item chosen, for the given plan. A blank choice comes first
// unless exactly one topic exists: three topics give a blank plus three, while one topic gives
// only that one, selected. The current topic is kept when it is still a choice, otherwise the
// first choice is shown.
void PONVERDBF::AtzTop(CONTROLE* itemButton, CONTROLE* topicButton, int plan) {
    auto* item = dynamic_cast<BOTAOCOMBO*>(itemButton);
    auto* topic = dynamic_cast<BOTAOCOMBO*>(topicButton);
    if (!item || !topic) return;
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    const std::string code = semBrancosDireita(item->uValor().text());
    std::vector<std::string> texts;
    Array values;
    const std::vector<std::string> subs =
        crit && !code.empty() ? crit->acSubCodCrit(code, plan, -3) : std::vector<std::string>{};
    if (subs.size() != 1) {
        texts.emplace_back();
        values.emplace_back(std::string());
    }
    for (const std::string& s : subs) {
        texts.push_back(CTRIMSUBCOD(s));
        values.emplace_back(semBrancosDireita(s));
    }
    const Value current = topic->uValor();
    const bool keeps = std::any_of(values.begin(), values.end(),
                                   [&](const Value& v) { return v.text() == current.text(); });
    topic->NovasOpcoes(texts, values, {}, keeps ? current : values.front(), false);
}

// Refreshes what depends on the topic: the sign choices for the code's plan, the factors and the
// requirement list. A button that is missing or of another type is skipped; without the item or
// topic buttons nothing is done.
void PONVERDBF::AtzSinalAtrib(CONTROLE* itemButton, CONTROLE* topicButton, CONTROLE* signButton,
                              GETFATORES* factors, CONTROLE* requirementButton,
                              bool resetRequirement) {
    auto* item = dynamic_cast<BOTAOCOMBO*>(itemButton);
    auto* topic = dynamic_cast<BOTAOCOMBO*>(topicButton);
    auto* sign = dynamic_cast<BOTAOCOMBO*>(signButton);
    auto* req = dynamic_cast<BOTAOCOMBO*>(requirementButton);
    if (!item || !topic) return;
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    const std::string t = semBrancosDireita(topic->uValor().text());
    const std::string code = semBrancosDireita(item->uValor().text()) + t;
    if (sign) {
        std::vector<std::string> texts;
        std::vector<int> codes;
        // With no topic, the only sign is a blank one with code 0, which lVrfEdtObs refuses for a
        // panel in use.
        if (t.empty()) {
            texts = {""};
            codes = {0};
        } else {
            OPCOESPFOM(crit ? crit->nPlanoCrit(code) : 1, texts, codes);
        }
        Array values(codes.begin(), codes.end());
        const int current = static_cast<int>(sign->uValor().number());
        // The current sign survives only when the new plan still offers it, otherwise the first
        // code is shown.
        const bool keeps = std::find(codes.begin(), codes.end(), current) != codes.end();
        sign->NovasOpcoes(texts, values, {}, Value(keeps ? current : codes.front()), true);
    }
    // The factors are refreshed only once a topic exists.
    if (factors && !t.empty()) factors->Atualiza(code, std::nullopt);
    if (req) {
        std::vector<std::string> texts;
        Array values;
        const std::string topico = CTRADUZTOKEN("Topico");
        if (t.empty()) {
            texts = {"(Escolha " + topico + ")"};
            values = {Value(0)};
        } else {
            std::vector<int> classes;
            std::vector<std::string> reqs;
            if (crit) crit->InfoReqsCrit(code, classes, reqs);
            if (classes.empty()) {
                texts = {"(" + topico + " sem Requisitos)"};
                values = {Value(0)};
            } else {
                // Value 0 is the "..." placeholder, and value i+1 stands for requirement i. This
                // makes nIndReq 0 mean that no requirement is chosen.
                texts = {"..."};
                values = {Value(0)};
                for (std::size_t i = 0; i < classes.size(); ++i) {
                    texts.push_back(CRITDBF::cPrefixoReq(classes[i]) + " " +
                                    (i < reqs.size() ? reqs[i] : std::string()));
                    values.emplace_back(static_cast<int>(i + 1));
                }
            }
        }
        const int current = static_cast<int>(req->uValor().number());
        // The current requirement survives only without a reset and while its index is still a
        // choice; otherwise value 0 is shown.
        const bool keeps =
            !resetRequirement && current >= 0 && static_cast<std::size_t>(current) < values.size();
        req->NovasOpcoes(texts, values, {}, Value(keeps ? current : 0), true);
    }
}

// A second opening for the same record only brings the open dialog forward and returns true.
// Everything the callbacks need is held through shared_ptrs captured by value, so it lives as long
// as the dialog's blocks.
bool PONVERDBF::lEditaObs(int area, JANELA* parent) {
    table::WorkArea* a = table::area(area);
    if (!a || a->eof()) return false;
    if (lFocoEdicao(a->recNo(), Value())) return true;
    auto o = std::make_shared<OBSPV>();
    if (!lLeObs(area, *o)) return false;
    // The state just after reading; the close box and the unattended save compare against it.
    const auto inicial = std::make_shared<const OBSPV>(*o);
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    COMRADBF* ra = oBase ? oBase->oComRa.get() : nullptr;
    SISPON* scoring = ra ? ra->oSisPon : OSISPON.get();
    auto fecha = std::make_shared<bool>(false); // Ok or Cancelar: no question on closing
    // One factors editor per panel, left null when the scoring has no factor sets; leFatores then
    // falls back to the panel's stored factors.
    auto fatores = std::make_shared<std::vector<std::shared_ptr<GETFATORES>>>(2);
    auto controls = std::make_shared<std::vector<CONTROLESOV>>(2);
    // The single detail row that the grid edits; it is copied into o->det before any check.
    auto rows = std::make_shared<std::vector<DETPV>>(1, o->det);
    auto leFatores = [fatores, o] {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < fatores->size(); ++i)
            out.push_back((*fatores)[i] ? (*fatores)[i]->cValAtrib() : o->aPainel[i].cAtrib);
        return out;
    };
    // A copy of the current dialog state with the detail row and factors folded in; `o` itself is
    // not touched.
    auto atual = [o, rows, leFatores] {
        OBSPV now = *o;
        now.det = rows->front();
        const auto f = leFatores();
        for (std::size_t i = 0; i < f.size(); ++i)
            now.aPainel[i].cAtrib = f[i];
        return now;
    };
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        o->cIdent, "Registro de Observação da Visita"_w, true, true, parent,
        [this, o, inicial, fecha, atual] {
            // The close box with typed changes asks first; nothing is lost unasked.
            if (!*fecha) {
                // The slot list and the read snapshots change when a save fails partway, so they
                // are copied from the start to let only typed changes decide.
                OBSPV now = atual();
                now.aTravados = inicial->aTravados;
                now.aLido = inicial->aLido;
                now.aPainelLido = inicial->aPainelLido;
                if (!(now == *inicial) &&
                    !LCONFIRMACAO("Descartar o que foi digitado nesta Observação da Visita?"_w, 4,
                                  true))
                    return false;
            }
            // Runs on every close that goes ahead, Ok and Cancelar included, so no slot stays
            // taken.
            lFimEdtObs(*o);
            return true;
        },
        state);

    // --- the two comment panels
    std::vector<MOLDURA*> frames;
    for (int i = 0; i < 2; ++i) {
        MOLDURA* panel = SWMOLDURA(3, true, dlg);
        // The first panel is set against the dialog's top, and each later one goes 4 below the
        // panel before it.
        if (frames.empty())
            panel->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
        else
            panel->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, frames.back(), 4);
        panel->InfoTam(TAM_ATEBORDA, 0, 3, i + 1);
        frames.push_back(panel);
        CONTROLESOV& c = (*controls)[static_cast<std::size_t>(i)];
        PAINELOV& p = o->aPainel[static_cast<std::size_t>(i)];
        const bool origin = i == 0 && o->lOrigem;
        // The remembered values, set again once the choices exist.
        const PAINELOV lembrado = p;
        std::string caption = origin ? "Comentário do "_w + iniRA() + " que deu origem ao PV"
                                     : "Novo comentário do "_w + iniRA() + " após visita"_w;
        if (!origin && p.nReg == 0) caption += " (opcional)";
        ROTULO* label = SWROTULO(caption, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, panel);
        label->InfoPos(POS_ESQUERDA, panel, 0, POS_TOPO, panel, 0);
        std::vector<std::string> itemTexts;
        Array itemValues;
        const std::vector<std::string> items =
            crit ? crit->acCodCrit(o->nPlano, -1) : std::vector<std::string>{};
        // The same blank-choice rule that AtzTop applies to the topics.
        if (items.size() != 1) {
            itemTexts.emplace_back();
            itemValues.emplace_back(std::string());
        }
        for (const std::string& it : items) {
            itemTexts.push_back(semBrancosDireita(it) + " " + crit->cNomeCrit(it));
            itemValues.emplace_back(semBrancosDireita(it));
        }
        auto* item = new BOTAOCOMBO;
        auto* topic = new BOTAOCOMBO;
        auto* sign = new BOTAOCOMBO;
        BOTAOCOMBO* req = nullptr;
        p.cItem.clear();
        item->Cria(
            vinculoPainel(o, i, &PAINELOV::cItem), itemTexts, itemValues, {},
            [this, item, topic, o](const Array&) -> Value {
                AtzTop(item, topic, o->nPlano);
                return Value();
            },
            TAM_AUTO, TAM_AUTO, panel, true, false, CTRADUZTOKEN("Item"),
            "Clique para selecionar " + CTRADUZTOKEN("o item") + " a que se refere o comentário"_w);
        item->InfoPos(POS_ESQUERDA, panel, 0, POS_ABAIXO, label, 4);
        topic->Cria(vinculoPainel(o, i, &PAINELOV::cTopico), {""}, {Value(std::string())}, {}, {},
                    TAM_AUTO, TAM_AUTO, panel, true, false, CTRADUZTOKEN("Topico"),
                    "Clique para selecionar " + CTRADUZTOKEN("o topico") +
                        " a que se refere o comentário"_w);
        topic->InfoPos(POS_DEPOIS, item, 8, POS_CENTRO, item, 0);
        sign->Cria(
            vinculoPainel(o, i, &PAINELOV::nPFOM), {""}, {Value(0)}, {}, {}, TAM_AUTO, TAM_AUTO,
            panel, true, false, "Sinalização de PF/OM"_w,
            "Clique para selecionar sinalização que indica comentário de Ponto Forte ou de Oportunidade para Melhoria"_w);
        sign->InfoPos(POS_DEPOIS, topic, 8, POS_CENTRO, item, 0);
        CONTROLE* above = item;
        GETFATORES* boxes = nullptr;
        // The factors control exists only when the scoring has factor sets. It becomes the anchor
        // for the next row and the focus target for the scoring's field 5.
        if (scoring && scoring->nConjFatores() != 0) {
            std::shared_ptr<GETFATORES> f(CRIAGETFATORES(panel).release());
            (*fatores)[static_cast<std::size_t>(i)] = f;
            boxes = f.get();
            if (boxes && boxes->oControle()) {
                boxes->oControle()->InfoPos(POS_ESQUERDA, panel, 0, POS_ABAIXO, above, 4);
                above = boxes->oControle();
                c.oFatores = above;
            }
        }
        // Without criteria that use requirements, `req` stays null, and lVrfEdtObs then skips the
        // requirement check.
        if (crit && crit->lUsaReqs) {
            req = new BOTAOCOMBO;
            req->Cria(vinculoPainel(o, i, &PAINELOV::nIndReq),
                      {"(Escolha " + CTRADUZTOKEN("Topico") + ")"}, {Value(0)}, {}, {}, TAM_AUTO,
                      TAM_AUTO, panel, true, false, "Requisito",
                      "Clique para selecionar o Requisito abordado pelo comentário"_w);
            req->InfoPos(POS_ESQUERDA, panel, 0, POS_ABAIXO, above, 4);
            req->InfoTam(TAM_ATEBORDA, 0, 0, 0);
            above = req;
        }
        // A topic change resets the requirement, since the requirement indexes belong to the
        // previous topic's list.
        topic->bFuncao = [this, item, topic, sign, boxes, req](const Array&) -> Value {
            AtzSinalAtrib(item, topic, sign, boxes, req, true);
            return Value();
        };
        CAIXAEDICAOMEMO* text = SWMEMO(
            vinculoPainel(o, i, &PAINELOV::cTexto), POS_ESQUERDA, -20, -3, false, panel, {},
            origin ? "Comentário do "_w + iniRA() + " que deu origem ao PV"
                   : "Novo comentário do "_w + iniRA() + ", inspirado na Observação da Visita"_w);
        text->InfoPos(POS_ESQUERDA, panel, 0, POS_ABAIXO, above, 4);
        text->InfoTam(TAM_ATEBORDA, 0, 1, 1);
        CONTROLE* left = nullptr;
        if (OPARMSIS && OPARMSIS->lUsaDestaque) {
            CHECKBOX* best = SWCHECKBOX(
                "Melhores", vinculoPainel(o, i, &PAINELOV::lDestaque), {}, TAM_AUTO, panel,
                "Uma das melhores práticas ou um dos melhores resultados"_w,
                "Assinale para indicar que o comentário aborda uma das melhores práticas ou um dos melhores resultados da Candidata"_w);
            best->InfoPos(POS_ESQUERDA, panel, 0, POS_ABAIXO, text, 4);
            left = best;
        }
        // Only the origin panel can void its comment; the box binds lIgnRA, which the comparison
        // and the save take into account.
        if (origin) {
            CHECKBOX* nulo = SWCHECKBOX(
                "Nulo", vinculoPainel(o, i, &PAINELOV::lIgnRA), {}, TAM_AUTO, panel,
                "Inibir comentário sem perder PVs/OVs"_w,
                "Assinale para anular o comentário "_w + iniRA() +
                    " que originou o PV se ele perdeu o sentido após o esclarecimento do PV"_w);
            if (left)
                nulo->InfoPos(POS_DEPOIS, left, 8, POS_CENTRO, left, 0);
            else
                nulo->InfoPos(POS_ESQUERDA, panel, 0, POS_ABAIXO, text, 4);
        }
        // Kept so that lVrfEdtObs can focus the field at fault; the control order matches the
        // scoring's field numbers.
        c = CONTROLESOV{item, topic, sign, c.oFatores, req, text};
        // The remembered values: the item fills the topics, the topic the rest.
        item->uValor(Value(lembrado.cItem), false);
        topic->uValor(Value(lembrado.cTopico), true);
        // The sign and requirement choices are rebuilt for the remembered topic before the
        // remembered sign and requirement are set, because a value is only shown when it is among
        // the choices.
        AtzSinalAtrib(item, topic, sign, boxes, req, true);
        sign->uValor(Value(lembrado.nPFOM), true);
        if (boxes) boxes->Atualiza(lembrado.cItem + lembrado.cTopico, lembrado.cAtrib);
        if (req) req->uValor(Value(lembrado.nIndReq), true);
        // Restores any value that the bound controls wrote into the panel while they were being
        // filled.
        p = lembrado;
    }

    // --- the point's panel
    MOLDURA* pvPanel = SWMOLDURA(3, true, dlg);
    pvPanel->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, frames.back(), 4);
    pvPanel->InfoTam(TAM_ATEBORDA, 0, 3, 3);
    ROTULO* pvLabel = SWROTULO("Ponto de Verificação"_w, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, pvPanel);
    pvLabel->InfoPos(POS_ESQUERDA, pvPanel, 0, POS_TOPO, pvPanel, 0);
    CAIXAEDICAOMEMO* pvText = SWMEMO(vinculoMembro(o, &OBSPV::cTexto), POS_ESQUERDA, -15, -3, false,
                                     pvPanel, {}, "Ponto de Verificação"_w);
    pvText->InfoPos(POS_ESQUERDA, pvPanel, 0, POS_ABAIXO, pvLabel, 4);
    pvText->InfoTam(TAM_ATEBORDA, 0, 1, 1);
    auto detControls = std::make_shared<CONTROLESDETPV>();
    // Builds a one-row detail grid over `rows`; detControls gives the place and role controls that
    // the checks focus.
    MOLDURA* grid = oGetDetPV(pvPanel, rows, 1, *detControls);
    grid->InfoPos(POS_ESQUERDA, pvPanel, 0, POS_ABAIXO, pvText, 4);
    ROTULO* sitLabel = SWROTULO("Situação da OV"_w, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, pvPanel);
    sitLabel->InfoPos(POS_ESQUERDA, pvPanel, 0, POS_ABAIXO, grid, 8);
    std::vector<std::string> sitTexts;
    std::vector<int> sitCodes;
    OPCSITEXCEL(sitTexts, sitCodes);
    auto* sit = new BOTAOCOMBO;
    sit->Cria(vinculoMembro(o, &OBSPV::nSit), sitTexts, Array(sitCodes.begin(), sitCodes.end()), {},
              {}, -4, TAM_AUTO, pvPanel, true, false, {},
              "Informe '+' para melhor que o "_w + iniRG() + ", '=' para igual ao " + iniRG() +
                  " ou '-' para pior que o " + iniRG());
    sit->InfoPos(POS_DEPOIS, sitLabel, 4, POS_CENTRO, sitLabel, 0);
    // The label marks the observation as optional on plan 1; the length rule is the same on every
    // plan.
    ROTULO* obsLabel = SWROTULO("Observação da Visita"_w +
                                    (o->nPlano == 1 ? std::string(" (opcional)") : std::string()),
                                POS_ESQUERDA, TAM_AUTO, TAM_AUTO, pvPanel);
    obsLabel->InfoPos(POS_DEPOIS, sit, 16, POS_ABAIXO, grid, 8);
    CAIXAEDICAOMEMO* obs = SWMEMO(vinculoMembro(o, &OBSPV::cObs), POS_ESQUERDA, -15, -3, false,
                                  pvPanel, {}, "Observação levantada na visita"_w);
    obs->InfoPos(POS_ESQUERDA, obsLabel, 0, POS_ABAIXO, obsLabel, 4);
    obs->InfoTam(TAM_ATEBORDA, 0, 1, 1);

    dlg->NovoGrupo();
    // The check and the write of "Ok": true when written; a refusal keeps every text typed.
    auto grava = [=, this] {
        dlg->AtzVariavel();
        o->det = rows->front();
        const auto f = leFatores();
        if (!lVrfEdtObs(*o, f, *controls, pvText, obs,
                        detControls->aoLocal.empty() ? nullptr : detControls->aoLocal[0],
                        detControls->aoCargo.empty() ? nullptr : detControls->aoCargo[0]))
            return false;
        // The sign check may have changed a sign: the buttons show it already.
        return lGravaObs(area, *o, f);
    };
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    SWBOTOKCAN(
        ok, cancel, dlg,
        [=] {
            // On a refusal the dialog is not closed, and `fecha` stays false so that the close box
            // still asks later.
            if (!grava()) return; // kept open with every text
            *fecha = true;
            dlg->lFim();
        },
        [=] {
            *fecha = true;
            dlg->lFim();
        });
    // The end of a session with nobody to answer: what was typed is written as "Ok" writes it,
    // without a question; when it cannot be (it does not validate, a record is held by another
    // copy), the texts are kept for the next opening.
    dlg->bSalvaSemUsuario = [=] {
        // Already closed by Ok or Cancelar, or nothing typed since reading: there is nothing to
        // keep.
        if (*fecha) return;
        dlg->AtzVariavel();
        OBSPV now = atual();
        now.aTravados = inicial->aTravados;
        now.aLido = inicial->aLido;
        now.aPainelLido = inicial->aPainelLido;
        if (now == *inicial) return;
        if (grava()) {
            *fecha = true;
            return;
        }
        // Read again after the failed save, since the sign check may have changed a panel.
        now = atual();
        std::vector<std::string> parts{cParteGuardada("Ponto de Verificação"_w, now.cTexto),
                                       cParteGuardada("Observação da Visita"_w, now.cObs),
                                       cParteGuardada("Cargo", semBrancos(now.det.cCargo)),
                                       cParteGuardada("Contato", semBrancos(now.det.cContato))};
        for (std::size_t i = 0; i < now.aPainel.size(); ++i)
            parts.push_back(cParteGuardada(
                "Comentário do "_w + iniRA() + " " + std::to_string(i + 1), now.aPainel[i].cTexto));
        // The last three characters of the identity, or nothing when it is shorter than 3.
        const std::string code =
            now.cIdent.size() >= 3 ? now.cIdent.substr(now.cIdent.size() - 3) : std::string();
        LGUARDATEXTO("Registro de Observação da Visita - PV "_w + code + ", " +
                         CTRADUZTOKEN("topico") + " " + now.cCodCrit,
                     cJuntaPartes(parts));
    };
    // Registers the edit under the point's record, which lets lFocoEdicao find this dialog on a
    // second opening.
    NovaEdicao(o->nReg, Value(), dlg);
    dlg->Abre(false, state);
    return true;
}

} // namespace vorlap
