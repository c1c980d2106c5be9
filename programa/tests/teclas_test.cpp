// The keys of the program's dialogs, pressed as the user presses them in the running program:
// Enter presses "Ok" (in the log-in dialog, in a message box) or the affirmative answer, except
// in a question whose "Sim" deletes stored data, where it keeps them; Esc does what "Cancelar"
// or "Fechar" does, asking the may-close block, and closes the tip of the day; the working-time
// field takes "130" typed wherever its cursor stands. Enter presses "Imprimir" in a form dialog
// and closes the shipping protocol's box; Esc closes the print preview and the comment editor
// (from its page, through the editor's own closing).
#include "data/examinadores/examdbf.h"
#include "data/tabelas/basevorlane.h"
#include "exchange/dialogos.h"
#include "programa/tests/cabe.h"
#include "programa/tests/percurso.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/dlgedttxt.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabform.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace vorlap::percurso {
namespace {

// The modal windows seen with that identifier, in order.
std::vector<Visto> comIdent(const std::vector<Visto>& vistos, const std::string& ident) {
    std::vector<Visto> out;
    for (const Visto& v : vistos)
        if (v.ident == ident) out.push_back(v);
    return out;
}

const std::string kEnter = "Return";

TEST(Teclas, EnterPressesOkInTheLogInDialog) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    p.quando("LogIn", [](Janela& j) {
        j.digita("numeroExaminador", "7");
        j.tecla(Qt::Key_Return);
    });
    p.menu({"Arquivo", "Novo"});
    const std::vector<Visto> login = comIdent(p.vistos(), "LogIn");
    ASSERT_FALSE(login.empty()) << resumo(p.vistos());
    EXPECT_EQ(login.front().resposta, kEnter);
    // Enter logged in: the next dialog asked which evaluation to open, and the log-in was not
    // answered again.
    EXPECT_EQ(login.size(), 1u) << resumo(p.vistos());
    EXPECT_EQ(comIdent(p.vistos(), "AberturaAvaliacao").size(), 1u) << resumo(p.vistos());
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

// Enter answers a message box with its "Ok" and a question with "Sim"; in a question whose "Sim"
// deletes stored data it answers "Não".
TEST(Teclas, EnterPressesOkOrTheAnswerThatKeepsTheData) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    const auto enter = [](Janela& j) { j.tecla(Qt::Key_Return); };
    p.quando("Informacao", enter);
    Passo s = p.executa([] { INFORMACAO("Mensagem de teste"); });
    ASSERT_EQ(s.modais.size(), 1u) << s.resumo();
    EXPECT_EQ(s.modais[0].resposta, kEnter);

    bool sim = false;
    p.quando("Confirmacao", enter);
    s = p.executa([&sim] { sim = LCONFIRMACAO("Deseja continuar?"); });
    ASSERT_EQ(s.modais.size(), 1u) << s.resumo();
    EXPECT_TRUE(sim);

    // The deletion of the open evaluation, asked from its menu: Enter keeps it.
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    const std::string folder = CDIRDADOS;
    p.quando("Confirmacao", enter);
    s = p.menu({"Arquivo", "Excluir"});
    ASSERT_EQ(s.modais.size(), 1u) << s.resumo();
    EXPECT_EQ(s.modais[0].resposta, kEnter);
    EXPECT_NE(OBASESIS, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(toPath(folder)));
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

TEST(Teclas, EscClosesTheTipOfTheDay) {
    Programa::Opcoes o;
    o.exibeDica = true;
    Programa p(o);
    ASSERT_TRUE(p.iniciado());
    Janela dica;
    ASSERT_TRUE(espera([&] {
        for (const Janela& j : p.janelasAbertas())
            if (j.ident() == "Help") dica = j;
        return dica.existe();
    }));
    dica.tecla(Qt::Key_Escape);
    EXPECT_TRUE(espera([&dica] { return !dica.existe(); }));
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

// Esc in a text dialog with unsaved changes does what "Cancelar" does: its may-close block asks
// first, and "Não" keeps the dialog open.
TEST(Teclas, EscAsksTheMayCloseBlock) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    auto text = std::make_shared<TextoEditado>();
    text->texto = "Texto ainda não salvo"_w;
    text->lAlterado = true;
    p.quando("TextoTeste", [](Janela& j) {
        // Pressed once the rule has returned: the question it brings is answered by the next.
        QTimer::singleShot(0, [w = QPointer<QWidget>(j.widget())] {
            if (w) Janela(w).tecla(Qt::Key_Escape);
        });
    });
    p.quando("Confirmacao", "Não"_w);
    p.quando("TextoTeste", [](Janela& j) {
        QTimer::singleShot(0, [w = QPointer<QWidget>(j.widget())] {
            if (w) Janela(w).pressiona("Cancelar");
        });
    });
    p.quando("Confirmacao", "Sim");
    const Passo s = p.executa([&] {
        SWDLGEDTTXT("TextoTeste", "Texto de teste", {}, POS_ESQUERDA, text, -30, {}, {}, {}, -6,
                    p.principal(), true, true, {}, {}, {}, {});
    });
    // The dialog, Esc's question ("Não"), the dialog again, still open, and its "Cancelar".
    ASSERT_GE(s.modais.size(), 4u) << s.resumo();
    EXPECT_EQ(s.modais[0].ident, "TextoTeste") << s.resumo();
    EXPECT_EQ(s.modais[1].ident, "Confirmacao") << s.resumo();
    EXPECT_EQ(s.modais[1].resposta, "Não"_w) << s.resumo();
    EXPECT_EQ(s.modais[2].ident, "TextoTeste") << s.resumo();
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

TEST(Teclas, EnterPrintsFromAFormDialogAndEscClosesThePreviewAndTheCommentEditor) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    // Esc on the comment editor's page closes the editor.
    Passo s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela editor = s.janelas[0];
    TABFORM* page = paginaDe(editor.janela());
    ASSERT_NE(page, nullptr);
    page->oC3->setFocus();
    ASSERT_EQ(editor.widget()->focusWidget(), page->oC3.data());
    s = p.executa([&editor] { editor.tecla(Qt::Key_Escape); });
    EXPECT_TRUE(espera([&editor] { return !editor.existe(); })) << s.resumo();

    // Enter in the form dialog, its first field focused: "Imprimir", into the preview.
    const Passo aberto = p.menu({"Arquivo", "Imprimir...", "Formulário 8"_w});
    ASSERT_EQ(aberto.janelas.size(), 1u) << aberto.resumo();
    const Janela form = aberto.janelas[0];
    s = p.executa([&form] { form.tecla(Qt::Key_Return); });
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela preview = s.janelas[0];
    EXPECT_EQ(preview.titulo().rfind("Visualização da impressão"_w, 0), 0u) << s.resumo();
    // Esc in the preview closes it.
    p.executa([&preview] { preview.tecla(Qt::Key_Escape); });
    EXPECT_TRUE(espera([&preview] { return !preview.existe(); })) << resumo(p.vistos());
    if (form.existe()) form.pressiona("Fechar");

    // Enter closes the box of the shipping protocol.
    p.quando("ProtocoloREX", [](Janela& j) { j.tecla(Qt::Key_Return); });
    s = p.executa([] { DLGPROTOCOLOREX("12345-678"); });
    ASSERT_EQ(comIdent(s.modais, "ProtocoloREX").size(), 1u) << s.resumo();
    EXPECT_EQ(comIdent(s.modais, "ProtocoloREX")[0].resposta, kEnter) << s.resumo();
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

struct CasoTempo {
    int cursor; // -1: as the focus leaves it (the text selected)
    const char* digitado;
    double segundos;
};

class TempoOffline : public ::testing::TestWithParam<CasoTempo> {};

// The working-time field, full with "000:00", takes what is typed wherever its cursor stands,
// and Enter stores it as the field's format reads it.
TEST_P(TempoOffline, TypedAtAnyPlaceOfTheCursorAndStoredByEnter) {
    const CasoTempo c = GetParam();
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    std::string shown;
    p.quando("AtualizaOffLine", [&c, &shown](Janela& j) {
        auto* e = j.widget()->findChild<QLineEdit*>("offline");
        ASSERT_NE(e, nullptr);
        e->setFocus();
        if (c.cursor >= 0) {
            e->deselect();
            e->setCursorPosition(c.cursor);
        } else {
            e->selectAll();
        }
        QTest::keyClicks(e, c.digitado);
        j.tecla(Qt::Key_Return);
        shown = fromQString(e->text());
    });
    const Passo s = p.menu({"Opções"_w, "Atualização de tempo de trabalho offline"_w});
    ASSERT_EQ(s.modais.size(), 1u) << s.resumo();
    EXPECT_EQ(s.modais[0].resposta, kEnter);
    ASSERT_NE(OBASESIS, nullptr);
    double on = 0;
    OBASESIS->oExam->AtzSegsOnOff(on);
    EXPECT_DOUBLE_EQ(OBASESIS->oExam->nSegsOff, c.segundos) << shown;
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

INSTANTIATE_TEST_SUITE_P(, TempoOffline,
                         ::testing::Values(CasoTempo{-1, "130", 130 * 3600.0},
                                           CasoTempo{0, "130", 130 * 3600.0},
                                           CasoTempo{2, "130", 130 * 3600.0},
                                           CasoTempo{3, "130", 130 * 3600.0},
                                           CasoTempo{0, "1:30", 5400.0}),
                         [](const ::testing::TestParamInfo<CasoTempo>& info) {
                             const CasoTempo& c = info.param;
                             return (c.cursor < 0 ? std::string("TudoSelecionado")
                                                  : "Cursor" + std::to_string(c.cursor)) +
                                    "Digita" + vorlap::test::caseName(c.digitado);
                         });

// The log-out dialog: "130" typed at the start of its full field, and Enter, closes the
// evaluation, the field reformatted to "130:00" by the time "Ok" checks it.
TEST(Teclas, LogOutTakesTheHoursTypedAtTheStartOfItsField) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    std::string shown;
    p.quando("LogOut", [&shown](Janela& j) {
        auto* e = j.widget()->findChild<QLineEdit*>("offline");
        ASSERT_NE(e, nullptr);
        j.widget()->activateWindow();
        espera([&j] { return QApplication::activeWindow() == j.widget(); }, 5000);
        e->setFocus();
        e->deselect();
        e->setCursorPosition(0);
        QTest::keyClicks(e, "130");
        j.tecla(Qt::Key_Return);
        shown = fromQString(e->text());
    });
    const Passo s = p.menu({"Arquivo", "Fechar"});
    ASSERT_EQ(comIdent(s.modais, "LogOut").size(), 1u) << s.resumo();
    EXPECT_EQ(comIdent(s.modais, "LogOut")[0].resposta, kEnter);
    EXPECT_EQ(shown, "130:00");
    EXPECT_EQ(OBASESIS, nullptr);
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso
