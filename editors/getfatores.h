#pragma once
// TABFORMGETFATORES: the line of scoring-factor check boxes of a comment row. As many boxes
// as the scoring object can need, captioned by the factors of the topic's kind; boxes not in
// use are hidden. Hidden boxes keep their ticks.

#include "support/value.h"
#include "toolkit/tabformcampo.h"

#include <string>
#include <vector>

namespace vorlap {

class CRITDBF;
class SISPON;
class TABFORMBOTAOCHECK;

class TABFORMGETFATORES : public TABFORMPORTACAMPOS {
public:
    int nPlano = 0, nTipoCrit = 0;
    std::vector<std::string> acValFator;
    std::vector<Value> alSelFixa; // NIL for a free box
    int nAtivos = 0;
    std::vector<TABFORMBOTAOCHECK*> aoBot;

    TABFORMGETFATORES* Cria(TABFORMPORTACAMPOS* parent, SISPON* scoring, CRITDBF* criteria);
    // No topic code keeps the current factors; no factor text keeps the current ticks.
    void Atualiza(const std::string& topicCode, const std::optional<std::string>& factors);
    // The identifiers of the ticked boxes in use, in box order.
    std::string cValAtrib() const;
    long nCorFundo(std::optional<long> colour = std::nullopt) override;

private:
    SISPON* oSisPon_ = nullptr;
    CRITDBF* oCrit_ = nullptr;
};

// The colour moved 5 % towards black (0x00BBGGRR).
long nCorEscurecida(long colour);

} // namespace vorlap
