// Form 1: the filter, the pages as drawn (played into a logging context under fixed text
// widths), the score foot, and the road from the print action to the folder.
#include "data/criterios/terminologia.h"
#include "reports/canvas.h"
#include "reports/comentariosform.h"
#include "reports/form1.h"
#include "reports/form16.h"
#include "reports/form6.h"
#include "reports/formularios.h"
#include "reports/preview.h"
#include "reports/tests/janelasreais.h"
#include "support/devicecontext.h"
#include "support/shellservices.h"
#include "support/tempfolders.h"
#include "support/textmeasure.h"
#include "support/ui/printsetup.h"
#include "testsupport/childprocess.h"
#include "testsupport/reports/formfixture.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <utility>

namespace vorlap::test {
namespace {

using Form1Test = FormTest;

// grava's fifth and sixth arguments are stored as INDREQ and CVV, as
// AFormReadsARecordAsTheAreaReachedIt reads them back; the opportunity saved first has CVV set,
// which is what prints its VV mark below.
TEST_F(Form1Test, BySignPlacesHeadsRowsAndFootWhereTheyBelong) {
    ASSERT_GT(grava("1.1", "-2", 3, "Não há gestão de riscos."_w, 1, true), 0);
    ASSERT_GT(grava("1.1", "-1", 1, "Os valores são divulgados a todos."_w), 0);
    // Another examiner's comment and another candidate's never print.
    COMENTARIO outro = com("1.1", "-1", 1, "Comentário de outro examinador."_w);
    // nothing starts true, so the ASSERT_FALSE below passes only if GERAFORM1 clears it, that is,
    // only if it found something to draw.
    bool nothing = true;
    GERAFORM1(canvas, "TODOS", NCANDSIS, kEx, 0, true, false, nothing);
    ASSERT_FALSE(nothing);
    EXPECT_EQ(canvas.nPaginas(), 1);
    // The examiner kEx shows in this heading as Nº12, the same examiner the Form 16 heading shows
    // as Nº00012.
    const auto* titulo = acha("COMENTÁRIOS INDIVIDUAIS (EXAMINADOR Nº12)"_w);
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->y, y(4));
    const auto* form = acha("Formulário 1"_w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->y, y(2));
    // The item label goes through CTRADUZTOKEN, so the expected text follows the terminology in
    // force rather than a fixed word.
    const auto* item = acha(CTRADUZTOKEN("Item") + ": 1.1 Governança"_w);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->y, y(6));
    // Strengths first: their head at line 8, the first comment at line 10.
    const auto* pf = acha("PONTOS FORTES");
    ASSERT_NE(pf, nullptr);
    EXPECT_EQ(pf->y, y(8));
    EXPECT_EQ(pf->x, x(18));
    const auto* t1 = acha("Os valores são divulgados a todos."_w);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->y, y(10));
    EXPECT_EQ(t1->x, x(18));
    // The strength was saved second, so its code is 002. It shares its comment's line and stands
    // left of the text column, after x(13) and more than 30 units before x(17).
    const auto* cod1 = acha("002");
    ASSERT_NE(cod1, nullptr);
    EXPECT_EQ(cod1->y, y(10));
    EXPECT_GT(cod1->x, x(13));
    EXPECT_LT(cod1->x, x(17) - 30);
    // Then the opportunities: a new head three lines on, the "VV" under the code, and a
    // one-line "VV" comment taking two lines.
    const auto* om = acha("OPORTUNIDADES PARA MELHORIA");
    ASSERT_NE(om, nullptr);
    EXPECT_EQ(om->y, y(12));
    const auto* t2 = acha("Não há gestão de riscos."_w);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->y, y(14));
    // The VV mark goes one line under its comment, at 15, which is why a one-line VV comment takes
    // two lines.
    const auto* vv = acha("VV");
    ASSERT_NE(vv, nullptr);
    EXPECT_EQ(vv->y, y(15));
    // The foot: no score record gives the no-score text, right-aligned at line 80.
    const auto* foot = acha("Pontuação: "_w, true);
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->y, y(80));
    (void)outro;
}

TEST_F(Form1Test, ACommentThatDoesNotFitMovesWholeAfterContinua) {
    // 34 one-line comments fill lines 10 to 43 ... a 40-line one then does not fit.
    for (int i = 0; i < 40; ++i)
        ASSERT_GT(grava("1.1", "-1", 1, "Comentário curto número " + std::to_string(i) + "."), 0);
    std::string longo;
    for (int i = 0; i < 80; ++i)
        longo += "Linha " + std::to_string(i) + "\r\n";
    ASSERT_GT(grava("1.1", "-2", 1, longo), 0);
    bool nothing = true;
    // Only item 1.1 is asked for, so every comment drawn belongs to it.
    GERAFORM1(canvas, "1.1", NCANDSIS, kEx, 0, true, false, nothing);
    ASSERT_FALSE(nothing);
    EXPECT_EQ(canvas.nPaginas(), 2);
    const auto* cont = acha("Continua...");
    ASSERT_NE(cont, nullptr);
    // Continua... marks the move on the first page's foot line, 80, at column 110.
    EXPECT_EQ(cont->y, y(80));
    EXPECT_EQ(cont->x, x(110));
    // On its own page the long comment starts at line 10 and is cut at line 78.
    const auto* l0 = acha("Linha 0");
    ASSERT_NE(l0, nullptr);
    EXPECT_EQ(l0->y, y(10));
    despeja();
    const auto* cut = acha("**** Comentário truncado pelo Vorlane ****"_w);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->y, y(78));
    EXPECT_EQ(acha("Linha 68"), nullptr);
    EXPECT_NE(acha("Linha 67"), nullptr);
}

TEST_F(Form1Test, ByRequirementHeadsAndUnknownRequirement) {
    // Requirement index 2 of topic 1.1-1 prints as Req B. The PV text carries a trailing CRLF and
    // still shows as one line, PV: Ver ata de 2023.
    ASSERT_GT(grava("1.1", "-1", 1, "Valores bem definidos."_w, 2, true, "Ver ata de 2023.\r\n"),
              0);
    ASSERT_GT(grava("8.1", "-1", 3, "Receita sem meta."_w, 1), 0);
    // A requirement index outside the topic's requirements, written straight into the table.
    const int area = rex().nAbre();
    // The second record, the 8.1 comment, gets INDREQ 7 written straight into the table, outside a
    // normal save. The form then meets a requirement its topic lacks.
    table::area(area)->goTo(2);
    // The record is locked before fieldPut and unlocked after commit, so the form's later reads
    // meet no lock held here.
    ASSERT_TRUE(table::area(area)->lockRecord());
    table::area(area)->fieldPut("INDREQ", Value(7.0));
    table::area(area)->commit();
    table::area(area)->unlockAll();
    rex().lFecha(area);
    bool nothing = true;
    GERAF1REQ(canvas, "TODOS", NCANDSIS, kEx, 0, true, false, nothing);
    ASSERT_FALSE(nothing);
    EXPECT_EQ(canvas.nPaginas(), 2);
    despeja();
    const auto* top = acha(CTRADUZTOKEN("Topico") + ": 1.1-1 Valores");
    ASSERT_NE(top, nullptr);
    // By requirement the rows step in half lines: topic at 7.5, requirement at 9, text at 10.5,
    // and its PV one line under at 11.5.
    EXPECT_EQ(top->y, y(7.5));
    const auto* req = acha("[EV] Req B");
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(req->y, y(9));
    EXPECT_EQ(req->x, x(3));
    const auto* texto = acha("Valores bem definidos."_w);
    ASSERT_NE(texto, nullptr);
    EXPECT_EQ(texto->y, y(10.5));
    EXPECT_EQ(texto->x, x(17));
    const auto* pv = acha("PV: Ver ata de 2023.");
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(pv->y, y(11.5));
    const auto* q = acha("???");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->x, x(3));
}

// A form reads every column of a record as the area read it when it reached the record: a
// copy rewriting the record afterwards changes none of them, not only the columns read later.
TEST_F(Form1Test, AFormReadsARecordAsTheAreaReachedIt) {
    ASSERT_GT(grava("1.1", "-1", 1, "Valores bem definidos."_w, 2, true), 0);
    const int area = rex().nAbre();
    table::WorkArea* a = table::area(area);
    ASSERT_TRUE(a->goTo(1));
    // A second area on the same table rewrites record 1, while area a stays positioned on it.
    const int outra = rex().nAbre();
    table::WorkArea* b = table::area(outra);
    ASSERT_TRUE(b->goTo(1));
    ASSERT_TRUE(b->lockRecord());
    b->fieldPut("INDREQ", Value(3.0));
    b->fieldPut("CODCRIT", Value(std::string("8.1-1")));
    b->commit();
    b->unlockAll();
    rex().lFecha(outra);
    // RegistroLido takes its values from a. Each value asserted below is the one from before b's
    // commit, though the file holds 3 and 8.1-1 by now.
    const formularios::RegistroLido r(*a);
    EXPECT_EQ(r.n("INDREQ"), 2);
    EXPECT_EQ(dados::semBrancosDireita(r.c("CODCRIT")), "1.1-1");
    EXPECT_TRUE(r.l("CVV"));
    // TEXTO is read through cDecripto, so the stored text comes back in plain words.
    EXPECT_EQ(r.cDecripto("TEXTO"), "Valores bem definidos."_w);
    EXPECT_TRUE(r.campo("NAOHA").isNil());
    EXPECT_EQ(dados::nCampo(*a, "INDREQ"), 3); // read again from the file
    rex().lFecha(area);
}

TEST_F(Form1Test, TheFootReadsTheExaminersScoreOfTheItem) {
    PontuacaoTexto textos;
    // The score system is swapped for PontuacaoTexto so the foot shows its texts; the last line
    // puts back the copy's own.
    rex().oSisPon = &textos;
    ASSERT_GT(grava("1.1", "-1", 1, "Os valores são divulgados."_w), 0);
    // No score record: the no-score text.
    bool nothing = true;
    GERAFORM1(canvas, "TODOS", NCANDSIS, kEx, 0, true, false, nothing);
    ASSERT_NE(acha("Pontuação: --- (vazio)"_w), nullptr);
    // A revised score.
    ASSERT_TRUE(base().oPonEx->lChkRegsEx(NCANDSIS, kEx));
    {
        // The area goes out of scope at the block's end, before the form is drawn again.
        dados::AreaPropria a(*base().oPonEx, 1);
        ASSERT_TRUE(a.ok());
        // The key is the examiner as five digits followed by the item padded to seven characters:
        // for examiner 12, "00012" then "1.1    ".
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(kEx, 5) + "1.1    "));
        ASSERT_TRUE(a->lockRecord());
        a->fieldPut("PERC2", Value(72.5));
        a->fieldPut("DETPON2", Value(std::string("{80,70}")));
        a->fieldPut("DHATZ2", Value(std::string("20231010101010")));
        a->commit();
        a->unlockAll();
    }
    // Clearing the log leaves acha only the texts of the second drawing.
    log.textos.clear();
    GERAFORM1(canvas, "TODOS", NCANDSIS, kEx, 0, true, false, nothing);
    const auto* foot = acha("Pontuação revista: 725/10% ({80,70})"_w);
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->y, y(80));
    rex().oSisPon = &copia->pontuacao;
}

TEST_F(Form1Test, FilterByLevelListAndBestPractice) {
    ASSERT_GT(grava("1.1", "-1", 1, "Comentário do plano um."_w), 0);
    ASSERT_GT(grava("1.2", "-1", 1, "Comentário do plano dois."_w), 0);
    COMENTARIO d = com("8.1", "-1", 1, "Comentário de destaque."_w);
    d.lDestaque = true;
    ASSERT_GT(novoRex(d), 0);
    struct Caso {
        const char* what;
        std::string items;
        int levels;
        bool best;
        std::vector<std::string> texts;
    } casos[] = {
        {"all",
         "TODOS",
         0,
         false,
         {"Comentário do plano um."_w, "Comentário do plano dois."_w, "Comentário de destaque."_w}},
        {"plan 2", "TODOS", 2, false, {"Comentário do plano dois."_w}},
        {"list", "8", 0, false, {"Comentário de destaque."_w}},
        {"best practice", "TODOS", 0, true, {"Comentário de destaque."_w}},
        {"another examiner", "TODOS", 0, false, {}},
    };
    for (const Caso& k : casos) {
        log.textos.clear();
        // nothing starts false here, so in the case with no texts the check below shows that
        // GERAF1REQ set it true.
        bool nothing = false;
        // Examiner 7 has no comments saved, so that case must draw nothing.
        const int ex = std::string(k.what) == "another examiner" ? 7 : kEx;
        GERAF1REQ(canvas, k.items, NCANDSIS, ex, k.levels, true, k.best, nothing);
        EXPECT_EQ(nothing, k.texts.empty()) << k.what;
        despeja();
        for (const std::string& t : {"Comentário do plano um."_w, "Comentário do plano dois."_w,
                                     "Comentário de destaque."_w}) {
            // A text must be found exactly when the case lists it, so absence is checked as
            // strictly as presence.
            const bool want = std::find(k.texts.begin(), k.texts.end(), t) != k.texts.end();
            EXPECT_EQ(acha(t, true) != nullptr, want) << k.what << ": " << t;
        }
    }
}

TEST_F(Form1Test, RoadRefusalsAndNothingSelectableLeaveNoFolder) {
    ASSERT_GT(grava("1.1", "-1", 1, "Os valores são divulgados."_w), 0);
    // This is the count of temporary folders before any attempt; a refused print must leave it
    // unchanged.
    const int before = nTemps();
    struct Caso {
        const char* what;
        OpcoesForm1 o;
        std::string message;
    };
    OpcoesForm1 semNiveis;
    semNiveis.lNivel1 = semNiveis.lNivel2 = false;
    OpcoesForm1 listaRuim;
    listaRuim.cItens = "9.9";
    OpcoesForm1 nada;
    // The only comment saved is for 1.1, so list 8 selects none of this examiner's comments.
    nada.cItens = "8";
    nada.nExaminador = kEx;
    const Caso casos[] = {
        {"no level", semNiveis, "Você não indicou nenhum tipo de comentário."_w},
        {
            "bad list",
            listaRuim,
            "'9.9' não seleciona nenhum "_w,
        },
        {"nothing selectable", nada, "Nenhum comentário é selecionável para o formulário."_w},
    };
    for (const Caso& k : casos) {
        messages_.clear();
        // Each refusal must return false and give exactly one message beginning with the case's
        // text. Messages are matched by prefix because the bad-list message goes on after the
        // quoted list.
        EXPECT_FALSE(IMPFORM1(k.o)) << k.what;
        despeja();
        int hits = 0;
        for (const auto& m : messages_)
            if (m.texto.rfind(k.message, 0) == 0) ++hits;
        EXPECT_EQ(hits, 1) << k.what;
        EXPECT_EQ(nTemps(), before) << k.what;
    }
    // None of the refused cases may leave a print counted as running.
    EXPECT_EQ(nImpressoesEmCurso(), 0);
}

TEST_F(Form1Test, PrintedAtOnceIntoAPdf) {
    grava("1.1", "-1", 1, "Os valores da organização são divulgados."_w, 1, true,
          "Ver a ata da reunião."_w);
    grava("8.1", "-2", 3, "Lucro sem meta definida."_w);
    // The cycle is stored enciphered by CCRIPTO; the PDF must show it as Ciclo 2023.
    base().oCtrl->NovoValor("CICLO", Value(CCRIPTO("Ciclo 2023")));
    installTextMeasurer(nullptr);
    const std::string pdf = (dir_.path() / "form1.pdf").string();
    // The PDF printer is chosen and INFOIMP(true) reloads the printer information. Both are undone
    // after the print, so later tests start with no PDF target.
    usePdfPrinter(pdf);
    INFOIMP(true);
    OpcoesForm1 o;
    o.nExaminador = kEx;
    o.nAgrupa = 2;
    o.lVisualiza = false;
    EXPECT_TRUE(IMPFORM1(o));
    usePdfPrinter("");
    INFOIMP(true);
    despeja();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // Setting FORM1_PDF keeps a copy of the printed file at that path.
    if (const char* keep = getenv("FORM1_PDF"))
        std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    const QString i = saida("pdfinfo", pdf);
    EXPECT_TRUE(i.contains(QRegularExpression("Pages:\\s+2\\b"))) << i.toStdString();
    const QString t = saida("pdftotext", pdf);
    for (const char* want :
         {"Formulário 1", "Ciclo 2023", "COMENTÁRIOS INDIVIDUAIS (EXAMINADOR Nº12)",
          "Os valores da organização são divulgados.", "PV: Ver a ata da reunião.",
          "Pontuação:", "Lucro sem meta definida.", "PONTOS FORTES"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(want)))
            << want << "\n"
            << t.toStdString(); // The texts are printed deciphered, never as stored.
    // The enciphered form of a saved text must not appear anywhere in the PDF.
    EXPECT_FALSE(t.contains(toQString(CCRIPTO("Lucro sem meta definida."_w)))) << t.toStdString();
}

} // namespace
} // namespace vorlap::test

namespace vorlap::test {
namespace {

TEST_F(Form1Test, TheDialogOpensOnceIsRetargetedAndObeysTheGates) {
    struct Caso {
        const char* what;
        int blocked; // activity the gate blocks, 0 none
        bool opens;
    } casos[] = {
        {"form blocked", 2700, false}, {"printing blocked", 300, false}, {"open", 0, true}};
    for (const Caso& k : casos) {
        ShellServices s = shellServices();
        const int bloqueada = k.blocked;
        // The gate answers true only for the case's activity, and a true answer keeps the dialog
        // shut: 2700 for the form, 300 for printing. The 0 of the open case matches neither.
        s.updateGate = [bloqueada](int a) { return a == bloqueada; };
        installShellServices(s);
        FORM1("1.1", kEx);
        EXPECT_EQ(dialogoForm1() != nullptr, k.opens) << k.what;
        // The gate is removed after each case. The open case leaves its dialog up for the checks
        // below.
        s.updateGate = nullptr;
        installShellServices(s);
    }
    CAIXADIALOGOVORLANE* dlg = dialogoForm1();
    ASSERT_NE(dlg, nullptr);
    // Laid out: every control found its place at a width the screen holds.
    EXPECT_LT(dlg->nLarg, 1280);
    EXPECT_LT(dlg->nAlt, 1024);
    // A second call puts its item into the open dialog and opens no other.
    FORM1("8.1");
    EXPECT_EQ(dialogoForm1(), dlg);
    QLineEdit* field = nullptr;
    for (QLineEdit* e : dlg->forma()->findChildren<QLineEdit*>())
        if (e->text().startsWith("8.1")) field = e;
    ASSERT_NE(field, nullptr);
    // The item field holds 60 characters: the item followed by padding.
    EXPECT_EQ(field->text().size(), 60);
    // Closing clears the flag; the next call opens a new dialog.
    dlg->lFim();
    EXPECT_EQ(dialogoForm1(), nullptr);
}

// The dialogs of the comment forms that begin with the item field's label: every control
// stands clear of the dialog's left and right edges.
TEST_F(Form1Test, TheCommentFormDialogsKeepABlankAtTheirSides) {
    const std::pair<const char*, std::function<void()>> forms[] = {
        {"1", [] { FORM1("1.1", kEx); }},
        {"6", [] { FORM6("1.1"); }},
        {"16", [] { FORM16("1.1", kEx); }},
    };
    for (const auto& [code, abre] : forms) {
        SCOPED_TRACE(std::string("Formulário "_w) + code);
        abre();
        // DialogoForm(code).dlg finds, by its code, the dialog each form opened.
        CAIXADIALOGOVORLANE* dlg = formularios::DialogoForm(code).dlg;
        ASSERT_NE(dlg, nullptr);
        QWidget* form = dlg->forma();
        int controls = 0;
        // Only visible direct children of the form count. Separate windows are skipped because
        // their geometry is not in the form's coordinates.
        for (QWidget* c : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisibleTo(form) || c->isWindow()) continue;
            ++controls;
            SCOPED_TRACE(c->metaObject()->className() + std::string(" ") +
                         c->property("text").toString().toStdString());
            // Each control must keep kMargemLateralForm pixels clear on both sides; right() is
            // inclusive, hence width() - 1.
            EXPECT_GE(c->geometry().left(), formularios::kMargemLateralForm);
            EXPECT_LE(c->geometry().right(), form->width() - 1 - formularios::kMargemLateralForm);
        }
        // More than four controls shows the loop looked at a laid-out form, not an empty one.
        EXPECT_GT(controls, 4);
        dlg->lFim();
    }
}

// The printer set-up dialog, once shown, is answered with printing into the given PDF file.
void escolhePdfNaConfiguracao(const QString& file) {
    // The zero-delay timer fires on the event loop's next turn, which can come inside the modal
    // dialog's own loop once it is shown. Until the active modal widget is a QPrintDialog, the
    // lambda schedules itself again.
    QTimer::singleShot(0, [file] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            escolhePdfNaConfiguracao(file);
            return;
        }
        // Every printer whose name contains PDF is selected in turn, so the last such entry stays
        // chosen; then the file name is set and the dialog accepted.
        if (auto* printers = dialog->findChild<QComboBox*>("printers"))
            for (int i = 0; i < printers->count(); ++i)
                if (printers->itemText(i).contains("PDF")) printers->setCurrentIndex(i);
        if (auto* name = dialog->findChild<QLineEdit*>("filename")) name->setText(file);
        dialog->accept();
    });
}

// Returns the first button in the dialog's form whose caption equals the given text, or nullptr.
QAbstractButton* botao(JANELA* dlg, const QString& caption) {
    for (QAbstractButton* b : dlg->forma()->findChildren<QAbstractButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// Where no printer exists, the examiner chooses a PDF file in the printer set-up of the form's
// dialog and prints: the file holds the form. The road runs in a child process of this test
// program, so that the printer chosen there stays the child's.
TEST_F(Form1Test, APdfFileChosenInTheDialogsPrinterSetUpReceivesTheForm) {
    const char* filho = getenv("FORM1_PDF_ESCOLHIDO");
    // In the parent the variable is unset. It runs this program again, filtered to this test and
    // with the variable set to the PDF path, then checks the file once the child exits cleanly.
    if (!filho) {
        const std::string pdf = (dir_.path() / "escolhido.pdf").string();
        vorlap::test::ChildProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FORM1_PDF_ESCOLHIDO", QString::fromStdString(pdf));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=Form1Test.APdfFileChosenInTheDialogsPrinterSetUpReceivesTheForm"});
        // The child gets up to 300000 ms, that is, five minutes.
        ASSERT_TRUE(p.waitForFinished(300000));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(p.exitCode(), 0);
        const QString i = saida("pdfinfo", pdf);
        EXPECT_TRUE(i.contains(QRegularExpression("Pages:\\s+1\\b"))) << i.toStdString();
        const QString t = saida("pdftotext", pdf);
        for (const char* want :
             {"Formulário 1", "Ciclo 2023", "COMENTÁRIOS INDIVIDUAIS (EXAMINADOR Nº12)",
              "Os valores da organização são divulgados.", "PV: Ver a ata da reunião."})
            EXPECT_TRUE(t.contains(QString::fromUtf8(want))) << want << "\n" << t.toStdString();
        return;
    }
    // The child.
    const std::string pdf = filho;
    grava("1.1", "-1", 1, "Os valores da organização são divulgados."_w, 1, true,
          "Ver a ata da reunião."_w);
    base().oCtrl->NovoValor("CICLO", Value(CCRIPTO("Ciclo 2023")));
    installTextMeasurer(nullptr);
    // No PDF printer is preset in the child, so the file must come from the set-up dialog.
    usePdfPrinter("");
    messages_.clear();
    std::string name;
    int w = 0, h = 0, wmm = 0, hmm = 0;
    bool portrait = true;
    INFOIMP(true, name, w, h, wmm, hmm, portrait);
    // With no default printer, INFOIMP reports an empty name and shows one alert, yet the form can
    // still be prepared.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // No printer: the warning, and pages can still be prepared.
        EXPECT_TRUE(name.empty());
        EXPECT_EQ(shown(Mensagem::Tipo::Alerta).size(), 1u);
    }
    FORM1("1.1", kEx);
    CAIXADIALOGOVORLANE* dlg = dialogoForm1();
    ASSERT_NE(dlg, nullptr);
    QAbstractButton* impressora = botao(dlg, "Impressora...");
    QAbstractButton* imprimir = botao(dlg, "Imprimir");
    QAbstractButton* visualiza =
        botao(dlg, toQString("Visualizar formulário antes de imprimi-lo"_w));
    ASSERT_TRUE(impressora && imprimir && visualiza);
    // The answer is scheduled before the click because the click returns only once the modal
    // set-up dialog closes.
    escolhePdfNaConfiguracao(QString::fromStdString(pdf));
    impressora->click();
    INFOIMP(false, name, w, h, wmm, hmm, portrait);
    // The chosen printer reads as "PDF: " followed by the file's name.
    EXPECT_EQ(name, "PDF: " + std::filesystem::path(pdf).filename().string());
    messages_.clear();
    // This click clears the preview option, so Imprimir prints straight into the file.
    visualiza->click(); // printed at once, without the preview
    imprimir->click();
    // Only wait messages may appear while printing; any other message type fails here.
    for (const auto& m : messages_)
        EXPECT_EQ(m.tipo, Mensagem::Tipo::Aguarde) << m.texto;
    EXPECT_EQ(dialogoForm1(), dlg); // the dialog stays open
    EXPECT_TRUE(std::filesystem::exists(pdf));
    dlg->lFim();
    usePdfPrinter("");
}

} // namespace
} // namespace vorlap::test

namespace vorlap::test {
namespace {

// Without the sink, every window real. The Form 1 dialog opened from the comment editor stays
// above it; after its preview is closed the dialog is the active window again, not the editor.
TEST_F(Form1Test, TheDialogStaysAboveTheEditorItWasOpenedFromAfterThePreview) {
    grava("1.1", "-1", 1, "Os valores da organização são divulgados."_w, 1, true);
    JanelasReais reais;
    usePdfPrinter((dir_.path() / "sobre.pdf").string());
    INFOIMP(true);
    // ativa waits up to 5000 ms for the given window's widget to become the application's active
    // window.
    auto ativa = [](JANELA* w) {
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w->oC3.data(); }, 5000);
    };
    auto* editor = (new JANELAAPLICATIVO)
                       ->Cria("Comentários individuais"_w, POS_CENTRO, POS_CENTRO, TAM_AUTO,
                              TAM_AUTO, 400, 300);
    editor->Abre();
    ASSERT_TRUE(ativa(editor));
    FORM1("1.1", kEx);
    CAIXADIALOGOVORLANE* dlg = dialogoForm1();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(ativa(dlg));
    ASSERT_NE(dlg->forma()->windowHandle(), nullptr);
    // The dialog's window is transient for the editor's window.
    EXPECT_EQ(dlg->forma()->windowHandle()->transientParent(), editor->oC3->windowHandle());
    // With the preview option left on, Imprimir opens the preview window.
    QTest::mouseClick(botao(dlg, "Imprimir"), Qt::LeftButton);
    JANELAAPLICATIVO* preview = janelaVisualizacao();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(ativa(preview));
    preview->lFim();
    // Closing the preview must hand activation back to the dialog, not to the editor.
    EXPECT_TRUE(ativa(dlg));
    EXPECT_EQ(QApplication::activeWindow(), dlg->forma());

    dlg->lFim();
    editor->Fim();
    usePdfPrinter("");
    INFOIMP(true);
}

} // namespace
} // namespace vorlap::test
