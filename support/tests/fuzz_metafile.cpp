// Page files may come damaged or hostile (a folder of someone else's files): playing any bytes
// must end without a crash, in bounded memory.
#include "support/metafile.h"

#include <QGuiApplication>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_metafile";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv); // lives until the process ends
    }();
    (void)app;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    vorlap::DeviceContext dc(&image);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vorlap::playEnhMetaFile(dc, bytes, QRect(0, 0, 64, 48));
    if (dc.savedDepth() != 0) __builtin_trap();
    return 0;
}
