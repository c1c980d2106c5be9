// Page files: our enhanced-metafile writer and player.
#include "support/colour.h"
#include "support/metafile.h"
#include "support/nativeprocess.h"
#include "testsupport/childprocess.h"
#include "testsupport/testsupport.h"

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <cstring>
#include <gtest/gtest.h>

using namespace vorlap;

namespace {

constexpr int kW = 240;
constexpr int kH = 160;

std::int32_t at32(const std::string& bytes, std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// A page that uses every record we write, drawn on any context. The page starts as the
// report canvas starts its pages: transparent text, a white outline of the whole page.
void drawPage(DeviceContext& dc) {
    dc.setBkMode(kTransparent);
    const HGDIOBJ white = W32_CREATEPEN(kPenSolid, 0, 0xFFFFFF);
    HGDIOBJ old = dc.selectObject(white);
    dc.moveTo(0, 0);
    dc.lineTo(kW - 1, 0);
    dc.lineTo(kW - 1, kH - 1);
    dc.lineTo(0, kH - 1);
    dc.lineTo(0, 0);
    dc.selectObject(old);
    W32_DELETEOBJECT(white);

    const HGDIOBJ font =
        W32_CREATEFONT(-14, 0, 0, 0, 700, false, false, false, 0, 0, 0, 2, 0, "Arial");
    const HGDIOBJ red = W32_CREATEPEN(kPenSolid, 0, NRGB(200, 0, 0));
    const HGDIOBJ dotted = W32_CREATEPEN(kPenDot, 0, NRGB(0, 0, 200));
    const HGDIOBJ wide = W32_CREATEPEN(kPenSolid, 3, NRGB(0, 120, 0));
    const HGDIOBJ grey = W32_CREATESOLIDBRUSH(NRGB(224, 224, 224));
    const HGDIOBJ yellow = W32_CREATESOLIDBRUSH(NRGB(250, 220, 0));
    dc.selectObject(font);
    dc.setTextColor(NRGB(0, 0, 128));
    dc.textOut(10, 8, "Formulário 1 - Ação"_w);
    dc.setBkMode(kOpaque);
    dc.setBkColor(NRGB(255, 255, 160));
    dc.textOut(10, 30, "fundo");
    dc.setBkMode(kTransparent);
    dc.drawText("cortado no fim da caixa", 120, 30, 180, 50, kDtSingleLine);
    dc.fillRect(10, 60, 60, 80, grey);
    dc.fillRectColor(70, 60, 90, 80, NRGB(0, 160, 160));
    dc.selectObject(red);
    dc.drawRect(100, 60, 140, 90);
    dc.selectObject(dotted);
    dc.moveTo(150, 60);
    dc.lineTo(230, 100);
    dc.selectObject(wide);
    dc.moveTo(150, 110);
    dc.lineTo(230, 110);
    dc.selectObject(red);
    dc.selectObject(yellow);
    dc.rectangle(10, 90, 40, 120);
    dc.ellipse(50, 90, 90, 120);
    dc.polygon({{100, 100}, {130, 100}, {115, 125}});
    dc.polyline({{10, 130}, {40, 150}, {70, 130}});
    dc.invertRect(75, 128, 95, 140);
    // A bitmap copied from a memory context.
    auto memory = W32_CREATECOMPATIBLEDC(&dc);
    const HGDIOBJ bitmap = W32_CREATECOMPATIBLEBITMAP(&dc, 8, 6);
    memory->selectObject(bitmap);
    memory->fillRectColor(0, 0, 8, 6, NRGB(255, 0, 255));
    memory->fillRectColor(2, 2, 6, 4, NRGB(0, 0, 0));
    dc.bitBlt(200, 130, 8, 6, memory.get(), 0, 0, kSrcCopy);
    // Clipping, saved states and a mapping mode.
    dc.saveDC();
    dc.intersectClipRect(160, 120, 190, 150);
    dc.fillRectColor(150, 115, 200, 155, NRGB(120, 0, 120));
    dc.restoreDC();
    dc.saveDC();
    dc.setMapMode(kMmAnisotropic);
    dc.setWindowExt(10, 10);
    dc.setViewportExt(20, 20);
    dc.setViewportOrg(100, 130);
    dc.fillRectColor(0, 0, 5, 5, NRGB(255, 128, 0));
    dc.restoreDC();
    dc.intersectClipRect(0, 0, 5, 5);
    dc.clearClip();
    dc.fillRectColor(220, 5, 230, 15, NRGB(0, 0, 0));

    dc.selectObject(stockObject(7));
    dc.selectObject(stockObject(0));
    dc.selectObject(stockObject(17));
    for (HGDIOBJ h : {font, red, dotted, wide, grey, yellow, bitmap})
        W32_DELETEOBJECT(h);
}

QImage blank() {
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(QColor(230, 240, 250));
    return image;
}

std::string recordPage(const std::string& path) {
    auto rec = W32_CREATEENHMETAFILE(nullptr, path, 0, 0, 0, 0, "Descricao");
    EXPECT_NE(rec, nullptr);
    drawPage(*rec);
    const HENHMETAFILE h = W32_CLOSEENHMETAFILE(rec);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(rec, nullptr);
    EXPECT_TRUE(W32_DELETEENHMETAFILE(h));
    return test::readFileBytes(path);
}

} // namespace

TEST(PageFiles, HeaderHoldsExactlyTheDrawnExtent) {
    test::TempDir dir;
    const std::string path = (dir / "Form1-001.emf").string();
    const std::string bytes = recordPage(path);
    ASSERT_GT(bytes.size(), 108u);
    EXPECT_EQ(at32(bytes, 0), 1);           // header record
    EXPECT_EQ(at32(bytes, 40), 0x464D4520); // " EMF"
    EXPECT_EQ(std::string(bytes.data() + 40, 4), " EMF");
    EXPECT_EQ(at32(bytes, 44), 0x10000); // version
    EXPECT_EQ(at32(bytes, 48), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(at32(bytes, 8), 0); // bounds: the page outline, no padding
    EXPECT_EQ(at32(bytes, 12), 0);
    EXPECT_EQ(at32(bytes, 16), kW - 1);
    EXPECT_EQ(at32(bytes, 20), kH - 1);
    EXPECT_EQ(at32(bytes, 32), kW * 2540 / 96 - 1); // frame from 96 dpi, in 0.01 mm
    EXPECT_EQ(at32(bytes, 36), kH * 2540 / 96 - 1);
    // Description: "Descricao" in UTF-16 with its double NUL, at the offset given.
    const std::int32_t n = at32(bytes, 60), off = at32(bytes, 64);
    EXPECT_EQ(n, 11);
    EXPECT_EQ(bytes[static_cast<std::size_t>(off)], 'D');
    EXPECT_EQ(bytes[static_cast<std::size_t>(off) + 1], '\0');
    // The last record is the end of file.
    EXPECT_EQ(at32(bytes, bytes.size() - 20), 14);

    int l = -5, t = -5, r = -5, b = -5, fl = -5, ft = -5, fr = -5, fb = -5;
    ASSERT_TRUE(LEHEMF(path, l, t, r, b, fl, ft, fr, fb));
    EXPECT_EQ(QRect(QPoint(l, t), QPoint(r, b)), QRect(0, 0, kW, kH));
    EXPECT_EQ(fr, at32(bytes, 32));
}

// A page written where an earlier, longer file was is exactly the page: nothing of the old
// file is left after it. Written again over itself, it is the same bytes.
TEST(PageFiles, PageWrittenOverAnOlderFileHoldsOnlyThePage) {
    test::TempDir dir;
    const std::string fresh = recordPage((dir / "fresh.emf").string());
    const std::string path = (dir / "Form1-001.emf").string();
    test::writeFileBytes(path, std::string(fresh.size() * 3, 'x'));
    EXPECT_EQ(recordPage(path), fresh);
    EXPECT_EQ(recordPage(path), fresh);
    test::writeFileBytes(path, "short");
    EXPECT_EQ(recordPage(path), fresh);
}

TEST(PageFiles, HeaderCheckRefusesOtherFiles) {
    test::TempDir dir;
    std::string bytes(100, '\0');
    bytes.replace(40, 4, "XEMF");
    test::writeFileBytes(dir / "other.emf", bytes);
    test::writeFileBytes(dir / "short.emf", std::string(87, ' '));
    for (const char* name : {"other.emf", "short.emf", "missing.emf"}) {
        int v[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_FALSE(LEHEMF((dir / name).string(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]))
            << name;
        for (int x : v)
            EXPECT_EQ(x, 7) << name; // untouched
    }
    EXPECT_EQ(W32_GETENHMETAFILE((dir / "other.emf").string()), 0u);
    EXPECT_EQ(W32_CREATEENHMETAFILE(nullptr, (dir / "no" / "such.emf").string(), 0, 0, 0, 0, ""),
              nullptr);
}

TEST(PageFiles, PlayedPageEqualsTheDirectDrawing) {
    test::TempDir dir;
    const std::string path = (dir / "page.emf").string();
    recordPage(path);

    QImage direct = blank();
    {
        DeviceContext dc(&direct);
        drawPage(dc);
    }
    QImage played = blank();
    {
        DeviceContext dc(&played);
        const HENHMETAFILE h = W32_GETENHMETAFILE(path);
        ASSERT_NE(h, 0u);
        EXPECT_TRUE(W32_PLAYENHMETAFILE(&dc, h, 0, 0, kW - 1, kH - 1));
        W32_DELETEENHMETAFILE(h);
        EXPECT_EQ(dc.currentPen(), stockObject(7)); // the player leaves the context as it was
        EXPECT_EQ(dc.savedDepth(), 0);
    }
    int differ = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (direct.pixel(x, y) != played.pixel(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
    // Spot checks that the page really drew.
    EXPECT_EQ(played.pixel(20, 70), qRgb(224, 224, 224));
    EXPECT_EQ(played.pixel(104, 132), qRgb(255, 128, 0));   // through the mapping mode
    EXPECT_EQ(played.pixel(155, 125), qRgb(230, 240, 250)); // clipped away
    EXPECT_EQ(played.pixel(170, 125), qRgb(120, 0, 120));
    EXPECT_EQ(played.pixel(204, 132), qRgb(0, 0, 0)); // the bitmap
}

TEST(PageFiles, PlayedStretchedIntoARectangle) {
    test::TempDir dir;
    const std::string path = (dir / "page.emf").string();
    recordPage(path);
    QImage big(kW * 2, kH * 2, QImage::Format_RGB32);
    big.fill(Qt::white);
    DeviceContext dc(&big);
    const HENHMETAFILE h = W32_GETENHMETAFILE(path);
    EXPECT_TRUE(W32_PLAYENHMETAFILE(&dc, h, 0, 0, 2 * (kW - 1), 2 * (kH - 1)));
    W32_DELETEENHMETAFILE(h);
    EXPECT_EQ(big.pixel(2 * 20, 2 * 70), qRgb(224, 224, 224));
    EXPECT_EQ(big.pixel(2 * 225, 2 * 10), qRgb(0, 0, 0));
    EXPECT_FALSE(W32_PLAYENHMETAFILE(&dc, 999999, 0, 0, 1, 1));
}

TEST(PageFiles, DamagedFilesArePlayedUpToTheDamage) {
    test::TempDir dir;
    const std::string good = recordPage((dir / "page.emf").string());
    const std::size_t first = static_cast<std::size_t>(at32(good, 4)); // after the header
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string pastEnd = good;
    const std::int32_t huge = 0x7FFFFFF0;
    std::memcpy(pastEnd.data() + first + 4, &huge, 4);
    std::string unknown = good;
    const std::int32_t strange = 9999;
    std::memcpy(unknown.data() + first, &strange, 4);
    std::string badHeader = good;
    const std::int32_t tiny = 12;
    std::memcpy(badHeader.data() + 4, &tiny, 4);
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"record past the end", pastEnd},
        {"unknown record", unknown},
        {"header size too small", badHeader},
        {"header only", good.substr(0, 88)},
    };
    for (const Case& k : cases) {
        QImage image = blank();
        DeviceContext dc(&image);
        playEnhMetaFile(dc, k.bytes, QRect(0, 0, kW, kH));
        EXPECT_EQ(dc.savedDepth(), 0) << k.what;
    }
    QImage image = blank();
    DeviceContext dc(&image);
    EXPECT_FALSE(playEnhMetaFile(dc, "not a picture", QRect(0, 0, 10, 10)));
    EXPECT_FALSE(playEnhMetaFile(dc, badHeader, QRect(0, 0, 10, 10)));
}

TEST(PageFiles, AnIndependentRendererReadsOurFiles) {
    // Debian's emf2svg converts our page to SVG: texts and shapes come out where we drew
    // them.
    test::TempDir dir;
    const std::string emf = (dir / "page.emf").string(), svg = (dir / "page.svg").string();
    recordPage(emf);
    vorlap::test::ChildProcess conv;
    conv.start("emf2svg-conv",
               {"-i", QString::fromStdString(emf), "-o", QString::fromStdString(svg)});
    ASSERT_TRUE(conv.waitForFinished(30000)) << "emf2svg-conv is missing (Debian package emf2svg)";
    ASSERT_EQ(conv.exitCode(), 0) << conv.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(test::readFileBytes(svg));
    ASSERT_FALSE(out.isEmpty());
    EXPECT_TRUE(out.contains(QString::fromUtf8("Formulário 1 - Ação")));
    EXPECT_TRUE(out.contains("fundo"));
    // The text's reference point: x 10 somewhere in the element that holds it.
    const QRegularExpression textAt(QStringLiteral("<text[^>]*x=\"10(\\.0+)?\""));
    EXPECT_TRUE(textAt.match(out).hasMatch()) << out.left(3000).toStdString();
    // The grey fill at (10, 60), the red outline from (100, 60), the ellipse in its box.
    const QRegularExpression fill(
        QStringLiteral("<rect x=\"10(\\.0+)?\" y=\"60(\\.0+)?\"[^>]*fill=\"#E0E0E0\""),
        QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(fill.match(out).hasMatch());
    EXPECT_TRUE(out.contains("M 100.0000,60.0000 L 140.0000,60.0000"));
    EXPECT_TRUE(out.contains("cx=\"70.0000\" cy=\"105.0000\" rx=\"20.0000\" ry=\"15.0000\""));
}

TEST(PageFiles, PrintedThroughAPrintJob) {
    // Two pages played into a PDF through the job calls, as the printing loop does.
    test::TempDir dir;
    const std::string path = (dir / "page.emf").string();
    recordPage(path);
    const QString pdf = QString::fromStdString((dir / "job.pdf").string());
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        PrinterDeviceContext dc(&writer);
        std::string named;
        dc.nameDocument = [&](const std::string& n) { named = n; };
        EXPECT_EQ(W32_STARTPAGE(&dc), 0); // no job yet
        EXPECT_GT(W32_STARTDOC(&dc, "Formulário 1"_w), 0);
        EXPECT_EQ(named, "Formulário 1"_w);
        for (int page = 0; page < 2; ++page) {
            EXPECT_GT(W32_STARTPAGE(&dc), 0);
            W32_SETMAPMODE(&dc, kMmAnisotropic);
            W32_SETVIEWPORTEXTEX(&dc, 2000, 1333);
            W32_SETWINDOWEXTEX(&dc, kW, kH);
            const HENHMETAFILE h = W32_GETENHMETAFILE(path);
            EXPECT_TRUE(W32_PLAYENHMETAFILE(&dc, h, 0, 0, kW - 1, kH - 1));
            W32_DELETEENHMETAFILE(h);
            EXPECT_GT(W32_ENDPAGE(&dc), 0);
        }
        EXPECT_GT(W32_ENDDOC(&dc), 0);
        EXPECT_EQ(W32_ENDDOC(&dc), 0);
    }
    const std::string bytes = test::readFileBytes(pdf.toStdString());
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("/Count 2"), std::string::npos);
}

// The advances a page records for a text come from one shaping of the whole line: each
// character ends where its prefix measured alone ends, but for the kerning with the character
// after it (as "T" before "o": at most a sixth of the font's size), and the line ends exactly
// where its width says.
TEST(PageFiles, TextAdvancesEndWhereEachPrefixEnds) {
    QtTextMeasurer qt;
    FixedTextMeasurer fixed(7, 16);
    QFont font("Liberation Sans");
    font.setPixelSize(15);
    for (const std::string& line : {"Wave AVATAR To."_w, "organização, ação"_w, "x"_w,
                                    "Pontuação automática (pode ser alterada pelo usuário)"_w}) {
        const std::vector<int> ends = qt.prefixWidths(line, font);
        ASSERT_EQ(ends.size(), line.size()) << line;
        for (std::size_t i = 0; i < line.size(); ++i) {
            EXPECT_NEAR(ends[i], qt.lineWidth(line.substr(0, i + 1), font), 15 / 6)
                << line << " " << i;
            if (i > 0) {
                EXPECT_GE(ends[i], ends[i - 1]) << line << " " << i;
            }
        }
        EXPECT_EQ(ends.back(), qt.lineWidth(line, font)) << line;
        const std::vector<int> sevens = fixed.prefixWidths(line, font);
        ASSERT_EQ(sevens.size(), line.size());
        EXPECT_EQ(sevens.back(), static_cast<int>(line.size()) * 7);
    }
    EXPECT_TRUE(qt.prefixWidths("", font).empty());
}

// In the fonts pages are drawn with (no kerning), one shaping of a line tells the width of
// every piece of it, as exactly as the piece measured alone; a piece learnt from it is drawn
// with those widths. Lines with characters whose advance depends on their place give none.
TEST(PageFiles, PiecesOfALineAreAsWideAsMeasuredAlone) {
    LogFont lf;
    lf.height = -37;
    lf.weight = 400;
    lf.face = "Arial";
    const QFont font = qFontOf(lf);
    for (const bool cached : {true, false}) {
        QtTextMeasurer qt(cached);
        for (const std::string& line :
             {"Os valores da organização são divulgados às partes interessadas."_w,
              std::string("  Wave AVATAR To. \x93"
                          "cita\xE7\xE3o\x94 - 100% \x80 "),
              "x"_w}) {
            const std::vector<double> e = qt.edges(line, font);
            ASSERT_EQ(e.size(), line.size() + 1) << line;
            EXPECT_EQ(e.front(), 0.0);
            for (std::size_t i = 0; i < line.size(); ++i)
                for (std::size_t j = i + 1; j <= line.size(); ++j)
                    ASSERT_EQ(pieceWidth(e, i, j), qt.lineWidth(line.substr(i, j - i), font))
                        << line << " " << i << " " << j;
            const std::vector<int> ends = qt.prefixWidths(line, font);
            ASSERT_EQ(ends.size(), line.size());
            EXPECT_EQ(ends.back(), qt.lineWidth(line, font));
        }
        for (const std::string& odd :
             {std::string("a\tb"), std::string("inter\xADnacional"), std::string("a\x81z")})
            EXPECT_TRUE(qt.edges(odd, font).empty()) << odd;
        EXPECT_EQ(qt.edges("", font), std::vector<double>{0.0});
    }
    // A piece learnt is drawn with the widths it was taught (when widths are kept).
    QtTextMeasurer qt;
    const std::string piece = "aprendido";
    std::vector<int> taught(piece.size());
    for (std::size_t i = 0; i < taught.size(); ++i)
        taught[i] = static_cast<int>(i + 1) * 11;
    qt.learn(piece, font, taught);
    EXPECT_EQ(qt.prefixWidths(piece, font), taught);
    EXPECT_EQ(qt.lineWidth(piece, font), taught.back());
    FixedTextMeasurer fixed(7, 16);
    EXPECT_EQ(fixed.edges("abc", font), (std::vector<double>{0, 7, 14, 21}));
}
