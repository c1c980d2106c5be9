#include "support/textmeasure.h"

#include "support/qtext.h"

#include <QFontMetrics>

namespace vorlap {

int TextMeasurer::averageCharWidth(const QFont& font) {
    static constexpr std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int n = static_cast<int>(letters.size());
    return std::max(1, (lineWidth(letters, font) + n - 1) / n);
}

int QtTextMeasurer::lineWidth(std::string_view line, const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(toQString(line));
}

int QtTextMeasurer::lineHeight(const QFont& font) {
    return QFontMetrics(font).height();
}

int QtTextMeasurer::ascent(const QFont& font) {
    return QFontMetrics(font).ascent();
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
