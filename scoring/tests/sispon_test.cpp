// The scoring objects' answers without tables: base answers, the excellence model's factor
// tables, texts and details, comment rules, the factory and the installed services.

#include "data/base/parmsistema.h"
#include "data/examinadores/sispon.h"
#include "scoring/instalacao.h"
#include "scoring/percentuais.h"
#include "scoring/sisponexc.h"
#include "scoring/sisponpqa.h"
#include "scoring/tests/scoringfix.h"
#include "support/valuetext.h"

namespace vorlap::test {
namespace {

using Strings = std::vector<std::string>;

// Each test gets a fresh CRITTESTE, shared with the scoring objects it builds; messages_ and
// shown() from DataTest collect what they report.
class SisponTest : public DataTest {
protected:
    std::shared_ptr<CRITTESTE> crit = std::make_shared<CRITTESTE>();
};

TEST_F(SisponTest, BaseOfDetailKindFourPrintsPartialPercentages) {
    // Built with detail kind 4 and no factor rows. Sub-percentages are read from a brace list, -1
    // prints as dashes and each entry is right-aligned to four characters; an empty or non-list
    // detail, or set 2, gives no entries.
    SISPONBASE s(crit, nullptr, "X", "", 4, 0, 0, std::vector<LINHAFATOR>{});
    EXPECT_TRUE(s.lUsaSubPerc(1));
    EXPECT_FALSE(s.lUsaSubPerc(2));
    EXPECT_EQ(s.acTxtSubPerc(1, "1.1", "{60,-1,100}"), (Strings{" 60%", "----", "100%"}));
    EXPECT_TRUE(s.acTxtSubPerc(1, "1.1", "").empty());
    EXPECT_TRUE(s.acTxtSubPerc(2, "1.1", "{60,-1,100}").empty());
    EXPECT_TRUE(s.acTxtSubPerc(1, "1.1", "nada").empty());
    // Whole values print right-aligned to four characters; the compact flag drops the padding and
    // keeps the decimal.
    EXPECT_EQ(s.cTxtPerc(1, "1.1", 60, "", false), " 60%");
    EXPECT_EQ(s.cTxtPerc(1, "1.1", -1, "", false), "----");
    EXPECT_EQ(s.cTxtPerc(1, "1.1", 62.5, "", true), "62.5%");
    EXPECT_EQ(s.cTxtPercDet(1, "1.1", -1, "{1}"), "--- {1}");
    EXPECT_EQ(s.cDetPonVazio(1, "1.1"), "");
    // The base object has no score object or automatic percentage, leaves score and detail
    // untouched, and its checks return nothing and reset grave to false.
    EXPECT_EQ(s.oGetPon(1, nullptr, "1.1", 10, "", 1, 0), nullptr);
    double score = 5;
    std::string detail = "d";
    EXPECT_FALSE(s.lAutoCalcPerc(1, 0, "1.1", score, detail));
    EXPECT_EQ(score, 5);
    EXPECT_EQ(detail, "d");
    bool grave = true;
    EXPECT_TRUE(s.acTstPonREX(1, "1.1", 10, "", grave).empty());
    EXPECT_FALSE(grave);
    grave = true;
    EXPECT_TRUE(s.acTstPonItem(-1, "1.1", 10, "", grave).empty());
    EXPECT_FALSE(grave);
    grave = true;
    EXPECT_TRUE(s.acTstOVs(Value(), Value(), grave).empty());
    EXPECT_FALSE(grave);
    EXPECT_FALSE(s.lTemAssistente("1.1a", 3));
    // Factor percentage options run from 0 to 100 in steps of 10.
    EXPECT_EQ(s.anOpcPercFator("K"),
              (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SisponTest, FactorTablesOfTheExcellenceModel) {
    SISPONRE re(crit, nullptr);
    SISPONCCE cce(crit, nullptr);
    // Against RE, the CCE set 1 subfactor list drops B and S, giving 12 instead of 14; nMaxSubfats
    // reports the longest list and set 2 subfactors repeat the factor ids.
    EXPECT_EQ(re.nConjFatores(), 3);
    EXPECT_EQ(cce.nConjFatores(), 4);
    EXPECT_EQ(re.acIdFator(1), (Strings{"K", "L", "M", "N"}));
    EXPECT_EQ(re.acIdFator(2), (Strings{"m", "j", "l", "n"}));
    EXPECT_EQ(re.acIdSubfat(1),
              (Strings{"A", "C", "#", "$", "V", "J", "U", "@", "B", "Y", "Q", "S", "W", "-"}));
    EXPECT_EQ(cce.acIdSubfat(1),
              (Strings{"A", "C", "#", "$", "V", "J", "U", "@", "Y", "Q", "W", "-"}));
    EXPECT_EQ(re.acIdSubfat(2), (Strings{"m", "j", "l", "n"}));
    EXPECT_TRUE(re.acIdSubfat(3).empty());
    EXPECT_EQ(re.nQtdSubfats(1), 14);
    EXPECT_EQ(cce.nQtdSubfats(1), 12);
    EXPECT_EQ(re.nQtdSubfats(2), 4);
    EXPECT_EQ(re.nMaxSubfats(), 14);
    EXPECT_EQ(cce.nMaxSubfats(), 12);
    EXPECT_EQ(re.cIDgetPerc(1), "MacFat");
    EXPECT_EQ(re.cIDgetPerc(2), "");
    EXPECT_EQ(re.nTipoDetPon(1), 4);
    EXPECT_EQ(re.nTipoDetPon(2), 0);

    Strings shortNames, longNames, ids;
    Array fixed{Value(1)};
    // Second argument 2 selects the factors m, j, l, n, as acIdFator(2) does; the one-entry fixed
    // array is replaced by one empty value per factor, and 0 clears every output.
    cce.InfoFatores(1, 2, shortNames, longNames, ids, fixed);
    EXPECT_EQ(ids, (Strings{"m", "j", "l", "n"}));
    EXPECT_EQ(shortNames, (Strings{"Evol", "Comp", "Cprm", "Potn"}));
    EXPECT_EQ(longNames, (Strings{"Evolução"_w, "Competitividade", "Compromisso", "Potencial"}));
    EXPECT_EQ(fixed, (Array{Value(), Value(), Value(), Value()}));
    cce.InfoFatores(1, 0, shortNames, longNames, ids, fixed);
    EXPECT_TRUE(shortNames.empty() && longNames.empty() && ids.empty() && fixed.empty());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SisponTest, ScoreTextsAndDetails) {
    SISPONRE re(crit, nullptr);
    // A process item gets four -1 entries; only the length of the result item's text is checked,
    // and an empty code gives an empty text.
    EXPECT_EQ(re.cDetPonVazio(1, "1.1"), "{-1,-1,-1,-1}");
    EXPECT_EQ(re.cDetPonVazio(1, "2.1").size(), 114u);
    EXPECT_EQ(re.cDetPonVazio(1, ""), "");
    // RE prints one decimal right-aligned to six characters, with dashes for -1; the compact form
    // drops the padding and uses three dashes.
    EXPECT_EQ(re.cTxtPerc(1, "1.1", 72.5, "", false), " 72.5%");
    EXPECT_EQ(re.cTxtPerc(1, "1.1", 100, "", false), "100.0%");
    EXPECT_EQ(re.cTxtPerc(1, "1.1", -1, "", false), "------");
    EXPECT_EQ(re.cTxtPerc(1, "1.1", 72.5, "", true), "72.5%");
    EXPECT_EQ(re.cTxtPerc(1, "1.1", -1, "", true), "---");
    // The total, then each sub-percentage in parentheses with -1 as dashes; whole totals such as
    // 65 print without decimals, and an empty detail gives the total alone.
    EXPECT_EQ(re.cTxtPercDet(1, "1.1", 72.5, "{80,70,70,70}"), "72.5% (80%, 70%, 70%, 70%)");
    EXPECT_EQ(re.cTxtPercDet(1, "1.1", 65, "{80,60,70,50}"), "65% (80%, 60%, 70%, 50%)");
    EXPECT_EQ(re.cTxtPercDet(1, "1.1", -1, "{-1,-1,-1,-1}"), "--- (---, ---, ---, ---)");
    EXPECT_EQ(re.cTxtPercDet(1, "1.1", 65, ""), "65%");
    // Details from other examiners' files: whatever they hold, four values and no crash.
    EXPECT_EQ(re.cTxtPercDet(1, "1.1", 65, "{80}"), "65% (80%, ---, ---, ---)");
    EXPECT_EQ(re.cTxtPercDet(1, "1.1", 65, "\"texto\""), "65% (---, ---, ---, ---)");
    // Entries that are not numbers print as dashes and entries past the fourth are dropped.
    EXPECT_EQ(re.cTxtPercDet(1, "1.1", 65, "{80,{1},\"x\",.T.,90}"), "65% (80%, ---, ---, ---)");
    // For a result item the detail holds {id, value, {}} entries, and two entries give two values.
    EXPECT_EQ(re.cTxtPercDet(1, "2.1", 40, "{{\"m\",40,{}},{\"n\",-1,{}}}"), "40% (40%, ---)");
    EXPECT_EQ(re.cTxtPercDet(1, "", 40, "{1}"), "40%");
    EXPECT_EQ(re.acTxtSubPerc(1, "1.1", "{80,-1,100,5}"),
              (Strings{" 80%", "----", "100%", "  5%"}));
    // The empty detail of the result item yields four dashed entries.
    EXPECT_EQ(re.acTxtSubPerc(1, "2.1", re.cDetPonVazio(1, "2.1")),
              (Strings{"----", "----", "----", "----"}));
    EXPECT_TRUE(re.acTxtSubPerc(2, "1.1", "{80,-1,100,5}").empty());
    EXPECT_TRUE(re.acTxtSubPerc(1, "1.1", "").empty());
}

TEST_F(SisponTest, ItemPercentage) {
    SISPONRE re(crit, nullptr);
    // The item percentage is the mean of the four, rounded to one decimal: (80+70+70+70)/4 = 72.5,
    // and (70.1+70.1+70+70)/4 = 70.05 rounds to 70.1. Any -1 entry makes the result -1.
    EXPECT_EQ(re.nCalcPercItem({80, 70, 70, 70}), 72.5);
    EXPECT_EQ(re.nCalcPercItem({80, 60, 70, 50}), 65);
    EXPECT_EQ(re.nCalcPercItem({90, 80, 80, 80}), 82.5);
    EXPECT_EQ(re.nCalcPercItem({100, 90, 90, 80}), 90);
    EXPECT_EQ(re.nCalcPercItem({70.1, 70.1, 70, 70}), 70.1); // 70.05 half away from zero
    EXPECT_EQ(re.nCalcPercItem({80, -1, 70, 70}), -1);
}

TEST_F(SisponTest, CommentValidationShowsItsWarningUnlessSilent) {
    SISPONRE re(crit, nullptr);
    // For 1.1a, requirement 1 is a [PG] one and needs a factor, while requirement 5 is the [EV]
    // one and does not. Only calls with the last flag false show an alert, so just the first and
    // fourth calls' warnings appear.
    EXPECT_EQ(re.nValidaCom("1.1a", 3, "curto", "", 1, false), 5);
    EXPECT_EQ(re.nValidaCom("1.1a", 3, "curto", "", 1, true), 5);
    EXPECT_EQ(re.nValidaCom("1.1a", 3, "um texto longo", "", 5, false), 0); // an "[EV]"
    EXPECT_EQ(re.nValidaCom("1.1a", 3, "curto", "C", 1, false), 4);
    EXPECT_EQ(shown(Mensagem::Tipo::Alerta),
              (Strings{"Assinale pelo menos um fator de pontuação para o comentário."_w,
                       "Informe um comentário com pelo menos 10 letras."_w}));

    // The global lPFsemFator lets sign 1 go without factors while sign 3 still needs one; once
    // reset, sign 1 needs a factor again.
    OPARMSIS = std::make_unique<PARMSISTEMA>();
    OPARMSIS->lPFsemFator = true;
    EXPECT_EQ(re.nValidaCom("1.1a", 1, "doze letras!", "", 0, true), 0);
    EXPECT_EQ(re.nValidaCom("1.1a", 3, "doze letras!", "", 0, true), 5);
    OPARMSIS.reset();
    EXPECT_EQ(re.nValidaCom("1.1a", 1, "doze letras!", "", 0, true), 5);

    // With no factor structure a comment needs no factor.
    SISPONBASE none(crit, nullptr, "", "", 0, 0, 0, std::vector<LINHAFATOR>{});
    EXPECT_EQ(none.nValidaCom("1.1a", 3, "doze letras!", "", 0, true), 0);
}

TEST_F(SisponTest, CommentTextAndDiscussion) {
    SISPONRE re(crit, nullptr);
    // Text is trimmed, factors become names, and the prefix follows the item kind: practices for
    // 1.1, results for 2.1.
    EXPECT_EQ(re.cTextoCom("1.1", " texto \r\n", "AC", true),
              "Melhores práticas: texto (Adequação, Proatividade)"_w);
    EXPECT_EQ(re.cTextoCom("2.1", "texto", "", true), "Melhores resultados: texto");
    EXPECT_EQ(re.cTextoCom("1.1", "texto", "", false), "texto");
    std::string message;
    // The message is filled even when discussion is not required; <item> comes from
    // CRITTESTE::cTraduz.
    EXPECT_FALSE(re.lNecDiscu("1.1", 20, message));
    const std::string expected = "Para <item> com divergência entre percentuais individuais "
                                 "superior a 20%, a Discussão do Consenso é mandatória, com pelo "
                                 "menos 10 letras."_w;
    EXPECT_EQ(message, expected);
    message.clear();
    EXPECT_TRUE(re.lNecDiscu("1.1", 20.1, message));
    EXPECT_EQ(message, expected);
    // The limit is compared in tenths, so this difference counts as exactly 20; -1 never requires
    // discussion.
    EXPECT_FALSE(re.lNecDiscu("1.1", 32.2 - 12.2, message)); // 20.000000000000004
    EXPECT_FALSE(re.lNecDiscu("1.1", -1, message));
}

TEST_F(SisponTest, FactoryAndFallback) {
    // Codes 4 and 5 build RE and CCE objects, and 7 and 8 build SISPONPQA with level code - 6, all
    // without messages.
    for (int code : {4, 5}) {
        messages_.clear();
        auto s = criaSisPon(code, crit, nullptr);
        ASSERT_TRUE(s);
        EXPECT_TRUE(messages_.empty()) << code;
        EXPECT_EQ(dynamic_cast<SISPONRE*>(s.get()) != nullptr, code == 4);
        EXPECT_EQ(dynamic_cast<SISPONCCE*>(s.get()) != nullptr, code == 5);
    }
    for (int code : {7, 8}) {
        messages_.clear();
        auto s = criaSisPon(code, crit, nullptr);
        auto* pqa = dynamic_cast<SISPONPQA*>(s.get());
        ASSERT_NE(pqa, nullptr) << code;
        EXPECT_EQ(pqa->nNivel, code - 6);
        EXPECT_TRUE(messages_.empty()) << code;
    }
    // Any other code yields a fallback object after an information and an error message; it has no
    // factor sets, no detail and no score object.
    for (int code : {0, 1, 2, 3, 6, 99, -1}) {
        messages_.clear();
        auto s = criaSisPon(code, crit, nullptr);
        ASSERT_TRUE(s);
        ASSERT_EQ(messages_.size(), 2u) << code;
        EXPECT_EQ(messages_[0].tipo, Mensagem::Tipo::Informacao);
        EXPECT_EQ(messages_[0].texto, "oCriaSisPon(): Usando sistema de pontuação dummy!"_w);
        EXPECT_EQ(messages_[1].tipo, Mensagem::Tipo::Erro);
        EXPECT_EQ(messages_[1].texto, "SisPon:Cria() - Falta estrutura de Fatores de Pontuação"_w);
        EXPECT_EQ(s->nConjFatores(), 0);
        EXPECT_EQ(s->cIDgetPerc(1), "");
        EXPECT_EQ(s->nTipoDetPon(1), 0);
        EXPECT_EQ(s->nMaxSubfats(), 0);
        EXPECT_EQ(s->oGetPon(1, nullptr, "1.1", -1, "", 1, 0), nullptr);
        EXPECT_EQ(s->nValidaCom("1.1a", 3, "doze letras!", "", 1, false), 0); // no factor needed
        EXPECT_EQ(s->cDetPonVazio(1, "1.1"), "");
        double score = 0;
        std::string detail;
        EXPECT_FALSE(s->lAutoCalcPerc(1, 0, "1.1", score, detail));
    }
}

TEST_F(SisponTest, PublicManagementValuesAndTexts) {
    // Built at level 2. Item details follow the item kind, four entries for 1.1 and three for 2.1,
    // and an empty code gives {} rather than an empty text.
    SISPONPQA pqa(crit, nullptr, 2);
    EXPECT_EQ(pqa.cIDgetPerc(1), "MacFat");
    EXPECT_EQ(pqa.cIDgetPerc(2), "");
    EXPECT_EQ(pqa.nTipoDetPon(1), 4);
    EXPECT_EQ(pqa.nTipoDetPon(2), 0);
    EXPECT_EQ(pqa.nConjFatores(), 1);
    EXPECT_EQ(pqa.nMaxSubfats(), 9);
    EXPECT_EQ(pqa.acIdFator(1), (Strings{"K", "L", "M", "N"}));
    EXPECT_EQ(pqa.acIdFator(2), (Strings{"a", "=", "e"}));
    EXPECT_EQ(pqa.acIdSubfat(1), (Strings{"A", "C", "F", "G", "D", "W", "Y", "Q", "S"}));
    EXPECT_EQ(pqa.acIdSubfat(2), (Strings{"a", "c", "e"}));
    EXPECT_EQ(pqa.cDetPonVazio(1, "1.1"), "{-1,-1,-1,-1}");
    EXPECT_EQ(pqa.cDetPonVazio(1, "2.1"), "{-1,-1,-1}");
    EXPECT_EQ(pqa.cDetPonVazio(1, ""), "{}");
    EXPECT_EQ(pqa.cTxtPercDet(1, "1.1", 70, "{60,80,80,60}"), "70% (60%, 80%, 80%, 60%)");
    EXPECT_EQ(pqa.cTxtPercDet(1, "2.1", 50, "{40,60,-1}"), "50% (40%, 60%, ---)");
    // With -1 and no detail only the dashes are printed.
    EXPECT_EQ(pqa.cTxtPercDet(1, "1.1", -1, ""), "---");
    EXPECT_EQ(pqa.cTxtPerc(1, "1.1", 70, "", false), " 70%");
    EXPECT_EQ(pqa.cTxtPerc(1, "1.1", -1, "", false), "----");
    EXPECT_FALSE(pqa.lTemAssistente("1.1a", 1));
    double score = 0;
    std::string detail;
    EXPECT_FALSE(pqa.lAutoCalcPerc(1, 0, "1.1", score, detail));
    EXPECT_EQ(pqa.oGetPon(1, nullptr, "1.1", 10, "", 1, 0), nullptr);
    bool grave = true;
    EXPECT_TRUE(pqa.acTstPonREX(1, "1.1", 70, "", grave).empty());
    EXPECT_FALSE(grave);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SisponTest, InstalledServices) {
    // installScoring registers OCRIASISPON, which builds by code without a criteria tree;
    // installing an empty service set makes it return nullptr.
    installScoring();
    auto s = OCRIASISPON(4, nullptr);
    ASSERT_TRUE(s);
    EXPECT_NE(dynamic_cast<SISPONRE*>(s.get()), nullptr);
    s = OCRIASISPON(5, nullptr);
    EXPECT_NE(dynamic_cast<SISPONCCE*>(s.get()), nullptr);
    EXPECT_TRUE(messages_.empty());
    // Without a criteria tree the object answers as over a tree without codes.
    EXPECT_EQ(s->cDetPonVazio(1, ""), "");
    // LEHDETPONESTATRO accepts the value read from CDETESTATVAZIO() and rejects a list of four -1.
    EXPECT_TRUE(LEHDETPONESTATRO(UVALOREXP(CDETESTATVAZIO())));
    EXPECT_FALSE(LEHDETPONESTATRO(UVALOREXP("{-1,-1,-1,-1}")));
    installScoringServices({});
    EXPECT_EQ(OCRIASISPON(4, nullptr), nullptr);
}

} // namespace
} // namespace vorlap::test
