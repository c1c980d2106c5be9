// The record-form text editor: wrapping, line starts, positions and points, keys, selection,
// the clipboard, non-ASCII typing, and typed text surviving a refused save and a focus loss.
#include "support/ui/window.h"
#include "tabformfix.h"
#include "toolkit/dialogos.h"

#include <QApplication>
#include <QClipboard>
#include <functional>
#include <random>

using namespace vorlap;
using namespace vorlap::test;

namespace {

struct Editor : PageTest {
    TABFORMCAIXAEDICAOMEMO* e = nullptr;
    Linha* row = nullptr;

    // An editor whose text area is `chars` characters wide (7 px each).
    void make(const std::string& text, int chars = 5) {
        row = new Linha(page);
        e = (new TABFORMCAIXAEDICAOMEMO)->Cria(text, chars * 7 + 4, row, false);
        page->AdicionaRegistro(row);
        ASSERT_TRUE(page->lPassaFocoCampo(e));
        e->PoeCursor();
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (int i = 1; i <= e->nLinhas(); ++i)
            out.push_back(e->cLinhaTexto(i));
        return out;
    }
    void caretAt(int p) { e->nPosCursor = e->nPosIniSel = p; }
};

using V = std::vector<std::string>;

TEST_F(Editor, WrapsAtBlanksAndBetweenCharactersWhenItMust) {
    struct Case {
        std::string text;
        V lines;
        std::vector<int> starts;
    } cases[] = {
        {"", {""}, {1}},
        {"aaa bbb ccc", {"aaa ", "bbb ", "ccc"}, {1, 5, 9}},
        {"abcdefghijk", {"abcde", "fghij", "k"}, {1, 6, 11}},
        {"ab\r\ncd", {"ab", "cd"}, {1, 5}},
        {"ab\r\n", {"ab", ""}, {1, 5}},
        {"aaaaa bb", {"aaaaa", " bb"}, {1, 6}}, // no blank within the part that fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(page->lEsvazia());
        make(c.text);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(e->anPosIniLinha, c.starts);
        EXPECT_EQ(e->nAlt, static_cast<int>(c.lines.size()) * 13 + 4);
    }
}

// After any edit the editor's lines are those of wrapping the new text afresh, though it wraps
// again only the lines the edit can reach.
TEST_F(Editor, EditedTextWrapsAsIfWrappedAfresh) {
    make("", 6);
    std::mt19937 rng(20261212);
    const std::vector<std::string> pieces = {"a", "bb", " ",          "\r\n", "ccc dd",
                                             "x", "  ", "efghijklmn", "\r",   "\n"};
    for (int step = 0; step < 3000; ++step) {
        std::string t = e->cTxt;
        const std::size_t pos = rng() % (t.size() + 1);
        if (rng() % 3 == 0 && !t.empty()) {
            t.erase(pos, 1 + rng() % 8);
        } else {
            std::string piece;
            for (unsigned k = 1 + rng() % 3; k > 0; --k)
                piece += pieces[rng() % pieces.size()];
            t.insert(pos, piece);
        }
        if (t.size() > 160) t.erase(0, rng() % 60);
        e->cTxt = t;
        e->CalcAltPropria();
        int width = e->nLarg - 4;
        const V fresh = e->acQuebraTexto(t, width);
        ASSERT_EQ(lines(), fresh) << "step " << step;
        ASSERT_EQ(e->nAlt, static_cast<int>(fresh.size()) * 13 + 4);
        // Every line start is where the previous line and its break end.
        for (int i = 1; i < e->nLinhas(); ++i) {
            const int prev = e->anPosIniLinha[static_cast<std::size_t>(i - 1)];
            const int here = e->anPosIniLinha[static_cast<std::size_t>(i)];
            const int len = static_cast<int>(e->cLinhaTexto(i).size());
            ASSERT_TRUE(here == prev + len || here == prev + len + 2) << "step " << step;
        }
    }
}

// A line decided by the prefixes up to a CR is decided again when an LF typed after that CR
// ends the paragraph there.
TEST_F(Editor, AnLfTypedAfterACrEndsTheParagraphThere) {
    for (const int chars : {5, 6, 7, 8}) {
        SCOPED_TRACE(chars);
        ASSERT_TRUE(page->lEsvazia());
        std::string text = std::string(static_cast<std::size_t>(chars), 'a') + "\rbcd efg";
        make(text, chars);
        text.insert(static_cast<std::size_t>(chars) + 1, "\n");
        e->cTxt = text;
        e->CalcAltPropria();
        int width = e->nLarg - 4;
        EXPECT_EQ(lines(), e->acQuebraTexto(text, width));
        EXPECT_EQ(lines().front(), std::string(static_cast<std::size_t>(chars), 'a'));
    }
}

// The real measurer keeps the widths it measured and guesses where a line breaks; neither
// may change a break. Random texts with accents, in the page's user font and the dialogs'
// font, are wrapped by the editor and by the dialogs' wrapper with and without the cache (and
// again with a warm cache).
TEST_F(Editor, CachedAndUncachedMeasuringWrapAlike) {
    make("", 30);
    const std::string alphabet =
        "abc defghij klmnop qrstuv wxyz AVTW fi ffl áéíóúãõçÇÁÉ êôà  Mil.,;!?\r\n\r\n"_w;
    const auto uncached = std::make_shared<QtTextMeasurer>(false);
    const auto cached = std::make_shared<QtTextMeasurer>(true);
    std::mt19937 rng(1712);
    struct Wraps {
        V editor, dialog;
        int editorWidth, dialogWidth;
    };
    auto wrap = [&](const std::string& text, int width) {
        Wraps w{{}, {}, width, width};
        w.editor = e->acQuebraTexto(text, w.editorWidth);
        w.dialog = ACLINTXTDLG(text, w.dialogWidth, nullptr);
        return w;
    };
    for (int round = 0; round < 150; ++round) {
        std::string text;
        for (std::size_t n = rng() % 500; n > 0; --n)
            text += alphabet[rng() % alphabet.size()];
        const int width = 10 + static_cast<int>(rng() % 400);
        installTextMeasurer(uncached);
        const Wraps plain = wrap(text, width);
        installTextMeasurer(cached);
        for (int pass = 0; pass < 2; ++pass) {
            const Wraps quick = wrap(text, width);
            ASSERT_EQ(quick.editor, plain.editor) << "round " << round << " pass " << pass;
            ASSERT_EQ(quick.dialog, plain.dialog) << "round " << round << " pass " << pass;
            ASSERT_EQ(quick.editorWidth, plain.editorWidth) << "round " << round;
            ASSERT_EQ(quick.dialogWidth, plain.dialogWidth) << "round " << round;
        }
    }
    installTextMeasurer(std::make_shared<FixedTextMeasurer>(kCharW, kLineH));
}

// Widths are kept per font: the same text in another font is measured in that font, with
// more fonts in turn than the measurer keeps at once.
TEST_F(Editor, KeptWidthsBelongToTheirFont) {
    QtTextMeasurer plain(false), kept;
    const std::string text = "Avalia\xE7\xE3o da organiza\xE7\xE3o";
    for (int round = 0; round < 3; ++round) {
        for (int size = 8; size <= 30; size += 2) {
            QFont font;
            font.setPixelSize(size);
            font.setItalic(size % 4 == 0);
            EXPECT_EQ(kept.lineWidth(text, font), plain.lineWidth(text, font)) << size;
            EXPECT_EQ(kept.lineWidth(text.substr(0, 5), font),
                      plain.lineWidth(text.substr(0, 5), font))
                << size;
            const int guess = kept.fittingPrefixGuess(text, font, plain.lineWidth(text, font));
            EXPECT_GE(guess, static_cast<int>(text.size()) - 2) << size;
        }
        if (round == 1) kept.clearCache();
    }
    EXPECT_EQ(plain.fittingPrefixGuess(text, QFont(), 100), -1);
}

TEST_F(Editor, WrapReportsTheWidestLine) {
    make("");
    int width = 35;
    const V lines = e->acQuebraTexto("aaa bbbb c", width);
    EXPECT_EQ(lines, (V{"aaa ", "bbbb ", "c"}));
    EXPECT_EQ(width, 35);
}

TEST_F(Editor, PointsAndPositionsAgree) {
    make("abc de\r\nfg");
    // Lines "abc " "de" "fg" at 1, 5, 9 (the CR LF after "de" is skipped).
    ASSERT_EQ(e->anPosIniLinha, (std::vector<int>{1, 5, 9}));
    struct Case {
        int x, y, pos;
    } cases[] = {
        {2, 2, 1},     // the start
        {2 + 7, 2, 2}, // exactly the right edge of "a": after it
        {2 + 6, 2, 1}, // on "a": before it
        {2 + 8, 2, 2}, // on "b": before it
        {200, 2, 4},   // beyond a wrapped line: before its last character
        {200, 15, 7},  // beyond "de": before the CR
        {200, 28, 11}, // beyond the last line: the end
        {0, -20, 1},   // above
        {0, 100, 11},  // below
    };
    for (const Case& c : cases)
        EXPECT_EQ(e->nPosNoTexto(c.x, c.y), c.pos) << c.x << "," << c.y;
    int x, y, line;
    e->PosXYcursor(7, x, y, line);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(x, 2 + 14);
    EXPECT_EQ(y, 2 + 13);
    e->PosXYcursor(99, x, y, line);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(x, 2 + 14);
}

TEST_F(Editor, MovingKeysStepOverLineBreaks) {
    make("\r\nab\r\ncdefgh ij");
    struct Case {
        int from;
        int qtKey;
        Qt::KeyboardModifiers mods;
        int to;
    } cases[] = {
        {3, Qt::Key_Left, {}, 1},    // over the CR LF pair at 1 and 2
        {1, Qt::Key_Right, {}, 3},   // over it forwards
        {16, Qt::Key_Right, {}, 16}, // at the end it stays
        {3, Qt::Key_End, {}, 5},     // before the CR of "ab"
        {7, Qt::Key_End, {}, 11},    // wrapped "cdefg": before its last character
        {8, Qt::Key_Home, {}, 7},
        {8, Qt::Key_Home, Qt::ControlModifier, 1},
        {8, Qt::Key_End, Qt::ControlModifier, 16},
        {4, Qt::Key_Down, {}, 8}, // "ab" x 7 -> "cdefg" x 7
        {8, Qt::Key_Up, {}, 4},
    };
    for (const Case& c : cases) {
        caretAt(c.from);
        key(c.qtKey, {}, c.mods);
        EXPECT_EQ(e->nPosCursor, c.to) << c.from << " key " << c.qtKey;
        EXPECT_EQ(e->nPosIniSel, e->nPosCursor);
    }
}

TEST_F(Editor, BackspaceAndDeleteTakeLineBreaksWhole) {
    make("ab\r\ncd");
    caretAt(5);
    key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(e->cTexto(), "abcd");
    EXPECT_EQ(e->nPosCursor, 3);
    e->cTexto("ab\r\ncd");
    caretAt(3);
    key(Qt::Key_Delete, "\x7f");
    EXPECT_EQ(e->cTexto(), "abcd");
    EXPECT_EQ(e->nPosCursor, 3);
    caretAt(5);
    key(Qt::Key_Delete); // at the end: nothing
    EXPECT_EQ(e->cTexto(), "abcd");
}

TEST_F(Editor, EnterTypesALineBreakAndTheRowGrows) {
    make("ab", 20);
    const int h = row->nAlt;
    caretAt(3);
    key(Qt::Key_Return, "\r");
    type("c");
    EXPECT_EQ(e->cTexto(), "ab\r\nc");
    EXPECT_EQ(e->nPosCursor, 6);
    EXPECT_EQ(row->nAlt, h + 13);
}

TEST_F(Editor, NonAsciiTextIsTypedAsItsCharacters) {
    make("", 40);
    for (const QString& ch : {QStringLiteral("ã"), QStringLiteral("ç"), QStringLiteral("É"),
                              QStringLiteral("º"), QStringLiteral("€")})
        key(0, ch);
    EXPECT_EQ(e->cTexto(), "ãçÉº€"_w);
}

TEST_F(Editor, ShiftExtendsAndTypingReplacesTheSelection) {
    make("hello world", 40);
    caretAt(1);
    key(Qt::Key_Right, {}, Qt::ShiftModifier);
    key(Qt::Key_Right, {}, Qt::ShiftModifier);
    EXPECT_EQ(e->cTextoSelecao(), "he");
    type("J");
    EXPECT_EQ(e->cTexto(), "Jllo world");
    EXPECT_EQ(e->cTextoSelecao(), "");
    caretAt(11);
    key(Qt::Key_Home, {}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e->cTextoSelecao(), "Jllo world");
    // A dead key's empty text deletes the selection; the accent then composes.
    key(Qt::Key_Dead_Acute);
    EXPECT_EQ(e->cTexto(), "");
    type("a");
    EXPECT_EQ(e->cTexto(), "á"_w);
}

TEST_F(Editor, ClipboardRoundTrips) {
    int beeps = 0;
    TABFORM::sinal() = [&] { ++beeps; };
    make("one two", 40);
    caretAt(1);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Right, {}, Qt::ShiftModifier);
    key(Qt::Key_C, "\x03", Qt::ControlModifier);
    EXPECT_EQ(fromQString(QApplication::clipboard()->text()), "one");
    key(Qt::Key_End, {}, Qt::ControlModifier);
    key(Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_EQ(e->cTexto(), "one twoone");
    // Cut.
    caretAt(4);
    key(Qt::Key_End, {}, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_X, "\x18", Qt::ControlModifier);
    EXPECT_EQ(e->cTexto(), "one");
    EXPECT_EQ(fromQString(QApplication::clipboard()->text()), " twoone");
    // Pasted line breaks stay line breaks.
    QApplication::clipboard()->setText(QStringLiteral("x\ny"));
    key(Qt::Key_Insert, {}, Qt::ShiftModifier);
    EXPECT_EQ(e->cTexto(), "onex\r\ny");
    EXPECT_EQ(e->nLinhas(), 2);
    // Nothing to paste: a beep and no change.
    QApplication::clipboard()->clear();
    key(Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(e->cTexto(), "onex\r\ny");
    TABFORM::sinal() = [] {};
}

TEST_F(Editor, ReadOnlyTextMovesAndCopiesButNeverChanges) {
    make("fixed", 40);
    e->lPodeModificar(false);
    caretAt(1);
    key(Qt::Key_Right, {}, Qt::ShiftModifier);
    type("x");
    key(Qt::Key_Delete);
    key(Qt::Key_Backspace, "\b");
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(e->cTexto(), "fixed");
    EXPECT_EQ(e->cTextoSelecao(), "f");
}

// Ctrl+A selects the whole text, wherever the caret stands, on read-only text too; what is
// typed then replaces it.
TEST_F(Editor, CtrlASelectsTheWholeText) {
    const std::string text = "uma ação\r\nem duas linhas"_w;
    for (const bool readOnly : {false, true}) {
        make(text, 10);
        e->lPodeModificar(!readOnly);
        caretAt(5);
        key(Qt::Key_A, "\x01", Qt::ControlModifier);
        EXPECT_EQ(e->cTextoSelecao(), text) << readOnly;
        EXPECT_EQ(e->nPosCursor, static_cast<int>(text.size()) + 1);
        EXPECT_EQ(e->nPosIniSel, 1);
        type("x");
        EXPECT_EQ(e->cTexto(), readOnly ? text : std::string("x"));
    }
}

// A text replaced by another keeps the caret among the characters around it.
TEST_F(Editor, ReplacingTheTextKeepsTheCaretAmongItsCharacters) {
    struct Caso {
        const char* antes;
        int cursor;
        const char* depois;
        int esperado;
    } casos[] = {
        {"a \\R b ", 8, "a requisito b ", 15}, // after the change: moves with the end
        {"a \\R b ", 2, "a requisito b ", 2},  // before it: stays
        {"a \\R b ", 4, "a requisito b ", 12}, // inside it: to the change's end
        {"  texto  ", 10, "texto", 6},         // the end stays the end
        {"a\rX\ncd", 4, "a\r\ncd", 2},         // never between CR and LF
    };
    for (const Caso& c : casos) {
        make(c.antes, 40);
        e->nPosCursor = c.cursor;
        e->nPosIniSel = 1;
        e->TrocaTexto(c.depois);
        EXPECT_EQ(e->cTexto(), c.depois);
        EXPECT_EQ(e->nPosCursor, c.esperado) << c.antes << " | " << c.cursor;
        EXPECT_EQ(e->nPosIniSel, e->nPosCursor);
    }
}

TEST_F(Editor, MouseDragSelectsAndAClickCollapses) {
    make("abcdef", 40);
    // Row at page (2, 2), editor at (4, 4); text starts 2 px inside: client x of character k
    // is 1 + 4 + 2 + 7 * (k - 1).
    QTest::mousePress(w(), Qt::LeftButton, {}, QPoint(1 + 4 + 2 + 7, 8));
    QTest::mouseMove(w(), QPoint(1 + 4 + 2 + 7 * 4, 8));
    QTest::mouseRelease(w(), Qt::LeftButton, {}, QPoint(1 + 4 + 2 + 7 * 4, 8));
    EXPECT_EQ(e->cTextoSelecao(), "bcd");
    EXPECT_FALSE(page->lCapturado);
    QTest::mouseClick(w(), Qt::LeftButton, {}, QPoint(1 + 4 + 2 + 7 * 2 + 3, 8));
    EXPECT_EQ(e->cTextoSelecao(), "");
    EXPECT_EQ(e->nPosCursor, 3);
}

TEST_F(Editor, TheCaretFollowsTheEditorInViewCoordinates) {
    make("ab", 40);
    page->MudaFoco(true);
    caretAt(3);
    key(Qt::Key_Left);
    EXPECT_TRUE(page->lUsaCursor);
    EXPECT_EQ(page->retCursor(), QRect(4 + 2 + 7, 4 + 2, 2, 13));
    EXPECT_TRUE(page->lCursorVisivel);
    // Leaving the editor drops the caret and the selection.
    key(Qt::Key_Left, {}, Qt::ShiftModifier);
    ASSERT_TRUE(page->lPassaFocoCampo(nullptr));
    EXPECT_FALSE(page->lUsaCursor);
    EXPECT_FALSE(page->lCursorVisivel);
    EXPECT_EQ(e->nPosIniSel, e->nPosCursor);
}

TEST_F(Editor, TheCaretIsThePlatformCaretOfThePageWindow) {
    // How the caret goes away: the window loses the keyboard focus, the row is removed, the
    // page ends.
    const std::vector<std::pair<std::string, std::function<void(Editor&)>>> endings = {
        {"focus lost", [](Editor& t) { t.page->MudaFoco(false); }},
        {"row removed", [](Editor& t) { t.page->ExcluiRegistro(t.row); }},
        {"page ended", [](Editor& t) { t.page->Fim(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        if (page->lFinalizado) {
            page = (new TABFORM)->Cria(100, 200, d);
            page->PosTam(0, 0, 300, 200);
        }
        make("ab", 40);
        page->MudaFoco(true);
        caretAt(3);
        key(Qt::Key_Left);
        // A solid caret of the declared size in the page's own window, one pixel further
        // than in view coordinates (the border).
        QWidget* caret = caretWidget();
        ASSERT_NE(caret, nullptr);
        EXPECT_TRUE(page->lTemCursor);
        EXPECT_EQ(caret->parentWidget(), w());
        EXPECT_FALSE(w()->parentWidget()->testAttribute(Qt::WA_NativeWindow));
        EXPECT_EQ(caret->geometry(), page->retCursor().translated(1, 1));
        const QRect at = caret->geometry();
        EXPECT_EQ(at.size(), QSize(2, 13));
        EXPECT_EQ(at.left(), 1 + e->nX + 2 + 7);
        EXPECT_FALSE(caret->isHidden());
        // Painting leaves it as it is.
        QImage img(page->nLarg, page->nAlt, QImage::Format_RGB32);
        w()->render(&img);
        EXPECT_EQ(caretWidget(), caret);
        EXPECT_FALSE(caret->isHidden());
        // It follows the editor.
        key(Qt::Key_Right);
        EXPECT_EQ(caret->geometry(), at.translated(7, 0));
        end(*this);
        EXPECT_EQ(caretWidget(), nullptr);
        EXPECT_FALSE(page->lTemCursor);
        EXPECT_FALSE(page->lCursorVisivel);
    }
}

// Counts the paint events of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(Editor, AShownCaretDoesNotKeepThePageRepainting) {
    d->oC3->show();
    make("ab", 40);
    page->MudaFoco(true);
    key(Qt::Key_Right);
    ASSERT_NE(caretWidget(), nullptr);
    w()->repaint();
    caretWidget()->repaint(); // what a blink asks for
    PaintCounter counter;
    w()->installEventFilter(&counter);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_LE(counter.paints, 2);
    EXPECT_FALSE(caretWidget()->isHidden());
}

TEST_F(Editor, ARefusedSaveThenAWindowFocusLossKeepsTheText) {
    make("", 40);
    auto* other = new Linha(page);
    auto* e2 = (new TABFORMCAIXAEDICAOMEMO)->Cria("", 40, other, false);
    page->AdicionaRegistro(other);
    type("texto ");
    key(Qt::Key_Dead_Acute);
    type("util");
    row->accept = false;
    EXPECT_FALSE(page->lPassaFocoCampo(e2));
    page->MudaFoco(false);
    EXPECT_EQ(page->oRegFoco, row);
    EXPECT_EQ(e->cTexto(), "texto útil"_w);
    // Back in the window the examiner clicks the editor again and goes on typing.
    page->MudaFoco(true);
    ASSERT_TRUE(page->lPassaFocoCampo(e));
    caretAt(11);
    type("!");
    EXPECT_EQ(e->cTexto(), "texto útil!"_w);
    EXPECT_EQ(row->saves, 1);
}

TEST_F(Editor, AnEmptyEditorShowsItsTooltipOnlyWhenUnfocused) {
    make("", 40);
    e->cToolTip("Comentário"_w);
    QImage focused(page->nLarg, page->nAlt, QImage::Format_RGB32);
    w()->render(&focused);
    ASSERT_TRUE(page->lPassaFocoCampo(nullptr));
    QImage unfocused(page->nLarg, page->nAlt, QImage::Format_RGB32);
    w()->render(&unfocused);
    EXPECT_NE(focused, unfocused);
}

} // namespace
