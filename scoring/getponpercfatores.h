#pragma once
// GETPONPERCFATORES: the macro-factor percentage editor of a process item. A raised frame placed
// in the score dialog with one drop-down list per macro-factor (empty, 0% ... 100%), the
// resulting item percentage, and the buttons "Limpar", "Recalcular" (with a recalculation) and
// "Situação" (with a situation action). It writes no table: the dialog stores nValPerc and
// cValDetPon when the user confirms.

#include "data/examinadores/sispon.h"
#include "toolkit/radio.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class ROTULO;
class COMBOBOX;
class BOTAO;

class GETPONPERCFATORES : public MOLDURA, public EDITORPON {
public:
    // The item percentage (tenths) of a list of macro-factor percentages (tenths).
    using AcaoPerc = std::function<int(const std::vector<int>&)>;
    // A proposal of macro-factor percentages (tenths).
    using AcaoProposta = std::function<std::vector<int>()>;
    using AcaoSituacao = std::function<void()>;

    struct Fator {
        std::string cId;
        std::string cNome;         // long name
        std::vector<double> anOpc; // the percentages the list offers
    };

    struct Textos {
        std::string cItem;      // the evaluation type's "item"
        std::string cOItem;     // its "o item"
        bool lConsenso = false; // a consensus score: a saved one no longer follows the comments
    };

    // Builds the editor in the dialog for the item from the stored detail (the item percentage
    // is recomputed from it). Without a recalculation or a situation action its button is
    // left out.
    GETPONPERCFATORES* Cria(CONTINENTE* dialog, const std::string& item, const std::string& detail,
                            std::vector<Fator> factors, Textos texts, AcaoPerc percentage,
                            AcaoProposta recalculation = {}, AcaoSituacao situation = {});

    bool lVerifica() override { return true; }
    double nValPerc() override;
    std::string cValDetPon() override;
    CONTROLE* oControle() override { return this; }

    // Recomputes after a change of list `index` (or of all).
    void Atualiza(std::optional<std::size_t> index = std::nullopt);
    void Limpa();
    void Calcula(const AcaoProposta& recalculation);

    // --- instance variables
    ROTULO* oSayInfo = nullptr;
    MOLDURA* oGrpPercs = nullptr;
    std::vector<ROTULO*> aoSayMacFat;
    std::vector<COMBOBOX*> aoCbxPerc;
    ROTULO* oSayPerc = nullptr;
    BOTAO *oBotLimpa = nullptr, *oBotAuto = nullptr, *oBotResumo = nullptr;
    std::string cItem;
    std::vector<std::string> acIdFator;
    std::size_t nFatores = 0;
    AcaoPerc bCalcPercItem;
    std::vector<Value> anPercFator; // bound to the lists; -1 for empty
    int nPercItem = -1;             // tenths

private:
    void CriaSayCbxGet(std::size_t index, const Fator& factor, const Textos& texts);
    std::vector<int> decimos() const;
    std::string cItem_;
};

} // namespace vorlap
