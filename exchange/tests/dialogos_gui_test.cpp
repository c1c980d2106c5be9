// The dialogs of writing and restoring, driven offscreen: the purpose list, the pre-write
// findings and the restore dialog with its enabling.
#include "exchange/dialogos.h"
#include "exchange/servicos.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

namespace vorlap::test {
namespace {

// Finds a visible top-level window by its exact title. When the title given ends in a space, a
// prefix match is used instead, for windows whose title carries a value after that text.
QWidget* formTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowTitle() == title ||
                               (title.endsWith(' ') && w->windowTitle().startsWith(title))))
            return w;
    return nullptr;
}

void whenShown(const QString& title, std::function<void(QWidget*)> step) {
    // Each dialog runs its own modal loop inside the call under test, so the step is queued on the
    // event loop and requeues itself until the window is visible. It must therefore be armed
    // before that call.
    QTimer::singleShot(0, [title, step] {
        if (QWidget* f = formTitled(title))
            step(f);
        else
            whenShown(title, step);
    });
}

// Returns the first child of type W whose text equals the given text after conversion to QString,
// or null if there is none.
template <class W>
W* childWithText(QWidget* form, const std::string& text) {
    for (W* w : form->findChildren<W*>())
        if (w->text() == toQString(text)) return w;
    return nullptr;
}

struct Dialogs : ::testing::Test {
    Dialogs() { JANELAAPLICATIVO::aoFimPrincipal() = nullptr; }
};

TEST_F(Dialogs, ThePurposeDialogListsTheReleasedPurposesAndAnswersTheChosenOne) {
    const std::vector<FinalidadeGravacao> purposes{{700, "Simples cópia"_w, 0},
                                                   {710, "Gravação de REX"_w, 67}};
    whenShown(toQString("Gravação de arquivo para intercâmbio de dados ou de cópia de segurança"_w),
              [](QWidget* f) {
                  // Screenshots are saved only when VORLAP_SHOTS names a folder.
                  if (const char* shots = std::getenv("VORLAP_SHOTS"))
                      f->grab().save(QString(shots) + "/tipogravacao.png");
                  QRadioButton* first = childWithText<QRadioButton>(f, "Simples cópia"_w);
                  ASSERT_NE(first, nullptr);
                  // The first purpose listed starts checked, so choosing another purpose needs the
                  // click below.
                  EXPECT_TRUE(first->isChecked());
                  QTest::mouseClick(childWithText<QRadioButton>(f, "Gravação de REX"_w),
                                    Qt::LeftButton);
                  QTest::mouseClick(childWithText<QPushButton>(f, "Ok"), Qt::LeftButton);
              });
    // Ok answers the code of the checked purpose, 710 here; Cancel, below, answers 0.
    EXPECT_EQ(DLGTIPOGRAVACAO(purposes), 710);
    whenShown(toQString("Gravação de arquivo para intercâmbio de dados ou de cópia de segurança"_w),
              [](QWidget* f) {
                  QTest::mouseClick(childWithText<QPushButton>(f, "Cancelar"), Qt::LeftButton);
              });
    EXPECT_EQ(DLGTIPOGRAVACAO(purposes), 0);
}

TEST_F(Dialogs, FindingsAreWrittenAnywayOnlyByTheirButton) {
    whenShown(toQString("Verificação pré-gravação de dados"_w), [](QWidget* f) {
        if (const char* shots = std::getenv("VORLAP_SHOTS"))
            f->grab().save(QString(shots) + "/testepregravacao.png");
        QTest::mouseClick(childWithText<QPushButton>(f, "Gravar dados assim mesmo"),
                          Qt::LeftButton);
    });
    // Only the write-anyway button makes the dialog answer true; Fechar makes it answer false.
    EXPECT_TRUE(DLGTESTEPREGRAVACAO("* A revisão foi feita?"_w));
    whenShown(toQString("Verificação pré-gravação de dados"_w), [](QWidget* f) {
        QTest::mouseClick(childWithText<QPushButton>(f, "Fechar"), Qt::LeftButton);
    });
    EXPECT_FALSE(DLGTESTEPREGRAVACAO("* A revisão foi feita?"_w));
}

// The checks' findings, a long one and sub-findings among them, one to a line in the dialog.
TEST_F(Dialogs, TheChecksFindingsAreShownOneToALine) {
    ServicosIntercambio s;
    // The findings come from the installed services: bit 1 returns a plain list, and bit 2 returns
    // a heading with an indented sub-finding.
    s.achadosPontuacao = [](int bit) -> std::vector<std::string> {
        if (bit == 1)
            return {
                "Não há comentários RAI seus para o topico 1.1-2."_w,
                "Do total de 3 comentário(s) seu(s) assinalado(s) para verificar na visita, 33% "
                "(1) é (são) de PF(s) e 67% (2) é (são) de OM(s). Os percentuais recomendados "
                "são 40% e 60%, respectivamente."_w};
        if (bit == 2)
            return {"Sua pontuação para o item 1.2 é 60%, mas:"_w, "    - a faixa não confere"_w};
        return {};
    };
    // The services are installed before LTESTAGRAVA and cleared after it, so later tests see no
    // findings.
    instalaServicosIntercambio(s);
    QString shown;
    whenShown(toQString("Verificação pré-gravação de dados"_w), [&shown](QWidget* f) {
        if (const char* shots = std::getenv("VORLAP_SHOTS"))
            f->grab().save(QString(shots) + "/testepregravacao-achados.png");
        // The text of both plain and rich editors is collected, whichever kind the dialog uses.
        for (QPlainTextEdit* e : f->findChildren<QPlainTextEdit*>())
            shown += e->toPlainText();
        for (QTextEdit* e : f->findChildren<QTextEdit*>())
            shown += e->toPlainText();
        QTest::mouseClick(childWithText<QPushButton>(f, "Gravar dados assim mesmo"),
                          Qt::LeftButton);
    });
    // LTESTAGRAVA answers true here because the step clicked the write-anyway button.
    EXPECT_TRUE(LTESTAGRAVA(67));
    instalaServicosIntercambio({});
    const QStringList lines = shown.split('\n');
    // There are five lines: a fixed question first, then one per finding. Top-level findings gain
    // a leading "* ", while the indented sub-finding keeps its own indentation.
    ASSERT_EQ(lines.size(), 5) << shown.toStdString();
    EXPECT_EQ(
        lines[0],
        toQString("* A revisão ortográfica e gramatical das produções escritas foi feita?"_w));
    EXPECT_EQ(lines[1], toQString("* Não há comentários RAI seus para o topico 1.1-2."_w));
    EXPECT_TRUE(lines[2].startsWith(toQString("* Do total de 3 comentário(s)"_w)));
    EXPECT_EQ(lines[3], toQString("* Sua pontuação para o item 1.2 é 60%, mas:"_w));
    EXPECT_EQ(lines[4], toQString("    - a faixa não confere"_w));
}

TEST_F(Dialogs, TheProtocolShowsItsNumber) {
    // The trailing space makes formTitled match this title by prefix.
    whenShown(toQString("Protocolo de remessa "), [](QWidget* f) {
        if (const char* shots = std::getenv("VORLAP_SHOTS"))
            f->grab().save(QString(shots) + "/protocolo.png");
        QLineEdit* field = f->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), "1704505030012369");
        EXPECT_TRUE(field->isReadOnly());
        QTest::mouseClick(childWithText<QPushButton>(f, "Fechar"), Qt::LeftButton);
    });
    DLGPROTOCOLOREX("1704505030012369");
}

TEST_F(Dialogs, TheRestoreDialogEnablesTheWaysAndTheList) {
    ValoresArquivo b;
    b.idCand = "12345";
    b.nomeCand = "Candidata";
    b.dhCria = "20230517140322";
    b.dhAcesso = "20230601100000";
    OpcoesRestauracao o;
    // With an original present and way 2 as the initial way, way 1 must be disabled and way 2
    // checked.
    o.temOriginal = true;
    o.formaInicial = 2;
    // One other evaluation, labelled through rotulos; its stamp 20230101000000 shows as 01/01/2023
    // - 00:00:00 once way 4 is picked.
    o.outras = {
        {"/p/Dados-12345-002", "12345", "Candidata", 4001, 1, "20230101000000", "20230102000000"}};
    o.rotulos = {"12345 - Candidata"};
    const QString title = toQString("Restauração de cópia de segurança"_w);
    whenShown(title, [](QWidget* f) {
        QRadioButton* way1 = childWithText<QRadioButton>(f, "Recriando a avaliação original"_w);
        QRadioButton* way2 = childWithText<QRadioButton>(
            f,
            "Substituindo o conteúdo da avaliação original presente no computador (recomendado)"_w);
        QRadioButton* way4 =
            childWithText<QRadioButton>(f, "Substituindo o conteúdo da seguinte avaliação:"_w);
        ASSERT_TRUE(way1 && way2 && way4);
        if (const char* shots = std::getenv("VORLAP_SHOTS"))
            f->grab().save(QString(shots) + "/restauracao.png");
        EXPECT_FALSE(way1->isEnabled());
        EXPECT_TRUE(way2->isChecked());
        QComboBox* list = f->findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        // The list of other evaluations stays disabled until way 4 is chosen.
        EXPECT_FALSE(list->isEnabled());
        // The file's dhCria, 20230517140322, is shown as day/month/year - hours:minutes:seconds.
        EXPECT_NE(childWithText<QLabel>(f, "17/05/2023 - 14:03:22"), nullptr);
        QTest::mouseClick(way4, Qt::LeftButton);
        EXPECT_TRUE(list->isEnabled());
        EXPECT_NE(childWithText<QLabel>(f, "01/01/2023 - 00:00:00"), nullptr);
        QTest::mouseClick(childWithText<QPushButton>(f, "Ok"), Qt::LeftButton);
    });
    // dialogoRestauracaoJanela blocks until the step's click closes the dialog.
    EscolhaRestauracao e = dialogoRestauracaoJanela(b, o);
    // Ok answers the checked way and the index of the chosen evaluation in outras.
    EXPECT_EQ(e.forma, 4);
    EXPECT_EQ(e.outra, 0);
    whenShown(title, [](QWidget* f) {
        QTest::mouseClick(childWithText<QPushButton>(f, "Selecionar outra"), Qt::LeftButton);
    });
    e = dialogoRestauracaoJanela(b, o);
    // Selecionar outra closes the dialog with way -1, distinct from the 0 that Cancel answers
    // below.
    EXPECT_EQ(e.forma, -1);
    // Without other evaluations the list holds its placeholder and way 4 is off.
    o.outras.clear();
    o.rotulos.clear();
    o.temOriginal = false;
    o.formaInicial = 1;
    whenShown(title, [](QWidget* f) {
        QRadioButton* way4 =
            childWithText<QRadioButton>(f, "Substituindo o conteúdo da seguinte avaliação:"_w);
        ASSERT_NE(way4, nullptr);
        EXPECT_FALSE(way4->isEnabled());
        QComboBox* list = f->findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentText(), toQString("(Nenhuma outra avaliação disponível)"_w));
        QTest::mouseClick(childWithText<QPushButton>(f, "Cancelar"), Qt::LeftButton);
    });
    e = dialogoRestauracaoJanela(b, o);
    EXPECT_EQ(e.forma, 0);
}

} // namespace
} // namespace vorlap::test
