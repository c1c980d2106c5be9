// The command line at start-up: developer mode, the identifier swap, installer mode and edition,
// with the Ctrl key and the edition question under the test's control; and the edition stamp.
#include "shell/carimbo.h"
#include "shell/partida.h"
#include "shell/servicos.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vorlap;

namespace {

struct PartidaTest : ::testing::Test {
    void SetUp() override {
        installShellFunctions();
        INFOAPP(aInfoEdicao(1));
        // The sink records every message and returns `resposta` as the chosen button, so each case
        // can steer the edition question by setting `resposta` before calling decidePartida.
        installMessageSink([this](const Mensagem& m) {
            mensagens.push_back(m);
            return resposta;
        });
        // The working folder is moved to the temporary folder because developer mode writes its
        // execution log into the current folder; TearDown moves it back.
        antes = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
    }
    // Every global that a test can change is put back here (Ctrl unpressed, debug off, stamp 0
    // meaning unstamped, no message sink or services) so one test never leaks state into the next.
    void TearDown() override {
        QDir::setCurrent(antes);
        installMessageSink({});
        teclaCtrl() = [] { return false; };
        LDEBUG() = false;
        NTIPOAPP(0);
        installShellServices({});
    }
    std::vector<Mensagem> mensagens;
    int resposta = 1;
    QString antes;
    test::TempDir dir;
};

} // namespace

// A null word gives an empty string, and surrounding spaces are dropped before upper-casing. The
// accented case shows that non-ASCII letters are upper-cased as Windows-1252 bytes, which is why
// the expected value uses the _w literal.
TEST_F(PartidaTest, CommandLineWordsAreUpperCasedTrimmedWindows1252) {
    EXPECT_EQ(palavraDeComando(nullptr), "");
    EXPECT_EQ(palavraDeComando("  quenmora "), "QUENMORA");
    EXPECT_EQ(palavraDeComando("ação"), "AÇÃO"_w);
}

// Reading the table: "#ZAPRO!" anywhere in the first word turns on debug (see "XX#ZAPRO!YY"). Only
// the exact word "QUENMORA" picks edition 2, and only on an unstamped file. A stamp overrides the
// word, and a stamped file never asks. The question appears only with Ctrl plus developer mode on
// an unstamped file, where answer 3 means installer with edition 1.
TEST_F(PartidaTest, EditionAndInstallerFromTheWordsTheStampAndCtrl) {
    struct Caso {
        const char* first;
        int stamped; // 0: the program file is unstamped
        bool ctrl;
        int answer; // to the edition question
        bool installer;
        int edition;
        bool debug;
        bool asked;
    } casos[] = {
        {"", 0, false, 1, true, 1, false, false},
        {"QUENMORA", 0, false, 1, true, 2, false, false},
        {"QUENMORAX", 0, false, 1, true, 1, false, false},
        {"#ZAPRO!", 0, false, 1, false, 1, true, false},
        {"XX#ZAPRO!YY", 0, false, 1, false, 1, true, false},
        {"#ZAPRO!", 0, true, 1, false, 1, true, true},
        {"#ZAPRO!", 0, true, 2, false, 2, true, true},
        {"#ZAPRO!", 0, true, 3, true, 1, true, true},
        {"", 1, false, 1, false, 1, false, false},
        {"QUENMORA", 1, false, 1, false, 1, false, false},
        {"", 2, false, 1, false, 2, false, false},
        {"#ZAPRO!", 2, true, 1, false, 2, true, false},
        {"", 0, true, 2, true, 1, false, false}, // Ctrl without developer mode asks nothing
    };
    for (const Caso& c : casos) {
        NTIPOAPP(c.stamped);
        teclaCtrl() = [&] { return c.ctrl; };
        resposta = c.answer;
        mensagens.clear();
        const Partida p = decidePartida(c.first, "");
        EXPECT_EQ(p.instalador, c.installer) << c.first << " " << c.stamped << c.ctrl << c.answer;
        EXPECT_EQ(p.edicao, c.edition) << c.first << " " << c.stamped << c.ctrl << c.answer;
        // Passing nullopt reads the stored edition back, which shows that decidePartida stores the
        // edition it chose.
        EXPECT_EQ(NTIPOAPP(std::nullopt), c.edition);
        EXPECT_EQ(LDEBUG(), c.debug) << c.first;
        EXPECT_EQ(!mensagens.empty(), c.asked) << c.first << " " << c.stamped << c.ctrl;
        if (c.asked) {
            EXPECT_EQ(mensagens[0].texto, "Como este executável deve se comportar?"_w);
            EXPECT_EQ(
                mensagens[0].botoes,
                (std::vector<std::string>{"Vorlane normal", "Vorlane Quenmora", "Instalador"}));
        }
    }
}

// The swap is read from "#TROCAID=orig,dest" in the second word. The origin keeps at most 5
// characters ("1234567" becomes "12345"), and the value ends at the first space. A missing comma,
// an empty origin, a space after the comma, or no developer mode leaves both identifiers empty.
TEST_F(PartidaTest, TheIdentifierSwapOfDeveloperMode) {
    struct Caso {
        const char* first;
        const char* second;
        const char* orig;
        const char* dest;
    } casos[] = {
        {"#ZAPRO!", "#TROCAID=1234567,89", "12345", "89"},
        {"#ZAPRO!", "X #TROCAID=1,2 3,4", "1", "2"},
        {"#ZAPRO!", "#TROCAID=1234567", "", ""},
        {"#ZAPRO!", "#TROCAID=,89", "", ""},
        {"#ZAPRO!", "#TROCAID=12, 89", "", ""},
        {"", "#TROCAID=12,89", "", ""},
    };
    for (const Caso& c : casos) {
        // A stamped edition means no edition question is asked, so the only message that can
        // appear is the swap notice.
        NTIPOAPP(1);
        mensagens.clear();
        decidePartida(c.first, c.second);
        EXPECT_EQ(CIDCANDORIG, c.orig) << c.second;
        EXPECT_EQ(CIDCANDDEST, c.dest) << c.second;
        if (*c.orig) {
            ASSERT_EQ(mensagens.size(), 1u);
            EXPECT_EQ(mensagens[0].tipo, Mensagem::Tipo::Informacao);
            EXPECT_EQ(mensagens[0].texto, "ID de Candidata " + std::string(c.orig) +
                                              " será trocado por "_w + c.dest +
                                              " ao abrir avaliação."_w);
        } else {
            EXPECT_TRUE(mensagens.empty()) << c.second;
        }
    }
    // Developer mode creates the execution log in the current folder.
    EXPECT_TRUE(std::filesystem::exists(dir / "LogDeExecucao.txt"));
}

// Editions map to 10-character tags padded with spaces, and an unknown number gives "...". The
// reverse lookup accepts only an exact padded tag, so "Normal" without padding and the
// all-asterisk placeholder both give 0, which means unstamped.
TEST(Carimbo, TagsAndTypes) {
    EXPECT_EQ(UTIPOOUTAGAPP(1), "Normal    ");
    EXPECT_EQ(UTIPOOUTAGAPP(2), "Quenmora  ");
    EXPECT_EQ(UTIPOOUTAGAPP(3), "...");
    EXPECT_EQ(UTIPOOUTAGAPP(std::string("Quenmora  ")), 2);
    EXPECT_EQ(UTIPOOUTAGAPP(std::string("**********")), 0);
    EXPECT_EQ(UTIPOOUTAGAPP(std::string("Normal")), 0);
    EXPECT_EQ(marcadorSemCarimbo(), "Aplicativo=[**********]");
    // This test program is unstamped.
    EXPECT_EQ(tagDoCarimbo(), "**********");
}
