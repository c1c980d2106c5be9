/*
 * Implements the excellence model for the two award levels. The constructors hand the base a
 * factor table of four process macro-factors followed by four results factors, with plan E
 * identified as "MacFat" and detail kind 4. Each method then branches on
 * criterios().nTipoCrit(item): type 1, a process item, keeps a list of macro-factor percentages
 * edited in GETPONPERCFATORES; type 2, a results item, keeps a statistics detail edited in
 * GETPONESTATRO. anAutoEnfApl proposes whole percentages from the item's requirements and
 * comments. lAutoCalcPerc and the editor's recalculation action multiply those by ten and average
 * them with nMediaDecimos.
 */
#include "scoring/sisponexc.h"

#include "scoring/catalogo.h"
#include "scoring/getponestatro.h"
#include "scoring/getponpercfatores.h"
#include "scoring/percentuais.h"
#include "scoring/proposta.h"
#include "support/recortes.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <cmath>

namespace vorlap {

namespace {

// Each results row lists only itself as sub-factor; both tables append these rows after the
// process rows, so type-2 rows always follow the type-1 rows.
std::vector<LINHAFATOR> resultados() {
    return {{"m", 2, {"m"}}, {"j", 2, {"j"}}, {"l", 2, {"l"}}, {"n", 2, {"n"}}};
}

// Differs from tabelaCCE only in the extra "B" under M and "S" under N.
std::vector<LINHAFATOR> tabelaRE() {
    std::vector<LINHAFATOR> t{{"K", 1, {"A", "C", "#", "$"}},
                              {"L", 1, {"V", "J"}},
                              {"M", 1, {"U", "@", "B"}},
                              {"N", 1, {"Y", "Q", "S", "W", "-"}}};
    for (auto& r : resultados())
        t.push_back(r);
    return t;
}

std::vector<LINHAFATOR> tabelaCCE() {
    std::vector<LINHAFATOR> t{{"K", 1, {"A", "C", "#", "$"}},
                              {"L", 1, {"V", "J"}},
                              {"M", 1, {"U", "@"}},
                              {"N", 1, {"Y", "Q", "W", "-"}}};
    for (auto& r : resultados())
        t.push_back(r);
    return t;
}

} // namespace

// Plan C gets an empty identifier and detail kind 0; only plan E carries the macro-factor detail.
SISPONEXC::SISPONEXC(std::shared_ptr<CRITERIOSPON> criteria, std::shared_ptr<LEITURASPON> readers,
                     int factorSet, std::vector<LINHAFATOR> factorTable)
    : SISPONBASE(std::move(criteria), std::move(readers), "MacFat", "", 4, 0, factorSet,
                 std::move(factorTable)) {}

SISPONRE::SISPONRE(std::shared_ptr<CRITERIOSPON> criteria, std::shared_ptr<LEITURASPON> readers)
    : SISPONEXC(std::move(criteria), std::move(readers), 3, tabelaRE()) {}

SISPONCCE::SISPONCCE(std::shared_ptr<CRITERIOSPON> criteria, std::shared_ptr<LEITURASPON> readers)
    : SISPONEXC(std::move(criteria), std::move(readers), 4, tabelaCCE()) {}

// A process item gets one empty mark per type-1 factor, e.g. "{-1,-1,-1,-1}" for four factors; any
// other item type gets an empty string.
std::string SISPONEXC::cDetPonVazio(int, const std::string& item) {
    switch (criterios().nTipoCrit(item)) {
    case 1:
        return cDetalheDecimos(std::vector<int>(acIdFator(1).size(), kPercVazio));
    case 2:
        return CDETESTATVAZIO(acIdFator(2));
    default:
        return {};
    }
}

// Item and detail are ignored; only the score, converted to tenths, shapes the text.
std::string SISPONEXC::cTxtPerc(int, const std::string&, double score, const std::string&,
                                bool simple) {
    return cTxtPercExc(paraDecimos(score), simple);
}

bool SISPONEXC::partes(const std::string& item, const std::string& detail, std::vector<int>& out) {
    // A blank detail is rejected before the item type is asked, so callers fall back to the
    // score-only text.
    if (soBrancos(detail)) return false;
    switch (criterios().nTipoCrit(item)) {
    case 1:
        out = anLeDetalhe(detail, acIdFator(1).size());
        return true;
    case 2:
        out = ANESTATSUBPERC(detail, acIdFator(2));
        return true;
    default:
        return false;
    }
}

std::string SISPONEXC::cTxtPercDet(int, const std::string& item, double score,
                                   const std::string& detail) {
    std::vector<int> values;
    const bool has = partes(item, detail, values);
    // Without parsed parts a null pointer is passed and the text shows the score alone; with
    // parts, e.g. 65 and {80,60,70,50}, it reads "65% (80%, 60%, 70%, 50%)".
    return cTxtPercDetPartes(paraDecimos(score), has ? &values : nullptr);
}

std::vector<std::string> SISPONEXC::acTxtSubPerc(int plan, const std::string& item,
                                                 const std::string& detail) {
    std::vector<int> values;
    // Empty both when the plan has no sub-percentages and when the detail cannot be split.
    if (!lUsaSubPerc(plan) || !partes(item, detail, values)) return {};
    return acTxtPartes(values);
}

EDITORPON* SISPONEXC::oGetPon(int, JANELA* dialog, const std::string& item, double score,
                              const std::string& detail, int examiner, int candidate) {
    // No dialog, or an item that is neither process nor results, gives no editor.
    if (!dialog) return nullptr;
    switch (criterios().nTipoCrit(item)) {
    case 1:
        break;
    case 2:
        return (new GETPONESTATRO)
            ->Cria(dialog, item, score, detail, acIdFator(2),
                   static_cast<int>(std::llround(criterios().nTotalPontos())),
                   criterios().cTraduz("item"));
    default:
        return nullptr;
    }
    std::vector<GETPONPERCFATORES::Fator> factors;
    for (const std::string& id : acIdFator(1))
        factors.push_back({id, CTEXTOFATOR(id, 1), anOpcPercFator(id)});
    // The third flag is set only for a candidate's consensus score, that is, with no examiner.
    GETPONPERCFATORES::Textos texts{criterios().cTraduz("item"), criterios().cTraduz("o item"),
                                    examiner == 0 && candidate != 0};
    GETPONPERCFATORES::AcaoProposta recalc;
    GETPONPERCFATORES::AcaoSituacao situation;
    // Both actions stay empty for a revised score (examiner and candidate both 0), and the editor
    // then offers no recalculation or situation buttons. The lambdas capture this, so the model
    // must outlive the editor. Comments are read only when an action runs.
    if (examiner != 0 || candidate != 0) {
        recalc = [this, examiner, candidate, item] {
            std::vector<int> tenths;
            // Proposed whole percentages are multiplied by ten so that they match the tenths the
            // editor and the detail use.
            for (int p : anAutoEnfApl(examiner, candidate, item, false))
                tenths.push_back(p * 10);
            return tenths;
        };
        situation = [this, examiner, candidate, item] {
            // Only the report matters here; the proposal is discarded, so showing the situation
            // changes no value.
            anAutoEnfApl(examiner, candidate, item, true);
        };
    }
    return (new GETPONPERCFATORES)
        ->Cria(dialog, item, detail, std::move(factors), std::move(texts), nMediaDecimos,
               std::move(recalc), std::move(situation));
}

bool SISPONEXC::lTemAssistente(const std::string&, int) {
    return false;
}

std::vector<int> SISPONEXC::anAutoEnfApl(int examiner, int candidate, const std::string& item,
                                         bool show) {
    CRITERIOSPON& crit = criterios();
    EntradaProposta in;
    // Fills the counts of [PG], [EV] and [CE] requirements of the item, which the proposal weighs.
    crit.QtdReqsItem(item, in.nPG, in.nEV, in.nCE);
    in.nTotalPontos = crit.nTotalPontos();
    // A non-zero examiner selects that examiner's comments; otherwise the candidate's team
    // comments are read. Without readers the proposal sees no comments.
    if (LEITURASPON* readers = leituras())
        in.comentarios = examiner != 0 ? readers->comentariosExaminador(examiner, item)
                                       : readers->comentariosEquipe(candidate, item);
    in.classesReqs = [&crit](const std::string& code) { return crit.anClassesReqs(code); };
    const ResultadoProposta r = propoePercentuais(in);
    // A total of points without rules is only reported; the returned percentages are still used.
    if (r.lSemRegras) ERRO(cMsgSemRegras());
    if (show) INFORMACAO(cSituacaoProposta(crit.cTraduz("do item"), item, in, r));
    return {r.anPerc.begin(), r.anPerc.end()};
}

// E.g. parts 80, 60, 70 and 50 become 800, 600, 700 and 500 tenths, whose mean of 650 converts
// back to 65.
double SISPONEXC::nCalcPercItem(const std::vector<double>& parts) {
    std::vector<int> tenths;
    for (double p : parts)
        tenths.push_back(paraDecimos(p));
    return deDecimos(nMediaDecimos(tenths));
}

bool SISPONEXC::lAutoCalcPerc(int examiner, int candidate, const std::string& item, double& score,
                              std::string& detail) {
    // Only process items are computed; for any other item, false is returned and score and detail
    // are left untouched.
    if (criterios().nTipoCrit(item) != 1) return false;
    std::vector<int> tenths;
    for (int p : anAutoEnfApl(examiner, candidate, item, false))
        tenths.push_back(p * 10);
    // E.g. proposals 50, 50, 90 and 90 become tenths 500, 500, 900 and 900, giving score 70 and
    // detail "{50,50,90,90}".
    score = deDecimos(nMediaDecimos(tenths));
    detail = cDetalheDecimos(tenths);
    return true;
}

} // namespace vorlap
