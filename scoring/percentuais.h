#pragma once
// Item percentages and score details in whole tenths of a percent, the exact form in which the
// scoring systems compute, compare and print them: 72.5% is 725, and -1 is the empty score.
// Doubles are met only at the interface with the tables (llround(x * 10)).
//
// A score detail is a value text (a list literal). Details travel between examiners' files, so
// they are read only with the value-text parser and defensively: a missing or non-number entry,
// or a detail that is not a list, reads as empty percentages, and nothing reads past a list.

#include "support/value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

inline constexpr int kPercVazio = -1;

// A percentage given as a double in tenths: any negative value is the empty score.
int paraDecimos(double percent);
double deDecimos(int tenths);
// A numeric field's stored text ("  70.1", " -1.0") in tenths, read exactly and rounded half
// away from zero; a blank or malformed text, or a negative number, is the empty score.
int decimosDoCampo(std::string_view stored);

// The shortest text: "72.5", "100", "0"; the empty score gives "-1".
std::string cDecimosSimples(int tenths);
// Rounded half away from zero to `decimals` (0 or 1) and right-aligned in `width`.
std::string cDecimosLargura(int tenths, int width, int decimals);

// The arithmetic mean rounded half away from zero to a tenth; empty when any part is empty or
// there is none.
int nMediaDecimos(const std::vector<int>& parts);

// The first `count` entries of a list value in tenths (missing, non-number or negative
// entries, and every entry of a value that is not a list, are empty).
std::vector<int> anLeDecimos(const Value& list, std::size_t count);
// The same from a detail text.
std::vector<int> anLeDetalhe(std::string_view detail, std::size_t count);
// Every entry of a detail text that is a list (none for another value), in tenths.
std::vector<int> anLeDetalheTodo(std::string_view detail);
// The detail text of a list of percentages: "{80,60,70,-1}".
std::string cDetalheDecimos(const std::vector<int>& parts);

// Percentage texts of the scoring-system base: 3 wide without decimals, "----" for empty;
// simple: the shortest text + "%", "---" for empty.
std::string cTxtPercBase(int tenths, bool simple);
// Of the excellence model: 5 wide with one decimal ("------" for empty), or simple as above.
std::string cTxtPercExc(int tenths, bool simple);
// The base score with its detail: "--- " or the shortest text + "% ", then the detail trimmed.
std::string cTxtPercDetBase(int tenths, std::string_view detail);
// The shortest text + "%" (or "---"), then, when parts are given, " (" + each part the same
// way, separated by ", ", + ")".
std::string cTxtPercDetPartes(int tenths, const std::vector<int>* parts);
// Each part 3 wide without decimals + "%", or "----".
std::vector<std::string> acTxtPartes(const std::vector<int>& parts);

// --- results-statistics details ------------------------------------------------------------

// The results factors of the excellence model, in their order.
const std::vector<std::string>& acFatoresResultado();
// Number of statistics of a results factor (5, 8, 6, 4 for "m", "j", "l", "n"; 0 otherwise).
int nEstatisticasFator(std::string_view factor);
// The empty detail: per factor {id, -1, {-1 per statistic}}.
std::string CDETESTATVAZIO(const std::vector<std::string>& factors = acFatoresResultado());
// The factor percentages held in a detail text, in factor order (each matching entry adds its
// percentage; a percentage that is not a number is empty).
std::vector<int> ANESTATSUBPERC(std::string_view detail,
                                const std::vector<std::string>& factors = acFatoresResultado());
// Whether a value read back is a results-statistics detail: a non-empty list of lists of
// exactly {text, number, list}.
bool lDetalheEstatistico(const Value& detail);

} // namespace vorlap
