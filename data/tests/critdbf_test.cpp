// The criteria tree over the small set "CRITTST": structure from memory, names, selection
// lists, requirements, data errors, the definition's retries, the requirement write-back and
// two program copies on one resource folder.

#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "testsupport/data/critfixture.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/data/falhafatal.h"
#include "testsupport/faults.h"
#include "testsupport/testsupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace vorlap::test {
namespace {

namespace fs = std::filesystem;

// SetUp makes the test folder the resource folder, and TearDown restores it. TearDown also ends
// any open tree and clears OBASESIS, which abre points at this fixture's base.
class CritTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        savedFolder_ = CDIRRECURSOS();
        setResourceFolder(folder());
    }
    void TearDown() override {
        if (base_.oCrit) base_.oCrit->Fim();
        base_.oCrit.reset();
        OBASESIS = nullptr;
        setResourceFolder(savedFolder_);
        DataTest::TearDown();
    }
    // Opens the set as the evaluation's criteria tree.
    CRITDBF& abre(bool wildcards = true) {
        // Any tree already open is ended before the base is set up again and a new tree is built.
        // So every abre reads the set afresh and also shows its data errors again.
        if (base_.oCrit) base_.oCrit->Fim();
        base_.Cria();
        base_.oCrit = std::make_unique<CRITDBF>();
        base_.oCrit->Cria(&base_, 1, "CRITTST", "CODCRIT", wildcards);
        OBASESIS = &base_;
        return *base_.oCrit;
    }
    std::vector<std::string> erros() const { return shown(Mensagem::Tipo::Erro); }
    std::vector<std::string> informacoes() const { return shown(Mensagem::Tipo::Informacao); }

    BASEVORLANE base_;
    std::string savedFolder_;
};

using Codes = std::vector<std::string>;

TEST_F(CritTest, BuildsTheTreeOfTheSet) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    CRITDBF& c = abre();
    EXPECT_TRUE(erros().empty()) << erros().front();
    // The code widths per level are 1, 3 and 5, as in "8", "8.1" and "8.1-1". The total of 100
    // points is the sum over the items 1.1, 1.2 and 8.1: 30+20+50, as the later point tests show.
    EXPECT_EQ(c.anTamCod, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(c.nNivel(-1), 2);
    EXPECT_EQ(c.nNivel(-2), 3);
    EXPECT_EQ(c.nNivel(-3), 3);
    EXPECT_EQ(c.nNivel(0), 0);
    EXPECT_EQ(c.nNivel(2), 2);
    EXPECT_EQ(c.nTotalPontos(), 100);
    // In acCodCrit the first argument is the plan (0 for all) and the second the level. The topic
    // list holds the "-*" wildcard after 1.1 and 8.1, each having two topics, but not after 1.2,
    // which has one.
    EXPECT_EQ(c.acCodCrit(0, -3),
              (Codes{"1.1-1", "1.1-2", "1.1-*", "1.2-1", "8.1-1", "8.1-2", "8.1-*"}));
    EXPECT_EQ(c.acCodCrit(0, 1), (Codes{"1", "8"}));
    EXPECT_EQ(c.acCodCrit(1, -1), (Codes{"1.1", "1.2", "8.1"}));
    EXPECT_EQ(c.acCodCrit(2, -3), (Codes{"1.2-1"}));
    EXPECT_EQ(c.acSubCodCrit("1.1", 0, -3), (Codes{"-1", "-2", "-*"}));
    EXPECT_EQ(c.nPlanos(), 2);
    EXPECT_TRUE(c.lUsaPlano(3));
    EXPECT_FALSE(c.lUsaPlano(4));
    // nPlanoCrit gives 3 for both "1" and "1.2" here and 1 for the wildcard of 8.1. A code not in
    // the tree gives 0.
    EXPECT_EQ(c.nPlanoCrit("1.2"), 3);
    EXPECT_EQ(c.nPlanoCrit("1"), 3);
    EXPECT_EQ(c.nPlanoCrit("8.1-*"), 1);
    EXPECT_EQ(c.nPlanoCrit("9"), 0);
    EXPECT_TRUE(c.lUsaReqs);
    EXPECT_TRUE(c.lUsaExplic);
    EXPECT_EQ(c.cNomeConjCrit(), "Conjunto de teste");

    int a = -1, b = -1, d = -1;
    // QtdReqsItem counts an item's requirements per class across its topics. For 1.1, "Req
    // A/PG;Req B/EV" and "Req C/PG;Req D/CE" give PG 2, EV 1, CE 1. Item 1.2 has one PG, and a
    // topic code counts as no item and gives zeros.
    c.QtdReqsItem("1.1", a, b, d);
    EXPECT_EQ(std::vector<int>({a, b, d}), std::vector<int>({2, 1, 1}));
    c.QtdReqsItem("1.2", a, b, d);
    EXPECT_EQ(std::vector<int>({a, b, d}), std::vector<int>({1, 0, 0}));
    c.QtdReqsItem("1.1-1", a, b, d);
    EXPECT_EQ(std::vector<int>({a, b, d}), std::vector<int>({0, 0, 0}));

    EXPECT_EQ(c.nTipoCrit("8.1-1"), 2);
    EXPECT_EQ(c.nTipoCrit("1.1"), 1);
    EXPECT_EQ(c.nTipoCrit(""), 0);
    // Stepping among items wraps at both ends: after 8.1 comes 1.1, and before 1.1 comes 8.1. An
    // empty code gives 1.1 backward and 8.1 forward, and an unknown one such as 9.9 gives 1.1
    // backward.
    EXPECT_EQ(c.cCodCritAnt(-1, ""), "1.1");
    EXPECT_EQ(c.cCodCritSeg(-1, ""), "8.1");
    EXPECT_EQ(c.cCodCritAnt(-1, "1.1"), "8.1");
    EXPECT_EQ(c.cCodCritSeg(-1, "8.1"), "1.1");
    EXPECT_EQ(c.cCodCritSeg(-1, "1.1"), "1.2");
    EXPECT_EQ(c.cCodCritAnt(-1, "9.9"), "1.1");
    // cSuperCodCrit cuts a code to its parent, or to the level given (1 yields "8"). cSubCodCrit
    // returns what follows the parent.
    EXPECT_EQ(c.cSuperCodCrit("8.1-2"), "8.1");
    EXPECT_EQ(c.cSuperCodCrit("8.1-2", 1), "8");
    EXPECT_EQ(c.cSubCodCrit("8.1-2"), "-2");
    EXPECT_EQ(c.nTamCodCrit(-3), 5);
}

TEST_F(CritTest, WildcardTopicsFollowItemsOfTwoOrMoreTopics) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    CRITDBF& c = abre();
    EXPECT_TRUE(c.lCodCritValido("1.1-*"));
    EXPECT_TRUE(c.lCodCritValido("8.1-*"));
    EXPECT_FALSE(c.lCodCritValido("1.2-*"));
    EXPECT_EQ(c.cNomeCrit("1.1-*"),
              "(tópico especial para permitir comentário geral sobre o item)"_w);
    EXPECT_EQ(c.cTextoCrit("1.1-*"), c.cNomeCrit("1.1-*"));
    EXPECT_EQ(c.cDescCrit("1.1-*"), "1.1-* " + c.cNomeCrit("1.1-*"));
    EXPECT_EQ(c.cNomeCrit("1.2-*"), "");
    EXPECT_EQ(c.cDescCrit("1.2-*"), "1.2-* ");
    EXPECT_EQ(c.nPontosCrit("1.1-*"), 0);
    EXPECT_EQ(c.cEspecificacaoCrit("1.2-*"), "1.2-* - ???");

    // Opening without wildcards leaves 5 topics instead of 7 and rejects the wildcard codes.
    CRITDBF& without = abre(false);
    EXPECT_FALSE(without.lCodCritValido("1.1-*"));
    EXPECT_EQ(without.acCodCrit(0, -3).size(), 5u);
}

TEST_F(CritTest, TextsOfSingleCodesComeFromTheTable) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    CRITDBF& c = abre();
    EXPECT_EQ(c.cNomeCrit("1.1"), "Governança"_w);
    // Blanks around a code are ignored in the lookup. An unknown code such as 7.7 gives an empty
    // name and 0 points, and a criterion such as "1" carries no points.
    EXPECT_EQ(c.cNomeCrit(" 1.1 "), "Governança"_w);
    EXPECT_EQ(c.cTextoCrit("1.2"), "Texto do item 1.2");
    EXPECT_EQ(c.cDescCrit("1.2"), "1.2 Texto do item 1.2");
    EXPECT_EQ(c.cDescCrit("1.1"), "1.1 Governança"_w);
    EXPECT_EQ(c.cDescCrit("7.7"), "7.7 ");
    EXPECT_EQ(c.nPontosCrit("8.1"), 50);
    EXPECT_EQ(c.nPontosCrit("1"), 0);
    EXPECT_EQ(c.nPontosCrit("7"), 0);
    EXPECT_TRUE(c.lCritTemExplic("1.2"));
    EXPECT_FALSE(c.lCritTemExplic("1.1"));
    EXPECT_EQ(c.cEspecificacaoCrit("1.1-1"), "1.1-1 - Valores - Como os valores são definidos?"_w);
    EXPECT_EQ(c.cEspecificacaoCrit("1.2"), "1.2 - Texto do item 1.2");
    EXPECT_EQ(c.cEspecificacaoCrit("7.7"), "7.7 - ???");
    // A code is found only exactly: "1" is not "1.1".
    EXPECT_EQ(c.cNomeCrit("1.1-"), "");
    // In developer mode with Ctrl held, the requirements follow, expanded.
    ShellServices s;
    // installShellServices({}) below restores the default services, so this mode does not leak
    // into later tests.
    s.showSecrets = [] { return true; };
    installShellServices(s);
    EXPECT_EQ(c.cEspecificacaoCrit("1.2-1"),
              "1.2-1 - Partes - Relação com [PI].\r\n\r\n[PG] partes interessadas"_w);
    EXPECT_EQ(c.cEspecificacaoCrit("1.1-2"), "1.1-2 - Riscos\r\n\r\n[PG] Req C\r\n[CE] Req D");
    installShellServices({});
}

TEST_F(CritTest, StructureComesFromMemoryOnceBuilt) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    CRITDBF& c = abre();
    // With the table renamed away, the structure still answers from memory: levels, codes,
    // requirement counts and the point total. Texts, per-code points, explanations and requirement
    // lists come back empty, and the table is not created again.
    fs::rename(dir_ / "CRITTST.DBF", dir_ / "guardado.dbf");
    EXPECT_EQ(c.nNivel(-1), 2);
    EXPECT_EQ(c.acCodCrit(0, -1), (Codes{"1.1", "1.2", "8.1"}));
    int a = 0, b = 0, d = 0;
    c.QtdReqsItem("1.1", a, b, d);
    EXPECT_EQ(std::vector<int>({a, b, d}), std::vector<int>({2, 1, 1}));
    EXPECT_EQ(c.nTotalPontos(), 100);
    EXPECT_EQ(c.cNomeCrit("1.1"), "");
    EXPECT_EQ(c.cTextoCrit("1.2"), "");
    EXPECT_EQ(c.nPontosCrit("8.1"), 0);
    EXPECT_EQ(c.cEspecificacaoCrit("1.1"), "1.1 - ???");
    EXPECT_FALSE(c.lCritTemExplic("1.2"));
    std::vector<int> classes{9};
    std::vector<std::string> texts{"x"};
    c.InfoReqsCrit("1.1-1", classes, texts);
    EXPECT_TRUE(classes.empty());
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(fs::exists(dir_ / "CRITTST.DBF")); // never created again
}

TEST_F(CritTest, LevelNames) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    CRITDBF& c = abre();
    // Both cases fit the first argument, the second and the flag as the hundreds, tens and units
    // digits: 2,3,true gives 231 and 0,1,false gives 10.
    EXPECT_EQ(CRITDBF::nIDnome(2, 3, true), 231);
    EXPECT_EQ(CRITDBF::nIDnome(0, 1, false), 10);
    EXPECT_EQ(c.cNomeNivel(0, -3, true, true, true), "Os tópicos"_w);
    EXPECT_EQ(c.cNomeNivel(2, -3, true, true, false), "as exigências"_w);
    EXPECT_EQ(c.cNomeNivel(2, -3, true, true, true), "As exigências"_w);
    EXPECT_EQ(c.cNomeNivel(2, 1), "critério"_w); // plan 0 serves plan 2
    EXPECT_EQ(c.cNomeNivel(1, -1, false, false, true), "Item");
    // Both (0,5) and (0,0) lie outside the defined names and give "[ERRO]". InfoNomeNivel fails
    // the same way and also sets name to "[ERRO]" and gender to 0.
    EXPECT_EQ(c.cNomeNivel(0, 5), "[ERRO]");
    EXPECT_EQ(c.cNomeNivel(0, 0), "[ERRO]");
    std::string name;
    int gender = -1;
    EXPECT_EQ(c.InfoNomeNivel(2, 3, false, name, gender), "exigência"_w);
    EXPECT_EQ(gender, 2);
    EXPECT_EQ(c.InfoNomeNivel(0, 4, false, name, gender), "[ERRO]");
    EXPECT_EQ(name, "[ERRO]");
    EXPECT_EQ(gender, 0);
    EXPECT_EQ(c.cTxtSaySel(0, -1), "itens ou critérios"_w);
    EXPECT_EQ(c.cTxtSaySel(0, -3), "tópicos, itens ou critérios"_w);
    EXPECT_EQ(c.cTxtSaySel(0, 1), "critérios"_w);
    EXPECT_EQ(c.cMsgGetSel(0, -1),
              "Lista de itens ou critérios separados por espaço. Ex: 1.1  1.2  1  8"_w);
}

TEST_F(CritTest, SelectionLists) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    CRITDBF& c = abre();
    for (const char* list : {"8", "8.1", "8.1-2", "TODOS", "todos", "", "  ", "1.1 8"})
        EXPECT_TRUE(c.lCodCritSel("8.1-2", list)) << list;
    EXPECT_FALSE(c.lCodCritSel("8.1-2", "1 8.2"));
    EXPECT_TRUE(c.lCodCritSel("8.1-2  ", "8.1")); // padded as the code column holds it
    EXPECT_FALSE(c.lCodCritSel("1.2-1", "1.1 8"));
    EXPECT_TRUE(LCODCRITSELECIONADO("1.1-2", "1.1 8"));

    // cLstSimples replaces a complete set of siblings with their parent and repeats upward. "8.1-1
    // 8.1-2 8.1-*" are all topics of 8.1, which is the only item of 8, so the result is "8". "1.1
    // 1.2" are all items of 1, and "1.1" alone stays as it is.
    EXPECT_EQ(c.cLstSimples("1.1 1.2", -1), "1");
    EXPECT_EQ(c.cLstSimples("8.1-1 8.1-2 8.1-*", -3), "8");
    EXPECT_EQ(c.cLstSimples("8.1-1 8.1-2", -3), "8.1-1 8.1-2"); // the wildcard is missing
    EXPECT_EQ(c.cLstSimples("1.1  8.1 1.2", -1), "1 8");
    EXPECT_EQ(c.cLstSimples("1.1", -1), "1.1");
    EXPECT_EQ(c.cLstSimples("", -1), "");
}

TEST_F(CritTest, ValidatesSelectionLists) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    CRITDBF& c = abre();
    const struct {
        const char* list;
        bool noneAllowed;
        std::string message; // "" when accepted
    } cases[] = {
        {"NENHUM", false,
         "É necessário indicar pelo menos um item."_w + "\r" +
             "A palavra-chave 'TODOS' pode ser empregada."},
        {"nenhum", true, ""},
        {"TODOS", false, ""},
        {" todos ", false, ""},
        {"", false, ""},
        {"1 1.1 8.1", false, ""},
        {"TODOS 1.1", false, "A palavra-chave 'TODOS' não está sendo usada corretamente."_w},
        {"1.1 nenhum", true, "A palavra-chave 'nenhum' não está sendo usada corretamente."_w},
        {"9.9", false, "'9.9' não seleciona nenhum item válido."_w},
        {"1.1-1", false, "'1.1-1' corresponde a um tópico e não serve para selecionar um item."_w},
        {"1.1 1.1-1 9", false,
         "'1.1-1' corresponde a um tópico e não serve para selecionar um item."_w},
    };
    for (const auto& k : cases) {
        // Messages are cleared per case, so each expectation sees only the message of its own
        // list. A rejected list is reported as one information message.
        messages_.clear();
        EXPECT_EQ(c.lVrfLstCods(k.list, nullptr, 0, -1, k.noneAllowed), k.message.empty())
            << k.list;
        if (k.message.empty())
            EXPECT_TRUE(informacoes().empty()) << k.list;
        else
            EXPECT_EQ(informacoes(), std::vector<std::string>{k.message}) << k.list;
    }
    // The plan takes part: 1.2-1 serves plan 2 only.
    messages_.clear();
    // At level -3, plan 1 rejects 1.2-1, which belongs to plan 2 only, and plan 2 accepts it.
    EXPECT_FALSE(c.lVrfLstCods("1.2-1", nullptr, 1, -3, false));
    EXPECT_TRUE(c.lVrfLstCods("1.2-1", nullptr, 2, -3, false));
}

TEST_F(CritTest, Requirements) {
    std::vector<int> classes;
    std::vector<std::string> texts;
    // Entries are separated by ";" and split as "text/class". Class words are matched ignoring
    // case and surrounding blanks: PG gives 1, EV 2 and CE 3. An unknown class fails and leaves 0
    // in classes, an empty text fails, and empty input succeeds with empty lists.
    EXPECT_TRUE(CRITDBF::lParseReqs("a/PG;b/ ev", classes, texts));
    EXPECT_EQ(classes, (std::vector<int>{1, 2}));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(CRITDBF::lParseReqs("x/XX", classes, texts));
    EXPECT_EQ(classes, (std::vector<int>{0}));
    EXPECT_FALSE(CRITDBF::lParseReqs("/PG", classes, texts));
    // An entry without "/" keeps the previous text; its whole content is the class word.
    EXPECT_TRUE(CRITDBF::lParseReqs("a/PG;EV", classes, texts));
    EXPECT_EQ(classes, (std::vector<int>{1, 2}));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "a"}));
    EXPECT_FALSE(CRITDBF::lParseReqs("PG", classes, texts));
    // The text is split at its last "/", so "a/b" survives whole. Blanks are trimmed, and the
    // empty entry after the final ";" and line break is ignored.
    EXPECT_TRUE(CRITDBF::lParseReqs(" a/b /CE;\r\n", classes, texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"a/b"}));
    EXPECT_TRUE(CRITDBF::lParseReqs("", classes, texts));
    EXPECT_TRUE(classes.empty());

    EXPECT_EQ(CRITDBF::cExpandeAbrevs("AB A", {{"AB", "alfa beta"}, {"A", "x"}}), "alfa beta x");
    // An expansion that holds its abbreviation is not expanded again.
    EXPECT_EQ(CRITDBF::cExpandeAbrevs("[A] e [A]", {{"[A]", "[A] ampliado"}}),
              "[A] ampliado e [A] ampliado");
    EXPECT_EQ(CRITDBF::cPrefixoReq(1), "[PG]");
    EXPECT_EQ(CRITDBF::cPrefixoReq(3), "[CE]");
    EXPECT_EQ(CRITDBF::cPrefixoReq(0), "[??]");

    ASSERT_TRUE(escreveCritTst(dir_.path()));
    CRITDBF& c = abre();
    // InfoReqsCrit gives the topic's classes and texts in stored order. A topic with no
    // requirements, such as 8.1-1, empties both lists.
    c.InfoReqsCrit("1.1-1", classes, texts);
    EXPECT_EQ(classes, (std::vector<int>{1, 2}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Req A", "Req B"}));
    c.InfoReqsCrit("1.2-1", classes, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"partes interessadas"}));
    c.InfoReqsCrit("8.1-1", classes, texts);
    EXPECT_TRUE(texts.empty());

    // lSubstTagReq replaces "\req" and "#R" of any case with requirement n of the topic item+sub
    // ("1.1"+"-1"). A number out of range (0 or 3), an unknown topic or a tag followed by a letter
    // leaves the text unchanged. The text is also trimmed, and the result is true whenever the
    // text changed, trimming included.
    const struct {
        const char* sub;
        int n;
        std::string text, after;
        bool changed;
    } tags[] = {
        {"-1", 2, "Ver \\req.", "Ver Req B.", true},
        {"-1", 1, "Ver #R e \\REQ", "Ver Req A e Req A", true},
        {"-1", 1, "Ver #Rx", "Ver #Rx", false},
        {"-1", 1, "  Ver #Rx\r\n", "Ver #Rx", true},
        {"-1", 3, "Ver \\R", "Ver \\R", false},
        {"-1", 0, "Ver \\R", "Ver \\R", false},
        {"-2", 2, "\\r#r", "Req DReq D", true},
        {"-9", 1, "Ver \\R", "Ver \\R", false},
    };
    for (const auto& t : tags) {
        std::string text = t.text;
        EXPECT_EQ(c.lSubstTagReq("1.1", t.sub, t.n, text), t.changed) << t.text;
        EXPECT_EQ(text, t.after) << t.text;
    }
}

// Each variant spoils one record of the fixture set. Exactly one error names it, and loading goes
// on: the item list is whole and the total stays 100, so points put on criterion 8 are not
// counted.
TEST_F(CritTest, DataErrorsAreShownAndLoadingGoesOn) {
    const struct {
        const char* what;
        std::function<void(std::vector<RegCrit>&)> change;
        std::vector<std::string> errors;
    } variants[] = {
        {"points on criterion 8",
         [](auto& r) { r[6].pontos = 10; },
         {"CritDBF:Cria() - Erro em pontos CODCRIT 8"}},
        {"a topic without requirements",
         [](auto& r) { r[3].req = ""; },
         {"CritDBF:Cria() - Faltam Requisitos CODCRIT 1.1-2"}},
        {"requirements on a results topic",
         [](auto& r) { r[8].req = "x/PG"; },
         {"CritDBF:Cria() - Requisitos inesperados (nTipo <> TI_ENFAPL) CODCRIT 8.1-1"}},
        {"requirements that do not parse",
         [](auto& r) { r[2].req = "x/ZZ"; },
         {"CritDBF:Cria() - Erro em parsing de Requisitos CODCRIT 1.1-1"}},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.what);
        messages_.clear();
        TempDir d;
        setResourceFolder(fromPath(d.path()));
        auto records = critTstRegistros();
        v.change(records);
        ASSERT_TRUE(escreveCritTst(d.path(), records));
        CRITDBF c;
        c.Cria(nullptr, 1, "CRITTST");
        EXPECT_EQ(erros(), v.errors);
        EXPECT_EQ(c.acCodCrit(0, -1), (Codes{"1.1", "1.2", "8.1"}));
        EXPECT_EQ(c.nTotalPontos(), 100);
        c.Fim();
    }
}

TEST_F(CritTest, ATreeReadBeforeIsReadAgainWhenItsFilesChanged) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    EXPECT_EQ(abre().acCodCrit(0, -1), (Codes{"1.1", "1.2", "8.1"}));
    // The same files: the same tree.
    EXPECT_EQ(abre().acCodCrit(0, -1), (Codes{"1.1", "1.2", "8.1"}));
    // A set written again at once under the same names, with an item more and other points.
    base_.oCrit->Fim();
    base_.oCrit.reset();
    // The old files are removed so the set is written fresh under the same names.
    for (const char* f : {"CRITTST.DBF", "CRITTST.DBT", "CRITTST.ntx"})
        fs::remove(dir_ / f);
    auto records = critTstRegistros();
    records[1].pontos = 40;
    records.insert(records.begin() + 7, RegCrit{2, 1, "1.3", 5, "", "Novo", "", ""});
    ASSERT_TRUE(escreveCritTst(dir_.path(), records));
    CRITDBF& c = abre();
    EXPECT_EQ(c.acCodCrit(0, -1), (Codes{"1.1", "1.2", "1.3", "8.1"}));
    // 1.1 now has 40 points and the new 1.3 has 5, so the total becomes 40+20+5+50 = 115, which
    // shows the tree was read again.
    EXPECT_EQ(c.nTotalPontos(), 115);
    // Another definition: criterion 1 holds results items now, whose topics take no
    // requirements; the tree read again says so.
    ASSERT_TRUE(writeFileBytes(dir_ / "CRITTST.DEF", critTstDef("\"{|c| left(c,1) == '1'}\"")));
    messages_.clear();
    abre();
    const auto errors = erros();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(),
              "CritDBF:Cria() - Requisitos inesperados (nTipo <> TI_ENFAPL) CODCRIT 1.1-1");
}

TEST_F(CritTest, DataErrorsAreShownAtEveryOpening) {
    auto records = critTstRegistros();
    records[3].req = "";
    ASSERT_TRUE(escreveCritTst(dir_.path(), records));
    // The same data error is reported on both openings.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        messages_.clear();
        abre();
        EXPECT_EQ(erros(),
                  std::vector<std::string>{"CritDBF:Cria() - Faltam Requisitos CODCRIT 1.1-2"});
    }
}

TEST_F(CritTest, RequirementsAboveTheItemsCountForNoItem) {
    auto records = critTstRegistros();
    records[0].req = "Req Z/PG"; // on criterion 1, before any item
    ASSERT_TRUE(escreveCritTst(dir_.path(), records));
    CRITDBF& c = abre();
    // The criterion fixes the requirements' level; the topics are then on another one.
    EXPECT_EQ(erros(),
              (std::vector<std::string>{
                  "CritDBF:Cria() - Requisitos inesperados (nNivel <> nNivelReqs) CODCRIT 1.1-1",
                  "CritDBF:Cria() - Requisitos inesperados (nNivel <> nNivelReqs) CODCRIT 1.1-2",
                  "CritDBF:Cria() - Requisitos inesperados (nNivel <> nNivelReqs) CODCRIT 1.2-1"}));
    int a = 0, b = 0, d = 0;
    c.QtdReqsItem("1.1", a, b, d);
    EXPECT_EQ(std::vector<int>({a, b, d}), std::vector<int>({2, 1, 1}));
    // aaQtdReqs still holds one entry per item, three in all, and 1.1 keeps its counts.
    EXPECT_EQ(c.aaQtdReqs.size(), 3u);
}

TEST_F(CritTest, EveryItemKeepsItsRequirementCounts) {
    // An item without points before the first item with points.
    auto records = critTstRegistros();
    records[1].pontos = 0;
    ASSERT_TRUE(escreveCritTst(dir_.path(), records));
    CRITDBF& c = abre();
    EXPECT_TRUE(erros().empty());
    // Item 1.1 had 30 of the 100 points, so with 1.1 at 0 the total is 70. Its requirement counts
    // are kept, and so are those of 1.2 after it.
    EXPECT_EQ(c.nTotalPontos(), 70);
    int a = 0, b = 0, d = 0;
    c.QtdReqsItem("1.1", a, b, d);
    EXPECT_EQ(std::vector<int>({a, b, d}), std::vector<int>({2, 1, 1}));
    c.QtdReqsItem("1.2", a, b, d);
    EXPECT_EQ(std::vector<int>({a, b, d}), std::vector<int>({1, 0, 0}));
}

TEST_F(CritTest, EachPlanBitCountsOnce) {
    auto records = critTstRegistros();
    // 1.2-1 moved to plan 3 after plan-1 records still gives 2 plans and flag bits 3. Plan 2
    // selects only 1.2-1, and plan 1 all 7 topics.
    records[5].plano = 3; // after plan 1 records
    ASSERT_TRUE(escreveCritTst(dir_.path(), records));
    CRITDBF& c = abre();
    EXPECT_EQ(c.nPlanos(), 2);
    EXPECT_EQ(c.nFlagsPlano, 3);
    EXPECT_EQ(c.acCodCrit(2, -3), (Codes{"1.2-1"}));
    EXPECT_EQ(c.acCodCrit(1, -3).size(), 7u);
}

TEST_F(CritTest, EmptyAndOneLevelTablesAnswerNeutrally) {
    for (const auto& records :
         {std::vector<RegCrit>{}, std::vector<RegCrit>{{1, 1, "1", 10, "", "Um", "", ""},
                                                       {1, 1, "2", 20, "", "Dois", "", ""}}}) {
        TempDir d;
        setResourceFolder(fromPath(d.path()));
        ASSERT_TRUE(escreveCritTst(d.path(), records));
        CRITDBF c;
        c.Cria(nullptr, 1, "CRITTST");
        EXPECT_TRUE(erros().empty());
        // Every level from -3 to 9 is passed to each query only to show that none of them fails on
        // a table with one level or none.
        for (const int level : {-3, -2, -1, 0, 1, 2, 9}) {
            c.acCodCrit(0, level);
            c.cCodCritAnt(level, "1");
            c.cCodCritSeg(level, "");
            c.cLstSimples("1 2", level);
            c.cMsgGetSel(0, level);
            c.nTamCodCrit(level);
            c.cSuperCodCrit("12", level);
        }
        int a = 1, b = 1, e = 1;
        c.QtdReqsItem("1", a, b, e);
        EXPECT_EQ(a + b + e, 0);
        // The two criteria carry 10 and 20 points, hence 30.
        EXPECT_EQ(c.nTotalPontos(), records.empty() ? 0 : 30);
        EXPECT_EQ(c.cCodCritSeg(-2, ""), "");
        EXPECT_FALSE(c.lCodCritValido("1.1"));
        EXPECT_EQ(c.cNomeCrit("1.1-*"), "");
        c.Fim();
    }
}

TEST_F(CritTest, MissingTableIsReportedAndNotCreated) {
    ASSERT_TRUE(writeFileBytes(dir_ / "CRITTST.DEF", critTstDef()));
    ASSERT_TRUE(writeFileBytes(dir_ / "abrevs.txt", critTstAbrevs()));
    CRITDBF c;
    c.Cria(nullptr, 1, "CRITTST");
    // One error names CRITTST. The table is not created under either spelling of its extension,
    // and the tree answers empty.
    ASSERT_EQ(erros().size(), 1u);
    EXPECT_NE(erros().back().find("CRITTST"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "CRITTST.DBF"));
    EXPECT_FALSE(fs::exists(dir_ / "CRITTST.dbf"));
    EXPECT_EQ(c.nNivel(-3), 0);
    EXPECT_TRUE(c.acCodCrit(0, -1).empty());
    EXPECT_EQ(c.cNomeCrit("1.1"), "");
    c.Fim();
}

TEST_F(CritTest, RequirementsAreExpandedOnceAtTheFirstOpening) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    abre();
    EXPECT_TRUE(erros().empty());
    base_.oCrit->Fim();
    base_.oCrit.reset();
    // The first opening leaves the expanded requirement text in the memo. The second opening must
    // leave both files byte for byte as they were.
    const std::string memo = readFileBytes(dir_ / "CRITTST.dbt");
    EXPECT_NE(memo.find("partes interessadas/PG"), std::string::npos);
    const std::string table = readFileBytes(dir_ / "CRITTST.DBF");
    abre();
    base_.oCrit->Fim();
    base_.oCrit.reset();
    EXPECT_EQ(readFileBytes(dir_ / "CRITTST.dbt"), memo);
    EXPECT_EQ(readFileBytes(dir_ / "CRITTST.DBF"), table);
}

TEST_F(CritTest, BadAbbreviationListsAreExtractedAgainThenLeftOut) {
    for (const std::string& list :
         {std::string("{{\"[PI]\", \"[PI] e mais\"}}"), std::string("{{\"[PI]\"}}"),
          std::string("{{\"[PI]\", 3}}"), std::string("{{\"\", \"x\"}}"), std::string("nada {")}) {
        SCOPED_TRACE(list);
        TempDir d;
        setResourceFolder(fromPath(d.path()));
        // Each list is bad in its own way. No error is shown, the abbreviation list is empty, and
        // "[PI]" stays unexpanded in the requirement text.
        ASSERT_TRUE(escreveCritTst(d.path(), critTstRegistros(), critTstDef(), list));
        CRITDBF c;
        c.Cria(nullptr, 1, "CRITTST");
        // Every attempt to extract it again fails: there is no archive.
        EXPECT_TRUE(erros().empty());
        EXPECT_TRUE(c.aaCarregaAbrevs().empty());
        std::vector<int> classes;
        std::vector<std::string> texts;
        c.InfoReqsCrit("1.2-1", classes, texts);
        EXPECT_EQ(texts, (std::vector<std::string>{"[PI]"}));
        c.Fim();
        messages_.clear();
    }
}

TEST_F(CritTest, TemporaryIndexSelectsByList) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    CRITDBF& c = abre();
    const int area = c.nAbre();
    ASSERT_NE(area, 0);
    // NtxTemp builds a temporary index whose condition keeps only codes selected by the list "1.1
    // 8". Walking it gives the records under 1.1 and 8, each code cut at its first blank.
    ASSERT_TRUE(c.NtxTemp(area, "CODCRIT", "lCodCritSelecionado(CODCRIT,'1.1 8')"));
    Codes codes;
    table::WorkArea* a = table::area(area);
    for (a->goTop(); !a->eof(); a->skip()) {
        std::string code = a->fieldGet("CODCRIT").text();
        codes.push_back(code.substr(0, code.find(' ')));
    }
    EXPECT_EQ(codes, (Codes{"1.1", "1.1-1", "1.1-2", "8", "8.1", "8.1-1", "8.1-2"}));
    c.lFecha(area);
}

#ifndef _WIN32

// The program folder with an archive of the given files; the resource folder beneath it.
class CritArquivoTest : public CritTest {
protected:
    void SetUp() override {
        CritTest::SetUp();
        ShellServices s;
        // The program folder points at a temporary folder with "Recursos" beneath it, where the
        // archive Recursos.cip is expected.
        s.programFolder = [this] { return fromPath(programa_.path()); };
        installShellServices(s);
        recursos_ = fromPath(programa_ / "Recursos");
        setResourceFolder(recursos_);
    }
    void TearDown() override {
        installShellServices({});
        CritTest::TearDown();
    }
    // The four files of the set are written into a temporary folder and packed into Recursos.cip
    // in the program folder.
    bool arquivo(const std::string& def) {
        TempDir src;
        if (!escreveCritTst(src.path(), critTstRegistros(), def)) return false;
        std::vector<std::string> files;
        for (const char* f : {"CRITTST.DBF", "CRITTST.dbt", "CRITTST.DEF", "abrevs.txt"})
            files.push_back(fromPath(src / f));
        return CipWriteFilesDirect(fromPath(programa_ / "Recursos.cip"), files);
    }
    fs::path recurso(const std::string& name) const { return programa_.path() / "Recursos" / name; }

    TempDir programa_;
    std::string recursos_;
};

TEST_F(CritArquivoTest, BadDefinitionIsExtractedAgain) {
    ASSERT_TRUE(arquivo(critTstDef()));
    fs::create_directories(recurso(""));
    // A definition with only two elements is replaced by the one extracted from the archive, and
    // no error is shown.
    ASSERT_TRUE(writeFileBytes(recurso("CRITTST.DEF"), "{\"Só dois\", {}}"_w));
    CRITDBF& c = abre();
    EXPECT_TRUE(erros().empty());
    EXPECT_EQ(c.cNomeConjCrit(), "Conjunto de teste");
    EXPECT_EQ(readFileBytes(recurso("CRITTST.DEF")), critTstDef());
}

// A definition bad three times ends the program once, each attempt extracting it again.
TEST_F(CritArquivoTest, DefinitionBadThreeTimesIsFatal) {
    const struct {
        const char* what;
        std::string def;
    } bad[] = {
        {"two elements", "{\"Dois\", {{0,1,.F.,1,\"x\"}}}"},
        {"uncompilable block", critTstDef("\"{|c| left(c,1 == '8'}\"")},
        {"not a block", critTstDef("\"left('8',1)\"")},
        {"no text", critTstDef("3")},
        {"name entry of four", "{\"X\", {{0,1,.F.,1}}, \"{|c| .T.}\"}"},
        {"name not a text", "{\"X\", {{0,1,.F.,1,2}}, \"{|c| .T.}\"}"},
        {"empty names", "{\"X\", {}, \"{|c| .T.}\"}"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        ASSERT_TRUE(arquivo(b.def));
        // The resource folder is removed so each case starts by extracting from the archive.
        fs::remove_all(recurso(""));
        const fs::path log = programa_ / "fatal.txt";
        fs::remove(log);
        const int pid = spawn([&] {
            ShellServices s;
            s.programFolder = [this] { return fromPath(programa_.path()); };
            // The handler exits with 3 if the last extracted definition is still there and with 0
            // otherwise, so a successful child also shows the file was deleted.
            s.fatalError = [&](const VorError& error) {
                // The report names the file, what it held and the three attempts.
                std::ofstream(log, std::ios::app)
                    << error.descricao << "|" << CREMOVECAMINHO(error.arquivo) << "|"
                    << (error.argumentos.text() == b.def) << "|" << error.tentativas << "\n";
                // What was extracted last was deleted again.
                if (fs::exists(recurso("CRITTST.DEF"))) ::_exit(3);
                ::_exit(0);
            };
            installShellServices(s);
            CRITDBF c;
            c.Cria(nullptr, 1, "CRITTST");
            return false; // the fatal handler never returns
        });
        EXPECT_TRUE(succeeded(pid));
        // One line reports the description, the file name without its path, whether the arguments
        // equal the bad definition, and 3 attempts.
        EXPECT_EQ(readFileBytes(log), "Falha de processamento de arquivo DEF|CRITTST.DEF|1|3\n");
    }
}

// A definition that cannot be read, whatever the cause (a folder in its place, a read that fails
// with an input/output error), takes the same three attempts, each extracting it again, and then
// the one report that names the file; no exception of the library ends the program instead.
TEST_F(CritArquivoTest, ADefinitionThatCannotBeReadTakesTheThreeAttempts) {
    ASSERT_TRUE(arquivo(critTstDef()));
    const struct {
        const char* caso;
        bool pasta; // a folder where the file belongs; else every read of the file fails
    } casos[] = {{"a folder", true}, {"a read that fails", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        fs::remove_all(recurso(""));
        // A folder with content where the definition belongs makes every read of it fail.
        if (c.pasta) fs::create_directories(recurso("CRITTST.DEF") / "dentro");
        const fs::path log = programa_ / "fatal.txt";
        fs::remove(log);
        const int pid = spawn([&] {
            registraFalhasFataisEm(log, fromPath(programa_.path()));
            std::optional<test::ReadFaults> falha;
            if (!c.pasta)
                falha.emplace([](std::string_view path) {
                    return path.size() >= 12 && path.substr(path.size() - 12) == "/CRITTST.DEF";
                });
            CRITDBF crit;
            crit.Cria(nullptr, 1, "CRITTST");
            return false; // the fatal handler never returns
        });
        EXPECT_TRUE(succeeded(pid));
        EXPECT_EQ(readFileBytes(log), "Falha de processamento de arquivo DEF|CRITTST.DEF|3\n");
    }
}

// A resource folder the user cannot write: the table is read as it is, requirement texts are
// expanded as they are read, and nothing is written.
TEST_F(CritTest, ReadOnlyResourceFolder) {
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    {
        // The index is there already, as after an earlier opening by an administrator.
        table::selectArea(table::lowestFreeArea());
        // The index is built beforehand, so the read-only opening has no need to create it.
        ASSERT_TRUE(table::useTable(file("CRITTST.DBF"), "IX", true, false));
        ASSERT_TRUE(table::currentArea()->createIndex(file("CRITTST.ntx"), "CODCRIT"));
        table::closeArea(table::selectedArea());
    }
    // Files and folder are made read-only. The folder keeps its execute bits, so the files can
    // still be reached and read.
    for (const auto& e : fs::directory_iterator(dir_.path()))
        fs::permissions(e.path(),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    const std::string memo = readFileBytes(dir_ / "CRITTST.dbt");
    const int pid = spawn([&] {
        // Somebody for whom the permissions count.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return false;
        CRITDBF c;
        c.Cria(nullptr, 1, "CRITTST");
        std::vector<int> classes;
        std::vector<std::string> texts;
        c.InfoReqsCrit("1.2-1", classes, texts);
        const bool ok = c.acCodCrit(0, -3).size() == 7 && c.nTotalPontos() == 100 &&
                        texts == std::vector<std::string>{"partes interessadas"} &&
                        c.cNomeCrit("1.1") == "Governança"_w && erros().empty();
        c.Fim();
        return ok;
    });
    EXPECT_TRUE(succeeded(pid));
    EXPECT_EQ(readFileBytes(dir_ / "CRITTST.dbt"), memo);
    // Owner permissions are restored so the temporary folder can be removed.
    fs::permissions(dir_.path(), fs::perms::owner_all);
}

// Two copies of the program open a freshly extracted set at once.
TEST_F(CritArquivoTest, TwoCopiesOpenAFreshSetAtOnce) {
    ASSERT_TRUE(arquivo(critTstDef()));
    const fs::path go = programa_ / "go";
    auto copia = [&](int examiner) {
        return spawn([&, examiner] {
            // Both copies wait for the "go" file, so their Cria calls run at the same moment on
            // the freshly extracted set.
            waitForFile(go);
            CRITDBF c;
            c.Cria(nullptr, examiner, "CRITTST");
            std::string dump;
            for (int level = 1; level <= c.nNivMax; ++level)
                for (const auto& code : c.acCodCrit(0, level))
                    dump += code + ";";
            for (const auto& q : c.aaQtdReqs)
                dump += std::to_string(q[0]) + std::to_string(q[1]) + std::to_string(q[2]) + ";";
            std::vector<int> classes;
            std::vector<std::string> texts;
            c.InfoReqsCrit("1.2-1", classes, texts);
            dump += texts.empty() ? "-" : texts[0];
            c.Fim();
            return writeFileBytes(programa_ / ("arvore" + std::to_string(examiner)), dump);
        });
    };
    const int a = copia(1), b = copia(2);
    writeFileBytes(go, "");
    EXPECT_TRUE(succeeded(a));
    EXPECT_TRUE(succeeded(b));
    const std::string first = readFileBytes(programa_ / "arvore1");
    EXPECT_EQ(first, readFileBytes(programa_ / "arvore2"));
    EXPECT_EQ(first, "1;8;1.1;1.2;8.1;1.1-1;1.1-2;1.1-*;1.2-1;8.1-1;8.1-2;8.1-*;211;100;000;"
                     "partes interessadas");
    // An independent reader finds every requirement text whole.
    ASSERT_EQ(std::system("perl -MXBase -e 1 2>/dev/null"), 0);
    const std::string command =
        "perl -MXBase -e 'my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
        "for my $i (0 .. $t->last_record) { my %h = $t->get_record_as_hash($i); "
        "print \"REC|$h{CODCRIT}|\", (defined $h{REQ} ? $h{REQ} : \"\"), \"\\n\" }' '" +
        fromPath(recurso("CRITTST.DBF")) + "' 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ::pclose(p);
    }
    // Read outside the program, every REQ field holds its requirement text whole and unexpanded,
    // after both copies opened the set together.
    EXPECT_EQ(out, "REC|1|\nREC|1.1|\nREC|1.1-1|Req A/PG;Req B/EV\n"
                   "REC|1.1-2|Req C/PG;Req D/CE\nREC|1.2|\n"
                   "REC|1.2-1|partes interessadas/PG\nREC|8|\nREC|8.1|\n"
                   "REC|8.1-1|\nREC|8.1-2|\n");
}

#endif

} // namespace
} // namespace vorlap::test
