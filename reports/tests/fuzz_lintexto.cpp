// Comment texts are typed by examiners and come from other examiners' data files: the line
// breaker must end on any text and any width, and keep every character but the breaking
// blanks, in order. The first two bytes choose the width in points.
#include "reports/canvas.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_lintexto";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv); // lives until the process ends
    }();
    (void)app;
    static vorlap::IMPRESSORAEMF* canvas = [] {
        auto* c = new vorlap::IMPRESSORAEMF;
        c->Cria({}, 4800, 6600, 7, 0, 0, 0, 120, 80, nullptr);
        return c;
    }();
    if (size < 2) return 0;
    double width = (data[0] | (data[1] << 8)) % 5000;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto lines = canvas->acLinTexto(text, width, true);
    // Every non-blank character comes out, in order.
    std::string in, out;
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') in += c;
    for (const std::string& l : lines)
        for (char c : l)
            if (c != ' ' && c != '\r' && c != '\n' && c != '\t') out += c;
    if (in != out) __builtin_trap();
    return 0;
}
