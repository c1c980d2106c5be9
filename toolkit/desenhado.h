#pragma once
// Owner-drawn controls. Such a control does not paint through Qt's own widgets: it owns a
// small painting adapter, a plain widget whose paint event hands a device context to the
// control's Desenha, and whose mouse, focus and key events go to the control's handlers. The
// control detaches the adapter first thing when it ends (FimMestre), so that events that
// arrive later do nothing.
//
// BOTAODESENHADO carries the mouse, focus and key protocol that the bitmap button and the
// drop-down buttons share: a press shows the pressed look, only a release inside the button
// acts, hot tracking raises a flat button, and the space bar acts.

#include "support/gdi.h"
#include "toolkit/controle.h"

#include <QWidget>

namespace vorlap {

class DeviceContext;
using HDC = DeviceContext*;

// A font object in the Qt font's face, pixel height, weight and slant; the caller deletes it.
HGDIOBJ criaFonteDe(const QFont& font);

// What an adapter hands its events to.
class MESTREDESENHO {
public:
    virtual ~MESTREDESENHO() = default;
    virtual void Desenha(HDC dc) = 0;
    virtual void CliqEsq(int, int) {}
    virtual void SoltaEsq(int, int) {}
    virtual void MoveMouse(int, int) {}
    virtual void SaiMouse() {}
    virtual void MudaFoco(bool) {}
    virtual void TrataTecla(int) {}
    virtual void DClique(int, int) {}
};

class CONTROLEDESENHADO : public CONTROLE, public MESTREDESENHO {};

// The painting adapter.
class ADAPTADORC3 : public QWidget {
public:
    MESTREDESENHO* oMestre = nullptr;

    void Create(QWidget* parent, MESTREDESENHO* master);
    void FimMestre() { oMestre = nullptr; }
    // Paints with the context when a master is set.
    void PaintWindow(HDC dc);

    // The platform's key code of a Qt key (space 32, Enter 13, arrows 37 to 40...); 0 for
    // keys without one here.
    static int codigoTecla(int qtKey);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

using BOTAOCOMBOC3 = ADAPTADORC3;
using COLEGACOMBOC3 = ADAPTADORC3;
using BOTAOBITMAPC3 = ADAPTADORC3;

// The push-button protocol of the owner-drawn buttons.
class BOTAODESENHADO : public CONTROLEDESENHADO {
public:
    bool lPodeFoco = false;
    bool lPlano = false;
    int nDxy = 2;
    int nEstado = 1; // 0 flat, 1 raised, 2 pressed
    bool lCapturado = false;
    bool lClicado = false;
    bool lTemFoco = false;
    Acao bRecFoco;

    void Habilita(bool on = true) override;
    void AtzHabil(bool on) override;
    Acao bRecebeFoco(std::optional<Acao> block = std::nullopt);
    void CliqEsq(int x, int y) override;
    void SoltaEsq(int x, int y) override;
    void MoveMouse(int x, int y) override;
    void SaiMouse() override;
    void MudaFoco(bool gained) override;
    void TrataTecla(int key) override;

    // The look at rest: flat or raised.
    int nEstadoRepouso() const { return lPlano ? 0 : 1; }
    // The focus rectangle is shown.
    bool lFocoVisivel() const { return lPodeFoco && lTemFoco; }
    void Repinta();

protected:
    // What a release inside the button and the space bar do.
    virtual void Aciona() = 0;
    // Sets up the look, the adapter on the parent's base window and the placement defaults.
    void iniciaBotao(CONTINENTE* parent, double widthRule, double heightRule, bool takesFocus,
                     bool flat, const std::string& statusMessage, const std::string& tooltip);
    // Detaches the adapter and releases the capture (first steps of ending).
    void encerraBotao();
    // Fills the face and, with `frame`, draws the raised or pressed border of the look shown;
    // answers that look (a flat button with the focus rectangle shows raised).
    int desenhaFace(HDC dc, bool frame = true) const;
    ADAPTADORC3* adaptador() const { return static_cast<ADAPTADORC3*>(oC3.data()); }
};

} // namespace vorlap
