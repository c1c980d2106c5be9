#include "support/textmeasure.h"

#include "support/qtext.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>

namespace vorlap {

int TextMeasurer::averageCharWidth(const QFont& font) {
    static constexpr std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int n = static_cast<int>(letters.size());
    return std::max(1, (lineWidth(letters, font) + n - 1) / n);
}

int TextMeasurer::fittingPrefixGuess(std::string_view, const QFont&, int) {
    return -1;
}

std::vector<int> TextMeasurer::prefixWidths(std::string_view line, const QFont& font) {
    std::vector<int> ends(line.size());
    for (std::size_t i = 0; i < line.size(); ++i)
        ends[i] = lineWidth(line.substr(0, i + 1), font);
    return ends;
}

std::vector<double> TextMeasurer::edges(std::string_view, const QFont&) {
    return {};
}

void TextMeasurer::learn(std::string_view, const QFont&, std::vector<int>) {}

namespace {
// Lookups by string_view without building a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
constexpr std::size_t kFontsKept = 8;
constexpr std::size_t kCacheBytes = 4u << 20; // of widths' texts per font, then started again
} // namespace

// A text's width, and where each of its characters ends when that is known (else empty).
struct QtTextMeasurer::Measure {
    int width = 0;
    std::vector<int> ends;
};

struct QtTextMeasurer::FontCache {
    QFont font;
    QFontMetrics metrics;
    int lineHeight = -1; // measured when first asked for
    std::unordered_map<std::string, Measure, TextHash, std::equal_to<>> widths;
    std::size_t bytes = 0;
    bool advancesKnown = false;
    double advances[256] = {}; // of every byte's character alone
    explicit FontCache(const QFont& f) : font(f), metrics(f) {}
    // The measure kept for the text, made when missing (room made for it first).
    Measure& keep(std::string_view text, int width, std::size_t endsCount) {
        const std::size_t cost = text.size() + endsCount * sizeof(int);
        if (bytes + cost > kCacheBytes) {
            widths.clear();
            bytes = 0;
        }
        bytes += cost;
        Measure& m = widths.try_emplace(std::string(text)).first->second;
        m.width = width;
        return m;
    }
};

QtTextMeasurer::QtTextMeasurer(bool cached) : cached_(cached) {}
QtTextMeasurer::~QtTextMeasurer() = default;

void QtTextMeasurer::clearCache() {
    fonts_.clear();
}

// The cache of the font, made the most recently used.
QtTextMeasurer::FontCache* QtTextMeasurer::cacheFor(const QFont& font) {
    if (!fonts_.empty() && fonts_.front()->font == font) return fonts_.front().get();
    auto it = std::find_if(fonts_.begin(), fonts_.end(),
                           [&font](const auto& c) { return c->font == font; });
    if (it == fonts_.end()) {
        if (fonts_.size() >= kFontsKept) fonts_.pop_back();
        fonts_.insert(fonts_.begin(), std::make_unique<FontCache>(font));
    } else {
        std::rotate(fonts_.begin(), it, it + 1);
    }
    return fonts_.front().get();
}

int QtTextMeasurer::lineWidth(std::string_view line, const QFont& font) {
    if (!cached_) return QFontMetrics(font).horizontalAdvance(toQString(line));
    if (line.empty()) return 0;
    FontCache* c = cacheFor(font);
    const auto found = c->widths.find(line);
    if (found != c->widths.end()) return found->second.width;
    const int width = c->metrics.horizontalAdvance(toQString(line));
    c->keep(line, width, 0);
    return width;
}

int QtTextMeasurer::fittingPrefixGuess(std::string_view line, const QFont& font, int width) {
    if (!cached_) return -1;
    FontCache* c = cacheFor(font);
    if (!c->advancesKnown) {
        const QFontMetricsF metrics(font);
        for (int b = 0; b < 256; ++b) {
            const QString one = toQString(std::string(1, static_cast<char>(b)));
            c->advances[b] = one.size() == 1 ? metrics.horizontalAdvance(one.at(0)) : 0.0;
        }
        c->advancesKnown = true;
    }
    // Whole pixels are rounded from the sum, as the shaper rounds a text's width.
    const double limit = width + 0.5;
    double sum = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        sum += c->advances[static_cast<unsigned char>(line[i])];
        if (sum > limit) return static_cast<int>(i);
    }
    return static_cast<int>(line.size());
}

namespace {
// The line laid out on one line, unwrapped, its shaping kept for reading the glyphs' places
// (otherwise the end of the layout throws it away and reading the places shapes it again).
struct OneLine {
    QTextLayout layout;
    QTextLine line;
    OneLine(const QString& text, const QFont& font) : layout(text, font) {
        layout.setCacheEnabled(true);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        layout.endLayout();
    }
};

// Characters whose advance in a line may differ from their advance alone (the soft hyphen,
// controls, the code points Windows-1252 leaves undefined).
bool plainCharacters(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b >= 0x20 && b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 &&
               b != 0x9D && b != 0xAD;
    });
}
} // namespace

std::vector<double> QtTextMeasurer::edges(std::string_view line, const QFont& font) {
    if (line.empty()) return {0.0};
    if (!plainCharacters(line)) return {};
    const QString text = toQString(line);
    if (text.size() != static_cast<qsizetype>(line.size())) return {};
    const OneLine shaped(text, font);
    const QList<QGlyphRun> runs = shaped.line.glyphRuns();
    if (runs.size() != 1) return {};
    const QList<QPointF> starts = runs.front().positions();
    if (starts.size() != text.size()) return {};
    std::vector<double> e(line.size() + 1);
    for (std::size_t i = 0; i < line.size(); ++i)
        e[i] = starts[static_cast<qsizetype>(i)].x() - starts.front().x();
    e.back() = shaped.line.horizontalAdvance();
    return e;
}

void QtTextMeasurer::learn(std::string_view piece, const QFont& font, std::vector<int> ends) {
    if (!cached_ || piece.empty() || ends.size() != piece.size()) return;
    FontCache* c = cacheFor(font);
    const auto found = c->widths.find(piece);
    if (found != c->widths.end() && !found->second.ends.empty()) return;
    const int width = ends.back();
    c->keep(piece, width, ends.size()).ends = std::move(ends);
}

std::vector<int> QtTextMeasurer::prefixWidths(std::string_view line, const QFont& font) {
    if (line.empty()) return {};
    FontCache* c = cached_ ? cacheFor(font) : nullptr;
    if (c) {
        const auto found = c->widths.find(line);
        if (found != c->widths.end() && !found->second.ends.empty()) return found->second.ends;
    }
    // Where the glyphs' places tell every prefix's width, one shaping gives the whole line's
    // width too.
    if (const std::vector<double> e = edges(line, font); !e.empty()) {
        std::vector<int> ends(line.size());
        for (std::size_t i = 0; i < line.size(); ++i)
            ends[i] = pieceWidth(e, 0, i + 1);
        if (c) c->keep(line, ends.back(), ends.size()).ends = ends;
        return ends;
    }
    // Each byte of the line is one character of the converted text; tabs are measured as
    // lineWidth measures them.
    const QString text = toQString(line);
    if (text.size() != static_cast<qsizetype>(line.size()) ||
        line.find('\t') != std::string_view::npos)
        return TextMeasurer::prefixWidths(line, font);
    const OneLine one(text, font);
    const QTextLine& shaped = one.line;
    std::vector<int> ends(line.size());
    // One glyph a character, in one run (no ligature, no fallback font): each character ends
    // where the next glyph starts. Otherwise the cursor's place after each character.
    const QList<QGlyphRun> runs = shaped.glyphRuns();
    const QList<QPointF> starts = runs.size() == 1 ? runs.front().positions() : QList<QPointF>();
    if (starts.size() == text.size()) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            ends[i] = qRound(starts[static_cast<qsizetype>(i + 1)].x() - starts.front().x());
    } else {
        for (std::size_t i = 0; i < line.size(); ++i)
            ends[i] = qRound(shaped.cursorToX(static_cast<int>(i + 1)));
    }
    // The whole line as wide as lineWidth says, whatever the rounding of the positions.
    ends.back() = lineWidth(line, font);
    if (c) c->keep(line, ends.back(), ends.size()).ends = ends;
    return ends;
}

namespace {
// A line as high as the font's ascent and descent, and at least as high as the ink of its
// deepest descenders where they reach below the descent the font declares (Liberation Sans at
// 15 or 21 pixels draws g, j, p, q and ç a pixel deeper): the whole text shows in its line.
int alturaDaLinha(const QFont& font) {
    const QFontMetricsF f(font);
    const double ink = f.tightBoundingRect(QString::fromLatin1("gjpqy\xE7,;")).bottom();
    return std::max(QFontMetrics(font).height(),
                    static_cast<int>(std::ceil(f.ascent() + std::max(ink, f.descent()) - 1e-6)));
}
} // namespace

int QtTextMeasurer::lineHeight(const QFont& font) {
    if (!cached_) return alturaDaLinha(font);
    FontCache* c = cacheFor(font);
    if (c->lineHeight < 0) c->lineHeight = alturaDaLinha(font);
    return c->lineHeight;
}

int QtTextMeasurer::ascent(const QFont& font) {
    return cached_ ? cacheFor(font)->metrics.ascent() : QFontMetrics(font).ascent();
}

namespace {
std::shared_ptr<TextMeasurer>& slot() {
    static std::shared_ptr<TextMeasurer> installed;
    return installed;
}
} // namespace

TextMeasurer& textMeasurer() {
    std::shared_ptr<TextMeasurer>& s = slot();
    if (!s) s = std::make_shared<QtTextMeasurer>();
    return *s;
}

void installTextMeasurer(std::shared_ptr<TextMeasurer> measurer) {
    slot() = std::move(measurer);
}

} // namespace vorlap
