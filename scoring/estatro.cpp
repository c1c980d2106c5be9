/*
 * Defines the indicator statistics an examiner counts for four result factors ("m", "j", "l",
 * "n"). It turns those counts into a factor percentage by fixed rules chosen by the evaluation's
 * total points (125, 250, 500, 750 or 1000). CONDSESTATRO decides which optional statistics a
 * total asks for. regraEstatRo checks that every asked count is filled and within its limit before
 * it runs the factor's rule. The counts are stored as nested arrays of identifier, percent and
 * counts: aeLeDetalheEstat reads them, cGravaDetalheEstat writes them and linhasRelEstatRo lists
 * them, with -1 meaning unanswered.
 */
#include "scoring/estatro.h"

#include "scoring/catalogo.h"
#include "scoring/percentuais.h"
#include "support/text1252.h"
#include "support/valuetext.h"

#include <algorithm>
#include <cmath>

namespace vorlap {

namespace {

struct Estat {
    const char* rotulo; // UTF-8 in the source
    int flag;           // 0 always asked, else the optional-statistic flag (1-8)
    int limite;         // the statistic it must not exceed (counted from 1), 0 none
    bool bloco;         // a second block begins here
};

// One static table per factor; the position of an entry is the statistic number, counted from 1,
// used by the counts vectors and by limits. In every table a statistic's limit names an earlier
// one.
const std::vector<Estat>* estatisticas(std::string_view factor) {
    static const std::vector<Estat> m{
        {"ISHR = Indicadores de série histórica requeridos", 0, 0, false},
        {"IEF = Indicadores de série histórica com evolução favorável", 0, 1, false},
        {"IEF8x = Indicadores de série histórica com evolução favorável em 8c ou 8e-Produto", 1, 2,
         false},
        {"IESHN = Indicadores de série histórica estratégicos necessários", 0, 1, false},
        {"IEEF = Indicadores estratégicos com evolução favorável", 0, 4, false}};
    static const std::vector<Estat> j{
        {"ICN = Indicadores comparáveis necessários", 0, 0, false},
        {"ICC = Indicadores comparáveis competitivos", 0, 1, false},
        {"ICC8x = Indicadores comparáveis competitivos em 8c ou 8e-Produto", 2, 2, false},
        {"IECN = Indicadores estratégicos comparáveis necessários", 0, 1, true},
        {"IECC = Indicadores estratégicos comparáveis competitivos", 0, 4, false},
        {"IECC8x = Indicadores estratégicos comparáveis competitivos em 8c ou 8e-Produto", 3, 5,
         false},
        {"IENL = Indicadores estratégicos em nível de liderança", 4, 5, false},
        {"IENE = Indicadores estratégicos em nível de Excelência", 5, 5, false}};
    static const std::vector<Estat> l{
        {"IARN = Indicadores de atendimento RPI necessários", 0, 0, false},
        {"IARF = Indicadores de atendimento RPI favoráveis", 0, 1, false},
        {"IARF8x = Indicadores de atendimento RPI favoráveis em 8c ou 8e-Produto", 6, 2, false},
        {"IEARN = Indicadores estratégicos de atendimento RPI necessários", 0, 1, true},
        {"IEARF = Indicadores estratégicos de atendimento RPI favoráveis", 0, 4, false},
        {"IEARF8x = Indicadores estratégicos de atendimento RPI favoráveis em 8c ou 8e-Produto", 7,
         5, false}};
    static const std::vector<Estat> n{
        {"IEMN = Indicadores estratégicos com metas necessários", 0, 0, false},
        {"IEPE = Indicadores estratégicos com metas potenciais explicadas", 0, 1, false},
        {"INMN = Indicadores estratégicos do negócio com metas potenciais necessários", 8, 1,
         false},
        {"INPE = Indicadores estratégicos do negócio com metas potenciais explicadas", 8, 3,
         false}};
    if (factor == "m") return &m;
    if (factor == "j") return &j;
    if (factor == "l") return &l;
    if (factor == "n") return &n;
    return nullptr;
}

// Null for an unknown factor or a number outside 1 to the table's size, which the callers treat as
// not asked or empty.
const Estat* estat(std::string_view factor, int number) {
    const std::vector<Estat>* all = estatisticas(factor);
    if (!all || number < 1 || number > static_cast<int>(all->size())) return nullptr;
    return &(*all)[static_cast<std::size_t>(number - 1)];
}

// A ratio c/n × 100 at or above k percent; a ratio with denominator 0 is 0.
bool ge(int c, int n, int k) {
    // Compares 100·c with k·n in 64-bit integers, so 3 of 10 meets 30 exactly (300 ≥ 300) with no
    // rounding; with n at 0 only a threshold of 0 or less is met.
    if (n <= 0) return k <= 0;
    return 100LL * c >= static_cast<long long>(k) * n;
}

// At or above 100% gives 100; from 30% it floors to tens, e.g. 7 of 10 gives 70 and 4 of 9 gives
// 40; below 30% any positive count gives 20 and none gives 0. A zero denominator never reaches the
// division, because ge fails for 30.
int deciles(int c, int n, int count) {
    if (ge(c, n, 100)) return 100;
    if (ge(c, n, 30)) return static_cast<int>((10LL * c / n) * 10);
    return count > 0 ? 20 : 0;
}

// Evolução: ISHR IEF IEF8x IESHN IEEF.
bool evolucao(int total, const int* q, int& perc) {
    const int ishr = q[0], ief = q[1], ief8 = q[2], ieshn = q[3], ieef = q[4];
    int p1 = 0, p2 = 0;
    // Each total has its own ladder for the series (p1) and for the strategic indicators (p2), and
    // the factor takes the lower. E.g. at 500, 5 IEF of 10 ISHR meets 50% for p1 = 100, one IEEF
    // gives p2 = 80, so perc is 80.
    switch (total) {
    case 125:
        p1 = ge(ief, ishr, 30) && ief8 > 0 ? 100
             : ief > 1 && ief8 > 0         ? 80
             : ief > 1                     ? 60
             : ief > 0                     ? 40
                                           : 20;
        p2 = ieef > 0 ? 100 : 80;
        break;
    case 250:
        p1 = ge(ief, ishr, 30) && ief8 > 1   ? 100
             : ge(ief, ishr, 30) && ief8 > 0 ? 80
             : ief > 1 && ief8 > 0           ? 60
             : ief > 1                       ? 40
             : ief > 0                       ? 20
                                             : 0;
        p2 = ieef > 1 ? 100 : ieef > 0 ? 80 : 40;
        break;
    case 500:
        p1 = ge(ief, ishr, 50) ? 100 : ge(ief, ishr, 30) ? 60 : ief > 1 ? 20 : 0;
        p2 = ieef > 1 ? 100 : ieef > 0 ? 80 : 40;
        break;
    case 750:
        p1 = deciles(ief, ishr, ief);
        p2 = ge(ieef, ieshn, 50)   ? 100
             : ge(ieef, ieshn, 30) ? 80
             : ieef > 1            ? 60
             : ieef > 0            ? 40
                                   : 20;
        break;
    case 1000:
        p1 = deciles(ief, ishr, ief);
        p2 = ge(ieef, ieshn, 90)   ? 100
             : ge(ieef, ieshn, 70) ? 80
             : ge(ieef, ieshn, 50) ? 60
             : ge(ieef, ieshn, 30) ? 40
                                   : 20;
        break;
    // A total outside the five values leaves perc untouched and reports that no rule applies.
    default:
        return false;
    }
    perc = std::min(p1, p2);
    return true;
}

// Competitividade: ICN ICC ICC8x IECN IECC IECC8x IENL IENE.
bool competitividade(int total, const int* q, int& perc) {
    const int icn = q[0], icc = q[1], icc8 = q[2], iecn = q[3], iecc = q[4], iecc8 = q[5],
              ienl = q[6], iene = q[7];
    // p3 and p4 start at 100, so totals that do not rate leadership or excellence take no minimum
    // from them.
    int p1 = 0, p2 = 0, p3 = 100, p4 = 100;
    switch (total) {
    case 125:
        p1 = icc > 1 && icc8 > 0 ? 100 : icc > 0 ? 80 : 60;
        p2 = iecc > 0 ? 100 : 80;
        break;
    case 250:
        p1 = ge(icc, icn, 30) && icc8 > 1 ? 100 : icc > 1 && icc8 > 0 ? 80 : icc > 0 ? 60 : 20;
        p2 = iecc > 0 && iecc8 > 0 ? 100 : iecc > 0 ? 80 : 60;
        break;
    case 500:
        p1 = ge(icc, icn, 50) ? 100 : ge(icc, icn, 30) ? 80 : icc > 1 ? 60 : icc > 0 ? 40 : 0;
        p2 = iecc > 1 ? 100 : iecc > 0 ? 80 : 40;
        p3 = ienl > 0 ? 100 : 80;
        break;
    case 750:
        p1 = deciles(icc, icn, icc);
        p2 = ge(iecc, iecn, 30) ? 100 : iecc > 0 ? 80 : 40;
        p3 = ienl > 0 ? 100 : 80;
        break;
    case 1000:
        p1 = deciles(icc, icn, icc);
        p2 = ge(iecc, iecn, 30) ? 100 : iecc > 0 ? 60 : 20;
        p3 = ienl > 0 ? 100 : 60;
        p4 = iene > 0 ? 100 : 80;
        break;
    default:
        return false;
    }
    perc = std::min({p1, p2, p3, p4});
    return true;
}

// Compromisso: IARN IARF IARF8x IEARN IEARF IEARF8x.
bool compromisso(int total, const int* q, int& perc) {
    // IEARN (q[3]) takes no part in the percent; it matters only as the limit that IEARF is
    // checked against.
    const int iarn = q[0], iarf = q[1], iarf8 = q[2], iearf = q[4], iearf8 = q[5];
    int p1 = 0, p2 = 0;
    switch (total) {
    case 125:
        p1 = iarf > 1 && iarf8 > 0 ? 100 : iarf > 0 ? 80 : 60;
        p2 = iearf > 0 ? 100 : 80;
        break;
    case 250:
        p1 = ge(iarf, iarn, 30) && iarf8 > 1 ? 100
             : iarf > 1 && iarf8 > 0         ? 80
             : iarf > 0                      ? 60
                                             : 20;
        p2 = iearf > 0 && iearf8 > 0 ? 100 : iearf > 0 ? 80 : 60;
        break;
    case 500:
        p1 = ge(iarf, iarn, 50) ? 100 : ge(iarf, iarn, 30) ? 80 : iarf > 1 ? 60 : iarf > 0 ? 40 : 0;
        p2 = iearf > 0 ? 100 : 80;
        break;
    case 750:
        p1 = deciles(iarf, iarn, iarf);
        p2 = iearf > 0 ? 100 : 80;
        break;
    case 1000:
        p1 = deciles(iarf, iarn, iarf);
        p2 = iearf > 0 ? 100 : 40;
        break;
    default:
        return false;
    }
    perc = std::min(p1, p2);
    return true;
}

// Potencial: IEMN IEPE INMN INPE.
bool potencial(int total, const int* q, int& perc) {
    const int iemn = q[0], iepe = q[1], inmn = q[2], inpe = q[3];
    // Totals 125 and 750 have no rule here, so regraEstatRo answers kMsgSemRegras for them.
    int p1 = 0, p2 = 100;
    switch (total) {
    case 250:
        p1 = ge(iepe, iemn, 30) ? 100 : iepe > 0 ? 80 : 60;
        break;
    case 500:
        p1 = ge(iepe, iemn, 50) ? 100 : ge(iepe, iemn, 30) ? 80 : iepe > 0 ? 60 : 40;
        // p2 drops to 80 only when business goals are needed (INMN > 0) but none is explained.
        p2 = inmn == 0 || inpe > 0 ? 100 : 80;
        break;
    case 1000:
        // At 1000 the ratio floors straight to tens with no 30% step, e.g. 7 of 10 gives 70 and 2
        // of 10 gives 20.
        p1 = ge(iepe, iemn, 100) ? 100 : iemn > 0 ? static_cast<int>(10LL * iepe / iemn) * 10 : 0;
        p2 = inmn == 0 || inpe > 0 ? 100 : 80;
        break;
    default:
        return false;
    }
    perc = std::min(p1, p2);
    return true;
}

// A whole number of the value within [lo, hi], else -1.
int inteiroEntre(const Value& v, int lo, int hi) {
    if (!v.isNumber()) return -1;
    const double d = v.number();
    // NaN, infinities, fractions and values outside the range all give -1, the same mark as an
    // unanswered count.
    if (!std::isfinite(d) || d < lo || d > hi || d != std::floor(d)) return -1;
    return static_cast<int>(d);
}

std::string direita3(int n) {
    std::string s = std::to_string(n);
    // Pads to three characters; a wider number is kept whole.
    return s.size() < 3 ? std::string(3 - s.size(), ' ') + s : s;
}

} // namespace

int NQTDESTATFAT(std::string_view factor) {
    const std::vector<Estat>* all = estatisticas(factor);
    return all ? static_cast<int>(all->size()) : 0;
}

std::string CNOMEESTATRO(std::string_view factor, int number) {
    const Estat* e = estat(factor, number);
    return e ? fromUtf8(e->rotulo) : std::string();
}

std::string cCodEstatRo(std::string_view factor, int number) {
    const std::string label = CNOMEESTATRO(factor, number);
    // Cuts the label at " = ", e.g. "ICC = ..." gives "ICC"; an unknown statistic gives "".
    return label.substr(0, label.find(" = "));
}

FlagsEstatRo CONDSESTATRO(int total) {
    const bool t125 = total == 125, t250 = total == 250, t500 = total == 500, t750 = total == 750,
               t1000 = total == 1000;
    // Entry k answers optional flag k + 1. E.g. a total of 500 sets only flags 4 and 8, so for "j"
    // it asks for IENL but not ICC8x, IECC8x or IENE; an unlisted total sets none.
    return {t125 || t250, t125 || t250, t250, t500 || t750 || t1000,
            t1000,        t125 || t250, t250, t500 || t1000};
}

bool lEstatPedida(std::string_view factor, int number, const FlagsEstatRo& flags) {
    const Estat* e = estat(factor, number);
    if (!e) return false;
    return e->flag == 0 || flags[static_cast<std::size_t>(e->flag - 1)];
}

bool lIniciaBloco(std::string_view factor, int number) {
    const Estat* e = estat(factor, number);
    return e && e->bloco;
}

ResultadoEstat regraEstatRo(std::string_view factor, int totalPoints,
                            const std::vector<int>& counts) {
    ResultadoEstat r;
    const int n = NQTDESTATFAT(factor);
    if (n == 0) {
        r.cTexto = kMsgSemRegras;
        return r;
    }
    const FlagsEstatRo flags = CONDSESTATRO(totalPoints);
    std::vector<int> q(static_cast<std::size_t>(n), 0);
    std::vector<bool> asked(static_cast<std::size_t>(n), false);
    bool complete = true;
    for (int i = 1; i <= n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        if (!lEstatPedida(factor, i, flags)) continue; // counts as 0
        asked[k] = true;
        // A negative count, or one missing from `counts`, marks the form incomplete. The loop goes
        // on, so a limit breach further down is still reported first.
        const int c = k < counts.size() ? counts[k] : -1;
        if (c < 0) {
            complete = false;
            continue;
        }
        q[k] = c;
        const int lim = estat(factor, i)->limite;
        if (lim > 0) {
            const std::size_t kl = static_cast<std::size_t>(lim - 1);
            const int cl = kl < counts.size() ? counts[kl] : -1;
            // The limit's statistic is earlier in every table, so asked[kl] is already set; a
            // limit that is not asked or not answered is not checked. E.g. IEF 6 against ISHR 5
            // stops with type 3 and "IEF deve ser menor ou igual a ISHR".
            if (asked[kl] && cl >= 0 && c > cl) {
                r.nTipo = 3;
                r.cTexto = cCodEstatRo(factor, i) + " deve ser menor ou igual a " +
                           cCodEstatRo(factor, lim);
                return r;
            }
        }
    }
    if (!complete) {
        r.cTexto = kMsgPreencha;
        return r;
    }
    int perc = -1;
    bool ruled = false;
    // Only the four tabled factors reach this point, since any other has n at 0, so the last
    // branch is Potencial.
    if (factor == "m")
        ruled = evolucao(totalPoints, q.data(), perc);
    else if (factor == "j")
        ruled = competitividade(totalPoints, q.data(), perc);
    else if (factor == "l")
        ruled = compromisso(totalPoints, q.data(), perc);
    else
        ruled = potencial(totalPoints, q.data(), perc);
    if (!ruled) {
        r.cTexto = kMsgSemRegras;
        return r;
    }
    r.nTipo = 1;
    r.nPerc = perc;
    return r;
}

int nPercItemEstat(const std::vector<int>& factorPercs) {
    std::vector<int> tenths;
    for (int p : factorPercs)
        tenths.push_back(p < 0 ? kPercVazio : p * 10);
    return nMediaDecimos(tenths);
}

std::vector<EntradaEstat> aeLeDetalheEstat(const Value& detail,
                                           const std::vector<std::string>& factors) {
    std::vector<EntradaEstat> out;
    for (const std::string& f : factors) {
        EntradaEstat e;
        e.cId = f;
        const std::size_t n = static_cast<std::size_t>(NQTDESTATFAT(f));
        // Starts as all -1, so a factor with no entry comes back unfound with every count
        // unanswered.
        e.anQtd.assign(n, -1);
        if (detail.isArray())
            for (const Value& entry : detail.array()) {
                // Accepts, for this factor, only the shape cGravaDetalheEstat writes: identifier,
                // percent and counts array. If several entries match, the last one wins, because
                // the counts are reset for each.
                if (!entry.isArray() || entry.size() != 3 || !entry.at(1).isText() ||
                    entry.at(1).text() != f || !entry.at(3).isArray())
                    continue;
                e.lAchada = true;
                e.nPerc = inteiroEntre(entry.at(2), 0, 100);
                e.anQtd.assign(n, -1);
                const Array& counts = entry.at(3).array();
                // Extra counts are ignored and missing ones stay -1; each kept count must be a
                // whole number from 0 to 999.
                for (std::size_t i = 0; i < n && i < counts.size(); ++i)
                    e.anQtd[i] = inteiroEntre(counts[i], 0, 999);
            }
        out.push_back(std::move(e));
    }
    return out;
}

std::string cGravaDetalheEstat(const std::vector<EntradaEstat>& entries) {
    Array detail;
    for (const EntradaEstat& e : entries) {
        Array counts;
        // Unanswered counts are written as -1 and come back as -1, since inteiroEntre rejects
        // them.
        for (int c : e.anQtd)
            counts.emplace_back(c);
        detail.emplace_back(Array{Value(e.cId), Value(e.nPerc), Value(std::move(counts))});
    }
    return CSTRCOMPILAVEL(Value(std::move(detail)));
}

std::string CCAMPOQTD(int count) {
    // A blank field marks an unanswered count, e.g. 7 gives "  7" and -1 gives three spaces;
    // NSTOREQTD reads either back.
    return count < 0 ? std::string(3, ' ') : direita3(count);
}

std::string CCAMPORELQTD(int count) {
    // The report shows "---" in place of a blank for an unanswered count.
    return count < 0 ? std::string("---") : direita3(count);
}

int NSTOREQTD(std::string_view field) {
    const std::size_t a = field.find_first_not_of(' ');
    if (a == std::string_view::npos) return -1;
    const std::size_t b = field.find_last_not_of(' ');
    const std::string_view digits = field.substr(a, b - a + 1);
    // More than nine digits is refused, which keeps the int accumulation below overflow; a blank
    // field gives -1, the unanswered mark.
    if (digits.size() > 9) return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

void linhasRelEstatRo(const Value& detail, const std::vector<std::string>& factors, int totalPoints,
                      std::vector<std::string>& lines, std::vector<std::string>& values) {
    // `lines` and `values` stay parallel, one value per line, empty for headings and spacers;
    // factors with no entry are left out.
    lines.clear();
    values.clear();
    const FlagsEstatRo flags = CONDSESTATRO(totalPoints);
    for (const EntradaEstat& e : aeLeDetalheEstat(detail, factors)) {
        if (!e.lAchada) continue;
        if (!lines.empty()) {
            // A "\r" line separates one factor's block from the one before.
            lines.emplace_back("\r");
            values.emplace_back();
        }
        lines.push_back("Estatísticas de indicadores de "_w + CTEXTOFATOR(e.cId, 1) + ":");
        values.emplace_back();
        lines.emplace_back();
        values.emplace_back();
        for (int i = 1; i <= static_cast<int>(e.anQtd.size()); ++i) {
            if (!lEstatPedida(e.cId, i, flags)) continue;
            // A blank line opens the second block of statistics, such as before IECN for "j".
            if (lIniciaBloco(e.cId, i)) {
                lines.emplace_back();
                values.emplace_back();
            }
            lines.push_back("    " + CNOMEESTATRO(e.cId, i));
            values.push_back(CCAMPORELQTD(e.anQtd[static_cast<std::size_t>(i - 1)]));
        }
    }
}

} // namespace vorlap
