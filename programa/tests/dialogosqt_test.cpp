// Qt's dialogs in the running program speak Portuguese, and the backup's folder chooser shows
// its instruction inside the dialog, above the folders.
#include "programa/tests/percurso.h"
#include "support/qtext.h"
#include "support/text1252.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace vorlap::percurso {
namespace {

TEST(DialogosQt, TheBackupFolderChooserReadsInPortugueseWithItsInstructionInside) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    std::string title, instruction;
    std::vector<std::string> buttons;
    p.quando("QFileDialog", [&](Janela& j) {
        title = j.titulo();
        buttons = j.botoes();
        if (auto* l = j.widget()->findChild<QLabel*>("instrucao"))
            if (l->isVisibleTo(j.widget())) instruction = fromQString(l->text());
        j.pressiona("Cancelar");
    });
    const Passo s = p.menu({"Arquivo", "Gravar cópia de segurança"_w});
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    EXPECT_EQ(title, "Escolha de pasta");
    EXPECT_EQ(instruction.rfind("Indique a pasta onde deseja que o arquivo", 0), 0u) << instruction;
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Cancelar"), buttons.end())
        << s.resumo();
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

// The print dialog of a form's "Impressora..." reads in Portuguese: its buttons, its group
// titles and labels, and no English caption of Qt's is left.
TEST(DialogosQt, ThePrintDialogReadsInPortuguese) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    const Passo aberto = p.menu({"Arquivo", "Imprimir...", "Formulário 8"_w});
    ASSERT_EQ(aberto.janelas.size(), 1u) << aberto.resumo();
    const Janela form = aberto.janelas[0];
    QStringList buttons, texts;
    p.quando("QPrintDialog", [&](Janela& j) {
        for (QPushButton* b : j.widget()->findChildren<QPushButton*>())
            if (b->isVisibleTo(j.widget())) buttons << b->text().remove(QLatin1Char('&'));
        for (QLabel* l : j.widget()->findChildren<QLabel*>())
            if (l->isVisibleTo(j.widget()) && !l->text().isEmpty())
                texts << l->text().remove(QLatin1Char('&'));
        for (QGroupBox* g : j.widget()->findChildren<QGroupBox*>())
            if (g->isVisibleTo(j.widget()) && !g->title().isEmpty())
                texts << g->title().remove(QLatin1Char('&'));
        for (QTabWidget* t : j.widget()->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i).remove(QLatin1Char('&'));
        j.respondePadrao();
    });
    const Passo s = p.executa([&form] { form.pressiona("Impressora..."); });
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    const std::string all = (buttons + texts).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancelar"))) << all;
    EXPECT_TRUE(buttons.contains(QStringLiteral("Imprimir"))) << all;
    EXPECT_TRUE(texts.contains(QStringLiteral("Impressora"))) << all;
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Cópias"))) << all;
    for (const char* english : {"Cancel", "Print", "Printer", "Copies", "Options", "Properties",
                                "Pages", "Name:", "Location:", "Type:"})
        EXPECT_FALSE(buttons.contains(QLatin1String(english)) ||
                     texts.contains(QLatin1String(english)))
            << english << ": " << all;
    form.pressiona("Fechar");
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso
