// The editors of the conclusions per criterion and of the introductions: titles, headers and
// context, the backup every 30 changes emptied by a real save, the short-text message, one
// editor per record (the two introductions share theirs), typing that survives a killed
// program, and another program copy holding an editor.

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/concritdbf.h"
#include "data/textos/introsdbf.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/textutil.h"
#include "testsupport/data/critfixture.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/dialogos.h"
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

// A fixture for the GUI tests. It puts the CRITTST tree in a resource folder and the conclusion
// and introduction tables of examiner 7 in a data folder. A message sink records every message and
// answers with resposta, and the active-window query reports active.
struct TeamTexts : GuiTest {
    // res receives the criteria tree and becomes the resource folder; data holds the team tables.
    TempDir res, data;
    // This member is initialised before the constructor body changes the folder, so it holds the
    // folder the destructor has to restore.
    std::string savedFolder = CDIRRECURSOS();
    std::vector<Mensagem> messages;
    // Holds the sink that was installed before this fixture; the destructor puts it back.
    MessageSink previous;
    BASEVORLANE base;
    // Every notification from either table, as record and kind; a save shows up as kind 2.
    std::vector<std::pair<long, int>> notified;
    QWidget* active = nullptr;
    // A value of 0 declines a confirmation.
    int resposta = 1; // the answer to every question

    TeamTexts() {
        setResourceFolder(fromPath(res.path()));
        previous = installMessageSink([this](const Mensagem& m) {
            messages.push_back(m);
            return resposta;
        });
        installActiveWindowQuery([this] { return active; });
        // The examiner number matches the 7 given to each table's Cria; saves record it in NUMEX,
        // and the destructor resets it to 0.
        NEXSIS = 7;
        EXPECT_TRUE(escreveCritTst(res.path()));
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, 7, "CRITTST");
        base.oConCrit = std::make_unique<CONCRITDBF>();
        base.oConCrit->Cria(&base, fromPath(data.path()), 7);
        base.oConCrit->nAcaoNotificacao(
            [this](int, long record, int kind) { notified.emplace_back(record, kind); });
        base.oIntros = std::make_unique<INTROSDBF>();
        base.oIntros->Cria(&base, fromPath(data.path()), 7);
        base.oIntros->nAcaoNotificacao(
            [this](int, long record, int kind) { notified.emplace_back(record, kind); });
    }
    ~TeamTexts() override {
        // Open dialogs are closed and their events processed first, so their closing work runs
        // while the tables are still open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QApplication::processEvents();
        base.oConCrit->Fim();
        base.oIntros->Fim();
        // oComRa is created only by the test of the "Automático" button.
        if (base.oComRa) base.oComRa->Fim();
        base.oCrit->Fim();
        OPARMSIS.reset();
        installActiveWindowQuery(nullptr);
        installMessageSink(std::move(previous));
        setResourceFolder(savedFolder);
        NEXSIS = 0;
    }
    // The list window's area on the conclusion of criterion 1.
    int areaLista(const std::string& code = "1") {
        // Opens a new area on the conclusion table, sets index order 1 and seeks dados::cStrN(-1,
        // 4) followed by the criterion code; the caller closes the area with lFecha.
        const int area = base.oConCrit->nAbre();
        table::area(area)->setOrder(1);
        EXPECT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(-1, 4) + code));
        return area;
    }
    std::map<std::string, std::string> conclusao(const std::string& code = "1") {
        // Returns an empty map when the area is not ok or the record is missing; reading a key
        // with [] then yields an empty string rather than failing.
        dados::AreaPropria a(*base.oConCrit, 1);
        std::map<std::string, std::string> r;
        if (!a.ok() || !dados::lBusca(*a, dados::cStrN(-1, 4) + code)) return r;
        // The two texts are read with cCampoDecripto, and DHATZ is read with its blanks removed.
        r["TEXTO"] = dados::cCampoDecripto(*a, "TEXTO");
        r["BKPTEXTO"] = dados::cCampoDecripto(*a, "BKPTEXTO");
        r["DHATZ"] = dados::semBrancos(dados::cCampo(*a, "DHATZ"));
        r["NUMEX"] = std::to_string(static_cast<int>(dados::nCampo(*a, "NUMEX")));
        return r;
    }
    // A comment of the team's report of examiner 7, written as stored.
    void comentarioRA(const std::string& code, const std::string& topic, int sign,
                      const std::string& text, bool voided) {
        dados::AreaPropria a(*base.oComRa, 1);
        ASSERT_TRUE(a.ok());
        // The filler chains every fieldPut with &&, so it returns false at the first field that
        // fails; the caller only checks that a positive record number comes back.
        const long n = dados::nNovoRegistroSeFalta(
            *base.oComRa, *a, [] { return true; },
            [&](table::WorkArea& w) {
                return w.fieldPut("NUMCAND", -1) && w.fieldPut("NUMEX", 7) &&
                       w.fieldPut("CODRA", code) &&
                       w.fieldPut("CODGRUPORA", "00007" + code + "a") &&
                       w.fieldPut("CODCRIT", topic) && w.fieldPut("PFOM", sign) &&
                       dados::GravaCripto(w, "TEXTO", text) && w.fieldPut("IGNRA", Value(voided));
            });
        EXPECT_GT(n, 0);
    }
    std::map<std::string, std::string> introducao() {
        dados::AreaPropria a(*base.oIntros, 1);
        std::map<std::string, std::string> r;
        // The introductions are found by dados::cStrN(-1, 4) alone, with no criterion code; one
        // record holds both texts side by side, with suffixes 1 and 2.
        if (!a.ok() || !dados::lBusca(*a, dados::cStrN(-1, 4))) return r;
        for (const char* f : {"TEXTO1", "BKPTEXTO1", "TEXTO2", "BKPTEXTO2"})
            r[f] = dados::cCampoDecripto(*a, f);
        for (const char* f : {"DHATZ1", "DHATZ2"})
            r[f] = dados::semBrancos(dados::cCampo(*a, f));
        for (const char* f : {"NUMEX1", "NUMEX2"})
            r[f] = std::to_string(static_cast<int>(dados::nCampo(*a, f)));
        return r;
    }
    // Returns the first visible top-level window that holds a plain-text editor; editores checks
    // that only one such window is open.
    static QWidget* editor() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QPlainTextEdit*>()) return w;
        return nullptr;
    }
    static int editores() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QPlainTextEdit*>()) ++n;
        return n;
    }
    // Captions must match exactly; null comes back when none does, so callers that click the
    // result rely on the button existing.
    static QAbstractButton* botao(QWidget* d, const std::string& caption) {
        for (auto* b : d->findChildren<QAbstractButton*>())
            if (b->text() == toQString(caption)) return b;
        return nullptr;
    }
    // Returns the text of the first QLabel found, or empty text when the window has none.
    static std::string cabecalho(QWidget* d) {
        for (auto* l : d->findChildren<QLabel*>())
            return fromQString(l->text());
        return {};
    }
    // Sends each character as a key event, so the editor receives the same events as real typing.
    // With replace set, everything is selected first and the typing overwrites it; otherwise the
    // cursor goes to the end and the text is appended.
    static void digita(QWidget* d, const QString& s, bool replace = false) {
        auto* m = d->findChild<QPlainTextEdit*>();
        m->setFocus();
        if (replace)
            m->selectAll();
        else
            m->moveCursor(QTextCursor::End);
        for (const QChar c : s)
            QTest::sendKeyEvent(QTest::KeyAction::Click, m, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
};

TEST_F(TeamTexts, TheConclusionEditorSavesEmptiesItsBackupAndNotifies) {
    // This must succeed before areaLista, whose seek expects to find the record of criterion 1.
    ASSERT_TRUE(base.oConCrit->lChkRegs(-1));
    const int area = areaLista();
    // Kept to match against the notification and the record lock.
    const long record = table::area(area)->recNo();
    ASSERT_TRUE(base.oConCrit->lEdita(nullptr, area, true));
    QWidget* d = editor();
    ASSERT_NE(d, nullptr);
    // The title is built with CTRADUZTOKEN and cNomeCrit, so it follows the tree's terminology.
    EXPECT_EQ(fromQString(d->windowTitle()), "Produção de Conclusão para "_w +
                                                 CTRADUZTOKEN("o criterio") + " 1 " +
                                                 base.oCrit->cNomeCrit("1"));
    // Nothing has been saved yet, so the header is blank.
    EXPECT_EQ(dados::semBrancos(cabecalho(d)), "");
    // lEdita is called without its fourth argument here, and no "Automático" button is shown; the
    // next test passes that argument.
    EXPECT_EQ(botao(d, "Automático"), nullptr);
    // The dialog tells which criterion it works on.
    active = d;
    JANELA* w = nullptr;
    std::string id;
    int number = 0;
    Value code;
    CONTEXTO(w, id, number, "CODCRIT", code);
    EXPECT_EQ(id, "EditaConclCrit/1");
    EXPECT_EQ(code, Value(std::string("1")));
    // Opened again in the same mode: the same editor; for viewing: nothing.
    EXPECT_TRUE(base.oConCrit->lEdita(nullptr, area, true));
    EXPECT_FALSE(base.oConCrit->lEdita(nullptr, area, false));
    EXPECT_EQ(editores(), 1);

    // The nine letters of "conclusão" plus 21 x's make 30 key events, the count at which the
    // backup is written; nothing is notified before a save.
    digita(d, QString::fromUtf8("conclusão") + QString(21, QChar('x')));
    auto r = conclusao();
    EXPECT_EQ(r["BKPTEXTO"], "conclusão"_w + std::string(21, 'x'));
    EXPECT_TRUE(notified.empty());

    // A save writes TEXTO, empties BKPTEXTO, records NUMEX from NEXSIS, stamps DHATZ and notifies
    // once, with kind 2 for this record.
    botao(d, "Salvar")->click();
    r = conclusao();
    EXPECT_EQ(r["TEXTO"], "conclusão"_w + std::string(21, 'x'));
    EXPECT_EQ(r["BKPTEXTO"], ""); // a real save leaves no older backup behind
    EXPECT_EQ(r["NUMEX"], "7");
    // After a save, the header shows the examiner number padded to five digits, the protected
    // initials and the update time taken from DHATZ.
    EXPECT_EQ(cabecalho(d), "Ex: 00007 - " + dados::semBrancos(CINIEXPROTEGIDA(7)) +
                                "     Última atualização: "_w + CDHPARATXT(r["DHATZ"]));
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0], std::make_pair(record, 2));

    // A short text: the table's message and nothing saved.
    auto* m = d->findChild<QPlainTextEdit*>();
    // "abc", a line break and "de" make five letters, under the ten the message asks for.
    digita(d, "abc", true);
    QTest::sendKeyEvent(QTest::KeyAction::Click, m, Qt::Key_Return, QString("\r"), Qt::NoModifier);
    digita(d, "de");
    // Ok is refused as well: the dialog stays open and the stored text is unchanged.
    botao(d, "Ok")->click();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().texto,
              "O texto da conclusão é mandatório, com pelo menos 10 letras."_w);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(conclusao()["TEXTO"], "conclusão"_w + std::string(21, 'x'));

    // Closing without saving ("Sim"): the record is free again and the list's area stays.
    d->close();
    QApplication::processEvents();
    EXPECT_EQ(conclusao()["BKPTEXTO"], "");
    // aaInfoEdicao is empty once the editor has closed, and lTrava succeeding shows the record
    // lock was released; the lock is dropped again right away.
    EXPECT_TRUE(base.oConCrit->aaInfoEdicao.empty());
    EXPECT_NE(table::area(area), nullptr);
    EXPECT_TRUE(base.oConCrit->lTrava(record));
    base.oConCrit->nDestrava(record);
    active = nullptr;
    base.oConCrit->lFecha(area);
}

// The button "Automático" of an editing dialog that asks for it: after a confirmation (Enter
// answers "Não") the text becomes the criterion's team comments signed ++ and --, voided ones
// and those of other criteria left out, as one change that can be undone and saved. The list
// window never asks for it, and a viewer has none.
TEST_F(TeamTexts, TheAutomaticButtonOpensTheTextWithTheTeamsCommentsAfterAConfirmation) {
    // cIniRA supplies the "RAE" in the confirmation text.
    auto parms = std::make_unique<PARMSISTEMA>();
    parms->cIniRA = "RAE";
    OPARMSIS = std::move(parms);
    // The comment table lives in the same data folder; the fixture's destructor ends it when it is
    // present.
    base.oComRa = std::make_unique<COMRADBF>();
    base.oComRa->Cria(&base, fromPath(data.path()), 7, nullptr);
    // The signs use the mark codes of CPFOMPARAC: 1 is "++", 3 is "-" and 4 is "--". Only 001 and
    // 002 qualify: 003 is voided, 004 is signed "-" and 005 belongs to criterion 8.
    comentarioRA("001", "1.1-1", 4, "Fraco em riscos.", false);
    // The leading blanks and the trailing line break are left out of the text built from this
    // comment.
    comentarioRA("002", "1.1-1", 1, "  Forte em valores.\r\n", false);
    comentarioRA("003", "1.1-1", 1, "Forte, mas anulado.", true);
    comentarioRA("004", "1.1-2", 3, "Uma melhoria apenas.", false);
    comentarioRA("005", "8.1-1", 1, "De outro critério."_w, false);
    ASSERT_TRUE(base.oConCrit->lChkRegs(-1));
    const int area = areaLista("1");
    // The first pass views while asking for the button, and the second edits without asking;
    // neither window shows the button.
    for (const bool edit : {false, true}) {
        ASSERT_TRUE(base.oConCrit->lEdita(nullptr, area, edit, !edit));
        QWidget* d = editor();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(botao(d, "Automático"_w), nullptr) << edit;
        d->close();
        QApplication::processEvents();
    }
    ASSERT_TRUE(base.oConCrit->lEdita(nullptr, area, true, true));
    QWidget* d = editor();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(botao(d, "Automático"_w), nullptr);
    auto* memo = d->findChild<QPlainTextEdit*>();
    digita(d, QString::fromUtf8("Texto digitado."));
    const std::string typed = fromQString(memo->toPlainText());

    messages.clear();
    // The sink now answers 0 and declines, so exactly one confirmation is recorded and the typed
    // text stays.
    resposta = 0;
    botao(d, "Automático"_w)->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].tipo, Mensagem::Tipo::Confirmacao);
    EXPECT_EQ(messages[0].texto,
              "Este recurso inicializa o texto da conclusão com os comentários do RAE "_w +
                  CTRADUZTOKEN("do criterio") +
                  " 1 sinalizados com ++ e --.\r\rDeseja prosseguir?");
    EXPECT_EQ(fromQString(memo->toPlainText()), typed);

    // "++" comments come before "--" ones even though 001, signed "--", was written first; the
    // stored text separates paragraphs with "\r\n" while the editor shows "\n".
    const std::string abertura = "[1.1-1 ++] Forte em valores.\r\n\r\n[1.1-1 --] Fraco em riscos.";
    const std::string mostrada = "[1.1-1 ++] Forte em valores.\n\n[1.1-1 --] Fraco em riscos.";
    resposta = 1;
    botao(d, "Automático"_w)->click();
    EXPECT_EQ(fromQString(memo->toPlainText()), mostrada);
    // Replacing the text counts as a change, so Salvar becomes enabled.
    EXPECT_TRUE(botao(d, "Salvar")->isEnabled());
    // One undo brings back what was typed.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fromQString(memo->toPlainText()), typed);
    botao(d, "Automático"_w)->click();
    EXPECT_EQ(fromQString(memo->toPlainText()), mostrada);
    botao(d, "Salvar")->click();
    EXPECT_EQ(conclusao()["TEXTO"], abertura);
    // After the save, Salvar stays disabled until the text changes again.
    EXPECT_FALSE(botao(d, "Salvar")->isEnabled());
    d->close();
    QApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
    base.oConCrit->lFecha(area);
}

TEST_F(TeamTexts, ConclusionTypingSurvivesAKilledProgram) {
    ASSERT_TRUE(base.oConCrit->lChkRegs(-1));
    // spawn runs the lambda in a child process. "reação" (six letters) plus 24 z's makes 30 key
    // events, enough for the backup. SIGKILL then ends the child before any close or save code can
    // run.
    const pid_t child = spawn([&] {
        const int area = areaLista();
        if (!base.oConCrit->lEdita(nullptr, area, true)) return false;
        QWidget* d = editor();
        if (!d) return false;
        digita(d, QString::fromUtf8("reação") + QString(24, QChar('z')));
        ::kill(::getpid(), SIGKILL);
        return true;
    });
    // A child killed by SIGKILL does not count as succeeded.
    EXPECT_FALSE(succeeded(child));
    // The killed copy's slot is freed by its user's next start; here the same user opens.
    base.oConCrit->nDestrava(1);
    const int area = areaLista();
    ASSERT_TRUE(base.oConCrit->lEdita(nullptr, area, true));
    QWidget* d = editor();
    ASSERT_NE(d, nullptr);
    // The recovered text is shown with this header and counts as unsaved, so Salvar is enabled at
    // once.
    EXPECT_EQ(cabecalho(d), "(CONTEÚDO RECUPERADO AINDA NÃO SALVO)"_w);
    EXPECT_TRUE(botao(d, "Salvar")->isEnabled());
    EXPECT_EQ(d->findChild<QPlainTextEdit*>()->toPlainText(),
              QString::fromUtf8("reação") + QString(24, QChar('z')));
    d->close();
    QApplication::processEvents();
    base.oConCrit->lFecha(area);
}

TEST_F(TeamTexts, AnotherCopyHoldingAConclusionEditorRefusesIt) {
    ASSERT_TRUE(base.oConCrit->lChkRegs(-1));
    // Two marker files keep the processes in step: the child writes "aberto" once its editor is
    // open, then waits for "feito" before it returns.
    const auto opened = data.path() / "aberto";
    const auto done = data.path() / "feito";
    const pid_t child = spawn([&] {
        CONCRITDBF other;
        // The other copy opens the same data folder under examiner 9.
        other.Cria(&base, fromPath(data.path()), 9);
        const int area = other.nAbre();
        if (!dados::lBusca(*table::area(area), dados::cStrN(-1, 4) + "1")) return false;
        if (!other.lEdita(nullptr, area, true)) return false;
        writeFileBytes(opened, "1");
        waitForFile(done);
        return true;
    });
    waitForFile(opened);
    const int area = areaLista();
    // While the child holds the editor, both editing and viewing are refused and no window opens.
    EXPECT_FALSE(base.oConCrit->lEdita(nullptr, area, true));
    EXPECT_FALSE(base.oConCrit->lEdita(nullptr, area, false));
    EXPECT_EQ(editor(), nullptr);
    writeFileBytes(done, "1");
    // The child succeeds only if its own lEdita returned true.
    EXPECT_TRUE(succeeded(child));
    base.oConCrit->lFecha(area);
}

TEST_F(TeamTexts, TheTwoIntroductionsShareTheirRecord) {
    ASSERT_TRUE(base.oIntros->lChkReg(-1));
    EXPECT_EQ(base.oIntros->oDlgEdita(nullptr, 0, 5, false, true), nullptr); // no record
    // The open editor holds an area of its own; this count shows it is added and later released.
    const std::size_t areas = base.oIntros->anArea.size();
    int ended = 0;
    // The fourth argument true selects the text after the visit, stored in the fields ending in 2,
    // and the callback counts the times the editor ends.
    CAIXADIALOGOVORLANE* dlg =
        base.oIntros->oDlgEdita(nullptr, 0, -1, true, true, [&] { ++ended; });
    ASSERT_NE(dlg, nullptr);
    QWidget* d = editor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(fromQString(d->windowTitle()),
              "Produção de Introdução Geral para Consenso Pós-Visita"_w);
    // The same editor again; the other text, or viewing, while it is open: nothing.
    EXPECT_EQ(base.oIntros->oDlgEdita(nullptr, 0, -1, true, true), dlg);
    EXPECT_EQ(base.oIntros->oDlgEdita(nullptr, 0, -1, false, true), nullptr);
    EXPECT_EQ(base.oIntros->oDlgEdita(nullptr, 0, -1, true, false), nullptr);
    EXPECT_EQ(editores(), 1);
    // The editor's own area is the one extra area.
    EXPECT_EQ(base.oIntros->anArea.size(), areas + 1);

    // The backup is written to BKPTEXTO2 only, leaving BKPTEXTO1 empty.
    digita(d, QString(30, QChar('p')));
    EXPECT_EQ(introducao()["BKPTEXTO2"], std::string(30, 'p'));
    EXPECT_EQ(introducao()["BKPTEXTO1"], "");
    // Too short: the introductions' message.
    digita(d, "curta", true);
    botao(d, "Salvar")->click();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().texto,
              "O texto da Introdução Geral é mandatório, com pelo menos 10 letras."_w);
    digita(d, QString::fromUtf8("Introdução após a visita"), true);
    // Ok saves and closes the editor. After the events are processed, the end callback has run
    // once, the area is released and a notification of kind 2 has arrived.
    botao(d, "Ok")->click();
    QApplication::processEvents();
    const auto r = introducao();
    EXPECT_EQ(r.at("TEXTO2"), "Introdução após a visita"_w);
    EXPECT_EQ(r.at("BKPTEXTO2"), "");
    EXPECT_EQ(r.at("NUMEX2"), "7");
    EXPECT_EQ(r.at("DHATZ2").size(), 14u);
    // The text before the visit is untouched: empty, with NUMEX1 at 0 and no stamp.
    EXPECT_EQ(r.at("TEXTO1"), "");
    EXPECT_EQ(r.at("NUMEX1"), "0");
    EXPECT_EQ(r.at("DHATZ1"), "");
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(base.oIntros->anArea.size(), areas);
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0].second, 2);

    // Now the text before the visit can be opened, for viewing, with its empty header.
    ASSERT_NE(base.oIntros->oDlgEdita(nullptr, 0, -1, false, false), nullptr);
    d = editor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(fromQString(d->windowTitle()), "Visualização de Introdução Geral para Consenso"_w);
    EXPECT_EQ(dados::semBrancos(cabecalho(d)), "");
    // A viewer offers "Fechar"; the fixture's destructor closes the window.
    EXPECT_TRUE(botao(d, "Fechar"));
}

} // namespace
} // namespace vorlap::test
