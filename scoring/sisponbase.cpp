/*
 * Holds the shared answers of a scoring system. SISPONBASE keeps its criteria (SEMCRITERIOS when
 * none is given), the readers, an id and a detail kind per plan, the factor set and the factor
 * table, and answers from them. Editors, assistants, automatic calculation and the score tests
 * answer nothing. Comment validation and divergent items feed crit_ and leituras_ into the regras
 * functions.
 */
#include "scoring/sisponbase.h"

#include "data/base/parmsistema.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "scoring/catalogo.h"
#include "scoring/percentuais.h"
#include "scoring/regras.h"
#include "support/recortes.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

namespace vorlap {

namespace {

// The answers of a scoring object without a criteria tree: no codes, no requirements; the
// words of the evaluation type.
class SEMCRITERIOS : public CRITERIOSPON {
public:
    // Any non-empty code counts as type 1.
    int nTipoCrit(const std::string& code) override { return code.empty() ? 0 : 1; }
    void QtdReqsItem(const std::string&, int& pg, int& ev, int& ce) override { pg = ev = ce = 0; }
    std::vector<int> anClassesReqs(const std::string&) override { return {}; }
    double nTotalPontos() override { return 0; }
    bool lUsaReqs() override { return false; }
    std::vector<std::string> acItens(int) override { return {}; }
    std::string cLstSimples(const std::string& list) override { return list; }
    std::string cTraduz(const std::string& token) override { return CTRADUZTOKEN(token); }
};

} // namespace

SISPONBASE::SISPONBASE(std::shared_ptr<CRITERIOSPON> criteria, std::shared_ptr<LEITURASPON> readers,
                       std::string idE, std::string idC, int detailE, int detailC, int factorSet,
                       std::optional<std::vector<LINHAFATOR>> factorTable)
    : crit_(criteria ? std::move(criteria) : std::make_shared<SEMCRITERIOS>()),
      leituras_(std::move(readers)), idE_(std::move(idE)), idC_(std::move(idC)), detE_(detailE),
      detC_(detailC), conj_(factorSet) {
    // Without a factor table an error is shown and tabFator_ stays empty, so every factor list is
    // empty.
    if (factorTable)
        tabFator_ = std::move(*factorTable);
    else
        ERRO("SisPon:Cria() - Falta estrutura de Fatores de Pontuação"_w);
}

CRITERIOSPON& SISPONBASE::criterios() const {
    return *crit_;
}

// Plan 1 takes the E id; any other plan takes the C id, and nTipoDetPon picks the same way.
std::string SISPONBASE::cIDgetPerc(int plan) {
    return plan == 1 ? idE_ : idC_;
}

int SISPONBASE::nTipoDetPon(int plan) {
    return plan == 1 ? detE_ : detC_;
}

bool SISPONBASE::lUsaSubPerc(int plan) {
    const int kind = nTipoDetPon(plan);
    // Only detail kinds 2, 3 and 4 carry sub-percentages.
    return kind >= 2 && kind <= 4;
}

int SISPONBASE::nConjFatores() {
    return conj_;
}

std::vector<std::string> SISPONBASE::acIdFator(int itemType) {
    std::vector<std::string> out;
    // One macro id per table row of the item type, in table order.
    for (const LINHAFATOR& row : tabFator_)
        if (row.nTipo == itemType) out.push_back(row.cMacro);
    return out;
}

std::vector<std::string> SISPONBASE::acIdSubfat(int itemType) {
    std::vector<std::string> out;
    for (const LINHAFATOR& row : tabFator_)
        if (row.nTipo == itemType) out.insert(out.end(), row.acSub.begin(), row.acSub.end());
    return out;
}

void SISPONBASE::InfoFatores(int, int itemType, std::vector<std::string>& shortNames,
                             std::vector<std::string>& longNames, std::vector<std::string>& ids,
                             Array& fixedTicks) {
    ids = acIdSubfat(itemType);
    shortNames.clear();
    longNames.clear();
    for (const std::string& id : ids) {
        shortNames.push_back(CTEXTOSUBFAT(id, 2));
        longNames.push_back(CTEXTOSUBFAT(id, 1));
    }
    // One empty Value per subfactor, so no tick is fixed.
    fixedTicks.assign(ids.size(), Value());
}

int SISPONBASE::nQtdSubfats(int itemType) {
    return static_cast<int>(acIdSubfat(itemType).size());
}

int SISPONBASE::nMaxSubfats() {
    return std::max(nQtdSubfats(1), nQtdSubfats(2));
}

// Eleven options, 0 to 100 in steps of 10, for every code.
std::vector<double> SISPONBASE::anOpcPercFator(const std::string&) {
    return {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
}

std::string SISPONBASE::cDetPonVazio(int, const std::string&) {
    return {};
}

std::string SISPONBASE::cTxtPerc(int, const std::string&, double score, const std::string&,
                                 bool simple) {
    // The score goes through paraDecimos before formatting.
    return cTxtPercBase(paraDecimos(score), simple);
}

std::string SISPONBASE::cTxtPercDet(int, const std::string&, double score,
                                    const std::string& detail) {
    return cTxtPercDetBase(paraDecimos(score), detail);
}

std::vector<std::string> SISPONBASE::acTxtSubPerc(int plan, const std::string&,
                                                  const std::string& detail) {
    // A blank detail, or a plan whose detail kind is outside 2..4, has no parts.
    if (semBrancos(detail).empty() || !lUsaSubPerc(plan)) return {};
    return acTxtPartes(anLeDetalheTodo(detail));
}

EDITORPON* SISPONBASE::oGetPon(int, JANELA*, const std::string&, double, const std::string&, int,
                               int) {
    return nullptr;
}

std::vector<std::string> SISPONBASE::acItensDesig(std::vector<int> examiners,
                                                  std::vector<bool> selected,
                                                  std::string& allItems) {
    // An empty examiner list takes every examiner who scored NCANDSIS, or none without readers;
    // the selection is dropped so all of them are chosen.
    if (examiners.empty()) {
        examiners = leituras_ ? leituras_->anNumExPont(NCANDSIS) : std::vector<int>{};
        selected.clear();
    }
    const std::vector<std::string> items = crit_->acItens(1);
    const auto scores =
        leituras_ ? leituras_->percRevistos(examiners, items) : std::vector<std::vector<int>>{};
    return acItensDivergentes(
        items, examiners.size(), selected,
        [&](std::size_t e, std::size_t i) {
            // Examiners or items missing from the readers' table answer kPercVazio, which
            // acItensDivergentes skips as no score.
            return e < scores.size() && i < scores[e].size() ? scores[e][i] : kPercVazio;
        },
        [this](const std::string& list) { return crit_->cLstSimples(list); }, allItems);
}

bool SISPONBASE::lNecDiscu(const std::string&, double range, std::string& message) {
    // The message is always filled; only the answer tells whether the discussion is mandatory.
    message = cMsgDiscussao(crit_->cTraduz("item"));
    return lDiscussaoObrigatoria(paraDecimos(range));
}

std::vector<std::string> SISPONBASE::acTstPonREX(int, const std::string&, double,
                                                 const std::string&, bool& grave) {
    // None of the three tests reports anything, and each answers grave false.
    grave = false;
    return {};
}

std::vector<std::string> SISPONBASE::acTstPonItem(int, const std::string&, double,
                                                  const std::string&, bool& grave) {
    grave = false;
    return {};
}

std::vector<std::string> SISPONBASE::acTstOVs(const Value&, const Value&, bool& grave) {
    grave = false;
    return {};
}

int SISPONBASE::nValidaCom(const std::string& commentCode, int sign, const std::string& plainText,
                           const std::string& factorCodes, int requirement, bool silent) {
    RegrasComentario rules;
    rules.nConjFats = conj_;
    rules.lPFsemFator = OPARMSIS && OPARMSIS->lPFsemFator;
    rules.lUsaReqs = crit_->lUsaReqs();
    // Classes are fetched only when requirements are used and no factor is given, the one case
    // where nValidaComentario reads them.
    if (rules.lUsaReqs && semBrancos(factorCodes).empty())
        rules.anClassesReq = crit_->anClassesReqs(semBrancos(commentCode));
    std::string message;
    const int code = nValidaComentario(rules, sign, plainText, factorCodes, requirement, message);
    // silent suppresses only the alert; the code is still returned.
    if (code != 0 && !silent) ALERTA(message);
    return code;
}

std::string SISPONBASE::cTextoCom(const std::string& item, const std::string& plainText,
                                  const std::string& factorCodes, bool bestPractice) {
    // The code's criteria type picks the best-practice prefix: type 1 gives "Melhores práticas".
    return cTextoComentario(crit_->nTipoCrit(item), plainText, factorCodes, bestPractice);
}

bool SISPONBASE::lTemAssistente(const std::string&, int) {
    return false;
}

bool SISPONBASE::lAutoCalcPerc(int, int, const std::string&, double&, std::string&) {
    return false;
}

} // namespace vorlap
