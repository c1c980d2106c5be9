// Message functions: the message and question dialogs driven from single-shot timers (only
// their buttons end them), the common button width of questions, the text width, the wait
// window, the sink and the printer set-up's refusals.
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/impressora.h"
#include "toolkit/mensagens.h"
#include "toolkit/recursos.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace vorlap;
using namespace vorlap::test;

namespace {

// Fixture that loads and installs both decoration sheets, so the message functions below draw
// their own dialogs; the test at the end, which has no fixture, gets `QMessageBox` boxes instead.
struct Messages : GuiTest {
    Messages() {
        DecorationSheets sheets;
        sheets.large = BITMAP::Cria(pastaRecursosDaCompilacao() + "/EnfeitesGrandes.bmp", true);
        sheets.large->Mapeia(47, 47);
        sheets.small = BITMAP::Cria(pastaRecursosDaCompilacao() + "/EnfeitesPequenos.bmp", true);
        sheets.small->Mapeia(32, 32);
        large = sheets.large;
        installDecorationSheets(sheets);
    }
    std::shared_ptr<BITMAP> large;
    // Installs empty sheets and empty shell services again, so neither the sheets nor a set-up
    // such as the update gate below carries over into the next test.
    ~Messages() override {
        installDecorationSheets({});
        installShellServices({});
    }
};

// The shown top-level form with the title, or null.
QWidget* formTitled(const QString& title) {
    // Only top-level widgets are searched, and the first visible one with an exactly equal title
    // wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

// Searches every descendant, not just direct children, and returns the first button whose text
// matches exactly; on no match the null goes straight into `mouseClick` at the call sites.
QPushButton* buttonOf(QWidget* form, const QString& caption) {
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// Runs `step` on the dialog titled `title` as soon as it shows.
void whenShown(const QString& title, std::function<void(QWidget*)> step) {
    // A zero-delay timer runs on the next pass of whichever event loop is running, here the modal
    // dialog's own loop. Until the dialog shows, the callback queues itself again, so it polls
    // once per pass and has no limit. Title and step are captured by value because the lambda
    // outlives this call.
    QTimer::singleShot(0, [title, step] {
        if (QWidget* f = formTitled(title))
            step(f);
        else
            whenShown(title, step);
    });
}

} // namespace

TEST_F(Messages, ConfirmationAnswersNoAndIgnoresTheCloseBox) {
    bool closeIgnored = false, escapeIgnored = false;
    whenShown(QString::fromUtf8("Confirmação"), [&](QWidget* f) {
        f->close();
        // Read right after `close()`: still visible means the close request was refused.
        closeIgnored = f->isVisible();
        QTest::keyClick(f, Qt::Key_Escape);
        escapeIgnored = f->isVisible();
        // Only the "Não" button ends the dialog, so the call below returns false.
        QTest::mouseClick(buttonOf(f, QString::fromUtf8("Não")), Qt::LeftButton);
    });
    EXPECT_FALSE(LCONFIRMACAO("Apagar o registro?"));
    EXPECT_TRUE(closeIgnored);
    EXPECT_TRUE(escapeIgnored);

    // Each timer fires once, so a new `whenShown` is needed before every dialog call.
    whenShown(QString::fromUtf8("Confirmação"),
              [](QWidget* f) { QTest::mouseClick(buttonOf(f, "Sim"), Qt::LeftButton); });
    EXPECT_TRUE(LCONFIRMACAO("Apagar o registro?"));
}

TEST_F(Messages, QuestionButtonsShareTheWidthOfTheOthersAndTheSixXRule) {
    std::vector<int> widths;
    QStringList texts;
    // 97 characters (679 pixels): wider than the row of buttons, narrower than 60 % of the screen.
    const std::string question = "Qual das respostas abaixo descreve melhor a situação do "
                                 "comentário que está sendo revisado agora?"_w;
    // `size()` counts bytes after the `_w` conversion, so it matches the 97 characters only when
    // each accented letter takes one byte.
    ASSERT_EQ(question.size(), 97u);
    whenShown("Escolha", [&](QWidget* f) {
        for (const char* c : {"A", "Um texto médio", "Curto"})
            widths.push_back(buttonOf(f, QString::fromUtf8(c))->width());
        for (QLabel* l : f->findChildren<QLabel*>())
            texts.push_back(l->text());
        QTest::mouseClick(buttonOf(f, "Curto"), Qt::LeftButton);
    });
    // The answer is the 1-based position of the clicked caption: "Curto" is third, so 3.
    const int answer =
        NPERGMODAL("Esc", "Escolha", question, {"A", "Um texto médio"_w, "Curto"}, {"a", "b", "c"});
    EXPECT_EQ(answer, 3);
    // Every button takes the largest of these widths. With `kCharW` at 7 (679 / 97), "Um texto
    // médio" gives 14 * 7 + 10 = 108, and "Curto" gives 5 * 7 + 10 = 45. The `6 * kLineH + 10`
    // term is a floor that applies even when every caption is short.
    const int expected = std::max({6 * kLineH + 10, 14 * kCharW + 10, 5 * kCharW + 10});
    EXPECT_EQ(widths, (std::vector<int>{expected, expected, expected}));
    // The message is laid out 60 % of the screen wide, not at the row's width: one line.
    EXPECT_EQ(texts, QStringList{toQString(question)});
}

TEST_F(Messages, QuestionWithoutTitleIsAQuestion) {
    whenShown("Pergunta", [](QWidget* f) { QTest::mouseClick(buttonOf(f, "Ok"), Qt::LeftButton); });
    // An empty title becomes "Pergunta", and with no captions given a single "Ok" button answers
    // 1.
    EXPECT_EQ(NPERGMODAL("Qualquer", "", "Sem botões", {}), 1);
}

TEST_F(Messages, InformationClosesOnlyByItsButtonAndWrapsItsText) {
    // 2000 letters with no space give the wrapping no break point, so the text must be cut across
    // labels.
    const std::string text(2000, 'y');
    std::vector<int> labelWidths;
    std::vector<int> labelLengths;
    bool closeIgnored = false;
    int okCenter = 0, frameCenter = 0;
    whenShown(QString::fromUtf8("Informação"), [&](QWidget* f) {
        f->close();
        closeIgnored = f->isVisible();
        for (QLabel* l : f->findChildren<QLabel*>()) {
            {
                labelWidths.push_back(l->width());
                // Newlines are removed before counting, so the sum over all labels shows that no
                // letter was lost or repeated.
                labelLengths.push_back(static_cast<int>(l->text().remove('\n').size()));
            }
        }
        QPushButton* ok = buttonOf(f, "Ok");
        okCenter = ok->geometry().center().x();
        frameCenter = ok->parentWidget()->width() / 2;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    INFORMACAO(text);
    EXPECT_TRUE(closeIgnored);
    ASSERT_GE(labelWidths.size(), 2u);
    int total = 0;
    for (std::size_t i = 0; i < labelWidths.size(); ++i) {
        // 1280 * 6 / 10 = 768 pixels, 60 % of a screen 1280 wide.
        EXPECT_LE(labelWidths[i], 1280 * 6 / 10);
        total += labelLengths[i];
    }
    EXPECT_EQ(total, 2000);
    // A tolerance of one pixel allows for the halving of an odd width.
    EXPECT_NEAR(okCenter, frameCenter, 1);
}

// The text of a message or a question stands clear of the frame around it, at both sides: its
// widest line does not run up to the frame.
TEST_F(Messages, TheTextStandsClearOfTheFrameAroundIt) {
    const std::string text = "Situação do item 1.1\r\r[PG] CoPI (Cooperação com partes "
                             "interessadas): 1 de 2\r[EV]: 2 de 2"_w;
    struct Caso {
        const char* title;
        std::function<void()> show;
    };
    const Caso casos[] = {
        {"Informação", [&text] { INFORMACAO(text); }},
        {"Escolha",
         [&text] {
             NPERGMODAL("Esc", "Escolha", text, {"Sim", "Não"_w});
         }},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.title);
        std::vector<std::pair<int, int>> gaps; // left and right of each text in its frame
        whenShown(QString::fromUtf8(k.title), [&gaps](QWidget* f) {
            for (QLabel* l : f->findChildren<QLabel*>()) {
                // Labels with no text are skipped, as they hold nothing to measure.
                if (l->text().isEmpty()) continue;
                const auto* frame = qobject_cast<const QFrame*>(l->parentWidget());
                const int line = frame ? frame->frameWidth() : 0;
                // `QRect::right()` is left + width - 1, hence the extra 1. For example, a parent
                // 200 wide with a frame line of 1 and a label ending at 190 leaves 200 - 1 - 190 -
                // 1 = 8.
                const int right = l->parentWidget()->width() - line - l->geometry().right() - 1;
                gaps.emplace_back(l->geometry().left() - line, right);
            }
            // The first visible button is clicked whatever its caption, since the two dialogs have
            // different buttons.
            for (QPushButton* b : f->findChildren<QPushButton*>())
                if (b->isVisible()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    break;
                }
        });
        k.show();
        ASSERT_FALSE(gaps.empty());
        for (const auto& [left, right] : gaps) {
            EXPECT_GE(left, 8);
            EXPECT_GE(right, 8);
        }
    }
}

TEST_F(Messages, WarningAndErrorUseTheirOwnDialogs) {
    for (const char* title : {"Alerta", "Erro"}) {
        bool seen = false;
        whenShown(title, [&](QWidget* f) {
            seen = true;
            QTest::mouseClick(buttonOf(f, "Ok"), Qt::LeftButton);
        });
        // Each call opens a dialog with its own title, "Alerta" or "Erro", and an "Ok" button.
        if (std::string(title) == "Alerta")
            ALERTA("cuidado");
        else
            ERRO("falhou");
        EXPECT_TRUE(seen) << title;
    }
}

TEST_F(Messages, SinkReceivesMessagesInsteadOfDialogs) {
    std::vector<Mensagem> got;
    // While a sink is installed, every call below hands its message to it instead of showing a
    // dialog. The sink's 2 is taken as the second button: "Não" for the confirmation (so false),
    // and 2 for the question.
    installMessageSink([&](const Mensagem& m) {
        got.push_back(m);
        return 2;
    });
    INFORMACAO("i");
    ALERTA("a");
    EXPECT_FALSE(LCONFIRMACAO("c"));
    EXPECT_EQ(NPERGMODAL("Id", "T", "p", {"x", "y"}), 2);
    // No window is made while a sink is installed, yet the sink still receives the wait message as
    // the fifth entry.
    EXPECT_EQ(SWJANAGUARDE(nullptr, "espere"), nullptr);
    // Removed before the assertions, so a failing `ASSERT` cannot leave the sink in place.
    installMessageSink({});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].titulo, "Informação"_w);
    EXPECT_EQ(got[2].botoes, (std::vector<std::string>{"Sim", "Não"_w}));
    EXPECT_EQ(got[3].ident, "Id");
    EXPECT_EQ(got[4].tipo, Mensagem::Tipo::Aguarde);
}

TEST_F(Messages, WaitWindowShowsItsTextOnTheMiddleLineBesideTheIcon) {
    CONTROLE* label = nullptr;
    CONTROLE* icon = nullptr;
    JANELA* w = SWJANAGUARDE(nullptr, "Calculando totais...", 2, &label, &icon);
    ASSERT_NE(w, nullptr);
    // Handed to the fixture's `forms` list, like the other windows these tests create.
    forms.emplace_back(w->oC3.data());
    ASSERT_NE(label, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(w->oC3->isVisible());
    // The leading `\r` places the text on the middle line of a label three lines high.
    EXPECT_EQ(label->cTexto(), "\rCalculando totais...");
    EXPECT_EQ(label->nAltMin, 3 * kLineH);
    EXPECT_EQ(icon->nLarg, 32);
    EXPECT_EQ(icon->nX, w->nDxBorda);
    EXPECT_GE(label->nX - (icon->nX + icon->nLarg), 16);
    // The label runs from past the icon, at least 16 pixels after it, up to the right border.
    EXPECT_EQ(label->nX + label->nLarg, w->nLarg - w->nDxBorda);
    w->Fim();
    EXPECT_TRUE(w->lFinalizado);
}

TEST_F(Messages, WaitWindowWithoutIconCentresItsText) {
    CONTROLE* label = nullptr;
    CONTROLE* icon = nullptr;
    JANELA* w = SWJANAGUARDE(nullptr, "Pesquisando tabela...", 0, &label, &icon);
    ASSERT_NE(w, nullptr);
    forms.emplace_back(w->oC3.data());
    EXPECT_EQ(icon, nullptr);
    ASSERT_NE(label, nullptr);
    // Without an icon the label is centred both ways, with integer halves.
    EXPECT_EQ(label->nX, (w->nLarg - label->nLarg) / 2);
    EXPECT_EQ(label->nY, (w->nAlt - label->nAlt) / 2);
    EXPECT_EQ(w->cTexto(), "");
    w->Fim();
}

// A wait window stands above the window it was opened over, which may close while the work
// goes on (a form dialog closes as its pages are drawn): the wait window stays until its caller
// ends it, with lFim or with Fim; the close box does not close it.
TEST_F(Messages, WaitWindowOutlivesTheWindowItStandsAbove) {
    const std::pair<const char*, bool (*)(JANELA*)> fins[] = {
        {"Fim",
         [](JANELA* j) {
             j->Fim();
             return true;
         }},
        {"lFim", [](JANELA* j) { return j->lFim(); }}};
    for (const auto& [nome, fim] : fins) {
        SCOPED_TRACE(nome);
        // Opened without a modal loop, so the test goes on while it is shown.
        CAIXADIALOGO* over = dialog();
        over->Abre(false);
        JANELA* w = SWJANAGUARDE(over, "Preparando páginas do impresso..."_w, 5);
        ASSERT_NE(w, nullptr);
        forms.emplace_back(w->oC3.data());
        EXPECT_EQ(w->oBase(), over);
        ASSERT_NE(w->oC3->windowHandle(), nullptr);
        // The wait window is made transient to the window it stands above.
        EXPECT_EQ(w->oC3->windowHandle()->transientParent(), over->oC3->windowHandle());
        over->Fim();
        // Flushes deferred deletes so the window it stood above is really gone before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_FALSE(w->lFinalizado);
        EXPECT_TRUE(w->oC3->isVisible());
        // The close request is refused: the window stays visible and is not ended.
        w->oC3->close();
        EXPECT_TRUE(w->oC3->isVisible());
        EXPECT_FALSE(w->lFinalizado);
        EXPECT_TRUE(fim(w));
        EXPECT_TRUE(w->lFinalizado);
        // `oC3` may be null once the window has ended, so it is tested before `isVisible`.
        EXPECT_FALSE(w->oC3 && w->oC3->isVisible());
    }
}

TEST_F(Messages, PrinterSetUpRefusedByTheUpdateGate) {
    ShellServices s;
    std::vector<int> asked;
    // The gate is asked once, with activity 400. Returning true here makes `LCONFIGIMP` refuse and
    // return false.
    s.updateGate = [&](int activity) {
        asked.push_back(activity);
        return true;
    };
    installShellServices(s);
    EXPECT_FALSE(LCONFIGIMP(nullptr));
    EXPECT_EQ(asked, (std::vector<int>{400}));
}

TEST_F(Messages, SecondPrinterSetUpWhileOneRunsIsRefusedWithAWarning) {
    std::vector<Mensagem> got;
    bool nested = true;
    // The first set-up, cancelled, refreshes the cached printer, which warns on a machine
    // without one: that warning is the first set-up's, not the refusal's.
    std::vector<Mensagem> afterwards;
    installMessageSink([&](const Mensagem& m) {
        afterwards.push_back(m);
        return 0;
    });
    // Runs inside the first set-up's modal loop. It swaps in its own sink, whose return value is
    // the previous sink, and tries a second set-up, which is refused. It then restores the outer
    // sink and rejects every visible `QDialog`, which cancels the first set-up.
    QTimer::singleShot(0, [&] {
        const MessageSink outer = installMessageSink([&](const Mensagem& m) {
            got.push_back(m);
            return 0;
        });
        nested = LCONFIGIMP(nullptr);
        installMessageSink(outer);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("QDialog")) static_cast<QDialog*>(w)->reject();
    });
    LCONFIGIMP(nullptr);
    installMessageSink({});
    EXPECT_FALSE(nested);
    // Exactly one message is caught: the refusal. A warning about the cached printer goes to the
    // outer sink's `afterwards` list.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].texto, "A impressora já está sendo configurada em outra janela."_w);
}

// No fixture, so no sheets are installed, and the calls fall back to `QMessageBox`, where each
// `\r` becomes `\n`.
TEST(MessagesBeforeTheSheets, FallBackToTheSystemBoxes) {
    FixedServices services;
    whenShown(QString::fromUtf8("Confirmação"), [](QWidget* f) {
        auto* box = qobject_cast<QMessageBox*>(f);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Linha 1\nLinha 2");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(LCONFIRMACAO("Linha 1\rLinha 2"));
    whenShown(QString::fromUtf8("Confirmação"),
              [](QWidget* f) { qobject_cast<QMessageBox*>(f)->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(LCONFIRMACAO("Sim?"));
    bool seen = false;
    whenShown("Erro", [&](QWidget* f) {
        seen = true;
        qobject_cast<QMessageBox*>(f)->button(QMessageBox::Ok)->click();
    });
    ERRO("falhou");
    EXPECT_TRUE(seen);
}

TEST_F(Messages, PopUpLargerThanTheScreenWarnsFirst) {
    std::vector<Mensagem> got;
    installMessageSink([&](const Mensagem& m) {
        got.push_back(m);
        return 0;
    });
    CAIXADIALOGO* d = SWDIALOGOPOPUP("Progresso", true, nullptr);
    forms.emplace_back(d->oC3.data());
    // A child 1500 wide makes the pop-up larger than the screen, so opening it sends one
    // information message first.
    new Folha(d, 1500, 100);
    d->Abre(false);
    installMessageSink({});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].tipo, Mensagem::Tipo::Informacao);
    EXPECT_EQ(got[0].texto, cAvisoJanelaTruncada());
    // `rfind` with position 0 can only match at the start, so this is a starts-with test.
    EXPECT_EQ(got[0].texto.rfind("A janela que será exibida a seguir aparecerá truncada"_w, 0), 0u);
    EXPECT_EQ(d->nDxBorda, 2);
    EXPECT_EQ(d->nDxGrupo, 8);
}
