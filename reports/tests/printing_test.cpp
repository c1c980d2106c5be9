// The print dialog's checks and the printing loop: order, orientation, placement on the
// paper, and whole jobs printed into a PDF file.
#include "relatorio.h"
#include "reports/formularios.h"
#include "reports/printing.h"
#include "support/gdi.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/ui/printsetup.h"
#include "testsupport/tela.h"
#include "testsupport/testsupport.h"
#include "toolkit/controles.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/metrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace vorlap;

namespace {

using Ordem = std::vector<std::pair<int, int>>;

// Collects the messages; restores the dialogs when done.
struct Mensagens {
    // The text of every message, in order.
    std::vector<std::string> textos;
    MessageSink antigo;
    // Each message is recorded and answered with 1 in place of a dialog; the previous sink is kept
    // and restored on destruction.
    Mensagens() {
        antigo = installMessageSink([this](const Mensagem& m) {
            textos.push_back(m.texto);
            return 1;
        });
    }
    ~Mensagens() { installMessageSink(antigo); }
};

// Points printing at a PDF file for the object's lifetime; the destructor sets the empty name
// back, leaving no PDF printer.
struct ImpressoraPdf {
    std::string arquivo;
    explicit ImpressoraPdf(const std::string& file) : arquivo(file) {
        usePdfPrinter(file);
        INFOIMP(true);
    }
    ~ImpressoraPdf() { usePdfPrinter(""); }
};

// Runs pdftotext on each page alone, writing to standard output, and keeps the text from "PAGINA "
// to the end of its line, or "?" when absent; a page reading "PAGINA DOIS" followed by a line
// break gives "PAGINA DOIS", and with no line end the rest of the text is kept.
std::vector<std::string> textosPorPagina(const std::string& pdf, int pages) {
    std::vector<std::string> out;
    for (int k = 1; k <= pages; ++k) {
        std::string t =
            test::poppler("pdftotext", {"-f", QString::number(k), "-l", QString::number(k),
                                        QString::fromStdString(pdf), "-"});
        const std::size_t at = t.find("PAGINA ");
        out.push_back(at == std::string::npos ? std::string("?")
                                              : t.substr(at, t.find_first_of("\r\n\f", at) - at));
    }
    return out;
}

int paginasPdf(const std::string& pdf) {
    const std::string info = test::poppler("pdfinfo", {QString::fromStdString(pdf)});
    const std::size_t at = info.find("Pages:");
    // 6 is the length of "Pages:"; atoi skips the padding spaces. Returns -1 when pdfinfo printed
    // no page count, as for a file that is not a PDF.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

} // namespace

TEST(PrintOrder, CopiesAreCollatedAscendingOrDescending) {
    struct Case {
        const char* what;
        int count;
        std::string list;
        int copies;
        bool descending;
        // The expected (page, copy) pairs, in print order.
        Ordem order;
    } cases[] = {
        {"3, 1 twice", 3, "3, 1", 2, false, {{1, 1}, {3, 1}, {1, 2}, {3, 2}}},
        {"3, 1 twice descending", 3, "3, 1", 2, true, {{3, 1}, {1, 1}, {3, 2}, {1, 2}}},
        {"all", 3, "1-3", 1, false, {{1, 1}, {2, 1}, {3, 1}}},
        {"outside pages ignored", 5, "2, 7", 1, false, {{2, 1}}},
        {"backwards range", 4, "4-2", 1, false, {{2, 1}, {3, 1}, {4, 1}}},
        {"nothing selected", 5, "0, 7", 3, false, {}},
    };
    // The cases show copies collated, each copy running the whole list before the next; a list
    // like "3, 1" printed ascending unless descending is set; pages outside 1..count dropped, so
    // "2, 7" of five gives page 2 only; "4-2" read as 2 to 4; and no valid page giving an empty
    // order whatever the copy count.
    for (const Case& k : cases)
        EXPECT_EQ(ordemImpressao(k.count, k.list, k.copies, k.descending), k.order) << k.what;
    // The label names the copy only from copy 2 on.
    EXPECT_EQ(cRotuloImpressao(1, 2), "Imprimindo página 1 (cópia 2)"_w);
    EXPECT_EQ(cRotuloImpressao(3, 1), "Imprimindo página 3"_w);
}

TEST(PrintOrder, OrientationOfEachPage) {
    struct Case {
        int choice, w, h;
        bool portrait;
    } cases[] = {
        {1, 4800, 6600, true},  {1, 6600, 4800, false}, {1, 5000, 5000, false},
        {2, 4800, 6600, false}, {2, 6600, 4800, true},  {2, 5000, 5000, true},
        {3, 6600, 4800, true},  {4, 4800, 6600, false},
    };
    // Paper 4800 x 6600 in every case. Choice 1 is portrait only for a page taller than wide, so a
    // square page goes landscape; choice 2 is its inverse, square pages portrait; 3 gives portrait
    // and 4 landscape whatever the page.
    for (const Case& k : cases)
        EXPECT_EQ(paginaEmRetrato(k.choice, k.w, k.h, 4800, 6600), k.portrait)
            << k.choice << " " << k.w << "x" << k.h;
}

TEST(PrintOrder, PlacementOnThePaper) {
    // A 6600 x 4800 page on 4800 x 6600 paper, not fitted: scaled to the paper's width, its height
    // is 4800 * 4800 / 6600 = 3490.9, rounded to 3491; centred, its top is (6600 - 3491) / 2 =
    // 1554. The window keeps the page's own 6600 x 4800.
    const Enquadramento e = enquadraPagina(true, 4800, 6600, 6600, 4800, false, true);
    EXPECT_EQ(e.nLargPapel, 4800);
    EXPECT_EQ(e.nAltPapel, 6600);
    EXPECT_EQ(e.nLargVp, 4800);
    EXPECT_EQ(e.nAltVp, 3491);
    EXPECT_EQ(e.nXvp, 0);
    EXPECT_EQ(e.nYvp, 1554);
    EXPECT_EQ(e.nLargJan, 6600);
    EXPECT_EQ(e.nAltJan, 4800);
    // With centring off the page sits at the top.
    const Enquadramento topLeft = enquadraPagina(true, 4800, 6600, 6600, 4800, false, false);
    EXPECT_EQ(topLeft.nYvp, 0);
    // With the first argument false the paper comes out turned to 6600 x 4800, the page's own
    // shape, so the fitted page fills it with no offset.
    const Enquadramento fit = enquadraPagina(false, 4800, 6600, 6600, 4800, true, true);
    EXPECT_EQ(fit.nLargPapel, 6600);
    EXPECT_EQ(fit.nAltPapel, 4800);
    EXPECT_EQ(fit.nLargVp, 6600);
    EXPECT_EQ(fit.nAltVp, 4800);
    EXPECT_EQ(fit.nXvp, 0);
}

TEST(PrintDialogChecks, RefusalsInOrder) {
    test::TempDir dir;
    ImpressoraPdf pdf((dir / "x.pdf").string());
    Mensagens m;
    std::string list;
    // Arguments as used here: 5 pages, page 2 current, choice 3 (the list), then the list text and
    // the copy count. A blank list is refused.
    EXPECT_FALSE(LVRFSELPGIMP(5, 2, 3, list, nullptr, nullptr, nullptr, "   ", 1));
    // Neither 0 nor 7 lies in 1..5, so this list is refused too.
    EXPECT_FALSE(LVRFSELPGIMP(5, 2, 3, list, nullptr, nullptr, nullptr, "0, 7", 1));
    // One page in range is enough: the list comes back trimmed with 7 still in it, and
    // ordemImpressao drops 7 when printing.
    EXPECT_TRUE(LVRFSELPGIMP(5, 2, 3, list, nullptr, nullptr, nullptr, " 2, 7 ", 1));
    EXPECT_EQ(list, "2, 7");
    // Zero copies is refused, giving the third message.
    EXPECT_FALSE(LVRFSELPGIMP(5, 2, 1, list, nullptr, nullptr, nullptr, "", 0));
    // Choice 1 fills the list with the whole range and choice 2 with the current page.
    EXPECT_TRUE(LVRFSELPGIMP(5, 2, 1, list, nullptr, nullptr, nullptr, "", 1));
    EXPECT_EQ(list, "1-5");
    EXPECT_TRUE(LVRFSELPGIMP(5, 2, 2, list, nullptr, nullptr, nullptr, "", 1));
    EXPECT_EQ(list, "2");
    const std::vector<std::string> want = {
        "Informe quais páginas deseja imprimir."_w,
        "Especifique somente números de páginas entre 1 e 5."_w,
        "Informe quantas cópias de cada página deseja imprimir."_w,
    };
    // One message per refusal, in order; accepted calls add none.
    EXPECT_EQ(m.textos, want);

    // The printer changed in another window after the dialog showed its description.
    int state = 1;
    auto* dialog =
        (new CAIXADIALOGO)->Cria("T", POS_CENTRO, POS_CENTRO, TAM_AUTO, TAM_AUTO, 0, 0, 1);
    (void)state;
    // The label shows the printer description as the dialog would, and the check compares it with
    // the printer now in force.
    auto* label =
        (new ROTULO)->Cria(cDescricaoImpressora(), POS_ESQUERDA, TAM_AUTO, TAM_AUTO, dialog);
    // Printer, paper in millimetres and page in points, separated by "\r\n".
    EXPECT_EQ(label->cTexto(), "PDF: x.pdf\r\n210 x 297 mm\r\n9583 x 13699 pontos");
    m.textos.clear();
    // A printer change behind the dialog makes the label's description stale.
    usePdfPrinter((dir / "y.pdf").string());
    INFOIMP(true);
    // The stale label is refused once with the two-line warning and rewritten; the next call, with
    // the label current, passes.
    EXPECT_FALSE(LVRFSELPGIMP(5, 2, 1, list, label, nullptr, nullptr, "", 1));
    ASSERT_EQ(m.textos.size(), 1u);
    EXPECT_EQ(m.textos[0], "A configuração de impressora foi alterada em outra janela."_w + "\r" +
                               "Verifique a configuração atualizada antes de continuar."_w);
    EXPECT_EQ(label->cTexto(), "PDF: y.pdf\r\n210 x 297 mm\r\n9583 x 13699 pontos");
    EXPECT_TRUE(LVRFSELPGIMP(5, 2, 1, list, label, nullptr, nullptr, "", 1));
    dialog->Fim();
}

TEST(PrintDialogChecks, NoPrinterDescription) {
    // Runs only where the system has no printer; otherwise skipped.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a printer is installed";
    Mensagens m;
    usePdfPrinter("");
    INFOIMP(true);
    // Placeholders for printer and paper, and a page size in points.
    EXPECT_EQ(cDescricaoImpressora(), "(nenhum)\r\n(indeterminado)\r\n1273 x 1800 pontos");
    // Printing then ends with the loop's warning.
    test::TempDir dir;
    const auto files = test::relatorioTresPaginas(dir.path().string());
    m.textos.clear();
    // With the trailing true this job, like ThreePagesIntoAPdf's, runs with no dialog answered;
    // here it stops at the start.
    SELPAGSIMP("Teste", dir.path().string(), files, 1, nullptr, true);
    // Exactly one message: the printer could not be initialised.
    ASSERT_EQ(m.textos.size(), 1u);
    EXPECT_EQ(m.textos[0], "Não foi possível inicializar a impressora."_w + "\r" +
                               "A impressão foi cancelada."_w);
}

TEST(PrintJob, ThreePagesIntoAPdfEachInItsOrientation) {
    test::TempDir dir;
    const std::string pdf = (dir / "tres.pdf").string();
    const auto files = test::relatorioTresPaginas(dir.path().string());
    {
        // Printer and message collector live only in this block, ended before the PDF is read.
        ImpressoraPdf printer(pdf);
        Mensagens m;
        SELPAGSIMP("Formulário 1"_w, dir.path().string(), files, 1, nullptr, true);
        EXPECT_TRUE(m.textos.empty());
        // The printer stands as it stood before the job.
        std::string name(32, '\0');
        long w, h, wmm, hmm, orientation = 0;
        ASSERT_TRUE(W32_PRINTERINFORMATION(name, w, h, wmm, hmm, orientation));
        EXPECT_EQ(orientation, 1);
    }
    // pdfinfo gives sizes in points: 595 x 842 is A4 portrait and 842 x 595 A4 landscape, so page
    // 1 prints portrait and pages 2 and 3 landscape.
    EXPECT_EQ(paginasPdf(pdf), 3);
    const std::string info =
        test::poppler("pdfinfo", {"-f", "1", "-l", "3", QString::fromStdString(pdf)});
    EXPECT_NE(info.find("Page    1 size:  595 x 842"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  842 x 595"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    3 size:  842 x 595"), std::string::npos) << info;
    EXPECT_NE(info.find("Formulário 1"), info.find("Title:")) << info; // the job's name
    EXPECT_NE(info.find("Formulário 1"), std::string::npos) << info;
    // Each page carries its own text, in order.
    EXPECT_EQ(textosPorPagina(pdf, 3),
              (std::vector<std::string>{"PAGINA UM", "PAGINA DOIS", "PAGINA TRES"}));
}

TEST(PrintJob, ListCopiesAndOrder) {
    test::TempDir dir;
    const auto files = test::relatorioTresPaginas(dir.path().string());
    // "3, 1" twice gives four pages collated; descending reverses the order within each copy, as
    // the ordemImpressao cases show.
    for (bool descending : {false, true}) {
        const std::string pdf = (dir / (descending ? "desc.pdf" : "asc.pdf")).string();
        {
            ImpressoraPdf printer(pdf);
            OpcoesImpressao o;
            o.cPaginas = "3, 1";
            o.nCopias = 2;
            o.lDecrescente = descending;
            // Page 3 is passed as the current page; the list in o decides what prints.
            IMPSELPAGS("Teste", dir.path().string(), files, 3, o, nullptr);
        }
        const std::vector<std::string> want =
            descending
                ? std::vector<std::string>{"PAGINA TRES", "PAGINA UM", "PAGINA TRES", "PAGINA UM"}
                : std::vector<std::string>{"PAGINA UM", "PAGINA TRES", "PAGINA UM", "PAGINA TRES"};
        EXPECT_EQ(paginasPdf(pdf), 4);
        EXPECT_EQ(textosPorPagina(pdf, 4), want);
    }
}

TEST(PrintJob, ScaledAndCentredPagesLeaveBands) {
    test::TempDir dir;
    const auto files = test::relatorioTresPaginas(dir.path().string());
    const std::string pdf = (dir / "centro.pdf").string();
    {
        ImpressoraPdf printer(pdf);
        OpcoesImpressao o;
        o.cPaginas = "2";
        o.nOrientacao = 3; // portrait for all: the landscape page is scaled down and centred
        o.lAjusta = false;
        o.lCentra = true;
        IMPSELPAGS("Teste", dir.path().string(), files, 3, o, nullptr);
    }
    ASSERT_EQ(paginasPdf(pdf), 1);
    const std::string png = (dir / "centro").string();
    // Rendered at 30 dpi into one image; pdftoppm appends ".png" to the name given.
    test::poppler("pdftoppm", {"-r", "30", "-png", "-singlefile", QString::fromStdString(pdf),
                               QString::fromStdString(png)});
    QImage image(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(image.isNull());
    const int W = image.width(), H = image.height();
    // Page pixels are strongly blue with little red; white paper fails on its high red.
    auto dark = [&](int x, int y) {
        return qBlue(image.pixel(x, y)) > 80 && qRed(image.pixel(x, y)) < 60;
    };
    // White bands above and below, the dark page across the whole width in the middle.
    EXPECT_FALSE(dark(W / 2, H / 10));
    EXPECT_FALSE(dark(W / 2, H - H / 10));
    EXPECT_TRUE(dark(W / 2, H / 2));
    // Across the printable width (the paper keeps the printer's small margins).
    EXPECT_TRUE(dark(W / 20, H / 2));
    EXPECT_TRUE(dark(W - W / 20, H / 2));
    // First and last dark rows down the middle column.
    int first = -1, last = -1;
    for (int y = 0; y < H; ++y)
        if (dark(W / 2, y)) {
            if (first < 0) first = y;
            last = y;
        }
    // The band is centred: as much white above as below (within a pixel or two of rounding).
    EXPECT_NEAR(first, H - 1 - last, 3);
    // Fitted to the paper's width the page takes about 3491 / 6600 of its height, so each band is
    // nearly a quarter, above a fifth even with the printer's margins.
    EXPECT_GT(first, H / 5);
}

// A page printed at 1200 dpi and looked at at 300 dpi: the dotted rule shows its dots (light gaps
// between darker dots along the rule), the solid rule below it none.
TEST(PrintJob, DottedRulesPrintAsDots) {
    test::TempDir dir;
    // The name a report page 1 of "Form2" gets in the folder, so IMPSELPAGS reads it like any
    // page.
    const std::string page = nomePaginaRelatorio(dir.path().string(), "Form2", 1);
    {
        IMPRESSORAEMF c;
        // The callback gives the file name for each page number; every page here goes to the one
        // name.
        c.Cria([&](int) { return page; }, 4800, 6600, 0, 0, 0, 0, 40, 40, nullptr);
        c.NovaPagina();
        // A rule drawn with the dotted pen, and below it one with the default pen.
        c.LinhaHor(10, 1, 40, CANETAWIN32::Cria(kPenDot, 0, 0, true));
        c.LinhaHor(30, 1, 40);
        // The EMF is ended before printing reads it.
        c.Fim();
    }
    const std::string pdf = (dir / "pontilhado.pdf").string();
    {
        ImpressoraPdf printer(pdf);
        OpcoesImpressao o;
        o.cPaginas = "1";
        IMPSELPAGS("Teste", dir.path().string(), {page}, 1, o, nullptr);
    }
    ASSERT_EQ(paginasPdf(pdf), 1);
    const std::string png = (dir / "pontilhado").string();
    // Rendered at 300 dpi in grey levels, one image.
    test::poppler("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile",
                               QString::fromStdString(pdf), QString::fromStdString(png)});
    QImage image(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(image.isNull());
    // The rows the rules lie on: marked over more than a third of the width.
    std::vector<int> rules;
    for (int y = 0; y < image.height(); ++y) {
        int marked = 0;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 250) ++marked;
        if (marked > image.width() / 3 && (rules.empty() || rules.back() < y - 1))
            rules.push_back(y);
    }
    // Exactly two rules found: the dotted one first, the solid one second.
    ASSERT_EQ(rules.size(), 2u);
    // Counts gaps along a row: a pixel darker than 215 arms the count and the next pixel at 245 or
    // lighter adds one gap and disarms it, so greys in between change nothing; 200, 230, 250, 200,
    // 250 give 2 gaps.
    auto gaps = [&](int y) {
        int n = 0;
        bool dark = false;
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(image.pixel(x, y));
            if (g < 215) dark = true;
            if (g >= 245 && dark) {
                ++n;
                dark = false;
            }
        }
        return n;
    };
    // Over a hundred gaps on the dotted rule; at most one on the solid rule.
    EXPECT_GT(gaps(rules[0]), 100);
    EXPECT_LE(gaps(rules[1]), 1);
}

TEST(PrintJob, UnreadablePagesAreSkippedAndCancelKeepsWhatWasPrinted) {
    test::TempDir dir;
    auto files = test::relatorioTresPaginas(dir.path().string());
    // A path to a file that does not exist, made page 2 of four.
    files.insert(files.begin() + 1, (dir / "sumiu.emf").string());
    const std::string pdf = (dir / "pulo.pdf").string();
    {
        ImpressoraPdf printer(pdf);
        OpcoesImpressao o;
        o.cPaginas = "1-4";
        IMPSELPAGS("Teste", dir.path().string(), files, 4, o, nullptr);
    }
    // "1-4" prints three pages: the missing one is skipped and the others keep their order.
    EXPECT_EQ(paginasPdf(pdf), 3);
    EXPECT_EQ(textosPorPagina(pdf, 3),
              (std::vector<std::string>{"PAGINA UM", "PAGINA DOIS", "PAGINA TRES"}));

    // "Cancelar" while page 1 prints: the job ends with that page, a valid PDF.
    const std::string cut = (dir / "cancelado.pdf").string();
    {
        ImpressoraPdf printer(cut);
        // With interval 0 the timer fires whenever the event loop idles, including the loops run
        // while the job prints.
        QTimer clicker;
        bool clicked = false, stillShown = false, busy = false;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            // clicked stops it after the first cancel; busy keeps it from running again inside
            // itself, since processEvents below can fire it.
            if (clicked || busy) return;
            busy = true;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible()) continue;
                bool onPage1 = false;
                for (QLabel* l : top->findChildren<QLabel*>())
                    if (l->text() == QString::fromUtf8("Imprimindo página 1")) onPage1 = true;
                if (!onPage1) continue;
                // The examiner cannot close the progress dialog; only "Cancelar" acts.
                top->close();
                QApplication::processEvents();
                // Records whether the progress dialog is still shown after the close request.
                stillShown = top->isVisible() &&
                             top->windowTitle() == QString::fromUtf8("Progresso da impressão");
                for (QPushButton* b : top->findChildren<QPushButton*>())
                    if (b->text() == "Cancelar") {
                        clicked = true;
                        b->click();
                    }
            }
            busy = false;
        });
        clicker.start(0);
        OpcoesImpressao o;
        o.cPaginas = "1-3";
        IMPSELPAGS("Teste", dir.path().string(), test::relatorioTresPaginas(dir.path().string()), 3,
                   o, nullptr);
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(stillShown);
    }
    // Only page 1 was printed, and the cut file still reads as a PDF.
    EXPECT_EQ(paginasPdf(cut), 1);
    EXPECT_EQ(textosPorPagina(cut, 1), (std::vector<std::string>{"PAGINA UM"}));
}

TEST(PrintJob, AJobThatCannotStartIsTold) {
    test::TempDir dir;
    const auto files = test::relatorioTresPaginas(dir.path().string());
    // The output lies in folders that do not exist, so the job cannot start.
    ImpressoraPdf printer((dir / "no" / "such" / "folder" / "x.pdf").string());
    Mensagens m;
    OpcoesImpressao o;
    o.cPaginas = "2"; // a landscape page: the printer turns, and turns back
    IMPSELPAGS("Teste", dir.path().string(), files, 3, o, nullptr);
    // One message, and the printer's orientation back at 1.
    ASSERT_EQ(m.textos.size(), 1u);
    EXPECT_EQ(m.textos[0], "Não foi possível inicializar a impressora."_w + "\r" +
                               "A impressão foi cancelada."_w);
    std::string name(32, '\0');
    long w, h, wmm, hmm, orientation = 0;
    ASSERT_TRUE(W32_PRINTERINFORMATION(name, w, h, wmm, hmm, orientation));
    EXPECT_EQ(orientation, 1);
}

TEST(PrintDialog, ChoicesFieldsAndChecks) {
    // The options stand right of both the pages and the printer groups: wider than 800 pixels.
    const test::Tela1024 tela;
    test::TempDir dir;
    ImpressoraPdf printer((dir / "d.pdf").string());
    Mensagens m;
    auto files = test::relatorioTresPaginas(dir.path().string());
    // Copies of the first two pages bring the job to five, so the first choice reads "5 no total".
    files.push_back(files[0]);
    files.push_back(files[1]); // five pages
    struct Visto {
        bool found = false, centreOffAtFirst = false, centreOnAfterUntick = false;
        bool listOffAtFirst = false, listOnAfterThird = false, focusOnListAfterRefusal = false;
        bool focusOnListAfterThird = false;
        std::vector<std::string> captions;
    } v;
    // SELPAGSIMP does not return while the dialog is open, so the checks run from a timer inside
    // its loop; with no dialog or a control missing the timer returns early, leaving flags false
    // for the assertions to catch.
    QTimer::singleShot(300, [&] {
        QWidget* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == "Imprimir") dialog = top;
        if (!dialog) return;
        v.found = true;
        QCheckBox *fit = nullptr, *centre = nullptr;
        for (QCheckBox* c : dialog->findChildren<QCheckBox*>()) {
            v.captions.push_back(fromQString(c->text()));
            if (c->text().startsWith("Ajustar")) fit = c;
            if (c->text().startsWith("Centralizar")) centre = c;
        }
        QRadioButton* third = nullptr;
        for (QRadioButton* r : dialog->findChildren<QRadioButton*>()) {
            v.captions.push_back(fromQString(r->text()));
            if (r->text().startsWith(QString::fromUtf8("Páginas selecionadas"))) third = r;
        }
        QLineEdit* list = nullptr;
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
            if (e->maxLength() == 40 || (!list && e->width() > 100)) list = e;
        if (!fit || !centre || !third || !list) return;
        v.centreOffAtFirst = !centre->isEnabled();
        // A click 5 pixels in from the left at mid-height, where the box sits, unticks "Ajustar",
        // which enables "Centralizar".
        QTest::mouseClick(fit, Qt::LeftButton, {}, QPoint(5, fit->height() / 2));
        v.centreOnAfterUntick = centre->isEnabled();
        v.listOffAtFirst = !list->isEnabled();
        // Choosing the third option enables the list and moves the focus into it.
        QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(5, third->height() / 2));
        v.listOnAfterThird = list->isEnabled();
        v.focusOnListAfterThird = dialog->focusWidget() == list;
        list->setFocus();
        // "0, 7" is refused with the range message and the focus goes back to the list; the dialog
        // stays open for Cancelar to close it.
        QTest::keyClicks(list, "0, 7");
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Ok") b->click();
        QApplication::processEvents();
        v.focusOnListAfterRefusal = dialog->focusWidget() == list;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Cancelar") b->click();
    });
    SELPAGSIMP("Teste", dir.path().string(), files, 2, nullptr);
    ASSERT_TRUE(v.found);
    for (const char* caption :
         {"Todas (5 no total)", "Somente a página atual (página 2)",
          "Páginas selecionadas abaixo (exemplo: 1, 4-6):", "Automática normal",
          "Automática invertida", "Retrato para todas as páginas", "Paisagem para todas as páginas",
          "Ajustar dimensões das páginas às do papel", "Centralizar páginas no papel",
          "Imprimir páginas em ordem decrescente"})
        EXPECT_NE(std::find(v.captions.begin(), v.captions.end(), fromUtf8(caption)),
                  v.captions.end())
            << caption;
    EXPECT_TRUE(v.centreOffAtFirst);
    EXPECT_TRUE(v.centreOnAfterUntick);
    EXPECT_TRUE(v.listOffAtFirst);
    EXPECT_TRUE(v.listOnAfterThird);
    EXPECT_TRUE(v.focusOnListAfterThird);
    EXPECT_EQ(m.textos,
              (std::vector<std::string>{"Especifique somente números de páginas entre 1 e 5."_w}));
    EXPECT_TRUE(v.focusOnListAfterRefusal);
    // Cancelled, so nothing was printed and no file was made.
    EXPECT_FALSE(std::filesystem::exists(dir / "d.pdf")); // cancelled: nothing printed
}

// The table of forms is the print menu's list and the buttons' list at once: every form opens
// its dialog under one activity code of its own, and every name the editors, the comment lists
// and the score grid ask for opens a dialog, from one row only.
TEST(TabelaFormularios, EachFormHasOneActivityAndADialogAndEachButtonNameOneRow) {
    // The codes must be unique, every activity positive and used once, and every dialog set;
    // button names must be unique across all forms, not only within one.
    std::set<std::string> codes;
    std::set<int> activities;
    std::set<std::string> names;
    for (const Formulario& f : tabelaFormularios()) {
        EXPECT_TRUE(codes.insert(f.cCodigo).second) << f.cCodigo;
        EXPECT_GT(f.nAtividade, 0) << f.cCodigo;
        EXPECT_TRUE(activities.insert(f.nAtividade).second) << f.cCodigo;
        EXPECT_NE(f.abre, nullptr) << f.cCodigo;
        for (const EntradaBotao& b : f.entradas) {
            EXPECT_TRUE(names.insert(b.cNome).second) << b.cNome;
            EXPECT_NE(b.abre, nullptr) << b.cNome;
        }
    }
    // With every activity unique, 29 activities means 29 forms.
    EXPECT_EQ(activities.size(), 29u);
    const std::set<std::string> asked = {
        "FORM1",  "FORM1A", "FORM1B", "FORM2",    "FORM3",     "FORM3C",   "FORM3M",  "FORM3R",
        "FORM3V", "FORM4C", "FORM4V", "FORM5C",   "FORM5M",    "FORM5V",   "FORM6",   "FORM7",
        "FORM9",  "FORM9R", "FORM16", "FORM9COM", "FORM9RCOM", "FORMAVAL", "FORMAVEX"};
    // The button names must be exactly the set asked for: none missing, none extra.
    EXPECT_EQ(names, asked);
}
