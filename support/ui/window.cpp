/*
 * Maps the platform's window calls onto Qt widgets: a window id is the widget's winId, converted
 * both ways, and calls taking an id look up the widget first and answer false, 0 or nothing when
 * none exists. Numeric flags, show states, metric indexes and virtual keys are translated into Qt
 * calls through switch tables. Posted messages travel through Qt's event queue as a custom event
 * type. The caret is a single child widget kept in a guarded static pointer, and its visibility
 * follows a count of hides against shows.
 */
#include "support/ui/window.h"

#include "support/qtext.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace vorlap {

HWND hwndOf(const QWidget* widget) {
    // Asking a widget for its winId gives it a native handle if it had none.
    return widget ? static_cast<HWND>(widget->winId()) : 0;
}

QWidget* widgetOf(HWND window) {
    // 0 is rejected before looking; QWidget::find answers null for an id that no widget owns.
    return window ? QWidget::find(static_cast<WId>(window)) : nullptr;
}

int W32_MESSAGEBOX(HWND owner, const std::string& text, const std::string& title, unsigned flags) {
    QMessageBox box(widgetOf(owner));
    box.setText(toQString(text));
    box.setWindowTitle(toQString(title));
    // Bits 0xF0 pick the icon; any value there other than 16, 32, 48 and 64 leaves the box without
    // one.
    switch (flags & 0xF0u) {
    case 16:
        box.setIcon(QMessageBox::Critical);
        break;
    case 32:
        box.setIcon(QMessageBox::Question);
        break;
    case 48:
        box.setIcon(QMessageBox::Warning);
        break;
    case 64:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int number;
    };
    std::vector<Choice> choices;
    // The low four bits pick the button set; each choice pairs a Qt button with the number
    // answered for it, in the order the default-button index counts.
    switch (flags & 0xFu) {
    case 1:
        choices = {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}};
        break;
    case 2:
        choices = {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}};
        break;
    case 3:
        choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}};
        break;
    case 4:
        choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}};
        break;
    case 5:
        choices = {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}};
        break;
    default:
        choices = {{QMessageBox::Ok, 1}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // 256 and 512 make the second or the third button the default one (Enter presses it).
    const std::size_t byDefault = (flags & 0xF00u) == 512 ? 2 : (flags & 0xF00u) == 256 ? 1 : 0;
    // For flags 0x123 the set is yes/no/cancel and 0x100 gives index 1, so No is the default; an
    // index beyond the set, as 512 with two buttons, leaves Qt's own default.
    if (byDefault < choices.size()) box.setDefaultButton(choices[byDefault].button);
    const int pressed = box.exec();
    for (const Choice& c : choices)
        if (pressed == c.button) return c.number;
    // Closed by its close box: the cancelling answer.
    const bool cancels = (flags & 0xFu) == 1 || (flags & 0xFu) == 3 || (flags & 0xFu) == 5;
    // With no button matched, ok/cancel, yes/no/cancel and retry/cancel answer 2; the other sets
    // answer their first button's number, such as 6 for yes/no.
    return cancels ? 2 : choices.front().number;
}

bool W32_MESSAGEBEEP(int) {
    QApplication::beep();
    return true;
}

int W32_GETSYSTEMMETRICS(int index) {
    // Without a primary screen or an application style, fixed fallback sizes are answered instead.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QStyle* style = QApplication::style();
    switch (index) {
    case 0:
        return screen ? screen->geometry().width() : 1024;
    case 1:
        return screen ? screen->geometry().height() : 768;
    case 2:
    case 3:
        return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 17;
    case 4:
        return style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 23;
    default:
        return 0;
    }
}

bool W32_ADJUSTWINDOWRECTEX(int&, int&, int&, int&, unsigned, unsigned, bool) {
    return true;
}

bool W32_CLIENTTOSCREEN(HWND window, int& x, int& y) {
    const QWidget* w = widgetOf(window);
    if (!w) return false;
    const QPoint p = w->mapToGlobal(QPoint(x, y));
    x = p.x();
    y = p.y();
    return true;
}

bool W32_GETWINDOWNORMALRECT(HWND window, int& left, int& top, int& right, int& bottom) {
    const QWidget* w = widgetOf(window);
    if (!w) return false;
    // A maximized, minimized or full-screen window reports the geometry it returns to when
    // restored, not its current one.
    const QRect r = w->isMaximized() || w->isMinimized() || w->isFullScreen() ? w->normalGeometry()
                                                                              : w->geometry();
    left = r.left();
    top = r.top();
    // Right and bottom lie one past the last pixel, unlike QRect::right: 50, 60, 320 by 210 gives
    // 370 and 270.
    right = r.left() + r.width();
    bottom = r.top() + r.height();
    return true;
}

HWND W32_GETACTIVEWINDOW() {
    return hwndOf(QApplication::activeWindow());
}

HWND W32_SETACTIVEWINDOW(HWND window) {
    // The active window is read before activating, so the answer is the old one even when the
    // given id names no widget.
    const HWND old = W32_GETACTIVEWINDOW();
    if (QWidget* w = widgetOf(window)) w->activateWindow();
    return old;
}

HWND W32_SETCAPTURE(HWND window) {
    // The grabber before the grab is answered, 0 when there was none.
    QWidget* old = QWidget::mouseGrabber();
    if (QWidget* w = widgetOf(window)) w->grabMouse();
    return hwndOf(old);
}

bool W32_RELEASECAPTURE() {
    if (QWidget* w = QWidget::mouseGrabber()) w->releaseMouse();
    return true;
}

int W32_GETSCROLLPOS(HWND window, int bar) {
    QWidget* w = widgetOf(window);
    if (!w) return 0;
    const Qt::Orientation o = bar == 0 ? Qt::Horizontal : Qt::Vertical;
    // A scroll-bar window answers only for its own orientation; otherwise the search falls through
    // to scroll areas and then to children.
    if (auto* s = qobject_cast<QScrollBar*>(w); s && s->orientation() == o) return s->value();
    if (auto* a = qobject_cast<QAbstractScrollArea*>(w))
        return (o == Qt::Horizontal ? a->horizontalScrollBar() : a->verticalScrollBar())->value();
    // findChildren searches recursively, so the first bar of that orientation found anywhere below
    // the widget answers.
    for (QScrollBar* s : w->findChildren<QScrollBar*>())
        if (s->orientation() == o) return s->value();
    return 0;
}

bool W32_INVALIDATERGNNULL(HWND window, bool) {
    QWidget* w = widgetOf(window);
    if (!w) return false;
    // The erase flag is ignored; update schedules a repaint of the whole widget rather than
    // painting now.
    w->update();
    return true;
}

bool W32_TRACKPOPUPMENU(QMenu* menu, unsigned, int x, int y, HWND) {
    if (!menu) return false;
    // exec blocks until the menu closes; the flags and owner are ignored, and true is answered
    // whatever was chosen.
    menu->exec(QPoint(x, y));
    return true;
}

HWND W32_FINDWINDOW(const std::string&, const std::string& title) {
    // Only top-level widgets are searched, and the first with an exactly equal title wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == toQString(title)) return hwndOf(w);
    return 0;
}

bool W32_MOVEWINDOW(HWND window, int x, int y, int width, int height, bool repaint) {
    QWidget* w = widgetOf(window);
    if (!w) return false;
    w->setGeometry(x, y, width, height);
    if (repaint) w->update();
    return true;
}

bool W32_SHOWWINDOW(HWND window, int state) {
    QWidget* w = widgetOf(window);
    if (!w) return false;
    // Visibility is read before the change, so the answer is the earlier state, as the test's
    // first show with state 5 relies on.
    const bool was = w->isVisible();
    switch (state) {
    case 0:
        w->hide();
        break;
    case 3:
        w->showMaximized();
        break;
    case 2:
    case 6:
        w->showMinimized();
        break;
    case 9:
        w->showNormal();
        break;
    default:
        w->show();
        break;
    }
    return was;
}

QEvent::Type PostedMessage::eventType() {
    // Registered once on first use, so every PostedMessage and every receiver compare against the
    // same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool W32_POSTMESSAGE(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    QWidget* w = widgetOf(window);
    if (!w) return false;
    // Qt's queue takes ownership of the event and delivers it later to the widget's event(), never
    // during this call.
    QCoreApplication::postEvent(w, new PostedMessage(message, wParam, lParam));
    return true;
}

int W32_GETKEYSTATE(int virtualKey) {
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    bool down = false;
    switch (virtualKey) {
    case 16:
        down = mods & Qt::ShiftModifier;
        break;
    case 17:
        down = mods & Qt::ControlModifier;
        break;
    case 18:
        down = mods & Qt::AltModifier;
        break;
    case 1:
        down = buttons & Qt::LeftButton;
        break;
    case 2:
        down = buttons & Qt::RightButton;
        break;
    case 4:
        down = buttons & Qt::MiddleButton;
        break;
    default:
        break;
    }
    // A negative 16-bit value widened to 32 bits.
    return down ? static_cast<int>(static_cast<std::int16_t>(0x8000)) : 0;
}

int W32_TOASCII(int virtualKey, int, std::string& buffer, unsigned) {
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    char c = 0;
    // Shift selects upper case for letters; with shift held, digits make no character, since their
    // shifted symbols are not mapped.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        c = static_cast<char>(shift ? virtualKey : virtualKey - 'A' + 'a');
    else if (virtualKey >= '0' && virtualKey <= '9' && !shift)
        c = static_cast<char>(virtualKey);
    else if (virtualKey >= 0x60 && virtualKey <= 0x69) // the numeric keypad
        c = static_cast<char>('0' + virtualKey - 0x60);
    else if (virtualKey == 32 || virtualKey == 13 || virtualKey == 9 || virtualKey == 8 ||
             virtualKey == 27)
        c = static_cast<char>(virtualKey);
    if (c == 0) return 0;
    // The buffer grows to at least two bytes so the character and its terminating zero both fit; a
    // longer buffer keeps its tail.
    if (buffer.size() < 2) buffer.resize(2, '\0');
    buffer[0] = c;
    buffer[1] = '\0';
    return 1;
}

std::unique_ptr<DeviceContext> W32_GETDC(HWND window) {
    // The context has no painter; only its resolution comes from the window, and for an id naming
    // no widget it is left as DeviceContext sets it.
    auto dc = std::make_unique<DeviceContext>(static_cast<QPainter*>(nullptr));
    if (const QWidget* w = widgetOf(window)) dc->setResolution(w->logicalDpiX(), w->logicalDpiY());
    return dc;
}

bool W32_RELEASEDC(HWND, std::unique_ptr<DeviceContext>& dc) {
    const bool had = dc != nullptr;
    dc.reset();
    return had;
}

// ---------------------------------------------------------------------------------------------
// Caret

namespace {

// A child widget drawn over its parent as the caret: the given picture, or else a bar in the text
// colour, toggled by a timer at half the desktop's cursor flash time (500 ms when that is zero or
// less). It ignores the mouse and takes no focus, so input still reaches the window under it.
class Caret : public QWidget {
public:
    Caret(QWidget* parent, QImage picture, int width, int height)
        : QWidget(parent), picture_(std::move(picture)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        resize(std::max(1, width), std::max(1, height));
        const int flash = QApplication::cursorFlashTime();
        blink_.setInterval(flash > 0 ? flash / 2 : 500);
        QObject::connect(&blink_, &QTimer::timeout, this, [this] {
            on_ = !on_;
            update();
        });
        QWidget::hide();
    }
    // Count of pending hides: the caret shows only at 0, and the count starts at 1 because the
    // widget is created hidden.
    int hides = 1; // created hidden

    // At zero the caret shows solid, comes above its siblings and starts blinking; otherwise the
    // timer stops so it cannot toggle while hidden.
    void refresh() {
        if (hides == 0) {
            on_ = true;
            show();
            raise();
            // A flash time of 1 gives an interval of 0, and the caret then stays solid without
            // blinking.
            if (blink_.interval() > 0) blink_.start();
        } else {
            blink_.stop();
            hide();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // During the off phase of the blink nothing is drawn, and the parent shows through.
        if (!on_) return;
        QPainter p(this);
        if (!picture_.isNull())
            p.drawImage(rect(), picture_);
        else
            p.fillRect(rect(), palette().color(QPalette::WindowText));
    }

private:
    QImage picture_;
    QTimer blink_;
    bool on_ = true;
};

// The program's single caret; QPointer clears itself if the widget is deleted along with its
// parent window.
QPointer<Caret>& caret() {
    static QPointer<Caret> c;
    return c;
}

} // namespace

bool W32_CREATECARET(HWND window, HGDIOBJ bitmap, int width, int height) {
    QWidget* w = widgetOf(window);
    if (!w) return false;
    // Any earlier caret is destroyed first, so only one exists at a time.
    W32_DESTROYCARET();
    const auto picture = gdiBitmap(bitmap);
    // A width or height of 0 or less takes the bitmap's size; without a bitmap, Caret raises such
    // a size to 1.
    if (picture && width <= 0) width = picture->width();
    if (picture && height <= 0) height = picture->height();
    caret() = new Caret(w, picture ? *picture : QImage(), width, height);
    return true;
}

bool W32_DESTROYCARET() {
    // Deleting a null pointer does nothing, so destroying with no caret still answers true.
    delete caret().data();
    caret() = nullptr;
    return true;
}

bool W32_SHOWCARET(HWND) {
    // The window argument is ignored: the one caret is used wherever it lives.
    Caret* c = caret();
    if (!c) return false;
    // The count stops at 0, so extra shows are not stored up against later hides.
    if (c->hides > 0) --c->hides;
    c->refresh();
    return true;
}

bool W32_HIDECARET(HWND) {
    Caret* c = caret();
    if (!c) return false;
    ++c->hides;
    c->refresh();
    return true;
}

bool W32_SETCARETPOS(int x, int y) {
    Caret* c = caret();
    if (!c) return false;
    // The position is in the parent window's coordinates, as move takes it.
    c->move(x, y);
    return true;
}

QWidget* caretWidget() {
    return caret().data();
}

} // namespace vorlap
