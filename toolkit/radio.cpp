/*
 * Radio buttons are linked into a circular ring through oColega and share one variable block and
 * one change block. A button counts as marked when the variable's value equals its own value, so
 * the variable, not the widget, holds the group's state. RADIOMENU builds a ring from parallel
 * text and value lists, laid out in a column or a row, and forwards each group operation to its
 * first button. CAIXAGRUPO is a titled group box container that offsets its client area by the
 * title and a side border. MOLDURA is a framed panel whose appearance code picks the frame style
 * and thickness.
 */
#include "toolkit/radio.h"

#include "support/lists.h"
#include "support/qtext.h"
#include "toolkit/medidas.h"

#include <QFrame>
#include <QGroupBox>
#include <QRadioButton>
#include <algorithm>

namespace vorlap {

namespace {
// Values match when LDIFERENTES finds them not different.
bool mesmoValor(const Value& a, const Value& b) {
    return !LDIFERENTES(a, b);
}
} // namespace

// --- BOTAORADIO ------------------------------------------------------------------------------

BOTAORADIO* BOTAORADIO::Cria(const std::string& caption, Value value, Block variable,
                             double minWidthRule, double minHeightRule, CONTINENTE* parent,
                             BOTAORADIO* previous, const std::string& statusMessage,
                             const std::string& tooltip) {
    auto* button = new QRadioButton(hostOf(parent));
    // Qt's own exclusivity is turned off; the ring decides which button is checked.
    button->setAutoExclusive(false);
    adota(button);
    uValor = std::move(value);
    // Every button after the first uses the ring's variable block and ignores the one passed in.
    bSetGetVar = previous ? previous->bSetGetVar : std::move(variable);
    button->setChecked(bSetGetVar && mesmoValor(uValor, variavel()));
    // Qt toggles the check itself on a click; after PegaMarca the check is reset to whether the
    // variable now holds this button's value.
    QObject::connect(button, &QRadioButton::clicked, this, [this] {
        // Clicks are ignored while a ring update is running.
        if (lOcupado) return;
        PegaMarca();
        if (oC3 && !lOcupado) static_cast<QRadioButton*>(oC3.data())->setChecked(lMarcado());
    });
    InfoDefault(parent, minWidthRule, minHeightRule);
    cTexto(caption);
    cToolTip(tooltip);
    cMensagem(statusMessage);
    lOcupado = false;
    // The new button is linked in after previous. Example: A alone points to itself; adding B
    // gives A to B to A; adding C after B gives A to B to C to A. The change block is inherited
    // from previous.
    if (previous) {
        oColega = previous->oColega;
        previous->oColega = this;
        bMudou = previous->bMudou;
    } else {
        oColega = this;
        bMudou = nullptr;
    }
    return this;
}

// Follows oColega from this button until it gets back to it or reaches null; the size cap bounds
// the walk on a broken ring.
std::vector<BOTAORADIO*> BOTAORADIO::anel() {
    std::vector<BOTAORADIO*> ring;
    BOTAORADIO* b = this;
    do {
        ring.push_back(b);
        b = b->oColega;
    } while (b && b != this && ring.size() < 100000);
    return ring;
}

bool BOTAORADIO::lChecado() const {
    return oC3 && static_cast<QRadioButton*>(oC3.data())->isChecked();
}

// Marks the whole ring busy, checks only this button, stores its value, then clears busy, so no
// widget reaction re-enters PegaMarca partway through.
void BOTAORADIO::PegaMarca() {
    if (lOcupado) return;
    const auto ring = anel();
    for (BOTAORADIO* b : ring)
        b->lOcupado = true;
    for (BOTAORADIO* b : ring)
        if (b->oC3) static_cast<QRadioButton*>(b->oC3.data())->setChecked(b == this);
    // The variable is written and the change block runs only when the value differs, so choosing
    // the marked button again does nothing.
    if (bSetGetVar && !mesmoValor(uValor, variavel())) {
        const Value v = uValor;
        bSetGetVar({v});
        // The block is copied before the call, so it can safely replace bMudou.
        if (Block change = bMudou) change({v});
    }
    for (BOTAORADIO* b : ring)
        b->lOcupado = false;
}

// With an argument, the change block is set on every button of the ring; this button's block is
// always returned.
Block BOTAORADIO::bAcao(std::optional<Block> change) {
    if (change)
        for (BOTAORADIO* b : anel())
            b->bMudou = *change;
    return bMudou;
}

bool BOTAORADIO::lMarcado() const {
    return bSetGetVar && mesmoValor(uValor, variavel());
}

// The first marked button in ring order, starting with this one; null when the variable matches no
// value.
BOTAORADIO* BOTAORADIO::oColegaMarcado() {
    for (BOTAORADIO* b : anel())
        if (b->lMarcado()) return b;
    return nullptr;
}

Value BOTAORADIO::uValorMarcado() const {
    return variavel();
}

// Marks the first button whose value matches; with no match nothing changes.
void BOTAORADIO::MarcaValor(const Value& value) {
    for (BOTAORADIO* b : anel())
        if (mesmoValor(b->uValor, value)) {
            b->PegaMarca();
            return;
        }
}

// Moves the mark off a disabled or hidden button to the first enabled, visible one in ring order.
// Nothing happens when no button is marked or no button qualifies.
void BOTAORADIO::ChecaMarca() {
    BOTAORADIO* marked = oColegaMarcado();
    if (!marked || (marked->lHabilitado(true) && marked->lVisivel(true))) return;
    for (BOTAORADIO* b : anel())
        if (b->lHabilitado(true) && b->lVisivel(true)) {
            b->PegaMarca();
            return;
        }
}

void BOTAORADIO::HabilitaValores(const Array& values, bool on, bool others) {
    for (BOTAORADIO* b : anel()) {
        // NPOSVALOR gives a 1-based position, or 0 when the value is absent. Example: values {2},
        // on false, others true: the button for 2 is disabled and every other button is enabled.
        if (NPOSVALOR(values, b->uValor) > 0)
            b->Habilita(on);
        else if (others)
            b->Habilita(!on);
    }
    ChecaMarca();
}

void BOTAORADIO::ExibeValores(const Array& values, bool on, bool others) {
    for (BOTAORADIO* b : anel()) {
        if (NPOSVALOR(values, b->uValor) > 0)
            b->Exibe(on);
        else if (others)
            b->Exibe(!on);
    }
    ChecaMarca();
}

void BOTAORADIO::TrocaTextos(const Array& values, const std::vector<std::string>& texts) {
    for (BOTAORADIO* b : anel()) {
        const std::size_t k = NPOSVALOR(values, b->uValor);
        // A value listed past the end of texts keeps its caption.
        if (k > 0 && k <= texts.size()) b->cTexto(texts[k - 1]);
    }
}

// A rule >= 0 is pixels, TAM_AUTO is the caption's size, and another negative rule is multiples of
// nAltX; 17 + 3 pixels surround the text. Example: rule -5 with nAltX 13 gives 17 + 65 + 3 = 85
// wide. Heights are never below 14.
void BOTAORADIO::CalcTamMin() {
    int w = 0, h = 0, hx = 0;
    // The caption is measured only when a rule needs it.
    if (nRegraLargMin < 0 || nRegraAltMin < 0) {
        DimensoesTexto(cTexto(), w, h);
        hx = nAltX();
    }
    if (nRegraLargMin >= 0)
        nLargMin = static_cast<int>(nRegraLargMin);
    else if (nRegraLargMin == TAM_AUTO)
        nLargMin = 17 + w + 3;
    else
        nLargMin = 17 + static_cast<int>(-nRegraLargMin * hx) + 3;
    if (nRegraAltMin >= 0)
        nAltMin = static_cast<int>(nRegraAltMin);
    else if (nRegraAltMin == TAM_AUTO)
        nAltMin = std::max(h + 3, 14);
    else
        nAltMin = std::max(static_cast<int>(-nRegraAltMin * hx) + 3, 14);
    nLarg = std::max(nLarg, nLargMin);
    nAlt = std::max(nAlt, nAltMin);
    garanteMinimo(*this, tamanhoTexto(*this, EstiloTexto::BotaoRadio, cTexto()));
}

// --- RADIOMENU -------------------------------------------------------------------------------

RADIOMENU* RADIOMENU::Cria(const std::vector<std::string>& texts, const Array& values,
                           Block variable, Block change, double minWidthRule, double minHeightRule,
                           bool vertical, int dx, int dy, CONTINENTE* parent,
                           const std::string& statusMessage, const std::string& tooltip) {
    // The menu is a container sized automatically, with no border or spacing.
    CONTINENTE::InfoDefault(hostOf(parent), parent, TAM_AUTO, TAM_AUTO, {}, 0, 0, 0, 0, 0, 0);
    BOTAORADIO* previous = nullptr;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A text without a value gets an empty Value.
        auto* b = (new BOTAORADIO)
                      ->Cria(texts[i], i < values.size() ? values[i] : Value(), variable,
                             minWidthRule, minHeightRule, this, previous, statusMessage, tooltip);
        if (!previous) {
            oRadPrimeiro = b;
            // The first button sits at the menu's top-left; each later one sits below previous
            // (same left plus dx) or after it (same top plus dy).
            b->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
        } else if (vertical) {
            b->InfoPos(POS_ESQUERDA, previous, dx, POS_ABAIXO, previous, dy);
        } else {
            b->InfoPos(POS_DEPOIS, previous, dx, POS_TOPO, previous, dy);
        }
        previous = b;
    }
    // Set after the ring is complete, so bAcao reaches every button.
    if (change && oRadPrimeiro) oRadPrimeiro->bAcao(std::move(change));
    return this;
}

void RADIOMENU::RecebeFoco() {
    if (!oRadPrimeiro) return;
    // Focus goes to the marked button; when none is marked, nothing gets focus.
    if (BOTAORADIO* marked = oRadPrimeiro->oColegaMarcado()) marked->RecebeFoco();
}

// The container's position in its parent's client coordinates, with no border offset.
int RADIOMENU::nXcliente(int x) const {
    const CONTINENTE* p = oContinente();
    return (p ? p->nXcliente(nX) : nX) + x;
}

int RADIOMENU::nYcliente(int y) const {
    const CONTINENTE* p = oContinente();
    return (p ? p->nYcliente(nY) : nY) + y;
}

Block RADIOMENU::bAcao(std::optional<Block> change) {
    return oRadPrimeiro ? oRadPrimeiro->bAcao(std::move(change)) : Block();
}

// Setting a value marks the matching button, which writes the variable; the variable's value is
// returned, whichever button holds it.
Value RADIOMENU::uValor(std::optional<Value> value) {
    if (!oRadPrimeiro) return {};
    if (value) oRadPrimeiro->MarcaValor(*value);
    return oRadPrimeiro->uValorMarcado();
}

void RADIOMENU::HabilitaValores(const Array& values, bool on, bool others) {
    if (oRadPrimeiro) oRadPrimeiro->HabilitaValores(values, on, others);
}

void RADIOMENU::ExibeValores(const Array& values, bool on, bool others) {
    if (oRadPrimeiro) oRadPrimeiro->ExibeValores(values, on, others);
}

void RADIOMENU::TrocaTextos(const Array& values, const std::vector<std::string>& texts) {
    if (oRadPrimeiro) oRadPrimeiro->TrocaTextos(values, texts);
}

// --- CAIXAGRUPO ------------------------------------------------------------------------------

CAIXAGRUPO* CAIXAGRUPO::Cria(const std::string& caption, double minWidthRule, double minHeightRule,
                             CONTINENTE* parent) {
    adota(new QGroupBox(hostOf(parent)));
    CONTINENTE::InfoDefault(hostOf(parent), parent, minWidthRule, minHeightRule, {}, 0, 0);
    cTexto(caption);
    // No title height is reserved until CalcTamMin measures it.
    nAltTexto = 0;
    return this;
}

std::string CAIXAGRUPO::cTexto(const std::optional<std::string>& text) {
    // Without a widget the text is ignored and an empty string is returned.
    if (!oC3) return {};
    auto* box = static_cast<QGroupBox*>(oC3.data());
    if (text) box->setTitle(toQString(*text));
    return fromQString(box->title());
}

int CAIXAGRUPO::nXcliente(int x) const {
    const CONTINENTE* p = oContinente();
    // Client x starts 2 pixels in; client y starts below the title.
    return (p ? p->nXcliente(nX) : nX) + 2 + x;
}

int CAIXAGRUPO::nYcliente(int y) const {
    const CONTINENTE* p = oContinente();
    return (p ? p->nYcliente(nY) : nY) + nAltTexto + y;
}

// The title's line height is reserved, and the border widths are set before the base computation
// uses them; then the minimum is widened to fit the title plus 18 pixels.
void CAIXAGRUPO::CalcTamMin() {
    int w = 0, h = 0;
    DimensoesTexto(cTexto(), w, h);
    const int hx = nAltX();
    nAltTexto = hx;
    nLargInutil = 4;
    nAltInutil = hx + 2;
    CONTINENTE::CalcTamMin();
    nLargMin = std::max(nLargMin, w + 18);
    nAltMin = std::max(nAltMin, hx + 4);
    nLarg = std::max(nLarg, nLargMin);
    nAlt = std::max(nAlt, nAltMin);
}

// --- MOLDURA ---------------------------------------------------------------------------------

MOLDURA* MOLDURA::Cria(int appearance, double minWidthRule, double minHeightRule, int borderX,
                       int borderY, CONTINENTE* parent) {
    auto* panel = new QFrame(hostOf(parent));
    adota(panel);
    nAparencia = appearance;
    // Thickness 2 for appearances 1 and 2, 1 for 3 and 4, 0 otherwise; twice the thickness is
    // passed on as the border area.
    nEspessura = (appearance == 1 || appearance == 2)   ? 2
                 : (appearance == 3 || appearance == 4) ? 1
                                                        : 0;
    aplicaAparencia();
    // TAM_AUTO becomes an empty optional, leaving that border to the default.
    auto border = [](int b) {
        return b == TAM_AUTO ? std::optional<int>() : std::optional<int>(b);
    };
    CONTINENTE::InfoDefault(panel, parent, minWidthRule, minHeightRule, {}, 2 * nEspessura,
                            2 * nEspessura, border(borderX), border(borderY));
    return this;
}

void MOLDURA::aplicaAparencia() {
    auto* panel = static_cast<QFrame*>(oC3.data());
    if (!panel) return;
    switch (nAparencia) {
    case 1: // lowered inside a raised edge
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(2);
        break;
    case 2: // raised inside a lowered edge
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(2);
        break;
    case 3:
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        break;
    case 4:
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
        break;
    default:
        panel->setFrameStyle(QFrame::NoFrame);
        break;
    }
}

// Only switches between 3 and 4; other appearances stay as they are, and the panel is repainted
// only when the appearance changed.
void MOLDURA::Levanta(bool raise) {
    const int before = nAparencia;
    if (raise && nAparencia == 3) nAparencia = 4;
    if (!raise && nAparencia == 4) nAparencia = 3;
    if (nAparencia != before) {
        aplicaAparencia();
        if (oC3) oC3->repaint();
    }
}

} // namespace vorlap
