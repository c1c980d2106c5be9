// main() of the whole-program tests: the program's own application object, on an offscreen
// screen of 1280 x 1024 unless another platform was chosen, and the entry table the program
// file installs.
#include "programa/subsistemas.h"
#include "shell/aplicativo.h"

#include <gtest/gtest.h>

// As for every GUI test: the system's font and window libraries keep caches for the life of
// the process, which the leak checker would report at exit.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VORLAP_TELA_1280);
    vorlap::AplicativoVorlane app(argc, argv);
    vorlap::instalaSubsistemas();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
