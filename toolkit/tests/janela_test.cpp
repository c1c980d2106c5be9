// Windows, dialogs and timers: the close protocol, owned windows, modal dialogs, timers that
// end with their window, one-shot actions, centring, the spring-back to the minimum size
// and the application window's toolbar rows.
#include "support/text1252.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/medidas.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace vorlap;
using namespace vorlap::test;

namespace {

using Windows = GuiTest;

// A window that records the order in which windows end.
class Registra : public CAIXADIALOGO {
public:
    explicit Registra(std::vector<std::string>* log, std::string name)
        : log_(log), name_(std::move(name)) {}
    void FimExtra() override { log_->push_back(name_); }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

CAIXADIALOGO* openDialog(GuiTest& t, JANELA* owner, BlocoFim mayClose = {}, int kind = 1) {
    auto* d = t.dialog(kind, owner, std::move(mayClose));
    (new Folha(d, 40, 20))->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    d->Abre(false);
    return d;
}

} // namespace

TEST_F(Windows, ModalDialogReturnsAfterItsClose) {
    auto* d = dialog();
    new Folha(d, 40, 20);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(d->oC3->isVisible());
        EXPECT_TRUE(d->oC3->isModal());
        EXPECT_TRUE(d->lFim());
    });
    d->Abre(true, 1, [&] { shown = true; });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(d->lFinalizado); // the dialog can still be read after Abre
    EXPECT_FALSE(d->oC3->isVisible());
}

TEST_F(Windows, ModalDialogsNest) {
    auto* outer = dialog();
    new Folha(outer, 10, 10);
    std::vector<std::string> steps;
    QTimer::singleShot(0, [&] {
        auto* inner = dialog(1, outer);
        new Folha(inner, 10, 10);
        QTimer::singleShot(0, [&, inner] {
            steps.push_back("inner open");
            inner->Fim();
        });
        inner->Abre(true);
        steps.push_back("inner closed");
        outer->Fim();
    });
    outer->Abre(true);
    steps.push_back("outer closed");
    EXPECT_EQ(steps, (std::vector<std::string>{"inner open", "inner closed", "outer closed"}));
}

TEST_F(Windows, RefusingChildKeepsItsWindowOpen) {
    bool agree = false;
    auto* d = dialog();
    auto* child = new Folha(d, 40, 20);
    child->bTesteFim([&] { return agree; });
    d->Abre(false);
    ASSERT_TRUE(d->oC3->isVisible());
    EXPECT_FALSE(d->lFim());
    EXPECT_TRUE(d->oC3->isVisible());
    EXPECT_FALSE(d->lFinalizado);
    d->oC3->close(); // the close box asks the same question
    EXPECT_TRUE(d->oC3->isVisible());
    EXPECT_FALSE(d->lFinalizado);
    agree = true;
    QPointer<JANELA> guard = d;
    EXPECT_TRUE(d->lFim());
    EXPECT_TRUE(d->lFinalizado);
    EXPECT_FALSE(d->oC3->isVisible());
    EXPECT_TRUE(child->lFinalizado);
    QTest::qWait(1);
    EXPECT_TRUE(guard.isNull()); // the form and the window are released
}

TEST_F(Windows, FimEndsWithoutAsking) {
    auto* d = dialog(1, nullptr, [] { return false; });
    new Folha(d, 40, 20);
    d->Abre(false);
    d->Fim();
    EXPECT_TRUE(d->lFinalizado);
    d->Fim();
    EXPECT_TRUE(d->lFim());
}

TEST_F(Windows, MainWindowStaysOpenWhileAnOwnedDialogRefuses) {
    auto* main = dialog();
    new Folha(main, 40, 20);
    main->Abre(false);
    auto* older = openDialog(*this, main, [] { return false; });
    auto* newer = openDialog(*this, main);
    EXPECT_EQ(main->nJanelas(), 2);
    EXPECT_FALSE(main->lFim());
    EXPECT_TRUE(newer->lFinalizado); // agreed before the refusal: already closed
    EXPECT_FALSE(older->lFinalizado);
    EXPECT_FALSE(main->lFinalizado);
    EXPECT_TRUE(main->oC3->isVisible());
    EXPECT_EQ(main->aoJanela, (std::vector<JANELA*>{older}));
    main->oC3->close(); // the close box too
    EXPECT_FALSE(main->lFinalizado);
    EXPECT_TRUE(older->oC3->isVisible());
}

TEST_F(Windows, FimEndsOwnedWindowsNewestFirst) {
    std::vector<std::string> log;
    auto make = [&](const std::string& name, JANELA* owner) {
        auto* w = (new Registra(&log, name))
                      ->Cria(name, POS_CENTRO, POS_CENTRO, TAM_MINIMIZA, TAM_AUTO, 0, 0, 1, 2, 2, 8,
                             8, owner, {}, [] { return false; });
        forms.emplace_back(w->oC3.data());
        new Folha(w, 10, 10);
        w->Abre(false);
        return w;
    };
    auto* top = make("top", nullptr);
    auto* main = make("main", top);
    make("a", main);
    make("b", main);
    auto* c = make("c", main);
    make("c1", c);
    main->Fim();
    EXPECT_EQ(log, (std::vector<std::string>{"c1", "c", "b", "a", "main"}));
    EXPECT_EQ(top->nJanelas(), 0);
    EXPECT_EQ(main->oPai, nullptr);
    top->Fim();
}

TEST_F(Windows, TimersEndWithTheirWindow) {
    auto* d = dialog();
    new Folha(d, 10, 10);
    d->Abre(false);
    int ticks = 0;
    auto* t = (new TEMPORIZADOR)->Cria(d, 5, [&] { ++ticks; });
    auto* idle = (new TEMPORIZADOR)->Cria(d, 5, {});
    EXPECT_EQ(idle->oC3->interval(), 10000);
    t->Ativa();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }));
    EXPECT_EQ(d->aoTimer.size(), 2u);
    QPointer<TEMPORIZADOR> guard = t;
    d->Fim();
    EXPECT_TRUE(d->aoTimer.empty());
    ASSERT_FALSE(guard.isNull()); // the object lives on until the window is released
    EXPECT_FALSE(t->lAtivo);
    EXPECT_EQ(t->oC3, nullptr);
    t->Fim(); // a second end is harmless
    const int before = ticks;
    QTest::qWait(20);
    EXPECT_EQ(ticks, before);
}

TEST_F(Windows, TimerActionCanBeReplacedWhileItRuns) {
    auto* d = dialog();
    std::vector<int> runs;
    TEMPORIZADOR* t = nullptr;
    t = (new TEMPORIZADOR)->Cria(d, 1, [&] {
        runs.push_back(1);
        t->NovaAcao([&] {
            runs.push_back(2);
            t->Ativa(false);
        });
    });
    t->Ativa();
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs.size() >= 2; }));
    QTest::qWait(10);
    EXPECT_EQ(runs, (std::vector<int>{1, 2}));
    EXPECT_EQ(t->oC3->interval(), 10000);
    EXPECT_EQ(t->nIntervalo(40), 40);
}

TEST_F(Windows, ScheduledActionRunsOnceAndLeavesNoTimer) {
    auto* d = dialog();
    new Folha(d, 10, 10);
    d->Abre(false);
    int runs = 0;
    d->AgendaAcao(5, [&] { ++runs; });
    EXPECT_EQ(d->aoTimer.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 1; }));
    EXPECT_TRUE(d->aoTimer.empty());
    QTest::qWait(20);
    EXPECT_EQ(runs, 1);
    // A scheduled action may schedule another.
    d->AgendaAcao(1, [&] { d->AgendaAcao(1, [&] { ++runs; }); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; }));
    EXPECT_TRUE(d->aoTimer.empty());
    d->Fim();
}

TEST_F(Windows, ScheduledActionDiesWithItsWindow) {
    auto* d = dialog();
    new Folha(d, 10, 10);
    d->Abre(false);
    int runs = 0;
    d->AgendaAcao(5, [&] { ++runs; });
    d->Fim();
    QTest::qWait(20);
    EXPECT_EQ(runs, 0);
}

// The window's activation action runs each time the window becomes active, from the event loop
// after the window system's word (not inside it), and never for a window that ended meanwhile.
TEST_F(Windows, TheActivationActionRunsEachTimeTheWindowBecomesActive) {
    auto ativa = [](JANELA* w) {
        w->oC3->activateWindow();
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w->oC3.data(); }, 5000);
    };
    auto* grid = openDialog(*this, nullptr);
    auto* editor = openDialog(*this, nullptr);
    ASSERT_TRUE(ativa(editor));
    int runs = 0;
    grid->bAoAtivar = [&runs] { ++runs; };
    ASSERT_TRUE(ativa(grid));
    EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs == 1; }));
    ASSERT_TRUE(ativa(editor));
    QTest::qWait(20);
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(ativa(grid));
    EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs == 2; }));
    // The word that it became active, and the window ended before the event loop goes on.
    ASSERT_TRUE(ativa(editor));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(grid->oC3.data(), &activate);
    EXPECT_EQ(runs, 2);
    grid->Fim();
    QTest::qWait(20);
    EXPECT_EQ(runs, 2);
}

TEST_F(Windows, OpeningCentresOnTheScreen) {
    auto* d = dialog();
    (new Folha(d, 96, 46))->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    d->Abre(false);
    EXPECT_EQ(d->nLarg, 100);
    EXPECT_EQ(d->nAlt, 50);
    EXPECT_EQ(d->nX, (1280 - 100) / 2);
    EXPECT_EQ(d->nY, (1024 - 50) / 2);
    EXPECT_EQ(d->oC3->geometry(), QRect(590, 487, 100, 50));
    EXPECT_TRUE(d->lAberta);
    d->Fim();
}

TEST_F(Windows, ResizableDialogSpringsBackToItsMinimum) {
    auto* d = dialog(2);
    auto* f = new Folha(d, 96, 46);
    f->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    f->InfoTam(TAM_ATEBORDA, 0, TAM_ATEBORDA, 0);
    d->Abre(false);
    d->oC3->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(d->nLarg, 300);
    EXPECT_EQ(f->nLarg, 296);
    EXPECT_EQ(f->nAlt, 196);
    d->oC3->setMinimumSize(0, 0); // as if the window manager allowed it
    d->oC3->resize(30, 20);
    QApplication::processEvents();
    EXPECT_EQ(d->nLarg, 100);
    EXPECT_EQ(d->nAlt, 50);
    EXPECT_EQ(d->oC3->size(), QSize(100, 50));
    d->Fim();
}

TEST_F(Windows, FixedDialogKeepsItsMinimum) {
    auto* d = dialog(1);
    (new Folha(d, 96, 46))->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    d->Abre(false);
    d->oC3->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    d->oC3->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(d->nLarg, 100);
    EXPECT_EQ(d->nAlt, 50);
    d->Fim();
}

TEST_F(Windows, WindowStates) {
    auto* d = dialog(2);
    new Folha(d, 10, 10);
    EXPECT_EQ(d->nEstado(), 1);
    EXPECT_EQ(d->nEstado(2), 2);
    EXPECT_EQ(d->nEstado(3), 3);
    EXPECT_EQ(d->nEstado(1), 1);
    JANELA bare;
    EXPECT_EQ(bare.nEstado(2), 0);
}

TEST_F(Windows, OversizeWarningRunsBeforeTheDialogShows) {
    bool visibleAtWarning = true;
    auto* d = (new CAIXADIALOGO)
                  ->Cria("Grande", POS_CENTRO, POS_CENTRO, TAM_MINIMIZA, TAM_AUTO, 0, 0, 1, 2, 2, 8,
                         8, nullptr, {}, {}, [&] {});
    forms.emplace_back(d->oC3.data());
    d->bAvisoTam = [&] { visibleAtWarning = d->oC3->isVisible(); };
    (new Folha(d, 1500, 10))->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    d->Abre(false);
    EXPECT_FALSE(visibleAtWarning);
    EXPECT_TRUE(d->oC3->isVisible()); // it still opens
    d->Fim();
}

// Two rows of different groups, at the top left and at the bottom right: searched height
// first they stand side by side, wider than the place the window is given; searched width
// first they stand one above the other, and the window keeps its place and size.
TEST_F(Windows, AMinimumTooWideForTheGivenPlaceIsSearchedTheOtherWay) {
    auto* d = (new CAIXADIALOGO)
                  ->Cria("Linhas", 64, 64, TAM_AUTO, TAM_MINIMIZA, 300, 300, 2, 2, 2, 8, 8, nullptr,
                         {}, {}, {});
    forms.emplace_back(d->oC3.data());
    (new Folha(d, 200, 20))->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    d->NovoGrupo();
    (new Folha(d, 150, 20))->InfoPos(POS_DIREITA, d, 0, POS_BASE, d, 0);
    d->Abre(false);
    EXPECT_EQ(d->nLargMin, 2 + 200 + 2);
    EXPECT_EQ(d->nAltMin, 2 + 20 + 8 + 20 + 2);
    EXPECT_EQ(QRect(d->nX, d->nY, d->nLarg, d->nAlt), QRect(64, 64, 300, 300));
    d->Fim();
}

// A window placed before its size was known stays inside the screen.
TEST_F(Windows, AGivenPlaceNeverPushesTheWindowPastTheScreensEdges) {
    auto* d = (new CAIXADIALOGO)
                  ->Cria("Canto", 1100, 900, TAM_MINIMIZA, TAM_AUTO, 0, 0, 1, 2, 2, 8, 8, nullptr,
                         {}, {}, {});
    forms.emplace_back(d->oC3.data());
    (new Folha(d, 296, 196))->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    d->Abre(false);
    EXPECT_EQ(QRect(d->nX, d->nY, d->nLarg, d->nAlt), QRect(1280 - 300, 1024 - 200, 300, 200));
    d->Fim();
}

TEST_F(Windows, ReferenceCycleWarnsOnceAndTheWindowStillOpens) {
    auto* d = dialog();
    auto* a = new Folha(d, 10, 10);
    auto* b = new Folha(d, 10, 10);
    a->InfoPos(POS_DEPOIS, b, 0, POS_TOPO, d, 0);
    b->InfoPos(POS_DEPOIS, a, 0, POS_TOPO, d, 0);
    d->Abre(false);
    EXPECT_TRUE(d->oC3->isVisible());
    EXPECT_EQ(services.notes->warnings,
              (std::vector<std::string>{"Continente:IniSeqCalc() travado em aoSeqCalX[0]!"}));
    d->Fim();
}

TEST_F(Windows, ToolbarsWrapIntoRowsAboveTheWorkArea) {
    auto* app =
        (new JANELAAPLICATIVO)->Cria("Aplicativo", 0, 0, TAM_AUTO, TAM_AUTO, 700, 400, 2, 2, 8, 8);
    forms.emplace_back(app->oC3.data());
    std::vector<Folha*> bars;
    for (int i = 0; i < 3; ++i) {
        bars.push_back(new Folha(app, 300, 30));
        app->NovaBarraFerramentas(bars.back());
    }
    EXPECT_TRUE(app->aoFilho.empty());
    app->CriaArea(2, 2, 8, 8);
    app->MargensArea(0, 0, 0, 20);
    app->Abre();
    EXPECT_EQ(app->oC3->width(), 700);
    EXPECT_EQ(bars[0]->nX, 0);
    EXPECT_EQ(bars[1]->nX, 300);
    EXPECT_EQ(bars[2]->nX, 0);
    EXPECT_EQ(bars[2]->nY, 30);
    EXPECT_EQ(app->oArea->nY, 2 + 60); // border, then the two rows
    EXPECT_EQ(app->oArea->nLarg, 700);
    EXPECT_EQ(app->oArea->nAlt, 400 - 60 - 20);
    // Without toolbars the work area moves up.
    for (Folha* b : bars)
        app->RemoveBarraFerramentas(b);
    EXPECT_EQ(app->oArea->nY, 2);
    EXPECT_EQ(app->oArea->nAlt, 380);
    app->Fim();
}

TEST_F(Windows, EndingTheMainApplicationWindowEndsTheLoop) {
    int ends = 0;
    JANELAAPLICATIVO::aoFimPrincipal() = [&] { ++ends; };
    auto* app = (new JANELAAPLICATIVO)->Cria("P", 0, 0, TAM_AUTO, TAM_AUTO, 300, 200);
    forms.emplace_back(app->oC3.data());
    auto* other = (new JANELAAPLICATIVO)->Cria("S", 0, 0, TAM_AUTO, TAM_AUTO, 300, 200);
    forms.emplace_back(other->oC3.data());
    const bool isMain = JANELAAPLICATIVO::principal() == app;
    app->Abre();
    other->Abre();
    other->Fim();
    EXPECT_EQ(ends, 0);
    app->Fim();
    EXPECT_EQ(ends, isMain ? 1 : 0);
    JANELAAPLICATIVO::aoFimPrincipal() = nullptr;
}

namespace {
class FakeDialogServices : public StandardDialogServices {
public:
    void readGeometry(const std::string& id, int& x, int& y, int* w, int* h, int* s) override {
        asked.push_back(id);
        x = 100;
        y = 120;
        if (w) *w = 400;
        if (h) *h = 300;
        if (s) *s = 2;
    }
    bool mayClose(const std::string& id, JANELA* d, const BlocoFim& block) override {
        closes.push_back(id);
        return StandardDialogServices::mayClose(id, d, block);
    }
    void registerContext(JANELA*, const std::string& id) override { contexts.push_back(id); }
    std::vector<std::string> asked, closes, contexts;
};
} // namespace

TEST_F(Windows, StandardDialogUsesTheInstalledServices) {
    auto svc = std::make_shared<FakeDialogServices>();
    installStandardDialogServices(svc);
    int state = 0;
    auto* d = (new CAIXADIALOGOVORLANE)->Cria("Ident", "Titulo", true, true, nullptr, {}, state);
    forms.emplace_back(d->oC3.data());
    EXPECT_EQ(state, 2);
    EXPECT_EQ(d->nX, 100);
    EXPECT_EQ(d->nLarg, 400);
    EXPECT_EQ(d->nRegraLargMin, TAM_MINIMIZA);
    EXPECT_EQ(d->nFracDx, TAM_AUTO);
    EXPECT_EQ(d->cTexto(), "Titulo");
    Value var = "abc";
    auto* e =
        (new CAIXAEDICAO)->Cria(vinculo(var), POS_ESQUERDA, 0, TAM_AUTO, TAM_AUTO, false, false, d);
    e->cTexto("xyz");
    EXPECT_TRUE(d->lFim());
    EXPECT_EQ(var, Value("xyz")); // the values reach their variables before the caller's block
    EXPECT_EQ(svc->closes, (std::vector<std::string>{"Ident"}));
    EXPECT_EQ(svc->contexts, (std::vector<std::string>{"Ident"}));
    int fixedState = 0;
    auto* f = (new CAIXADIALOGOVORLANE)->Cria("Fixo", "T", false, false, nullptr, {}, fixedState);
    forms.emplace_back(f->oC3.data());
    EXPECT_EQ(fixedState, 1);
    EXPECT_EQ(f->nLarg, 0);
    EXPECT_EQ(f->nRegraAltMin, TAM_MINIMIZA);
    installStandardDialogServices(nullptr);
}

// A window is as wide as its title needs in the desktop's title font (here the fixed
// measurer's letters, 7 pixels each) and 120 pixels for the frame's icon and buttons; a child
// that stretches across it takes that room, to its right border.
TEST_F(Windows, AWindowShowsItsTitleWholeAndItsStretchingChildTakesTheRoom) {
    const std::string title = "Inclusão de Contato para entrevista"_w;
    auto* d = (new CAIXADIALOGO)
                  ->Cria(title, POS_CENTRO, POS_CENTRO, TAM_MINIMIZA, TAM_AUTO, 0, 0, 1, 2, 2, 8, 8,
                         nullptr, {}, {});
    forms.emplace_back(d->oC3.data());
    auto* field = new Folha(d, 60, 20);
    field->InfoPos(POS_ESQUERDA, d, 0, POS_TOPO, d, 0);
    field->InfoTam(1, 1, 0, 0);
    d->Abre(false);
    EXPECT_EQ(nLargTitulo(title), static_cast<int>(title.size()) * kCharW + 120);
    EXPECT_EQ(d->nLargMin, nLargTitulo(title));
    EXPECT_EQ(d->nLarg, d->nLargMin);
    EXPECT_EQ(field->nX + field->nLarg, d->nLarg - d->nLargInutil - 2);
    EXPECT_TRUE(d->lFim());
}

TEST_F(Windows, WindowEndedInsideANestedLoopSurvivesItsOwnHandler) {
    auto* w = dialog();
    QPointer<JANELA> guard = w;
    bool afterModal = false;
    auto* b = (new BOTAO)->Cria("Abrir", {}, TAM_AUTO, TAM_AUTO, w);
    b->bAcao([&, w, b] {
        auto* m = dialog();
        new Folha(m, 10, 10);
        m->Abre(true, 1, [&, w, m] {
            QTimer::singleShot(0, [w] { w->Fim(); });
            QTimer::singleShot(5, [m] { m->Fim(); });
        });
        // Still inside the ended window's own button: everything here is alive.
        afterModal = w->lFinalizado && b->lFinalizado && b->oC3;
    });
    w->Abre(false);
    static_cast<QPushButton*>(b->oC3.data())->click();
    EXPECT_TRUE(afterModal);
    QTest::qWait(1);
    EXPECT_TRUE(guard.isNull());
}

// A dialog stays above the window it was opened from, whoever owns it; and when a window opened
// from that dialog ends (a preview owned by another window), the focus goes back to the dialog.
TEST_F(Windows, ADialogStaysAboveTheWindowItWasOpenedFromAndGetsTheFocusBack) {
    auto ativa = [](JANELA* w) {
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w->oC3.data(); }, 5000);
    };
    auto* editor = openDialog(*this, nullptr);
    ASSERT_TRUE(ativa(editor));
    auto* form = openDialog(*this, nullptr);
    ASSERT_TRUE(ativa(form));
    EXPECT_EQ(form->oBase(), editor);
    ASSERT_NE(form->oC3->windowHandle(), nullptr);
    EXPECT_EQ(form->oC3->windowHandle()->transientParent(), editor->oC3->windowHandle());
    auto* preview = openDialog(*this, editor);
    ASSERT_TRUE(ativa(preview));
    EXPECT_EQ(preview->oBase(), form);
    preview->Fim();
    EXPECT_TRUE(ativa(form));

    // A button of the window below pressed before the program hears that window became active
    // (the window manager is slow): the dialog it opens stays above the window of the button.
    JANELA* opened = nullptr;
    auto* button = (new BOTAO)->Cria(
        "Form. 1", [&] { opened = openDialog(*this, nullptr); }, TAM_AUTO, TAM_AUTO, editor);
    static_cast<QPushButton*>(button->oC3.data())->click();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->oBase(), editor);
    EXPECT_EQ(opened->oC3->windowHandle()->transientParent(), editor->oC3->windowHandle());
}

// A dialog opened from the main window's menu or toolbar while another window of the program
// stands in front of the main window stays above that window, as one opened from that window's
// own buttons does. A window the examiner may size stays beside the others; a minimised window
// is passed over.
TEST_F(Windows, ADialogOpenedFromTheMainWindowStaysAboveTheWindowInFrontOfIt) {
    auto ativa = [](JANELA* w) {
        QApplication::setActiveWindow(w->oC3);
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w->oC3.data(); }, 5000);
    };
    auto* app = (new JANELAAPLICATIVO)->Cria("P", 0, 0, TAM_AUTO, TAM_AUTO, 300, 200);
    forms.emplace_back(app->oC3.data());
    ASSERT_EQ(JANELAAPLICATIVO::principal(), app);
    app->Abre();
    ASSERT_TRUE(ativa(app));
    auto* editor = openDialog(*this, app, {}, 2);
    ASSERT_TRUE(ativa(editor));
    EXPECT_EQ(editor->oBase(), app);

    // The examiner goes to the main window's menu: the main window is the active one.
    ASSERT_TRUE(ativa(app));
    auto* form = openDialog(*this, nullptr);
    EXPECT_EQ(form->oBase(), editor);
    ASSERT_NE(form->oC3->windowHandle(), nullptr);
    EXPECT_EQ(form->oC3->windowHandle()->transientParent(), editor->oC3->windowHandle());
    ASSERT_TRUE(ativa(form));
    form->Fim();

    // A window to work in, from the main window: beside the editor, not above it.
    ASSERT_TRUE(ativa(app));
    auto* grid = openDialog(*this, app, {}, 2);
    EXPECT_EQ(grid->oBase(), app);
    ASSERT_TRUE(ativa(grid));
    grid->Fim();
    // Once it is closed, the editor is again the window in front.
    ASSERT_TRUE(ativa(app));
    auto* again = openDialog(*this, nullptr);
    EXPECT_EQ(again->oBase(), editor);
    again->Fim();

    // The editor minimised: the dialog stays above the main window.
    editor->nEstado(3);
    ASSERT_TRUE(ativa(app));
    auto* alone = openDialog(*this, nullptr);
    EXPECT_EQ(alone->oBase(), app);
    alone->Fim();
    editor->Fim();
    app->Fim();
}
