#pragma once
// Text measurement behind one replaceable interface, shared by the toolkit's layouts and the
// device contexts: the program uses Qt's font metrics; tests install fixed ones so that
// layouts and text placement come out in exact pixels whatever fonts the machine has.

#include <QFont>
#include <memory>
#include <string_view>

namespace vorlap {

// Widths and heights of texts (Windows-1252) in a font.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Pixel width of one line (no line breaks in it; a tab counts as a character).
    virtual int lineWidth(std::string_view line, const QFont& font) = 0;
    // Pixel height of one line of text in the font.
    virtual int lineHeight(const QFont& font) = 0;
    // Height of the font above its base line; four fifths of a line unless told otherwise.
    virtual int ascent(const QFont& font) { return lineHeight(font) * 4 / 5; }
    // Average character width: the width of the 52 letters divided by 52, rounded up (the
    // unit of the default tab stops).
    virtual int averageCharWidth(const QFont& font);
};

// Qt's metrics of the font.
class QtTextMeasurer : public TextMeasurer {
public:
    int lineWidth(std::string_view line, const QFont& font) override;
    int lineHeight(const QFont& font) override;
    int ascent(const QFont& font) override;
};

// Fixed measurements for tests and tools: every character `charWidth` pixels wide and every
// line `lineHeightPx` high, whatever the font.
class FixedTextMeasurer : public TextMeasurer {
public:
    FixedTextMeasurer(int charWidth, int lineHeightPx) : cw_(charWidth), lh_(lineHeightPx) {}
    int lineWidth(std::string_view line, const QFont&) override {
        return static_cast<int>(line.size()) * cw_;
    }
    int lineHeight(const QFont&) override { return lh_; }

private:
    int cw_, lh_;
};

// The installed measurer; Qt's until another is installed. Installing nullptr puts Qt's back.
TextMeasurer& textMeasurer();
void installTextMeasurer(std::shared_ptr<TextMeasurer> measurer);

} // namespace vorlap
