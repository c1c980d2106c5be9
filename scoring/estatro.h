#pragma once
// The results items of the excellence model: the indicator statistics of each results factor,
// which of them are asked at which points total, the rules that turn the counts into the
// factor's percentage, the score detail that keeps percentages and counts, and the lines of the
// statistics report. Pure computation over plain inputs, whole numbers only: ratios compare as
// 100·c ≥ k·n and deciles are ⌊10c/n⌋·10.

#include "support/value.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

// Number of statistics of a results factor ("m" 5, "j" 8, "l" 6, "n" 4; 0 otherwise).
int NQTDESTATFAT(std::string_view factor);
// The label of a statistic (counted from 1); "" outside the factor's statistics.
std::string CNOMEESTATRO(std::string_view factor, int number);
// The statistic's code: the label's text before " = " ("ISHR").
std::string cCodEstatRo(std::string_view factor, int number);

// The eight flags of the optional statistics at a points total (IEF8x, ICC8x, IECC8x, IENL,
// IENE, IARF8x, IEARF8x, INMN and INPE).
using FlagsEstatRo = std::array<bool, 8>;
FlagsEstatRo CONDSESTATRO(int totalPoints);
// Whether the statistic is asked under the flags.
bool lEstatPedida(std::string_view factor, int number, const FlagsEstatRo& flags);
// Whether a gap of a new block stands before the statistic (IECN, IEARN).
bool lIniciaBloco(std::string_view factor, int number);

// The outcome of a factor's rule. Kind 1: a percentage computed from a complete set; kind 2: a
// message (the percentage is -1); kind 3: a consistency warning (the percentage is left as it
// was, `nPerc` is then meaningless).
struct ResultadoEstat {
    int nTipo = 2;
    int nPerc = -1;
    std::string cTexto;
};

inline constexpr const char* kMsgPreencha =
    "Preencha todos os campos acima para calcular percentual";
inline constexpr const char* kMsgSemRegras = "ERRO - Faltam regras";

// The rule of a results factor at a points total over its counts (one per statistic, -1 for
// an empty field; a short list counts as empty fields). Statistics not asked count as 0.
ResultadoEstat regraEstatRo(std::string_view factor, int totalPoints,
                            const std::vector<int>& counts);

// The item percentage in tenths of the factor percentages (whole): -1 when any is -1 or there
// is none, else the mean rounded half away from zero to a tenth.
int nPercItemEstat(const std::vector<int>& factorPercs);

// --- the score detail ---------------------------------------------------------------------

struct EntradaEstat {
    std::string cId;
    int nPerc = -1;
    std::vector<int> anQtd; // as many as the factor's statistics, -1 for empty
    bool lAchada = false;   // the detail held a well-formed entry of the factor
};

// The entries of a detail value for the factors, in factor order. The last well-formed entry
// of a factor counts; a missing or malformed one reads as the empty entry. Percentages outside
// 0-100, counts outside 0-999 and anything that is not a whole number read as -1; counts lists
// are padded with -1 or cut to the factor's statistics.
std::vector<EntradaEstat> aeLeDetalheEstat(const Value& detail,
                                           const std::vector<std::string>& factors);
// The detail text of entries: {{"m",100,{10,6,-1,4,3}},...}.
std::string cGravaDetalheEstat(const std::vector<EntradaEstat>& entries);

// The 3-character field text: blanks for a negative count, else right-aligned in 3.
std::string CCAMPOQTD(int count);
// The 3-character report text: "---" for a negative count, else right-aligned in 3.
std::string CCAMPORELQTD(int count);
// -1 for a blank text, else its whole value (digits only; anything else is -1).
int NSTOREQTD(std::string_view field);

// The statistics report of a detail value: for every factor found in the detail, in factor
// order, a line of a carriage return alone before every factor but the first, the heading, an
// empty line, then "    " + label per asked statistic with its count (an empty line before a
// second block). `values` runs parallel to `lines` ("" where a line has no value).
void linhasRelEstatRo(const Value& detail, const std::vector<std::string>& factors, int totalPoints,
                      std::vector<std::string>& lines, std::vector<std::string>& values);

} // namespace vorlap
