// Expression texts come from data files (index keys, filters, a criteria set's block): any
// bytes must compile to a program or to an error with a position inside the text, and what
// compiles must evaluate to a value or an error, with no crash and in bounded time.
#include "platform/expr/expr.h"
#include "testsupport/platform/expr/testcontext.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlap;
    static expr::test::RecordContext record({{"NUMCAND", 12},
                                             {"CODCRIT", std::string("8.5-2  ")},
                                             {"CVV", true},
                                             {"DTCONT", Date::fromYmd(2024, 5, 17)},
                                             {"TEXTO", Value::memo("texto")},
                                             {"LISTA", Array{1, "a", Array{}}}},
                                            7);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto compiled = expr::compile(text);
    if (!compiled) {
        const long p = compiled.error().position;
        if (compiled.error().message.empty() || p < 1 || p > static_cast<long>(size) + 1)
            __builtin_trap();
        return 0;
    }
    const auto value = expr::evaluate(**compiled, &record);
    if (value && value->isBlock()) (void)value->call({Value(1), Value("x")});
    return 0;
}
