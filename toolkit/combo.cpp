/*
 * Implements two owner-drawn drop-down buttons on top of BOTAODESENHADO. BOTAOCOMBO keeps its
 * option texts, values and descriptions together with a 1-based selection. `uValor` keeps that
 * selection, the bound variable, the painting and the change block in step, and `Cria`,
 * `NovasOpcoes` and a pick from the popup list all go through the same rules. COLEGACOMBO computes
 * its options only when it opens and hands a pick straight to its block. Each class's `Fim` closes
 * an open list before ending the button and releasing what `W32GDIINI` set up in `Cria`.
 */
#include "toolkit/combo.h"

#include "support/devicecontext.h"
#include "support/lists.h"
#include "support/sharedgdi.h"
#include "toolkit/medidas.h"
#include "toolkit/popup.h"

#include <algorithm>
#include <cmath>

namespace vorlap {

namespace {
// The minimum of one dimension for a rule: pixels when 0 or more, `autoSize` for TAM_AUTO,
// k heights of "X" plus `pad` for another negative rule -k.
int minimoRegra(double rule, int autoSize, int hx, int pad) {
    // A non-negative rule is a fixed pixel count, truncated: 80.7 gives 80.
    if (rule >= 0) return static_cast<int>(rule);
    // TAM_AUTO is itself negative, so it must be tested before the general case, which would
    // otherwise read it as 3002 heights of "X".
    if (rule == TAM_AUTO) return autoSize;
    // Worked example: rule -2, hx 13 and pad 12 give 2*13+12 = 38.
    return static_cast<int>(-rule * hx) + pad;
}

// Three stacked strokes, each starting one pixel further right and ending one pixel further left
// than the one above, narrow into a downward point whose top-left corner is at (ax, ay).
void desenhaSeta(HDC dc, int ax, int ay) {
    dc->moveTo(ax, ay);
    dc->lineTo(ax + 5, ay);
    dc->moveTo(ax + 1, ay + 1);
    dc->lineTo(ax + 4, ay + 1);
    dc->moveTo(ax + 2, ay + 2);
    dc->lineTo(ax + 3, ay + 2);
}

// Without a widget, this falls back to the stored place nX, nY.
QPoint origemNaTela(const CONTROLE* c) {
    return c->oC3 ? c->oC3->mapToGlobal(QPoint(0, 0)) : QPoint(c->nX, c->nY);
}
} // namespace

// --- BOTAOCOMBO ------------------------------------------------------------------------------

int BOTAOCOMBO::posicaoDe(const Value& v) const {
    // This is a linear search with ==, so with duplicate values the first one wins; 0 means
    // absent.
    for (std::size_t i = 0; i < auValOpcoes.size(); ++i)
        if (auValOpcoes[i] == v) return static_cast<int>(i) + 1;
    return 0;
}

// The options must be stored before the variable is read so that posicaoDe can search them. A
// value that is absent selects option 1 and overwrites the variable: values {10,20} and a variable
// of 30 give nOpcaoSel 1 and a variable of 10. The change block is stored after this write-back
// and is not called by it.
BOTAOCOMBO* BOTAOCOMBO::Cria(Block variable, const std::vector<std::string>& texts,
                             const Array& values, const std::vector<std::string>& descriptions,
                             Block change, double minWidthRule, double minHeightRule,
                             CONTINENTE* parent, bool takesFocus, bool flat,
                             const std::string& statusMessage, const std::string& tooltip) {
    bSetGetVar = std::move(variable);
    acOpcoes = texts;
    auValOpcoes = values;
    acDescOpcoes = descriptions;
    // Calling the block with no arguments reads the variable.
    const Value current = bSetGetVar ? bSetGetVar({}) : Value();
    nOpcaoSel = std::max(1, posicaoDe(current));
    if (bSetGetVar && !auValOpcoes.empty())
        bSetGetVar({auValOpcoes[static_cast<std::size_t>(nOpcaoSel) - 1]});
    bFuncao = std::move(change);
    lCentro = true;
    W32GDIINI();
    iniciaBotao(parent, minWidthRule, minHeightRule, takesFocus, flat, statusMessage, tooltip);
    // A null oLista means that no list is open, and AtivaLista then may open one.
    oLista = nullptr;
    return this;
}

void BOTAOCOMBO::Centro(bool centred) {
    lCentro = centred;
    Repinta();
}

// Without an argument, this answers the variable's value rather than the option at nOpcaoSel. With
// one, it acts when the selection has drifted from the variable or the value differs. A value that
// is not among the options falls back to the first: values {"a","b"} and "z" store "a" and return
// "a". When nothing differs, nothing is repainted and the change block is not called.
Value BOTAOCOMBO::uValor(std::optional<Value> value, bool silent) {
    const Value current = bSetGetVar ? bSetGetVar({}) : Value();
    if (!value) return current;
    // Short-circuiting keeps the index valid. This catches a variable changed from outside, so
    // even setting the same value re-syncs nOpcaoSel.
    const bool outOfStep =
        nOpcaoSel < 1 || nOpcaoSel > static_cast<int>(auValOpcoes.size()) ||
        LDIFERENTES(auValOpcoes[static_cast<std::size_t>(nOpcaoSel) - 1], current);
    if (outOfStep || LDIFERENTES(*value, current)) {
        Value v = *value;
        int pos = posicaoDe(v);
        if (pos == 0) {
            pos = 1;
            // With no options, the variable gets an empty Value while nOpcaoSel stays 1.
            v = auValOpcoes.empty() ? Value() : auValOpcoes.front();
        }
        nOpcaoSel = pos;
        if (bSetGetVar) bSetGetVar({v});
        Repinta();
        if (!silent && bFuncao) {
            // The block is called through a copy so that it stays alive even if it replaces
            // bFuncao.
            Block change = bFuncao;
            change({v});
        }
        return v;
    }
    return *value;
}

void BOTAOCOMBO::NovasOpcoes(const std::vector<std::string>& texts, const Array& values,
                             const std::vector<std::string>& descriptions,
                             std::optional<Value> value, bool silent) {
    // Membership is checked against the new values, before the old ones are replaced, so uValor
    // then always finds v (or the list is empty). It fires the change block unless `silent` is set
    // and nothing differs.
    Value v = value ? *value : (bSetGetVar ? bSetGetVar({}) : Value());
    if (std::find(values.begin(), values.end(), v) == values.end())
        v = values.empty() ? Value() : values.front();
    acOpcoes = texts;
    auValOpcoes = values;
    acDescOpcoes = descriptions;
    uValor(v, silent);
}

std::string BOTAOCOMBO::cTextoSel() const {
    // An out-of-range selection and an empty text both show "...", the same placeholder that
    // AtivaLista uses.
    if (nOpcaoSel < 1 || nOpcaoSel > static_cast<int>(acOpcoes.size())) return "...";
    const std::string& t = acOpcoes[static_cast<std::size_t>(nOpcaoSel) - 1];
    return t.empty() ? "..." : t;
}

// The guard stops a second list from opening and stops an ended button from opening one. The
// descriptions may be shorter than the options; only a non-empty description is appended, after "
// - ".
void BOTAOCOMBO::AtivaLista() {
    if (oLista || lFinalizado) return;
    std::vector<std::string> shown = acOpcoes;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].empty()) shown[i] = "...";
        if (i < acDescOpcoes.size() && !acDescOpcoes[i].empty())
            shown[i] += " - " + acDescOpcoes[i];
    }
    const QPoint at = origemNaTela(this);
    // The callbacks hold a QPointer, so a destroyed button makes them do nothing.
    QPointer<BOTAOCOMBO> self = this;
    oLista = LISTAPOPUP::Cria(
        this, shown, nOpcaoSel,
        [self](int pos) {
            // A pick goes through uValor without `silent`, so it updates the variable and fires
            // the change block.
            if (self && pos >= 1 && pos <= static_cast<int>(self->auValOpcoes.size()))
                self->uValor(self->auValOpcoes[static_cast<std::size_t>(pos) - 1]);
        },
        [self] {
            // Clearing oLista on close lets the next click open the list again.
            if (self) self->oLista = nullptr;
        },
        at.x(), at.y(), nLarg, nAlt, true);
}

// The texts are measured only when a rule needs them. The automatic width adds 8 for the arrow
// column, which Desenha keeps free at the right: a widest text of 60 with nDxy 3 gives 74. The
// sizes are raised and never lowered.
void BOTAOCOMBO::CalcTamMin() {
    int w = 0, h = 0;
    const int hx = nAltX();
    if (nRegraLargMin < 0 || nRegraAltMin < 0) {
        for (const auto& t : acOpcoes) {
            int tw = 0, th = 0;
            DimensoesTexto(t, tw, th);
            w = std::max(w, tw);
            h = std::max(h, th);
        }
    }
    nLargMin = minimoRegra(nRegraLargMin, w + 2 * nDxy + 8, hx, 2 * nDxy + 8);
    nAltMin = minimoRegra(nRegraAltMin, h + 2 * nDxy, hx, 2 * nDxy);
    nLarg = std::max(nLarg, nLargMin);
    nAlt = std::max(nAlt, nAltMin);
    // A line of the options' font shows whole, whatever the height rule.
    const QSize line = tamanhoTexto(*this, EstiloTexto::Texto, std::string_view());
    garanteMinimo(*this, QSize(0, line.height() + 2 * nDxy));
}

// A look of 2 shifts the text, the focus rectangle and the arrow by one pixel. The text rectangle
// stops 8 pixels short of the right edge, leaving room for the arrow.
void BOTAOCOMBO::Desenha(HDC dc) {
    if (!dc) return;
    const int w = nLarg, h = nAlt, d = nDxy;
    const bool focus = lFocoVisivel();
    const bool enabled = lHabilitado();
    const int look = desenhaFace(dc, enabled);
    if (enabled && look == 0) // flat: only the arrow's box stands out
        dc->draw3DRect(w - 9, 0, w - 1, h - 1, HW32GDIHANDLE(1), HW32GDIHANDLE(2));
    const int o = look == 2 ? 1 : 0;
    // The font is made on every paint, and it is deleted only after the previous font has been
    // selected back in.
    const HGDIOBJ font = criaFonteDe(oC3 ? oC3->font() : QFont());
    const HGDIOBJ previousFont = dc->selectObject(font);
    dc->setTextColor(enabled ? 0 : 10526880);
    dc->setBkColor(W32_GETSYSCOLOR(15));
    dc->drawText(cTextoSel(), d + o, d + o, w - 8 - d + o, h - d + o,
                 lCentro ? kDtCenter : kDtLeft);
    dc->selectObject(previousFont);
    W32_DELETEOBJECT(font);
    if (focus) dc->drawFocusRect(d + o - 2, d + o - 2, w - 6 - d + o, h + 2 - d + o);
    // The pen is chosen by the enabled state and restored after the arrow is drawn.
    const HGDIOBJ previousPen = dc->selectObject(HW32GDIHANDLE(enabled ? 3 : 2));
    desenhaSeta(dc, w - 7 + o, h / 2 - 1 + o);
    dc->selectObject(previousPen);
}

// The open list is ended first. The button, its GDI setup and the base control are then ended in
// that order, at most once, through lFinalizado.
void BOTAOCOMBO::Fim() {
    if (lFinalizado) return;
    if (oLista) oLista->DisparaFim();
    encerraBotao();
    W32GDIFIM();
    CONTROLE::Fim();
}

// --- COLEGACOMBO -----------------------------------------------------------------------------

COLEGACOMBO* COLEGACOMBO::Cria(Block receive, std::function<std::vector<std::string>()> texts,
                               std::function<Array()> values, double minWidthRule,
                               double minHeightRule, CONTINENTE* parent, bool takesFocus, bool flat,
                               const std::string& statusMessage, const std::string& tooltip) {
    // Unlike BOTAOCOMBO, this neither reads nor writes the variable at creation; the options exist
    // only while the list is open.
    bSetGetVar = std::move(receive);
    bOpcoes = std::move(texts);
    bValOpcoes = std::move(values);
    W32GDIINI();
    iniciaBotao(parent, minWidthRule, minHeightRule, takesFocus, flat, statusMessage, tooltip);
    oLista = nullptr;
    return this;
}

void COLEGACOMBO::AtivaLista() {
    if (oLista || lFinalizado) return;
    // The texts are recomputed on every opening. Without a values function, each text is its own
    // value, so the indexes match. With one, the lengths may differ, which the pick callback
    // checks.
    const std::vector<std::string> texts = bOpcoes ? bOpcoes() : std::vector<std::string>{};
    if (bValOpcoes) {
        auValOpcoes = bValOpcoes();
    } else {
        auValOpcoes.clear();
        for (const auto& t : texts)
            auValOpcoes.emplace_back(t);
    }
    // Beside an edit box (placed right after it), the list opens under the box and the arrow
    // together, as wide as both at least; alone, under the arrow.
    QPoint at = origemNaTela(this);
    // The list widens only when the button is placed POS_DEPOIS its X reference and both widgets
    // share one top window. Example: a box at screen x 100 and an arrow at x 180 that is 20 wide
    // give a list at x 100 that is 100 wide.
    int width = nLarg;
    if (const CONTROLE* box = nRegraX == POS_DEPOIS ? oRefX : nullptr;
        box && box->oC3 && oC3 && box->oC3->window() == oC3->window()) {
        const QPoint boxAt = origemNaTela(box);
        width = at.x() + nLarg - boxAt.x();
        at.setX(boxAt.x());
    }
    QPointer<COLEGACOMBO> self = this;
    // The highlight starts at the first entry, and a pick goes straight to bSetGetVar with no
    // change block and no stored selection.
    oLista = LISTAPOPUP::Cria(
        this, texts, 1,
        [self](int pos) {
            if (self && self->bSetGetVar && pos >= 1 &&
                pos <= static_cast<int>(self->auValOpcoes.size()))
                self->bSetGetVar({self->auValOpcoes[static_cast<std::size_t>(pos) - 1]});
        },
        [self] {
            if (self) self->oLista = nullptr;
        },
        at.x(), at.y(), width, nAlt, false);
}

// A negative height rule of any kind, TAM_AUTO included, gives hx + 8 pixels, so 21 for hx 13.
void COLEGACOMBO::CalcTamMin() {
    const int hx = nAltX();
    nLargMin = minimoRegra(nRegraLargMin, 5 + 2 * nDxy, hx, 2 * nDxy);
    nAltMin = nRegraAltMin >= 0 ? static_cast<int>(nRegraAltMin) : hx + 8;
    nLarg = std::max(nLarg, nLargMin);
    nAlt = std::max(nAlt, nAltMin);
}

// No text is drawn, and the arrow is centred. The pen does not change with the enabled state.
void COLEGACOMBO::Desenha(HDC dc) {
    if (!dc) return;
    const int w = nLarg, h = nAlt, d = nDxy;
    const bool focus = lFocoVisivel();
    const int look = desenhaFace(dc);
    const int o = look == 2 ? 1 : 0;
    if (focus) dc->drawFocusRect(d + o - 2, d + o - 2, w + 2 - d + o, h + 2 - d + o);
    const HGDIOBJ previousPen = dc->selectObject(HW32GDIHANDLE(3));
    desenhaSeta(dc, w / 2 - 2 + o, h / 2 - 1 + o);
    dc->selectObject(previousPen);
}

// This ends an open list first, then the button, its GDI setup and the base control, at most once.
void COLEGACOMBO::Fim() {
    if (lFinalizado) return;
    if (oLista) oLista->DisparaFim();
    encerraBotao();
    W32GDIFIM();
    CONTROLE::Fim();
}

} // namespace vorlap
