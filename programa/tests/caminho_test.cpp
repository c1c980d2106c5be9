// The examiner's main road through the whole program, every window real: the program starts
// on a fresh folder, the examiner logs in and creates an evaluation, types an individual
// comment in its editor, prints Form 8 into a PDF file, closes the evaluation and leaves.
#include "data/base/parmsistema.h"
#include "data/tabelas/basevorlane.h"
#include "programa/tests/percurso.h"
#include "shell/janelaprincipal.h"
#include "support/qtext.h"
#include "testsupport/childprocess.h"
#include "testsupport/testsupport.h"
#include "toolkit/janela.h"

#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <filesystem>
#include <gtest/gtest.h>

namespace vorlap::percurso {
namespace {

namespace fs = std::filesystem;

TEST(Caminho, TheScreenIsTheOneTheProgramIsTestedOn) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 1280, 1024));
}

TEST(Caminho, StartsShowsTheTipOfTheDayAndLeaves) {
    Programa::Opcoes o;
    o.exibeDica = true;
    Programa p(o);
    ASSERT_TRUE(p.iniciado());
    EXPECT_EQ(p.principal()->cTexto(), "Vorlane KEV 2023");
    const Janela principal(p.principal()->oC3.data());
    EXPECT_TRUE(principal.naTela())
        << principal.geometria().x() << "," << principal.geometria().y() << " "
        << principal.geometria().width() << "x" << principal.geometria().height();
    // The tip of the day comes a second after the window, as a window of its own.
    ASSERT_TRUE(espera([&p] {
        for (const Janela& j : p.janelasAbertas())
            if (j.titulo().rfind("Dica - ", 0) == 0) return true;
        return false;
    }));
    for (const Janela& j : p.janelasAbertas()) {
        EXPECT_TRUE(j.naTela()) << j.titulo();
        j.fecha();
    }
    EXPECT_TRUE(p.sai());
    EXPECT_TRUE(fs::exists(toPath(p.pasta()) / "Config.dbf"));
}

TEST(Caminho, LogInCreateTypeACommentOpenFormEightCloseAndLeave) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({}))
        << resumo(p.vistos()) << CDIRDADOS << " " << (OPARMSIS ? OPARMSIS->nTipoAval : -1);
    EXPECT_EQ(CDIRDADOS, p.pasta() + "/Dados-123-001");

    // The individual comment editor from its toolbar button.
    Passo s = p.barra("Comentários individuais"_w);
    ASSERT_TRUE(s.pressionado);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    Janela editor = s.janelas[0];
    EXPECT_TRUE(editor.naTela()) << s.resumo();
    EXPECT_TRUE(s.modais.empty()) << s.resumo();

    // A new comment, typed.
    ASSERT_TRUE(editor.clica("Novo comentário"_w));
    editor.digitaNoFoco("Gestão participativa é praticada em toda a organização."_w);

    // The row is refused while its topic is missing: the editor stays open and says why.
    editor.pressiona("Fechar");
    EXPECT_TRUE(editor.existe());
    ASSERT_FALSE(p.vistos().empty());
    EXPECT_EQ(p.vistos().back().texto, "Informe o tópico a abordar."_w) << resumo(p.vistos());
    // The examiner gives up the comment and closes the editor.
    p.quando("Confirmacao", "Sim");
    editor.clica("Excluir comentário"_w);
    editor.pressiona("Fechar");
    EXPECT_FALSE(editor.existe()) << resumo(p.vistos());

    // Form 8 from the print menu: its dialog, into a PDF file chosen in the printer set-up,
    // printed at once without the preview; the dialog closes as the page is drawn, under the
    // wait window.
    s = p.menu({"Arquivo", "Imprimir...", "Formulário 8"_w});
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    Janela form8 = s.janelas[0];
    EXPECT_EQ(form8.titulo(), "Impressão do Formulário 8"_w);
    EXPECT_TRUE(form8.naTela());
    const fs::path pdf = toPath(p.pasta()) / "Formulario 8.pdf";
    p.quando("QPrintDialog", [&pdf](Janela& j) { j.escolhePdf(fromPath(pdf)); });
    s = p.executa([&form8] { form8.pressiona("Impressora..."); });
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
    EXPECT_TRUE(form8.escolhe("Visualizar formulário antes de imprimi-lo"_w));
    s = p.executa([&form8] { form8.pressiona("Imprimir"); });
    EXPECT_TRUE(s.modais.empty()) << s.resumo();
    ASSERT_FALSE(s.mostradas.empty());
    EXPECT_NE(s.mostradas[0].texto.find("Preparando páginas do impresso..."_w), std::string::npos);
    EXPECT_FALSE(form8.existe());
    EXPECT_TRUE(fs::exists(pdf));
    vorlap::test::ChildProcess info;
    info.start("pdftotext", {QString::fromStdString(pdf.string()), "-"});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString texto = QString::fromUtf8(info.readAll());
    for (const char* want : {"Formulário 8", "CONCLUSÃO GERAL", "Empresa Teste"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(want))) << want << "\n" << texto.toStdString();

    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
    EXPECT_TRUE(p.regrasPendentes().empty());
}

} // namespace
} // namespace vorlap::percurso
