// Compiled expression texts beside hand-written C++ computing the same key or condition over
// the same record, read through the same work-area interface.
#include "platform/expr/expr.h"
#include "support/numtext.h"
#include "testsupport/platform/expr/testcontext.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace vorlap;

// One record shared by every benchmark, built on first use. The hand-written peers find their
// fields by name in it, just as the compiled texts do.
expr::test::RecordContext& record() {
    static expr::test::RecordContext r({{"NUMCAND", 12},
                                        {"NUMEX", 34512},
                                        {"CODCRIT", std::string("8.5-2  ")},
                                        {"CODREX", std::string("007")},
                                        {"PARECER", 2},
                                        {"SITDEP", 1}},
                                       42);
    return r;
}

// Compiles the text once, outside the timed loop, so only evaluation is measured. A compile error
// skips the benchmark with the compiler's own message. The double dereference unwraps the result
// and then the compiled expression.
void evaluateCompiled(benchmark::State& state, const char* text) {
    const auto compiled = expr::compile(text);
    if (!compiled) {
        state.SkipWithError(compiled.error().message.c_str());
        return;
    }
    // Bound as the base Context, the same interface the hand-written peers read through.
    expr::Context& c = record();
    for (auto _ : state) {
        Result<Value> v = expr::evaluate(**compiled, &c);
        // Keeps the result observable, so the evaluation is not optimised away.
        benchmark::DoNotOptimize(v);
    }
}

// --- str(NUMCAND, 4) + CODCRIT ------------------------------------------------------------
void BM_KeyCompiled(benchmark::State& state) {
    evaluateCompiled(state, "str(NUMCAND, 4) + CODCRIT");
}
BENCHMARK(BM_KeyCompiled);

void BM_KeyHandWritten(benchmark::State& state) {
    const expr::Context& c = record();
    // Field positions are looked up once, outside the loop, so each round times only field reads
    // and string building.
    const int numcand = c.fieldPos("NUMCAND"), codcrit = c.fieldPos("CODCRIT");
    for (auto _ : state) {
        // The CODCRIT text is appended as stored, trailing spaces included ("8.5-2  ").
        std::string key = STR(c.fieldGet(numcand).number(), 4) + c.fieldGet(codcrit).text();
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_KeyHandWritten);

// --- str(NUMCAND, 4) + str(NUMEX, 5) + CODREX -------------------------------------------
void BM_LongKeyCompiled(benchmark::State& state) {
    evaluateCompiled(state, "str(NUMCAND, 4) + str(NUMEX, 5) + CODREX");
}
BENCHMARK(BM_LongKeyCompiled);

void BM_LongKeyHandWritten(benchmark::State& state) {
    const expr::Context& c = record();
    // Three positions are found up front, as in the short key. The longer key adds a second STR
    // call and one more concatenation per round.
    const int numcand = c.fieldPos("NUMCAND"), numex = c.fieldPos("NUMEX"),
              codrex = c.fieldPos("CODREX");
    for (auto _ : state) {
        std::string key = STR(c.fieldGet(numcand).number(), 4) +
                          STR(c.fieldGet(numex).number(), 5) + c.fieldGet(codrex).text();
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_LongKeyHandWritten);

// --- a filter condition: at('8.5', CODCRIT) == 1 .and. ascan({0,1},SITDEP) > 0 ---------
void BM_ConditionCompiled(benchmark::State& state) {
    evaluateCompiled(state, "at('8.5', CODCRIT) == 1 .and. ascan({0,1},SITDEP) > 0");
}
BENCHMARK(BM_ConditionCompiled);

void BM_ConditionHandWritten(benchmark::State& state) {
    const expr::Context& c = record();
    const int codcrit = c.fieldPos("CODCRIT"), sitdep = c.fieldPos("SITDEP");
    for (auto _ : state) {
        // The peer tests for "8.5" at offset 0 of the code text. It reads SITDEP only when that
        // test passes, like a short-circuit .and.
        const Value code = c.fieldGet(codcrit);
        bool pass = code.text().find("8.5") == 0;
        if (pass) {
            const Value sit = c.fieldGet(sitdep);
            // The array scan becomes a direct check for 0 or 1. With this record (CODCRIT "8.5-2
            // ", SITDEP 1), pass ends true.
            pass = sit.isNumber() && (sit.number() == 0 || sit.number() == 1);
        }
        benchmark::DoNotOptimize(pass);
    }
}
BENCHMARK(BM_ConditionHandWritten);

// --- compiling: through the cache, and from scratch ---------------------------------------
void BM_CompileCached(benchmark::State& state) {
    // The same short text each round, so after the first call every compile may be served from the
    // cache.
    for (auto _ : state) {
        auto e = expr::compile("str(NUMCAND, 4) + str(NUMEX, 5) + CODREX");
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_CompileCached);

void BM_CompileFresh(benchmark::State& state) {
    // Texts longer than the cache keeps are compiled every time.
    const std::string text = "str(NUMCAND, 4) + str(NUMEX, 5) + CODREX" + std::string(5000, ' ');
    for (auto _ : state) {
        auto e = expr::compile(text);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_CompileFresh);

} // namespace
