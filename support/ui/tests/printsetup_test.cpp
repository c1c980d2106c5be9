// The kept printer, on a machine that may have none.
#include "support/devicecontext.h"
#include "support/ui/printsetup.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vorlap;

TEST(PrinterSetup, DefaultPrinterTakenSilentlyOrNone) {
    std::string name(32, 'x');
    long width = -1, height = -1, widthMm = -1, heightMm = -1, orientation = -1;
    if (QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_FALSE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
        EXPECT_EQ(width, -1); // untouched
        EXPECT_EQ(W32_PRINTERORIENTATION(2), 0);
        EXPECT_EQ(W32_PRINTERDC(), nullptr);
        return;
    }
    PrinterDeviceContext* dc = W32_PRINTERDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(W32_PRINTERDC(), dc); // kept between questions
    ASSERT_TRUE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
    EXPECT_GT(width, 0);
    EXPECT_GT(widthMm, 0);
    EXPECT_EQ(name[31], '\0');
    const int before = static_cast<int>(orientation);
    EXPECT_EQ(W32_PRINTERORIENTATION(2), before);
    ASSERT_TRUE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
    EXPECT_EQ(orientation, 2);
    std::string small(8, ' ');
    EXPECT_FALSE(W32_PRINTERINFORMATION(small, width, height, widthMm, heightMm, orientation));
}

TEST(PrinterSetup, APdfFileAsThePrinterTurnsPageByPageInOneJob) {
    const std::string pdf = (std::filesystem::temp_directory_path() /
                             ("printsetup-" + std::to_string(::getpid()) + ".pdf"))
                                .string();
    usePdfPrinter(pdf);
    std::string name(32, 'x');
    long width = 0, height = 0, widthMm = 0, heightMm = 0, orientation = 0;
    ASSERT_TRUE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
    EXPECT_EQ(name.substr(0, name.find('\0')),
              "PDF: " + std::filesystem::path(pdf).filename().string());
    EXPECT_EQ(orientation, 1);
    EXPECT_LT(width, height);
    PrinterDeviceContext* dc = W32_PRINTERDC();
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(W32_STARTDOC(dc, "job"), 0);
    ASSERT_GT(W32_STARTPAGE(dc), 0);
    EXPECT_GT(W32_ENDPAGE(dc), 0);
    // Turning during the job keeps its context: the next page comes out in landscape.
    EXPECT_EQ(W32_PRINTERORIENTATION(2), 1);
    EXPECT_EQ(W32_PRINTERDC(), dc);
    ASSERT_TRUE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
    EXPECT_EQ(orientation, 2);
    EXPECT_GT(width, height);
    ASSERT_GT(W32_STARTPAGE(dc), 0);
    EXPECT_GT(W32_ENDPAGE(dc), 0);
    EXPECT_GT(W32_ENDDOC(dc), 0);
    // After the job the context is made again in the new orientation.
    EXPECT_NE(W32_PRINTERDC(), nullptr);
    W32_PRINTERORIENTATION(1);
    usePdfPrinter("");
    const std::string bytes = [&] {
        std::ifstream f(pdf, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }();
    EXPECT_NE(bytes.find("/Count 2"), std::string::npos);
    EXPECT_NE(bytes.find("595"), std::string::npos);
    const std::size_t box = bytes.find("/MediaBox");
    const std::size_t second = bytes.find("/MediaBox", box + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(bytes.substr(box, 40), bytes.substr(second, 40)) << bytes.substr(box, 40);
    std::filesystem::remove(pdf);
    if (QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_FALSE(W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation));
    }
}

namespace {

// Answers the next print set-up dialog once it is shown: the destination whose text holds
// `destination` (empty: leave it), the output file (empty: leave it), then accepts or cancels.
// What the dialog showed on arrival is handed back.
struct Escolha {
    QString destinoVisto, arquivoVisto;
    QString titulo;     // the dialog's title
    QStringList botoes; // its visible push buttons' captions, "&" left out
    bool atendido = false;
};

void respondeConfiguracao(Escolha& seen, const QString& destination, const QString& file,
                          bool accept) {
    QTimer::singleShot(0, [&seen, destination, file, accept] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            respondeConfiguracao(seen, destination, file, accept); // not shown yet
            return;
        }
        auto* printers = dialog->findChild<QComboBox*>("printers");
        auto* name = dialog->findChild<QLineEdit*>("filename");
        if (printers) seen.destinoVisto = printers->currentText();
        if (name) seen.arquivoVisto = name->text();
        seen.titulo = dialog->windowTitle();
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisibleTo(dialog)) seen.botoes << b->text().remove(QChar('&'));
        if (printers && !destination.isEmpty())
            for (int i = 0; i < printers->count(); ++i)
                if (printers->itemText(i).contains(destination)) printers->setCurrentIndex(i);
        if (name && !file.isEmpty()) name->setText(file);
        seen.atendido = true;
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

std::string nomeImpressora() {
    std::string name(32, 'x');
    long width = 0, height = 0, widthMm = 0, heightMm = 0, orientation = 0;
    if (!W32_PRINTERINFORMATION(name, width, height, widthMm, heightMm, orientation)) return {};
    return name.substr(0, name.find('\0'));
}

bool imprimeUmaPagina() {
    PrinterDeviceContext* dc = W32_PRINTERDC();
    if (!dc || W32_STARTDOC(dc, "job") <= 0 || W32_STARTPAGE(dc) <= 0) return false;
    return W32_ENDPAGE(dc) > 0 && W32_ENDDOC(dc) > 0;
}

} // namespace

TEST(PrinterSetup, APdfFileChosenInTheSetUpDialogIsKeptAndPrintedInto) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("printsetup-dlg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path pdf = dir / "saida.pdf";
    usePdfPrinter("");

    // Printing into a file is offered even where no printer exists.
    Escolha first;
    respondeConfiguracao(first, "PDF", QString::fromStdString(pdf.string()), true);
    ASSERT_TRUE(W32_PRINTDLGSETUP(0));
    ASSERT_TRUE(first.atendido);
    // It sets the printer up and prints nothing: so its title and its button say.
    EXPECT_EQ(first.titulo.toStdString(), "Configurar impressora");
    EXPECT_TRUE(first.botoes.contains("Ok")) << first.botoes.join(", ").toStdString();
    for (const char* print : {"Imprimir", "Print"})
        EXPECT_FALSE(first.botoes.contains(print)) << first.botoes.join(", ").toStdString();
    EXPECT_EQ(nomeImpressora(), "PDF: saida.pdf");
    EXPECT_TRUE(imprimeUmaPagina());
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);

    // Opened again, the dialog shows the kept file; a cancel keeps it as it was.
    Escolha second;
    respondeConfiguracao(second, {}, {}, false);
    EXPECT_FALSE(W32_PRINTDLGSETUP(0));
    EXPECT_TRUE(second.destinoVisto.contains("PDF")) << second.destinoVisto.toStdString();
    EXPECT_EQ(second.arquivoVisto.toStdString(), pdf.string());
    EXPECT_EQ(nomeImpressora(), "PDF: saida.pdf");

    // Confirmed unchanged, the same file is still the printer.
    Escolha third;
    respondeConfiguracao(third, {}, {}, true);
    ASSERT_TRUE(W32_PRINTDLGSETUP(0));
    EXPECT_EQ(nomeImpressora(), "PDF: saida.pdf");
    std::filesystem::remove(pdf);
    EXPECT_TRUE(imprimeUmaPagina());
    EXPECT_TRUE(std::filesystem::exists(pdf));

    usePdfPrinter("");
    std::filesystem::remove_all(dir);
}
