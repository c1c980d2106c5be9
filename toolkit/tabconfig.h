#pragma once
// The settings tables that the dialog functions read and write: the open evaluation's
// window positions ("PosJan") and the program settings ("Config"). The toolkit sits below the
// data layer that keeps these tables, so it reaches them through this interface; the data
// layer installs the real tables at start-up. Tests and tools install tables kept in memory.

#include "support/value.h"

#include <map>
#include <memory>
#include <string>

namespace vorlap {

// One key/value settings table.
class TabelaConfig {
public:
    virtual ~TabelaConfig() = default;
    // The value stored under the key; false, with `value` untouched, when the key is missing.
    virtual bool lLeValor(const std::string& key, Value& value) = 0;
    // Stores the value under the key; false when it could not be written.
    virtual bool NovoValor(const std::string& key, const Value& value) = 0;
};

// Where the tables are found at the moment of the call.
class SettingsTables {
public:
    virtual ~SettingsTables() = default;
    // The open evaluation's window positions; null while no evaluation is open.
    virtual TabelaConfig* posJan() = 0;
    // The program settings; null before start-up opened them.
    virtual TabelaConfig* config() = 0;
};

// The installed tables; null until something is installed (then no geometry is remembered
// and every setting reads as missing).
SettingsTables* settingsTables();
void installSettingsTables(std::shared_ptr<SettingsTables> tables);

// A logical setting of "Config"; `missing` when the table or the key is absent, or the value is
// not logical.
bool lConfig(const std::string& key, bool missing = false);

// A table kept in memory, for tests and tools.
class TabelaConfigMemoria : public TabelaConfig {
public:
    bool lLeValor(const std::string& key, Value& value) override {
        auto it = valores.find(key);
        if (it == valores.end()) return false;
        value = it->second;
        return true;
    }
    bool NovoValor(const std::string& key, const Value& value) override {
        valores[key] = value;
        return true;
    }
    std::map<std::string, Value> valores;
};

// Two tables kept in memory; either may be switched off to stand for "not open".
class SettingsTablesMemoria : public SettingsTables {
public:
    TabelaConfig* posJan() override { return posJanAberta ? &posJanTab : nullptr; }
    TabelaConfig* config() override { return configAberta ? &configTab : nullptr; }
    TabelaConfigMemoria posJanTab, configTab;
    bool posJanAberta = true, configAberta = true;
};

} // namespace vorlap
