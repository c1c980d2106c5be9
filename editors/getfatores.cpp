/*
 * Builds and drives a row of check boxes, one for each scoring factor a comment row can need,
 * inside a field panel. Cria creates the boxes once, for the scoring object's maximum. Atualiza
 * re-captions them when the topic's plan or kind changes, then sets each box's tick from a string
 * of factor identifiers or from a fixed value. cValAtrib reads the ticks back into such a string,
 * and the panel's background is drawn a little darker than the colour given.
 */
#include "editors/getfatores.h"

#include "data/criterios/critdbf.h"
#include "data/examinadores/sispon.h"
#include "scoring/caixasfatores.h"
#include "scoring/catalogo.h"
#include "toolkit/controle.h"
#include "toolkit/tabformbotoes.h"

namespace vorlap {

long nCorEscurecida(long colour) {
    // Negative colours pass through unchanged.
    if (colour < 0) return colour;
    long out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const long c = (colour >> shift) & 0xFF;
        // Each of the three low bytes is scaled to 95 % with truncation: 255 * 95 / 100 = 242, so
        // 0xFFFFFF becomes 0xF2F2F2. Bits above the third byte are dropped.
        out |= ((c * 95) / 100) << shift;
    }
    return out;
}

TABFORMGETFATORES* TABFORMGETFATORES::Cria(TABFORMPORTACAMPOS* parent, SISPON* scoring,
                                           CRITDBF* criteria) {
    InfoDefault(parent, TAM_AUTO);
    oSisPon_ = scoring;
    oCrit_ = criteria;
    nDxBorda = nDyBorda = 0;
    const int n = scoring ? scoring->nMaxSubfats() : 0;
    // Sized to the box count and indexed like aoBot.
    acValFator.assign(static_cast<std::size_t>(n), {});
    alSelFixa.assign(static_cast<std::size_t>(n), Value());
    for (int i = 0; i < n; ++i) {
        auto* b = (new TABFORMBOTAOCHECK)->Cria(false, "X", {}, -2.6, this, true, false);
        // lugarCaixa decides whether box i opens the panel, starts a new line aligned to the first
        // box, or follows the previous box.
        switch (lugarCaixa(i, n)) {
        case LugarCaixa::Inicio:
            b->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
            break;
        case LugarCaixa::NovaLinha:
            b->InfoPos(POS_ESQUERDA, aoBot[0], 0, POS_ABAIXO, aoBot[0], 0);
            break;
        case LugarCaixa::Depois:
            b->InfoPos(POS_DEPOIS, aoBot.back(), 0, POS_TOPO, aoBot.back(), 0);
            break;
        }
        aoBot.push_back(b);
    }
    return this;
}

void TABFORMGETFATORES::Atualiza(const std::string& topicCode,
                                 const std::optional<std::string>& factors) {
    // With no factor string, the current ticks are read before re-captioning, so a factor
    // identifier present in both kinds stays ticked.
    const std::string ticks = factors ? *factors : cValAtrib();
    if (!topicCode.empty() && oCrit_) {
        const int plan = oCrit_->nPlanoCrit(topicCode);
        const int kind = oCrit_->nTipoCrit(topicCode);
        // Boxes are re-captioned only when the plan or kind differs from the last call; otherwise
        // the ticks alone are set.
        if (plan != nPlano || kind != nTipoCrit) {
            nPlano = plan;
            nTipoCrit = kind;
            std::vector<std::string> shortNames, longNames, ids;
            Array fixed;
            if (oSisPon_) oSisPon_->InfoFatores(plan, kind, shortNames, longNames, ids, fixed);
            // The factor count, capped by the boxes built: 7 factors with 5 boxes use 5.
            nAtivos = std::min<int>(static_cast<int>(ids.size()), static_cast<int>(aoBot.size()));
            for (int i = 0; i < static_cast<int>(aoBot.size()); ++i) {
                auto* b = aoBot[static_cast<std::size_t>(i)];
                const auto k = static_cast<std::size_t>(i);
                if (i < nAtivos) {
                    acValFator[k] = ids[k];
                    alSelFixa[k] = k < fixed.size() ? fixed[k] : Value();
                    b->cTexto(k < shortNames.size() ? shortNames[k] : ids[k]);
                    b->cToolTip(CTEXTOFATOR(ids[k], 3));
                    // A box with a fixed logical value is disabled, and its tick comes from that
                    // value.
                    b->Habilita(!alSelFixa[k].isLogical());
                    b->Exibe(true);
                } else {
                    acValFator[k].clear();
                    alSelFixa[k] = Value();
                    b->cToolTip(std::string());
                    b->Exibe(false);
                }
            }
        }
    }
    for (int i = 0; i < static_cast<int>(aoBot.size()); ++i) {
        auto* b = aoBot[static_cast<std::size_t>(i)];
        const auto k = static_cast<std::size_t>(i);
        bool on = false;
        if (i < nAtivos) {
            if (alSelFixa[k].isLogical())
                on = alSelFixa[k].logical();
            else
                on = !acValFator[k].empty() && ticks.find(acValFator[k]) != std::string::npos;
        }
        b->lValor(on, true);
    }
}

std::string TABFORMGETFATORES::cValAtrib() const {
    std::string out;
    // Identifiers are joined without separators, which is why Atualiza looks them up as
    // substrings.
    for (int i = 0; i < nAtivos && i < static_cast<int>(aoBot.size()); ++i)
        if (aoBot[static_cast<std::size_t>(i)]->lVal)
            out += acValFator[static_cast<std::size_t>(i)];
    return out;
}

long TABFORMGETFATORES::nCorFundo(std::optional<long> colour) {
    // Only a given colour is darkened; with none, the call goes to the base class unchanged.
    if (colour) return TABFORMPORTACAMPOS::nCorFundo(nCorEscurecida(*colour));
    return TABFORMPORTACAMPOS::nCorFundo();
}

} // namespace vorlap
