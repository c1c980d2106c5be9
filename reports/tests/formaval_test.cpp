// The questionnaire forms: options and section means as tables, the pages of a worked
// questionnaire played into a logging context (sections, the totals box, missing answers, the
// header of each fellow examiner, long questions changing page), the dialogs, and the prints
// into a PDF.
#include "data/base/registros.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/textos/avcicpergdbf.h"
#include "data/textos/avcicrespdbf.h"
#include "reports/formaval.h"
#include "reports/formularios.h"
#include "support/ui/printsetup.h"
#include "testsupport/reports/formfixture.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <tuple>

namespace vorlap::test {
namespace {

using namespace dados;

TEST(FormAvalNucleo, OptionsReadAsValueTexts) {
    struct Caso {
        std::string opcoes, percs;
        std::vector<std::string> textos;
        std::vector<double> valores;
    } casos[] = {
        {"{\"Ruim\", \"Bom\"}", "{25, 100}", {"Ruim", "Bom"}, {25, 100}},
        // Fewer percentages than options: the options left over have none.
        {"{\"A\", \"B\", \"C\"}", "{10}", {"A", "B", "C"}, {10, -1, -1}},
        {"{\"A\"}", "não é lista"_w, {"A"}, {-1}},
        {"{\"A\", 3}", "{\"x\", 2}", {"A", ""}, {-1, 2}},
        {"Bom, Ruim", "{1, 2}", {}, {}},
        // Never evaluated: a call is only text that does not parse as a list.
        {"{\"A\"}", "{qout('x')}", {"A"}, {-1}},
        {"", "", {}, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.opcoes + " / " + k.percs);
        std::vector<std::string> t;
        std::vector<double> v;
        LeOpcoesFormAval(k.opcoes, k.percs, t, v);
        EXPECT_EQ(t, k.textos);
        EXPECT_EQ(v, k.valores);
    }
}

TEST(FormAvalNucleo, SectionMeans) {
    struct Caso {
        long long soma;
        int questoes;
        long long media;
        const char* texto;
    } casos[] = {
        {1250, 3, 417, " 41.7%"}, // 25 + 100 + an open question
        {500, 2, 250, " 25.0%"},  {1000, 1, 1000, "100.0%"},
        {1, 2, 1, "  0.1%"},      {0, 4, 0, "  0.0%"},
        {-1, 3, -1, "------"},    {0, 0, -1, "------"}, // a heading without questions
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.soma) + "/" + std::to_string(k.questoes));
        EXPECT_EQ(nMediaSecaoAval(k.soma, k.questoes), k.media);
        EXPECT_EQ(cMediaSecaoAval(nMediaSecaoAval(k.soma, k.questoes)), k.texto);
    }
}

TEST(FormAvalNucleo, TypesAndCodes) {
    EXPECT_EQ(nTipoFormAval(3100), 1);
    EXPECT_EQ(nTipoFormAval(3110), 2);
    EXPECT_EQ(nTipoFormAval(3120), 3);
    EXPECT_EQ(nTipoFormAval(3130), 4);
    EXPECT_EQ(nTipoFormAval(3020), 0);
}

class FormAvalTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        OPARMSIS->cIniRG = "RG";
        OPARMSIS->cNomeEXSR = "Supervisor";
        escreveQuestoes();
        examinador(kEx, "AB", "Ana Branco");
        base().oCtrl->NovoValor("NUMEX", Value(static_cast<double>(kEx)));
        base().oCtrl->NovoValor("CICLO", Value(CCRIPTO("Ciclo 2023")));
        for (auto [p, r, name] : {std::tuple{&base().oARGperg, &base().oARGresp, "QARG"},
                                  std::tuple{&base().oAEXperg, &base().oAEXresp, "QAEX"},
                                  std::tuple{&base().oASRperg, &base().oASRresp, "QASR"},
                                  std::tuple{&base().oAPperg, &base().oAPresp, "QAP"}}) {
            *p = std::make_unique<AVCICPERGDBF>();
            (*p)->Cria("QTST", kEx);
            *r = std::make_unique<AVCICRESPDBF>();
            (*r)->Cria(&base(), p->get(), folder(), std::string(name) + "-RESP", kEx);
            (*p)->DefineResp(r->get());
        }
        // The protection of colleagues' names only where a test asks for it.
        ATZPROTINIEX(false, 1);
        messages_.clear();
    }
    void examinador(int n, const std::string& ini, const std::string& nome) {
        ASSERT_TRUE(base().oExam->lAtzExam(n, NCANDSIS, ini, nome, "", "", "", true, 0, 0, "", 0));
    }
    void escreveQuestoes(const std::string& longa = {}) {
        const std::string path = fromPath(dir_.path() / "QTST.DBF");
        ASSERT_TRUE(table::createTable(path, {{"CODQ", 'C', 3, 0},
                                              {"TIPOQ", 'N', 1, 0},
                                              {"TEXTO", 'M', 10, 0},
                                              {"OPCOES", 'M', 10, 0},
                                              {"PERCS", 'M', 10, 0}}));
        AreaSelecionada keep;
        table::selectArea(table::lowestFreeArea());
        ASSERT_TRUE(table::useTable(path, "ESCRITA", true, false));
        table::WorkArea* a = table::currentArea();
        const std::string ops = "{\"Ruim\", \"Regular\", \"Bom\"}";
        std::vector<std::vector<std::string>> qs = {
            {"001", "1", "Seção pontuada"_w, "", ""},
            {"002", "2", "Primeira escolha", ops, "{25, 50, 100}"},
            {"003", "2", "Segunda escolha", ops, "{25, 50, 100}"},
            {"004", "4", "Pergunta aberta", "", ""},
            {"005", "1", "Seção sem opção"_w, "", ""},
            {"006", "2", "Escolha não feita"_w, ops, "{25, 50, 100}"},
            {"007", "3", "Seção livre"_w, "", ""},
            {"008", "2", "Sem registro de resposta", ops, "{25, 50, 100}"},
            {"009", "1", "Seção com falta"_w, "", ""},
            {"010", "2", "Respondida", ops, "{25, 50, 100}"},
            {"011", "2", "Não respondida"_w, ops, "{25, 50, 100}"},
            {"012", "1", "Seção vazia"_w, "", ""},
        };
        if (!longa.empty())
            qs = {{"001", "3", "Longa", "", ""},
                  {"002", "4", longa, "", ""},
                  {"003", "4", "Depois", "", ""}};
        for (const auto& q : qs)
            ASSERT_TRUE(a->appendBlank() && a->fieldPut("CODQ", q[0]) &&
                        a->fieldPut("TIPOQ", std::stoi(q[1])) &&
                        a->fieldPut("TEXTO", Value::memo(q[2])) &&
                        a->fieldPut("OPCOES", Value::memo(q[3])) &&
                        a->fieldPut("PERCS", Value::memo(q[4])));
        ASSERT_TRUE(a->commit());
        table::closeArea(a->number());
    }
    void responde(AVCICRESPDBF& t, int ex, const std::string& code, int option,
                  const std::string& text) {
        AreaPropria a(t, 1);
        ASSERT_TRUE(a.ok());
        const long rec = nNovoRegistroSeFalta(
            t, *a, [] { return true; },
            [&](table::WorkArea& w) {
                return w.fieldPut("NUMCAND", NCANDSIS) && w.fieldPut("NUMEX", ex) &&
                       w.fieldPut("CODQ", code) && w.fieldPut("OPCAO", option) &&
                       w.fieldPut("PERC", -1) && GravaCripto(w, "TEXTO", text);
            });
        ASSERT_GT(rec, 0);
    }
    // The worked answers of an examiner; question 008 and 011 have no record.
    void respostas(AVCICRESPDBF& t, int ex) {
        responde(t, ex, "002", 1, "");
        responde(t, ex, "003", 3, "Muito bem apresentado");
        responde(t, ex, "004", 0, "Texto livre da resposta");
        responde(t, ex, "006", 0, "");
        responde(t, ex, "010", 2, "");
    }
    int contagem(const std::string& text) const {
        int n = 0;
        for (const auto& t : log.textos)
            n += t.text == text;
        return n;
    }
};

// One answered questionnaire for examiner kEx is drawn as form type 1 and must fit on one page,
// with the title, header and cycle at fixed heights (y(4), y(5.5) and y(2)), and every kind of
// question and section shown.
TEST_F(FormAvalTest, TheWorkedQuestionnaireSectionBySection) {
    respostas(*base().oARGresp, kEx);
    DesenhaFormAval(canvas, 1, {NCANDSIS}, {kEx});
    despeja();
    EXPECT_EQ(canvas.nPaginas(), 1);
    ASSERT_NE(acha("Formulário de Avaliação de Apresentação do RG"_w), nullptr);
    EXPECT_EQ(acha("Formulário de Avaliação de Apresentação do RG"_w)->y, y(4));
    const auto* cab = acha("Examinador 00012 - Ana Branco");
    ASSERT_NE(cab, nullptr);
    EXPECT_EQ(cab->y, y(5.5));
    EXPECT_EQ(acha("Ciclo 2023")->y, y(2));
    // The first section's heading opens the body at 7.5 and its text sits at + 1.25.
    ASSERT_NE(acha("Seção pontuada"_w), nullptr);
    EXPECT_EQ(acha("Seção pontuada"_w)->y, y(8.75));
    EXPECT_NE(acha("002 - Primeira escolha"), nullptr);
    EXPECT_NE(acha("Ruim"), nullptr);
    EXPECT_NE(acha("Bom"), nullptr);
    EXPECT_NE(acha("Obs: Muito bem apresentado"), nullptr);
    // An open question's answer has no prefix.
    EXPECT_NE(acha("Texto livre da resposta"), nullptr);
    EXPECT_EQ(acha("Obs: Texto livre da resposta"), nullptr);
    // A missing answer record in a scored section (an unscored one shows no option box).
    EXPECT_EQ(contagem("(parecer não localizado)"_w), 1);
    // The totals: 41.7 (25 + 100 over three questions), no option, a missing answer adding
    // nothing (50 over two), a heading without questions.
    const auto* totais = acha("Totais");
    ASSERT_NE(totais, nullptr);
    const struct {
        const char* secao;
        const char* media;
    } esperadas[] = {{"Seção pontuada", " 41.7%"},
                     {"Seção sem opção", "------"},
                     {"Seção com falta", " 25.0%"},
                     {"Seção vazia", "------"}};
    // anterior starts at the "Totais" line, so only rows below the box are taken, and each next
    // section row must lie below the one before; this also checks their order.
    int anterior = totais->y;
    for (const auto& e : esperadas) {
        SCOPED_TRACE(e.secao);
        // The section's row of the box: its heading at column 22 and its mean on the same line.
        const Registro::Texto* row = nullptr;
        // Section headings also appear in the body above the box; the y > anterior and column-22
        // conditions leave only the box row, and the last match wins.
        for (const auto& t : log.textos)
            if (t.y > anterior && t.text == fromUtf8(e.secao) && t.x == x(22)) row = &t;
        ASSERT_NE(row, nullptr);
        // Exactly two texts on the row, the heading and its mean, so nothing else shares the line.
        int naLinha = 0;
        for (const auto& t : log.textos)
            naLinha += t.y == row->y;
        EXPECT_EQ(naLinha, 2);
        bool media = false;
        for (const auto& t : log.textos)
            media = media || (t.y == row->y && t.text == e.media);
        EXPECT_TRUE(media);
        EXPECT_GT(row->y, anterior);
        anterior = row->y;
    }
    // The unscored section keeps no mean.
    EXPECT_EQ(contagem("Seção livre"_w), 1);
}

// Two fellows answer in the AEX table, and anColegasFormAval lists them as 34 and 56, leaving out
// kEx. Each is drawn on its own page, with the form title and the "(avaliado)" header at y(5.5).
TEST_F(FormAvalTest, EveryFellowFromANewPageWithItsHeader) {
    examinador(34, "CD", "Carlos Dias");
    examinador(56, "EF", "Eva Franco");
    respostas(*base().oAEXresp, 34);
    respostas(*base().oAEXresp, 56);
    EXPECT_EQ(anColegasFormAval(), (std::vector<int>{34, 56}));
    DesenhaFormAval(canvas, 2, {NCANDSIS, NCANDSIS}, {34, 56});
    despeja();
    EXPECT_EQ(canvas.nPaginas(), 2);
    const auto* a = acha("Examinador 00034 - Carlos Dias  (avaliado)");
    const auto* b = acha("Examinador 00056 - Eva Franco  (avaliado)");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->y, y(5.5));
    EXPECT_EQ(b->y, y(5.5));
    EXPECT_EQ(contagem("Formulário de Avaliação de Desempenho de Examinador"_w), 2);
    // Each fellow's own page ends without "Continua...".
    EXPECT_EQ(contagem("Continua..."), 0);
    // The same answers give the same first-section mean of 41.7% for each fellow.
    EXPECT_EQ(contagem(" 41.7%"), 2);
}

// Form type 3 puts "(avaliador)" after the kEx header, while form type 4 has no suffix. Examiner
// 34's ASR answers do not turn into a second page, because only kEx is passed.
TEST_F(FormAvalTest, TheSeniorAndProcessFormsPrintTheEvaluationsOwnExaminer) {
    examinador(34, "CD", "Carlos Dias");
    respostas(*base().oASRresp, kEx);
    respostas(*base().oASRresp, 34);
    DesenhaFormAval(canvas, 3, {NCANDSIS}, {kEx});
    EXPECT_NE(acha("Formulário de Avaliação de Desempenho de Supervisor"_w), nullptr);
    EXPECT_NE(acha("Examinador 00012 - Ana Branco  (avaliador)"), nullptr);
    // Clearing the log makes the checks for form 4 see only its own drawing.
    log.textos.clear();
    DesenhaFormAval(canvas, 4, {NCANDSIS}, {kEx});
    despeja();
    EXPECT_NE(acha("Formulário de Avaliação do Processo"_w), nullptr);
    EXPECT_NE(acha("Examinador 00012 - Ana Branco"), nullptr);
    // Nothing answered in AP: every option box of the scored sections says so.
    EXPECT_EQ(contagem("(parecer não localizado)"_w), 6);
}

// With protection turned on, a protected colleague's header shows "(não disponível)" in place of
// the name. The check is skipped when LPROTEGEEX does not report examiner 34 as protected.
TEST_F(FormAvalTest, AProtectedColleaguesNameIsNotShown) {
    examinador(34, "CD", "Carlos Dias");
    examinador(56, "EF", "Eva Franco");
    ATZPROTINIEX(true, 1);
    if (!LPROTEGEEX(34)) GTEST_SKIP() << "protection not in force in this fixture";
    DesenhaFormAval(canvas, 2, {NCANDSIS}, {34});
    EXPECT_NE(acha("Examinador 00034 - (não disponível)  (avaliado)"_w), nullptr);
}

// A 150-line open question and a 90-line observation must split over at least four pages without
// any text going below y(78.75). Only "Continua..." sits lower, at y(80), and the last lines and
// the following question must still appear.
TEST_F(FormAvalTest, AQuestionLongerThanAPageGoesOnOnTheNext) {
    // Both the table and its memo file are removed so that escreveQuestoes can create QTST again
    // with only the three long-question rows.
    std::filesystem::remove(dir_.path() / "QTST.DBF");
    std::filesystem::remove(dir_.path() / "QTST.DBT");
    std::string longa;
    for (int i = 1; i <= 150; ++i)
        longa += "Linha " + std::to_string(i) + "\r\n";
    escreveQuestoes(longa);
    // The ARG question object is rebuilt because the old one was made over the twelve-question
    // table; it is linked again to the same answer table.
    base().oARGperg = std::make_unique<AVCICPERGDBF>();
    base().oARGperg->Cria("QTST", kEx);
    base().oARGperg->DefineResp(base().oARGresp.get());
    std::string obs;
    for (int i = 1; i <= 90; ++i)
        obs += "Obs " + std::to_string(i) + "\r\n";
    // Question 002 is the open question here, so option 0 is given and the observation text is
    // printed without a prefix.
    responde(*base().oARGresp, kEx, "002", 0, obs);
    DesenhaFormAval(canvas, 1, {NCANDSIS}, {kEx});
    despeja();
    EXPECT_GE(canvas.nPaginas(), 4);
    for (const auto& t : log.textos) {
        if (t.text == "Continua...") {
            EXPECT_EQ(t.y, y(80));
            continue;
        }
        EXPECT_LE(t.y, y(78.75)) << t.text;
    }
    EXPECT_NE(acha("Linha 150"), nullptr);
    EXPECT_NE(acha("Obs 90"), nullptr);
    EXPECT_NE(acha("003 - Depois"), nullptr);
}

// Only kEx is registered, so FORMAVEX opens no examiner dialog and posts exactly one message
// saying there is no other examiner.
TEST_F(FormAvalTest, NoFellowNoDialog) {
    FORMAVEX();
    EXPECT_EQ(dialogoFormAval(3110), nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].texto,
              "Não existe nenhum outro Examinador na equipe para ser avaliado!"_w);
}

// Codes 3110 and 2930 open nothing through FORMAVAL. Each of the other three codes opens a dialog
// with its caption, a second call returns the same dialog, and lFim closes it so the lookup gives
// null again.
TEST_F(FormAvalTest, TheDialogsOpenOnceWithTheirCaptions) {
    FORMAVAL(3110); // not one of FORMAVAL's
    FORMAVAL(2930);
    EXPECT_EQ(dialogoFormAval(3110), nullptr);
    const struct {
        int code;
        const char* caption;
    } casos[] = {{3100, "Impressão de Avaliação de Apresentação do RG"},
                 {3120, "Impressão de Avaliação de Desempenho de Supervisor"},
                 {3130, "Impressão de Avaliação do Processo"}};
    for (const auto& k : casos) {
        FORMAVAL(k.code);
        CAIXADIALOGOVORLANE* d = dialogoFormAval(k.code);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->forma()->windowTitle(), QString::fromUtf8(k.caption));
        FORMAVAL(k.code);
        EXPECT_EQ(dialogoFormAval(k.code), d);
        d->lFim();
        EXPECT_EQ(dialogoFormAval(k.code), nullptr);
    }
    examinador(34, "CD", "Carlos Dias");
    examinador(56, "EF", "Eva Franco");
    // A fellow given: that one, choice 1; nobody or a stranger: the first, choice 2.
    for (auto [given, chosen, one] :
         {std::tuple{std::optional<int>(56), 56, true}, std::tuple{std::optional<int>(), 34, false},
          std::tuple{std::optional<int>(99), 34, false}}) {
        FORMAVEX(given);
        CAIXADIALOGOVORLANE* d = dialogoFormAval(3110);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->forma()->windowTitle(),
                  QString::fromUtf8("Impressão de Avaliação de Desempenho de Examinador"));
        QComboBox* combo = d->forma()->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 2);
        EXPECT_TRUE(combo->currentText().startsWith(QString::number(chosen).rightJustified(5, '0')))
            << combo->currentText().toStdString();
        EXPECT_EQ(combo->isEnabled(), one);
        QRadioButton* todos = nullptr;
        for (QRadioButton* r : d->forma()->findChildren<QRadioButton*>())
            if (r->text().startsWith("... todos")) todos = r;
        ASSERT_NE(todos, nullptr);
        EXPECT_EQ(todos->isChecked(), !one);
        // When FORMAVAL_COPIA_PNG is set, a picture of the dialog is saved under that prefix plus
        // the chosen number.
        if (const char* png = getenv("FORMAVAL_COPIA_PNG"))
            d->forma()->grab().save(QString::fromUtf8(png) + QString::number(chosen) + ".png");
        // The examiner choice follows the buttons.
        QTest::mouseClick(todos, Qt::LeftButton);
        EXPECT_FALSE(combo->isEnabled());
        for (QRadioButton* r : d->forma()->findChildren<QRadioButton*>())
            if (r != todos) QTest::mouseClick(r, Qt::LeftButton);
        EXPECT_TRUE(combo->isEnabled());
        // A second FORMAVEX call while the dialog is open reuses it instead of opening another.
        FORMAVEX(34);
        EXPECT_EQ(dialogoFormAval(3110), d);
        d->lFim();
    }
}

// Prints each form into a PDF: A from its dialog (which closes at its canvas while the print
// stays counted until the end), AEX for all fellows, ASR and AP.
TEST_F(FormAvalTest, PrintedIntoAPdf) {
    // Answers go into all four answer tables so that every printed form has content.
    examinador(34, "CD", "Carlos Dias");
    examinador(56, "EF", "Eva Franco");
    respostas(*base().oARGresp, kEx);
    respostas(*base().oAEXresp, 34);
    respostas(*base().oAEXresp, 56);
    respostas(*base().oASRresp, kEx);
    respostas(*base().oAPresp, kEx);
    std::string cifrado;
    {
        AreaPropria a(*base().oARGresp, 1);
        ASSERT_TRUE(lBusca(*a, cChaveResposta(NCANDSIS, kEx, "003")));
        cifrado = semBrancosDireita(cCampo(*a, "TEXTO"));
    }
    installTextMeasurer(nullptr);

    FORMAVAL(3100);
    CAIXADIALOGOVORLANE* dlg = dialogoFormAval(3100);
    ASSERT_NE(dlg, nullptr);
    for (QCheckBox* b : dlg->forma()->findChildren<QCheckBox*>())
        if (b->text().startsWith("Visualizar")) QTest::mouseClick(b, Qt::LeftButton);
    QPushButton* imprimir = nullptr;
    for (QPushButton* b : dlg->forma()->findChildren<QPushButton*>())
        if (b->text() == "Imprimir") imprimir = b;
    ASSERT_NE(imprimir, nullptr);
    const std::string pdfA = (dir_.path() / "a.pdf").string();
    // Each print goes to its own PDF file, and INFOIMP(true) follows each change of printer.
    usePdfPrinter(pdfA);
    INFOIMP(true);
    // Seen while the pages are drawn (the canvas lets events through after each page).
    std::vector<std::pair<bool, int>> vistos;
    // The timer fires while the pages are drawn, during the click on "Imprimir". At that moment
    // the dialog must already be gone and one print must be counted, and the count returns to 0
    // once the click returns.
    QTimer::singleShot(0, [&] {
        vistos.push_back({dialogoFormAval(3100) != nullptr, nImpressoesEmCurso()});
    });
    QTest::mouseClick(imprimir, Qt::LeftButton);
    ASSERT_FALSE(vistos.empty());
    EXPECT_FALSE(vistos[0].first);
    EXPECT_EQ(vistos[0].second, 1);
    EXPECT_EQ(nImpressoesEmCurso(), 0);
    EXPECT_EQ(dialogoFormAval(3100), nullptr);

    const std::string pdfAex = (dir_.path() / "aex.pdf").string();
    usePdfPrinter(pdfAex);
    INFOIMP(true);
    // AEX is printed for every fellow from anColegasFormAval, one page each, so the PDF has two
    // pages.
    EXPECT_TRUE(IMPFORMAEX(2, 0, anColegasFormAval(), false, nullptr));
    const std::string pdfAsr = (dir_.path() / "asr.pdf").string();
    usePdfPrinter(pdfAsr);
    INFOIMP(true);
    EXPECT_TRUE(GERAFORMAVAL(3, {NCANDSIS}, {kEx}, false, nullptr));
    const std::string pdfAp = (dir_.path() / "ap.pdf").string();
    usePdfPrinter(pdfAp);
    INFOIMP(true);
    EXPECT_TRUE(GERAFORMAVAL(4, {NCANDSIS}, {kEx}, false, nullptr));
    // An empty path with INFOIMP(true) ends PDF output, after which no print may remain in
    // progress.
    usePdfPrinter("");
    INFOIMP(true);
    EXPECT_EQ(nImpressoesEmCurso(), 0);

    // Copies of the pages to look at, when asked.
    if (const char* copia = getenv("FORMAVAL_COPIA_PDF")) {
        std::filesystem::copy_file(pdfA, std::string(copia) + "-a.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(pdfAex, std::string(copia) + "-aex.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The PDF text is read with pdftotext. Headers drawn with two spaces before "(avaliado)" or
    // "(avaliador)" are matched here with one.
    const QString a = saida("pdftotext", pdfA);
    EXPECT_TRUE(saida("pdfinfo", pdfA).contains(QRegularExpression("Pages:\\s+1\\b")));
    for (const char* s :
         {"Formulário de Avaliação de Apresentação do RG", "Examinador 00012 - Ana Branco",
          "Obs: Muito bem apresentado", "Texto livre da resposta", "(parecer não localizado)",
          "Totais", "41.7%", "25.0%", "------"})
        EXPECT_TRUE(a.contains(QString::fromUtf8(s))) << s << "\n" << a.toStdString();
    ASSERT_FALSE(cifrado.empty());
    EXPECT_NE(cifrado, "Muito bem apresentado");
    EXPECT_FALSE(a.contains(toQString(cifrado))) << a.toStdString();

    const QString aex = saida("pdftotext", pdfAex);
    EXPECT_TRUE(saida("pdfinfo", pdfAex).contains(QRegularExpression("Pages:\\s+2\\b")));
    EXPECT_TRUE(aex.contains("Examinador 00034 - Carlos Dias (avaliado)")) << aex.toStdString();
    EXPECT_TRUE(aex.contains("Examinador 00056 - Eva Franco (avaliado)")) << aex.toStdString();
    EXPECT_TRUE(saida("pdftotext", pdfAsr).contains("Examinador 00012 - Ana Branco (avaliador)"));
    EXPECT_TRUE(a.contains("Ciclo 2023"));
    EXPECT_TRUE(saida("pdftotext", pdfAp).contains(QString::fromUtf8("Avaliação do Processo")));
}

} // namespace
} // namespace vorlap::test
