// Score details arrive in other examiners' files: any bytes must read without a crash, give
// exactly the asked number of percentages, each empty or not negative, and print.
#include "scoring/estatro.h"
#include "scoring/percentuais.h"
#include "support/valuetext.h"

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
    // A results detail: every factor's entry, counts as long as its statistics and in range,
    // and a report whose two lists stay parallel.
    const Value value = UVALOREXP(text);
    const std::vector<EntradaEstat> entries = aeLeDetalheEstat(value, acFatoresResultado());
    if (entries.size() != 4) __builtin_trap();
    for (const EntradaEstat& e : entries) {
        if (static_cast<int>(e.anQtd.size()) != NQTDESTATFAT(e.cId)) __builtin_trap();
        if (e.nPerc < -1 || e.nPerc > 100) __builtin_trap();
        for (int q : e.anQtd)
            if (q < -1 || q > 999) __builtin_trap();
        (void)regraEstatRo(e.cId, 500, e.anQtd);
    }
    (void)cGravaDetalheEstat(entries);
    std::vector<std::string> lines, values;
    linhasRelEstatRo(value, acFatoresResultado(), 250, lines, values);
    if (lines.size() != values.size()) __builtin_trap();
    return 0;
}
