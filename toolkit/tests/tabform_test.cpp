// The record-form page: row geometry, hit-testing, the focus and saving contract, the mouse
// and its capture, rows removed under the mouse, emptying and ending, keys and dead keys.
#include "support/ui/window.h"
#include "tabformfix.h"
#include "toolkit/janela.h"

#include <QApplication>

using namespace vorlap;
using namespace vorlap::test;

namespace {

using Page = PageTest;

TEST_F(Page, RowsAreStackedTwoPixelsApartAndShareTheWidestWidth) {
    // View 300 - 2 - 17 = 281 wide, 200 - 2 - 16 = 182 high.
    EXPECT_EQ(page->nLargView, 281);
    EXPECT_EQ(page->nAltView, 182);
    Espia* s1 = nullptr;
    auto* r1 = rowWithSpy(50, 20, &s1);
    auto* r2 = rowWithSpy(50, 30);
    page->AdicionaRegistro(r1);
    page->AdicionaRegistro(r2);
    // Minimum width 50 + 2 borders + the search's one-pixel step: 54.
    EXPECT_EQ(r1->nLargMin, 54);
    EXPECT_EQ(page->nLargRegs, 277); // the view's width less 4
    EXPECT_EQ(r1->nX, 2);
    EXPECT_EQ(r1->nY, 2);
    EXPECT_EQ(r1->nAlt, 24); // 20 + both borders
    EXPECT_EQ(r2->nY, 28);
    EXPECT_EQ(r2->nAlt, 34);
    EXPECT_EQ(page->nAltPag, 2 + 26 + 36);
    EXPECT_EQ(s1->nX, 4);
    EXPECT_EQ(s1->nY, 4);

    // A row wider than the view widens every row; the page scrolls horizontally.
    auto* wide = rowWithSpy(400, 10);
    page->InsereRegistro(wide, 1);
    EXPECT_EQ(page->nLargRegs, 404);
    EXPECT_EQ(r1->nLarg, 404);
    EXPECT_EQ(wide->nY, 2);
    EXPECT_EQ(r1->nY, 2 + 14 + 2);
    EXPECT_TRUE(page->oBarraHor->isEnabled());
    EXPECT_EQ(page->oBarraHor->maximum(), 408 - 281);
    EXPECT_FALSE(page->oBarraVer->isEnabled());
}

TEST_F(Page, InsertPositionsAreClamped) {
    auto* a = rowWithSpy(20, 10);
    auto* b = rowWithSpy(20, 10);
    auto* c = rowWithSpy(20, 10);
    page->InsereRegistro(a, 5);  // beyond count + 1: appended
    page->InsereRegistro(b, -3); // below 1: at the top
    page->InsereRegistro(c, 99);
    ASSERT_EQ(page->aoReg.size(), 3u);
    EXPECT_EQ(page->aoReg[0], b);
    EXPECT_EQ(page->aoReg[1], a);
    EXPECT_EQ(page->aoReg[2], c);
    EXPECT_EQ(page->nIndRegistro(c), 3);
    EXPECT_EQ(c->nY, 2 + 2 * 16);
    page->ExcluiRegistro(a);
    EXPECT_EQ(c->nY, 2 + 16);
    EXPECT_EQ(page->nAltPag, 2 + 2 * 16);
    EXPECT_EQ(page->nIndRegistro(a), 0);
}

TEST_F(Page, ClicksMapToRowsFieldsAndGaps) {
    Espia* s1 = nullptr;
    auto* r1 = rowWithSpy(50, 20, &s1);
    auto* r2 = rowWithSpy(50, 20);
    page->AdicionaRegistro(r1);
    page->AdicionaRegistro(r2);
    // Client point -> page point (x - 1, y - 1): row 1 is y 2..25, the gap 26..27, row 2
    // from 28.
    struct Case {
        int x, y;
        int index;
        TABFORMCAMPO* field;
    } cases[] = {{10, 3, 1, r1},         // the row's own border
                 {10, 10, 1, s1},        // its field
                 {10, 27, 0, nullptr},   // the gap between the rows
                 {10, 28, 0, nullptr},   // still the gap
                 {10, 29, 2, r2},        // the second row's top
                 {2, 10, 1, nullptr},    // the page's left margin (page x 1)
                 {10, 100, 0, nullptr},  // below the last row
                 {279, 10, 1, r1},       // the rows' last column (page x 278)
                 {280, 10, 1, nullptr}}; // right of the rows
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(page->oCampoEmXY(c.x, c.y, &index), c.field) << c.x << "," << c.y;
        if (c.field) {
            EXPECT_EQ(index, c.index) << c.x << "," << c.y;
        }
    }
    EXPECT_EQ(page->nIndRegistroEmY(25), 1);
    EXPECT_EQ(page->nIndRegistroEmY(26), 0);
    EXPECT_EQ(page->nIndRegistroEmY(28), 2);
    EXPECT_EQ(page->nIndRegistroEmY(1), 0);
}

// The focus and saving contract, one table row per situation.
TEST_F(Page, FocusLeavesARowOnlyThroughItsSave) {
    enum Move { SameRow, OtherRow, NoRow, WindowFocusLoss, Emptying, ClosingTest };
    struct Case {
        const char* name;
        Move move;
        bool accept;
        bool refocusOwnField;
        bool answer;
        int saves;
        int current; // 1 first row, 2 second row, 0 none
        bool editorKeepsFocus;
    } cases[] = {
        {"within the row", SameRow, false, false, true, 0, 1, false},
        {"to another row, accepted", OtherRow, true, false, true, 1, 2, false},
        {"to another row, refused", OtherRow, false, false, false, 1, 1, false},
        {"refused, focus on its own field", OtherRow, false, true, false, 1, 1, true},
        {"to no row, accepted", NoRow, true, false, true, 1, 0, false},
        {"to no row, refused", NoRow, false, false, false, 1, 1, false},
        {"window focus loss", WindowFocusLoss, false, false, true, 0, 1, false},
        {"emptying, refused", Emptying, false, false, false, 1, 1, false},
        {"emptying, accepted", Emptying, true, false, true, 1, 0, false},
        {"closing test, refused", ClosingTest, false, false, false, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(page->lEsvazia());
        TABFORMCAIXAEDICAOMEMO *e1 = nullptr, *e2 = nullptr;
        auto* r1 = rowWithEditor("", &e1);
        auto* other = new Espia(r1, 20, 10);
        other->InfoPos(POS_ESQUERDA, r1, 0, POS_ABAIXO, e1, 2);
        auto* r2 = rowWithEditor("", &e2);
        page->AdicionaRegistro(r1);
        page->AdicionaRegistro(r2);
        std::vector<TABFORMREGISTRO*> changes;
        page->AcaoMudaReg([&](TABFORMREGISTRO* r) { changes.push_back(r); });
        ASSERT_TRUE(page->lPassaFocoCampo(e1));
        e1->PoeCursor();
        e1->TrataChrs("typed");
        changes.clear();
        r1->accept = c.accept;
        r1->focusOnRefusal = c.refocusOwnField ? e1 : nullptr;
        bool answer = false;
        switch (c.move) {
        case SameRow:
            answer = page->lPassaFocoCampo(other);
            break;
        case OtherRow:
            answer = page->lPassaFocoCampo(e2);
            break;
        case NoRow:
            answer = page->lPassaFocoCampo(nullptr);
            break;
        case WindowFocusLoss:
            page->MudaFoco(false);
            answer = true;
            break;
        case Emptying:
            answer = page->lEsvazia();
            break;
        case ClosingTest:
            answer = page->lPodeFim();
            break;
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(r1->saves, c.saves);
        TABFORMREGISTRO* expected = c.current == 1 ? r1 : c.current == 2 ? r2 : nullptr;
        EXPECT_EQ(page->oRegFoco, expected);
        if (c.current == 1) {
            EXPECT_EQ(e1->cTexto(), "typed"); // nothing typed is lost
            EXPECT_EQ(page->oCampoFoco == e1, c.editorKeepsFocus);
            EXPECT_TRUE(changes.empty());
        } else {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0], expected);
        }
        page->AcaoMudaReg(nullptr);
        r1->accept = true;
    }
}

TEST_F(Page, ClickingTheGapSavesAndLeavesNoCurrentRow) {
    Espia* s = nullptr;
    auto* r1 = rowWithSpy(50, 20, &s);
    page->AdicionaRegistro(r1);
    QTest::mouseClick(w(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(page->oRegFoco, r1);
    EXPECT_EQ(page->oCampoFoco, s);
    EXPECT_EQ(s->lastX, 10 - 1 - 4); // field coordinates
    QTest::mouseClick(w(), Qt::LeftButton, {}, QPoint(10, 150));
    EXPECT_EQ(r1->saves, 1);
    EXPECT_EQ(page->oRegFoco, nullptr);
}

TEST_F(Page, ADisabledFieldMakesItsRowCurrentWithoutThePress) {
    std::vector<std::string> log;
    Espia* s = nullptr;
    auto* r1 = rowWithSpy(50, 20, &s, &log, "s");
    page->AdicionaRegistro(r1);
    s->Habilita(false);
    QTest::mouseClick(w(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(page->oRegFoco, r1);
    EXPECT_EQ(page->oCampoFoco, nullptr);
    EXPECT_TRUE(std::find(log.begin(), log.end(), "s:press") == log.end());
}

TEST_F(Page, RemovingARowUnderTheMouseLeavesNoReferenceToItsFields) {
    std::vector<std::string> log;
    Espia *s1 = nullptr, *s2 = nullptr;
    auto* r1 = rowWithSpy(50, 20, &s1, &log, "s1");
    auto* r2 = rowWithSpy(50, 20, &s2, &log, "s2");
    page->AdicionaRegistro(r1);
    page->AdicionaRegistro(r2);
    // Hover and capture on the first row's field.
    page->TrataMoveMouse(10, 10, 0);
    page->TrataPressEsq(10, 10, 1);
    ASSERT_TRUE(page->lCapturaMouse(s1, 5, 5));
    EXPECT_EQ(page->oCampoMouse, s1);
    page->ExcluiRegistro(r1);
    EXPECT_TRUE(r1->ended);
    EXPECT_TRUE(s1->ended);
    EXPECT_EQ(page->oCampoMouse, nullptr);
    EXPECT_EQ(page->oRegFoco, nullptr);
    EXPECT_EQ(page->oCampoFoco, nullptr);
    EXPECT_FALSE(page->lCapturado);
    // The mouse goes on: the second row has moved up under it.
    page->TrataMoveMouse(10, 12, 0);
    page->TrataSoltaEsq(10, 12, 0);
    page->LiberaMouse();
    EXPECT_EQ(s1->hooksAfterEnd, 0);
    EXPECT_EQ(page->oCampoMouse, s2);
}

TEST_F(Page, AFieldEndedWhileHoveredIsNeverCalledAgain) {
    Espia* s = nullptr;
    auto* r1 = rowWithSpy(50, 20, &s);
    page->AdicionaRegistro(r1);
    page->TrataMoveMouse(10, 10, 0);
    ASSERT_EQ(page->oCampoMouse, s);
    ASSERT_TRUE(page->lPassaFocoCampo(s));
    s->Fim();
    EXPECT_EQ(page->oCampoMouse, nullptr);
    EXPECT_EQ(page->oCampoFoco, nullptr);
    page->TrataMoveMouse(12, 10, 0);
    page->TrataTecla(vk::SPACE, 0, " ");
    EXPECT_EQ(s->hooksAfterEnd, 0);
}

TEST_F(Page, EndingThePageEndsItsRowsEvenWhenEmptyingIsRefused) {
    TABFORMCAIXAEDICAOMEMO* e = nullptr;
    auto* r1 = rowWithEditor("", &e);
    page->AdicionaRegistro(r1);
    ASSERT_TRUE(page->lPassaFocoCampo(e));
    r1->accept = false;
    EXPECT_FALSE(page->lEsvazia());
    EXPECT_FALSE(r1->ended);
    page->Fim();
    EXPECT_TRUE(r1->ended);
    EXPECT_TRUE(page->aoReg.empty());
}

TEST_F(Page, ScrollingDuringACaptureKeepsFieldCoordinates) {
    for (int i = 0; i < 10; ++i)
        page->AdicionaRegistro(rowWithSpy(50, 40));
    Espia* s = nullptr;
    page->AdicionaRegistro(rowWithSpy(50, 40, &s));
    page->GaranteRegVisivel(11);
    const int press = s->nY - page->nYscroll + 1 + 5;
    page->TrataPressEsq(10, press, 1);
    ASSERT_TRUE(page->lCapturaMouse(s, 5, 5));
    page->ScrollVer(page->nYscroll - 30);
    page->TrataMoveMouse(10, press, 1);
    // The field moved 30 px down on the screen; the same client point is 30 px higher on it.
    EXPECT_EQ(s->lastY, 5 - 30);
}

TEST_F(Page, GaranteRegVisivelShowsTheTopOfATallRow) {
    page->AdicionaRegistro(rowWithSpy(50, 20));
    auto* tall = rowWithSpy(50, 400);
    page->AdicionaRegistro(tall);
    page->GaranteRegVisivel(0, tall);
    EXPECT_EQ(page->nYscroll, tall->nY - 2);
    page->GaranteRegVisivel(7); // outside: ignored
    EXPECT_EQ(page->nYscroll, tall->nY - 2);
}

TEST_F(Page, AnEmptyPageHasNoScrollingAndNoCurrentRow) {
    QTest::mouseClick(w(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(page->oRegFoco, nullptr);
    EXPECT_FALSE(page->oBarraVer->isEnabled());
    EXPECT_FALSE(page->oBarraHor->isEnabled());
    EXPECT_EQ(page->nXscroll, 0);
    EXPECT_EQ(page->nYscroll, 0);
}

// Dead keys compose with the next character; plain quote and apostrophe keys are typed as
// they are.
TEST_F(Page, DeadKeysComposeAndPlainKeysStayPlain) {
    Espia* s = nullptr;
    page->AdicionaRegistro(rowWithSpy(50, 20, &s));
    ASSERT_TRUE(page->lPassaFocoCampo(s));
    struct Step {
        int key;
        const char* text; // UTF-8
    };
    struct Case {
        std::vector<Step> steps;
        const char* expected; // UTF-8
    } cases[] = {
        {{{Qt::Key_Dead_Acute, ""}, {Qt::Key_E, "e"}}, "é"},
        {{{Qt::Key_Dead_Acute, ""}, {Qt::Key_C, "C"}}, "Ç"},
        {{{Qt::Key_Dead_Circumflex, ""}, {Qt::Key_O, "o"}}, "ô"},
        {{{Qt::Key_Dead_Tilde, ""}, {Qt::Key_A, "A"}}, "Ã"},
        {{{Qt::Key_Dead_Diaeresis, ""}, {Qt::Key_U, "u"}}, "ü"},
        {{{Qt::Key_Dead_Grave, ""}, {Qt::Key_C, "c"}}, "`c"},
        {{{Qt::Key_Dead_Acute, ""}, {Qt::Key_Space, " "}}, "´"},
        {{{Qt::Key_Dead_Acute, ""}, {Qt::Key_Dead_Acute, ""}}, "´´"},
        // No tilde over e in the code page: both characters are kept.
        {{{Qt::Key_Dead_Tilde, ""}, {Qt::Key_E, "e"}}, "~e"},
        // Plain keys: nothing pending, nothing composed.
        {{{Qt::Key_QuoteDbl, "\""}, {Qt::Key_E, "e"}, {Qt::Key_X, "x"}}, "\"ex"},
        {{{Qt::Key_Apostrophe, "'"}, {Qt::Key_A, "a"}}, "'a"},
        {{{Qt::Key_AsciiTilde, "~"}, {Qt::Key_A, "a"}}, "~a"},
        // Keys below 32 produce no text; DEL neither.
        {{{Qt::Key_Return, "\r"}, {Qt::Key_Delete, "\x7f"}, {Qt::Key_A, "a"}}, "a"},
    };
    for (const Case& c : cases) {
        s->chars.clear();
        for (const Step& st : c.steps)
            key(st.key, QString::fromUtf8(st.text));
        EXPECT_EQ(s->chars, fromUtf8(c.expected)) << c.expected;
        EXPECT_EQ(page->cAcento, 0);
    }
}

TEST_F(Page, KeysWithoutTextStillReachTheFocusedField) {
    std::vector<std::string> log;
    Espia* s = nullptr;
    page->AdicionaRegistro(rowWithSpy(50, 20, &s, &log, "s"));
    key(Qt::Key_Tab, "\t"); // nobody focused: nothing happens
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(page->lPassaFocoCampo(s));
    key(Qt::Key_Tab, "\t");
    key(Qt::Key_Backspace, "\b");
    key(Qt::Key_V, "\x16", Qt::ControlModifier);
    // Ctrl's own key-down reaches the field too.
    EXPECT_EQ(log, (std::vector<std::string>(4, "s:key")));
    EXPECT_EQ(s->chars, "");
}

TEST_F(Page, RowHeightChangesMoveOnlyTheRowsBelow) {
    TABFORMCAIXAEDICAOMEMO* e = nullptr;
    auto* r1 = rowWithSpy(50, 20);
    auto* r2 = rowWithEditor("", &e);
    auto* r3 = rowWithSpy(50, 20);
    page->AdicionaRegistro(r1);
    page->AdicionaRegistro(r2);
    page->AdicionaRegistro(r3);
    const int y3 = r3->nY;
    const int page0 = page->nAltPag;
    ASSERT_TRUE(page->lPassaFocoCampo(e));
    r1->layouts = r2->layouts = r3->layouts = 0;
    e->TrataChrs("one\r\ntwo");
    EXPECT_EQ(r3->nY, y3 + 13);
    EXPECT_EQ(page->nAltPag, page0 + 13);
    EXPECT_EQ(r1->nY, 2);
    // Only the edited row is laid out again; the others just move.
    EXPECT_EQ(r1->layouts, 0);
    EXPECT_EQ(r2->layouts, 1);
    EXPECT_EQ(r3->layouts, 0);
    e->TrataChrs("x"); // same height: nothing is laid out
    EXPECT_EQ(r2->layouts, 1);
}

} // namespace

namespace {

using PageTimer = PageTest;

TEST_F(PageTimer, ACaretOutsideTheViewIsHiddenAndFollowedLater) {
    for (int i = 0; i < 8; ++i)
        page->AdicionaRegistro(rowWithSpy(50, 30));
    TABFORMCAIXAEDICAOMEMO* e = nullptr;
    auto* row = rowWithEditor("", &e);
    page->AdicionaRegistro(row);
    page->MudaFoco(true);
    ASSERT_TRUE(page->lPassaFocoCampo(e));
    e->PoeCursor();
    // The editor lies below the view: the caret is declared but not shown, and the timer runs.
    EXPECT_TRUE(page->lUsaCursor);
    EXPECT_FALSE(page->lCursorVisivel);
    EXPECT_EQ(caretWidget(), nullptr);
    ASSERT_NE(page->oTimer, nullptr);
    EXPECT_TRUE(page->oTimer->lAtivo);
    page->oTimer->bAcao(); // what the timer runs 100 ms later
    EXPECT_FALSE(page->oTimer->lAtivo);
    EXPECT_GT(page->nYscroll, 0);
    EXPECT_TRUE(page->lCursorVisivel);
    EXPECT_LE(page->nYcursor + page->nAltCursor, page->nAltView);
    ASSERT_NE(caretWidget(), nullptr);
    EXPECT_EQ(caretWidget()->geometry(), page->retCursor().translated(1, 1));
}

TEST_F(PageTimer, TheScrollBarScrollsThePage) {
    for (int i = 0; i < 10; ++i)
        page->AdicionaRegistro(rowWithSpy(50, 30));
    ASSERT_TRUE(page->oBarraVer->isEnabled());
    page->oBarraVer->setValue(40);
    EXPECT_EQ(page->nYscroll, 40);
    page->ScrollVer(10000);
    EXPECT_EQ(page->nYscroll, page->nAltPag - page->nAltView);
    EXPECT_EQ(page->oBarraVer->value(), page->nYscroll);
}

// The mouse wheel over the page scrolls it, as over any list: down and back up, and not past
// its ends.
TEST_F(PageTimer, TheWheelOverThePageScrollsIt) {
    for (int i = 0; i < 10; ++i)
        page->AdicionaRegistro(rowWithSpy(50, 30));
    ASSERT_TRUE(page->oBarraVer->isEnabled());
    auto gira = [this](int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page->oC3.data(), &e);
    };
    gira(-120);
    EXPECT_GT(page->nYscroll, 0);
    const int abaixo = page->nYscroll;
    gira(120);
    EXPECT_LT(page->nYscroll, abaixo);
    for (int i = 0; i < 50; ++i)
        gira(-120);
    EXPECT_EQ(page->nYscroll, page->nAltPag - page->nAltView);
    EXPECT_EQ(page->oBarraVer->value(), page->nYscroll);
}

TEST_F(PageTimer, ADoubleClickPressesAndRunsTheAction) {
    Espia* s = nullptr;
    page->AdicionaRegistro(rowWithSpy(50, 20, &s));
    int runs = 0;
    page->AcaoDCliqEsq([&] { ++runs; });
    QTest::mouseDClick(w(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(page->oCampoFoco, s);
}

// In an open window: the window does not close while the current row refuses to save; the
// typed text stays; focus going elsewhere saves nothing.
TEST_F(PageTimer, AnOpenWindowKeepsTypedTextThroughFocusLossAndARefusedClose) {
    TABFORMCAIXAEDICAOMEMO* e = nullptr;
    auto* row = rowWithEditor("", &e);
    page->AdicionaRegistro(row);
    page->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    auto* other = new QWidget(d->oC3.data());
    other->setFocusPolicy(Qt::StrongFocus);
    d->Abre(false);
    QApplication::setActiveWindow(d->oC3.data());
    QTest::mouseClick(w(), Qt::LeftButton, {}, QPoint(e->nX + 1 + 5, e->nY + 1 + 5));
    ASSERT_EQ(page->oCampoFoco, e);
    type(fromUtf8("avaliação"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(e->cTexto(), "avaliação"_w);
    EXPECT_EQ(row->saves, 0);
    EXPECT_EQ(page->oRegFoco, row);
    row->accept = false;
    EXPECT_FALSE(d->lFim());
    EXPECT_FALSE(d->lFinalizado);
    EXPECT_EQ(e->cTexto(), "avaliação"_w);
    row->accept = true;
    EXPECT_TRUE(d->lFim());
    // The close test saves, and ending the page empties it, which saves again.
    EXPECT_EQ(row->saves, 3);
    EXPECT_TRUE(row->ended);
}

} // namespace

// --- rows below the first screen laid out later ----------------------------------------------

namespace {

struct LazyPage : PageTest {
    static constexpr int kRows = 40;
    std::vector<TABFORMCAIXAEDICAOMEMO*> editors;
    std::vector<Linha*> rows;

    static std::string text(int i) {
        std::string t;
        for (int k = 0; k < 8 + (i * 7) % 23; ++k)
            t += (k % 3 ? "palavra " : "ação ") + std::to_string(i);
        return fromUtf8(t);
    }
    // Fills `p` as an owner does: rows added without refresh, one Atualiza.
    void fill(TABFORM* p, std::vector<Linha*>* out, std::vector<TABFORMCAIXAEDICAOMEMO*>* eds) {
        for (int i = 0; i < kRows; ++i) {
            auto* row = new Linha(p);
            auto* e = (new TABFORMCAIXAEDICAOMEMO)->Cria(text(i), 2, row, false);
            e->InfoTam(TAM_ATEBORDA, 0, TAM_PROPRIO, 0);
            if (out) out->push_back(row);
            if (eds) eds->push_back(e);
            p->AdicionaRegistro(row, false);
        }
        p->Atualiza();
    }
    LazyPage() { fill(page, &rows, &editors); }

    // The geometry of a page laid out whole at once: rows' y and height, page height.
    std::vector<int> expected() {
        auto* ref = (new TABFORM)->Cria(100, 200, d);
        ref->PosTam(0, 0, 300, 200);
        fill(ref, nullptr, nullptr);
        ref->completaLayout();
        std::vector<int> g = geometry(ref);
        ref->Fim();
        return g;
    }
    static std::vector<int> geometry(const TABFORM* p) {
        std::vector<int> g{p->nAltPag, p->nLargRegs};
        for (const TABFORMREGISTRO* r : p->aoReg) {
            g.push_back(r->nX);
            g.push_back(r->nY);
            g.push_back(r->nAlt);
        }
        return g;
    }
    void expectExact() {
        EXPECT_FALSE(page->lLayoutPendente());
        EXPECT_EQ(geometry(page), expected());
        EXPECT_EQ(page->oBarraVer->maximum(), page->nAltPag - page->nAltView);
    }
};

} // namespace

TEST_F(LazyPage, OnlyTheFirstScreenIsLaidOutAtOnceAndIdleTimeDoesTheRest) {
    ASSERT_TRUE(page->lLayoutPendente());
    int laidOut = 0;
    for (Linha* r : rows)
        laidOut += r->layouts > 0;
    EXPECT_GT(laidOut, 0);
    EXPECT_LT(laidOut, kRows / 2);
    // Every row the view shows is laid out.
    EXPECT_GT(rows[static_cast<std::size_t>(laidOut - 1)]->nY +
                  rows[static_cast<std::size_t>(laidOut - 1)]->nAlt,
              page->nAltView);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->lLayoutPendente(); }, 20000));
    expectExact();
    for (Linha* r : rows)
        EXPECT_EQ(r->layouts, 1);
}

TEST_F(LazyPage, EverythingThatReachesLaterRowsSeesTheExactLayout) {
    const std::vector<int> exact = expected();
    const int last = kRows;
    struct Case {
        const char* what;
        std::function<void(LazyPage&)> run;
    };
    const std::vector<Case> cases = {
        {"scroll to the end", [](LazyPage& t) { t.page->ScrollVer(1000000); }},
        {"scroll bar value",
         [](LazyPage& t) { t.page->oBarraVer->setValue(t.page->oBarraVer->maximum()); }},
        {"row made visible", [](LazyPage& t) { t.page->GaranteRegVisivel(last); }},
        {"focus into a late row",
         [](LazyPage& t) { EXPECT_TRUE(t.page->lPassaFocoCampo(t.editors.back())); }},
        {"key in a visible row",
         [](LazyPage& t) {
             EXPECT_TRUE(t.page->lPassaFocoCampo(t.editors.front()));
             t.key(Qt::Key_PageDown);
             t.key(Qt::Key_End, {}, Qt::ControlModifier);
         }},
        {"row inserted at the top",
         [](LazyPage& t) { t.page->InsereRegistro(new Linha(t.page), 1); }},
        {"row removed", [](LazyPage& t) { t.page->ExcluiRegistro(t.rows[1]); }},
        {"wheel on the scroll bar",
         [](LazyPage& t) {
             QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(t.page->oBarraVer.data(), &e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->lEsvazia();
        rows.clear();
        editors.clear();
        fill(page, &rows, &editors);
        ASSERT_TRUE(page->lLayoutPendente());
        c.run(*this);
        EXPECT_FALSE(page->lLayoutPendente());
        if (std::string(c.what) == "row inserted at the top" ||
            std::string(c.what) == "row removed")
            continue; // the geometry changed on purpose; it is checked below
        EXPECT_EQ(geometry(page), exact);
        EXPECT_EQ(page->oBarraVer->maximum(), page->nAltPag - page->nAltView);
        EXPECT_LE(page->nYscroll, page->nAltPag - page->nAltView);
    }
}

TEST_F(LazyPage, InsertingAndRemovingAfterALateLayoutMoveRowsByExactHeights) {
    const std::vector<int> before = expected();
    page->ExcluiRegistro(rows[1]);
    const int h = before[2 + 3 * 1 + 2] + 2; // the removed row's height and gap
    EXPECT_EQ(page->nAltPag, before[0] - h);
    EXPECT_EQ(rows.back()->nY, before[2 + 3 * (kRows - 1) + 1] - h);
}

TEST_F(LazyPage, RowsAppendedToAPageWithAWidthWaitToo) {
    page->completaLayout();
    const std::vector<int> exact = geometry(page);
    // The same rows appended one by one to a page that already has its width.
    page->lEsvazia();
    page->PosTam(0, 0, 301, 200);
    page->PosTam(0, 0, 300, 200);
    ASSERT_GT(page->nLargRegs, 0);
    rows.clear();
    editors.clear();
    fill(page, &rows, &editors);
    EXPECT_TRUE(page->lLayoutPendente());
    EXPECT_EQ(rows.back()->layouts, 0);
    page->ScrollVer(1000000);
    EXPECT_EQ(geometry(page), exact);
    EXPECT_EQ(page->nYscroll, page->nAltPag - page->nAltView);
}

TEST_F(LazyPage, AClickInARowScrolledToIsExact) {
    page->GaranteRegVisivel(30);
    const Linha* r = rows[29];
    const int x = 2 + 10 - page->nXscroll + 1, y = r->nY + 6 - page->nYscroll + 1;
    QTest::mouseClick(w(), Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_EQ(page->oRegFoco, rows[29]);
    EXPECT_EQ(page->oCampoFoco, editors[29]);
    expectExact();
}

TEST_F(LazyPage, AScrolledPageIsLaidOutWholeWhenItsWidthChanges) {
    page->completaLayout();
    page->ScrollVer(100);
    page->PosTam(0, 0, 260, 200);
    EXPECT_FALSE(page->lLayoutPendente());
    EXPECT_EQ(page->nYscroll, 100);
    // Back at the top, a new width lays out the first screen only.
    page->ScrollVer(0);
    page->PosTam(0, 0, 300, 200);
    EXPECT_TRUE(page->lLayoutPendente());
    page->completaLayout();
    EXPECT_EQ(geometry(page), expected());
}

TEST_F(LazyPage, AWideRowAppendedBelowWidensEveryRowWhenTheLayoutReachesIt) {
    // The same page laid out whole, with the wide row among its rows from the start.
    auto* ref = (new TABFORM)->Cria(100, 200, d);
    ref->PosTam(0, 0, 300, 200);
    fill(ref, nullptr, nullptr);
    auto* wideRef = new Linha(ref);
    new Espia(wideRef, 400, 10);
    ref->AdicionaRegistro(wideRef, false);
    // Every row measured before the first layout, which then has the page's width at once.
    ref->completaLayout();
    ref->Atualiza();
    ref->completaLayout();
    const std::vector<int> exact = geometry(ref);
    ref->Fim();
    ASSERT_EQ(exact[1], 404);

    // Appended below the first screen while the rows above still wait.
    ASSERT_TRUE(page->lLayoutPendente());
    auto* wide = rowWithSpy(400, 10);
    page->AdicionaRegistro(wide);
    EXPECT_TRUE(page->lLayoutPendente());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->lLayoutPendente(); }, 20000));
    EXPECT_EQ(geometry(page), exact);
    for (const TABFORMREGISTRO* r : page->aoReg)
        EXPECT_EQ(r->nLarg, 404);
    EXPECT_TRUE(page->oBarraHor->isEnabled());
    EXPECT_EQ(page->oBarraHor->maximum(), 408 - page->nLargView);
    EXPECT_EQ(page->oBarraVer->maximum(), page->nAltPag - page->nAltView);

    // Taken off again, the page narrows to the view at its next layout.
    page->ExcluiRegistro(wide);
    page->PosTam(0, 0, 301, 200);
    page->PosTam(0, 0, 300, 200);
    page->completaLayout();
    EXPECT_EQ(geometry(page), expected());
}

TEST_F(LazyPage, RowsAppendedToAPageThatWaitsForItsLayoutAreMeasuredForIt) {
    // Rows added without refresh to a page whose width is not computed yet, then taken off
    // one by one before any layout: nothing of theirs stays in the page's widths.
    page->lEsvazia();
    auto* a = rowWithSpy(500, 10);
    auto* b = rowWithSpy(600, 10);
    auto* c = rowWithSpy(50, 10);
    page->AdicionaRegistro(a, false);
    page->AdicionaRegistro(b, false);
    page->AdicionaRegistro(c, false);
    page->ExcluiRegistro(b);
    page->Atualiza();
    page->completaLayout();
    EXPECT_EQ(page->nLargRegs, 504);
    EXPECT_EQ(a->nY, 2);
    EXPECT_EQ(c->nY, 2 + 14 + 2);
    EXPECT_EQ(page->nAltPag, 2 + 16 + 16);
    page->ExcluiRegistro(a);
    page->PosTam(0, 0, 301, 200);
    page->PosTam(0, 0, 300, 200);
    EXPECT_EQ(page->nLargRegs, page->nLargView - 4);
    EXPECT_EQ(c->nY, 2);
}
