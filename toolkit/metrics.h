#pragma once
// What the toolkit asks of the screen and the fonts, behind small replaceable interfaces:
// text measurement, screen size and system metrics, the frame that a window style adds,
// and the plain warning box. The program uses the real ones (over Qt); tests install fixed
// ones so that layouts come out in exact pixels whatever fonts the machine has.

#include "support/textmeasure.h"

#include <QFont>
#include <memory>
#include <string>
#include <string_view>

namespace vorlap {

// Window styles whose frame the toolkit asks for.
enum class FrameStyle {
    FixedDialog,
    ResizableDialog,
    CaptionOnly,
    ApplicationWindow,
    ApplicationWithMenu
};

// Screen size, scroll-bar metrics and window frames.
class ScreenMetrics {
public:
    virtual ~ScreenMetrics() = default;
    virtual int screenWidth() = 0;
    virtual int screenHeight() = 0;
    virtual int vScrollWidth() = 0;  // width of a vertical scroll bar
    virtual int hScrollHeight() = 0; // height of a horizontal scroll bar
    // Width and height that the frame of a window of the style adds around its client area.
    // Windows here are placed by client geometry, so the real answer is 0 and 0.
    virtual void frameSize(FrameStyle style, int& width, int& height) = 0;
};

// The plain warning box without owner or title.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void warning(const std::string& text) = 0;
};

// The installed services; the real ones until something else is installed. Installing
// nullptr puts the real one back.
// (The text measurer, textMeasurer() and installTextMeasurer(), are in support/textmeasure.h.)
ScreenMetrics& screenMetrics();
void installScreenMetrics(std::shared_ptr<ScreenMetrics> metrics);
Notifier& notifier();
void installNotifier(std::shared_ptr<Notifier> notifier);

// Width of the widest line and height of all lines of a text in a font; lines are separated
// by CR LF, CR or LF. An empty text measures 0 wide and one line high.
void measureText(std::string_view text, const QFont& font, int& width, int& height);

// Fixed screen for tests: the given size and scroll bars, no window frames unless given.
class FixedScreenMetrics : public ScreenMetrics {
public:
    FixedScreenMetrics(int width, int height, int vScroll = 17, int hScroll = 17)
        : w_(width), h_(height), v_(vScroll), hs_(hScroll) {}
    int screenWidth() override { return w_; }
    int screenHeight() override { return h_; }
    int vScrollWidth() override { return v_; }
    int hScrollHeight() override { return hs_; }
    void frameSize(FrameStyle, int& width, int& height) override {
        width = frameW;
        height = frameH;
    }
    int frameW = 0, frameH = 0;

private:
    int w_, h_, v_, hs_;
};

} // namespace vorlap
