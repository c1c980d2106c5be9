#pragma once
// Deterministic sample data shared by the tests and the benchmarks: random bytes, and text in
// Windows-1252 made of the words of an evaluation report, a sentence ending now and then with
// CR LF. The same size and seed always give the same bytes.

#include "support/text1252.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace vorlap::test {

inline std::string randomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

inline std::string sampleText(std::size_t n, std::uint32_t seed = 7) {
    static const std::string words[] = {"organização"_w,
                                        "liderança"_w,
                                        "estratégia"_w,
                                        "clientes",
                                        "sociedade",
                                        "informações"_w,
                                        "pessoas",
                                        "processos",
                                        "resultados",
                                        "práticas"_w,
                                        "indicadores",
                                        "melhoria",
                                        "aprendizado",
                                        "sistema",
                                        "gestão"_w,
                                        "de",
                                        "e",
                                        "os",
                                        "a",
                                        "com",
                                        "para",
                                        "é"_w,
                                        "do",
                                        "da",
                                        "avaliação"_w,
                                        "critério"_w,
                                        "pontuação"_w,
                                        "evidência"_w};
    std::mt19937 gen(seed);
    std::string s;
    while (s.size() < n) {
        s += words[gen() % (sizeof words / sizeof words[0])];
        s += (gen() % 14 == 0) ? ".\r\n" : " ";
    }
    s.resize(n);
    return s;
}

} // namespace vorlap::test
