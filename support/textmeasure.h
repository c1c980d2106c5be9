#pragma once
// Text measurement behind one replaceable interface, shared by the toolkit's layouts and the
// device contexts: the program uses Qt's font metrics; tests install fixed ones so that
// layouts and text placement come out in exact pixels whatever fonts the machine has.

#include <QFont>
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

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
    // A hint for searches of the longest prefix that fits a width: about how many of the
    // line's first characters are at most `width` wide (from 0 to the line's length), or -1
    // when the measurer cannot tell without measuring. Only lineWidth is exact.
    virtual int fittingPrefixGuess(std::string_view line, const QFont& font, int width);
    // Widths of the line's prefixes of 1, 2, ... characters: where each character ends. By
    // default each prefix is measured alone; a measurer that shapes the line once says where
    // its characters end in it.
    virtual std::vector<int> prefixWidths(std::string_view line, const QFont& font);
    // Where the line's characters end in one shaping of the whole line: edges[i] is the
    // advance of its first i characters (edges[0] is 0, edges[size] the whole line's), such
    // that each piece of the line, from its character i to its character j, is as wide as
    // lineWidth measures that piece alone: pieceWidth(edges, i, j). Empty when the measurer
    // cannot tell the pieces' widths from one shaping (by default; a tab, a ligature, a
    // character drawn from another font): each piece is measured alone then.
    virtual std::vector<double> edges(std::string_view line, const QFont& font);
    // Told the widths of a piece cut from a line whose edges it gave (`ends` as prefixWidths
    // gives them), a measurer that keeps widths may keep these, so that measuring or drawing
    // the piece later needs no shaping of its own.
    virtual void learn(std::string_view piece, const QFont& font, std::vector<int> ends);
};

// The width of the piece from character `from` to character `to` (excluded) of a line with
// these edges, in whole pixels rounded as the shaper rounds a text's width.
inline int pieceWidth(const std::vector<double>& edges, std::size_t from, std::size_t to) {
    return static_cast<int>(edges[to] - edges[from] + 0.5);
}

// Qt's metrics of the font. Shaping a text is costly, so the widths measured are kept, per
// font (a few fonts at a time; a font not used lately is dropped with its widths), with where
// each character of a text ends once that was asked or learnt, together with the advance of
// every character, from which the prefix guesses are summed. Without the
// cache every width is shaped again and no guesses are given. Like every measurer it is used
// from the user-interface thread only.
class QtTextMeasurer : public TextMeasurer {
public:
    explicit QtTextMeasurer(bool cached = true);
    ~QtTextMeasurer() override;
    int lineWidth(std::string_view line, const QFont& font) override;
    int lineHeight(const QFont& font) override;
    int ascent(const QFont& font) override;
    int fittingPrefixGuess(std::string_view line, const QFont& font, int width) override;
    // One shaping of the whole line, not one per prefix; kept with the line's width.
    std::vector<int> prefixWidths(std::string_view line, const QFont& font) override;
    // From the glyphs' places in one shaping of the line, when each of its characters is one
    // glyph of one font whose advance does not depend on its neighbours (the fonts are made
    // without kerning); not kept.
    std::vector<double> edges(std::string_view line, const QFont& font) override;
    void learn(std::string_view piece, const QFont& font, std::vector<int> ends) override;
    // Forgets every width measured.
    void clearCache();

private:
    struct Measure;
    struct FontCache;
    FontCache* cacheFor(const QFont& font);
    bool cached_;
    std::vector<std::unique_ptr<FontCache>> fonts_; // the most recently used first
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
    int fittingPrefixGuess(std::string_view line, const QFont&, int width) override {
        return cw_ > 0 ? std::clamp(width / cw_, 0, static_cast<int>(line.size()))
                       : static_cast<int>(line.size());
    }
    std::vector<double> edges(std::string_view line, const QFont&) override {
        std::vector<double> e(line.size() + 1);
        for (std::size_t i = 0; i < e.size(); ++i)
            e[i] = static_cast<double>(i) * cw_;
        return e;
    }

private:
    int cw_, lh_;
};

// The installed measurer; Qt's until another is installed. Installing nullptr puts Qt's back.
TextMeasurer& textMeasurer();
void installTextMeasurer(std::shared_ptr<TextMeasurer> measurer);

} // namespace vorlap
