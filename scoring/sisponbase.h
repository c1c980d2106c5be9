#pragma once
// SISPONBASE: the scoring object's base answers. It holds the criteria, the score-editor
// identifiers and detail kinds of both plans, the comments' factor set and the factor table,
// and never changes after creation. The award models' classes derive from it.

#include "data/examinadores/sispon.h"
#include "scoring/criteriospon.h"
#include "scoring/leituras.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

// A row of the factor table: a macro-factor of an item type and its sub-factors in box order.
struct LINHAFATOR {
    std::string cMacro;
    int nTipo = 0; // 1 process item, 2 results item
    std::vector<std::string> acSub;
};

class SISPONBASE : public SISPON {
public:
    // A missing factor table is reported (ERRO) and stored empty. Null criteria answer as a
    // tree without codes; null readers read nothing.
    SISPONBASE(std::shared_ptr<CRITERIOSPON> criteria, std::shared_ptr<LEITURASPON> readers,
               std::string idE, std::string idC, int detailE, int detailC, int factorSet,
               std::optional<std::vector<LINHAFATOR>> factorTable);

    std::string cIDgetPerc(int plan) override;
    int nTipoDetPon(int plan) override;
    bool lUsaSubPerc(int plan) override;
    int nConjFatores() override;
    std::vector<std::string> acIdFator(int itemType) override;
    std::vector<std::string> acIdSubfat(int itemType) override;
    void InfoFatores(int plan, int itemType, std::vector<std::string>& shortNames,
                     std::vector<std::string>& longNames, std::vector<std::string>& ids,
                     Array& fixedTicks) override;
    int nQtdSubfats(int itemType) override;
    int nMaxSubfats() override;
    std::vector<double> anOpcPercFator(const std::string& macroFactor) override;
    std::string cDetPonVazio(int plan, const std::string& item) override;
    std::string cTxtPerc(int plan, const std::string& item, double score, const std::string& detail,
                         bool simple) override;
    std::string cTxtPercDet(int plan, const std::string& item, double score,
                            const std::string& detail) override;
    std::vector<std::string> acTxtSubPerc(int plan, const std::string& item,
                                          const std::string& detail) override;
    EDITORPON* oGetPon(int plan, JANELA* dialog, const std::string& item, double score,
                       const std::string& detail, int examiner, int candidate) override;
    std::vector<std::string> acItensDesig(std::vector<int> examiners, std::vector<bool> selected,
                                          std::string& allItems) override;
    bool lNecDiscu(const std::string& item, double range, std::string& message) override;
    std::vector<std::string> acTstPonREX(int examiner, const std::string& item, double score,
                                         const std::string& detail, bool& grave) override;
    std::vector<std::string> acTstPonItem(int candidate, const std::string& item, double score,
                                          const std::string& detail, bool& grave) override;
    std::vector<std::string> acTstOVs(const Value& first, const Value& second,
                                      bool& grave) override;
    int nValidaCom(const std::string& commentCode, int sign, const std::string& plainText,
                   const std::string& factorCodes, int requirement, bool silent) override;
    std::string cTextoCom(const std::string& item, const std::string& plainText,
                          const std::string& factorCodes, bool bestPractice) override;
    bool lTemAssistente(const std::string& commentCode, int sign) override;
    bool lAutoCalcPerc(int examiner, int candidate, const std::string& item, double& score,
                       std::string& detail) override;

    const std::vector<LINHAFATOR>& aaTabFator() const { return tabFator_; }

protected:
    CRITERIOSPON& criterios() const;
    LEITURASPON* leituras() const { return leituras_.get(); }
    std::shared_ptr<LEITURASPON> leiturasPartilhadas() const { return leituras_; }

private:
    std::shared_ptr<CRITERIOSPON> crit_;
    std::shared_ptr<LEITURASPON> leituras_;
    std::string idE_, idC_;
    int detE_ = 0, detC_ = 0, conj_ = 0;
    std::vector<LINHAFATOR> tabFator_;
};

} // namespace vorlap
