/*
 * Prints Form 6, the report comments of each item with the item's consensus score at the foot of
 * its page. IMPFORM6 reads every comment first through NCOMRAF6. That call stores the selection in
 * the file-level `filtro` via LFORM6FILTRO, and the registered "lForm6Filtro()" expression tests
 * each record against it. So the filter values must be stored before any read. The print road's
 * generator then lays the comments out by requirement (GERAF6REQ) or by sign (GERAFORM6). Each
 * layout fills a layout struct's callbacks with the page, group-heading, foot and continuation
 * drawers of this file.
 */
#include "reports/form6.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/terminologia.h"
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
#include <map>

namespace vorlap {

using namespace formularios;

namespace {

// The one instance `filtro` is what the registered test reads, so its values persist from
// LFORM6FILTRO until the next call replaces them.
struct FiltroForm6 : FiltroItensForm {
    // When true, only records whose DESTAQUE field is true pass.
    bool soDestaques = false;
    // When false, records whose IGNRA field is true are dropped; when true they pass like any
    // other.
    bool nulos = false;
} filtro;

// The Form 6 test given to RegistraFiltroForm. The highlight check comes first. Example:
// soDestaques false and nulos false, record with IGNRA true → false.
bool passaFiltroForm6(expr::Context* ctx, const Array&) {
    if (filtro.soDestaques && !campoFiltroForm(ctx, "DESTAQUE").logical()) return false;
    return filtro.nulos || !campoFiltroForm(ctx, "IGNRA").logical();
}

// Runs on every LFORM6FILTRO, before the new values are stored.
void registraFiltro() {
    RegistraFiltroForm("lForm6Filtro", 0, filtro, passaFiltroForm6);
}

// When there are no system parameters the initials are empty, and the title is just the fixed
// prefix.
std::string tituloForm6() {
    const std::string ra = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    return "COMENTÁRIOS DO "_w + CMAIUSCULAS(ra);
}

// Lines 2 to 6 and the foot of every Form 6 page.
void moldura(IMPRESSORAEMF& c, const std::string& item, const std::string& name) {
    MolduraForm(c, "6", tituloForm6(), CTRADUZTOKEN("Item"), item, name);
}

void continuaADireita(IMPRESSORAEMF& c) {
    c.TextoAlin(80, 1, c.nCols, 1, "Continua...");
}

} // namespace

// Empty when the base or its control table is missing. A missing NOMECAND reads as an empty
// string.
std::string cNomeCandidatoForm() {
    if (!OBASESIS || !OBASESIS->oCtrl) return {};
    return dados::semBrancos(
        CDECRIPTO(OBASESIS->oCtrl->uValor("NOMECAND", Value(std::string())).text()));
}

// Technical revision wins over post-visit. Example: both true → the technical-revision label.
std::string cRotuloConsenso(bool technicalRevision, bool postVisit) {
    if (technicalRevision) return "Pontuação de consenso com revisão técnica: "_w;
    if (postVisit) return "Pontuação de consenso pós-visita: "_w;
    return "Pontuação de consenso: "_w;
}

void LFORM6FILTRO(int candidate, int levels, const std::string& items, bool bestOnly,
                  bool withNull) {
    // Registration comes before the values are stored, so the expression exists by the time a read
    // evaluates it.
    registraFiltro();
    filtro.Guarda(candidate, levels, items);
    filtro.soDestaques = bestOnly;
    filtro.nulos = withNull;
}

// Example: initials "AB", code "012" → " (AB-012)". Blanks around either part are trimmed first.
std::string cSufixoForm6(const ComentarioForm& com) {
    return " (" + dados::semBrancos(cIniProtegidaForm(com.nExaminador)) + "-" +
           dados::semBrancos(com.cCodigo) + ")";
}

int NCOMRAF6(int candidate, int levels, const std::string& items, bool bestOnly, bool withNull,
             bool byRequirement, bool withPoints, std::vector<ComentarioForm>& out) {
    // Cleared first, so a missing comment table returns 0 with an empty vector.
    out.clear();
    if (!OBASESIS || !OBASESIS->oComRa) return 0;
    // Must precede the read: "lForm6Filtro()", evaluated per record inside lLeComentarios,
    // consults the values stored here.
    LFORM6FILTRO(candidate, levels, items, bestOnly, withNull);
    const std::string ordem = byRequirement ? "Ordem do Formulário 6 por Requisito"_w
                                            : "Ordem do Formulário 6 por PF/OM"_w;
    // A failed read leaves no partial list behind: the vector is emptied, so the count is 0.
    if (!lLeComentarios(*OBASESIS->oComRa, ordem, "lForm6Filtro()", withPoints, cSufixoForm6, out))
        out.clear();
    // By sign a comment marked null says so first; by requirement it prints as any other.
    if (!byRequirement)
        for (ComentarioForm& c : out)
            if (c.lNulo) c.cTexto = "(Nulo) " + c.cTexto;
    return static_cast<int>(out.size());
}

// Uses the first four characters of the translated "Topico" token and "VV" as the group heading's
// column names, the same pair FORM6PAG passes.
double FORM6PFOM(IMPRESSORAEMF& c, double line, int sign) {
    return CabecalhoGrupoPFOM(c, line, sign, CTRADUZTOKEN("Topico").substr(0, 4), "VV");
}

// Returns the line where the body starts, as given by the column heading.
double FORM6PAG(IMPRESSORAEMF& c, const std::string& item, int sign, const std::string& name) {
    moldura(c, item, name);
    return ColunasPorSinalForm(c, sign, CTRADUZTOKEN("Topico").substr(0, 4), "VV");
}

// Frame and rule at 7.5 with no column heads. PontuacaoRodapeForm calls it as its page opener when
// the score foot needs a page of its own.
void FORM6PAGESTATRO(IMPRESSORAEMF& c, const std::string& item, const std::string& name) {
    moldura(c, item, name);
    c.LinhaHor(7.5);
}

double F6REQPAG(IMPRESSORAEMF& c, const std::string& item, const std::string& name) {
    moldura(c, item, name);
    return 7;
}

double F6REQTOPICO(IMPRESSORAEMF& c, double line, const std::string& topic) {
    return CabTopicoForm(c, line, topic);
}

double F6REQREQ(IMPRESSORAEMF& c, double line, const std::string& topic, int requirement) {
    return CabRequisitoForm(c, line, topic, requirement);
}

// When no score record is found, `achou` is false and perc stays -1. A non-blank DHATZ3 marks
// technical revision and a non-blank DHATZ2 marks post-visit; together they pick the foot label.
void FORM6PONT(IMPRESSORAEMF& c, const std::string& item, const std::string& name) {
    double perc = -1;
    std::string det;
    bool tecnica = false, posVisita = false;
    const bool achou = lPonItemForm(item, [&](PONITEMDBF&, dados::AreaPropria& a) {
        perc = dados::nCampo(*a, "PERCC3");
        det = dados::semBrancosDireita(dados::cCampo(*a, "DETPONC3"));
        tecnica = !dados::semBrancos(dados::cCampo(*a, "DHATZ3")).empty();
        posVisita = !dados::semBrancos(dados::cCampo(*a, "DHATZ2")).empty();
    });
    PontuacaoRodapeForm(c, item, achou, perc, det, cRotuloConsenso(tecnica, posVisita),
                        [&c, &item, &name] { FORM6PAGESTATRO(c, item, name); });
}

void GERAFORM6(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& coms, const std::string& name) {
    // The items in the order of the criteria tree, each by sign group 1, 2 and 3.
    const PosicaoItensForm posicao;
    std::vector<ComentarioForm> ordem;
    // Comments whose item is not in the criteria tree, or whose sign falls in group 0, are left
    // out of this layout.
    for (const ComentarioForm& com : coms)
        if (posicao.lContem(com.cItem) && nGrupoPFOM(com.nPFOM) != 0) ordem.push_back(com);
    // Stable sort, so comments of one item and group keep their read order. Example: (2.1, group
    // 2), (1.1, group 3), (2.1, group 1) → 1.1/3, 2.1/1, 2.1/2.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&posicao](const ComentarioForm& a, const ComentarioForm& b) {
                         const std::size_t pa = posicao(a.cItem), pb = posicao(b.cItem);
                         if (pa != pb) return pa < pb;
                         return nGrupoPFOM(a.nPFOM) < nGrupoPFOM(b.nPFOM);
                     });
    // The defaults are overridden by this file's drawers. The lambdas hold `c` and `name` by
    // reference, so they are valid only while GeraPorSinal runs.
    LayoutPorSinal l = LayoutPorSinalForm(c, false);
    l.bPagina = [&c, &name](const std::string& item, int sign) {
        return FORM6PAG(c, item, sign, name);
    };
    l.bCabSinal = [&c](double line, int sign) { return FORM6PFOM(c, line, sign); };
    l.bRodape = [&c, &name](const std::string& item) { FORM6PONT(c, item, name); };
    l.bContinua = [&c] { continuaADireita(c); };
    GeraPorSinal(c, ordem, l);
}

void GERAF6REQ(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& coms, const std::string& name) {
    // No sorting here: the comments print in the order NCOMRAF6 read them, that of its requirement
    // index.
    LayoutPorRequisito l = LayoutPorRequisitoForm(c, false);
    l.bPagina = [&c, &name](const std::string& item) { return F6REQPAG(c, item, name); };
    l.bRodape = [&c, &name](const std::string& item) { FORM6PONT(c, item, name); };
    GeraPorRequisito(c, coms, l);
}

bool IMPFORM6(const OpcoesForm6& o) {
    const int niveis = nNiveisOpcoesForm(o);
    // A negative level count means the options' levels could not be taken, and nothing is printed.
    if (niveis < 0) return false;
    // Any grouping other than 2 prints by requirement.
    const bool porRequisito = o.nAgrupa != 2;
    // The comments are read whole before any folder is made: nothing selectable leaves none.
    std::vector<ComentarioForm> coms;
    // lIncluiTPV is what NCOMRAF6 receives as withPoints.
    if (NCOMRAF6(NCANDSIS, niveis, o.cItens, o.lSoDestaques, o.lNulos, porRequisito, o.lIncluiTPV,
                 coms) == 0)
        return lNenhumComentarioForm(o);
    const std::string nome = cNomeCandidatoForm();
    RoteiroForm r = RoteiroComentariosForm("6", o);
    // Captures the comments, name and grouping by reference; lRoteiroForm runs the generator
    // before this function returns.
    r.bGerador = [&](IMPRESSORAEMF& c, bool& nothing) {
        if (porRequisito)
            GERAF6REQ(c, coms, nome);
        else
            GERAFORM6(c, coms, nome);
        // A layout that drew no page tells the road there was nothing to print.
        nothing = c.nPaginas() == 0;
    };
    return lRoteiroForm(r);
}

// --- the dialog ---------------------------------------------------------------------------------

CAIXADIALOGOVORLANE* dialogoForm6() {
    // The dialog pointer kept in the shared Form 6 dialog state.
    return DialogoForm("6").dlg;
}

void FORM6(const std::optional<std::string>& items) {
    DialogoComentariosForm& d = DialogoForm("6");
    // When InicioDialogoForm gives no control to stack under, nothing more is built or opened.
    if (CONTROLE* acima = InicioDialogoForm(d, "6", 2890, items, std::nullopt, std::nullopt))
        AbreDialogoForm(d, FinalDialogoForm(d.dlg, acima, d.vAgrupa, d.vTPV, d.vDestaque,
                                            d.vVisualiza, ImpressaoForm("6", IMPFORM6), d.vNulos));
}

} // namespace vorlap
