// The program's entry table as start-up installs it, pressed through the real menus with real
// windows and message boxes: the criteria help of an open evaluation and the developer's archive
// tool open their windows (the help panel at a size that shows its list).
#include "data/base/configdbf.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "programa/subsistemas.h"
#include "shell/avaliacoes.h"
#include "shell/entradas.h"
#include "shell/inicio.h"
#include "shell/janelaprincipal.h"
#include "shell/menus.h"
#include "shell/servicos.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "testsupport/shell/pastaprograma.h"
#include "testsupport/testsupport.h"
#include "toolkit/janela.h"
#include "toolkit/menu.h"
#include "toolkit/metrics.h"
#include "toolkit/tabela.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <utility>

namespace vorlap {
namespace {

namespace fs = std::filesystem;

// A program folder with the built resources, started as the program starts, with one
// evaluation open; every message box that shows is read and closed with its first button.
class EntradasPrograma : public ::testing::Test {
protected:
    void SetUp() override {
        programa_.prepara(dir_.path());
        instalaSubsistemas();
        ASSERT_TRUE(INICIO(fromPath(dir_.path())));
        instalaAvaliacoes();
        CRIAJANPRI(false);
        CRIAAREAPRINCIPAL();
        OJANPRI->Abre(POSICIONAJANPRI());
        leCaixas_.setInterval(20);
        QObject::connect(&leCaixas_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            for (QLabel* l : modal->findChildren<QLabel*>())
                if (!l->text().isEmpty()) caixas_.push_back(fromQString(l->text()));
            const auto buttons = modal->findChildren<QPushButton*>();
            if (!buttons.isEmpty()) buttons.front()->click();
        });
        leCaixas_.start();
    }
    void TearDown() override {
        leCaixas_.stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != OJANPRI->oC3.data()) w->close();
        programa_.encerra();
        LDEBUG() = false;
    }

    void abreAvaliacao() {
        std::string folder;
        ASSERT_NO_FATAL_FAILURE(test::criaPastaAvaliacao("717", 7, 4001, 1, folder));
        ASSERT_TRUE(ABREDIR(folder, 7, 1, false));
    }

    static QAction* item(const std::string& menu, const std::string& caption) {
        BARRAMENU* bar = OJANPRI->oBarraMenu();
        if (!bar || !bar->qBarra()) return nullptr;
        for (QAction* m : bar->qBarra()->actions())
            if (m->menu() && m->text() == toQString(menu))
                for (QAction* a : m->menu()->actions())
                    if (a->text() == toQString(caption)) return a;
        return nullptr;
    }
    static bool janelaAberta(const std::string& title) {
        return QTest::qWaitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->windowTitle() == toQString(title)) return true;
                return false;
            },
            10000);
    }
    static const TABELA* tabelaEm(const CONTINENTE* c) {
        for (const CONTROLE* k : c->aoFilho) {
            if (const auto* t = dynamic_cast<const TABELA*>(k)) return t;
            if (const auto* d = dynamic_cast<const CONTINENTE*>(k))
                if (const TABELA* t = tabelaEm(d)) return t;
        }
        return nullptr;
    }
    bool disseIndisponivel() const {
        for (const std::string& text : caixas_)
            if (text.find("não está disponível"_w) != std::string::npos) return true;
        return false;
    }

    test::TempDir dir_;
    test::PastaPrograma programa_;
    QTimer leCaixas_;
    std::vector<std::string> caixas_;
};

TEST_F(EntradasPrograma, TheCriteriaHelpOfTheOpenEvaluationOpensItsPanel) {
    abreAvaliacao();
    const std::string title = "Ajuda - " + OBASESIS->oCrit->cNomeConjCrit();
    QAction* help = item("Ajuda", title);
    ASSERT_NE(help, nullptr);
    help->trigger();
    EXPECT_TRUE(janelaAberta(title));
    EXPECT_FALSE(disseIndisponivel());
    // The panel opens showing all the rows of its list, or, when they do not fit the screen,
    // at least half the screen's height of them (not its least size, a few rows).
    const TABELA* list = nullptr;
    int height = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<FormaC3*>(w);
            form && w->isVisible() && w->windowTitle() == toQString(title) && form->janela()) {
            list = tabelaEm(form->janela());
            height = form->janela()->nAlt;
        }
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->nLinhas, 0);
    if (list->nLinsTela < list->nLinhas) {
        EXPECT_GE(height, screenMetrics().screenHeight() / 2)
            << list->nLinsTela << " de " << list->nLinhas << " linhas";
    }
}

TEST_F(EntradasPrograma, TheDevelopersArchiveToolOpensItsDialog) {
    LDEBUG() = true;
    MENUPRINCIPAL();
    QAction* tool = item("Zapro!", "Compactador e descompactador de arquivos");
    ASSERT_NE(tool, nullptr);
    tool->trigger();
    EXPECT_TRUE(janelaAberta("Manipulação de arquivos compactados"_w));
    EXPECT_FALSE(disseIndisponivel());
}

} // namespace
} // namespace vorlap
