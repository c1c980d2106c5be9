// main() of the GUI tests: a QApplication on the offscreen platform unless one is chosen.
#include <QApplication>
#include <gtest/gtest.h>

// The system's font and window libraries keep caches for the life of the process, which the
// leak checker would report at exit: GUI tests run without it. The test's environment still
// decides where it sets ASAN_OPTIONS itself; the sanitizer asks this only for its defaults.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
