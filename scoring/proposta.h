#pragma once
// The automatic score proposal of the excellence model, without windows or tables: from the
// improvement opportunities of a process item's comments, per scoring factor the number of
// "[PG]" requirements that no opportunity marks with a lack of that factor, and from these the
// four macro-factor percentages (Enfoque, Aplicação, Aprendizado, Integração) by the bands of
// the criteria set's total points. Shares are compared as integers, never as doubles.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace vorlap {

// One comment as the scan reads it, in index order (code, then requirement index).
struct ComentarioProposta {
    std::string cCodCrit;   // item and topic code
    int nIndReq = 0;        // requirement index
    int nPFOM = 0;          // 3 and 4 are improvement opportunities
    std::string cAtrib;     // factor string
    bool lIgnorado = false; // a voided team-report comment
};

struct EntradaProposta {
    int nPG = 0, nEV = 0, nCE = 0; // the item's requirements of classes 1, 2, 3
    double nTotalPontos = 0;
    std::vector<ComentarioProposta> comentarios;
    // The requirement classes of a code.
    std::function<std::vector<int>(const std::string& code)> classesReqs;
};

// The fifteen factor letters of the bands, in the order of the situation report.
inline constexpr char kLetrasProposta[] = "AC#$VJU@BEYQSW-";

struct ResultadoProposta {
    std::array<int, 4> anPerc{0, 0, 0, 0}; // whole percentages K, L, M, N
    std::array<int, 15> anContador{};      // per letter of kLetrasProposta
    int nContEV = 0;                       // counter "&"
    int nContCE = 0;                       // counter "%"
    bool lSemRegras = false;               // the total of points has no bands
};

ResultadoProposta propoePercentuais(const EntradaProposta& input);

// The error shown when the total of points has no bands.
std::string cMsgSemRegras();

// The situation report: "Situação " + doItem + " " + item, each letter's counter, then the
// "[EV]" and "[CE]" counters.
std::string cSituacaoProposta(const std::string& doItem, const std::string& item,
                              const EntradaProposta& input, const ResultadoProposta& result);

} // namespace vorlap
