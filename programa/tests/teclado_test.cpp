// A Brazilian keyboard on a real X server (programa_wm.sh runs this program on a virtual server
// of its own with openbox): the layout is switched to "br", where the accented letters are typed
// only through dead keys, and the keys are pressed through the X server as the keyboard does.
// In a one-line box a composed letter reaches the program as the input method's commit; the
// record-form page turns the input method off and composes the letters itself from its own
// table. Both keep every letter typed.
#include "data/base/configdbf.h"
#include "data/tabelas/basevorlane.h"
#include "editors/regcomentario.h"
#include "programa/tests/cabe.h"
#include "programa/tests/percurso.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/childprocess.h"
#include "toolkit/janela.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformmemo.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>
#include <gtest/gtest.h>

namespace vorlap::percurso {
namespace {

// The window the X server gives the keyboard to.
unsigned long focoDoX() {
    vorlap::test::ChildProcess xdotool;
    xdotool.start("xdotool", {"getwindowfocus"});
    if (!xdotool.waitForFinished(10000)) return 0;
    return QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed().toULong();
}

// Whether the X keyboard focus is in that top-level window (or a window inside it).
bool focoDoXEm(QWidget* w) {
    if (!w || !w->windowHandle()) return false;
    const unsigned long foco = focoDoX();
    if (foco == static_cast<unsigned long>(w->windowHandle()->winId())) return true;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->windowHandle() && foco == static_cast<unsigned long>(c->windowHandle()->winId()))
            return true;
    return false;
}

// Keys pressed through the X server, by their names in the layout ("dead_tilde", "a"), one by
// one while the program goes on taking its events, as the examiner types: a program that stops
// meanwhile meets them all at once, and the platform then delivers a composed letter before
// the plain keys that came before it.
void teclasX(const QStringList& teclas) {
    vorlap::test::ChildProcess xdotool;
    xdotool.start("xdotool", QStringList{"key", "--delay", "120"} + teclas);
    espera([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 60000);
    aguarda(200);
}

// A mouse click through the X server at a point on the screen.
void cliqueX(QPoint p) {
    vorlap::test::ChildProcess::execute("xdotool", {"mousemove", "--sync", QString::number(p.x()),
                                                    QString::number(p.y()), "click", "1"});
}

class Teclado : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run through programa_wm.sh";
        // The Brazilian layout (x11-xkb-utils, tools/packages.txt).
        ASSERT_EQ(vorlap::test::ChildProcess::execute("setxkbmap", {"br"}), 0)
            << "setxkbmap br failed";
        vorlap::test::ChildProcess query;
        query.start("setxkbmap", {"-query"});
        ASSERT_TRUE(query.waitForFinished(10000));
        ASSERT_TRUE(QString::fromLatin1(query.readAllStandardOutput())
                        .contains(QRegularExpression("layout:\\s+br")));
        aguarda(500); // the program hears of the new layout
    }
};

// "Nome da Candidata" of "Abertura de avaliação", entered with a click and typed with dead
// keys: the name stored in the new evaluation holds every letter.
TEST_F(Teclado, DeadKeysTypeTheCandidatesNameWhole) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    p.quando("LogIn", [](Janela& j) {
        j.digita("numeroExaminador", "7");
        j.pressiona("Ok");
    });
    std::string digitado;
    p.quando("AberturaAvaliacao", [&digitado](Janela& j) {
        j.escolhe("Criar e abrir uma nova avaliação em branco"_w);
        j.digita("identificador", "123");
        auto* nome = j.widget()->findChild<QLineEdit*>("nome");
        ASSERT_NE(nome, nullptr);
        QWidget* dialogo = j.widget();
        ASSERT_TRUE(espera([dialogo] { return focoDoXEm(dialogo); }, 20000));
        // A click in the box, in its blanks after the text.
        cliqueX(nome->mapToGlobal(QPoint(nome->width() - 6, nome->height() / 2)));
        ASSERT_TRUE(espera([nome] { return nome->hasFocus(); }, 20000));
        teclasX({"S", "dead_tilde", "a", "o", "space", "J", "o", "s", "dead_acute", "e"});
        espera([nome] { return nome->text().trimmed().size() >= 8; }, 20000);
        digitado = fromQString(nome->text());
        if (auto* ciclo = j.widget()->findChild<QLineEdit*>("ciclo"))
            if (ciclo->isEnabled() && ciclo->text().trimmed().isEmpty())
                j.digita("ciclo", "Ciclo de teste");
        j.pressiona("Ok");
    });
    p.quando("Cadastramento do Avaliador criador da avaliação"_w, [](Janela& j) {
        j.preencheVazios("ABC");
        j.pressiona("Ok");
    });
    p.menu({"Arquivo", "Novo"});
    ASSERT_NE(OBASESIS, nullptr) << resumo(p.vistos());
    EXPECT_EQ(toUtf8(digitado.substr(0, 8)), "São José");
    // Read back from the control table.
    const std::string gravado =
        CDECRIPTO(OBASESIS->oCtrl->uValor("NOMECAND", Value(std::string())).text());
    EXPECT_EQ(toUtf8(gravado), "São José");
    EXPECT_TRUE(p.sai());
}

// The record-form page composes dead keys from its own table, pressed on the real keyboard:
// a letter of the code page for the accent and the letter, both characters where the code page
// has no such letter, the accent alone before a blank, both accents for two accents.
TEST_F(Teclado, TheCommentPageComposesDeadKeysFromItsTable) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    Passo s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela editor = s.janelas[0];
    ASSERT_TRUE(editor.clica("Novo comentário"_w));
    TABFORM* page = paginaDe(editor.janela());
    ASSERT_NE(page, nullptr);
    auto* row = dynamic_cast<TABFORMREGCOMENTARIO*>(page->oRegFoco);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(page->lPassaFocoCampo(row->oGetTexto));
    QWidget* janela = editor.widget();
    ASSERT_TRUE(espera([janela] { return focoDoXEm(janela); }, 20000));
    ASSERT_TRUE(espera([page] { return page->widget()->hasFocus(); }, 20000));

    struct Caso {
        QStringList teclas;
        const char* composto; // UTF-8
    };
    const std::vector<Caso> casos = {
        {{"dead_acute", "e"}, "é"},
        {{"dead_acute", "c"}, "ç"},
        {{"dead_tilde", "a"}, "ã"},
        {{"dead_tilde", "A"}, "Ã"},
        {{"dead_tilde", "o"}, "õ"},
        {{"dead_circumflex", "o"}, "ô"},
        {{"dead_grave", "a"}, "à"},
        {{"dead_diaeresis", "u"}, "ü"},
        // No such letter in the code page: both characters, as typed.
        {{"dead_tilde", "e"}, "~e"},
        {{"dead_grave", "c"}, "`c"},
        {{"dead_acute", "space"}, "´"},
        {{"dead_acute", "dead_acute"}, "´´"},
    };
    std::string esperado;
    for (const Caso& c : casos) {
        teclasX(c.teclas + QStringList{"1"});
        esperado += fromUtf8(c.composto) + "1";
        TABFORMCAIXAEDICAOMEMO* texto = row->oGetTexto;
        EXPECT_TRUE(
            espera([texto, &esperado] { return texto->cTxt.size() >= esperado.size(); }, 20000))
            << c.composto;
        EXPECT_EQ(toUtf8(texto->cTxt), toUtf8(esperado)) << c.teclas.join(' ').toStdString();
        if (texto->cTxt != esperado) break;
    }
    EXPECT_EQ(page->cAcento, 0);
    row->lPodeModif = false; // the text typed here is not to be saved
    EXPECT_TRUE(editor.pressiona("Fechar"));
    EXPECT_TRUE(p.sai());
}

} // namespace
} // namespace vorlap::percurso
