// The domain's words and texts: terminology, numbers, codes, marks, time stamps, lists,
// palettes and the functions that index keys call.

#include "data/base/parmsistema.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "platform/expr/expr.h"
#include "support/archive/recursos.h"
#include "support/colour.h"
#include "support/lists.h"
#include "support/textutil.h"
#include "testsupport/data/critfixture.h"
#include "testsupport/data/datafixture.h"

namespace vorlap::test {
namespace {

using TermosTest = DataTest;

TEST_F(TermosTest, TokensWithoutAnEvaluation) {
    // No base is open, and after the move below no system parameters exist either, so the cases
    // show the built-in words: the article or preposition is dropped, the head word is
    // capitalised, and the examiner words take their "AV" forms.
    ASSERT_EQ(OBASESIS, nullptr);
    // The parameters are kept in saved so they can be put back at the end; saved is const, hence
    // the const_cast when moving them back.
    const auto saved = std::move(OPARMSIS);
    const struct {
        const char* token;
        std::string out;
    } cases[] = {
        {"Item", "Item"},
        {"do item", "Item"},
        {"o item", "Item"},
        {"todos os topicos", "Tópicos"_w},
        {"esse criterio", "Critério"_w},
        {"dos subitens", "Subitens"},
        {"EX", "AV"},
        {"exs", "AVs"},
        {"Examinadores", "Avaliadores"},
        {"examinadora", "Avaliadora"},
        {"Examinador", "Avaliador"},
        {"Xyz ABC", "Xyz abc"},
        {"xyz ABC", "xyz abc"},
        {"esse itens", "esse itens"}, // no plural form of "esse"
        {"", ""},
    };
    // Each failure also prints the token that produced it.
    for (const auto& c : cases)
        EXPECT_EQ(CTRADUZTOKEN(c.token), c.out) << c.token;
    // With parameters present, the examiner words come from cNomeEX and cIniEX: the plural of
    // "Examinador" gives "Examinadores", and "ex" gives the configured initials in upper case.
    OPARMSIS = std::make_unique<PARMSISTEMA>();
    OPARMSIS->cNomeEX = "Examinador";
    OPARMSIS->cIniEX = "EX";
    EXPECT_EQ(CTRADUZTOKEN("Examinadores"), "Examinadores");
    EXPECT_EQ(CTRADUZTOKEN("ex"), "EX");
    // Restores the parameters other tests expect to find.
    OPARMSIS = std::move(const_cast<std::unique_ptr<PARMSISTEMA>&>(saved));
}

TEST_F(TermosTest, TokensWithTheCriteriaTree) {
    // The resource folder is pointed at this test's folder, where escreveCritTst writes the
    // CRITTST tree, and the old folder is restored at the end.
    const std::string savedFolder = CDIRRECURSOS();
    setResourceFolder(folder());
    ASSERT_TRUE(escreveCritTst(dir_.path()));
    BASEVORLANE base;
    base.Cria();
    base.oCrit = std::make_unique<CRITDBF>();
    // Opening CRITTST on a base reachable through OBASESIS lets the translation read level names
    // and genders from the tree.
    base.oCrit->Cria(&base, 1, "CRITTST");
    OBASESIS = &base;
    const struct {
        const char* token;
        std::string out;
    } masculine[] = {
        {"o item", "o item"},
        {"O item", "O item"},
        {"do item", "do item"},
        {"dos itens", "dos itens"},
        {"Item", "Item"},
        {"itens", "itens"},
        {"ao topico", "ao tópico"_w},
        {"esse topico", "esse tópico"_w},
        {"todos os topicos", "todos os tópicos"_w},
        {"Criterios", "Critérios"_w},
        {"o subitem", "o tópico"_w}, // three levels: the subitem is the topic level
    };
    // With a tree open, the articles and prepositions stay, the first letter keeps its case, and
    // the level words are taken from the tree.
    for (const auto& c : masculine)
        EXPECT_EQ(CTRADUZTOKEN(c.token), c.out) << c.token;
    // A feminine topic name takes feminine articles.
    for (auto& e : base.oCrit->aaNomeNivel)
        if (e.nID == 30 || e.nID == 31) {
            // Entries 30 and 31 hold the singular and plural topic names here; gender 2 makes
            // articles, contractions and demonstratives feminine in the checks below.
            e.nGenero = 2;
            e.cNome = e.nID == 30 ? "questão"_w : "questões"_w;
        }
    EXPECT_EQ(CTRADUZTOKEN("todos os topicos"), "todas as questões"_w);
    EXPECT_EQ(CTRADUZTOKEN("ao topico"), "à questão"_w);
    // The contraction follows the gender and keeps the token's capital: "Aos" becomes "Às".
    EXPECT_EQ(CTRADUZTOKEN("Aos topicos"), "Às questões"_w);
    EXPECT_EQ(CTRADUZTOKEN("Esse topico"), "Essa questão"_w);
    EXPECT_EQ(CTRADUZTOKEN("do topico"), "da questão"_w);
    // The tree is closed and OBASESIS cleared before the local base goes out of scope.
    base.oCrit->Fim();
    OBASESIS = nullptr;
    setResourceFolder(savedFolder);
}

TEST_F(TermosTest, NumbersAndCodes) {
    // The number is padded with leading zeros and only its rightmost digits are kept, so 12345 at
    // width 3 gives "345"; -1 fills the width with nines.
    EXPECT_EQ(CZEROSESQ(-1, 4), "9999");
    EXPECT_EQ(CZEROSESQ(7, 3), "007");
    EXPECT_EQ(CZEROSESQ(12345, 3), "345");
    EXPECT_EQ(CZEROSESQ(42, 5), "00042");
    // -1 prints as dashes: "---" at the default width, and one more dash when the fourth argument
    // is true, the same extra column the percent sign takes in " 87.5%".
    EXPECT_EQ(CSTRPERC(-1, 3, 0, true), "----");
    EXPECT_EQ(CSTRPERC(-1), "---");
    EXPECT_EQ(CSTRPERC(87.5, 5, 1, true), " 87.5%");
    EXPECT_EQ(CSTRPERC(50), " 50");
    // For -1, CTXTPERC gives six dashes at width 5 with one decimal, but only three when the
    // fourth argument is true; a real value carries the percent sign, as in " 30%".
    EXPECT_EQ(CTXTPERC(-1, 5, 1), "------");
    EXPECT_EQ(CTXTPERC(-1, 5, 1, true), "---");
    EXPECT_EQ(CTXTPERC(30, 3, 0), " 30%");
    // Surrounding blanks and a trailing percent sign are accepted, but "87,5" yields 87, so the
    // comma is not read as a decimal separator; text with no number, including empty text, yields
    // -1.
    EXPECT_EQ(NTXTPARAPERC("87,5"), 87);
    EXPECT_EQ(NTXTPARAPERC(" 12.5% "), 12.5);
    EXPECT_EQ(NTXTPARAPERC("abc"), -1);
    EXPECT_EQ(NTXTPARAPERC(""), -1);
    // Builds a fixed-width index key: -1 becomes five blanks, 12.25 gives " 12.3" at the default
    // width, and width 3 gives " 12".
    EXPECT_EQ(CNTXPERC(-1), "     ");
    EXPECT_EQ(CNTXPERC(12.25), " 12.3");
    EXPECT_EQ(CNTXPERC(12, 3), " 12");
    // Trailing blanks and a leading minus sign are removed; other characters, "*" among them, are
    // left as they are.
    EXPECT_EQ(CTRIMSUBCOD("-2  "), "2");
    EXPECT_EQ(CTRIMSUBCOD("a2 "), "a2");
    EXPECT_EQ(CTRIMSUBCOD("*"), "*");
    EXPECT_EQ(CTRIMSUBCOD(""), "");
    // The memo becomes a 100-character upper-case key: each of "\r" and "\n" turns into a blank,
    // the rest is padded, and a 150-character text is cut to 100.
    const std::string key = CNTXMEMO("ação\r\nfim"_w);
    EXPECT_EQ(key.size(), 100u);
    EXPECT_EQ(key.substr(0, 10), CMAIUSCULAS("ação  fim "_w));
    EXPECT_EQ(CNTXMEMO(std::string(150, 'a')), std::string(100, 'A'));
}

TEST_F(TermosTest, Marks) {
    // The rows are indexed by mark code 0 to 6: codes 1 and 2 fall on the PF side, 3 and 4 on the
    // OM side, 5 is "NA" shown as "---", and codes 0 and 6 give empty text and key "0".
    const char* pfom[] = {"", "++", "+", "-", "--", "NA", ""};
    const char* pfouom[] = {"", "PF", "PF", "OM", "OM", "---", ""};
    const char* ntx[] = {"0", "1", "1", "2", "2", "3", "0"};
    for (int i = 0; i <= 6; ++i) {
        EXPECT_EQ(CPFOMPARAC(i), pfom[i]);
        EXPECT_EQ(CPFOUOM(i), pfouom[i]);
        EXPECT_EQ(CNTXPFOM(i), ntx[i]);
    }
    std::vector<std::string> texts;
    std::vector<int> codes;
    // Both vectors are filled in step: mode 1 gives codes 0 to 4, mode 2 gives six codes, and mode
    // 3 leaves both vectors empty, replacing what mode 2 put there.
    OPCOESPFOM(1, texts, codes);
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(texts, (std::vector<std::string>{"", "++", "+", "-", "--"}));
    OPCOESPFOM(2, texts, codes);
    EXPECT_EQ(codes.size(), 6u);
    OPCOESPFOM(3, texts, codes);
    EXPECT_TRUE(codes.empty() && texts.empty());
    EXPECT_EQ(CPLANOPARAC(1), "Excelência"_w);
    EXPECT_EQ(CPLANOPARAC(2), "Conformidade");
    EXPECT_EQ(CPLANOPARAC(3), "");
    OPCSITEXCEL(texts, codes);
    EXPECT_EQ(texts, (std::vector<std::string>{"", "+", "=", "-"}));
    EXPECT_EQ(CSITPARAC(4), "");
    // Code 0 and the unknown code 8 give the same text, "ainda não depurado".
    EXPECT_EQ(CDEPPARAC(0), "ainda não depurado"_w);
    EXPECT_EQ(CDEPPARAC(6), "Contraditório a outro"_w);
    EXPECT_EQ(CDEPPARAC(8), "ainda não depurado"_w);
    // Unlike OPCSITEXCEL, OPCSITDEP takes the codes vector first and the texts second.
    OPCSITDEP(codes, texts);
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(texts, (std::vector<std::string>{"ainda não depurado"_w, "Ok", "Ignorado"}));
    EXPECT_TRUE(LSITDEPVISIVEL(0));
    EXPECT_TRUE(LSITDEPVISIVEL(1));
    EXPECT_FALSE(LSITDEPVISIVEL(2));
    // Code 5 lies past the known opinions and gives empty text.
    EXPECT_EQ(CPARECERPARATXT(1), "Parecer ainda não informado"_w);
    EXPECT_EQ(CPARECERPARATXT(4), "Discordo");
    EXPECT_EQ(CPARECERPARATXT(5), "");
}

TEST_F(TermosTest, TimeStamps) {
    // Stamps hold 14 digits: year, month, day, hour, minute and second; an empty stamp is shown as
    // "---".
    EXPECT_EQ(CDHPARATXT("20261212093005"), "12/12/2026 - 09:30:05");
    EXPECT_EQ(CDHPARATXT(""), "---");
    EXPECT_EQ(CDEHPARADH(Date::fromYmd(2026, 12, 12), "09:30:05"), "20261212093005");
    EXPECT_EQ(DDHPARAD("20261212093005"), Date::fromYmd(2026, 12, 12));
    EXPECT_EQ(CDHATUAL().size(), 14u);

    // Midnight passes between the reading of the date and that of the time: both are read
    // once more.
    std::tm before{};
    // tm_year counts years from 1900 and tm_mon months from 0, so these fields give the last
    // second of the day before the one in the first expected stamp; tm_isdst -1 lets mktime decide
    // daylight saving.
    before.tm_year = 126;
    before.tm_mon = 11;
    before.tm_mday = 12;
    before.tm_hour = 23;
    before.tm_min = 59;
    before.tm_sec = 59;
    before.tm_isdst = -1;
    const std::time_t late = std::mktime(&before);
    // The fake clock hands out the readings in order and then repeats the last; the first reading
    // falls before midnight and every later one after it.
    std::vector<std::time_t> readings = {late, late + 1, late + 1, late + 1, late + 1};
    std::size_t next = 0;
    setWallClock([&] { return readings[std::min(next++, readings.size() - 1)]; });
    // Had the date come from the first reading and the time from the next, the stamp would pair
    // the old day with the new time; the expected stamp comes from later readings only.
    EXPECT_EQ(CDHATUAL(), "20261213000000");
    readings = {late - 5, late - 5, late - 5};
    next = 0;
    // With steady readings nothing is read again, and the stamp is five seconds before the late
    // value.
    EXPECT_EQ(CDHATUAL(), "20261212235954");
    // The fake clock is removed before readings and next, which it captures by reference, go out
    // of scope.
    setWallClock(nullptr);
}

TEST_F(TermosTest, ListsAndOtherTexts) {
    // Numbers are padded to five digits and joined with commas, with "e" before the last; one
    // number stands alone, and no numbers give empty text.
    EXPECT_EQ(CTXTLSTEXS({1, 2, 3}), "00001, 00002 e 00003");
    EXPECT_EQ(CTXTLSTEXS({7}), "00007");
    EXPECT_EQ(CTXTLSTEXS({}), "");
    EXPECT_EQ(CPICTLISTA(""), "");
    EXPECT_EQ(CPICTLISTA("", 8), "TODOS   ");
    EXPECT_EQ(CPICTLISTA("   ", 8, true), "NENHUM  ");
    EXPECT_EQ(CPICTLISTA("1.1 todos 2", 6), "TODOS ");
    EXPECT_EQ(CPICTLISTA("  1.1 8", 8), "1.1 8   ");
    EXPECT_EQ(CPICTLISTA("  1.1 8"), "1.1 8  ");
    // Each item goes on its own line behind the marker, "* " and "\r" by default; with no title
    // there is no leading separator, and with no items only the title remains.
    EXPECT_EQ(CTXTBULLETS("", {"a", "b"}), "* a\r* b");
    EXPECT_EQ(CTXTBULLETS("T", {"a"}, "- ", "\n"), "T\n- a");
    EXPECT_EQ(CTXTBULLETS("T", {}), "T");
    EXPECT_FALSE(LCODCRITSELECIONADO("1.1", "TODOS")); // no tree open
    // Neither an empty folder nor one holding only CONTROLE.DBF is taken as a data folder; one
    // holding both CONTROLE.DBF and EXAM.DBF is, and one byte of content is enough.
    EXPECT_FALSE(LEHDDVORLANE(folder()));
    ASSERT_TRUE(writeFileBytes(dir_ / "CONTROLE.DBF", "x"));
    EXPECT_FALSE(LEHDDVORLANE(folder()));
    ASSERT_TRUE(writeFileBytes(dir_ / "EXAM.DBF", "x"));
    EXPECT_TRUE(LEHDDVORLANE(folder()));
}

TEST_F(TermosTest, Palettes) {
    // The standard palette has 14 colours; index 15 wraps to index 1.
    EXPECT_EQ(NCORPADRAO(1), NRGB(255, 0, 0));
    EXPECT_EQ(NCORPADRAO(14), NRGB(128, 128, 128));
    EXPECT_EQ(NCORPADRAO(15), NCORPADRAO(1));
    // The examiner palette has 12 colours; 13 wraps to 1 and 0 maps to 12.
    EXPECT_EQ(NCOREXPADRAO(1), NRGB(255, 224, 224));
    EXPECT_EQ(NCOREXPADRAO(12), NRGB(255, 208, 240));
    EXPECT_EQ(NCOREXPADRAO(13), NCOREXPADRAO(1));
    EXPECT_EQ(NCOREXPADRAO(0), NCOREXPADRAO(12));
}

TEST_F(TermosTest, FunctionsOfIndexKeys) {
    // Makes the data functions callable by name from expr::evaluateText.
    registerDataFunctions();
    registerDataFunctions(); // harmless again
    const struct {
        const char* text;
        Value value;
    } good[] = {
        {"cNtxPFOM(3)", Value("2")},
        {"cNtxPerc(-1)", Value("     ")},
        {"cNtxPerc(50, 3)", Value(" 50")},
        {"lSitDepVisivel(1)", Value(true)},
        {"lSitDepVisivel(2)", Value(false)},
        {"lCodCritSelecionado('1.1', '1')", Value(false)}, // no tree open
        {"len(cNtxMemo('abc'))", Value(100)},
    };
    for (const auto& g : good) {
        // The result is either a value or an error whose message is printed when the assertion
        // fails.
        const auto r = expr::evaluateText(g.text);
        ASSERT_TRUE(r) << g.text << ": " << r.error().message;
        EXPECT_EQ(*r, g.value) << g.text;
    }
    // cDescendente and cDecripto are checked against the C++ functions; the quoted CCRIPTO output
    // must decrypt back to "abc".
    EXPECT_EQ(*expr::evaluateText("cDescendente('AB')"), Value(CDESCENDENTE("AB")));
    EXPECT_EQ(*expr::evaluateText("cDecripto('" + CCRIPTO("abc") + "')"), Value("abc"));
    // Each bad call has a wrong argument type or a wrong argument count, and evaluation must
    // report an error rather than return a value.
    for (const char* bad : {"cNtxMemo(1)", "cNtxPFOM('1')", "cNtxPerc('x')", "cNtxPerc()",
                            "lCodCritSelecionado(1, '1')", "lSitDepVisivel(.T.)", "cDecripto(2)",
                            "cDescendente()", "cNtxPerc(1, 'a')"})
        EXPECT_FALSE(expr::evaluateText(bad)) << bad;
}

} // namespace
} // namespace vorlap::test
