#pragma once
// The excellence model: SISPONEXC scores a process item by the mean of four macro-factor
// percentages (Enfoque, Aplicação, Aprendizado, Integração), proposed from the item's comments,
// and keeps a results item's statistics detail. SISPONRE (500 points) and SISPONCCE (250 points)
// differ only in their factor set and factor table.

#include "scoring/sisponbase.h"

#include <vector>

namespace vorlap {

class SISPONEXC : public SISPONBASE {
public:
    SISPONEXC(std::shared_ptr<CRITERIOSPON> criteria, std::shared_ptr<LEITURASPON> readers,
              int factorSet, std::vector<LINHAFATOR> factorTable);

    std::string cDetPonVazio(int plan, const std::string& item) override;
    std::string cTxtPerc(int plan, const std::string& item, double score, const std::string& detail,
                         bool simple) override;
    std::string cTxtPercDet(int plan, const std::string& item, double score,
                            const std::string& detail) override;
    std::vector<std::string> acTxtSubPerc(int plan, const std::string& item,
                                          const std::string& detail) override;
    EDITORPON* oGetPon(int plan, JANELA* dialog, const std::string& item, double score,
                       const std::string& detail, int examiner, int candidate) override;
    bool lTemAssistente(const std::string& commentCode, int sign) override;
    bool lAutoCalcPerc(int examiner, int candidate, const std::string& item, double& score,
                       std::string& detail) override;

    // The proposed macro-factor percentages (whole percentages, K L M N) of a process item from
    // the comments of the examiner (not 0) or else of the candidate's team report; with `show`
    // the situation report is shown. A total of points without bands is reported and gives
    // zeros.
    std::vector<int> anAutoEnfApl(int examiner, int candidate, const std::string& item, bool show);
    // The item percentage of macro-factor percentages: their mean rounded to a tenth, -1 while
    // any is -1.
    double nCalcPercItem(const std::vector<double>& parts);

private:
    // The detail's values of an item: the macro-factor list of a process item, the factor
    // percentages of a results item; false for another item or an empty detail.
    bool partes(const std::string& item, const std::string& detail, std::vector<int>& out);
};

class SISPONRE : public SISPONEXC {
public:
    SISPONRE(std::shared_ptr<CRITERIOSPON> criteria, std::shared_ptr<LEITURASPON> readers);
};

class SISPONCCE : public SISPONEXC {
public:
    SISPONCCE(std::shared_ptr<CRITERIOSPON> criteria, std::shared_ptr<LEITURASPON> readers);
};

} // namespace vorlap
