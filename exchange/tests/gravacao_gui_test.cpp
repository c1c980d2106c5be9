// Writing an evaluation's data file with a window system: the archive dialog shows the stages
// and the outcome, and stays until its "Ok" unless it was asked to close itself.
#include "exchange/gravacao.h"
#include "fixture.h"
#include "support/archive/archive.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

namespace vorlap::test {
namespace {

// What a watcher saw of the archive dialog while a write ran.
struct Visto {
    bool dialogo = false;
    std::vector<std::string> rotulos; // each label text the dialog showed, in order
    bool okPressionado = false;
};

// Watches for the archive dialog of the destination; presses its "Ok" once enabled when asked.
void observa(const std::string& destination, bool pressOk, std::shared_ptr<Visto> seen,
             int polls = 0) {
    QTimer::singleShot(10, [=] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() ||
                w->windowTitle() != toQString("Criando e testando " + destination))
                continue;
            seen->dialogo = true;
            for (QLabel* l : w->findChildren<QLabel*>()) {
                const std::string text = fromQString(l->text());
                if (!text.empty() && (seen->rotulos.empty() || seen->rotulos.back() != text))
                    seen->rotulos.push_back(text);
            }
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (pressOk && b->text() == "Ok" && b->isEnabled()) {
                    if (const char* shots = std::getenv("VORLAP_SHOTS"))
                        w->grab().save(QString(shots) + "/progressocip.png");
                    seen->okPressionado = true;
                    b->click();
                    return;
                }
        }
        if (polls < 3000) observa(destination, pressOk, seen, polls + 1);
    });
}

using ArchiveDialog = ExchangeTest;

TEST_F(ArchiveDialog, TheDataFileIsWrittenInsideTheDialogThatStaysUntilOk) {
    JANELAAPLICATIVO::aoFimPrincipal() = nullptr;
    const std::string folder = criaAvaliacao("Dados-12345-001");
    const std::string target = fromPath(program_ / "out.bd");

    auto seen = std::make_shared<Visto>();
    observa(target, true, seen);
    EXPECT_TRUE(LCIPDIRDADOS(target, folder, false));
    EXPECT_TRUE(seen->dialogo);
    EXPECT_TRUE(seen->okPressionado);
    ASSERT_FALSE(seen->rotulos.empty());
    EXPECT_EQ(seen->rotulos.front(), "Compactando arquivos da base de dados...");
    EXPECT_EQ(seen->rotulos.back(), "Arquivo compactado gerado com sucesso.");
    EXPECT_EQ(CIP32_EXTRAI(target, "", "*", false), kCipOk);

    // Closing by itself: nobody presses "Ok".
    seen = std::make_shared<Visto>();
    observa(target, false, seen);
    EXPECT_TRUE(LCIPDIRDADOS(target, folder, true));
    EXPECT_TRUE(seen->dialogo);
    EXPECT_FALSE(seen->okPressionado);
    EXPECT_TRUE(shown(Mensagem::Tipo::Alerta).empty());
}

} // namespace
} // namespace vorlap::test
