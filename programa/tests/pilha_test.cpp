// The program's windows among each other as a window manager stacks them (programa_wm.sh runs
// this program on a virtual X server with openbox): a form dialog stays above the window it was
// opened from when the examiner clicks that window, and pressing its button again brings the
// dialog forward, active and on top; the main window is minimised while the orthography review's
// program runs, its notice staying on the screen, and comes back after; a dialog that remembers its
// place comes back where the examiner dragged it. What the window manager does is read from the X
// server (_NET_ACTIVE_WINDOW, _NET_CLIENT_LIST_STACKING, the windows' places); the clicks and drags
// go through the X server, as the mouse's do.
#include "programa/tests/percurso.h"
#include "shell/ortografia.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "testsupport/childprocess.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorlap::percurso {
namespace {

// A property of the root window holding window ids, bottom to top for the stacking list.
std::vector<unsigned long> janelasDaRaiz(const char* propriedade) {
    vorlap::test::ChildProcess xprop;
    xprop.start("xprop", {"-root", "-notype", QString::fromLatin1(propriedade)});
    std::vector<unsigned long> out;
    if (!xprop.waitForFinished(10000)) return out;
    const QString saida = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    static const QRegularExpression id("0x[0-9a-fA-F]+");
    for (auto it = id.globalMatch(saida.section(':', 1)); it.hasNext();)
        out.push_back(it.next().captured().toULong(nullptr, 16));
    return out;
}

unsigned long idX(const Janela& j) {
    QWindow* w = j.widget() ? j.widget()->windowHandle() : nullptr;
    return w ? static_cast<unsigned long>(w->winId()) : 0;
}

unsigned long ativaNoGerenciador() {
    const std::vector<unsigned long> ids = janelasDaRaiz("_NET_ACTIVE_WINDOW");
    return ids.empty() ? 0 : ids.front();
}

// The place of the window in the window manager's stacking order, from the bottom; -1 when
// it is not there.
int altura(const Janela& j) {
    const std::vector<unsigned long> pilha = janelasDaRaiz("_NET_CLIENT_LIST_STACKING");
    for (std::size_t i = 0; i < pilha.size(); ++i)
        if (pilha[i] == idX(j)) return static_cast<int>(i);
    return -1;
}

// The window is the window manager's active window and the top of its stacking order.
bool ativaNoTopo(const Janela& j) {
    const std::vector<unsigned long> pilha = janelasDaRaiz("_NET_CLIENT_LIST_STACKING");
    return ativaNoGerenciador() == idX(j) && !pilha.empty() && pilha.back() == idX(j);
}

std::string nomes(const std::vector<Janela>& janelas) {
    std::string out;
    auto nome = [&janelas](unsigned long id) {
        for (const Janela& j : janelas)
            if (idX(j) == id) return toUtf8(j.titulo());
        return std::string("?");
    };
    out += "active: " + nome(ativaNoGerenciador()) + "; stacking, bottom up:";
    for (unsigned long id : janelasDaRaiz("_NET_CLIENT_LIST_STACKING"))
        out += " [" + nome(id) + "]";
    return out;
}

// A mouse click through the X server at a point on the screen.
void cliqueX(QPoint p) {
    vorlap::test::ChildProcess::execute("xdotool", {"mousemove", "--sync", QString::number(p.x()),
                                                    QString::number(p.y()), "click", "1"});
}

// A point of the window's title bar that no other window of the program covers.
QPoint pontoLivreDoTitulo(const Janela& j, const std::vector<Janela>& outras) {
    const QRect frame = j.widget()->frameGeometry();
    const QRect client = j.widget()->geometry();
    const int y = frame.top() + std::max(1, (client.top() - frame.top()) / 2);
    for (int dx = 0; dx < frame.width() / 2 - 40; dx += 10)
        for (const int x : {frame.center().x() - dx, frame.center().x() + dx}) {
            bool coberto = false;
            for (const Janela& o : outras)
                if (o.existe() && o.widget()->frameGeometry().contains(x, y)) coberto = true;
            if (!coberto) return {x, y};
        }
    return {};
}

// The button, pressed with the mouse through the X server where the dialog leaves it free, else
// as a click of the program's own.
void pressionaBotao(const Janela& j, const std::string& caption, const Janela& dialogo) {
    for (QPushButton* b : j.widget()->findChildren<QPushButton*>())
        if (fromQString(QString(b->text()).remove(u'&')) == caption && b->isVisible() &&
            b->isEnabled()) {
            const QPoint centro = b->mapToGlobal(b->rect().center());
            if (dialogo.widget()->frameGeometry().contains(centro))
                b->click();
            else
                cliqueX(centro);
            return;
        }
    ADD_FAILURE() << "no button " << toUtf8(caption);
}

struct Caso {
    const char* dica;  // the toolbar button that opens the window (UTF-8)
    const char* botao; // its button that opens the form dialog
};

class Pilha : public ::testing::TestWithParam<Caso> {};

TEST_P(Pilha, AFormDialogStaysAboveItsWindowAndItsButtonBringsItBackActive) {
    ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run through programa_wm.sh";
    ASSERT_FALSE(janelasDaRaiz("_NET_SUPPORTING_WM_CHECK").empty()) << "no window manager";
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    Passo s = p.barra(fromUtf8(GetParam().dica));
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela janela = s.janelas[0];
    ASSERT_TRUE(espera([&janela] { return ativaNoGerenciador() == idX(janela); }, 20000))
        << nomes({janela});

    const std::string botao = GetParam().botao;
    s = p.executa([&janela, &botao] { janela.pressiona(botao); });
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela dialogo = s.janelas[0];
    const std::vector<Janela> todas{janela, dialogo};
    ASSERT_TRUE(espera([&dialogo] { return ativaNoTopo(dialogo); }, 20000)) << nomes(todas);

    // The examiner clicks the window: it becomes active and the dialog stays above it.
    const QPoint ponto = pontoLivreDoTitulo(janela, {dialogo});
    ASSERT_FALSE(ponto.isNull());
    cliqueX(ponto);
    EXPECT_TRUE(espera([&janela] { return ativaNoGerenciador() == idX(janela); }, 20000))
        << nomes(todas);
    aguarda(300);
    EXPECT_GT(altura(dialogo), altura(janela)) << nomes(todas);

    // The button again: the dialog is the active window, on top, and holds the focus.
    s = p.executa([&] { pressionaBotao(janela, botao, dialogo); });
    EXPECT_TRUE(s.janelas.empty()) << s.resumo();
    EXPECT_TRUE(espera([&dialogo] { return ativaNoTopo(dialogo); }, 20000)) << nomes(todas);
    EXPECT_TRUE(espera([&dialogo] { return QApplication::activeWindow() == dialogo.widget(); }));
    EXPECT_NE(dialogo.widget()->focusWidget(), nullptr);

    EXPECT_TRUE(dialogo.pressiona("Fechar"));
    EXPECT_TRUE(espera([&dialogo] { return !dialogo.existe(); }));
    EXPECT_TRUE(janela.pressiona("Fechar"));
    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai());
}

INSTANTIATE_TEST_SUITE_P(Formularios, Pilha,
                         ::testing::Values(Caso{"Comentários individuais", "Form. 1"},
                                           Caso{"Percentuais individuais", "Form. 2"}),
                         [](const ::testing::TestParamInfo<Caso>& info) {
                             return std::string(info.param.botao[6] == '1' ? "Editor" : "Grade");
                         });

// A form dialog opened from the main window's menu while the examiner works in an editor stays
// above the editor, as one opened from the editor's own button does: clicking the editor then
// leaves the dialog in front.
TEST(PilhaMenu, AFormDialogOpenedFromTheMainMenuStaysAboveTheWindowActiveThen) {
    ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run through programa_wm.sh";
    ASSERT_FALSE(janelasDaRaiz("_NET_SUPPORTING_WM_CHECK").empty()) << "no window manager";
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    Passo s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela editor = s.janelas[0];
    ASSERT_TRUE(espera([&editor] { return ativaNoGerenciador() == idX(editor); }, 20000))
        << nomes({editor});

    // The examiner goes to the main window's menu: a click on the main window makes it the
    // active one, then the entry is chosen.
    const Janela principal(p.principal()->forma());
    cliqueX(pontoLivreDoTitulo(principal, {editor}));
    ASSERT_TRUE(espera([&principal] { return ativaNoGerenciador() == idX(principal); }, 20000))
        << nomes({principal, editor});
    ASSERT_TRUE(
        espera([&principal] { return QApplication::activeWindow() == principal.widget(); }));
    s = p.menu({"Arquivo", "Imprimir...", "Formulário 2"_w});
    ASSERT_TRUE(s.pressionado);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela dialogo = s.janelas[0];
    const std::vector<Janela> todas{principal, editor, dialogo};
    ASSERT_TRUE(espera([&dialogo] { return ativaNoTopo(dialogo); }, 20000)) << nomes(todas);

    // The examiner clicks the editor: it becomes active and the dialog stays above it.
    const QPoint ponto = pontoLivreDoTitulo(editor, {dialogo});
    ASSERT_FALSE(ponto.isNull());
    cliqueX(ponto);
    EXPECT_TRUE(espera([&editor] { return ativaNoGerenciador() == idX(editor); }, 20000))
        << nomes(todas);
    aguarda(300);
    EXPECT_GT(altura(dialogo), altura(editor)) << nomes(todas);
    // And a click in the dialog keeps it there, above the editor.
    const QPoint noDialogo = pontoLivreDoTitulo(dialogo, {});
    ASSERT_FALSE(noDialogo.isNull());
    cliqueX(noDialogo);
    EXPECT_TRUE(espera([&dialogo] { return ativaNoTopo(dialogo); }, 20000)) << nomes(todas);
    EXPECT_GT(altura(dialogo), altura(editor)) << nomes(todas);

    EXPECT_TRUE(dialogo.pressiona("Fechar"));
    EXPECT_TRUE(espera([&dialogo] { return !dialogo.existe(); }));
    EXPECT_TRUE(editor.pressiona("Fechar"));
    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai());
}

// The window's state as the window manager keeps it (WM_STATE): "Normal", "Iconic" or "".
std::string estadoNoGerenciador(unsigned long id) {
    vorlap::test::ChildProcess xprop;
    xprop.start("xprop", {"-id", QString::number(id), "WM_STATE"});
    if (!xprop.waitForFinished(10000)) return {};
    const QString saida = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    static const QRegularExpression estado("window state: (\\w+)");
    const QRegularExpressionMatch m = estado.match(saida);
    return m.hasMatch() ? m.captured(1).toStdString() : std::string();
}

// The manual review under the window manager: the review program is the script `revisor` (a
// shell body: "$1" is the document, FIM the file the test writes to let it end); `durante`
// runs while the review notice is up, with the main window's id and the file FIM names.
void revisa(
    const std::string& revisor,
    const std::function<void(Janela&, unsigned long, const std::filesystem::path&)>& durante) {
    ASSERT_FALSE(janelasDaRaiz("_NET_SUPPORTING_WM_CHECK").empty()) << "no window manager";
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    const Janela principal(p.principal()->forma());
    const unsigned long id = idX(principal);
    ASSERT_TRUE(espera([id] { return estadoNoGerenciador(id) == "Normal"; }, 20000));
    const std::filesystem::path pasta(p.pasta());
    const std::filesystem::path programa = pasta / "revisor.sh", fim = pasta / "revisor.fim";
    const std::filesystem::path documento = pasta / "Revisado.txt";
    std::ofstream(programa) << "#!/bin/sh\nFIM='" << fim.string() << "'\n" << revisor;
    std::filesystem::permissions(programa, std::filesystem::perms::owner_all);
    std::ofstream(documento) << "texto\n";
    p.quando("Revisão ortográfica manual"_w, [&](Janela& j) {
        espera([id] { return estadoNoGerenciador(id) == "Iconic"; }, 20000);
        durante(j, id, fim);
        j.pressiona("Concluir");
    });
    const Passo s = p.executa([&] { REVMANUAL(programa.string(), documento.string()); });
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    EXPECT_FALSE(principal.widget()->isMinimized());
    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai());
}

TEST(Ortografia, TheMainWindowIsMinimisedWhileTheReviewProgramRunsAndComesBackAfter) {
    std::string comOPrograma, avisoComOPrograma, depoisDoPrograma;
    // It runs until the test lets it end.
    revisa("while [ ! -e \"$FIM\" ]; do sleep 0.1; done\n",
           [&](Janela& j, unsigned long id, const std::filesystem::path& fim) {
               comOPrograma = estadoNoGerenciador(id);
               // The notice is shown once the main window was asked down: the window manager
               // may take it over a moment later (it has no state before).
               const unsigned long aviso = idX(j);
               espera([aviso] { return !estadoNoGerenciador(aviso).empty(); }, 20000);
               avisoComOPrograma = estadoNoGerenciador(aviso);
               std::ofstream(fim) << "";
               espera([id] { return estadoNoGerenciador(id) == "Normal"; }, 20000);
               depoisDoPrograma = estadoNoGerenciador(id);
           });
    EXPECT_EQ(comOPrograma, "Iconic") << "the main window while the review program runs";
    EXPECT_EQ(avisoComOPrograma, "Normal") << "the notice while the review program runs";
    EXPECT_EQ(depoisDoPrograma, "Normal") << "the main window once the program ended";
}

// The desktop's usual review program hands the document to an instance already running and
// ends at once; the review goes on there while the document stays open.
TEST(Ortografia, TheMainWindowStaysMinimisedWhileAProgramAlreadyRunningHoldsTheDocument) {
    bool entregou = false, voltouCedo = true;
    std::string comODocumento, depoisDoDocumento;
    revisa("( exec 3<\"$1\"; while [ ! -e \"$FIM\" ]; do sleep 0.1; done ) &\n"
           ": > \"$FIM.entregue\"\n",
           [&](Janela&, unsigned long id, const std::filesystem::path& fim) {
               const std::filesystem::path entregue = fim.string() + ".entregue";
               entregou = espera([&] { return std::filesystem::exists(entregue); }, 20000);
               // Several rounds of the program's poll go by with the document still open.
               voltouCedo = espera([id] { return estadoNoGerenciador(id) == "Normal"; }, 4000);
               comODocumento = estadoNoGerenciador(id);
               std::ofstream(fim) << "";
               espera([id] { return estadoNoGerenciador(id) == "Normal"; }, 20000);
               depoisDoDocumento = estadoNoGerenciador(id);
           });
    EXPECT_TRUE(entregou) << "the review program handed the document on";
    EXPECT_FALSE(voltouCedo) << "the main window came back while the document was open";
    EXPECT_EQ(comODocumento, "Iconic") << "the main window while the document is open";
    EXPECT_EQ(depoisDoDocumento, "Normal") << "the main window once the document was closed";
}

// Where the window's client area stands on the screen, as the X server has it.
QPoint lugarNoServidor(unsigned long id) {
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-id", QString::number(id)});
    if (!xwininfo.waitForFinished(10000)) return {};
    const QString saida = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    static const QRegularExpression x("Absolute upper-left X:\\s*(-?\\d+)");
    static const QRegularExpression y("Absolute upper-left Y:\\s*(-?\\d+)");
    const QRegularExpressionMatch mx = x.match(saida), my = y.match(saida);
    if (!mx.hasMatch() || !my.hasMatch()) return {};
    return {mx.captured(1).toInt(), my.captured(1).toInt()};
}

// The examiner drags the window by its title bar, with the mouse through the X server, by an
// offset: the button held down while the pointer goes there step by step, until the window
// manager has moved the window, then released. True when the window stands there after, and
// the program knows it.
bool arrastaPeloTitulo(const Janela& j, QPoint desloca) {
    const unsigned long id = idX(j);
    const QPoint antes = lugarNoServidor(id), pega = pontoLivreDoTitulo(j, {});
    const auto xdotool = [](QStringList args) { QProcess::execute("xdotool", args); };
    const auto ponteiro = [&xdotool](QPoint p) {
        xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    };
    ponteiro(pega);
    xdotool({"mousedown", "1"});
    const auto seguiu = [&] { return lugarNoServidor(id) == antes + desloca; };
    // The window manager starts moving the window once the pointer has gone a few pixels.
    for (int passo = 1; passo <= 8 && !seguiu(); ++passo) {
        ponteiro(pega + desloca * passo / 8);
        espera(seguiu, passo == 8 ? 5000 : 200);
    }
    for (int volta = 0; volta < 5 && !seguiu(); ++volta) {
        ponteiro(pega + desloca + QPoint(2, 2));
        ponteiro(pega + desloca);
        espera(seguiu, 2000);
    }
    xdotool({"mouseup", "1"});
    return espera([&] { return seguiu() && j.widget()->geometry().topLeft() == antes + desloca; },
                  20000);
}

std::string texto(QPoint p) {
    return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
}

// A dialog that remembers its place opens again where the examiner left it: the score editor
// of an item, dragged elsewhere by its title bar and closed, comes back three times to that
// place, though the window manager puts a frame around it (a place taken for the frame's would
// bring it back lower, by the title bar's height, each time).
TEST(Lugar, TheScoreEditorComesBackWhereTheExaminerLeftIt) {
    ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run through programa_wm.sh";
    ASSERT_FALSE(janelasDaRaiz("_NET_SUPPORTING_WM_CHECK").empty()) << "no window manager";
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    const Passo s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela editor = s.janelas[0];
    ASSERT_TRUE(espera([&editor] { return ativaNoGerenciador() == idX(editor); }, 20000))
        << nomes({editor});

    const std::string titulo = "Pontuação do Avaliador 00007 - ABC para o item 1.1"_w;
    const QPoint arrasto(120, 80);
    std::vector<QPoint> lugares; // where each opening put it
    QPoint deixado;              // where the examiner left it
    for (int vez = 0; vez < 4; ++vez) {
        p.quando(titulo, [&, vez](Janela& j) {
            const unsigned long id = idX(j);
            // Framed and placed by the window manager, and told so.
            EXPECT_TRUE(espera(
                [&j, id] {
                    return ativaNoGerenciador() == id && estadoNoGerenciador(id) == "Normal" &&
                           j.widget()->frameGeometry() != j.widget()->geometry() &&
                           j.widget()->geometry().topLeft() == lugarNoServidor(id);
                },
                20000))
                << "opening " << vez + 1;
            const QPoint lugar = lugarNoServidor(id);
            lugares.push_back(lugar);
            if (vez == 0) {
                EXPECT_TRUE(arrastaPeloTitulo(j, arrasto)) << texto(lugarNoServidor(id));
                deixado = lugarNoServidor(id);
            }
            j.pressiona("Cancelar");
        });
        const Passo aberto =
            p.executa([&editor] { EXPECT_TRUE(editor.clica("Pontuação para o item atual"_w)); });
        ASSERT_TRUE(p.regrasPendentes().empty()) << aberto.resumo();
    }
    ASSERT_EQ(lugares.size(), 4u);
    EXPECT_EQ(texto(deixado), texto(lugares[0] + arrasto)) << "the drag moved it";
    for (std::size_t i = 1; i < lugares.size(); ++i)
        EXPECT_EQ(texto(lugares[i]), texto(deixado)) << "opening " << i + 1;

    EXPECT_TRUE(editor.pressiona("Fechar"));
    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai());
}

} // namespace
} // namespace vorlap::percurso
