#pragma once
// The popup list that the drop-down buttons and the record-form choice field open below or
// above a control, and the pale-yellow tooltip box that the record-form page shows next to a
// field.

#include "toolkit/controle.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace vorlap {

class DeviceContext;

// Where a popup list of `count` texts stands for a control at (x, y) on the screen of
// `cw` x `ch` pixels: the widest text `tw` and the line height `lh` measured in the control's
// font, on a screen of `screenW` x `screenH` whose vertical scroll bar is `vScroll` wide.
struct PosicaoPopup {
    int x = 0, y = 0, largura = 0, altura = 0;
    int linhas = 0;     // lines shown
    bool barra = false; // more texts than lines: the list scrolls
};
PosicaoPopup calculaPosicaoPopup(int screenW, int screenH, int vScroll, int x, int y, int cw,
                                 int ch, int tw, int lh, int count, bool alignLeft);

class LISTAPOPUP : public QObject {
public:
    QPointer<QWidget> oC3form;
    QPointer<QWidget> oC3painel;
    QPointer<QListWidget> oC3lista;
    int nIndOpcaoSel = 0;
    std::function<void(int)> bSelOpcao;
    Acao bAvisaFim;

    // Opens the list, shown and holding the keyboard focus, for the owner control whose
    // top-left corner is at (x, y) on the screen. Positions count from 1.
    static LISTAPOPUP* Cria(CONTROLE* owner, const std::vector<std::string>& texts, int highlighted,
                            std::function<void(int)> choice, Acao end, int x, int y,
                            int controlWidth, int controlHeight, bool alignLeft);
    // Space (32) and Enter (13) report the current position and end the list.
    void TrataTecla(int key);
    // Runs the choice block when the list's position differs from the one last reported.
    void NotificaOpcao();
    // Closes the form after the current event and runs the end block once.
    void DisparaFim();

private:
    friend class FormaPopup;
    void formaFechada();
};

class DICAFERRAMENTA : public QWidget {
public:
    CONTROLE* oPai = nullptr;
    std::string cTexto;
    int nLarg = 0, nAlt = 0;

    // Shows the box at once, near the anchor and within the area (both in the owner
    // control's client coordinates).
    static DICAFERRAMENTA* Cria(CONTROLE* owner, const std::string& text, int areaX, int areaY,
                                int areaW, int areaH, int anchorX, int anchorY, int anchorW,
                                int anchorH);
    // Paints the box: the pale-yellow face, a one-pixel frame and the text.
    void PaintWindow(DeviceContext* dc);
    void Fim();

    // The box's top-left corner for a box of `boxW` x `boxH`.
    static QPoint posicao(int boxW, int boxH, int areaX, int areaY, int areaW, int areaH,
                          int anchorX, int anchorY, int anchorH);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DICAFERRAMENTA(QWidget* parent);
    ~DICAFERRAMENTA() override;
};

} // namespace vorlap
