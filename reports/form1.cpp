#include "reports/form1.h"

#include "data/tabelas/basevorlane.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/examinadores/sispon.h"
#include "data/criterios/terminologia.h"
#include "platform/expr/expr.h"
#include "reports/canvas.h"
#include "reports/consultasform.h"
#include "reports/dialogotabela.h"
#include "reports/comentariosform.h"
#include "reports/formularios.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "support/shellservices.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/radio.h"

#include <cmath>

namespace vorlap {

using namespace formularios;

namespace {

// The stored values of the Form 1 filter.
struct FiltroForm1 {
    int candidato = 0;
    int examinador = 0;
    int niveis = 0;
    std::string itens;
    bool soDestaques = false;
};
FiltroForm1& filtro() {
    static FiltroForm1 f;
    return f;
}

Value campo(expr::Context* ctx, std::string_view name) {
    if (!ctx) return Value();
    const int pos = ctx->fieldPos(name);
    return pos > 0 ? ctx->fieldGet(pos) : Value();
}

bool passaFiltroForm1(expr::Context* ctx) {
    const FiltroForm1& f = filtro();
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!crit) return false;
    const Value cand = campo(ctx, "NUMCAND");
    const Value ex = campo(ctx, "NUMEX");
    if (!cand.isNumber() || !ex.isNumber()) return false;
    if (static_cast<int>(cand.number()) != f.candidato) return false;
    if (static_cast<int>(ex.number()) != f.examinador) return false;
    const std::string code = dados::semBrancosDireita(campo(ctx, "CODCRIT").text());
    if (f.niveis != 0 && (crit->nPlanoCrit(code) & f.niveis) == 0) return false;
    if (!crit->lCodCritSel(code, f.itens)) return false;
    if (f.soDestaques && !campo(ctx, "DESTAQUE").logical()) return false;
    return true;
}

void registraFiltro() {
    static const bool done = [] {
        registerDataFunctions();
        expr::registerFunction("lForm1Filtro", [](const Array& a, expr::Context* ctx) -> Result<Value> {
            if (!a.empty()) return Error{"lForm1Filtro() takes no argument"};
            return Value(passaFiltroForm1(ctx));
        });
        return true;
    }();
    (void)done;
}

std::string nomeItem(const std::string& item) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    return crit ? dados::semBrancosDireita(cNomeCritForm(*crit, item)) : std::string();
}

// Lines 2 to 6 and the foot of every Form 1 page.
void moldura(IMPRESSORAEMF& c, const std::string& item, int examiner) {
    c.NovaPagina();
    CabecalhoForm(c, "1", cTituloForm1(examiner));
    c.Texto(6, 1, CTRADUZTOKEN("Item") + ": " + item + " " + nomeItem(item));
    RodapeForm(c, 80, true);
}

std::vector<ComentarioForm> leForm1(const std::string& orderName, const std::string& items,
                                    int candidate, int examiner, int levels, bool withPoints,
                                    bool bestOnly) {
    std::vector<ComentarioForm> out;
    if (!OBASESIS || !OBASESIS->oComRex) return out;
    registraFiltro();
    LFORM1FILTRO(candidate, examiner, levels, items, bestOnly);
    lLeComentarios(*OBASESIS->oComRex, orderName, "lForm1Filtro()", withPoints, {}, out);
    return out;
}

} // namespace

std::string cTituloForm1(int examiner) {
    const std::string ex = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    return "COMENTÁRIOS INDIVIDUAIS ("_w + CMAIUSCULAS(ex) + " Nº"_w + std::to_string(examiner) + ")";
}

void LFORM1FILTRO(int candidate, int examiner, int levels, const std::string& items,
                  bool bestOnly) {
    registraFiltro();
    filtro() = {candidate, examiner, levels, items, bestOnly};
}

double FORM1PFOM(IMPRESSORAEMF& c, double line, int sign) {
    return CabecalhoGrupoPFOM(c, line, sign, CTRADUZTOKEN("Topico").substr(0, 4), "Cód"_w);
}

double FORM1PAG(IMPRESSORAEMF& c, const std::string& item, int examiner, int sign) {
    moldura(c, item, examiner);
    for (double col : {6.5, 12.5, 17.5}) c.Linha(7.5, col, 80, col);
    return FORM1PFOM(c, 7, sign);
}

double F1REQPAG(IMPRESSORAEMF& c, const std::string& item, int examiner) {
    moldura(c, item, examiner);
    c.LinhaHor(7);
    return 7;
}

void FORM1PAGESTATRO(IMPRESSORAEMF& c, const std::string& item, int examiner) {
    moldura(c, item, examiner);
    c.LinhaHor(7.5);
}

double F1REQTOPICO(IMPRESSORAEMF& c, double line, const std::string& topic) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    line += 0.5;
    const std::string nome =
        crit ? dados::semBrancosDireita(cNomeCritForm(*crit, topic)) : std::string();
    c.Texto(line, 1, CTRADUZTOKEN("Topico") + ": " + dados::semBrancos(topic) + " " + nome);
    return line + 1;
}

double F1REQREQ(IMPRESSORAEMF& c, double line, const std::string& topic, int requirement) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    std::vector<int> classes;
    std::vector<std::string> texts;
    if (crit) InfoReqsCritForm(*crit, topic, classes, texts);
    line += 0.5;
    std::string t = "???";
    if (requirement >= 1 && static_cast<std::size_t>(requirement) <= texts.size() &&
        static_cast<std::size_t>(requirement) <= classes.size())
        t = CRITDBF::cPrefixoReq(classes[static_cast<std::size_t>(requirement - 1)]) + " " +
            texts[static_cast<std::size_t>(requirement - 1)];
    c.Texto(line, 3, t);
    return line + 1;
}

void FORM1PONT(IMPRESSORAEMF& c, const std::string& item, int examiner) {
    SISPON* sp = sisPonForm();
    double perc = -1;
    std::string det;
    bool revisto = false;
    bool achou = false;
    if (OBASESIS && OBASESIS->oPonEx) {
        dados::AreaPropria a(*OBASESIS->oPonEx, 2);
        if (a.ok()) {
            std::string key = dados::cStrN(NCANDSIS, 4) + dados::cStrN(examiner, 5) + item;
            key.resize(4 + 5 + 7, ' ');
            if (dados::lBusca(*a, key)) {
                achou = true;
                perc = dados::nCampo(*a, "PERC2");
                det = dados::semBrancosDireita(dados::cCampo(*a, "DETPON2"));
                revisto = !dados::semBrancos(dados::cCampo(*a, "DHATZ2")).empty();
            }
        }
    }
    // No score record: the text of no score, never the zero of a record read past the end.
    if (!achou) det = sp ? sp->cDetPonVazio(1, item) : std::string();
    if (achou)
        PaginasEstatRo(c, item, det, [&c, &item, examiner] { FORM1PAGESTATRO(c, item, examiner); });
    const std::string rotulo = revisto ? "Pontuação revista: "_w : "Pontuação: "_w;
    c.TextoAlin(80, 1, c.nCols, 1, rotulo + (sp ? sp->cTxtPercDet(1, item, perc, det) : ""));
}

void GERAFORM1(IMPRESSORAEMF& c, const std::string& items, int candidate, int examiner,
               int levels, bool withPoints, bool bestOnly, bool& nothing) {
    ConsultasForm consultas;
    const std::vector<ComentarioForm> coms = leForm1("Ordem do Formulário 1 por PF/OM"_w, items,
                                                     candidate, examiner, levels, withPoints,
                                                     bestOnly);
    nothing = coms.empty();
    if (nothing) return;
    LayoutPorSinal l;
    l.nLargura = 103;
    l.nColTexto = 18;
    l.lVVLinhaExtra = true;
    l.bPagina = [&c, examiner](const std::string& item, int sign) {
        return FORM1PAG(c, item, examiner, sign);
    };
    l.bCabSinal = [&c](double line, int sign) { return FORM1PFOM(c, line, sign); };
    l.bMarcas = [&c](double line, const ComentarioForm& com) {
        c.TextoAlin(line, 1, 5, 2, CPFOMPARAC(com.nPFOM));
        c.TextoAlin(line, 7, 5, 2, com.cSubCod);
        c.TextoAlin(line, 13, 4, 2, com.cCodigo);
        if (com.lVV) c.TextoAlin(line + 1, 13, 4, 2, "VV");
    };
    l.bRodape = [&c, examiner](const std::string& item) { FORM1PONT(c, item, examiner); };
    GeraPorSinal(c, coms, l);
}

void GERAF1REQ(IMPRESSORAEMF& c, const std::string& items, int candidate, int examiner,
               int levels, bool withPoints, bool bestOnly, bool& nothing) {
    ConsultasForm consultas;
    const std::vector<ComentarioForm> coms =
        leForm1("Ordem do Formulário 1 por Requisito"_w, items, candidate, examiner, levels,
                withPoints, bestOnly);
    nothing = coms.empty();
    if (nothing) return;
    LayoutPorRequisito l;
    l.nLargura = 104;
    l.nColTexto = 17;
    l.bPagina = [&c, examiner](const std::string& item) { return F1REQPAG(c, item, examiner); };
    l.bCabTopico = [&c](double line, const std::string& topic) {
        return F1REQTOPICO(c, line, topic);
    };
    l.bCabRequisito = [&c](double line, const std::string& topic, int req) {
        return F1REQREQ(c, line, topic, req);
    };
    l.bMarcas = [&c](double line, const ComentarioForm& com) {
        c.TextoAlin(line, 5, 2, 2, CPFOMPARAC(com.nPFOM));
        if (com.lVV) c.TextoAlin(line, 8, 3, 2, "VV");
        c.TextoAlin(line, 12, 4, 2, com.cCodigo);
    };
    l.bRodape = [&c, examiner](const std::string& item) { FORM1PONT(c, item, examiner); };
    GeraPorRequisito(c, coms, l);
}

bool IMPFORM1(const OpcoesForm1& o) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!crit) return false;
    const int niveis = nSelNiveisForm(crit->nPlanos() > 1, o.lNivel1, o.lNivel2, o.oNivel1);
    if (niveis < 0) return false;
    if (!crit->lVrfLstCods(o.cItens, o.oItens, 0, -1, false)) return false;
    RoteiroForm r;
    r.cCodigo = "1";
    r.lVisualiza = o.lVisualiza;
    r.bFocoItens = [&o] {
        if (o.oItens) o.oItens->RecebeFoco();
    };
    r.bGerador = [&](IMPRESSORAEMF& c, bool& nothing) {
        if (o.nAgrupa == 2)
            GERAFORM1(c, o.cItens, NCANDSIS, o.nExaminador, niveis, o.lIncluiTPV, o.lSoDestaques,
                      nothing);
        else
            GERAF1REQ(c, o.cItens, NCANDSIS, o.nExaminador, niveis, o.lIncluiTPV, o.lSoDestaques,
                      nothing);
    };
    return lRoteiroForm(r);
}



// --- the dialog ---------------------------------------------------------------------------------

namespace {

struct DialogoForm1 {
    CAIXADIALOGOVORLANE* dlg = nullptr;
    CAIXAEDICAO* itens = nullptr;
    COMBOBOX* exam = nullptr;
    CHECKBOX* nivel1 = nullptr;
    BOTAO* imprimir = nullptr;
    bool imprimindo = false;
    std::shared_ptr<Value> vItens, vExam, vN1, vN2, vAgrupa, vTPV, vDestaque, vVisualiza;
};
DialogoForm1& estado() {
    static DialogoForm1 d;
    return d;
}

void imprimeDoDialogo() {
    DialogoForm1& d = estado();
    if (!d.dlg || d.imprimindo) return;
    d.dlg->AtzVariavel();
    OpcoesForm1 o;
    o.cItens = d.vItens->text();
    o.nExaminador = static_cast<int>(d.vExam->number());
    o.lNivel1 = d.vN1->logical();
    o.lNivel2 = d.vN2->logical();
    o.nAgrupa = static_cast<int>(d.vAgrupa->number());
    o.lIncluiTPV = d.vTPV->logical();
    o.lSoDestaques = d.vDestaque->logical();
    o.lVisualiza = d.vVisualiza->logical();
    o.oNivel1 = d.nivel1;
    o.oItens = d.itens;
    // "Imprimir" cannot be pressed again, nor the dialog closed, while its pages are drawn.
    d.imprimindo = true;
    if (d.imprimir) d.imprimir->Desabilita();
    IMPFORM1(o);
    DialogoForm1& depois = estado();
    depois.imprimindo = false;
    if (depois.dlg && depois.imprimir) depois.imprimir->Habilita();
}

} // namespace

CAIXADIALOGOVORLANE* dialogoForm1() {
    return estado().dlg;
}

void FORM1(const std::optional<std::string>& items, std::optional<int> examiner) {
    DialogoForm1& d = estado();
    if (d.dlg) {
        ReabreDialogoForm(d.dlg, d.itens, d.exam, items, examiner);
        return;
    }
    if (LATVOBSOLETA(2700) || LATVOBSOLETA(300)) return;
    if (!OBASESIS || !OBASESIS->oCrit) return;
    CRITDBF& crit = *OBASESIS->oCrit;
    d.vItens = std::make_shared<Value>(CPICTLISTA(items.value_or(""), 60));
    const int ex = examiner.value_or(0);
    d.vExam = std::make_shared<Value>(static_cast<double>(ex != 0 ? ex : nExaminadorAval()));
    d.vN1 = std::make_shared<Value>(true);
    d.vN2 = std::make_shared<Value>(true);
    d.vAgrupa = std::make_shared<Value>(1.0);
    d.vTPV = std::make_shared<Value>(true);
    d.vDestaque = std::make_shared<Value>(false);
    d.vVisualiza = std::make_shared<Value>(true);
    int state = 1;
    d.dlg = SWDIALOGO("Formulario1", "Impressão do Formulário 1"_w, true, false, nullptr,
                      [] {
                          DialogoForm1& e = estado();
                          if (e.imprimindo) return false;
                          e = DialogoForm1{};
                          return true;
                      },
                      state);
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    const std::string nomeEx = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    CONTROLE* acima =
        CamposItensForm(dlg, crit, d.vItens, d.itens, d.vExam, &d.exam, "Selecione o "_w + nomeEx);
    if (crit.nPlanos() > 1) {
        CAIXAGRUPO* g = SWGRUPO("Imprimir...", true, dlg);
        g->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 8);
        d.nivel1 = CaixasNiveisForm(crit, g, nullptr, d.vN1, d.vN2);
        acima = g;
    }
    d.imprimir = FinalDialogoForm(dlg, acima, d.vAgrupa, d.vTPV, d.vDestaque, d.vVisualiza,
                                  [] { imprimeDoDialogo(); });
    dlg->Abre(false, state);
}

} // namespace vorlap
