// Score details arrive in other examiners' files: any bytes must read without a crash, give
// exactly the asked number of percentages, each empty or not negative, and print.
#include "scoring/percentuais.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlap;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<int> parts = anLeDetalhe(text, 4);
    if (parts.size() != 4) __builtin_trap();
    for (int p : parts)
        if (p < kPercVazio) __builtin_trap();
    (void)cTxtPercDetPartes(nMediaDecimos(parts), &parts);
    (void)acTxtPartes(anLeDetalheTodo(text));
    for (int p : ANESTATSUBPERC(text))
        if (p < kPercVazio) __builtin_trap();
    if (decimosDoCampo(text) < kPercVazio) __builtin_trap();
    return 0;
}
