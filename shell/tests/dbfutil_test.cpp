// The table tool's dialog driven as the developer does: the path typed, "Submeter" pressed, the
// answer read; the group disabled while a script runs; a new dialog each call.
#include "platform/table/workarea.h"
#include "shell/dbfutil.h"
#include "shell/servicos.h"
#include "support/qtext.h"
#include "support/textutil.h"
#include "testsupport/testsupport.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace vorlap {
namespace {

namespace fs = std::filesystem;

// Records the enabled state each time it changes.
class EnabledSpy : public QObject {
public:
    // One entry per EnabledChange event, in the order they arrive; a single script run is expected
    // to record exactly {false, true}.
    std::vector<bool> states;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::EnabledChange)
            states.push_back(static_cast<QWidget*>(o)->isEnabled());
        // Returning false only watches the event, so the group still handles it; returning true
        // would swallow the change.
        return false;
    }
};

// A script with CRLF lines that defines EXEMPLO with three fields, including XM 10, which the
// answer reports as (M, 10, 0). It writes one record whose NOTA memo spans two lines between #MEMO
// and #FIMMEMO, and ends with #FIMSCRIPT. The test then expects EXEMPLO.DBF and EXEMPLO.DBT in the
// temporary folder.
const std::string kExemplo = "* table of examples\r\n"
                             "#DBF EXEMPLO\r\n"
                             "CODIGO C 3\r\n"
                             "VALOR N 5 1\r\n"
                             "NOTA XM 10\r\n"
                             "#FIMDBF\r\n"
                             "#REG\r\n"
                             "CODIGO 001\r\n"
                             "VALOR 12.5\r\n"
                             "NOTA #MEMO\r\n"
                             "first line of the note\r\n"
                             "second line\r\n"
                             "#FIMMEMO\r\n"
                             "#FIMSCRIPT\r\n";

class DbfUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog's path field starts with this folder, which TheExampleScriptThenAgain checks.
        defineDirExe(fromPath(dir_.path()));
        // Every message text is collected and answered with 1. The previous sink is kept so
        // TearDown can restore it after checking that nothing arrived.
        sinkAntes_ = installMessageSink([this](const Mensagem& m) {
            mensagens_.push_back(m.texto);
            return 1;
        });
    }
    void TearDown() override {
        // The tool talks only through its answer box.
        EXPECT_EQ(mensagens_, std::vector<std::string>{});
        installMessageSink(std::move(sinkAntes_));
        // A QPointer turns null once its dialog is destroyed, so only dialogs that are still alive
        // and not yet finished are ended here.
        for (QPointer<CAIXADIALOGOVORLANE>& d : dialogs_)
            if (d && !d->lFinalizado) d->lFim();
        // Closes any table a failing test left open before the folder setting is cleared.
        table::closeAllAreas();
        defineDirExe({});
    }
    QWidget* abre() {
        // A null result is still stored; TearDown skips it because its QPointer is null.
        CAIXADIALOGOVORLANE* d = DBFUTIL();
        dialogs_.push_back(d);
        return d ? d->oC3.data() : nullptr;
    }
    // Types the path, presses "Submeter" and answers the answer box's text.
    static std::string submete(QWidget* dlg, const std::string& path) {
        auto* field = dlg->findChild<QLineEdit*>("arquivo");
        field->setFocus();
        // Selecting everything and deleting it clears the text already in the field, such as the
        // starting folder, so the typed path replaces it rather than being appended.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, toQString(path));
        // The answer box is read as soon as click returns, so the run must finish inside the
        // click.
        dlg->findChild<QPushButton*>("submeter")->click();
        return fromQString(dlg->findChild<QPlainTextEdit*>("resposta")->toPlainText());
    }

    test::TempDir dir_;
    MessageSink sinkAntes_;
    std::vector<std::string> mensagens_;
    std::vector<QPointer<CAIXADIALOGOVORLANE>> dialogs_;
};

TEST_F(DbfUtilTest, TheExampleScriptThenAgain) {
    QWidget* dlg = abre();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(),
              QString::fromUtf8("Geração de tabela DBF a partir de arquivo texto"));
    EXPECT_EQ(dlg->findChild<QLineEdit*>("arquivo")->text().trimmed(),
              toQString(fromPath(dir_.path())));
    const std::string script = fromPath(dir_ / "exemplo.txt");
    ASSERT_TRUE(test::writeFileBytes(dir_ / "exemplo.txt", kExemplo));

    auto* group = dlg->findChild<QGroupBox*>("grupo");
    ASSERT_NE(group, nullptr);
    // The spy is installed only around this one submission, so the states it records come from
    // this run alone.
    EnabledSpy spy;
    group->installEventFilter(&spy);
    const std::string table = fromPath(dir_ / "EXEMPLO.DBF");
    const std::string answer = submete(dlg, script);
    group->removeEventFilter(&spy);
    EXPECT_EQ(spy.states, (std::vector<bool>{false, true}));
    EXPECT_TRUE(group->isEnabled());
    EXPECT_EQ(answer, "Arquivo " + table +
                          " criado e aberto com esta estrutura:\n"
                          "    CODIGO\t(C, 3, 0)\n"
                          "    VALOR\t(N, 5, 1)\n"
                          "    NOTA\t(M, 10, 0)\n"
                          "Criando registro 1\n" +
                          "Término normal com #FIMSCRIPT"_w + "\n");
    ASSERT_TRUE(fs::exists(dir_ / "EXEMPLO.DBT"));

    // Opens the created table in the lowest free area to read back what the script wrote.
    table::selectArea(table::lowestFreeArea());
    ASSERT_TRUE(table::useTable(table, "T", false, true));
    table::WorkArea* a = table::currentArea();
    ASSERT_EQ(a->recCount(), 1);
    a->goTop();
    EXPECT_EQ(a->fieldGet("CODIGO").text(), "001");
    EXPECT_EQ(a->fieldGet("VALOR").number(), 12.5);
    // The memo holds both note lines joined by CRLF, with no trailing break, as CCRIPTO returns
    // them.
    EXPECT_EQ(a->fieldGet("NOTA").text(), CCRIPTO("first line of the note\r\nsecond line"));
    table::closeArea(a->number());

    // The bytes are kept so the refused second run can be shown to leave both files untouched.
    const std::string dbf = test::readFileBytes(dir_ / "EXEMPLO.DBF");
    const std::string dbt = test::readFileBytes(dir_ / "EXEMPLO.DBT");
    EXPECT_EQ(submete(dlg, script), "Erro: Arquivo " + table + " já existe"_w + "\n");
    EXPECT_EQ(test::readFileBytes(dir_ / "EXEMPLO.DBF"), dbf);
    EXPECT_EQ(test::readFileBytes(dir_ / "EXEMPLO.DBT"), dbt);
}

TEST_F(DbfUtilTest, EmptyAndMissingPathsAnswerWithoutRunning) {
    QWidget* dlg = abre();
    ASSERT_NE(dlg, nullptr);
    // A path made only of spaces counts as empty.
    EXPECT_EQ(submete(dlg, "   "), "Informe caminho e nome do arquivo texto\n");
    const std::string missing = fromPath(dir_ / "nada.txt");
    // The leading spaces are dropped: the answer names the path without them.
    EXPECT_EQ(submete(dlg, "  " + missing), "Arquivo " + missing + " não encontrado"_w + "\n");
    // A folder is no script either.
    EXPECT_EQ(submete(dlg, fromPath(dir_.path())),
              "Arquivo " + fromPath(dir_.path()) + " não encontrado"_w + "\n");
}

TEST_F(DbfUtilTest, EveryCallOpensANewDialog) {
    QWidget* first = abre();
    QWidget* second = abre();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // Each keeps its own answer.
    submete(first, "");
    EXPECT_TRUE(second->findChild<QPlainTextEdit*>("resposta")->toPlainText().isEmpty());
}

} // namespace
} // namespace vorlap
