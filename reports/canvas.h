#pragma once
// The report page canvas: a grid of character cells laid over the printable area of the
// chosen printer's page, each page recorded as one page file (an enhanced metafile) on disk.
// The preview shows the files and the printing loop plays them on the printer; the canvas
// never talks to the printer itself.
//
// Coordinates are printer points, origin at the top-left corner of the printable area. Grid
// positions (line, column) may be fractional; 1000000 stands for the last point of the grid.
// Every drawing call also takes raw points when its last argument is true. Drawing while no
// page is open draws nothing.

#include "support/devicecontext.h"
#include "support/metafile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlap {

class JANELA;
class FONTEWIN32;
class CANETAWIN32;
class PINCELWIN32;

using FontePtr = std::shared_ptr<FONTEWIN32>;
using CanetaPtr = std::shared_ptr<CANETAWIN32>;
using PincelPtr = std::shared_ptr<PINCELWIN32>;

class IMPRESSORAEMF {
public:
    // The grid value of the last point of a line or column.
    static constexpr double kUltimo = 1000000;

    std::function<std::string(int)> bNomeArqs; // page number (from 1) -> page file
    int nPags = 0;
    int nLargDef = 0, nAltDef = 0;
    double nPercEsq = 0, nPercDir = 0, nPercSup = 0, nPercInf = 0;
    int nColsDef = 0, nLinsDef = 0;
    int nLarg = 0, nAlt = 0;
    int nMargemEsq = 0, nMargemDir = 0, nMargemSup = 0, nMargemInf = 0;
    int nLargChr = 0, nAltChr = 0;
    int nCols = 0, nLins = 0;
    DeviceContext* hDCemf = nullptr; // the open page's context; null while no page is open
    FontePtr oFonte;
    CanetaPtr oCaneta;
    PincelPtr oPincel;
    FontePtr oFonteSel;
    CanetaPtr oCanetaSel;
    PincelPtr oPincelSel;
    JANELA* oJanDC = nullptr;
    // Runs once, just before the first page opens: what a drawing shows only when it has
    // something to draw.
    std::function<void()> bAntesPrimeiraPagina;

    IMPRESSORAEMF() = default;
    IMPRESSORAEMF(const IMPRESSORAEMF&) = delete;
    IMPRESSORAEMF& operator=(const IMPRESSORAEMF&) = delete;
    ~IMPRESSORAEMF();

    IMPRESSORAEMF* Cria(std::function<std::string(int)> pageFiles, int width, int height,
                        double leftPercent, double rightPercent, double topPercent,
                        double bottomPercent, int columns, int lines, JANELA* measuringWindow);
    int nYlin(double line) const;
    int nXcol(double column) const;
    int nYmax() const;
    int nXmax() const;
    void NovaPagina();
    void FimPagina();
    int nPaginas() const { return nPags; }
    // Face "Arial" when empty; a factor of 0 counts as 1. Not yet in use by anybody.
    FontePtr CriaFonte(const std::string& face = {}, double widthFactor = 0,
                       double heightFactor = 0) const;
    void SelFonte(const FontePtr& font);
    void SelCaneta(const CanetaPtr& pen);
    void SelPincel(const PincelPtr& brush);
    void Texto(double line, double column, const std::string& text, const FontePtr& font = {},
               bool inPoints = false);
    // Alignment 1 right, 2 centred, anything else left; the offset is measured in the current
    // font whatever font draws.
    void TextoAlin(double line, double column, double width, int alignment, const std::string& text,
                   const FontePtr& font = {}, bool inPoints = false);
    void TextoTruncado(double line, double column, double width, int alignment,
                       const std::string& text, const FontePtr& font = {}, bool inPoints = false);
    void LinsTxtAlin(double line, double column, int maxLines, double width, int alignment,
                     const std::string& text, const FontePtr& font = {});
    // The end point is left out.
    void Linha(double line1, double column1, double line2, double column2,
               const CanetaPtr& pen = {}, bool inPoints = false);
    // Column 1 defaults to the grid's left edge and column 2 to nXmax.
    void LinhaHor(double line, std::optional<double> column1 = std::nullopt,
                  std::optional<double> column2 = std::nullopt, const CanetaPtr& pen = {},
                  bool inPoints = false);
    void Caixa(double line1, double column1, double line2, double column2,
               const CanetaPtr& pen = {}, bool inPoints = false);
    // Right and bottom edges left out; no outline.
    void CaixaCheia(double line1, double column1, double line2, double column2,
                    const PincelPtr& brush = {}, bool inPoints = false);
    // Width in points of the widest line of the text.
    int nLargTexto(const std::string& text, const FontePtr& font = {}) const;
    // The text wrapped to the width (columns unless in points); `width` receives the widest
    // line's width in the same unit, and is left alone for an empty text.
    std::vector<std::string> acLinTexto(const std::string& text, double& width,
                                        bool inPoints = false, const FontePtr& font = {}) const;
    std::vector<std::string> acLinTexto(const std::string& text, double&& width,
                                        bool inPoints = false, const FontePtr& font = {}) const {
        return acLinTexto(text, width, inPoints, font);
    }
    void Fim(bool deletePages = false);
    void MapeiaPagina();

    // Draws the following pages on the given context instead of page files (the context
    // stays the caller's); null goes back to page files. For comparisons and measurements.
    void DesenhaEm(DeviceContext* dc) { destino_ = dc; }

private:
    const FontePtr& fonteAtual() const;
    int xDe(double column, bool inPoints) const;
    int yDe(double line, bool inPoints) const;

    std::unique_ptr<EnhMetaFileRecorder> gravador_;
    DeviceContext* destino_ = nullptr;
    bool terminado_ = false;
};

// A canvas for a report: takes a new temporary folder when `folder` is empty (given back),
// sizes the page from the cached printer (landscape: height x width), adds the resolution
// note to `title` and applies the margins of the settings. Null when no folder could be made.
std::unique_ptr<IMPRESSORAEMF> SWIMPWMF(std::string& folder, std::string& title,
                                        const std::string& prefix, int columns, int lines,
                                        bool portrait = true);

// The page file of a report's page: folder, separator, prefix, "-", three digits, ".emf".
std::string nomePaginaRelatorio(const std::string& folder, const std::string& prefix, int page);

} // namespace vorlap
