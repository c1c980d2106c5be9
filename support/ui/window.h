#pragma once
// The window, input and caret operations of the native layer, over Qt widgets. A window is
// named by its id (QWidget::winId), 0 being none. No operation shows a message of its own.

#include "support/devicecontext.h"

#include <QEvent>
#include <cstdint>
#include <memory>
#include <string>

class QMenu;
class QWidget;

namespace vorlap {

using HWND = std::uintptr_t;
HWND hwndOf(const QWidget* widget);
QWidget* widgetOf(HWND window);

// The platform's message box: flags 0 "Ok", 1 "Ok"/"Cancel", 2 abort/retry/ignore,
// 3 yes/no/cancel, 4 yes/no, 5 retry/cancel, plus the icon 16, 32, 48 or 64, plus 256 or 512
// to make the second or the third button the default one. Answers the pressed button's
// number: 1 ok, 2 cancel, 3 abort, 4 retry, 5 ignore, 6 yes, 7 no.
int W32_MESSAGEBOX(HWND owner, const std::string& text, const std::string& title, unsigned flags);
bool W32_MESSAGEBEEP(int type);
// Metrics by the platform's index: 0 and 1 screen width and height, 2 width of a vertical
// scroll bar, 3 height of a horizontal one, 4 caption height; 0 for others.
int W32_GETSYSTEMMETRICS(int index);
// Windows are placed by their client area here, so the rectangle stays as given.
bool W32_ADJUSTWINDOWRECTEX(int& left, int& top, int& right, int& bottom, unsigned style,
                            unsigned exStyle, bool hasMenu);
bool W32_CLIENTTOSCREEN(HWND window, int& x, int& y);
bool W32_GETWINDOWNORMALRECT(HWND window, int& left, int& top, int& right, int& bottom);
HWND W32_GETACTIVEWINDOW();
HWND W32_SETACTIVEWINDOW(HWND window);
HWND W32_SETCAPTURE(HWND window);
bool W32_RELEASECAPTURE();
// The scroll position of a window's bar (0 horizontal, 1 vertical): its own when it is a
// scroll bar or a scroll area, else the first such bar among its children; 0 when none.
int W32_GETSCROLLPOS(HWND window, int bar);
bool W32_INVALIDATERGNNULL(HWND window, bool erase);
bool W32_TRACKPOPUPMENU(QMenu* menu, unsigned flags, int x, int y, HWND owner);
HWND W32_FINDWINDOW(const std::string& className, const std::string& title);
bool W32_MOVEWINDOW(HWND window, int x, int y, int width, int height, bool repaint);
// Show states: 0 hide, 3 maximize, 6 or 2 minimize, 9 restore, others show. Answers whether
// the window was visible before.
bool W32_SHOWWINDOW(HWND window, int state);

// A message posted to a window arrives as this event.
class PostedMessage : public QEvent {
public:
    static QEvent::Type eventType();
    PostedMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(eventType()), message(message), wParam(wParam), lParam(lParam) {}
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};
bool W32_POSTMESSAGE(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// Key state of a virtual key (16 shift, 17 control, 18 alt, 1 left, 2 right and 4 middle
// mouse button): negative while down (so the bit of 65536 is set, widened from 16 bits).
int W32_GETKEYSTATE(int virtualKey);
// The characters a key makes with the current shift state: letters, digits, blank, Enter,
// Tab, Backspace, Escape; 0 for other keys.
int W32_TOASCII(int virtualKey, int scanCode, std::string& buffer, unsigned flags);

// A device context of a window outside painting: it measures text at the window's
// resolution and draws nothing (windows paint in their paint events).
std::unique_ptr<DeviceContext> W32_GETDC(HWND window);
bool W32_RELEASEDC(HWND window, std::unique_ptr<DeviceContext>& dc);

// The caret: one for the program, in one window; created hidden, shown when every hide has
// been matched by a show, blinking at the desktop's rate.
bool W32_CREATECARET(HWND window, HGDIOBJ bitmap, int width, int height);
bool W32_DESTROYCARET();
bool W32_SHOWCARET(HWND window);
bool W32_HIDECARET(HWND window);
bool W32_SETCARETPOS(int x, int y);
// The caret widget (for tests): nullptr when there is none.
QWidget* caretWidget();

} // namespace vorlap
