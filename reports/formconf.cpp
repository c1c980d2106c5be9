/*
 * Draws the alignment tables 2F and 5F and the factor table 5Fat on a print canvas, and opens
 * their dialogs. Both drawing routines walk the criteria table through PercorreCriterios, whose
 * abre, item and fecha callbacks print a criterion's name, each item row and the criterion's
 * subtotal or closing rules. FORMPONTCONF and FORMFATORES do the drawing and take the counting as
 * callbacks, so GERAFORM2F, GERAFORM5F and GERAFORM5FAT only supply what is counted. For each item
 * the count callback runs first and the value callbacks then read what it stored. The IMP
 * functions size the page and hand the generator to lImprimeTabela; the FORM functions open the
 * dialogs that call them.
 */
#include "reports/formconf.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "reports/algarismos.h"
#include "reports/comentariosform.h"
#include "reports/consultasform.h"
#include "reports/dialogotabela.h"
#include "reports/formularios.h"
#include "reports/tabelaform.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"

#include <algorithm>

namespace vorlap {

using dados::AreaPropria;
using dados::cCampo;
using dados::nCampo;
using dados::semBrancos;
using dados::semBrancosDireita;

namespace {

// Null while no base is loaded; callers then return early, fall back to 60 lines or use an empty
// level name.
CRITDBF* criterios() {
    return OBASESIS ? OBASESIS->oCrit.get() : nullptr;
}

// Count columns of the alignment table: C, NC, NA, %Alin.
constexpr double kColsConf[4] = {67, 76, 85, 94};

} // namespace

int NFPONTCONFCOLS() {
    return 100;
}

// Works in half lines: a base of 20, two per item, and per criterion five when items sit below
// criteria or one otherwise; halved rounding up, never under 60. Example: 40 items in 7 criteria
// below: 20 + 80 + 35 = 135 half lines, so 68 lines.
int nLinsFormConf(int items, int criteria, bool below) {
    const int meias = 20 + 2 * items + criteria * (below ? 5 : 1);
    return std::max(60, (meias + 1) / 2);
}

// Items are the codes of acCodCrit(2, -1), criteria those of acCodCrit(2, 1); the item layout
// comes from lItensSobCriterios.
int NFPONTCONFLINS() {
    CRITDBF* crit = criterios();
    if (!crit) return 60;
    return nLinsFormConf(static_cast<int>(crit->acCodCrit(2, -1).size()),
                         static_cast<int>(crit->acCodCrit(2, 1).size()), lItensSobCriterios(*crit));
}

// 60 columns for the description plus a 20-column block per subfactor, counted from OSISPON or,
// when it is null, from the form's scoring system; with neither, 60. Example: 3 subfactors give
// 120.
int NFFATORESCOLS() {
    return 60 +
           20 * (OSISPON
                     ? OSISPON->nMaxSubfats()
                     : (formularios::sisPonForm() ? formularios::sisPonForm()->nMaxSubfats() : 0));
}

// One line per item, two per criterion and seven more, never under 60. Example: 50 items in 8
// criteria give 7 + 50 + 16 = 73.
int nLinsFormFatores(int items, int criteria) {
    return std::max(60, 7 + items + 2 * criteria);
}

// Counts plan 0, where the alignment table counts plan 2.
int NFFATORESLINS() {
    CRITDBF* crit = criterios();
    if (!crit) return 60;
    return nLinsFormFatores(static_cast<int>(crit->acCodCrit(0, -1).size()),
                            static_cast<int>(crit->acCodCrit(0, 1).size()));
}

// The count headings are the first three letters of the level name followed by C, NC or NA; substr
// is capped at the name's length, so an empty name leaves plain "C", "NC" and "NA".
void FPONTCONFINIPAG(IMPRESSORAEMF& c, const std::string& formName, const std::string& title,
                     const std::string& descHeading) {
    CabecalhoTabela(c, formName, title, NFPONTCONFCOLS());
    c.TextoTruncado(6, 1, 65, 0, descHeading);
    CRITDBF* crit = criterios();
    const std::string nivel = crit ? crit->cNomeNivel(2, -3, true) : std::string();
    const std::string tres = nivel.substr(0, std::min<std::size_t>(3, nivel.size()));
    const std::string cab[4] = {tres + "C", tres + "NC", tres + "NA", "%Alin."};
    for (int k = 0; k < 4; ++k)
        c.TextoAlin(5.5, kColsConf[k] - 1.5, 9, 2, cab[k]);
}

void FPONTCONFFIMPAG(IMPRESSORAEMF& c, double L, const std::string& footnote,
                     const FontePtr& smallFont) {
    RodapeTabela(c, L, NFPONTCONFCOLS(), footnote, smallFont);
}

void FORMPONTCONF(IMPRESSORAEMF& c, const std::string& formName, const std::string& title,
                  const std::string& descHeading, std::function<void(const std::string&)> count,
                  std::function<int()> notCommented, std::function<int()> conforming,
                  std::function<int()> nonConforming, std::function<int()> notApplicable,
                  std::function<std::string(bool)> footnote) {
    CRITDBF* critp = criterios();
    if (!critp) return;
    CRITDBF& crit = *critp;
    FerramentasTabela f = CriaFerramentasTabela(c);
    // The body has no page break, so the height NFPONTCONFLINS gives must hold every row; the
    // grand total goes at L - 1.5 whatever line the rows reached.
    const double L = NFPONTCONFLINS();
    const bool sob = lItensSobCriterios(crit);
    FPONTCONFINIPAG(c, formName, title, descHeading);
    double linha = 7.5;
    bool marcada = false;
    // geral holds the grand C, NC and NA counts; crt holds the open criterion's, cleared by abre
    // and added into geral by fecha.
    long long geral[3] = {0, 0, 0}, crt[3] = {0, 0, 0};
    // Prints the three counts, then in the %Alin column the alignment cAlinhamento derives from C
    // and NC.
    auto escreveSomas = [&](double lin, const long long* s) {
        for (int k = 0; k < 3; ++k)
            c.TextoAlin(lin, kColsConf[k], 6, 1, std::to_string(s[k]));
        c.TextoAlin(lin, kColsConf[3], 6, 1, cAlinhamento(s[0], s[1]));
    };
    PasseioCriterios passeio;
    // The subtotal row is drawn only when items sit below criteria, but crt joins the grand total
    // in either layout.
    passeio.fecha = [&](const std::string&) {
        if (sob) {
            c.LinhaHor(linha, std::nullopt, std::nullopt, f.oCanetaPont);
            escreveSomas(linha, crt);
            linha += 1;
        }
        for (int k = 0; k < 3; ++k)
            geral[k] += crt[k];
    };
    passeio.abre = [&](const std::string& criterio, const std::vector<std::string>&) {
        linha += 0.5;
        if (sob) {
            c.TextoTruncado(linha, 1, 65, 0, formularios::cDescCritForm(crit, criterio));
            linha += 1;
            c.LinhaHor(linha, std::nullopt, std::nullopt, f.oCanetaPont);
        }
        std::fill(std::begin(crt), std::end(crt), 0);
    };
    // count(item) must run before the value callbacks, since they return what it stored for this
    // row.
    passeio.item = [&](const std::string& item, int) {
        c.TextoTruncado(linha, 1, 65, 0, formularios::cDescCritForm(crit, item));
        if (count) count(item);
        const int semCom = notCommented ? notCommented() : 0;
        const long long v[3] = {conforming ? conforming() : 0, nonConforming ? nonConforming() : 0,
                                notApplicable ? notApplicable() : 0};
        escreveSomas(linha, v);
        for (int k = 0; k < 3; ++k)
            crt[k] += v[k];
        // A row with uncommented requirements gets "*" at column 100, and marcada lets the
        // footnote explain the mark.
        if (semCom != 0) {
            c.Texto(linha, 100, "*");
            marcada = true;
        }
        linha += 1;
    };
    // Walks the plan-2 items; the callbacks above run in walk order, abre before a criterion's
    // items and fecha after them.
    PercorreCriterios(crit, crit.acCodCrit(2, -1), passeio);
    c.TextoTruncado(L - 1.5, 1, 65, 0, "Total Geral");
    escreveSomas(L - 1.5, geral);
    // The footnote is asked for after the walk, so it knows whether any row was marked.
    FPONTCONFFIMPAG(c, L, footnote ? footnote(marcada) : std::string(), f.oFontePeq);
    LiberaFerramentasTabela(f);
}

void FFATORESINIPAG(IMPRESSORAEMF& c, double C, const std::string& formName,
                    const std::string& title, const std::string& heading) {
    CabecalhoTabela(c, formName, title, C);
    c.TextoAlin(5.5, 1, C, 0, heading);
}

void FFATORESFIMPAG(IMPRESSORAEMF& c, double L, double C, const std::string& footnote,
                    const FontePtr& smallFont) {
    RodapeTabela(c, L, C, footnote, smallFont);
}

void FORMFATORES(IMPRESSORAEMF& c, const std::string& formName, const std::string& title,
                 const std::string& heading,
                 std::function<void(const std::string&, const std::vector<std::string>&)> count,
                 std::function<int(const std::string&)> strengths,
                 std::function<int(const std::string&)> opportunities,
                 std::function<std::string()> footnote) {
    CRITDBF* critp = criterios();
    // Without a scoring system ids stays empty, so only descriptions print, with no factor blocks.
    SISPON* sis = formularios::sisPonForm();
    if (!critp) return;
    CRITDBF& crit = *critp;
    FerramentasTabela f = CriaFerramentasTabela(c);
    const double C = NFFATORESCOLS();
    const double L = NFFATORESLINS();
    const bool sob = lItensSobCriterios(crit);
    FFATORESINIPAG(c, C, formName, title, heading);
    double linha = 6.5, topoBloco = 6.5;
    std::vector<std::string> ids;
    // primeiro is the left edge of the first 20-column factor block; abre sets it again for each
    // criterion.
    double primeiro = C + 1;
    PasseioCriterios passeio;
    // Closes a criterion's block: a rule under its last row, then vertical rules from the block's
    // top down to it, at each factor block's left edge and at IMPRESSORAEMF::kUltimo.
    passeio.fecha = [&](const std::string&) {
        c.LinhaHor(linha, std::nullopt, std::nullopt, f.oCanetaPont);
        for (std::size_t g = 0; g <= ids.size(); ++g) {
            const double x =
                g < ids.size() ? primeiro + 20.0 * static_cast<double>(g) : IMPRESSORAEMF::kUltimo;
            c.Linha(topoBloco, x, linha, x, f.oCanetaPont);
        }
    };
    passeio.abre = [&](const std::string& criterio, const std::vector<std::string>&) {
        linha += 1;
        topoBloco = linha;
        std::vector<std::string> curtos, longos;
        Array fixos;
        ids.clear();
        // The factors depend on the criterion's type, so each criterion can have its own blocks;
        // longos head them and ids key the counts.
        if (sis) sis->InfoFatores(1, crit.nTipoCrit(criterio), curtos, longos, ids, fixos);
        const double n = static_cast<double>(ids.size());
        // Blocks are packed against the right edge. Example: C 120 and three factors put blocks at
        // 61, 81 and 101, leaving the description a width of 59.
        primeiro = C - 20 * n + 1;
        if (sob)
            c.TextoTruncado(linha, 1, C - 20 * n - 1, 0,
                            formularios::cDescCritForm(crit, criterio));
        for (std::size_t g = 0; g < ids.size(); ++g) {
            const double x = primeiro + 20.0 * static_cast<double>(g);
            c.TextoAlin(linha, x, 20, 2, g < longos.size() ? longos[g] : std::string(),
                        f.oFontePeq);
            // Within a block, PFs sits at +2, OMs at +8 and the alignment percentage at +14, a
            // half line under the factor's name.
            c.TextoAlin(linha + 0.5, x + 2, 3, 1, "PFs", f.oFontePeq);
            c.TextoAlin(linha + 0.5, x + 8, 3, 1, "OMs", f.oFontePeq);
            c.TextoAlin(linha + 0.5, x + 14, 5, 1, "%", f.oFontePeq);
        }
        linha += 1;
        c.LinhaHor(linha, std::nullopt, std::nullopt, f.oCanetaPont);
    };
    passeio.item = [&](const std::string& item, int) {
        const double n = static_cast<double>(ids.size());
        c.TextoTruncado(linha, 1, C - 20 * n - 1, 0, formularios::cDescCritForm(crit, item));
        // Counting comes first; strengths and opportunities then read its results by identifier.
        if (count) count(item, ids);
        for (std::size_t g = 0; g < ids.size(); ++g) {
            const double x = primeiro + 20.0 * static_cast<double>(g);
            const int s = strengths ? strengths(ids[g]) : 0;
            const int o = opportunities ? opportunities(ids[g]) : 0;
            c.TextoAlin(linha, x + 2, 3, 1, std::to_string(s));
            c.TextoAlin(linha, x + 8, 3, 1, std::to_string(o));
            c.TextoAlin(linha, x + 14, 5, 1, cAlinhamento(s, o));
        }
        linha += 1;
    };
    PercorreCriterios(crit, crit.acCodCrit(0, -1), passeio);
    FFATORESFIMPAG(c, L, C, footnote ? footnote() : std::string(), f.oFontePeq);
    LiberaFerramentasTabela(f);
}

void F5FATCONTA(const std::string& item, const std::vector<std::string>& ids,
                std::vector<int>& strengths, std::vector<int>& opportunities) {
    // Both outputs are sized to ids and zeroed first, so each early return leaves every count at
    // 0.
    strengths.assign(ids.size(), 0);
    opportunities.assign(ids.size(), 0);
    COMRADBF* ra = OBASESIS ? OBASESIS->oComRa.get() : nullptr;
    if (!ra || item.empty()) return;
    // The search runs in an AreaPropria on 6 of the team-report table; when it cannot be opened
    // the counts stay 0.
    AreaPropria a(*ra, 6);
    if (!a.ok()) return;
    // lBusca positions on item; the loop reads on while CODCRIT starts with item, so codes under
    // the item count too, and stops at the first code that does not.
    dados::lBusca(*a, item, true);
    for (; !a->eof(); a->skip()) {
        const std::string code = semBrancosDireita(cCampo(*a, "CODCRIT"));
        if (code.rfind(item, 0) != 0) break;
        // PFOM 1 or 2 counts as a strength, 3 or 4 as an opportunity; any other value is skipped.
        const int sign = static_cast<int>(nCampo(*a, "PFOM"));
        std::vector<int>* alvo = sign == 1 || sign == 2   ? &strengths
                                 : sign == 3 || sign == 4 ? &opportunities
                                                          : nullptr;
        if (!alvo) continue;
        // ATRIB loses its blanks, and each identifier found anywhere in it adds one for this
        // comment. Example: ids {"A", "B"} and ATRIB "A B" add one to each.
        const std::string atrib = semBrancos(cCampo(*a, "ATRIB"));
        for (std::size_t k = 0; k < ids.size(); ++k)
            if (!ids[k].empty() && atrib.find(ids[k]) != std::string::npos) ++(*alvo)[k];
    }
}

namespace {

std::string notaConf() {
    CRITDBF* crit = criterios();
    return "*: Item ainda não possui todos "_w + (crit ? crit->cNomeNivel(2, -3, true, true) : "") +
           " comentados";
}

std::string descConf() {
    CRITDBF* crit = criterios();
    return (crit ? crit->cNomeNivel(2, -1, true, false, true) : std::string()) + " de Avaliação"_w;
}

// k is shared by the callbacks: count clears and refills it for the item, and the four value
// callbacks read its fields for that same row.
void geraConf(IMPRESSORAEMF& c, const std::string& code, const std::string& title,
              const std::function<void(const std::string&, ContagemConf&)>& conta,
              const std::string& footnote) {
    ContagemConf k;
    FORMPONTCONF(
        c, cNomeFormulario(code), title, descConf(),
        [&](const std::string& item) {
            k = ContagemConf{};
            conta(item, k);
        },
        [&] { return k.nSemComentario; }, [&] { return k.nC; }, [&] { return k.nNC; },
        [&] { return k.nNA; },
        [&](bool marcada) {
            if (!marcada) return footnote;
            return footnote.empty() ? notaConf() : notaConf() + "\r\n" + footnote;
        });
}

} // namespace

// Counts an examiner's requirements from his comments in COMREXDBF; without that table nothing is
// drawn.
void GERAFORM2F(IMPRESSORAEMF& c, int examiner, const std::string& suffix,
                const std::string& footnote) {
    COMREXDBF* rex = OBASESIS ? OBASESIS->oComRex.get() : nullptr;
    if (!rex) return;
    geraConf(
        c, "2F", "QUADRO-RESUMO DOS PERCENTUAIS INDIVIDUAIS DE ALINHAMENTO" + suffix,
        [&](const std::string& item, ContagemConf& k) {
            rex->SitConfItem(item, examiner, k.nSemComentario, k.nC, k.nNC, k.nNA);
        },
        footnote);
}

// Counts per candidate from the team report in COMRADBF; without that table nothing is drawn.
void GERAFORM5F(IMPRESSORAEMF& c, int candidate, const std::string& suffix,
                const std::string& footnote) {
    COMRADBF* ra = OBASESIS ? OBASESIS->oComRa.get() : nullptr;
    if (!ra) return;
    geraConf(
        c, "5F", "QUADRO-RESUMO DOS PERCENTUAIS DE ALINHAMENTO" + suffix,
        [&](const std::string& item, ContagemConf& k) {
            ra->SitConfItem(item, candidate, k.nSemComentario, k.nC, k.nNC, k.nNA);
        },
        footnote);
}

// The counts come from F5FATCONTA over the whole team report, per item and factor.
void GERAFORM5FAT(IMPRESSORAEMF& c, int, const std::string& suffix, const std::string& footnote) {
    std::vector<std::string> ids;
    std::vector<int> fortes, oms;
    FORMFATORES(
        c, cNomeFormulario("5Fat"),
        "QUADRO-RESUMO DE FATORES DE PONTUAÇÃO POR "_w + CMAIUSCULAS(CTRADUZTOKEN("item")) + suffix,
        CTRADUZTOKEN("Itens") + " de Avaliação"_w,
        [&](const std::string& item, const std::vector<std::string>& i) {
            // ids keeps the current criterion's identifiers, so the lookups below map an
            // identifier to its index in fortes and oms; one not in ids counts 0.
            ids = i;
            F5FATCONTA(item, ids, fortes, oms);
        },
        [&](const std::string& id) {
            const auto it = std::find(ids.begin(), ids.end(), id);
            return it == ids.end() ? 0 : fortes[static_cast<std::size_t>(it - ids.begin())];
        },
        [&](const std::string& id) {
            const auto it = std::find(ids.begin(), ids.end(), id);
            return it == ids.end() ? 0 : oms[static_cast<std::size_t>(it - ids.begin())];
        },
        [&] { return footnote; });
}

namespace {

// The title suffix names the senior examiner together with the number nExSrAval gives.
std::string sufixoSr() {
    return cSufixoExaminador(OPARMSIS ? OPARMSIS->cNomeEXSR : std::string(), nExSrAval());
}

} // namespace

// The examiner and suffix are copied into the generator, which lImprimeTabela runs to draw the
// pages.
bool IMPFORM2F(int examiner, bool preview, CAIXADIALOGOVORLANE* dlg) {
    const std::string suf = cSufixoExaminador(OPARMSIS ? OPARMSIS->cNomeEX : "", examiner);
    return lImprimeTabela("2F", preview, NFPONTCONFCOLS(), NFPONTCONFLINS(), dlg,
                          [=](IMPRESSORAEMF& c) { GERAFORM2F(c, examiner, suf, {}); });
}

bool IMPFORM5F(bool preview, CAIXADIALOGOVORLANE* dlg) {
    const std::string suf = sufixoSr();
    return lImprimeTabela("5F", preview, NFPONTCONFCOLS(), NFPONTCONFLINS(), dlg,
                          [=](IMPRESSORAEMF& c) { GERAFORM5F(c, NCANDSIS, suf, {}); });
}

bool IMPFORM5FAT(bool preview, CAIXADIALOGOVORLANE* dlg) {
    const std::string suf = sufixoSr();
    return lImprimeTabela("5Fat", preview, NFFATORESCOLS(), NFFATORESLINS(), dlg,
                          [=](IMPRESSORAEMF& c) { GERAFORM5FAT(c, NCANDSIS, suf, {}); });
}

// An open 2F dialog is brought forward instead of a second one opening; the examiner defaults to
// the evaluation's own.
void FORM2F(std::optional<int> examiner) {
    if (CAIXADIALOGOVORLANE* dlg = dialogoTabela("2F")) {
        dlg->Traz();
        return;
    }
    OpcoesDialogoTabela o;
    o.cCodigo = "2F";
    o.lExaminador = true;
    o.nExaminador = examiner.value_or(nExaminadorAval());
    lAbreDialogoTabela(o, [](const EscolhasTabela& e, CAIXADIALOGOVORLANE* dlg) {
        IMPFORM2F(e.nExaminador, e.lVisualiza, dlg);
    });
}

// The dialog's choices only decide preview or print; IMPFORM5F always draws candidate NCANDSIS.
void FORM5F() {
    OpcoesDialogoTabela o;
    o.cCodigo = "5F";
    lAbreDialogoTabela(
        o, [](const EscolhasTabela& e, CAIXADIALOGOVORLANE* dlg) { IMPFORM5F(e.lVisualiza, dlg); });
}

void FORM5FAT() {
    OpcoesDialogoTabela o;
    o.cCodigo = "5Fat";
    lAbreDialogoTabela(o, [](const EscolhasTabela& e, CAIXADIALOGOVORLANE* dlg) {
        IMPFORM5FAT(e.lVisualiza, dlg);
    });
}

} // namespace vorlap
