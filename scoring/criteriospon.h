#pragma once
// What the scoring systems ask of the criteria tree and of the terminology of the open
// evaluation. The scoring objects hold one of these; the evaluation's criteria table answers
// through it, and tests give small ones.

#include <string>
#include <vector>

namespace vorlap {

class CRITERIOSPON {
public:
    virtual ~CRITERIOSPON() = default;
    // 0 for an empty code, 2 for a results item, 1 for any other code.
    virtual int nTipoCrit(const std::string& code) = 0;
    // The requirement counts of the item's classes 1, 2 and 3; zeros for a code that is not an
    // item of the scoring level.
    virtual void QtdReqsItem(const std::string& item, int& pg, int& ev, int& ce) = 0;
    // The class of each requirement of a code (1, 2, 3, or 0 for an unknown class); empty when
    // the code has none.
    virtual std::vector<int> anClassesReqs(const std::string& code) = 0;
    // The sum of the items' points.
    virtual double nTotalPontos() = 0;
    // Whether some code has requirements.
    virtual bool lUsaReqs() = 0;
    // The item codes of the plan at the scoring level, in code order.
    virtual std::vector<std::string> acItens(int plan) = 0;
    // The list with complete sets of sibling items replaced by their parent.
    virtual std::string cLstSimples(const std::string& list) = 0;
    // The evaluation type's wording of a token ("item", "do item", "o item" ...).
    virtual std::string cTraduz(const std::string& token) = 0;
};

} // namespace vorlap
