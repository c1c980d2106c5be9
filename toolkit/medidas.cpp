/*
 * Turns text and a control's font into control sizes: the font is the widget's or else the
 * application's, the text is measured and its height raised to at least one line. Each style then
 * adds its frame, asked of the widget's QStyle for check boxes, radio buttons and lists and fixed
 * in pixels for the others. The list overload keeps the largest of every caption, and
 * garanteMinimo applies a result to the control.
 */
#include "toolkit/medidas.h"

#include "support/qtext.h"
#include "support/textmeasure.h"
#include "toolkit/controle.h"
#include "toolkit/metrics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace vorlap {

int nAltLinha(const QFont& font) {
    return textMeasurer().lineHeight(font);
}

QSize tamanhoTexto(const CONTROLE& control, EstiloTexto style, std::string_view text) {
    const QWidget* widget = control.oC3.data();
    const QFont font = widget ? widget->font() : QApplication::font();
    int w = 0, h = 0;
    measureText(text, font, w, h);
    // An empty text still takes one line's height, so an empty caption never makes the control
    // zero high.
    h = std::max(h, nAltLinha(font));
    const QStyle* st = widget ? widget->style() : QApplication::style();
    switch (style) {
    case EstiloTexto::CaixaMarcacao:
    case EstiloTexto::BotaoRadio: {
        if (!st) return {w + 20, h + 2};
        QStyleOptionButton opt;
        if (widget) opt.initFrom(widget);
        opt.fontMetrics = QFontMetrics(font);
        // An empty caption is measured as one space, so the style sizes the indicator beside a
        // caption of one line.
        opt.text = toQString(text.empty() ? std::string_view(" ") : text);
        // The caption as the button lays it out: its lines a line spacing apart.
        const QSize caption =
            st->itemTextRect(opt.fontMetrics, QRect(), Qt::TextShowMnemonic, false, opt.text)
                .size();
        // The style adds the indicator and its gap to the larger of its own caption rectangle and
        // the measured text.
        return st->sizeFromContents(style == EstiloTexto::CaixaMarcacao ? QStyle::CT_CheckBox
                                                                        : QStyle::CT_RadioButton,
                                    &opt, caption.expandedTo(QSize(w, h)), widget);
    }
    case EstiloTexto::Botao:
        return {w + 8, h + 6};
    case EstiloTexto::Edicao:
        // The frame (2 each side), the margins (2 across, 1 down each side), the caret and a
        // pixel for rounding.
        return {w + 10, h + 6};
    case EstiloTexto::Memo: {
        // These defaults hold when the widget is absent or is not a QPlainTextEdit.
        int frame = 2, margin = 4;
        if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) {
            frame = memo->frameWidth();
            margin = static_cast<int>(memo->document()->documentMargin());
        }
        // Frame 2 and margin 4 turn a 100 by 20 text into 112 by 32.
        return {w + 2 * (frame + margin), h + 2 * (frame + margin)};
    }
    case EstiloTexto::Lista: {
        if (!st) return {w + 28, h + 6};
        QStyleOptionComboBox opt;
        if (widget) opt.initFrom(widget);
        opt.fontMetrics = QFontMetrics(font);
        const QSize around = st->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(w, h), widget);
        // The result is never below the push button's allowance around the text.
        return {std::max(around.width(), w + 8), std::max(around.height(), h + 6)};
    }
    case EstiloTexto::Texto:
        break;
    }
    return {w, h};
}

QSize tamanhoTexto(const CONTROLE& control, EstiloTexto style,
                   const std::vector<std::string>& texts) {
    // Starting from the empty text gives an empty list one line's height plus the frame.
    QSize size = tamanhoTexto(control, style, std::string_view());
    for (const std::string& t : texts)
        size = size.expandedTo(tamanhoTexto(control, style, t));
    return size;
}

void garanteMinimo(CONTROLE& control, QSize least) {
    control.nLargMin = std::max(control.nLargMin, least.width());
    control.nAltMin = std::max(control.nAltMin, least.height());
    // The size is raised after the minimum so it never falls below it: minimum 50, least 80, width
    // 60 all become 80.
    control.nLarg = std::max(control.nLarg, control.nLargMin);
    control.nAlt = std::max(control.nAlt, control.nAltMin);
}

int nLargTitulo(std::string_view title) {
    // An untitled window asks no width, not even the buttons' room.
    if (title.empty()) return 0;
    int w = 0, h = 0;
    measureText(title, QFontDatabase::systemFont(QFontDatabase::TitleFont), w, h);
    return w + kLargBotoesTitulo;
}

} // namespace vorlap
