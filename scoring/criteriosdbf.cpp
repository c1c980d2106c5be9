#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "scoring/instalacao.h"

namespace vorlap {

namespace {

// The evaluation's criteria tree and terminology answering the scoring objects. The tree lives
// from the opening of the evaluation to its closing, as the scoring object does.
class CRITERIOSDBF : public CRITERIOSPON {
public:
    explicit CRITERIOSDBF(CRITDBF* criteria) : crit_(criteria) {}

    int nTipoCrit(const std::string& code) override { return crit_->nTipoCrit(code); }
    void QtdReqsItem(const std::string& item, int& pg, int& ev, int& ce) override {
        crit_->QtdReqsItem(item, pg, ev, ce);
    }
    std::vector<int> anClassesReqs(const std::string& code) override {
        std::vector<int> classes;
        std::vector<std::string> texts;
        crit_->InfoReqsCrit(code, classes, texts);
        return classes;
    }
    double nTotalPontos() override { return crit_->nTotalPontos(); }
    bool lUsaReqs() override { return crit_->lUsaReqs; }
    std::vector<std::string> acItens(int plan) override { return crit_->acCodCrit(plan, -1); }
    std::string cLstSimples(const std::string& list) override {
        return crit_->cLstSimples(list, -1);
    }
    std::string cTraduz(const std::string& token) override { return CTRADUZTOKEN(token); }

private:
    CRITDBF* crit_;
};

} // namespace

std::shared_ptr<CRITERIOSPON> criteriosDaAvaliacao(CRITDBF* criteria) {
    if (!criteria) return nullptr;
    return std::make_shared<CRITERIOSDBF>(criteria);
}

} // namespace vorlap
