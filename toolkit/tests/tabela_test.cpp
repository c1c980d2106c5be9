// The grid: its numbers (row and heading heights, column widths, scroll-bar needs, hit tests,
// minimum size, flags), the mouse (row clicks, heading clicks, column resize), the keys, the
// content updates, the frame of the current row as painted, and suspension.
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/recursos.h"
#include "toolkit/tabela.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>

using namespace vorlap;
using namespace vorlap::test;

namespace {

struct Grid : GuiTest {
    TABELA* g = nullptr;
    int row = 0;              // the row the data source stands on
    int moves = 0;            // calls of the row-positioning block
    int values = 0;           // calls of the value blocks
    std::vector<int> changed; // rows given to the row-changed block
    std::vector<Value> clicks, headings, doubles;

    Grid() {
        // hx = 16: rows 17 high, heading buttons 20; scroll bars 17 px.
        installTextMeasurer(std::make_shared<FixedTextMeasurer>(7, 16));
        installScreenMetrics(std::make_shared<FixedScreenMetrics>(1280, 1024, 17, 17));
    }
    TABELA* make(int rows, std::vector<int> widths = {80, 80, 80}, int w = 300, int h = 200) {
        CAIXADIALOGO* d = dialog();
        g = (new TABELA)
                ->Cria(
                    0,
                    [this](int r) {
                        ++moves;
                        row = r;
                        return Value();
                    },
                    0, 0, d, [this](int r) { changed.push_back(r); },
                    [this](const Value& id) { clicks.push_back(id); },
                    [this](const Value& id) { doubles.push_back(id); }, {},
                    [this](const Value& id) { headings.push_back(id); });
        int n = 0;
        for (int width : widths) {
            ++n;
            g->DefineColuna("C" + std::to_string(n), "Coluna " + std::to_string(n), POS_ESQUERDA,
                            POS_TOPO, true, width, [this, n](const Array&) {
                                ++values;
                                return Value("L" + std::to_string(row) + "C" + std::to_string(n));
                            });
        }
        g->PosTam(0, 0, w, h);
        g->AtzConteudo(rows, 1);
        changed.clear();
        return g;
    }
    QWidget* w() const { return g->oC3.data(); }
    void press(int x, int y) { QTest::mousePress(w(), Qt::LeftButton, {}, QPoint(x, y)); }
    void release(int x, int y) { QTest::mouseRelease(w(), Qt::LeftButton, {}, QPoint(x, y)); }
    void drag(int x, int y) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w()->mapToGlobal(QPointF(x, y)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w(), &e);
    }
    void focus(bool in) {
        QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(w(), &e);
    }
};

} // namespace

TEST_F(Grid, HeightsAndTotalWidth) {
    make(3);
    EXPECT_EQ(g->nAltLinha, 17);
    EXPECT_EQ(g->nAltBotao, 20);
    EXPECT_EQ(g->nLargView, 298);
    EXPECT_EQ(g->nAltView, 200 - 2 - 22);
    EXPECT_EQ(g->nLinsTela, 176 / 17);
    EXPECT_EQ(g->nXorigMax, 0); // 1 + 3 + 240 = 244 fits in 298
}

TEST_F(Grid, ScrollBarsAsRowsAndColumnsGrow) {
    struct Case {
        int rows;
        std::vector<int> widths;
        bool ver, hor;
        int viewW;
    };
    const Case cases[] = {
        {10, {80, 80, 80}, false, false, 298},
        {11, {80, 80, 80}, true, false, 281},
        // 1 + 3 + 285 = 289 fits 298, no longer the 281 that the vertical bar leaves.
        {10, {95, 95, 95}, false, false, 298},
        {11, {95, 95, 95}, true, true, 281},
        {0, {100, 100, 100}, false, true, 298},
    };
    for (const Case& c : cases) {
        make(c.rows, c.widths);
        EXPECT_EQ(g->lBarVer, c.ver) << c.rows;
        EXPECT_EQ(g->lBarHor, c.hor) << c.rows;
        EXPECT_EQ(g->nLargView, c.viewW) << c.rows;
        EXPECT_EQ(g->oBarraVer->isVisibleTo(w()), c.ver);
        EXPECT_EQ(g->oBarraHor->isVisibleTo(w()), c.hor);
    }
    make(11, {95, 95, 95});
    EXPECT_EQ(g->nXorigMax, 289 - 281);
    EXPECT_EQ(g->nAltView, 176 - 17);
}

TEST_F(Grid, ColumnFlags) {
    make(0);
    g->DefineColuna("D", "D", POS_DIREITA, POS_BASE, true, 40, {});
    g->DefineColuna("E", "E", POS_ESQUERDA, POS_TOPO, false, 40, {});
    g->DefineColuna("F", "F", POS_CENTRO, POS_CENTRO, true, 40, {});
    EXPECT_EQ(g->anColFlags[3], 2090u);
    EXPECT_EQ(g->anColFlags[4], 2064u);
    EXPECT_EQ(g->anColFlags[5], 2048u + 1 + 4 + 32);
    EXPECT_EQ(g->anIndCol, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Grid, RowAndColumnHitTests) {
    make(30);
    const struct {
        int y, row;
    } rows[] = {{0, 0},  {1, -1}, {20, -1},          {21, 0},          {22, 1},
                {38, 1}, {39, 2}, {22 + 9 * 17, 10}, {22 + 10 * 17, 0}};
    for (const auto& c : rows)
        EXPECT_EQ(g->nLinSel(c.y), c.row) << c.y;
    g->ScrollVer(5);
    EXPECT_EQ(g->nLinSel(22), 5);
    EXPECT_EQ(g->nColSel(1), 1);
    EXPECT_EQ(g->nColSel(80), 1);
    EXPECT_EQ(g->nColSel(81), 0); // the grid line
    EXPECT_EQ(g->nColSel(82), 2);
    int edge = 0;
    EXPECT_EQ(g->nLimColSel(82, &edge), 1);
    EXPECT_EQ(edge, 81);
    EXPECT_EQ(g->nLimColSel(40), 0);
    make(0);
    EXPECT_EQ(g->nLinSel(10), 0); // no rows shown: not even the heading
}

TEST_F(Grid, MinimumSizeRules) {
    CAIXADIALOGO* d = dialog();
    auto* t = (new TABELA)->Cria(0, {}, -10, -5, d);
    t->CalcTamMin();
    EXPECT_EQ(t->nLargMin, 10 * 16 + 17 + 2);
    EXPECT_EQ(t->nAltMin, 5 * 17 + 20 + 2 + 17 + 2);
    auto* p = (new TABELA)->Cria(0, {}, 250, 90, d);
    p->CalcTamMin();
    EXPECT_EQ(p->nLargMin, 250);
    EXPECT_EQ(p->nAltMin, 90);
}

TEST_F(Grid, ContentUpdates) {
    make(20);
    g->AtzConteudo(std::nullopt, 9);
    changed.clear();
    g->AtzConteudo(5);
    EXPECT_EQ(g->nLinAtual, 5);
    EXPECT_EQ(changed, std::vector<int>{5});
    g->AtzConteudo(0);
    EXPECT_EQ(g->nLinAtual, 0);
    EXPECT_EQ(g->nPrimLinTela, 0);
    g->AtzConteudo(100, 50);
    EXPECT_EQ(g->nPrimLinTela, 50 - g->nLinsTela + 1);
    g->AtzConteudo(100, 95, 99);
    EXPECT_EQ(g->nPrimLinTela, 100 - g->nLinsTela + 1);
    EXPECT_EQ(row, 95); // the data source is left on the current row
}

TEST_F(Grid, KeysMoveTheCurrentRow) {
    make(30);
    const int page = g->nLinsTela;
    struct Case {
        Qt::Key key;
        int row;
    };
    const Case cases[] = {{Qt::Key_Down, 2}, {Qt::Key_PageDown, 2 + page}, {Qt::Key_End, 30},
                          {Qt::Key_Up, 29},  {Qt::Key_PageUp, 29 - page},  {Qt::Key_Home, 1}};
    for (const Case& c : cases) {
        QTest::keyClick(w(), c.key);
        EXPECT_EQ(g->nLinAtual, c.row);
        EXPECT_EQ(changed.back(), c.row);
        EXPECT_GE(c.row, g->nPrimLinTela);
        EXPECT_LE(c.row, g->nPrimLinTela + page - 1);
    }
    QTest::keyClick(w(), Qt::Key_End);
    changed.clear();
    QTest::keyClick(w(), Qt::Key_PageDown);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(g->nLinAtual, 30);
}

TEST_F(Grid, DownOnTheLastRowShownScrollsByOne) {
    make(30);
    const int last = g->nLinsTela;
    g->MoveParaLinha(last);
    EXPECT_EQ(g->nPrimLinTela, 1);
    QTest::keyClick(w(), Qt::Key_Down);
    EXPECT_EQ(g->nPrimLinTela, 2);
    EXPECT_EQ(g->oBarraVer->value(), 2);
}

TEST_F(Grid, ScrollingShowsWhatAWholePaintingShows) {
    // Rows in colours of their own, with wrapped text two lines high: after every move the
    // window shows what the grid painted whole shows.
    CAIXADIALOGO* d = dialog();
    g = (new TABELA)
            ->Cria(
                0,
                [this](int r) {
                    row = r;
                    return Value(Array{Value(static_cast<double>(0x203040 * (r % 3))),
                                       Value(static_cast<double>(0x80C0F0 - 0x101010 * (r % 7)))});
                },
                0, 0, d);
    for (int n = 1; n <= 2; ++n)
        g->DefineColuna("C" + std::to_string(n), "Coluna " + std::to_string(n), POS_ESQUERDA,
                        POS_TOPO, n == 1, 90, [this, n](const Array&) {
                            return Value("Linha " + std::to_string(row) + " coluna " +
                                         std::to_string(n) + " com texto que quebra");
                        });
    g->DefineAltLinha(2);
    g->PosTam(0, 0, 260, 200);
    g->AtzConteudo(40, 1);
    focus(true);
    ASSERT_GE(g->nLinsTela, 4);
    const auto confere = [&](const char* what) {
        const QImage moved = w()->grab().toImage();
        g->Refresca();
        const QImage whole = w()->grab().toImage();
        EXPECT_TRUE(moved == whole)
            << what << " at row " << g->nLinAtual << ", first " << g->nPrimLinTela;
    };
    for (int i = 0; i < g->nLinsTela + 3; ++i) {
        QTest::keyClick(w(), Qt::Key_Down);
        confere("down");
    }
    for (int i = 0; i < g->nLinsTela + 3; ++i) {
        QTest::keyClick(w(), Qt::Key_Up);
        confere("up");
    }
    // The scroll bar by two rows, with the current row shown, and away from it.
    g->ScrollVer(g->nPrimLinTela + 2);
    confere("bar down");
    g->ScrollVer(g->nPrimLinTela - 2);
    confere("bar up");
    // A row brought into view next to the current row, below it and above it.
    g->MoveParaLinha(g->nPrimLinTela + g->nLinsTela - 1);
    confere("last shown");
    g->ScrollVer(g->nPrimLinTela + 1);
    confere("bar under the current row");
    g->MoveParaLinha(g->nPrimLinTela);
    confere("first shown");
    g->ScrollVer(g->nPrimLinTela - 1);
    confere("bar over the current row");
    g->ScrollVer(20);
    confere("bar far");
    g->ScrollVer(21);
    confere("bar one");
    QTest::keyClick(w(), Qt::Key_End);
    confere("end");
    focus(false);
    QTest::keyClick(w(), Qt::Key_Up);
    confere("unfocused");
}

namespace {

// The fixed measurer that counts the widths asked of it.
struct MedidorContado : FixedTextMeasurer {
    MedidorContado() : FixedTextMeasurer(7, 16) {}
    int lineWidth(std::string_view line, const QFont& font) override {
        ++medidas;
        return FixedTextMeasurer::lineWidth(line, font);
    }
    int medidas = 0;
};

} // namespace

TEST_F(Grid, ARowPaintedAgainAsItWasIsNotLaidOutAgain) {
    // Rows of a bitmap cell beside text wrapped on two lines. A move paints the row it leaves
    // (its frame goes) and the row it reaches: a row painted on the move before, as it was,
    // lays out none of its text again; one whose text or bitmap sheet changed since is painted
    // anew. After each move the grid shows what a new grid painted whole shows.
    auto medidor = std::make_shared<MedidorContado>();
    installTextMeasurer(medidor);
    const std::shared_ptr<BITMAP> folha =
        BITMAP::Cria(pastaRecursosDaCompilacao() + "/Comandos.bmp", false);
    folha->Mapeia(16, 16);
    std::map<int, std::string> mudou;
    const auto nova = [&](int current, int first) {
        TABELA* t = (new TABELA)
                        ->Cria(
                            0,
                            [this](int r) {
                                row = r;
                                return Value(static_cast<double>(0xF0F0F0 - 0x080808 * (r % 3)));
                            },
                            0, 0, dialog());
        t->DefineColuna("F", "F", POS_ESQUERDA, POS_TOPO, true, 20,
                        [&folha](const Array&) { return valorCelula(folha, 2); });
        t->DefineColuna(
            "T", "Texto", POS_ESQUERDA, POS_TOPO, false, 120, [this, &mudou](const Array&) {
                return Value("Linha " + std::to_string(row) + mudou[row] + " com texto que quebra");
            });
        t->DefineAltLinha(2);
        t->PosTam(0, 0, 260, 200);
        t->AtzConteudo(40, current, first);
        t->MudaFoco(true);
        return t;
    };
    g = nova(3, 1);
    const auto confere = [&](const char* what) {
        TABELA* inteira = nova(g->nLinAtual, g->nPrimLinTela);
        EXPECT_TRUE(*g->imagemTela() == *inteira->imagemTela())
            << what << " at row " << g->nLinAtual << ", first " << g->nPrimLinTela;
        inteira->Fim();
    };
    const auto seta = [&](Qt::Key key) {
        medidor->medidas = 0;
        QTest::keyClick(w(), key);
        return medidor->medidas;
    };
    seta(Qt::Key_Down);
    confere("down");
    EXPECT_EQ(seta(Qt::Key_Up), 0); // rows 4 and 3 as the move before painted them
    confere("up");
    mudou[4] = " mudada";
    EXPECT_GT(seta(Qt::Key_Down), 0);
    confere("down to a changed row");
    EXPECT_EQ(seta(Qt::Key_Up), 0);
    confere("up from it");
    // Down at the last row shown: the grid scrolls, and the row left is the one painted last.
    g->MoveParaLinha(g->nPrimLinTela + g->nLinsTela - 1);
    EXPECT_GT(seta(Qt::Key_Down), 0);
    confere("down scrolling");
    EXPECT_EQ(seta(Qt::Key_Up), 0);
    confere("up after the scroll");
    // A colour of the bitmap cell turned into another: the rows painted with it before are
    // painted anew.
    TABELA* antiga = nova(g->nLinAtual + 1, g->nPrimLinTela);
    const QImage antes = *antiga->imagemTela();
    antiga->Fim();
    const int topo = 1 + g->nAltBotao + 2;
    const long fundo = 0xF0F0F0 - 0x080808 * (g->nPrimLinTela % 3);
    long cor = -1;
    for (int x = 2; x < 18 && cor < 0; ++x)
        for (int y = topo + 1; y < topo + 16 && cor < 0; ++y) {
            const QColor c = antes.pixelColor(x, y);
            const long bgr = c.red() + 256L * c.green() + 65536L * c.blue();
            if (bgr != fundo) cor = bgr;
        }
    ASSERT_GE(cor, 0) << "the cell shows nothing";
    folha->SubstCor(cor, cor ^ 0xFFFFFF);
    EXPECT_GT(seta(Qt::Key_Down), 0);
    // The two rows the move painted (the others still show the sheet as it was).
    const int y = 1 + g->nAltBotao + 2 + (g->nLinAtual - 1 - g->nPrimLinTela) * g->nAltLinha - 1;
    const QRect linhas(0, y, antes.width(), 2 * g->nAltLinha + 1);
    TABELA* inteira = nova(g->nLinAtual, g->nPrimLinTela);
    EXPECT_TRUE(g->imagemTela()->copy(linhas) == inteira->imagemTela()->copy(linhas));
    EXPECT_FALSE(inteira->imagemTela()->copy(linhas) == antes.copy(linhas));
    inteira->Fim();
}

TEST_F(Grid, AfterScrollsTheGridsImageHeadingAndGuideLineShowTheRowsInOrder) {
    // Scrolls by one row keep the rows' pixels where they were and paint only the rows that
    // come into view: the grid's image, a heading pressed and released, and the guide line
    // of a column resize still show every row where a whole painting puts it. The view holds
    // exactly ten rows: the guide line stops short of the last row's bottom line.
    make(40, {80, 80, 80}, 300, 194);
    ASSERT_EQ(g->nAltView, 10 * g->nAltLinha);
    focus(true);
    ASSERT_GE(g->nLinsTela, 4);
    for (int i = 0; i < g->nLinsTela + 3; ++i)
        QTest::keyClick(w(), Qt::Key_Down);
    ASSERT_GT(g->nPrimLinTela, 1);
    const QImage moved = *g->imagemTela();
    const QImage shown = w()->grab().toImage();
    press(40, 10);
    release(40, 10); // a heading down and up again
    press(81, 10);   // the right edge of the first column: the guide line
    const QImage guided = w()->grab().toImage();
    drag(101, 10);
    release(101, 10);
    ASSERT_EQ(g->anLargCols()[0], 100);
    make(40, {100, 80, 80}, 300, 194);
    focus(true);
    for (int i = 0; i < g->nLinsTela + 3; ++i)
        QTest::keyClick(w(), Qt::Key_Down);
    const QImage wider = w()->grab().toImage();
    g->Refresca();
    EXPECT_TRUE(w()->grab().toImage() == wider);
    // The first grid again, painted whole.
    make(40, {80, 80, 80}, 300, 194);
    focus(true);
    for (int i = 0; i < g->nLinsTela + 3; ++i)
        QTest::keyClick(w(), Qt::Key_Down);
    g->Refresca();
    EXPECT_TRUE(*g->imagemTela() == moved);
    EXPECT_TRUE(w()->grab().toImage() == shown);
    // The guide line: a one-pixel column inverted from the heading's bottom down the view.
    const int top = g->nAltBotao + 1, bottom = g->nAltBotao + 1 + g->nAltView;
    for (int y = 0; y < shown.height(); ++y) {
        const QRgb plain = shown.pixel(81, y), line = guided.pixel(81, y);
        if (y >= top && y < bottom)
            ASSERT_EQ(line, plain ^ 0x00FFFFFFu) << y;
        else
            ASSERT_EQ(line, plain) << y;
    }
}

TEST_F(Grid, LeftAndRightScrollOnlyWhenColumnsDoNotFit) {
    make(5);
    QTest::keyClick(w(), Qt::Key_Right);
    EXPECT_EQ(g->nXorig, 0);
    make(5, {200, 200});
    QTest::keyClick(w(), Qt::Key_Right);
    EXPECT_EQ(g->nXorig, 10);
    EXPECT_EQ(g->anColX[0], 1 - 10);
    QTest::keyClick(w(), Qt::Key_Left);
    QTest::keyClick(w(), Qt::Key_Left);
    EXPECT_EQ(g->nXorig, 0);
}

TEST_F(Grid, ClicksOnRowsAndHeadings) {
    make(30);
    press(100, 22 + 17 * 3 + 5);
    release(100, 22 + 17 * 3 + 5);
    EXPECT_EQ(g->nLinAtual, 4);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], Value("C2"));
    QTest::mouseDClick(w(), Qt::LeftButton, {}, QPoint(100, 22 + 5));
    ASSERT_FALSE(doubles.empty());
    EXPECT_EQ(doubles.back(), Value("C2"));
    // A heading fires only when released over the same heading.
    press(40, 10);
    EXPECT_EQ(g->nColPress, 1);
    release(40, 12);
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0], Value("C1"));
    press(40, 10);
    drag(120, 10);
    release(120, 10);
    EXPECT_EQ(headings.size(), 1u);
    press(40, 10);
    release(40, 60); // off the heading
    EXPECT_EQ(headings.size(), 1u);
}

TEST_F(Grid, NoRowsNoBlocks) {
    make(0);
    press(40, 10);
    release(40, 10);
    press(40, 40);
    release(40, 40);
    QTest::keyClick(w(), Qt::Key_Down);
    EXPECT_TRUE(headings.empty());
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(changed.empty());
}

TEST_F(Grid, DraggingAColumnEdge) {
    make(5);
    press(81, 10);
    EXPECT_EQ(g->nColRedim, 1);
    EXPECT_EQ(w()->cursor().shape(), Qt::ArrowCursor);
    drag(60, 10);
    EXPECT_EQ(w()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(g->nXinv, 60);
    release(61, 10);
    EXPECT_EQ(g->anLargCols(), (std::vector<int>{60, 80, 80}));
    EXPECT_FALSE(g->nXinv.has_value());
    // 100 pixels left of a 40-pixel column leaves it 6 wide.
    make(5, {40, 80});
    press(41, 10);
    drag(-59, 10);
    release(-59, 10);
    EXPECT_EQ(g->anLargCols()[0], 6);
    EXPECT_EQ(g->anColX[1], 1 + 6 + 1);
    EXPECT_TRUE(headings.empty());
}

TEST_F(Grid, FrameOfTheCurrentRowFollowsTheFocus) {
    make(10);
    g->MoveParaLinha(2);
    const int y = 1 + 22 + 17 - 1; // window y of the frame's top line of row 2
    focus(true);
    QImage shot = w()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, y), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(51, y + 1), QColor(255, 0, 0));
    focus(false);
    shot = w()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, y), QColor(128, 0, 0));
    EXPECT_EQ(shot.pixelColor(51, y + 1), QColor(128, 0, 0));
    // Row 3's band is not framed.
    EXPECT_NE(shot.pixelColor(50, y + 17 + 5), QColor(128, 0, 0));
}

TEST_F(Grid, CellValuesArePainted) {
    CAIXADIALOGO* d = dialog();
    g = (new TABELA)
            ->Cria(
                0,
                [](int) {
                    return Value(Array{Value(), 255.0 * 256});
                },
                0, 0, d);
    g->DefineColuna("A", "A", POS_ESQUERDA, POS_TOPO, true, 40, [](const Array&) {
        return Value(255.0); // a colour fills the cell
    });
    g->DefineColuna("B", "B", POS_ESQUERDA, POS_TOPO, true, 40, {});
    g->PosTam(0, 0, 200, 120);
    g->AtzConteudo(2, 2);
    const QImage shot = w()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(1 + 20, 1 + 22 + 17 + 8), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(1 + 60, 1 + 22 + 5), QColor(0, 255, 0)); // row background
}

TEST_F(Grid, SuspendedGridCallsNoBlock) {
    make(30);
    g->Suspende();
    moves = values = 0;
    changed.clear();
    press(100, 60);
    release(100, 60);
    press(40, 10);
    release(40, 10);
    QTest::keyClick(w(), Qt::Key_Down);
    g->ScrollVer(5);
    focus(true);
    g->AtzConteudo(20, 3);
    g->Refresca();
    const QImage shot = w()->grab().toImage();
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(values, 0);
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(headings.empty());
    EXPECT_EQ(g->nPrimLinTela, 1);
    EXPECT_FALSE(g->lTemFoco);
    g->Suspende(false);
    g->AtzConteudo();
    EXPECT_GT(values, 0);
    EXPECT_EQ(changed, std::vector<int>{3});
}

TEST_F(Grid, DisplayOrderAndRowHeight) {
    make(10);
    g->OrdenaCols({"C3", "C1", "C2"});
    EXPECT_EQ(g->anIndCol, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(g->anColX[2], 1);
    EXPECT_EQ(g->anColX[0], 82);
    g->OrdenaCols({"C3", "C3", "C2"}); // not a permutation: nothing changes
    EXPECT_EQ(g->anIndCol, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(g->auIDcols(), (Array{"C1", "C2", "C3"}));
    g->DefineAltLinha(3);
    EXPECT_EQ(g->nAltLinha, 49);
    EXPECT_EQ(g->nLinsTela, 176 / 49);
}

TEST_F(Grid, EndedGridStaysQuiet) {
    make(10);
    g->Fim();
    moves = values = 0;
    changed.clear();
    g->AtzConteudo(20, 5);
    g->MoveParaLinha(3);
    QTest::keyClick(w(), Qt::Key_Down);
    w()->grab();
    EXPECT_EQ(moves + values, 0);
    EXPECT_TRUE(changed.empty());
    g->Fim(); // twice: nothing
}

// A cell's text keeps a blank at each border of its cell, as painted: numbers aligned right
// beside the next column's text aligned left (a percentage and its date, a value and its
// unit), a column as wide as its values need. The grid measures with the font it paints in.
TEST_F(Grid, CellTextKeepsABlankAtEachBorderAndShowsWhole) {
    installTextMeasurer(nullptr);
    struct Caso {
        const char* numero;
        const char* texto;
    };
    const Caso casos[] = {
        {"50%", "14/12/2026 - 04:30:00"}, {"20.0", "Valores"}, {"100%", "Wm"}, {"7", "jfx"}};
    const int nCasos = static_cast<int>(std::size(casos));
    const long branco = 255 + 256 * 255 + 65536 * 255;
    CAIXADIALOGO* d = dialog();
    g = (new TABELA)
            ->Cria(
                0,
                [this](int r) {
                    row = r;
                    return Value(Array{Value(0.0), Value(static_cast<double>(branco))});
                },
                0, 0, d);
    // A number, its text, the number again last, so that the grid's right end is looked at too.
    const auto valor = [this, &casos, nCasos](int coluna) {
        const Caso& c = casos[std::clamp(row, 1, nCasos) - 1];
        return std::string(coluna == 2 ? c.texto : c.numero);
    };
    int larg[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        for (int r = 1; r <= nCasos; ++r) {
            row = r;
            larg[k] = std::max(larg[k], g->nLargNecColuna("", valor(k + 1)));
        }
    const int alin[3] = {POS_DIREITA, POS_ESQUERDA, POS_DIREITA};
    for (int k = 0; k < 3; ++k)
        g->DefineColuna("C" + std::to_string(k + 1), "", alin[k], POS_TOPO, true, larg[k],
                        [&valor, k](const Array&) { return Value(valor(k + 1)); });
    g->PosTam(0, 0, larg[0] + larg[1] + larg[2] + 60, 160);
    g->AtzConteudo(nCasos, 1);
    const QImage shot = w()->grab().toImage();
    const QFontMetrics fm(g->oC3->font());
    const int folga = TABELA::kRecuoCelula - 1; // a pixel of a glyph may stand over its advance
    // The text's ink, black on white: dark and grey (the frame of the current row is red).
    const auto tinta = [](const QColor& c) {
        return qGray(c.rgb()) < 128 && std::abs(c.red() - c.blue()) < 16 &&
               std::abs(c.red() - c.green()) < 16;
    };
    for (int r = 1; r <= nCasos; ++r) {
        row = r;
        // The row's pixels, in the widget: the grid's frame adds one to the view's place.
        const int top = 1 + g->nAltBotao + 2 + (r - 1) * g->nAltLinha;
        for (int k = 0; k < 3; ++k) {
            const std::string text = valor(k + 1);
            SCOPED_TRACE("linha " + std::to_string(r) + ", coluna " + std::to_string(k + 1) + ": " +
                         text);
            // Wide enough for the text inside the blank at each border.
            EXPECT_GE(larg[k] - 2 * TABELA::kRecuoCelula,
                      fm.horizontalAdvance(QString::fromLatin1(text.c_str())));
            const int x0 = 1 + g->anColX[static_cast<std::size_t>(k)];
            const int x1 = x0 + g->anColLarg[static_cast<std::size_t>(k)]; // the line after it
            int first = -1, last = -1;
            for (int x = x0 - 1; x <= x1; ++x)
                for (int y = top; y < top + g->nAltLinha - 1; ++y)
                    if (tinta(shot.pixelColor(x, y))) {
                        if (first < 0) first = x;
                        last = x;
                        break;
                    }
            ASSERT_GE(first, 0) << "nada pintado";
            EXPECT_GE(first - x0, folga) << "o texto encosta na borda esquerda";
            EXPECT_GE(x1 - 1 - last, folga) << "o texto encosta na borda direita";
            // Whole: its ink as wide as the font draws it.
            EXPECT_GE(last - first + 1,
                      fm.boundingRect(QString::fromLatin1(text.c_str())).width() - 2);
        }
    }
}
