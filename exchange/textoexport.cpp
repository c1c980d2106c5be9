/*
 * Writes two evaluation reports as plain text with CRLF line ends: an examiner's individual report
 * and the team's report for a candidate. SaidaTexto is the sink for both; it either buffers bytes
 * and writes them to a file at growing offsets, or appends them to a caller's string. Each report
 * writes a header, then a score table built by quadroPontuacoes from a per-item reading lambda,
 * then the comments that leComentarios reads and escreveComentarios groups, with a statistics
 * block after each results item. REXTEXTO and RATEXTO capture the current candidate and examiner,
 * and exporta wraps the report in a file generator under a shared running-export counter. A failed
 * write makes the sink refuse every later write, so false travels back up the whole chain.
 */
#include "exchange/textoexport.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/concritdbf.h"
#include "data/textos/congerdbf.h"
#include "data/visita/ponver.h"
#include "platform/table/fileio.h"
#include "reports/algarismos.h"
#include "reports/comentariosform.h"
#include "reports/form6.h"
#include "scoring/catalogo.h"
#include "support/numtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/geratexto.h"
#include "toolkit/mensagens.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace vorlap {

using dados::AreaPropria;
using dados::cCampo;
using dados::cPad;
using dados::cStrN;
using dados::nCampo;
using dados::semBrancosDireita;

// --- the line sink ------------------------------------------------------------------------------

namespace {
// Buffered bytes reach this size, 64 KiB, before file mode writes them out.
constexpr std::size_t kPendenteMax = 64 * 1024;
// Every line ends in CR LF, whatever the platform.
const std::string kCRLF = "\r\n";
} // namespace

// File mode: bytes are buffered in pendente_ and written at the offset posicao_, which then
// advances.
SaidaTexto::SaidaTexto(FileHandle file) : file_(file) {}
// String mode: text_ points at the caller's string, which must outlive the sink; nothing is
// buffered.
SaidaTexto::SaidaTexto(std::string& text) : text_(&text) {}

// The destructor's flush result is dropped, so both reports flush explicitly at their end to learn
// whether the last bytes were written.
SaidaTexto::~SaidaTexto() {
    lDescarrega();
}

// Once ok_ is false, every later write is refused, so the first failure sticks. In file mode the
// append itself only fails when it triggers a flush that fails.
bool SaidaTexto::lGrava(std::string_view bytes) {
    if (!ok_) return false;
    if (text_) {
        text_->append(bytes);
        return true;
    }
    pendente_.append(bytes);
    if (pendente_.size() >= kPendenteMax) return lDescarrega();
    return true;
}

// The terminator is added to a copy, so line and CRLF go through one lGrava call and land in the
// same buffer.
bool SaidaTexto::lLinha(std::string_view text) {
    std::string line(text);
    line += kCRLF;
    return lGrava(line);
}

// String mode and a failed sink have nothing to write: the buffer is dropped and the current
// status returned.
bool SaidaTexto::lDescarrega() {
    if (!ok_ || text_ || pendente_.empty()) {
        pendente_.clear();
        return ok_;
    }
    // A negative handle counts as a failed write. On success the offset moves by the bytes
    // written, so the next flush continues right after them.
    if (file_ < 0 || !table::writeAt(file_, pendente_.data(), pendente_.size(), posicao_)) {
        ok_ = false;
    } else {
        posicao_ += static_cast<long long>(pendente_.size());
    }
    // The buffer is cleared even on failure; failed bytes are never retried.
    pendente_.clear();
    return ok_;
}

// --- table lines ---------------------------------------------------------------------------------

namespace {

// Cuts to width, then pads on the right: ("abc", 5) gives "abc  ", ("abcdef", 4) gives "abcd".
std::string padR(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

// Right-aligns in the width; a longer string keeps its first width characters: ("12", 4) gives "
// 12".
std::string padL(std::string_view s, std::size_t width) {
    if (s.size() >= width) return std::string(s.substr(0, width));
    return std::string(width - s.size(), ' ') + std::string(s);
}

} // namespace

// Fixed columns of 70, 6, 7 and 7 characters, two spaces apart, 96 in all. Trailing blanks are
// then trimmed, so a row whose value columns are empty ends at the description's last character.
std::string cLinhaTabelaTexto(std::string_view description, std::string_view value1,
                              std::string_view value2, std::string_view value3) {
    std::string line = padR(description, 70) + "  " + padL(value1, 6) + "  " + padL(value2, 7) +
                       "  " + padL(value3, 7);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

bool GRAVALINREX(SaidaTexto& out, std::string_view description, std::string_view value1,
                 std::string_view value2, std::string_view value3) {
    return out.lLinha(cLinhaTabelaTexto(description, value1, value2, value3));
}

// --- shared pieces of both reports
// -----------------------------------------------------------------

namespace {

// One comment as the export writes it, read whole from its record at once.
struct ComentarioTexto {
    std::string cCriterio, cItem, cTopico;
    std::string cTipo; // "1" strengths, else opportunities
    int nPFOM = 0;
    int nIndReq = 0;
    std::string cTexto; // as the scoring object words it
    std::string cTPV;   // trimmed
};

// Null while no evaluation base is open; every caller stops at null.
CRITDBF* criterios() {
    return OBASESIS ? OBASESIS->oCrit.get() : nullptr;
}

std::string nomeCrit(CRITDBF& crit, const std::string& code) {
    return semBrancosDireita(crit.cNomeCrit(code));
}

// Tenths as a 4-digit integer, as a 5.1 number.
std::string cInteiro4(long long tenths) {
    // Same tenths input as cNum51, but printed with no decimal in width 4, for the whole-number
    // maximum columns of the total lines.
    return STR(static_cast<double>(tenths) / 10.0, 4, 0);
}
std::string cNum51(long long tenths) {
    return STR(static_cast<double>(tenths) / 10.0, 5, 1);
}
// The percentage of the points in the maximum, width 5, one decimal and "%"; the blank
// percentage when the maximum is 0.
std::string cPercTotal(long long pointsTenths, long long maxTenths) {
    if (maxTenths <= 0) return CSTRPERC(-1, 5, 1, true);
    // The percentage in tenths of a percent, rounded: 456 point tenths of an 800 maximum give
    // 456000 / 800 = 570, printed as 57.0%.
    const long long percTenths = nDivArredonda(pointsTenths * 1000, maxTenths);
    return CSTRPERC(static_cast<double>(percTenths) / 10.0, 5, 1, true);
}

// Two header rows: the column titles, then the letters that show how the points column is derived.
bool cabecalhoQuadro(SaidaTexto& out) {
    return GRAVALINREX(out, "Pontuação "_w + CTRADUZTOKEN("dos itens") + " de Avaliação"_w,
                       "TotMáx"_w, "%", "Pontos") &&
           GRAVALINREX(out, "", "(A)", "(B)", "(AxB)");
}

// What the table shows of an item.
struct PontuacaoItem {
    double perc = -1;    // the percentage that earns the points; -1 none
    std::string texto;   // the percentage column
    std::string detalhe; // the score detail literal (may be empty)
};

// Answers the percentage of a stage or an examiner for an item.
using LeituraItem = std::function<PontuacaoItem(const std::string& item)>;

// The sub-item or factor lines of an item.
bool linhasSubPerc(SaidaTexto& out, CRITDBF& crit, SISPON& sp, const std::string& item,
                   const std::string& detail) {
    // Only detail kinds 2, 3 and 4 of plan 1 have sub-lines; any other kind writes nothing and
    // succeeds.
    const int kind = sp.nTipoDetPon(1);
    if (kind != 2 && kind != 3 && kind != 4) return true;
    // An unscored item gets the empty-detail literal, so its sub-lines still appear with blank
    // percentages.
    const std::string literal = detail.empty() ? sp.cDetPonVazio(1, item) : detail;
    const std::vector<std::string> texts = sp.acTxtSubPerc(1, item, literal);
    // Indices beyond the returned texts give an empty column instead of failing.
    auto texto = [&texts](std::size_t k) { return k < texts.size() ? texts[k] : std::string(); };
    if (kind == 4) {
        // Factor lines put the factor text right-aligned in the 70-column description, with only
        // the percentage column filled.
        const std::vector<std::string> ids = sp.acIdFator(crit.nTipoCrit(item));
        for (std::size_t k = 0; k < ids.size(); ++k)
            if (!GRAVALINREX(out, padL(CTEXTOFATOR(ids[k], 1), 70), "", texto(k), "")) return false;
        return true;
    }
    // k counts only the sub-items actually written, so a skipped wildcard topic does not use up a
    // percentage text.
    const std::vector<std::string> subs = crit.acSubCodCrit(item, 1, -2);
    std::size_t k = 0;
    for (const std::string& sub : subs) {
        // The wildcard topic of general comments is no sub-item: it has no sub-percentage.
        if (!sub.empty() && sub.back() == '*') continue;
        const std::string code = item + sub;
        const std::string t = texto(k);
        const long long max = std::max(0LL, nDecimosDe(crit.nPontosCrit(code)));
        bool ok;
        if (max == 0) {
            ok = GRAVALINREX(out, crit.cDescCrit(code), "", t, "");
        } else {
            const double perc = NTXTPARAPERC(t);
            // The points come from the percentage parsed back out of the printed text; text that
            // does not parse gives a negative value and so zero points.
            const long long pts = perc < 0 ? 0 : nPontosDecimos(max, nDecimosDe(perc));
            ok = GRAVALINREX(out, crit.cDescCrit(code), cNum51(max), t, cNum51(pts));
        }
        if (!ok) return false;
        ++k;
    }
    return true;
}

// The score table from the first item to "Total Geral:".
bool quadroPontuacoes(SaidaTexto& out, int candidate, bool subPerc, const LeituraItem& leitura) {
    CRITDBF* critp = criterios();
    if (!critp) return false;
    CRITDBF& crit = *critp;
    PONITEMDBF* ponItem = OBASESIS->oPonItem.get();
    SISPON* sp = formularios::sisPonForm();
    const bool nivelCrit = crit.nNivel(-1) != crit.nNivel(1);
    long long maxCrit = 0, ptsCrit = 0, maxGeral = 0, ptsGeral = 0;
    std::string criterio;
    bool primeiro = true;
    // Closes the current group: optional blank line, its Total line, then adds its sums to the
    // grand total. It must run before the counters are reset for the next group.
    auto fecha = [&]() {
        bool ok = true;
        if (nivelCrit) {
            if (subPerc) ok = out.lLinha();
            ok = ok && GRAVALINREX(out, "Total:", cInteiro4(maxCrit), cPercTotal(ptsCrit, maxCrit),
                                   cNum51(ptsCrit));
        }
        maxGeral += maxCrit;
        ptsGeral += ptsCrit;
        return ok;
    };
    for (const std::string& item : crit.acCodCrit(1, -1)) {
        const std::string c = crit.cSuperCodCrit(item, 1);
        if (primeiro || c != criterio) {
            if (!primeiro && !fecha()) return false;
            if (!out.lLinha()) return false;
            if (nivelCrit && !GRAVALINREX(out, crit.cDescCrit(c), "", "", "")) return false;
            maxCrit = ptsCrit = 0;
            criterio = c;
            primeiro = false;
        }
        if (subPerc && nivelCrit && !out.lLinha()) return false;
        // The maximum comes from the candidate's item record when that table exists, otherwise
        // from the tree; a negative maximum counts as 0.
        const long long max =
            std::max(0LL, nDecimosDe(ponItem ? ponItem->nPontosMax(candidate, item)
                                             : crit.nPontosCrit(item)));
        const PontuacaoItem p = leitura(item);
        // An item with no percentage (-1) earns 0 points but its maximum still counts, so it
        // lowers the group's and the overall percentage.
        const long long pts = p.perc < 0 ? 0 : nPontosDecimos(max, nDecimosDe(p.perc));
        maxCrit += max;
        ptsCrit += pts;
        if (!GRAVALINREX(out, crit.cDescCrit(item), cNum51(max), p.texto, cNum51(pts)))
            return false;
        if (subPerc && sp && !linhasSubPerc(out, crit, *sp, item, p.detalhe)) return false;
    }
    // With no items at all, only the grand total is written, with a blank percentage because its
    // maximum is 0.
    if (!primeiro && !fecha()) return false;
    return out.lLinha() && GRAVALINREX(out, "Total Geral:", cInteiro4(maxGeral),
                                       cPercTotal(ptsGeral, maxGeral), cNum51(ptsGeral));
}

// The comments of the table that pass the condition, in its export order.
bool leComentarios(SHAREDDBF& table, const std::string& condition, bool withoutFactors,
                   std::vector<ComentarioTexto>& out) {
    out.clear();
    CRITDBF* crit = criterios();
    if (!crit) return false;
    const std::string key = table.cChaveOrdem("Ordem de exportação de comentários para texto"_w);
    if (key.empty()) return false;
    AreaPropria a(table, 1);
    if (!a.ok()) return false;
    if (!table.NtxTemp(a.numero(), key, condition)) return false;
    SISPON* sp = formularios::sisPonForm();
    for (a->goTop(); !a->eof(); a->skip()) {
        // Every column is read here, from one reading of the record: another copy saving the
        // comment meanwhile gives its old text or its new one, never a mixture.
        ComentarioTexto c;
        c.cTopico = semBrancosDireita(cCampo(*a, "CODCRIT"));
        // The item is the topic's parent code; the criterion is its level-1 ancestor.
        c.cItem = crit->cSuperCodCrit(c.cTopico);
        c.cCriterio = crit->cSuperCodCrit(c.cTopico, 1);
        c.nPFOM = static_cast<int>(nCampo(*a, "PFOM"));
        c.cTipo = CNTXPFOM(c.nPFOM);
        c.nIndReq = static_cast<int>(nCampo(*a, "INDREQ"));
        // TEXTO and TPV are stored encrypted and read through the decrypting accessor.
        const std::string texto = dados::cCampoDecripto(*a, "TEXTO");
        // Leaving out ATRIB makes the scoring object word the comment without its attributes.
        const std::string atrib =
            withoutFactors ? std::string() : semBrancosDireita(cCampo(*a, "ATRIB"));
        c.cTexto = sp ? sp->cTextoCom(c.cItem, texto, atrib, false) : CTRIMCRLF(texto);
        c.cTPV = CTRIMCRLF(dados::cCampoDecripto(*a, "TPV"));
        out.push_back(std::move(c));
    }
    table.FimNtxTemp(a.numero());
    return true;
}

// Lets the windows breathe between items of a long export.
void processaMensagens() {
    // The check lets this run without an application object, where there are no events to process.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The comments grouped under their headings; `estatistica` writes an item's statistics block.
bool escreveComentarios(SaidaTexto& out, const std::vector<ComentarioTexto>& coms,
                        const std::function<bool(const std::string& item)>& estatistica) {
    CRITDBF* critp = criterios();
    if (!critp) return false;
    const bool nivelCrit = critp->nNivel(-1) != critp->nNivel(1);
    const std::string npv = OPARMSIS ? OPARMSIS->cIniNPV : std::string();
    std::string criterio, item, topico, tipo;
    int req = 0;
    bool primeiro = true;
    for (const ComentarioTexto& c : coms) {
        if (primeiro || c.cItem != item) {
            if (!primeiro && !estatistica(item)) return false;
            processaMensagens();
            // The evaluation stays open while an export runs; this only guards the tree.
            if (!criterios()) return false;
        }
        // The tree is fetched again for each comment rather than held across event processing.
        CRITDBF& crit = *criterios();
        if (nivelCrit && (primeiro || c.cCriterio != criterio)) {
            if (!out.lLinha() || !out.lLinha(c.cCriterio + " " + nomeCrit(crit, c.cCriterio)))
                return false;
        }
        if (primeiro || c.cItem != item) {
            if (!out.lLinha() || !out.lLinha(c.cItem + " " + nomeCrit(crit, c.cItem))) return false;
        }
        if (primeiro || c.cTopico != topico) {
            if (!out.lLinha() || !out.lLinha(c.cTopico + " " + nomeCrit(crit, c.cTopico)))
                return false;
            // A new topic resets type and requirement, so both headings repeat under each topic
            // even when they equal the previous topic's.
            tipo.clear();
            req = 0;
        }
        if (c.cTipo != tipo) {
            if (!out.lLinha() ||
                !out.lLinha(c.cTipo == "1" ? "Pontos Fortes" : "Oportunidades para Melhoria"))
                return false;
        }
        if (c.nIndReq != 0 && c.nIndReq != req) {
            std::vector<int> classes;
            std::vector<std::string> texts;
            crit.InfoReqsCrit(c.cTopico, classes, texts);
            const auto k = static_cast<std::size_t>(c.nIndReq - 1);
            const std::string t = c.nIndReq > 0 && k < texts.size() && k < classes.size()
                                      ? CRITDBF::cPrefixoReq(classes[k]) + " " + texts[k]
                                      : std::string("???");
            if (!out.lLinha() || !out.lLinha(t)) return false;
        }
        criterio = c.cCriterio;
        item = c.cItem;
        topico = c.cTopico;
        tipo = c.cTipo;
        req = c.nIndReq;
        primeiro = false;
        // The sign is padded with one space and its last two characters kept, so a one-character
        // sign becomes " +"-style with a leading blank and signs always take two columns.
        const std::string sinal = " " + CPFOMPARAC(c.nPFOM);
        if (!out.lLinha("  " + sinal.substr(sinal.size() - std::min<std::size_t>(2, sinal.size())) +
                        " " + c.cTexto))
            return false;
        // The visit note follows its comment, indented five spaces under the configured prefix.
        if (!c.cTPV.empty() && !out.lLinha("     " + npv + ": " + c.cTPV)) return false;
    }
    if (!primeiro && !estatistica(item)) return false;
    return true;
}

// The statistics block of a results item from its detail literal.
bool blocoEstatistico(SaidaTexto& out, const std::string& item, const std::string& detail) {
    CRITDBF* crit = criterios();
    if (!crit || crit->nTipoCrit(item) != 2) return true;
    const Value detalhe = UVALOREXP(detail);
    std::vector<std::string> linhas, valores;
    if (!LEHDETPONESTATRO(detalhe) || !RELESTATRO(detalhe, linhas, valores)) return true;
    if (!out.lLinha()) return false;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        const std::string v = i < valores.size() ? valores[i] : std::string();
        bool ok = true;
        if (l == "\r")
            ok = out.lLinha();
        else if (l.empty())
            continue;
        else if (v.empty())
            ok = out.lLinha(l);
        else
            ok = out.lLinha(padR(l, 82) + v);
        if (!ok) return false;
    }
    return true;
}

std::string textoSemPontuacao(const std::string& item) {
    SISPON* s = formularios::sisPonForm();
    // The tree's text for an item with no percentage, shown in the percentage column.
    return s ? s->cTxtPerc(1, item, -1, {}, false) : std::string();
}

} // namespace

// --- statistics blocks ------------------------------------------------------------------------

bool REXESTATRO(SaidaTexto& out, int candidate, int examiner, const std::string& item) {
    // Missing tables, a non-results item, an unusable area or a missing record all return true
    // with no block.
    if (!OBASESIS || !OBASESIS->oPonEx) return true;
    CRITDBF* crit = criterios();
    if (!crit || crit->nTipoCrit(item) != 2) return true;
    std::string detail;
    {
        AreaPropria a(*OBASESIS->oPonEx, 2);
        if (!a.ok()) return true;
        // Key of order 2: candidate in 4 digits, examiner in 5, item padded to 7.
        if (!dados::lBusca(*a, cStrN(candidate, 4) + cStrN(examiner, 5) + cPad(item, 7)))
            return true;
        // The braces end the use of the area before the block is written.
        detail = semBrancosDireita(cCampo(*a, "DETPON2"));
    }
    return blocoEstatistico(out, item, detail);
}

bool RAESTATRO(SaidaTexto& out, int candidate, const std::string& item, int stage) {
    if (!OBASESIS || !OBASESIS->oPonItem) return true;
    CRITDBF* crit = criterios();
    if (!crit || crit->nTipoCrit(item) != 2) return true;
    std::string detail;
    {
        AreaPropria a(*OBASESIS->oPonItem, 1);
        if (!a.ok()) return true;
        if (!dados::lBusca(*a, cStrN(candidate, 4) + cPad(item, 7))) return true;
        // Clamping makes stage 0, the averages, read the first consensus detail field.
        const int s = std::clamp(stage, 1, 3);
        detail = semBrancosDireita(cCampo(*a, "DETPONC" + std::to_string(s)));
    }
    return blocoEstatistico(out, item, detail);
}

// --- the individual report -----------------------------------------------------------------------

bool LGERAREXTEXTO(SaidaTexto& out, int candidate, int examiner, const std::string& candidateName,
                   const std::string& examinerName, bool withoutFactors) {
    if (!OBASESIS || !OBASESIS->oCrit || !OBASESIS->oPonEx || !OBASESIS->oComRex) return false;
    // Default parameters stand in when none are loaded, so names and labels come out empty rather
    // than failing.
    const PARMSISTEMA neutro;
    const PARMSISTEMA& p = OPARMSIS ? *OPARMSIS : neutro;
    if (!out.lLinha() || !out.lLinha(p.cNomeREX) ||
        !out.lLinha("Candidata " + semBrancosDireita(candidateName)) ||
        !out.lLinha(p.cNomeEX + " " + CZEROSESQ(examiner, 5) + " " + examinerName) ||
        !out.lLinha() || !out.lLinha() ||
        !out.lLinha("QUADRO-RESUMO DAS PONTUAÇÕES INDIVIDUAIS"_w) || !out.lLinha() ||
        !cabecalhoQuadro(out))
        return false;

    SISPON* sp = formularios::sisPonForm();
    const bool subPerc = sp && sp->lUsaSubPerc(1);
    PONEXDBF& ponEx = *OBASESIS->oPonEx;
    bool ok;
    {
        AreaPropria a(ponEx, 2);
        if (!a.ok()) return false;
        // Items without a record keep the -1 percentage and so score no points.
        ok = quadroPontuacoes(out, candidate, subPerc, [&](const std::string& item) {
            PontuacaoItem r;
            if (dados::lBusca(*a, cStrN(candidate, 4) + cStrN(examiner, 5) + cPad(item, 7))) {
                r.perc = nCampo(*a, "PERC2");
                r.detalhe = semBrancosDireita(cCampo(*a, "DETPON2"));
                r.texto = ponEx.cTextoPerc(a.numero(), true, false);
            } else {
                r.texto = textoSemPontuacao(item);
            }
            return r;
        });
    }
    if (!ok || !out.lLinha() || !out.lLinha() || !out.lLinha("COMENTÁRIOS"_w)) return false;

    std::vector<ComentarioTexto> coms;
    // The condition is an xBase filter expression over the comment table.
    if (!leComentarios(*OBASESIS->oComRex,
                       "NUMCAND == " + std::to_string(candidate) +
                           " .and. NUMEX == " + std::to_string(examiner),
                       withoutFactors, coms))
        return false;
    if (!escreveComentarios(out, coms, [&](const std::string& item) {
            return REXESTATRO(out, candidate, examiner, item);
        }))
        return false;
    // The final flush reports a failed last write here instead of losing it in the destructor.
    return out.lDescarrega();
}

// --- the team's report
// ------------------------------------------------------------------------------

int nEtapaRATexto(int candidate) {
    // The highest stage with consensus, 3 down to 1; 0 means only averages exist.
    if (!OBASESIS || !OBASESIS->oPonItem) return 0;
    bool s1 = false, s2 = false, s3 = false;
    OBASESIS->oPonItem->TemConsenso(candidate, s1, s2, s3);
    return s3 ? 3 : s2 ? 2 : s1 ? 1 : 0;
}

namespace {

std::string sufixoEtapa(int stage) {
    // Stages 2 and 3 share the post-visit title.
    if (stage >= 2) return "DE CONSENSO PÓS-VISITA"_w;
    if (stage == 1) return "DE CONSENSO";
    return "MÉDIAS"_w;
}

bool conclusaoGeral(SaidaTexto& out, int candidate) {
    // The heading is always written; the stored conclusion follows only when its record exists and
    // its text is not empty.
    if (!out.lLinha() || !out.lLinha() || !out.lLinha("CONCLUSÃO GERAL"_w) || !out.lLinha())
        return false;
    if (!OBASESIS->oConGer) return true;
    std::string texto;
    bool tem = false;
    {
        AreaPropria a(*OBASESIS->oConGer, 1);
        if (!a.ok()) return true;
        if (dados::lBusca(*a, cStrN(candidate, 4))) {
            tem = true;
            texto = dados::cCampoDecripto(*a, "TEXTO");
        }
    }
    if (!tem || texto.empty()) return true;
    // The stored text is written as is, followed by two line ends.
    return out.lGrava(texto + kCRLF + kCRLF);
}

// n holds better, equivalent and worse counts, then the total. A total that differs from the sum,
// such as 10 against 3 + 4 + 2, adds the open-points warning. The pads of 19, 18 and 20 spaces
// bring the three labels to 56 characters so their colons line up.
bool linhasPVs(SaidaTexto& out, const std::array<long, 4>& n) {
    const std::string rg = OPARMSIS ? OPARMSIS->cIniRG : std::string();
    std::string total = "Total de Pontos de Verificação levantados durante a visita: "_w +
                        STR(static_cast<double>(n[3]), 4, 0);
    if (n[3] != n[0] + n[1] + n[2]) total += "   **** EXISTEM PVs ABERTOS! ****";
    return out.lLinha(total) &&
           out.lLinha("Pontos de Verificação melhores que o "_w + rg + std::string(19, ' ') + ": " +
                      STR(static_cast<double>(n[0]), 4, 0)) &&
           out.lLinha("Pontos de Verificação equivalentes ao "_w + rg + std::string(18, ' ') +
                      ": " + STR(static_cast<double>(n[1]), 4, 0)) &&
           out.lLinha("Pontos de Verificação inferiores ao "_w + rg + std::string(20, ' ') + ": " +
                      STR(static_cast<double>(n[2]), 4, 0)) &&
           out.lLinha();
}

bool conclusoesPorCriterio(SaidaTexto& out, int candidate, int stage) {
    CRITDBF& crit = *OBASESIS->oCrit;
    if (!out.lLinha() || !out.lLinha() ||
        !out.lLinha("CONCLUSÕES POR "_w + CMAIUSCULAS(CTRADUZTOKEN("criterio"))) || !out.lLinha())
        return false;
    if (!OBASESIS->oConCrit) return true;
    struct Conclusao {
        std::string codigo, texto;
    };
    std::vector<Conclusao> lista;
    {
        AreaPropria a(*OBASESIS->oConCrit, 1);
        if (!a.ok()) return true;
        // Positions at the candidate's first conclusion; the loop stops at the first record of
        // another candidate.
        dados::lBusca(*a, cStrN(candidate, 4), true);
        for (; !a->eof() && static_cast<int>(nCampo(*a, "NUMCAND")) == candidate; a->skip())
            lista.push_back(
                {semBrancosDireita(cCampo(*a, "CODCRIT")), dados::cCampoDecripto(*a, "TEXTO")});
    }
    // The counts of the visit's points per criterion of plan 1, from the post-visit stage on.
    std::vector<std::string> codigosCrit;
    std::vector<std::array<long, 4>> contagens;
    // Counts exist only from stage 2 on and only when the visit table is a PONVERDBF; codigosCrit
    // and contagens are matched by index.
    if (stage >= 2) {
        if (auto* pv = dynamic_cast<PONVERDBF*>(OBASESIS->oPonVer.get())) {
            pv->lPVsPorCrit(contagens, candidate, 1, "TODOS");
            codigosCrit = crit.acCodCrit(1, 1);
        }
    }
    for (const Conclusao& k : lista) {
        if (!out.lLinha(k.codigo + " " + nomeCrit(crit, k.codigo)) || !out.lLinha() ||
            !out.lGrava(k.texto + kCRLF + kCRLF))
            return false;
        const auto at = std::find(codigosCrit.begin(), codigosCrit.end(), k.codigo);
        // A conclusion whose criterion is not a plan-1 criterion has no counts.
        if (at == codigosCrit.end()) continue;
        const auto i = static_cast<std::size_t>(at - codigosCrit.begin());
        // A criterion past the end of the counts gets no count lines.
        if (i < contagens.size() && !linhasPVs(out, contagens[i])) return false;
    }
    return true;
}

} // namespace

// Stage above 0 is capped at 3; 0 asks for the highest consensus stage. Order: header, table,
// general conclusion, per-criterion conclusions when enabled, comments not marked IGNRA, final
// flush.
bool LGERARATEXTO(SaidaTexto& out, int candidate, int stage, const std::string& candidateName,
                  int meanKind, bool recompute, bool withoutFactors) {
    if (!OBASESIS || !OBASESIS->oCrit || !OBASESIS->oPonItem || !OBASESIS->oComRa) return false;
    PONITEMDBF& ponItem = *OBASESIS->oPonItem;
    const int etapa = stage > 0 ? std::min(stage, 3) : nEtapaRATexto(candidate);
    // With only averages, a recompute request refreshes the candidate's means before they are
    // read.
    if (etapa == 0 && recompute) ponItem.lAtualiza(candidate);
    const PARMSISTEMA neutro;
    const PARMSISTEMA& p = OPARMSIS ? *OPARMSIS : neutro;
    if (!out.lLinha() || !out.lLinha(p.cNomeRA + " - " + CNOMEETAPA(0)) ||
        !out.lLinha("Candidata " + semBrancosDireita(candidateName)) || !out.lLinha() ||
        !out.lLinha() || !out.lLinha("QUADRO-RESUMO DAS PONTUAÇÕES "_w + sufixoEtapa(etapa)) ||
        !out.lLinha() || !cabecalhoQuadro(out))
        return false;

    SISPON* sp = formularios::sisPonForm();
    // Sub-percentages need a consensus detail, so the averages table has none.
    const bool subPerc = sp && sp->lUsaSubPerc(1) && etapa >= 1;
    bool ok;
    {
        AreaPropria a(ponItem, 1);
        if (!a.ok()) return false;
        // Field names follow the stage: stage 2 reads PERCC2 and DETPONC2; at stage 0 they are
        // built but not read.
        const std::string campoP = "PERCC" + std::to_string(etapa);
        const std::string campoD = "DETPONC" + std::to_string(etapa);
        ok = quadroPontuacoes(out, candidate, subPerc, [&](const std::string& item) {
            PontuacaoItem r;
            const bool achou = dados::lBusca(*a, cStrN(candidate, 4) + cPad(item, 7));
            if (etapa == 0) {
                // Averages come from the mean of the given kind; a missing record gives -1,
                // printed as "------".
                r.perc = achou ? ponItem.nPegaMedia(a.numero(), meanKind) : -1;
                r.texto = r.perc < 0 ? std::string("------") : STR(r.perc, 5, 1) + "%";
            } else if (achou) {
                r.perc = nCampo(*a, campoP);
                r.detalhe = semBrancosDireita(cCampo(*a, campoD));
                r.texto = ponItem.cTextoPerc(a.numero(), etapa, false);
            } else {
                r.texto = textoSemPontuacao(item);
            }
            return r;
        });
    }
    if (!ok || !conclusaoGeral(out, candidate)) return false;
    if (p.lConCrit && !conclusoesPorCriterio(out, candidate, etapa)) return false;
    if (!out.lLinha() || !out.lLinha() || !out.lLinha("COMENTÁRIOS"_w)) return false;

    std::vector<ComentarioTexto> coms;
    if (!leComentarios(*OBASESIS->oComRa,
                       "NUMCAND == " + std::to_string(candidate) + " .and. !IGNRA", withoutFactors,
                       coms))
        return false;
    if (!escreveComentarios(out, coms, [&](const std::string& item) {
            return RAESTATRO(out, candidate, item, etapa);
        }))
        return false;
    return out.lDescarrega();
}

// --- the two exports -----------------------------------------------------------------------------

namespace {

// Raised by the guard while a frame runs and lowered on every exit from it.
int exportacoesEmCurso = 0;

// Copying is deleted so one guard makes exactly one increment and one decrement.
struct ExportacaoEmCurso {
    ExportacaoEmCurso() { ++exportacoesEmCurso; }
    ~ExportacaoEmCurso() { --exportacoesEmCurso; }
    ExportacaoEmCurso(const ExportacaoEmCurso&) = delete;
    ExportacaoEmCurso& operator=(const ExportacaoEmCurso&) = delete;
};

std::string cMsgAguardeExportacao() {
    return "Aguarde o fim da exportação para texto em andamento."_w;
}

std::string cAvisoSigilo() {
    return "Cuidado com o sigilo de sua avaliação, pois os dados gravados no arquivo texto não "
           "estarão protegidos pela criptografia do Vorlane."_w;
}

std::string cMsgFalhaGravacao() {
    return "Não foi possível gravar o arquivo texto; a exportação foi interrompida."_w + "\r\r" +
           "Certifique-se de que há espaço livre suficiente no disco destino e de que o mesmo "
           "não está danificado ou protegido contra gravação."_w;
}

// The generator of the frame: the file's sink, the report, what is kept written.
BlocoGeraTexto geradorEmArquivo(std::function<bool(SaidaTexto&)> report) {
    // A flush failure wins over the report's own result and is alerted here, while a report
    // failure with a good flush just returns false.
    return [report = std::move(report)](FileHandle file) {
        SaidaTexto out(file);
        const bool ok = report(out);
        // A failed write (a full disk) is said here; the frame then deletes the file.
        if (!out.lDescarrega()) {
            ALERTA(cMsgFalhaGravacao());
            return false;
        }
        return ok;
    };
}

} // namespace

bool lExportandoTexto() {
    return exportacoesEmCurso > 0;
}

// Refuses to close while an export runs, telling the user to wait.
bool lPodeFecharExportacaoTexto() {
    if (exportacoesEmCurso == 0) return true;
    INFORMACAO(cMsgAguardeExportacao());
    return false;
}

namespace {

// The start shared by the two exports: the update gate, a running export, an open evaluation;
// then the frame with the settings key, the notice, the report's initials in the title and the
// wait text, and the report under the mark of a running export.
void exporta(int activity, const std::string& key, const std::string& notice,
             const std::string& initials, const std::function<bool(SaidaTexto&)>& report) {
    // Checks run in this order: update gate, a running export, an open evaluation with parameters;
    // any of them ends the call with no file.
    if (LATVOBSOLETA(activity)) return;
    if (lExportandoTexto()) {
        INFORMACAO(cMsgAguardeExportacao());
        return;
    }
    if (!OBASESIS || !OBASESIS->oCrit || !OPARMSIS) return;
    // The guard lives through the whole frame call, so a second export started meanwhile is
    // refused.
    ExportacaoEmCurso emCurso;
    LGERATEXTO(key, geradorEmArquivo(report), notice + "\r\r" + cAvisoSigilo(),
               "Gravação de "_w + initials + " em formato texto",
               "Exportando " + initials + " para texto...");
}

} // namespace

void REXTEXTO() {
    if (!OBASESIS || !OPARMSIS) {
        // With no evaluation open the gate and its messages still run; the empty report is never
        // called because exporta stops at its evaluation check.
        exporta(1500, {}, {}, {}, {});
        return;
    }
    // Values are read now and captured by copy, so the report uses the candidate and examiner
    // current when the command started.
    const int candidate = NCANDSIS;
    const int examiner = NEXSIS;
    const std::string nomeCand = cNomeCandidatoForm();
    // The name as stored is padded to its field: the line ends with the name itself.
    const std::string nomeEx =
        OBASESIS->oExam ? semBrancosDireita(OBASESIS->oExam->cNomeEx(examiner)) : std::string();
    exporta(1500, "UltArqREXtexto",
            "Esta função grava o conteúdo dos Formulários 1 e 2 em um arquivo texto que pode "
            "ser aberto por qualquer editor de textos."_w,
            OPARMSIS->cIniREX, [=](SaidaTexto& out) {
                return LGERAREXTEXTO(out, candidate, examiner, nomeCand, nomeEx, false);
            });
}

void RATEXTO() {
    if (!OBASESIS || !OPARMSIS) {
        exporta(1510, {}, {}, {}, {});
        return;
    }
    const int candidate = NCANDSIS;
    const std::string nomeCand = cNomeCandidatoForm();
    // Stage 0 lets the report pick the highest consensus stage; mean kind 1 and recompute apply
    // when only averages exist.
    exporta(
        1510, "UltArqRAtexto",
        "Esta função grava o conteúdo dos Formulários 5x, 6"_w + (OPARMSIS->lConCrit ? ", 7" : "") +
            " e 8 em um arquivo texto que pode ser aberto por qualquer editor de textos.",
        OPARMSIS->cIniRA,
        [=](SaidaTexto& out) { return LGERARATEXTO(out, candidate, 0, nomeCand, 1, true, false); });
}

} // namespace vorlap
