/*
 * Records report pages as enhanced metafiles, one file per page, named by a callback given the
 * page number. It lays text and lines on a grid of character cells derived from the page size,
 * percentage margins and the column and line counts. Cria sets the defaults and the default pen
 * and brush. Each NovaPagina closes the previous page, rebuilds the grid and default font, and
 * opens a recording context, or uses destino_ when set. Drawing calls do nothing while no page is
 * open. Fonts, pens and brushes are use-counted with NovoUso and FimUso and selected only for each
 * call. Fim closes the last page, releases them and can delete the files.
 */
#include "reports/canvas.h"

#include "data/base/configdbf.h"
#include "support/colour.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/tempfolders.h"
#include "support/text1252.h"
#include "support/textmeasure.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"
#include "toolkit/recursos.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vorlap {

namespace {

// White, for the pen that frames each page.
constexpr long kBranco = 0xFFFFFF;
const std::string kReticencias = "\x85"; // the ellipsis character of Windows-1252

// Grid positions become whole points truncated towards zero.
int inteiro(double v) {
    // Worked example: 12.9 gives 12, and -2.7 gives -2.
    return static_cast<int>(std::trunc(v));
}

std::string semBrancosFinais(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// An empty string counts as blank.
bool soBrancos(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Selects an object for one drawing call and puts the previous one back afterwards, so that a
// page never keeps an object that may be deleted meanwhile.
// The canvas's own defaults live as long as the page, so they may stay selected between
// calls (selecting costs a font lookup each time).
class Selecao {
public:
    // An object already selected as font, pen or brush is not selected again and nothing is
    // restored. With staysSelected, the restore is dropped even after selecting, so the object
    // stays in the context past this scope.
    Selecao(DeviceContext* dc, HGDIOBJ object, bool staysSelected = false) : dc_(dc) {
        const bool current = object && (object == dc->currentFont() || object == dc->currentPen() ||
                                        object == dc->currentBrush());
        if (!current) antigo_ = dc->selectObject(object);
        if (staysSelected) antigo_ = 0;
    }
    // Puts back whatever this scope replaced.
    ~Selecao() {
        if (antigo_) dc_->selectObject(antigo_);
    }
    // Copying is deleted so that each restore happens exactly once.
    Selecao(const Selecao&) = delete;
    Selecao& operator=(const Selecao&) = delete;

private:
    DeviceContext* dc_;
    HGDIOBJ antigo_ = 0;
};

} // namespace

// A canvas never finished with Fim is finished here, keeping its page files.
IMPRESSORAEMF::~IMPRESSORAEMF() {
    if (!terminado_ && (oFonte || oCaneta || oPincel || hDCemf)) Fim(false);
}

// Negative sizes and counts clamp to 0. The default pen and the light-grey brush each take one
// use. MapeiaPagina makes the default font. No page is open and the page count is 0 until
// NovaPagina.
IMPRESSORAEMF* IMPRESSORAEMF::Cria(std::function<std::string(int)> pageFiles, int width, int height,
                                   double leftPercent, double rightPercent, double topPercent,
                                   double bottomPercent, int columns, int lines,
                                   JANELA* measuringWindow) {
    bNomeArqs = std::move(pageFiles);
    nLargDef = std::max(width, 0);
    nAltDef = std::max(height, 0);
    nPercEsq = leftPercent;
    nPercDir = rightPercent;
    nPercSup = topPercent;
    nPercInf = bottomPercent;
    nColsDef = std::max(columns, 0);
    nLinsDef = std::max(lines, 0);
    oJanDC = measuringWindow;
    oCaneta = CANETAWIN32::Cria(kPenSolid, 0, 0, true);
    oCaneta->NovoUso();
    oPincel = PINCELWIN32::Cria(NRGB(224, 224, 224), true);
    oPincel->NovoUso();
    MapeiaPagina();
    hDCemf = nullptr;
    nPags = 0;
    terminado_ = false;
    return this;
}

// Worked example: width 2480 with a 7% left margin gives 173 (from 173.6). With no right margin
// and 80 columns, the cell width is 2307 / 80 = 28. With no columns or lines, the cell size is 0.
void IMPRESSORAEMF::MapeiaPagina() {
    nLarg = nLargDef;
    nAlt = nAltDef;
    nCols = nColsDef;
    nLins = nLinsDef;
    nMargemEsq = inteiro(nLarg * nPercEsq / 100);
    nMargemDir = inteiro(nLarg * nPercDir / 100);
    nMargemSup = inteiro(nAlt * nPercSup / 100);
    nMargemInf = inteiro(nAlt * nPercInf / 100);
    nLargChr = nCols > 0 ? (nLarg - nMargemEsq - nMargemDir) / nCols : 0;
    nAltChr = nLins > 0 ? (nAlt - nMargemSup - nMargemInf) / nLins : 0;
    // The font size follows the cell size, so the old default font gives up its use and is remade.
    if (oFonte) oFonte->FimUso();
    oFonte = CriaFonte();
    oFonte->NovoUso();
}

// The last point of whole cells below the top margin. Any remainder of the page past nLins cells
// lies outside the grid.
int IMPRESSORAEMF::nYmax() const {
    return nMargemSup + nLins * nAltChr - 1;
}

int IMPRESSORAEMF::nXmax() const {
    return nMargemEsq + nCols * nLargChr - 1;
}

int IMPRESSORAEMF::nYlin(double line) const {
    if (line == kUltimo) return nYmax();
    return inteiro(nMargemSup + (line - 1) * nAltChr);
}

int IMPRESSORAEMF::nXcol(double column) const {
    if (column == kUltimo) return nXmax();
    return inteiro(nMargemEsq + (column - 1) * nLargChr);
}

// With inPoints, the value is already a device coordinate and is only truncated.
int IMPRESSORAEMF::xDe(double column, bool inPoints) const {
    return inPoints ? inteiro(column) : nXcol(column);
}

int IMPRESSORAEMF::yDe(double line, bool inPoints) const {
    return inPoints ? inteiro(line) : nYlin(line);
}

void IMPRESSORAEMF::NovaPagina() {
    if (hDCemf) FimPagina();
    // The callback is cleared before it runs, so it runs only before the first page, and a
    // NovaPagina called from inside it does not run it again.
    if (nPags == 0 && bAntesPrimeiraPagina) {
        const std::function<void()> antes = std::move(bAntesPrimeiraPagina);
        bAntesPrimeiraPagina = nullptr;
        antes();
    }
    // The grid and default font are rebuilt from the stored defaults at every page.
    MapeiaPagina();
    ++nPags;
    // When destino_ is set, pages draw into that context and no file is recorded.
    if (destino_) {
        hDCemf = destino_;
    } else {
        // The page number starts at 1. Without a naming callback, the name passed is empty.
        gravador_ = W32_CREATEENHMETAFILE(nullptr, bNomeArqs ? bNomeArqs(nPags) : std::string(), 0,
                                          0, 0, 0, "Descricao");
        hDCemf = gravador_.get();
    }
    // The page still counts for Fim's deletion loop.
    if (!hDCemf) return; // the page counts, but nothing is recorded for it
    // Text is drawn without filling its background.
    hDCemf->setBkMode(kTransparent);
    // A white pen traces the page edge. It is deleted only after the Selecao has put the previous
    // pen back.
    const HGDIOBJ branca = W32_CREATEPEN(kPenSolid, 0, kBranco);
    {
        Selecao s(hDCemf, branca);
        hDCemf->moveTo(0, 0);
        hDCemf->lineTo(nLarg - 1, 0);
        hDCemf->lineTo(nLarg - 1, nAlt - 1);
        hDCemf->lineTo(0, nAlt - 1);
        hDCemf->lineTo(0, 0);
    }
    W32_DELETEOBJECT(branca);
}

void IMPRESSORAEMF::FimPagina() {
    if (hDCemf) {
        // A caller's context is left holding stock objects, so none of the canvas's fonts, pens or
        // brushes stay selected in it after the page.
        if (hDCemf == destino_) {
            // The caller's context keeps none of the page's objects, which end with it.
            hDCemf->selectObject(stockObject(7));
            hDCemf->selectObject(stockObject(0));
            hDCemf->selectObject(stockObject(13));
        }
        if (gravador_) {
            // The recorded picture handle is closed and deleted. The file written through the
            // callback's name stays on disk.
            const HENHMETAFILE picture = W32_CLOSEENHMETAFILE(gravador_);
            if (picture) W32_DELETEENHMETAFILE(picture);
        }
        hDCemf = nullptr;
    }
    // Pending Qt events are processed after each page, when an application object exists.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

FontePtr IMPRESSORAEMF::CriaFonte(const std::string& face, double widthFactor,
                                  double heightFactor) const {
    // A factor of 0 means 1, so the plain call gives a font of one cell.
    if (widthFactor == 0) widthFactor = 1;
    if (heightFactor == 0) heightFactor = 1;
    // Arial unless a face is given, weight 400. The width and height are passed negated from the
    // cell size scaled by the factors.
    return FONTEWIN32::Cria(face.empty() ? std::string("Arial") : face,
                            -inteiro(nLargChr * widthFactor), -inteiro(nAltChr * heightFactor), 400,
                            false, false, false, 0, 0, 0, 0, 0, 2, 0, true);
}

void IMPRESSORAEMF::SelFonte(const FontePtr& font) {
    // Selecting the same object again changes no counts. Otherwise the old object releases its use
    // and the new one takes one. Null clears the selection.
    if (font == oFonteSel) return;
    if (oFonteSel) oFonteSel->FimUso();
    oFonteSel = font;
    if (oFonteSel) oFonteSel->NovoUso();
}

void IMPRESSORAEMF::SelCaneta(const CanetaPtr& pen) {
    if (pen == oCanetaSel) return;
    if (oCanetaSel) oCanetaSel->FimUso();
    oCanetaSel = pen;
    if (oCanetaSel) oCanetaSel->NovoUso();
}

void IMPRESSORAEMF::SelPincel(const PincelPtr& brush) {
    if (brush == oPincelSel) return;
    if (oPincelSel) oPincelSel->FimUso();
    oPincelSel = brush;
    if (oPincelSel) oPincelSel->NovoUso();
}

const FontePtr& IMPRESSORAEMF::fonteAtual() const {
    // The selected font wins over the page's default font.
    return oFonteSel ? oFonteSel : oFonte;
}

void IMPRESSORAEMF::Texto(double line, double column, const std::string& text, const FontePtr& font,
                          bool inPoints) {
    if (!hDCemf) return;
    // An explicit font wins, then the selected font, then the default. Only the default may stay
    // selected after the call, since it lasts as long as the page.
    const FontePtr& f = font ? font : fonteAtual();
    Selecao s(hDCemf, f ? f->hHandle() : 0, f == oFonte);
    hDCemf->extTextOut(xDe(column, inPoints), yDe(line, inPoints), 0, nullptr, text);
}

void IMPRESSORAEMF::TextoAlin(double line, double column, double width, int alignment,
                              const std::string& text, const FontePtr& font, bool inPoints) {
    if (!hDCemf) return;
    const int x = xDe(column, inPoints);
    const int y = yDe(line, inPoints);
    // The width is in cells unless inPoints.
    const double w = inPoints ? width : width * nLargChr;
    double at = x;
    // Alignment 1 is right, 2 is centred, and anything else is left. Worked example: x 100, w 300,
    // text 120 wide gives 280 right-aligned or 190 centred.
    if (alignment == 1 || alignment == 2) {
        const int tw = nLargTexto(text); // in the current font, whatever font draws
        at = alignment == 1 ? inteiro(x + w - tw) : x + inteiro((w - tw) / 2);
    }
    // Everything is already in points here, so Texto is called with inPoints true.
    Texto(y, at, text, font, true);
}

void IMPRESSORAEMF::TextoTruncado(double line, double column, double width, int alignment,
                                  const std::string& text, const FontePtr& font, bool inPoints) {
    if (!hDCemf) return;
    const int x = xDe(column, inPoints);
    const int y = yDe(line, inPoints);
    const double w = inPoints ? width : width * nLargChr;
    // Text that fits is drawn whole, aligned.
    if (nLargTexto(text) <= w) {
        TextoAlin(y, x, w, alignment, text, font, true);
        return;
    }
    // Otherwise the first line, broken to the width left after the ellipsis, is drawn with the
    // ellipsis appended. acLinTexto overwrites room with the widest line's width.
    double room = w - nLargTexto(kReticencias);
    const std::vector<std::string> lines = acLinTexto(text, room, true);
    if (lines.empty()) return; // only blanks: nothing worth an ellipsis
    TextoAlin(y, x, w, alignment, lines.front() + kReticencias, font, true);
}

void IMPRESSORAEMF::LinsTxtAlin(double line, double column, int maxLines, double width,
                                int alignment, const std::string& text, const FontePtr& font) {
    // A copy, because acLinTexto overwrites its width argument.
    double w = width;
    const std::vector<std::string> lines = acLinTexto(text, w);
    // At most maxLines lines are drawn, one per grid line starting at line. Lines beyond that are
    // dropped.
    const int n = std::min<int>(maxLines, static_cast<int>(lines.size()));
    for (int i = 0; i < n; ++i)
        TextoAlin(line + i, column, width, alignment, lines[static_cast<std::size_t>(i)], font);
}

void IMPRESSORAEMF::Linha(double line1, double column1, double line2, double column2,
                          const CanetaPtr& pen, bool inPoints) {
    if (!hDCemf) return;
    // An explicit pen wins, then the selected pen, then the default, which may stay selected.
    const CanetaPtr& p = pen ? pen : (oCanetaSel ? oCanetaSel : oCaneta);
    Selecao s(hDCemf, p ? p->hHandle() : 0, p == oCaneta);
    hDCemf->moveTo(xDe(column1, inPoints), yDe(line1, inPoints));
    hDCemf->lineTo(xDe(column2, inPoints), yDe(line2, inPoints));
}

void IMPRESSORAEMF::LinhaHor(double line, std::optional<double> column1,
                             std::optional<double> column2, const CanetaPtr& pen, bool inPoints) {
    // With no first column the line starts at column 1. With no second column it runs to the
    // grid's right edge.
    const int x1 = column1 ? xDe(*column1, inPoints) : nXcol(1);
    const int x2 = column2 ? xDe(*column2, inPoints) : nXmax();
    const int y = yDe(line, inPoints);
    // The coordinates are already points, so Linha gets inPoints true.
    Linha(y, x1, y, x2, pen, true);
}

void IMPRESSORAEMF::Caixa(double line1, double column1, double line2, double column2,
                          const CanetaPtr& pen, bool inPoints) {
    if (!hDCemf) return;
    const CanetaPtr& p = pen ? pen : (oCanetaSel ? oCanetaSel : oCaneta);
    const int x1 = xDe(column1, inPoints), y1 = yDe(line1, inPoints);
    const int x2 = xDe(column2, inPoints), y2 = yDe(line2, inPoints);
    Selecao s(hDCemf, p ? p->hHandle() : 0, p == oCaneta);
    // The outline is four segments, ending back where it started.
    hDCemf->moveTo(x1, y1);
    hDCemf->lineTo(x2, y1);
    hDCemf->lineTo(x2, y2);
    hDCemf->lineTo(x1, y2);
    hDCemf->lineTo(x1, y1);
}

void IMPRESSORAEMF::CaixaCheia(double line1, double column1, double line2, double column2,
                               const PincelPtr& brush, bool inPoints) {
    if (!hDCemf) return;
    // The brush is handed straight to fillRect, so nothing is selected. With no brush at all,
    // nothing is filled.
    const PincelPtr& b = brush ? brush : (oPincelSel ? oPincelSel : oPincel);
    if (!b) return;
    hDCemf->fillRect(xDe(column1, inPoints), yDe(line1, inPoints), xDe(column2, inPoints),
                     yDe(line2, inPoints), b->hHandle());
}

int IMPRESSORAEMF::nLargTexto(const std::string& text, const FontePtr& font) const {
    const FontePtr& f = font ? font : fonteAtual();
    int w = 0, h = 0;
    // Measured without a device context, in the font's handle or handle 0 when there is no font.
    W32_DIMENSOESTEXTO(0, f ? f->hHandle() : 0, text, static_cast<int>(text.size()), w, h);
    return w;
}

// Breaks text into lines that fit the width: hard breaks at CR, then at the last blank that fits,
// otherwise between characters. On return, width holds the widest line in the same units it came
// in. Empty text gives no lines, and trailing blank lines are dropped.
std::vector<std::string> IMPRESSORAEMF::acLinTexto(const std::string& text, double& width,
                                                   bool inPoints, const FontePtr& font) const {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    const FontePtr& f = font ? font : fonteAtual();
    const double w = inPoints ? width : width * nLargChr;
    const int largI = nLargTexto("i", f);
    // The most characters a line can hold if none is narrower than "i". Worked example: width 300
    // and "i" 6 wide give 50. When "i" measures 0, the cap exceeds the text's length and limits
    // nothing.
    const std::size_t cap =
        largI > 0 ? static_cast<std::size_t>(std::max(0.0, w / largI)) : text.size() + 1;
    // Lines hold no CR here: each is measured as W32_DIMENSOESTEXTO measures one line, with
    // the Qt font made once instead of at every measure.
    const LogFont* lf = gdiLogFont(f ? f->hHandle() : 0);
    // When the handle has no logical font, stock object 17's is used.
    const QFont qf = qFontOf(lf ? *lf : *gdiLogFont(stockObject(17)));
    TextMeasurer& medidor = textMeasurer();
    auto mede = [&](std::string_view s) { return expandedTextWidth(qf, s); };

    // Hard breaks: CR, with an LF right after it; a lone LF stays in its line.
    std::size_t from = 0;
    for (;;) {
        const std::size_t cr = text.find('\r', from);
        if (cr == std::string::npos) {
            // The last piece keeps its trailing blanks. Pieces ended by a CR lose theirs.
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(semBrancosFinais(text.substr(from, cr - from)));
        from = cr + 1;
        // Worked example: "a\r\nb" gives "a" and "b", because CR LF is one break.
        if (from < text.size() && text[from] == '\n') ++from;
    }

    // Every line is a piece of one of these paragraphs, from a place in it. A paragraph
    // without tabs is shaped once, when the measurer can tell its pieces' widths from that
    // shaping; the pieces are not shaped again, neither to break them nor to draw them.
    struct Pedaco {
        std::size_t paragrafo, inicio;
    };
    // For each line, its paragraph and its offset inside that paragraph. The edges stay per
    // paragraph and are left empty for paragraphs with tabs, which are measured directly.
    std::vector<Pedaco> onde(lines.size());
    std::vector<std::vector<double>> arestas(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        onde[i] = {i, 0};
        if (lines[i].find('\t') == std::string::npos) arestas[i] = medidor.edges(lines[i], qf);
    }
    // The width of the first n characters of line i.
    const auto largura = [&](std::size_t i, std::size_t n) {
        const std::vector<double>& e = arestas[onde[i].paragrafo];
        // Without edges, the prefix is measured as text. With edges, the width comes from the
        // paragraph's shaping at the line's offset.
        if (e.empty()) return mede(std::string_view(lines[i]).substr(0, n));
        return pieceWidth(e, onde[i].inicio, onde[i].inicio + n);
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = lines[i];
        const std::size_t len = line.size();
        // A line within both the character cap and the width stays whole.
        if (len <= cap && largura(i, len) <= w) continue;
        // The search keeps the invariant that low characters are kept and high do not fit. At
        // least one character is always kept, so the loop always advances.
        std::size_t low = 1;
        std::size_t high = std::max<std::size_t>(std::min(len, cap), 1);
        // Unless the paragraph's shaping tells every prefix's width, the characters' advances
        // guess where the line breaks; two measures confirm it (the prefix fits, one more
        // character does not) and end the search, which halves otherwise. A guess is wrong
        // only by a kerning pair.
        if (arestas[onde[i].paragrafo].empty() && high > 2 &&
            line.find('\t') == std::string::npos) {
            const auto prefixFits = [&](std::size_t n) { return largura(i, n) <= w; };
            const int guess = medidor.fittingPrefixGuess(std::string_view(line).substr(0, high), qf,
                                                         static_cast<int>(std::floor(w)));
            if (guess >= 0) {
                // The guess is clamped to between 1 and high - 1, and used only when both measures
                // confirm it.
                const std::size_t c =
                    std::clamp<std::size_t>(static_cast<std::size_t>(guess), 1, high - 1);
                if ((c == 1 || prefixFits(c)) && (c + 1 == high || !prefixFits(c + 1))) {
                    low = c;
                    high = c + 1;
                }
            }
        }
        // Ends with low as the longest fitting prefix, at least 1.
        while (low + 1 < high) {
            const std::size_t middle = (low + high) / 2;
            if (largura(i, middle) > w)
                high = middle;
            else
                low = middle;
        }
        std::string kept, rest;
        // Where the rest starts in the line.
        std::size_t restFrom = 0;
        // low - 1 is the kept prefix's last index. With low 1, only index 0 is checked.
        const std::size_t blank = line.rfind(' ', low - 1); // last blank of the kept prefix
        // The first character that does not fit is a blank, so the break falls there. The blank is
        // dropped and the kept part loses its trailing blanks.
        if (line[high - 1] == ' ') {
            kept = semBrancosFinais(line.substr(0, low));
            rest = line.substr(high);
            restFrom = high;
            if (kept.empty() && cap < 2) {
                // Narrower than two letters "i": the breaking blank goes without leaving an
                // empty line behind.
                lines[i] = rest;
                onde[i].inicio += restFrom;
                if (rest.empty()) {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    onde.erase(onde.begin() + static_cast<std::ptrdiff_t>(i));
                }
                // Re-examines the same index on the next turn. At index 0 the unsigned value wraps
                // and the loop's ++i brings it back to 0.
                --i;
                continue;
            }
        } else if (blank != std::string::npos && blank > 0 && [&] {
                       const std::string before = semBrancosFinais(line.substr(0, blank));
                       return !before.empty() &&
                              before.find_first_not_of('\t') != std::string::npos;
                   }()) {
            kept = semBrancosFinais(line.substr(0, blank));
            rest = line.substr(blank + 1);
            restFrom = blank + 1;
        } else {
            // No usable blank, such as a single word wider than the line, so the cut falls after
            // low characters.
            kept = semBrancosFinais(line.substr(0, low));
            rest = line.substr(low);
            restFrom = low;
        }
        lines[i] = kept;
        if (!rest.empty()) {
            // The rest is inserted right after this line, so the loop breaks it in turn. Its
            // offset keeps its widths tied to the paragraph's shaping.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
            onde.insert(onde.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        Pedaco{onde[i].paragrafo, onde[i].inicio + restFrom});
        }
    }

    int widest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        widest = std::max(widest, largura(i, lines[i].size()));
        // The measurer learns where the characters of a line cut from a shaped paragraph end:
        // drawing the line needs no shaping then.
        const std::vector<double>& e = arestas[onde[i].paragrafo];
        if (e.empty() || lines[i].empty()) continue;
        std::vector<int> ends(lines[i].size());
        // ends[k] is the width of the line's first k + 1 characters.
        for (std::size_t k = 0; k < ends.size(); ++k)
            ends[k] = pieceWidth(e, onde[i].inicio, onde[i].inicio + k + 1);
        medidor.learn(lines[i], qf, std::move(ends));
    }
    // With no cell width, the width in cells comes back as 0.
    width = inPoints ? widest : (nLargChr > 0 ? static_cast<double>(widest) / nLargChr : 0);

    // Worked example: "abc\r\n\r\n" splits into "abc", "" and "", and only "abc" is returned.
    while (!lines.empty() && soBrancos(lines.back()))
        lines.pop_back();
    return lines;
}

void IMPRESSORAEMF::Fim(bool deletePages) {
    // Closes any open page, then releases the defaults and the selections.
    FimPagina();
    if (oFonte) oFonte->FimUso();
    if (oCaneta) oCaneta->FimUso();
    if (oPincel) oPincel->FimUso();
    oFonte.reset();
    oCaneta.reset();
    oPincel.reset();
    SelFonte(nullptr);
    SelCaneta(nullptr);
    SelPincel(nullptr);
    // Removes page files 1 to nPags, ignoring errors, including pages that recorded nothing.
    if (deletePages && bNomeArqs) {
        for (int page = 1; page <= nPags; ++page) {
            std::error_code ec;
            std::filesystem::remove(toPath(bNomeArqs(page)), ec);
        }
    }
    // Marks the canvas finished, so the destructor does not finish it again.
    terminado_ = true;
}

std::string nomePaginaRelatorio(const std::string& folder, const std::string& prefix, int page) {
    std::string number = std::to_string(page);
    // Worked example: prefix "REL", page 7 gives "REL-007.emf" in the folder. Page 1234 keeps all
    // four digits.
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    return CCONCATDIR(folder, prefix + "-" + number + ".emf");
}

std::unique_ptr<IMPRESSORAEMF> SWIMPWMF(std::string& folder, std::string& title,
                                        const std::string& prefix, int columns, int lines,
                                        bool portrait) {
    // An empty folder is replaced by a new temporary folder, written back to the caller. Empty
    // again means failure, and null is returned.
    if (folder.empty()) {
        folder = CNOVODIRTEMP();
        if (folder.empty()) return nullptr; // the folder function has told the user
    }
    std::string name;
    int w = 0, h = 0, wmm = 0, hmm = 0;
    bool printerPortrait = true;
    INFOIMP(false, name, w, h, wmm, hmm, printerPortrait);
    // The printer's size, with width and height swapped when the page is not portrait.
    const int width = portrait ? w : h;
    const int height = portrait ? h : w;
    title += " (otimizado para resolução de "_w + std::to_string(width) + " x " +
             std::to_string(height) + " pontos)";
    Value margins =
        OCONFIG ? OCONFIG->uValor("MargensImpressos", Array{7, 0, 0, 0}) : Value(Array{7, 0, 0, 0});
    double m[4] = {7, 0, 0, 0};
    // The margins default to 7, 0, 0, 0. Missing entries keep their defaults, and non-numeric
    // entries become 0. Value indices start at 1.
    if (margins.isArray())
        for (std::size_t i = 0; i < 4 && i < margins.size(); ++i)
            m[i] = margins.at(i + 1).isNumber() ? margins.at(i + 1).number() : 0;
    auto canvas = std::make_unique<IMPRESSORAEMF>();
    const std::string f = folder;
    // The namer captures copies of folder and prefix, so it outlives this call's arguments.
    canvas->Cria([f, prefix](int page) { return nomePaginaRelatorio(f, prefix, page); }, width,
                 height, m[0], m[1], m[2], m[3], columns, lines, JANELAAPLICATIVO::principal());
    return canvas;
}

} // namespace vorlap
