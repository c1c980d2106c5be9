// Dialog functions: wrapping and stacking message texts, remembered dialog geometry and its
// corrections, the standard dialog's may-close answer, window contexts, factories and the
// standard button rows.
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/radio.h"
#include "toolkit/tabconfig.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vorlap;
using namespace vorlap::test;

namespace {

struct Dialogs : GuiTest {
    // A fresh in-memory settings store for each test. The destructor removes it, along with any
    // active-window query a test installed, so no test sees another's.
    std::shared_ptr<SettingsTablesMemoria> tables = std::make_shared<SettingsTablesMemoria>();
    Dialogs() { installSettingsTables(tables); }
    ~Dialogs() override {
        installSettingsTables(nullptr);
        installActiveWindowQuery(nullptr);
    }
    // A control that measures in the fixed measurer's 7-pixel characters.
    CONTROLE* measurer() { return (new BOTAO)->Cria("m", {}, TAM_AUTO, TAM_AUTO, dialog()); }
};

struct WrapCase {
    const char* text;
    int limit;
    std::vector<std::string> lines;
    int width;
};

} // namespace

TEST_F(Dialogs, WrapsAtBlanksOrCutsWhereThereAreNone) {
    // Characters count 7 pixels, so a limit of 70 fits 10. A line that would overrun breaks at its
    // last blank, or is cut at 10 when it has none. The answer in w is the widest line: "abc def"
    // is 7 × 7 = 49.
    const std::vector<WrapCase> cases = {
        {"abc def ghi jkl", 70, {"abc def", "ghi jkl"}, 49},
        {"abcdefghij klm", 70, {"abcdefghij", "klm"}, 70}, // the blank right after the fit
        {"xxxxxxxxxxxxxxxxxxxxxxxxx", 70, {"xxxxxxxxxx", "xxxxxxxxxx", "xxxxx"}, 70},
        {"ab  \rcd  ", 70, {"ab", "cd  "}, 28}, // only the last line keeps its blanks
        {"ab\r\ncd", 70, {"ab", "cd"}, 14},
        {"\t xxxxxxxxxxxx", 70, {"\t xxxxxxxx", "xxxx"}, 70}, // only tabs before the blank
        {"abc", 5, {"a", "b", "c"}, 7}, // a character wider than the limit stays alone
        {"", 70, {""}, 0},
        {"short", 70, {"short"}, 35},
    };
    CONTROLE* m = measurer();
    for (const auto& c : cases) {
        int w = c.limit;
        // ACLINTXTDLG answers the lines and writes the widest line's width back into w.
        EXPECT_EQ(ACLINTXTDLG(c.text, w, m), c.lines) << c.text;
        EXPECT_EQ(w, c.width) << c.text;
    }
}

TEST_F(Dialogs, GroupsLinesIntoChunksWithinTheLength) {
    std::vector<std::string> lines{"aaaa", "bbb", "cc", "dddddddddd", "e"};
    std::vector<int> counts;
    // AGRUPLINHAS joins neighbouring lines with '\r' while a chunk stays within 8 characters.
    // "aaaa\rbbb" is 4 + 1 + 3 = 8, and adding "\rcc" would make 11. A line over the limit, like
    // the ten d's, stays whole, and counts tells how many lines each chunk holds.
    AGRUPLINHAS(lines, counts, 8);
    EXPECT_EQ(lines, (std::vector<std::string>{"aaaa\rbbb", "cc", "dddddddddd", "e"}));
    EXPECT_EQ(counts, (std::vector<int>{2, 1, 1, 1}));
}

TEST_F(Dialogs, LongLineWithoutBlanksBecomesLabelsThatFitTheWidth) {
    auto* d = dialog();
    MOLDURA* frame = SWMOLDURA(3, true, d);
    const std::string text(2000, 'x');
    // 1280 × 6 / 10 = 768 pixels, the width the labels may take.
    int width = 1280 * 6 / 10;
    // AOSAYTXTDLG splits 2000 unbroken characters into labels of at most 1024 characters. Each
    // label is made of '\r'-separated lines no wider than 768, its height rule counts its lines,
    // and its width rule is the narrowed width.
    auto labels = AOSAYTXTDLG(text, width, frame);
    ASSERT_GE(labels.size(), 2u);
    std::size_t total = 0;
    for (ROTULO* r : labels) {
        const std::string t = r->cTexto();
        EXPECT_LE(t.size(), 1024u);
        int lineCount = 1;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= t.size(); ++i) {
            if (i == t.size() || t[i] == '\r') {
                EXPECT_LE(static_cast<int>(i - start) * kCharW, 768);
                total += i - start;
                start = i + 1;
                if (i < t.size()) ++lineCount;
            }
        }
        EXPECT_EQ(r->nRegraAltMin, lineCount * kLineH);
        EXPECT_EQ(r->nRegraLargMin, width);
    }
    EXPECT_EQ(total, 2000u);
    EXPECT_EQ(width, 109 * kCharW); // 768 / 7 = 109 characters a line
}

namespace {
struct GeometryCase {
    const char* name;
    Array saved;
    bool resizable;
    int x, y, w, h, state;
};
} // namespace

TEST_F(Dialogs, SavedGeometryIsCorrectedToTheScreen) {
    const int C = POS_CENTRO;
    // A record is x, y, width, height and state. Off the right or near the bottom, the window is
    // centred with its size kept. At -380 only 20 of its 400 pixels are on screen and it is
    // centred, while at -359, with 41 on screen, it is kept. State 3 comes back as 1. Too large or
    // not numeric, the size stays 0.
    const std::vector<GeometryCase> cases = {
        {"fits", {100, 50, 400, 300, 1}, true, 100, 50, 400, 300, 1},
        {"right of the screen", {1500, 100, 400, 300, 2}, true, C, C, 400, 300, 2},
        {"20 pixels on screen", {-380, 100, 400, 300, 1}, true, C, C, 400, 300, 1},
        {"41 pixels on screen", {-359, 100, 400, 300, 1}, true, -359, 100, 400, 300, 1},
        {"minimized", {10, 10, 400, 300, 3}, true, 10, 10, 400, 300, 1},
        {"larger than the screen", {10, 10, 1400, 300, 1}, true, C, C, 0, 0, 1},
        {"near the bottom", {100, 990, 400, 300, 1}, true, C, C, 400, 300, 1},
        {"fixed: position only", {100, 50, 400, 300, 2}, false, 100, 50, 0, 0, 1},
        {"not a geometry", {"a", 50, 400, 300, 2}, true, C, C, 0, 0, 1},
    };
    for (const auto& c : cases) {
        tables->posJanTab.valores["Teste"] = Value(c.saved);
        int x = C, y = C, w = 0, h = 0, s = 1;
        if (c.resizable)
            LEINFOJANSW("Teste", x, y, &w, &h, &s);
        else
            LEINFOJANSW("Teste", x, y, nullptr, nullptr, nullptr);
        EXPECT_EQ((std::vector<int>{x, y, w, h, s}),
                  (std::vector<int>{c.x, c.y, c.w, c.h, c.state}))
            << c.name;
    }
}

TEST_F(Dialogs, NoWindowPositionTableMeansNothingRead) {
    tables->posJanTab.valores["Teste"] = Value(Array{100, 50, 400, 300, 2});
    // With posJanAberta false, the default table is not consulted and the outputs keep 7, 8, 9, 10
    // and 1.
    tables->posJanAberta = false;
    int x = 7, y = 8, w = 9, h = 10, s = 1;
    LEINFOJANSW("Teste", x, y, &w, &h, &s);
    EXPECT_EQ((std::vector<int>{x, y, w, h, s}), (std::vector<int>{7, 8, 9, 10, 1}));
    // A table given by the caller is read all the same.
    TabelaConfigMemoria own;
    own.valores["Teste"] = Value(Array{100, 50, 400, 300, 2});
    LEINFOJANSW("Teste", x, y, &w, &h, &s, &own);
    EXPECT_EQ((std::vector<int>{x, y, w, h, s}), (std::vector<int>{100, 50, 400, 300, 2}));
}

TEST_F(Dialogs, ResizableDialogOpensWithItsSavedSizeAndState) {
    tables->posJanTab.valores["Dlg"] = Value(Array{1500, 100, 400, 300, 2});
    int state = 0;
    // As in the correction table, the position right of the screen becomes centred while the size
    // and state 2 are kept; a minimized record then comes back as state 1.
    auto* d = SWDIALOGO("Dlg", "Teste", true, true, nullptr, {}, state);
    forms.emplace_back(d->oC3.data());
    EXPECT_EQ(state, 2);
    EXPECT_EQ(d->nLarg, 400);
    EXPECT_EQ(d->nAlt, 300);
    EXPECT_EQ(d->nX, POS_CENTRO);
    tables->posJanTab.valores["Dlg"] = Value(Array{10, 10, 400, 300, 3});
    auto* e = SWDIALOGO("Dlg", "Teste", true, true, nullptr, {}, state);
    forms.emplace_back(e->oC3.data());
    EXPECT_EQ(state, 1);
}

TEST_F(Dialogs, ClosingSavesGeometryOnlyWhenTheSettingIsOn) {
    // The same close runs with the setting off and then on. Only when it is on does lFim write
    // "Dlg" as x, y, width, height and state, taken from nX, nY, nLarg and state 1.
    for (bool save : {false, true}) {
        tables->posJanTab.valores.clear();
        tables->configTab.valores["SalvaPosJanelas"] = Value(save);
        int state = 0;
        auto* d = SWDIALOGO("Dlg", "Teste", true, true, nullptr, {}, state);
        new Folha(d, 100, 50);
        d->nX = 120;
        d->nY = 90;
        d->Abre(false);
        EXPECT_TRUE(d->lFim());
        ASSERT_EQ(tables->posJanTab.valores.count("Dlg"), save ? 1u : 0u);
        if (save) {
            const Array& g = tables->posJanTab.valores["Dlg"].array();
            ASSERT_EQ(g.size(), 5u);
            EXPECT_EQ(g[0].number(), 120);
            EXPECT_EQ(g[1].number(), 90);
            EXPECT_EQ(g[2].number(), d->nLarg);
            EXPECT_EQ(g[4].number(), 1);
        }
    }
    // A missing setting counts as false.
    tables->posJanTab.valores.clear();
    tables->configTab.valores.clear();
    int state = 0;
    auto* d = SWDIALOGO("Dlg", "Teste", true, true, nullptr, {}, state);
    new Folha(d, 100, 50);
    d->Abre(false);
    EXPECT_TRUE(d->lFim());
    EXPECT_TRUE(tables->posJanTab.valores.empty());
}

// A standard dialog comes back where it was closed, every time, modal or not: its window is
// placed by its client area, as its place was saved, even when opening it modal changes its
// window's buttons (which makes the window again: a place then taken for the frame's would bring
// it lower and further right by the frame each time).
TEST_F(Dialogs, ADialogComesBackWhereItWasClosed) {
    tables->configTab.valores["SalvaPosJanelas"] = Value(true);
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal" : "modeless");
        tables->posJanTab.valores["Dlg"] = Value(Array{120, 90, 300, 200, 1});
        std::vector<std::string> lugares; // "x, y" of each opening
        for (int vez = 0; vez < 3; ++vez) {
            int state = 0;
            auto* d = SWDIALOGO("Dlg", "Teste", true, true, nullptr, {}, state);
            new Folha(d, 100, 50);
            QPointer<QWidget> form = d->oC3.data();
            // anota waits until the window is shown, records its top-left corner and closes it. In
            // the modal case it runs from a zero timer, since Abre(true) does not return until the
            // dialog closes.
            const auto anota = [&lugares, form, d] {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
                const QPoint p = form->geometry().topLeft();
                lugares.push_back(std::to_string(p.x()) + ", " + std::to_string(p.y()));
                d->lFim();
            };
            if (modal) {
                QTimer::singleShot(0, anota);
                d->Abre(true, state);
            } else {
                d->Abre(false, state);
                anota();
            }
            // The QPointer turns null once the window is deleted. Waiting for that keeps the next
            // opening from meeting this window.
            ASSERT_TRUE(QTest::qWaitFor([form] { return !form; }, 5000));
        }
        EXPECT_EQ(lugares, std::vector<std::string>(3, "120, 90"));
    }
}

TEST_F(Dialogs, RefusingBlockKeepsContextAndSeesEditedValues) {
    tables->configTab.valores["SalvaPosJanelas"] = Value(true);
    int state = 0;
    bool allow = false;
    Value bound("antes");
    Value seen;
    // The may-close block reads bound, which already holds the edited text. A refusal keeps the
    // dialog open and its context in place, and saves no geometry.
    auto* d = SWDIALOGO(
        "Edita/Sub", "Teste", true, false, nullptr,
        [&] {
            seen = bound;
            return allow;
        },
        state);
    auto* edit = SWTEXTO(vinculo(bound), 0, 100, false, false, d);
    d->Abre(false);
    // CONTEXTO answers for whichever window the installed query calls active.
    installActiveWindowQuery([d] { return d->oC3.data(); });
    static_cast<QLineEdit*>(edit->oC3.data())->setText("novos");
    EXPECT_FALSE(d->lFim());
    EXPECT_EQ(seen, Value("novos"));
    EXPECT_TRUE(tables->posJanTab.valores.empty());
    JANELA* w = nullptr;
    std::string id;
    int n = -1;
    Value v;
    CONTEXTO(w, id, n, {}, v);
    EXPECT_EQ(w, d);
    EXPECT_EQ(id, "Edita/Sub");
    // Once allowed, closing saves the geometry under the dialog's id and removes its context, so
    // CONTEXTO answers nothing.
    allow = true;
    EXPECT_TRUE(d->lFim());
    EXPECT_EQ(tables->posJanTab.valores.count("Edita/Sub"), 1u);
    CONTEXTO(w, id, n, {}, v);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(id, "");
}

TEST_F(Dialogs, ContextsAnswerForTheActiveWindowOnly) {
    auto* a = dialog();
    auto* b = dialog();
    NOVOCONTEXTO(a, "Primeira");
    NOVOCONTEXTO(b, "Segunda");
    ATZCONTEXTO(b, 7, "CODCRIT", Value("1.1"));
    // nullopt leaves the number at 7 and only sets CODCRIT to "2.3".
    ATZCONTEXTO(b, std::nullopt, "CODCRIT", Value("2.3"));
    JANELA* w = nullptr;
    std::string id = "x";
    int n = -1;
    Value v("inicial");

    // With no active window, CONTEXTO clears the window and id and sets the number to 0, but
    // leaves the key's value untouched.
    installActiveWindowQuery([] { return nullptr; });
    CONTEXTO(w, id, n, "CODCRIT", v);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(id, "");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(v, Value("inicial"));

    installActiveWindowQuery([b] { return b->oC3.data(); });
    CONTEXTO(w, id, n, "CODCRIT", v);
    EXPECT_EQ(w, b);
    EXPECT_EQ(id, "Segunda");
    EXPECT_EQ(n, 7);
    EXPECT_EQ(v, Value("2.3"));
    CONTEXTO(w, id, n, "OUTRA", v); // a missing key leaves the value as it was
    EXPECT_EQ(v, Value("2.3"));

    // Once FIMCONTEXTO has dropped b's context, nothing is answered even while b is still the
    // active window.
    FIMCONTEXTO(b);
    CONTEXTO(w, id, n, {}, v);
    EXPECT_EQ(w, nullptr);
    // A window that ended without removing its context is not answered for.
    installActiveWindowQuery([a] { return a->oC3.data(); });
    a->Fim();
    CONTEXTO(w, id, n, {}, v);
    EXPECT_EQ(w, nullptr);
}

TEST_F(Dialogs, DefaultFontGoesToEveryStandardDialog) {
    std::string face;
    int size = 0;
    bool bold = true, italic = true;
    // With an empty face and size 0, the call answers the default font.
    SWFONTE(nullptr, face, size, bold, italic);
    EXPECT_EQ(face, "Microsoft Sans Serif");
    EXPECT_EQ(size, 15);
    EXPECT_FALSE(bold);
    EXPECT_FALSE(italic);
    std::string mine = "DejaVu Sans";
    int mySize = 20;
    bool myBold = true, myItalic = false;
    // The font set here goes to the controls of standard dialogs made later; the last call puts
    // the default back for other tests.
    SWFONTE(nullptr, mine, mySize, myBold, myItalic);
    int state = 0;
    auto* d = SWDIALOGO("F", "Teste", true, false, nullptr, {}, state);
    forms.emplace_back(d->oC3.data());
    auto* label = SWROTULO("texto", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, d);
    EXPECT_EQ(label->oC3->font().pixelSize(), 20);
    EXPECT_TRUE(label->oC3->font().bold());
    std::string back = "Microsoft Sans Serif";
    int backSize = 15;
    bool no = false;
    SWFONTE(nullptr, back, backSize, no, no);
}

TEST_F(Dialogs, OkCancelRowSitsAtTheBottomRightWithOneWidth) {
    int state = 0;
    auto* d = SWDIALOGO("Linha", "Teste", true, false, nullptr, {}, state);
    new Folha(d, 300, 100);
    BOTAO *ok = nullptr, *cancel = nullptr;
    bool okRan = false;
    // SWBOTOKCAN gives both buttons one width, 6 × kLineH + 10, at the bottom right inside the
    // borders, with Ok 4 pixels left of Cancelar on the same row. Ok runs the given action and
    // Cancelar finishes the dialog.
    SWBOTOKCAN(ok, cancel, d, [&] { okRan = true; });
    d->Abre(false);
    EXPECT_EQ(ok->nLarg, cancel->nLarg);
    EXPECT_EQ(ok->nLarg, 6 * kLineH + 10);
    EXPECT_EQ(cancel->nX + cancel->nLarg, d->nLarg - d->nDxBorda);
    EXPECT_EQ(cancel->nY + cancel->nAlt, d->nAlt - d->nDyBorda);
    EXPECT_EQ(ok->nX + ok->nLarg + 4, cancel->nX);
    EXPECT_EQ(ok->nY, cancel->nY);
    QTest::mouseClick(static_cast<QPushButton*>(ok->oC3.data()), Qt::LeftButton);
    EXPECT_TRUE(okRan);
    QTest::mouseClick(static_cast<QPushButton*>(cancel->oC3.data()), Qt::LeftButton);
    EXPECT_TRUE(d->lFinalizado);
}

TEST_F(Dialogs, PrintRowRunsLeftToRight) {
    int state = 0;
    auto* d = SWDIALOGO("Imp", "Teste", true, false, nullptr, {}, state);
    new Folha(d, 400, 100);
    BOTAO *printer = nullptr, *print = nullptr, *close = nullptr;
    // From left to right the row holds Imprimir, Impressora... and Fechar, 4 pixels apart, with
    // the last one ending at the right border.
    SWBOTIMPSAI(printer, print, close, d, {});
    d->Abre(false);
    EXPECT_EQ(print->cTexto(), "Imprimir");
    EXPECT_EQ(printer->cTexto(), "Impressora...");
    EXPECT_EQ(close->cTexto(), "Fechar");
    EXPECT_EQ(print->nX + print->nLarg + 4, printer->nX);
    EXPECT_EQ(printer->nX + printer->nLarg + 4, close->nX);
    EXPECT_EQ(close->nX + close->nLarg, d->nLarg - d->nDxBorda);
    EXPECT_EQ(print->nY, close->nY);
    EXPECT_TRUE(d->lFim());
}

TEST_F(Dialogs, FactoriesGiveTheUsualDefaults) {
    auto* d = dialog();
    // Style 0 has no border and a minimized width. Style 3 has a 2-pixel border, an automatic
    // width and a minimized height.
    MOLDURA* plain = SWMOLDURA(0, true, d);
    MOLDURA* raised = SWMOLDURA(3, false, d);
    EXPECT_EQ(plain->nDxBorda, 0);
    EXPECT_EQ(raised->nDxBorda, 2);
    EXPECT_EQ(plain->nRegraLargMin, TAM_MINIMIZA);
    EXPECT_EQ(raised->nRegraLargMin, TAM_AUTO);
    EXPECT_EQ(raised->nRegraAltMin, TAM_MINIMIZA);
    Value v(1);
    // Laid out across, the second option is placed after the first with an 8-pixel gap.
    RADIOMENU* across = SWRADIO({"Um", "Dois"}, Array{1, 2}, vinculo(v), {}, TAM_AUTO, false, d);
    EXPECT_EQ(across->aoFilho.at(1)->nDx, 8);
    EXPECT_EQ(across->aoFilho.at(1)->nRegraX, POS_DEPOIS);
    auto* text = SWTEXTO(vinculo(v), 0, 50, false, false, d);
    EXPECT_EQ(text->nRegraAltMin, TAM_AUTO);
}

namespace {
// Sends a key as the keyboard does: to the control with the window's focus, else the window.
void tecla(CONTROLE* window, Qt::Key key) {
    QWidget* form = window->oC3.data();
    QWidget* target = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(target, key);
}
} // namespace

// Enter presses "Ok" from a field, whose text is formatted first as a click on "Ok" would leave
// it; a memo keeps Enter for its lines; Esc presses "Cancelar", which asks the may-close block.
TEST_F(Dialogs, EnterPressesOkAndEscPressesCancelar) {
    int asked = 0;
    auto* d = dialog(1, nullptr, [&asked] {
        ++asked;
        return true;
    });
    Value hours = "000:00";
    Value notes = "";
    // The field formats its text: the typed "130" has become "130:00" by the time Ok's action
    // reads it.
    auto* field = SWTEXTO(vinculo(hours), 256, TAM_AUTO, false, false, d);
    auto* memo = SWMEMO(vinculo(notes), POS_ESQUERDA, -10, -3, false, d);
    memo->InfoPos(POS_ESQUERDA, d, 0, POS_ABAIXO, field, 4);
    d->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    std::string seenByOk;
    int oks = 0;
    SWBOTOKCAN(ok, cancel, d, [&] {
        ++oks;
        seenByOk = field->cTexto();
    });
    d->Abre(false);
    // The window must be active for focus and key events to reach its controls.
    QApplication::setActiveWindow(d->oC3);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d->oC3));

    memo->RecebeFoco();
    ASSERT_TRUE(QTest::qWaitFor([memo] { return memo->oC3->hasFocus(); }, 5000));
    // Return in the memo adds a line break, read back as \r\n, and does not press Ok.
    tecla(d, Qt::Key_Return);
    EXPECT_EQ(oks, 0);
    EXPECT_EQ(memo->cTexto(), "\r\n");

    field->RecebeFoco();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->oC3->hasFocus(); }, 5000));
    auto* line = static_cast<QLineEdit*>(field->oC3.data());
    line->setText("130");
    // Key_Enter from the field presses Ok once.
    tecla(d, Qt::Key_Enter);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(seenByOk, "130:00");

    // Esc presses Cancelar, which asks the may-close block once; the block allows, so the dialog
    // finishes.
    tecla(d, Qt::Key_Escape);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(d->lFinalizado);
}

// Esc on a dialog without "Cancelar" or "Fechar" is its close box: the may-close block decides,
// and a refusing one keeps the dialog; Enter without an "Ok" does nothing.
TEST_F(Dialogs, EscWithoutACancellingButtonAsksTheMayCloseBlock) {
    bool allow = false;
    int asked = 0;
    auto* d = dialog(1, nullptr, [&] {
        ++asked;
        return allow;
    });
    int pressed = 0;
    SWBOTAO(
        "Aplicar", [&pressed] { ++pressed; }, -6, d);
    d->Abre(false);
    // The block refuses, so after one question the dialog stays open and unfinished.
    tecla(d, Qt::Key_Escape);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(d->lFinalizado);
    EXPECT_TRUE(d->oC3->isVisible());
    d->oC3->setFocus();
    // With the form itself focused, Return finds no Ok and does not press Aplicar.
    tecla(d, Qt::Key_Return);
    EXPECT_EQ(pressed, 0);
    allow = true;
    // Now allowed, a second Esc asks again and finishes the dialog.
    tecla(d, Qt::Key_Escape);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(d->lFinalizado);
}
