/*
 * Integer arithmetic in tenths behind the report figures. A double becomes tenths once in
 * nDecimosDe. Points and percentages are products divided with rounding half away from zero in
 * nDivArredonda. Percentages are in tenths too, so a full 100% is 1000. The texts are built from
 * the integers, so no floating rounding reaches the printed digits.
 */
#include "reports/algarismos.h"

#include <cmath>

namespace vorlap {

long long nDecimosDe(double value) {
    if (!std::isfinite(value) || value < 0) return -1;
    // The cap keeps value * 10 well inside long long for llround.
    if (value > 1e12) value = 1e12;
    return std::llround(value * 10);
}

long long nDivArredonda(long long a, long long b) {
    if (b == 0) return 0;
    if (b < 0) {
        a = -a;
        b = -b;
    }
    const long long q = a / b;
    const long long r = a % b;
    // Worked example: 7 / 2 gives q 3 and r 1, and 2 * 1 >= 2, so the result is 4. -7 / 2 gives q
    // -3 and r -1, so the result is -4. Halves always move away from zero.
    if (2 * (r < 0 ? -r : r) >= b) return a < 0 ? q - 1 : q + 1;
    return q;
}

long long nPontosDecimos(long long maxTenths, long long percTenths) {
    if (percTenths < 0) return -1;
    // Worked example: max 250 (25.0) at 875 (87.5%) gives 218750 / 1000 = 218.75, which rounds to
    // 219, shown as 21.9.
    return nDivArredonda(maxTenths * percTenths, 1000);
}

long long nPerdaDecimos(long long maxTenths, long long percTenths) {
    if (percTenths < 0) return -1;
    return nDivArredonda(maxTenths * (1000 - percTenths), 1000);
}

std::string cDecimos(long long tenths, int width) {
    const bool neg = tenths < 0;
    const long long a = neg ? -tenths : tenths;
    // The sign is added separately because -5 tenths has a / 10 of 0. -5 gives "-0.5".
    std::string s = (neg ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
    if (width > 0 && static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string cPercDoTotal(long long sumTenths, long long maxTenths) {
    if (maxTenths == 0) return "---";
    return cDecimos(nDivArredonda(sumTenths * 1000, maxTenths)) + "%";
}

std::string cAlinhamento(long long conforming, long long nonConforming) {
    const long long n = conforming + nonConforming;
    if (n == 0) return "---";
    // Worked example: 2 conforming and 1 not gives 200 / 3 = 66.67, which rounds to "67%".
    return std::to_string(nDivArredonda(conforming * 100, n)) + "%";
}

std::string cTracos() {
    return "------";
}

} // namespace vorlap
