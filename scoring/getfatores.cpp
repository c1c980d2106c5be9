/*
 * Keeps a row of check boxes, one per scoring factor that the scoring object can need, and shows
 * only as many as the factors of a code's criteria plan and item type. Cria sizes the parallel
 * vectors (factor id, bound tick, fixed tick) to the largest factor count and builds every box
 * hidden. Atualiza relabels and shows the active boxes whenever the plan or type changes, then
 * sets the ticks from a factor string. cValAtrib reads the ticks back as a factor string. The data
 * subsystem reaches the row through a handle that does nothing once the row is gone.
 */
#include "scoring/getfatores.h"

#include "data/criterios/critdbf.h"
#include "data/tabelas/basevorlane.h"
#include "scoring/caixasfatores.h"
#include "scoring/catalogo.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/medidas.h"

#include <QPointer>
#include <algorithm>

namespace vorlap {

namespace {
// The least width of a box, in character heights.
constexpr double kLargCaixa = 2.4;
} // namespace

// An injected scoring object wins over the global one; both may be null, and callers then get no
// factors.
SISPON* GETFATORESCKB::sispon() const {
    return oSisPon_ ? oSisPon_ : OSISPON.get();
}

// An empty code, or no injected answer and no criteria base, gives plan 0 and type 0, which
// Atualiza treats as no factors.
std::pair<int, int> GETFATORESCKB::planoTipo(const std::string& code) const {
    if (code.empty()) return {0, 0};
    if (planoTipo_) return planoTipo_(code);
    CRITDBF* c = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!c) return {0, 0};
    return {c->nPlanoCrit(code), c->nTipoCrit(code)};
}

GETFATORESCKB* GETFATORESCKB::Cria(CONTINENTE* parent, SISPON* scoring, PlanoTipo planType) {
    oSisPon_ = scoring;
    planoTipo_ = std::move(planType);
    MOLDURA::Cria(3, TAM_MINIMIZA, TAM_AUTO, 1, 1, parent);
    SISPON* s = sispon();
    const int n = s ? std::max(0, s->nMaxSubfats()) : 0;
    // Each box is bound to its element of alSelFator, so the vectors are sized before any box
    // exists and are not resized later.
    alSelFator.assign(static_cast<std::size_t>(n), Value(false));
    acValFator.assign(static_cast<std::size_t>(n), std::string());
    alSelFixa.assign(static_cast<std::size_t>(n), Value());
    for (int i = 0; i < n; ++i)
        CriaCkbFator(i, n);
    // No box is active until Atualiza sees a code with factors.
    nAtivos = 0;
    return this;
}

void GETFATORESCKB::CriaCkbFator(int index, int boxes) {
    CHECKBOX* b = SWCHECKBOX(" ", vinculo(alSelFator[static_cast<std::size_t>(index)]), {},
                             -kLargCaixa, this);
    // The first box goes at the frame's top left, a wrapping box goes below the first box, and any
    // other box goes 4 units after the previous one.
    switch (lugarCaixa(index, boxes)) {
    case LugarCaixa::Inicio:
        b->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
        break;
    case LugarCaixa::NovaLinha:
        b->InfoPos(POS_ESQUERDA, aoCkbFator.front(), 0, POS_ABAIXO, aoCkbFator.front(), 0);
        break;
    case LugarCaixa::Depois:
        b->InfoPos(POS_DEPOIS, aoCkbFator.back(), 4, POS_TOPO, aoCkbFator.back(), 0);
        break;
    }
    // Hidden until Atualiza gives it a factor.
    b->Exibe(false);
    aoCkbFator.push_back(b);
}

void GETFATORESCKB::CalcTamMin() {
    std::vector<std::string> captions;
    if (SISPON* s = sispon()) {
        for (int plan : {1, 2})
            for (int type : {1, 2}) {
                std::vector<std::string> shortNames, longNames, ids;
                Array fixed;
                s->InfoFatores(plan, type, shortNames, longNames, ids, fixed);
                captions.insert(captions.end(), shortNames.begin(), shortNames.end());
            }
    }
    for (CHECKBOX* b : aoCkbFator) {
        const QSize size = tamanhoTexto(*b, EstiloTexto::CaixaMarcacao, captions);
        // The width is the larger of the box's own least width (2.4 character heights plus 20) and
        // the widest caption; e.g. a character height of 10 gives 44 when every caption is
        // narrower.
        b->nRegraLargMin = std::max(static_cast<int>(kLargCaixa * b->nAltX()) + 20, size.width());
        b->nRegraAltMin = size.height();
    }
    MOLDURA::CalcTamMin();
}

void GETFATORESCKB::Atualiza(const std::string& code, const std::optional<std::string>& factors) {
    // Read before any relabeling, while the boxes still carry the factors of the previous code.
    const std::string ticks = factors ? *factors : cValAtrib();
    const auto [plan, type] = planoTipo(code);
    // Boxes are relabeled only on a change of plan or type; otherwise only the ticks are retaken
    // below.
    if (plan != nPlano || type != nTipoCrit) {
        nPlano = plan;
        nTipoCrit = type;
        std::vector<std::string> shortNames, longNames, ids;
        Array fixed;
        if (SISPON* s = sispon(); s && type != 0)
            s->InfoFatores(plan, type, shortNames, longNames, ids, fixed);
        // Factors beyond the number of boxes are dropped; e.g. 7 ids with 6 boxes leave 6 active.
        nAtivos = std::min<int>(static_cast<int>(ids.size()), static_cast<int>(aoCkbFator.size()));
        for (std::size_t k = 0; k < aoCkbFator.size(); ++k) {
            CHECKBOX* b = aoCkbFator[k];
            if (static_cast<int>(k) < nAtivos) {
                acValFator[k] = ids[k];
                alSelFixa[k] = k < fixed.size() ? fixed[k] : Value();
                b->cTexto(k < shortNames.size() ? shortNames[k] : ids[k]);
                b->cToolTip(CTEXTOFATOR(ids[k], 3));
                // A logical in the fixed list is a tick the user cannot change, so that box is
                // disabled; a NIL leaves it free.
                b->Habilita(!alSelFixa[k].isLogical());
                b->Exibe(true);
            } else {
                acValFator[k].clear();
                alSelFixa[k] = Value();
                b->cToolTip(std::string());
                b->Exibe(false);
            }
        }
        Levanta(nAtivos > 0);
    }
    // Only the active ids take part, but alMarcasFatores gives one flag per box, hidden ones
    // included, and both the bound values and the boxes are set from it.
    std::vector<std::string> inUse(acValFator.begin(), acValFator.begin() + nAtivos);
    const std::vector<bool> on = alMarcasFatores(inUse, alSelFixa, ticks, aoCkbFator.size());
    for (std::size_t k = 0; k < aoCkbFator.size(); ++k) {
        alSelFator[k] = Value(static_cast<bool>(on[k]));
        aoCkbFator[k]->lValor(on[k]);
    }
}

std::string GETFATORESCKB::cValAtrib() {
    std::vector<std::string> inUse;
    std::vector<bool> ticks;
    // Only the first nAtivos boxes count, so hidden boxes never add a factor.
    for (int k = 0; k < nAtivos; ++k) {
        const auto i = static_cast<std::size_t>(k);
        inUse.push_back(acValFator[i]);
        ticks.push_back(aoCkbFator[i]->lValor());
    }
    return cFatoresMarcados(inUse, ticks);
}

void GETFATORESCKB::RecebeFoco() {
    if (nAtivos > 0) aoCkbFator.front()->RecebeFoco();
}

namespace {

// What the data subsystem holds: the row belongs to its panel, which may end first.
class GETFATORESHANDLE : public GETFATORES {
public:
    // QPointer turns null when the row is destroyed with its panel; after that updates do nothing,
    // the value is empty and the control is null.
    explicit GETFATORESHANDLE(GETFATORESCKB* row) : row_(row) {}
    void Atualiza(const std::string& code, const std::optional<std::string>& factors) override {
        if (row_) row_->Atualiza(code, factors);
    }
    std::string cValAtrib() override { return row_ ? row_->cValAtrib() : std::string(); }
    CONTROLE* oControle() override { return row_.data(); }

private:
    QPointer<GETFATORESCKB> row_;
};

} // namespace

std::unique_ptr<GETFATORES> criaGetFatoresCkb(CONTROLE* parentPanel) {
    auto* parent = dynamic_cast<CONTINENTE*>(parentPanel);
    // The row is made with no scoring object or plan-and-type answer, so it follows the global
    // scoring object and criteria base.
    if (!parent) return nullptr;
    auto* row = (new GETFATORESCKB)->Cria(parent);
    return std::unique_ptr<GETFATORES>(new GETFATORESHANDLE(row));
}

} // namespace vorlap
