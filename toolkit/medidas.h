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
    BotaoRadio,    // a radio button: the same with the round indicator
    Botao,         // a push button: its frame around the caption
    Edicao,        // a one-line edit box: its frame and margins
    Memo,          // a multi-line edit box: its frame and the document's margins
    Lista,         // a drop-down list: its frame and arrow
};

// The least size of a control of the style showing the text (lines apart at line breaks) in
// the control's own font: the widest line by the lines' height, plus the style's frame.
QSize tamanhoTexto(const CONTROLE& control, EstiloTexto style, std::string_view text);
// The same for the largest of the captions the control may show.
QSize tamanhoTexto(const CONTROLE& control, EstiloTexto style,
                   const std::vector<std::string>& texts);

// Raises the control's minimum size, and its size, to at least `least`: where a rule fixes a
// smaller size than its text needs, the text's need wins.
void garanteMinimo(CONTROLE& control, QSize least);

// The room of a title bar's icon and buttons beside its title, in pixels.
inline constexpr int kLargBotoesTitulo = 120;

// The least width of a window whose title bar shows the title whole: the title in the
// desktop's title font (as the platform tells it) and the room of the bar's icon and buttons.
// The frame is the window manager's; this is the toolkit's one estimate of it.
int nLargTitulo(std::string_view title);

} // namespace vorlap
