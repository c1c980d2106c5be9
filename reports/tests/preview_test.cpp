// The print preview: which files are pages and in which order, the window with its bars and
// menus, closing, replacing, and printing from it.
#include "data/base/configdbf.h"
#include "relatorio.h"
#include "reports/preview.h"
#include "reports/printing.h"
#include "support/qtext.h"
#include "support/tempfolders.h"
#include "support/text1252.h"
#include "support/ui/printsetup.h"
#include "testsupport/fakeshell.h"
#include "testsupport/testsupport.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

using namespace vorlap;
namespace fs = std::filesystem;

namespace {

// Fixture for each preview test: a temporary root with a fake shell over it, every message
// captured instead of shown, every preview beep recorded, and a PDF printer writing
// root/saida.pdf; the destructor undoes all of this in reverse.
struct Preview : ::testing::Test {
    test::TempDir root;
    test::FakeShell shell{root.path()};
    // Every message raised during the test, in the order raised; the sink answers each with 1.
    std::vector<Mensagem> mensagens;
    // The sink in force before the fixture, put back by the destructor.
    MessageSink antigo;
    // The kinds passed to the preview beep hook, in call order.
    std::vector<int> bipes;

    Preview() {
        // Emptied for each test, so no callback left by an earlier test or program runs when the
        // windows of this one close.
        JANELAAPLICATIVO::aoFimPrincipal() = nullptr;
        // The main window, owner of the preview, as start-up makes it.
        if (!JANELAAPLICATIVO::principal())
            (new JANELAAPLICATIVO)->Cria("Principal", 0, 0, 200, 100, 200, 100);
        // Replaces the dialogs: each message is stored and answered with 1, and the previous sink
        // is kept for the destructor to restore.
        antigo = installMessageSink([this](const Mensagem& m) {
            mensagens.push_back(m);
            return 1;
        });
        installPreviewBeep([this](int kind) { bipes.push_back(kind); });
        // Pages printed during a test land in root/saida.pdf, which PrintingDirectlyKeepsTheFolder
        // reads back with pdfinfo.
        usePdfPrinter((root / "saida.pdf").string());
        INFOIMP(true);
    }
    ~Preview() override {
        // A preview left open by a test is closed first: its close test is forced to accept, since
        // a test may have made it refuse, and lFim then ends it.
        if (JANELAAPLICATIVO* w = janelaVisualizacao()) {
            w->bTesteFim([] { return true; });
            w->lFim();
        }
        // Lets the queued events of that closing run before the hooks and the printer are
        // restored.
        QApplication::processEvents();
        installPreviewBeep({});
        installMessageSink(antigo);
        // An empty name drops the PDF printer again, so the next test starts without one.
        usePdfPrinter("");
    }

    // A fresh temporary folder with the three-page report, trimmed from the end down to pages
    // files; pages=1 removes files[2] and then files[1], leaving only the first, and any value of
    // 3 or more keeps all three.
    std::string pastaComPaginas(int pages = 3) {
        const std::string folder = CNOVODIRTEMP();
        auto files = test::relatorioTresPaginas(folder);
        for (int k = 3; k > pages; --k)
            fs::remove(toPath(files[static_cast<std::size_t>(k - 1)]));
        return folder;
    }

    static QMenuBar* menus(JANELAAPLICATIVO* w) {
        // Null when the window or its oC3 is null, so callers get null rather than a crash.
        return w && w->oC3 ? w->oC3->findChild<QMenuBar*>() : nullptr;
    }
    // First action anywhere under oC3 whose text equals text exactly, or null; w and w->oC3 must
    // not be null.
    static QAction* acao(JANELAAPLICATIVO* w, const std::string& text) {
        for (QAction* a : w->oC3->findChildren<QAction*>())
            if (a->text() == toQString(text)) return a;
        return nullptr;
    }
    // Top-level menu titles in bar order; menus(w) must be non-null here.
    static std::vector<std::string> titulosMenus(JANELAAPLICATIVO* w) {
        std::vector<std::string> t;
        for (QAction* a : menus(w)->actions())
            t.push_back(fromQString(a->text()));
        return t;
    }
};

} // namespace

TEST_F(Preview, PagesOfAFolderInPageOrder) {
    const fs::path dir = root / "pags";
    fs::create_directories(dir);
    // The bytes of files[0] serve as a valid page, copied below under other names.
    const auto files = test::relatorioTresPaginas(dir.string(), "Modelo");
    const std::string page = test::readFileBytes(files[0]);
    // Written out of order and with three- and four-digit numbers; the expected list shows numeric
    // order, so Form1-010 follows Form1-002 and Form1-1000 follows Form1-999.
    for (const char* name : {"Form1-002.emf", "Form1-010.emf", "Form1-001.emf", "Form1-999.emf",
                             "Form1-1000.emf", "Form1-100.emf", "Form1-101.emf"})
        test::writeFileBytes(dir / name, page);
    std::string notEmf = page;
    // Byte 40 of an EMF header holds its signature; this copy has it spoiled and must be left out.
    notEmf.replace(40, 4, "XEMF");
    test::writeFileBytes(dir / "Form1-003.emf", notEmf);
    // A copy cut to 87 bytes, also expected to be left out.
    test::writeFileBytes(dir / "Form1-004.emf", page.substr(0, 87));
    // Neither a .txt file nor a directory named like a page appears in the expected list.
    test::writeFileBytes(dir / "Form1-005.txt", page);
    fs::create_directories(dir / "Form1-006.emf");
    // The generated pages go, so only the files written above remain in the folder.
    for (const std::string& f : files)
        fs::remove(toPath(f));
    std::vector<std::string> names;
    for (const std::string& p : paginasDaPasta(dir.string()))
        names.push_back(fromPath(toPath(p).filename()));
    EXPECT_EQ(names, (std::vector<std::string>{"Form1-001.emf", "Form1-002.emf", "Form1-010.emf",
                                               "Form1-100.emf", "Form1-101.emf", "Form1-999.emf",
                                               "Form1-1000.emf"}));
}

TEST_F(Preview, WindowWithBarsMenusAndNavigation) {
    const std::string folder = pastaComPaginas(3);
    VISUAIMP(folder, "Formulário 1"_w);
    JANELAAPLICATIVO* w = janelaVisualizacao();
    ASSERT_NE(w, nullptr);
    // The title carries the form's name and the page count, in the plural for three.
    EXPECT_EQ(w->cTexto(), "Visualização da impressão - Formulário 1 - 3 páginas"_w);
    // Three bars with several pages; OnePageHasNoPageBarNorMenu expects two for one page.
    EXPECT_EQ(w->aoBarFer.size(), 3u);
    EXPECT_EQ(titulosMenus(w), (std::vector<std::string>{"Arquivo", "Página"_w, "Zoom"}));
    for (const char* item :
         {"Imprimir...", "Sair da visualização", "Exibir a primeira página",
          "Exibir a página anterior", "Exibir a próxima página", "Exibir a última página",
          "Exibir página 1", "Exibir página 3", "Zoom de 15%", "Zoom de 200%",
          "Ajustar zoom para página inteira", "Ajustar zoom para largura da página",
          "Ajustar zoom para altura da página"})
        EXPECT_NE(acao(w, fromQString(QString::fromUtf8(item))), nullptr) << item;
    // The preview opens on page 1.
    EXPECT_EQ(paginaVisualizada(), 1);
    acao(w, "Exibir a última página"_w)->trigger();
    EXPECT_EQ(paginaVisualizada(), 3);
    // "Next" on the last page stays on page 3: navigation stops at the ends.
    acao(w, "Exibir a próxima página"_w)->trigger();
    EXPECT_EQ(paginaVisualizada(), 3);
    acao(w, "Exibir a página anterior"_w)->trigger();
    EXPECT_EQ(paginaVisualizada(), 2);
    acao(w, "Exibir página 1"_w)->trigger();
    EXPECT_EQ(paginaVisualizada(), 1);
    // The zoom label shows the zoom in force.
    acao(w, "Zoom de 50%")->trigger();
    // The label's text carries a trailing space, so the match is on "50% ".
    bool shown = false;
    for (QLabel* l : w->oC3->findChildren<QLabel*>())
        if (l->text() == "50% ") shown = true;
    EXPECT_TRUE(shown);

    // "Imprimir" offers the page shown as the current page.
    acao(w, "Exibir página 2"_w)->trigger();
    std::string offered;
    // The trigger below returns only once the print dialog has closed, so the check runs from a
    // timer firing inside the dialog's loop: it reads the "Somente" caption and presses Cancelar.
    QTimer::singleShot(200, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowTitle() != "Imprimir") continue;
            for (QRadioButton* r : top->findChildren<QRadioButton*>())
                if (r->text().startsWith("Somente")) offered = fromQString(r->text());
            for (QPushButton* b : top->findChildren<QPushButton*>())
                if (b->text() == "Cancelar") b->click();
        }
    });
    acao(w, "Imprimir...")->trigger();
    EXPECT_EQ(offered, "Somente a página atual (página 2)"_w);
    ASSERT_EQ(janelaVisualizacao(), w); // printing never closes the preview

    // Closing deletes the folder.
    EXPECT_TRUE(fs::exists(toPath(folder)));
    // lFim returns true when the window accepts closing; janelaVisualizacao turns null only after
    // the queued events run.
    EXPECT_TRUE(w->lFim());
    QApplication::processEvents();
    EXPECT_EQ(janelaVisualizacao(), nullptr);
    EXPECT_FALSE(fs::exists(toPath(folder)));
}

TEST_F(Preview, OnePageHasNoPageBarNorMenu) {
    const std::string folder = pastaComPaginas(1);
    VISUAIMP(folder, "Form");
    JANELAAPLICATIVO* w = janelaVisualizacao();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cTexto(), "Visualização da impressão - Form - 1 página"_w);
    // No page bar and no "Página" menu with a single page.
    EXPECT_EQ(w->aoBarFer.size(), 2u);
    EXPECT_EQ(titulosMenus(w), (std::vector<std::string>{"Arquivo", "Zoom"}));
}

TEST_F(Preview, NoPageWarnsAndDeletesTheFolder) {
    const std::string folder = CNOVODIRTEMP();
    // The only .emf holds plain text, so the folder has no page at all.
    test::writeFileBytes(toPath(folder) / "Form1-001.emf", "not a page");
    VISUAIMP(folder, "Form");
    EXPECT_EQ(janelaVisualizacao(), nullptr);
    // Exactly one alert with two lines joined by "\r", no window, and the folder deleted.
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].tipo, Mensagem::Tipo::Alerta);
    EXPECT_EQ(mensagens[0].texto,
              "Não foi possível encontrar nenhuma página de formulário na pasta "_w + folder + "." +
                  "\r" + "A visualização da impressão foi cancelada."_w);
    EXPECT_FALSE(fs::exists(toPath(folder)));
}

TEST_F(Preview, ANewPreviewReplacesTheOldOrBeepsWhenRefused) {
    const std::string a = pastaComPaginas(2);
    const std::string b = pastaComPaginas(3);
    const std::string c = pastaComPaginas(1);
    VISUAIMP(a, "A");
    JANELAAPLICATIVO* first = janelaVisualizacao();
    ASSERT_NE(first, nullptr);
    // B replaces A: once events run, the window shown is B's and A's folder went with the old
    // window.
    VISUAIMP(b, "B");
    QApplication::processEvents();
    JANELAAPLICATIVO* second = janelaVisualizacao();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->cTexto(), "Visualização da impressão - B - 3 páginas"_w);
    EXPECT_FALSE(fs::exists(toPath(a)));
    // One that refuses to close: the error sound, and the new folder stays for start-up.
    second->bTesteFim([] { return false; });
    VISUAIMP(c, "C");
    // A single beep is recorded, the refusing window stays the preview, and both folders remain.
    EXPECT_EQ(bipes, (std::vector<int>{16}));
    EXPECT_EQ(janelaVisualizacao(), second);
    EXPECT_TRUE(fs::exists(toPath(b)));
    EXPECT_TRUE(fs::exists(toPath(c)));
}

TEST_F(Preview, PrintingDirectlyKeepsTheFolder) {
    const std::string folder = pastaComPaginas(3);
    // With the third argument true every page prints at once: no window, no message, the folder
    // kept, three pages in the PDF.
    VISUAIMP(folder, "Direto", true);
    EXPECT_EQ(janelaVisualizacao(), nullptr);
    EXPECT_TRUE(mensagens.empty());
    EXPECT_TRUE(fs::exists(toPath(folder)));
    const std::string info =
        test::poppler("pdfinfo", {QString::fromStdString((root / "saida.pdf").string())});
    // pdfinfo pads "Pages:" to a column; the search matches that exact spacing.
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
}

TEST_F(Preview, TwoProgramCopiesKeepTheirOwnFolders) {
    const fs::path told = root / "pasta-do-outro.txt", release = root / "pode-sair";
    // test::spawn runs the lambda as another process, whose result test::succeeded checks at the
    // end; it makes its own temporary folder, tells its path through the file told and waits for
    // release before ending.
    const int pid = test::spawn([&] {
        const std::string mine = CNOVODIRTEMP();
        test::relatorioTresPaginas(mine);
        test::writeFileBytes(told, mine);
        test::waitForFile(release);
        return !mine.empty();
    });
    test::waitForFile(told);
    std::string other;
    // The file can exist before its text is in it, so it is reread until it is not empty.
    while ((other = test::readFileBytes(told)).empty())
        ;
    const std::string mine = pastaComPaginas(3);
    // CNOVODIRTEMP must give this process a folder of its own.
    EXPECT_NE(mine, other);
    // A preview asked to show and then drop the other copy's folder leaves it alone.
    VISUAIMP(other, "Outro");
    ASSERT_NE(janelaVisualizacao(), nullptr);
    EXPECT_TRUE(janelaVisualizacao()->lFim());
    EXPECT_TRUE(fs::exists(toPath(other)));
    // The folder is checked first, so a missing folder counts 0 pages and fails the expectation
    // instead of reading nothing.
    EXPECT_EQ(fs::directory_entry(toPath(other)).exists() ? paginasDaPasta(other).size() : 0u, 3u);
    VISUAIMP(mine, "Meu");
    ASSERT_NE(janelaVisualizacao(), nullptr);
    EXPECT_TRUE(janelaVisualizacao()->lFim());
    // This process's own folder is deleted on closing, unlike the other copy's.
    EXPECT_FALSE(fs::exists(toPath(mine)));
    // Lets the other process end; its result must be success.
    test::writeFileBytes(release, "1");
    EXPECT_TRUE(test::succeeded(pid));
}

TEST_F(Preview, BarCaptionsFollowTheSetting) {
    CONFIGDBF config;
    config.Cria("Config", fromPath(root.path()));
    // TitulosBarras is set to false in a configuration stored in root, and the preview reads it
    // through the global OCONFIG.
    ASSERT_TRUE(config.NovoValor("TitulosBarras", false));
    OCONFIG = &config;
    const std::string folder = pastaComPaginas(2);
    VISUAIMP(folder, "Form");
    JANELAAPLICATIVO* w = janelaVisualizacao();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> labels;
    for (QLabel* l : w->oC3->findChildren<QLabel*>())
        labels.push_back(fromQString(l->text()));
    for (const char* caption : {"Arquivo:", "Página:", "Zoom:"})
        EXPECT_EQ(std::find(labels.begin(), labels.end(), fromUtf8(caption)), labels.end())
            << caption;
    EXPECT_TRUE(w->lFim());
    // The global is cleared before the local configuration ends, so it never points at a closed
    // one.
    OCONFIG = nullptr;
    config.Fim();
    // With the default the captions are there.
    const std::string again = pastaComPaginas(2);
    VISUAIMP(again, "Form");
    labels.clear();
    // This second window is left open for the fixture's destructor to close.
    for (QLabel* l : janelaVisualizacao()->oC3->findChildren<QLabel*>())
        labels.push_back(fromQString(l->text()));
    for (const char* caption : {"Arquivo:", "Página:", "Zoom:"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), fromUtf8(caption)), labels.end())
            << caption;
}
