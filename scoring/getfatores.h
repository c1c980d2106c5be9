#pragma once
// GETFATORESCKB: the row of scoring-factor check boxes of one comment in the dialogs (the
// visit tables' observation fields, the comment cells): as many boxes as the scoring object
// can need, captioned with the short names of the factors of the comment's item type, the
// others hidden. It gives back the factor string of the ticked boxes; it writes nothing.

#include "data/examinadores/sispon.h"
#include "toolkit/radio.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorlap {

class CHECKBOX;

class GETFATORESCKB : public MOLDURA, public GETFATORES {
public:
    // The criteria plan and item type of a code.
    using PlanoTipo = std::function<std::pair<int, int>(const std::string& code)>;
    // Without a scoring object or a plan-and-type answer, the open evaluation's.
    GETFATORESCKB* Cria(CONTINENTE* parent, SISPON* scoring = nullptr, PlanoTipo planType = {});
    // A code shows its item type's boxes (kept when its plan and type are the current ones);
    // without a factor string the current ticks are kept for the factors that remain.
    void Atualiza(const std::string& code, const std::optional<std::string>& factors) override;
    std::string cValAtrib() override;
    CONTROLE* oControle() override { return this; }
    void RecebeFoco() override;
    void CriaCkbFator(int index, int boxes);
    // Every box as wide and as high as the largest caption that any item type gives a box,
    // so that the row keeps its size whatever the comment shown.
    void CalcTamMin() override;

    int nPlano = 0, nTipoCrit = 0;
    std::vector<CHECKBOX*> aoCkbFator;
    std::vector<Value> alSelFator; // bound to the boxes
    std::vector<std::string> acValFator;
    Array alSelFixa; // a logical for a fixed tick, NIL for a free box
    int nAtivos = 0;

private:
    SISPON* sispon() const;
    std::pair<int, int> planoTipo(const std::string& code) const;
    SISPON* oSisPon_ = nullptr;
    PlanoTipo planoTipo_;
};

// The factory installed for the data subsystem: the row in a parent panel (null when the
// parent is not a container).
std::unique_ptr<GETFATORES> criaGetFatoresCkb(CONTROLE* parentPanel);

} // namespace vorlap
