/*
 * Gathers the open evaluation's data for the pre-write checks and turns each check bit into
 * finding texts. lePreGravacao reads the parameter, control and criteria objects once, then reads
 * the folder's comment, score, team and consensus tables through percorre, but only those that the
 * mask's bits need. achadosDoBit then works on that snapshot alone, except for the bits that also
 * ask the scoring object. contaProtocoloPasta counts one examiner's comments and blank scores
 * straight from the tables, and percentualInteiro rounds the visit percentages.
 */
#include "exchange/pregravacao.h"

#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "exchange/leitura.h"
#include "exchange/servicos.h"
#include "platform/table/workarea.h"
#include "support/files.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <algorithm>

namespace vorlap {

namespace {

using dados::semBrancos;
using dados::semBrancosDireita;

// Indent and dash put before each line the scoring object returns, so those lines show under their
// item's heading finding.
const std::string kSub = "    - ";

std::string token(const std::string& word) {
    return traduzToken(word);
}

// A code shorter than the prefix is never a match; an empty prefix matches every code.
bool comeca(const std::string& code, const std::string& prefix) {
    return code.size() >= prefix.size() && code.compare(0, prefix.size(), prefix) == 0;
}

// The comment findings of bit 1 (own) and bit 8 (team report): per item, the item without a
// comment, else each topic without one, unless a wildcard comment covers the item.
std::vector<std::string> faltasComentarios(const DadosPreGravacao& d,
                                           const std::vector<ComentarioVerificado>& comments,
                                           const std::string& whose) {
    std::vector<std::string> out;
    // A comment counts for an item or topic when its code begins with that code, so a comment on a
    // topic also counts for the item it starts with.
    auto has = [&](const std::string& prefix) {
        return std::any_of(comments.begin(), comments.end(),
                           [&](const ComentarioVerificado& c) { return comeca(c.codigo, prefix); });
    };
    for (const ItemVerificado& item : d.itens) {
        // An item with no comment at all gives one finding and its topics are not listed. For
        // example, with item 1.1 and topics 1.1.a and 1.1.b, comments on 1.1.a only give the
        // finding for 1.1.b.
        if (!has(item.item)) {
            out.push_back("Não há comentários "_w + whose + " para " + token("o item") + " " +
                          item.item + ".");
            continue;
        }
        // With wildcard topics on, a comment on the item whose code has a '*' at or after the item
        // code's length covers the whole item, and no topic finding is made.
        if (d.topCoringa &&
            std::any_of(comments.begin(), comments.end(), [&](const ComentarioVerificado& c) {
                return comeca(c.codigo, item.item) &&
                       c.codigo.find('*', item.item.size()) != std::string::npos;
            }))
            continue;
        for (const std::string& topic : item.topicos) {
            // The wildcard topic is no topic to comment on.
            if (d.topCoringa && !topic.empty() && topic.back() == '*') continue;
            if (!has(topic))
                out.push_back("Não há comentários "_w + whose + " para " + token("o topico") + " " +
                              topic + ".");
        }
    }
    return out;
}

// Only comments marked for the visit count. Signs 1 and 2 are strengths and 3 and 4 opportunities;
// any other sign (5, "NA") counts in the total only. For example, 5 marked with 2, 2 and 1 gives
// 40% (2) and 40% (2).
std::string contagemVisita(const std::vector<ComentarioVerificado>& own) {
    int marked = 0, strengths = 0, improvements = 0;
    for (const ComentarioVerificado& c : own) {
        if (!c.visita) continue;
        ++marked;
        if (c.sinal == 1 || c.sinal == 2)
            ++strengths;
        else if (c.sinal == 3 || c.sinal == 4)
            ++improvements;
    }
    if (marked == 0)
        return "Você não assinalou nenhum de seus comentários para verificar na visita."_w;
    return "Do total de " + std::to_string(marked) +
           " comentário(s) seu(s) assinalado(s) para verificar na visita, "_w +
           std::to_string(percentualInteiro(strengths, marked)) + "% (" +
           std::to_string(strengths) + ") é (são) de PF(s) e "_w +
           std::to_string(percentualInteiro(improvements, marked)) + "% (" +
           std::to_string(improvements) + ") é (são) de OM(s). "_w +
           "Os percentuais recomendados são 40% e 60%, respectivamente."_w;
}

// Reads every record of a table of the folder; false when the table is missing or unreadable
// (nothing to check then).
template <class F>
bool percorre(const std::string& folder, const char* table, F each) {
    // Deleted records are skipped. A goTo failure mid-way returns false after the earlier records
    // have already been handed to each.
    const std::string path = CCONCATDIR(folder, std::string(table) + ".DBF");
    if (!LEHARQ(path)) return false;
    AreaLeitura leitura;
    if (!leitura.abre(path)) return false;
    table::WorkArea* a = leitura.area();
    if (!a) return false;
    for (long r = 1; r <= a->recCount(); ++r) {
        if (!a->goTo(r)) return false;
        if (a->deleted()) continue;
        each(*a);
    }
    return true;
}

// A value that is not a number reads as 0, so it is never taken for the blank mark -1.
double numeroCampo(const table::WorkArea& a, const char* name) {
    const Value v = a.fieldGet(name);
    return v.isNumber() ? v.number() : 0;
}

// A value that is not text reads as empty; trailing blanks are removed.
std::string textoCampo(const table::WorkArea& a, const char* name) {
    const Value v = a.fieldGet(name);
    return v.isText() ? semBrancosDireita(v.text()) : std::string();
}

// A missing or unreadable table gives no comments, so the checks then report every item as
// uncommented.
std::vector<ComentarioVerificado> leComentarios(const std::string& folder, const char* table) {
    std::vector<ComentarioVerificado> out;
    percorre(folder, table, [&](const table::WorkArea& a) {
        ComentarioVerificado c;
        c.examinador = static_cast<int>(numeroCampo(a, "NUMEX"));
        c.codigo = semBrancos(textoCampo(a, "CODCRIT"));
        c.sinal = static_cast<int>(numeroCampo(a, "PFOM"));
        const Value vv = a.fieldGet("CVV");
        // Only a logical true marks the comment for the visit; any other value reads as not
        // marked.
        c.visita = vv.isLogical() && vv.logical();
        out.push_back(std::move(c));
    });
    return out;
}

} // namespace

int percentualInteiro(int part, int whole) {
    if (whole <= 0) return 0;
    // Rounds 100*part/whole half up in integers: 1 of 3 gives 203/6 = 33, 2 of 3 gives 403/6 = 67,
    // 1 of 8 gives 208/16 = 13 (12.5 up).
    return (200 * part + whole) / (2 * whole);
}

// Each case reads only the fields that lePreGravacao filled for the same bit. A bit with no case,
// and any bit whose scoring object is absent (2's checks, 128, 256), gives no findings.
std::vector<std::string> achadosDoBit(int bit, const DadosPreGravacao& d) {
    std::vector<std::string> out;
    switch (bit) {
    case 1: {
        std::vector<ComentarioVerificado> own;
        for (const ComentarioVerificado& c : d.comRex)
            if (c.examinador == d.examinador) own.push_back(c);
        // whose is put after "Não há comentários", so the examiner's own comments read with the
        // REX initials and " seus".
        out = faltasComentarios(d, own, d.iniREX + " seus");
        // The visit count is appended even when no comment is missing, so bit 1 always gives at
        // least one finding.
        out.push_back(contagemVisita(own));
        break;
    }
    case 2: {
        std::vector<PontuacaoVerificada> own;
        for (const PontuacaoVerificada& p : d.ponEx)
            if (p.examinador == d.examinador) own.push_back(p);
        // Sorted by item code; the sort is stable, so rows of the same item keep their table
        // order.
        std::stable_sort(own.begin(), own.end(),
                         [](const auto& a, const auto& b) { return a.item < b.item; });
        for (const PontuacaoVerificada& p : own) {
            const std::string head = "Sua pontuação para "_w + token("o item") + " " + p.item;
            // A post-visit score of -1 is blank. It gives this finding, and the scoring object is
            // not asked about that row.
            if (p.perc2 == -1) {
                out.push_back(head + " está em branco."_w);
                continue;
            }
            if (!d.sisPon) continue;
            bool grave = false;
            const std::vector<std::string> lines =
                d.sisPon->acTstPonREX(d.examinador, p.item, p.perc2, p.detalhe2, grave);
            if (lines.empty()) continue;
            // The heading shows the score as cTxtPercDet renders it, and the scoring object's
            // lines follow it, indented by kSub.
            out.push_back(head + " é "_w + d.sisPon->cTxtPercDet(1, p.item, p.perc2, p.detalhe2) +
                          ", mas:");
            for (const std::string& l : lines)
                out.push_back(kSub + l);
        }
        break;
    }
    case 4: {
        // One finding at most: any initial score left blank (-1) by an examiner whose EXAM row
        // scores, in table order. Rows of examiners who do not score are ignored.
        const bool blank =
            std::any_of(d.ponEx.begin(), d.ponEx.end(), [&](const PontuacaoVerificada& p) {
                return p.perc1 == -1 &&
                       std::find(d.examinadoresPontuam.begin(), d.examinadoresPontuam.end(),
                                 p.examinador) != d.examinadoresPontuam.end();
            });
        if (blank)
            out.push_back("Existem pontuações de "_w + token("Examinadores") +
                          " em branco. (Veja quadro de percentuais individuais)");
        break;
    }
    case 8:
        // The team report's comments, of every examiner, are checked like bit 1's but without the
        // visit count.
        out = faltasComentarios(d, d.comRa, d.iniRA);
        break;
    case 16:
        if (std::any_of(d.consenso.begin(), d.consenso.end(),
                        [](const ConsensoVerificado& c) { return c.perc1 == -1; }))
            out.push_back("Existem pontuações de consenso em branco."_w);
        break;
    case 32:
        if (std::any_of(d.consenso.begin(), d.consenso.end(),
                        [](const ConsensoVerificado& c) { return c.perc2 == -1; }))
            out.push_back("Existem pontuações de consenso pós-visita em branco."_w);
        break;
    case 128:
        // Each item's post-visit consensus score, in the items' order.
        if (d.sisPon) {
            for (const ItemVerificado& item : d.itens) {
                double score = -1;
                std::string detail;
                // When an item has more than one consensus row, the last one read wins. An item
                // without a row is passed as -1 with no detail.
                for (const ConsensoVerificado& c : d.consenso)
                    if (c.item == item.item) {
                        score = c.perc2;
                        detail = c.detalhe2;
                    }
                bool grave = false;
                for (std::string& l :
                     d.sisPon->acTstPonItem(d.candidato, item.item, score, detail, grave))
                    out.push_back(std::move(l));
            }
        }
        break;
    case 256:
        if (d.sisPon) {
            bool grave = false;
            // Asked with two empty values; whatever the scoring object returns becomes the
            // findings.
            out = d.sisPon->acTstOVs(Value(), Value(), grave);
        }
        break;
    default:
        break;
    }
    return out;
}

bool contaProtocoloPasta(const std::string& folder, int examiner, int& comments, int& blankScores) {
    // Both counts start at zero; the second table is read even when the first could not be.
    comments = blankScores = 0;
    const bool rex = percorre(folder, "COMREX", [&](const table::WorkArea& a) {
        if (static_cast<int>(numeroCampo(a, "NUMEX")) == examiner) ++comments;
    });
    const bool pon = percorre(folder, "PONEX", [&](const table::WorkArea& a) {
        // Only the initial percentage PERC1 is checked for blank (-1) here, not PERC2.
        if (static_cast<int>(numeroCampo(a, "NUMEX")) == examiner && numeroCampo(a, "PERC1") == -1)
            ++blankScores;
    });
    return rex && pon;
}

// Settings and items come from the global objects and fall back to the struct's defaults when
// those objects are absent. Any table that cannot be read leaves its list empty.
DadosPreGravacao lePreGravacao(const std::string& folder, int mask) {
    DadosPreGravacao d;
    d.candidato = NCANDSIS;
    // Borrowed from OSISPON, which still owns it; the data must not outlive that object.
    d.sisPon = OSISPON.get();
    if (OPARMSIS) {
        d.topCoringa = OPARMSIS->lTopCoringa;
        d.iniREX = OPARMSIS->cIniREX;
        d.iniRA = OPARMSIS->cIniRA;
    }
    if (OBASESIS && OBASESIS->oCtrl)
        d.examinador = static_cast<int>(OBASESIS->oCtrl->uValor("NUMEX", 0).number());
    if (OBASESIS && OBASESIS->oCrit) {
        const CRITDBF& crit = *OBASESIS->oCrit;
        // The topics list is read once and matched to each item by code prefix.
        const std::vector<std::string> topics = crit.acCodCrit(1, -3);
        for (const std::string& item : crit.acCodCrit(0, -1)) {
            ItemVerificado v;
            v.item = semBrancos(item);
            for (const std::string& t : topics)
                if (crit.nNivMax > crit.nNivPont && comeca(t, v.item)) v.topicos.push_back(t);
            d.itens.push_back(std::move(v));
        }
    }
    if (mask & 1) d.comRex = leComentarios(folder, "COMREX");
    if (mask & 8) d.comRa = leComentarios(folder, "COMRA");
    // Bit 2 and bit 4 both need the score rows, so PONEX is read once for either.
    if (mask & (2 | 4)) {
        percorre(folder, "PONEX", [&](const table::WorkArea& a) {
            PontuacaoVerificada p;
            p.examinador = static_cast<int>(numeroCampo(a, "NUMEX"));
            p.item = semBrancos(textoCampo(a, "CODCRIT"));
            p.perc1 = numeroCampo(a, "PERC1");
            p.perc2 = numeroCampo(a, "PERC2");
            p.detalhe2 = textoCampo(a, "DETPON2");
            d.ponEx.push_back(std::move(p));
        });
    }
    if (mask & 4) {
        percorre(folder, "EXAM", [&](const table::WorkArea& a) {
            const Value scores = a.fieldGet("USAPONT");
            if (scores.isLogical() && scores.logical())
                d.examinadoresPontuam.push_back(static_cast<int>(numeroCampo(a, "NUMEX")));
        });
    }
    // Bits 16, 32 and 128 all work on the consensus rows of PONITEM.
    if (mask & (16 | 32 | 128)) {
        percorre(folder, "PONITEM", [&](const table::WorkArea& a) {
            ConsensoVerificado c;
            c.item = semBrancos(textoCampo(a, "CODCRIT"));
            c.perc1 = numeroCampo(a, "PERCC1");
            c.perc2 = numeroCampo(a, "PERCC2");
            c.detalhe2 = textoCampo(a, "DETPONC2");
            d.consenso.push_back(std::move(c));
        });
    }
    return d;
}

} // namespace vorlap
