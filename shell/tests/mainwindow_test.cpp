/*
 * Checks that the main window stays visible while the event loop runs, and that closing it ends
 * the loop with exit code zero.
 */
#include "shell/mainwindow.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(MainWindow, StaysOpenUntilClosedThenQuitsCleanly) {
    auto window = vorlap::createMainWindow();
    window->show();
    bool stillOpenBeforeClose = false;
    // This fires only after exec starts the loop, so visibility is sampled while it runs; closing
    // the last window then makes exec return.
    QTimer::singleShot(50, [&] {
        stillOpenBeforeClose = window->isVisible();
        window->close();
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(stillOpenBeforeClose);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
