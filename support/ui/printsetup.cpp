#include "support/ui/printsetup.h"

#include "support/devicecontext.h"
#include "support/qtext.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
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
    s.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    s.width = paint.width();
    s.height = paint.height();
    s.widthMm = static_cast<long>(paper.width());
    s.heightMm = static_cast<long>(paper.height());
    s.dc.reset(); // the context of the printer it replaces goes first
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
    auto printer =
        kept().present
            ? std::make_unique<QPrinter>(QPrinterInfo::printerInfo(kept().printer->printerName()),
                                         QPrinter::HighResolution)
            : std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (kept().present) printer->setPageLayout(kept().printer->pageLayout());
    QWidget* parent = owner ? QWidget::find(static_cast<WId>(owner)) : nullptr;
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    dialog.setMinMax(1, 1);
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
    if (!s.dc) s.dc = std::make_unique<PrinterDeviceContext>(s.printer.get());
    return s.dc.get();
}

int W32_PRINTERORIENTATION(int orientation) {
    if (!takeDefault()) return 0;
    PrinterSettings& s = kept();
    const int previous = s.orientation;
    if (orientation == 1 || orientation == 2) {
        s.orientation = orientation;
        s.dc.reset(); // made again with the new orientation when next asked for
        s.printer->setPageOrientation(orientation == 2 ? QPageLayout::Landscape
                                                       : QPageLayout::Portrait);
    }
    return previous;
}

} // namespace vorlap
