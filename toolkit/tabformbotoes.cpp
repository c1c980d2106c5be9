// Check and choice buttons of the record forms: the shared mouse protocol, sizes, painting,
// values and the choice button's popup list.
#include "toolkit/tabformbotoes.h"

#include "support/devicecontext.h"
#include "support/gdi.h"
#include "support/lists.h"
#include "support/qtext.h"
#include "support/sharedgdi.h"
#include "toolkit/popup.h"
#include "toolkit/tabform.h"

#include <algorithm>

namespace vorlap {

namespace {

// The mouse protocol both buttons share. `act` runs on a release inside after a press.
template <class B>
void pressiona(B& b) {
    // Captures the mouse through the page only when no capture is held yet, and keeps the answer
    // so that solta releases only a capture it really got. State 2 is pressed; lClicado records
    // that a press began on this button, which a later release needs before it counts.
    TABFORM* page = b.oTabForm();
    if (!b.lCapturado && page) b.lCapturado = page->lCapturaMouse(&b, 0, 0);
    b.nEstado = 2;
    b.lClicado = true;
    b.repinta();
}

template <class B>
void move(B& b, int x, int y) {
    // Coordinates are relative to the button. Over it, the button shows pressed (2) while a press
    // is held and raised (1) otherwise. Outside it, a flat button goes back to 0 and a raised one
    // to 1. Example: a flat 40x20 button, pointer at (45, 5) with the button held, gives 0.
    const bool inside = x >= 0 && x < b.nLarg && y >= 0 && y < b.nAlt;
    const int s = inside ? (b.lClicado ? 2 : 1) : (b.lPlano ? 0 : 1);
    // Repaints only when the state really changes, so plain mouse moves cost nothing.
    if (s != b.nEstado) {
        b.nEstado = s;
        b.repinta();
    }
}

template <class B>
bool solta(B& b, int x, int y) {
    // The capture is released before the ended check, so a button that ended during the press
    // never leaves the page captured.
    if (b.lCapturado) {
        b.lCapturado = false;
        if (TABFORM* page = b.oTabForm()) page->LiberaMouse();
    }
    // An ended button neither repaints nor reports a click.
    if (b.lFinalizado()) return false;
    b.nEstado = b.lPlano ? 0 : 1;
    b.repinta();
    // Only a release that follows a press on this button counts, and only when it lands inside.
    // Clearing lClicado makes a second release without a press do nothing.
    if (!b.lClicado) return false;
    b.lClicado = false;
    return x >= 0 && x < b.nLarg && y >= 0 && y < b.nAlt;
}

template <class B>
int estadoMostrado(const B& b) {
    const TABFORM* page = b.oTabForm();
    // A flat idle button is drawn raised while it has the focus or the mouse is over it; nEstado
    // itself stays 0.
    if (b.nEstado == 0 && page && (page->oCampoFoco == &b || page->oCampoMouse == &b)) return 1;
    return b.nEstado;
}

// A one-pixel 3-D frame on a rectangle given by its last pixels.
void moldura(DeviceContext& dc, int left, int top, int right, int bottom, bool sunken) {
    // The light and dark handles swap order between a sunken and a raised frame.
    const HGDIOBJ light = HW32GDIHANDLE(1), dark = HW32GDIHANDLE(2);
    if (sunken)
        dc.draw3DRect(left, top, right, bottom, dark, light);
    else
        dc.draw3DRect(left, top, right, bottom, light, dark);
}

} // namespace

// --- TABFORMBOTAOCHECK --------------------------------------------------------------------

TABFORMBOTAOCHECK* TABFORMBOTAOCHECK::Cria(bool value, const std::string& caption,
                                           std::function<void(bool)> action, double widthRule,
                                           TABFORMPORTACAMPOS* container, bool canFocus,
                                           bool flat) {
    // InfoDefault registers the button with its container and takes the container's row.
    InfoDefault(container, widthRule);
    lVal = value;
    cTxt = caption;
    bFuncao = std::move(action);
    lPodeFoco = canFocus;
    lPlano = flat;
    // A button that can take the focus gets 4 px of padding (room for the focus rectangle) and one
    // that cannot gets 2; the height is the character height plus twice this.
    nDxy = canFocus ? 4 : 2;
    nEstado = flat ? 0 : 1;
    lCapturado = lClicado = false;
    return this;
}

// Without a value, or with the current one, this is only a getter. The action runs only on a real
// change and without noAction. It is called through a copy, so the action may replace bFuncao
// while it runs.
bool TABFORMBOTAOCHECK::lValor(std::optional<bool> value, bool noAction) {
    if (value && *value != lVal) {
        lVal = *value;
        repinta();
        if (!noAction && bFuncao) {
            auto f = bFuncao;
            f(lVal);
        }
    }
    return lVal;
}

std::string TABFORMBOTAOCHECK::cTexto(const std::optional<std::string>& caption) {
    if (caption) {
        cTxt = *caption;
        // Repaints only once the button has been laid out (nAlt non-zero); the width is not
        // recomputed here.
        if (nAlt != 0) repinta();
    }
    return cTxt;
}

// The check box is a square of the character height plus one, drawn beside the text. Example: h
// 15, nDxy 4, caption 60 px wide gives 60 + 8 + 16 = 84 under TAM_AUTO.
void TABFORMBOTAOCHECK::CalcLargMin() {
    const int h = nAltChrPagina();
    int w = 0;
    if (nRegraLargMin == TAM_AUTO) {
        if (TABFORM* page = oTabForm()) w = page->nLargLinha(cTxt);
    }
    nLargMin = larguraPelaRegra(w, h, 2 * nDxy + h + 1);
    // Whatever the rule, the width never drops below the caption plus the box and padding.
    if (TABFORM* page = oTabForm())
        nLargMin = std::max(nLargMin, page->nLargLinha(cTxt) + 2 * nDxy + h + 1);
    nLarg = std::max(nLarg, nLargMin);
    nAlt = h + 2 * nDxy;
}

bool TABFORMBOTAOCHECK::lAceitaFoco() {
    return lHabilitado(true) && lVisivel(true) && lPodeFoco;
}

void TABFORMBOTAOCHECK::Desenha(TabFormDC& dc, int xScroll, int yScroll) {
    if (!lVisivel()) return;
    TABFORM* page = oTabForm();
    if (!page) return;
    // Page coordinates minus the scroll give view coordinates.
    const int x0 = nX - xScroll, y0 = nY - yScroll, w = nLarg, H = nAlt, d = nDxy;
    const int h = page->nAltChr;
    const int s = estadoMostrado(*this);
    const bool enabled = lHabilitado();
    dc.fillRectColor(x0, y0, x0 + w, y0 + H, nCorFundo());
    if (enabled && s != 0) moldura(dc, x0, y0, x0 + w - 1, y0 + H - 1, s == 2);
    // A pressed button shifts its content one pixel down and right.
    const int o = s == 2 ? 1 : 0;
    // The text starts to the right of the box: padding, box width h + 1, then the press offset.
    const int left = x0 + d + h + 1 + o, top = y0 + d + o;
    const int right = x0 + w - 1 - d + o, bottom = y0 + H - 1 - d + o;
    dc.setTextColor(enabled ? 0 : kCinzaDesabilitado);
    dc.drawText(cTxt, left, top, right, bottom, 0);
    if (page->oCampoFoco == this) dc.drawFocusRect(left - 2, top - 2, right + 3, bottom + 3);
    // The box lies between the text's top and bottom. It is sunken when unchecked and raised when
    // checked.
    moldura(dc, x0 + 2 + o, top, x0 + 1 + h + o, bottom, !lVal);
    if (lVal) {
        dc.selectObject(HW32GDIHANDLE(enabled ? 3 : 2));
        // Two strokes one pixel apart make a mark two pixels thick. Each runs from mid-height down
        // to bottom - 2, then up to the right. Example: h 15 starts at bottom - 8 and ends 10 px
        // right at bottom - 12.
        for (int k = 0; k < 2; ++k) {
            const int x = x0 + 4 + o + k;
            dc.moveTo(x, bottom - (h + 1) / 2);
            dc.lineTo(x, bottom - 2);
            dc.lineTo(x + h - 5, bottom - 2 - (h - 5));
        }
    }
}

void TABFORMBOTAOCHECK::TrataPressEsq(int, int, int) {
    pressiona(*this);
}

void TABFORMBOTAOCHECK::TrataMoveMouse(int x, int y, int) {
    move(*this, x, y);
}

void TABFORMBOTAOCHECK::TrataSoltaEsq(int x, int y, int) {
    // A release inside after a press flips the value; lValor then runs the action.
    if (solta(*this, x, y)) lValor(!lVal);
}

void TABFORMBOTAOCHECK::TrataEntraMouse(int, int, int) {
    // Only a flat button changes its look on entry, since estadoMostrado raises it while the mouse
    // is over it.
    if (lPlano) repinta();
}

void TABFORMBOTAOCHECK::TrataSaiMouse() {
    // Leaving resets the look even during a press. lClicado stays set, so move shows the button
    // pressed again if the pointer returns.
    nEstado = lPlano ? 0 : 1;
    repinta();
}

void TABFORMBOTAOCHECK::TrataTecla(int key, int) {
    if (key == vk::SPACE) lValor(!lVal);
}

void TABFORMBOTAOCHECK::Fim() {
    // Forgets the capture flag. The base Fim then makes the page drop its references and unlinks
    // the button from its container.
    lCapturado = false;
    TABFORMCAMPO::Fim();
}

// --- TABFORMBOTAOCOMBO --------------------------------------------------------------------

TABFORMBOTAOCOMBO*
TABFORMBOTAOCOMBO::Cria(const Value& value, const std::vector<std::string>& texts,
                        const Array& values, const std::vector<std::string>& descriptions,
                        std::function<void(const Value&)> action, double widthRule,
                        TABFORMPORTACAMPOS* container, bool canFocus, bool flat) {
    InfoDefault(container, widthRule);
    acOpcoes = texts;
    auValOpcoes = values;
    acDescOpcoes = descriptions;
    bFuncao = std::move(action);
    // nOpcaoSel is 1-based. A value not among the options selects the first one. With no options,
    // uVal stays empty and nOpcaoSel stays 1. Example: values {10, 20, 30} and value 20 give 2.
    nOpcaoSel = 1;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!LDIFERENTES(values[i], value)) {
            nOpcaoSel = static_cast<int>(i) + 1;
            break;
        }
    uVal = values.empty() ? Value() : values[static_cast<std::size_t>(nOpcaoSel - 1)];
    lPodeFoco = canFocus;
    lPlano = flat;
    lCentro = true;
    // Padding works as in the check button: 4 px when it can take the focus, 2 otherwise.
    nDxy = canFocus ? 4 : 2;
    nEstado = flat ? 0 : 1;
    lCapturado = lClicado = false;
    oLista = nullptr;
    return this;
}

void TABFORMBOTAOCOMBO::Centro(bool on) {
    lCentro = on;
}

Value TABFORMBOTAOCOMBO::uValor(std::optional<Value> value, bool noAction) {
    if (!value) return uVal;
    const auto n = static_cast<std::size_t>(nOpcaoSel);
    // The selection is stale when nOpcaoSel no longer points at uVal, as after the options were
    // replaced. Then the value is searched again even when it equals uVal.
    const bool stale =
        nOpcaoSel < 1 || n > auValOpcoes.size() || LDIFERENTES(auValOpcoes[n - 1], uVal);
    if (stale || LDIFERENTES(*value, uVal)) {
        int pos = 0;
        for (std::size_t i = 0; i < auValOpcoes.size(); ++i)
            if (!LDIFERENTES(auValOpcoes[i], *value)) {
                pos = static_cast<int>(i) + 1;
                break;
            }
        // An unknown value falls back to the first option (empty when there are none), and the
        // action still runs with that fallback. Example: options {A, B} and value C give position
        // 1 and uVal A.
        if (pos == 0) {
            pos = 1;
            uVal = auValOpcoes.empty() ? Value() : auValOpcoes.front();
        } else {
            uVal = *value;
        }
        nOpcaoSel = pos;
        repinta();
        if (!noAction && bFuncao) {
            auto f = bFuncao;
            f(uVal);
        }
    }
    return uVal;
}

void TABFORMBOTAOCOMBO::NovasOpcoes(const std::vector<std::string>& texts, const Array& values,
                                    const std::vector<std::string>& descriptions,
                                    std::optional<Value> value, bool noAction) {
    // The target is the given value, else the current one (empty when the old list was empty). A
    // target missing from the new list, or empty, becomes the first new option.
    Value v = value ? *value : (auValOpcoes.empty() ? Value() : uVal);
    const bool offered = std::any_of(values.begin(), values.end(),
                                     [&](const Value& o) { return !LDIFERENTES(o, v); });
    if ((v.isNil() || !offered) && !values.empty()) v = values.front();
    acOpcoes = texts;
    auValOpcoes = values;
    acDescOpcoes = descriptions;
    // uValor's stale test compares the new list at the old index. Example: uVal 20 at index 2, new
    // values {20, 5}: index 2 holds 5, so the selection moves to 1.
    uValor(v, noAction);
}

void TABFORMBOTAOCOMBO::CalcLargMin() {
    const int h = nAltChrPagina();
    int w = 0;
    if (nRegraLargMin == TAM_AUTO) {
        if (TABFORM* page = oTabForm())
            for (const std::string& t : acOpcoes)
                w = std::max(w, page->nLargLinha(t.empty() ? std::string("...") : t));
    }
    // The extra 8 px beyond the padding leave room for the arrow at the right edge.
    nLargMin = larguraPelaRegra(w, h, 2 * nDxy + 8);
    nLarg = std::max(nLarg, nLargMin);
    nAlt = h + 2 * nDxy;
}

bool TABFORMBOTAOCOMBO::lAceitaFoco() {
    return lHabilitado(true) && lVisivel(true) && lPodeFoco;
}

void TABFORMBOTAOCOMBO::Desenha(TabFormDC& dc, int xScroll, int yScroll) {
    if (!lVisivel()) return;
    TABFORM* page = oTabForm();
    if (!page) return;
    const int x0 = nX - xScroll, y0 = nY - yScroll, w = nLarg, H = nAlt, d = nDxy;
    // The drawn position is kept so that AtivaLista can place the popup over the button.
    nXtela = x0;
    nYtela = y0;
    const int s = estadoMostrado(*this);
    const bool enabled = lHabilitado();
    dc.fillRectColor(x0, y0, x0 + w, y0 + H, nCorFundo());
    // A flat idle button frames only the 9 px arrow strip; otherwise the whole button is framed.
    if (enabled) {
        if (s != 0)
            moldura(dc, x0, y0, x0 + w - 1, y0 + H - 1, s == 2);
        else
            moldura(dc, x0 + w - 9, y0, x0 + w - 1, y0 + H - 1, false);
    }
    const int o = s == 2 ? 1 : 0;
    const int left = x0 + d + o, top = y0 + d + o;
    // The text area stops 9 px short of the right edge, leaving the arrow strip clear.
    const int right = x0 + w - 9 - d + o, bottom = y0 + H - 1 - d + o;
    std::string text;
    if (nOpcaoSel >= 1 && static_cast<std::size_t>(nOpcaoSel) <= acOpcoes.size())
        text = acOpcoes[static_cast<std::size_t>(nOpcaoSel - 1)];
    if (text.empty()) text = "...";
    dc.setTextColor(enabled ? 0 : kCinzaDesabilitado);
    dc.drawText(text, left, top, right, bottom, lCentro ? kDtCenter : kDtLeft);
    if (page->oCampoFoco == this) dc.drawFocusRect(left - 2, top - 2, right + 3, bottom + 3);
    dc.selectObject(HW32GDIHANDLE(enabled ? 3 : 2));
    // Three shrinking horizontal strokes form a downward triangle, centred vertically in the arrow
    // strip.
    const int ax = x0 + w - 7 + o, ay = y0 + H / 2 - 1 + o;
    dc.moveTo(ax, ay);
    dc.lineTo(ax + 5, ay);
    dc.moveTo(ax + 1, ay + 1);
    dc.lineTo(ax + 4, ay + 1);
    dc.moveTo(ax + 2, ay + 2);
    dc.lineTo(ax + 3, ay + 2);
}

void TABFORMBOTAOCOMBO::TrataPressEsq(int, int, int) {
    pressiona(*this);
}

void TABFORMBOTAOCOMBO::TrataMoveMouse(int x, int y, int) {
    move(*this, x, y);
}

void TABFORMBOTAOCOMBO::TrataSoltaEsq(int x, int y, int) {
    // The list opens only on a release inside after a press.
    if (solta(*this, x, y)) AtivaLista();
}

void TABFORMBOTAOCOMBO::TrataEntraMouse(int, int, int) {
    if (lPlano) repinta();
}

void TABFORMBOTAOCOMBO::TrataSaiMouse() {
    nEstado = lPlano ? 0 : 1;
    repinta();
}

void TABFORMBOTAOCOMBO::TrataTecla(int key, int) {
    if (key == vk::SPACE) AtivaLista();
}

std::vector<std::string> TABFORMBOTAOCOMBO::textosLista() const {
    std::vector<std::string> shown;
    shown.reserve(acOpcoes.size());
    for (std::size_t i = 0; i < acOpcoes.size(); ++i) {
        std::string t = acOpcoes[i].empty() ? std::string("...") : acOpcoes[i];
        if (i < acDescOpcoes.size() && !acDescOpcoes[i].empty()) t += " - " + acDescOpcoes[i];
        shown.push_back(std::move(t));
    }
    return shown;
}

void TABFORMBOTAOCOMBO::AtivaLista() {
    // Only one list at a time; an ended button opens none.
    if (oLista || lFinalizado()) return;
    TABFORM* page = oTabForm();
    if (!page || !page->oC3) return;
    // Depends on the position recorded by the last Desenha.
    const QPoint screen = page->oC3->mapToGlobal(QPoint(nXtela, nYtela));
    // The list's blocks may run after the button ended (a late click): they check first.
    auto alive = vivo_ = std::make_shared<bool>(true);
    // Positions outside 1 to the option count are ignored. A valid choice goes through uValor with
    // its action.
    auto choose = [this, alive](int pos) {
        if (!*alive || pos < 1 || static_cast<std::size_t>(pos) > auValOpcoes.size()) return;
        uValor(auValOpcoes[static_cast<std::size_t>(pos - 1)]);
    };
    // The close notice clears oLista only while the button lives, which allows the next list to
    // open.
    auto ended = [this, alive] {
        if (*alive) oLista = nullptr;
    };
    // The current selection is passed for preselection, and the button's size for placement.
    oLista = LISTAPOPUP::Cria(page, textosLista(), nOpcaoSel, choose, ended, screen.x(), screen.y(),
                              nLarg, nAlt, true);
}

void TABFORMBOTAOCOMBO::Fim() {
    // The blocks are disabled first, so closing the list here cannot touch the ended button.
    // std::exchange empties oLista before DisparaFim runs.
    if (vivo_) *vivo_ = false;
    if (QPointer<LISTAPOPUP> list = std::exchange(oLista, nullptr)) list->DisparaFim();
    lCapturado = false;
    TABFORMCAMPO::Fim();
}

} // namespace vorlap
