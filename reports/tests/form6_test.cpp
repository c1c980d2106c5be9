// Form 6: the report comments' filter and texts, the pages by sign and by requirement (played
// into a logging context under fixed text widths), the consensus foot, the statistics pages,
// the road into a PDF, and another copy saving report comments meanwhile.
#include "data/examinadores/sispon.h"
#include "reports/form6.h"
#include "reports/formularios.h"
#include "support/ui/printsetup.h"
#include "testsupport/reports/formfixture.h"
#include "toolkit/dialogos.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <set>

namespace vorlap::test {
namespace {

// Fixture for the Form 6 tests, built on FormTest. Each test starts with examiner kEx stored under
// the initials "AB", the initials that later close every comment text as "(AB-code)". TearDown
// installs an empty set of scoring services before the base teardown, so services one test
// installs do not reach the next test.
class Form6Test : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // The page title is expected as "COMENTÁRIOS DO RELATÓRIO DE AVALIAÇÃO", the upper-case
        // form of this text after a fixed prefix.
        OPARMSIS->cIniRA = "Relatório de Avaliação"_w;
        ASSERT_TRUE(base().oExam->lAtzExam(kEx, -1, "AB", "Ana", "", "", "", true, 0, 0, "", 0));
        // The candidate name is stored through CCRIPTO with spaces at both ends. The page and the
        // PDF must show "Empresa Modelo S.A." trimmed, and the PDF must never hold the CCRIPTO
        // form of the padded name.
        base().oCtrl->NovoValor("NOMECAND", Value(CCRIPTO("  Empresa Modelo S.A.  ")));
    }
    void TearDown() override {
        installScoringServices({});
        FormTest::TearDown();
    }
    // A new report comment written by examiner 12; its code.
    std::string novoRa(const std::string& item, const std::string& topic, int sign,
                       const std::string& text, int req = 1, bool vv = false,
                       const std::string& tpv = "", bool nulo = false,
                       const std::string& source = "") {
        // The comment is built by com() and then gets its VV flag and its PV text. When tpv is
        // non-empty, the text read back carries it after a CRLF as "PV: ...".
        COMENTARIO c = com(item, topic, sign, text, req);
        c.lCVV = vv;
        c.cTPV = tpv;
        // The area opened here is closed right after the write, whatever lValidaGrava returns, so
        // a failed write leaves no area open.
        const int area = ra().nAbre();
        std::string code, group;
        long rec = 0;
        int field = -1;
        bool written = false;
        // The code and group start empty, the record is 0 and the field is -1, and the code comes
        // back filled in. The test expects both the return value and the written flag to be true.
        const bool ok = ra().lValidaGrava(code, group, source, "", c, nulo, area, rec, field, true,
                                          true, false, written);
        ra().lFecha(area);
        // EXPECT rather than ASSERT is used here, so the helper still returns the code when the
        // write fails; the failing comment's text is added to the failure message.
        EXPECT_TRUE(ok && written) << text;
        return code;
    }
    // Sets fields of the item's score record.
    void pontua(const std::string& item, const std::vector<std::pair<const char*, Value>>& values) {
        // The key searched below is the candidate number at width 4 followed by the item padded to
        // 7 characters. lChkRegs must succeed first, or the lookup has no record to find.
        ASSERT_TRUE(base().oPonItem->lChkRegs(NCANDSIS));
        dados::AreaPropria a(*base().oPonItem, 1);
        ASSERT_TRUE(a.ok());
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7)));
        // The record is locked before the fields are put and unlocked after the commit. Each
        // name/value pair is written as given, so passing an empty string clears a stage time.
        ASSERT_TRUE(a->lockRecord());
        for (const auto& [name, v] : values)
            a->fieldPut(name, v);
        a->commit();
        a->unlockAll();
    }
    std::vector<formularios::ComentarioForm> le(bool byRequirement, bool nulls = true,
                                                const std::string& items = "TODOS") {
        std::vector<formularios::ComentarioForm> out;
        NCOMRAF6(NCANDSIS, 0, items, false, nulls, byRequirement, true, out);
        return out;
    }
    // Right-aligned over the 120 columns.
    bool aDireita(const Registro::Texto* t) const {
        // A text counts as right-aligned when its left x plus its measured width ends within one
        // unit of column 121's x, that is, at the right edge of the 120 columns. A null pointer
        // gives false.
        return t && std::abs(t->x + canvas.nLargTexto(t->text) - x(121)) <= 1;
    }
};

// Three comments feed the filter. Comment a on 1.1 has a PV ending in CRLF, comment b on 1.1 is
// null with sign 3, and the third is on 8.1 with sign 4.
TEST_F(Form6Test, TheFilterAndTheTextsOfTheComments) {
    const std::string a =
        novoRa("1.1", "-1", 1, "Valores divulgados a todos."_w, 1, false, "Ata de 2023.\r\n");
    const std::string b = novoRa("1.1", "-2", 3, "Sem gestão de riscos."_w, 1, false, "", true);
    novoRa("8.1", "-1", 4, "Receita sem meta definida."_w);
    // By sign with nulls, all three comments come back and b is prefixed "(Nulo) ". By requirement
    // with item "1.1", 8.1 is dropped and b loses the mark. The filter "1" with nulls off keeps
    // only a: it keeps item 1.1, drops 8.1 and drops the null b.
    struct Caso {
        const char* what;
        bool byRequirement, nulls;
        std::string items;
        std::vector<std::string> want;
    } casos[] = {
        {"by sign with nulls",
         false,
         true,
         "TODOS",
         {"Valores divulgados a todos. (AB-"_w + a + ")\r\nPV: Ata de 2023.",
          "(Nulo) Sem gestão de riscos. (AB-"_w + b + ")", "Receita sem meta definida. (AB-"_w}},
        {"by requirement: no null mark",
         true,
         true,
         "1.1",
         {"Valores divulgados a todos. (AB-"_w + a + ")\r\nPV: Ata de 2023.",
          "Sem gestão de riscos. (AB-"_w + b + ")"}},
        {"nulls left out",
         false,
         false,
         "1",
         {"Valores divulgados a todos. (AB-"_w + a + ")\r\nPV: Ata de 2023."}},
    };
    for (const Caso& k : casos) {
        const auto coms = le(k.byRequirement, k.nulls, k.items);
        ASSERT_EQ(coms.size(), k.want.size()) << k.what;
        // Only a prefix of each text is compared, because the third expected text stops at "(AB-"
        // without its code.
        for (std::size_t i = 0; i < coms.size(); ++i)
            EXPECT_EQ(coms[i].cTexto.substr(0, k.want[i].size()), k.want[i]) << k.what;
    }
    // Another candidate's comments never pass.
    std::vector<formularios::ComentarioForm> out;
    // For candidate NCANDSIS + 1 the call returns 0, so none of this candidate's comments leak in.
    EXPECT_EQ(NCOMRAF6(NCANDSIS + 1, 0, "TODOS", false, true, false, true, out), 0);
}

TEST_F(Form6Test, BySignPlacesHeadNameRowsAndTheTechnicalRevisionFoot) {
    PontuacaoTexto textos;
    // A PontuacaoTexto is installed so that the score text in the foot can be predicted. It is
    // swapped back to the copy's own pontuacao at the end of the test.
    rex().oSisPon = &textos;
    novoRa("1.1", "-1", 1, "Valores divulgados a todos."_w, 1, true);
    novoRa("1.1", "-2", 3, "Sem gestão de riscos."_w, 1, false, "", true);
    // With the time in DHATZ3 set, the foot is labelled for technical revision. PERCC3 65.0 and
    // DETPONC3 "{7}" print as "650/10% ({7})".
    pontua("1.1", {{"PERCC3", Value(65.0)},
                   {"DETPONC3", Value(std::string("{7}"))},
                   {"DHATZ3", Value(std::string("20231010101010"))}});
    GERAFORM6(canvas, le(false), cNomeCandidatoForm());
    despeja();
    // One item with comments, one page; 1.2 and 8.1 get none.
    EXPECT_EQ(canvas.nPaginas(), 1);
    const auto* titulo = acha("COMENTÁRIOS DO RELATÓRIO DE AVALIAÇÃO"_w);
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->y, y(4));
    const auto* nome = acha("Empresa Modelo S.A.");
    ASSERT_NE(nome, nullptr);
    EXPECT_EQ(nome->y, y(4));
    EXPECT_TRUE(aDireita(nome));
    EXPECT_NE(acha("Formulário 6"_w), nullptr);
    const auto* vvHead = acha("VV");
    ASSERT_NE(vvHead, nullptr);
    EXPECT_EQ(vvHead->y, y(8));
    const auto* t1 = acha("Valores divulgados a todos. (AB-"_w, true);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->y, y(10));
    EXPECT_EQ(t1->x, x(18));
    // The row's "VV" on the comment's own line, centred in 4 columns from 13.
    int vvRows = 0;
    for (const auto& t : log.textos)
        if (t.text == "VV" && t.y == y(10)) {
            ++vvRows;
            EXPECT_GT(t.x, x(13));
            EXPECT_LT(t.x, x(17) - 10);
        }
    EXPECT_EQ(vvRows, 1);
    const auto* om = acha("OPORTUNIDADES PARA MELHORIA");
    ASSERT_NE(om, nullptr);
    EXPECT_EQ(om->y, y(12));
    const auto* nulo = acha("(Nulo) Sem gestão de riscos."_w, true);
    ASSERT_NE(nulo, nullptr);
    EXPECT_EQ(nulo->y, y(14));
    // The foot stands on the last line, 80, and is right-aligned like the candidate name in the
    // head.
    const auto* foot = acha("Pontuação de consenso com revisão técnica: 650/10% ({7})"_w);
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->y, y(80));
    EXPECT_TRUE(aDireita(foot));
    rex().oSisPon = &copia->pontuacao;
}

TEST_F(Form6Test, TheFootLabelFollowsTheStagesTimes) {
    struct Caso {
        const char* dhatz2;
        const char* dhatz3;
        std::string label;
    } casos[] = {
        {"", "", "Pontuação de consenso: "_w},
        {"20231010101010", "", "Pontuação de consenso pós-visita: "_w},
        {"20231010101010", "20231111101010", "Pontuação de consenso com revisão técnica: "_w}};
    novoRa("8.1", "-1", 4, "Receita sem meta definida."_w);
    for (const Caso& k : casos) {
        pontua("8.1", {{"DHATZ2", Value(std::string(k.dhatz2))},
                       {"DHATZ3", Value(std::string(k.dhatz3))}});
        for (bool byReq : {false, true}) {
            // The log is cleared before each run, so acha finds only the text drawn by the current
            // grouping and case.
            log.textos.clear();
            if (byReq)
                GERAF6REQ(canvas, le(true), "");
            else
                GERAFORM6(canvas, le(false), "");
            const auto* foot = acha(k.label, true);
            ASSERT_NE(foot, nullptr) << k.label;
            EXPECT_EQ(foot->y, y(80));
        }
    }
}

TEST_F(Form6Test, ContinuaIsRightAlignedBySignAndAtColumn110ByRequirement) {
    for (int i = 0; i < 40; ++i)
        novoRa("1.1", "-1", 1, "Comentário curto número "_w + std::to_string(i) + ".");
    std::string longo;
    for (int i = 0; i < 50; ++i)
        longo += "Linha " + std::to_string(i) + "\r\n";
    novoRa("1.1", "-1", 3, longo);
    GERAFORM6(canvas, le(false), "");
    EXPECT_EQ(canvas.nPaginas(), 2);
    const auto* cont = acha("Continua...");
    ASSERT_NE(cont, nullptr);
    EXPECT_EQ(cont->y, y(80));
    EXPECT_TRUE(aDireita(cont));
    log.textos.clear();
    GERAF6REQ(canvas, le(true), "");
    despeja();
    cont = acha("Continua...");
    ASSERT_NE(cont, nullptr);
    EXPECT_EQ(cont->y, y(80));
    EXPECT_EQ(cont->x, x(110));
    // By requirement the row's text stands at column 12, the sign in 2 columns from 5.
    const auto* t = acha("Comentário curto número 0. (AB-"_w, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, x(12));
}

TEST_F(Form6Test, ByRequirementMarksAnIndexOutsideTheTopic) {
    novoRa("1.1", "-1", 1, "Valores bem definidos."_w, 2, true);
    novoRa("1.1", "-1", 3, "Índice que o tópico não tem."_w, 7, false, "", true);
    GERAF6REQ(canvas, le(true), "");
    despeja();
    const auto* q = acha("???");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->x, x(3));
    const auto* vv = acha("VV");
    ASSERT_NE(vv, nullptr);
    EXPECT_GT(vv->x, x(8));
    EXPECT_LT(vv->x, x(11));
    // In the by-requirement grouping the null comment is printed without the "(Nulo)" mark, though
    // its text is still there.
    EXPECT_EQ(acha("(Nulo)", true), nullptr);
    EXPECT_NE(acha("Índice que o tópico não tem."_w, true), nullptr);
}

// A statistics report longer than a page goes on on another statistics page; without a
// report installed the item gets no statistics page at all.
TEST_F(Form6Test, StatisticsPagesGoOnAndAreLeftOutWithoutAReport) {
    novoRa("8.1", "-1", 4, "Receita sem meta definida."_w);
    pontua("8.1", {{"PERCC3", Value(40.0)}, {"DETPONC3", Value(std::string("{\"E\",1}"))}});
    GERAFORM6(canvas, le(false), "");
    EXPECT_EQ(canvas.nPaginas(), 1);
    // Once the services claim a statistics report and return 100 lines, item 8.1 gets statistics
    // pages after its comment page.
    ScoringServices s;
    s.lehDetPonEstatRo = [](const Value&) { return true; };
    s.relEstatRo = [](const Value&, std::vector<std::string>& lines,
                      std::vector<std::string>& values) {
        for (int i = 0; i < 100; ++i) {
            lines.push_back("Estatística "_w + std::to_string(i));
            values.push_back(std::to_string(i));
        }
    };
    installScoringServices(s);
    log.textos.clear();
    // The canvas is ended and created again with the same 120×80 grid and logging target, so the
    // page count and the log start fresh.
    canvas.Fim(true);
    canvas.Cria({}, 4800, 6600, 7, 0, 0, 0, 120, 80, nullptr);
    canvas.DesenhaEm(&log);
    GERAFORM6(canvas, le(false), "");
    despeja();
    // The comment page and two statistics pages (lines 9 to 78 hold 70 lines).
    EXPECT_EQ(canvas.nPaginas(), 3);
    for (const auto& t : log.textos) {
        if (t.text.rfind("Estatística", 0) == 0) {
            EXPECT_LE(t.y, y(78)) << t.text;
        }
    }
    const auto* s70 = acha("Estatística 70"_w);
    ASSERT_NE(s70, nullptr);
    EXPECT_EQ(s70->y, y(9));
    // No stage time is set for 8.1, so the foot keeps the plain consensus label.
    EXPECT_NE(acha("Pontuação de consenso: "_w, true), nullptr);
}

TEST_F(Form6Test, NothingSelectableLeavesNoFolder) {
    // The only comment is null, and the options keep lNulos as constructed, so nothing can be
    // selected.
    novoRa("1.1", "-1", 1, "Valores divulgados a todos."_w, 1, false, "", true);
    const int before = nTemps();
    OpcoesForm6 o;
    o.lVisualiza = false;
    messages_.clear();
    // IMPFORM6 returns false and shows the message exactly once. It leaves no new temporary folder
    // and no print job in progress.
    EXPECT_FALSE(IMPFORM6(o));
    int hits = 0;
    for (const auto& m : messages_)
        if (m.texto == "Nenhum comentário é selecionável para o formulário."_w) ++hits;
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(nTemps(), before);
    EXPECT_EQ(nImpressoesEmCurso(), 0);
}

TEST_F(Form6Test, PrintedAtOnceIntoAPdfInBothGroupings) {
    novoRa("1.1", "-1", 1, "Os valores da organização são divulgados."_w, 1, true, "Ver a ata."_w);
    novoRa("1.1", "-2", 3, "Não há gestão de riscos formal."_w, 1, false, "", true);
    novoRa("8.1", "-1", 4, "Lucro sem meta definida."_w, 9);
    pontua("1.1", {{"DHATZ3", Value(std::string("20231010101010"))}});
    pontua("8.1", {{"DHATZ2", Value(std::string("20231010101010"))}});
    base().oCtrl->NovoValor("CICLO", Value(CCRIPTO("Ciclo 2023")));
    installTextMeasurer(nullptr);
    for (int agrupa : {2, 1}) {
        const std::string pdf =
            (dir_.path() / ("form6_" + std::to_string(agrupa) + ".pdf")).string();
        usePdfPrinter(pdf);
        INFOIMP(true);
        OpcoesForm6 o;
        o.nAgrupa = agrupa;
        o.lNulos = true;
        o.lVisualiza = false;
        EXPECT_TRUE(IMPFORM6(o));
        usePdfPrinter("");
        INFOIMP(true);
        // The PDF is turned back into text with pdftotext, so the checks see what was printed and
        // not the drawing calls.
        const QString t = saida("pdftotext", pdf);
        for (const char* want :
             {"Formulário 6", "Ciclo 2023", "COMENTÁRIOS DO RELATÓRIO DE AVALIAÇÃO",
              "Empresa Modelo S.A.", "Os valores da organização são divulgados.", "PV: Ver a ata.",
              "Não há gestão de riscos formal.", "Lucro sem meta definida.",
              "Pontuação de consenso com revisão técnica:", "Pontuação de consenso pós-visita:"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(want))) << agrupa << ": " << want << "\n"
                                                             << t.toStdString();
        EXPECT_EQ(t.contains("(Nulo) "), agrupa == 2) << t.toStdString();
        EXPECT_EQ(t.contains("???"), agrupa == 1) << t.toStdString();
        // Neither the CCRIPTO form of a comment nor that of the candidate name may reach the PDF;
        // only the plain texts may.
        EXPECT_FALSE(t.contains(toQString(CCRIPTO("Lucro sem meta definida."_w))));
        EXPECT_FALSE(t.contains(toQString(CCRIPTO("  Empresa Modelo S.A.  "))));
    }
}

// A second FORM6 call reuses the open dialog and puts the new item, "8.1", in its field. The nulls
// box starts unchecked, the PV and preview boxes start checked, and the grouping starts on "by
// requirement".
TEST_F(Form6Test, TheDialogOpensOnceWithItsBoxes) {
    FORM6("1.1");
    CAIXADIALOGOVORLANE* dlg = dialogoForm6();
    ASSERT_NE(dlg, nullptr);
    FORM6("8.1");
    EXPECT_EQ(dialogoForm6(), dlg);
    QLineEdit* field = nullptr;
    for (QLineEdit* e : dlg->forma()->findChildren<QLineEdit*>())
        if (e->text().startsWith("8.1")) field = e;
    EXPECT_NE(field, nullptr);
    std::map<QString, bool> caixas;
    for (QCheckBox* b : dlg->forma()->findChildren<QCheckBox*>())
        caixas[b->text()] = b->isChecked();
    EXPECT_EQ(caixas[QString::fromUtf8("Imprimir também comentários marcados como 'Nulos'")],
              false);
    EXPECT_EQ(caixas[QString::fromUtf8("Incluir PVs")], true);
    EXPECT_EQ(caixas[QString::fromUtf8("Visualizar formulário antes de imprimi-lo")], true);
    bool porRequisito = false;
    for (QRadioButton* r : dlg->forma()->findChildren<QRadioButton*>())
        if (r->text().startsWith(QString::fromUtf8("... por Requisito de ")))
            porRequisito = r->isChecked();
    EXPECT_TRUE(porRequisito);
    // When FORM6_LOOK is set, a picture of the dialog is saved to that path.
    if (const char* png = getenv("FORM6_LOOK")) dlg->forma()->grab().save(png);
    // After lFim, dialogoForm6 returns null, so the next FORM6 call builds a new dialog.
    dlg->lFim();
    EXPECT_EQ(dialogoForm6(), nullptr);
}

#ifndef _WIN32
// Another copy rewrites the report comments and adds new ones while this one prints Form 6
// again and again: every printed comment is one whole text, the old or the new (a record
// caught in the middle of its write may print not at all).
TEST_F(Form6Test, AnotherCopySavingReportCommentsMeanwhile) {
    auto velho = [](int i) {
        return "Texto antigo do comentário número "_w + std::to_string(i) + ".";
    };
    auto novo = [](int i) {
        return "Texto novo, bem mais longo, que substitui o do comentário número "_w +
               std::to_string(i) + " por inteiro.";
    };
    std::vector<std::string> codes;
    for (int i = 0; i < 20; ++i)
        codes.push_back(novoRa("1.1", "-1", 1, velho(i)));
    const auto started = dir_.path() / "started";
    // The other copy opens its own Copia and writes the "started" file, and only then begins
    // writing. It runs three rounds over the 20 records: rounds 0 and 2 write the new text and
    // round 1 writes the old one. Each step also appends a sign-3 comment.
    const pid_t child = spawn([&] {
        Copia c(folder(), kEx);
        writeFileBytes(started, "1");
        const int area = c.base.oComRa->nAbre();
        bool ok = true;
        for (int round = 0; round < 3 && ok; ++round)
            for (int i = 0; i < 20 && ok; ++i) {
                std::string code = codes[static_cast<std::size_t>(i)];
                std::string group;
                // Record number i + 1 with code codes[i] rewrites comment i in place. The appended
                // comment starts with an empty code and record 0.
                long rec = i + 1;
                int field = 0;
                bool written = false;
                ok = c.base.oComRa->lValidaGrava(
                    code, group, "", "", com("1.1", "-1", 1, round % 2 ? velho(i) : novo(i)), false,
                    area, rec, field, true, true, false, written);
                std::string outro, g2;
                long r0 = 0;
                ok = ok && c.base.oComRa->lValidaGrava(outro, g2, "", "",
                                                       com("1.1", "-2", 3, novo(100 + i)), false,
                                                       area, r0, field, true, true, false, written);
            }
        c.base.oComRa->lFecha(area);
        return ok;
    });
    // Reading starts only after the other copy has signalled that it has begun, so the reads
    // overlap its writes.
    waitForFile(started);
    std::set<std::string> inteiros;
    for (int i = 0; i < 20; ++i) {
        inteiros.insert(velho(i));
        inteiros.insert(novo(i));
    }
    for (int i = 100; i < 120; ++i)
        inteiros.insert(novo(i));
    for (int vez = 0; vez < 10; ++vez) {
        log.textos.clear();
        const auto coms = le(false);
        for (const auto& c : coms) {
            // The text is cut at the last " (AB-", which removes the examiner and code suffix
            // before the set lookup.
            const std::string texto = c.cTexto.substr(0, c.cTexto.rfind(" (AB-"));
            // A record the other copy has appended but not yet filled reads blank; a text is
            // never half of one and half of another.
            if (texto.find_first_not_of(' ') == std::string::npos) continue;
            EXPECT_TRUE(inteiros.count(texto)) << texto;
        }
        GERAFORM6(canvas, coms, "");
    }
    ASSERT_TRUE(succeeded(child));
    // Once the other copy is done, every comment prints: 20 rewritten and 60 new.
    EXPECT_EQ(le(false).size(), 80u);
}
#endif

} // namespace
} // namespace vorlap::test
