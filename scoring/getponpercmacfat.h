#pragma once
// GETPONPERCMACFAT: the level editor of the public-management programme. A raised frame placed
// in the score dialog with, per macro-factor, its long name, a drop-down list of the levels
// that have a description (and the empty choice) and a read-only box with the description of
// the chosen level; the resulting item percentage below. Choosing 0 for a macro-factor that
// others depend on forces them to 0 and locks their lists; any other choice unlocks and
// empties them. It writes no table.

#include "data/examinadores/sispon.h"
#include "toolkit/radio.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorlap {

class ROTULO;
class COMBOBOX;
class CAIXAEDICAOMEMO;

class GETPONPERCMACFAT : public MOLDURA, public EDITORPON {
public:
    // (macro-factor, level) → description text, "" for none.
    using AcaoDesc = std::function<std::string(const std::string&, int)>;
    // (macro-factor, level) → rules {target, 0 or -1}.
    using AcaoRegras =
        std::function<std::vector<std::pair<std::string, int>>(const std::string&, int)>;
    // The item percentage (whole) of the levels.
    using AcaoPerc = std::function<int(const std::vector<int>&)>;

    struct Textos {
        std::string cOItem; // the evaluation type's "o item"
    };

    // The item percentage given is not used: it is recomputed from the detail.
    GETPONPERCMACFAT* Cria(CONTINENTE* dialog, const std::string& item, double score,
                           const std::string& detail, std::vector<std::string> macroFactors,
                           const std::vector<int>& levels, AcaoDesc descriptions, AcaoRegras rules,
                           AcaoPerc percentage, Textos texts);

    bool lVerifica() override { return true; }
    double nValPerc() override;
    std::string cValDetPon() override;
    CONTROLE* oControle() override { return this; }

    void CriaSayCbxGet(const std::vector<int>& levels, std::size_t index, const Textos& texts);
    // Applies the rules of a change of list `index`, refreshes its description (all of them
    // without an index) and recomputes.
    void Atualiza(std::optional<std::size_t> index = std::nullopt);

    // --- instance variables
    std::vector<ROTULO*> aoSayMacFat;
    std::vector<COMBOBOX*> aoCbxPerc;
    std::vector<CAIXAEDICAOMEMO*> aoGetDesc;
    ROTULO* oSayPerc = nullptr;
    std::size_t nMacFats = 0;
    std::vector<std::string> acIdMacFat;
    AcaoDesc bcDescPerc;
    AcaoRegras bRegras;
    AcaoPerc bCalcPercItem;
    std::vector<Value> anPercMacFat; // bound to the lists; -1 for none
    std::vector<Value> acDescPerc;   // bound to the description boxes
    int nPercItem = -1;

private:
    std::vector<int> niveis() const;
};

} // namespace vorlap
