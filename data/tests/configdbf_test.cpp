// Settings tables: value texts read back by the parser, keys cut to their width, the start-up
// defaults in their order, and the control table of an evaluation.

#include "data/base/configdbf.h"
#include "support/shellservices.h"
#include "support/textutil.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/faults.h"

namespace vorlap::test {
namespace {

class ConfigTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        NVERSAOSIS(26);
    }
    // The keys of a settings table in record order, each with its value text as written.
    std::vector<std::pair<std::string, std::string>> records(const std::string& table) {
        std::vector<std::pair<std::string, std::string>> out;
        // The table opens in the lowest free work area, so it leaves alone any area the code under
        // test may still hold; the area is closed again before returning.
        table::selectArea(table::lowestFreeArea());
        // If the open fails, the engine's last open error is attached to the failure message.
        EXPECT_TRUE(table::useTable(file(table), "", false, true)) << table::lastOpenError();
        table::WorkArea* a = table::currentArea();
        // Field texts come back blank-padded to the column width. Only trailing blanks are cut, so
        // the stored "ProtegeIniExSeNe" compares equal while leading blanks stay.
        auto trimmed = [](std::string t) {
            while (!t.empty() && t.back() == ' ')
                t.pop_back();
            return t;
        };
        // Records are read by number from 1 to recCount, so the pairs keep the physical order in
        // which they were appended. StartUpWritesTheDefaultsInTheirOrder relies on that order.
        for (long r = 1; r <= a->recCount(); ++r) {
            a->goTo(r);
            out.emplace_back(trimmed(a->fieldGet("PARAMETRO").text()),
                             trimmed(a->fieldGet("VALOR").text()));
        }
        table::closeArea(a->number());
        return out;
    }
    std::vector<std::string> keys(const std::string& table) {
        std::vector<std::string> out;
        for (auto& [key, value] : records(table))
            out.push_back(key);
        return out;
    }
    // Returns the raw value text of the first record whose trimmed key equals key exactly. When no
    // key matches it returns an empty string, so a missing key and an empty value look the same.
    std::string storedText(const std::string& table, const std::string& key) {
        for (auto& [k, value] : records(table))
            if (k == key) return value;
        return {};
    }
};

// Every kind of value written with NovoValor must read back equal through uValor: number, negative
// decimal, logical, date, text with both quote kinds and bare CR/LF, wide text, flat and nested
// arrays, and the empty string.
TEST_F(ConfigTest, ValuesReadBackAsTheyWereStored) {
    CONFIGDBF config;
    config.Cria("Config", folder(), 16, 200);
    const Value cases[] = {
        Value(5),
        Value(-2.5),
        Value(true),
        Value(Date::fromYmd(2023, 12, 31)),
        Value("aspas \"duplas\" e 'simples'\r\nlinha\r"),
        Value("ação"_w),
        Value(Array{7, 0, 0, 0}),
        Value(Array{"Arial", 15, false, Array{1, "x"}}),
        Value(""),
    };
    int n = 0;
    for (const auto& v : cases) {
        // Keys run K1..K9 in the order of cases, so K7 is the four-element array whose size is
        // checked below.
        const std::string key = "K" + std::to_string(++n);
        ASSERT_TRUE(config.NovoValor(key, v));
        EXPECT_EQ(config.uValor(key), v) << key;
    }
    EXPECT_EQ(config.uValor("K7").size(), 4u);
    // An absent key gives nil when no default is passed and the passed default otherwise.
    EXPECT_TRUE(config.uValor("FALTA").isNil());
    EXPECT_EQ(config.uValor("FALTA", Value("padrão"_w)).text(), "padrão"_w);
    // anArea must be empty after every call, which shows each call closed the area it opened.
    EXPECT_TRUE(config.anArea.empty());
}

// The value text is overwritten through the engine with an expression. Reading it back gives nil,
// not 1 and not the default 9, so the text is parsed as a literal and never run. A key that exists
// but whose value does not parse yields nil even when a default is given.
TEST_F(ConfigTest, StoredTextsAreParsedNeverEvaluated) {
    CONFIGDBF config;
    config.Cria("Config", folder(), 16, 200);
    ASSERT_TRUE(config.NovoValor("X", 1));
    {
        // nAbre returns an area number above zero on success. That area must be closed with lFecha
        // before uValor can open the table again.
        const int area = config.nAbre();
        ASSERT_GT(area, 0);
        table::area(area)->goTop();
        ASSERT_TRUE(table::area(area)->fieldPut("VALOR", Value("iif(.T.,1,2)")));
        config.lFecha(area);
    }
    EXPECT_TRUE(config.uValor("X", 9).isNil());
}

// The key column is 16 wide. "ProtegeIniExSeNec" has 17 characters and is stored as
// "ProtegeIniExSeNe". Lookups cut the asked key the same way, so "ProtegeIniExSeNeX" lands on the
// same record and overwrites it.
TEST_F(ConfigTest, KeysAreCutToTheirWidthAndComparedExactly) {
    CONFIGDBF config;
    config.Cria("CONTROLE", folder(), 16, 200);
    ASSERT_TRUE(config.NovoValor("ProtegeIniExSeNec", true));
    EXPECT_EQ(keys("CONTROLE.dbf"), std::vector<std::string>{"ProtegeIniExSeNe"});
    EXPECT_EQ(config.uValor("ProtegeIniExSeNec"), Value(true));
    ASSERT_TRUE(config.NovoValor("ProtegeIniExSeNeX", false)); // the same record
    EXPECT_EQ(keys("CONTROLE.dbf").size(), 1u);
    EXPECT_EQ(config.uValor("ProtegeIniExSeNec"), Value(false));
    // Matching is case-sensitive, and a shorter prefix of the stored key finds nothing.
    EXPECT_TRUE(config.uValor("protegeiniexsene").isNil());
    EXPECT_TRUE(config.uValor("ProtegeIniEx").isNil());
}

// Default writes only when the key is absent, yet it returns true in both cases; the second call
// leaves 5 in place. NovoValor always overwrites.
TEST_F(ConfigTest, DefaultKeepsWhatExistsAndNewValueReplaces) {
    CONFIGDBF config;
    config.Cria("Config", folder(), 16, 200);
    EXPECT_TRUE(config.Default("MinutosPorPV", 5));
    EXPECT_TRUE(config.Default("MinutosPorPV", 9));
    EXPECT_EQ(config.uValor("MinutosPorPV").number(), 5);
    EXPECT_TRUE(config.NovoValor("MinutosPorPV", 9));
    EXPECT_EQ(config.uValor("MinutosPorPV").number(), 9);
}

// With a value column 25 wide, the text of the five-element array is cut. The parser still yields
// an array in which the fourth element survived and the fifth did not.
TEST_F(ConfigTest, ValueCutByItsColumnReadsBackAsFarAsItSurvived) {
    CONFIGDBF posJan;
    posJan.Cria("PosJan", folder(), 20, 25);
    ASSERT_TRUE(posJan.NovoValor("Dialogo", Array{-32000, -32000, 1920, 1080, 2}));
    const Value back = posJan.uValor("Dialogo");
    ASSERT_TRUE(back.isArray());
    EXPECT_EQ(back.at(4).number(), 1080);
    EXPECT_TRUE(back.at(5).isNil()); // lost with the end of the text
    // A memo value column keeps any length.
    CONFIGDBF posBrw;
    // A value width of 0 gives a memo value column. The 600-character text comes back whole, and
    // the memo file PosBrw.dbt is created beside the table.
    posBrw.Cria("PosBrw", folder(), 20, 0);
    const std::string widths(600, 'w');
    ASSERT_TRUE(posBrw.NovoValor("Navegador", widths));
    EXPECT_EQ(posBrw.uValor("Navegador").text(), widths);
    EXPECT_TRUE(exists("PosBrw.dbt"));
}

// While other holds the table through nAbre, config cannot open it. Reads then return the passed
// default (7 instead of 1), and NovoValor and Default return false. After the release, the old 1
// is still stored and B was never written.
TEST_F(ConfigTest, TableThatCannotBeOpenedGivesDefaultsAndSavesNothing) {
    CONFIGDBF config, other;
    config.Cria("Config", folder(), 16, 200);
    ASSERT_TRUE(config.NovoValor("A", 1));
    other.Cria("Config", folder(), 16, 200);
    const int held = other.nAbre(); // another program copy holds it
    ASSERT_GT(held, 0);
    EXPECT_EQ(config.uValor("A", 7).number(), 7);
    EXPECT_FALSE(config.NovoValor("A", 2));
    EXPECT_FALSE(config.Default("B", 2));
    other.lFecha(held);
    EXPECT_EQ(config.uValor("A").number(), 1);
    EXPECT_TRUE(config.uValor("B").isNil());
}

TEST_F(ConfigTest, StartUpWritesTheDefaultsInTheirOrder) {
    CONFIGDBF config;
    Value font = Array{"Microsoft Sans Serif", 15, false, false};
    // INICCONFIG on a folder with no Config table writes eleven defaults in the listed order.
    // FonteSistema takes the font variable passed in.
    INICCONFIG(config, folder(), font);
    EXPECT_EQ(keys("Config.dbf"),
              (std::vector<std::string>{"MenuOffLine", "TitulosBarras", "SalvaPosJanelas",
                                        "SalvaColTabelas", "ExibeDica", "UsaTabForm", "JanPriMax",
                                        "MinutosPorPV", "MargensImpressos", "FonteUsuario",
                                        "FonteSistema"}));
    EXPECT_EQ(config.uValor("MargensImpressos"), Value(Array{7, 0, 0, 0}));
    EXPECT_EQ(config.uValor("FonteUsuario"), Value(Array{"Arial", 15, false, true}));
    EXPECT_EQ(config.uValor("FonteSistema"), font);
    EXPECT_EQ(config.uValor("JanPriMax"), Value(false));
    EXPECT_TRUE(config.anArea.empty());
    // config is ended before other objects change the same table for the second start.
    config.Fim();

    // At the next start the stored values stay and the stored font is the one to use.
    CONFIGDBF again;
    // Cria returns the object, so a temporary can create and write in one expression. Two stored
    // values are changed before INICCONFIG runs again.
    ASSERT_TRUE(CONFIGDBF().Cria("Config", folder(), 16, 200).NovoValor("ExibeDica", false));
    ASSERT_TRUE(
        CONFIGDBF().Cria("Config", folder(), 16, 200).NovoValor("FonteSistema", Array{"X", 9}));
    Value current = Array{"Microsoft Sans Serif", 15, false, false};
    INICCONFIG(again, folder(), current);
    // At the second start, current works as an out parameter and is replaced by the stored
    // FonteSistema. The stored ExibeDica stays, no key is added (still 11), and no message is
    // raised.
    EXPECT_EQ(current, Value(Array{"X", 9}));
    EXPECT_EQ(again.uValor("ExibeDica"), Value(false));
    EXPECT_EQ(keys("Config.dbf").size(), 11u);
    EXPECT_TRUE(messages_.empty());
}

// Inicializa fills a new evaluation's control table. It stores the version (26, from SetUp) twice,
// the candidate id and name passed through CCRIPTO, the type, step 1, not in use, today's
// integration date, five counters "000", two 14-character timestamps, the examiner and the role.
TEST_F(ConfigTest, NewEvaluationControlTable) {
    CTRLDBF ctrl;
    ctrl.Cria(folder());
    ASSERT_TRUE(ctrl.Inicializa("CAND-01", "Organização"_w, 4001, "Ciclo", 12345, 2, true));
    EXPECT_EQ(ctrl.uValor("VersaoInicial").number(), 26);
    EXPECT_EQ(ctrl.uValor("VERSAO").number(), 26);
    EXPECT_EQ(ctrl.uValor("IDCAND").text(), CCRIPTO("CAND-01"));
    EXPECT_EQ(ctrl.uValor("NOMECAND").text(), CCRIPTO("Organização"_w));
    EXPECT_EQ(ctrl.uValor("TIPOAVAL").number(), 4001);
    EXPECT_EQ(ctrl.uValor("ETAPA").number(), 1);
    EXPECT_EQ(ctrl.uValor("EMUSO"), Value(false));
    EXPECT_EQ(ctrl.uValor("DTINTEG"), Value(table::today()));
    EXPECT_EQ(ctrl.uValor("ProtegeIniExSeNec"), Value(true));
    for (const char* key : {"ULTCODREX", "ULTCODRA", "ULTGRUPORA", "ULTCODPV", "ULTGRUPOPV"})
        EXPECT_EQ(ctrl.uValor(key).text(), "000") << key;
    EXPECT_EQ(ctrl.uValor("DHCRIA").text().size(), 14u);
    EXPECT_EQ(ctrl.uValor("DHACESSO").text().size(), 14u);
    EXPECT_EQ(ctrl.uValor("NUMEX").number(), 12345);
    EXPECT_EQ(ctrl.uValor("CARGO").number(), 2);
    EXPECT_TRUE(ctrl.anArea.empty());

    EXPECT_TRUE(ctrl.lEmUso(true));
    // nInicDados(5) stores 5 and returns it. The call without an argument only reads it back.
    EXPECT_EQ(ctrl.nInicDados(5), 5);
    EXPECT_EQ(ctrl.nInicDados(), 5);
    EXPECT_TRUE(ctrl.AtzCriacao("20230102030405"));
    EXPECT_EQ(ctrl.uValor("DHCRIA").text(), "20230102030405");
    // The version is stored with its two decimals, as the program writes it.
    EXPECT_EQ(storedText("CONTROLE.DBF", "VersaoInicial"), "26.00");
    EXPECT_EQ(storedText("CONTROLE.DBF", "VERSAO"), "26.00");
}

TEST_F(ConfigTest, SeniorExaminerOfTheEvaluation) {
    struct Case {
        int senior, examiner, role, expected;
    };
    // With NUMEXSR at 0, nExSrAval gives the logged-in examiner under role 2 and 0 under role 1. A
    // non-zero NUMEXSR (54321) is returned under either role.
    const Case cases[] = {
        {0, 12345, 2, 12345}, {0, 12345, 1, 0}, {54321, 12345, 2, 54321}, {54321, 12345, 1, 54321}};
    for (const auto& c : cases) {
        CTRLDBF ctrl;
        ctrl.Cria(folder());
        ASSERT_TRUE(ctrl.NovoValor("NUMEXSR", c.senior));
        ASSERT_TRUE(ctrl.LogIn(c.examiner, c.role));
        EXPECT_EQ(ctrl.nExSrAval(), c.expected) << c.senior << " " << c.role;
    }
}

TEST_F(ConfigTest, ControlTableThatCannotBeWrittenIsNotReportedAsSaved) {
    {
        // busy holds the table open, so ctrl cannot write and both Inicializa and LogIn must
        // return false.
        CTRLDBF busy, ctrl;
        busy.Cria(folder());
        ctrl.Cria(folder());
        const int held = busy.nAbre();
        ASSERT_GT(held, 0);
        EXPECT_FALSE(ctrl.Inicializa("C", "N", 4001, "", 1, 1, false));
        EXPECT_FALSE(ctrl.LogIn(1, 1));
        busy.lFecha(held);
    }
    CTRLDBF ctrl;
    ctrl.Cria(folder());
    // FileFaults arms a disk-full fault. It must fire during Inicializa, and Inicializa must then
    // report failure instead of success.
    FileFaults full(3, FileFaults::Kind::DiskFull);
    EXPECT_FALSE(ctrl.Inicializa("C", "N", 4001, "", 1, 1, false));
    EXPECT_TRUE(full.fired());
}

TEST_F(ConfigTest, ABurstReadsAndWritesInOneOpeningAndCommitsAtItsEnd) {
    CTRLDBF ctrl, other;
    ctrl.Cria(folder());
    other.Cria(folder());
    ASSERT_TRUE(ctrl.NovoValor("ULTCODRA", "000"));
    {
        // The burst opens ctrl's table once for its lifetime. Every call inside it reuses that
        // area, which is why nArea stays the same through reads, multiple writes and lEmUso.
        CONFIGDBF::Rajada rajada(&ctrl);
        const int area = ctrl.nArea();
        ASSERT_GT(area, 0);
        EXPECT_EQ(ctrl.uValor("ULTCODRA").text(), "000");
        EXPECT_TRUE(ctrl.NovosValores(
            {{"ULTCODRA", Value("007"), false}, {"ULTGRUPORA", Value("002"), true}}));
        EXPECT_EQ(ctrl.auValores({{"ULTCODRA", Value()}, {"ULTGRUPORA", Value()}})[1].text(),
                  "002");
        EXPECT_TRUE(ctrl.lEmUso(true));
        // Every call worked in the burst's one area, which holds the table exclusively.
        EXPECT_EQ(ctrl.nArea(), area);
        // other cannot open the table while the burst holds it, so it gets its default "none".
        EXPECT_EQ(other.uValor("ULTCODRA", "none").text(), "none");
        // fim commits and closes the area, after which nArea is 0. A second fim does nothing and
        // still returns true.
        EXPECT_TRUE(rajada.fim());
        EXPECT_EQ(ctrl.nArea(), 0);
        EXPECT_TRUE(rajada.fim()); // once only
    }
    // Committed and let go at its end.
    EXPECT_EQ(other.uValor("ULTCODRA").text(), "007");
    EXPECT_EQ(other.uValor("ULTGRUPORA").text(), "002");
    // The in-use flag set inside the burst is seen by other after the commit.
    EXPECT_TRUE(other.lEmUso());
    // A burst that cannot have the table leaves each call to open it as before.
    const int held = other.nAbre();
    ASSERT_GT(held, 0);
    {
        CONFIGDBF::Rajada rajada(&ctrl);
        // other holds the table when this burst starts, so the burst gets no area (nArea 0).
        // NovoValor then fails as an ordinary call would, and after the release the stored value
        // is still "007".
        EXPECT_EQ(ctrl.nArea(), 0);
        EXPECT_FALSE(ctrl.NovoValor("ULTCODRA", "008"));
        EXPECT_TRUE(rajada.fim());
    }
    other.lFecha(held);
    EXPECT_EQ(ctrl.uValor("ULTCODRA").text(), "007");
}

} // namespace
} // namespace vorlap::test
