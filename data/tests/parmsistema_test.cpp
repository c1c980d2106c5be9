// Evaluation-type parameters over the five types, and the words of roles and stages.

#include "data/base/parmsistema.h"
#include "support/colour.h"
#include "support/shellservices.h"
#include "testsupport/data/datafixture.h"

namespace vorlap::test {
namespace {

// The installed appInfo answers slots 1, 4, 5 and 6 and gives "" for any other slot. The
// expectations rest on these values: type 0 takes its logo 2, colour 12345 and Fundo.bmp from
// slots 4 to 6, and every cMsgFundo begins with slot 1's "Vorlane".
class ParmTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        ShellServices services;
        services.appInfo = [](int slot) -> std::string {
            switch (slot) {
            case 1:
                return "Vorlane";
            case 4:
                return "2";
            case 5:
                return "12345";
            case 6:
                return "Fundo.bmp";
            default:
                return "";
            }
        };
        installShellServices(services);
    }
    void TearDown() override {
        // Clears both the installed services and the global OPARMSIS, so no later test inherits
        // either.
        installShellServices({});
        OPARMSIS.reset();
        DataTest::TearDown();
    }
};

TEST_F(ParmTest, MembersPerType) {
    // One member per PARMSISTEMA value under test, in the order the table below lists them.
    struct Case {
        int type;
        std::string name, criteria, level, npv, questions, cycle;
        int scoring, classe, stages, logo;
        long colour;
        std::string background;
        bool wildcard, protect, noFactor, highlight, depurate, perCriterion, visitObs;
    };
    // Type 0 brings no parameters of its own. Its empty names, zero scoring and stages, and the
    // appInfo-derived logo, colour and background make up the neutral baseline the other four
    // types are set against.
    const Case cases[] = {
        {0, "",    "",          "",    "NPV", "",    "",    0,     0,     0,
         2, 12345, "Fundo.bmp", false, false, false, false, false, false, false},
        {4001,
         "Avaliação Rota da Excelência 2023 (500 pts)"_w,
         "CRITRE",
         "",
         "NPV",
         "NAEX",
         "",
         4,
         1,
         2,
         0,
         NRGB(224, 96, 96),
         "FundoRE.bmp",
         true,
         true,
         true,
         false,
         true,
         false,
         true},
        {4002,
         "Avaliação Conquista da Excelência 2023 (250 pts)"_w,
         "CRITCCE",
         "",
         "NPV",
         "NAEX",
         "",
         5,
         1,
         2,
         0,
         NRGB(224, 112, 0),
         "FundoCCE.bmp",
         true,
         true,
         true,
         false,
         true,
         false,
         true},
        {4003,
         "Avaliação Conquista da Excelência - Gestão Pública (250 pontos)"_w,
         "CRITPQA1",
         "250 pontos",
         "TPV",
         "NAEX",
         "Ciclo 2023",
         7,
         1,
         2,
         0,
         NRGB(216, 216, 232),
         "FundoPQA.bmp",
         true,
         true,
         false,
         true,
         false,
         true,
         false},
        {4004,
         "Avaliação Rota da Excelência - Gestão Pública (500 pontos)"_w,
         "CRITPQA2",
         "500 pontos",
         "TPV",
         "NAEX",
         "Ciclo 2023",
         8,
         1,
         2,
         0,
         NRGB(216, 216, 232),
         "FundoPQA.bmp",
         true,
         true,
         false,
         true,
         false,
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        PARMSISTEMA p;
        p.Cria(c.type);
        EXPECT_EQ(p.nTipoAval, c.type);
        EXPECT_EQ(p.cNomeAval, c.name);
        EXPECT_EQ(p.cArqCrit, c.criteria);
        EXPECT_EQ(p.cTxtNivel, c.level);
        EXPECT_EQ(p.cIniNPV, c.npv);
        EXPECT_EQ(p.cArqAEX, c.questions);
        // Both flags follow only whether cArqAEX names a file.
        EXPECT_EQ(p.lUsaAEX(), !c.questions.empty());
        EXPECT_EQ(p.lUsaAP(), !c.questions.empty());
        EXPECT_EQ(p.cNomeCiclo, c.cycle);
        EXPECT_EQ(p.nTipoSisPon, c.scoring);
        EXPECT_EQ(p.nClasseAval, c.classe);
        EXPECT_EQ(p.nEtapas, c.stages);
        // anEtapas must always hold exactly nEtapas entries.
        EXPECT_EQ(p.anEtapas().size(), static_cast<std::size_t>(c.stages));
        EXPECT_EQ(p.nLogoCoord, c.logo);
        EXPECT_EQ(p.nCorFundo, c.colour);
        EXPECT_EQ(p.cArqFundo, c.background);
        EXPECT_EQ(p.lTopCoringa, c.wildcard);
        EXPECT_EQ(p.lProtegeIniEx, c.protect);
        EXPECT_EQ(p.lPFsemFator, c.noFactor);
        EXPECT_EQ(p.lUsaDestaque, c.highlight);
        EXPECT_EQ(p.lDepuraREX, c.depurate);
        EXPECT_EQ(p.lConCrit, c.perCriterion);
        EXPECT_EQ(p.lEXregOVs, c.visitObs);
        // Every nonzero type, and only those, lists roles 1 and 2.
        EXPECT_EQ(p.anCargos, c.type ? std::vector<int>({1, 2}) : std::vector<int>());
        EXPECT_FALSE(p.lUsaPVpadrao());
        EXPECT_FALSE(p.lUsaPraticas());
        EXPECT_FALSE(p.lConsRemoto);
        EXPECT_EQ(p.cNomeRA, "Relatório de Avaliação"_w);
        // Only the first seven characters are compared, the part taken from appInfo slot 1.
        EXPECT_EQ(p.cMsgFundo.substr(0, 7), "Vorlane");
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ParmTest, TypeWithoutParametersIsReportedAndNeutral) {
    PARMSISTEMA p;
    // 5000 has no parameters. Exactly one error names the type, the members stay at the type 0
    // baseline, and the background still comes from slot 6.
    p.Cria(5000);
    ASSERT_EQ(shown(Mensagem::Tipo::Erro).size(), 1u);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Erro)[0],
        "ParmSistema:Cria() - Falta parametrização do tipo de avaliação (nTipoAval = 5000)"_w);
    EXPECT_EQ(p.nTipoAval, 5000);
    EXPECT_EQ(p.cNomeAval, "");
    EXPECT_EQ(p.nTipoSisPon, 0);
    EXPECT_EQ(p.cArqFundo, "Fundo.bmp");
    EXPECT_FALSE(p.lProtegeIniEx);
}

TEST_F(ParmTest, WordsOfRolesAndStages) {
    struct Case {
        int role;
        std::string name, initials;
    };
    const Case cases[] = {{1, "Avaliador", "AV"},
                          {2, "Avaliador Senior", "AVSR"},
                          {3, "Avaliador Relator", "AVRL"},
                          {4, "Avaliador Extraordinário"_w, "AVEX"},
                          {0, "???", "???"},
                          {9, "???", "???"}};
    for (const int type : {0, 4001, 4002, 4003, 4004}) {
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->Cria(type);
        for (const auto& c : cases) {
            EXPECT_EQ(CNOMECARGO(c.role), c.name) << type << " " << c.role;
            EXPECT_EQ(CINICARGO(c.role), c.initials) << type << " " << c.role;
        }
    }
    PARMSISTEMA other;
    other.cNomeEXSR = "Outro";
    // An explicit object takes the place of the global one, so its cNomeEXSR names role 2.
    EXPECT_EQ(CNOMECARGO(2, &other), "Outro");
    OPARMSIS.reset();
    // Even with no global object left, the role and stage words are still answered.
    EXPECT_EQ(CINICARGO(1), "AV");
    EXPECT_EQ(CNOMEETAPA(1), "Etapa I");
    EXPECT_EQ(CNOMEETAPA(2), "Etapa II");
    EXPECT_EQ(CNOMEETAPA(3), "Etapa III");
    // Stage 0 gives "Etapa " with an empty numeral after the space.
    EXPECT_EQ(CNOMEETAPA(0), "Etapa ");
}

} // namespace
} // namespace vorlap::test
