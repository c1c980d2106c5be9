/*
 * Prints Form 1: one examiner's individual comments on each item, read from the comments table
 * through a filter called by name. LFORM1FILTRO stores the candidate, examiner, levels, items and
 * best-only choice in the file-level filtro, and the registered lForm1Filtro() tests each record
 * against it, so the filter must be stored before lLeComentarios reads. GERAFORM1 lays the
 * comments out by sign and GERAF1REQ by requirement. Each gives the shared layout a page head and
 * a foot that prints the examiner's stored score of the item. IMPFORM1 picks one of the two from
 * nAgrupa, and FORM1 builds the dialog whose print calls IMPFORM1.
 */
#include "reports/form1.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "platform/expr/expr.h"
#include "reports/canvas.h"
#include "reports/comentariosform.h"
#include "reports/consultasform.h"
#include "reports/dialogotabela.h"
#include "reports/formularios.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/radio.h"

#include <cmath>

namespace vorlap {

using namespace formularios;

namespace {

// The stored values of the Form 1 filter.
struct FiltroForm1 : FiltroItensForm {
    // Compared with the record's NUMEX; a record whose NUMEX is not a number never passes.
    int examinador = 0;
    // When set, only records whose DESTAQUE is true pass. When clear, DESTAQUE is not read at all.
    bool soDestaques = false;
} filtro;

bool passaFiltroForm1(expr::Context* ctx, const Array&) {
    const Value ex = campoFiltroForm(ctx, "NUMEX");
    if (!ex.isNumber() || static_cast<int>(ex.number()) != filtro.examinador) return false;
    return !filtro.soDestaques || campoFiltroForm(ctx, "DESTAQUE").logical();
}

void registraFiltro() {
    RegistraFiltroForm("lForm1Filtro", 0, filtro, passaFiltroForm1);
}

// Lines 2 to 6 and the foot of every Form 1 page.
void moldura(IMPRESSORAEMF& c, const std::string& item, int examiner) {
    MolduraForm(c, "1", cTituloForm1(examiner), CTRADUZTOKEN("Item"), item);
}

std::vector<ComentarioForm> leForm1(const std::string& orderName, const std::string& items,
                                    int candidate, int examiner, int levels, bool withPoints,
                                    bool bestOnly) {
    std::vector<ComentarioForm> out;
    if (!OBASESIS || !OBASESIS->oComRex) return out;
    // The filter is stored before the read, which is given "lForm1Filtro()" as its filter
    // expression.
    registraFiltro();
    LFORM1FILTRO(candidate, examiner, levels, items, bestOnly);
    lLeComentarios(*OBASESIS->oComRex, orderName, "lForm1Filtro()", withPoints, {}, out);
    return out;
}

} // namespace

std::string cTituloForm1(int examiner) {
    const std::string ex = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    // Here the examiner number has no leading zeros: examiner 7 gives "Nº7", unlike the five
    // digits of cSufixoExaminador and of Form 16.
    return "COMENTÁRIOS INDIVIDUAIS ("_w + CMAIUSCULAS(ex) + " Nº"_w + std::to_string(examiner) +
           ")";
}

void LFORM1FILTRO(int candidate, int examiner, int levels, const std::string& items,
                  bool bestOnly) {
    registraFiltro();
    filtro.Guarda(candidate, levels, items);
    filtro.examinador = examiner;
    filtro.soDestaques = bestOnly;
}

double FORM1PFOM(IMPRESSORAEMF& c, double line, int sign) {
    // Only the first four characters of the topic term head its column; a term of six letters
    // keeps its first four.
    return CabecalhoGrupoPFOM(c, line, sign, CTRADUZTOKEN("Topico").substr(0, 4), "Cód"_w);
}

double FORM1PAG(IMPRESSORAEMF& c, const std::string& item, int examiner, int sign) {
    moldura(c, item, examiner);
    return ColunasPorSinalForm(c, sign, CTRADUZTOKEN("Topico").substr(0, 4), "Cód"_w);
}

double F1REQPAG(IMPRESSORAEMF& c, const std::string& item, int examiner) {
    moldura(c, item, examiner);
    // A quarter line below the item's line, clear of its descenders.
    c.LinhaHor(7.25);
    return 7;
}

void FORM1PAGESTATRO(IMPRESSORAEMF& c, const std::string& item, int examiner) {
    moldura(c, item, examiner);
    // Passed to the score foot as the head of a page of its own: the frame and a rule at 7.5, with
    // no column heads.
    c.LinhaHor(7.5);
}

double F1REQTOPICO(IMPRESSORAEMF& c, double line, const std::string& topic) {
    return CabTopicoForm(c, line, topic);
}

double F1REQREQ(IMPRESSORAEMF& c, double line, const std::string& topic, int requirement) {
    return CabRequisitoForm(c, line, topic, requirement);
}

void FORM1PONT(IMPRESSORAEMF& c, const std::string& item, int examiner) {
    // perc stays -1 and achou stays false when there is no base or score table, when the area does
    // not open, or when no row matches. The foot receives achou to tell these cases from a stored
    // score.
    double perc = -1;
    std::string det;
    bool revisto = false;
    bool achou = false;
    if (OBASESIS && OBASESIS->oPonEx) {
        dados::AreaPropria a(*OBASESIS->oPonEx, 2);
        if (a.ok()) {
            // The key is the candidate in four characters, the examiner in five and the item cut
            // or space-padded to seven. For example, item "1.1" becomes "1.1" plus four spaces, 16
            // characters in all.
            std::string key = dados::cStrN(NCANDSIS, 4) + dados::cStrN(examiner, 5) + item;
            key.resize(4 + 5 + 7, ' ');
            if (dados::lBusca(*a, key)) {
                achou = true;
                perc = dados::nCampo(*a, "PERC2");
                det = dados::semBrancosDireita(dados::cCampo(*a, "DETPON2"));
                // A non-blank DHATZ2 marks the score as revised and switches the foot's label.
                revisto = !dados::semBrancos(dados::cCampo(*a, "DHATZ2")).empty();
            }
        }
    }
    PontuacaoRodapeForm(c, item, achou, perc, det,
                        revisto ? "Pontuação revista: "_w : "Pontuação: "_w,
                        [&c, &item, examiner] { FORM1PAGESTATRO(c, item, examiner); });
}

void GERAFORM1(IMPRESSORAEMF& c, const std::string& items, int candidate, int examiner, int levels,
               bool withPoints, bool bestOnly, bool& nothing) {
    ConsultasForm consultas;
    const std::vector<ComentarioForm> coms =
        leForm1("Ordem do Formulário 1 por PF/OM"_w, items, candidate, examiner, levels, withPoints,
                bestOnly);
    // An empty read stops here with nothing set, before any layout or page is started.
    nothing = coms.empty();
    if (nothing) return;
    LayoutPorSinal l = LayoutPorSinalForm(c, true);
    l.bPagina = [&c, examiner](const std::string& item, int sign) {
        return FORM1PAG(c, item, examiner, sign);
    };
    l.bCabSinal = [&c](double line, int sign) { return FORM1PFOM(c, line, sign); };
    l.bRodape = [&c, examiner](const std::string& item) { FORM1PONT(c, item, examiner); };
    GeraPorSinal(c, coms, l);
}

void GERAF1REQ(IMPRESSORAEMF& c, const std::string& items, int candidate, int examiner, int levels,
               bool withPoints, bool bestOnly, bool& nothing) {
    ConsultasForm consultas;
    const std::vector<ComentarioForm> coms =
        leForm1("Ordem do Formulário 1 por Requisito"_w, items, candidate, examiner, levels,
                withPoints, bestOnly);
    nothing = coms.empty();
    if (nothing) return;
    LayoutPorRequisito l = LayoutPorRequisitoForm(c, true);
    l.bPagina = [&c, examiner](const std::string& item) { return F1REQPAG(c, item, examiner); };
    l.bRodape = [&c, examiner](const std::string& item) { FORM1PONT(c, item, examiner); };
    GeraPorRequisito(c, coms, l);
}

bool IMPFORM1(const OpcoesForm1& o) {
    const int niveis = nNiveisOpcoesForm(o);
    // A negative level count refuses the print before the route is built.
    if (niveis < 0) return false;
    RoteiroForm r = RoteiroComentariosForm("1", o);
    r.bGerador = [&](IMPRESSORAEMF& c, bool& nothing) {
        // nAgrupa 2 groups by sign; any other value, 1 included, groups by requirement.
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

CAIXADIALOGOVORLANE* dialogoForm1() {
    return DialogoForm("1").dlg;
}

void FORM1(const std::optional<std::string>& items, std::optional<int> examiner) {
    DialogoComentariosForm& d = DialogoForm("1");
    // A null answer from InicioDialogoForm ends the call. Otherwise its control is the one the
    // closing controls are placed under.
    if (CONTROLE* acima = InicioDialogoForm(d, "1", 2700, items, examiner, ""))
        AbreDialogoForm(d, FinalDialogoForm(d.dlg, acima, d.vAgrupa, d.vTPV, d.vDestaque,
                                            d.vVisualiza, ImpressaoForm("1", IMPFORM1)));
}

} // namespace vorlap
