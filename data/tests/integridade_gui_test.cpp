// The integrity pass's dialog driven offscreen: it refuses the close box and Esc while the
// pass runs and closes itself at the end; open work windows of the main window refuse the pass
// from the menu, and are asked to close before the automatic pass.

#include "support/qtext.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/data/integridadefixture.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

namespace vorlap::test {
namespace {

QWidget* aberta(const QString& caption) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == caption) return w;
    return nullptr;
}

class IntegridadeGuiTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        JANELAAPLICATIVO::aoFimPrincipal() = nullptr;
        if (!JANELAAPLICATIVO::principal()) {
            auto* app =
                (new JANELAAPLICATIVO)->Cria("Principal", 0, 0, TAM_AUTO, TAM_AUTO, 500, 300);
            app->Abre();
        }
        vigia = new QTimer;
        vigia->setSingleShot(true);
        // Single-shot watchdog: after 60 seconds it closes every visible top-level window except
        // the main one, so a test stuck in a dialog's event loop ends instead of hanging.
        QObject::connect(vigia, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() != "Principal") w->close();
        });
        vigia->start(60000);
    }
    void TearDown() override {
        // Deleting the watchdog stops it; processing events then lets queued close and delete
        // events run before the base fixture's teardown.
        delete vigia;
        QApplication::processEvents();
        DataTest::TearDown();
    }
    // A work window of the main window whose close answer is `fecha`.
    CAIXADIALOGO* trabalho(bool* fecha) {
        // The close callback reads `*fecha` only when the window is asked to close, so a test can
        // change the answer after opening it; the bool must outlive the window.
        return (new CAIXADIALOGO)
            ->Cria("Trabalho", 0, 0, TAM_AUTO, TAM_AUTO, 200, 100, 1, 2, 2, 8, 8,
                   JANELAAPLICATIVO::principal(), {}, [fecha] { return *fecha; });
    }
    QTimer* vigia = nullptr;
};

TEST_F(IntegridadeGuiTest, TheDialogRefusesToCloseWhileThePassRuns) {
    AvaliacaoInteg av(folder(), 4001);
    const QString titulo = toQString("Verificação de Integridade de Dados"_w);
    bool visto = false, ficou = false, segunda = true;
    QString inicial;
    // Fires 300 ms later, inside the running pass's event loop: it finds the dialog, keeps its
    // last non-empty label text, then tries the close box and Esc before checking that the dialog
    // is still visible.
    QTimer::singleShot(300, [&] {
        QWidget* w = aberta(titulo);
        visto = w != nullptr;
        if (!w) return;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) inicial = l->text();
        w->close();
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
        ficou = w->isVisible();
        // A second pass started while the first runs must return with lRodou false.
        segunda = av.base.Integridade(true, {}, {}).lRodou; // no re-entry
    });
    const RESULTADOINTEG r = av.base.Integridade(false, {"Extra"}, {[] { return true; }});
    EXPECT_TRUE(visto);
    EXPECT_TRUE(ficou);
    EXPECT_FALSE(segunda);
    EXPECT_TRUE(shown(Mensagem::Tipo::Confirmacao).empty());
    EXPECT_EQ(inicial, toQString("Inicializando..."));
    EXPECT_TRUE(r.lRodou);
    EXPECT_EQ(r.nFeitos, 40);
    EXPECT_EQ(r.nTotal, 40);
    // Once the pass ends, no visible window has the dialog's title, so the dialog closed itself.
    EXPECT_EQ(aberta(titulo), nullptr);
    EXPECT_EQ(av.base.oCtrl->uValor("DTINTEG"), Value(table::today()));
}

TEST_F(IntegridadeGuiTest, OpenWorkWindowsRefuseThePassFromTheMenu) {
    AvaliacaoInteg av(folder(), 4001);
    bool fecha = true;
    CAIXADIALOGO* w = trabalho(&fecha);
    w->Abre(false);
    ASSERT_GT(JANELAAPLICATIVO::principal()->nJanelas(), 0);
    const RESULTADOINTEG r = av.base.Integridade(true, {}, {});
    EXPECT_FALSE(r.lRodou);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Informacao),
        std::vector<std::string>{
            "Feche as janelas de trabalho antes de acionar a verificação de integridade de dados."_w});
    EXPECT_TRUE(shown(Mensagem::Tipo::Confirmacao).empty());
    // The refused pass leaves the work window open, so the test ends it itself.
    EXPECT_GT(JANELAAPLICATIVO::principal()->nJanelas(), 0);
    w->Fim();
}

TEST_F(IntegridadeGuiTest, TheAutomaticPassClosesWorkWindowsUnlessOneRefuses) {
    AvaliacaoInteg av(folder(), 4001);
    bool fecha = false;
    CAIXADIALOGO* w = trabalho(&fecha);
    w->Abre(false);
    // The automatic pass asks the work window to close; its callback answers false, so the pass
    // does not run and one information message is shown.
    RESULTADOINTEG r = av.base.Integridade(false, {}, {});
    EXPECT_FALSE(r.lRodou);
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao).size(), 1u);
    // Now the window agrees to close, so the next automatic pass closes it and runs, leaving the
    // main window with no work windows.
    fecha = true;
    r = av.base.Integridade(false, {}, {});
    EXPECT_TRUE(r.lRodou);
    EXPECT_EQ(JANELAAPLICATIVO::principal()->nJanelas(), 0);
}

} // namespace
} // namespace vorlap::test
