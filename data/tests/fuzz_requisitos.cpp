// Requirement texts come from the criteria table of a resource folder that anyone may have
// edited: any bytes must parse without a crash into as many classes as texts, and expanding the
// abbreviations must end and give a text that expands no further.
#include "data/criterios/critdbf.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<int> classes;
    std::vector<std::string> texts;
    const bool ok = vorlap::CRITDBF::lParseReqs(text, classes, texts);
    if (classes.size() != texts.size()) __builtin_trap();
    for (const int c : classes)
        if (c < 0 || c > 3 || (ok && c == 0)) __builtin_trap();
    static const vorlap::ListaAbrevs list = {{"[ALTA]", "alta direção"},
                                             {"[ORG]", "organização"},
                                             {"[PI]", "partes interessadas"},
                                             {"[FT]", "força de trabalho"},
                                             {"A", "b"}};
    const std::string once = vorlap::CRITDBF::cExpandeAbrevs(text, list);
    if (vorlap::CRITDBF::cExpandeAbrevs(once, list) != once) __builtin_trap();
    return 0;
}
