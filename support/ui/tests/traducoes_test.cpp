// Qt's own dialogs speak Portuguese once the translations are installed.
#include "support/ui/traducoes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vorlap;

// Installs the Portuguese translations and checks that Qt's standard buttons and its non-native
// save dialog then carry Portuguese captions. Mnemonic ampersands are stripped before comparing,
// since a style may add them to a button's text.
TEST(TraducoesQt, StandardButtonsAndTheFileDialogReadInPortuguese) {
    ASSERT_TRUE(instalaTraducoesQt());
    EXPECT_TRUE(instalaTraducoesQt()); // once: a second call keeps the one installed

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')),
              QStringLiteral("Sim"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')),
              QString::fromUtf8("Não"));

    QFileDialog dialog(nullptr, QStringLiteral("Arquivo"));
    // The non-native dialog is built from Qt widgets, so its buttons can be found as children and
    // carry the translated texts.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList captions;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        captions << b->text().remove(QLatin1Char('&'));
    EXPECT_TRUE(captions.contains(QStringLiteral("Cancelar"))) << captions.join(", ").toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Salvar"))) << captions.join(", ").toStdString();
}
