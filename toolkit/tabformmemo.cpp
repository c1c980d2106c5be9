// The record-form text editor: wrapping by binary search, line starts kept for painting and
// caret placement, mouse selection, keys and the clipboard.
#include "toolkit/tabformmemo.h"

#include "support/clipboard.h"
#include "support/devicecontext.h"
#include "support/gdi.h"
#include "support/qtext.h"
#include "support/sharedgdi.h"
#include "toolkit/metrics.h"
#include "toolkit/tabform.h"

#include <algorithm>

namespace vorlap {

namespace {
constexpr long kSelecao = 200 + 256 * 224 + 65536 * 255;
bool crlfEm(const std::string& t, int pos) { // CR LF at 1-based position pos
    return pos >= 1 && pos + 1 <= static_cast<int>(t.size()) && t[pos - 1] == '\r' &&
           t[pos] == '\n';
}
} // namespace

TABFORMCAIXAEDICAOMEMO* TABFORMCAIXAEDICAOMEMO::Cria(const std::string& text, double widthRule,
                                                     TABFORMPORTACAMPOS* container, bool readOnly) {
    InfoDefault(container, widthRule);
    cTxt = text;
    lPodeAlterar = !readOnly;
    anPosIniLinha.clear();
    nPosCursor = nPosIniSel = 1;
    lCapturado = false;
    lPoeCursor = false;
    return this;
}

bool TABFORMCAIXAEDICAOMEMO::lPodeModificar(std::optional<bool> flag) {
    if (flag) lPodeAlterar = *flag;
    return lPodeAlterar;
}

std::string TABFORMCAIXAEDICAOMEMO::cTexto(const std::optional<std::string>& text) {
    if (text) {
        cTxt = *text;
        nPosCursor = nPosIniSel = 1;
        if (lLayoutFeito_) MudouTexto();
    }
    return cTxt;
}

void TABFORMCAIXAEDICAOMEMO::TrocaTexto(const std::string& text) {
    if (text == cTxt) return;
    const std::size_t n = std::min(cTxt.size(), text.size());
    std::size_t same = 0; // the characters both begin with
    while (same < n && cTxt[same] == text[same])
        ++same;
    std::size_t sameEnd = 0; // those both end with, outside the first ones
    while (sameEnd < n - same && cTxt[cTxt.size() - 1 - sameEnd] == text[text.size() - 1 - sameEnd])
        ++sameEnd;
    const std::size_t before =
        std::min(static_cast<std::size_t>(std::max(nPosCursor - 1, 0)), cTxt.size());
    std::size_t caret = text.size() - sameEnd;
    if (before <= same)
        caret = before;
    else if (before >= cTxt.size() - sameEnd)
        caret = text.size() - std::min(cTxt.size() - before, text.size());
    if (caret > 0 && caret < text.size() && text[caret - 1] == '\r' && text[caret] == '\n') --caret;
    cTxt = text;
    nPosCursor = nPosIniSel = static_cast<int>(caret) + 1;
    if (lLayoutFeito_) MudouTexto();
}

std::string TABFORMCAIXAEDICAOMEMO::cTextoSelecao() const {
    if (nPosCursor == nPosIniSel) return {};
    const int s = std::min(nPosCursor, nPosIniSel);
    const int e = std::max(nPosCursor, nPosIniSel);
    return cTxt.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(e - s));
}

int TABFORMCAIXAEDICAOMEMO::alturaLinha() const {
    const TABFORM* page = oTabForm();
    return page ? page->nAltChrUsuario : 0;
}

int TABFORMCAIXAEDICAOMEMO::largura(std::string_view s) const {
    const TABFORM* page = oTabForm();
    if (!page || s.empty()) return 0;
    return page->nLargLinha(s, &page->fonteUsuario());
}

int TABFORMCAIXAEDICAOMEMO::palpite(std::string_view s, int width) const {
    const TABFORM* page = oTabForm();
    if (!page) return -1;
    return textMeasurer().fittingPrefixGuess(s, page->fonteUsuario(), width);
}

bool TABFORMCAIXAEDICAOMEMO::focado() const {
    const TABFORM* page = oTabForm();
    return page && page->oCampoFoco == this;
}

std::vector<std::string> TABFORMCAIXAEDICAOMEMO::acQuebraTexto(const std::string& text,
                                                               int& width) const {
    std::vector<int> starts, deps;
    quebraDesde(text, 0, width, starts, deps, nullptr);
    std::vector<std::string> lines;
    lines.reserve(starts.size());
    int widest = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t from = static_cast<std::size_t>(starts[i] - 1);
        const std::size_t to =
            i + 1 < starts.size() ? static_cast<std::size_t>(starts[i + 1] - 1) : text.size();
        std::string line = text.substr(from, to - from);
        if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n')
            line.resize(line.size() - 2);
        widest = std::max(widest, largura(line));
        lines.push_back(std::move(line));
    }
    width = widest;
    return lines;
}

// The wrap, as a walk over the text from byte `p` (where a line starts) to its end: a line
// runs to the end of its paragraph (the next CR LF) when it fits the width; otherwise it
// breaks after its longest fitting prefix in [1, length - 1] (1 when none fits), or after the
// last blank within that prefix, and the rest of the paragraph is wrapped in its turn. Widths
// grow with the prefix, so searching outwards from the measurer's guess (or galloping up from
// the short end) and then bisecting finds the same break as bisecting the whole line, while
// measuring only a few prefixes about as long as the break.
//
// For every line it records its start (1-based) and how far the text decided it (0-based,
// exclusive): the longest prefix measured and the byte after it, or past the paragraph's end
// when the whole paragraph was looked at (past the text's end for the last one). A line whose text
// up to that point is unchanged wraps the same way. `stop` may end the walk at a line start.
void TABFORMCAIXAEDICAOMEMO::quebraDesde(const std::string& t, std::size_t p, int width,
                                         std::vector<int>& starts, std::vector<int>& deps,
                                         const std::function<bool(std::size_t)>& stop) const {
    const std::size_t n = t.size();
    while (true) {
        if (stop && stop(p)) return;
        starts.push_back(static_cast<int>(p) + 1);
        std::size_t paraEnd = t.find("\r\n", p);
        const bool crlf = paraEnd != std::string::npos;
        if (!crlf) paraEnd = n;
        const int afterPara = static_cast<int>(crlf ? paraEnd + 2 : n + 1);
        const std::string_view s(t.data() + p, paraEnd - p);
        const int len = static_cast<int>(s.size());
        int measured = 0;
        auto wider = [&](int m) {
            measured = std::max(measured, m);
            return largura(s.substr(0, static_cast<std::size_t>(m))) > width;
        };
        const FittingPrefix fit =
            longestFittingPrefix(len, len == 0 ? -1 : palpite(s, width), wider);
        if (fit.whole) {
            deps.push_back(afterPara);
            if (!crlf) return;
            p = paraEnd + 2;
            continue;
        }
        const int lo = fit.length;
        std::size_t b = static_cast<std::size_t>(lo);
        const std::size_t blank = s.rfind(' ', b - 1);
        if (blank != std::string::npos) b = blank + 1;
        // The prefixes measured held no paragraph end only as far as the byte after them
        // tells: a CR at their end followed by an LF typed later would end the paragraph.
        deps.push_back(measured >= len ? afterPara : static_cast<int>(p) + measured + 1);
        p += b;
    }
}

void TABFORMCAIXAEDICAOMEMO::CalcAltPropria() {
    const int h = alturaLinha();
    const int w = nLarg - 4;
    if (lLayoutFeito_ && nLarg == larguraQuebra_ && h == alturaQuebra_) {
        // The same width and font: only the lines that the change can reach are wrapped
        // again; the lines before it are kept, and after it the walk stops as soon as it
        // meets a line start of the old wrap in the unchanged end of the text.
        const std::string& old = textoQuebra_;
        if (cTxt != old) {
            const std::size_t common = std::min(old.size(), cTxt.size());
            std::size_t pre = 0;
            while (pre < common && old[pre] == cTxt[pre])
                ++pre;
            std::size_t suf = 0;
            while (suf < common - pre && old[old.size() - 1 - suf] == cTxt[cTxt.size() - 1 - suf])
                ++suf;
            std::size_t keep = 0;
            while (keep < anFimDep_.size() && anFimDep_[keep] <= static_cast<int>(pre))
                ++keep;
            std::vector<int> oldStarts = std::move(anPosIniLinha), oldDeps = std::move(anFimDep_);
            const std::size_t from = keep < oldStarts.size()
                                         ? static_cast<std::size_t>(oldStarts[keep] - 1)
                                         : static_cast<std::size_t>(0);
            if (keep >= oldStarts.size()) keep = 0;
            anPosIniLinha.assign(oldStarts.begin(), oldStarts.begin() + static_cast<long>(keep));
            anFimDep_.assign(oldDeps.begin(), oldDeps.begin() + static_cast<long>(keep));
            const long delta = static_cast<long>(cTxt.size()) - static_cast<long>(old.size());
            const std::size_t tail = cTxt.size() - suf; // the unchanged end starts here
            auto resync = [&](std::size_t q) {
                if (q < tail) return false;
                const int oldStart = static_cast<int>(static_cast<long>(q) - delta) + 1;
                const auto it = std::lower_bound(oldStarts.begin(), oldStarts.end(), oldStart);
                if (it == oldStarts.end() || *it != oldStart) return false;
                for (auto k = it; k != oldStarts.end(); ++k) {
                    const auto i = static_cast<std::size_t>(k - oldStarts.begin());
                    anPosIniLinha.push_back(static_cast<int>(*k + delta));
                    anFimDep_.push_back(static_cast<int>(oldDeps[i] + delta));
                }
                return true;
            };
            quebraDesde(cTxt, from, w, anPosIniLinha, anFimDep_, resync);
            textoQuebra_ = cTxt;
        }
    } else {
        anPosIniLinha.clear();
        anFimDep_.clear();
        quebraDesde(cTxt, 0, w, anPosIniLinha, anFimDep_, nullptr);
        larguraQuebra_ = nLarg;
        alturaQuebra_ = h;
        textoQuebra_ = cTxt;
        lLayoutFeito_ = true;
    }
    nAlt = std::max<int>(1, nLinhas()) * h + 4;
}

void TABFORMCAIXAEDICAOMEMO::CalcLargMin() {
    const int h = alturaLinha();
    if (nRegraLargMin >= 0) {
        nLargMin = static_cast<int>(nRegraLargMin);
    } else if (nRegraLargMin == TAM_AUTO) {
        int w = screenMetrics().screenWidth() - 4;
        acQuebraTexto(cTxt, w);
        nLargMin = w + 4;
    } else {
        nLargMin = static_cast<int>(-nRegraLargMin * h) + 4;
    }
    nLarg = std::max(nLarg, nLargMin);
    // An editor that computes its own height in the layout gets it there at its real width;
    // the height at the minimum width matters only to a width search that looks at heights.
    if (nFracDy != TAM_PROPRIO || !oPai || oPai->lAlturaNoTeste(this)) CalcAltPropria();
}

void TABFORMCAIXAEDICAOMEMO::MudouTexto() {
    const int old = nAlt;
    CalcAltPropria();
    TABFORM* page = oTabForm();
    if (page && nAlt != old && oReg)
        page->RedimensionaRegistro(oReg);
    else
        repinta();
    declaraCursor();
}

std::string TABFORMCAIXAEDICAOMEMO::cLinhaTexto(int n) const {
    if (n < 1 || n > nLinhas()) return {};
    const int start = anPosIniLinha[static_cast<std::size_t>(n - 1)];
    const int end = (n < nLinhas() ? anPosIniLinha[static_cast<std::size_t>(n)]
                                   : static_cast<int>(cTxt.size()) + 1) -
                    1;
    if (end < start) return {};
    std::string s =
        cTxt.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1));
    if (s.size() >= 2 && s[s.size() - 2] == '\r' && s.back() == '\n') s.resize(s.size() - 2);
    return s;
}

int TABFORMCAIXAEDICAOMEMO::nPosNoTexto(int x, int y) const {
    const int h = std::max(1, alturaLinha());
    x -= 2;
    y -= 2;
    const int line = 1 + y / h;
    if (line < 1 || nLinhas() == 0) return 1;
    if (line > nLinhas()) return static_cast<int>(cTxt.size()) + 1;
    const std::string s = cLinhaTexto(line);
    const int start = anPosIniLinha[static_cast<std::size_t>(line - 1)];
    if (x <= 0) return start;
    const int w = largura(s);
    if (x >= w) {
        int p = start + static_cast<int>(s.size());
        if (line < nLinhas() && p == anPosIniLinha[static_cast<std::size_t>(line)]) --p;
        return p;
    }
    // The first character whose right edge reaches x.
    int lo = 1, hi = static_cast<int>(s.size());
    while (lo < hi) {
        const int m = (lo + hi) / 2;
        if (largura(std::string_view(s).substr(0, static_cast<std::size_t>(m))) < x)
            lo = m + 1;
        else
            hi = m;
    }
    const int right = largura(std::string_view(s).substr(0, static_cast<std::size_t>(lo)));
    return right == x ? start + lo : start + lo - 1;
}

void TABFORMCAIXAEDICAOMEMO::PosXYcursor(int position, int& x, int& y, int& line) const {
    const int len = static_cast<int>(cTxt.size());
    line = 1;
    if (nLinhas() == 0) {
        x = 2;
        y = 2;
        return;
    }
    if (position <= 1) {
        position = 1;
        line = 1;
    } else if (position >= len + 1) {
        position = len + 1;
        line = nLinhas();
    } else {
        const auto it = std::upper_bound(anPosIniLinha.begin(), anPosIniLinha.end(), position);
        line = std::max<int>(1, static_cast<int>(it - anPosIniLinha.begin()));
    }
    const int start = anPosIniLinha[static_cast<std::size_t>(line - 1)];
    y = 2 + (line - 1) * alturaLinha();
    x = 2 +
        (position > start
             ? largura(std::string_view(cTxt).substr(static_cast<std::size_t>(start - 1),
                                                     static_cast<std::size_t>(position - start)))
             : 0);
}

void TABFORMCAIXAEDICAOMEMO::declaraCursor() {
    TABFORM* page = oTabForm();
    if (!page || !focado() || !lPoeCursor || lFinalizado()) return;
    int x = 0, y = 0, line = 0;
    PosXYcursor(nPosCursor, x, y, line);
    page->CursorEdicao(true, 2, alturaLinha(), nX - page->nXscroll + x, nY - page->nYscroll + y);
}

void TABFORMCAIXAEDICAOMEMO::PoeCursor() {
    if (!focado()) return;
    lPoeCursor = true;
    repinta();
    declaraCursor();
}

bool TABFORMCAIXAEDICAOMEMO::lAceitaPerdaFoco() {
    const bool hadSelection = nPosIniSel != nPosCursor;
    nPosIniSel = nPosCursor;
    lPoeCursor = false;
    if (TABFORM* page = oTabForm()) page->CursorEdicao(false);
    if (hadSelection) repinta();
    return true;
}

void TABFORMCAIXAEDICAOMEMO::Desenha(TabFormDC& dc, int xScroll, int yScroll) {
    if (!lVisivel()) return;
    TABFORM* page = oTabForm();
    if (!page) return;
    const int x0 = nX - xScroll, y0 = nY - yScroll;
    const int h = alturaLinha();
    const bool focused = focado();
    dc.fillRectColor(x0, y0, x0 + nLarg, y0 + nAlt, focused ? 0xFFFFFF : nCorFundo());
    const HGDIOBJ light = HW32GDIHANDLE(1), dark = HW32GDIHANDLE(2);
    if (focused)
        dc.draw3DRect(x0, y0, x0 + nLarg - 1, y0 + nAlt - 1, dark, light);
    else if (lHabilitado() && page->oCampoMouse == this)
        dc.draw3DRect(x0, y0, x0 + nLarg - 1, y0 + nAlt - 1, light, dark);
    dc.setTextColor(lHabilitado() ? 0 : kCinzaDesabilitado);
    if (nPosCursor != nPosIniSel) {
        int x1, y1, l1, x2, y2, l2;
        PosXYcursor(std::min(nPosCursor, nPosIniSel), x1, y1, l1);
        PosXYcursor(std::max(nPosCursor, nPosIniSel), x2, y2, l2);
        x1 += x0;
        y1 += y0;
        x2 += x0;
        y2 += y0;
        const int rightEdge = x0 + nLarg - 2;
        if (l1 == l2) {
            dc.fillRectColor(x1, y1, x2, y1 + h, kSelecao);
        } else {
            dc.fillRectColor(x1, y1, rightEdge, y1 + h, kSelecao);
            if (l2 > l1 + 1) dc.fillRectColor(x0 + 2, y1 + h, rightEdge, y2, kSelecao);
            dc.fillRectColor(x0 + 2, y2, x2, y2 + h, kSelecao);
        }
    }
    if (cTxt.empty() && !cTip.empty() && !focused) {
        dc.drawText("(" + cTip + ")", x0 + 2, y0 + 2, x0 + nLarg - 2, y0 + 2 + h, kDtNoPrefix);
    } else {
        // Only the lines inside the part of the view being painted.
        const QRect& area = page->areaPintura();
        const HGDIOBJ pageFont = dc.selectObject(page->hFonteUsuario());
        const int first = std::max(1, (area.top() - y0 - 2) / std::max(1, h) + 1);
        for (int i = first; i <= nLinhas(); ++i) {
            const int top = y0 + 2 + (i - 1) * h;
            if (top > area.bottom()) break;
            dc.drawText(cLinhaTexto(i), x0 + 2, top, x0 + nLarg - 2, top + h, kDtNoPrefix);
        }
        dc.selectObject(pageFont);
    }
    if (focused && lPoeCursor) declaraCursor();
}

// --- mouse -------------------------------------------------------------------------------

void TABFORMCAIXAEDICAOMEMO::TrataPressEsq(int x, int y, int) {
    TABFORM* page = oTabForm();
    if (!lCapturado && page) lCapturado = page->lCapturaMouse(this, x, y);
    nPosCursor = nPosNoTexto(x, y);
    nPosIniSel = nPosCursor;
    lPoeCursor = true;
    repinta();
    declaraCursor();
}

void TABFORMCAIXAEDICAOMEMO::TrataMoveMouse(int x, int y, int) {
    if (!lCapturado) return;
    const int p = nPosNoTexto(x, y);
    if (p == nPosCursor) return;
    nPosCursor = p;
    repinta();
    declaraCursor();
}

void TABFORMCAIXAEDICAOMEMO::TrataSoltaEsq(int, int, int) {
    if (lCapturado) {
        lCapturado = false;
        if (TABFORM* page = oTabForm()) page->LiberaMouse();
    }
    repinta();
}

void TABFORMCAIXAEDICAOMEMO::TrataEntraMouse(int, int, int) {
    if (!focado()) repinta();
}

void TABFORMCAIXAEDICAOMEMO::TrataSaiMouse() {
    if (!focado()) repinta();
}

// --- keys --------------------------------------------------------------------------------

void TABFORMCAIXAEDICAOMEMO::apagaSelecao() {
    const int s = std::min(nPosCursor, nPosIniSel);
    const int n = std::abs(nPosCursor - nPosIniSel);
    cTxt.erase(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(n));
    nPosCursor = nPosIniSel = s;
    MudouTexto();
}

void TABFORMCAIXAEDICAOMEMO::TrataTecla(int key, int modifiers) {
    TABFORM* page = oTabForm();
    int m = modifiers & (MOD_SHIFT | MOD_CTRL | MOD_ALT);
    if (m == MOD_CTRL) {
        if (key == 'X') {
            key = vk::DELETE_;
            m = MOD_SHIFT;
        } else if (key == 'C') {
            key = vk::INSERT;
            m = MOD_CTRL;
        } else if (key == 'V') {
            key = vk::INSERT;
            m = MOD_SHIFT;
        }
    }
    const int len = static_cast<int>(cTxt.size());
    const int oldCaret = nPosCursor, oldAnchor = nPosIniSel;
    const int p = nPosCursor;
    const bool selection = nPosCursor != nPosIniSel;
    const std::uintptr_t owner = page ? page->hWnd() : 0;
    auto beep = [] {
        if (auto& s = TABFORM::sinal()) s();
    };
    int np = p;
    bool moving = true;
    // Ctrl+A selects the whole text, as every text box of the desktop does (read-only text
    // too): the caret goes to the end with the anchor at the start.
    const bool all = m == MOD_CTRL && key == 'A';
    if (all) key = vk::END;
    switch (key) {
    case vk::LEFT:
        np = p > 2 ? (crlfEm(cTxt, p - 2) ? p - 2 : p - 1) : 1;
        break;
    case vk::RIGHT:
        if (p <= len) np = crlfEm(cTxt, p) ? p + 2 : p + 1;
        break;
    case vk::UP:
    case vk::DOWN: {
        int x, y, line;
        PosXYcursor(p, x, y, line);
        const int h = alturaLinha();
        if (key == vk::UP && line > 1) np = nPosNoTexto(x, y - h);
        if (key == vk::DOWN && line < nLinhas()) np = nPosNoTexto(x, y + h);
        break;
    }
    case vk::HOME: {
        if (m & MOD_CTRL) {
            np = 1;
        } else {
            int x, y, line;
            PosXYcursor(p, x, y, line);
            np = nLinhas() ? anPosIniLinha[static_cast<std::size_t>(line - 1)] : 1;
        }
        break;
    }
    case vk::END: {
        int x, y, line;
        PosXYcursor(p, x, y, line);
        if ((m & MOD_CTRL) || line >= nLinhas()) {
            np = len + 1;
        } else {
            np = anPosIniLinha[static_cast<std::size_t>(line)] - 1;
            if (np > 1 && crlfEm(cTxt, np - 1)) --np;
        }
        break;
    }
    default:
        moving = false;
    }
    if (moving) {
        if (np != p) nPosCursor = np;
        if (all)
            nPosIniSel = 1;
        else if (!(m & MOD_SHIFT))
            nPosIniSel = nPosCursor;
    } else if (key == vk::RETURN && m == 0) {
        TrataChrs("\r\n");
    } else if (key == vk::INSERT) {
        if (m == MOD_CTRL && selection) {
            if (!LDEFINETEXTOAREATRANSF(owner, cTextoSelecao())) beep();
        } else if (m == MOD_SHIFT && lPodeAlterar) {
            const Value clip = COBTEMTEXTOAREATRANSF(owner);
            if (clip.isText())
                TrataChrs(clip.text());
            else
                beep();
        }
    } else if (key == vk::DELETE_ && lPodeAlterar) {
        if (selection && m == MOD_SHIFT) {
            if (LDEFINETEXTOAREATRANSF(owner, cTextoSelecao()))
                apagaSelecao();
            else
                beep();
        } else if (selection) {
            apagaSelecao();
        } else if (p <= len) {
            cTxt.erase(static_cast<std::size_t>(p - 1), crlfEm(cTxt, p) ? 2 : 1);
            MudouTexto();
        }
    } else if (key == vk::BACK && lPodeAlterar) {
        if (selection) {
            apagaSelecao();
        } else if (p > 1) {
            const int back = (p > 2 && crlfEm(cTxt, p - 2)) ? 2 : 1;
            nPosCursor = nPosIniSel = p - back;
            cTxt.erase(static_cast<std::size_t>(p - back - 1), static_cast<std::size_t>(back));
            MudouTexto();
        }
    }
    if (!lFinalizado() && (nPosCursor != oldCaret || nPosIniSel != oldAnchor)) {
        repinta();
        declaraCursor();
    }
}

void TABFORMCAIXAEDICAOMEMO::TrataChrs(const std::string& text) {
    if (!lPodeAlterar) return;
    const int s = std::min(nPosCursor, nPosIniSel);
    const int n = std::abs(nPosCursor - nPosIniSel);
    if (n == 0 && text.empty()) return;
    cTxt.replace(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(n), text);
    nPosCursor = nPosIniSel = s + static_cast<int>(text.size());
    MudouTexto();
}

void TABFORMCAIXAEDICAOMEMO::Fim() {
    // Ending forgets the capture with every other reference the page holds to the field;
    // the page then calls none of its hooks.
    lCapturado = false;
    TABFORMCAMPO::Fim();
}

} // namespace vorlap
