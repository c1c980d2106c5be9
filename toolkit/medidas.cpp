#include "toolkit/medidas.h"

#include "support/qtext.h"
#include "support/textmeasure.h"
#include "toolkit/controle.h"
#include "toolkit/metrics.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>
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
    h = std::max(h, nAltLinha(font));
    switch (style) {
    case EstiloTexto::CaixaMarcacao: {
        const QStyle* st = widget ? widget->style() : QApplication::style();
        if (!st) return {w, h};
        QStyleOptionButton opt;
        if (widget) opt.initFrom(widget);
        opt.fontMetrics = QFontMetrics(font);
        opt.text = toQString(text.empty() ? std::string_view(" ") : text);
        return st->sizeFromContents(QStyle::CT_CheckBox, &opt, QSize(w, h), widget);
    }
    case EstiloTexto::Texto:
        break;
    }
    return {w, h};
}

QSize tamanhoTexto(const CONTROLE& control, EstiloTexto style,
                   const std::vector<std::string>& texts) {
    QSize size = tamanhoTexto(control, style, std::string_view());
    for (const std::string& t : texts)
        size = size.expandedTo(tamanhoTexto(control, style, t));
    return size;
}

} // namespace vorlap
