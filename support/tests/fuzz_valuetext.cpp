// Value texts come from settings tables and score details that other installations wrote:
// any bytes must read without a crash, and what is read must write and read back the same.
#include "support/valuetext.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vorlap::Value v = vorlap::UVALOREXP(text);
    const std::string written = vorlap::CSTRCOMPILAVEL(v);
    const vorlap::Value again = vorlap::UVALOREXP(written);
    if (vorlap::CSTRCOMPILAVEL(again) != written) __builtin_trap();
    return 0;
}
