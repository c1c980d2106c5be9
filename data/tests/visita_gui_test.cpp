// The entry dialogs of the visit locations and contacts driven as a user would.

#include "data/base/registros.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/data/datafixture.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace vorlap::test {
namespace {

// Fixture that builds a base with only the locations and contacts tables, owned by examiner 12,
// and drives their Qt dialogs through real key and mouse events.
class VisitaDialogos : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        base_.Cria();
        base_.oLocais = std::make_unique<LOCAISDBF>();
        base_.oLocais->Cria(&base_, folder(), 12);
        base_.oCargos = std::make_unique<CARGOSDBF>();
        base_.oCargos->Cria(&base_, folder(), 12);
    }
    void TearDown() override {
        // Visible top-level windows are closed and their events processed before the areas are
        // closed and the base ends.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QApplication::processEvents();
        table::closeAllAreas();
        base_.Fim();
        DataTest::TearDown();
    }
    // Finds a visible top-level window by its title; returns nullptr when none matches.
    static QWidget* aberta(const std::string& caption) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == toQString(caption)) return w;
        return nullptr;
    }
    // Clicks the first button whose text equals the caption; when none matches, a failure naming
    // the caption is recorded instead.
    static void clica(QWidget* w, const char* caption) {
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << caption;
    }
    static void digita(QLineEdit* e, const std::string& utf8) {
        // Select all then Delete clears the field through the widget itself, the way a user would.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        e->setFocus();
        // Each character is sent as a key click carrying its text with Key_unknown, so accented
        // letters reach the field as text.
        for (const QChar c : QString::fromUtf8(utf8.c_str()))
            QTest::sendKeyEvent(QTest::KeyAction::Click, e, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    BASEVORLANE base_;
};

TEST_F(VisitaDialogos, ANewLocationIsStoredUpperCase) {
    const int area = base_.oLocais->nAbre();
    ASSERT_TRUE(base_.oLocais->lEdita(true, nullptr, area));
    QWidget* dlg = aberta("Inclusão de Local de visita"_w);
    ASSERT_NE(dlg, nullptr);
    auto edits = dlg->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 1);
    // Typed in lower case; the stored value is upper case and padded to 30.
    digita(edits[0], "fábrica");
    clica(dlg, "Ok");
    QApplication::processEvents();
    EXPECT_EQ(base_.oLocais->acLocais(false),
              std::vector<std::string>{dados::cPad("FÁBRICA"_w, 30)});
    // The same again: refused, the dialog stays with the text.
    ASSERT_TRUE(base_.oLocais->lEdita(true, nullptr, area));
    dlg = aberta("Inclusão de Local de visita"_w);
    ASSERT_NE(dlg, nullptr);
    digita(dlg->findChildren<QLineEdit*>()[0], "Fábrica");
    clica(dlg, "Ok");
    // The duplicate is refused with one information message and the dialog stays open.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao),
              std::vector<std::string>{"Esse Local de visita já foi cadastrado."_w});
    clica(dlg, "Cancelar");
    EXPECT_EQ(base_.oLocais->acLocais(false).size(), 1u);
    base_.oLocais->lFecha(area);
}

TEST_F(VisitaDialogos, ChangingAContactHoldsItUntilTheDialogCloses) {
    const int area = base_.oCargos->nAbre();
    table::area(area)->goTop(); // COLABORADOR / Qualquer
    const long record = table::area(area)->recNo();
    ASSERT_TRUE(base_.oCargos->lEdita(false, nullptr, area));
    JANELA* open = nullptr;
    // lFocoEdicao finds the dialog already editing that record and hands back its window through
    // the last argument.
    ASSERT_TRUE(base_.oCargos->lFocoEdicao(record, Value(), &open));
    EXPECT_EQ(open->cTexto(), "Modificação de Contato para entrevista"_w);
    // While the dialog is open the record is locked, so a lock from here fails.
    EXPECT_FALSE(base_.oCargos->lTrava(record)); // held by the dialog
    auto edits = open->oC3->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 2);
    // The second edit is the contact; the role stays COLABORADOR.
    digita(edits[1], "Todos");
    clica(open->oC3, "Ok");
    QApplication::processEvents();
    // Once Ok closes the dialog no window edits that record any more, and it can be locked and
    // released again.
    EXPECT_FALSE(base_.oCargos->lFocoEdicao(record, Value()));
    ASSERT_TRUE(base_.oCargos->lTrava(record));
    base_.oCargos->nDestrava(record);
    EXPECT_EQ(base_.oCargos->acContatos("COLABORADOR", false),
              std::vector<std::string>{dados::cPad("Todos", 25)});
    base_.oCargos->lFecha(area);
}

} // namespace
} // namespace vorlap::test
