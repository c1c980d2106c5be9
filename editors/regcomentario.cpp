#include "editors/regcomentario.h"

#include "data/basevorlane.h"
#include "data/critdbf.h"
#include "data/parmsistema.h"
#include "data/registros.h"
#include "data/termos.h"
#include "editors/getfatores.h"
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

int inteiro(const Value& v) {
    return v.isNumber() ? static_cast<int>(v.number()) : 0;
}

// The item names of the chooser: every row offers every item, so a page of many rows would
// read the criteria table once per item and row. The names come from the criteria set of the
// program's resources, which the program never changes; they are kept per resource folder
// and set.
std::string nomeItem(CRITDBF* c, const std::string& item) {
    static std::map<std::string, std::string> nomes;
    const std::string key = CDIRRECURSOS() + '\0' + c->cNomeConjCrit() + '\0' + item;
    auto it = nomes.find(key);
    if (it == nomes.end()) it = nomes.emplace(key, c->cNomeCrit(item)).first;
    return it->second;
}

bool temSinalPF(int sign) {
    return sign == 1 || sign == 2;
}

} // namespace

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

CRITDBF* TABFORMREGCOMENTARIO::crit() const {
    return OBASESIS ? OBASESIS->oCrit.get() : nullptr;
}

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
    std::vector<std::string> items = c ? c->acCodCrit(0, -1) : std::vector<std::string>{};
    std::vector<std::string> texts, descs;
    Array values;
    if (items.size() > 1) {
        texts.push_back("");
        values.push_back(Value(std::string()));
        descs.push_back("");
    }
    for (const auto& i : items) {
        texts.push_back(i);
        values.push_back(Value(i));
        descs.push_back(nomeItem(c, i));
    }
    oBotItem = (new TABFORMBOTAOCOMBO)
                   ->Cria(
                       values.empty() ? Value(std::string()) : values.front(), texts, values, descs,
                       [this](const Value& v) { MudouItem(v); }, -1.5, oGrp, true, false);
    oBotItem->cToolTip(CTRADUZTOKEN("Item"));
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

void TABFORMREGCOMENTARIO::preencheValores(const COMENTARIO& v) {
    lAtzEstado = false;
    // Each list follows the value before it, as for the user's own choices (also when the
    // value is already the box's first choice).
    MudouItem(oBotItem->uValor(Value(v.cItem), true));
    MudouSubItem(oBotSubItem->uValor(Value(v.cTopico), true));
    oBotSinal->uValor(Value(v.nPFOM), true);
    oGetFatores->Atualiza(v.cItem + v.cTopico, v.cAtrib);
    if (oBotDestaq) oBotDestaq->lValor(v.lDestaque, true);
    if (oBotReq) oBotReq->uValor(Value(v.nIndReq));
    oGetTexto->cTexto(v.cTexto);
    if (oBotVV) oBotVV->lValor(v.lCVV, true);
    oGetNPV->cTexto(v.cTPV);
    lido_ = v;
    lAtzEstado = true;
}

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

void TABFORMREGCOMENTARIO::MudouItem(const Value& item) {
    lAtzEstado = true;
    {
        std::vector<std::string> texts, descs;
        Array values;
        std::vector<std::string> subs;
        if (!item.text().empty() && crit()) subs = crit()->acSubCodCrit(item.text(), 0, -3);
        if (subs.size() != 1) {
            texts.push_back("");
            values.push_back(Value(std::string()));
        }
        for (const auto& s : subs) {
            if (s.empty()) continue;
            texts.push_back(CTRIMSUBCOD(s));
            values.push_back(Value(s));
        }
        // Keeps the current topic when offered, else the first choice (its reaction fires).
        oBotSubItem->NovasOpcoes(texts, values, descs);
    }
    AtzEstado();
    if (!carregando_ && !item.text().empty() && !cItemDefault.empty() &&
        item.text() != cItemDefault)
        INFORMACAO("Atenção!\r\rVocê selecionou "_w + CTRADUZTOKEN("o item") + " " + item.text() +
                   " para o comentário.\rDepois que a página de edição for "_w
                   "atualizada, o comentário só será visível quando você selecionar tal "_w +
                   CTRADUZTOKEN("item") + ".");
}

void TABFORMREGCOMENTARIO::MudouSubItem(const Value&) {
    lAtzEstado = true;
    const std::string code = cCodCrit();
    std::vector<std::string> texts;
    std::vector<int> codes;
    Array values;
    if (oBotSubItem->uValor().text().empty() || !crit()) {
        texts.push_back("");
        values.push_back(Value(0));
    } else {
        OPCOESPFOM(crit()->nPlanoCrit(code), texts, codes);
        texts.clear();
        values.resize(codes.size());
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const int k = codes[i];
            texts.push_back(k == 0 ? std::string() : CPFOMPARAC(k));
            values[i] = Value(k);
        }
    }
    oBotSinal->NovasOpcoes(texts, values, {});
    if (oBotReq) {
        std::vector<std::string> rtexts;
        Array rvalues;
        if (oBotSubItem->uValor().text().empty()) {
            rtexts.push_back("(Escolha " + CTRADUZTOKEN("Topico") + ")");
            rvalues.push_back(Value(0));
        } else {
            std::vector<int> classes;
            std::vector<std::string> reqs;
            if (crit()) crit()->InfoReqsCrit(code, classes, reqs);
            if (reqs.empty()) {
                rtexts.push_back("(" + CTRADUZTOKEN("Topico") + " sem Requisitos)");
                rvalues.push_back(Value(0));
            } else {
                rtexts.push_back("(Selecione o PG, Complemento ou Evidência comentado)"_w);
                rvalues.push_back(Value(0));
                for (std::size_t i = 0; i < reqs.size(); ++i) {
                    const int cls = i < classes.size() ? classes[i] : 0;
                    rtexts.push_back(CRITDBF::cPrefixoReq(cls) + " " + reqs[i]);
                    rvalues.push_back(Value(static_cast<int>(i + 1)));
                }
            }
        }
        oBotReq->NovasOpcoes(rtexts, rvalues, {}, Value(0));
    }
    AtzEstado();
}

void TABFORMREGCOMENTARIO::MudouSinal(const Value&) {
    lAtzEstado = true;
    AtzEstado();
}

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
        const bool pf = temSinalPF(nSinal());
        if (!pf) oBotDestaq->lValor(false, true);
        oBotDestaq->Habilita(m && pf);
    }
    if (oBotReq) oBotReq->Habilita(m);
    oGetTexto->Habilita(m);
    oGetNPV->Habilita(m);
    habilitaExtras(m);
    avisaEstado();
}

void TABFORMREGCOMENTARIO::AtzExibFats() {
    bool hide = OPARMSIS && OPARMSIS->lPFsemFator && temSinalPF(nSinal());
    if (!hide && oBotReq && crit()) {
        const int n = inteiro(oBotReq->uValor());
        if (n > 0) {
            std::vector<int> classes;
            std::vector<std::string> reqs;
            crit()->InfoReqsCrit(cCodCrit(), classes, reqs);
            if (n <= static_cast<int>(classes.size()) &&
                classes[static_cast<std::size_t>(n - 1)] != 1)
                hide = true;
        }
    }
    oGetFatores->Exibe(!hide);
    if (oTabForm && !carregando_) oTabForm->RedimensionaRegistro(this);
}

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

bool TABFORMREGCOMENTARIO::lPreparaGravacao(COMENTARIO& v) {
    if (!lPodeModif) return false;
    v = oValores();
    // Requirement tags and the blanks around the texts.
    if (CRITDBF* c = crit()) {
        std::string t = v.cTexto;
        if (c->lSubstTagReq(v.cItem, v.cTopico, v.nIndReq, t) && t != v.cTexto) {
            v.cTexto = t;
            oGetTexto->cTexto(t);
        }
        std::string n = v.cTPV;
        if (c->lSubstTagReq(v.cItem, v.cTopico, v.nIndReq, n) && n != v.cTPV) {
            v.cTPV = n;
            oGetNPV->cTexto(n);
        }
    }
    // Strengths carry no factors under that rule; opportunities and "not applicable" keep
    // theirs.
    if (OPARMSIS && OPARMSIS->lPFsemFator && temSinalPF(v.nPFOM) && !v.cAtrib.empty()) {
        v.cAtrib.clear();
        oGetFatores->Atualiza(std::string(), std::string());
    }
    if (oBotVV && !oBotVV->lVal && !v.cTPV.empty()) {
        oBotVV->lValor(true, true);
        v.lCVV = true;
    }
    return true;
}

bool TABFORMREGCOMENTARIO::lVazio(const COMENTARIO& v) {
    return v.nPFOM == 0 && v.cAtrib.empty() && !v.lDestaque && v.nIndReq == 0 &&
           v.cTexto.empty() && !v.lCVV && v.cTPV.empty();
}

void TABFORMREGCOMENTARIO::trocaSinal(COMENTARIO& v, bool changed) {
    if (nReg != 0 && !changed) return;
    int sign = v.nPFOM;
    if (LTROCAPFOMPADROES(v.cTexto, sign)) {
        v.nPFOM = sign;
        oBotSinal->uValor(Value(sign));
    }
}

void TABFORMREGCOMENTARIO::releRegistro(int area) {
    if (table::WorkArea* a = table::area(area)) {
        const long before = a->recNo();
        if (a->goTo(nReg)) lido_ = leRegistro(*a, crit());
        if (before > 0) a->goTo(before);
    }
}

int TABFORMREGCOMENTARIO::nConfereRegistro(
    int area, const std::function<bool(const COMENTARIO&, bool&)>& equal, bool mayAppend) {
    if (nReg == 0) return 1;
    table::WorkArea* a = table::area(area);
    if (!a) return 1; // the table reports what it cannot reach
    bool deleted = false;
    {
        const long before = a->recNo();
        deleted = !a->goTo(nReg) || a->deleted();
        if (before > 0) a->goTo(before);
    }
    if (deleted) {
        if (!mayAppend) {
            ALERTA("O comentário foi excluído em outra janela."_w);
            return 0;
        }
        ALERTA("O comentário foi excluído em outra janela. Ele será gravado como um "_w
               "novo comentário."_w);
        return 2;
    }
    bool changed = false;
    if (equal(lido_, changed)) return 1;
    // Written elsewhere since this row read it: replace it, or keep both.
    if (!mayAppend) {
        const int answer = NPERGMODAL(
            "", "Atenção"_w,
            "O comentário foi alterado em outra janela depois que esta página foi carregada.\r\n"_w
            "Deseja substituir o comentário gravado pelo desta página?"_w,
            {"Sim", "Cancelar"}, {}, 4);
        return answer == 1 ? 1 : 0;
    }
    const int answer = NPERGMODAL(
        "", "Atenção"_w,
        "O comentário foi alterado em outra janela depois que esta página foi carregada.\r\n"_w
        "Deseja substituir o comentário gravado pelo desta página?\r\n\r\n"_w
        "Sim: substitui o comentário gravado\r\nNão: grava este texto como um novo comentário"_w,
        {"Sim", "Não"_w, "Cancelar"}, {}, 4);
    return answer == 1 ? 1 : answer == 2 ? 2 : 0;
}

} // namespace vorlap
