// The main window as start-up builds it, offscreen, on a program folder made of the built
// resource archive and companion library: toolbars, released codes, version label, menu bar,
// the tip of the day, the fade of a type change, the stored geometry and the folder length.
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "platform/table/workarea.h"
#include "shell/atualizacoes.h"
#include "shell/entradas.h"
#include "shell/inicio.h"
#include "shell/janelaprincipal.h"
#include "shell/menus.h"
#include "shell/servicos.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/menu.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vorlap {
namespace {

namespace fs = std::filesystem;

// SetUp swaps the main window's end handler for nullptr and TearDown puts the old one back, so
// ending the window here runs no handler that other code installed.
class JanelaPrincipalTest : public ::testing::Test {
protected:
    void SetUp() override {
        installShellFunctions();
        NVERSAOSIS(26);
        NTIPOAPP(1);
        INFOAPP(aInfoEdicao(1));
        fimPrincipalAntes_ = std::exchange(JANELAAPLICATIVO::aoFimPrincipal(), nullptr);
        sinkAntes_ = installMessageSink([this](const Mensagem& m) {
            mensagens_.push_back(m);
            return 1;
        });
        preparaPasta(dir_.path());
    }
    void TearDown() override {
        // The window is ended only if the test did not end it itself; OJANPRI is then cleared so
        // nothing after this test reaches the closed window.
        if (OJANPRI && !OJANPRI->lFinalizado) OJANPRI->Fim();
        OJANPRI = nullptr;
        FIMINICIO();
        table::closeAllAreas();
        entradas() = Entradas{};
        installMessageSink(std::move(sinkAntes_));
        JANELAAPLICATIVO::aoFimPrincipal() = std::move(fimPrincipalAntes_);
        defineDirExe({});
    }
    // Static so the folder-length test can build other program folders with the same two files.
    static void preparaPasta(const fs::path& folder) {
        fs::create_directories(folder);
        fs::copy_file(VORLAP_RECURSOS_CIP, folder / "Recursos.cip");
        fs::copy_file(VORLAP_TENPAK_LIB, folder / "libTenpak.so");
    }
    std::string pasta() const { return fromPath(dir_.path()); }

    // Start-up from INICIO to the open main window.
    void inicia() {
        // Same order as the program's start: INICIO, main window, main area, stored position, then
        // Abre with JANPRIINI run on the stored state. The wait of up to 10 s lets the checks
        // start only after the area has shown a type.
        ASSERT_TRUE(INICIO(pasta()));
        CRIAJANPRI(false);
        CRIAAREAPRINCIPAL();
        const int state = POSICIONAJANPRI();
        OJANPRI->Abre(state, [state] { JANPRIINI(state); });
        ASSERT_TRUE(QTest::qWaitFor([] { return areaPrincipal().tipoExibido; }, 10000));
    }

    std::vector<std::string> barras() const {
        std::vector<std::string> names;
        for (CONTROLE* bar : OJANPRI->aoBarFer)
            names.push_back(fromQString(bar->oC3->objectName()));
        return names;
    }
    // Collects the cell index of each bitmap button on the bar and skips other children, such as
    // the title; at() throws on a missing bar.
    std::vector<int> celulas(std::size_t bar) const {
        std::vector<int> cells;
        for (CONTROLE* c : static_cast<CONTINENTE*>(OJANPRI->aoBarFer.at(bar))->aoFilho)
            if (auto* b = dynamic_cast<BOTAOBITMAP*>(c)) cells.push_back(b->nIndCel);
        return cells;
    }
    // The first child of a bar carries its title; empty when titles are turned off.
    std::string tituloBarra(std::size_t bar) const {
        return static_cast<CONTINENTE*>(OJANPRI->aoBarFer.at(bar))->aoFilho.front()->cTexto();
    }

    test::TempDir dir_;
    std::vector<Mensagem> mensagens_;
    MessageSink sinkAntes_;
    Acao fimPrincipalAntes_;
};

TEST_F(JanelaPrincipalTest, TheClosedStateShowsTheFileAndHelpToolbarsAndTheTipLater) {
    int tips = 0;
    // The tip of the day is replaced with a counter, so the test sees when it runs without showing
    // it.
    entradas().DicaDoDia = [&tips] { ++tips; };
    inicia();
    EXPECT_EQ(tips, 0); // not at once
    EXPECT_EQ(OJANPRI->cTexto(), "Vorlane KEV 2023");
    EXPECT_EQ(barras(), (std::vector<std::string>{"Arquivo:", "Ajuda:"}));
    EXPECT_EQ(celulas(0), (std::vector<int>{1, 2, 4, 6}));
    EXPECT_EQ(celulas(1), (std::vector<int>{7}));
    EXPECT_EQ(tituloBarra(0), "Arquivo:");
    std::vector<int> released = atividadesLiberadas();
    std::sort(released.begin(), released.end());
    // Sorted, since only the set of released codes is checked, not their order.
    EXPECT_EQ(released, (std::vector<int>{100, 200, 400, 500, 600, 610, 1000, 1700}));
    EXPECT_EQ(areaPrincipal().versao->cTexto(), " Versão 26.00"_w);
    ASSERT_NE(OJANPRI->oBarraMenu(), nullptr);
    std::vector<std::string> menus;
    for (QAction* a : OJANPRI->oBarraMenu()->qBarra()->actions())
        menus.push_back(fromQString(a->text()));
    EXPECT_EQ(menus, (std::vector<std::string>{"Arquivo", "Opções"_w, "Ajuda"}));
    EXPECT_TRUE(areaPrincipal().fundo->lVisivel());
    EXPECT_EQ(areaPrincipal().fundo->cToolTip(), "Sobre o Vorlane KEV 2023");
    EXPECT_EQ(areaPrincipal().logo->cToolTip(), "Sobre a Taldrum");

    EXPECT_TRUE(QTest::qWaitFor([&tips] { return tips == 1; }, 20000));
    EXPECT_TRUE(mensagens_.empty());

    // A toolbar button of an action not installed says so.
    auto* help = dynamic_cast<BOTAOBITMAP*>(
        static_cast<CONTINENTE*>(OJANPRI->aoBarFer.at(1))->aoFilho.back());
    ASSERT_NE(help, nullptr);
    // Clicks inside the help button, at (4,4) in its own coordinates, which must give exactly one
    // message.
    QTest::mouseClick(help->oC3.data(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(mensagens_.size(), 1u);
    EXPECT_EQ(mensagens_[0].texto,
              "Esta função ainda não está disponível nesta versão do Vorlane KEV 2023."_w);

    // Closing stores the geometry and gives back the settings.
    EXPECT_TRUE(OJANPRI->lFim());
    EXPECT_EQ(OCONFIG, nullptr);
    // Config.dbf is reopened through a separate CONFIGDBF after OCONFIG is gone, so the check
    // reads what reached the file; of the five stored values, indexes 3 and 4 are expected as 1280
    // and 720.
    CONFIGDBF config;
    config.Cria("Config", pasta(), 16, 200);
    const Value stored = config.uValor("EstadoJanPri");
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored.at(3), Value(1280));
    EXPECT_EQ(stored.at(4), Value(720));
    config.Fim();
}

TEST_F(JanelaPrincipalTest, DeveloperModeAddsItsMenuWithoutReleasingCodes) {
    // Turned on only around the start, when the menu bar is built, and off at once so no later
    // test inherits it.
    LDEBUG() = true;
    inicia();
    LDEBUG() = false;
    std::vector<std::string> menus;
    for (QAction* a : OJANPRI->oBarraMenu()->qBarra()->actions())
        menus.push_back(fromQString(a->text()));
    EXPECT_EQ(menus, (std::vector<std::string>{"Arquivo", "Opções"_w, "Zapro!", "Ajuda"}));
    // Still eight codes, the same count as the closed state of the first test.
    EXPECT_EQ(atividadesLiberadas().size(), 8u);
}

TEST_F(JanelaPrincipalTest, TheMakersLogoReachesTheLowerLayers) {
    ASSERT_TRUE(INICIO(pasta()));
    ASSERT_TRUE(shellServices().logoInfo);
    std::string picture, caption, tooltip, topic;
    // Index 1 gives the maker's picture from the resource folder, its tooltip and help topic;
    // index 2 empties all four outputs filled by the first call.
    shellServices().logoInfo(1, picture, caption, tooltip, topic);
    EXPECT_EQ(picture, CCONCATDIR(CDIRRECURSOS(), "LogoTLD.bmp"));
    EXPECT_TRUE(LEHARQ(picture));
    EXPECT_EQ(tooltip, "Sobre a Taldrum");
    EXPECT_EQ(topic, "SobreTaldrum");
    shellServices().logoInfo(2, picture, caption, tooltip, topic);
    EXPECT_TRUE(picture.empty() && caption.empty() && tooltip.empty() && topic.empty());
}

TEST_F(JanelaPrincipalTest, UntitledToolbarsAndNoTipBySettings) {
    {
        // Written before start-up, with the areas closed afterwards, so INICIO reads these values
        // from the file.
        CONFIGDBF config;
        config.Cria("Config", pasta(), 16, 200);
        ASSERT_TRUE(config.NovoValor("TitulosBarras", false));
        ASSERT_TRUE(config.NovoValor("ExibeDica", false));
        config.Fim();
        table::closeAllAreas();
    }
    int tips = 0;
    entradas().DicaDoDia = [&tips] { ++tips; };
    inicia();
    EXPECT_EQ(barras(), (std::vector<std::string>{"Arquivo:", "Ajuda:"}));
    EXPECT_EQ(tituloBarra(0), "");
    EXPECT_EQ(tituloBarra(1), "");
    // Waits 1.5 s with events processed, then expects the tip not to have run.
    QTest::qWait(1500);
    EXPECT_EQ(tips, 0);
    // A changed value survived the restart.
    EXPECT_EQ(OCONFIG->uValor("TitulosBarras"), Value(false));
}

TEST_F(JanelaPrincipalTest, TheFadeRunsOnlyOnAChangeOfType) {
    inicia();
    // Start-up draws its first colour in one step; asking again for the same type changes nothing,
    // while a new type fades over 16 steps.
    EXPECT_EQ(areaPrincipal().passosUltimoEsmaecimento, 1);
    const Rgb neutral = areaPrincipal().cor;
    EXPECT_EQ(neutral, (Rgb{0, 96, 64}));
    APARENCIA(); // the same type: nothing in the work area changes
    EXPECT_EQ(areaPrincipal().passosUltimoEsmaecimento, 1);
    // Parameters recreated with 4001 give a type whose colour is (224,96,96); Cria(0) and
    // APARENCIA at the end bring back the neutral type for later tests.
    OPARMSIS->Cria(4001);
    APARENCIA();
    EXPECT_EQ(areaPrincipal().passosUltimoEsmaecimento, 16);
    EXPECT_EQ(areaPrincipal().cor, (Rgb{224, 96, 96}));
    EXPECT_EQ(areaPrincipal().contraste, (Rgb{0, 0, 0})); // 224 + 96 + 96 > 384
    OPARMSIS->Cria(0);
    APARENCIA();
}

TEST_F(JanelaPrincipalTest, AProgramFolderOf80CharactersStartsAnd81DoNot) {
    const std::string base = pasta();
    // The folder is the temp path, a slash and 'p' padding up to the exact length, so the temp
    // path plus the slash must be shorter than 80 characters.
    for (std::size_t length : {80u, 81u}) {
        std::string folder = base + "/";
        folder += std::string(length - folder.size(), 'p');
        ASSERT_EQ(folder.size(), length);
        preparaPasta(toPath(folder));
        mensagens_.clear();
        // 80 characters are accepted; 81 are refused with one error and no settings left open.
        const bool started = INICIO(folder);
        EXPECT_EQ(started, length == 80) << length;
        if (length == 81) {
            ASSERT_EQ(mensagens_.size(), 1u);
            EXPECT_EQ(mensagens_[0].tipo, Mensagem::Tipo::Erro);
            EXPECT_EQ(
                mensagens_[0].texto,
                "O caminho " + folder +
                    " para o executável do Vorlane KEV 2023 é muito extenso.\rO aplicativo será encerrado."_w);
            EXPECT_EQ(OCONFIG, nullptr);
        }
        // Run after each length, successful or not, so the next start begins with nothing open.
        FIMINICIO();
        table::closeAllAreas();
    }
}

} // namespace
} // namespace vorlap

namespace vorlap {
namespace {

// Two copies starting at once on one program folder: both start, and each reads a whole
// update log, never a half-written one. A copy that fails says why on the error output: its own
// old log not taken by the disk (a full disk, no fault of the start), a start that failed, or
// what it read and what the log held.
TEST(DuasCopias, StartTogetherOnOneFolder) {
    test::TempDir dir;
    fs::copy_file(VORLAP_RECURSOS_CIP, dir / "Recursos.cip");
    fs::copy_file(VORLAP_TENPAK_LIB, dir / "libTenpak.so");
    const std::string folder = fromPath(dir.path());
    // record is the log a version-26 start writes; old is an older log put back each round so
    // every start writes a new one.
    const std::string record = "{26.00,4,{-1},{4003,4004,4002,4001}}\r\n";
    const std::string old = "{25.00,4,{-1},{-1}}\r\n";
    // Runs in each spawned copy, which sets its own sink, shell functions and edition before
    // starting.
    auto copy = [&folder, &record, &old] {
        installMessageSink([](const Mensagem&) { return 1; });
        installShellFunctions();
        NVERSAOSIS(26);
        NTIPOAPP(1);
        INFOAPP(aInfoEdicao(1));
        const fs::path log = fs::path(toPath(folder)) / "Atualizacoes.def";
        // The passing file is named after the process id, so the two copies never write the same
        // file, and the rename puts a whole old log under the log's name in one step.
        const fs::path passing = fs::path(toPath(folder)) / ("velho" + std::to_string(::getpid()));
        auto fails = [](int start, const std::string& why) {
            std::fprintf(stderr, "copy %d, start %d: %s\n", static_cast<int>(::getpid()), start,
                         why.c_str());
            return false;
        };
        auto shown = [](const std::string& bytes) {
            std::string text;
            for (char c : bytes)
                text += c == '\r'   ? std::string("\\r")
                        : c == '\n' ? std::string("\\n")
                                    : std::string(1, c);
            return "\"" + text + "\"";
        };
        for (int i = 1; i <= 30; ++i) {
            // An older log, put whole in place, makes every start write it anew. One the disk did
            // not take whole is never put in place: the start would rightly read it as 0.
            std::error_code ec;
            if (!test::writeFileBytes(passing, old) || test::readFileBytes(passing) != old)
                return fails(i, "the disk did not take the old log whole (" +
                                    std::to_string(fs::space(passing.parent_path(), ec).available) +
                                    " bytes free)");
            fs::rename(passing, log, ec);
            if (ec) return fails(i, "the old log was not put in place: " + ec.message());
            if (!INICIO(folder)) return fails(i, "the start failed");
            // 2500 means the start read the old log and 2600 the one a start wrote, as
            // "{26.00,...}" gives 26.00 times 100.
            const int seen = NVERSAOLOGATZ();
            const std::string held = test::readFileBytes(log);
            FIMINICIO();
            table::closeAllAreas();
            // Only whole logs are ever under the name: the old one or the one a start wrote.
            if ((seen != 2500 && seen != 2600) || (held != old && held != record))
                return fails(i, "read version " + std::to_string(seen) + "; the log then held " +
                                    shown(held));
        }
        return true;
    };
    // Both copies run at once, and each must come through all 30 rounds with true.
    const int a = test::spawn(copy);
    const int b = test::spawn(copy);
    EXPECT_TRUE(test::succeeded(a));
    EXPECT_TRUE(test::succeeded(b));
    // Once both copies are done, the file holds the log a version-26 start writes.
    EXPECT_EQ(test::readFileBytes(dir / "Atualizacoes.def"), record);
}

} // namespace
} // namespace vorlap
