/*
 * Implements a grid control whose columns are defined with blocks that yield each cell's value,
 * over a count of rows with one current row. Cells are painted into a memory image the size of the
 * view, then copied into a window-sized image that Desenha hands to the widget. Small vertical
 * scrolls turn a band of that image instead of repainting it, and porFaixa maps logical rows to
 * their turned place. Painted rows are cached by their values and colours and reused while the
 * column geometry stays the same. Mouse handlers select rows, drag column borders and press
 * headings, and the scroll bars drive ScrollVer and ScrollHor.
 */
#include "toolkit/tabela.h"

#include "support/devicecontext.h"
#include "support/textmeasure.h"
#include "toolkit/metrics.h"
#include "toolkit/recursos.h"

#include <QSignalBlocker>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vorlap {

namespace {

// The installed selector lives in a function-local static; it is null until installSeletorArea
// runs, and AreaAtual then switches nothing.
std::shared_ptr<SeletorArea>& seletorSlot() {
    static std::shared_ptr<SeletorArea> selector;
    return selector;
}

// A mouse position as the platform hands it: a signed 16-bit number.
int x16(int x) {
    // Keeps only the low 16 bits and reads them as signed, so 65535 becomes -1 and a drag past the
    // window's left edge yields a negative x.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
}

constexpr long kVermelho = 255;
constexpr long kVermelhoEscuro = 128;

} // namespace

// A raw pointer to the shared selector; null when none is installed, so every caller tests it.
SeletorArea* seletorArea() {
    return seletorSlot().get();
}

void installSeletorArea(std::shared_ptr<SeletorArea> selector) {
    seletorSlot() = std::move(selector);
}

// Wraps a sheet as an object value so pintaCelula and mesmoValorCelula can find it again through a
// dynamic_cast to VALORBITMAP.
Value valorBitmap(std::shared_ptr<BITMAP> sheet) {
    return Value(std::static_pointer_cast<Object>(std::make_shared<VALORBITMAP>(std::move(sheet))));
}

// A two-element array: element 1 holds the sheet and element 2 holds the cell number, which is the
// shape pintaCelula accepts for a single cell.
Value valorCelula(std::shared_ptr<BITMAP> sheet, int cell) {
    return Value(Array{valorBitmap(std::move(sheet)), cell});
}

// The grid's work area selected while its blocks run; the caller's selected again after.
struct TABELA::AreaAtual {
    // Left null when there is nothing to restore, so the destructor then selects nothing.
    SeletorArea* sel = nullptr;
    int saved = 0;
    // An area of 0 or below means the blocks run in whatever area is current. When the grid's area
    // is already current, nothing is switched and nothing is restored.
    explicit AreaAtual(int area) {
        if (area <= 0) return;
        sel = seletorArea();
        if (!sel) return;
        saved = sel->nAreaAtual();
        if (saved == area)
            sel = nullptr;
        else
            sel->selecionaArea(area);
    }
    ~AreaAtual() {
        if (sel) sel->selecionaArea(saved);
    }
    // Copying is refused so that the saved area is selected again exactly once.
    AreaAtual(const AreaAtual&) = delete;
    AreaAtual& operator=(const AreaAtual&) = delete;
};

// Deletes the pens, brushes, bitmaps and font, and drops both images and the row cache.
TABELA::~TABELA() {
    apagaObjetos();
}

// --- creation ----------------------------------------------------------------------------------

TABELA* TABELA::Cria(int area, BlocoLinha moveRow, double widthRule, double heightRule,
                     CONTINENTE* parent, BlocoMudaLinha rowChanged, BlocoColuna click,
                     BlocoColuna doubleClick, BlocoColuna rightClick, BlocoColuna headingClick,
                     std::optional<long> background, std::optional<long> rowText,
                     std::optional<long> rowBackground, std::optional<long> selectedText,
                     std::optional<long> selectedBackground, BlocoFim mayClose, bool tabStop,
                     bool trackVertical, bool trackHorizontal, const std::string& statusMessage,
                     const std::string& tooltip) {
    // The adapter widget is created with this grid as its owner. Both scroll bars are its
    // children, start hidden and never take focus, so keys keep reaching the grid.
    auto* adapter = new TABELAC3;
    adapter->Create(hostOf(parent), this);
    adapter->setFocusPolicy(Qt::StrongFocus);
    adapter->setAttribute(Qt::WA_OpaquePaintEvent);
    adota(adapter);
    oBarraVer = new QScrollBar(Qt::Vertical, adapter);
    oBarraHor = new QScrollBar(Qt::Horizontal, adapter);
    for (QScrollBar* bar : {oBarraVer.data(), oBarraHor.data()}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
    }
    oBarraVer->setTracking(trackVertical);
    oBarraHor->setTracking(trackHorizontal);
    // Connected without an argument, so ScrollVer and ScrollHor read the bar's own value; a call
    // with an argument blocks these signals while it moves the bar.
    QObject::connect(oBarraVer.data(), &QScrollBar::valueChanged, this, [this] { ScrollVer(); });
    QObject::connect(oBarraHor.data(), &QScrollBar::valueChanged, this, [this] { ScrollHor(); });

    nCorFundo = background.value_or(W32_GETSYSCOLOR(15));
    nCorTxtArea = rowText.value_or(W32_GETSYSCOLOR(8));
    nCorArea = rowBackground.value_or(W32_GETSYSCOLOR(5));
    nCorTxtSel = selectedText.value_or(W32_GETSYSCOLOR(14));
    nCorSel = selectedBackground.value_or(W32_GETSYSCOLOR(13));
    // A colour packed as first byte + 256 × second + 65536 × third, with all three bytes at 128,
    // which gives 8421504.
    nCorCinza = 128 + 256 * 128 + 65536 * 128;

    InfoDefault(parent, widthRule, heightRule, std::move(mayClose));
    cToolTip(tooltip);
    cMensagem(statusMessage);

    lAtiva = false;
    lSuspensa = false;
    nColunas = 0;
    nLinhas = 0;
    nLargView = nAltView = 0;
    nXorig = nXorigMax = 0;
    nLinAtual = 0;
    nPrimLinTela = 0;
    nLinsTela = 1;
    lBarVer = lBarHor = false;
    // A positive area argument wins; otherwise the selector's area current at creation is used,
    // and without a selector the value is 0, so blocks run with no switching.
    nArea = area > 0 ? area : (seletorArea() ? seletorArea()->nAreaAtual() : 0);
    bMoveLinha = std::move(moveRow);
    bMudaLinha = std::move(rowChanged);
    bCliqEsq = std::move(click);
    bDCliqEsq = std::move(doubleClick);
    bCliqDir = std::move(rightClick);
    bCliqCab = std::move(headingClick);
    // A row is one text line plus a 1-pixel separator, and a heading button is 4 pixels taller
    // than the text; with a text height of 16, rows are 17 pixels and buttons 20.
    const int hx = nAltX();
    nAltLinha = hx + 1;
    nAltBotao = hx + 4;
    anIndCol.clear();
    nIndPrimCol = nIndUltCol = 0;
    // Runs after the colours are set, because the pens and brushes are built from them.
    criaObjetos();
    nColRedim = nColPress = 0;
    nXcap = 0;
    nXinv.reset();
    lProcScroll = lProcTecla = lTemFoco = false;
    lTabStop = tabStop;
    lTrackVer = trackVertical;
    lTrackHor = trackHorizontal;
    return this;
}

// Creates the pens and brushes from the current colours. The font is taken from the widget only
// when one exists. apagaObjetos frees each of these.
void TABELA::criaObjetos() {
    hPenFundo = W32_CREATEPEN(kPenSolid, 1, nCorFundo);
    hPenClaro = W32_CREATEPEN(kPenSolid, 1, W32_GETSYSCOLOR(20));
    hPenEscuro = W32_CREATEPEN(kPenSolid, 1, W32_GETSYSCOLOR(16));
    hPenPreto = W32_CREATEPEN(kPenSolid, 1, 0);
    hPenSel1 = W32_CREATEPEN(kPenSolid, 1, kVermelho);
    hPenSel2 = W32_CREATEPEN(kPenSolid, 1, kVermelhoEscuro);
    hBruFundo = W32_CREATESOLIDBRUSH(nCorFundo);
    hBruArea = W32_CREATESOLIDBRUSH(nCorArea);
    hBruSel = W32_CREATESOLIDBRUSH(nCorSel);
    hBruCinza = W32_CREATESOLIDBRUSH(nCorCinza);
    hBruBot = W32_CREATESOLIDBRUSH(W32_GETSYSCOLOR(15));
    if (oC3) hFonte_ = criaFonteDe(oC3->font());
}

// Zeroes each handle after deleting it, so a second call (from Fim and then the destructor)
// deletes nothing twice. Clearing telaValida_ makes the next paint redraw the whole image.
void TABELA::apagaObjetos() {
    dcTela_.reset();
    dcMem_.reset();
    nLargMem_ = nAltMem_ = nDpiMem_ = 0;
    linhasPintadas_.clear();
    geometriaPintada_.clear();
    for (HGDIOBJ* h :
         {&hPenFundo, &hPenClaro, &hPenEscuro, &hPenPreto, &hPenSel1, &hPenSel2, &hBruFundo,
          &hBruArea, &hBruSel, &hBruCinza, &hBruBot, &hBmpTela_, &hBmpMem_, &hFonte_}) {
        if (*h) W32_DELETEOBJECT(*h);
        *h = 0;
    }
    telaValida_ = false;
}

// --- enabling and showing ------------------------------------------------------------------------

void TABELA::Habilita(bool on) {
    CONTROLE::Habilita(on);
}

void TABELA::AtzHabil(bool on) {
    CONTROLE::AtzHabil(on);
}

void TABELA::Exibe(bool on) {
    CONTROLE::Exibe(on);
}

void TABELA::AtzExib(bool on) {
    CONTROLE::AtzExib(on);
}

// The bars follow the grid's visibility only when the last layout needed them.
void TABELA::aplicaExib(bool on) {
    CONTROLE::aplicaExib(on);
    if (oBarraVer) oBarraVer->setVisible(on && lBarVer);
    if (oBarraHor) oBarraHor->setVisible(on && lBarHor);
}

// --- columns -------------------------------------------------------------------------------------

int TABELA::nLargNecColuna(const std::string& title, const std::string& widestValue) const {
    // The width a column needs for its title and for values shaped like widestValue, or 0 without
    // a widget.
    if (!oC3) return 0;
    const QFont font = oC3->font();
    // The heading's text stands 2 pixels inside each border of its button, a cell's text
    // kRecuoCelula.
    int need = title.empty() ? 0 : textMeasurer().lineWidth(title, font) + 4 + 2;
    if (!widestValue.empty()) {
        // Finds the widest digit glyph; on a tie the lower digit is kept, because only a strictly
        // wider one replaces it.
        char widest = '0';
        int unit = 0;
        for (char c = '0'; c <= '9'; ++c)
            if (const int w = textMeasurer().lineWidth(std::string_view(&c, 1), font); w > unit) {
                unit = w;
                widest = c;
            }
        std::string value = widestValue;
        int digits = 0, others = 0;
        // Every digit becomes the widest one, so any number of the same shape fits. For example,
        // "12.5" with an 8-pixel widest digit and a 4-pixel '.' sums to 3 × 8 + 4 = 28.
        for (char& c : value) {
            if (c >= '0' && c <= '9') {
                c = widest;
                ++digits;
            } else {
                others += textMeasurer().lineWidth(std::string_view(&c, 1), font);
            }
        }
        // Advances add up to more than their rounded widths: the run and the sum, whichever
        // is wider.
        const int width = std::max(textMeasurer().lineWidth(value, font), digits * unit + others);
        // The cell's text is inset kRecuoCelula on both sides, plus 2 more pixels.
        need = std::max(need, width + 2 * kRecuoCelula + 2);
    }
    return need;
}

void TABELA::DefineColuna(const Value& id, const std::string& title, int horizontalAlignment,
                          int verticalAlignment, bool singleLine, int width, Block value) {
    // Left and top alignment add no flag. An unknown alignment also falls back to left or top.
    unsigned flags = kDtNoPrefix;
    if (horizontalAlignment == POS_CENTRO)
        flags += kDtCenter;
    else if (horizontalAlignment == POS_DIREITA)
        flags += kDtRight;
    if (verticalAlignment == POS_CENTRO)
        flags += kDtVCenter;
    else if (verticalAlignment == POS_BASE)
        flags += kDtBottom;
    flags += singleLine ? kDtSingleLine : kDtWordBreak;
    // Each definition appends to parallel vectors indexed by the column's number minus 1. anIndCol
    // receives that 1-based number, so display order starts as definition order.
    auColID.push_back(id);
    acColTit.push_back(title);
    anColFlags.push_back(flags);
    anColLarg.push_back(width);
    abColValor.push_back(std::move(value));
    anColX.push_back(0);
    ++nColunas;
    anIndCol.push_back(nColunas);
}

// Linear search by id returning a 1-based position, or 0 when absent; with duplicate ids the first
// definition wins.
int TABELA::posDefinicao(const Value& id) const {
    for (std::size_t i = 0; i < auColID.size(); ++i)
        if (auColID[i] == id) return static_cast<int>(i) + 1;
    return 0;
}

// The list must name every defined column exactly once. An unknown id, a repeat or a short list
// returns early and leaves the order as it was; for example, ids {b, a} for three columns change
// nothing.
void TABELA::OrdenaCols(const Array& ids, bool withoutRelayout) {
    std::vector<int> order;
    std::vector<bool> seen(static_cast<std::size_t>(nColunas), false);
    for (const Value& id : ids) {
        const int c = posDefinicao(id);
        if (c == 0 || seen[static_cast<std::size_t>(c - 1)]) return;
        seen[static_cast<std::size_t>(c - 1)] = true;
        order.push_back(c);
    }
    if (static_cast<int>(order.size()) != nColunas) return;
    anIndCol = std::move(order);
    // Forces calculaColunas to run again on the next paint, since visible columns are kept as
    // display positions.
    nIndPrimCol = nIndUltCol = 0;
    if (!withoutRelayout) PosTam();
}

void TABELA::DefineAltLinha(int lines) {
    // At least one line per row; 2 lines with a text height of 16 give 33 pixels.
    nAltLinha = std::max(1, lines) * nAltX() + 1;
    // Before the first layout there is nothing to relayout or repaint.
    if (lAtiva) {
        PosTam();
        AtzConteudo();
    }
}

Array TABELA::auIDcols() const {
    return auColID;
}

std::vector<int> TABELA::anLargCols() const {
    return anColLarg;
}

int TABELA::larguraTotal() const {
    // One separator pixel left of the first column and one after each column: three columns of 50
    // give 1 + 3 + 150 = 154.
    int total = 1 + nColunas;
    for (const int w : anColLarg)
        total += w;
    return total;
}

int TABELA::nLargConteudo() const {
    // Adds the 2 frame pixels and room for a vertical scroll bar.
    return larguraTotal() + 2 + screenMetrics().vScrollWidth();
}

int TABELA::nAltConteudo() const {
    // Heading band, rows, then the 2 frame pixels at the bottom.
    return nAltBotao + 2 + nLinhas * nAltLinha + 2;
}

// The largest first row that still fills the screen. 100 rows with 10 on screen give 91, 5 rows
// give 1, and 0 rows give 0.
int TABELA::maiorPrimLinha() const {
    return std::max(nLinhas > 0 ? 1 : 0, nLinhas - nLinsTela + 1);
}

// --- rows ----------------------------------------------------------------------------------------

void TABELA::AtzConteudo(std::optional<int> rows, std::optional<int> currentRow,
                         std::optional<int> firstRowShown) {
    // Negative counts become 0, and an empty grid has no current or first row. Otherwise the
    // current row is clamped, and the first row shown is either taken as given or moved just
    // enough to keep the current row in view. With 50 rows, 10 on screen, current row 30 and first
    // row 1, the first row becomes 21.
    if (rows) nLinhas = std::max(0, *rows);
    if (nLinhas == 0) {
        nLinAtual = 0;
        nPrimLinTela = 0;
    } else {
        if (currentRow) nLinAtual = *currentRow;
        nLinAtual = std::clamp(nLinAtual, 1, nLinhas);
        if (firstRowShown)
            nPrimLinTela = *firstRowShown;
        else if (nLinAtual < nPrimLinTela)
            nPrimLinTela = nLinAtual;
        else if (nLinAtual > nPrimLinTela + nLinsTela - 1)
            nPrimLinTela = nLinAtual - nLinsTela + 1;
        nPrimLinTela = std::clamp(nPrimLinTela, 1, std::max(1, nLinhas - nLinsTela + 1));
    }
    PosTam();
    if (!lSuspensa && bMudaLinha) {
        // The block is copied before the call, so it keeps running even if it replaces bMudaLinha;
        // it is called even when the row did not change.
        const BlocoMudaLinha block = bMudaLinha;
        block(nLinAtual);
    }
}

void TABELA::MoveParaLinha(int row) {
    // An empty grid moves to row 0. A row that is already current returns at once, so bMudaLinha
    // is not called.
    row = nLinhas > 0 ? std::clamp(row, 1, nLinhas) : 0;
    if (row == nLinAtual) return;
    const int old = nLinAtual;
    nLinAtual = row;
    const int last = nPrimLinTela + nLinsTela - 1;
    // Repaints the old row, if it is on screen, to take its frame off.
    if (old >= nPrimLinTela && old <= last && old > 0) DesenhaTabela(nullptr, false, old);
    const int before = nPrimLinTela;
    if (row < nPrimLinTela)
        ScrollVer(row);
    else if (row > last)
        ScrollVer(row - nLinsTela + 1);
    // A scroll already repaints the rows it brings in, so the new row is painted here only when
    // nothing scrolled.
    if (nPrimLinTela == before && row > 0) DesenhaTabela(nullptr, false, row);
    if (!lSuspensa && bMudaLinha) {
        const BlocoMudaLinha block = bMudaLinha;
        block(row);
    }
}

// --- hit tests -----------------------------------------------------------------------------------

int TABELA::nLimColSel(int x, int* edge) const {
    // Only visible columns are tested. A border counts within 1 pixel of a column's right edge, so
    // an edge at 120 is hit from 119 to 121; edge receives that x.
    if (nIndPrimCol <= 0) return 0;
    for (int i = nIndPrimCol; i <= nIndUltCol; ++i) {
        const int c = anIndCol[static_cast<std::size_t>(i - 1)];
        const int right =
            anColX[static_cast<std::size_t>(c - 1)] + anColLarg[static_cast<std::size_t>(c - 1)];
        if (std::abs(right - x) <= 1) {
            if (edge) *edge = right;
            return c;
        }
    }
    return 0;
}

// The separator pixel right of a column belongs to no column and gives 0.
int TABELA::nColSel(int x) const {
    if (nIndPrimCol <= 0) return 0;
    for (int i = nIndPrimCol; i <= nIndUltCol; ++i) {
        const int c = anIndCol[static_cast<std::size_t>(i - 1)];
        const int left = anColX[static_cast<std::size_t>(c - 1)];
        if (x >= left && x <= left + anColLarg[static_cast<std::size_t>(c - 1)] - 1) return c;
    }
    return 0;
}

// Returns -1 on the heading buttons, and 0 on the separator under them, below the last row shown,
// or past the last row. With buttons 20 high, rows 17 high and first row 5, y = 22 gives row 5 and
// y = 39 gives row 6.
int TABELA::nLinSel(int y) const {
    if (nLinhas <= 0 || nPrimLinTela <= 0 || nLinsTela <= 0) return 0;
    if (y >= 1 && y <= nAltBotao) return -1;
    if (y < nAltBotao + 2) return 0;
    const int offset = (y - (nAltBotao + 2)) / nAltLinha;
    const int row = nPrimLinTela + offset;
    if (offset < nLinsTela && row <= nLinhas) return row;
    return 0;
}

// --- mouse ---------------------------------------------------------------------------------------

void TABELA::CliqEsq(int x, int y) {
    // Ignored until the first layout and while suspended. The click position is kept for DCliqEsq,
    // which is called without one.
    if (lSuspensa || !lAtiva) return;
    if (oC3 && !oC3->hasFocus()) oC3->setFocus(Qt::MouseFocusReason);
    nXclick = x;
    nYclick = y;
    int edge = 0;
    // A border takes precedence over the cell under it: the drag starts from the border's exact x,
    // and its inverted line is drawn at once.
    if (const int c = nLimColSel(x, &edge)) {
        nColRedim = c;
        nXcap = edge;
        MoveLimite(x);
        return;
    }
    const int c = nColSel(x);
    if (c == 0) return;
    const int row = nLinSel(y);
    if (row > 0) {
        MoveParaLinha(row);
        // Tests lSuspensa again because the bMudaLinha block run by MoveParaLinha may have
        // suspended the grid.
        if (bCliqEsq && !lSuspensa) {
            const BlocoColuna block = bCliqEsq;
            block(auColID[static_cast<std::size_t>(c - 1)]);
        }
    } else if (row == -1) {
        DesenhaBotoes(nullptr, c, true);
        nColPress = c;
    }
}

void TABELA::MoveMouse(int x, int y) {
    (void)y;
    if (lSuspensa || !oC3) return;
    // During a drag the inverted line follows x, and the resize cursor stays on even away from the
    // border.
    if (nColRedim) {
        MoveLimite(x16(x));
        oC3->setCursor(Qt::SizeHorCursor);
    } else if (nColPress) {
        oC3->setCursor(Qt::ArrowCursor);
    } else {
        oC3->setCursor(nLimColSel(x) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
}

void TABELA::SoltaEsq(int x, int y) {
    if (lSuspensa) return;
    if (nColRedim) {
        const int c = nColRedim;
        nColRedim = 0;
        // Erases the inverted line before the relayout repaints.
        MoveLimite(std::nullopt);
        const int sx = x16(x);
        if (sx != nXcap) {
            int& w = anColLarg[static_cast<std::size_t>(c - 1)];
            // The width changes by the drag distance and never drops below 6. A width of 80
            // grabbed at 200 becomes 50 when released at 170, and 6 when released at 100.
            w = std::max(6, w + sx - nXcap);
            PosTam();
        }
        return;
    }
    if (nColPress) {
        const int c = nColPress;
        nColPress = 0;
        DesenhaBotoes(nullptr, c, false);
        // Releasing away from the pressed button, or on another column, only lifts the button.
        if (nColSel(x) == c && nLinSel(y) == -1 && bCliqCab) {
            const BlocoColuna block = bCliqCab;
            block(auColID[static_cast<std::size_t>(c - 1)]);
        }
    }
}

void TABELA::DCliqEsq() {
    if (lSuspensa) return;
    // Uses the position of the last CliqEsq. Double clicks on the heading or off the columns do
    // nothing.
    const int c = nColSel(nXclick);
    if (c && nLinSel(nYclick) > 0 && bDCliqEsq) {
        const BlocoColuna block = bDCliqEsq;
        block(auColID[static_cast<std::size_t>(c - 1)]);
    }
}

void TABELA::DClique(int, int) {
    DCliqEsq();
}

// Inverting is its own undo, so inverting the previous x erases the old line before the new one is
// drawn; nullopt only erases. The line runs through porFaixa because the rows' band may be turned.
void TABELA::MoveLimite(std::optional<int> x) {
    DeviceContext* dc = dcTela();
    const int top = nAltBotao + 1;
    const int bottom = nAltBotao + 1 + nAltView;
    const auto inverte = [&](int at) {
        porFaixa(top, bottom - top,
                 [&](int row, int, int rows) { dc->invertRect(at, row, at + 1, row + rows); });
        entregaSpan(at, top, at + 1, bottom);
    };
    if (nXinv && dc) inverte(*nXinv);
    nXinv = x;
    if (nXinv && dc) inverte(*nXinv);
}

// --- keys, scrolling, focus ----------------------------------------------------------------------

void TABELA::TrataTecla(int key) {
    // lProcTecla ignores keys that arrive while a block run by an earlier key is still active.
    // Each handled code moves the current row by one, by a screenful, or to the first or last row,
    // or shifts the view 10 pixels sideways. Other codes do nothing.
    if (lSuspensa || lProcTecla) return;
    lProcTecla = true;
    switch (key) {
    case 38:
        MoveParaLinha(nLinAtual - 1);
        break;
    case 40:
        MoveParaLinha(nLinAtual + 1);
        break;
    case 33:
        MoveParaLinha(nLinAtual - nLinsTela);
        break;
    case 34:
        MoveParaLinha(nLinAtual + nLinsTela);
        break;
    case 36:
        MoveParaLinha(1);
        break;
    case 35:
        MoveParaLinha(nLinhas);
        break;
    case 37:
        ScrollHor(nXorig - 10);
        break;
    case 39:
        ScrollHor(nXorig + 10);
        break;
    default:
        break;
    }
    lProcTecla = false;
}

// Called without an argument from the bar's signal, or with a first row from code. lProcScroll
// stops the bar update below from re-entering.
void TABELA::ScrollVer(std::optional<int> firstRow) {
    if (lSuspensa || lProcScroll || nLinhas <= 0) return;
    lProcScroll = true;
    int v = firstRow ? *firstRow : (oBarraVer ? oBarraVer->value() : nPrimLinTela);
    // Example: with 100 rows and 10 on screen, a request for row 95 becomes 91.
    v = std::clamp(v, 1, std::max(1, maiorPrimLinha()));
    if (v != nPrimLinTela) {
        const int delta = v - nPrimLinTela;
        nPrimLinTela = v;
        // A small scroll turns the image's band; otherwise the rows are painted again without
        // recomputing the columns.
        if (!rolaImagem(delta)) DesenhaTabela(nullptr, false);
    }
    // Moving the bar with its signals blocked keeps valueChanged from calling back in.
    if (firstRow && oBarraVer) {
        const QSignalBlocker block(oBarraVer.data());
        oBarraVer->setValue(nPrimLinTela);
    }
    lProcScroll = false;
}

// A scroll by fewer rows than the screen holds, on a screen full of rows: the rows still shown
// keep their place in the window's image (its band of rows turns, see nRotFaixa_) and only
// the rows brought into view are painted, then the
// current row again when it is shown outside them (they may have painted over its frame,
// whose lines it shares with its neighbours). False when the grid must be painted whole.
bool TABELA::rolaImagem(int delta) {
    // Gives up while the image is stale, during a whole paint, while suspended, or before columns
    // are known. It also gives up for scrolls of nLinsTela - 1 rows or more; with 10 rows on
    // screen, only scrolls of 1 to 8 rows turn the band.
    const int k = std::abs(delta);
    if (!telaValida_ || pintando_ || lSuspensa || nIndPrimCol == 0 || nAltLinha <= 0 || k == 0 ||
        k >= nLinsTela - 1)
        return false;
    const int first = nPrimLinTela, last = nPrimLinTela + nLinsTela - 1;
    // A screen that is not full of rows is painted whole.
    if (last > nLinhas) return false;
    DeviceContext* tela = dcTela();
    if (!tela || !tela->image()) return false;
    // The rows' band in the window's image: from the line above the first row to the line
    // under the last one (the strip below it stays as it is).
    const int top = nAltBotao + 2;
    const int height = nLinsTela * nAltLinha + 1;
    const int shift = k * nAltLinha;
    // The band's shape is recorded on the first turn. A later layout with another shape can be
    // taken only while the band is still in order.
    if (top != nTopoFaixa_ || height != nAltFaixa_) {
        // A band of another shape: only a whole paint puts it in order again.
        if (nRotFaixa_ != 0) return false;
        nTopoFaixa_ = top;
        nAltFaixa_ = height;
    }
    // The rows still shown keep their pixels: the band turns by the scroll, and the rows
    // that come into view are painted over those that left it.
    nRotFaixa_ = ((nRotFaixa_ + (delta > 0 ? shift : -shift)) % height + height) % height;
    // Scrolling down brings in the last k rows shown, and scrolling up the first k.
    const int r1 = delta > 0 ? last - k + 1 : first;
    const int r2 = delta > 0 ? last : first + k - 1;
    DesenhaTabela(nullptr, false, r1, r2);
    if (nLinAtual >= first && nLinAtual <= last && (nLinAtual < r1 || nLinAtual > r2))
        DesenhaTabela(nullptr, false, nLinAtual);
    // Only the band goes to the widget; the heading and the strip under the rows are unchanged.
    entregaSpan(1, top, 1 + nLargView, top + height);
    return true;
}

// Offsets are pixels in [0, nXorigMax]. Any change repaints everything and recomputes columns,
// since every column's x moves.
void TABELA::ScrollHor(std::optional<int> offset) {
    if (lSuspensa || lProcScroll) return;
    lProcScroll = true;
    int v = offset ? *offset : (oBarraHor ? oBarraHor->value() : nXorig);
    v = std::clamp(v, 0, std::max(0, nXorigMax));
    if (v != nXorig) {
        nXorig = v;
        DesenhaTabela(nullptr, true);
    }
    if (offset && oBarraHor) {
        const QSignalBlocker block(oBarraHor.data());
        oBarraHor->setValue(nXorig);
    }
    lProcScroll = false;
}

void TABELA::MudaFoco(bool gained) {
    if (lSuspensa) return;
    lTemFoco = gained;
    // The current row is repainted only when it is on screen, so its frame switches to the pen for
    // the new focus state.
    if (nLinAtual > 0 && nLinAtual >= nPrimLinTela && nLinAtual < nPrimLinTela + nLinsTela)
        DesenhaTabela(nullptr, false, nLinAtual);
}

void TABELA::Suspende(bool on) {
    // While suspended, blocks do not run, input is ignored and cells paint empty.
    lSuspensa = on;
}

// --- layout --------------------------------------------------------------------------------------

void TABELA::CalcTamMin() {
    // A rule of 0 or more is taken as pixels. A rule between -3000 and 0 counts text heights
    // across or rows down, and anything else gives no minimum. A width rule of -10 with a text
    // height of 16 and a 17-pixel bar gives 160 + 17 + 2 = 179.
    const int hx = nAltX();
    ScreenMetrics& sm = screenMetrics();
    const auto regra = [](double rule) { return rule < 0 && rule > -3000 ? -rule : -1.0; };
    if (nRegraLargMin >= 0)
        nLargMin = static_cast<int>(nRegraLargMin);
    else if (const double k = regra(nRegraLargMin); k > 0)
        nLargMin = static_cast<int>(k * hx) + sm.vScrollWidth() + 2;
    else
        nLargMin = 0;
    if (nRegraAltMin >= 0)
        nAltMin = static_cast<int>(nRegraAltMin);
    else if (const double k = regra(nRegraAltMin); k > 0)
        nAltMin = static_cast<int>(k * nAltLinha) + nAltBotao + 2 + sm.hScrollHeight() + 2;
    else
        nAltMin = 0;
    // The current size grows to the minimum but never shrinks.
    nLarg = std::max(nLarg, nLargMin);
    nAlt = std::max(nAlt, nAltMin);
}

void TABELA::PosTam(int x, int y, int width, int height) {
    GuardaPosTam(x, y, width, height);
    if (lFinalizado) return; // an ended grid keeps nothing to paint with
    ScreenMetrics& sm = screenMetrics();
    const int vs = sm.vScrollWidth(), hs = sm.hScrollHeight();
    const int total = larguraTotal();
    // The view is the area inside the 1-pixel frame and under the heading band.
    nLargView = width - 2;
    nAltView = height - 2 - (nAltBotao + 2);
    lBarHor = nLargView < total;
    if (lBarHor) nAltView -= hs;
    // A vertical bar narrows the view, which can in turn make the columns overflow and need the
    // horizontal bar; the reverse is settled first.
    lBarVer = nAltView < nLinhas * nAltLinha;
    if (lBarVer) {
        nLargView -= vs;
        if (!lBarHor && nLargView < total) {
            lBarHor = true;
            nAltView -= hs;
        }
    }
    nXorigMax = std::max(0, total - nLargView);
    nXorig = std::clamp(nXorig, 0, nXorigMax);
    // Only whole rows count as shown; a view 60 pixels high with rows of 17 shows 3.
    nLinsTela = nAltLinha > 0 ? std::max(0, nAltView) / nAltLinha : 0;
    const int maxFirst = maiorPrimLinha();
    // The first row never passes the current row or the largest full-screen start, and with rows
    // present it never drops below 1.
    if (nPrimLinTela > nLinAtual) nPrimLinTela = nLinAtual;
    if (nPrimLinTela > maxFirst) nPrimLinTela = maxFirst;
    if (nLinhas > 0 && nPrimLinTela < 1) nPrimLinTela = 1;
    nIndPrimCol = nIndUltCol = 0;
    atzBarras();
    // The first layout is what makes the grid active; paints and clicks before it are ignored.
    lAtiva = true;
    if (oC3) {
        const CONTINENTE* c = oContinente();
        // The widget is placed in the container's client coordinates, and only when its geometry
        // differs.
        const int cx = c ? c->nXcliente(x) : x;
        const int cy = c ? c->nYcliente(y) : y;
        if (oC3->geometry() != QRect(cx, cy, width, height))
            oC3->setGeometry(cx, cy, width, height);
    }
    // The image is stale after any layout, so DesenhaTabela paints it whole.
    telaValida_ = false;
    nXinv.reset();
    DesenhaTabela();
}

void TABELA::atzBarras() {
    ScreenMetrics& sm = screenMetrics();
    const int vs = sm.vScrollWidth(), hs = sm.hScrollHeight();
    const bool shown = lVisivel();
    if (oBarraVer) {
        const QSignalBlocker block(oBarraVer.data());
        if (lBarVer) {
            // The bars sit inside the 1-pixel frame. The vertical bar stops above the horizontal
            // one when both are shown.
            oBarraVer->setGeometry(nLarg - vs - 1, 1, vs, nAlt - 2 - (lBarHor ? hs : 0));
            // The vertical range is in rows from 1, and the horizontal one in pixels from 0.
            oBarraVer->setRange(1, std::max(1, maiorPrimLinha()));
            oBarraVer->setPageStep(std::max(1, nLinsTela));
            oBarraVer->setValue(nPrimLinTela);
        }
        oBarraVer->setVisible(lBarVer && shown);
    }
    if (oBarraHor) {
        const QSignalBlocker block(oBarraHor.data());
        if (lBarHor) {
            oBarraHor->setGeometry(1, nAlt - hs - 1, nLarg - 2 - (lBarVer ? vs : 0), hs);
            oBarraHor->setRange(0, nXorigMax);
            oBarraHor->setPageStep(std::max(1, nLargView));
            oBarraHor->setSingleStep(10);
            oBarraHor->setValue(nXorig);
        }
        oBarraHor->setVisible(lBarHor && shown);
    }
}

// --- painting ------------------------------------------------------------------------------------

DeviceContext* TABELA::dcTela() {
    // Returns null for an empty size or when the bitmap cannot be made. The image is reused while
    // its size matches the grid.
    if (nLarg <= 0 || nAlt <= 0) return nullptr;
    if (dcTela_ && dcTela_->image() && dcTela_->image()->width() == nLarg &&
        dcTela_->image()->height() == nAlt)
        return dcTela_.get();
    dcTela_.reset();
    if (hBmpTela_) W32_DELETEOBJECT(hBmpTela_);
    hBmpTela_ = W32_CREATECOMPATIBLEBITMAP(nullptr, nLarg, nAlt);
    if (!hBmpTela_) return nullptr;
    dcTela_ = W32_CREATECOMPATIBLEDC(nullptr);
    dcTela_->selectObject(hBmpTela_);
    // A new image starts blank, in order and stale.
    dcTela_->fillRectColor(0, 0, nLarg, nAlt, W32_GETSYSCOLOR(15));
    nRotFaixa_ = 0;
    telaValida_ = false;
    return dcTela_.get();
}

template <class Segment>
void TABELA::porFaixa(int y, int h, Segment&& segment) const {
    const int top = nTopoFaixa_, height = nAltFaixa_;
    if (nRotFaixa_ == 0 || height <= 0) {
        if (h > 0) segment(y, 0, h);
        return;
    }
    for (int done = 0; done < h;) {
        const int row = y + done;
        int rows = h - done, at = row;
        if (row < top) {
            rows = std::min(rows, top - row);
        } else if (row < top + height) {
            const int turned = (row - top + nRotFaixa_) % height;
            rows = std::min({rows, top + height - row, height - turned});
            at = top + turned;
        }
        segment(at, done, rows);
        done += rows;
    }
}

void TABELA::poeNaTela(int x, int y, int width, int height, const DeviceContext* from, int fromX,
                       int fromY) {
    // Copies a source rectangle into the window's image so that each logical row lands at its
    // turned place.
    DeviceContext* tela = dcTela_.get();
    if (!tela || width <= 0) return;
    porFaixa(y, height, [&](int row, int offset, int rows) {
        tela->bitBlt(x, row, width, rows, from, fromX, fromY + offset, kSrcCopy);
    });
}

const QImage* TABELA::imagemTela() const {
    const QImage* image = dcTela_ ? dcTela_->image() : nullptr;
    // With no turn the image is already in logical order. Otherwise a copy is rebuilt in that
    // order, and the returned pointer holds until the next call.
    if (!image || nRotFaixa_ == 0) return image;
    imagemDireita_ = image->copy();
    const std::size_t line = static_cast<std::size_t>(image->bytesPerLine());
    porFaixa(0, image->height(), [&](int row, int offset, int rows) {
        for (int i = 0; i < rows; ++i)
            std::memcpy(imagemDireita_.scanLine(offset + i), image->constScanLine(row + i), line);
    });
    return &imagemDireita_;
}

void TABELA::entregaSpan(int left, int top, int right, int bottom) {
    // Nothing is sent during a whole paint, which ends with an update of the whole widget, nor for
    // an empty rectangle.
    if (oC3 && !pintando_ && right > left && bottom > top)
        oC3->update(QRect(left, top, right - left, bottom - top));
}

void TABELA::Refresca() {
    telaValida_ = false;
    DesenhaTabela();
}

// The widget's paint: the image is painted whole only when stale, then copied out in logical
// order.
void TABELA::Desenha(HDC dc) {
    if (!dc || !lAtiva) return;
    DeviceContext* tela = dcTela();
    if (!tela) return;
    if (!telaValida_) {
        pintando_ = true;
        DesenhaTabela(tela, true);
        pintando_ = false;
        telaValida_ = true;
    }
    porFaixa(0, nAlt, [&](int row, int offset, int rows) {
        dc->bitBlt(0, offset, nLarg, rows, tela, 0, row, kSrcCopy);
    });
}

void TABELA::calculaColunas() {
    // Columns are laid out in display order from 1 - nXorig, each followed by a 1-pixel separator.
    int x = 1 - nXorig;
    for (const int c : anIndCol) {
        anColX[static_cast<std::size_t>(c - 1)] = x;
        x += anColLarg[static_cast<std::size_t>(c - 1)] + 1;
    }
    nIndPrimCol = nIndUltCol = 0;
    // The first visible column is the first whose last pixel is at 0 or right of it, and the last
    // is the first from there reaching the view's right edge. Widths 50, 50, 50, offset 60 and a
    // view 80 wide give x = -59, -8, 43, so columns 2 to 3.
    for (int i = 1; i <= nColunas; ++i) {
        const int c = anIndCol[static_cast<std::size_t>(i - 1)];
        const int cx = anColX[static_cast<std::size_t>(c - 1)];
        const int w = anColLarg[static_cast<std::size_t>(c - 1)];
        if (nIndPrimCol == 0 && cx + w - 1 >= 0) nIndPrimCol = i;
        if (nIndPrimCol != 0 && cx + w >= nLargView - 1) {
            nIndUltCol = i;
            break;
        }
    }
    // When columns end before the right edge, every column from the first on is treated as
    // visible.
    if (nIndPrimCol == 0 || nIndUltCol == 0) {
        nIndPrimCol = nColunas > 0 ? 1 : 0;
        nIndUltCol = nColunas;
    }
}

// With no context, buttons are painted on a temporary heading-sized image and only their span is
// copied into the window's image. A non-zero column paints that button alone. A pressed button
// shifts its text 1 pixel and swaps the light edge for the dark one.
void TABELA::DesenhaBotoes(HDC dc, int column, bool pressed) {
    if (!lAtiva || lFinalizado || nLargView <= 0) return;
    if (nIndPrimCol == 0) calculaColunas();
    if (nIndPrimCol == 0) return;
    std::unique_ptr<DeviceContext> own;
    HGDIOBJ bmp = 0;
    DeviceContext* target = dc;
    if (!target) {
        own = W32_CREATECOMPATIBLEDC(nullptr);
        bmp = W32_CREATECOMPATIBLEBITMAP(nullptr, nLargView, nAltBotao + 2);
        if (!bmp) return;
        own->selectObject(bmp);
        if (hFonte_) own->selectObject(hFonte_);
        target = own.get();
    }
    DeviceContext& m = *target;
    m.fillRect(0, 0, nLargView, nAltBotao + 2, hBruFundo);
    int first = -1, last = -1;
    const HGDIOBJ oldPen = m.currentPen();
    m.setBkMode(kTransparent);
    for (int i = nIndPrimCol; i <= nIndUltCol; ++i) {
        const int c = anIndCol[static_cast<std::size_t>(i - 1)];
        if (column && c != column) continue;
        const std::size_t k = static_cast<std::size_t>(c - 1);
        const int x = anColX[k], w = anColLarg[k];
        const int o = pressed ? 1 : 0;
        m.fillRect(x, 1, x + w, nAltBotao + 1, hBruBot);
        m.setTextColor(0);
        m.setBkColor(W32_GETSYSCOLOR(15));
        int tw = 0, th = 0;
        W32_DIMENSOESTEXTO(0, m.currentFont(), acColTit[k], -1, tw, th);
        // A title wider than the button less 4 pixels is drawn with flags 0 instead of the
        // column's alignment.
        const unsigned flags = tw <= w - 4 ? anColFlags[k] : 0u;
        m.drawText(acColTit[k], x + 2 + o, 3 + o, x + w - 2 + o, nAltBotao - 1 + o, flags);
        m.draw3DRect(x, 1, x + w - 1, nAltBotao, pressed ? hPenEscuro : hPenClaro, hPenPreto);
        if (first < 0) first = x;
        last = x + w;
    }
    m.selectObject(oldPen);
    if (first < 0) return;
    // The span takes in the separator pixel left of the first button and is clamped to the view.
    const int spanL = std::max(0, first - 1);
    const int spanR = std::min(nLargView - 1, last);
    if (!dc) {
        if (dcTela()) {
            poeNaTela(1 + spanL, 1, spanR - spanL + 1, nAltBotao + 2, own.get(), spanL, 0);
            entregaSpan(1 + spanL, 1, 2 + spanR, nAltBotao + 3);
        }
        // The context is released before the bitmap it holds is deleted.
        own.reset();
        W32_DELETEOBJECT(bmp);
    }
}

// Text is drawn inset kRecuoCelula, and empty text draws nothing over the background already
// filled. A number fills the cell with that colour, down to the separator. A bitmap object, or a
// {sheet, cell} array, draws its cell aligned by the column's flags and clipped to the cell. Other
// values paint nothing.
void TABELA::pintaCelula(DeviceContext& m, int col, int y, const Value& value, long textColour,
                         long background) {
    const std::size_t k = static_cast<std::size_t>(col - 1);
    const int x = anColX[k], w = anColLarg[k];
    const unsigned flags = anColFlags[k];
    if (value.isTextOrMemo()) {
        if (value.text().empty()) return;
        m.setTextColor(textColour);
        m.setBkColor(background);
        m.drawText(value.text(), x + kRecuoCelula, y, x + w - kRecuoCelula, y + nAltLinha, flags);
        return;
    }
    if (value.isNumber()) {
        m.fillRectColor(x, y, x + w, y + nAltLinha - 1, static_cast<long>(value.number()));
        return;
    }
    std::shared_ptr<BITMAP> sheet;
    int cell = 1;
    if (value.isObject()) {
        if (auto* b = dynamic_cast<VALORBITMAP*>(value.object().get())) sheet = b->oBmp;
    } else if (value.isArray() && value.size() >= 2 && value.at(1).isObject() &&
               value.at(2).isNumber()) {
        if (auto* b = dynamic_cast<VALORBITMAP*>(value.at(1).object().get())) sheet = b->oBmp;
        cell = static_cast<int>(value.at(2).number());
    }
    if (!sheet) return;
    int cx = x, cy = y;
    // Example: a column 60 wide and a cell 16 wide, centred, start 22 pixels in.
    if (flags & kDtCenter)
        cx = x + (w - sheet->nLargCel) / 2;
    else if (flags & kDtRight)
        cx = x + w - sheet->nLargCel;
    if (flags & kDtVCenter)
        cy = y + (nAltLinha - 1 - sheet->nAltCel) / 2;
    else if (flags & kDtBottom)
        cy = y + nAltLinha - 1 - sheet->nAltCel;
    sheet->DesenhaCelula(&m, cx, cy, cell, ClipCelula{x, y, w, nAltLinha - 1});
}

namespace {

// Whether two cell values paint the same pixels: a bitmap cell by its sheet and cell (the
// sheet's count of changes goes beside the values), anything else by its contents.
bool mesmoValorCelula(const Value& a, const Value& b) {
    // Bitmap values match by sheet; their cell number is compared as the array's second element.
    // Other objects match by identity, arrays element by element, and everything else by ==.
    if (a.isObject() && b.isObject()) {
        const auto* x = dynamic_cast<const VALORBITMAP*>(a.object().get());
        const auto* y = dynamic_cast<const VALORBITMAP*>(b.object().get());
        return x && y ? x->oBmp == y->oBmp : a.object() == b.object();
    }
    if (a.isArray() && b.isArray()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 1; i <= a.size(); ++i)
            if (!mesmoValorCelula(a.at(i), b.at(i))) return false;
        return true;
    }
    return a == b;
}

// The changes of the bitmap sheets among a row's values, put after them: a sheet changed since
// the row was painted paints it otherwise.
void contaFolhasCelula(std::vector<Value>& values) {
    // Only the row's own values are scanned, then one count is appended per bitmap cell. A sheet
    // that changed since the row was cached therefore misses the cache.
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Value& sheet = values[i].isArray() ? values[i].at(1) : values[i];
        if (!sheet.isObject()) continue;
        if (const auto* b = dynamic_cast<const VALORBITMAP*>(sheet.object().get()); b && b->oBmp)
            values.emplace_back(static_cast<double>(b->oBmp->nAlteracoes()));
    }
}

} // namespace

bool TABELA::repoeLinha(DeviceContext& m, int y, int width, long textColour, long background,
                        const std::vector<Value>& values) {
    // A hit needs the same colours, length and values. It copies the stored pixels, leaving the
    // separator line below alone.
    for (auto it = linhasPintadas_.begin(); it != linhasPintadas_.end(); ++it) {
        if (it->texto != textColour || it->fundo != background ||
            it->valores.size() != values.size() ||
            !std::equal(values.begin(), values.end(), it->valores.begin(), mesmoValorCelula))
            continue;
        m.stretchImage(0, y, width, nAltLinha - 1, it->pixels, 0, 0, width, nAltLinha - 1);
        // The latest used last: the first one goes when another row comes in.
        std::rotate(it, it + 1, linhasPintadas_.end());
        return true;
    }
    return false;
}

void TABELA::guardaLinha(const DeviceContext& m, int y, int width, long textColour, long background,
                         std::vector<Value> values) {
    // The oldest entry at the front goes once kLinhasGuardadas are held. The copy leaves out the
    // row's bottom separator line.
    if (linhasPintadas_.size() >= kLinhasGuardadas) linhasPintadas_.erase(linhasPintadas_.begin());
    linhasPintadas_.push_back(
        {textColour, background, std::move(values), m.image()->copy(0, y, width, nAltLinha - 1)});
}

// A null context paints the window's image. A stale image is first painted whole and handed over
// whole. Otherwise the rows from firstRow to lastRow are painted, or every row on screen when
// firstRow is absent, and recompute also repaints the heading.
void TABELA::DesenhaTabela(HDC dc, bool recompute, std::optional<int> firstRow,
                           std::optional<int> lastRow) {
    if (!lAtiva || lFinalizado) return;
    const bool janela = dc == nullptr;
    if (janela) {
        // A whole paint is in progress; it draws everything itself.
        if (pintando_) return;
        if (!telaValida_) {
            // The window's image is painted whole first, then handed over whole.
            DeviceContext* tela = dcTela();
            if (!tela) return;
            pintando_ = true;
            DesenhaTabela(tela, true);
            pintando_ = false;
            telaValida_ = true;
            if (oC3) oC3->update();
            return;
        }
        dc = dcTela();
        if (!dc) return;
    }
    // The memory image covers the heading band and the view. Without room, only the sunken frame
    // is drawn.
    const int bmpH = nAltView + nAltBotao + 2;
    if (nLargView <= 0 || bmpH <= 0) {
        dc->draw3DRect(0, 0, nLarg - 1, nAlt - 1, hPenEscuro, hPenClaro);
        return;
    }
    DeviceContext* mem = dcMemoria(dc, nLargView, bmpH);
    if (!mem) return;
    if (hFonte_) mem->selectObject(hFonte_);
    mem->setBkMode(kTransparent);

    std::optional<std::pair<int, int>> cabecalho;
    // The heading is painted again with the columns, and cabecalho keeps the span to copy out.
    if (recompute || nIndPrimCol == 0) {
        calculaColunas();
        if (nIndPrimCol > 0) {
            DesenhaBotoes(mem, 0, false);
            int first = -1, last = -1;
            for (int i = nIndPrimCol; i <= nIndUltCol; ++i) {
                const int c = anIndCol[static_cast<std::size_t>(i - 1)];
                if (first < 0) first = anColX[static_cast<std::size_t>(c - 1)];
                last = anColX[static_cast<std::size_t>(c - 1)] +
                       anColLarg[static_cast<std::size_t>(c - 1)];
            }
            cabecalho = std::make_pair(std::max(0, first - 1), std::min(nLargView - 1, last));
        } else {
            mem->fillRect(0, 0, nLargView, nAltBotao + 2, hBruFundo);
            cabecalho = std::make_pair(0, nLargView - 1);
        }
    }

    int r1 = 0, r2 = -1;
    bool full = false;
    if (!firstRow) {
        full = true;
        if (nLinhas > 0 && nPrimLinTela > 0) {
            r1 = nPrimLinTela;
            r2 = std::min(nLinhas, nPrimLinTela + nLinsTela - 1);
        }
    } else {
        r1 = *firstRow;
        r2 = lastRow.value_or(r1);
    }
    // With buttons 20 high, rows 17 high and first row 5, row 7 starts at y = 22 + 2 × 17 = 56.
    const auto rowY = [&](int row) { return nAltBotao + 2 + (row - nPrimLinTela) * nAltLinha; };
    int rightEnd = 0;
    if (nIndUltCol > 0) {
        const int c = anIndCol[static_cast<std::size_t>(nIndUltCol - 1)];
        rightEnd =
            anColX[static_cast<std::size_t>(c - 1)] + anColLarg[static_cast<std::size_t>(c - 1)];
    }
    // Rows and the cache cover only the pixels up to the last visible column's right edge.
    rightEnd = std::clamp(rightEnd, 0, nLargView);

    // Rows are kept as they were painted on a memory image in its own pixels, under the
    // columns' places, font and resolution that painted them.
    const bool guarda = r2 >= r1 && r1 >= 1 && rightEnd > 0 && nAltLinha > 1 && mem->image() &&
                        mem->logicalToDevice().isIdentity();
    if (guarda) {
        std::vector<long long> geometry{nAltLinha,
                                        rightEnd,
                                        nIndPrimCol,
                                        nIndUltCol,
                                        mem->dpiX(),
                                        mem->dpiY(),
                                        static_cast<long long>(hFonte_)};
        for (int i = nIndPrimCol; i <= nIndUltCol && i > 0; ++i) {
            const auto k = static_cast<std::size_t>(anIndCol[static_cast<std::size_t>(i - 1)] - 1);
            geometry.insert(geometry.end(), {static_cast<long long>(k), anColX[k], anColLarg[k],
                                             static_cast<long long>(anColFlags[k])});
        }
        // Any change of row height, columns, font or resolution empties the cache, since the
        // stored pixels no longer fit.
        if (geometry != geometriaPintada_) {
            linhasPintadas_.clear();
            geometriaPintada_ = std::move(geometry);
        }
    }
    {
        // The grid's area is selected for every block called below; while suspended, 0 is passed
        // and nothing is switched.
        AreaAtual area(lSuspensa ? 0 : nArea);
        std::vector<Value> values;
        for (int row = r1; row <= r2 && row >= 1; ++row) {
            const int y = rowY(row);
            long text = nCorTxtArea, back = nCorArea;
            if (!lSuspensa && bMoveLinha) {
                // The block's result sets the row's colours: a number gives the background and
                // {text, background} gives both. Anything else keeps the defaults.
                const Value colours = bMoveLinha(row);
                if (colours.isNumber()) {
                    back = static_cast<long>(colours.number());
                } else if (colours.isArray()) {
                    if (colours.at(1).isNumber()) text = static_cast<long>(colours.at(1).number());
                    if (colours.at(2).isNumber()) back = static_cast<long>(colours.at(2).number());
                }
            }
            values.clear();
            for (int i = nIndPrimCol; i <= nIndUltCol && i > 0; ++i) {
                const int c = anIndCol[static_cast<std::size_t>(i - 1)];
                Value v;
                if (!lSuspensa) {
                    const Block& b = abColValor[static_cast<std::size_t>(c - 1)];
                    if (b) v = b({});
                }
                values.push_back(std::move(v));
            }
            // Sheet change counts are added before the lookup, so they are compared and stored
            // with the values.
            if (guarda) contaFolhasCelula(values);
            if (!guarda || !repoeLinha(*mem, y, rightEnd, text, back, values)) {
                mem->fillRectColor(0, y, rightEnd, y + nAltLinha - 1, back);
                for (int i = nIndPrimCol; i <= nIndUltCol && i > 0; ++i)
                    pintaCelula(*mem, anIndCol[static_cast<std::size_t>(i - 1)], y,
                                values[static_cast<std::size_t>(i - nIndPrimCol)], text, back);
                if (guarda) guardaLinha(*mem, y, rightEnd, text, back, std::move(values));
            }
            // Separator lines above and below each row in the background pen; rows share them with
            // their neighbours.
            mem->selectObject(hPenFundo);
            mem->moveTo(0, y - 1);
            mem->lineTo(rightEnd, y - 1);
            mem->moveTo(0, y + nAltLinha - 1);
            mem->lineTo(rightEnd, y + nAltLinha - 1);
        }
        // A last call for the current row, so the block's final call names it.
        if (!lSuspensa && bMoveLinha && nLinAtual > 0) bMoveLinha(nLinAtual);
    }

    const bool anyRow = r2 >= r1 && r1 >= 1;
    // The band runs from the line above the first row painted to the line under the last, or is
    // empty when no row is painted.
    const int bandTop = anyRow ? rowY(r1) - 1 : nAltBotao + 1;
    int bandBottom = anyRow ? rowY(r2) + nAltLinha - 1 : nAltBotao + 1; // last pixel drawn
    mem->selectObject(hPenFundo);
    for (int i = nIndPrimCol; i <= nIndUltCol && i > 0 && anyRow; ++i) {
        const int c = anIndCol[static_cast<std::size_t>(i - 1)];
        // Vertical separators fall 1 pixel left of each column.
        const int x = anColX[static_cast<std::size_t>(c - 1)] - 1;
        mem->moveTo(x, bandTop);
        mem->lineTo(x, bandBottom + 1);
    }
    // Right of the columns: of a paint of some rows only their band reaches the window.
    if (rightEnd < nLargView)
        mem->fillRect(rightEnd, full ? 0 : bandTop, nLargView, full ? bmpH : bandBottom + 1,
                      hBruFundo);
    if (full) {
        // A whole paint fills the area under the last row with the row background and extends the
        // band to the image's bottom.
        const int below = anyRow ? bandBottom + 1 : nAltBotao + 2;
        if (below < bmpH) mem->fillRect(0, below, rightEnd, bmpH, hBruArea);
        bandBottom = bmpH - 1;
    }
    if (nLinAtual >= r1 && nLinAtual <= r2 && nLinAtual > 0 && anyRow) {
        const int y = rowY(nLinAtual);
        // Two nested rectangles, the outer one on the row's separators; the red pen shows focus.
        mem->selectObject(lTemFoco ? hPenSel1 : hPenSel2);
        mem->drawRect(0, y - 1, nLargView - 1, y + nAltLinha - 1);
        mem->drawRect(1, y, nLargView - 2, y + nAltLinha - 2);
    }

    // On the window: the sunken frame, the heading's changed span and the band of rows. The
    // window's image takes them through its band's turn; a whole paint puts the band in order.
    const bool tela = dc == dcTela_.get();
    // A whole paint copies rows back in order, so the turn is reset before the copies below.
    if (tela && full) nRotFaixa_ = 0;
    const auto copia = [&](int x, int y, int width, int height, int fromX, int fromY) {
        if (tela)
            poeNaTela(x, y, width, height, mem, fromX, fromY);
        else
            dc->bitBlt(x, y, width, height, mem, fromX, fromY, kSrcCopy);
    };
    dc->draw3DRect(0, 0, nLarg - 1, nAlt - 1, hPenEscuro, hPenClaro);
    // Fills the corner square between the two bars.
    if (lBarVer && lBarHor) {
        ScreenMetrics& sm = screenMetrics();
        dc->fillRectColor(nLarg - 1 - sm.vScrollWidth(), nAlt - 1 - sm.hScrollHeight(), nLarg - 1,
                          nAlt - 1, W32_GETSYSCOLOR(15));
    }
    if (cabecalho) {
        const int w = cabecalho->second - cabecalho->first + 1;
        // Offset by 1 pixel for the frame.
        copia(1 + cabecalho->first, 1, w, nAltBotao + 2, cabecalho->first, 0);
        if (janela) entregaSpan(1 + cabecalho->first, 1, 1 + cabecalho->first + w, nAltBotao + 3);
    }
    const int top = std::clamp(bandTop, 0, bmpH - 1);
    const int bottom = std::clamp(bandBottom, top, bmpH - 1);
    // Only the band reaches the target; the rest of the image stays as it was.
    copia(1, 1 + top, nLargView, bottom - top + 1, 0, top);
    if (janela) entregaSpan(1, 1 + top, 1 + nLargView, 2 + bottom);
}

DeviceContext* TABELA::dcMemoria(DeviceContext* reference, int width, int height) {
    // Resolution packed as dpiX × 65536 + dpiY, so 96 by 96 gives 6291552; a null reference gives
    // 0.
    const int dpi = reference ? reference->dpiX() * 65536 + reference->dpiY() : 0;
    if (dcMem_ && nLargMem_ == width && nAltMem_ == height && nDpiMem_ == dpi) return dcMem_.get();
    dcMem_.reset();
    if (hBmpMem_) W32_DELETEOBJECT(hBmpMem_);
    hBmpMem_ = 0;
    nLargMem_ = nAltMem_ = nDpiMem_ = 0;
    std::unique_ptr<DeviceContext> mem = W32_CREATECOMPATIBLEDC(reference);
    // On failure everything stays cleared and null is returned, so the next call tries again.
    if (!mem) return nullptr;
    hBmpMem_ = W32_CREATECOMPATIBLEBITMAP(reference, width, height);
    if (!hBmpMem_) return nullptr;
    mem->selectObject(hBmpMem_);
    dcMem_ = std::move(mem);
    nLargMem_ = width;
    nAltMem_ = height;
    nDpiMem_ = dpi;
    return dcMem_.get();
}

// --- ending --------------------------------------------------------------------------------------

void TABELA::Fim() {
    // Runs once. The grid becomes inactive and suspended, so later events and paints return early,
    // and its drawing objects are freed before the base class ends.
    if (lFinalizado) return;
    if (auto* a = static_cast<TABELAC3*>(oC3.data())) a->FimMestre();
    lAtiva = false;
    lSuspensa = true;
    apagaObjetos();
    oBarraVer = nullptr;
    oBarraHor = nullptr;
    CONTROLE::Fim();
}

} // namespace vorlap
