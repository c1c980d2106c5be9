/*
 * Converts item percentages between doubles, stored field text and whole tenths, formats tenths
 * for the scoring screens, and reads and writes score details as value texts. Reading goes through
 * UVALOREXP and anLeDecimos, which fill a vector of fixed length with kPercVazio before taking any
 * number, so short or malformed details give empty entries instead of errors. Writing goes through
 * deDecimos and CSTRCOMPILAVEL. The results-statistics helpers share one entry per factor, {id,
 * percentage, list of statistics}: CDETESTATVAZIO writes it, ANESTATSUBPERC reads the percentage
 * back and lDetalheEstatistico checks its shape.
 */
#include "scoring/percentuais.h"

#include "support/recortes.h"
#include "support/valuetext.h"

#include <cmath>
#include <cstdint>

namespace vorlap {

int paraDecimos(double percent) {
    // NaN and the infinities become the empty score, like any negative, so llround only ever sees
    // a finite value.
    if (!std::isfinite(percent) || percent < 0) return kPercVazio;
    if (percent > 1e8) percent = 1e8; // no score comes near; keeps the conversion defined
    // Rounds half away from zero: 72.25 becomes 722.5 and then 723.
    return static_cast<int>(std::llround(percent * 10));
}

double deDecimos(int tenths) {
    // Every negative maps back to -1.0, which paraDecimos reads as empty again, so empties survive
    // a round trip.
    return tenths < 0 ? -1.0 : tenths / 10.0;
}

int decimosDoCampo(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    // A sign is accepted so that " -1.0" is read to the end; the minus only marks the text as
    // empty in the final check.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::int64_t whole = 0;
    int digits = 0;
    // At most nine integer digits are taken; with a tenth digit the loop stops on a digit, the end
    // check fails and the text is empty.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 9) {
        whole = whole * 10 + (s[i++] - '0');
        ++digits;
    }
    int tenth = 0, hundredth = 0, decimals = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Only the first two decimals count; later digits are consumed but ignored, so
            // "70.149" gives 701.
            if (decimals == 0)
                tenth = s[i] - '0';
            else if (decimals == 1)
                hundredth = s[i] - '0';
            ++decimals;
            ++i;
        }
    }
    while (i < s.size() && s[i] == ' ')
        ++i;
    // Rejects trailing characters, a text with no digit at all such as "." or all blanks, and any
    // negative number.
    if (i != s.size() || digits + decimals == 0 || negative) return kPercVazio;
    // The hundredth rounds the tenth up at 5 or more: "  70.15" reads 70, 1 and 5 and gives 702;
    // "70.1" gives 701.
    return static_cast<int>(whole * 10 + tenth + (hundredth >= 5 ? 1 : 0));
}

std::string cDecimosSimples(int tenths) {
    if (tenths < 0) return "-1";
    // 725 gives "72" plus ".5"; 1000 gives "100" because the remainder is 0.
    std::string s = std::to_string(tenths / 10);
    if (tenths % 10 != 0) s += "." + std::to_string(tenths % 10);
    return s;
}

std::string cDecimosLargura(int tenths, int width, int decimals) {
    std::string s;
    // Empty is written as -1 in the requested shape; with no decimals the tenths round half up, so
    // 725 gives (725 + 5) / 10 = 73.
    if (tenths < 0)
        s = decimals > 0 ? "-1.0" : "-1";
    else if (decimals > 0)
        s = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    else
        s = std::to_string((tenths + 5) / 10);
    // A text wider than the column becomes that many asterisks, none for a non-positive width:
    // 1000 at width 3 with one decimal is "100.0", so "***".
    if (static_cast<int>(s.size()) > width) return std::string(width > 0 ? width : 0, '*');
    // Pads on the left: 725 at width 5 with one decimal gives " 72.5".
    return std::string(width - s.size(), ' ') + s;
}

int nMediaDecimos(const std::vector<int>& parts) {
    if (parts.empty()) return kPercVazio;
    std::int64_t sum = 0;
    for (int p : parts) {
        if (p < 0) return kPercVazio;
        sum += p;
    }
    const std::int64_t n = static_cast<std::int64_t>(parts.size());
    // (2·sum + n) / (2n) is floor(sum / n + 1/2) in integers: {725, 700} gives 2852 / 4 = 713 for
    // the mean 712.5.
    return static_cast<int>((2 * sum + n) / (2 * n)); // half away from zero, all parts >= 0
}

std::vector<int> anLeDecimos(const Value& list, std::size_t count) {
    // Pre-filling fixes the length at count whatever the list holds, so callers may index up to
    // count - 1.
    std::vector<int> out(count, kPercVazio);
    if (!list.isArray()) return out;
    const Array& a = list.array();
    for (std::size_t i = 0; i < count && i < a.size(); ++i)
        if (a[i].isNumber()) out[i] = paraDecimos(a[i].number());
    return out;
}

std::vector<int> anLeDetalhe(std::string_view detail, std::size_t count) {
    return anLeDecimos(UVALOREXP(detail), count);
}

std::vector<int> anLeDetalheTodo(std::string_view detail) {
    const Value v = UVALOREXP(detail);
    return anLeDecimos(v, v.size());
}

std::string cDetalheDecimos(const std::vector<int>& parts) {
    Array a;
    a.reserve(parts.size());
    for (int p : parts)
        a.emplace_back(deDecimos(p));
    return CSTRCOMPILAVEL(Value(std::move(a)));
}

std::string cTxtPercBase(int tenths, bool simple) {
    // Each empty marker is as wide as the aligned form: three columns plus "%" make "----", and
    // five plus "%" in cTxtPercExc make "------".
    if (tenths < 0) return simple ? "---" : "----";
    return simple ? cDecimosSimples(tenths) + "%" : cDecimosLargura(tenths, 3, 0) + "%";
}

std::string cTxtPercExc(int tenths, bool simple) {
    if (tenths < 0) return simple ? "---" : "------";
    return simple ? cDecimosSimples(tenths) + "%" : cDecimosLargura(tenths, 5, 1) + "%";
}

namespace {
std::string simplesOuVazio(int tenths) {
    return tenths < 0 ? "---" : cDecimosSimples(tenths) + "%";
}
} // namespace

std::string cTxtPercDetBase(int tenths, std::string_view detail) {
    return (tenths < 0 ? std::string("--- ") : cDecimosSimples(tenths) + "% ") + semBrancos(detail);
}

std::string cTxtPercDetPartes(int tenths, const std::vector<int>* parts) {
    // Without parts only the total is written; 725 with parts {800, -1} gives "72.5% (80%, ---)".
    std::string out = simplesOuVazio(tenths);
    if (parts) {
        out += " (";
        for (std::size_t i = 0; i < parts->size(); ++i) {
            if (i > 0) out += ", ";
            out += simplesOuVazio((*parts)[i]);
        }
        out += ")";
    }
    return out;
}

std::vector<std::string> acTxtPartes(const std::vector<int>& parts) {
    std::vector<std::string> out;
    out.reserve(parts.size());
    for (int p : parts)
        out.push_back(p < 0 ? "----" : cDecimosLargura(p, 3, 0) + "%");
    return out;
}

const std::vector<std::string>& acFatoresResultado() {
    // Built once on first use and shared by reference; this order also fixes the order of
    // ANESTATSUBPERC's output.
    static const std::vector<std::string> factors{"m", "j", "l", "n"};
    return factors;
}

int nEstatisticasFator(std::string_view factor) {
    if (factor == "m") return 5;
    if (factor == "j") return 8;
    if (factor == "l") return 6;
    if (factor == "n") return 4;
    // An unknown factor gets an empty statistics list in CDETESTATVAZIO.
    return 0;
}

std::string CDETESTATVAZIO(const std::vector<std::string>& factors) {
    Array detail;
    for (const std::string& f : factors) {
        // "j", for example, gets eight -1 entries.
        Array counts(static_cast<std::size_t>(nEstatisticasFator(f)), Value(-1));
        detail.emplace_back(Array{Value(f), Value(-1), Value(std::move(counts))});
    }
    return CSTRCOMPILAVEL(Value(std::move(detail)));
}

std::vector<int> ANESTATSUBPERC(std::string_view detail, const std::vector<std::string>& factors) {
    std::vector<int> out;
    const Value v = UVALOREXP(detail);
    if (!v.isArray()) return out;
    // Output runs by factor first and entry second, so a factor with no entry adds nothing, one
    // with two entries adds two, and the length need not equal factors.size().
    for (const std::string& f : factors)
        for (const Value& entry : v.array()) {
            if (!entry.isArray() || !entry.at(1).isText() || entry.at(1).text() != f) continue;
            const Value& perc = entry.at(2);
            out.push_back(perc.isNumber() ? paraDecimos(perc.number()) : kPercVazio);
        }
    return out;
}

bool lDetalheEstatistico(const Value& detail) {
    if (!detail.isArray() || detail.array().empty()) return false;
    for (const Value& e : detail.array()) {
        // Each entry needs exactly three elements, read at positions 1, 2 and 3, the same
        // positions ANESTATSUBPERC uses for the id and the percentage.
        if (!e.isArray() || e.size() != 3) return false;
        if (!e.at(1).isText() || !e.at(2).isNumber() || !e.at(3).isArray()) return false;
    }
    return true;
}

} // namespace vorlap
