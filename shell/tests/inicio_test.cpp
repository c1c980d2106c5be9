/*
 * Tests start-up (INICIO) and its undoing (FIMINICIO) on a temporary program folder. The folder
 * holds the built resource archive and, in most tests, the companion library. The tests check the
 * loaded bitmap sheets, the settings table and its defaults, the stored font, the refusal without
 * the library, and the end of the event loop when the main window closes. The fixture records
 * every message through a sink that answers 1. TearDown runs FIMINICIO, closes all table areas and
 * restores the earlier sink and font, so tests in one process do not see each other's state.
 */
#include "data/base/configdbf.h"
#include "platform/table/workarea.h"
#include "shell/inicio.h"
#include "shell/janelaprincipal.h"
#include "shell/servicos.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "testsupport/testsupport.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace vorlap {
namespace {

namespace fs = std::filesystem;

// Field order matches SWFONTE's arguments and the four-element FonteSistema array checked below:
// face, size, bold, italic.
struct Fonte {
    std::string face;
    int size = 0;
    bool bold = false, italic = false;
};

// Starts from a blank Fonte (empty face, size 0) and relies on SWFONTE to fill in the current
// default; the tests read fonts back this way.
Fonte fonteAtual() {
    Fonte f;
    SWFONTE(nullptr, f.face, f.size, f.bold, f.italic);
    return f;
}

// Takes the Fonte by value; TearDown uses it to put back the font saved in SetUp, since INICIO can
// change the default (see TheStoredFontBecomesTheDefault).
void defineFonte(Fonte f) {
    SWFONTE(nullptr, f.face, f.size, f.bold, f.italic);
}

// A program folder holding the built resource archive and, unless left out, the companion
// library; the messages shown are recorded.
class InicioTest : public ::testing::Test {
protected:
    // Version, application type and edition info are set before any INICIO of the tests, because
    // the expected texts come from UINFOAPP(1).
    void SetUp() override {
        installShellFunctions();
        NVERSAOSIS(26);
        NTIPOAPP(1);
        INFOAPP(aInfoEdicao(1));
        fonteAntes_ = fonteAtual();
        sinkAntes_ = installMessageSink([this](const Mensagem& m) {
            mensagens_.push_back(m);
            return 1;
        });
        // Only the archive is copied here; the library comes per test through poeBiblioteca, so
        // the refusal test gets a folder without it.
        fs::copy_file(VORLAP_RECURSOS_CIP, dir_ / "Recursos.cip");
    }
    void TearDown() override {
        FIMINICIO();
        table::closeAllAreas();
        installMessageSink(std::move(sinkAntes_));
        defineFonte(fonteAntes_);
    }
    void poeBiblioteca() { fs::copy_file(VORLAP_TENPAK_LIB, dir_ / "libTenpak.so"); }
    std::string pasta() const { return fromPath(dir_.path()); }

    test::TempDir dir_;
    std::vector<Mensagem> mensagens_;
    MessageSink sinkAntes_;
    Fonte fonteAntes_;
};

TEST_F(InicioTest, LoadsTheSheetsAndOpensTheSettingsWithTheirDefaults) {
    poeBiblioteca();
    // Read before INICIO: with no FonteSistema stored, start-up must record this default in the
    // settings.
    const Fonte padrao = fonteAtual();
    ASSERT_TRUE(INICIO(pasta()));
    EXPECT_TRUE(mensagens_.empty());
    EXPECT_EQ(CDIRRECURSOS(), CCONCATDIR(pasta(), "Recursos"));

    struct Caso {
        const char* name;
        std::shared_ptr<BITMAP> sheet;
        int cell;
    };
    // Cells are square: 32 for tools and small decorations, 16 for commands, 47 for large
    // decorations; each file must also exist in the resource folder.
    for (const Caso& c :
         {Caso{"Ferramentas.bmp", OBMPBOTFERR, 32}, Caso{"Comandos.bmp", OBMPBOTCMD, 16},
          Caso{"EnfeitesPequenos.bmp", OBMPDECPEQ, 32},
          Caso{"EnfeitesGrandes.bmp", OBMPDECGDE, 47}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.sheet);
        EXPECT_NE(c.sheet->hHandle(), 0u);
        EXPECT_EQ(c.sheet->nLargCel, c.cell);
        EXPECT_EQ(c.sheet->nAltCel, c.cell);
        EXPECT_GT(c.sheet->nMaxCel, 1);
        // The program's own use (the message functions hold one more of the decorations).
        EXPECT_GE(c.sheet->nRefs(), 1);
        EXPECT_TRUE(LEHARQ(CCONCATDIR(CDIRRECURSOS(), c.name)));
    }
    EXPECT_NE(OBMPBOTCMD->greyHandle(), 0u);
    EXPECT_EQ(OBMPBOTFERR->greyHandle(), 0u);

    ASSERT_NE(OCONFIG, nullptr);
    EXPECT_TRUE(LEHARQ(CCONCATDIR(pasta(), "Config.dbf")));
    EXPECT_EQ(OCONFIG->uValor("ExibeDica"), Value(true));
    EXPECT_EQ(OCONFIG->uValor("MinutosPorPV"), Value(5));
    EXPECT_EQ(OCONFIG->uValor("FonteUsuario"), Value(Array{"Arial", 15, false, true}));
    // No font was stored: the current default is stored and stays the default.
    EXPECT_EQ(OCONFIG->uValor("FonteSistema"),
              Value(Array{padrao.face, padrao.size, padrao.bold, padrao.italic}));
    EXPECT_EQ(fonteAtual().face, padrao.face);

    // A weak_ptr does not keep the bitmap alive, so expired() after FIMINICIO shows that every
    // owner, the message functions included, let it go.
    const std::weak_ptr<BITMAP> grande = OBMPDECGDE;
    FIMINICIO();
    EXPECT_EQ(OCONFIG, nullptr);
    EXPECT_FALSE(OBMPBOTFERR || OBMPBOTCMD || OBMPDECPEQ || OBMPDECGDE);
    EXPECT_TRUE(grande.expired());
    FIMINICIO(); // twice is harmless
}

TEST_F(InicioTest, TheStoredFontBecomesTheDefault) {
    poeBiblioteca();
    // Creates Config.dbf with a font stored before start-up; the areas are then closed so INICIO
    // opens the table itself.
    ASSERT_TRUE(CONFIGDBF()
                    .Cria("Config", pasta(), 16, 200)
                    .NovoValor("FonteSistema", Array{"Tahoma", 11, true, false}));
    table::closeAllAreas();
    ASSERT_TRUE(INICIO(pasta()));
    const Fonte f = fonteAtual();
    EXPECT_EQ(f.face, "Tahoma");
    EXPECT_EQ(f.size, 11);
    EXPECT_TRUE(f.bold);
    EXPECT_FALSE(f.italic);
    // A key not written beforehand still gets its default.
    EXPECT_EQ(OCONFIG->uValor("ExibeDica"), Value(true));
}

TEST_F(InicioTest, RefusesToStartWithoutTheCompanionLibrary) {
    // Without libTenpak.so the start fails with exactly one error naming the path and the edition,
    // and leaves no settings, sheets or Config.dbf.
    ASSERT_FALSE(INICIO(pasta()));
    ASSERT_EQ(mensagens_.size(), 1u);
    EXPECT_EQ(mensagens_[0].tipo, Mensagem::Tipo::Erro);
    EXPECT_EQ(mensagens_[0].texto, "O componente " + CCONCATDIR(pasta(), "libTenpak.so") +
                                       " não foi localizado.\rReinstale o aplicativo "_w +
                                       UINFOAPP(1) + ".");
    EXPECT_EQ(OCONFIG, nullptr);
    EXPECT_FALSE(OBMPBOTFERR || OBMPBOTCMD || OBMPDECPEQ || OBMPDECGDE);
    EXPECT_FALSE(LEHARQ(CCONCATDIR(pasta(), "Config.dbf")));
}

// The program's own main window, as start-up makes it: closing it ends the event loop and
// closes the settings, whatever windows earlier tests of this process made and ended.
TEST_F(InicioTest, ClosingTheMainWindowEndsTheProgramCleanly) {
    poeBiblioteca();
    ASSERT_TRUE(INICIO(pasta()));
    JANELAAPLICATIVO* window = CRIAJANPRI(false);
    CRIAAREAPRINCIPAL();
    window->Abre(POSICIONAJANPRI());
    ASSERT_EQ(JANELAAPLICATIVO::principal(), window);
    // QPointer turns null if the window is deleted, so the later check accepts a deleted window or
    // one marked finished.
    QPointer<JANELAAPLICATIVO> alive = window;
    QPointer<QWidget> form = window->oC3.data();
    // Queued for 50 ms so the close happens inside QApplication::exec; the form is checked because
    // it may already be gone.
    QTimer::singleShot(50, [form] {
        if (form) form->close();
    });
    // A loop that the window's end does not stop fails here rather than hanging.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    deadline.start(20000);
    // 0 means the window's end stopped the loop; 2 would mean the deadline did.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(!alive || alive->lFinalizado);
    OJANPRI = nullptr;
    EXPECT_EQ(OCONFIG, nullptr);
    EXPECT_TRUE(mensagens_.empty());
}

} // namespace
} // namespace vorlap
