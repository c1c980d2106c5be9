// The general conclusion: validation, skeletons of both editions, the record set-up (a refused
// slot leaves no blank record), the editor's header, save, backup and notification, a failed
// save that keeps the text, one editor per record, and typing that survives a killed program.

#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/congerdbf.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/textutil.h"
#include "testsupport/data/critfixture.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/mensagens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace vorlap::test {
namespace {

TEST(ConclusionText, CountsALineBreakAsOneCharacter) {
    // lTextoConclusaoOk needs at least ten characters once blanks at both ends are dropped,
    // counting CR/LF as one. "abcd\r\nefghi" counts 4+1+5=10 and passes; "abc\r\nde" counts 6 and
    // fails. "  123456789  " and "123456789   " keep only 9 and fail, while "123456789\r\n" counts
    // 10 and passes. Five bare line breaks count 5.
    const std::pair<std::string, bool> cases[] = {
        {"abc\r\nde", false},
        {"0123456789", true},
        {"  123456789  ", false},
        {"abcd\r\nefghi", true},
        {"", false},
        {"\r\n\r\n\r\n\r\n\r\n", false},
        {"ação e reação"_w, true},
        {"123456789\r\n", true},
        {"123456789   ", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(lTextoConclusaoOk(text), ok) << text;
}

// Each test gets fresh temporary folders. CRITTST is written into the resource folder, messages
// are collected instead of shown, and examiner number 7 is set. Every notification is recorded as
// a (record, kind) pair; the destructor undoes all of this.
struct GeneralConclusion : GuiTest {
    TempDir res, data;
    std::string savedFolder = CDIRRECURSOS();
    std::vector<Mensagem> messages;
    MessageSink previous;
    BASEVORLANE base;
    std::vector<std::pair<long, int>> notified;

    GeneralConclusion() {
        setResourceFolder(fromPath(res.path()));
        previous = installMessageSink([this](const Mensagem& m) {
            messages.push_back(m);
            return 1;
        });
        // Examiner 7 is what a save stamps into NUMEX and shows as "Ex: 00007" in the header.
        NEXSIS = 7;
        EXPECT_TRUE(escreveCritTst(res.path()));
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, 7, "CRITTST");
    }
    ~GeneralConclusion() override {
        // Visible windows are closed and their events processed before Fim, so the editor's close
        // handling runs while the table object still exists.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QApplication::processEvents();
        if (base.oConGer) base.oConGer->Fim();
        base.oCrit->Fim();
        installMessageSink(std::move(previous));
        installShellServices({});
        setResourceFolder(savedFolder);
        NEXSIS = 0;
    }
    // The skeleton flag is passed to Cria. With true, lChkReg fills a new record with the initial
    // text; with false, the new record's text stays empty.
    CONGERDBF& cria(bool skeleton = true) {
        base.oConGer = std::make_unique<CONGERDBF>();
        base.oConGer->Cria(&base, fromPath(data.path()), 7, skeleton);
        base.oConGer->nAcaoNotificacao(
            [this](int, long record, int kind) { notified.emplace_back(record, kind); });
        return *base.oConGer;
    }
    // The stored fields of the candidate's record (TEXTO and BKPTEXTO deciphered).
    std::map<std::string, std::string> registro(CONGERDBF& t) {
        // The lookup key is cStrN(-1, 4). When the area cannot open or the record is absent, the
        // map comes back empty, so RECS then reads "" rather than a count.
        dados::AreaPropria a(t, 1);
        std::map<std::string, std::string> r;
        if (!a.ok() || !dados::lBusca(*a, dados::cStrN(-1, 4))) return r;
        r["TEXTO"] = dados::cCampoDecripto(*a, "TEXTO");
        r["BKPTEXTO"] = dados::cCampoDecripto(*a, "BKPTEXTO");
        r["DHATZ"] = dados::semBrancos(dados::cCampo(*a, "DHATZ"));
        r["NUMEX"] = std::to_string(static_cast<int>(dados::nCampo(*a, "NUMEX")));
        r["RECS"] = std::to_string(a->recCount());
        return r;
    }
    // The editor is taken to be the first visible top-level window that contains a QPlainTextEdit;
    // nullptr means no editor is open.
    static QWidget* editor() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QPlainTextEdit*>()) return w;
        return nullptr;
    }
    static QAbstractButton* botao(QWidget* d, const char* caption) {
        for (auto* b : d->findChildren<QAbstractButton*>())
            if (b->text() == toQString(caption)) return b;
        return nullptr;
    }
    // Returns the text of the first QLabel found (the loop returns on its first pass), or "" when
    // the dialog has no label.
    static std::string cabecalho(QWidget* d) {
        for (auto* l : d->findChildren<QLabel*>())
            return fromQString(l->text());
        return {};
    }
    // Each character is sent as a separate key event at the end of the text, so the editor's
    // typing handling runs as it would for a user.
    static void digita(QWidget* d, const QString& s) {
        auto* m = d->findChild<QPlainTextEdit*>();
        m->setFocus();
        m->moveCursor(QTextCursor::End);
        for (const QChar c : s)
            QTest::sendKeyEvent(QTest::KeyAction::Click, m, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
};

TEST_F(GeneralConclusion, SkeletonsOfBothEditions) {
    auto& t = cria(true);
    ASSERT_TRUE(t.lChkReg(-1));
    auto r = registro(t);
    EXPECT_EQ(r["TEXTO"], "Liderança\r\n\r\nResultados\r\n\r\n"_w);
    EXPECT_EQ(r["DHATZ"], "");
    EXPECT_EQ(r["NUMEX"], "0");
    // Set up again: nothing changes, nothing added.
    ASSERT_TRUE(t.lChkReg(-1));
    EXPECT_EQ(registro(t)["RECS"], "1");

    ShellServices s;
    // With edition 2, cTextoInicial gives the longer skeleton. Turning lInicTexto off makes it
    // empty whatever the edition.
    s.edition = [] { return 2; };
    installShellServices(s);
    EXPECT_EQ(t.cTextoInicial(),
              "Descrição da organização\r\n\r\nModelo de negócio\r\n\r\nObjetivos e "
              "Estratégias\r\n\r\nResultados Alcançados\r\n\r\nPrincipais pontos fortes e "
              "oportunidades para melhorias\r\n\r\n    Liderança\r\n\r\n    Resultados\r\n\r\n"
              "Conclusão: Síntese e Estágio da Organização.\r\n"_w);
    t.lInicTexto = false;
    EXPECT_EQ(t.cTextoInicial(), "");
}

TEST_F(GeneralConclusion, ARefusedSlotLeavesNoBlankRecord) {
    auto& t = cria(false);
    // Another examiner holds the slot of the record to be appended.
    CONGERDBF other;
    other.Cria(nullptr, fromPath(data.path()), 9, false);
    // Examiner 9 holds slot 1, so lChkReg must fail without leaving an appended blank record.
    // After the slot is freed it appends exactly one record with empty text.
    ASSERT_TRUE(other.lTrava(1));
    EXPECT_FALSE(t.lChkReg(-1));
    EXPECT_EQ(registro(t)["RECS"], "");
    other.nDestrava(1);
    ASSERT_TRUE(t.lChkReg(-1));
    EXPECT_EQ(registro(t)["RECS"], "1");
    EXPECT_EQ(registro(t)["TEXTO"], "");
    other.Fim();
}

TEST_F(GeneralConclusion, TheEditorSavesBacksUpAndNotifies) {
    auto& t = cria(false);
    ASSERT_TRUE(t.lChkReg(-1));
    // The number of open areas before editing is the baseline the close at the end must return to.
    const std::size_t areas = t.anArea.size();
    ASSERT_TRUE(t.lEdita(nullptr, 0, -1, true));
    QWidget* d = editor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(fromQString(d->windowTitle()), "Produção de Conclusão Geral"_w);
    EXPECT_EQ(dados::semBrancos(cabecalho(d)), "");
    // A second opening brings the same editor forward and opens no area.
    const std::size_t open = t.anArea.size();
    EXPECT_TRUE(t.lEdita(nullptr, 0, -1, true));
    EXPECT_EQ(t.anArea.size(), open);
    // For viewing, while the editor holds the record: nothing.
    EXPECT_FALSE(t.lEdita(nullptr, 0, -1, false));
    EXPECT_EQ(t.anArea.size(), open);

    // Typing writes only the deciphered backup BKPTEXTO. TEXTO stays empty and no notification is
    // sent.
    digita(d, QString(30, QChar('x')));
    auto r = registro(t);
    EXPECT_EQ(r["BKPTEXTO"], std::string(30, 'x'));
    EXPECT_EQ(r["TEXTO"], "");
    EXPECT_TRUE(notified.empty()); // a backup notifies nothing

    // Salvar moves the text into TEXTO, empties the backup, and stamps NUMEX 7 and a 14-character
    // DHATZ. The header then shows the examiner and the update time, and exactly one notification
    // of kind 2 is sent.
    botao(d, "Salvar")->click();
    r = registro(t);
    EXPECT_EQ(r["TEXTO"], std::string(30, 'x'));
    EXPECT_EQ(r["BKPTEXTO"], "");
    EXPECT_EQ(r["NUMEX"], "7");
    EXPECT_EQ(r["DHATZ"].size(), 14u);
    EXPECT_EQ(cabecalho(d), "Ex: 00007 - " + dados::semBrancos(CINIEXPROTEGIDA(7)) +
                                "     Última atualização: "_w + CDHPARATXT(r["DHATZ"]));
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0].second, 2);

    // A short text is refused with the table's message and nothing is saved.
    auto* m = d->findChild<QPlainTextEdit*>();
    m->setFocus();
    // selectAll makes the typed keys replace the whole text, leaving "abc", which
    // lTextoConclusaoOk rejects.
    m->selectAll();
    for (const char c : {'a', 'b', 'c'})
        QTest::sendKeyEvent(QTest::KeyAction::Click, m, Qt::Key_unknown, QString(QChar(c)),
                            Qt::NoModifier);
    EXPECT_EQ(m->toPlainText(), "abc");
    botao(d, "Ok")->click();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().texto,
              "O texto da conclusão geral é mandatório, com pelo menos 10 letras."_w);
    EXPECT_EQ(registro(t)["TEXTO"], std::string(30, 'x'));
    EXPECT_TRUE(d->isVisible());

    // "Form. 8" without the reports tells so.
    messages.clear();
    botao(d, "Form. 8")->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].tipo, Mensagem::Tipo::Informacao);

    // Closing without saving ("Sim") empties the backup and releases the record.
    digita(d, "y");
    // Closing sends the close through the editor's own handling; processEvents lets it finish
    // before the record is checked.
    d->close();
    QApplication::processEvents();
    EXPECT_EQ(registro(t)["BKPTEXTO"], "");
    EXPECT_EQ(t.anArea.size(), areas);
    EXPECT_TRUE(t.aaInfoEdicao.empty());
    // lTrava(1) succeeding shows the editor released the slot it held.
    EXPECT_TRUE(t.lTrava(1));
    t.nDestrava(1);
}

TEST_F(GeneralConclusion, ASaveThatFailsKeepsTheDialogAndTheText) {
    auto& t = cria(false);
    ASSERT_TRUE(t.lChkReg(-1));
    ASSERT_TRUE(t.lEdita(nullptr, 0, -1, true));
    QWidget* d = editor();
    ASSERT_NE(d, nullptr);
    digita(d, QString::fromUtf8("Conclusão da equipe"));
    // A second area holds the engine's lock of the record.
    const int holder = t.nAbre();
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(table::area(holder)->lockRecord(1));
    botao(d, "Ok")->click();
    QApplication::processEvents();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().tipo, Mensagem::Tipo::Alerta);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(fromQString(d->findChild<QPlainTextEdit*>()->toPlainText()), "Conclusão da equipe"_w);
    // After the failed save, the typed text is kept in the dialog and Salvar stays enabled, so a
    // later Ok can still save it.
    EXPECT_TRUE(botao(d, "Salvar")->isEnabled());
    EXPECT_EQ(registro(t)["TEXTO"], "");
    table::area(holder)->unlockRecord(1);
    t.lFecha(holder);
    botao(d, "Ok")->click();
    QApplication::processEvents();
    EXPECT_EQ(registro(t)["TEXTO"], "Conclusão da equipe"_w);
}

TEST_F(GeneralConclusion, TypingSurvivesAKilledProgram) {
    auto& t = cria(false);
    ASSERT_TRUE(t.lChkReg(-1));
    // The child types and then kills itself with SIGKILL, so no close or save handling runs. Only
    // what typing wrote to BKPTEXTO can survive.
    const pid_t child = spawn([&] {
        if (!t.lEdita(nullptr, 0, -1, true)) return false;
        QWidget* d = editor();
        if (!d) return false;
        digita(d, QString::fromUtf8("ação") + QString(26, QChar('z')));
        ::kill(::getpid(), SIGKILL);
        return true;
    });
    EXPECT_FALSE(succeeded(child));
    // The killed copy's slot is free again once its lock file entry is cleared by its user's
    // next start; here the same user opens again.
    t.nDestrava(1);
    // Reopening finds the backup. The editor shows it with the recovered-content header and Salvar
    // enabled, since it is not saved yet.
    ASSERT_TRUE(t.lEdita(nullptr, 0, -1, true));
    QWidget* d = editor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(cabecalho(d), "(CONTEÚDO RECUPERADO AINDA NÃO SALVO)"_w);
    EXPECT_TRUE(botao(d, "Salvar")->isEnabled());
    EXPECT_EQ(d->findChild<QPlainTextEdit*>()->toPlainText(),
              QString::fromUtf8("ação") + QString(26, QChar('z')));
}

TEST_F(GeneralConclusion, AnotherCopyHoldingTheEditorRefusesIt) {
    auto& t = cria(false);
    ASSERT_TRUE(t.lChkReg(-1));
    const auto opened = data.path() / "aberto";
    const auto done = data.path() / "feito";
    // The two files form a handshake: the child writes "aberto" once it holds the editor and waits
    // for "feito" before it ends. The parent therefore tries while the other copy certainly holds
    // the record.
    const pid_t child = spawn([&] {
        CONGERDBF other;
        other.Cria(nullptr, fromPath(data.path()), 9, false);
        if (!other.lEdita(nullptr, 0, -1, true)) return false;
        writeFileBytes(opened, "1");
        waitForFile(done);
        return true;
    });
    waitForFile(opened);
    // While another process edits the record, both editing and viewing are refused, and no editor
    // window opens here.
    EXPECT_FALSE(t.lEdita(nullptr, 0, -1, true));
    EXPECT_FALSE(t.lEdita(nullptr, 0, -1, false));
    EXPECT_EQ(editor(), nullptr);
    writeFileBytes(done, "1");
    EXPECT_TRUE(succeeded(child));
}

} // namespace
} // namespace vorlap::test
