/*
 * Keeps the installed settings tables in one function-local shared pointer, hands them out as a
 * raw pointer, and reads logical settings from their "Config" table with a caller-chosen fallback.
 */
#include "toolkit/tabconfig.h"

namespace vorlap {

namespace {
std::shared_ptr<SettingsTables>& slot() {
    static std::shared_ptr<SettingsTables> tables;
    return tables;
}
} // namespace

SettingsTables* settingsTables() {
    return slot().get();
}

void installSettingsTables(std::shared_ptr<SettingsTables> tables) {
    slot() = std::move(tables);
}

bool lConfig(const std::string& key, bool missing) {
    SettingsTables* s = settingsTables();
    TabelaConfig* t = s ? s->config() : nullptr;
    Value v;
    if (!t || !t->lLeValor(key, v) || !v.isLogical()) return missing;
    return v.logical();
}

} // namespace vorlap
