// Standard controls: minimum sizes, hints, cascades, values and their change blocks.
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTest>

using namespace vorlap;
using namespace vorlap::test;

namespace {
using Controls = GuiTest;
}

// A control's hint is its tooltip and its status-bar message joined by '|', tooltip first; a
// message alone reads back as "|message", and an empty message drops the bar, so a tooltip "dica"
// with no message reads back as plain "dica".
TEST_F(Controls, HintKeepsTooltipAndMessageApart) {
    auto* d = dialog();
    auto* b = (new BOTAO)->Cria("Ok", {}, TAM_AUTO, TAM_AUTO, d);
    EXPECT_EQ(b->cToolTip(), "");
    EXPECT_EQ(b->cMensagem(), "");
    b->cMensagem("na barra");
    EXPECT_EQ(b->cDica(), "|na barra");
    EXPECT_EQ(b->cToolTip(), "");
    b->cToolTip("dica");
    EXPECT_EQ(b->cDica(), "dica|na barra");
    // The two halves reach the Qt widget separately: toolTip() gets the part before the bar,
    // statusTip() the message.
    EXPECT_EQ(b->oC3->toolTip(), "dica");
    EXPECT_EQ(b->oC3->statusTip(), "na barra");
    b->cMensagem("");
    EXPECT_EQ(b->cDica(), "dica");
    EXPECT_EQ(b->cToolTip(), "dica");
    EXPECT_EQ(b->cMensagem(), "");
    b->cMensagem("m");
    b->cToolTip("outra");
    EXPECT_EQ(b->cDica(), "outra|m");
    // A hint without a bar is all tooltip.
    b->cToolTip("so dica");
    b->cMensagem("");
    EXPECT_EQ(b->cMensagem(), "");
    // A message that itself holds a bar is stored whole: "x|y" reads back as the message and
    // leaves the tooltip "so dica" as it was.
    b->cMensagem("x|y");
    EXPECT_EQ(b->cToolTip(), "so dica");
    EXPECT_EQ(b->cMensagem(), "x|y");
}

// A Folha made on the dialog has no widget text to give, so the text getters and setters answer
// "", hWnd is 0, and DimensoesTexto writes 0 into the width and height it is handed. Both start at
// 1, which shows they really are written.
TEST_F(Controls, NoFrameworkObjectMeansEmptyTexts) {
    auto* d = dialog();
    Folha* f = new Folha(d, 5, 5);
    EXPECT_EQ(f->cTexto("abc"), "");
    EXPECT_EQ(f->cToolTip("x"), "");
    EXPECT_EQ(f->hWnd(), 0u);
    int w = 1, h = 1;
    f->DimensoesTexto("abc", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// One row of the minimum-size table: a name for failure messages, a factory that builds the
// control on the given container, and the nLargMin and nAltMin that CalcTamMin must produce.
struct MinSizeCase {
    const char* name;
    std::function<CONTROLE*(CONTINENTE*)> make;
    int width, height;
};

TEST_F(Controls, MinimumSizeTable) {
    // Static, since the factory lambdas below capture nothing and so can only name locals with
    // static storage.
    static Value text5 = Value("abc  ");
    static Value memo = Value("ab\r\ncd");
    static Value flag = Value(false);
    static Value choice = Value(1);
    // The fixed measurer counts 7 pixels a character and 13 a line. A label "abc" is 3 × 7 = 21 by
    // 13, and a fixed-height button is one line plus its 6-pixel frame. The memo with both bars
    // adds 17 for the vertical bar and 16 for the horizontal one, the same thicknesses the bare
    // scroll bars report.
    const std::vector<MinSizeCase> cases = {
        {"button auto",
         [](CONTINENTE* c) { return (new BOTAO)->Cria("Ok", {}, TAM_AUTO, TAM_AUTO, c); }, 24, 23},
        {"button -6", [](CONTINENTE* c) { return (new BOTAO)->Cria("Ok", {}, -6, -1.5, c); }, 88,
         29},
        // A height rule smaller than a line: a line of the font and the button's frame.
        {"button fixed", [](CONTINENTE* c) { return (new BOTAO)->Cria("Ok", {}, 50, 0, c); }, 50,
         13 + 6},
        {"label",
         [](CONTINENTE* c) {
             return (new ROTULO)->Cria("abc", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, c);
         },
         21, 13},
        {"label border",
         [](CONTINENTE* c) {
             // The '\r' breaks the caption into two lines, so the bordered label is two lines of
             // 13 high plus its border, 29 in all.
             return (new ROTULO)->Cria("abc\rdefg", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, c, true);
         },
         33, 29},
        {"label -2",
         [](CONTINENTE* c) { return (new ROTULO)->Cria("abc", POS_ESQUERDA, -2, -2, c, true); }, 31,
         29},
        {"edit auto",
         [](CONTINENTE* c) {
             return (new CAIXAEDICAO)
                 ->Cria(vinculo(text5), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, false, c);
         },
         43, 21},
        {"edit -3",
         [](CONTINENTE* c) {
             return (new CAIXAEDICAO)
                 ->Cria(vinculo(text5), POS_ESQUERDA, 0, -3, -5, false, false, c);
         },
         47, 21},
        {"memo vbar",
         [](CONTINENTE* c) {
             // The two-line text "ab\r\ncd" makes the memo 34 high: two lines of 13 and 8 of
             // margin, with the \r\n pair counted as a single break.
             return (new CAIXAEDICAOMEMO)
                 ->Cria(vinculo(memo), POS_ESQUERDA, TAM_AUTO, TAM_AUTO, true, false, false, c);
         },
         39, 34},
        {"memo both -2",
         [](CONTINENTE* c) {
             return (new CAIXAEDICAOMEMO)
                 ->Cria(vinculo(memo), POS_ESQUERDA, -2, -2, true, true, false, c);
         },
         26 + 8 + 17, 26 + 8 + 16},
        {"check auto",
         [](CONTINENTE* c) {
             return (new CHECKBOX)->Cria("Sim", vinculo(flag), {}, TAM_AUTO, TAM_AUTO, c);
         },
         // the style's indicator and margins around the caption
         48, 20},
        {"check -1",
         [](CONTINENTE* c) { return (new CHECKBOX)->Cria("Sim", vinculo(flag), {}, -1, -1, c); },
         33, 23},
        {"combo",
         [](CONTINENTE* c) {
             return (new COMBOBOX)
                 ->Cria({"um", "quatro"}, {1, 4}, vinculo(choice), TAM_AUTO, 10, {}, c);
         },
         // "quatro" and the room the style draws around it (its frame and arrow take more
         // than a scroll bar's width and a margin)
         72, 21},
        {"gauge", [](CONTINENTE* c) { return (new MEDIDOR)->Cria(0, 100, TAM_AUTO, TAM_AUTO, c); },
         17, 16},
        {"gauge -2", [](CONTINENTE* c) { return (new MEDIDOR)->Cria(0, 100, -2, -1, c); }, 26, 13},
        {"vscroll",
         [](CONTINENTE* c) {
             // A vertical bar over 0 to 9 at automatic size is 17 wide by 64 high; the horizontal
             // one below is 68 by 16.
             return (new BARRAROLAGEM)->Cria(0, 9, 0, TAM_AUTO, TAM_AUTO, c, true, {}, {});
         },
         17, 64},
        {"hscroll",
         [](CONTINENTE* c) {
             return (new BARRAROLAGEM)->Cria(0, 9, 0, TAM_AUTO, TAM_AUTO, c, false, {}, {});
         },
         68, 16},
        {"hscroll -3",
         [](CONTINENTE* c) { return (new BARRAROLAGEM)->Cria(0, 9, 0, -3, -2, c, false, {}, {}); },
         51, 32},
    };
    auto* d = dialog();
    for (const auto& mc : cases) {
        CONTROLE* c = mc.make(d);
        // CalcTamMin fills nLargMin and nAltMin. The control's current width nLarg must be at
        // least that minimum afterwards.
        c->CalcTamMin();
        EXPECT_EQ(c->nLargMin, mc.width) << mc.name;
        EXPECT_EQ(c->nAltMin, mc.height) << mc.name;
        EXPECT_GE(c->nLarg, mc.width) << mc.name;
    }
}

TEST_F(Controls, CommonWidthOfAButtonRow) {
    auto* d = dialog();
    auto* ok = (new BOTAO)->Cria("Ok", {}, TAM_AUTO, TAM_AUTO, d);
    auto* other = (new BOTAO)->Cria("Cancelar agora mesmo", {}, TAM_AUTO, TAM_AUTO, d);
    // nMesmaLarg gives the caller and the listed buttons the widest width among them and the rule.
    // "Cancelar agora mesmo" is 20 characters, 20 × 7 + 10 = 150, which beats the -6 rule's 88, so
    // both buttons become 150.
    EXPECT_EQ(ok->nMesmaLarg({other}, -6), 20 * 7 + 10);
    // Only the caller keeps the rule; the other button's own rule stays TAM_AUTO.
    EXPECT_EQ(ok->nRegraLargMin, -6);
    EXPECT_EQ(other->nRegraLargMin, TAM_AUTO);
    EXPECT_EQ(ok->nLarg, 150);
    EXPECT_EQ(other->nLarg, 150);
    auto* small = (new BOTAO)->Cria("a", {}, TAM_AUTO, TAM_AUTO, d);
    // Alone, "a" needs only 7 + 10 = 17, so the -6 rule's 88 wins. A positive rule such as 120 is
    // taken as pixels and wins the same way.
    EXPECT_EQ(small->nMesmaLarg({}, -6), 88);
    EXPECT_EQ(small->nMesmaLarg({}, 120), 120);
}

TEST_F(Controls, DisablingAContainerRestoresExactlyWhatWasEnabled) {
    auto* d = dialog();
    auto* inner = new Caixa(d);
    // Set before any button is made on the Caixa, so that the buttons built on it have widgets to
    // check.
    inner->oC3base = d->oC3base;
    auto* a = (new BOTAO)->Cria("a", {}, TAM_AUTO, TAM_AUTO, inner);
    auto* b = (new BOTAO)->Cria("b", {}, TAM_AUTO, TAM_AUTO, inner);
    auto* outside = (new BOTAO)->Cria("c", {}, TAM_AUTO, TAM_AUTO, d);
    // b is disabled on its own before the container. Re-enabling the container must leave it off,
    // while a, disabled only through inner, comes back.
    b->Desabilita();
    EXPECT_FALSE(b->oC3->isEnabled());
    inner->Desabilita();
    EXPECT_FALSE(a->oC3->isEnabled());
    EXPECT_TRUE(a->lHabilitado(true));
    EXPECT_FALSE(a->lHabilitado());
    EXPECT_TRUE(outside->oC3->isEnabled());
    a->Habilita(false); // changes the own flag only: the container is disabled
    // Switching a's own flag off and on does not enable its widget while inner is still disabled.
    a->Habilita(true);
    EXPECT_FALSE(a->oC3->isEnabled());
    // Only the controls that were enabled before inner->Desabilita are turned back on; b stays
    // off.
    inner->Habilita();
    EXPECT_TRUE(a->oC3->isEnabled());
    EXPECT_FALSE(b->oC3->isEnabled());
    EXPECT_FALSE(b->lHabilitado());
}

TEST_F(Controls, HidingAContainerRestoresExactlyWhatWasShown) {
    auto* d = dialog();
    auto* inner = new Caixa(d);
    inner->oC3base = d->oC3base;
    auto* a = (new BOTAO)->Cria("a", {}, TAM_AUTO, TAM_AUTO, inner);
    auto* b = (new BOTAO)->Cria("b", {}, TAM_AUTO, TAM_AUTO, inner);
    // b is hidden on its own before the container, so showing the container again must not reveal
    // it.
    b->Esconde();
    inner->Esconde();
    EXPECT_TRUE(a->oC3->isHidden());
    EXPECT_TRUE(a->lVisivel(true));
    inner->Exibe();
    EXPECT_FALSE(a->oC3->isHidden());
    EXPECT_TRUE(b->oC3->isHidden());
}

TEST_F(Controls, LabelGoesGreyWhenDisabled) {
    auto* d = dialog();
    auto* l = (new ROTULO)->Cria("abc", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, d);
    l->Desabilita();
    EXPECT_EQ(l->oC3->palette().color(QPalette::WindowText), QColor(160, 160, 160));
    l->Habilita();
    EXPECT_EQ(l->oC3->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

TEST_F(Controls, RightAlignedLabelKeepsItsRightEdge) {
    auto* d = dialog();
    // Right-aligned in a 100-wide slot, the label keeps its text's own width, 3 × 7 = 21, placed
    // at 10 + 100 − 21 = 89.
    auto* l = (new ROTULO)->Cria("abc", POS_DIREITA, 100, TAM_AUTO, d);
    l->CalcTamMin();
    l->PosTam(10, 5, 100, 13);
    EXPECT_EQ(l->oC3->geometry(), QRect(10 + 100 - 21, 5, 21, 13));
    // The longer text widens to 8 × 7 = 56 and grows leftwards. The right edge stays at 109 and
    // the left edge moves to 110 − 56 = 54.
    l->cTexto("abcdefgh");
    EXPECT_EQ(l->oC3->geometry().right(), QRect(10, 5, 100, 13).right());
    EXPECT_EQ(l->oC3->geometry().left(), 110 - 56);
    // Centred, "ab" is 14 wide and starts at (100 − 14) / 2 = 43.
    auto* c = (new ROTULO)->Cria("ab", POS_CENTRO, 100, TAM_AUTO, d);
    c->CalcTamMin();
    c->PosTam(0, 0, 100, 13);
    EXPECT_EQ(c->oC3->geometry().left(), (100 - 14) / 2);
}

TEST_F(Controls, CheckBoxValueRunsItsChangeBlock) {
    auto* d = dialog();
    Value var = false;
    std::vector<Value> seen;
    auto* cb = (new CHECKBOX)
                   ->Cria(
                       "Sim", vinculo(var),
                       [&](const Array& a) {
                           seen.push_back(a.at(0));
                           return Value();
                       },
                       TAM_AUTO, TAM_AUTO, d);
    EXPECT_FALSE(cb->lValor());
    // Given a value, lValor sets the check, writes the bound var and runs the change block with
    // the new value, then answers that value.
    EXPECT_TRUE(cb->lValor(true));
    EXPECT_EQ(var, Value(true));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Value(true));
    cb->lValor(true); // no change, no block
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Controls, DropDownValuesAndNotices) {
    auto* d = dialog();
    Value var = 2;
    int notices = 0;
    auto* cb = (new COMBOBOX)
                   ->Cria(
                       {"um", "dois", "tres"}, {1, 2, 3}, vinculo(var), TAM_AUTO, 10,
                       [&](const Array&) {
                           ++notices;
                           return Value();
                       },
                       d);
    // The combo starts on the option whose value matches the bound variable, 2, and sends no
    // notice for it.
    EXPECT_EQ(cb->uValor(), Value(2));
    EXPECT_EQ(notices, 0);
    cb->uValor(3, true); // without notice
    EXPECT_EQ(var, Value(3));
    EXPECT_EQ(notices, 0);
    // Without the silent flag, a change notifies: the block runs once.
    cb->uValor(1);
    EXPECT_EQ(var, Value(1));
    EXPECT_EQ(notices, 1);
    cb->uValor(9); // unknown: nothing
    EXPECT_EQ(var, Value(1));
    EXPECT_EQ(cb->uValor(), Value(1));
    // New options without the variable's value: the first is selected and notified.
    cb->NovasOpcoes({"cinco", "seis"}, {5, 6});
    // var moves to 5, the first new option, and that counts as one notice.
    EXPECT_EQ(var, Value(5));
    EXPECT_EQ(notices, 2);
    // New options that hold it keep it, silently.
    cb->NovasOpcoes({"seis", "cinco"}, {6, 5});
    EXPECT_EQ(cb->uValor(), Value(5));
    EXPECT_EQ(notices, 2);
}

TEST_F(Controls, UserSelectionInTheDropDownWritesTheVariable) {
    auto* d = dialog();
    Value var = 1;
    Value last;
    auto* cb = (new COMBOBOX)
                   ->Cria(
                       {"um", "dois"}, {1, 2}, vinculo(var), TAM_AUTO, 10,
                       [&](const Array& a) {
                           last = a.at(0);
                           return Value();
                       },
                       d);
    // Changing the index on the Qt widget, as a user pick would, writes the option's value into
    // var and passes it to the block.
    static_cast<QComboBox*>(cb->oC3.data())->setCurrentIndex(1);
    EXPECT_EQ(var, Value(2));
    EXPECT_EQ(last, Value(2));
}

TEST_F(Controls, ScrollBarStaysInItsRange) {
    auto* d = dialog();
    std::vector<int> actions;
    // The range is 0 to 50 and the initial 70 is clamped to 50. The page lambda answers 10, and
    // the block records each new position.
    auto* sb = (new BARRAROLAGEM)
                   ->Cria(
                       0, 50, 70, TAM_AUTO, TAM_AUTO, d, true, [] { return 10; },
                       [&](const Array& a) {
                           actions.push_back(static_cast<int>(a.at(0).number()));
                           return Value();
                       });
    EXPECT_EQ(sb->nPos, 50);
    // Action 3 at 50 leaves the position where it is and calls no block.
    sb->Scroll(3);
    EXPECT_EQ(sb->nPos, 50);
    EXPECT_TRUE(actions.empty());
    // Action 2 moves back one page of 10, from 50 to 40. Action 0 then steps to 39 and action 6
    // goes to the minimum 0, each one reported to the block.
    sb->Scroll(2);
    EXPECT_EQ(sb->nPos, 40);
    sb->Scroll(0);
    sb->Scroll(6);
    EXPECT_EQ(actions, (std::vector<int>{40, 39, 0}));
    // With the flag, nPosicao places the bar at 25 without calling the block, and the Qt widget
    // shows 25.
    sb->nPosicao(25, true);
    EXPECT_EQ(actions.size(), 3u);
    EXPECT_EQ(static_cast<QScrollBar*>(sb->oC3.data())->value(), 25);
    int lo = 0, hi = 20;
    // Narrowing the range to 0..20 clamps the position 25 down to 20. Called without the flag,
    // MinMax reads the range back into its arguments.
    sb->MinMax(lo, hi, true);
    EXPECT_EQ(sb->nPos, 20);
    int a = 0, b = 0;
    sb->MinMax(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 20);
}

TEST_F(Controls, ScrollIgnoredWhileAScrollIsBeingHandled) {
    auto* d = dialog();
    BARRAROLAGEM* sb = nullptr;
    int calls = 0;
    sb = (new BARRAROLAGEM)
             ->Cria(
                 0, 50, 0, TAM_AUTO, TAM_AUTO, d, true, [] { return 10; },
                 [&](const Array&) {
                     ++calls;
                     sb->Scroll(1); // nested: ignored
                     return Value();
                 });
    // The outer Scroll(1) moves the position from 0 to 1 and calls the block once. The Scroll made
    // inside the block changes neither the count nor the position.
    sb->Scroll(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sb->nPos, 1);
}

TEST_F(Controls, ProgressBarAdds) {
    auto* d = dialog();
    auto* g = (new MEDIDOR)->Cria(0, 100, TAM_AUTO, TAM_AUTO, d);
    g->nValor(40);
    // nSomaValor adds to the current value and answers the sum: 40 + 5 = 45.
    EXPECT_EQ(g->nSomaValor(5), 45);
    EXPECT_EQ(g->nTotal(200), 200);
}

TEST_F(Controls, MemoReadsAndWritesItsVariable) {
    auto* d = dialog();
    Value var = "linha 1\r\nlinha 2";
    auto* m = (new CAIXAEDICAOMEMO)
                  ->Cria(vinculo(var), POS_ESQUERDA, TAM_AUTO, TAM_AUTO, true, false, true, d);
    // The memo starts without allowing changes; lPermiteAlterar(true) turns them on and answers
    // the new setting.
    EXPECT_FALSE(m->lPermiteAlterar());
    EXPECT_TRUE(m->lPermiteAlterar(true));
    EXPECT_EQ(m->cTexto(), "linha 1\r\nlinha 2");
    m->cTexto("a\r\nb\r\nc");
    // AtzVariavel copies the memo's text into var, keeping its \r\n line ends.
    m->AtzVariavel();
    EXPECT_EQ(var, Value("a\r\nb\r\nc"));
}

TEST_F(Controls, AMemoTakesATextAsTheEditorsOwnWayPutsIt) {
    // A text the program puts in a memo, whatever the memo held and however the user left it
    // (text typed at the end and scrolled there, the whole text selected), is held, shown and
    // undone as the editor's own setPlainText leaves it: the cursor at the start and shown,
    // nothing to undo or redo, unmodified, after one textChanged.
    std::string longo, outro;
    // Sixty words per text, so that a scroll to the end moves the 240 × 90 memo.
    for (int i = 0; i < 60; ++i) {
        longo += "palavra" + std::to_string(i) + " ";
        outro += "termo" + std::to_string(i * 7) + " ";
    }
    struct Caso {
        std::string antes;
        enum { Nada, Digita, Seleciona } acao;
        std::string depois;
    };
    const Caso casos[] = {
        {"", Caso::Nada, longo},
        {longo, Caso::Nada, outro},
        {longo, Caso::Digita, outro},
        {longo, Caso::Seleciona, outro},
        {longo, Caso::Nada, "um\r\ndois\r\n\r\n" + outro},
        {"um\r\ndois\r\n\r\n" + outro, Caso::Digita, longo},
        {longo, Caso::Nada, longo},
        {longo, Caso::Digita, ""},
        {"x", Caso::Nada, "y"},
    };
    auto* d = dialog();
    Value var = "";
    auto* m = (new CAIXAEDICAOMEMO)
                  ->Cria(vinculo(var), POS_ESQUERDA, TAM_AUTO, TAM_AUTO, true, false, false, d);
    // A fixed size makes the grabbed pictures and scroll positions comparable between the two runs
    // of a case.
    m->PosTam(0, 0, 240, 90);
    auto* memo = static_cast<QPlainTextEdit*>(m->oC3.data());
    // The pictures are compared without the blinking caret.
    memo->setCursorWidth(0);
    int mudou = 0;
    // Counts textChanged signals. prepara resets the count, so only the signals from the text
    // being set are compared.
    QObject::connect(memo, &QPlainTextEdit::textChanged, [&mudou] { ++mudou; });
    struct Estado {
        QString texto;
        int cursor, ancora, rolagem, mudou;
        bool desfaz, refaz, modificado;
        QImage imagem;
        bool operator==(const Estado&) const = default;
    };
    // prepara puts the starting text in, then either types at the end and scrolls down or selects
    // everything. This leaves undo history, a moved cursor or a scroll position behind.
    const auto prepara = [&](const Caso& c) {
        m->cTexto(c.antes);
        if (c.acao == Caso::Digita) {
            memo->moveCursor(QTextCursor::End);
            QTest::keyClicks(memo, "digitado");
            memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
        } else if (c.acao == Caso::Seleciona) {
            memo->selectAll();
        }
        mudou = 0;
    };
    // estado captures all that the comparison covers, including a picture of the widget, so
    // Estado's == also checks how the memo looks on screen.
    const auto estado = [&] {
        const QTextCursor c = memo->textCursor();
        return Estado{memo->toPlainText(),
                      c.position(),
                      c.anchor(),
                      memo->verticalScrollBar()->value(),
                      mudou,
                      memo->document()->isUndoAvailable(),
                      memo->document()->isRedoAvailable(),
                      memo->document()->isModified(),
                      memo->grab().toImage()};
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.antes.substr(0, 12) + " -> " + c.depois.substr(0, 12) + ", " +
                     std::to_string(c.acao));
        // Each case runs twice from the same starting state: once through cTexto, and once through
        // setPlainText with \r\n turned into \n.
        prepara(c);
        EXPECT_EQ(m->cTexto(c.depois), c.depois);
        const Estado nosso = estado();
        prepara(c);
        QString q = QString::fromLatin1(c.depois.c_str());
        memo->setPlainText(q.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        const Estado deQt = estado();
        EXPECT_EQ(nosso.texto, deQt.texto);
        EXPECT_EQ(nosso.cursor, 0);
        EXPECT_EQ(nosso.ancora, 0);
        EXPECT_EQ(nosso.rolagem, 0);
        EXPECT_EQ(nosso.mudou, deQt.mudou);
        EXPECT_FALSE(nosso.desfaz);
        EXPECT_FALSE(nosso.refaz);
        EXPECT_FALSE(nosso.modificado);
        EXPECT_TRUE(nosso == deQt);
    }
}

TEST_F(Controls, ButtonActionRunsOnClick) {
    auto* d = dialog();
    int clicks = 0;
    auto* b = (new BOTAO)->Cria(
        "Ok", [&] { ++clicks; }, TAM_AUTO, TAM_AUTO, d);
    static_cast<QPushButton*>(b->oC3.data())->click();
    EXPECT_EQ(clicks, 1);
    // bAcao replaces the action: the second click adds only 10, giving 11.
    b->bAcao([&] { clicks += 10; });
    static_cast<QPushButton*>(b->oC3.data())->click();
    EXPECT_EQ(clicks, 11);
}

TEST_F(Controls, StatusBarShowsTheNewestMessage) {
    auto* d = dialog();
    auto* bar = (new BARRASTATUS)->Cria(d);
    // EXIBEMSGSTATUS writes to the status bar that exists. Once Fim has ended the bar, the message
    // is dropped and the bar's last text "" stays.
    EXIBEMSGSTATUS("ola");
    EXPECT_EQ(bar->cPainel(), "ola");
    EXIBEMSGSTATUS("");
    EXPECT_EQ(bar->cPainel(), "");
    bar->Fim();
    EXIBEMSGSTATUS("ninguem"); // no bar left: nothing
    EXPECT_EQ(bar->cPainel(), "");
}

TEST_F(Controls, ControlsTakeTheirContainersFont) {
    auto* d = dialog();
    QFont f = d->oC3->font();
    f.setFamily("Serifada");
    f.setPixelSize(21);
    f.setBold(true);
    // The dialog's font is changed before the button is made, and the button takes its size and
    // boldness from it.
    d->oC3->setFont(f);
    auto* b = (new BOTAO)->Cria("Ok", {}, TAM_AUTO, TAM_AUTO, d);
    EXPECT_EQ(b->oC3->font().pixelSize(), 21);
    EXPECT_TRUE(b->lNegrito());
    EXPECT_FALSE(b->lItalico());
    // With an argument, lItalico and lNegrito set the style and answer the new setting.
    EXPECT_TRUE(b->lItalico(true));
    EXPECT_FALSE(b->lNegrito(false));
    // AjustaFonte with nullptr and nullopt changes only the pixel size, to 11; the italic set
    // before stays.
    b->AjustaFonte(nullptr, std::nullopt, 11);
    EXPECT_EQ(b->oC3->font().pixelSize(), 11);
    EXPECT_TRUE(b->lItalico());
}

TEST_F(Controls, ColoursChangeThePalette) {
    auto* d = dialog();
    auto* l = (new ROTULO)->Cria("abc", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, d);
    // Colours hold red in the low byte and green in the next one: 255 is (255,0,0) and 256 × 255
    // is (0,255,0). Setting a background also turns on autoFillBackground, so the palette's Window
    // colour is painted.
    l->TrocaCores(255L, 256L * 255);
    EXPECT_EQ(l->oC3->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(l->oC3->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_TRUE(l->oC3->autoFillBackground());
}

TEST_F(Controls, StatusBarFollowsTheHintUnderTheMouse) {
    auto* d = dialog();
    // The last two arguments are the message and the tooltip; cDica joins them with the tooltip
    // first.
    auto* b = (new BOTAO)->Cria("Ok", {}, TAM_AUTO, TAM_AUTO, d, "grava o registro", "Gravar");
    auto* bar = (new BARRASTATUS)->Cria(d);
    EXPECT_EQ(b->cDica(), "Gravar|grava o registro");
    // A QStatusTipEvent carrying the widget's status tip is what hovering sends; the bar shows its
    // text.
    QStatusTipEvent tip(b->oC3->statusTip());
    QApplication::sendEvent(b->oC3, &tip);
    EXPECT_EQ(bar->cPainel(), "grava o registro");
    d->Abre(false);
    // Opening places the bar along the bottom of the client area, kAltura high (20) and as wide as
    // the dialog.
    EXPECT_EQ(bar->nY, d->nAlt - BARRASTATUS::kAltura);
    EXPECT_EQ(bar->oC3->geometry(), QRect(0, d->nAlt - 20, d->nLarg, 20));
    d->Fim();
}

TEST_F(Controls, ChildrenAddedToAnOpenWindowWaitForRestrutura) {
    auto* d = dialog(2);
    auto* a = (new BOTAO)->Cria("a", {}, TAM_AUTO, TAM_AUTO, d);
    a->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    d->Abre(false);
    // Made after Abre, the button gets its own minimum size, but PosTam does not place it until
    // Restrutura adds it.
    auto* late = (new BOTAO)->Cria("b", {}, TAM_AUTO, TAM_AUTO, d);
    late->InfoPos(POS_DEPOIS, a, 4, POS_TOPO, a, 0);
    late->CalcTamMin();
    d->PosTam(d->nX, d->nY, 200, 100);
    EXPECT_EQ(late->nX, 0); // not in the calculation order yet
    // Restrutura places it 4 pixels after a, as its InfoPos asks, and moves its widget there.
    d->Restrutura();
    EXPECT_EQ(late->nX, a->nX + a->nLarg + 4);
    EXPECT_EQ(late->oC3->geometry().left(), late->nX);
    d->Fim();
}
