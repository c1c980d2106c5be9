#pragma once
// What the toolkit asks of the screen and the fonts, behind small replaceable interfaces:
// text measurement, screen size and system metrics, the frame that a window style adds,
// and the plain warning box. The program uses the real ones (over Qt); tests install fixed
// ones so that layouts come out in exact pixels whatever fonts the machine has.

#include "support/textmeasure.h"

#include <QFont>
#include <algorithm>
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

// The search of the wrappers for the longest prefix of a line of `length` characters that
// fits a width. `wider(m)` measures whether the first m characters are wider than the width;
// widths grow with m. The answer: whether the whole line fits and, when it does not, the
// largest m in [1, length - 1] that fits (1 when none does). `guess` (a measurer's
// fittingPrefixGuess, -1 for none) only chooses which prefixes are measured: the search
// starts there and widens its steps outwards until the answer is bracketed, then bisects;
// without a guess it gallops up from 2. Either way the answer is the same.
struct FittingPrefix {
    bool whole = false;
    int length = 1;
};
template <class Wider>
FittingPrefix longestFittingPrefix(int length, int guess, Wider&& wider) {
    FittingPrefix r;
    if (length <= 0) {
        r.whole = true;
        r.length = 0;
        return r;
    }
    int lo = 1, hi = length; // lo fits (or is the floor 1); hi is wider
    auto wholeFits = [&] {
        if (wider(length)) return false;
        r.whole = true;
        r.length = length;
        return true;
    };
    if (guess < 0) {
        int m = 2;
        for (; m < length; m *= 2) {
            if (wider(m)) break;
            lo = m;
        }
        if (m >= length) {
            if (wholeFits()) return r;
        } else {
            hi = m;
        }
    } else if (guess >= length) {
        if (wholeFits()) return r;
        for (int step = 1;; step *= 2) { // down from the whole line
            const int m = hi - step;
            if (m <= 1) break;
            if (!wider(m)) {
                lo = m;
                break;
            }
            hi = m;
        }
    } else if (guess >= 1 && wider(guess)) {
        hi = guess;
        for (int step = 1;; step *= 2) {
            const int m = hi - step;
            if (m <= 1) break;
            if (!wider(m)) {
                lo = m;
                break;
            }
            hi = m;
        }
    } else {
        lo = std::max(guess, 1);
        for (int step = 1;; step *= 2) { // up from the guess, which fits
            const int m = lo + step;
            if (m >= length) {
                if (wholeFits()) return r;
                break;
            }
            if (wider(m)) {
                hi = m;
                break;
            }
            lo = m;
        }
    }
    while (lo < hi - 1) {
        const int mid = (lo + hi) / 2;
        if (wider(mid))
            hi = mid;
        else
            lo = mid;
    }
    r.length = lo;
    return r;
}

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
