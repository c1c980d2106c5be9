/*
 * Implements the bitmap button, the bitmap viewer and the toolbar. Both controls take a shared
 * bitmap sheet, or load a single picture file when none is given. They pair NovoUso at creation
 * with FimUso in Fim, and the button and toolbar likewise pair W32GDIINI with W32GDIFIM. The
 * viewer animates by stepping through a list of cell indices on a timer made on its base window.
 * The toolbar's Fim and its form's close event work together, so that whichever side starts, the
 * form closes once and the toolbar ends once.
 */
#include "toolkit/bitmap.h"

#include "support/devicecontext.h"
#include "support/sharedgdi.h"
#include "toolkit/controles.h"
#include "toolkit/despacho.h"
#include "toolkit/recursos.h"

#include <QCloseEvent>
#include <algorithm>
#include <cmath>

namespace vorlap {

namespace {
// Returns the sheet when one is given and leaves the cell as passed; otherwise it loads the file
// as a one-cell bitmap and forces the cell to 1.
std::shared_ptr<BITMAP> folhaOuArquivo(std::shared_ptr<BITMAP> sheet, int& cell,
                                       const std::string& file) {
    if (sheet) return sheet;
    cell = 1;
    return BITMAP::Cria(file, true);
}
} // namespace

// --- BOTAOBITMAP -----------------------------------------------------------------------------

BOTAOBITMAP* BOTAOBITMAP::Cria(std::shared_ptr<BITMAP> sheet, int cell,
                               const std::string& pictureFile, Acao action, double minWidthRule,
                               double minHeightRule, CONTINENTE* parent, bool takesFocus, bool flat,
                               const std::string& statusMessage, const std::string& tooltip) {
    // The cell is stored first because folhaOuArquivo may overwrite it with 1.
    nIndCel = cell;
    oBmp = folhaOuArquivo(std::move(sheet), nIndCel, pictureFile);
    W32GDIINI();
    oBmp->NovoUso();
    bAcao = std::move(action);
    iniciaBotao(parent, minWidthRule, minHeightRule, takesFocus, flat, statusMessage, tooltip);
    return this;
}

void BOTAOBITMAP::CalcTamMin() {
    const int cw = oBmp ? oBmp->nLargCel : 0, ch = oBmp ? oBmp->nAltCel : 0;
    // A TAM_AUTO rule sizes the button to the cell plus nDxy on each side; a non-negative rule is
    // a fixed size and a negative one gives 0. A 16-pixel cell with nDxy 3 gives 22.
    nLargMin = nRegraLargMin == TAM_AUTO
                   ? cw + 2 * nDxy
                   : (nRegraLargMin >= 0 ? static_cast<int>(nRegraLargMin) : 0);
    nAltMin = nRegraAltMin == TAM_AUTO ? ch + 2 * nDxy
                                       : (nRegraAltMin >= 0 ? static_cast<int>(nRegraAltMin) : 0);
    // The current size only grows to the minimum; a larger size set by layout is kept.
    nLarg = std::max(nLarg, nLargMin);
    nAlt = std::max(nAlt, nAltMin);
}

void BOTAOBITMAP::TrocaImagem(int cell) {
    nIndCel = cell;
    Repinta();
}

void BOTAOBITMAP::Aciona() {
    if (Acao a = bAcao) executaBloco(a); // a copy: the action may end the button
}

void BOTAOBITMAP::Desenha(HDC dc) {
    if (!dc) return;
    const int w = nLarg, h = nAlt, d = nDxy;
    const bool focus = lFocoVisivel();
    const int look = desenhaFace(dc);
    // When desenhaFace answers 2, the picture and the focus rectangle move one pixel right and
    // down.
    const int o = look == 2 ? 1 : 0;
    if (oBmp) oBmp->DesenhaCelula(dc, d + o, d + o, nIndCel, std::nullopt, !lHabilitado());
    if (focus) dc->drawFocusRect(d + o - 2, d + o - 2, w + 2 - d + o, h + 2 - d + o);
}

void BOTAOBITMAP::Fim() {
    // A second Fim does nothing, so the bitmap use and the GDI count are each released once.
    if (lFinalizado) return;
    encerraBotao();
    if (oBmp) oBmp->FimUso();
    oBmp.reset();
    W32GDIFIM();
    CONTROLE::Fim();
}

// --- EXIBEBITMAP -----------------------------------------------------------------------------

EXIBEBITMAP* EXIBEBITMAP::Cria(std::shared_ptr<BITMAP> sheet, int cell,
                               const std::string& pictureFile, double minWidthRule,
                               double minHeightRule, CONTINENTE* parent,
                               const std::string& statusMessage, const std::string& tooltip) {
    nIndCel = cell;
    oBmp = folhaOuArquivo(std::move(sheet), nIndCel, pictureFile);
    oBmp->NovoUso();
    nIndSeqAnim = 0;
    anIndCels.clear();
    oTempo = nullptr;
    auto* adapter = new EXIBEBITMAPC3;
    adapter->Create(hostOf(parent), this);
    adapter->setMouseTracking(false);
    adota(adapter);
    InfoDefault(parent, minWidthRule, minHeightRule);
    cToolTip(tooltip);
    cMensagem(statusMessage);
    return this;
}

void EXIBEBITMAP::CalcTamMin() {
    const int cw = oBmp ? oBmp->nLargCel : 0, ch = oBmp ? oBmp->nAltCel : 0;
    // Unlike the button, a fixed rule here is taken by absolute value. The size is also set to the
    // minimum outright, so after layout the viewer is exactly its minimum size.
    nLargMin = nRegraLargMin == TAM_AUTO ? cw : static_cast<int>(std::abs(nRegraLargMin));
    nAltMin = nRegraAltMin == TAM_AUTO ? ch : static_cast<int>(std::abs(nRegraAltMin));
    nLarg = nLargMin;
    nAlt = nAltMin;
}

void EXIBEBITMAP::TrocaImagem(std::optional<int> cell, const std::string& pictureFile,
                              bool resize) {
    bool changed = false;
    if (cell) {
        if (*cell != nIndCel) {
            nIndCel = *cell;
            changed = true;
        }
    } else if (!pictureFile.empty()) {
        // The old bitmap's use is released before the new one replaces it, which keeps NovoUso and
        // FimUso paired.
        if (oBmp) oBmp->FimUso();
        oBmp = BITMAP::Cria(pictureFile, true);
        oBmp->NovoUso();
        nIndCel = 1;
        changed = true;
    }
    // Only a real change does work: the same cell, or neither a cell nor a file, returns without a
    // repaint.
    if (!changed) return;
    if (resize && oBmp) {
        nLarg = nLargMin = oBmp->nLargCel;
        nAlt = nAltMin = oBmp->nAltCel;
        // Laying out the parent again at its own position and size makes it take in the viewer's
        // new minimum.
        if (CONTINENTE* p = oContinente()) p->PosTam(p->nX, p->nY, p->nLarg, p->nAlt);
    } else if (oC3) {
        oC3->update();
    }
}

void EXIBEBITMAP::PreparaAnimacao(const std::vector<int>& cells, int milliseconds) {
    anIndCels = cells;
    if (!oTempo) {
        JANELA* w = oJanelaBase();
        // The timer needs a base window; without one, no timer is made and Anima does nothing.
        if (w) oTempo = (new TEMPORIZADOR)->Cria(w, milliseconds, [this] { ProximaImagem(); });
    } else {
        oTempo->nIntervalo(milliseconds);
    }
    // nIndSeqAnim counts from 1: 1 means the first cell of the sequence is shown, and 0 means the
    // sequence is empty.
    nIndSeqAnim = anIndCels.empty() ? 0 : 1;
    if (!anIndCels.empty()) TrocaImagem(anIndCels.front());
}

void EXIBEBITMAP::ProximaImagem() {
    if (anIndCels.empty()) return;
    // Cycles through 1..n: with three cells the position goes 1, 2, 3, 1, because the modulo wraps
    // n to 0 before the +1.
    nIndSeqAnim = nIndSeqAnim % static_cast<int>(anIndCels.size()) + 1;
    TrocaImagem(anIndCels[static_cast<std::size_t>(nIndSeqAnim) - 1]);
}

void EXIBEBITMAP::Anima(bool on) {
    if (oTempo) oTempo->Ativa(on);
}

void EXIBEBITMAP::SubstCor(long oldColour, long newColour) {
    if (oBmp) oBmp->SubstCor(oldColour, newColour);
    if (oC3) oC3->update();
}

void EXIBEBITMAP::Desenha(HDC dc) {
    if (dc && oBmp) oBmp->DesenhaCelula(dc, 0, 0, nIndCel);
}

void EXIBEBITMAP::Fim() {
    if (lFinalizado) return;
    if (oTempo) {
        // The timer is ended and cleared before the bitmap is released; its callback steps this
        // viewer through ProximaImagem.
        oTempo->Fim();
        oTempo = nullptr;
    }
    if (auto* a = static_cast<ADAPTADORC3*>(oC3.data())) a->FimMestre();
    if (oBmp) oBmp->FimUso();
    oBmp.reset();
    CONTROLE::Fim();
}

// --- BARRAFERRAMENTAS ------------------------------------------------------------------------

void BARRAFERRAMENTASC3::closeEvent(QCloseEvent* e) {
    // The flag set below tells Fim that the form is already closing, so Fim does its teardown
    // instead of closing the form again.
    e->accept();
    if (oBarra && !oBarra->lFinalizado) {
        oBarra->lC3CloseOk = true;
        oBarra->Fim();
    }
    // The link is cleared so that a later close event leaves the ended toolbar alone.
    oBarra = nullptr;
}

BARRAFERRAMENTAS* BARRAFERRAMENTAS::Cria(const std::string& title, int borderX, int borderY,
                                         int buttonGap, int groupGapX, JANELAAPLICATIVO* window) {
    janela_ = window;
    auto* form = new BARRAFERRAMENTASC3;
    form->Create(hostOf(window), this);
    form->oBarra = this;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setMouseTracking(false);
    adota(form);
    W32GDIINI();
    CONTINENTE::InfoDefault(form, window, TAM_AUTO, TAM_AUTO, {}, 2, 2, borderX, borderY, groupGapX,
                            8);
    // The window registers the toolbar here, and Fim removes it again.
    window->NovaBarraFerramentas(this);
    nDxCtrl = buttonGap;
    lTitulo = true;
    (new ROTULO)->Cria(title, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, this);
    lC3CloseOk = false;
    return this;
}

BOTAOBITMAP* BARRAFERRAMENTAS::NovoBotao(std::shared_ptr<BITMAP> sheet, int cell, Acao action,
                                         const std::string& tooltip,
                                         std::optional<std::string> statusMessage) {
    // Flat and without focus, with TAM_AUTO rules so that the button takes its cell's size; the
    // status message falls back to the tooltip.
    return (new BOTAOBITMAP)
        ->Cria(std::move(sheet), cell, {}, std::move(action), TAM_AUTO, TAM_AUTO, this, false, true,
               statusMessage.value_or(tooltip), tooltip);
}

void BARRAFERRAMENTAS::Abre() {
    CalcTamMin();
    if (janela_) janela_->AtzTam();
    if (oC3) oC3->show();
}

void BARRAFERRAMENTAS::CalcTamMin() {
    // Positions are reset on each layout. The title goes at the left, and each button follows the
    // one before it: 2 pixels after the title, nDxCtrl after a button. Every child is centred
    // vertically.
    for (std::size_t i = 0; i < aoFilho.size(); ++i) {
        CONTROLE* c = aoFilho[i];
        if (i == 0)
            c->InfoPos(POS_ESQUERDA, this, 0, POS_CENTRO, this, 0);
        else
            c->InfoPos(POS_DEPOIS, aoFilho[i - 1], i == 1 ? 2 : nDxCtrl, POS_CENTRO, this, 0);
    }
    IniSeqCalc();
    CONTINENTE::CalcTamMin();
}

void BARRAFERRAMENTAS::Desenha(HDC dc) {
    if (!dc) return;
    const int w = nLarg, h = nAlt;
    // Fills the bar with stock object 4, then draws a one-pixel frame: the right and bottom edges
    // with object 2, the left and top with object 1.
    dc->fillRect(0, 0, w, h, HW32GDIHANDLE(4));
    const HGDIOBJ previous = dc->selectObject(HW32GDIHANDLE(2));
    dc->moveTo(w - 1, 0);
    dc->lineTo(w - 1, h - 1);
    dc->lineTo(0, h - 1);
    dc->selectObject(HW32GDIHANDLE(1));
    dc->lineTo(0, 0);
    dc->lineTo(w - 1, 0);
    dc->selectObject(previous);
}

void BARRAFERRAMENTAS::Fim() {
    if (lFinalizado) return;
    // While the form is open, a direct Fim only closes it; the close event sets lC3CloseOk and
    // calls Fim again, and that second call does the teardown.
    if (!lC3CloseOk && oC3) {
        oC3->close(); // its close event ends the toolbar
        return;
    }
    lC3CloseOk = true;
    if (auto* a = static_cast<ADAPTADORC3*>(oC3.data())) a->FimMestre();
    if (janela_) janela_->RemoveBarraFerramentas(this);
    janela_ = nullptr;
    oPai = nullptr;
    W32GDIFIM();
    CONTINENTE::Fim();
}

BARRAFERRAMENTAS* SWBARRFERR(JANELAAPLICATIVO* window, const std::string& title) {
    return (new BARRAFERRAMENTAS)->Cria(title, 1, 1, 0, 16, window);
}

} // namespace vorlap
