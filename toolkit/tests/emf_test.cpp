// The page viewer: the page's size at a zoom, the fits, centring without scroll bars, panning
// by dragging, keyboard scrolling, the empty page with a cross, and the painted page.
#include "support/metafile.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/emf.h"

#include <QApplication>
#include <QTest>

using namespace vorlap;
using namespace vorlap::test;

namespace {

struct PageViewer : GuiTest {
    TempDir dir;
    PageViewer() {
        // A vertical scroll bar 16 wide and a horizontal one 16 high.
        installScreenMetrics(std::make_shared<FixedScreenMetrics>(1280, 1024, 16, 16));
    }
    // A page file whose drawing covers w x h pixels from the origin, a red square at its
    // centre.
    std::string page(int w, int h) {
        const std::string path = (dir / "pagina.emf").string();
        auto rec = W32_CREATEENHMETAFILE(nullptr, path, 0, 0, 0, 0, "Teste");
        EXPECT_NE(rec, nullptr);
        rec->fillRectColor(0, 0, w, h, 0xFFFFFF);
        rec->fillRectColor(w / 2 - 10, h / 2 - 10, w / 2 + 10, h / 2 + 10, 255);
        const HENHMETAFILE m = W32_CLOSEENHMETAFILE(rec);
        EXPECT_NE(m, 0u);
        W32_DELETEENHMETAFILE(m);
        return path;
    }
    EXIBEEMF* viewer(const std::string& file, int w, int h) {
        auto* v = (new EXIBEEMF)->Cria(file, 0, 0, std::nullopt, dialog());
        v->PosTam(0, 0, w, h);
        return v;
    }
};

} // namespace

TEST_F(PageViewer, PageSizeAtAZoomRoundsHalvesUp) {
    EXPECT_EQ(EXIBEEMF::tamanhoTotal(794, 50), 399);
    EXPECT_EQ(EXIBEEMF::tamanhoTotal(1123, 50), 564);
    EXPECT_EQ(EXIBEEMF::tamanhoTotal(794, 100), 796);
    auto* v = viewer(page(794, 1123), 820, 600);
    EXPECT_NE(v->hMeta, 0u);
    EXPECT_EQ(v->nLargIni, 794);
    EXPECT_EQ(v->nAltIni, 1123);
    EXPECT_EQ(v->nZoom(50), 50);
    EXPECT_EQ(v->nLargTotal, 399);
    EXPECT_EQ(v->nAltTotal, 564);
}

TEST_F(PageViewer, FitsAndZoomsThatComputeNothing) {
    auto* v = viewer(page(794, 1123), 820, 600);
    EXPECT_EQ(v->nZoom(-1), 101); // INT(802 / 794 x 100)
    EXPECT_EQ(v->nZoom(-2), (600 - 16 - 2) * 100 / 1123);
    EXPECT_EQ(v->nZoom(-3), std::min(818 * 100 / 794, 598 * 100 / 1123));
    const int before = v->nZoom();
    EXPECT_EQ(v->nZoom(0), before);
    EXPECT_EQ(v->nZoom(-7.4), before);
    EXPECT_EQ(v->nZoom(74.5), 75);
    v->PosTam(0, 0, 10, 10);
    EXPECT_EQ(v->nZoom(-1), 75); // a fit that computes 0 or less
}

TEST_F(PageViewer, SmallPageIsCentredWithoutBarsAndDoesNotPan) {
    auto* v = viewer(page(200, 100), 500, 400);
    EXPECT_FALSE(v->oBarraVer->isVisibleTo(v->oC3));
    EXPECT_FALSE(v->oBarraHor->isVisibleTo(v->oC3));
    EXPECT_EQ(v->nLargView, 498);
    v->CliqEsq(100, 100);
    v->MoveMouse(10, 10);
    v->SoltaEsq(10, 10);
    EXPECT_EQ(v->nXscroll, 0);
    EXPECT_EQ(v->nYscroll, 0);
}

TEST_F(PageViewer, DraggingPansTheWayThePointerGoes) {
    auto* v = viewer(page(794, 1123), 400, 300);
    EXPECT_TRUE(v->oBarraVer->isVisibleTo(v->oC3));
    EXPECT_TRUE(v->oBarraHor->isVisibleTo(v->oC3));
    EXPECT_EQ(v->nLargView, 400 - 2 - 16);
    EXPECT_EQ(v->nAltView, 300 - 2 - 16);
    v->CliqEsq(200, 200);
    v->MoveMouse(150, 120);
    EXPECT_EQ(v->nXscroll, 50);
    EXPECT_EQ(v->nYscroll, 80);
    EXPECT_EQ(v->oBarraVer->value(), 80);
    v->MoveMouse(400, 400); // cut at 0
    EXPECT_EQ(v->nXscroll, 0);
    EXPECT_EQ(v->nYscroll, 0);
    v->SoltaEsq(0, 0);
    v->MoveMouse(0, 0); // not dragging any more
    EXPECT_EQ(v->nXscroll, 0);
    // The bar moves the page too.
    v->oBarraVer->setValue(33);
    EXPECT_EQ(v->nYscroll, 33);
}

TEST_F(PageViewer, KeysScrollByHalfTheZoomAndByPages) {
    auto* v = viewer(page(794, 1123), 400, 300);
    const int bottom = v->nAltTotal - v->nAltView;
    v->TrataTecla(38); // Up at the top
    EXPECT_EQ(v->nYscroll, 0);
    v->TrataTecla(40);
    EXPECT_EQ(v->nYscroll, 50);
    v->TrataTecla(34);
    EXPECT_EQ(v->nYscroll, 50 + v->nAltView);
    v->TrataTecla(35);
    EXPECT_EQ(v->nYscroll, bottom);
    EXPECT_EQ(v->oBarraVer->value(), bottom);
    v->TrataTecla(40); // Down at the bottom
    EXPECT_EQ(v->nYscroll, bottom);
    v->TrataTecla(36);
    EXPECT_EQ(v->nYscroll, 0);
    v->TrataTecla(39);
    EXPECT_EQ(v->nXscroll, 50);
    v->nZoom(1);
    v->TrataTecla(39);
    EXPECT_LE(v->nXscroll, std::max(0, v->nLargTotal - v->nLargView));
}

TEST_F(PageViewer, MissingFileShowsAnEmptyPageWithACross) {
    auto* v = viewer("", 300, 400);
    EXPECT_EQ(v->hMeta, 0u);
    EXPECT_EQ(v->nLargIni, 209);
    EXPECT_EQ(v->nAltIni, 297);
    auto* w = viewer((dir / "nada.emf").string(), 300, 400);
    EXPECT_EQ(w->nLargIni, 209);
    const std::string bad = (dir / "ruim.emf").string();
    ASSERT_TRUE(writeFileBytes(bad, std::string(120, 'z')));
    auto* x = viewer(bad, 300, 400);
    EXPECT_EQ(x->hMeta, 0u);
    EXPECT_EQ(x->nAltIni, 297);
    v->oC3->show();
    const QImage img = v->oC3->grab().toImage();
    // Page 211 x 299 centred in the 298 x 398 view, drawn from (1, 1) on the window.
    const int left = 1 + (298 - 211) / 2, top = 1 + (398 - 299) / 2;
    // The two diagonals cross the page's middle row near its centre.
    std::vector<int> black;
    for (int x = left + 1; x < left + 210; ++x)
        if (QColor(img.pixel(x, top + 149)) == QColor(0, 0, 0)) black.push_back(x - left);
    ASSERT_FALSE(black.empty());
    EXPECT_NEAR(black.front(), 105, 2);
    EXPECT_NEAR(black.back(), 105, 2);
    for (int x = left + 1; x < left + 210; ++x) // and the quarter row twice
        if (QColor(img.pixel(x, top + 75)) == QColor(0, 0, 0)) black.push_back(x - left);
    EXPECT_NEAR(black[black.size() - 2], 53, 2);
    EXPECT_NEAR(black.back(), 157, 2);
    EXPECT_EQ(QColor(img.pixel(left + 50, top + 60)), QColor(255, 255, 255)); // page
    EXPECT_EQ(QColor(img.pixel(left - 3, top + 60)), QColor(171, 171, 171));  // background
    EXPECT_EQ(QColor(img.pixel(left, top + 60)), QColor(0, 0, 0));            // border
    EXPECT_EQ(QColor(img.pixel(0, 5)), QColor(160, 160, 160));   // sunken: dark left edge
    EXPECT_EQ(QColor(img.pixel(299, 5)), QColor(255, 255, 255)); // light right edge
}

TEST_F(PageViewer, PagePlaysScaledIntoTheSheet) {
    auto* v = viewer(page(200, 100), 500, 400);
    v->nZoom(200);
    v->oC3->show();
    const QImage img = v->oC3->grab().toImage();
    // Page 402 x 202 centred in the 498 x 398 view; the red square at its centre.
    const int left = 1 + (498 - 402) / 2, top = 1 + (398 - 202) / 2;
    EXPECT_EQ(QColor(img.pixel(left + 201, top + 101)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(img.pixel(left + 20, top + 20)), QColor(255, 255, 255));
}
