// main() of the whole-program tests: the program's own application object, on an offscreen
// screen of 1280 x 1024 unless another platform was chosen, and the entry table the program
// file installs; under the locale CI runs with (LANG=C.UTF-8, nothing else), whatever the
// developer's machine has.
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
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LANGUAGE"})
        qunsetenv(name);
    qputenv("LANG", "C.UTF-8");
    vorlap::AplicativoVorlane app(argc, argv);
    vorlap::instalaSubsistemas();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
