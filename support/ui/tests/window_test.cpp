// Window, input and caret operations over real widgets.
#include "support/ui/window.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vorlap;

// Exercises the window, input, scroll, message, caret and device-context functions against real Qt
// widgets, checking each answer against what Qt itself reports. Each test builds its own widgets,
// so no window outlives its test. The caret test creates and destroys the one program-wide caret
// within itself.
TEST(Windows, HandlesGeometryAndVisibility) {
    QWidget top;
    top.setWindowTitle("Janela de teste");
    top.setGeometry(100, 120, 300, 200);
    const HWND h = hwndOf(&top);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(widgetOf(h), &top);
    EXPECT_EQ(widgetOf(0), nullptr);
    EXPECT_FALSE(W32_SHOWWINDOW(h, 5)); // was hidden
    EXPECT_TRUE(W32_SHOWWINDOW(h, 5));
    // The class name is ignored; only the title is compared among top-level widgets.
    EXPECT_EQ(W32_FINDWINDOW("", "Janela de teste"), h);
    EXPECT_EQ(W32_FINDWINDOW("", "nenhuma"), 0u);
    EXPECT_TRUE(W32_MOVEWINDOW(h, 50, 60, 320, 210, true));
    int l = 0, t = 0, r = 0, b = 0;
    // Right and bottom are left plus width and top plus height, so the differences give back
    // exactly 320 and 210.
    EXPECT_TRUE(W32_GETWINDOWNORMALRECT(h, l, t, r, b));
    EXPECT_EQ(r - l, 320);
    EXPECT_EQ(b - t, 210);
    int x = 5, y = 6;
    EXPECT_TRUE(W32_CLIENTTOSCREEN(h, x, y));
    EXPECT_EQ(QPoint(x, y), top.mapToGlobal(QPoint(5, 6)));
    // Window 0 names no widget, so the point is left untouched and false is answered.
    EXPECT_FALSE(W32_CLIENTTOSCREEN(0, x, y));
    EXPECT_TRUE(W32_INVALIDATERGNNULL(h, true));
    EXPECT_TRUE(W32_SHOWWINDOW(h, 0));
    EXPECT_FALSE(top.isVisible());
    EXPECT_GT(W32_GETSYSTEMMETRICS(0), 0);
    EXPECT_EQ(W32_GETSYSTEMMETRICS(999), 0);
}

TEST(Windows, ScrollPositionAndPostedMessages) {
    QScrollArea area;
    auto* inner = new QWidget;
    inner->resize(2000, 2000);
    area.setWidget(inner);
    area.resize(200, 200);
    area.show();
    area.verticalScrollBar()->setValue(37);
    // Bar 1 is vertical, and a scroll area answers from its own vertical bar; the horizontal bar
    // stays at 0.
    EXPECT_EQ(W32_GETSCROLLPOS(hwndOf(&area), 1), 37);
    EXPECT_EQ(W32_GETSCROLLPOS(hwndOf(&area), 0), 0);

    struct Receiver : QWidget {
        unsigned got = 0;
        bool event(QEvent* e) override {
            if (e->type() == PostedMessage::eventType()) {
                got = static_cast<PostedMessage*>(e)->message;
                return true;
            }
            return QWidget::event(e);
        }
    } receiver;
    EXPECT_TRUE(W32_POSTMESSAGE(hwndOf(&receiver), 1234, 1, 2));
    EXPECT_EQ(receiver.got, 0u); // posted, not sent
    QApplication::processEvents();
    EXPECT_EQ(receiver.got, 1234u);
    EXPECT_FALSE(W32_POSTMESSAGE(0, 1, 0, 0));
}

TEST(Input, KeysAndCharacters) {
    // While a key is down the state is 0x8000 widened from 16 bits, which sets the 0x10000 bit;
    // zero there means nothing is held.
    EXPECT_EQ(W32_GETKEYSTATE(17) & 0x10000, 0); // nothing held in a test
    std::string buffer;
    // With shift up, the key code of 'A' yields the lower-case letter, one character written to
    // the buffer.
    EXPECT_EQ(W32_TOASCII('A', 0, buffer, 0), 1);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(W32_TOASCII(13, 0, buffer, 0), 1);
    EXPECT_EQ(buffer[0], '\r');
    EXPECT_EQ(W32_TOASCII(0x70, 0, buffer, 0), 0); // F1 makes no character
}

TEST(Caret, HidesAndShowsAreCounted) {
    QWidget w;
    w.resize(100, 50);
    w.show();
    EXPECT_FALSE(W32_SHOWCARET(hwndOf(&w))); // none yet
    ASSERT_TRUE(W32_CREATECARET(hwndOf(&w), 0, 2, 14));
    QWidget* c = caretWidget();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parentWidget(), &w);
    EXPECT_EQ(c->size(), QSize(2, 14));
    EXPECT_FALSE(c->isVisible()); // created hidden
    W32_SHOWCARET(hwndOf(&w));
    EXPECT_TRUE(c->isVisible());
    W32_HIDECARET(hwndOf(&w));
    // Hides now stand at 2 against the next single show, which leaves 1, so the caret stays
    // hidden.
    W32_HIDECARET(hwndOf(&w));
    W32_SHOWCARET(hwndOf(&w));
    EXPECT_FALSE(c->isVisible()); // one hide still pending
    W32_SHOWCARET(hwndOf(&w));
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(W32_SETCARETPOS(10, 12));
    EXPECT_EQ(c->pos(), QPoint(10, 12));
    EXPECT_TRUE(W32_DESTROYCARET());
    EXPECT_EQ(caretWidget(), nullptr);
    EXPECT_FALSE(W32_SETCARETPOS(1, 1));
}

TEST(Windows, ContextOutsidePaintingMeasuresOnly) {
    QWidget w;
    auto dc = W32_GETDC(hwndOf(&w));
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->dpiX(), w.logicalDpiX());
    EXPECT_TRUE(dc->fillRectColor(0, 0, 10, 10, 0)); // draws nothing, harmlessly
    QRect r(0, 0, 100, 100);
    EXPECT_GT(dc->drawText("abc", r, kDtCalcRect | kDtSingleLine), 0);
    EXPECT_TRUE(W32_RELEASEDC(hwndOf(&w), dc));
    // Releasing resets the caller's pointer as well as answering that there was a context.
    EXPECT_EQ(dc, nullptr);
}
