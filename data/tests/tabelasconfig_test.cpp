// The settings tables installed into the toolkit's dialog functions.

#include "data/base/tabelasconfig.h"
#include "data/tabelas/basevorlane.h"
#include "testsupport/data/datafixture.h"
#include "toolkit/tabconfig.h"

namespace vorlap::test {
namespace {

class InstalledTablesTest : public DataTest {
protected:
    // Clears the installed tables and both globals before DataTest's own teardown, so the next
    // test starts with no tables, no configuration and no base, and no dangling pointer to this
    // test's locals survives.
    void TearDown() override {
        installSettingsTables(nullptr);
        OCONFIG = nullptr;
        OBASESIS = nullptr;
        DataTest::TearDown();
    }
};

TEST_F(InstalledTablesTest, DialogFunctionsFindTheTablesOpenAtTheMoment) {
    // The tables are installed before any configuration or base exists, so both lookups give null
    // and lConfig falls back to its default, false.
    INSTALATABELASCONFIG();
    ASSERT_TRUE(settingsTables());
    EXPECT_EQ(settingsTables()->config(), nullptr);
    EXPECT_EQ(settingsTables()->posJan(), nullptr);
    EXPECT_FALSE(lConfig("SalvaPosJanelas", false));

    CONFIGDBF config;
    Value font;
    INICCONFIG(config, folder(), font);
    // The lookup happens at call time, so once OCONFIG points at the initialised configuration the
    // same call reads the stored setting instead of the default.
    OCONFIG = &config;
    EXPECT_TRUE(lConfig("SalvaPosJanelas", false));

    BASEVORLANE base;
    base.Cria();
    base.oPosJan = std::make_unique<CONFIGDBF>();
    base.oPosJan->Cria("PosJan", folder(), 20, 25);
    OBASESIS = &base;
    // posJan() follows OBASESIS as it is now, so it finds the table set on the base just above.
    TabelaConfig* posJan = settingsTables()->posJan();
    ASSERT_TRUE(posJan);
    Value v;
    EXPECT_FALSE(posJan->lLeValor("Dialogo", v));
    ASSERT_TRUE(posJan->NovoValor("Dialogo", Array{10, 20, 300, 200, 1}));
    ASSERT_TRUE(posJan->lLeValor("Dialogo", v));
    EXPECT_EQ(v, Value(Array{10, 20, 300, 200, 1}));
    // A nil value is stored and read back as nil, which differs from the absent key read earlier.
    ASSERT_TRUE(posJan->NovoValor("Nada", Value()));
    EXPECT_TRUE(posJan->lLeValor("Nada", v));
    EXPECT_TRUE(v.isNil());

    // A geometry too long for the column is not stored cut short; the one before stays.
    EXPECT_FALSE(posJan->NovoValor("Dialogo", Array{-32000, -32000, 1920, 1080, 2}));
    ASSERT_TRUE(posJan->lLeValor("Dialogo", v));
    EXPECT_EQ(v, Value(Array{10, 20, 300, 200, 1}));
    // Base and configuration are closed while the globals still point at them; teardown clears the
    // pointers afterwards.
    base.Fim();
    config.Fim();
    EXPECT_TRUE(messages_.empty());
}

} // namespace
} // namespace vorlap::test
