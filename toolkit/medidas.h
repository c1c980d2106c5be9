#pragma once
// Sizes that hold text, taken from the font a control draws with: a line is as high as the
// font's ascent plus its descent, a caption as wide as its widest line, and a control adds the
// frame its style draws around the text. The one place where the toolkit turns fonts into the
// sizes of the controls that show text.

#include <QSize>
#include <string>
#include <string_view>
#include <vector>

class QFont;

namespace vorlap {

class CONTROLE;

// Height of one line of text in the font: its ascent plus its descent.
int nAltLinha(const QFont& font);

// What a control's style draws around its text.
enum class EstiloTexto {
    Texto,         // nothing: the text alone
    CaixaMarcacao, // a check box: the indicator, the gap before the caption and its margins
};

// The least size of a control of the style showing the text (lines apart at line breaks) in
// the control's own font: the widest line by the lines' height, plus the style's frame.
QSize tamanhoTexto(const CONTROLE& control, EstiloTexto style, std::string_view text);
// The same for the largest of the captions the control may show.
QSize tamanhoTexto(const CONTROLE& control, EstiloTexto style,
                   const std::vector<std::string>& texts);

} // namespace vorlap
