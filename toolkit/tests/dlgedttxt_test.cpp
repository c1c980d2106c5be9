// The text-editing dialog driven through its widgets: automatic saves, refused validation,
// closing over unsaved changes, a save that fails, the read-only dialog; and the progress dialog.

#include "support/qtext.h"
#include "support/text1252.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/dlgedttxt.h"
#include "toolkit/mensagens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

namespace vorlap::test {
namespace {

// Fixture that opens the text-editing dialog over a shared TextoEditado and records what each of
// its callbacks receives. Its constructor installs a message sink that stores every Mensagem and
// answers with answer. Tests call abre() first; botao, memo and digita then reach the dialog's
// widgets. The destructor clears the changed flag and ends any dialog still referenced, so
// teardown closes without the unsaved-changes question, then puts the previous sink back. Tests
// that end the dialog themselves set dlg to null so the destructor skips it.
struct EditText : GuiTest {
    std::vector<Mensagem> messages;
    // What the sink answers to each message: 1 confirms a close over unsaved changes, 0 refuses
    // it.
    int answer = 1;
    MessageSink previous;
    std::shared_ptr<TextoEditado> text = std::make_shared<TextoEditado>();
    std::vector<std::string> saved, autoSaved;
    int validations = 0;
    // What the validation, save and end callbacks return, so a test can make each of them refuse
    // or fail.
    bool accept = true, saveOk = true, endOk = true;
    int ends = 0;
    CAIXADIALOGOVORLANE* dlg = nullptr;

    EditText() {
        previous = installMessageSink([this](const Mensagem& m) {
            messages.push_back(m);
            return answer;
        });
    }
    ~EditText() override {
        if (dlg) {
            // Without this, lFim would ask about unsaved changes while the fixture is being torn
            // down.
            text->lAlterado = false;
            dlg->lFim();
        }
        installMessageSink(std::move(previous));
    }
    void abre(bool editable = true, const std::string& label = "Conclusão"_w) {
        text->texto = "Texto inicial";
        // The callbacks only count or record their argument and return the fixture's flags, so
        // each test steers the dialog by changing accept, saveOk or endOk before acting.
        dlg = SWDLGEDTTXT(
            "Edita", "Título"_w, label, POS_ESQUERDA, text, -40, "Digite", {}, {}, 0, nullptr,
            editable, false,
            [this](const std::string&) {
                ++validations;
                return accept;
            },
            [this](const std::string& t, ROTULO*) {
                saved.push_back(t);
                return saveOk;
            },
            [this](const std::string& t) { autoSaved.push_back(t); },
            [this] {
                ++ends;
                return endOk;
            });
        forms.emplace_back(dlg->oC3.data());
        // Handles the events pending from opening before any test queries the widgets.
        QApplication::processEvents();
    }
    QAbstractButton* botao(const char* caption) {
        // Matches the caption exactly and yields nullptr when no button has it, which the
        // read-only test relies on.
        for (auto* b : dlg->oC3->findChildren<QAbstractButton*>())
            if (b->text() == toQString(caption)) return b;
        return nullptr;
    }
    QPlainTextEdit* memo() { return dlg->oC3->findChild<QPlainTextEdit*>(); }
    // Puts the cursor at the end so the text is appended after "Texto inicial". Each character
    // goes as its own key click, so it counts as one change.
    void digita(const QString& s) {
        memo()->setFocus();
        memo()->moveCursor(QTextCursor::End);
        for (const QChar c : s)
            QTest::sendKeyEvent(QTest::KeyAction::Click, memo(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    bool aberto() const { return dlg && dlg->oC3 && dlg->oC3->isVisible(); }
};

// Setting the initial text is no change. 29 keystrokes leave autoSaved empty; the 30th, "ç",
// triggers one automatic save holding the whole text; 30 more "b" give the second. The save
// callback is never called.
TEST_F(EditText, TextPutInTheMemoIsNoChangeAndEvery30thChangeSavesAutomatically) {
    abre();
    EXPECT_EQ(memo()->toPlainText(), "Texto inicial");
    EXPECT_FALSE(text->lAlterado);
    EXPECT_FALSE(botao("Salvar")->isEnabled());
    digita(QString(29, QChar('a')));
    EXPECT_TRUE(text->lAlterado);
    EXPECT_TRUE(botao("Salvar")->isEnabled());
    EXPECT_TRUE(autoSaved.empty());
    digita(QString::fromUtf8("ç"));
    ASSERT_EQ(autoSaved.size(), 1u);
    EXPECT_EQ(autoSaved[0], "Texto inicial" + std::string(29, 'a') + "ç"_w);
    digita(QString(30, QChar('b')));
    EXPECT_EQ(autoSaved.size(), 2u);
    EXPECT_TRUE(saved.empty());
}

TEST_F(EditText, SalvarSavesAndKeepsTheDialogOpen) {
    abre();
    digita(QString::fromUtf8(" e ação"));
    botao("Salvar")->click();
    EXPECT_EQ(saved, std::vector<std::string>{"Texto inicial e ação"_w});
    EXPECT_FALSE(text->lAlterado);
    EXPECT_FALSE(botao("Salvar")->isEnabled());
    EXPECT_TRUE(aberto());
    EXPECT_EQ(text->texto, "Texto inicial e ação"_w);
    // Nothing left unsaved: closing asks nothing.
    botao("Cancelar")->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ends, 1);
    // The dialog has ended, so the destructor must not call lFim on it.
    dlg = nullptr;
}

TEST_F(EditText, ARefusedValidationSavesNothing) {
    // abre is called again on each round, so validations and dlg are reset at the end of each
    // round.
    for (const char* button : {"Salvar", "Ok"}) {
        abre();
        accept = false;
        digita("xyz");
        botao(button)->click();
        QApplication::processEvents();
        EXPECT_EQ(validations, 1) << button;
        EXPECT_TRUE(saved.empty()) << button;
        EXPECT_TRUE(text->lAlterado) << button;
        EXPECT_TRUE(botao("Salvar")->isEnabled()) << button;
        EXPECT_TRUE(aberto()) << button;
        EXPECT_EQ(QApplication::focusWidget(), memo()) << button;
        text->lAlterado = false;
        dlg->lFim();
        dlg = nullptr;
        validations = 0;
    }
}

TEST_F(EditText, ClosingOverUnsavedChangesAsks) {
    abre();
    digita("x");
    answer = 0; // "Não"
    EXPECT_FALSE(dlg->lFim());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].tipo, Mensagem::Tipo::Confirmacao);
    EXPECT_EQ(messages[0].texto,
              "As alterações não foram salvas.\rDeseja mesmo fechar a janela?"_w);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(aberto());
    // With the close confirmed, the end callback decides: returning false keeps the dialog, though
    // it was still called.
    answer = 1; // "Sim": the end block has the last word
    endOk = false;
    EXPECT_FALSE(dlg->lFim());
    EXPECT_EQ(ends, 1);
    endOk = true;
    EXPECT_TRUE(dlg->lFim());
    EXPECT_EQ(ends, 2);
    dlg = nullptr;
}

TEST_F(EditText, ASaveThatFailsKeepsTheTextAndTheDialog) {
    abre();
    saveOk = false;
    digita("abc");
    botao("Ok")->click();
    QApplication::processEvents();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].tipo, Mensagem::Tipo::Alerta);
    EXPECT_EQ(messages[0].texto, cMsgFalhaGravacao());
    EXPECT_TRUE(text->lAlterado);
    EXPECT_TRUE(botao("Salvar")->isEnabled());
    EXPECT_TRUE(aberto());
    EXPECT_EQ(memo()->toPlainText(), "Texto inicialabc");
    // Closing still asks.
    answer = 0;
    EXPECT_FALSE(dlg->lFim());
    EXPECT_TRUE(aberto());
}

TEST_F(EditText, FocusLossNeitherSavesNorDropsText) {
    abre();
    digita("q");
    botao("Cancelar")->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(memo()->toPlainText(), "Texto inicialq");
    EXPECT_TRUE(text->lAlterado);
}

TEST_F(EditText, ReadOnlyDialogHasOnlyFechar) {
    abre(false);
    EXPECT_EQ(botao("Salvar"), nullptr);
    EXPECT_EQ(botao("Ok"), nullptr);
    ASSERT_NE(botao("Fechar"), nullptr);
    EXPECT_TRUE(memo()->isReadOnly());
    botao("Fechar")->click();
    QApplication::processEvents();
    EXPECT_EQ(ends, 1);
    dlg = nullptr;
}

TEST_F(EditText, TheExtraButtonGetsTheDialogAndTheMemo) {
    text->texto = "t";
    JANELA* gotDlg = nullptr;
    CAIXAEDICAOMEMO* gotMemo = nullptr;
    // Built directly instead of through abre; the button captioned "Form. 8" hands its callback
    // this dialog and its memo.
    dlg = SWDLGEDTTXT("Edita", "T", {}, POS_ESQUERDA, text, -40, {}, "Form. 8",
                      [&](JANELA* d, CAIXAEDICAOMEMO* m) {
                          gotDlg = d;
                          gotMemo = m;
                      },
                      -6, nullptr, true, false, {}, {}, {}, {});
    forms.emplace_back(dlg->oC3.data());
    botao("Form. 8")->click();
    EXPECT_EQ(gotDlg, dlg);
    ASSERT_NE(gotMemo, nullptr);
    EXPECT_EQ(gotMemo->cTexto(), "t");
}

TEST_F(EditText, ProgressDialogHasItsLabelAndGauge) {
    ROTULO* label = nullptr;
    MEDIDOR* gauge = nullptr;
    // label and gauge start null and must come back filled in by ODLGMEDPROG; 10 becomes the
    // gauge's total and "Lendo" the label's text.
    CAIXADIALOGO* d = ODLGMEDPROG(nullptr, label, gauge, "Revisão"_w, nullptr, 1, "Lendo", 10);
    ASSERT_NE(d, nullptr);
    forms.emplace_back(d->oC3.data());
    ASSERT_NE(label, nullptr);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->nTotal(), 10);
    EXPECT_EQ(label->cTexto(), "Lendo");
    // The examiner cannot close it; its caller ends it.
    EXPECT_FALSE(d->lFim());
    d->Fim();
}

} // namespace
} // namespace vorlap::test
