#pragma once
// GETPONESTATRO: the results score editor of the excellence model. A raised frame placed in the
// score dialog with one button per results factor and, in one shared place, the page of
// indicator counts of the chosen factor; every keystroke in a count runs that factor's rule and
// shows its outcome at once, and the item's resulting percentage below. The detail keeps every
// factor's percentage and counts. It writes no table.

#include "data/examinadores/sispon.h"
#include "scoring/estatro.h"
#include "toolkit/radio.h"

#include <map>
#include <string>
#include <vector>

namespace vorlap {

class ROTULO;
class BOTAO;
class CAIXAEDICAO;

class GETPONESTATRO : public MOLDURA, public EDITORPON {
public:
    // `factors` the scoring object's results factors, `totalPoints` the criteria's points,
    // `itemWord` the evaluation type's word for "item". The percentage given is not used; an
    // empty detail is the empty detail.
    GETPONESTATRO* Cria(CONTINENTE* dialog, const std::string& item, double score,
                        const std::string& detail, std::vector<std::string> factors,
                        int totalPoints, std::string itemWord);

    bool lVerifica() override { return true; }
    double nValPerc() override;
    std::string cValDetPon() override;
    CONTROLE* oControle() override { return this; }

    void CriaBotSelFat();
    void CriaCtrlMlhr(std::size_t pos);
    void CriaCtrlCmpt(std::size_t pos);
    void CriaCtrlCprm(std::size_t pos);
    void CriaCtrlPotn(std::size_t pos);
    // Shows the group of the factor at `pos` (counted from 1).
    void SelFat(std::size_t pos);
    bool lCalcMlhr(std::size_t pos);
    bool lCalcCmpt(std::size_t pos);
    bool lCalcCprm(std::size_t pos);
    bool lCalcPotn(std::size_t pos);
    // Kind 1 a percentage, 2 a message, 3 a warning, of the factor at `pos` (counted from 1).
    void Resultado(int kind, std::size_t pos, const Value& value);

    // --- instance variables
    ROTULO* oSaySelFat = nullptr;
    std::vector<BOTAO*> aoBotSelFat;
    std::vector<MOLDURA*> aoGrpFat;
    std::vector<ROTULO*> aoSayFat, aoSayResult;
    std::map<std::string, ROTULO*> aoSay;      // by statistic code; only asked ones
    std::map<std::string, CAIXAEDICAO*> aoGet; // by statistic code; only asked ones
    std::map<std::string, Value> acQtd;        // the 3-character text of every statistic
    ROTULO* oSayPerc = nullptr;
    std::size_t nFatSelecionado = 0;
    std::string cItem;
    std::vector<int> anPercFat;
    // A factor whose counts fail a consistency check keeps its shown percentage, but the
    // item and the detail count it as -1.
    std::vector<bool> alAvisoFat;
    std::vector<std::string> acIdFat;

private:
    void CriaCtrl(std::size_t pos);
    bool lCalc(std::size_t pos);
    std::vector<int> contagens(std::size_t pos) const;
    std::vector<int> percentuais() const;
    FlagsEstatRo flags_{};
    int total_ = 0;
    std::string palavraItem_;
    std::vector<EntradaEstat> entradas_;
};

// The results factors of the open evaluation's scoring object ({"m", "j", "l", "n"} without
// one).
std::vector<std::string> ACIDFATESTATRO();

} // namespace vorlap
