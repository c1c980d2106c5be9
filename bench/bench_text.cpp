// Text services beside plain memcpy of the same buffer, and value-text round trips.
#include "support/textutil.h"
#include "support/valuetext.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

namespace {

std::string sampleText(std::size_t size) {
    // Bytes outside ASCII and a CR LF pair, so the accent, case and cipher services meet their
    // non-plain cases.
    const std::string phrase =
        "A organiza\xE7\xE3o definiu pr\xE1ticas de gest\xE3o, com indicadores.\r\n";
    std::string s;
    while (s.size() < size)
        s += phrase;
    // Cuts the last copy of the phrase so the text is exactly size bytes.
    s.resize(size);
    return s;
}

// One MiB, 1,048,576 bytes.
constexpr std::size_t kSize = 1 << 20;

void BM_Memcpy(benchmark::State& state) {
    const std::string src = sampleText(kSize);
    std::string dst(kSize, '\0');
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kSize);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Memcpy);

// The buffer is changed in place and never restored, so each iteration works on the output of the
// one before, a cipher of a cipher and so on.
template <void (*Op)(char*, long)>
void BM_Buffer(benchmark::State& state) {
    std::string buf = sampleText(kSize);
    for (auto _ : state) {
        Op(buf.data(), static_cast<long>(buf.size()));
        benchmark::DoNotOptimize(buf.data());
        // Makes the writes of Op count as seen, so they cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Buffer<vorlap::C_UTIL_CRIPTO>)->Name("BM_Cipher");
BENCHMARK(BM_Buffer<vorlap::C_UTIL_DECRIPTO>)->Name("BM_Decipher");
BENCHMARK(BM_Buffer<vorlap::C_UTIL_MAIUSCULAS>)->Name("BM_UpperCase");
BENCHMARK(BM_Buffer<vorlap::C_UTIL_SEMACENTOS>)->Name("BM_FoldAccents");

// A score detail as the scoring editors store it: factor levels, a percentage and notes.
void BM_ScoreDetailRoundTrip(benchmark::State& state) {
    using namespace vorlap;
    // Nested arrays of strings, numbers and a boolean; each iteration turns the value into text
    // with CSTRCOMPILAVEL and reads it back with UVALOREXP.
    const Value detail(Array{Array{"1.1", 65.5, Array{3, 2, 4, 3}}, Array{"E", Array{1, 0, 1}},
                             Array{"obs", "Ajustado em consenso"}, true});
    for (auto _ : state) {
        const std::string text = CSTRCOMPILAVEL(detail);
        Value back = UVALOREXP(text);
        benchmark::DoNotOptimize(back);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ScoreDetailRoundTrip);

} // namespace
