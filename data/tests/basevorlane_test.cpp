// The table registry ends its tables in the fixed order, and the scoring services it relies on.

#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "testsupport/data/datafixture.h"

namespace vorlap::test {
namespace {

// A function-local static log that every Recorded object appends to, whatever its Base type; the
// tests clear it before use.
std::vector<std::string>& ended() {
    static std::vector<std::string> log;
    return log;
}

// A table object that only records its end.
template <class Base>
class Recorded : public Base {
public:
    explicit Recorded(std::string name) : name_(std::move(name)) {}
    // The name is logged before Base::Fim runs, so the log reflects the order in which the
    // registry calls Fim.
    void Fim() override {
        ended().push_back(name_);
        Base::Fim();
    }

private:
    std::string name_;
};

// A verification-points table without points.
class PonVerNulo : public PONVERBASE {
public:
    bool lAtzPVs(const std::string&, const std::string&, int) override { return true; }
    bool lComRaTemPV(int, const std::string&) override { return false; }
    bool lExcluiVarios(const std::string&, int) override { return true; }
    bool ChkAtzPVs() override { return true; }
};

using RegistryTest = DataTest;

// Members are filled in one order and the test expects Fim to end them in a different, fixed
// order; no areas are opened, so no message may appear.
TEST_F(RegistryTest, EndsPresentTablesInTheClosingOrder) {
    ended().clear();
    BASEVORLANE base;
    base.Cria();
    // What the shell fills for an evaluation of type 4001, in its order of opening.
    base.oCtrl = std::make_unique<Recorded<CTRLDBF>>("oCtrl");
    base.oCrit = std::make_unique<Recorded<CRITDBF>>("oCrit");
    base.oExam = std::make_unique<Recorded<EXAMDBF>>("oExam");
    base.oIntros = std::make_unique<Recorded<INTROSDBF>>("oIntros");
    base.oAEXperg = std::make_unique<Recorded<AVCICPERGDBF>>("oAEXperg");
    base.oAEXresp = std::make_unique<Recorded<AVCICRESPDBF>>("oAEXresp");
    base.oAPperg = std::make_unique<Recorded<AVCICPERGDBF>>("oAPperg");
    base.oAPresp = std::make_unique<Recorded<AVCICRESPDBF>>("oAPresp");
    base.oLocais = std::make_unique<Recorded<LOCAISDBF>>("oLocais");
    base.oCargos = std::make_unique<Recorded<CARGOSDBF>>("oCargos");
    base.oComRex = std::make_unique<Recorded<COMREXDBF>>("oComRex");
    base.oComDep = std::make_unique<Recorded<COMDEPDBF>>("oComDep");
    base.oComRa = std::make_unique<Recorded<COMRADBF>>("oComRa");
    base.oPonVer = std::make_unique<Recorded<PonVerNulo>>("oPonVer");
    base.oConGer = std::make_unique<Recorded<CONGERDBF>>("oConGer");
    base.oPonEx = std::make_unique<Recorded<PONEXDBF>>("oPonEx");
    base.oPonItem = std::make_unique<Recorded<PONITEMDBF>>("oPonItem");
    base.oPosJan = std::make_unique<Recorded<CONFIGDBF>>("oPosJan");
    base.oPosBrw = std::make_unique<Recorded<CONFIGDBF>>("oPosBrw");
    base.Fim();
    EXPECT_EQ(ended(), (std::vector<std::string>{
                           "oComRex", "oComDep", "oComRa", "oConGer", "oIntros", "oPonEx",
                           "oPonItem", "oLocais", "oCargos", "oPonVer", "oAEXperg", "oAEXresp",
                           "oAPperg", "oAPresp", "oPosJan", "oPosBrw", "oExam", "oCrit", "oCtrl"}));
    EXPECT_TRUE(base.oComRex); // the members stay
    EXPECT_TRUE(messages_.empty());
}

// Only oCtrl and oPosJan are present, and oPosJan's area is left open on purpose: Fim must close
// it, leaving anArea empty, and report one error beginning with the table's file name and "Fim(".
TEST_F(RegistryTest, EndingTheTablesClosesTheirAreasAndReportsLeaks) {
    BASEVORLANE base;
    base.Cria();
    base.oCtrl = std::make_unique<CTRLDBF>();
    base.oCtrl->Cria(folder());
    base.oPosJan = std::make_unique<CONFIGDBF>();
    base.oPosJan->Cria("PosJan", folder(), 20, 25);
    ASSERT_GT(base.oPosJan->nAbre(), 0);
    base.Fim();
    EXPECT_TRUE(base.oPosJan->anArea.empty());
    ASSERT_EQ(shown(Mensagem::Tipo::Erro).size(), 1u);
    EXPECT_EQ(shown(Mensagem::Tipo::Erro)[0].substr(0, 15), "PosJan.dbf:Fim(");
}

// A scoring object as the scoring subsystem installs one.
class SmallScoring : public SISPON {
public:
    std::string cIDgetPerc(int plan) override { return plan == 1 ? "MacFat" : ""; }
    std::string cDetPonVazio(int, const std::string&) override { return "{-1,-1}"; }
    std::string cTxtPerc(int, const std::string&, double, const std::string&, bool) override {
        return "";
    }
    std::string cTxtPercDet(int, const std::string&, double, const std::string&) override {
        return "";
    }
    EDITORPON* oGetPon(int, JANELA*, const std::string&, double, const std::string&, int,
                       int) override {
        return nullptr;
    }
    std::vector<std::string> acTstPonREX(int, const std::string&, double, const std::string&,
                                         bool& grave) override {
        grave = false;
        return {};
    }
    std::vector<std::string> acTstPonItem(int, const std::string&, double, const std::string&,
                                          bool& grave) override {
        grave = false;
        return {};
    }
    bool lAutoCalcPerc(int, int, const std::string&, double&, std::string&) override {
        return false;
    }
    // True only when the range exceeds 20; for example 25 needs a discussion and 20 does not.
    bool lNecDiscu(const std::string&, double range, std::string&) override { return range > 20; }
    int nValidaCom(const std::string&, int, const std::string& text, const std::string&, int,
                   bool) override {
        // Returns 4 for text shorter than 10 bytes and 0 otherwise.
        return text.size() < 10 ? 4 : 0;
    }
    std::string cTextoCom(const std::string&, const std::string& text, const std::string&,
                          bool) override {
        return text;
    }
    // Returns the code handed to the factory, showing that the factory got the caller's code.
    int nConjFatores() override { return code_; }
    explicit SmallScoring(int code) : code_(code) {}

private:
    int code_;
};

// With nothing installed, the factory and CRIAGETFATORES return null and LEHDETPONESTATRO returns
// false; once services are installed, calls pass through them.
TEST(ScoringServicesTest, FactoryAndFunctionsAreThoseInstalled) {
    EXPECT_EQ(OCRIASISPON(4, nullptr), nullptr);
    EXPECT_FALSE(LEHDETPONESTATRO(Value()));
    EXPECT_EQ(CRIAGETFATORES(nullptr), nullptr);
    ScoringServices services;
    services.criaSisPon = [](int code, CRITDBF*) { return std::make_unique<SmallScoring>(code); };
    services.lehDetPonEstatRo = [](const Value& v) { return v.isArray(); };
    installScoringServices(services);
    auto scoring = OCRIASISPON(7, nullptr);
    ASSERT_TRUE(scoring);
    EXPECT_EQ(scoring->nConjFatores(), 7);
    EXPECT_EQ(scoring->cIDgetPerc(1), "MacFat");
    std::string message;
    EXPECT_TRUE(scoring->lNecDiscu("1.1", 25, message));
    EXPECT_TRUE(LEHDETPONESTATRO(Value(Array{})));
    // Installs empty services again, so later tests in the same process see nothing installed.
    installScoringServices({});
}

} // namespace
} // namespace vorlap::test
