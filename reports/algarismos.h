#pragma once
// The one-decimal figures of the score, percentage and alignment tables, worked in whole
// tenths: 72.5 is 725, and -1 is the empty score. A numeric field of one decimal is read as
// tenths once; points, points lost and percentages of a total are computed and rounded in
// integers (half away from zero), and their texts are made from the integers.
#include <string>

namespace vorlap {

// A one-decimal field's value in tenths; any negative value is the empty score (-1).
long long nDecimosDe(double value);
// a / b rounded half away from zero (b not 0).
long long nDivArredonda(long long a, long long b);
// The points that a percentage earns of a maximum: max x perc / 100, to a tenth; -1 for the
// empty score.
long long nPontosDecimos(long long maxTenths, long long percTenths);
// The points lost: max x (100 - perc) / 100, to a tenth; -1 for the empty score.
long long nPerdaDecimos(long long maxTenths, long long percTenths);
// "21.8", "0.0", "100.0", right-aligned in `width` when it is wider than the text.
std::string cDecimos(long long tenths, int width = 0);
// The percentage of a total, sum x 100 / max to a tenth, + "%"; "---" when the maximum is 0.
std::string cPercDoTotal(long long sumTenths, long long maxTenths);
// The alignment, C x 100 / (C + NC) rounded to a whole number, + "%"; "---" when C + NC is 0.
std::string cAlinhamento(long long conforming, long long nonConforming);
// The six dashes of an unscored figure.
std::string cTracos();

} // namespace vorlap
