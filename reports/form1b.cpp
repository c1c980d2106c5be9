/*
 * Prints Form 1B, the individual comments for chosen items, either as the examiners wrote them or
 * in their depurated form, filtered by sign and by examiner or depuration situation. IMPFORM1B
 * checks the options and stores them in the file-wide filter through LFORM1BFILTRO. It then reads
 * the comments with LEFORM1B, which evaluates "lForm1BFiltro()" and appends each comment's
 * initials suffix, and passes them to the by-sign or by-requirement generator together with this
 * file's page, heading and foot callbacks. The dialog keeps its controls and bound values in one
 * static state that closing resets; aplicaEscolhaItens and aplicaDepurados keep the item field and
 * the two alternating groups in step with the choices.
 */
#include "reports/form1b.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "platform/expr/expr.h"
#include "reports/canvas.h"
#include "reports/consultasform.h"
#include "reports/form1.h"
#include "reports/formularios.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vorlap {

using namespace formularios;

namespace {

// The stored values of the Form 1B filter.
struct FiltroForm1B : FiltroItensForm {
    // The sign codes a record may have.
    std::vector<int> sinais;
    // Chooses which list below is checked: the situations for depurated comments, the examiners
    // otherwise.
    bool depurados = false;
    std::vector<int> situacoes;
    std::vector<int> examinadores;
} filtro;

bool contem(const std::vector<int>& v, int n) {
    return std::find(v.begin(), v.end(), n) != v.end();
}

// The sign must be one of sinais. After that, a depurated comment needs its SITDEP among the
// situations and any other comment needs its NUMEX among the examiners. Fields that are not
// numbers, and empty lists, reject the record.
bool passaFiltroForm1B(expr::Context* ctx, const Array&) {
    const FiltroForm1B& f = filtro;
    const Value sinal = campoFiltroForm(ctx, "PFOM");
    if (!sinal.isNumber() || !contem(f.sinais, static_cast<int>(sinal.number()))) return false;
    if (f.depurados) {
        const Value sit = campoFiltroForm(ctx, "SITDEP");
        return sit.isNumber() && contem(f.situacoes, static_cast<int>(sit.number()));
    }
    const Value ex = campoFiltroForm(ctx, "NUMEX");
    return ex.isNumber() && contem(f.examinadores, static_cast<int>(ex.number()));
}

void registraFiltro() {
    // Registers passaFiltroForm1B under the name that LEFORM1B evaluates as "lForm1BFiltro()".
    RegistraFiltroForm("lForm1BFiltro", 0, filtro, passaFiltroForm1B);
}

std::string nomeNivel(int levels, int level) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    // Empty when there is no criteria table.
    return crit ? crit->cNomeNivel(levels, level) : std::string();
}

// Lines 2 to 6 and the foot of every Form 1B page.
void moldura(IMPRESSORAEMF& c, const std::string& item, int levels, bool depurated) {
    MolduraForm(c, "1B", cTituloForm1B(depurated), nomeNivel(levels, -1), item);
}

// A percentage with one decimal and "%", "---" for none; exact in tenths.
std::string percentual(double v) {
    if (v < 0) return "---";
    // The value is rounded once to whole tenths, so the decimal comes from integer division:
    // 12.345 gives 123 and "12.3%", 7.96 gives 80 and "8.0%". Negative values have already
    // returned, so the remainder is never negative.
    const long long d = std::llround(v * 10);
    return std::to_string(d / 10) + "." + std::to_string(d % 10) + "%";
}

} // namespace

std::vector<int> anSinaisForm1B(int choice) {
    // Choice 2 keeps sign codes 1 and 2, choice 3 keeps codes 3 and 4, and choice 1 or any other
    // value keeps all five. In the dialog, 1 is any sign, 2 is strong points only and 3 is
    // opportunities only.
    switch (choice) {
    case 2:
        return {1, 2};
    case 3:
        return {3, 4};
    default:
        return {1, 2, 3, 4, 5};
    }
}

std::string cTituloForm1B(bool depurated) {
    return "COMENTÁRIOS INDIVIDUAIS "_w + (depurated ? "DEPURADOS" : "AGREGADOS");
}

std::string cRodapeForm1B(double mean, double median) {
    // With a mean but no median row value this reads "Média: 12.3%   Mediana: ---".
    return "Média: "_w + percentual(mean) + "   Mediana: " + percentual(median);
}

int nEscolhaItensForm1B(bool listGiven, const std::string& designated,
                        const std::string& divergent) {
    // A given list means free selection (3). Otherwise the designated items (1) when there are
    // any, then the divergent ones (2), and free selection when both are blank. Example: no list,
    // blank designated items and divergent "A1" give 2.
    if (listGiven) return 3;
    if (!dados::semBrancos(designated).empty()) return 1;
    if (!dados::semBrancos(divergent).empty()) return 2;
    return 3;
}

void LFORM1BFILTRO(int levels, const std::string& items, const std::vector<int>& signs,
                   bool depurated, const std::vector<int>& situations,
                   const std::vector<int>& examiners) {
    // Registers the filter and stores the current candidate and every option; this must come
    // before LEFORM1B evaluates the filter.
    registraFiltro();
    filtro.Guarda(NCANDSIS, levels, items);
    filtro.sinais = signs;
    filtro.depurados = depurated;
    filtro.situacoes = situations;
    filtro.examinadores = examiners;
}

namespace {
std::string sufixo(const std::string& initials, const ComentarioForm& com, bool depurated) {
    // Gives " (" + initials + "-" + code + ")"; depurated comments also get ", " and the
    // situation's text before the closing parenthesis.
    std::string s = " (" + initials + "-" + com.cCodigo;
    if (depurated) s += ", " + CDEPPARAC(com.nSitDep);
    return s + ")";
}
} // namespace

std::string cSufixoForm1B(const ComentarioForm& com, bool depurated) {
    // Looks up the initials on every call, where LEFORM1B caches them.
    return sufixo(dados::semBrancos(cIniProtegidaForm(com.nExaminador)), com, depurated);
}

bool LEFORM1B(int grouping, bool depurated, bool withPoints, std::vector<ComentarioForm>& out) {
    // Clears the output. Returns false without the base or the chosen table, and otherwise returns
    // the result of lLeComentarios. Grouping 2 reads in the by-sign order and any other value in
    // the by-requirement order; withPoints is passed on to the read.
    out.clear();
    if (!OBASESIS) return false;
    SHAREDDBF* table = depurated ? static_cast<SHAREDDBF*>(OBASESIS->oComDep.get())
                                 : static_cast<SHAREDDBF*>(OBASESIS->oComRex.get());
    if (!table) return false;
    registraFiltro();
    // The initials of each examiner are asked once.
    std::map<int, std::string> iniciais;
    // The cache lives for this one read only.
    auto comSufixo = [&](const ComentarioForm& com) {
        auto it = iniciais.find(com.nExaminador);
        if (it == iniciais.end())
            it =
                iniciais
                    .emplace(com.nExaminador, dados::semBrancos(cIniProtegidaForm(com.nExaminador)))
                    .first;
        return sufixo(it->second, com, depurated);
    };
    const std::string ordem = grouping == 2 ? "Ordem do Formulário 1B por PF/OM"_w
                                            : "Ordem do Formulário 1B por Requisito"_w;
    return lLeComentarios(*table, ordem, "lForm1BFiltro()", withPoints, comSufixo, out);
}

double FORM1BPFOM(IMPRESSORAEMF& c, double line, int sign, int levels) {
    // The sign group's heading, labelled with the first four characters of the name of level -3.
    return CabecalhoGrupoPFOM(c, line, sign, nomeNivel(levels, -3).substr(0, 4), "VV");
}

double FORM1BPAG(IMPRESSORAEMF& c, const std::string& item, int levels, bool depurated, int sign) {
    moldura(c, item, levels, depurated);
    return ColunasPorSinalForm(c, sign, nomeNivel(levels, -3).substr(0, 4), "VV");
}

double F1BREQPAG(IMPRESSORAEMF& c, const std::string& item, int levels, bool depurated) {
    moldura(c, item, levels, depurated);
    // A quarter line below the item's line, clear of its descenders.
    c.LinhaHor(7.25);
    return 7;
}

double F1BREQTOPICO(IMPRESSORAEMF& c, double line, const std::string& topic) {
    return CabTopicoForm(c, line, topic);
}

double F1BREQREQ(IMPRESSORAEMF& c, double line, const std::string& topic, int requirement) {
    return CabRequisitoForm(c, line, topic, requirement);
}

void FORM1BPONT(IMPRESSORAEMF& c, const std::string& item) {
    double med = -1, mdna = -1;
    lPonItemForm(item, [&](PONITEMDBF&, dados::AreaPropria& a) {
        med = dados::nCampo(*a, "MED");
        mdna = dados::nCampo(*a, "MDNA");
    });
    c.TextoAlin(80, 1, c.nCols, 1, cRodapeForm1B(med, mdna));
}

void GERAF1B(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& coms, int levels,
             bool depurated) {
    // GeraPorSinal calls these for each page (frame and the sign's column heads), for each sign
    // group (its heading) and for each item's foot (mean and median).
    LayoutPorSinal l = LayoutPorSinalForm(c, false);
    l.bPagina = [&c, levels, depurated](const std::string& item, int sign) {
        return FORM1BPAG(c, item, levels, depurated, sign);
    };
    l.bCabSinal = [&c, levels](double line, int sign) { return FORM1BPFOM(c, line, sign, levels); };
    l.bRodape = [&c](const std::string& item) { FORM1BPONT(c, item); };
    GeraPorSinal(c, coms, l);
}

void GERAF1BREQ(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& coms, int levels,
                bool depurated) {
    // GeraPorRequisito calls the page frame and the item foot; the topic and requirement heads
    // stay with the layout's own defaults.
    LayoutPorRequisito l = LayoutPorRequisitoForm(c, false);
    l.bPagina = [&c, levels, depurated](const std::string& item) {
        return F1BREQPAG(c, item, levels, depurated);
    };
    l.bRodape = [&c](const std::string& item) { FORM1BPONT(c, item); };
    GeraPorRequisito(c, coms, l);
}

bool IMPFORM1B(const OpcoesForm1B& o) {
    // The checks come first. A negative level count ends the call; depurated comments with no
    // situation ticked, or written comments with no examiner ticked, alert the user and move focus
    // to the first box of that group, since the filter would pass nothing.
    const int niveis = nNiveisOpcoesForm(o);
    if (niveis < 0) return false;
    if (o.lDepurados && o.anSituacoes.empty()) {
        ALERTA("Selecione pelo menos uma situação de depuração para gerar o formulário."_w);
        if (o.oSituacao1) o.oSituacao1->RecebeFoco();
        return false;
    }
    if (!o.lDepurados && o.anExaminadores.empty()) {
        const std::string ex = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
        ALERTA("Selecione pelo menos um "_w + ex + " para gerar o formulário."_w);
        if (o.oExaminador1) o.oExaminador1->RecebeFoco();
        return false;
    }
    // The depurated comments first take in what the examiners wrote since.
    if (o.lDepurados && OBASESIS->oComDep) OBASESIS->oComDep->ImportaREX();
    // The filter must hold these values before LEFORM1B evaluates it.
    LFORM1BFILTRO(niveis, o.cItens, anSinaisForm1B(o.nSinais), o.lDepurados, o.anSituacoes,
                  o.anExaminadores);
    std::vector<ComentarioForm> coms;
    // The read's result is not used; an empty list alone leads to lNenhumComentarioForm.
    LEFORM1B(o.nAgrupa, o.lDepurados, o.lIncluiTPV, coms);
    if (coms.empty()) return lNenhumComentarioForm(o);
    RoteiroForm r = RoteiroComentariosForm("1B", o);
    r.bGerador = [&](IMPRESSORAEMF& c, bool& nothing) {
        // The means and medians at the feet are those of the scores as they are now; a row
        // another copy holds keeps its stored figures.
        if (OBASESIS && OBASESIS->oPonItem) OBASESIS->oPonItem->lAtualiza(NCANDSIS);
        nothing = false;
        // Grouping 2 prints by sign and any other value by requirement, matching the order
        // LEFORM1B read in.
        if (o.nAgrupa == 2)
            GERAF1B(c, coms, niveis, o.lDepurados);
        else
            GERAF1BREQ(c, coms, niveis, o.lDepurados);
    };
    return lRoteiroForm(r);
}

// --- the dialog ---------------------------------------------------------------------------------

namespace {

// Adds to the common comments dialog state. The situation codes, their bound values and their
// check boxes are filled in one loop and share indexes, and so do the examiner lists.
struct DialogoForm1B : DialogoComentariosForm {
    RADIOMENU* escolha = nullptr;
    CAIXAGRUPO* grupoSit = nullptr;
    CAIXAGRUPO* grupoExam = nullptr;
    CONTROLE* abaixoDosGrupos = nullptr; // placed below whichever of the two groups shows
    std::string cDesignados, cDivergentes;
    std::shared_ptr<Value> vEscolha, vSinais, vDepurados;
    std::vector<int> situacoes, examinadores;
    std::vector<std::shared_ptr<Value>> vSituacoes, vExaminadores;
    std::vector<CHECKBOX*> cbSituacoes, cbExaminadores;
};
DialogoForm1B& estado() {
    // One state for the whole process; the close callback set in FORM1B replaces it with a fresh
    // one.
    static DialogoForm1B d;
    return d;
}

// The item field follows the item choice: the designated or divergent list, or free typing.
void aplicaEscolhaItens() {
    DialogoForm1B& d = estado();
    if (!d.itens) return;
    const int escolha = static_cast<int>(d.vEscolha->number());
    if (escolha == 1 || escolha == 2) {
        const std::string lista = escolha == 1 ? d.cDesignados : d.cDivergentes;
        // A blank list is shown as "NENHUM", and the field is locked while the choice supplies the
        // list.
        d.itens->cTexto(CPICTLISTA(dados::semBrancos(lista).empty() ? "NENHUM" : lista, 80));
        d.itens->Desabilita();
    } else {
        // Free selection only unlocks the field, which keeps the last text shown.
        d.itens->Habilita();
    }
}

// Depurated comments choose by situation, comments as written by examiner. The two groups
// take turns in one place: what follows them stands below the one shown, and an open dialog
// takes the height that leaves.
void aplicaDepurados() {
    DialogoForm1B& d = estado();
    // Touches only controls that exist: without depuration, grupoSit and abaixoDosGrupos stay null
    // and only the examiner group appears.
    const bool dep = d.vDepurados && d.vDepurados->logical();
    if (d.grupoSit) {
        d.grupoSit->Exibe(dep);
        d.grupoSit->Habilita(dep);
    }
    if (d.grupoExam) {
        d.grupoExam->Exibe(!dep);
        d.grupoExam->Habilita(!dep);
    }
    CONTROLE* shown = dep ? static_cast<CONTROLE*>(d.grupoSit) : d.grupoExam;
    // The control is re-anchored only on a change, and the layout is redone only while the dialog
    // is open; before opening, the first layout simply uses the anchor as set.
    if (d.abaixoDosGrupos && shown && d.abaixoDosGrupos->oRefY != shown) {
        d.abaixoDosGrupos->oRefY = shown;
        if (d.dlg && d.dlg->lAberta) d.dlg->Rearranja();
    }
}

void imprimeDoDialogo() {
    DialogoForm1B& d = estado();
    ImprimeDoDialogoForm(d, [&d] {
        OpcoesForm1B o;
        LeOpcoesForm(d, o);
        o.nSinais = static_cast<int>(d.vSinais->number());
        o.lDepurados = d.vDepurados->logical();
        // The ticked situations and examiners are taken by index from the parallel lists.
        for (std::size_t i = 0; i < d.situacoes.size(); ++i)
            if (d.vSituacoes[i]->logical()) o.anSituacoes.push_back(d.situacoes[i]);
        for (std::size_t i = 0; i < d.examinadores.size(); ++i)
            if (d.vExaminadores[i]->logical()) o.anExaminadores.push_back(d.examinadores[i]);
        // The first box of each group is where IMPFORM1B moves focus after a refusal.
        o.oSituacao1 = d.cbSituacoes.empty() ? nullptr : d.cbSituacoes.front();
        o.oExaminador1 = d.cbExaminadores.empty() ? nullptr : d.cbExaminadores.front();
        IMPFORM1B(o);
    });
}

} // namespace

CAIXADIALOGOVORLANE* dialogoForm1B() {
    return estado().dlg;
}

RADIOMENU* F1BRADITENS() {
    return estado().escolha;
}

CHECKBOX* OF1BCKBEXAM(int examiner) {
    const DialogoForm1B& d = estado();
    // The search is bounded by the shorter of the two paired lists; the result is null when the
    // number is absent or before the dialog is built.
    for (std::size_t i = 0; i < d.examinadores.size() && i < d.cbExaminadores.size(); ++i)
        if (d.examinadores[i] == examiner) return d.cbExaminadores[i];
    return nullptr;
}

CHECKBOX* OF1BCKBSITDEP(int situation) {
    const DialogoForm1B& d = estado();
    for (std::size_t i = 0; i < d.situacoes.size() && i < d.cbSituacoes.size(); ++i)
        if (d.situacoes[i] == situation) return d.cbSituacoes[i];
    return nullptr;
}

void FORM1B(const std::optional<std::string>& items) {
    DialogoForm1B& d = estado();
    // An open dialog is only brought forward. A given list switches it to free selection, which
    // unlocks the field before the list is written into it.
    if (d.dlg) {
        if (items && d.itens) {
            // A given list is a free selection.
            *d.vEscolha = Value(3.0);
            if (d.escolha) d.escolha->uValor(Value(3.0));
            aplicaEscolhaItens();
            d.itens->cTexto(CPICTLISTA(*items, 80));
        }
        d.dlg->Traz();
        return;
    }
    // Returns without a dialog when either LATVOBSOLETA check is true, and also without criteria.
    if (LATVOBSOLETA(2720) || LATVOBSOLETA(300)) return;
    if (!OBASESIS || !OBASESIS->oCrit) return;
    CRITDBF& crit = *OBASESIS->oCrit;
    static const PARMSISTEMA semParametros;
    // Without system parameters, a default-constructed set supplies the texts and the depuration
    // flag.
    const PARMSISTEMA& parms = OPARMSIS ? *OPARMSIS : semParametros;
    // The examiner whose designated items are offered: NUMEX from the control table, or NEXSIS
    // when there is none.
    const int numEx = OBASESIS->oCtrl
                          ? static_cast<int>(OBASESIS->oCtrl->uValor("NUMEX", Value(0.0)).number())
                          : NEXSIS;
    d.cDesignados = OBASESIS->oExam ? OBASESIS->oExam->cItensDesig(numEx) : std::string();
    d.cDivergentes.clear();
    // The divergent items come from the scoring system when there is one, and stay empty
    // otherwise.
    if (SISPON* sp = sisPonForm()) sp->acItensDesig({}, {}, d.cDivergentes);
    const bool dada = items && !dados::semBrancos(*items).empty();
    const int escolha = nEscolhaItensForm1B(dada, d.cDesignados, d.cDivergentes);
    d.vItens = std::make_shared<Value>(CPICTLISTA(dada ? *items : "TODOS", 80));
    d.vEscolha = std::make_shared<Value>(static_cast<double>(escolha));
    d.vSinais = std::make_shared<Value>(1.0);
    d.vN1 = std::make_shared<Value>(true);
    d.vN2 = std::make_shared<Value>(true);
    d.vDepurados = std::make_shared<Value>(parms.lDepuraREX);
    d.vAgrupa = std::make_shared<Value>(1.0);
    d.vTPV = std::make_shared<Value>(true);
    d.vVisualiza = std::make_shared<Value>(true);
    // The close callback resets the whole state, so the next FORM1B builds the dialog anew.
    CAIXADIALOGOVORLANE* dlg = DialogoImpressaoForm(d, "1B", [] { estado() = DialogoForm1B{}; });

    // The items: how they are chosen, and the field.
    CAIXAGRUPO* gi = SWGRUPO(crit.cTxtSaySel(0, -1), true, dlg);
    gi->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    d.escolha = SWRADIO(
        {"Somente os indicados pelo "_w + parms.cIniEXSR,
         "Somente os com divergência significativa nas pontuações dos "_w + parms.cIniEX + "s",
         "Seleção livre"_w},
        Array{Value(1.0), Value(2.0), Value(3.0)}, vinculoForm(d.vEscolha),
        [](const Array&) {
            aplicaEscolhaItens();
            return Value();
        },
        TAM_AUTO, true, gi,
        "Indique como deseja selecionar "_w + CTRADUZTOKEN("os itens") + " a imprimir");
    d.escolha->InfoPos(POS_ESQUERDA, gi, 0, POS_TOPO, gi, 0);
    d.itens = SWTEXTO(vinculoForm(d.vItens), 1, -20, false, false, gi, crit.cMsgGetSel(0, -1));
    d.itens->InfoPos(POS_ESQUERDA, gi, 0, POS_ABAIXO, d.escolha, 4);
    d.itens->InfoTam(TAM_ATEBORDA, 0, 0, 0);

    // The signs and the plan levels.
    CAIXAGRUPO* gs = SWGRUPO("Imprimir...", true, dlg);
    gs->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, gi, 8);
    RADIOMENU* sinais = SWRADIO(
        {"... comentários com qualquer sinalização"_w, "... somente comentários de Pontos Fortes"_w,
         "... somente comentários de Oportunidades para Melhoria"_w},
        Array{Value(1.0), Value(2.0), Value(3.0)}, vinculoForm(d.vSinais), {}, TAM_AUTO, true, gs,
        "Indique os tipos de comentários a imprimir"_w);
    sinais->InfoPos(POS_ESQUERDA, gs, 0, POS_TOPO, gs, 0);
    // Level boxes appear only when the criteria have more than one plan.
    if (crit.nPlanos() > 1) d.nivel1 = CaixasNiveisForm(crit, gs, sinais, d.vN1, d.vN2);
    CONTROLE* acima = gs;

    // Depurated comments and their situations.
    if (parms.lDepuraREX) {
        CHECKBOX* dep = SWCHECKBOX(
            "Utilizar comentários depurados"_w, vinculoForm(d.vDepurados),
            [](const Array&) {
                aplicaDepurados();
                return Value();
            },
            TAM_AUTO, dlg,
            "Assinale para listar comentários depurados em vez dos comentários individuais originais"_w);
        dep->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 8);
        d.grupoSit = SWGRUPO("Situações de depuração"_w, true, dlg);
        d.grupoSit->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, dep, 4);
        std::vector<std::string> textos;
        OPCSITDEP(d.situacoes, textos);
        CONTROLE* ant = nullptr;
        // Situations lie in a single row, each one after the previous, and all start ticked.
        for (std::size_t i = 0; i < d.situacoes.size(); ++i) {
            d.vSituacoes.push_back(std::make_shared<Value>(true));
            CHECKBOX* cb = SWCHECKBOX(
                textos[i], vinculoForm(d.vSituacoes.back()), {}, TAM_AUTO, d.grupoSit,
                "Assinale para incluir comentários assinalados com \""_w + textos[i] + "\"");
            if (ant)
                cb->InfoPos(POS_DEPOIS, ant, 12, POS_CENTRO, ant, 0);
            else
                cb->InfoPos(POS_ESQUERDA, d.grupoSit, 0, POS_TOPO, d.grupoSit, 0);
            d.cbSituacoes.push_back(cb);
            ant = cb;
        }
        acima = d.grupoSit;
    }

    // The examiners, two to a row; with depuration in the place of the situations.
    d.grupoExam = SWGRUPO(CTRADUZTOKEN("Examinadores"), true, dlg);
    // With depuration, the examiner group takes the same anchor as the situations group, so both
    // fill one place and aplicaDepurados shows one of them.
    if (d.grupoSit)
        d.grupoExam->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, d.grupoSit->oRefY, 4);
    else
        d.grupoExam->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 8);
    {
        std::vector<std::string> textos;
        if (OBASESIS->oExam) OBASESIS->oExam->Examinadores(d.examinadores, textos);
        const std::vector<int> pontuam =
            OBASESIS->oExam ? OBASESIS->oExam->anNumExPont(NCANDSIS) : std::vector<int>{};
        std::vector<CONTROLE*> primeiros;
        for (std::size_t i = 0; i < d.examinadores.size(); ++i) {
            // An examiner starts ticked only when he is among those who score the current
            // candidate.
            d.vExaminadores.push_back(std::make_shared<Value>(contem(pontuam, d.examinadores[i])));
            CHECKBOX* cb = SWCHECKBOX(
                textos[i], vinculoForm(d.vExaminadores.back()), {}, TAM_AUTO, d.grupoExam,
                "Assinale para imprimir os comentários desse "_w + parms.cNomeEX);
            // Two to a row: odd indexes sit beside the previous box, even ones below the box two
            // places back, and the first at the group's top.
            if (i % 2 == 1) {
                cb->InfoPos(POS_DEPOIS, d.cbExaminadores[i - 1], 12, POS_CENTRO,
                            d.cbExaminadores[i - 1], 0);
            } else if (i == 0) {
                cb->InfoPos(POS_ESQUERDA, d.grupoExam, 0, POS_TOPO, d.grupoExam, 0);
                primeiros.push_back(cb);
            } else {
                cb->InfoPos(POS_ESQUERDA, d.grupoExam, 0, POS_ABAIXO, d.cbExaminadores[i - 2], 2);
                primeiros.push_back(cb);
            }
            d.cbExaminadores.push_back(cb);
        }
        // The left-column boxes share one width so the right column lines up.
        if (primeiros.size() > 1) {
            std::vector<CONTROLE*> outros(primeiros.begin() + 1, primeiros.end());
            primeiros.front()->nMesmaLarg(outros, TAM_AUTO);
        }
    }
    // Without depuration, the final controls stand below the examiner group.
    if (!d.grupoSit) acima = d.grupoExam;

    // The grouping, the verification points, the preview, the buttons.
    BOTAO* imprimir = FinalDialogoForm(dlg, acima, d.vAgrupa, d.vTPV, nullptr, d.vVisualiza,
                                       [] { imprimeDoDialogo(); });
    // Remembers the control that the final part placed below the situations group, so
    // aplicaDepurados can move it under the examiner group.
    if (d.grupoSit)
        for (CONTROLE* c : dlg->aoFilho)
            if (c->oRefY == acima && c->nRegraY == POS_ABAIXO) d.abaixoDosGrupos = c;
    // Both run before opening so the item field and the group shown match the starting values.
    aplicaEscolhaItens();
    aplicaDepurados();
    AbreDialogoForm(d, imprimir);
}

} // namespace vorlap
