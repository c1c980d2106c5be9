// The evaluator's entry points: the current-context provider, compilation with its cache by
// text, and evaluation.
#include "platform/expr/expr.h"

#include "platform/expr/program.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace vorlap::expr {

namespace {

std::function<Context*()>& provider() {
    static std::function<Context*()> p;
    return p;
}

// Texts compiled so far. Key and filter texts repeat (every record, every rebuilt index), so
// the cache is kept whole until it grows past a bound and is then started afresh.
struct Cache {
    static constexpr std::size_t kMaxEntries = 4096;
    static constexpr std::size_t kMaxKeyLength = 4096; // longer texts are compiled every time
    std::mutex mutex;
    std::unordered_map<std::string, ExpressionPtr> map;
};

Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

void setCurrentContextProvider(std::function<Context*()> p) {
    provider() = std::move(p);
}

Context* currentContext() {
    const auto& p = provider();
    return p ? p() : nullptr;
}

Result<ExpressionPtr> compile(std::string_view text) {
    Cache& c = cache();
    const std::string key(text);
    {
        std::lock_guard lock(c.mutex);
        auto it = c.map.find(key);
        if (it != c.map.end()) return it->second;
    }
    auto program = detail::parse(text);
    if (!program) return program.error();
    ExpressionPtr e = std::make_shared<const Expression>(std::move(*program));
    if (key.size() > Cache::kMaxKeyLength) return e;
    std::lock_guard lock(c.mutex);
    if (c.map.size() >= Cache::kMaxEntries) c.map.clear();
    c.map.emplace(key, e);
    return e;
}

Result<Value> evaluate(const Expression& expression, Context* context) {
    if (!context) context = currentContext();
    return detail::run(expression.program, expression.program->root, nullptr, context);
}

Result<Value> evaluateText(std::string_view text, Context* context) {
    auto e = compile(text);
    if (!e) return e.error();
    return evaluate(**e, context);
}

} // namespace vorlap::expr
