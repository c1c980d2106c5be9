// Form 1A: the column widths, the refusal with one examiner, the two columns and the score box
// as drawn (played into a logging context under fixed text widths) and the print into a PDF.
#include "data/criterios/terminologia.h"
#include "reports/consultasform.h"
#include "reports/form1a.h"
#include "reports/formularios.h"
#include "support/ui/printsetup.h"
#include "testsupport/reports/formfixture.h"
#include "toolkit/dialogos.h"
#include "toolkit/impressora.h"

namespace vorlap::test {
namespace {

// Sets up the Form 1A tests and checks the column widths, the per-form lookups, the refusal with
// one examiner, the drawn page and the PDF print. SetUp registers kEx as AB, and a test that needs
// a second examiner calls segundo to add kOutro as CD. escreve stores comments for either
// examiner, and pontuaEx and media write the scores straight into the tables. The drawing tests
// then read with LEFORM1A, draw with GERAFORM1A into the logging canvas, and check where each text
// landed by line and column.
class Form1ATest : public FormTest {
protected:
    // Second examiner's number. Only segundo registers it, so a test that never calls segundo runs
    // with one examiner, which is the case Form 1A refuses.
    static constexpr int kOutro = 34;

    void SetUp() override {
        FormTest::SetUp();
        // Every test starts with this single examiner, with initials AB.
        ASSERT_TRUE(base().oExam->lAtzExam(kEx, -1, "AB", "Ana", "", "", "", true, 0, 0, "", 0));
    }
    void segundo() {
        ASSERT_TRUE(
            base().oExam->lAtzExam(kOutro, -1, "CD", "Caio", "", "", "", true, 0, 0, "", 0));
    }
    // Returns the stored comment's code. The fixture's own examiner writes through novoRex. Any
    // other examiner writes through a Copia opened in his name, so the comment reads back as his,
    // with his initials.
    std::string escreve(int examiner, const std::string& item, const std::string& topic, int sign,
                        const std::string& text) {
        COMENTARIO c = com(item, topic, sign, text);
        if (examiner == kEx) {
            std::string code;
            EXPECT_GT(novoRex(c, &code), 0);
            return code;
        }
        Copia outro(folder(), examiner);
        const int a = outro.base.oComRex->nAbre();
        std::string code;
        long rec = 0;
        int field = 0;
        bool written = false;
        // code starts empty and comes back filled; that code is what the caller receives.
        EXPECT_TRUE(outro.base.oComRex->lValidaGrava(code, c, a, rec, field, true, true, written));
        // The area opened by nAbre is closed before the Copia leaves scope.
        outro.base.oComRex->lFecha(a);
        return code;
    }
    // Writes the examiner's own percentage for the item. A non-empty DHATZ2 marks the score as
    // revised, which the form shows with a star and a note at the foot.
    void pontuaEx(int examiner, const std::string& item, double perc, bool revised) {
        ASSERT_TRUE(base().oPonEx->lChkRegsEx(NCANDSIS, examiner));
        dados::AreaPropria a(*base().oPonEx, 1);
        ASSERT_TRUE(a.ok());
        // Key: the examiner number in 5 columns, then the item padded to 7.
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(examiner, 5) + dados::cPad(item, 7)));
        // The row is locked for the write and unlocked after the commit.
        ASSERT_TRUE(a->lockRecord());
        a->fieldPut("PERC2", Value(perc));
        a->fieldPut("DHATZ2", Value(std::string(revised ? "20231010101010" : "")));
        a->commit();
        a->unlockAll();
    }
    // Sets the item's mean MED for candidate NCANDSIS; the score box prints it as "(Média =
    // 76.5%)".
    void media(const std::string& item, double med) {
        ASSERT_TRUE(base().oPonItem->lChkRegs(NCANDSIS));
        dados::AreaPropria a(*base().oPonItem, 1);
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7)));
        ASSERT_TRUE(a->lockRecord());
        a->fieldPut("MED", Value(med));
        a->commit();
        a->unlockAll();
    }
    // Counts the shown messages equal to text, so a test can tell one refusal from two.
    int mensagens(const std::string& text) const {
        int n = 0;
        for (const auto& m : messages_)
            if (m.texto == text) ++n;
        return n;
    }
};

// The expected values follow left = max(196 / n, 35) and right = 196 - left. The divider is three
// past left and the right column one past the divider, e.g. n = 4 gives 49, 147, 52 and 53. The
// first score box sits at 101 - 5.5 n, which is 90 for two and 13 for sixteen.
TEST(Form1AWidths, LeftRightDividerAndFirstBox) {
    struct Caso {
        int n, l, r, d;
        double right, box;
    } casos[] = {{2, 98, 98, 101, 102, 90},
                 {4, 49, 147, 52, 53, 79},
                 {8, 35, 161, 38, 39, 57},
                 {16, 35, 161, 38, 39, 13}};
    for (const Caso& k : casos) {
        const LargurasForm1A w = LARGURASFORM1A(k.n);
        EXPECT_EQ(w.nEsq, k.l) << k.n;
        EXPECT_EQ(w.nDir, k.r) << k.n;
        EXPECT_EQ(w.nDiv, k.d) << k.n;
        EXPECT_EQ(w.nColDir, k.right) << k.n;
        EXPECT_EQ(w.nColCaixa, k.box) << k.n;
    }
}

// While a form is drawn, an examiner's initials and a criterion's name are looked up once: the
// form prints them as they were when it began. Outside a form every call looks them up again.
TEST_F(Form1ATest, InitialsAndNamesAreLookedUpOncePerForm) {
    // Adds CD, whose initials the test then changes mid-form.
    segundo();
    const std::string antes = formularios::cIniProtegidaForm(kOutro);
    EXPECT_EQ(dados::semBrancos(antes), "CD");
    {
        // The first lookup inside the scope equals the one taken before it.
        formularios::ConsultasForm consultas;
        EXPECT_EQ(formularios::cIniProtegidaForm(kOutro), antes);
        EXPECT_EQ(formularios::cIniciaisForm(*base().oExam, kOutro, -1),
                  base().oExam->cIniciais(kOutro, -1));
        {
            formularios::ConsultasForm dentro; // a generator called by another
            // The initials change to XY while both scopes are open. The nested scope still returns
            // the value the outer one holds.
            ASSERT_TRUE(
                base().oExam->lAtzExam(kOutro, -1, "XY", "Caio", "", "", "", true, 0, 0, "", 0));
            EXPECT_EQ(formularios::cIniProtegidaForm(kOutro), antes);
        }
        // Closing the inner scope leaves the outer one's values in place.
        EXPECT_EQ(formularios::cIniProtegidaForm(kOutro), antes);
        EXPECT_EQ(formularios::cNomeCritForm(*base().oCrit, "1.1"), base().oCrit->cNomeCrit("1.1"));
        EXPECT_EQ(formularios::cDescCritForm(*base().oCrit, "1.1"), base().oCrit->cDescCrit("1.1"));
    }
    // Only after the outermost ConsultasForm ends is the new value seen.
    EXPECT_EQ(dados::semBrancos(formularios::cIniProtegidaForm(kOutro)), "XY");
}

TEST_F(Form1ATest, RefusedWithOneExaminerBeforeAnything) {
    const std::string msg = "Para emitir o Formulário 1A é necessário que haja pelo menos dois "_w +
                            CTRADUZTOKEN("Examinadores") + " cadastrados na equipe.";
    EXPECT_EQ(cMsgForm1APoucosExaminadores(), msg);
    // With one examiner FORM1A shows the refusal once and opens no dialog.
    FORM1A("1.1", kEx);
    EXPECT_EQ(dialogoForm1A(), nullptr);
    EXPECT_EQ(mensagens(msg), 1);
    OpcoesForm1A o;
    o.nExaminador = kEx;
    // The print action refuses the same way and adds a second copy of the message.
    EXPECT_FALSE(IMPFORM1A(o));
    EXPECT_EQ(mensagens(msg), 2);
    // With two examiners the dialog opens.
    segundo();
    FORM1A("1.1", kEx);
    ASSERT_NE(dialogoForm1A(), nullptr);
    // Once two examiners exist there is no new message.
    EXPECT_EQ(mensagens(msg), 2);
    // lFim closes the dialog, and dialogoForm1A returns nullptr again.
    dialogoForm1A()->lFim();
    EXPECT_EQ(dialogoForm1A(), nullptr);
}

TEST_F(Form1ATest, TwoColumnsTheScoreBoxAndTheRevisionNote) {
    segundo();
    escreve(kEx, "1.1", "-1", 1, "Meu ponto forte do item."_w);
    escreve(kOutro, "1.1", "-1", 2, "Ponto forte do colega."_w);
    escreve(kOutro, "1.1", "-2", 3, "Oportunidade só do colega."_w);
    media("1.1", 76.5);
    pontuaEx(kEx, "1.1", 80, false);
    // Only kOutro's score is marked revised, so exactly one revision note is expected.
    pontuaEx(kOutro, "1.1", 73, true);
    std::vector<formularios::ComentarioForm> own, others;
    // Own comments go to own and the others' to others. Each text starts with the writer's
    // initials and a sign mark: sign 1 reads (++), 2 reads (+) and 3 reads (-).
    ASSERT_TRUE(LEFORM1A(kEx, 0, "TODOS", own, others));
    ASSERT_EQ(own.size(), 1u);
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(own[0].cTexto.rfind("(AB)(++) Meu ponto forte", 0), 0u) << own[0].cTexto;
    EXPECT_EQ(others[0].cTexto.rfind("(CD)(+) Ponto forte do colega.", 0), 0u) << others[0].cTexto;
    // With two examiners the widths give left 98, divider 101, right column 102 and boxes from 90.
    GERAFORM1A(canvas, own, others, kEx, {kEx, kOutro}, 0);
    despeja();
    EXPECT_EQ(canvas.nPaginas(), 1);
    EXPECT_NE(acha("COMPARAÇÃO DE AVALIAÇÕES INDIVIDUAIS (EXAMINADOR Nº12)"_w), nullptr);
    const auto* box = acha("(Média = 76.5%)"_w, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->y, y(8.5));
    // The boxes from column 90: the chosen examiner first.
    const auto* ab = acha("AB");
    const auto* cd = acha("CD");
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(cd, nullptr);
    // Each box is 11 columns wide here: AB lies between 90 and 101, CD between 101 and 112.
    EXPECT_EQ(ab->y, y(9.75));
    EXPECT_GT(ab->x, x(90));
    EXPECT_LT(ab->x, x(101));
    EXPECT_GT(cd->x, x(101));
    EXPECT_LT(cd->x, x(112));
    const auto* star = acha("*", true);
    ASSERT_NE(star, nullptr);
    int notas = 0;
    for (const auto& t : log.textos)
        if (t.text == "*: Pontuação alterada na revisão"_w) {
            ++notas;
            EXPECT_EQ(t.y, y(60));
            EXPECT_EQ(t.x, x(1));
        }
    EXPECT_EQ(notas, 1);
    // Paired by topic and sign: the left column at 2, the right one at 102, on one line.
    const auto* l = acha("(AB)(++) Meu ponto forte do item."_w, true);
    const auto* r = acha("(CD)(+) Ponto forte do colega."_w, true);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(l->x, x(2));
    EXPECT_EQ(r->x, x(102));
    EXPECT_EQ(l->y, r->y);
    // A topic only the colleague commented fills the right column only.
    const auto* so = acha("(CD)(-) Oportunidade só do colega."_w, true);
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->x, x(102));
    EXPECT_GT(so->y, r->y);
    // Everything fits on one page, so no continuation mark is drawn.
    EXPECT_EQ(acha("Continua..."), nullptr);
}

TEST_F(Form1ATest, WithoutAMeanTheBoxSaysSoAndLongCommentsAreCutOn58) {
    segundo();
    // Seventy CRLF-ended lines are more than a page holds, so the comment must be cut.
    std::string longo;
    for (int i = 0; i < 70; ++i)
        longo += "Linha " + std::to_string(i) + "\r\n";
    escreve(kEx, "1.1", "-1", 1, longo);
    escreve(kEx, "1.1", "-1", 1, "Outro comentário meu."_w);
    std::vector<formularios::ComentarioForm> own, others;
    ASSERT_TRUE(LEFORM1A(kEx, 0, "TODOS", own, others));
    GERAFORM1A(canvas, own, others, kEx, {kEx, kOutro}, 0);
    despeja();
    // No MED was written, so the mean shows as ---.
    EXPECT_NE(acha("(Média = ---)"_w, true), nullptr);
    const auto* cut = acha("**** Comentário truncado pelo Vorlane ****"_w);
    ASSERT_NE(cut, nullptr);
    // On the last line not beyond 58.
    EXPECT_LE(cut->y, y(58));
    EXPECT_GT(cut->y, y(57));
    for (const auto& t : log.textos)
        EXPECT_LE(t.y, y(60)) << t.text;
    // The next comment goes to a new page with the topic line again.
    EXPECT_EQ(canvas.nPaginas(), 2);
    const auto* outro = acha("(AB)(++) Outro comentário meu."_w, true);
    ASSERT_NE(outro, nullptr);
    EXPECT_EQ(outro->x, x(2));
}

TEST_F(Form1ATest, PrintedIntoAPdf) {
    segundo();
    escreve(kEx, "1.1", "-1", 1, "Meu ponto forte do item."_w);
    escreve(kOutro, "1.2", "-1", 3, "Oportunidade do colega no outro item."_w);
    // Drops the fixed text widths the drawing tests use before printing for real.
    installTextMeasurer(nullptr);
    const std::string pdf = (dir_.path() / "form1a.pdf").string();
    usePdfPrinter(pdf);
    // Called after each usePdfPrinter so the print setup follows the change. The second pair goes
    // back to no PDF file.
    INFOIMP(true);
    OpcoesForm1A o;
    o.nExaminador = kEx;
    o.lVisualiza = false;
    EXPECT_TRUE(IMPFORM1A(o));
    usePdfPrinter("");
    INFOIMP(true);
    // The text comes out of the PDF through pdftotext, so the checks see printed words rather than
    // drawing calls.
    const QString t = saida("pdftotext", pdf);
    for (const char* want :
         {"Formulário 1A", "COMPARAÇÃO DE AVALIAÇÕES INDIVIDUAIS (EXAMINADOR Nº12)",
          "(AB)(++) Meu ponto forte do item.", "(CD)(-) Oportunidade do colega no outro item.",
          "(Média = ---)"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(want))) << want << "\n" << t.toStdString();
    // The comment must appear as written, not as CCRIPTO turns it.
    EXPECT_FALSE(t.contains(toQString(CCRIPTO("Meu ponto forte do item."_w))));
    // No print stays counted as running after IMPFORM1A returns.
    EXPECT_EQ(nImpressoesEmCurso(), 0);
}

} // namespace
} // namespace vorlap::test
