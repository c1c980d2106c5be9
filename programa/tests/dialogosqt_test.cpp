// Qt's dialogs in the running program speak Portuguese, and the backup's folder chooser shows
// its instruction inside the dialog, above the folders.
#include "programa/tests/percurso.h"
#include "support/qtext.h"
#include "support/text1252.h"

#include <QLabel>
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

} // namespace
} // namespace vorlap::percurso
