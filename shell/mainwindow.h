#pragma once
// The main window of the program.

#include <QMainWindow>
#include <memory>

namespace vorlap {

std::unique_ptr<QMainWindow> createMainWindow();

} // namespace vorlap
