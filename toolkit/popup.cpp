/*
 * Builds the drop-down list and the tooltip box. calculaPosicaoPopup is pure geometry. Cria
 * measures the texts with it and then builds a frameless popup form holding a raised panel and a
 * list widget. A click, Space or Enter reports the highlighted position through NotificaOpcao and
 * then ends the list with DisparaFim; any other close of the form reaches formaFechada. The end
 * block is taken out with std::exchange, so it runs once whichever path comes first. The tooltip
 * is a tool-tip window that is painted through the device context and placed below or above an
 * anchor within an area.
 */
#include "toolkit/popup.h"

#include "support/devicecontext.h"
#include "support/qtext.h"
#include "support/sharedgdi.h"
#include "toolkit/desenhado.h"
#include "toolkit/metrics.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace vorlap {

// --- popup list ------------------------------------------------------------------------------

PosicaoPopup calculaPosicaoPopup(int screenW, int screenH, int vScroll, int x, int y, int cw,
                                 int ch, int tw, int lh, int count, bool alignLeft) {
    PosicaoPopup p;
    // Keeps the division below from dividing by zero.
    lh = std::max(lh, 1);
    const int room = std::max(y, screenH - (y + ch));
    // At least one line, also when the control leaves no room on either side.
    const int lines = std::max(1, (room - 8) / lh);
    p.linhas = std::min(lines, count);
    p.barra = count > lines;
    p.largura = tw + 12 + (p.barra ? vScroll : 0);
    p.altura = p.linhas * lh + 8;
    // Capped at the screen width but never narrower than the control, so a control wider than the
    // screen gives a list wider than the screen.
    p.largura = std::max(std::min(p.largura, screenW), cw);
    if (alignLeft) {
        // When the list would pass the right edge, it is right-aligned with the control if the
        // control's right edge is on screen, otherwise flush with the screen's edge. Example:
        // screenW 800, x 700, cw 80, largura 150: 850 > 800 and 780 <= 800, so x becomes 700 - 70
        // = 630.
        if (x + p.largura > screenW) {
            if (x + cw <= screenW)
                x -= p.largura - cw;
            else
                x = screenW - p.largura;
        }
        x = std::max(0, x); // a list wider than the room at the left starts at the edge
    } else {
        // Right-aligned: the list's right edge meets the control's right edge.
        x = std::max(0, x - (p.largura - cw));
    }
    p.x = x;
    // Below the control unless it would pass the screen's bottom, then above it; with the numbers
    // above, 600 + 20 + 600 > 768 gives y = 0.
    p.y = y + ch + p.altura > screenH ? y - p.altura : y + ch;
    return p;
}

// The borderless form of the list: its close, however it comes (a choice, a key, a click
// outside), ends the list.
class FormaPopup : public QWidget {
public:
    explicit FormaPopup(LISTAPOPUP* list)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), lista_(list) {
        // The form is deleted when it closes, and the list, its child, goes with it.
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    // Close and hide both report, because either may be how the popup ends; formaFechada acts only
    // once, so getting both does no harm.
    void closeEvent(QCloseEvent* e) override {
        QWidget::closeEvent(e);
        if (lista_) lista_->formaFechada();
    }
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        if (lista_) lista_->formaFechada();
    }

private:
    // Becomes null once the list is destroyed, so later events skip it.
    QPointer<LISTAPOPUP> lista_;
};

namespace {
// Key codes of the platform for the keys the list reacts to.
class FiltroTeclas : public QObject {
public:
    // Parented to the list, so the filter is deleted with it.
    explicit FiltroTeclas(LISTAPOPUP* list) : QObject(list), lista_(list) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Only Space and Enter/Return are consumed; other keys pass on to the list widget for
        // navigation.
        if (k == Qt::Key_Space)
            lista_->TrataTecla(32);
        else if (k == Qt::Key_Return || k == Qt::Key_Enter)
            lista_->TrataTecla(13);
        else
            return false;
        return true;
    }

private:
    LISTAPOPUP* lista_;
};
} // namespace

LISTAPOPUP* LISTAPOPUP::Cria(CONTROLE* owner, const std::vector<std::string>& texts,
                             int highlighted, std::function<void(int)> choice, Acao end, int x,
                             int y, int controlWidth, int controlHeight, bool alignLeft) {
    // Has no parent until it is made a child of the form below.
    auto* list = new LISTAPOPUP;
    list->nIndOpcaoSel = highlighted;
    list->bSelOpcao = std::move(choice);
    list->bAvisaFim = std::move(end);
    const QFont font = owner && owner->oC3 ? owner->oC3->font() : QFont();
    int tw = 0;
    for (const auto& t : texts) {
        int w = 0, h = 0;
        measureText(t, font, w, h);
        tw = std::max(tw, w);
    }
    // The owner's line height when there is an owner, else the measurer's height for the font.
    const int lh = owner ? owner->nAltX() : textMeasurer().lineHeight(font);
    ScreenMetrics& sm = screenMetrics();
    const PosicaoPopup p = calculaPosicaoPopup(sm.screenWidth(), sm.screenHeight(),
                                               sm.vScrollWidth(), x, y, controlWidth, controlHeight,
                                               tw, lh, static_cast<int>(texts.size()), alignLeft);

    auto* form = new FormaPopup(list);
    list->setParent(form); // the list goes with its form
    list->oC3form = form;
    form->setGeometry(p.x, p.y, p.largura, p.altura);
    auto* panel = new QFrame(form);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(0, 0, p.largura, p.altura);
    list->oC3painel = panel;
    auto* box = new QListWidget(panel);
    box->setGeometry(2, 2, p.largura - 4, p.altura - 4);
    box->setFont(font);
    box->setFrameStyle(QFrame::NoFrame);
    box->setUniformItemSizes(true);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const auto& t : texts) {
        auto* item = new QListWidgetItem(toQString(t), box);
        // Each row gets the measured widest width and the line height, so the rows fill the height
        // computed above.
        item->setSizeHint(QSize(tw, lh));
    }
    // highlighted counts from 1; a value out of range leaves no current row.
    if (highlighted >= 1 && highlighted <= static_cast<int>(texts.size()))
        box->setCurrentRow(highlighted - 1);
    list->oC3lista = box;
    box->installEventFilter(new FiltroTeclas(list));
    QObject::connect(box, &QListWidget::clicked, list, [list] {
        list->NotificaOpcao();
        list->DisparaFim();
    });
    form->show();
    // The focus lets the key filter see Space and Enter at once.
    box->setFocus(Qt::PopupFocusReason);
    return list;
}

void LISTAPOPUP::TrataTecla(int key) {
    if (key == 32 || key == 13) {
        NotificaOpcao();
        DisparaFim();
    }
}

void LISTAPOPUP::NotificaOpcao() {
    if (!oC3lista) return;
    const int pos = oC3lista->currentRow() + 1;
    // currentRow is -1 when no row is current, so pos < 1 is skipped; a position equal to the last
    // one reported is not reported again.
    if (pos == nIndOpcaoSel || pos < 1) return;
    nIndOpcaoSel = pos;
    // The block is copied before it runs, so the call still works if it replaces bSelOpcao.
    if (auto choice = bSelOpcao) choice(pos);
}

void LISTAPOPUP::DisparaFim() {
    // The close is queued so that the form is not closed inside the click or key handler that is
    // still using its list widget. The end block runs at once; when the close later reaches
    // formaFechada, bAvisaFim is already empty.
    if (oC3form) QMetaObject::invokeMethod(oC3form.data(), &QWidget::close, Qt::QueuedConnection);
    if (Acao end = std::exchange(bAvisaFim, nullptr)) end();
}

// Also reached after DisparaFim's queued close, when it does nothing.
void LISTAPOPUP::formaFechada() {
    // Ended without a choice (Escape, a click outside, the focus gone): no report.
    if (Acao end = std::exchange(bAvisaFim, nullptr)) end();
}

// --- tooltip ---------------------------------------------------------------------------------

DICAFERRAMENTA::DICAFERRAMENTA(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Shown without taking activation away from the field it describes.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Paired with W32GDIFIM in the destructor.
    W32GDIINI(); // the frame's pens
}

DICAFERRAMENTA::~DICAFERRAMENTA() {
    W32GDIFIM();
}

QPoint DICAFERRAMENTA::posicao(int boxW, int boxH, int areaX, int areaY, int areaW, int areaH,
                               int anchorX, int anchorY, int anchorH) {
    // Left at the anchor when the box fits before the area's right edge, else right-aligned to
    // that edge (at the area's left if wider). Example: area 0 to 300, anchorX 250, boxW 80: 330 >
    // 300, so x = 220.
    const int x = anchorX + boxW <= areaX + areaW ? std::max(anchorX, areaX)
                                                  : areaX + std::max(0, areaW - boxW);
    int y = anchorY + anchorH + 2;
    // 2 pixels below the anchor, or 2 above it when the box would pass the area's bottom.
    if (y + boxH > areaY + areaH) y = anchorY - boxH - 2;
    return {x, y};
}

DICAFERRAMENTA* DICAFERRAMENTA::Cria(CONTROLE* owner, const std::string& text, int areaX, int areaY,
                                     int areaW, int areaH, int anchorX, int anchorY,
                                     int /*anchorW*/, int anchorH) {
    QWidget* host = owner && owner->oC3 ? owner->oC3.data() : nullptr;
    // Parented to the owner's top-level window; the point is mapped to global coordinates through
    // the host.
    auto* tip = new DICAFERRAMENTA(host ? host->window() : nullptr);
    tip->oPai = owner;
    tip->cTexto = text;
    const QFont font = host ? host->font() : QFont();
    tip->setFont(font);
    int w = 0, h = 0;
    measureText(text, font, w, h);
    // 3 pixels of margin on each side, matching the text drawn at 3, 3.
    tip->nLarg = w + 6;
    tip->nAlt = h + 6;
    const QPoint at =
        posicao(tip->nLarg, tip->nAlt, areaX, areaY, areaW, areaH, anchorX, anchorY, anchorH);
    const QPoint global = host ? host->mapToGlobal(at) : at;
    tip->setGeometry(global.x(), global.y(), tip->nLarg, tip->nAlt);
    tip->show();
    return tip;
}

void DICAFERRAMENTA::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DeviceContext dc(&painter);
    PaintWindow(&dc);
}

void DICAFERRAMENTA::PaintWindow(DeviceContext* dc) {
    if (!dc) return;
    // A font handle made for the device context is selected, then the previous object is restored
    // before the handle is deleted.
    const HGDIOBJ handle = criaFonteDe(font());
    const HGDIOBJ previous = dc->selectObject(handle);
    dc->setBkMode(kTransparent);
    dc->fillRectColor(0, 0, nLarg - 1, nAlt - 1, 255 + 256 * 255 + 65536 * 225);
    dc->draw3DRect(0, 0, nLarg - 1, nAlt - 1, HW32GDIHANDLE(2), HW32GDIHANDLE(3));
    dc->drawText(cTexto, 3, 3, nLarg - 3, nAlt - 3, kDtNoPrefix);
    dc->selectObject(previous);
    W32_DELETEOBJECT(handle);
}

// WA_DeleteOnClose makes the close also delete the box.
void DICAFERRAMENTA::Fim() {
    close();
}

} // namespace vorlap
