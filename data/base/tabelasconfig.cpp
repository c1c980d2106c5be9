/*
 * Adapts the data layer's CONFIGDBF tables to the toolkit's TabelaConfig interface. Tabelas keeps
 * one adapter per table and points it, at each call, at the table object open at that moment; it
 * returns nullptr when that table is not open. Reads tell a missing key from a stored NIL. Writes
 * refuse a value whose compilable text is longer than the table's value width.
 */
#include "data/base/tabelasconfig.h"

#include "data/base/configdbf.h"
#include "data/base/registro.h"
#include "support/valuetext.h"
#include "toolkit/tabconfig.h"

#include <memory>

namespace vorlap {

namespace {

class Tabela : public TabelaConfig {
public:
    CONFIGDBF* tabela = nullptr;

    bool lLeValor(const std::string& key, Value& value) override {
        // A default that no stored value can equal tells a missing key from a stored NIL.
        static const Value missing(std::make_shared<Object>());
        Value v = tabela->uValor(key, missing);
        if (v.isObject() && v.object() == missing.object()) return false;
        value = std::move(v);
        return true;
    }
    bool NovoValor(const std::string& key, const Value& value) override {
        // Only widths from 1 to 200 are checked here. For example, a width of 20 with a
        // 25-character text returns false and leaves the stored value as it was.
        const int width = tabela->nLargValor;
        if (width >= 1 && width <= 200 && CSTRCOMPILAVEL(value).size() > std::size_t(width))
            return false;
        return tabela->NovoValor(key, value);
    }
};

class Tabelas : public SettingsTables {
public:
    // The adapter is pointed at the table again on every call, so an evaluation opened after
    // start-up is found.
    TabelaConfig* posJan() override {
        if (!OBASESIS || !OBASESIS->oPosJan) return nullptr;
        posJan_.tabela = OBASESIS->oPosJan.get();
        return &posJan_;
    }
    TabelaConfig* config() override {
        if (!OCONFIG) return nullptr;
        config_.tabela = OCONFIG;
        return &config_;
    }

private:
    Tabela posJan_, config_;
};

} // namespace

void INSTALATABELASCONFIG() {
    installSettingsTables(std::make_shared<Tabelas>());
}

} // namespace vorlap
