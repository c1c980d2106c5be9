// Printing as the examiner prints, every window real: the form dialogs of the print menu and of
// the comment editor, printing into PDF files chosen in the printer set-up of the dialog.
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/introsdbf.h"
#include "programa/tests/percurso.h"
#include "scoring/catalogo.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/childprocess.h"
#include "testsupport/testsupport.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace vorlap::percurso {
namespace {

namespace fs = std::filesystem;

const std::string kAguarde = "Preparando páginas do impresso..."_w;

// The pages of a PDF file, as pdfinfo counts them; 0 when there is none.
int paginas(const fs::path& pdf) {
    if (!fs::exists(pdf)) return 0;
    vorlap::test::ChildProcess p;
    p.start("pdfinfo", {QString::fromStdString(pdf.string())});
    if (!p.waitForFinished(30000)) return 0;
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// How many wait windows of the printing road showed in a step.
int esperas(const Passo& s) {
    int n = 0;
    for (const Visto& v : s.mostradas)
        if (v.texto.find(kAguarde) != std::string::npos) ++n;
    return n;
}

// What the evaluation holds for the consensus forms, as the senior examiner's windows write it:
// the general introduction and an item's discussions, consensus and post-visit.
void registraDiscussoes() {
    ASSERT_TRUE(OBASESIS && OBASESIS->oIntros && OBASESIS->oPonItem && OBASESIS->oCrit);
    {
        dados::AreaPropria a(*OBASESIS->oIntros, 1);
        ASSERT_TRUE(a.ok());
        ASSERT_TRUE(a->appendBlank());
        ASSERT_TRUE(a->fieldPut("NUMCAND", Value(double(NCANDSIS))));
        ASSERT_TRUE(a->fieldPut("TEXTO1", Value(CCRIPTO("Introdução geral da equipe."_w))));
        ASSERT_TRUE(a->commit());
        a->unlockAll();
    }
    const std::vector<std::string> itens = OBASESIS->oCrit->acCodCrit(0, -1);
    ASSERT_FALSE(itens.empty());
    ASSERT_TRUE(OBASESIS->oPonItem->lChkRegs(NCANDSIS));
    dados::AreaPropria a(*OBASESIS->oPonItem, 1);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(itens[0], 7)));
    ASSERT_TRUE(a->lockRecord());
    a->fieldPut("DISCU1", Value(CCRIPTO("Discussão de consenso do item."_w)));
    a->fieldPut("DISCU2", Value(CCRIPTO("Discussão pós-visita do item."_w)));
    ASSERT_TRUE(a->commit());
    a->unlockAll();
}

// A dialog of the print menu: the printer set-up chooses the PDF file, the preview box is
// unticked, "Imprimir" prints at once. Answers the step of "Imprimir".
Passo imprimeNoPdf(Programa& p, const std::string& entrada, const std::string& caixaPreview,
                   const fs::path& pdf) {
    const Passo aberto = p.menu({"Arquivo", "Imprimir...", entrada});
    EXPECT_TRUE(aberto.pressionado) << toUtf8(entrada);
    EXPECT_EQ(aberto.janelas.size(), 1u) << aberto.resumo();
    if (aberto.janelas.size() != 1) return {};
    const Janela dlg = aberto.janelas[0];
    p.quando("QPrintDialog", [pdf](Janela& j) { j.escolhePdf(fromPath(pdf)); });
    const Passo impressora = p.executa([&dlg] { dlg.pressiona("Impressora..."); });
    EXPECT_EQ(impressora.modais.size(), 1u) << impressora.resumo();
    EXPECT_TRUE(p.regrasPendentes().empty());
    EXPECT_TRUE(dlg.escolhe(caixaPreview));
    // The examiner clicks in the dialog, which is the active window then.
    dlg.widget()->activateWindow();
    EXPECT_TRUE(espera([&dlg] { return QApplication::activeWindow() == dlg.widget(); }, 5000));
    return p.executa([&dlg] { dlg.pressiona("Imprimir"); });
}

// The print menu's form dialog of a form, printed into the PDF file.
Passo imprimeNoPdf(Programa& p, const std::string& form, const fs::path& pdf) {
    return imprimeNoPdf(p, "Formulário "_w + form, "Visualizar formulário antes de imprimi-lo"_w,
                        pdf);
}

// Forms 8, 4C and 4V close their dialog while their pages are drawn, under the wait window that
// stood over it. With a printer known, each prints twice into its PDF file, and the program
// goes on.
TEST(Impressao, FormsWhoseDialogClosesWhilePrintingPrintTwiceIntoPdfFiles) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    Programa::Avaliacao a;
    a.cargo = 2;
    ASSERT_TRUE(p.criaAvaliacao(a)) << resumo(p.vistos());
    registraDiscussoes();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    for (const char* form : {"8", "4C", "4V"}) {
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(std::string("Form ") + form + " #" + std::to_string(vez));
            const fs::path pdf = toPath(p.pasta()) /
                                 ("Form" + std::string(form) + "-" + std::to_string(vez) + ".pdf");
            const Passo s = imprimeNoPdf(p, form, pdf);
            ASSERT_TRUE(s.pressionado);
            ASSERT_FALSE(s.encerrou);
            EXPECT_TRUE(s.modais.empty()) << s.resumo();
            EXPECT_EQ(esperas(s), 1) << s.resumo();
            EXPECT_GE(paginas(pdf), 1) << pdf;
            // The dialog has closed; only the main window stays.
            EXPECT_TRUE(p.janelasAbertas().empty());
        }
    }
    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai());
}

// A form that finds nothing to print says why, and no wait window flashes up before.
TEST(Impressao, AFormWithNothingToPrintShowsNoWaitWindow) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    Programa::Avaliacao a;
    a.cargo = 2;
    ASSERT_TRUE(p.criaAvaliacao(a)) << resumo(p.vistos());
    const std::pair<const char*, std::string> casos[] = {
        {"1", "Nenhum comentário é selecionável para o formulário."_w},
        {"4V", "Não existe nenhuma discussão de consenso para a impressão do Formulário 4V."_w}};
    for (const auto& [form, texto] : casos) {
        SCOPED_TRACE(form);
        const fs::path pdf = toPath(p.pasta()) / ("nada" + std::string(form) + ".pdf");
        const Passo s = imprimeNoPdf(p, form, pdf);
        ASSERT_TRUE(s.pressionado);
        ASSERT_EQ(s.modais.size(), 1u) << s.resumo();
        EXPECT_EQ(s.modais[0].texto, texto);
        EXPECT_EQ(esperas(s), 0) << s.resumo();
        EXPECT_FALSE(fs::exists(pdf));
        // The dialog stays open for another try.
        const std::vector<Janela> abertas = p.janelasAbertas();
        ASSERT_EQ(abertas.size(), 1u);
        EXPECT_EQ(abertas[0].titulo(), "Impressão do Formulário "_w + form);
        abertas[0].pressiona("Fechar");
        EXPECT_FALSE(abertas[0].existe());
    }
    EXPECT_TRUE(p.sai());
}

// The Form 1 dialog opened from the comment editor stays above it: after its preview is closed
// the dialog, not the editor, is the window the examiner works in.
TEST(Impressao, TheFormOneDialogStaysAboveTheEditorItWasOpenedFrom) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    {
        COMENTARIO c;
        const std::vector<std::string> itens = OBASESIS->oCrit->acCodCrit(0, -1);
        ASSERT_FALSE(itens.empty());
        c.cItem = itens[0];
        const std::vector<std::string> topicos = OBASESIS->oCrit->acSubCodCrit(itens[0], 0, -3);
        ASSERT_FALSE(topicos.empty());
        c.cTopico = topicos[0];
        c.nPFOM = 1;
        c.nIndReq = 1;
        c.cTexto = "Os valores da organização são divulgados."_w;
        const int area = OBASESIS->oComRex->nAbre();
        std::string code;
        long record = 0;
        int field = -1;
        bool written = false;
        EXPECT_TRUE(
            OBASESIS->oComRex->lValidaGrava(code, c, area, record, field, true, true, written))
            << field;
        OBASESIS->oComRex->lFecha(area);
        ASSERT_TRUE(written) << field;
    }
    auto ativa = [](const Janela& j) {
        return espera([&j] { return QApplication::activeWindow() == j.widget(); }, 5000);
    };
    Passo s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela editor = s.janelas[0];
    ASSERT_TRUE(ativa(editor));

    s = p.executa([&editor] { editor.pressiona("Form. 1"); });
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela dlg = s.janelas[0];
    EXPECT_EQ(dlg.titulo(), "Impressão do Formulário 1"_w);
    ASSERT_TRUE(ativa(dlg));
    ASSERT_NE(dlg.widget()->windowHandle(), nullptr);
    EXPECT_EQ(dlg.widget()->windowHandle()->transientParent(), editor.widget()->windowHandle());

    // "Imprimir" with the preview box ticked: the preview, closed by the examiner.
    s = p.executa([&dlg] { dlg.pressiona("Imprimir"); });
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela preview = s.janelas[0];
    ASSERT_TRUE(ativa(preview));
    preview.fecha();
    ASSERT_TRUE(espera([&preview] { return !preview.existe(); }));
    EXPECT_TRUE(ativa(dlg)) << toUtf8(QApplication::activeWindow()
                                          ? fromQString(QApplication::activeWindow()->windowTitle())
                                          : std::string("(nenhuma)"));
    EXPECT_TRUE(dlg.existe());
    EXPECT_EQ(dlg.widget()->windowHandle()->transientParent(), editor.widget()->windowHandle());

    dlg.pressiona("Fechar");
    EXPECT_TRUE(ativa(editor));
    editor.pressiona("Fechar");
    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai());
}

// The long horizontal rules of a PDF file's first page, printed at 1200 dpi and looked at at
// 300 dpi: how many are dotted and how many solid.
struct Regras {
    int pontilhadas = 0, solidas = 0;
};
Regras regrasDaPagina(const fs::path& pdf) {
    Regras out;
    const fs::path png = fs::path(pdf).replace_extension();
    vorlap::test::ChildProcess raster;
    raster.start("pdftoppm",
                 {"-r", "300", "-gray", "-png", "-singlefile", "-f", "1", "-l", "1",
                  QString::fromStdString(pdf.string()), QString::fromStdString(png.string())});
    EXPECT_TRUE(raster.waitForFinished(60000));
    const QImage image(QString::fromStdString(png.string() + ".png"));
    EXPECT_FALSE(image.isNull()) << png;
    if (image.isNull()) return out;
    // The rows a rule lies on: marked over more than a third of the width, with the rows a few
    // pixels above and below nearly blank (unlike a line of text); each rule once. A dotted
    // rule is broken by light gaps between its dots, a solid one is not.
    const int w = image.width(), h = image.height();
    std::vector<int> marcados(static_cast<std::size_t>(h)), lacunas(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        bool escuro = false;
        for (int x = 0; x < w; ++x) {
            const int g = qGray(image.pixel(x, y));
            if (g < 250) ++marcados[static_cast<std::size_t>(y)];
            if (g < 215) escuro = true;
            if (g >= 245 && escuro) {
                ++lacunas[static_cast<std::size_t>(y)];
                escuro = false;
            }
        }
    }
    int anterior = -10;
    for (int y = 4; y + 4 < h; ++y) {
        const auto at = [&](int k) { return marcados[static_cast<std::size_t>(k)]; };
        if (at(y) <= w / 3 || at(y - 4) > w / 20 || at(y + 4) > w / 20) continue;
        if (y > anterior + 1) {
            const int n = lacunas[static_cast<std::size_t>(y)];
            if (n > 100) ++out.pontilhadas;
            if (n <= 5) ++out.solidas;
        }
        anterior = y;
    }
    return out;
}

// Dotted rules print dotted on a printer's fine pixels: between the questions of a questionnaire
// form (Form AP) and under the criteria of a score form (Form 3), beside the forms' solid rules,
// and the grid of the chart of the candidate's scores (whose solid axis is crossed by its ticks).
TEST(Impressao, DottedRulesPrintDottedOnAFinePrinter) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    const struct {
        std::string entrada, preview, arquivo;
        bool solidas;
    } casos[] = {
        {"Formulário AP"_w, "Visualizar formulário antes de imprimi-lo"_w, "FormAP.pdf", true},
        {"Formulário 3"_w, "Visualizar formulário antes de imprimi-lo"_w, "Form3.pdf", true},
        {"Gráfico"_w, "Visualizar gráfico antes de imprimi-lo"_w, "Grafico3.pdf", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const fs::path pdf = toPath(p.pasta()) / c.arquivo;
        const Passo s = imprimeNoPdf(p, c.entrada, c.preview, pdf);
        ASSERT_TRUE(s.pressionado);
        EXPECT_TRUE(s.modais.empty()) << s.resumo();
        ASSERT_GE(paginas(pdf), 1);
        const Regras r = regrasDaPagina(pdf);
        EXPECT_GT(r.pontilhadas, 0) << "solid rules: " << r.solidas;
        if (c.solidas) {
            EXPECT_GT(r.solidas, 0);
        }
    }
    EXPECT_TRUE(p.sai());
}

// A word of a PDF page, as pdftotext places it.
struct Palavra {
    double x0, y0, x1, y1;
    std::string texto; // UTF-8
};

// The words of every page of a PDF file.
std::vector<std::vector<Palavra>> palavras(const fs::path& pdf) {
    std::vector<std::vector<Palavra>> pages;
    vorlap::test::ChildProcess p;
    p.start("pdftotext", {"-bbox", QString::fromStdString(pdf.string()), "-"});
    if (!p.waitForFinished(60000)) return pages;
    const QString html = QString::fromUtf8(p.readAll());
    static const QRegularExpression tag(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
        "yMax=\"([\\d.]+)\">([^<]*)</word>");
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            pages.emplace_back();
            continue;
        }
        if (pages.empty()) continue;
        QString text = m.captured(5);
        text.replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&quot;", "\"")
            .replace("&amp;", "&");
        pages.back().push_back({m.captured(1).toDouble(), m.captured(2).toDouble(),
                                m.captured(3).toDouble(), m.captured(4).toDouble(),
                                text.toStdString()});
    }
    return pages;
}

// Form 3 with the composition of the percentages: below each item, its factor rows give each
// examiner's sub-percentages, while the median and mean, which have no composition, leave their
// columns blank.
TEST(Impressao, FormThreeLeavesTheFactorRowsOfItsMedianAndMeanBlank) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    ASSERT_TRUE(OSISPON && OSISPON->lUsaSubPerc(1));
    // The first word of each factor's name begins its row.
    std::vector<std::string> fatores;
    for (int tipo : {1, 2})
        for (const std::string& id : OSISPON->acIdFator(tipo)) {
            const std::string nome = toUtf8(dados::semBrancos(CTEXTOFATOR(id, 1)));
            fatores.push_back(nome.substr(0, nome.find(' ')));
        }
    ASSERT_FALSE(fatores.empty());

    const fs::path pdf = toPath(p.pasta()) / "Form3.pdf";
    // The dialog offers the composition ticked.
    const Passo s = imprimeNoPdf(p, "3", pdf);
    ASSERT_TRUE(s.pressionado);
    EXPECT_TRUE(s.modais.empty()) << s.resumo();
    const auto pages = palavras(pdf);
    ASSERT_GE(pages.size(), 1u);
    int linhasDeFator = 0;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        SCOPED_TRACE("page " + std::to_string(k + 1));
        const std::vector<Palavra>& ws = pages[k];
        // The statistics' columns begin at their heading "Mdna.".
        const auto mdna =
            std::find_if(ws.begin(), ws.end(), [](const Palavra& w) { return w.texto == "Mdna."; });
        ASSERT_NE(mdna, ws.end());
        const double estatisticas = mdna->x0 - 1;
        for (const Palavra& nome : ws) {
            if (std::find(fatores.begin(), fatores.end(), nome.texto) == fatores.end()) continue;
            // The words of the factor's row right of its name, which begins the row.
            const double meio = (nome.y0 + nome.y1) / 2;
            auto naMesmaLinha = [meio](const Palavra& w) { return w.y0 <= meio && w.y1 >= meio; };
            if (std::any_of(ws.begin(), ws.end(),
                            [&](const Palavra& w) { return naMesmaLinha(w) && w.x1 <= nome.x0; }))
                continue;
            std::string naLinha, sobEstatisticas;
            int valores = 0;
            for (const Palavra& w : ws) {
                if (!naMesmaLinha(w) || w.x0 <= nome.x1) continue;
                naLinha += " " + w.texto;
                if (w.x0 >= estatisticas)
                    sobEstatisticas += " " + w.texto;
                else
                    ++valores;
            }
            ++linhasDeFator;
            EXPECT_EQ(valores, 1) << nome.texto << ":" << naLinha; // the examiner's
            EXPECT_EQ(sobEstatisticas, "") << nome.texto << ":" << naLinha;
        }
    }
    EXPECT_GT(linhasDeFator, 10);
    EXPECT_TRUE(p.sai());
}

// --- what prints from an evaluation ends with it ----------------------------------------------

// The road by which the examiner leaves the leader's evaluation.
enum class Saida { Fechar, OutraAvaliacao };

class FechamentoDaAvaliacao : public ::testing::TestWithParam<Saida> {};

// The option dialogs of the print menu and the preview of a print print from the evaluation they
// were opened in: leaving it, by "Fechar" or by opening another one, closes them, and the next
// evaluation's print menu opens its own dialog.
TEST_P(FechamentoDaAvaliacao, LeavingTheEvaluationClosesItsFormDialogsAndPreviews) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    Programa::Avaliacao lider;
    lider.cargo = 2;
    ASSERT_TRUE(p.criaAvaliacao(lider)) << resumo(p.vistos());
    const std::vector<std::string> itens = OBASESIS->oCrit->acCodCrit(0, -1);
    ASSERT_FALSE(itens.empty());
    ASSERT_TRUE(comentaIndividual(itens[0], "Os valores da organização são divulgados."_w));

    Passo s = p.menu({"Arquivo", "Imprimir...", "Formulário 16"_w});
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela form16 = s.janelas[0];
    ASSERT_EQ(form16.titulo(), "Impressão do Formulário 16"_w);
    s = p.menu({"Arquivo", "Imprimir...", "Formulário 1"_w});
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela form1 = s.janelas[0];
    // "Imprimir" with the preview box ticked: the preview stays open.
    s = p.executa([&form1] { form1.pressiona("Imprimir"); });
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela preview = s.janelas[0];
    ASSERT_TRUE(form16.existe() && form1.existe() && preview.existe());

    if (GetParam() == Saida::Fechar) {
        EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    } else {
        Programa::Avaliacao outra;
        outra.cargo = 2;
        outra.identificador = "456";
        outra.nome = "Outra Empresa";
        p.quando("Log out", "Ok");
        EXPECT_TRUE(p.criaAvaliacao(outra)) << resumo(p.vistos());
        EXPECT_NE(CDIRDADOS.find("Dados-456-"), std::string::npos) << CDIRDADOS;
    }
    EXPECT_FALSE(form16.existe());
    EXPECT_FALSE(form1.existe());
    EXPECT_FALSE(preview.existe());
    EXPECT_TRUE(p.janelasAbertas().empty());

    if (GetParam() == Saida::OutraAvaliacao) {
        s = p.menu({"Arquivo", "Imprimir...", "Formulário 16"_w});
        ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
        EXPECT_EQ(s.janelas[0].titulo(), "Impressão do Formulário 16"_w);
        EXPECT_TRUE(s.janelas[0].pressiona("Fechar"));
    }
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

INSTANTIATE_TEST_SUITE_P(Saidas, FechamentoDaAvaliacao,
                         ::testing::Values(Saida::Fechar, Saida::OutraAvaliacao),
                         [](const ::testing::TestParamInfo<Saida>& info) {
                             return std::string(info.param == Saida::Fechar ? "Fechar"
                                                                            : "OutraAvaliacao");
                         });

// A work window that asks before it closes still asks: with a new comment typed in the editor
// and no topic given, the closing stops at the editor and the evaluation stays open with its form
// dialog; once the comment is given up, the closing closes both.
TEST(FechamentoDaAvaliacaoRecusado, AWorkWindowThatRefusesKeepsTheEvaluationAndItsFormDialog) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    Programa::Avaliacao lider;
    lider.cargo = 2;
    ASSERT_TRUE(p.criaAvaliacao(lider)) << resumo(p.vistos());
    Passo s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela editor = s.janelas[0];
    ASSERT_TRUE(editor.clica("Novo comentário"_w));
    editor.digitaNoFoco("Gestão participativa é praticada em toda a organização."_w);
    s = p.menu({"Arquivo", "Imprimir...", "Formulário 16"_w});
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela form16 = s.janelas[0];

    p.quando("Log out", "Ok");
    s = p.menu({"Arquivo", "Fechar"});
    ASSERT_FALSE(s.modais.empty()) << s.resumo();
    EXPECT_EQ(s.modais[0].texto, "Informe o tópico a abordar."_w) << s.resumo();
    EXPECT_FALSE(CDIRDADOS.empty());
    EXPECT_TRUE(editor.existe());
    EXPECT_TRUE(form16.existe());
    p.esqueceRegras();

    p.quando("Confirmacao", "Sim");
    editor.clica("Excluir comentário"_w);
    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_FALSE(editor.existe());
    EXPECT_FALSE(form16.existe());
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso
