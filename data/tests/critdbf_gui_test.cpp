// A selection list typed in an entry: the criteria tree checks the entry's text, and a fault
// is shown and puts the focus back in the entry.

#include "data/criterios/critdbf.h"
#include "support/archive/recursos.h"
#include "testsupport/data/critfixture.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/controles.h"
#include "toolkit/mensagens.h"

#include <QApplication>

namespace vorlap::test {
namespace {

using CritEntry = GuiTest;

TEST_F(CritEntry, AFaultyListPutsTheFocusBackInTheEntry) {
    TempDir dir;
    const std::string savedFolder = CDIRRECURSOS();
    setResourceFolder(fromPath(dir.path()));
    ASSERT_TRUE(escreveCritTst(dir.path()));
    std::vector<std::string> shown;
    MessageSink previous = installMessageSink([&](const Mensagem& m) {
        shown.push_back(m.texto);
        return 1;
    });
    CRITDBF c;
    c.Cria(nullptr, 1, "CRITTST");

    Value list("1.1 9.9");
    Value other("x");
    auto* d = dialog();
    auto* entry =
        (new CAIXAEDICAO)->Cria(vinculo(list), POS_ESQUERDA, 0, 20, TAM_AUTO, false, false, d);
    auto* second =
        (new CAIXAEDICAO)->Cria(vinculo(other), POS_ESQUERDA, 0, 20, TAM_AUTO, false, false, d);
    d->Abre(false);
    second->RecebeFoco();
    QApplication::processEvents();

    // The entry's text counts, not the text given.
    EXPECT_FALSE(c.lVrfLstCods("1.1", entry, 0, -1, false));
    QApplication::processEvents();
    EXPECT_EQ(shown, std::vector<std::string>{"'9.9' não seleciona nenhum item válido."_w});
    EXPECT_TRUE(entry->oC3 && entry->oC3->hasFocus());

    shown.clear();
    entry->cTexto(std::string("1.1 8"));
    EXPECT_TRUE(c.lVrfLstCods("", entry, 0, -1, false));
    EXPECT_TRUE(shown.empty());

    c.Fim();
    d->Fim();
    installMessageSink(std::move(previous));
    setResourceFolder(savedFolder);
}

} // namespace
} // namespace vorlap::test
