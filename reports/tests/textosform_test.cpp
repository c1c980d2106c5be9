// Forms 4C, 4V, 7 and 8: the introduction, the consensus discussions and the conclusions as
// drawn (played into a logging context under fixed text widths), what each prints when there
// is nothing, and the prints into PDFs.
#include "data/criterios/terminologia.h"
#include "data/textos/concritdbf.h"
#include "data/textos/congerdbf.h"
#include "data/textos/introsdbf.h"
#include "reports/form4c.h"
#include "reports/form4v.h"
#include "reports/form7.h"
#include "reports/form8.h"
#include "reports/formularios.h"
#include "reports/tests/janelasreais.h"
#include "reports/textosform.h"
#include "support/ui/printsetup.h"
#include "testsupport/reports/formfixture.h"
#include "toolkit/dialogos.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace vorlap::test {
namespace {

// Sub-percentages for plan 1: four macro factors, texts "Fn=<detail>".
class PontuacaoSub : public PontuacaoTexto {
public:
    // Sub-percentages are on for any plan number passed in.
    bool lUsaSubPerc(int) override { return true; }
    std::vector<std::string> acIdFator(int) override { return {"A", "B", "C", "D"}; }
    // Each text is the factor label followed by the detail given, so the test can find the fourth
    // one by the prefix "F4=".
    std::vector<std::string> acTxtSubPerc(int, const std::string&, const std::string& d) override {
        return {"F1=" + d, "F2=" + d, "F3=" + d, "F4=" + d};
    }
};

// Adds the introduction, per-criterion conclusion and general consensus tables to FormTest's base,
// and gives the candidate an enciphered name.
class TextosFormTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        OPARMSIS->cNomeEXSR = "Examinador Sênior"_w;
        base().oIntros = std::make_unique<INTROSDBF>();
        base().oIntros->Cria(&base(), folder(), kEx);
        base().oConCrit = std::make_unique<CONCRITDBF>();
        base().oConCrit->Cria(&base(), folder(), kEx);
        base().oConGer = std::make_unique<CONGERDBF>();
        base().oConGer->Cria(&base(), folder(), kEx, false);
        // The name is stored enciphered, and the PDF cases look for its plain text, so the forms
        // must decipher it.
        base().oCtrl->NovoValor("NOMECAND", Value(CCRIPTO("Empresa Modelo S.A.")));
    }
    void TearDown() override {
        // The 4V test points oSisPon at a local PontuacaoSub that dies with the test, so it is put
        // back to the copy's scoring before the base ends.
        rex().oSisPon = &copia->pontuacao;
        FormTest::TearDown();
    }
    // A new record of the table with the fields given (texts enciphered when asked).
    void novo(SHAREDDBF& t, const std::vector<std::pair<const char*, Value>>& values) {
        // Each fieldPut is asserted with the field name streamed, so a wrong name shows in the
        // failure; a failed ASSERT only leaves this helper, not the test.
        dados::AreaPropria a(t, 1);
        ASSERT_TRUE(a.ok());
        ASSERT_TRUE(a->appendBlank());
        for (const auto& [name, v] : values)
            ASSERT_TRUE(a->fieldPut(name, v)) << name;
        ASSERT_TRUE(a->commit());
        a->unlockAll();
    }
    void introducao(int lines) {
        // Builds lines "Introdução linha 0", "Introdução linha 1", … each ended by CRLF, and
        // stores them enciphered in one record for the candidate.
        std::string t;
        for (int i = 0; i < lines; ++i)
            t += "Introdução linha "_w + std::to_string(i) + "\r\n";
        novo(*base().oIntros,
             {{"NUMCAND", Value(double(NCANDSIS))}, {"TEXTO1", Value(CCRIPTO(t))}});
    }
    void discussao(const std::string& item, const char* field, const std::string& text) {
        // The item's score record must already exist; its key is the candidate number in four
        // characters followed by the item padded to seven.
        ASSERT_TRUE(base().oPonItem->lChkRegs(NCANDSIS));
        dados::AreaPropria a(*base().oPonItem, 1);
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7)));
        ASSERT_TRUE(a->lockRecord());
        a->fieldPut(field, Value(CCRIPTO(text)));
        a->commit();
        a->unlockAll();
    }
    static std::string linhas(const std::string& prefix, int n) {
        // linhas("Linha ", 3) gives "Linha 0\r\nLinha 1\r\nLinha 2\r\n".
        std::string t;
        for (int i = 0; i < n; ++i)
            t += prefix + std::to_string(i) + "\r\n";
        return t;
    }
    void introducaoTermina(int lines, bool samePage);
    int aguardes() const {
        // Counts the captured messages of the wait type, that is, the wait windows that would have
        // been shown.
        int n = 0;
        for (const auto& m : messages_)
            if (m.tipo == Mensagem::Tipo::Aguarde) ++n;
        return n;
    }
    int mensagens(const std::string& text) const {
        // Counts the captured messages whose text matches exactly.
        int n = 0;
        for (const auto& m : messages_)
            if (m.texto == text) ++n;
        return n;
    }
};

// The introduction's body starts at line 8: 56 lines end at 64, 57 at 65.
void TextosFormTest::introducaoTermina(int lines, bool samePage) {
    introducao(lines);
    discussao("1.1", "DISCU1", "Discussão do item um."_w);
    // The flags start true and must be cleared by the call; fechou shows the close callback ran.
    bool semIntro = true, semDisc = true, fechou = false;
    GERAFORM4C(
        canvas, NCANDSIS, " (X)", [&] { fechou = true; }, semIntro, semDisc);
    despeja();
    EXPECT_FALSE(semIntro);
    EXPECT_FALSE(semDisc);
    EXPECT_TRUE(fechou);
    EXPECT_NE(acha("RELATO DA DISCUSSÃO DE CONSENSO (X)"_w), nullptr);
    const auto* intro = acha("INTRODUÇÃO GERAL"_w);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->y, y(6));
    EXPECT_EQ(acha("Introdução linha 0"_w)->y, y(8));
    const auto* disc = acha("Discussão do item um."_w);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->x, x(7));
    // The column head is found by the first four characters of the translated "Item" token.
    const auto* cab = acha(CTRADUZTOKEN("Item").substr(0, 4));
    ASSERT_NE(cab, nullptr);
    if (samePage) {
        EXPECT_EQ(canvas.nPaginas(), 1);
        // One line down from 64: the rule at 65, the column head there, the item at 67.
        EXPECT_EQ(cab->y, y(65));
        EXPECT_EQ(disc->y, y(67));
    } else {
        EXPECT_EQ(canvas.nPaginas(), 2);
        EXPECT_EQ(cab->y, y(6));
        EXPECT_EQ(disc->y, y(8));
    }
}

TEST_F(TextosFormTest, Form4CIntroductionEndingAt64KeepsTheDiscussionsOnItsPage) {
    introducaoTermina(56, true);
}

TEST_F(TextosFormTest, Form4CIntroductionEndingAt65StartsThemOnANewPage) {
    introducaoTermina(57, false);
}

TEST_F(TextosFormTest, Form4CLongDiscussionsGoOnAndNothingLeavesNoFolder) {
    // With no introduction and no discussions, the print returns false, gives its message once and
    // leaves no temporary folder behind.
    const int before = nTemps();
    messages_.clear();
    EXPECT_FALSE(IMPFORM4C(false));
    EXPECT_EQ(mensagens(cMsgNadaForm4C()), 1);
    EXPECT_EQ(aguardes(), 0); // nothing to draw: no wait window
    EXPECT_EQ(nTemps(), before);
    EXPECT_EQ(
        cMsgNadaForm4C(),
        "Não existe Introdução Geral nem registro de discussões de consenso para a impressão do Formulário 4C."_w);
    discussao("1.1", "DISCU1", linhas("Linha ", 100));
    // semIntro starts false so the test shows the call itself sets it.
    bool semIntro = false, semDisc = true;
    GERAFORM4C(canvas, NCANDSIS, "", {}, semIntro, semDisc);
    EXPECT_TRUE(semIntro);
    EXPECT_EQ(canvas.nPaginas(), 2);
    const auto* cont = acha("Continua...");
    ASSERT_NE(cont, nullptr);
    EXPECT_EQ(cont->y, y(80));
    EXPECT_EQ(acha("Linha 70")->y, y(78));
    EXPECT_EQ(acha("Linha 71")->y, y(8));
    EXPECT_NE(acha("Linha 99"), nullptr);
}

TEST_F(TextosFormTest, Form4VReservesTheSubPercentagesAndCutsALongDiscussion) {
    PontuacaoSub sub;
    rex().oSisPon = &sub;
    OSISPON.reset();
    discussao("1.1", "DISCU2", "Uma linha só."_w);
    discussao("1.2", "DISCU2", "Outra linha.");
    // With 100 lines, the discussion of 8.1 is expected to go on a page of its own and be cut
    // after "Longa 69".
    discussao("8.1", "DISCU2", linhas("Longa ", 100));
    bool nada = true, fechou = false;
    GERAFORM4VT(
        canvas, true, NCANDSIS, " (X)", [&] { fechou = true; }, nada);
    despeja();
    EXPECT_FALSE(nada);
    EXPECT_TRUE(fechou);
    EXPECT_NE(acha("RELATO DA DISCUSSÃO DE CONSENSO PÓS-VISITA (X)"_w), nullptr);
    EXPECT_EQ(acha("Consenso")->y, y(6));
    const auto* a = acha("Uma linha só."_w);
    const auto* b = acha("Outra linha.");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->y, y(8));
    EXPECT_EQ(a->x, x(27));
    // 1 + 4 / 2 = 3 lines, then one blank.
    EXPECT_EQ(b->y, y(12));
    const auto* f4 = acha("F4=", true);
    ASSERT_NE(f4, nullptr);
    // The small texts start a full line below the score: the fourth at 8 + 1 + 3 / 2.
    EXPECT_EQ(f4->y, y(10.5));
    // The long one on a page of its own, cut to 80 - 8 - 2 lines and the note.
    EXPECT_EQ(canvas.nPaginas(), 2);
    EXPECT_NE(acha("Continua..."), nullptr);
    const auto* corte = acha(cTruncadoForm4V());
    ASSERT_NE(corte, nullptr);
    EXPECT_EQ(corte->y, y(78));
    EXPECT_NE(acha("Longa 69"), nullptr);
    EXPECT_EQ(acha("Longa 70"), nullptr);
}

TEST_F(TextosFormTest, Form4VWithNothingToPrint) {
    // Only DISCU1 is filled, while Form 4V's texts come from DISCU2, so 4V finds nothing.
    discussao("1.1", "DISCU1", "Só a do consenso."_w);
    const int before = nTemps();
    messages_.clear();
    EXPECT_FALSE(IMPFORM4V(false));
    EXPECT_EQ(
        mensagens("Não existe nenhuma discussão de consenso para a impressão do Formulário 4V."_w),
        1);
    EXPECT_EQ(aguardes(), 0); // nothing to draw: no wait window
    EXPECT_EQ(nTemps(), before);
}

TEST_F(TextosFormTest, Form7OnePagePerConclusionAndForm8AlwaysAPage) {
    // An 80-line conclusion for criterion 1 and an empty one for criterion 8, which still gets its
    // own page.
    novo(*base().oConCrit, {{"NUMCAND", Value(double(NCANDSIS))},
                            {"CODCRIT", Value(std::string("1"))},
                            {"TEXTO", Value(CCRIPTO(linhas("Conclusão "_w, 80)))}});
    novo(*base().oConCrit, {{"NUMCAND", Value(double(NCANDSIS))},
                            {"CODCRIT", Value(std::string("8"))},
                            {"TEXTO", Value(CCRIPTO(""))}});
    GERAFORM7(canvas, NCANDSIS, "TODOS", false, "Empresa");
    despeja();
    // 80 lines from line 8: 71 on the first page, 9 on the next; the empty one on its own.
    EXPECT_EQ(canvas.nPaginas(), 3);
    const auto* l6 = acha(CTRADUZTOKEN("Criterio") + " de Avaliação: 1 "_w, true);
    ASSERT_NE(l6, nullptr);
    EXPECT_EQ(l6->y, y(6));
    EXPECT_EQ(acha("Conclusão 70"_w)->y, y(78));
    EXPECT_EQ(acha("Conclusão 71"_w)->y, y(8));
    EXPECT_NE(acha(CTRADUZTOKEN("Criterio") + " de Avaliação: 8 "_w, true), nullptr);
    const auto* nome = acha("Empresa");
    ASSERT_NE(nome, nullptr);
    EXPECT_EQ(nome->y, y(4));
    // The log is cleared and a new canvas drawing into it is made, so Form 8's page count and
    // texts start from zero.
    log.textos.clear();
    canvas.Fim(true);
    canvas.Cria({}, 4800, 6600, 7, 0, 0, 0, 120, 80, nullptr);
    canvas.DesenhaEm(&log);
    GERAFORM8(canvas, NCANDSIS, "Empresa");
    EXPECT_EQ(canvas.nPaginas(), 1);
    EXPECT_NE(acha("CONCLUSÃO GERAL"_w), nullptr);
    EXPECT_EQ(acha("Continua..."), nullptr);
}

TEST_F(TextosFormTest, PrintedIntoPdfs) {
    introducao(40);
    discussao("1.1", "DISCU1", "Discussão de consenso do item 1.1."_w);
    discussao("8.1", "DISCU1", "Discussão de consenso do item 8.1."_w);
    discussao("8.1", "DISCU2", "Discussão pós-visita do item 8.1."_w);
    novo(*base().oConCrit, {{"NUMCAND", Value(double(NCANDSIS))},
                            {"CODCRIT", Value(std::string("1"))},
                            {"TEXTO", Value(CCRIPTO("Conclusão do critério um."_w))}});
    installTextMeasurer(nullptr);
    struct Caso {
        const char* form;
        std::function<bool()> print;
        std::vector<const char*> want;
        int pages;
    } casos[] = {
        {"4C",
         [] { return IMPFORM4C(false); },
         {"Formulário 4C", "INTRODUÇÃO GERAL", "Introdução linha 39",
          "Discussão de consenso do item 8.1."},
         1},
        {"4V",
         [] { return IMPFORM4V(false); },
         {"Formulário 4V", "PÓS-VISITA", "Discussão pós-visita do item 8.1.", "Consenso", "Visita"},
         1},
        {"7",
         [] { return IMPFORM7("TODOS", false); },
         {"Formulário 7", "Conclusão do critério um.", "Empresa Modelo S.A."},
         1},
        {"8",
         [] { return IMPFORM8(false); },
         {"Formulário 8", "CONCLUSÃO GERAL", "Empresa Modelo S.A."},
         1},
    };
    for (const Caso& k : casos) {
        // For each form: print into its own PDF, restore the printer, then check the extracted
        // text, the page count from pdfinfo, and that the enciphered conclusion never appears.
        const std::string pdf = (dir_.path() / (std::string("form") + k.form + ".pdf")).string();
        usePdfPrinter(pdf);
        // Printer info is taken again after each switch of printer, both before and after the
        // print.
        INFOIMP(true);
        EXPECT_TRUE(k.print()) << k.form;
        usePdfPrinter("");
        INFOIMP(true);
        const QString t = saida("pdftotext", pdf);
        for (const char* w : k.want)
            EXPECT_TRUE(t.contains(QString::fromUtf8(w))) << k.form << ": " << w << "\n"
                                                          << t.toStdString();
        const QString i = saida("pdfinfo", pdf);
        EXPECT_TRUE(i.contains(QRegularExpression(QString("Pages:\\s+%1\\b").arg(k.pages))))
            << k.form << i.toStdString();
        EXPECT_FALSE(t.contains(toQString(CCRIPTO("Conclusão do critério um."_w))));
    }
    // Form 7 for a criterion without a conclusion: the preview finds no page.
    const int before = nTemps();
    messages_.clear();
    // No conclusion record exists for criterion 8 here, so the preview ends with a message about
    // having no page.
    usePdfPrinter((dir_.path() / "vazio.pdf").string());
    IMPFORM7("8", false);
    usePdfPrinter("");
    bool semPagina = false;
    for (const auto& m : messages_)
        if (m.texto.find("nenhuma página"_w) != std::string::npos) semPagina = true;
    EXPECT_TRUE(semPagina);
    // The failed print must leave no temporary folder and no print still counted as in progress.
    EXPECT_EQ(nTemps(), before);
    EXPECT_EQ(nImpressoesEmCurso(), 0);
}

// Form 8's dialog closes as its print starts; the count of prints in progress holds until the
// canvas's end all the same, and nothing is left counted after it.
TEST_F(TextosFormTest, Form8PrintedFromItsDialogWhichClosesMeanwhile) {
    installTextMeasurer(nullptr);
    int contadas = -1;
    bool fechado = false;
    DIALOGOFORM8();
    CAIXADIALOGOVORLANE* dlg = formularios::dialogoTexto("8").dlg;
    ASSERT_NE(dlg, nullptr);
    // Clicking each ticked box unticks it, which leaves the preview box off.
    for (QCheckBox* b : dlg->forma()->findChildren<QCheckBox*>())
        if (b->isChecked()) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
    QPushButton* imprimir = nullptr;
    for (QPushButton* b : dlg->forma()->findChildren<QPushButton*>())
        if (b->text().remove('&') == "Imprimir") imprimir = b;
    ASSERT_NE(imprimir, nullptr);
    const std::string pdf = (dir_.path() / "form8_dialogo.pdf").string();
    usePdfPrinter(pdf);
    INFOIMP(true);
    // Asked while the page is closed (the canvas lets events in then).
    QTimer::singleShot(0, [&] {
        contadas = nImpressoesEmCurso();
        fechado = formularios::dialogoTexto("8").dlg == nullptr;
    });
    imprimir->click();
    usePdfPrinter("");
    INFOIMP(true);
    EXPECT_TRUE(fechado);
    EXPECT_EQ(formularios::dialogoTexto("8").dlg, nullptr);
    // At least one print was counted during the click, and none remains after it.
    EXPECT_GE(contadas, 1);
    EXPECT_EQ(nImpressoesEmCurso(), 0);
    const QString i = saida("pdfinfo", pdf);
    EXPECT_TRUE(i.contains(QRegularExpression("Pages:\\s+1\\b"))) << i.toStdString();
}

// Presses "Imprimir" in the open dialog of the form, the preview box unticked.
void imprimeDoDialogo(const std::string& code) {
    // Unticks every ticked box and presses "Imprimir" by its text with '&' removed; the code is
    // streamed into each failed assertion.
    CAIXADIALOGOVORLANE* dlg = formularios::dialogoTexto(code).dlg;
    ASSERT_NE(dlg, nullptr) << code;
    for (QCheckBox* b : dlg->forma()->findChildren<QCheckBox*>())
        if (b->isChecked()) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
    QPushButton* imprimir = nullptr;
    for (QPushButton* b : dlg->forma()->findChildren<QPushButton*>())
        if (b->text().remove('&') == "Imprimir") imprimir = b;
    ASSERT_NE(imprimir, nullptr) << code;
    QTest::mouseClick(imprimir, Qt::LeftButton);
}

// Without the sink, every window real: the wait window stands over the form's dialog, which
// Forms 8, 4C and 4V close while their pages are drawn. Each prints twice from its dialog with a
// printer known, under a wait window, and the program goes on.
TEST_F(TextosFormTest, FormsWhoseDialogClosesWhilePrintingPrintWithRealWindows) {
    introducao(3);
    discussao("1.1", "DISCU1", "Discussão de consenso do item."_w);
    discussao("1.1", "DISCU2", "Discussão pós-visita do item."_w);
    JanelasReais reais;
    const std::pair<const char*, void (*)()> formas[] = {
        {"8", DIALOGOFORM8}, {"4C", FORM4C}, {"4V", FORM4V}};
    for (const auto& [code, abre] : formas) {
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(std::string(code) + " #" + std::to_string(vez));
            // The wait windows shown so far are counted, so each round must add exactly one.
            const int esperas = reais.mostrou(toQString("Preparando páginas do impresso..."_w));
            const std::string pdf =
                (dir_.path() / ("real" + std::string(code) + "-" + std::to_string(vez) + ".pdf"))
                    .string();
            usePdfPrinter(pdf);
            INFOIMP(true);
            // Opens the form's dialog, which is then printed from and is expected to be gone
            // afterwards.
            abre();
            imprimeDoDialogo(code);
            usePdfPrinter("");
            EXPECT_EQ(formularios::dialogoTexto(code).dlg, nullptr);
            EXPECT_EQ(reais.mostrou(toQString("Preparando páginas do impresso..."_w)), esperas + 1);
            EXPECT_TRUE(saida("pdfinfo", pdf).contains(QRegularExpression("Pages:\\s+1\\b")));
            EXPECT_EQ(nImpressoesEmCurso(), 0);
        }
    }
    // Printer info is taken again once the PDF printer is removed after the last round.
    INFOIMP(true);
}

// A form that finds nothing to print says so and shows no wait window.
TEST_F(TextosFormTest, NothingToPrintShowsNoWaitWindow) {
    discussao("1.1", "DISCU1", "Só a do consenso."_w);
    JanelasReais reais;
    usePdfPrinter((dir_.path() / "nada.pdf").string());
    INFOIMP(true);
    FORM4V();
    imprimeDoDialogo("4V");
    // Exactly one message was answered, and it must be the 4V nothing-to-print text.
    ASSERT_EQ(reais.respondidas.size(), 1u);
    EXPECT_TRUE(reais.respondidas[0].contains(toQString(
        "Não existe nenhuma discussão de consenso para a impressão do Formulário 4V."_w)));
    EXPECT_EQ(reais.mostrou(toQString("Preparando páginas do impresso..."_w)), 0);
    // The dialog stays open for another try.
    ASSERT_NE(formularios::dialogoTexto("4V").dlg, nullptr);
    // The dialog is closed here so no window is left for later tests.
    formularios::dialogoTexto("4V").dlg->lFim();
    usePdfPrinter("");
    INFOIMP(true);
}

TEST_F(TextosFormTest, TheSeniorExaminersSuffix) {
    // Only the fixed start and the closing parenthesis are compared, leaving the part between them
    // unchecked.
    EXPECT_EQ(formularios::cSufixoExSr().substr(0, 21), " (EXAMINADOR SÊNIOR Nº"_w.substr(0, 21));
    EXPECT_EQ(formularios::cSufixoExSr().back(), ')');
}

} // namespace
} // namespace vorlap::test
