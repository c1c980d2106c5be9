// The edit box's formats, as a table of entries and results, and the box's own behaviour: typing
// and letters composed with dead keys into its padding, blanks typed kept in a full box.
#include "support/qtext.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "testsupport/toolkit/teclado.h"
#include "toolkit/controles.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <vector>

using namespace vorlap;
using namespace vorlap::test;

namespace {

struct FormatCase {
    int format;
    int length;
    int decimals;
    std::string entry;
    std::string shown;
};

class EditFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EditFormat, FormatsTheEntry) {
    const FormatCase& fc = GetParam();
    EXPECT_EQ(CAIXAEDICAO::formata(fc.entry, fc.format, fc.length, fc.decimals), fc.shown)
        << "format " << fc.format << " entry [" << fc.entry << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditFormat,
    ::testing::Values(
        FormatCase{0, 5, 0, "  ab", "  ab "}, FormatCase{0, 3, 0, "abcdef", "abc"},
        FormatCase{1, 5, 0, "  ab", "ab   "}, FormatCase{2, 5, 0, "a1b2 3", "123  "},
        FormatCase{3, 5, 0, "  1 x2", "12   "}, FormatCase{4, 6, 0, "a-b c!9", "abc9  "},
        FormatCase{4, 6, 0, "\xE7\xE3o-1", "\xE7\xE3o1  "},
        FormatCase{8, 6, 0, "a\xE7\xE3o", "A\xC7\xC3O  "},
        FormatCase{9, 6, 0, "  a\xE9", "A\xC9    "}, FormatCase{18, 3, 0, "7a", "007"},
        FormatCase{18, 3, 0, "", "   "}, FormatCase{18, 3, 0, "12345", "345"},
        FormatCase{32, 10, 0, "", "TODOS     "}, FormatCase{96, 10, 0, "   ", "NENHUM    "},
        FormatCase{32, 12, 0, "1.1 TODOS 2", "TODOS       "},
        FormatCase{32, 10, 0, "  1.1 2.3", "1.1 2.3   "},
        FormatCase{32, 10, 0, "TODOSX", "TODOSX    "},
        FormatCase{40, 10, 0, " todos", "TODOS     "}, FormatCase{128, 8, 0, "5/3/24", "05/03/24"},
        FormatCase{128, 8, 0, "31/02/24", "        "}, FormatCase{128, 8, 0, "", "        "},
        FormatCase{128, 8, 0, "xx", "        "}, FormatCase{256, 6, 0, "1:5", "001:05"},
        FormatCase{256, 6, 0, "12345:99", "999:59"}, FormatCase{256, 6, 0, "  ", "      "},
        FormatCase{256, 6, 0, "7", "007:00"}, FormatCase{256, 5, 0, "3h4x5", "03:45"},
        FormatCase{512, 6, 1, "12.34", "12.3  "}, FormatCase{512, 6, 1, "abc", "0.0   "},
        FormatCase{512, 5, 0, " -7", "-7   "}, FormatCase{512, 3, 0, "12345", "***"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        const FormatCase& c = info.param;
        return "Format" + std::to_string(c.format) + "Length" + std::to_string(c.length) +
               (c.decimals ? "Decimals" + std::to_string(c.decimals) : std::string()) + "_" +
               caseName(c.entry);
    });

} // namespace

namespace {
using EditBox = GuiTest;
}

TEST_F(EditBox, LengthDecimalsAndFirstFormatting) {
    auto* d = dialog();
    Value number = "  0.0";
    auto* n = (new CAIXAEDICAO)
                  ->Cria(vinculo(number), POS_DIREITA, 512, TAM_AUTO, TAM_AUTO, false, false, d);
    EXPECT_EQ(n->nTamTexto, 5);
    EXPECT_EQ(n->nDecimais, 1);
    EXPECT_EQ(n->cTexto(), "0.0  ");
    Value date = "";
    auto* dt = (new CAIXAEDICAO)
                   ->Cria(vinculo(date), POS_ESQUERDA, 128, TAM_AUTO, TAM_AUTO, false, false, d);
    EXPECT_EQ(dt->nTamTexto, 8);
    EXPECT_EQ(static_cast<QLineEdit*>(dt->oC3.data())->maxLength(), 8);
}

TEST_F(EditBox, FormatsWhenTheFocusLeavesAndWritesTheVariableAsItStands) {
    auto* d = dialog();
    Value code = "   ";
    auto* e = (new CAIXAEDICAO)
                  ->Cria(vinculo(code), POS_ESQUERDA, 18, TAM_AUTO, TAM_AUTO, false, false, d);
    auto* other = (new CAIXAEDICAO)
                      ->Cria(vinculo(code), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, false, d);
    d->Abre(false);
    QApplication::setActiveWindow(d->oC3);
    e->RecebeFoco();
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    line->clear();
    QTest::keyClicks(line, "7a");
    e->AtzVariavel();
    EXPECT_EQ(code, Value("7a ")); // as it stands, not reformatted
    other->RecebeFoco();
    QApplication::processEvents();
    EXPECT_EQ(e->cTexto(), "007");
    d->Fim();
}

TEST_F(EditBox, AccentedEntryGoesUpperCase) {
    auto* d = dialog();
    Value name = "      ";
    auto* e = (new CAIXAEDICAO)
                  ->Cria(vinculo(name), POS_ESQUERDA, 8, TAM_AUTO, TAM_AUTO, false, false, d);
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    line->clear();
    QTest::sendKeyEvent(QTest::KeyAction::Click, line, Qt::Key_unknown, QString::fromUtf8("ação"),
                        Qt::NoModifier);
    e->FormataTexto();
    EXPECT_EQ(e->cTexto(), "AÇÃO  "_w);
}

TEST_F(EditBox, ChangeBlockRunsOnEveryKeystroke) {
    auto* d = dialog();
    Value v = "     ";
    int changes = 0;
    auto* e =
        (new CAIXAEDICAO)->Cria(vinculo(v), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, false, d);
    e->bAcao([&] { ++changes; });
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    line->clear();
    QTest::keyClicks(line, "abc");
    EXPECT_EQ(changes, 3);
}

TEST_F(EditBox, TypingTakesThePlaceOfThePadding) {
    auto* d = dialog();
    Value initials = "    ";
    Value name = "ab    ";
    auto* e = (new CAIXAEDICAO)
                  ->Cria(vinculo(initials), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, false, d);
    auto* n = (new CAIXAEDICAO)
                  ->Cria(vinculo(name), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, false, d);
    d->Abre(false);
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    auto* nameLine = static_cast<QLineEdit*>(n->oC3.data());
    // A click inside the padding puts the cursor after the typed text.
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier,
                      QPoint(line->width() - 4, line->height() / 2));
    EXPECT_EQ(line->cursorPosition(), 0);
    QTest::keyClicks(line, "ABCDE");
    EXPECT_EQ(e->cTexto(), "ABCD"); // the box's length still holds
    QTest::mouseClick(nameLine, Qt::LeftButton, Qt::NoModifier,
                      QPoint(nameLine->width() - 4, nameLine->height() / 2));
    EXPECT_EQ(nameLine->cursorPosition(), 2);
    QTest::keyClicks(nameLine, "c");
    EXPECT_EQ(n->cTexto(), "abc   ");
    // Typed in the middle, a character pushes the text into the padding.
    nameLine->setCursorPosition(0);
    QTest::keyClicks(nameLine, "x");
    EXPECT_EQ(n->cTexto(), "xabc  ");
    // A blank typed between words stays.
    nameLine->setText("      ");
    nameLine->setCursorPosition(0);
    QTest::keyClicks(nameLine, "a b");
    EXPECT_EQ(n->cTexto(), "a b   ");
    // The cursor at the very end of a full box's padding, with no focus given to place it
    // (a window not yet active): what is typed goes after the text, nothing is lost.
    line->setText("A   ");
    line->setCursorPosition(4);
    QTest::keyClicks(line, "BC");
    EXPECT_EQ(e->cTexto(), "ABC ");
    nameLine->setText("ab c  ");
    nameLine->setCursorPosition(6);
    QTest::keyClicks(nameLine, "d");
    EXPECT_EQ(n->cTexto(), "ab cd ");
    // Focused by the program, with the cursor at the end of the padding.
    line->setText("    ");
    line->setCursorPosition(4);
    QApplication::setActiveWindow(d->oC3);
    n->RecebeFoco();
    e->RecebeFoco();
    QApplication::processEvents();
    if (line->hasFocus()) {
        QTest::keyClicks(line, "Z");
        EXPECT_EQ(e->cTexto(), "Z   ");
    }
    d->Fim();
}

// A long padded box focused by the program shows its text from the start, not the padding it
// held in view before the cursor was put after the text.
TEST_F(EditBox, AFocusedLongBoxShowsItsTextFromTheStart) {
    auto* d = dialog();
    Value list = std::string("TODOS") + std::string(75, ' ');
    auto* e =
        (new CAIXAEDICAO)->Cria(vinculo(list), POS_ESQUERDA, 0, -20, TAM_AUTO, false, false, d);
    d->Abre(false);
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    line->setCursorPosition(80); // where setting the text leaves it
    line->grab();                // painted so, the padding in view
    QApplication::setActiveWindow(d->oC3);
    e->RecebeFoco();
    QApplication::processEvents();
    if (line->hasFocus()) {
        EXPECT_EQ(line->cursorPosition(), 5);
        line->grab();
        // The cursor stands after the whole word on screen, not after its last letter.
        EXPECT_GT(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
                  line->fontMetrics().horizontalAdvance("TODO"));
    }
    d->Fim();
}

TEST_F(EditBox, ALongBoxWithoutTheFocusShowsItsTextFromTheStart) {
    auto* d = dialog();
    Value list = std::string("TODOS") + std::string(75, ' ');
    Value other = "x";
    auto* outra = (new CAIXAEDICAO)
                      ->Cria(vinculo(other), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, false, d);
    auto* e =
        (new CAIXAEDICAO)->Cria(vinculo(list), POS_ESQUERDA, 0, -20, TAM_AUTO, false, false, d);
    d->Abre(false);
    QApplication::setActiveWindow(d->oC3);
    outra->RecebeFoco();
    QApplication::processEvents();
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    ASSERT_FALSE(line->hasFocus());
    // As created, and as given a new text by the program.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) e->cTexto(std::string("1.1 2") + std::string(75, ' '));
        line->grab();
        EXPECT_EQ(line->cursorPosition(), 0) << round;
        EXPECT_LT(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
                  line->fontMetrics().horizontalAdvance("T"))
            << round;
    }
    d->Fim();
}

TEST_F(EditBox, PasswordShowsStars) {
    auto* d = dialog();
    Value v = "      ";
    auto* e =
        (new CAIXAEDICAO)->Cria(vinculo(v), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, true, d);
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    EXPECT_EQ(line->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, line), '*');
}

struct FullBoxCase {
    int format;
    const char* start;
    int cursor;
    const char* typed;
    const char* shown;     // as typed
    const char* formatted; // once the focus leaves
};

class FullBox : public GuiTest, public ::testing::WithParamInterface<FullBoxCase> {};

// A box its text fills takes what is typed at any place of its cursor: the characters typed
// take the place of the text after the cursor.
TEST_P(FullBox, TypedCharactersReplaceTheTextAfterTheCursor) {
    const FullBoxCase& c = GetParam();
    auto* d = dialog();
    Value value = std::string(c.start);
    auto* e =
        (new CAIXAEDICAO)
            ->Cria(vinculo(value), POS_ESQUERDA, c.format, TAM_AUTO, TAM_AUTO, false, false, d);
    d->Abre(false);
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    line->setCursorPosition(c.cursor);
    QTest::keyClicks(line, c.typed);
    EXPECT_EQ(fromQString(line->text()), c.shown);
    e->FormataTexto();
    EXPECT_EQ(e->cTexto(), c.formatted);
    d->Fim();
}

INSTANTIATE_TEST_SUITE_P(, FullBox,
                         ::testing::Values(FullBoxCase{256, "000:00", 0, "130", "130", "130:00"},
                                           FullBoxCase{256, "000:00", 2, "130", "00130", "130:00"},
                                           FullBoxCase{256, "000:00", 3, "130", "000130", "130:00"},
                                           FullBoxCase{256, "000:00", 0, "1:30", "1:30", "001:30"},
                                           FullBoxCase{256, "012:45", 4, "30", "012:30", "012:30"},
                                           FullBoxCase{128, "01/02/24", 3, "05/24", "01/05/24",
                                                       "01/05/24"},
                                           FullBoxCase{2 | 16, "00007", 0, "12", "12", "00012"}),
                         [](const ::testing::TestParamInfo<FullBoxCase>& info) {
                             const FullBoxCase& c = info.param;
                             return "Format" + std::to_string(c.format) + "Cursor" +
                                    std::to_string(c.cursor) + "Typed" + caseName(c.typed);
                         });

// A full box focused by the program has its text selected, so that what is typed replaces it.
TEST_F(EditBox, AFullBoxFocusedByTheProgramSelectsItsText) {
    auto* d = dialog();
    Value hours = "001:30";
    auto* e = (new CAIXAEDICAO)
                  ->Cria(vinculo(hours), POS_ESQUERDA, 256, TAM_AUTO, TAM_AUTO, false, false, d);
    d->Abre(false);
    QApplication::setActiveWindow(d->oC3);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d->oC3));
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    e->RecebeFoco();
    ASSERT_TRUE(QTest::qWaitFor([line] { return line->hasFocus(); }, 5000));
    EXPECT_EQ(line->selectedText(), QStringLiteral("001:30"));
    QTest::keyClicks(line, "130");
    e->FormataTexto();
    EXPECT_EQ(e->cTexto(), "130:00");
    d->Fim();
}

// A field of capitals is as wide as a run of typical capitals of its length in its own font:
// initials such as "JSA" show whole in a field of three, and a long field is not measured in
// its widest capital (thirty W's would make a one-field dialog wider than a small screen).
TEST_F(EditBox, ACapitalsFieldIsAsWideAsARunOfTypicalCapitals) {
    installTextMeasurer(nullptr); // the font's own measures
    auto* d = dialog();
    Value initials = "   ";
    auto* ini =
        (new CAIXAEDICAO)
            ->Cria(vinculo(initials), POS_ESQUERDA, 1 | 8, TAM_AUTO, TAM_AUTO, false, false, d);
    Value place = std::string(30, ' ');
    auto* local =
        (new CAIXAEDICAO)
            ->Cria(vinculo(place), POS_ESQUERDA, 1 | 8, TAM_AUTO, TAM_AUTO, false, false, d);
    ini->CalcTamMin();
    local->CalcTamMin();
    const QFontMetrics fm(ini->oC3->font());
    auto* edit = static_cast<QLineEdit*>(ini->oC3.data());
    // What the line edit needs around its text: its frame, margins and caret.
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
    EXPECT_GE(ini->nLargMin, fm.horizontalAdvance(QStringLiteral("JSA")) + 2 * frame + 4);
    EXPECT_GE(ini->nLargMin, fm.horizontalAdvance(QStringLiteral("ABC")));
    EXPECT_LT(local->nLargMin, 30 * fm.horizontalAdvance(QLatin1Char('W')));
    EXPECT_GE(local->nLargMin,
              fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCD")));
}

namespace {

// How the examiner comes into the box.
enum class Entrada { Clique, Tab, Programa, End };

// One step of what the keyboard delivers: a key with its text, or a letter that a dead key
// composed, which reaches the box as an input-method commit and not as a key.
using Passo = Tecla;

struct ComposedCase {
    const char* nome;
    Entrada entrada;
    const char* inicio; // the variable's value, padded to 20
    std::vector<Passo> passos;
    const char* guardado; // UTF-8, the variable after the save, trimmed
};

// The case by its name (the test's name in ctest stays the same from build to build).
void PrintTo(const ComposedCase& c, std::ostream* os) {
    *os << c.nome;
}

std::string preenchido(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

class ComposedLetters : public GuiTest, public ::testing::WithParamInterface<ComposedCase> {};

const std::vector<Passo> kSaoJose = {{false, "S"}, {true, "ã"},  {false, "o"}, {false, " "},
                                     {false, "J"}, {false, "o"}, {false, "s"}, {true, "é"},
                                     {false, ","}, {false, " "}, {false, "A"}, {false, "n"},
                                     {false, "t"}, {true, "ô"},  {false, "n"}, {false, "i"},
                                     {false, "o"}, {false, " "}, {true, "à"}};

// A letter composed with a dead key is taken exactly as a typed one, however the box was
// entered, and goes into the variable with the box's save.
TEST_P(ComposedLetters, AComposedLetterIsTakenAsATypedOne) {
    const ComposedCase& c = GetParam();
    auto* d = dialog();
    Value before = std::string(20, ' ');
    Value value = preenchido(c.inicio, 20);
    auto* outra = (new CAIXAEDICAO)
                      ->Cria(vinculo(before), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, false, d);
    auto* e = (new CAIXAEDICAO)
                  ->Cria(vinculo(value), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, false, d);
    d->Abre(false);
    QApplication::setActiveWindow(d->oC3);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d->oC3));
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    switch (c.entrada) {
    case Entrada::Clique:
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier,
                          QPoint(line->width() - 4, line->height() / 2));
        break;
    case Entrada::Tab:
        outra->RecebeFoco();
        ASSERT_TRUE(QTest::qWaitFor([outra] { return outra->oC3->hasFocus(); }, 5000));
        QTest::keyClick(outra->oC3.data(), Qt::Key_Tab);
        break;
    case Entrada::Programa:
        outra->RecebeFoco();
        e->RecebeFoco();
        break;
    case Entrada::End:
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier,
                          QPoint(line->width() - 4, line->height() / 2));
        QTest::keyClick(line, Qt::Key_End);
        break;
    }
    ASSERT_TRUE(QTest::qWaitFor([line] { return line->hasFocus(); }, 5000));
    for (const Passo& p : c.passos)
        digita(line, p);
    e->AtzVariavel();
    EXPECT_EQ(value.text(), preenchido(fromUtf8(c.guardado), 20)) << toUtf8(value.text());
    // The focus leaves: formatted again, nothing lost.
    outra->RecebeFoco();
    QApplication::processEvents();
    EXPECT_EQ(e->cTexto(), preenchido(fromUtf8(c.guardado), 20));
    d->Fim();
}

INSTANTIATE_TEST_SUITE_P(
    , ComposedLetters,
    ::testing::Values(
        ComposedCase{"Clique", Entrada::Clique, "", kSaoJose, "São José, Antônio à"},
        ComposedCase{"Tab", Entrada::Tab, "", kSaoJose, "São José, Antônio à"},
        ComposedCase{"Programa", Entrada::Programa, "", kSaoJose, "São José, Antônio à"},
        ComposedCase{"End", Entrada::End, "", kSaoJose, "São José, Antônio à"},
        ComposedCase{
            "CliqueAposTexto", Entrada::Clique, "Gest", {{true, "ã"}, {false, "o"}}, "Gestão"},
        ComposedCase{"EndAposTexto",
                     Entrada::End,
                     "Agr",
                     {{true, "í"}, {false, "c"}, {false, "o"}},
                     "Agríco"},
        // Tab selects the whole text: the composed letter replaces it.
        ComposedCase{"TabSobreTexto", Entrada::Tab, "xyz", {{true, "é"}}, "é"}),
    [](const ::testing::TestParamInfo<ComposedCase>& info) {
        return std::string(info.param.nome);
    });

struct BlankCase {
    const char* nome;
    int tamanho;
    const char* inicio; // the variable's value, padded to the length; UTF-8
    // Typed after a click in the box's blanks; "<End>" is the End key, "<n>" puts the cursor
    // at n.
    std::vector<Passo> passos;
    const char* guardado; // UTF-8, the variable after the save, padded
};

void PrintTo(const BlankCase& c, std::ostream* os) {
    *os << c.nome;
}

class TypedBlanks : public GuiTest, public ::testing::WithParamInterface<BlankCase> {};

// The padding is the blanks the program put after the text; a blank the examiner typed is part
// of the text: a full box takes no more letters, by key or by dead key, and never overwrites
// a blank typed, nor the text after its cursor.
TEST_P(TypedBlanks, AFullBoxTakesNoMoreAndKeepsTheBlanksTyped) {
    const BlankCase& c = GetParam();
    auto* d = dialog();
    const auto n = static_cast<std::size_t>(c.tamanho);
    Value value = preenchido(fromUtf8(c.inicio), n);
    auto* e = (new CAIXAEDICAO)
                  ->Cria(vinculo(value), POS_ESQUERDA, 1, TAM_AUTO, TAM_AUTO, false, false, d);
    d->Abre(false);
    QApplication::setActiveWindow(d->oC3);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d->oC3));
    auto* line = static_cast<QLineEdit*>(e->oC3.data());
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier,
                      QPoint(line->width() - 4, line->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([line] { return line->hasFocus(); }, 5000));
    for (const Passo& p : c.passos) {
        const QString t = QString::fromUtf8(p.texto);
        if (!p.composta && t == QStringLiteral("<End>"))
            QTest::keyClick(line, Qt::Key_End);
        else if (!p.composta && t.startsWith(QStringLiteral("<")))
            line->setCursorPosition(t.mid(1, t.size() - 2).toInt());
        else
            digita(line, p);
    }
    e->AtzVariavel();
    EXPECT_EQ(toUtf8(value.text()), toUtf8(preenchido(fromUtf8(c.guardado), n)));
    d->Fim();
}

INSTANTIATE_TEST_SUITE_P(
    , TypedBlanks,
    ::testing::Values(
        // The blank typed is the box's last character: the letter after it finds the box full.
        BlankCase{"BrancoNoFimLetraComposta",
                  10,
                  "abcdefgh",
                  {{false, "i"}, {false, " "}, {true, "Ó"}, {false, "t"}},
                  "abcdefghi "},
        BlankCase{"BrancoNoFimLetraDigitada",
                  10,
                  "abcdefgh",
                  {{false, "i"}, {false, " "}, {false, "x"}},
                  "abcdefghi "},
        // Blanks typed between letters up to the box's length.
        BlankCase{"BrancosEntreLetras",
                  6,
                  "",
                  {{false, "a"},
                   {false, " "},
                   {true, "é"},
                   {false, " "},
                   {false, "c"},
                   {false, " "},
                   {false, "d"}},
                  "a é c "},
        // The End key goes past the padding: what is typed goes after the blank typed.
        BlankCase{"EndDepoisDoBranco",
                  10,
                  "ab",
                  {{false, " "}, {false, "<End>"}, {false, "c"}, {false, "<End>"}, {true, "ê"}},
                  "ab cê"},
        // A full box of free text: a letter typed in the middle changes nothing.
        BlankCase{
            "CheiaNoMeio", 8, "abcdefgh", {{false, "<3>"}, {false, "x"}, {true, "é"}}, "abcdefgh"},
        // The cursor moved back before the blanks typed at the end of a full box: they are
        // text, not padding, and do not give way to a letter or a composed letter.
        BlankCase{"CursorAntesDosBrancosDigitados",
                  5,
                  "abc",
                  {{false, " "}, {false, " "}, {false, "<3>"}, {false, "x"}, {true, "é"}},
                  "abc  "}),
    [](const ::testing::TestParamInfo<BlankCase>& info) { return std::string(info.param.nome); });

} // namespace

// Ctrl+A selects the whole text of an edit box and of a memo, as every text box of the
// desktop does.
TEST_F(EditBox, CtrlASelectsTheWholeText) {
    auto* d = dialog();
    Value line = "Gestão    "_w;
    Value memo = "uma ação\r\nduas linhas"_w;
    auto* e = (new CAIXAEDICAO)
                  ->Cria(vinculo(line), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, false, d);
    auto* m =
        (new CAIXAEDICAOMEMO)->Cria(vinculo(memo), POS_ESQUERDA, -20, -3, true, false, false, d);
    d->Abre(false);
    QApplication::setActiveWindow(d->oC3);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d->oC3));
    auto* le = static_cast<QLineEdit*>(e->oC3.data());
    e->RecebeFoco();
    ASSERT_TRUE(QTest::qWaitFor([le] { return le->hasFocus(); }, 5000));
    le->setCursorPosition(2);
    QTest::keyClick(le, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(le->selectedText(), le->text());
    auto* pe = qobject_cast<QPlainTextEdit*>(m->oC3.data());
    ASSERT_NE(pe, nullptr);
    m->RecebeFoco();
    ASSERT_TRUE(QTest::qWaitFor([pe] { return pe->hasFocus(); }, 5000));
    QTest::keyClick(pe, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(pe->toPlainText().isEmpty());
    EXPECT_EQ(pe->textCursor().selectedText().size(), pe->toPlainText().size());
    d->Fim();
}
