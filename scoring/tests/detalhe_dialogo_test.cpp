// The results editor and the level editor inside the real examiner-score dialog: the stored
// detail opens, OK writes it back byte for byte, and the score table reads what was written.

#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "scoring/getponestatro.h"
#include "scoring/getponpercmacfat.h"
#include "scoring/percentuais.h"
#include "scoring/sisponexc.h"
#include "scoring/sisponpqa.h"
#include "scoring/tests/scoringfix.h"
#include "support/valuetext.h"
#include "testsupport/data/avaliacaofixture.h"
#include "testsupport/toolkit/fakes.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vorlap::test {
namespace {

// Items 1.x process, 8.x results, at 500 points.
class CRITOITO : public CRITTESTE {
public:
    // Only the first character decides: an empty code is of no type, a leading '8' means a results
    // item, and anything else a process item.
    int nTipoCrit(const std::string& code) override {
        if (code.empty()) return 0;
        return code[0] == '8' ? 2 : 1;
    }
};

class DetalheDialogo : public AvaliacaoTest {
protected:
    void SetUp() override {
        JANELAAPLICATIVO::aoFimPrincipal() = nullptr;
        // Watchdog: after 20 seconds it closes every visible top-level window, so a dialog left
        // open by a failed step ends the test instead of blocking it.
        vigia = new QTimer;
        vigia->setSingleShot(true);
        QObject::connect(vigia, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) w->close();
        });
        vigia->start(20000);
        AvaliacaoTest::SetUp();
        // The dialog under test asks this hook for its editor. Keeping the dialog and the editor
        // lets the queued lambdas reach them; with examiner and candidate 0 the editor has no
        // recalculation.
        pontuacao.criaEditor = [this](JANELA* dialog, double score, const std::string& detail) {
            janela = dialog;
            editor = modelo->oGetPon(1, dialog, pontuacao.itemPedido, score, detail, 0, 0);
            return editor;
        };
    }
    void TearDown() override {
        // The watchdog is deleted before the pending events run, so it cannot fire into the next
        // test.
        delete vigia;
        QApplication::processEvents();
        AvaliacaoTest::TearDown();
    }
    static void clica(JANELA* w, const char* caption) {
        // Buttons are matched on their exact caption; a missing caption is recorded as a failure,
        // not a crash.
        for (auto* b : w->oC3->findChildren<QPushButton*>())
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << caption;
    }
    // The examiner's record of the item with a stored detail; its work area.
    int registro(const std::string& item, const std::string& detail) {
        EXPECT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
        const int area = base.oPonEx->nAbre();
        table::WorkArea* a = table::area(area);
        a->setOrder(1);
        // The key is the owner padded to 5 characters plus the item padded to 7, under index order
        // 1.
        EXPECT_TRUE(dados::lBusca(*a, dados::cStrN(kDono, 5) + dados::cPad(item, 7)));
        const long r = a->recNo();
        // The detail is written under a record lock and committed, so the editor opens with what
        // the table holds.
        EXPECT_TRUE(a->lockRecord(r));
        EXPECT_TRUE(a->fieldPut("DETPON1", Value(detail)));
        EXPECT_TRUE(a->commit());
        a->unlockRecord(r);
        return area;
    }
    std::string detalhe(int area) {
        table::WorkArea* a = table::area(area);
        // Re-reading the current record picks up what the dialog saved.
        a->goTo(a->recNo());
        return dados::semBrancosDireita(dados::cCampo(*a, "DETPON1"));
    }
    double perc(int area) {
        table::WorkArea* a = table::area(area);
        a->goTo(a->recNo());
        return dados::nCampo(*a, "PERC1");
    }

    FixedServices services;
    QTimer* vigia = nullptr;
    JANELA* janela = nullptr;
    EDITORPON* editor = nullptr;
    std::shared_ptr<CRITOITO> crit = std::make_shared<CRITOITO>();
    std::unique_ptr<SISPON> modelo;
};

TEST_F(DetalheDialogo, AResultsDetailComesBackByteForByte) {
    modelo = std::make_unique<SISPONRE>(crit, nullptr);
    const std::string stored = R"({{"m",100,{10,6,-1,4,3}},{"j",80,{10,4,-1,5,1,-1,0,-1}},)"
                               R"({"l",60,{8,2,-1,3,0,-1}},{"n",80,{5,2,3,0}}})";
    const int area = registro("8.1", stored);
    // A zero-delay shot runs once lEdita's modal dialog is showing, which lets the lambda act on
    // the open editor.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(dynamic_cast<GETPONESTATRO*>(editor), nullptr);
        clica(janela, "Ok");
    });
    EXPECT_TRUE(base.oPonEx->lEdita(nullptr, nullptr, area, false));
    EXPECT_EQ(detalhe(area), stored);
    // The stored detail gives 80 in PERC1.
    EXPECT_DOUBLE_EQ(perc(area), 80);

    // A count typed in the dialog reaches the table.
    QTimer::singleShot(0, [&] {
        auto* g = dynamic_cast<GETPONESTATRO*>(editor);
        ASSERT_NE(g, nullptr);
        // Selects the results factor at 2, whose count "ICC" is edited; "j"'s second count goes
        // from 4 to 5 and the score stays 80.
        g->SelFat(2);
        auto* e = qobject_cast<QLineEdit*>(g->aoGet.at("ICC")->oC3.data());
        e->setFocus();
        e->selectAll();
        // Select-all then Backspace clears the field, so the typed "5" replaces the old value
        // instead of being appended.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, "5");
        clica(janela, "Ok");
    });
    EXPECT_TRUE(base.oPonEx->lEdita(nullptr, nullptr, area, false));
    EXPECT_EQ(detalhe(area), R"({{"m",100,{10,6,-1,4,3}},{"j",80,{10,5,-1,5,1,-1,0,-1}},)"
                             R"({"l",60,{8,2,-1,3,0,-1}},{"n",80,{5,2,3,0}}})");
    EXPECT_DOUBLE_EQ(perc(area), 80);
    base.oPonEx->lFecha(area);
}

TEST_F(DetalheDialogo, AMalformedResultsDetailOpensAndSavesWhole) {
    modelo = std::make_unique<SISPONRE>(crit, nullptr);
    // Text where numbers belong, an oversized value and a short row make the stored detail
    // unreadable.
    const int area = registro("8.1", R"({{"m",100,{"abc",5000,{1}}},{"j",1}})");
    QTimer::singleShot(0, [&] { clica(janela, "Ok"); });
    EXPECT_TRUE(base.oPonEx->lEdita(nullptr, nullptr, area, false));
    // The unreadable detail is replaced by the empty statistics detail and the score becomes -1.
    EXPECT_EQ(detalhe(area), CDETESTATVAZIO());
    EXPECT_DOUBLE_EQ(perc(area), -1);
    base.oPonEx->lFecha(area);
}

TEST_F(DetalheDialogo, ALevelDetailComesBackAndLocksHold) {
    modelo = std::make_unique<SISPONPQA>(crit, nullptr, 2);
    const int area = registro("1.1", "{0,0,0,0}");
    QTimer::singleShot(0, [&] {
        auto* g = dynamic_cast<GETPONPERCMACFAT*>(editor);
        ASSERT_NE(g, nullptr);
        // With the first level at 0, the level lists 1 to 3 must stay disabled.
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_FALSE(g->aoCbxPerc[i]->oC3->isEnabled()) << i;
        clica(janela, "Ok");
    });
    EXPECT_TRUE(base.oPonEx->lEdita(nullptr, nullptr, area, false));
    // Confirming without changes keeps the all-zero detail and writes a score of 0.
    EXPECT_EQ(detalhe(area), "{0,0,0,0}");
    EXPECT_DOUBLE_EQ(perc(area), 0);
    base.oPonEx->lFecha(area);
}

} // namespace
} // namespace vorlap::test
