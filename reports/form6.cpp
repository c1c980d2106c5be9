#include "reports/form6.h"

#include "data/tabelas/basevorlane.h"
#include "data/comentarios/comradbf.h"
#include "data/base/parmsistema.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/base/registros.h"
#include "data/examinadores/sispon.h"
#include "data/criterios/terminologia.h"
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
#include "toolkit/radio.h"
#include "toolkit/mensagens.h"

#include <algorithm>
#include <map>

namespace vorlap {

using namespace formularios;

namespace {

struct FiltroForm6 {
    int candidato = 0;
    int niveis = 0;
    std::string itens;
    bool soDestaques = false;
    bool nulos = false;
};
FiltroForm6& filtro() {
    static FiltroForm6 f;
    return f;
}

Value campo(expr::Context* ctx, std::string_view name) {
    if (!ctx) return Value();
    const int pos = ctx->fieldPos(name);
    return pos > 0 ? ctx->fieldGet(pos) : Value();
}

bool passaFiltroForm6(expr::Context* ctx) {
    const FiltroForm6& f = filtro();
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!crit) return false;
    const Value cand = campo(ctx, "NUMCAND");
    if (!cand.isNumber() || static_cast<int>(cand.number()) != f.candidato) return false;
    const std::string code = dados::semBrancosDireita(campo(ctx, "CODCRIT").text());
    if (f.niveis != 0 && (crit->nPlanoCrit(code) & f.niveis) == 0) return false;
    if (!crit->lCodCritSel(code, f.itens)) return false;
    if (f.soDestaques && !campo(ctx, "DESTAQUE").logical()) return false;
    if (!f.nulos && campo(ctx, "IGNRA").logical()) return false;
    return true;
}

void registraFiltro() {
    static const bool done = [] {
        registerDataFunctions();
        expr::registerFunction("lForm6Filtro", [](const Array& a, expr::Context* ctx) -> Result<Value> {
            if (!a.empty()) return Error{"lForm6Filtro() takes no argument"};
            return Value(passaFiltroForm6(ctx));
        });
        return true;
    }();
    (void)done;
}

std::string nomeItem(const std::string& item) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    return crit ? dados::semBrancosDireita(cNomeCritForm(*crit, item)) : std::string();
}

std::string tituloForm6() {
    const std::string ra = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    return "COMENTÁRIOS DO "_w + CMAIUSCULAS(ra);
}

// Lines 2 to 6 and the foot of every Form 6 page.
void moldura(IMPRESSORAEMF& c, const std::string& item, const std::string& name) {
    c.NovaPagina();
    CabecalhoForm(c, "6", tituloForm6());
    c.TextoAlin(4, 1, c.nCols, 1, name);
    c.Texto(6, 1, CTRADUZTOKEN("Item") + ": " + item + " " + nomeItem(item));
    RodapeForm(c, 80, true);
}

void continuaADireita(IMPRESSORAEMF& c) {
    c.TextoAlin(80, 1, c.nCols, 1, "Continua...");
}

} // namespace

std::string cNomeCandidatoForm() {
    if (!OBASESIS || !OBASESIS->oCtrl) return {};
    return dados::semBrancos(
        CDECRIPTO(OBASESIS->oCtrl->uValor("NOMECAND", Value(std::string())).text()));
}

std::string cRotuloConsenso(bool technicalRevision, bool postVisit) {
    if (technicalRevision) return "Pontuação de consenso com revisão técnica: "_w;
    if (postVisit) return "Pontuação de consenso pós-visita: "_w;
    return "Pontuação de consenso: "_w;
}

void LFORM6FILTRO(int candidate, int levels, const std::string& items, bool bestOnly,
                  bool withNull) {
    registraFiltro();
    filtro() = {candidate, levels, items, bestOnly, withNull};
}

std::string cSufixoForm6(const ComentarioForm& com) {
    return " (" + dados::semBrancos(cIniProtegidaForm(com.nExaminador)) + "-" +
           dados::semBrancos(com.cCodigo) + ")";
}

int NCOMRAF6(int candidate, int levels, const std::string& items, bool bestOnly, bool withNull,
             bool byRequirement, bool withPoints, std::vector<ComentarioForm>& out) {
    out.clear();
    if (!OBASESIS || !OBASESIS->oComRa) return 0;
    LFORM6FILTRO(candidate, levels, items, bestOnly, withNull);
    const std::string ordem = byRequirement ? "Ordem do Formulário 6 por Requisito"_w
                                            : "Ordem do Formulário 6 por PF/OM"_w;
    if (!lLeComentarios(*OBASESIS->oComRa, ordem, "lForm6Filtro()", withPoints, cSufixoForm6,
                        out))
        out.clear();
    // By sign a comment marked null says so first; by requirement it prints as any other.
    if (!byRequirement)
        for (ComentarioForm& c : out)
            if (c.lNulo) c.cTexto = "(Nulo) " + c.cTexto;
    return static_cast<int>(out.size());
}

double FORM6PFOM(IMPRESSORAEMF& c, double line, int sign) {
    return CabecalhoGrupoPFOM(c, line, sign, CTRADUZTOKEN("Topico").substr(0, 4), "VV");
}

double FORM6PAG(IMPRESSORAEMF& c, const std::string& item, int sign, const std::string& name) {
    moldura(c, item, name);
    for (double col : {6.5, 12.5, 17.5}) c.Linha(7.5, col, 80, col);
    return FORM6PFOM(c, 7, sign);
}

void FORM6PAGESTATRO(IMPRESSORAEMF& c, const std::string& item, const std::string& name) {
    moldura(c, item, name);
    c.LinhaHor(7.5);
}

double F6REQPAG(IMPRESSORAEMF& c, const std::string& item, const std::string& name) {
    moldura(c, item, name);
    return 7;
}

double F6REQTOPICO(IMPRESSORAEMF& c, double line, const std::string& topic) {
    return F1REQTOPICO(c, line, topic);
}

double F6REQREQ(IMPRESSORAEMF& c, double line, const std::string& topic, int requirement) {
    return F1REQREQ(c, line, topic, requirement);
}

void FORM6PONT(IMPRESSORAEMF& c, const std::string& item, const std::string& name) {
    SISPON* sp = sisPonForm();
    double perc = -1;
    std::string det;
    bool tecnica = false, posVisita = false, achou = false;
    if (OBASESIS && OBASESIS->oPonItem) {
        dados::AreaPropria a(*OBASESIS->oPonItem, 1);
        if (a.ok() && dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7))) {
            achou = true;
            perc = dados::nCampo(*a, "PERCC3");
            det = dados::semBrancosDireita(dados::cCampo(*a, "DETPONC3"));
            tecnica = !dados::semBrancos(dados::cCampo(*a, "DHATZ3")).empty();
            posVisita = !dados::semBrancos(dados::cCampo(*a, "DHATZ2")).empty();
        }
    }
    if (!achou) det = sp ? sp->cDetPonVazio(1, item) : std::string();
    if (achou)
        PaginasEstatRo(c, item, det, [&c, &item, &name] { FORM6PAGESTATRO(c, item, name); });
    c.TextoAlin(80, 1, c.nCols, 1,
                cRotuloConsenso(tecnica, posVisita) +
                    (sp ? sp->cTxtPercDet(1, item, perc, det) : std::string()));
}

void GERAFORM6(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& coms,
               const std::string& name) {
    // The items in the order of the criteria tree, each by sign group 1, 2 and 3.
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    std::map<std::string, std::size_t> posicao;
    if (crit) {
        const std::vector<std::string> itens = crit->acCodCrit(0, -1);
        for (std::size_t i = 0; i < itens.size(); ++i)
            posicao.emplace(dados::semBrancos(itens[i]), i);
    }
    std::vector<ComentarioForm> ordem;
    for (const ComentarioForm& com : coms)
        if (posicao.count(com.cItem) && nGrupoPFOM(com.nPFOM) != 0) ordem.push_back(com);
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&posicao](const ComentarioForm& a, const ComentarioForm& b) {
                         const std::size_t pa = posicao[a.cItem], pb = posicao[b.cItem];
                         if (pa != pb) return pa < pb;
                         return nGrupoPFOM(a.nPFOM) < nGrupoPFOM(b.nPFOM);
                     });
    LayoutPorSinal l;
    l.nLargura = 103;
    l.nColTexto = 18;
    l.lVVLinhaExtra = false;
    l.bPagina = [&c, &name](const std::string& item, int sign) {
        return FORM6PAG(c, item, sign, name);
    };
    l.bCabSinal = [&c](double line, int sign) { return FORM6PFOM(c, line, sign); };
    l.bMarcas = [&c](double line, const ComentarioForm& com) {
        c.TextoAlin(line, 1, 5, 2, CPFOMPARAC(com.nPFOM));
        c.TextoAlin(line, 7, 5, 2, com.cSubCod);
        if (com.lVV) c.TextoAlin(line, 13, 4, 2, "VV");
    };
    l.bRodape = [&c, &name](const std::string& item) { FORM6PONT(c, item, name); };
    l.bContinua = [&c] { continuaADireita(c); };
    GeraPorSinal(c, ordem, l);
}

void GERAF6REQ(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& coms,
               const std::string& name) {
    LayoutPorRequisito l;
    l.nLargura = 109;
    l.nColTexto = 12;
    l.bPagina = [&c, &name](const std::string& item) { return F6REQPAG(c, item, name); };
    l.bCabTopico = [&c](double line, const std::string& topic) {
        return F6REQTOPICO(c, line, topic);
    };
    l.bCabRequisito = [&c](double line, const std::string& topic, int req) {
        return F6REQREQ(c, line, topic, req);
    };
    l.bMarcas = [&c](double line, const ComentarioForm& com) {
        c.TextoAlin(line, 5, 2, 2, CPFOMPARAC(com.nPFOM));
        if (com.lVV) c.TextoAlin(line, 8, 3, 2, "VV");
    };
    l.bRodape = [&c, &name](const std::string& item) { FORM6PONT(c, item, name); };
    GeraPorRequisito(c, coms, l);
}

bool IMPFORM6(const OpcoesForm6& o) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!crit) return false;
    const int niveis = nSelNiveisForm(crit->nPlanos() > 1, o.lNivel1, o.lNivel2, o.oNivel1);
    if (niveis < 0) return false;
    if (!crit->lVrfLstCods(o.cItens, o.oItens, 0, -1, false)) return false;
    const bool porRequisito = o.nAgrupa != 2;
    // The comments are read whole before any folder is made: nothing selectable leaves none.
    std::vector<ComentarioForm> coms;
    if (NCOMRAF6(NCANDSIS, niveis, o.cItens, o.lSoDestaques, o.lNulos, porRequisito, o.lIncluiTPV,
                 coms) == 0) {
        INFORMACAO(cMsgNenhumComentario());
        if (o.oItens) o.oItens->RecebeFoco();
        return false;
    }
    const std::string nome = cNomeCandidatoForm();
    RoteiroForm r;
    r.cCodigo = "6";
    r.lVisualiza = o.lVisualiza;
    r.bFocoItens = [&o] {
        if (o.oItens) o.oItens->RecebeFoco();
    };
    r.bGerador = [&](IMPRESSORAEMF& c, bool& nothing) {
        if (porRequisito)
            GERAF6REQ(c, coms, nome);
        else
            GERAFORM6(c, coms, nome);
        nothing = c.nPaginas() == 0;
    };
    return lRoteiroForm(r);
}

// --- the dialog ---------------------------------------------------------------------------------

namespace {

struct DialogoForm6 {
    CAIXADIALOGOVORLANE* dlg = nullptr;
    CAIXAEDICAO* itens = nullptr;
    CHECKBOX* nivel1 = nullptr;
    BOTAO* imprimir = nullptr;
    bool imprimindo = false;
    std::shared_ptr<Value> vItens, vN1, vN2, vAgrupa, vTPV, vDestaque, vNulos, vVisualiza;
};
DialogoForm6& estado() {
    static DialogoForm6 d;
    return d;
}

void imprimeDoDialogo() {
    DialogoForm6& d = estado();
    if (!d.dlg || d.imprimindo) return;
    d.dlg->AtzVariavel();
    OpcoesForm6 o;
    o.cItens = d.vItens->text();
    o.lNivel1 = d.vN1->logical();
    o.lNivel2 = d.vN2->logical();
    o.nAgrupa = static_cast<int>(d.vAgrupa->number());
    o.lIncluiTPV = d.vTPV->logical();
    o.lSoDestaques = d.vDestaque->logical();
    o.lNulos = d.vNulos->logical();
    o.lVisualiza = d.vVisualiza->logical();
    o.oNivel1 = d.nivel1;
    o.oItens = d.itens;
    d.imprimindo = true;
    if (d.imprimir) d.imprimir->Desabilita();
    IMPFORM6(o);
    DialogoForm6& depois = estado();
    depois.imprimindo = false;
    if (depois.dlg && depois.imprimir) depois.imprimir->Habilita();
}

} // namespace

CAIXADIALOGOVORLANE* dialogoForm6() {
    return estado().dlg;
}

void FORM6(const std::optional<std::string>& items) {
    DialogoForm6& d = estado();
    if (d.dlg) {
        ReabreDialogoForm(d.dlg, d.itens, nullptr, items, std::nullopt);
        return;
    }
    if (LATVOBSOLETA(2890) || LATVOBSOLETA(300)) return;
    if (!OBASESIS || !OBASESIS->oCrit) return;
    CRITDBF& crit = *OBASESIS->oCrit;
    d.vItens = std::make_shared<Value>(CPICTLISTA(items.value_or(""), 60));
    d.vN1 = std::make_shared<Value>(true);
    d.vN2 = std::make_shared<Value>(true);
    d.vAgrupa = std::make_shared<Value>(1.0);
    d.vTPV = std::make_shared<Value>(true);
    d.vDestaque = std::make_shared<Value>(false);
    d.vNulos = std::make_shared<Value>(false);
    d.vVisualiza = std::make_shared<Value>(true);
    int state = 1;
    d.dlg = SWDIALOGO("Formulario6", "Impressão do Formulário 6"_w, true, false, nullptr,
                      [] {
                          DialogoForm6& e = estado();
                          if (e.imprimindo) return false;
                          e = DialogoForm6{};
                          return true;
                      },
                      state);
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    CONTROLE* acima = CamposItensForm(dlg, crit, d.vItens, d.itens);
    if (crit.nPlanos() > 1) {
        CAIXAGRUPO* g = SWGRUPO("Imprimir...", true, dlg);
        g->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 8);
        d.nivel1 = CaixasNiveisForm(crit, g, nullptr, d.vN1, d.vN2);
        acima = g;
    }
    d.imprimir = FinalDialogoForm(dlg, acima, d.vAgrupa, d.vTPV, d.vDestaque, d.vVisualiza,
                                  [] { imprimeDoDialogo(); }, d.vNulos);
    dlg->Abre(false, state);
}

} // namespace vorlap
