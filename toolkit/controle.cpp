/*
 * Implements the base control. A CONTROLE holds a QPointer to its widget, and most methods do
 * nothing or answer an empty value while that widget is absent. The enabled and shown states
 * combine the control's own flag with its container's effective state, up the chain of containers.
 * The tooltip and the status message share one hint string of the form "tip|message". Click,
 * double-click and focus blocks are stored here and run by an event filter that `adota` installs.
 * `InfoDefault` resets the layout state, registers the control with its container and must follow
 * `adota`, while `lFim` and `Fim` end a control once.
 */
#include "toolkit/controle.h"

#include "support/gdi.h"
#include "support/qtext.h"
#include "toolkit/despacho.h"
#include "toolkit/metrics.h"

#include <QEvent>
#include <QFontInfo>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace vorlap {

// The block keeps the variable's address, so the variable must outlive the block. Extra arguments
// are ignored.
Block vinculo(Value& variable) {
    Value* v = &variable;
    return [v](const Array& args) -> Value {
        if (!args.empty()) *v = args.front();
        return *v;
    };
}

// Runs the click, double-click and focus blocks of a control from its widget's events.
class EventFilterC3 : public QObject {
public:
    // As a QObject child of the control, the filter is destroyed with it.
    explicit EventFilterC3(CONTROLE* owner) : QObject(owner), owner_(owner) {}

protected:
    // The block is read at event time, so a replacement takes effect at once. Returning false lets
    // the widget still handle the event, and only the left button counts.
    bool eventFilter(QObject*, QEvent* e) override {
        Acao block;
        switch (e->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) block = owner_->bClick_;
            break;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) block = owner_->bDClick_;
            break;
        case QEvent::FocusIn:
            block = owner_->bFoco_;
            break;
        default:
            break;
        }
        if (block) executaBloco(block); // a copy: the block may replace itself
        return false;
    }

private:
    CONTROLE* owner_;
};

CONTROLE::~CONTROLE() = default;

QWidget* CONTROLE::hostOf(CONTINENTE* container) {
    return container ? container->oC3base.data() : nullptr;
}

// The filter is made and installed only once, on the first widget adopted; a non-null filtro_
// marks that.
void CONTROLE::adota(QWidget* widget) {
    oC3 = widget;
    if (widget && !filtro_) {
        filtro_ = new EventFilterC3(this);
        widget->installEventFilter(filtro_);
    }
}

// This casts oPai without a check, so wherever this version runs, oPai must be a CONTINENTE or
// null.
CONTINENTE* CONTROLE::oContinente() const {
    return static_cast<CONTINENTE*>(oPai);
}

void CONTROLE::RecebeFoco() {
    if (oC3) oC3->setFocus(Qt::OtherFocusReason);
}

void CONTROLE::Refresca() {
    if (oC3) oC3->repaint();
}

void CONTROLE::aplicaHabil(bool on) {
    if (oC3) oC3->setEnabled(on);
}

void CONTROLE::aplicaExib(bool on) {
    // Windows are never shown or hidden here.
    if (oC3 && !oC3->isWindow()) oC3->setVisible(on);
}

// An unchanged flag does nothing. Under a disabled container, only the flag changes and the widget
// waits for the container.
void CONTROLE::Habilita(bool on) {
    if (lHabil == on) return;
    lHabil = on;
    const CONTINENTE* c = oContinente();
    if (!c || c->lHabilitado()) aplicaHabil(on);
}

// A control that disabled itself stays disabled when its container is enabled.
void CONTROLE::AtzHabil(bool on) {
    if (lHabil) aplicaHabil(on);
}

// The container's lHabilitado repeats this check, so any disabled ancestor disables the control.
bool CONTROLE::lHabilitado(bool ownOnly) const {
    if (ownOnly) return lHabil;
    const CONTINENTE* c = oContinente();
    return lHabil && (!c || c->lHabilitado());
}

void CONTROLE::Exibe(bool on) {
    if (lExib == on) return;
    lExib = on;
    const CONTINENTE* c = oContinente();
    if (!c || c->lVisivel()) aplicaExib(on);
}

void CONTROLE::AtzExib(bool on) {
    if (lExib) aplicaExib(on);
}

bool CONTROLE::lVisivel(bool ownOnly) const {
    if (ownOnly) return lExib;
    const CONTINENTE* c = oContinente();
    return lExib && (!c || c->lVisivel());
}

BlocoFim CONTROLE::bTesteFim(std::optional<BlocoFim> block) {
    if (block) bPodeFim = std::move(*block);
    return bPodeFim;
}

// Windows use their title and other widgets the Qt "text" property. Setting an undeclared property
// adds a dynamic one, which the read then returns; otherwise the read gives an empty string.
std::string CONTROLE::cTexto(const std::optional<std::string>& text) {
    if (!oC3) return {};
    if (oC3->isWindow()) {
        if (text) oC3->setWindowTitle(toQString(*text));
        return fromQString(oC3->windowTitle());
    }
    if (text) oC3->setProperty("text", toQString(*text));
    const QVariant v = oC3->property("text");
    return v.isValid() ? fromQString(v.toString()) : std::string();
}

// The hint is split at the first bar: "Save|Writes the file" gives the tooltip "Save" and the
// status tip "Writes the file". Without a bar, the status tip is empty. The hint is kept even
// without a widget.
void CONTROLE::defineDica(const std::string& hint) {
    cDica_ = hint;
    if (!oC3) return;
    const auto bar = hint.find('|');
    oC3->setToolTip(toQString(hint.substr(0, bar)));
    oC3->setStatusTip(bar == std::string::npos ? QString() : toQString(hint.substr(bar + 1)));
}

// This keeps the message part. When there is none (no bar, or a bar at the end), the hint becomes
// the new text alone.
std::string CONTROLE::cToolTip(const std::optional<std::string>& text) {
    if (!oC3) return {};
    const auto bar = cDica_.find('|');
    if (text) {
        if (bar == std::string::npos || bar + 1 == cDica_.size())
            defineDica(*text);
        else
            defineDica(*text + "|" + cDica_.substr(bar + 1));
        return *text;
    }
    return cDica_.substr(0, bar);
}

// The hint "Save|Old" with "New" becomes "Save|New". An empty text drops the bar and the message.
std::string CONTROLE::cMensagem(const std::optional<std::string>& text) {
    if (!oC3) return {};
    const auto bar = cDica_.find('|');
    if (text) {
        const std::string tip = cDica_.substr(0, bar);
        defineDica(text->empty() ? tip : tip + "|" + *text);
        return *text;
    }
    return bar == std::string::npos ? std::string() : cDica_.substr(bar + 1);
}

// Each colour is set on three roles so that labels, edits and buttons all take it. Background
// filling is switched on so that the background colour is painted, and the palette is applied only
// when it changed.
void CONTROLE::TrocaCores(std::optional<long> textColour, std::optional<long> background) {
    if (!oC3 || (!textColour && !background)) return;
    QPalette pal = oC3->palette();
    if (textColour) {
        const QColor c = qColorOf(*textColour);
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::Text, c);
        pal.setColor(QPalette::ButtonText, c);
    }
    if (background) {
        const QColor c = qColorOf(*background);
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Button, c);
        oC3->setAutoFillBackground(true);
    }
    if (pal != oC3->palette()) {
        oC3->setPalette(pal);
        oC3->update();
    }
}

// The font is reset only on a change; without a widget, the answer is false.
bool CONTROLE::lNegrito(std::optional<bool> on) {
    if (!oC3) return false;
    if (on && oC3->font().bold() != *on) {
        QFont f = oC3->font();
        f.setBold(*on);
        oC3->setFont(f);
    }
    return oC3->font().bold();
}

bool CONTROLE::lItalico(std::optional<bool> on) {
    if (!oC3) return false;
    if (on && oC3->font().italic() != *on) {
        QFont f = oC3->font();
        f.setItalic(*on);
        oC3->setFont(f);
    }
    return oC3->font().italic();
}

// Without a widget, blocks are neither stored nor answered.
Acao CONTROLE::bClickEsq(std::optional<Acao> block) {
    if (!oC3) return {};
    if (block) bClick_ = std::move(*block);
    return bClick_;
}

Acao CONTROLE::bDClickEsq(std::optional<Acao> block) {
    if (!oC3) return {};
    if (block) bDClick_ = std::move(*block);
    return bDClick_;
}

Acao CONTROLE::bRecebeFoco(std::optional<Acao> block) {
    if (!oC3) return {};
    if (block) bFoco_ = std::move(*block);
    return bFoco_;
}

// A negative rule leaves a minimum of 0 until CalcTamMin resolves it. The font and the visibility
// are applied only when a widget is already adopted.
void CONTROLE::InfoDefault(CONTINENTE* container, double minWidthRule, double minHeightRule,
                           BlocoFim mayClose) {
    oPai = container;
    nX = nY = nLarg = nAlt = 0;
    nRegraLargMin = minWidthRule;
    nRegraAltMin = minHeightRule;
    nLargMin = minWidthRule >= 0 ? static_cast<int>(minWidthRule) : 0;
    nAltMin = minHeightRule >= 0 ? static_cast<int>(minHeightRule) : 0;
    bPodeFim = std::move(mayClose);
    lHabil = lExib = true;
    nRegraX = nRegraY = POS_CENTRO;
    oRefX = oRefY = container;
    nDx = nDy = 0;
    nFracDx = nIndX = nFracDy = nIndY = 0;
    lFinalizado = false;
    if (container) {
        container->NovoFilho(this);
        AjustaFonte(container);
    }
    if (oC3 && !oC3->isWindow()) oC3->setVisible(lVisivel());
}

void CONTROLE::InfoPos(int regraX, CONTROLE* refX, int dx, int regraY, CONTROLE* refY, int dy) {
    nRegraX = regraX;
    oRefX = refX;
    nDx = dx;
    nRegraY = regraY;
    oRefY = refY;
    nDy = dy;
}

void CONTROLE::InfoTam(int fracDx, int indX, int fracDy, int indY) {
    nFracDx = fracDx;
    nIndX = indX;
    nFracDy = fracDy;
    nIndY = indY;
}

// A container with a host overrides every explicit argument with its own font. The pixel size
// comes from QFontInfo for a font set in points, and a size of 0 or less is ignored.
void CONTROLE::AjustaFonte(CONTINENTE* container, std::optional<std::string> face,
                           std::optional<int> size, std::optional<bool> bold,
                           std::optional<bool> italic) {
    if (!oC3) return;
    if (container && container->oC3base) {
        const QFont hf = container->oC3base->font();
        face = fromQString(hf.family());
        const int px = hf.pixelSize() > 0 ? hf.pixelSize() : QFontInfo(hf).pixelSize();
        size = std::abs(px);
        bold = hf.bold();
        italic = hf.italic();
    }
    QFont f = oC3->font();
    bool changed = false;
    if (face && fromQString(f.family()) != *face) {
        f.setFamily(toQString(*face));
        changed = true;
    }
    if (size && *size > 0 && f.pixelSize() != *size) {
        f.setPixelSize(*size);
        changed = true;
    }
    if (bold && f.bold() != *bold) {
        f.setBold(*bold);
        changed = true;
    }
    if (italic && f.italic() != *italic) {
        f.setItalic(*italic);
        changed = true;
    }
    if (changed) oC3->setFont(f);
}

void CONTROLE::DimensoesTexto(const std::string& text, int& width, int& height,
                              const QFont* font) const {
    if (!oC3) {
        width = height = 0;
        return;
    }
    measureText(text, font ? *font : oC3->font(), width, height);
}

// This is the unit of the negative size rules: -k means k heights of "X".
int CONTROLE::nAltX() const {
    int w = 0, h = 0;
    DimensoesTexto("X", w, h);
    return h;
}

void CONTROLE::GuardaPosTam(int x, int y, int& width, int& height) {
    width = std::max(width, nLargMin);
    height = std::max(height, nAltMin);
    nX = x;
    nY = y;
    nLarg = width;
    nAlt = height;
}

// The place given is in container coordinates and is mapped to the host's client area. The
// geometry is set only when it changes.
void CONTROLE::PosTam(int x, int y, int width, int height) {
    GuardaPosTam(x, y, width, height);
    if (!oC3) return;
    const CONTINENTE* c = oContinente();
    const int cx = c ? c->nXcliente(x) : x;
    const int cy = c ? c->nYcliente(y) : y;
    oC3->update();
    if (oC3->geometry() != QRect(cx, cy, width, height)) oC3->setGeometry(cx, cy, width, height);
}

std::uintptr_t CONTROLE::hWnd() const {
    return reinterpret_cast<std::uintptr_t>(oC3.data());
}

JANELA* CONTROLE::oJanelaBase() {
    CONTINENTE* c = oContinente();
    return c ? c->oJanelaBase() : nullptr;
}

// A negative rule becomes this control's own width rule, while a non-negative one only acts as a
// floor. Minimums of 50 and 70 with a rule of 60 give 70 to every control, raising widths below
// it.
int CONTROLE::nMesmaLarg(const std::vector<CONTROLE*>& others, double widthRule) {
    if (widthRule < 0) nRegraLargMin = widthRule;
    CalcTamMin();
    int common = std::max(nLargMin, widthRule >= 0 ? static_cast<int>(widthRule) : 0);
    for (CONTROLE* o : others) {
        o->CalcTamMin();
        common = std::max(common, o->nLargMin);
    }
    auto give = [common](CONTROLE* c) {
        c->nLargMin = common;
        if (c->nLarg < common) c->nLarg = common;
    };
    give(this);
    for (CONTROLE* o : others)
        give(o);
    return common;
}

void CONTROLE::ZeraDimensoes() {
    nLarg = nAlt = 0;
}

// Without a block, the control may close.
bool CONTROLE::lPodeFim() {
    return bPodeFim ? executaBlocoFim(bPodeFim) : true;
}

// An ended control answers true without rerunning the block. A refusal leaves the control
// untouched.
bool CONTROLE::lFim() {
    if (lFinalizado) return true;
    if (!lPodeFim()) return false;
    Fim();
    return true;
}

// The flag is set first, so a reentrant call returns at once.
void CONTROLE::Fim() {
    if (lFinalizado) return;
    lFinalizado = true;
    if (CONTINENTE* c = oContinente()) c->RemoveFilho(this);
    // An ended control disappears from its window; the widget itself goes with the form.
    if (oC3 && !oC3->isWindow()) oC3->hide();
}

} // namespace vorlap
