/*
 * Supplies the real Qt-backed screen metrics and warning box, and the process-wide slots through
 * which tests or other code swap them. Each slot holds whatever was installed last; when it is
 * empty, the first call to get builds the real service and keeps it. Installing nullptr empties a
 * slot, so the next call builds a fresh real one. measureText splits a text into lines and asks
 * the installed text measurer for each line's width and for the line height.
 */
#include "toolkit/metrics.h"

#include "support/qtext.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

namespace vorlap {

namespace {

class QtScreenMetrics : public ScreenMetrics {
public:
    int screenWidth() override {
        // With no primary screen the size falls back to 1024 x 768.
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->geometry().width() : 1024;
    }
    int screenHeight() override {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->geometry().height() : 768;
    }
    int vScrollWidth() override { return scrollExtent(); }
    int hScrollHeight() override { return scrollExtent(); }
    void frameSize(FrameStyle, int& width, int& height) override {
        width = 0;
        height = 0;
    }

private:
    // Both scroll-bar directions use the style's single extent; 17 is used when no application
    // style exists.
    static int scrollExtent() {
        if (const QStyle* st = QApplication::style())
            return st->pixelMetric(QStyle::PM_ScrollBarExtent);
        return 17;
    }
};

class QtNotifier : public Notifier {
public:
    void warning(const std::string& text) override {
        QMessageBox::warning(nullptr, QString(), toQString(text));
    }
};

template <class I, class Real>
struct Slot {
    std::shared_ptr<I> installed;
    I& get() {
        // Runs on the first get after construction or after nullptr was installed, so a reset slot
        // gets a new real service.
        if (!installed) installed = std::make_shared<Real>();
        return *installed;
    }
};

Slot<ScreenMetrics, QtScreenMetrics>& screenSlot() {
    // A function-local static is built on its first call, so the slot exists before any install or
    // get reaches it.
    static Slot<ScreenMetrics, QtScreenMetrics> s;
    return s;
}
Slot<Notifier, QtNotifier>& notifierSlot() {
    static Slot<Notifier, QtNotifier> s;
    return s;
}

} // namespace

ScreenMetrics& screenMetrics() {
    return screenSlot().get();
}
void installScreenMetrics(std::shared_ptr<ScreenMetrics> m) {
    screenSlot().installed = std::move(m);
}
Notifier& notifier() {
    return notifierSlot().get();
}
void installNotifier(std::shared_ptr<Notifier> n) {
    notifierSlot().installed = std::move(n);
}

// Trace for "ab\r\ncd\n": line "ab", the CR LF pair is skipped as one break (start 4), line "cd",
// then the final LF makes start 7, the size, so the loop stops: two lines, height 2 * lh. An empty
// text measures the empty line once, giving one line.
void measureText(std::string_view text, const QFont& font, int& width, int& height) {
    TextMeasurer& m = textMeasurer();
    const int lh = m.lineHeight(font);
    width = 0;
    int lines = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        width = std::max(width, m.lineWidth(text.substr(start, end - start), font));
        ++lines;
        if (end >= text.size()) break;
        // CR followed by LF is one break; a lone CR or LF skips one character.
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        if (start >= text.size()) break; // a break at the very end opens no further line
    }
    height = lines * lh;
}

} // namespace vorlap
