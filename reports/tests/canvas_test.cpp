// The page canvas: grid mapping, line breaking, alignment, page files and their pixels, and
// the cached printer description it sizes its pages by.
#include "reports/canvas.h"
#include "support/colour.h"
#include "support/metafile.h"
#include "support/text1252.h"
#include "support/textmeasure.h"
#include "support/ui/printsetup.h"
#include "testsupport/childprocess.h"
#include "testsupport/testsupport.h"
#include "toolkit/impressora.h"
#include "toolkit/mensagens.h"
#include "toolkit/recursos.h"

#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace vorlap;

namespace {

// Widths that depend on the character and on the font: "i" 10, "." 2, every other character
// half the font's pixel size (41 points in the default font of the G1 grid).
class Medidor : public TextMeasurer {
public:
    // With the default G1 font of pixel size 82, "ab" is 82 wide and "ai." is 41 + 10 + 2 = 53.
    int lineWidth(std::string_view line, const QFont& font) override {
        int w = 0;
        for (char c : line)
            w += c == 'i' ? 10 : c == '.' ? 2 : font.pixelSize() / 2;
        return w;
    }
    int lineHeight(const QFont& font) override { return font.pixelSize(); }
};

// The same widths, told for every piece of a line at once, as a measurer that shapes a line
// once tells them: the lines break where they break when each piece is measured alone.
class MedidorDePedacos : public Medidor {
public:
    // The edges are running sums from 0, one after each character: "ab" gives 0, 41, 82.
    std::vector<double> edges(std::string_view line, const QFont& font) override {
        std::vector<double> e{0.0};
        for (std::size_t i = 0; i < line.size(); ++i)
            e.push_back(e.back() + lineWidth(line.substr(i, 1), font));
        return e;
    }
};

struct ComMedidor {
    // Puts the measurer in place for one scope and installs null when the scope ends, so it does
    // not outlive the test.
    explicit ComMedidor(std::shared_ptr<TextMeasurer> m) { installTextMeasurer(std::move(m)); }
    ~ComMedidor() { installTextMeasurer(nullptr); }
};

// A context that remembers what was asked of it.
class Espiao : public DeviceContext {
public:
    struct Texto {
        int x, y;
        std::string text;
        int fontHeight;
    };
    std::vector<Texto> textos;
    // The (-1,-1) marker before each moveTo point shows where every stroke starts in the flat
    // list.
    std::vector<QPoint> linhas; // moveTo / lineTo points in order; a moveTo starts with (-1,-1)
    std::vector<QRect> cheias;  // left, top, right, bottom as given
    bool extTextOut(int x, int y, unsigned, const QRect*, std::string_view text) override {
        // The current font's height is kept so a case can tell which font drew the text.
        textos.push_back({x, y, std::string(text), font().height});
        return true;
    }
    bool moveTo(int x, int y) override {
        linhas.push_back({-1, -1});
        linhas.push_back({x, y});
        return true;
    }
    bool lineTo(int x, int y) override {
        linhas.push_back({x, y});
        return true;
    }
    bool fillRect(int l, int t, int r, int b, HGDIOBJ) override {
        cheias.push_back(QRect(QPoint(l, t), QPoint(r, b)));
        return true;
    }
};

// Copies four bytes at the offset into an int32 in host byte order.
std::int32_t at32(const std::string& bytes, std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

} // namespace

TEST(Canvas, GridOfTheDefaultMarginsOnAPortraitPage) {
    IMPRESSORAEMF c;
    c.Cria({}, 4800, 6600, 7, 0, 0, 0, 120, 80, nullptr);
    struct Case {
        const char* what;
        int got, want;
    } cases[] = {
        {"left margin", c.nMargemEsq, 336},
        {"cell width", c.nLargChr, 37},
        {"cell height", c.nAltChr, 82},
        {"nXmax", c.nXmax(), 4775},
        {"nYmax", c.nYmax(), 6559},
        {"column 121", c.nXcol(121), 4776},
        {"line 3.5", c.nYlin(3.5), 205},
        {"line 1000000", c.nYlin(1000000), 6559},
        {"column 1000000", c.nXcol(1000000), 4775},
        {"column 1", c.nXcol(1), 336},
        {"line 1", c.nYlin(1), 0},
    };
    // Huge lines and columns are held at nYmax and nXmax, while column 121 (336 + 120 x 37) lies
    // one past nXmax.
    for (const Case& k : cases)
        EXPECT_EQ(k.got, k.want) << k.what;
    EXPECT_EQ(c.nPaginas(), 0);
    EXPECT_EQ(c.hDCemf, nullptr);
    // The default font fills one cell per character; pen solid black, brush light grey.
    const LogFont* f = gdiLogFont(c.oFonte->hHandle());
    ASSERT_NE(f, nullptr);
    // Negative heights and widths give the character size, one grid cell, in the usual LOGFONT
    // convention.
    EXPECT_EQ(f->height, -82);
    EXPECT_EQ(f->width, -37);
    EXPECT_EQ(f->weight, 400);
    EXPECT_EQ(f->quality, 2);
    EXPECT_EQ(f->charSet, 0);
    EXPECT_EQ(f->face, "Arial");
    EXPECT_EQ(*gdiLogPen(c.oCaneta->hHandle()), (LogPen{kPenSolid, 0, 0}));
    EXPECT_EQ(gdiLogBrush(c.oPincel->hHandle())->colour, NRGB(224, 224, 224));
    // The second argument scales the cell width and the third the cell height: 2 x 37 = 74 wide,
    // 82 / 2 = 41 high.
    const FontePtr big = c.CriaFonte("Courier New", 2, 0.5);
    EXPECT_EQ(gdiLogFont(big->hHandle())->height, -41);
    EXPECT_EQ(gdiLogFont(big->hHandle())->width, -74);
    EXPECT_EQ(gdiLogFont(big->hHandle())->face, "Courier New");
    // A new font has no uses until a canvas selects it.
    EXPECT_EQ(big->nRefs(), 0);
    c.Fim();
}

TEST(Canvas, LineBreaking) {
    // Every case runs under both measurers, so breaking with whole-line edges must give the lines
    // of one-piece measuring.
    for (const bool pedacos : {false, true}) {
        ComMedidor m(pedacos ? std::make_shared<MedidorDePedacos>() : std::make_shared<Medidor>());
        IMPRESSORAEMF c;
        c.Cria({}, 4800, 6600, 7, 0, 0, 0, 120, 80, nullptr); // letters 41, "i" 10, "." 2
        struct Case {
            const char* what;
            std::string text;
            double width; // points
            std::vector<std::string> lines;
        } cases[] = {
            {"CR LF breaks", "a\r\nb", 500, {"a", "b"}},
            {"CR alone breaks", "a\rb", 500, {"a", "b"}},
            {"LF alone stays", "a\nb", 500, {"a\nb"}},
            {"pieces lose trailing blanks", "ab  \rcd  ", 500, {"ab", "cd  "}},
            {"long word cut where it fits", "abcdefghij", 170, {"abcd", "efgh", "ij"}},
            {"break on a blank drops one blank", "abcd  ef", 170, {"abcd", " ef"}},
            {"word wrap", "ab cdef", 170, {"ab", "cdef"}},
            {"blank line inside stays", "a\r\rb", 500, {"a", "", "b"}},
            {"trailing blank lines go", "a\r\r  \r\t", 500, {"a"}},
            {"only the cap breaks: cap - 1", "........", 40, {"...", "...", ".."}},
            {"narrower than two i still ends", "ab cd", 15, {"a", "b", "c", "d"}},
            {"blank-only text", "    ", 15, {}},
        };
        for (const Case& k : cases) {
            // acLinTexto overwrites its width with the widest line, so each case gets its own
            // copy.
            double w = k.width;
            EXPECT_EQ(c.acLinTexto(k.text, w, true), k.lines) << k.what << " " << pedacos;
        }
        double untouched = 77;
        EXPECT_TRUE(c.acLinTexto("", untouched, true).empty());
        EXPECT_EQ(untouched, 77);
        // The widest line comes back in the unit asked: points, or columns of 37 points.
        double points = 500;
        // The widest line is "abcd", 4 x 41 = 164 points; in columns, 164 / 37.
        c.acLinTexto("ab\rabcd", points, true);
        EXPECT_EQ(points, 164);
        double columns = 10;
        c.acLinTexto("ab\rabcd", columns);
        EXPECT_DOUBLE_EQ(columns, 164.0 / 37);
        c.Fim();
    }
}

TEST(Canvas, AlignmentUsesTheCurrentFont) {
    ComMedidor m(std::make_shared<Medidor>());
    IMPRESSORAEMF c;
    c.Cria({}, 4800, 6600, 7, 0, 0, 0, 120, 80, nullptr);
    Espiao spy;
    c.DesenhaEm(&spy);
    // Before NovaPagina there is no page, so text is dropped.
    c.TextoAlin(5, 5, 10, 1, "abc"); // before any page: nothing
    EXPECT_TRUE(spy.textos.empty());
    c.NovaPagina();
    // Twice the cell both ways: letters 82 wide, height -164.
    const FontePtr big = c.CriaFonte({}, 2, 2); // letters 82 wide
    struct Case {
        const char* what;
        int alignment;
        FontePtr font;
        int x;
    } cases[] = {
        {"left", 0, {}, 1000},
        {"right", 1, {}, 1000 + 300 - 123},
        {"centred", 2, {}, 1000 + (300 - 123) / 2},
        {"right, other font: offset in the current one", 1, big, 1000 + 300 - 123},
        {"centred, other font", 2, big, 1000 + (300 - 123) / 2},
        {"wider than the box starts left of it", 1, nullptr, 1000 + 300 - 123},
    };
    for (const Case& k : cases) {
        spy.textos.clear();
        // The last argument takes 100 and 1000 as points, not grid units; "abc" is 123 wide in the
        // current font, so right alignment puts it at 1300 - 123 even when another font draws it.
        c.TextoAlin(100, 1000, 300, k.alignment, "abc", k.font, true);
        ASSERT_EQ(spy.textos.size(), 1u) << k.what;
        EXPECT_EQ(spy.textos[0].x, k.x) << k.what;
        EXPECT_EQ(spy.textos[0].y, 100) << k.what;
        EXPECT_EQ(spy.textos[0].fontHeight, k.font ? -164 : -82) << k.what;
    }
    // In grid units: line 2, column 3, four columns wide.
    spy.textos.clear();
    c.TextoAlin(2, 3, 4, 1, "ab");
    EXPECT_EQ(spy.textos.at(0).x, 336 + 2 * 37 + 4 * 37 - 82);
    EXPECT_EQ(spy.textos.at(0).y, 82);
    // A selected font becomes the current one.
    c.SelFonte(big);
    EXPECT_EQ(big->nRefs(), 1);
    spy.textos.clear();
    c.TextoAlin(100, 1000, 300, 1, "abc", {}, true);
    EXPECT_EQ(spy.textos.at(0).x, 1000 + 300 - 246);
    c.SelFonte(nullptr);
    EXPECT_EQ(big->nRefs(), 0);
    // Truncation: the first line that fits with room for the ellipsis, then the ellipsis.
    spy.textos.clear();
    // The ellipsis is measured like a letter, leaving 159 points: three letters (123) fit, four
    // (164) do not.
    c.TextoTruncado(100, 1000, 200, 0, "abcdefgh", {}, true);
    EXPECT_EQ(spy.textos.at(0).text, "abc"
                                     "\x85"); // 200 - 41 leaves room for three letters
    spy.textos.clear();
    c.TextoTruncado(100, 1000, 200, 0, "abc", {}, true);
    EXPECT_EQ(spy.textos.at(0).text, "abc");
    spy.textos.clear();
    // Text of blanks only is dropped, not drawn as an empty line.
    c.TextoTruncado(100, 1000, 20, 0, "      ", {}, true);
    EXPECT_TRUE(spy.textos.empty()); // only blanks: nothing drawn
    // Several lines, at most as many as asked, one grid line apart.
    spy.textos.clear();
    // Five columns are 185 points, too narrow for "ab cd" (205), which breaks at its blank; the
    // cap of two lines drops "ef" and "gh".
    c.LinsTxtAlin(3, 1, 2, 5, 0, "ab cd\ref\rgh");
    ASSERT_EQ(spy.textos.size(), 2u);
    EXPECT_EQ(spy.textos[0].text, "ab");
    EXPECT_EQ(spy.textos[1].text, "cd");
    EXPECT_EQ(spy.textos[1].y - spy.textos[0].y, 82);
    c.Fim();
}

TEST(Canvas, LinesBoxesAndFills) {
    IMPRESSORAEMF c;
    c.Cria({}, 4800, 6600, 7, 0, 0, 0, 120, 80, nullptr);
    Espiao spy;
    c.DesenhaEm(&spy);
    c.NovaPagina();
    // The page outline in white.
    EXPECT_EQ(spy.linhas,
              (std::vector<QPoint>{{-1, -1}, {0, 0}, {4799, 0}, {4799, 6599}, {0, 6599}, {0, 0}}));
    // NovaPagina leaves text drawing in transparent background mode.
    EXPECT_EQ(spy.bkMode(), kTransparent);
    spy.linhas.clear();
    c.LinhaHor(2);
    // A grid rule runs from the left margin to nXmax at the top of its line.
    EXPECT_EQ(spy.linhas, (std::vector<QPoint>{{-1, -1}, {336, 82}, {4775, 82}}));
    spy.linhas.clear();
    c.LinhaHor(100, 10, 20, {}, true);
    EXPECT_EQ(spy.linhas, (std::vector<QPoint>{{-1, -1}, {10, 100}, {20, 100}}));
    spy.linhas.clear();
    c.Caixa(1, 1, 3, 4);
    EXPECT_EQ(spy.linhas, (std::vector<QPoint>{
                              {-1, -1}, {336, 0}, {447, 0}, {447, 164}, {336, 164}, {336, 0}}));
    c.CaixaCheia(10.5, 2, 11, 3);
    EXPECT_EQ(spy.cheias.at(0), QRect(QPoint(373, 779), QPoint(410, 820)));
    c.FimPagina();
    spy.linhas.clear();
    // After FimPagina neither call draws: the only fill is the one from inside the page.
    c.Linha(1, 1, 2, 2);
    c.CaixaCheia(1, 1, 2, 2);
    EXPECT_TRUE(spy.linhas.empty()); // no page open: nothing
    EXPECT_EQ(spy.cheias.size(), 1u);
    c.Fim();
}

TEST(Canvas, PageFilesAndTheirHeaders) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    IMPRESSORAEMF c;
    // Each page asks the callback for its file name by page number.
    c.Cria([&](int page) { return nomePaginaRelatorio(folder, "Form1", page); }, 480, 660, 7, 0, 0,
           0, 48, 33, nullptr);
    EXPECT_EQ(nomePaginaRelatorio(folder, "Form1", 2), (dir / "Form1-002.emf").string());
    // Numbers are padded to three digits and grow past 999.
    EXPECT_EQ(nomePaginaRelatorio(folder, "Form1", 1000), (dir / "Form1-1000.emf").string());
    c.NovaPagina();
    c.Texto(2, 2, "Pontuação"_w);
    // A new page closes the one before; Fim closes page 2.
    c.NovaPagina(); // closes page 1
    c.Caixa(3, 3, 5, 10);
    c.Fim();
    for (int page : {1, 2}) {
        const std::string bytes = test::readFileBytes(nomePaginaRelatorio(folder, "Form1", page));
        // Each file has at least a full 88-byte header, starts with record type 1 and bounds from
        // 0,0 to the page size less one, and carries the " EMF" signature at offset 40.
        ASSERT_GE(bytes.size(), 88u) << page;
        EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
        EXPECT_EQ(at32(bytes, 8), 0);
        EXPECT_EQ(at32(bytes, 12), 0);
        EXPECT_EQ(at32(bytes, 16), 479);
        EXPECT_EQ(at32(bytes, 20), 659);
        EXPECT_EQ(bytes.substr(40, 4), " EMF");
        // The 7s prove that LEHEMF wrote the bounds it returns.
        int l = 7, t = 7, r = 7, b = 7, fl, ft, fr, fb;
        EXPECT_TRUE(LEHEMF(nomePaginaRelatorio(folder, "Form1", page), l, t, r, b, fl, ft, fr, fb));
        EXPECT_EQ(r, 479);
        EXPECT_EQ(b, 659);
    }
    // An independent reader finds the text where it was drawn.
    const std::string svg = (dir / "p.svg").string();
    vorlap::test::ChildProcess conv;
    conv.start("emf2svg-conv",
               {"-i", QString::fromStdString(nomePaginaRelatorio(folder, "Form1", 1)), "-o",
                QString::fromStdString(svg)});
    // Waits up to 30 seconds for the converter.
    ASSERT_TRUE(conv.waitForFinished(30000));
    EXPECT_TRUE(
        QString::fromUtf8(test::readFileBytes(svg)).contains(QString::fromUtf8("Pontuação")));
    // Dropping the report deletes its pages.
    IMPRESSORAEMF d;
    d.Cria([&](int page) { return nomePaginaRelatorio(folder, "Drop", page); }, 100, 100, 0, 0, 0,
           0, 10, 10, nullptr);
    for (int i = 0; i < 3; ++i)
        d.NovaPagina();
    // Fim(true) deletes every page file of this report, but leaves the other report's pages.
    d.Fim(true);
    for (int page = 1; page <= 3; ++page)
        EXPECT_FALSE(std::filesystem::exists(nomePaginaRelatorio(folder, "Drop", page)));
    EXPECT_TRUE(std::filesystem::exists(nomePaginaRelatorio(folder, "Form1", 1)));
    // A page that cannot be recorded still counts.
    IMPRESSORAEMF e;
    // The name lies under folders that do not exist, so no page can be recorded.
    e.Cria([&](int) { return (dir / "no" / "such" / "x.emf").string(); }, 100, 100, 0, 0, 0, 0, 10,
           10, nullptr);
    e.NovaPagina();
    EXPECT_EQ(e.nPaginas(), 1);
    EXPECT_EQ(e.hDCemf, nullptr);
    // Drawing with no recording context must still go through.
    e.Texto(1, 1, "x");
    e.Fim();
}

TEST(Canvas, PlayedPageEqualsTheDirectDrawing) {
    test::TempDir dir;
    const std::string file = (dir / "R-001.emf").string();
    constexpr int W = 480, H = 660;
    // One drawing, recorded to a file once and drawn straight onto an image once.
    auto draw = [](IMPRESSORAEMF& c) {
        c.Texto(1, 1, "Pontuação"_w);
        c.TextoAlin(3, 1, 40, 1, "Ação à direita"_w);
        c.TextoAlin(4, 1, 40, 2, "…centrado…"_w, c.CriaFonte("Times New Roman", 1.5, 1.5));
        c.TextoTruncado(5, 1, 10, 0, "um texto comprido demais para a caixa");
        c.LinsTxtAlin(6, 2, 3, 20, 0, "Pontos fortes e oportunidades de melhoria do item");
        c.LinhaHor(10);
        c.Linha(11, 1, 15, 30, CANETAWIN32::Cria(kPenDot, 0, NRGB(0, 0, 200), true));
        c.Caixa(12, 5, 16, 20);
        c.CaixaCheia(17, 5, 20, 20);
        c.CaixaCheia(21, 5, 22, 30, PINCELWIN32::Cria(NRGB(250, 220, 0), true));
        c.SelCaneta(CANETAWIN32::Cria(kPenSolid, 3, NRGB(0, 120, 0), true));
        c.Caixa(23, 2, 30, 46);
    };
    IMPRESSORAEMF recorded;
    recorded.Cria([&](int) { return file; }, W, H, 7, 0, 0, 0, 48, 33, nullptr);
    recorded.NovaPagina();
    draw(recorded);
    recorded.Fim();

    QImage direct(W, H, QImage::Format_RGB32);
    direct.fill(Qt::white);
    {
        DeviceContext dc(&direct);
        IMPRESSORAEMF c;
        c.Cria({}, W, H, 7, 0, 0, 0, 48, 33, nullptr);
        c.DesenhaEm(&dc);
        c.NovaPagina();
        draw(c);
        c.Fim();
    }
    QImage played(W, H, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        DeviceContext dc(&played);
        const HENHMETAFILE h = W32_GETENHMETAFILE(file);
        ASSERT_NE(h, 0u);
        // The file is played over the whole image, so each recorded pixel lands on its own place.
        EXPECT_TRUE(W32_PLAYENHMETAFILE(&dc, h, 0, 0, W - 1, H - 1));
        W32_DELETEENHMETAFILE(h);
    }
    int differ = 0, drawn = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (direct.pixel(x, y) != played.pixel(x, y)) ++differ;
            if (played.pixel(x, y) != qRgb(255, 255, 255)) ++drawn;
        }
    EXPECT_EQ(differ, 0);
    // Guards against both images being blank and therefore equal.
    EXPECT_GT(drawn, 1000);
    EXPECT_EQ(played.pixel(33 + 5 * 10 + 3, 16 * 20 + 5), qRgb(224, 224, 224)); // grey fill
    EXPECT_EQ(played.pixel(33 + 5 * 10 + 3, 20 * 20 + 5), qRgb(250, 220, 0));
}

TEST(PrinterCache, NoPrinterWarnsOnceAndAssumesAPortraitPage) {
    // Runs only where no printer is installed.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a printer is installed";
    // An empty file name turns the PDF printer off, so there is none to ask.
    usePdfPrinter("");
    std::vector<std::string> alerts;
    const MessageSink old = installMessageSink([&](const Mensagem& m) {
        alerts.push_back(m.texto);
        return 1;
    });
    std::string name = "x";
    int w = 0, h = 0, wmm = 9, hmm = 9;
    bool portrait = false;
    // Two queries, one alert.
    INFOIMP(true, name, w, h, wmm, hmm, portrait);
    INFOIMP(false, name, w, h, wmm, hmm, portrait);
    installMessageSink(old);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind(
                  "Não foi possível obter informações da impressora selecionada para o "_w, 0),
              0u);
    EXPECT_NE(
        alerts[0].find(
            "."
            "\r"
            "A preparação e visualização de páginas de formulários será possível, mas a impressão não."_w),
        std::string::npos);
    EXPECT_EQ(name, "");
    // With no printer the cache assumes a portrait page of 1273 x 1800 points and no paper size in
    // millimetres.
    EXPECT_EQ(w, 1273);
    EXPECT_EQ(h, 1800);
    EXPECT_EQ(wmm, 0);
    EXPECT_EQ(hmm, 0);
    EXPECT_TRUE(portrait);
}

TEST(PrinterCache, APdfFileIsAPrinterAndLandscapeIsCachedPortraitFirst) {
    test::TempDir dir;
    // A PDF file takes the place of the printer; its name shows as "PDF: " with the file name.
    usePdfPrinter((dir / "saida.pdf").string());
    std::string name;
    int w = 0, h = 0, wmm = 0, hmm = 0;
    bool portrait = false;
    INFOIMP(true, name, w, h, wmm, hmm, portrait);
    EXPECT_EQ(name, "PDF: saida.pdf");
    EXPECT_EQ(w, 9583);
    EXPECT_EQ(h, 13699);
    EXPECT_EQ(wmm, 210);
    EXPECT_EQ(hmm, 297);
    EXPECT_TRUE(portrait);
    EXPECT_EQ(W32_PRINTERORIENTATION(2), 1);
    // After the switch to landscape only the flag changes; sizes stay narrow side first.
    INFOIMP(true, name, w, h, wmm, hmm, portrait);
    EXPECT_FALSE(portrait);
    EXPECT_EQ(w, 9583); // swapped back: the narrow side first
    EXPECT_EQ(h, 13699);
    EXPECT_EQ(wmm, 210);
    // Back to portrait so later tests see the default orientation.
    W32_PRINTERORIENTATION(1);
    // A long file name is cut to 31 bytes.
    usePdfPrinter((dir / "um-nome-de-arquivo-bem-comprido-demais.pdf").string());
    INFOIMP(true, name, w, h, wmm, hmm, portrait);
    // Names are cut to 31 bytes.
    EXPECT_EQ(name, std::string("PDF: um-nome-de-arquivo-bem-comprido-demais.pdf").substr(0, 31));

    // The canvas of a report: folder, title note, margins of the settings.
    usePdfPrinter((dir / "saida.pdf").string());
    INFOIMP(true);
    std::string folder = dir.path().string();
    std::string title = "Formulário 1"_w;
    // SWIMPWMF adds the resolution note to the title it is given; the margin is 7 % of 9583,
    // 670.81, cut to 670.
    auto canvas = SWIMPWMF(folder, title, "Form1", 120, 80, true);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(title, "Formulário 1 (otimizado para resolução de 9583 x 13699 pontos)"_w);
    EXPECT_EQ(canvas->nLargDef, 9583);
    EXPECT_EQ(canvas->nMargemEsq, 670); // 7 % of 9583
    EXPECT_EQ(canvas->bNomeArqs(2), (dir / "Form1-002.emf").string());
    canvas->Fim();
    title = "Formulário 1"_w;
    // A landscape canvas swaps the printer's width and height.
    auto landscape = SWIMPWMF(folder, title, "Form1", 120, 80, false);
    EXPECT_EQ(title, "Formulário 1 (otimizado para resolução de 13699 x 9583 pontos)"_w);
    EXPECT_EQ(landscape->nLargDef, 13699);
    EXPECT_EQ(landscape->nAltDef, 9583);
    landscape->Fim();
    // Turns the PDF printer off again so later tests find none.
    usePdfPrinter("");
}
