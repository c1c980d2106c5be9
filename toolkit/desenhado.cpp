/*
 * Connects Qt widgets to owner-drawn controls and builds a push-button protocol on that link. An
 * ADAPTADORC3 widget receives Qt's paint, mouse, focus and key events and forwards them, with key
 * codes translated, to the MESTREDESENHO it was created with. BOTAODESENHADO is such a master: its
 * mouse, focus and key handlers update nEstado (0 flat, 1 raised, 2 pressed) and the flags
 * lClicado and lCapturado, then ask the adapter to repaint, and desenhaFace turns that state into
 * a filled face and border. iniciaBotao has to run first, because it creates the adapter and names
 * the button as its master; encerraBotao clears that link again.
 */
#include "toolkit/desenhado.h"

#include "support/devicecontext.h"
#include "support/qtext.h"
#include "support/sharedgdi.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vorlap {

HGDIOBJ criaFonteDe(const QFont& font) {
    LogFont lf;
    lf.face = fromQString(font.family());
    // QFont::pixelSize is -1 for a font sized in points, so QFontInfo then supplies the resolved
    // pixel size; the result is stored negated.
    lf.height = -(font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize());
    // Only two weights are produced: 700 for bold, 400 otherwise.
    lf.weight = font.bold() ? 700 : 400;
    lf.italic = font.italic();
    return createFontIndirect(lf);
}

// --- adapter ---------------------------------------------------------------------------------

void ADAPTADORC3::Create(QWidget* parent, MESTREDESENHO* master) {
    setParent(parent);
    oMestre = master;
    // Without mouse tracking Qt sends move events only while a button is held, and hot tracking in
    // MoveMouse would never see the pointer enter.
    setMouseTracking(true);
}

void ADAPTADORC3::PaintWindow(HDC dc) {
    if (oMestre) oMestre->Desenha(dc);
}

// Digits and capital letters fall through the switch: Qt's codes for them equal their ASCII
// values, so Qt::Key_A comes back as 65 and Qt::Key_5 as 53.
int ADAPTADORC3::codigoTecla(int k) {
    switch (k) {
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Delete:
        return 46;
    default:
        break;
    }
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return k;
    return 0;
}

void ADAPTADORC3::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The context wraps this call's painter and lives only for the duration of the paint event.
    DeviceContext dc(&painter);
    PaintWindow(&dc);
}

void ADAPTADORC3::mousePressEvent(QMouseEvent* e) {
    // Coordinates are widget-relative integers, which the button compares against 0..nLarg and
    // 0..nAlt.
    if (oMestre) oMestre->CliqEsq(e->position().toPoint().x(), e->position().toPoint().y());
}

void ADAPTADORC3::mouseReleaseEvent(QMouseEvent* e) {
    if (oMestre) oMestre->SoltaEsq(e->position().toPoint().x(), e->position().toPoint().y());
}

void ADAPTADORC3::mouseMoveEvent(QMouseEvent* e) {
    if (oMestre) oMestre->MoveMouse(e->position().toPoint().x(), e->position().toPoint().y());
}

void ADAPTADORC3::mouseDoubleClickEvent(QMouseEvent* e) {
    if (oMestre) oMestre->DClique(e->position().toPoint().x(), e->position().toPoint().y());
}

void ADAPTADORC3::leaveEvent(QEvent*) {
    if (oMestre) oMestre->SaiMouse();
}

void ADAPTADORC3::focusInEvent(QFocusEvent*) {
    if (oMestre) oMestre->MudaFoco(true);
}

void ADAPTADORC3::focusOutEvent(QFocusEvent*) {
    if (oMestre) oMestre->MudaFoco(false);
}

void ADAPTADORC3::keyPressEvent(QKeyEvent* e) {
    // A code of 0 or a missing master falls back to QWidget's default handling, so the key is not
    // swallowed by the adapter.
    const int code = codigoTecla(e->key());
    // No drawn control uses Esc: it goes on to the window (a dialog's "Cancelar", the close of
    // a window that Esc closes).
    if (code == 27) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (oMestre && code)
        oMestre->TrataTecla(code);
    else
        QWidget::keyPressEvent(e);
}

// --- owner-drawn push button -----------------------------------------------------------------

void BOTAODESENHADO::iniciaBotao(CONTINENTE* parent, double widthRule, double heightRule,
                                 bool takesFocus, bool flat, const std::string& statusMessage,
                                 const std::string& tooltip) {
    lPodeFoco = takesFocus;
    lPlano = flat;
    // A button that can take focus gets 4 in nDxy, one that cannot gets 2.
    nDxy = takesFocus ? 4 : 2;
    // The state is set before the adapter exists, so the first paint already shows the resting
    // look.
    nEstado = nEstadoRepouso();
    lCapturado = lClicado = lTemFoco = false;
    bRecFoco = nullptr;
    auto* adapter = new ADAPTADORC3;
    // The adapter is created with this button as master; from then on its events reach the
    // handlers below.
    adapter->Create(hostOf(parent), this);
    // The focus policy follows takesFocus, so a button that cannot take focus is skipped by Tab
    // and not focused by clicks.
    adapter->setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    adota(adapter);
    InfoDefault(parent, widthRule, heightRule);
    cToolTip(tooltip);
    cMensagem(statusMessage);
}

void BOTAODESENHADO::encerraBotao() {
    // With the master cleared, events still queued for the adapter find no master and do nothing.
    if (auto* a = adaptador()) a->FimMestre();
    lCapturado = false;
}

int BOTAODESENHADO::desenhaFace(HDC dc, bool frame) const {
    const int w = nLarg, h = nAlt;
    int look = nEstado;
    // A flat button at rest that shows the focus rectangle is drawn raised, so look 0 becomes 1
    // here.
    if (lFocoVisivel() && look == 0) look = 1;
    dc->fillRect(0, 0, w, h, HW32GDIHANDLE(4));
    // Look 0 gets only the fill; for look 2 the two handles trade places, giving the inverse of
    // the raised border.
    if (frame) {
        if (look == 1)
            dc->draw3DRect(0, 0, w - 1, h - 1, HW32GDIHANDLE(1), HW32GDIHANDLE(2));
        else if (look == 2)
            dc->draw3DRect(0, 0, w - 1, h - 1, HW32GDIHANDLE(2), HW32GDIHANDLE(1));
    }
    return look;
}

void BOTAODESENHADO::Repinta() {
    // update() schedules a paint event rather than painting at once, so several state changes
    // before the next event loop pass coalesce.
    if (oC3) oC3->update();
}

void BOTAODESENHADO::Habilita(bool on) {
    // The repaint after the base call lets the face reflect the new enabled state.
    CONTROLE::Habilita(on);
    Repinta();
}

void BOTAODESENHADO::AtzHabil(bool on) {
    CONTROLE::AtzHabil(on);
    Repinta();
}

Acao BOTAODESENHADO::bRecebeFoco(std::optional<Acao> block) {
    // With no argument this only reads; with one it replaces the block that MudaFoco runs on
    // gaining focus.
    if (block) bRecFoco = std::move(*block);
    return bRecFoco;
}

void BOTAODESENHADO::CliqEsq(int, int) {
    lClicado = true;
    lCapturado = true;
    nEstado = 2;
    // Focus is taken on press only when the button accepts it and does not have it already.
    if (lPodeFoco && !lTemFoco && oC3) oC3->setFocus(Qt::MouseFocusReason);
    Repinta();
}

void BOTAODESENHADO::SoltaEsq(int x, int y) {
    lClicado = false;
    nEstado = nEstadoRepouso();
    Repinta();
    lCapturado = false;
    // The state and capture are reset before Aciona, so an action that opens a window or ends the
    // button finds it at rest; a release outside (e.g. x = -3) does nothing.
    if (x >= 0 && x < nLarg && y >= 0 && y < nAlt) Aciona();
}

void BOTAODESENHADO::MoveMouse(int x, int y) {
    const int before = nEstado;
    if (x >= 0 && x < nLarg && y >= 0 && y < nAlt) {
        lCapturado = true;
        // Inside the button the look is pressed while held, raised otherwise (hot tracking).
        nEstado = lClicado ? 2 : 1;
    } else {
        nEstado = nEstadoRepouso();
        // While the press is held lCapturado stays set, so moving back inside shows the pressed
        // look again.
        if (!lClicado) lCapturado = false;
    }
    // Repainting only on a change avoids a paint for every move inside the button.
    if (nEstado != before) Repinta();
}

void BOTAODESENHADO::SaiMouse() {
    // Leaving while a press is held changes nothing; the release settles the state.
    if (lCapturado && !lClicado) {
        lCapturado = false;
        nEstado = nEstadoRepouso();
        Repinta();
    }
}

void BOTAODESENHADO::MudaFoco(bool gained) {
    lTemFoco = gained;
    Repinta();
    if (gained && bRecFoco) {
        // A copy runs, so the block may replace bRecFoco through bRecebeFoco while it runs.
        Acao b = bRecFoco;
        b();
    }
}

void BOTAODESENHADO::TrataTecla(int key) {
    // Only the space bar (32) acts; the adapter has already sent Esc to the window.
    if (key == 32) Aciona();
}

} // namespace vorlap
