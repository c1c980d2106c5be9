#pragma once
// The public-management programme (levels 1 at 250 points and 2 at 500): every item, process
// or results, is scored by choosing a level per macro-factor in the level editor; the warnings
// of a confirmed score tell the macro-factors whose level the examiner's comments do not back.

#include "scoring/sisponbase.h"

namespace vorlap {

class SISPONPQA : public SISPONBASE {
public:
    SISPONPQA(std::shared_ptr<CRITERIOSPON> criteria, std::shared_ptr<LEITURASPON> readers,
              int programmeLevel);

    std::string cDetPonVazio(int plan, const std::string& item) override;
    std::string cTxtPercDet(int plan, const std::string& item, double score,
                            const std::string& detail) override;
    EDITORPON* oGetPon(int plan, JANELA* dialog, const std::string& item, double score,
                       const std::string& detail, int examiner, int candidate) override;
    std::vector<std::string> acTstPonREX(int examiner, const std::string& item, double score,
                                         const std::string& detail, bool& grave) override;
    bool lTemAssistente(const std::string& commentCode, int sign) override;

    int nNivel = 1;
};

} // namespace vorlap
