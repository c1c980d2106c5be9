#pragma once
// TABELA: the owner-drawn data grid. A heading row of buttons, one per column, over rows of
// cells, with vertical and horizontal scroll bars, the current row framed in red, column
// widths changed by dragging a heading's edge, and heading clicks reported to the owner.
//
// The grid owns no data. Its owner gives the number of rows, a row-positioning block that
// makes a row current in the data source (normally a work area of the table engine) and may
// answer the row's colours, and one value block per column, evaluated with the grid's work
// area made current. A value is a text (drawn), a number (a colour that fills the cell), a
// bitmap sheet (its cell 1) or a list {sheet, cell}; anything else leaves the cell empty.
//
// The grid paints into a memory image of its window and hands Qt only the spans that changed
// (the heading strip and the band of rows drawn); the paint event copies the image.
//
// Geometry, with hx the height of "X" in the grid's font: rows are hx + 1 high (the last
// pixel line is the grid line), heading buttons hx + 4; inside the one-pixel frame the heading
// strip is nAltBotao + 2 high and screen row r starts at y = nAltBotao + 2 + r * nAltLinha.
// Columns run in display order from x = 1 - nXorig, each followed by a one-pixel grid line.

#include "support/devicecontext.h"
#include "support/gdi.h"
#include "toolkit/desenhado.h"

#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class BITMAP;

// The toolkit knows work areas only as numbers. The data layer installs the selector at
// start-up (tests install their own); without one the grid's blocks run as they are.
class SeletorArea {
public:
    virtual ~SeletorArea() = default;
    // The selected work area.
    virtual int nAreaAtual() = 0;
    // Selects a work area (0 or a closed area: whatever the selector does with it).
    virtual void selecionaArea(int area) = 0;
};
SeletorArea* seletorArea();
void installSeletorArea(std::shared_ptr<SeletorArea> selector);

// A bitmap sheet travelling inside a cell value.
class VALORBITMAP : public Object {
public:
    explicit VALORBITMAP(std::shared_ptr<BITMAP> sheet) : oBmp(std::move(sheet)) {}
    std::shared_ptr<BITMAP> oBmp;
};
// The cell value of a sheet (drawn as its cell 1), and of one cell {sheet, cell}.
Value valorBitmap(std::shared_ptr<BITMAP> sheet);
Value valorCelula(std::shared_ptr<BITMAP> sheet, int cell);

// The painting adapter of the grid.
using TABELAC3 = ADAPTADORC3;

// The owner's blocks. The row-positioning block answers a background colour number, a list
// {text colour, background colour} (either may be missing) or anything else (default colours).
using BlocoLinha = std::function<Value(int row)>;
using BlocoMudaLinha = std::function<void(int row)>;
using BlocoColuna = std::function<void(const Value& columnId)>;

class TABELA : public CONTROLEDESENHADO {
public:
    // --- instance variables ---
    QPointer<QScrollBar> oBarraVer, oBarraHor;
    bool lAtiva = false;
    bool lSuspensa = false;
    int nColunas = 0;
    int nLinhas = 0;
    int nLargView = 0, nAltView = 0;
    int nXorig = 0, nXorigMax = 0;
    int nLinAtual = 0;
    int nPrimLinTela = 0, nLinsTela = 1;
    bool lBarVer = false, lBarHor = false;
    int nArea = 0;
    BlocoLinha bMoveLinha;
    Array auColID;
    std::vector<std::string> acColTit;
    std::vector<unsigned> anColFlags;
    std::vector<int> anColLarg;
    std::vector<Block> abColValor;
    std::vector<int> anColX; // per column (definition order): left edge in the view
    int nXclick = 0, nYclick = 0;
    BlocoMudaLinha bMudaLinha;
    BlocoColuna bCliqEsq, bDCliqEsq, bCliqDir, bCliqCab;
    std::vector<int> anIndCol; // display order: column numbers from 1
    int nIndPrimCol = 0, nIndUltCol = 0;
    int nAltLinha = 0, nAltBotao = 0;
    long nCorFundo = 0, nCorTxtArea = 0, nCorArea = 0, nCorTxtSel = 0, nCorSel = 0;
    long nCorCinza = 128 + 256 * 128 + 65536 * 128;
    HGDIOBJ hPenFundo = 0, hPenClaro = 0, hPenEscuro = 0, hPenPreto = 0, hPenSel1 = 0, hPenSel2 = 0;
    HGDIOBJ hBruFundo = 0, hBruArea = 0, hBruSel = 0, hBruCinza = 0, hBruBot = 0;
    int nColRedim = 0, nColPress = 0;
    int nXcap = 0;
    std::optional<int> nXinv;
    bool lProcScroll = false, lProcTecla = false;
    bool lTemFoco = false;
    bool lTabStop = true, lTrackVer = true, lTrackHor = true;

    ~TABELA() override;

    // --- methods ---
    // The work area 0 takes the selected one. Colours not given take the system's: the
    // background the button face (15), row text the window text (8), row background the
    // window (5), selected text and background the highlight text (14) and highlight (13).
    TABELA* Cria(int area, BlocoLinha moveRow, double widthRule, double heightRule,
                 CONTINENTE* parent, BlocoMudaLinha rowChanged = {}, BlocoColuna click = {},
                 BlocoColuna doubleClick = {}, BlocoColuna rightClick = {},
                 BlocoColuna headingClick = {}, std::optional<long> background = std::nullopt,
                 std::optional<long> rowText = std::nullopt,
                 std::optional<long> rowBackground = std::nullopt,
                 std::optional<long> selectedText = std::nullopt,
                 std::optional<long> selectedBackground = std::nullopt, BlocoFim mayClose = {},
                 bool tabStop = true, bool trackVertical = true, bool trackHorizontal = true,
                 const std::string& statusMessage = {}, const std::string& tooltip = {});
    void Habilita(bool on = true) override;
    void AtzHabil(bool on) override;
    void Exibe(bool on = true) override;
    void AtzExib(bool on) override;
    // The blank a cell keeps between its text and each of its borders, so that a text never
    // touches the column line nor the next column's text.
    static constexpr int kRecuoCelula = 3;
    // The least width of a column whose heading shows the title whole and whose cells show the
    // value whole, in the grid's font, inside the cell's blank at each border; the digits
    // of the value stand for the font's widest digit (the widest value of a number field of
    // five places with one decimal is "999.9").
    int nLargNecColuna(const std::string& title, const std::string& widestValue = {}) const;
    // Appends a column, last in the display order; the width is in pixels.
    void DefineColuna(const Value& id, const std::string& title, int horizontalAlignment,
                      int verticalAlignment, bool singleLine, int width, Block value);
    // The display order becomes the columns of the identifiers (every column exactly once;
    // a list that is not such a permutation changes nothing).
    void OrdenaCols(const Array& ids, bool withoutRelayout = false);
    void DefineAltLinha(int lines);
    void AtzConteudo(std::optional<int> rows = std::nullopt,
                     std::optional<int> currentRow = std::nullopt,
                     std::optional<int> firstRowShown = std::nullopt);
    Array auIDcols() const;
    std::vector<int> anLargCols() const;
    void CliqEsq(int x, int y) override;
    void DCliqEsq();
    void MudaFoco(bool gained) override;
    void SoltaEsq(int x, int y) override;
    void MoveMouse(int x, int y) override;
    // The column (from 1) whose right edge lies within a pixel of x, its edge through `edge`;
    // 0 for none.
    int nLimColSel(int x, int* edge = nullptr) const;
    int nColSel(int x) const;
    int nLinSel(int y) const;
    void TrataTecla(int key) override;
    void ScrollVer(std::optional<int> firstRow = std::nullopt);
    void ScrollHor(std::optional<int> offset = std::nullopt);
    void MoveParaLinha(int row);
    void MoveLimite(std::optional<int> x);
    void PosTam(int x, int y, int width, int height) override;
    void PosTam() { PosTam(nX, nY, nLarg, nAlt); }
    void CalcTamMin() override;
    // Paints the grid: with `recompute` the columns' places and the heading too; the rows
    // from `firstRow` to `lastRow` (the last defaults to the first), or every row shown.
    // Without a context it paints into the window's image and hands the spans to Qt.
    void DesenhaTabela(HDC dc = nullptr, bool recompute = true,
                       std::optional<int> firstRow = std::nullopt,
                       std::optional<int> lastRow = std::nullopt);
    // The heading of one column (display or definition: the column number), or every visible
    // one; pressed or up.
    void DesenhaBotoes(HDC dc = nullptr, int column = 0, bool pressed = false);
    void Suspende(bool on = true);
    void Fim() override;

    // The adapter's paint: the window's image, painted afresh when it is out of date.
    void Desenha(HDC dc) override;
    void DClique(int x, int y) override;
    // Repaints the whole grid.
    void Refresca() override;

    // The window's image as the grid last painted it (tests, benchmarks).
    const QImage* imagemTela() const;
    // The size that shows every column and every row, with room for a vertical scroll bar.
    int nLargConteudo() const;
    int nAltConteudo() const;

protected:
    void aplicaExib(bool on) override;

private:
    struct AreaAtual;
    int larguraTotal() const;
    int maiorPrimLinha() const;
    int posDefinicao(const Value& id) const;
    void calculaColunas();
    void atzBarras();
    void criaObjetos();
    void apagaObjetos();
    DeviceContext* dcTela();
    DeviceContext* dcMemoria(DeviceContext* reference, int width, int height);
    bool rolaImagem(int delta);
    // Calls `segment`(image row, offset, rows) for the pieces of the window's rows
    // [y, y + h): the rows of the band come from where its turn put them.
    template <class Segment>
    void porFaixa(int y, int h, Segment&& segment) const;
    // Copies a span of another context into the window's image at window row y.
    void poeNaTela(int x, int y, int width, int height, const DeviceContext* from, int fromX,
                   int fromY);
    void entregaSpan(int left, int top, int right, int bottom);
    void pintaCelula(DeviceContext& dc, int col, int y, const Value& value, long textColour,
                     long background);
    // The rows painted last, each kept as its pixels (inside its grid lines, from the left
    // edge to the columns' end) with what made them: its colours and its cells' values. A row
    // painted again whose colours and values are still those (the row the current one has
    // just left, which loses only its frame) takes its pixels back instead of laying out and
    // drawing its texts again; any change of the columns' places, of the font or of the
    // resolution forgets them all.
    struct LinhaPintada {
        long texto = 0, fundo = 0;
        std::vector<Value> valores;
        QImage pixels;
    };
    static constexpr std::size_t kLinhasGuardadas = 4;
    std::vector<LinhaPintada> linhasPintadas_;
    std::vector<long long> geometriaPintada_;
    // Whether the row's pixels were put back at row y of the memory context.
    bool repoeLinha(DeviceContext& m, int y, int width, long textColour, long background,
                    const std::vector<Value>& values);
    void guardaLinha(const DeviceContext& m, int y, int width, long textColour, long background,
                     std::vector<Value> values);

    std::unique_ptr<DeviceContext> dcTela_;
    HGDIOBJ hBmpTela_ = 0;
    // The memory bitmap rows are painted in before they go to the window's image, kept while
    // its size and resolution stay (a move of the current row paints two rows or scrolls).
    std::unique_ptr<DeviceContext> dcMem_;
    HGDIOBJ hBmpMem_ = 0;
    int nLargMem_ = 0, nAltMem_ = 0, nDpiMem_ = 0;
    bool telaValida_ = false;
    bool pintando_ = false;
    // The band of rows of the window's image (from its top row, nAltFaixa_ rows high) is a
    // ring: a scroll turns it instead of moving its pixels. The window's row nTopoFaixa_ + i
    // is kept in the image's row nTopoFaixa_ + (i + nRotFaixa_) % nAltFaixa_. Outside the
    // band, and across the whole width (the band's first and last columns, the frame's, are
    // the same on every row), rows are where they show.
    int nTopoFaixa_ = 0, nAltFaixa_ = 0, nRotFaixa_ = 0;
    mutable QImage imagemDireita_; // the window's image with its band in order (imagemTela)
    HGDIOBJ hFonte_ = 0;
};

} // namespace vorlap
