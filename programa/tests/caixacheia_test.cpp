// A one-line box typed up to its length in the running program, as the examiner types on a
// Brazilian keyboard: the accented letters of dead keys come as the input method's commits, the
// others as keys. A full box takes no more letters, and never takes a blank the examiner typed
// for padding to be overwritten: what the box shows is what "Ok" stores.
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "programa/tests/percurso.h"
#include "support/qtext.h"
#include "support/recortes.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/toolkit/teclado.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlap::percurso {
namespace {

using test::digita;
using test::Tecla;

// The edit box that follows the label with that caption, at any depth of the window.
CAIXAEDICAO* caixaDoRotulo(CONTINENTE* c, const std::string& rotulo) {
    if (!c) return nullptr;
    for (std::size_t i = 0; i < c->aoFilho.size(); ++i) {
        if (auto* r = dynamic_cast<ROTULO*>(c->aoFilho[i]); r && r->cTexto() == rotulo)
            for (std::size_t k = i + 1; k < c->aoFilho.size(); ++k)
                if (auto* e = dynamic_cast<CAIXAEDICAO*>(c->aoFilho[k])) return e;
        if (CAIXAEDICAO* e = caixaDoRotulo(dynamic_cast<CONTINENTE*>(c->aoFilho[i]), rotulo))
            return e;
    }
    return nullptr;
}

// The city stored for the examiner, deciphered.
std::string cidadeGravada(int examiner) {
    if (!OBASESIS || !OBASESIS->oExam) return "(sem tabela)";
    dados::AreaPropria a(*OBASESIS->oExam);
    if (!a.ok()) return "(não aberta)";
    for (a->goTop(); !a->eof(); a->skip())
        if (static_cast<int>(dados::nCampo(*a, "NUMEX")) == examiner)
            return semBrancos(dados::cCampoDecripto(*a, "CIDADE"));
    return "(sem registro)";
}

// "Modificar dados de" the examiner in the examiners' list (left open: it owns the dialog): his
// dialog, open, with its "Cidade onde reside" box focused by a click after its text, as the
// examiner comes to it.
QLineEdit* abreCidade(Programa& p, Janela& lista, Janela& dialogo) {
    p.quando("Confirmacao", "Sim"); // the initials released, when asked
    Passo s = p.menu({"Opções"_w, "Manutenção do cadastro de "_w + CTRADUZTOKEN("Examinadores")});
    for (const Janela& j : p.janelasAbertas())
        if (j.ident() == "CadastroEXs") lista = j;
    p.esqueceRegras();
    if (!lista.existe()) {
        ADD_FAILURE() << s.resumo();
        return nullptr;
    }
    s = p.executa([&lista] { lista.clica("Modificar dados de "_w + OPARMSIS->cNomeEX); });
    if (s.janelas.size() != 1u) {
        ADD_FAILURE() << s.resumo();
        return nullptr;
    }
    dialogo = s.janelas[0];
    CAIXAEDICAO* cidade =
        caixaDoRotulo(dynamic_cast<CONTINENTE*>(dialogo.janela()), "Cidade onde reside");
    if (!cidade || !cidade->oC3) {
        ADD_FAILURE() << "no box for the city";
        return nullptr;
    }
    auto* box = static_cast<QLineEdit*>(cidade->oC3.data());
    dialogo.widget()->activateWindow();
    espera([&dialogo] { return QApplication::activeWindow() == dialogo.widget(); }, 10000);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier,
                      QPoint(box->width() - 4, box->height() / 2));
    if (!espera([box] { return box->hasFocus(); }, 10000)) {
        ADD_FAILURE() << "the city's box took no focus";
        return nullptr;
    }
    return box;
}

// "São José dos Campos" in the 25 characters of the examiner's city, then " Açaí Ótimo" typed
// at its end: the blank typed before "Ó", the box's 25th character, stays; "Ó" and what follows
// find the box full.
TEST(CaixaCheia, AFullBoxTakesNoMoreLettersAndKeepsTheBlankTyped) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    const int ex = 7;

    const std::vector<Tecla> cidade = {{false, "S"}, {true, "ã"},  {false, "o"}, {false, " "},
                                       {false, "J"}, {false, "o"}, {false, "s"}, {true, "é"},
                                       {false, " "}, {false, "d"}, {false, "o"}, {false, "s"},
                                       {false, " "}, {false, "C"}, {false, "a"}, {false, "m"},
                                       {false, "p"}, {false, "o"}, {false, "s"}};
    const std::vector<Tecla> fim = {{false, " "}, {false, "A"}, {false, "ç"}, {false, "a"},
                                    {true, "í"},  {false, " "}, {true, "Ó"},  {false, "t"},
                                    {false, "i"}, {false, "m"}, {false, "o"}};
    struct Sessao {
        bool apaga; // the box emptied first
        const std::vector<Tecla>* teclas;
        const char* esperado; // UTF-8, trimmed
    } sessoes[] = {{true, &cidade, "São José dos Campos"},
                   {false, &fim, "São José dos Campos Açaí"}};
    for (const Sessao& s : sessoes) {
        SCOPED_TRACE(s.esperado);
        Janela lista, dialogo;
        QLineEdit* box = abreCidade(p, lista, dialogo);
        ASSERT_NE(box, nullptr);
        if (s.apaga) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Delete);
        }
        for (const Tecla& t : *s.teclas)
            digita(box, t);
        const std::string mostrado = fromQString(box->text());
        EXPECT_EQ(toUtf8(semBrancos(mostrado)), s.esperado);
        EXPECT_LE(box->text().size(), 25);
        ASSERT_TRUE(dialogo.pressiona("Ok"));
        ASSERT_TRUE(espera([&dialogo] { return !dialogo.existe(); }, 10000)) << resumo(p.vistos());
        EXPECT_EQ(toUtf8(cidadeGravada(ex)), s.esperado);
        lista.fecha();
        ASSERT_TRUE(espera([&lista] { return !lista.existe(); }, 10000)) << resumo(p.vistos());
    }
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso
