/*
 * Shows a recorded page file as a white sheet with a black frame inside a sunken border, scaled by
 * a zoom in per cent and scrolled by bars, keys or dragging. Cria builds the adapter widget, two
 * hidden scroll bars and the pens and brushes, then loads the page through Arquivo. Arquivo reads
 * the page's bounds and handle, and falls back to a fixed size drawn as crossed diagonals when
 * nothing loads. PosTam turns the zoom and the control's size into the view and total sizes, the
 * bar layout and clamped offsets, which Desenha then paints off-screen and copies. Every scrolling
 * path keeps nXscroll and nYscroll between 0 and total minus view, and lDisponivel stops those
 * paths from re-entering each other.
 */
#include "toolkit/emf.h"

#include "support/devicecontext.h"
#include "support/metafile.h"
#include "toolkit/metrics.h"

#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace vorlap {

// Rounds half up and adds 2 for the one-pixel border on each side; for example, 209 at zoom 150
// gives floor(313.5 + 0.5) = 314, plus 2 is 316.
int EXIBEEMF::tamanhoTotal(int sizeAt100, int zoom) {
    return static_cast<int>(std::floor(static_cast<double>(sizeAt100) * zoom / 100.0 + 0.5)) + 2;
}

EXIBEEMF* EXIBEEMF::Cria(const std::string& pageFile, double minWidthRule, double minHeightRule,
                         std::optional<long> background, CONTINENTE* parent, BlocoFim mayClose,
                         const std::string& statusMessage, const std::string& tooltip) {
    auto* adapter = new EXIBEEMFC3;
    // The adapter must exist before the bars, because the bars are created as its children.
    adapter->Create(hostOf(parent), this);
    adapter->setMouseTracking(false);
    adapter->setFocusPolicy(Qt::StrongFocus);
    adapter->setCursor(Qt::SizeAllCursor);
    adota(adapter);
    oBarraVer = new QScrollBar(Qt::Vertical, adapter);
    oBarraHor = new QScrollBar(Qt::Horizontal, adapter);
    // Both bars stay hidden until PosTam decides that the page overflows the view.
    oBarraVer->hide();
    oBarraHor->hide();
    // With no offset, ScrollVer and ScrollHor read the new position from the bar itself.
    QObject::connect(oBarraVer.data(), &QScrollBar::valueChanged, this, [this] { ScrollVer(); });
    QObject::connect(oBarraHor.data(), &QScrollBar::valueChanged, this, [this] { ScrollHor(); });
    const long bg = background.value_or(W32_GETSYSCOLOR(12));
    InfoDefault(parent, minWidthRule, minHeightRule, std::move(mayClose));
    cToolTip(tooltip);
    cMensagem(statusMessage);
    // Desenha paints nothing while lAtiva is false; PosTam, reached through Arquivo below, sets
    // it.
    lAtiva = false;
    nZoomAtual = 100;
    nXscroll = nYscroll = 0;
    lCapturado = false;
    lDisponivel = true;
    hPenClaro = W32_CREATEPEN(0, 1, W32_GETSYSCOLOR(20));
    hPenEscuro = W32_CREATEPEN(0, 1, W32_GETSYSCOLOR(16));
    hPenPreto = W32_CREATEPEN(0, 1, 0);
    hBruBranco = W32_CREATESOLIDBRUSH(0xFFFFFF);
    hBruFundo = W32_CREATESOLIDBRUSH(bg);
    // Arquivo calls FimArquivo first, which deletes any non-zero handle, so the field must be zero
    // before the first load.
    hMeta = 0;
    Arquivo(pageFile);
    return this;
}

void EXIBEEMF::Arquivo(const std::string& pageFile) {
    FimArquivo();
    int l = 0, t = 0, r = 0, b = 0, fl = 0, ft = 0, fr = 0, fb = 0;
    // The page bounds are inclusive, so l = 0 and r = 208 give a width of 209. Reversed bounds, an
    // empty name or a failed read all leave hMeta at zero.
    if (!pageFile.empty() && LEHEMF(pageFile, l, t, r, b, fl, ft, fr, fb) && r >= l && b >= t) {
        nXzero = l;
        nYzero = t;
        nLargIni = r - l + 1;
        nAltIni = b - t + 1;
        hMeta = W32_GETENHMETAFILE(pageFile);
    }
    // This also covers a file whose bounds were read but whose handle could not be opened, so the
    // sizes are reset to the default.
    if (!hMeta) {
        nXzero = nYzero = 0;
        nLargIni = 209;
        nAltIni = 297;
    }
    // Recomputes the totals and the scroll bars for the new page size at the current zoom.
    PosTam();
}

void EXIBEEMF::FimArquivo() {
    if (hMeta) W32_DELETEENHMETAFILE(hMeta);
    hMeta = 0;
}

int EXIBEEMF::nZoom(std::optional<double> zoom) {
    // With no argument it only reports the zoom and changes nothing.
    if (!zoom) return nZoomAtual;
    const int vs = screenMetrics().vScrollWidth(), hs = screenMetrics().hScrollHeight();
    // INT(a / b x 100) in whole numbers.
    auto fit = [](int room, int page) { return room <= 0 ? 0 : room * 100 / page; };
    int z = 0;
    // Fitting the width leaves room for a vertical bar and the border. With nLarg 500 and a bar 17
    // wide, the room is 481, and 48100 / 209 truncates to 230.
    if (*zoom == -1)
        z = fit(nLarg - vs - 2, nLargIni);
    else if (*zoom == -2)
        z = fit(nAlt - hs - 2, nAltIni);
    else if (*zoom == -3)
        z = std::min(fit(nLarg - 2, nLargIni), fit(nAlt - 2, nAltIni));
    else if (*zoom > 0 && *zoom < 1e6)
        z = static_cast<int>(std::floor(*zoom + 0.5));
    // Any other value, including 0, other negatives or 1e6 and above, leaves z at 0, and the zoom
    // stays as it was.
    if (z > 0) {
        nZoomAtual = z;
        PosTam();
    }
    return nZoomAtual;
}

void EXIBEEMF::PosTam(int x, int y, int width, int height) {
    // The size is never smaller than the control's minimums, so the view keeps its 2-pixel border.
    width = std::max(width, nLargMin);
    height = std::max(height, nAltMin);
    const int vs = screenMetrics().vScrollWidth(), hs = screenMetrics().hScrollHeight();
    nLargView = width - 2;
    nAltView = height - 2;
    nLargTotal = tamanhoTotal(nLargIni, nZoomAtual);
    nAltTotal = tamanhoTotal(nAltIni, nZoomAtual);
    // The horizontal bar is decided first. The vertical bar is decided on the height left after
    // it, and because the vertical bar narrows the view, the horizontal need is checked once more.
    bool needH = nLargView < nLargTotal;
    if (needH) nAltView -= hs;
    const bool needV = nAltView < nAltTotal;
    if (needV) {
        nLargView -= vs;
        if (!needH && nLargView < nLargTotal) {
            needH = true;
            nAltView -= hs;
        }
    }
    // A zoom change or a resize can leave the old offsets past the new end, so they are pulled
    // back into range; when the page fits, the range is just 0.
    nXscroll = std::clamp(nXscroll, 0, std::max(0, nLargTotal - nLargView));
    nYscroll = std::clamp(nYscroll, 0, std::max(0, nAltTotal - nAltView));
    if (oBarraVer) {
        // Blocking signals keeps setRange and setValue from calling ScrollVer while the layout is
        // only partly updated.
        const QSignalBlocker block(oBarraVer.data());
        // The bar sits inside the 1-pixel border and is shortened by the horizontal bar's height
        // when both bars show.
        oBarraVer->setGeometry(width - vs - 1, 1, vs, height - 2 - (needH ? hs : 0));
        oBarraVer->setRange(0, std::max(0, nAltTotal - nAltView));
        oBarraVer->setPageStep(std::max(1, nAltView));
        oBarraVer->setValue(nYscroll);
        // A bar shows only when it is needed and the control itself is visible.
        oBarraVer->setVisible(needV && lVisivel());
    }
    if (oBarraHor) {
        const QSignalBlocker block(oBarraHor.data());
        oBarraHor->setGeometry(1, height - hs - 1, width - 2 - (needV ? vs : 0), hs);
        oBarraHor->setRange(0, std::max(0, nLargTotal - nLargView));
        oBarraHor->setPageStep(std::max(1, nLargView));
        oBarraHor->setValue(nXscroll);
        oBarraHor->setVisible(needH && lVisivel());
    }
    lAtiva = true;
    CONTROLE::PosTam(x, y, width, height);
    if (oC3) oC3->update();
}

void EXIBEEMF::atzBarras() {
    // Copies the offsets into the bars with signals blocked, so the change does not come back
    // through valueChanged into ScrollVer or ScrollHor.
    if (oBarraVer) {
        const QSignalBlocker block(oBarraVer.data());
        oBarraVer->setValue(nYscroll);
    }
    if (oBarraHor) {
        const QSignalBlocker block(oBarraHor.data());
        oBarraHor->setValue(nXscroll);
    }
}

void EXIBEEMF::Desenha(HDC dc) {
    if (!lAtiva) return;
    // Without a device context, it only asks the adapter to repaint.
    if (!dc) {
        if (oC3) oC3->update(); // painted in the window's next paint event
        return;
    }
    if (nLargView <= 0 || nAltView <= 0) return;
    std::unique_ptr<DeviceContext> mem = W32_CREATECOMPATIBLEDC(dc);
    // The whole view is painted into this bitmap first; if either the context or the bitmap cannot
    // be made, nothing is drawn.
    const HGDIOBJ bmp = mem ? W32_CREATECOMPATIBLEBITMAP(dc, nLargView, nAltView) : 0;
    if (!bmp) return;
    const HGDIOBJ oldBmp = mem->selectObject(bmp);

    // A page smaller than the view is centred. For example, a view 600 wide and a total of 316
    // give offX 142.
    const int offX = nLargTotal < nLargView ? (nLargView - nLargTotal) / 2 : 0;
    const int offY = nAltTotal < nAltView ? (nAltView - nAltTotal) / 2 : 0;
    // left, right, top and bottom are the inclusive frame edges in bitmap coordinates; the scroll
    // offset shifts them left or up.
    const int left = offX - nXscroll, right = offX + nLargTotal - 1 - nXscroll;
    const int top = offY - nYscroll, bottom = offY + nAltTotal - 1 - nYscroll;

    // Fills only the inside of the frame with white, so the black rectangle drawn later stays
    // visible.
    mem->fillRect(left + 1, top + 1, right, bottom, hBruBranco);
    const HGDIOBJ oldPen = mem->selectObject(hPenPreto);
    // Without a page file, a cross over the sheet stands in for its content.
    if (!hMeta) {
        mem->moveTo(left, top);
        mem->lineTo(right, bottom);
        mem->moveTo(left, bottom);
        mem->lineTo(right, top);
    } else {
        // Anisotropic mapping stretches the page's nLargIni by nAltIni logical units onto the
        // inside of the frame. The mode, the background mode and each origin and extent are saved
        // and put back afterwards.
        const int oldMode = mem->setMapMode(kMmAnisotropic);
        const int oldBk = mem->setBkMode(kTransparent);
        int ox = 0, oy = 0, vw = 0, vh = 0, ww = 0, wh = 0;
        mem->setViewportOrg(left + 1, top + 1, &ox, &oy);
        mem->setViewportExt(right - left - 1, bottom - top - 1, &vw, &vh);
        mem->setWindowExt(nLargIni, nAltIni, &ww, &wh);
        W32_PLAYENHMETAFILE(mem.get(), hMeta, 0, 0, nLargIni - 1, nAltIni - 1);
        mem->setWindowExt(ww, wh);
        mem->setViewportExt(vw, vh);
        mem->setViewportOrg(ox, oy);
        mem->setMapMode(oldMode);
        mem->setBkMode(oldBk);
        // The black pen is selected again before the frame is drawn.
        mem->selectObject(hPenPreto);
    }
    mem->drawRect(left, top, right, bottom);
    // The background fills the four bands around the page. Their extents use the control's full
    // size; the bitmap itself is only the view's size.
    const int w = nLarg, h = nAlt;
    if (top > 0) mem->fillRect(0, 0, w, top, hBruFundo);
    if (left > 0) mem->fillRect(0, top, left, bottom + 1, hBruFundo);
    if (right < w) mem->fillRect(right + 1, top, w, bottom + 1, hBruFundo);
    if (bottom < h) mem->fillRect(0, bottom + 1, w, h, hBruFundo);
    mem->selectObject(oldPen);

    // The 3D edge is drawn on the target context, and the bitmap is copied inside it at (1, 1).
    dc->draw3DRect(0, 0, w - 1, h - 1, hPenEscuro, hPenClaro);
    dc->bitBlt(1, 1, nLargView, nAltView, mem.get(), 0, 0, kSrcCopy);
    // The original bitmap is selected back before the off-screen one is deleted.
    mem->selectObject(oldBmp);
    W32_DELETEOBJECT(bmp);
}

void EXIBEEMF::CliqEsq(int x, int y) {
    if (oC3) oC3->setFocus(Qt::MouseFocusReason);
    // The grab point and the offsets at grab time are what MoveMouse measures the drag from.
    nXcap = x;
    nYcap = y;
    nXscrCap = nXscroll;
    nYscrCap = nYscroll;
    lCapturado = true;
}

void EXIBEEMF::MoveMouse(int x, int y) {
    if (!lDisponivel || !lCapturado) return;
    lDisponivel = false;
    // The page follows the pointer. Grabbed at x = 100 with nXscroll 50, a move to x = 70 gives 50
    // + 30 = 80, clamped to the scroll range.
    const int nx = std::clamp(nXscrCap + (nXcap - x), 0, std::max(0, nLargTotal - nLargView));
    const int ny = std::clamp(nYscrCap + (nYcap - y), 0, std::max(0, nAltTotal - nAltView));
    if (nx != nXscroll || ny != nYscroll) {
        nXscroll = nx;
        nYscroll = ny;
        if (oC3) oC3->update();
    }
    // The bars are synchronised on every move, including one that hits the clamp.
    atzBarras();
    lDisponivel = true;
}

void EXIBEEMF::SoltaEsq(int, int) {
    lCapturado = false;
    if (oC3) oC3->update();
}

void EXIBEEMF::TrataTecla(int key) {
    // One step is half the zoom, at least 1; at zoom 150 a step is 75 pixels.
    const int s = std::max(1, nZoomAtual / 2);
    switch (key) {
    case 38:
        ScrollVer(nYscroll - s);
        break;
    case 40:
        ScrollVer(nYscroll + s);
        break;
    case 33:
        ScrollVer(nYscroll - nAltView);
        break;
    case 34:
        ScrollVer(nYscroll + nAltView);
        break;
    case 36:
        ScrollVer(0);
        break;
    case 35:
        // The target is negative when the page fits the view; ScrollVer clamps it to 0.
        ScrollVer(nAltTotal - nAltView);
        break;
    case 37:
        ScrollHor(nXscroll - s);
        break;
    case 39:
        ScrollHor(nXscroll + s);
        break;
    default:
        break;
    }
}

void EXIBEEMF::ScrollVer(std::optional<int> offset) {
    // Skipped while a drag or another scroll is being applied, so a bar's signal cannot re-enter.
    if (!lDisponivel) return;
    lDisponivel = false;
    int v = offset ? *offset : (oBarraVer ? oBarraVer->value() : nYscroll);
    v = std::clamp(v, 0, std::max(0, nAltTotal - nAltView));
    if (v != nYscroll) {
        nYscroll = v;
        if (oC3) oC3->update();
    }
    // A value that came from a bar is already shown there; only an explicit offset is pushed back
    // to the bars.
    if (offset) atzBarras();
    lDisponivel = true;
}

void EXIBEEMF::ScrollHor(std::optional<int> offset) {
    if (!lDisponivel) return;
    lDisponivel = false;
    int v = offset ? *offset : (oBarraHor ? oBarraHor->value() : nXscroll);
    v = std::clamp(v, 0, std::max(0, nLargTotal - nLargView));
    if (v != nXscroll) {
        nXscroll = v;
        if (oC3) oC3->update();
    }
    if (offset) atzBarras();
    lDisponivel = true;
}

void EXIBEEMF::Fim() {
    // A second call returns at once.
    if (lFinalizado) return;
    if (auto* a = static_cast<ADAPTADORC3*>(oC3.data())) a->FimMestre();
    lAtiva = false;
    FimArquivo();
    // Each handle is deleted once and zeroed, so a repeated release does nothing.
    for (HGDIOBJ* h : {&hPenClaro, &hPenEscuro, &hPenPreto, &hBruBranco, &hBruFundo}) {
        if (*h) W32_DELETEOBJECT(*h);
        *h = 0;
    }
    oBarraVer = nullptr;
    oBarraHor = nullptr;
    // The base class is finished last, after this control's own resources are released.
    CONTROLE::Fim();
}

} // namespace vorlap
