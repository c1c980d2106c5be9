/*
 * Checks the phrase matcher and the sign question against a phrase resource that each test writes
 * into a temporary resource folder. SetUp points the resource folder there, forgets any phrase
 * list cached by an earlier test and replaces the message sink, so every question is recorded in
 * `asked` and answered with the button number held in `answer`. TearDown undoes all three. The
 * list is cached at its first load, so a test writes "padroes_OM.txt" before its first check, and
 * a later rewrite counts only after the list is forgotten.
 */
#include "editors/trocapfom.h"
#include "support/archive/recursos.h"
#include "support/text1252.h"
#include "testsupport/fakeshell.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace vorlap;
namespace fs = std::filesystem;

namespace {

class SignCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "Recursos");
        setResourceFolder(fromPath(dir / "Recursos"));
        // The folder is set before the list is forgotten, so the next load reads from the
        // temporary folder and not from a list cached in another test.
        editores::esquecePadroesOM();
        installMessageSink([this](const Mensagem& m) {
            asked.push_back(m);
            // The number returned is the 1-based button chosen: 1 keeps the sign, while 2 and 3
            // change it.
            return answer;
        });
    }
    void TearDown() override {
        installMessageSink({});
        editores::esquecePadroesOM();
        setResourceFolder({});
    }
    void phrases(const std::string& content) {
        // An assertion failure here ends only this helper; the calling test runs on with whatever
        // file was already there.
        ASSERT_TRUE(test::writeFileBytes(dir / "Recursos" / "padroes_OM.txt", content));
    }

    test::TempDir dir;
    test::FakeShell shell{dir.path()};
    std::vector<Mensagem> asked;
    // Button 1, which leaves the sign as it was.
    int answer = 1;
};

TEST_F(SignCheckTest, PhraseCountsAtTheStartOrAfterASeparatorOnly) {
    // Given already folded, as ACPADROESOM returns them; the matcher folds only the text.
    const std::vector<std::string> list{"FALTA", "NAO HA"};
    struct Case {
        std::string text;
        bool om;
    } cases[] = {
        {"Falta de indicadores.", true},
        {"Há registro, - falta acompanhar os prazos."_w, true},
        {"Metas: falta comparar.", true},
        {"Processo sistemático; não há ciclo."_w, true}, // accents folded
        {"Defalta nenhuma.", false},                     // after a letter
        {"Bom processo.\r\nFalta dados.", false},        // after a line break
        {"Defalta, falta dados.", false},                // only the first occurrence counts
        {"Processo bem definido.", false},
        {"", false},
    };
    // For "Defalta, falta dados." the folded text first holds "FALTA" at index 2, after the letter
    // "E", so that phrase fails there and its later occurrence after ", " is never looked at.
    for (const Case& c : cases)
        EXPECT_EQ(LPROVAVELOM(c.text, list), c.om) << c.text;
}

// Signs 1 and 2 are the strength side and 3 and 4 the opportunity side. A question comes only when
// the text and the side disagree. Button 2 moves one step across (2 to 3, 3 to 2) and button 3
// goes to the far end (4 or 1). Signs 0 and 5 are outside the check and stay untouched.
TEST_F(SignCheckTest, QuestionsByTheSideOfTheSign) {
    // The array spans a CRLF, which the loader strips before it parses.
    phrases("{\"falta\",\r\n \"não há\"}\r\n"_w);
    struct Case {
        std::string text;
        int sign;
        int button;
        int after;
        bool changed;
        const char* first; // caption of the first button, "" for no question
    } cases[] = {
        {"Falta de indicadores.", 2, 1, 2, false, "Manter como PF"},
        {"Falta de indicadores.", 2, 2, 3, true, "Manter como PF"},
        {"Falta de indicadores.", 1, 3, 4, true, "Manter como PF"},
        {"Defalta nenhuma.", 2, 2, 2, false, ""},
        {"Bom.\r\nFalta dados.", 2, 2, 2, false, ""},
        {"Processo bem definido.", 3, 1, 3, false, "Manter como OM"},
        {"Processo bem definido.", 3, 2, 2, true, "Manter como OM"},
        {"Processo bem definido.", 4, 3, 1, true, "Manter como OM"},
        {"Falta de indicadores.", 3, 2, 3, false, ""},
        {"Falta de indicadores.", 0, 2, 0, false, ""},
        {"Falta de indicadores.", 5, 2, 5, false, ""},
        {"Processo bem definido.", 5, 2, 5, false, ""},
    };
    for (const Case& c : cases) {
        asked.clear();
        answer = c.button;
        int sign = c.sign;
        EXPECT_EQ(LTROCAPFOMPADROES(c.text, sign), c.changed) << c.text << " " << c.sign;
        EXPECT_EQ(sign, c.after) << c.text << " " << c.sign;
        // An empty caption means that no question may be asked in this case.
        if (*c.first == 0) {
            EXPECT_TRUE(asked.empty()) << c.text << " " << c.sign;
            continue;
        }
        ASSERT_EQ(asked.size(), 1u) << c.text;
        EXPECT_EQ(asked[0].titulo, "Atenção"_w);
        ASSERT_EQ(asked[0].botoes.size(), 3u);
        EXPECT_EQ(asked[0].botoes[0], c.first);
    }
}

TEST_F(SignCheckTest, QuestionTextAndCaptions) {
    phrases("{\"FALTA\"}");
    int sign = 2;
    LTROCAPFOMPADROES("Falta X", sign);
    ASSERT_EQ(asked.size(), 1u);
    // The question text is the caption, a blank line, then the comment in double quotes.
    EXPECT_EQ(asked[0].texto, "Possível OM com sinal trocado:\r\n\r\n\"Falta X\""_w);
    EXPECT_EQ(asked[0].botoes,
              (std::vector<std::string>{"Manter como PF", "Mudar para OM -", "Mudar para OM - -"}));
    asked.clear();
    sign = 3;
    LTROCAPFOMPADROES("Bom", sign);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].texto, "Possível PF com sinal trocado:\r\n\r\n\"Bom\""_w);
    EXPECT_EQ(asked[0].botoes,
              (std::vector<std::string>{"Manter como OM", "Mudar para PF +", "Mudar para PF + +"}));
}

// A missing file, a file that does not parse as an array and "{}" each give no phrase, so both
// sides pass without a question.
TEST_F(SignCheckTest, WithoutAPhraseListNothingIsAsked) {
    // No resource at all, then a file that is no array: no list, so no question either way.
    for (const char* content : {(const char*)nullptr, "not an array", "{}"}) {
        // Forgotten in each round so that every content is loaded afresh.
        editores::esquecePadroesOM();
        if (content) phrases(content);
        asked.clear();
        int sign = 3;
        EXPECT_FALSE(LTROCAPFOMPADROES("Processo bem definido.", sign));
        sign = 2;
        EXPECT_FALSE(LTROCAPFOMPADROES("Falta de dados.", sign));
        EXPECT_TRUE(asked.empty());
        // A file that is no array is removed, so that it is extracted again next time.
        if (content && std::string(content) == "not an array") {
            EXPECT_FALSE(fs::exists(dir / "Recursos" / "padroes_OM.txt"));
        }
    }
}

TEST_F(SignCheckTest, EmptyAndNonTextPhrasesAreSkipped) {
    phrases("{\"\", 3, .T., \"falta\"}");
    // Only text items are kept, and they come back folded to upper case.
    ASSERT_EQ(ACPADROESOM(), (std::vector<std::string>{"FALTA"}));
    EXPECT_FALSE(LPROVAVELOM("Bom processo."));
    EXPECT_TRUE(LPROVAVELOM("falta"));
}

TEST_F(SignCheckTest, TheListIsLoadedOncePerRun) {
    phrases("{\"FALTA\"}");
    ASSERT_EQ(ACPADROESOM().size(), 1u);
    // The rewrite is not read: the cached list stays until esquecePadroesOM.
    phrases("{\"A\", \"B\"}");
    EXPECT_EQ(ACPADROESOM().size(), 1u);
}

} // namespace
