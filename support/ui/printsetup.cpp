#include "support/ui/printsetup.h"

#include "support/devicecontext.h"
#include "support/qtext.h"
#include "support/text1252.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace vorlap {

namespace {

struct PrinterSettings {
    bool present = false;
    std::string name;
    int orientation = 1;
    long width = 0, height = 0;     // printable, in the printer's pixels
    long widthMm = 0, heightMm = 0; // paper
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<PrinterDeviceContext> dc; // over printer; made when first asked for
    bool dcStale = false; // the orientation changed during a job: made again after it
};

PrinterSettings& kept() {
    static PrinterSettings settings;
    return settings;
}

void keep(std::unique_ptr<QPrinter> printer) {
    PrinterSettings& s = kept();
    const QPageLayout layout = printer->pageLayout();
    const QRect paint = layout.paintRectPixels(printer->resolution());
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    s.name = fromQString(printer->printerName());
    // A PDF writer has no printer name; it is a printer all the same.
    if (s.name.empty() && printer->outputFormat() == QPrinter::PdfFormat)
        s.name =
            ("PDF: " + fromQString(QFileInfo(printer->outputFileName()).fileName())).substr(0, 31);
    s.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    s.width = paint.width();
    s.height = paint.height();
    s.widthMm = static_cast<long>(paper.width());
    s.heightMm = static_cast<long>(paper.height());
    s.dc.reset(); // the context of the printer it replaces goes first
    s.dcStale = false;
    s.printer = std::move(printer);
    s.present = true;
}

// The desktop's default printer, taken without a dialog.
bool takeDefault() {
    if (kept().present) return true;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return false;
    keep(std::make_unique<QPrinter>(info, QPrinter::HighResolution));
    return true;
}

} // namespace

bool W32_PRINTDLGSETUP(std::uintptr_t owner) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    // The dialog starts from the kept printer: the same device, or the same file when a PDF
    // file was chosen, with the same paper and orientation.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (kept().present) {
        const QPrinter& old = *kept().printer;
        if (old.outputFormat() == QPrinter::PdfFormat) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(old.outputFileName());
        } else {
            printer->setPrinterName(old.printerName());
        }
        printer->setPageLayout(old.pageLayout());
    }
    QWidget* parent = owner ? QWidget::find(static_cast<WId>(owner)) : nullptr;
    QPrintDialog dialog(printer.get(), parent);
    // Printing into a PDF file is a destination like any printer, and the only one on a
    // machine without printers.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, 1);
    // The dialog chooses the printer and prints nothing: it says so, in its title and in the
    // button that confirms the choice (the desktop's print dialog, where it serves as the
    // set-up one, says "Imprimir" in both).
    dialog.setWindowTitle(toQString("Configurar impressora"));
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
            ok->setText(QStringLiteral("Ok"));
            ok->setIcon(QIcon());
        }
    if (dialog.exec() != QDialog::Accepted) return false;
    keep(std::move(printer));
    return true;
}

bool W32_PRINTERINFORMATION(std::string& name, long& width, long& height, long& widthMm,
                            long& heightMm, long& orientation) {
    if (!takeDefault() || name.size() < 32) return false;
    const PrinterSettings& s = kept();
    std::fill(name.begin(), name.begin() + 32, '\0');
    std::copy_n(s.name.begin(), std::min<std::size_t>(s.name.size(), 31), name.begin());
    width = s.width;
    height = s.height;
    widthMm = s.widthMm;
    heightMm = s.heightMm;
    orientation = s.orientation;
    return true;
}

PrinterDeviceContext* W32_PRINTERDC() {
    if (!takeDefault()) return nullptr;
    PrinterSettings& s = kept();
    if (s.dc && s.dcStale && !s.dc->emDocumento()) s.dc.reset();
    if (!s.dc) {
        s.dc = std::make_unique<PrinterDeviceContext>(s.printer.get());
        s.dcStale = false;
        QPrinter* printer = s.printer.get();
        s.dc->nameDocument = [printer](const std::string& name) {
            printer->setDocName(toQString(name));
        };
    }
    return s.dc.get();
}

int W32_PRINTERORIENTATION(int orientation) {
    if (!takeDefault()) return 0;
    PrinterSettings& s = kept();
    const int previous = s.orientation;
    if (orientation == 1 || orientation == 2) {
        s.orientation = orientation;
        // Made again with the new orientation when next asked for; a job in progress keeps
        // its context (it would end the job) and takes the orientation at its next page.
        if (s.dc && s.dc->emDocumento())
            s.dcStale = true;
        else
            s.dc.reset();
        s.printer->setPageOrientation(orientation == 2 ? QPageLayout::Landscape
                                                       : QPageLayout::Portrait);
        // What the printer answers from now on is in its new orientation.
        const QPageLayout layout = s.printer->pageLayout();
        const QRect paint = layout.paintRectPixels(s.printer->resolution());
        const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
        s.width = paint.width();
        s.height = paint.height();
        s.widthMm = static_cast<long>(paper.width());
        s.heightMm = static_cast<long>(paper.height());
    }
    return previous;
}

void usePdfPrinter(const std::string& file) {
    PrinterSettings& s = kept();
    if (file.empty()) {
        s.dc.reset();
        s.dcStale = false;
        s.printer.reset();
        s.present = false;
        s.name.clear();
        return;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setOutputFileName(QString::fromStdString(toPath(file).string()));
    keep(std::move(printer));
}

} // namespace vorlap
