// Menus: captions shown as written, hints in the status bar, enabled flags, pictures from a
// sheet cell, separators and submenus, the bar above the toolbars replaced by a new one, the
// pop-up at a point, and actions run through the dispatcher.
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/ui/window.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/menu.h"
#include "toolkit/recursos.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace vorlap;
using namespace vorlap::test;

namespace {

struct Menus : GuiTest {
    std::shared_ptr<BITMAP> commands;
    JANELAAPLICATIVO* app = nullptr;
    Menus() {
        commands = BITMAP::Cria(pastaRecursosDaCompilacao() + "/Comandos.bmp", false, true);
        commands->Mapeia(16, 16);
        app = (new JANELAAPLICATIVO)
                  ->Cria("Aplicativo", 0, 0, TAM_AUTO, TAM_AUTO, 600, 400, 2, 2, 8, 8, true);
        forms.emplace_back(app->oC3.data());
    }
};

TEST_F(Menus, ItemsCaptionsHintsPicturesSeparatorsAndSubmenus) {
    auto bar = std::make_unique<BARRAMENU>();
    MENU* file = bar->NovoMenu("Arquivo & Cia");
    int runs = 0;
    file->NovoItem(
        "Novo", [&runs] { ++runs; }, "Inicia sessão"_w);
    file->Separador();
    file->NovoItem("Fechar", {}, {}, false, commands, 2);
    MENU* sub = file->NovoSubmenu("Imprimir...");
    sub->NovoItem("Formulário 1\tComentários", [] {});
    ASSERT_EQ(file->nItens(), 4);
    EXPECT_EQ(sub->nItens(), 1);
    QMenuBar* qbar = bar->qBarra();
    EXPECT_EQ(qbar->actions().at(0)->text(), QStringLiteral("Arquivo && Cia"));
    EXPECT_EQ(cTextoMenu("a&b&&"), "a&&b&&&&");
    const QList<QAction*> items = file->qMenu()->actions();
    EXPECT_EQ(items[0]->statusTip(), QString::fromUtf8("Inicia sessão"));
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_FALSE(items[2]->isEnabled());
    EXPECT_FALSE(items[2]->icon().isNull());
    EXPECT_EQ(items[2]->icon().availableSizes().value(0, QSize(16, 16)), QSize(16, 16));
    EXPECT_EQ(items[3]->menu(), sub->qMenu());

    items[0]->trigger();
    EXPECT_EQ(runs, 1);
}

// Entries written as a caption, a tab and a description show the descriptions in a column of
// their own, right after the widest caption: the menu is as wide as the widest caption and the
// widest description side by side with a gap of a few letters, not as wide as two columns of
// descriptions.
TEST_F(Menus, ADescriptionColumnStandsRightAfterTheCaptions) {
    for (const bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "pop-up" : "submenu");
        auto bar = std::make_unique<BARRAMENU>();
        MENU own;
        MENU* menu = popup ? &own : bar->NovoMenu("Arquivo")->NovoSubmenu("Imprimir...");
        const char* const itens[][2] = {
            {"Formulário 1", "Comentários Individuais"},
            {"Formulário 3R", "Quadro-Resumo de Percentuais Médios e de Consenso - ranking"},
            {"Gráfico", "Pontuações da Candidata"}};
        for (const auto& it : itens)
            menu->NovoItem(fromUtf8(it[0]) + "\t" + fromUtf8(it[1]), [] {});
        QMenu* q = menu->qMenu();
        const QFontMetrics fm(q->font());
        const int captions = fm.horizontalAdvance(QString::fromUtf8("Formulário 3R"));
        const int descriptions = fm.horizontalAdvance(
            QString::fromUtf8("Quadro-Resumo de Percentuais Médios e de Consenso - ranking"));
        const int width = q->sizeHint().width();
        EXPECT_GE(width, captions + descriptions);
        EXPECT_LE(width, captions + descriptions + 6 * fm.height() + 8 * fm.averageCharWidth())
            << "captions " << captions << ", descriptions " << descriptions;
    }
}

TEST_F(Menus, TheBarLiesAboveTheToolbarsAndANewBarReplacesTheOld) {
    app->Abre();
    BARRAFERRAMENTAS* tools = SWBARRFERR(app, "Ferramentas");
    tools->NovoBotao(commands, 1, {}, "x");
    tools->Abre();
    const int before = tools->nY;

    auto first = std::make_unique<BARRAMENU>();
    first->NovoMenu("Um");
    QPointer<QMenuBar> old = first->qBarra();
    BARRAMENU::Instala(std::move(first), app);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->parentWidget(), app->oC3.data());
    EXPECT_EQ(old->y(), 0);
    EXPECT_EQ(tools->nY, before + old->height());
    EXPECT_GE(app->oArea ? app->oArea->nY : tools->nY + tools->nAlt, tools->nY);

    auto second = std::make_unique<BARRAMENU>();
    second->NovoMenu("Dois");
    QPointer<QMenuBar> replacement = second->qBarra();
    BARRAMENU::Instala(std::move(second), app);
    EXPECT_TRUE(QTest::qWaitFor([&old] { return old.isNull(); }, 5000)); // destroyed
    EXPECT_EQ(app->oBarraMenu()->qBarra(), replacement.data());
    app->DefineBarraMenu(nullptr);
    EXPECT_EQ(tools->nY, before);
}

TEST_F(Menus, APopUpOpensAtAPointAndRunsTheChosenItem) {
    MENU popup;
    int chosen = 0;
    popup.NovoItem("Um", [&chosen] { chosen = 1; });
    popup.NovoItem("Dois", [&chosen] { chosen = 2; });
    QPoint shownAt;
    QTimer::singleShot(100, [&] {
        QMenu* m = popup.qMenu();
        shownAt = m->pos();
        m->setActiveAction(m->actions().at(1));
        QTest::keyClick(m, Qt::Key_Return);
    });
    popup.Popup(40, 50);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(shownAt, QPoint(40, 50));
}

} // namespace
