#pragma once
// A screen of 1024 x 768 for the program while the object lives, its scroll bars the style's:
// for dialogs that show their fields and groups whole only on more than the 800 pixels of the
// test platform's screen.

#include "toolkit/metrics.h"

#include <QApplication>
#include <QStyle>
#include <memory>

namespace vorlap::test {

struct Tela1024 {
    Tela1024() {
        const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        installScreenMetrics(std::make_shared<FixedScreenMetrics>(1024, 768, bar, bar));
    }
    ~Tela1024() { installScreenMetrics(nullptr); }
    Tela1024(const Tela1024&) = delete;
    Tela1024& operator=(const Tela1024&) = delete;
};

} // namespace vorlap::test
