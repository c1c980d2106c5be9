/*
 * Selects verification points (PVs) and prints either the Form 9 sheets or the Form 9R summary.
 * The selection lives in one static SelecaoPV shared by the registered "lForm9Filtro()"
 * expression, LFORM9FILTRO and LeFichasPV. FORM9OK validates the options and opens the PV and
 * comment areas. It builds a temporary index restricted by that expression and ordered by the
 * chosen key. Its print road then calls IMPFORM9, which reads each PV and positions the comment
 * area through the filter, or IMPFORM9R. The dialogs keep one static state per variant. Its
 * `imprimindo` flag blocks a second print and blocks closing while a print runs.
 */
#include "reports/form9.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "platform/expr/expr.h"
#include "platform/table/workarea.h"
#include "reports/comentariosform.h"
#include "reports/consultasform.h"
#include "reports/dialogotabela.h"
#include "reports/form6.h"
#include "reports/form9r.h"
#include "reports/formularios.h"
#include "support/date.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <algorithm>
#include <cctype>

namespace vorlap {

using dados::cStrN;
using dados::semBrancos;
using dados::semBrancosDireita;

namespace {

// The lines a sheet's three text blocks share. The counts are whole numbers, so their sum ends at
// most at 17.
constexpr double kLinhasBlocos = 17.25;

// Function-static so every path (expression, area filter, sheet reader, print action) sees one
// selection.
SelecaoPV& selecao() {
    static SelecaoPV s;
    return s;
}

CRITDBF* criterios() {
    return OBASESIS ? OBASESIS->oCrit.get() : nullptr;
}

bool ehTodos(const std::string& list) {
    return semBrancos(list).empty() || list.find("TODOS") != std::string::npos;
}

// Gives an empty Value when there is no context or the field is absent (position not above 0).
Value campo(expr::Context* ctx, std::string_view name) {
    if (!ctx) return Value();
    const int pos = ctx->fieldPos(name);
    return pos > 0 ? ctx->fieldGet(pos) : Value();
}

// Builds the record from the current record of the expression's context; LOCAL and CARGO are
// deciphered as the sheets show them.
RegistroFiltroPV doContexto(expr::Context* ctx) {
    RegistroFiltroPV r;
    r.nExaminador = static_cast<int>(campo(ctx, "NUMEX").number());
    r.cCodPV = campo(ctx, "CODPV").text();
    r.cNumCodRa = campo(ctx, "NUMCODRA").text();
    r.cCodCrit = campo(ctx, "CODCRIT").text();
    r.cLocal = CDECRIPTO(campo(ctx, "LOCAL").text());
    r.cCargo = CDECRIPTO(campo(ctx, "CARGO").text());
    r.cGrupo = campo(ctx, "GRUPO").text();
    return r;
}

// The PV the area stands on, as the area read it when it reached it.
RegistroFiltroPV daArea(const table::WorkArea& a) {
    const formularios::RegistroLido lido(a);
    RegistroFiltroPV r;
    r.nExaminador = static_cast<int>(lido.n("NUMEX"));
    r.cCodPV = lido.c("CODPV");
    r.cNumCodRa = lido.c("NUMCODRA");
    r.cCodCrit = lido.c("CODCRIT");
    r.cLocal = lido.cDecripto("LOCAL");
    r.cCargo = lido.cDecripto("CARGO");
    r.cGrupo = lido.c("GRUPO");
    return r;
}

// Positions the comment area on the comment the PV came from.
void posicionaComentario(const SelecaoPV& s, const std::string& key) {
    // Nothing happens without a comment area or with a blank key. The seek's result is not checked
    // here: LeFichasPV compares the comment's key with the PV's to tell.
    if (!s.nAreaCom || semBrancos(key).empty()) return;
    table::WorkArea* c = table::area(s.nAreaCom);
    if (c) dados::lBusca(*c, key);
}

// The value must have the separator on both sides. Example: list ",A,B," and value "B" → finds
// ",B,". The lists are framed by cListaEntreVirgulas or cListaEntreBrancos.
bool entre(const std::string& list, const std::string& value, char separator) {
    return list.find(std::string(1, separator) + value + separator) != std::string::npos;
}

} // namespace

// --- the selection
// --------------------------------------------------------------------------------

bool lPVSelecionado(const SelecaoPV& s, const RegistroFiltroPV& pv, const CRITDBF* crit) {
    // Mode 1 takes one PV: same examiner and PV number padded to 3. Mode 2 takes the PVs whose
    // NUMCODRA equals the examiner in five positions followed by the comment code padded to 3. Any
    // other mode applies the criteria, plan, place, position and subgroup tests below.
    switch (s.nModo) {
    case 1:
        return pv.nExaminador == s.nExaminador && pv.cCodPV == dados::cPad(s.cNumPV, 3);
    case 2:
        return pv.cNumCodRa == cStrN(s.nExaminador, 5) + dados::cPad(s.cCodCom, 3);
    default:
        break;
    }
    const std::string code = semBrancosDireita(pv.cCodCrit);
    if (crit && !crit->lCodCritSel(code, s.cItens)) return false;
    // The plan is a bit test with 0 meaning both. Example: selected plan 2, criterion plan 1 → 1 &
    // 2 is 0, so the PV is excluded.
    if (crit && s.nPlano != 0 && (crit->nPlanoCrit(code) & s.nPlano) == 0) return false;
    if (!ehTodos(s.cLocais)) {
        const std::string local = semBrancos(pv.cLocal);
        // Once a list is given, a PV with a blank place fails; the same holds for position and
        // subgroup.
        if (local.empty() || !entre(s.cLocais, local, ',')) return false;
    }
    if (!ehTodos(s.cCargos)) {
        const std::string cargo = semBrancos(pv.cCargo);
        if (cargo.empty() || !entre(s.cCargos, cargo, ',')) return false;
    }
    if (!ehTodos(s.cGrupos)) {
        const std::string grupo = semBrancos(pv.cGrupo);
        // Subgroups are separated by spaces, not commas.
        if (grupo.empty() || !entre(s.cGrupos, grupo, ' ')) return false;
    }
    return true;
}

const SelecaoPV& selecaoForm9() {
    return selecao();
}

bool LFORM9FILTRO(const SelecaoPV& selection) {
    // Registration and storing come before the test, which then checks the PV area's current
    // record.
    registraFiltroForm9();
    selecao() = selection;
    return LFORM9FILTRO();
}

bool LFORM9FILTRO() {
    const SelecaoPV& s = selecao();
    // False when the selection holds no PV area or the area is at end of file.
    table::WorkArea* a = s.nAreaPV ? table::area(s.nAreaPV) : nullptr;
    if (!a || a->eof()) return false;
    const RegistroFiltroPV r = daArea(*a);
    const bool passa = lPVSelecionado(s, r, criterios());
    // A PV that passes moves the comment area to its comment, which LeFichasPV then reads.
    if (passa) posicionaComentario(s, r.cNumCodRa);
    return passa;
}

void registraFiltroForm9() {
    // The static initializer registers once per run, after the data functions the index keys use.
    // The function refuses any argument and tests the context's current record.
    static const bool done = [] {
        registerDataFunctions();
        expr::registerFunction(
            "lForm9Filtro", [](const Array& a, expr::Context* ctx) -> Result<Value> {
                if (!a.empty()) return Error{"lForm9Filtro() takes no argument"};
                return Value(lPVSelecionado(selecao(), doContexto(ctx), criterios()));
            });
        return true;
    }();
    (void)done;
}

std::string cListaEntreVirgulas(const std::string& list) {
    // Example: "A, B" → ",A,B,". The first piece "A" gives ",A,"; the rest " B" is trimmed to "B"
    // and closed with a comma.
    if (ehTodos(list)) return "TODOS";
    std::string out = ",";
    std::size_t from = 0;
    while (true) {
        const std::size_t at = list.find(',', from);
        out +=
            semBrancos(list.substr(from, at == std::string::npos ? std::string::npos : at - from));
        out += ",";
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

std::string cListaEntreBrancos(const std::string& list) {
    if (ehTodos(list)) return "TODOS";
    // Example: "1 2" → " 1 2 ", so entre can match each subgroup between blanks.
    return " " + semBrancos(list) + " ";
}

int nMinutosPorPV(const std::string& typed) {
    const std::string t = semBrancos(typed);
    // One or two digits only, 1 to 99; anything else gives 0, which FORM9OK treats as missing.
    // Examples: "07" → 7, "0" → 0, "100" → 0.
    if (t.empty() || t.size() > 2) return 0;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    const int n = std::stoi(t);
    return n >= 1 && n <= 99 ? n : 0;
}

// --- Form 9 sheets ------------------------------------------------------------------------------

void ReparteBlocosFicha(int& c, int& p, int& o) {
    // Observations always get at least three lines. Lines are taken one at a time from the largest
    // block, and observations lose lines only when neither other block qualifies. Example: 10, 8,
    // 2 → observations 3, total 21 → 9, 8, 7 lines of comment, then PV 7, stop at 7, 7, 3 = 17.
    if (o < 3) o = 3;
    while (c + p + o > kLinhasBlocos) {
        if (c >= p && (c >= o || o <= 3) && c > 0)
            --c;
        else if (p >= c && (p >= o || o <= 3) && p > 0)
            --p;
        else
            --o;
    }
}

std::string cBlocoComentarioPV(const FichaPV& pv, const CRITDBF* crit) {
    const std::string ra = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    // A found comment prints as "[subcode sign] text". A missing one gives a not-found note. No
    // comment gives either the standard-PV note with its plan or the not-associated note.
    if (pv.nComentario > 0)
        return "[" + CTRIMSUBCOD(crit ? crit->cSubCodCrit(pv.cCodCrit) : std::string()) + " " +
               CPFOMPARAC(pv.nPFOM) + "] " + pv.cTextoCom;
    if (pv.nComentario < 0)
        return "(Comentário "_w + ra + " que deu origem ao PV não localizado)"_w;
    if (pv.lPadrao) return "(PV padrão de "_w + CPLANOPARAC(pv.nPlano) + ")";
    return "(PV não está associado a comentário "_w + ra + ")";
}

namespace {

// The block's lines cut to `keep`: the last kept line cut to `width` and "..." when it lost some.
std::vector<std::string> corta(std::vector<std::string> lines, int keep, std::size_t width) {
    // Example: 5 lines, keep 3 → three lines, the third cut to `width` characters with "..."
    // added. Keep 0 gives an empty block.
    if (keep < 0) keep = 0;
    if (static_cast<int>(lines.size()) <= keep) return lines;
    lines.resize(static_cast<std::size_t>(keep));
    if (!lines.empty()) lines.back() = lines.back().substr(0, width) + "...";
    return lines;
}

} // namespace

void PaginaForm9(IMPRESSORAEMF& c) {
    c.NovaPagina();
    c.Texto(2, 1, cNomeAvaliacaoForm());
    c.TextoAlin(2, 1, 132, 1, cNomeFormulario("9"));
    c.LinhaHor(3.5);
}

void FichaForm9(IMPRESSORAEMF& c, double T, const FichaPV& pv, const std::string& candidato) {
    CRITDBF* crit = criterios();
    // Each sheet takes 24 lines from T: the frame, a rule at T+4.75 under the heading rows, and
    // the text blocks from T+5.
    const double B = T + 24;
    c.Caixa(T + 0.25, 1, B - 0.5, IMPRESSORAEMF::kUltimo);
    c.LinhaHor(T + 4.75);
    c.TextoAlin(T + 0.5, 1, 132, 2, "FICHA DE PONTO DE VERIFICAÇÃO - "_w + candidato);
    // The item is the parent of the PV's criterion code; without a criteria table the code prints
    // as stored.
    const std::string item =
        crit ? crit->cSuperCodCrit(semBrancosDireita(pv.cCodCrit)) : semBrancosDireita(pv.cCodCrit);
    const std::string nome =
        crit ? semBrancosDireita(formularios::cNomeCritForm(*crit, item)) : std::string();
    c.TextoAlin(T + 2, 1.5, 8, 1, CTRADUZTOKEN("Item") + ": ");
    c.Texto(T + 2, 10, item + " " + nome);
    c.TextoAlin(T + 2, 95.5, 11, 1, "Subgrupo: ");
    c.Texto(T + 2, 107, pv.cGrupo);
    c.TextoAlin(T + 3.5, 1.5, 8, 1, "Local: ");
    c.Texto(T + 3.5, 10, pv.cLocal);
    c.TextoAlin(T + 3.5, 45.5, 8, 1, "Cargo: ");
    c.Texto(T + 3.5, 54, pv.cCargo);
    c.TextoAlin(T + 3.5, 95.5, 11, 1, "Contato: ");
    // Contact cut to 25 characters.
    c.Texto(T + 3.5, 107, pv.cContato.substr(0, 25));

    std::vector<std::string> com = c.acLinTexto(cBlocoComentarioPV(pv, crit), 131.0);
    std::vector<std::string> pvl = c.acLinTexto(
        "PV " + pv.cCodPV + " - " + semBrancos(formularios::cIniProtegidaForm(pv.nExaminador)) +
            ": " + pv.cTexto,
        131.0);
    // Observations wrap narrower (119) than the other two blocks (131).
    std::vector<std::string> obs = c.acLinTexto("OBS: " + pv.cObs, 119.0);
    int nc = static_cast<int>(com.size()), np = static_cast<int>(pvl.size()),
        no = static_cast<int>(obs.size());
    ReparteBlocosFicha(nc, np, no);
    // Cut widths of 128 and 120 leave room for the appended "...".
    com = corta(std::move(com), nc, 128);
    pvl = corta(std::move(pvl), np, 128);
    obs = corta(std::move(obs), no, 120);
    double linha = T + 5;
    for (const std::string& l : com)
        c.Texto(linha++, 1.5, l);
    // Half a line of space separates consecutive blocks.
    linha += 0.5;
    for (const std::string& l : pvl)
        c.Texto(linha++, 1.5, l);
    linha += 0.5;
    for (const std::string& l : obs)
        c.Texto(linha++, 1.5, l);

    c.Caixa(B - 3.5, 121, B - 0.75, 132);
    // An unmarked situation (0) prints the "-  =  +" choices for marking by hand; any other prints
    // its text.
    if (pv.nSit == 0) {
        c.TextoAlin(B - 3.25, 121, 11, 2, "Assinale");
        c.TextoAlin(B - 2, 121, 11, 2, "-  =  +");
    } else {
        c.TextoAlin(B - 3.25, 121, 11, 2, "Situação"_w);
        c.TextoAlin(B - 2, 121, 11, 2, CSITPARAC(pv.nSit));
    }
}

void GeraForm9(IMPRESSORAEMF& c, const std::vector<FichaPV>& pvs, int order,
               const std::string& candidato) {
    formularios::ConsultasForm consultas;
    double topo = 0;
    bool pagina = false;
    const FichaPV* anterior = nullptr;
    for (const FichaPV& pv : pvs) {
        const bool muda = order == 1 && anterior &&
                          (anterior->cLocal != pv.cLocal || anterior->cCargo != pv.cCargo ||
                           anterior->cContato != pv.cContato);
        if (!pagina || topo + 24 - 1 > 75 || muda) {
            if (pagina) c.FimPagina();
            PaginaForm9(c);
            pagina = true;
            topo = 4;
        }
        FichaForm9(c, topo, pv, candidato);
        topo += 24;
        // Points into `pvs`, which is not changed while the loop runs.
        anterior = &pv;
    }
    if (pagina) c.FimPagina();
}

std::vector<FichaPV> LeFichasPV(int pvArea, int commentArea) {
    std::vector<FichaPV> out;
    table::WorkArea* a = table::area(pvArea);
    if (!a) return out;
    // The area numbers go into the shared selection before the loop, because LFORM9FILTRO reads
    // them.
    SelecaoPV s = selecao();
    s.nAreaPV = pvArea;
    s.nAreaCom = commentArea;
    selecao() = s;
    table::WorkArea* com = commentArea ? table::area(commentArea) : nullptr;
    // Runs over the whole area from the top; in FORM9OK the area is the filtered temporary index.
    for (a->goTop(); !a->eof(); a->skip()) {
        // Every column is read here, at once, as the area read the PV when it reached it:
        // another copy rewriting the PV later changes nothing of what this one prints.
        const formularios::RegistroLido r(*a);
        FichaPV f;
        f.nExaminador = static_cast<int>(r.n("NUMEX"));
        f.cCodPV = r.c("CODPV");
        f.cNumCodRa = semBrancosDireita(r.c("NUMCODRA"));
        f.cCodCrit = semBrancosDireita(r.c("CODCRIT"));
        f.nPlano = static_cast<int>(r.n("PLANO"));
        f.nPFOM = static_cast<int>(r.n("PFOM"));
        f.nSit = static_cast<int>(r.n("SIT"));
        f.lPadrao = r.l("PADRAO");
        f.cLocal = semBrancos(r.cDecripto("LOCAL"));
        f.cCargo = semBrancos(r.cDecripto("CARGO"));
        f.cContato = semBrancos(r.cDecripto("CONTATO"));
        f.cGrupo = semBrancos(r.c("GRUPO"));
        f.cTexto = semBrancosDireita(r.cDecripto("TEXTO"));
        f.cObs = semBrancosDireita(r.cDecripto("OBS"));
        // The filter once more: it positions the comment.
        if (!LFORM9FILTRO()) continue;
        // 0 when the PV names no comment. 1 when the comment area's current record key (examiner
        // in five positions plus CODRA) equals the PV's. -1 otherwise, which prints the not-found
        // note.
        if (semBrancos(f.cNumCodRa).empty()) {
            f.nComentario = 0;
        } else if (com && !com->eof() &&
                   cStrN(static_cast<long>(formularios::RegistroLido(*com).n("NUMEX")), 5) +
                           formularios::RegistroLido(*com).c("CODRA") ==
                       f.cNumCodRa) {
            f.nComentario = 1;
            f.cTextoCom = semBrancosDireita(formularios::RegistroLido(*com).cDecripto("TEXTO"));
        } else {
            f.nComentario = -1;
        }
        out.push_back(std::move(f));
    }
    return out;
}

void IMPFORM9(IMPRESSORAEMF& c, int pvArea, int commentArea, int order, int) {
    // Sheets of every PV in the area, under the candidate's name.
    GeraForm9(c, LeFichasPV(pvArea, commentArea), order, cNomeCandidatoForm());
}

// --- the print action ---------------------------------------------------------------------------

bool FORM9OK(OpcoesForm9& o) {
    // Each mode's required field is checked first. A failure alerts and moves focus to the field.
    SelecaoPV& s = o.sel;
    CRITDBF* crit = criterios();
    if (!OBASESIS || !crit) return false;
    const std::string ra = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    if (s.nModo == 1 && semBrancos(s.cNumPV).empty()) {
        ALERTA("Informe o número do PV."_w);
        if (o.oNumPV) o.oNumPV->RecebeFoco();
        return false;
    }
    if (s.nModo == 2 && semBrancos(s.cCodCom).empty()) {
        ALERTA("Informe o código do comentário "_w + ra + ".");
        if (o.oCodCom) o.oCodCom->RecebeFoco();
        return false;
    }
    // Mode 3 checks the criteria list, then reframes place, position and subgroup lists into the
    // framed form entre matches. `o` is changed in place.
    if (s.nModo == 3) {
        if (!crit->lVrfLstCods(s.cItens, o.oItens, s.nPlano, -3, false)) return false;
        s.cLocais = cListaEntreVirgulas(s.cLocais);
        s.cCargos = cListaEntreVirgulas(s.cCargos);
        s.cGrupos = cListaEntreBrancos(s.cGrupos);
    }
    int minutos = 0;
    // The summary needs a valid minutes count, and a bad entry clears the field.
    if (o.lResumo) {
        minutos = nMinutosPorPV(o.cMinutos);
        if (minutos == 0) {
            ALERTA("Informe quantos minutos um PV deve levar, em média, para ser atendido"_w);
            if (o.oMinutos) {
                o.oMinutos->cTexto(std::string());
                o.oMinutos->RecebeFoco();
            }
            return false;
        }
    }
    SHAREDDBF* pvs = OBASESIS->oPonVer.get();
    SHAREDDBF* coms = OBASESIS->oComRa.get();
    if (!pvs) return false;
    dados::AreaSelecionada anterior;
    const int areaCom = coms ? coms->nAbre() : 0;
    // The comment area is set to order 1 before any seek on it.
    if (areaCom > 0) table::area(areaCom)->setOrder(1);
    const int areaPV = pvs->nAbre();
    // Ends the temporary index and closes both areas. It is called on every exit after they are
    // opened.
    auto fecha = [&] {
        if (areaPV > 0) {
            pvs->FimNtxTemp(areaPV);
            pvs->lFecha(areaPV);
        }
        if (areaCom > 0) coms->lFecha(areaCom);
    };
    if (areaPV <= 0) {
        fecha();
        return false;
    }
    // The areas must be in the selection before it is stored, because building the index evaluates
    // "lForm9Filtro()" against it.
    s.nAreaPV = areaPV;
    s.nAreaCom = areaCom > 0 ? areaCom : 0;
    registraFiltroForm9();
    selecao() = s;
    // The summary always uses order 1.
    const int ordem = o.lResumo ? 1 : o.nOrdem;
    // Order 2 leads with subgroup and situation, order 3 with criterion and sign, and any other
    // with place, position and contact. Contact is upper-cased so case does not split the order.
    const char* chave = ordem == 2 ? "GRUPO + str(SIT, 1) + cDecripto(LOCAL) + cDecripto(CARGO) + "
                                     "upper(cDecripto(CONTATO)) + CODCRIT + cNtxPFOM(PFOM)"
                        : ordem == 3
                            ? "CODCRIT + cNtxPFOM(PFOM) + cDecripto(LOCAL) + cDecripto(CARGO) + "
                              "upper(cDecripto(CONTATO))"
                            : "cDecripto(LOCAL) + cDecripto(CARGO) + upper(cDecripto(CONTATO)) + "
                              "CODCRIT + cNtxPFOM(PFOM)";
    bool algum = false;
    // Only PVs passing the selection enter the index. An empty index, or one that could not be
    // built, alerts and prints nothing.
    if (pvs->NtxTemp(areaPV, chave, "lForm9Filtro()")) {
        table::WorkArea* a = table::area(areaPV);
        a->goTop();
        algum = !a->eof();
    }
    if (!algum) {
        fecha();
        ALERTA("Nenhum PV se encaixa nessa seleção."_w);
        return false;
    }
    RoteiroForm r;
    r.cCodigo = o.lResumo ? "9R" : "9";
    r.lVisualiza = o.lVisualiza;
    r.cNadaSelecionavel = "Nenhum PV se encaixa nessa seleção."_w;
    const bool resumo = o.lResumo, soTotais = o.lSoTotais;
    // The lambda captures locals by reference; they live until lRoteiroForm returns.
    const SelecaoPV sel = s;
    r.bGerador = [&](IMPRESSORAEMF& c, bool& nothing) {
        nothing = false;
        if (resumo) {
            // The minutes are kept in the configuration; FORM9 reads them back as the next
            // dialog's default.
            if (OCONFIG) OCONFIG->NovoValor("MinutosPorPV", Value(static_cast<double>(minutos)));
            IMPFORM9R(c, areaPV, sel, minutos, soTotais);
        } else {
            IMPFORM9(c, areaPV, areaCom, ordem, sel.nPlano);
        }
        nothing = c.nPaginas() == 0;
    };
    const bool ok = lRoteiroForm(r);
    // Areas close after the road returns, whatever its result.
    fecha();
    return ok;
}

// --- the dialogs --------------------------------------------------------------------------------

namespace {

using formularios::ComboExaminadoresForm;
using formularios::vinculoForm;

// One per variant. The shared Values are the variables the controls are bound to. `imprimindo`
// blocks a second print and refuses closing while one runs.
struct DialogoForm9 {
    CAIXADIALOGOVORLANE* dlg = nullptr;
    BOTAO* imprimir = nullptr;
    bool imprimindo = false;
    ROTULO *rotExam = nullptr, *rotNumPV = nullptr, *rotCodCom = nullptr, *rotItens = nullptr,
           *rotLocais = nullptr, *rotCargos = nullptr, *rotGrupos = nullptr;
    COMBOBOX* exam = nullptr;
    CAIXAEDICAO *numPV = nullptr, *codCom = nullptr, *itens = nullptr, *locais = nullptr,
                *cargos = nullptr, *grupos = nullptr, *minutos = nullptr;
    CAIXAGRUPO* plano = nullptr;
    std::shared_ptr<Value> vModo, vExam, vNumPV, vCodCom, vItens, vLocais, vCargos, vGrupos, vPlano,
        vOrdem, vMinutos, vSoTotais, vVisualiza;
};
// The summary (9R) and the sheets (9) each have their own static state.
DialogoForm9& estado(bool resumo) {
    static DialogoForm9 d9, d9r;
    return resumo ? d9r : d9;
}

void imprimeDoDialogo(bool resumo) {
    DialogoForm9& d = estado(resumo);
    if (!d.dlg || d.imprimindo) return;
    // Called before the bound values are read.
    d.dlg->AtzVariavel();
    OpcoesForm9 o;
    o.lResumo = resumo;
    o.sel.nModo = static_cast<int>(d.vModo->number());
    o.sel.nExaminador = static_cast<int>(d.vExam->number());
    o.sel.cNumPV = d.vNumPV->text();
    o.sel.cCodCom = d.vCodCom->text();
    o.sel.cItens = d.vItens->text();
    o.sel.cLocais = d.vLocais->text();
    o.sel.cCargos = d.vCargos->text();
    o.sel.cGrupos = d.vGrupos->text();
    o.sel.nPlano = static_cast<int>(d.vPlano->number());
    o.nOrdem = static_cast<int>(d.vOrdem->number());
    // A numeric minutes value is turned into whole-number text, so nMinutosPorPV checks it like
    // typed text.
    o.cMinutos = d.vMinutos->isNumber() ? std::to_string(static_cast<long>(d.vMinutos->number()))
                                        : d.vMinutos->text();
    o.lSoTotais = d.vSoTotais->logical();
    o.lVisualiza = d.vVisualiza->logical();
    o.oNumPV = d.numPV;
    o.oCodCom = d.codCom;
    o.oItens = d.itens;
    o.oMinutos = d.minutos;
    // The print button stays disabled while FORM9OK runs.
    d.imprimindo = true;
    if (d.imprimir) d.imprimir->Desabilita();
    FORM9OK(o);
    // The state is looked up again after the print, and the button is re-enabled only if the
    // dialog and button still exist.
    DialogoForm9& depois = estado(resumo);
    depois.imprimindo = false;
    if (depois.dlg && depois.imprimir) depois.imprimir->Habilita();
}

std::string lista(const std::optional<std::string>& v, int width) {
    const std::string s = v.value_or("");
    return CPICTLISTA(semBrancos(s).empty() ? std::string("TODOS") : s, width);
}

} // namespace

CAIXADIALOGOVORLANE* dialogoForm9(bool summary) {
    return estado(summary).dlg;
}

void FORM9GETS(bool summary, int mode) {
    DialogoForm9& d = estado(summary);
    if (!d.dlg) return;
    // Modes 1 and 2 show the examiner, mode 1 adds the PV number and mode 2 the comment code. Mode
    // 3 shows the list fields and the plan group. Any other mode hides all of them.
    const bool m12 = mode == 1 || mode == 2, m3 = mode == 3;
    for (CONTROLE* c : std::initializer_list<CONTROLE*>{d.rotExam, d.exam})
        if (c) c->Exibe(m12);
    for (CONTROLE* c : std::initializer_list<CONTROLE*>{d.rotNumPV, d.numPV})
        if (c) c->Exibe(mode == 1);
    for (CONTROLE* c : std::initializer_list<CONTROLE*>{d.rotCodCom, d.codCom})
        if (c) c->Exibe(mode == 2);
    for (CONTROLE* c :
         std::initializer_list<CONTROLE*>{d.rotItens, d.itens, d.rotLocais, d.locais, d.rotCargos,
                                          d.cargos, d.rotGrupos, d.grupos, d.plano})
        if (c) c->Exibe(m3);
    if (m12 && d.exam) d.exam->RecebeFoco();
    if (m3 && d.itens) d.itens->RecebeFoco();
}

void FORM9(bool summary, std::optional<int> mode, const std::optional<std::string>& items,
           std::optional<int> examiner, const std::optional<std::string>& commentCode,
           const std::optional<std::string>& pvNumber, int order) {
    DialogoForm9& d = estado(summary);
    // A second call only raises the open dialog; its arguments are not applied.
    if (d.dlg) {
        d.dlg->Traz();
        return;
    }
    if (LATVOBSOLETA(summary ? 2940 : 2930) || LATVOBSOLETA(300)) return;
    if (!OBASESIS || !OBASESIS->oCrit) return;
    CRITDBF& crit = *OBASESIS->oCrit;
    const std::string ex = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    const std::string ra = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    const std::string cod = summary ? "9R" : "9";
    // Defaults: mode 3, the evaluating examiner, blank numbers padded to 3, all items.
    d.vModo = std::make_shared<Value>(static_cast<double>(mode.value_or(3)));
    d.vExam = std::make_shared<Value>(static_cast<double>(examiner.value_or(nExaminadorAval())));
    d.vNumPV = std::make_shared<Value>(dados::cPad(pvNumber.value_or(""), 3));
    d.vCodCom = std::make_shared<Value>(dados::cPad(commentCode.value_or(""), 3));
    d.vItens = std::make_shared<Value>(lista(items, 80));
    d.vLocais = std::make_shared<Value>(lista(std::nullopt, 60));
    d.vCargos = std::make_shared<Value>(lista(std::nullopt, 60));
    d.vGrupos = std::make_shared<Value>(lista(std::nullopt, 20));
    d.vPlano = std::make_shared<Value>(0.0);
    d.vOrdem = std::make_shared<Value>(static_cast<double>(summary ? 1 : order));
    // The minutes come from the configuration, 5 when absent, shown as two-character text.
    const double minutos = OCONFIG ? OCONFIG->uValor("MinutosPorPV", Value(5.0)).number() : 5.0;
    d.vMinutos = std::make_shared<Value>(dados::cPad(std::to_string(static_cast<int>(minutos)), 2));
    d.vSoTotais = std::make_shared<Value>(true);
    d.vVisualiza = std::make_shared<Value>(true);
    int state = 1;
    d.dlg = SWDIALOGOFORM(
        "Formulario" + cod, "Impressão do Formulário "_w + cod,
        [summary] {
            DialogoForm9& e = estado(summary);
            // Closing is refused while a print runs. Otherwise the state is reset, so the next
            // FORM9 builds the dialog anew.
            if (e.imprimindo) return false;
            e = DialogoForm9{};
            return true;
        },
        state);
    CAIXADIALOGOVORLANE* dlg = d.dlg;

    CAIXAGRUPO* g = SWGRUPO("Imprimir:", true, dlg);
    g->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    RADIOMENU* modos = SWRADIO(
        {"PV específico do "_w + ex + ":",
         "PVs específicos do comentário "_w + ra + " do " + ex + ":", "PVs referentes aos:"},
        Array{Value(1.0), Value(2.0), Value(3.0)}, vinculoForm(d.vModo),
        [summary](const Array& a) {
            // A change of mode shows that mode's fields.
            if (!a.empty()) FORM9GETS(summary, static_cast<int>(a[0].number()));
            return Value();
        },
        TAM_AUTO, true, g, "Informe o critério de seleção de PVs desejado"_w);
    modos->InfoPos(POS_ESQUERDA, g, 0, POS_TOPO, g, 0);

    auto rotulo = [&](const std::string& text) {
        return SWROTULO(text, POS_DIREITA, TAM_AUTO, TAM_AUTO, g);
    };
    // Modes 1 and 2 take the place of mode 3's first two rows.
    d.rotExam = rotulo(ex);
    d.rotNumPV = rotulo("Número do PV"_w);
    d.rotCodCom = rotulo("Código do comentário "_w + ra);
    d.rotItens = rotulo(crit.cTxtSaySel(0, -3));
    d.rotLocais = rotulo("Locais");
    d.rotCargos = rotulo("Cargos");
    d.rotGrupos = rotulo("Subgrupos de visita");
    // All labels share one width, so the fields line up.
    d.rotItens->nMesmaLarg(
        {d.rotExam, d.rotNumPV, d.rotCodCom, d.rotLocais, d.rotCargos, d.rotGrupos}, TAM_AUTO);
    d.rotItens->InfoPos(POS_ESQUERDA, g, 0, POS_ABAIXO, modos, 6);
    // The rows of mode 3 below the first are stacked by their fields, each label centred on
    // its field: the fields are taller than the labels.
    d.rotExam->InfoPos(POS_ESQUERDA, g, 0, POS_ABAIXO, modos, 6);
    // The PV number and comment code take the row under the mode options that the list rows also
    // use, shown one at a time by mode.
    d.rotNumPV->InfoPos(POS_ESQUERDA, g, 0, POS_ABAIXO, d.rotItens, 6);
    d.rotCodCom->InfoPos(POS_ESQUERDA, g, 0, POS_ABAIXO, d.rotItens, 6);

    d.exam = ComboExaminadoresForm(g, d.vExam, ex + " que criou o comentário ou o PV"_w);
    d.exam->InfoPos(POS_DEPOIS, d.rotExam, 4, POS_CENTRO, d.rotExam, 0);
    d.numPV = SWTEXTO(vinculoForm(d.vNumPV), 1, -3, false, false, g, "Número do PV. Ex: 001"_w);
    d.numPV->InfoPos(POS_DEPOIS, d.rotNumPV, 4, POS_CENTRO, d.rotNumPV, 0);
    d.codCom = SWTEXTO(vinculoForm(d.vCodCom), 1, -3, false, false, g,
                       "Código do comentário "_w + ra + ". Ex: 001");
    d.codCom->InfoPos(POS_DEPOIS, d.rotCodCom, 4, POS_CENTRO, d.rotCodCom, 0);
    d.itens = SWTEXTO(vinculoForm(d.vItens), 1, -20, false, false, g, crit.cMsgGetSel(0, -3));
    d.itens->InfoPos(POS_DEPOIS, d.rotItens, 4, POS_CENTRO, d.rotItens, 0);
    d.locais =
        SWTEXTO(vinculoForm(d.vLocais), 1, -20, false, false, g, "Locais separados por vírgula"_w);
    d.locais->InfoPos(POS_DEPOIS, d.rotLocais, 4, POS_ABAIXO, d.itens, 6);
    d.rotLocais->InfoPos(POS_ESQUERDA, g, 0, POS_CENTRO, d.locais, 0);
    d.cargos =
        SWTEXTO(vinculoForm(d.vCargos), 1, -20, false, false, g, "Cargos separados por vírgula"_w);
    d.cargos->InfoPos(POS_DEPOIS, d.rotCargos, 4, POS_ABAIXO, d.locais, 6);
    d.rotCargos->InfoPos(POS_ESQUERDA, g, 0, POS_CENTRO, d.cargos, 0);
    d.grupos = SWTEXTO(vinculoForm(d.vGrupos), 1, -20, false, false, g,
                       "Subgrupos de visita separados por espaço"_w);
    d.grupos->InfoPos(POS_DEPOIS, d.rotGrupos, 4, POS_ABAIXO, d.cargos, 6);
    d.rotGrupos->InfoPos(POS_ESQUERDA, g, 0, POS_CENTRO, d.grupos, 0);
    // The plan choice appears only when there is more than one plan; otherwise the plan stays 0,
    // both.
    if (crit.nPlanos() > 1) {
        d.plano = SWGRUPO("Plano", true, g);
        d.plano->InfoPos(POS_ESQUERDA, g, 0, POS_ABAIXO, d.grupos, 8);
        RADIOMENU* p = SWRADIO({"Excelência"_w, "Conformidade", "Ambos"},
                               Array{Value(1.0), Value(2.0), Value(0.0)}, vinculoForm(d.vPlano), {},
                               TAM_AUTO, false, d.plano);
        p->InfoPos(POS_ESQUERDA, d.plano, 0, POS_TOPO, d.plano, 0);
    }

    CONTROLE* acima = g;
    CHECKBOX* vis = nullptr;
    // The summary adds the minutes field and a totals-only box. The sheets add the order choice
    // instead. Both get the preview box.
    if (summary) {
        d.minutos =
            SWTEXTO(vinculoForm(d.vMinutos), 1, -2, false, false, dlg,
                    "Informe quantos minutos um PV deve levar, em média, para ser atendido"_w);
        d.minutos->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 8);
        ROTULO* r = SWROTULO("minutos por PV", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dlg);
        r->InfoPos(POS_DEPOIS, d.minutos, 4, POS_CENTRO, d.minutos, 0);
        CHECKBOX* tot = SWCHECKBOX("Somente totais", vinculoForm(d.vSoTotais), {}, TAM_AUTO, dlg,
                                   "Para imprimir somente totais dos PVs selecionados");
        tot->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, d.minutos, 6);
        vis = SWCHECKBOX("Visualizar formulário antes de imprimi-lo"_w, vinculoForm(d.vVisualiza),
                         {}, TAM_AUTO, dlg,
                         "Para consultar o formulário na tela e opcionalmente imprimi-lo"_w);
        vis->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, tot, 4);
    } else {
        CAIXAGRUPO* go = SWGRUPO("Em ordem de:", true, dlg);
        go->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 8);
        RADIOMENU* ordem =
            SWRADIO({"Local e cargo", "Subgrupo de visita", CTRADUZTOKEN("Item")},
                    Array{Value(1.0), Value(2.0), Value(3.0)}, vinculoForm(d.vOrdem), {}, TAM_AUTO,
                    true, go, "Informe a ordenação desejada para o formulário"_w);
        ordem->InfoPos(POS_ESQUERDA, go, 0, POS_TOPO, go, 0);
        vis = SWCHECKBOX("Visualizar formulário antes de imprimi-lo"_w, vinculoForm(d.vVisualiza),
                         {}, TAM_AUTO, dlg,
                         "Para consultar o formulário na tela e opcionalmente imprimi-lo"_w);
        vis->InfoPos(POS_DEPOIS, go, 12, POS_CENTRO, go, 0);
    }
    dlg->NovoGrupo();
    BOTAO* impressora = nullptr;
    BOTAO* fechar = nullptr;
    // The print button's handler reads the dialog's values and runs FORM9OK.
    SWBOTIMPSAI(impressora, d.imprimir, fechar, dlg, [summary] { imprimeDoDialogo(summary); });
    dlg->Abre(false, state);
    // After opening, only the initial mode's fields are shown.
    FORM9GETS(summary, static_cast<int>(d.vModo->number()));
}

void FORM9PV(bool summary, const std::optional<std::string>& pvNumber,
             std::optional<int> examiner) {
    // Mode 1 needs both an examiner and a non-blank PV number. Otherwise the text opens mode 3 as
    // the item list. Example: ("001", no examiner) → mode 3 with items "001".
    if (examiner && pvNumber && !semBrancos(*pvNumber).empty())
        FORM9(summary, 1, std::nullopt, examiner, std::nullopt, pvNumber);
    else
        FORM9(summary, 3, pvNumber);
}

void FORM9COMENTARIO(bool summary, const std::optional<std::string>& codeOrItems,
                     std::optional<int> examiner) {
    // Mode 2 needs both an examiner and a non-blank code. Otherwise the text opens mode 3 as the
    // item list.
    if (examiner && codeOrItems && !semBrancos(*codeOrItems).empty())
        FORM9(summary, 2, std::nullopt, examiner, codeOrItems);
    else
        FORM9(summary, 3, codeOrItems);
}

} // namespace vorlap
