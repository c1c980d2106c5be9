/*
 * Keeps blocks in one process-wide list, where slot i holds block number i + 1. NREGBLOCO fills
 * the first empty slot or appends, ELIMBLOCO empties a slot without shrinking the list, and
 * UEVALBLOCO runs a block. The expression function uEvalBloco is registered once, at the first
 * NREGBLOCO or CCHAMABLOCO, and passes its number and optional second argument to UEVALBLOCO.
 */
#include "data/base/blocos.h"

#include "platform/expr/expr.h"

#include <vector>

namespace vorlap {

namespace {

// A function-local static, so the list exists before its first use from any caller.
std::vector<Block>& slots() {
    static std::vector<Block> list;
    return list;
}

// The expression texts reach the registry through the function "uEvalBloco".
void ensureRegistered() {
    // The static initializer runs the registration once per process, however often this is called.
    static const bool done = [] {
        expr::registerFunction(
            "uEvalBloco", [](const Array& args, expr::Context*) -> Result<Value> {
                if (args.empty() || !args[0].isNumber())
                    return Error{"uEvalBloco() takes the number of a registered block"};
                return UEVALBLOCO(static_cast<int>(args[0].number()),
                                  args.size() > 1 ? args[1] : Value());
            });
        return true;
    }();
    (void)done;
}

} // namespace

int NREGBLOCO(Block block) {
    ensureRegistered();
    auto& list = slots();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A freed slot is reused: with blocks 1 and 3 held and 2 freed, the next block gets number
        // 2.
        if (!list[i]) {
            list[i] = std::move(block);
            return static_cast<int>(i) + 1;
        }
    }
    list.push_back(std::move(block));
    return static_cast<int>(list.size());
}

Value UEVALBLOCO(int number, const Value& value) {
    const auto& list = slots();
    if (number < 1 || static_cast<std::size_t>(number) > list.size()) return Value();
    const Block& block = list[static_cast<std::size_t>(number - 1)];
    if (!block) return Value();
    // A copy: the block may register or free blocks while it runs.
    const Block call = block;
    return call({value});
}

void ELIMBLOCO(int number) {
    auto& list = slots();
    if (number < 1 || static_cast<std::size_t>(number) > list.size()) return;
    list[static_cast<std::size_t>(number - 1)] = nullptr;
}

std::string CCHAMABLOCO(int number) {
    ensureRegistered();
    return "uEvalBloco(" + std::to_string(number) + ")";
}

} // namespace vorlap
