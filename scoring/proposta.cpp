/*
 * Proposes the four process percentages of an item from the examiner's comments on it, and prints
 * the counters behind the proposal. propoePercentuais first runs one counter per letter of
 * kLetrasProposta, starting at nPG, plus EV and CE counters starting at nEV and nCE, and lowers
 * them from groups of comments. It then turns the counters into shares and applies the band rules
 * of the item's total points, each rule only able to lower a macro-factor. cSituacaoProposta
 * prints the counters of a result together with the pool sizes from the same input.
 */
#include "scoring/proposta.h"

#include "scoring/catalogo.h"
#include "support/recortes.h"
#include "support/text1252.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorlap {

namespace {

// Number of letter counters; the loops read this many characters of kLetrasProposta.
constexpr int kLetras = 15;

int indiceLetra(char c) {
    // strchr matches the terminator when c is '\0', hence the extra test; a character outside the
    // table gives -1.
    const char* p = std::strchr(kLetrasProposta, c);
    return (p && c != '\0') ? static_cast<int>(p - kLetrasProposta) : -1;
}

// A share c / n x 100 compared as integers; a share over no requirement is 100.
struct Parcela {
    long long c = 0, n = 0;
    // Integer comparison avoids rounding: c = 3, n = 10 meets 30, while c = 2, n = 7 (28.6%) does
    // not; with no requirements (n = 0) every share is met.
    bool pelo(int percent) const { return n == 0 || 100 * c >= percent * n; }
};

int regraDezenas(const Parcela& s) {
    if (s.pelo(100)) return 100;
    // At 30% or more the share is truncated to tens: c = 7, n = 10 gives 70 and c = 4, n = 9 gives
    // 40; n = 0 already returned 100 above, so there is no division by zero.
    if (s.pelo(30)) return static_cast<int>(10 * s.c / s.n) * 10;
    // Below 30%, any count gives 20 and none gives 0.
    return s.c > 0 ? 20 : 0;
}

int regraQuintos(const Parcela& s) {
    // Below 30% the result is 20 even when c is 0; only n = 0 reaches 100 with no count.
    if (s.pelo(90)) return 100;
    if (s.pelo(70)) return 80;
    if (s.pelo(50)) return 60;
    if (s.pelo(30)) return 40;
    return 20;
}

} // namespace

// The message for totals with no band rules, the case propoePercentuais flags with lSemRegras.
std::string cMsgSemRegras() {
    return "SisPon:AutoPonEnfApl() - Não há regras para cálculo automático"_w;
}

ResultadoProposta propoePercentuais(const EntradaProposta& in) {
    ResultadoProposta r;
    std::array<long long, kLetras> cont;
    // Each group can lower a counter by at most one, and the counters are clamped at zero after
    // the scan.
    cont.fill(in.nPG);
    long long contEV = in.nEV, contCE = in.nCE;

    // 1. The scan: groups of consecutive comments of one code and requirement index.
    const auto& coms = in.comentarios;
    std::string codigoTipos;
    std::vector<int> tipos;
    bool temTipos = false;
    std::size_t i = 0;
    // Only consecutive comments with the same cCodCrit and nIndReq form a group; equal keys split
    // by other comments form separate groups.
    while (i < coms.size()) {
        const std::string& codigo = coms[i].cCodCrit;
        const int req = coms[i].nIndReq;
        // Types are looked up again only when the code differs from the previous group's; without
        // classesReqs every type is 0.
        if (!temTipos || codigo != codigoTipos) {
            tipos = in.classesReqs ? in.classesReqs(semBrancos(codigo)) : std::vector<int>{};
            codigoTipos = codigo;
            temTipos = true;
        }
        // nIndReq is 1-based: requirement 1 reads tipos[0], and an index outside the list gives
        // type 0.
        const int tipo = (req >= 1 && req <= static_cast<int>(tipos.size()))
                             ? tipos[static_cast<std::size_t>(req - 1)]
                             : 0;
        std::string letras;
        for (; i < coms.size() && coms[i].cCodCrit == codigo && coms[i].nIndReq == req; ++i) {
            const ComentarioProposta& c = coms[i];
            // Only non-ignored comments with nPFOM 3 or 4 count; every other comment leaves the
            // counters alone.
            if ((c.nPFOM != 3 && c.nPFOM != 4) || c.lIgnorado) continue;
            switch (tipo) {
            case 1:
                // An attribute containing 'A' replaces what the group has collected with a fixed
                // letter list; later comments of the group still append to it.
                if (c.cAtrib.find('A') != std::string::npos)
                    letras = "AC#$VJU@BEYQSW";
                else
                    letras += semBrancos(c.cAtrib);
                break;
            case 2:
                // Type 2 and type 3 groups reduce to a single marker whatever the attributes.
                letras = "&";
                break;
            case 3:
                letras = "%";
                break;
            default:
                letras += semBrancos(c.cAtrib);
                break;
            }
        }
        // A code containing '*' zeroes every counter whose letter the group collected, whatever
        // the type; otherwise type 1 lowers each collected letter once, however often it occurs,
        // and type 0 changes nothing.
        if (codigo.find('*') != std::string::npos) {
            for (int k = 0; k < kLetras; ++k)
                if (letras.find(kLetrasProposta[k]) != std::string::npos) cont[k] = 0;
        } else if (tipo == 1) {
            for (int k = 0; k < kLetras; ++k)
                if (letras.find(kLetrasProposta[k]) != std::string::npos) --cont[k];
        } else if (tipo == 2) {
            if (letras.find('&') != std::string::npos) --contEV;
        } else if (tipo == 3) {
            if (letras.find('%') != std::string::npos) --contCE;
        }
    }
    // Clamped because more groups can name a letter than the pool holds.
    for (auto& c : cont)
        c = std::max(c, 0LL);
    contEV = std::max(contEV, 0LL);
    contCE = std::max(contCE, 0LL);
    // Stored before the bands are chosen, so a result with no rules still carries the counters.
    for (int k = 0; k < kLetras; ++k)
        r.anContador[k] = static_cast<int>(cont[k]);
    r.nContEV = static_cast<int>(contEV);
    r.nContCE = static_cast<int>(contCE);

    // 2. Shares.
    auto s = [&](char letter) { return Parcela{cont[indiceLetra(letter)], in.nPG}; };
    auto c = [&](char letter) { return cont[indiceLetra(letter)]; };
    const Parcela pEV{contEV, in.nEV}, pCE{contCE, in.nCE};
    // The W rules below reach 60 or 100 only while the '-' counter still equals nPG.
    const bool semGrave = c('-') == in.nPG; // p- = 100

    // 3. Bands.
    const long long pontos = std::llround(in.nTotalPontos * 10);
    // apr and intg start at 100; each menor only lowers, so each macro-factor ends at the minimum
    // of its starting value and every rule of its band.
    int enf = std::min(regraDezenas(s('A')), regraQuintos(pCE));
    int apl = std::min(regraDezenas(s('V')), regraQuintos(pEV));
    int apr = 100, intg = 100;
    auto menor = [](int& a, int b) { a = std::min(a, b); };
    switch (pontos) {
    // At 125 points the rules use raw counts: c('C') of 1 caps enf at 60, and 0 caps it at 20.
    case 1250:
        for (char l : {'C', '#', '$'})
            menor(enf, c(l) > 1 ? 100 : c(l) == 1 ? 60 : 20);
        menor(apl, c('J') > 1 ? 100 : c('J') == 1 ? 60 : 20);
        menor(apr, c('U') > 1 ? 100 : c('U') == 1 ? 80 : c('@') > 0 ? 60 : 40);
        menor(intg, c('Y') > 1 ? 100 : c('Y') == 1 ? 80 : 60);
        menor(intg, c('Q') > 1 ? 100 : c('Q') == 1 ? 80 : 60);
        menor(intg, c('W') > 1 && semGrave ? 100 : c('W') == 1 && semGrave ? 60 : 20);
        break;
    case 2500:
        // From 250 points a 30% share can lift a rule to 100, and raw counts decide below it.
        for (char l : {'C', '#', '$'})
            menor(enf, s(l).pelo(30) ? 100 : c(l) > 1 ? 60 : 20);
        menor(apl, s('J').pelo(30) ? 100 : c('J') > 1 ? 60 : 20);
        menor(apr, s('U').pelo(40)   ? 100
                   : s('U').pelo(30) ? 90
                   : c('U') > 1      ? 80
                   : c('U') == 1     ? 60
                   : c('@') >= 1     ? 40
                                     : 20);
        menor(intg, s('Y').pelo(40)   ? 100
                    : s('Y').pelo(30) ? 90
                    : c('Y') > 1      ? 80
                    : c('Y') == 1     ? 60
                                      : 40);
        menor(intg, s('Q').pelo(30) ? 100 : c('Q') > 1 ? 80 : c('Q') == 1 ? 60 : 40);
        menor(intg, s('W').pelo(30) && semGrave ? 100 : c('W') > 1 && semGrave ? 60 : 20);
        break;
    case 5000:
        for (char l : {'C', '#', '$'})
            menor(enf, s(l).pelo(50) ? 100 : s(l).pelo(30) ? 60 : 20);
        menor(apl, s('J').pelo(50) ? 100 : s('J').pelo(30) ? 60 : 20);
        menor(apr, s('U').pelo(60)   ? 100
                   : s('U').pelo(50) ? 90
                   : s('U').pelo(40) ? 80
                   : s('U').pelo(30) ? 70
                   : c('U') > 1      ? 60
                   : c('U') == 1     ? 40
                   : c('@') >= 1     ? 20
                                     : 0);
        // From 500 points B and S add caps of their own; with no B, apr stays at most 60.
        menor(apr, c('B') >= 1 ? 100 : 60);
        menor(intg, s('Y').pelo(60)   ? 100
                    : s('Y').pelo(50) ? 90
                    : s('Y').pelo(40) ? 80
                    : s('Y').pelo(30) ? 70
                    : c('Y') > 1      ? 60
                    : c('Y') == 1     ? 40
                                      : 20);
        menor(intg, s('Q').pelo(50)   ? 100
                    : s('Q').pelo(30) ? 80
                    : c('Q') > 1      ? 60
                    : c('Q') == 1     ? 40
                                      : 20);
        menor(intg, c('S') >= 1 ? 100 : 80);
        menor(intg, s('W').pelo(50) && semGrave ? 100 : s('W').pelo(30) && semGrave ? 60 : 20);
        break;
    case 7500:
        menor(enf, s('C').pelo(70) ? 100 : s('C').pelo(50) ? 80 : 40);
        for (char l : {'#', '$'})
            menor(enf, s(l).pelo(70) ? 100 : s(l).pelo(30) ? 80 : 40);
        menor(apl, s('J').pelo(70) ? 100 : s('J').pelo(50) ? 80 : 40);
        menor(apr, s('U').pelo(70)   ? 100
                   : s('U').pelo(50) ? 80
                   : s('U').pelo(30) ? 60
                   : c('U') > 1      ? 40
                   : c('U') == 1     ? 20
                                     : 0);
        menor(apr, c('B') > 1 ? 100 : c('B') == 1 ? 80 : 60);
        menor(apr, c('E') >= 1 ? 100 : 80);
        menor(intg, s('Y').pelo(70)   ? 100
                    : s('Y').pelo(50) ? 80
                    : s('Y').pelo(30) ? 60
                    : c('Y') > 1      ? 40
                    : c('Y') == 1     ? 20
                                      : 0);
        menor(intg, s('Q').pelo(70)   ? 100
                    : s('Q').pelo(50) ? 80
                    : s('Q').pelo(30) ? 60
                    : c('Q') > 1      ? 40
                    : c('Q') == 1     ? 20
                                      : 0);
        menor(intg, c('S') > 1 ? 100 : c('S') == 1 ? 80 : 60);
        menor(intg, s('W').pelo(70) && semGrave ? 100 : s('W').pelo(50) && semGrave ? 60 : 20);
        break;
    case 10000:
        menor(enf, s('C').pelo(70) ? 100 : s('C').pelo(50) ? 60 : 20);
        for (char l : {'#', '$'})
            menor(enf, s(l).pelo(70) ? 100 : s(l).pelo(30) ? 60 : 20);
        menor(apl, s('J').pelo(70) ? 100 : s('J').pelo(50) ? 60 : 20);
        menor(apr, regraDezenas(s('U')));
        menor(apr, s('B').pelo(30) ? 100 : c('B') >= 1 ? 80 : 60);
        menor(apr, c('E') >= 1 ? 100 : 80);
        menor(intg, regraDezenas(s('Y')));
        menor(intg, s('Q').pelo(90)   ? 100
                    : s('Q').pelo(70) ? 80
                    : s('Q').pelo(50) ? 60
                    : s('Q').pelo(30) ? 30
                    : c('Q') >= 1     ? 20
                                      : 0);
        menor(intg, s('S').pelo(50) ? 100 : s('S').pelo(30) ? 80 : c('S') >= 1 ? 60 : 40);
        menor(intg, s('W').pelo(90) && semGrave ? 100 : s('W').pelo(70) && semGrave ? 60 : 20);
        break;
    default:
        // No bands for this total: the result is flagged and all four percentages are 0.
        r.lSemRegras = true;
        r.anPerc = {0, 0, 0, 0};
        return r;
    }
    // The order is enf, apl, apr, intg.
    r.anPerc = {enf, apl, apr, intg};
    return r;
}

std::string cSituacaoProposta(const std::string& doItem, const std::string& item,
                              const EntradaProposta& in, const ResultadoProposta& r) {
    const std::string crlf = "\r\n";
    // A header line, then each block below starts with CR LF.
    std::string out = "Situação "_w + doItem + " " + item + crlf;
    for (int k = 0; k < kLetras; ++k) {
        const std::string id(1, kLetrasProposta[k]);
        // One line per letter, naming it with CTEXTOFATOR forms 2 and 1 and printing its counter
        // against nPG.
        out += crlf + "[PG] " + CTEXTOFATOR(id, 2) + " (" + CTEXTOFATOR(id, 1) +
               "): " + std::to_string(r.anContador[k]) + " de " + std::to_string(in.nPG);
    }
    // An empty line precedes the EV and CE totals.
    out += crlf + crlf + "[EV]: " + std::to_string(r.nContEV) + " de " + std::to_string(in.nEV);
    out += crlf + crlf + "[CE]: " + std::to_string(r.nContCE) + " de " + std::to_string(in.nCE);
    return out;
}

} // namespace vorlap
