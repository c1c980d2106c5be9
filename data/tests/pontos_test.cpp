// The verification points over an open evaluation with criteria and team-report comments:
// the realignment with their comments, the counts of the visit forms, the group writes with
// their codes, the checks of the group dialog, two program copies at once and the table as
// an independent xBase reader sees it.

#include "data/criterios/terminologia.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "platform/table/fileio.h"
#include "platform/table/ntx.h"
#include "support/date.h"
#include "testsupport/data/comentarios_fixture.h"
#include "testsupport/data/pontosfixture.h"

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlap::test {
namespace {

using namespace dados;

DETPV linha(const std::string& place, const std::string& role, const std::string& contact = "",
            const std::string& subgroup = "", const std::string& date = "") {
    // Builds one dialog row; contact, subgroup and date default to empty.
    return DETPV{place, role, contact, subgroup, date};
}

// A new group of the rows through the dialog's reading and writing halves.
bool novoGrupo(PONVERDBF& t, const std::vector<DETPV>& rows, const std::string& text,
               const std::string& key = "", std::optional<std::string> topic = "1.1-1") {
    // Opens an area and reads a new group for the topic or comment key. It replaces the text only
    // when one is given, fills the first rows in order and writes. The area is closed whether
    // reading succeeded or not.
    const int area = t.nAbre();
    GRUPOPV g;
    bool ok = t.lLeGrupoPV(true, area, false, key, topic, std::nullopt, 1, "", g);
    if (ok) {
        g.cTexto = text.empty() ? g.cTexto : text;
        for (std::size_t i = 0; i < rows.size(); ++i)
            g.aDet[i] = rows[i];
        ok = t.lGravaGrupoPV(area, g);
    }
    t.lFecha(area);
    return ok;
}

class Pontos : public ComentariosTest {
protected:
    void SetUp() override {
        ComentariosTest::SetUp();
        criaTabelasVisita(base(), folder(), kEx);
        messages_.clear();
    }
    PONVERDBF& pv() { return pontosDe(base()); }

    // A team-report comment; its key (examiner in five + code).
    std::string comentario(const std::string& item, const std::string& topic, int sign) {
        const int area = ra().nAbre();
        std::string code, group;
        long rec = 0;
        int field = 0;
        bool written = false;
        EXPECT_TRUE(ra().lValidaGrava(code, group, "", "",
                                      com(item, topic, sign, "Comentário com texto bastante."_w),
                                      false, area, rec, field, true, true, false, written));
        ra().lFecha(area);
        return cStrN(kEx, 5) + code;
    }
    // A row written straight into the table.
    long direto(int author, const std::string& code, const std::string& key,
                const std::string& topic, int plan, int sign, int sit = 0, bool standard = false,
                const std::string& group = "00012001") {
        // Appends a record in an area of its own with every field set directly, bypassing the
        // group checks and the code counters. The record is then unlocked and committed.
        AreaPropria a(pv(), 0);
        EXPECT_TRUE(a->appendBlank());
        const long r = a->recNo();
        EXPECT_TRUE(a->fieldPut("NUMCAND", -1) && a->fieldPut("NUMEX", author) &&
                    a->fieldPut("CODPV", code) && a->fieldPut("CODGRUPOPV", group) &&
                    a->fieldPut("NUMCODRA", key) && a->fieldPut("CODCRIT", topic) &&
                    a->fieldPut("PLANO", plan) && a->fieldPut("PFOM", sign) &&
                    a->fieldPut("SIT", sit) && a->fieldPut("PADRAO", Value(standard)) &&
                    GravaCripto(*a, "TEXTO", "Verificar a rotina de compras") &&
                    GravaCripto(*a, "LOCAL", "SEDE") && GravaCripto(*a, "CARGO", "GERENTE") &&
                    GravaCripto(*a, "CONTATO", "Ana"));
        a->unlockRecord(r);
        EXPECT_TRUE(a->commit());
        return r;
    }
    struct Linha {
        std::string code, group, topic;
        int plan = 0, sign = 0;
        std::string place, text, stamp;
    };
    // Rows in order 1: topic and place trimmed, place and TEXTO decrypted, DHATZ as stored.
    std::vector<Linha> linhas() {
        std::vector<Linha> out;
        AreaPropria a(pv(), 1);
        for (a->goTop(); !a->eof(); a->skip())
            out.push_back({cCampo(*a, "CODPV"), cCampo(*a, "CODGRUPOPV"),
                           semBrancosDireita(cCampo(*a, "CODCRIT")),
                           static_cast<int>(nCampo(*a, "PLANO")),
                           static_cast<int>(nCampo(*a, "PFOM")),
                           semBrancosDireita(cCampoDecripto(*a, "LOCAL")),
                           cCampoDecripto(*a, "TEXTO"), cCampo(*a, "DHATZ")});
        return out;
    }
};

TEST_F(Pontos, TheIntegrityStepRealignsPointsWithTheirComments) {
    const std::string key = comentario("1.1", "-1", 3);
    direto(kEx, "001", key, "1.2-1", 2, 1);        // out of line with its comment
    direto(kEx, "002", key, "1.1-1", 1, 3);        // already in line
    direto(kEx, "003", "   12999", "8.1-1", 1, 2); // its comment is gone
    // ChkAtzPVs copies topic, plan and sign from each point's comment where they differ. Point
    // 003, whose key finds no comment, keeps 8.1-1 and sign 2.
    EXPECT_TRUE(pv().ChkAtzPVs());
    const auto l = linhas();
    ASSERT_EQ(l.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(l[i].topic, "1.1-1") << i;
        EXPECT_EQ(l[i].plan, 1) << i;
        EXPECT_EQ(l[i].sign, 3) << i;
    }
    EXPECT_EQ(l[2].topic, "8.1-1");
    EXPECT_EQ(l[2].sign, 2);
}

TEST_F(Pontos, TheIntegrityStepSkipsATableHeldByAnotherCopy) {
    const std::string key = comentario("1.1", "-1", 3);
    direto(kEx, "001", key, "1.2-1", 2, 1);
    const auto go = dir_.path() / "go";
    const auto done = dir_.path() / "done";
    table::closeAllAreas();
    // The child copy opens the points table and keeps it open between the go and done files.
    const int child = spawn([&] {
        BASEVORLANE b;
        b.Cria();
        PONVERDBF t;
        t.Cria(&b, folder(), 13);
        const int area = t.nAbre();
        writeFileBytes(go, "1");
        waitForFile(done);
        t.lFecha(area);
        t.Fim();
        return area > 0;
    });
    waitForFile(go);
    EXPECT_TRUE(pv().ChkAtzPVs()); // skipped, not a failure
    // Point 001 is still out of line after the skipped step.
    EXPECT_EQ(linhas()[0].topic, "1.2-1");
    writeFileBytes(done, "1");
    ASSERT_TRUE(succeeded(child));
    // Once the other copy has closed the table, the same step realigns the point.
    EXPECT_TRUE(pv().ChkAtzPVs());
    EXPECT_EQ(linhas()[0].topic, "1.1-1");
}

TEST_F(Pontos, TheOriginCommentsTextShowsThroughTheRelation) {
    const std::string key = comentario("1.1", "-1", 3);
    direto(kEx, "001", key, "1.1-1", 1, 3);
    direto(kEx, "002", "", "1.2-1", 2, 0);
    const int area = pv().nAbre();
    // Relaciona links the point area to the comments table and returns the comments area. A second
    // call returns the same area instead of adding a relation.
    const int comments = pv().Relaciona(area);
    ASSERT_GT(comments, 0);
    EXPECT_EQ(pv().Relaciona(area), comments); // one relation at a time
    // The TEXTORA column's title starts with "Comentário do ".
    const int column = pv().anIndCampo({"TEXTORA"}).at(0);
    EXPECT_EQ(pv().cTitulo(column).rfind("Comentário do "_w, 0), 0u);
    table::selectArea(area);
    table::WorkArea* a = table::area(area);
    a->goTo(1);
    // Point 001 carries a comment key and shows that comment's text. Point 002 has no key and
    // shows nothing.
    EXPECT_EQ(pv().bValor(column)({}).text(), "Comentário com texto bastante."_w);
    a->goTo(2);
    EXPECT_EQ(pv().bValor(column)({}).text(), "");
    // After FimRelacao, nComRaRel is zero and the column reads empty again.
    pv().FimRelacao();
    EXPECT_EQ(pv().nComRaRel, 0);
    a->goTo(1);
    EXPECT_EQ(pv().bValor(column)({}).text(), "");
    pv().lFecha(area);
}

TEST_F(Pontos, CountsOfTheVisitForms) {
    // Examiners 12 and 13 are the candidate's; examiner 99 is not.
    ASSERT_TRUE(base().oExam->lAtzExam(12, -1, "AB", "Ana", "", "", "", true, 0, 0, "", 0));
    ASSERT_TRUE(base().oExam->lAtzExam(13, -1, "CD", "Caio", "", "", "", true, 0, 0, "", 0));
    direto(12, "001", "", "1.1-1", 1, 3, 1);
    direto(12, "002", "", "1.1-2", 1, 3, 2);
    direto(13, "001", "", "8.1-1", 1, 2, 3);
    direto(13, "002", "", "1.2-1", 2, 2, 0);       // plan 2, no situation
    direto(-1, "001", "", "1.2-1", 2, 0, 1, true); // standard
    direto(99, "001", "", "1.1-1", 1, 3, 1);       // not an examiner of the candidate
    std::vector<std::array<long, 4>> counts;
    // Each entry counts the plan-1 points of one criterion as {situation 1, situation 2, situation
    // 3, all}. Criterion 1 has 12/001 (situation 1) and 12/002 (situation 2), giving {1,1,0,2}.
    // Criterion 8 has one point in situation 3. Examiner 99's row is left out.
    EXPECT_TRUE(pv().lPVsPorCrit(counts, -1, 1, "TODOS"));
    ASSERT_EQ(counts.size(), 2u); // criteria 1 and 8 of plan 1
    EXPECT_EQ(counts[0], (std::array<long, 4>{1, 1, 0, 2}));
    EXPECT_EQ(counts[1], (std::array<long, 4>{0, 0, 1, 1}));
    EXPECT_TRUE(pv().lPVsPorCrit(counts, -1, 1, "8"));
    // With the filter "8", the first entry is all zeros.
    EXPECT_EQ(counts[0], (std::array<long, 4>{0, 0, 0, 0}));
    // A point without a situation is counted, and the answer is false.
    EXPECT_FALSE(pv().lPVsPorCrit(counts, -1, 2, "TODOS"));
    ASSERT_EQ(counts.size(), 1u);
    // In plan 2 only examiner 13's point without a situation is counted, in the last column; the
    // standard row is not counted.
    EXPECT_EQ(counts[0], (std::array<long, 4>{0, 0, 0, 1}));

    struct Caso {
        int mask;
        std::string prefix;
        long better, equal, worse, none, standard;
    };
    // Each case gives a plan mask, an item prefix and the expected counts for situation 1, 2 and
    // 3, no situation and standard points. For example, mask 0 with an empty prefix covers both
    // plans: situation 1 counts 12/001 and the standard point, giving 2, and examiner 99 stays
    // out.
    for (const Caso& c : std::vector<Caso>{{1, "1", 1, 1, 0, 0, 0},
                                           {2, "1.2", 1, 0, 0, 1, 1},
                                           {0, "", 2, 1, 1, 1, 1},
                                           {1, "8", 0, 0, 1, 0, 0}}) {
        long b = -1, e = -1, w = -1, n = -1, s = -1;
        EXPECT_TRUE(pv().lPVsPorItem(-1, c.mask, c.prefix, b, e, w, n, s));
        EXPECT_EQ((std::vector<long>{b, e, w, n, s}),
                  (std::vector<long>{c.better, c.equal, c.worse, c.none, c.standard}))
            << c.mask << " " << c.prefix;
    }
    long total = 0, sem = 0;
    // Conta counts all six rows, examiner 99's included; one of them has no situation.
    pv().Conta(0, total, sem);
    EXPECT_EQ(total, 6);
    EXPECT_EQ(sem, 1);
}

TEST_F(Pontos, AGroupOfThreeRowsGetsConsecutiveCodesAndOneGroup) {
    // Before any write the next code is 001.
    EXPECT_EQ(pv().cProxCodPV(kEx), "001");
    // The third row is empty and skipped, so the fourth row becomes 003. All three rows share
    // group, text, timestamp and topic.
    ASSERT_TRUE(
        novoGrupo(pv(),
                  {linha("SEDE", "gerente", "Ana", "a", "05/03/24"),
                   linha("FABRICA", "DIRETOR", "Bia"), linha("", ""), linha("SEDE", "VIGIA")},
                  "Verificar a rotina de compras."));
    const auto l = linhas();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].code, "001");
    EXPECT_EQ(l[1].code, "002");
    EXPECT_EQ(l[2].code, "003");
    for (const auto& r : l) {
        EXPECT_EQ(r.group, "00012001");
        EXPECT_EQ(r.text, "Verificar a rotina de compras.");
        EXPECT_EQ(r.stamp, l[0].stamp);
        EXPECT_EQ(r.topic, "1.1-1");
    }
    // The counters hold the last code and the last group given out.
    EXPECT_EQ(ult("ULTCODPV"), "003");
    EXPECT_EQ(ult("ULTGRUPOPV"), "001");
    AreaPropria a(pv(), 1);
    a->goTop();
    // The role is stored in uppercase, padded to 15 and encrypted. Subgroup "a" is stored as "A",
    // and 05/03/24 is stored as 20240305.
    EXPECT_EQ(cCampo(*a, "CARGO"), CCRIPTO(cPad("GERENTE", 15)));
    EXPECT_EQ(cCampo(*a, "GRUPO"), "A");
    EXPECT_EQ(DTOS(a->fieldGet("DTCONT").date()), "20240305");
    EXPECT_EQ(a->fieldGet("NUMCAND").number(), -1);
    EXPECT_EQ(a->fieldGet("NUMEX").number(), kEx);
}

TEST_F(Pontos, DeletedCodesAreNotGivenAgain) {
    ASSERT_TRUE(novoGrupo(pv(), {linha("SEDE", "GERENTE")}, "Primeiro ponto de verificação."_w));
    {
        AreaPropria a(pv(), 1);
        a->goTop();
        ASSERT_TRUE(lGravaRegistro(pv(), *a, a->recNo(),
                                   [](table::WorkArea& w) { return w.deleteRecord(); }));
    }
    // After 001 is deleted, the next point gets code 002 and group 00012002: the counters never go
    // back.
    ASSERT_TRUE(novoGrupo(pv(), {linha("SEDE", "GERENTE")}, "Segundo ponto de verificação."_w));
    const auto l = linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].code, "002");
    EXPECT_EQ(l[0].group, "00012002");
}

TEST_F(Pontos, EditingAGroupWritesDeletesAndKeepsTheStandardRow) {
    ASSERT_TRUE(novoGrupo(pv(), {linha("A", "R1"), linha("B", "R2"), linha("C", "R3")},
                          "Verificar os registros."));
    const int area = pv().nAbre();
    table::WorkArea* a = table::area(area);
    a->setOrder(1);
    // Seeks point 002 in order 1 by its key: the examiner in five characters plus the code.
    ASSERT_TRUE(lBusca(*a, cStrN(kEx, 5) + "002"));
    GRUPOPV g;
    // Reading an existing group collects every row of the selected point's group. nLinhaSel is 1
    // because 002 is the second row, and aReg[3] is zero for the unused slot.
    ASSERT_TRUE(pv().lLeGrupoPV(false, area, false, "", {}, {}, {}, "", g));
    EXPECT_EQ(g.cIdent, "PonVerPV/   12002");
    EXPECT_EQ(g.nLinhaSel, 1);
    EXPECT_EQ(semBrancosDireita(g.aDet[0].cLocal), "A");
    EXPECT_EQ(semBrancosDireita(g.aDet[2].cLocal), "C");
    EXPECT_EQ(g.aReg[3], 0);
    // The window is held while the dialog is open.
    EXPECT_FALSE(pv().lSinaliza(area, g.aReg[0], 1));
    // Row 1 is set to the dialog's empty row (blank subgroup, today's date), which deletes point
    // 002. Row 3, now filled, becomes new point 004 in the same group.
    g.aDet[1] = linha("", "", "", " ", DTOC(Date()));
    g.aDet[3] = linha("D", "R4", "Dora");
    ASSERT_TRUE(pv().lGravaGrupoPV(area, g));
    auto l = linhas();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].code, "001");
    EXPECT_EQ(l[1].code, "003");
    EXPECT_EQ(l[2].code, "004");
    EXPECT_EQ(l[2].group, "00012001");
    EXPECT_TRUE(pv().lSinaliza(area, g.aReg[0], 1)); // released
    pv().lFecha(area);

    // A standard row emptied is kept, with the message.
    const long r = direto(-1, "001", "", "1.2-1", 2, 0, 0, true, "00000001");
    const int area2 = pv().nAbre();
    table::area(area2)->goTo(r);
    GRUPOPV s;
    ASSERT_TRUE(pv().lLeGrupoPV(false, area2, false, "", {}, {}, {}, "", s));
    EXPECT_TRUE(s.lPadrao);
    // Emptying the standard row keeps it and adds row 1. That gives 3 earlier points, the standard
    // one and the new one: 5.
    s.aDet[0] = linha("", "", "", " ", DTOC(Date()));
    s.aDet[1] = linha("SEDE", "GERENTE");
    messages_.clear();
    ASSERT_TRUE(pv().lGravaGrupoPV(area2, s));
    EXPECT_EQ(
        shown(Mensagem::Tipo::Informacao),
        std::vector<std::string>{"Atenção: O PV padrão criado pelo sistema será preservado."_w});
    pv().lFecha(area2);
    EXPECT_EQ(linhas().size(), 5u);
}

TEST_F(Pontos, AHeldRowRefusesTheGroupAndAStandardPointIsNotDeleted) {
    ASSERT_TRUE(novoGrupo(pv(), {linha("A", "R1"), linha("B", "R2")}, "Verificar os registros."));
    PONVERDBF other;
    other.Cria(nullptr, folder(), 13);
    // A second table instance for examiner 13 locks record 2, the group's second row.
    ASSERT_TRUE(other.lTrava(2L));
    const int area = pv().nAbre();
    table::area(area)->goTo(1);
    GRUPOPV g;
    // Reading the group fails while any of its rows is held.
    EXPECT_FALSE(pv().lLeGrupoPV(false, area, false, "", {}, {}, {}, "", g));
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao),
              std::vector<std::string>{"Não é possível alterar o PV selecionado.\r"
                                       "Verifique se ele está sendo alterado em outra janela."_w});
    EXPECT_TRUE(pv().lTrava(1L)); // the first slot was released again
    pv().nDestrava(1L);
    other.nDestrava(2L);
    other.Fim();
    const long r = direto(-1, "001", "", "1.2-1", 2, 0, 0, true, "00000001");
    messages_.clear();
    // The standard point is refused before any question is asked.
    EXPECT_FALSE(pv().lExclui(area, r));
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao),
              std::vector<std::string>{
                  "Esse é um PV padrão criado pelo sistema e, portanto, não pode ser excluído."_w});
    messages_.clear();
    // Deleting record 1 asks first, naming the text and the place/role. Afterwards the group's
    // second row and the standard row remain.
    EXPECT_TRUE(pv().lExclui(area, 1));
    EXPECT_EQ(shown(Mensagem::Tipo::Confirmacao),
              std::vector<std::string>{"Confirma a exclusão do Ponto de Verificação\r\r"
                                       "\"Verificar os registros.\"\r\rcom R1/\r\r"
                                       "e sua respectiva observação?"_w});
    pv().lFecha(area);
    EXPECT_EQ(linhas().size(), 2u);
}

TEST_F(Pontos, ANewPointTakesItsCommentsTopicAndAConformityTopicsText) {
    const std::string key = comentario("1.1", "-2", 4);
    const int area = pv().nAbre();
    GRUPOPV g;
    // A new group from a comment key takes topic 1.1-2, sign 4 and plan 1 from the comment, and
    // starts with empty text.
    ASSERT_TRUE(pv().lLeGrupoPV(true, area, false, key, {}, {}, {}, "", g));
    EXPECT_EQ(g.cCodCrit, "1.1-2");
    EXPECT_EQ(g.nPFOM, 4);
    EXPECT_EQ(g.nPlano, 1);
    EXPECT_EQ(g.cTexto, "");
    // Topic 1.2-1 gives plan 2 and no sign. The text is the translated Topico token followed by
    // the criterion's text.
    ASSERT_TRUE(pv().lLeGrupoPV(true, area, true, "", std::string("1.2-1"), {}, {}, "", g));
    EXPECT_EQ(g.nPlano, 2);
    EXPECT_EQ(g.nPFOM, 0);
    EXPECT_EQ(g.cTexto, CTRADUZTOKEN("Topico") + ": " + base().oCrit->cTextoCrit("1.2-1"));
    EXPECT_EQ(g.cTexto.rfind(CTRADUZTOKEN("Topico") + ": ", 0), 0u);
    pv().lFecha(area);
}

TEST_F(Pontos, TheGroupDialogsChecks) {
    const std::string placeMsg = "Selecione um dos Locais de visita.";
    const std::string roleMsg =
        "Digite o Cargo do contato ou clique o botão à direita do campo para selecionar um dos Cargos existentes na tabela de Contatos para entrevista."_w;
    const std::string noneMsg =
        "Informe pelo menos um Ponto de Verificação com Local, Cargo e Contato.\r\r"
        "Se desejar excluir vários Pontos de Verificação, utilize o botão de exclusão da janela anterior."_w;
    const std::string textMsg =
        "O texto do Ponto de Verificação é mandatório, com pelo menos 10 letras."_w;
    struct Caso {
        std::string text;
        std::vector<DETPV> rows;
        std::string message; // empty: accepted
    };
    // The text needs ten letters after trimming, with a CR LF pair counted as one. "12345\r\n6789"
    // is 5+1+4 = 10 and passes; "1234\r\n5678" is 9 and is refused; "123456789   " trims to 9 and
    // is refused.
    const std::vector<Caso> casos = {
        {"Curto\r\n", {linha("SEDE", "GERENTE")}, textMsg},
        {"  Dez letras  ", {linha("SEDE", "GERENTE")}, ""},
        {"12345\r\n6789", {linha("SEDE", "GERENTE")}, ""}, // the line break counts as one
        {"1234\r\n5678", {linha("SEDE", "GERENTE")}, textMsg},
        {"123456789\r\n", {linha("SEDE", "GERENTE")}, ""}, // at the end too
        {"123456789   ", {linha("SEDE", "GERENTE")}, textMsg},
        {"Verificar isso", {linha("", "", "", "", "")}, noneMsg},
        {"Verificar isso", {linha("", "", "Ana")}, placeMsg},
        {"Verificar isso", {linha("SEDE", "", "")}, roleMsg},
        {"Verificar isso", {linha("", "", "", "", "01/02/24")}, placeMsg},
        {"Verificar isso", {linha("SEDE", "GERENTE"), linha("", "X")}, placeMsg},
    };
    for (const Caso& c : casos) {
        messages_.clear();
        std::vector<DETPV> rows = c.rows;
        // Pads to four rows with the dialog's empty row (blank subgroup, today's date), which
        // counts as empty. A row holding only another date (01/02/24) counts as filled and so
        // needs a place.
        rows.resize(4, linha("", "", "", " ", DTOC(Date())));
        // Only Alerta messages are compared.
        const bool ok = pv().lVrfEdtPVs(c.text, rows, {0, 0, 0, 0}, nullptr, {});
        EXPECT_EQ(ok, c.message.empty()) << c.text;
        const auto alerts = shown(Mensagem::Tipo::Alerta);
        EXPECT_EQ(alerts, c.message.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.message})
            << c.text;
    }
}

TEST_F(Pontos, NoCodeLeftIsRefusedBeforeTheDialog) {
    // With ULTCODPV at 999 no three-digit code is left. The dialog is refused before opening, no
    // row is written and the group counter stays unset.
    ASSERT_TRUE(base().oCtrl->NovoValor("ULTCODPV", Value(std::string("999"))));
    const int area = pv().nAbre();
    EXPECT_FALSE(pv().lEditaPVs(true, nullptr, area, false, "", std::string("1.1-1"), {}, {}, ""));
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao),
              std::vector<std::string>{
                  "Não é possível gravar mais Pontos de Verificação para o Avaliador 00012."_w});
    pv().lFecha(area);
    EXPECT_TRUE(linhas().empty());
    EXPECT_EQ(ult("ULTGRUPOPV"), "");
}

TEST_F(Pontos, TheObservationChecks) {
    const long r = direto(-1, "001", "", "1.2-1", 2, 0, 0, true, "00000001");
    const int area = pv().nAbre();
    table::area(area)->goTo(r);
    OBSPV o;
    ASSERT_TRUE(pv().lLeObs(area, o));
    // The ident is "PonVerOV/" plus examiner -1 in five characters and code 001. With no comment
    // key there is no origin, and the first panel's item and topic are split from 1.2-1.
    EXPECT_EQ(o.cIdent, "PonVerOV/   -1001");
    EXPECT_FALSE(o.lOrigem);
    EXPECT_EQ(o.aPainel[0].cItem, "1.2");
    EXPECT_EQ(o.aPainel[0].cTopico, "-1");
    EXPECT_FALSE(pv().lTrava(r)); // held by the dialog
    const std::string ra = " para o comentário RA."_w;
    struct Caso {
        std::string obs;
        int sign;
        std::string panelText;
        std::string message;
    };
    // The first two cases are refused with their messages. The third is refused by the scoring
    // object without an Informacao message.
    const std::vector<Caso> casos = {
        {"Curta", 0, "", "A observação, quando informada, deve ter pelo menos 10 letras."_w},
        {"", 0, "Um comentário novo.", "Indique sinalização para o comentário RA."_w},
        {"Observação longa o bastante.", 2, "Curto", ""}, // the scoring object's refusal
    };
    for (const Caso& c : casos) {
        messages_.clear();
        OBSPV t = o;
        t.cObs = c.obs;
        t.aPainel[1].nPFOM = c.sign;
        t.aPainel[1].cTexto = c.panelText;
        EXPECT_FALSE(pv().lVrfEdtObs(t, {}, {}, nullptr, nullptr, nullptr, nullptr)) << c.obs;
        EXPECT_EQ(shown(Mensagem::Tipo::Informacao), c.message.empty()
                                                         ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.message});
    }
    // The observation's ten letters: nine and a line break are enough, nine and blanks are not.
    const std::string obsMsg = "A observação, quando informada, deve ter pelo menos 10 letras."_w;
    // Nine letters plus a line break make ten; nine letters plus blanks trim back to nine.
    for (const auto& [obs, refused] :
         {std::pair<std::string, bool>{"123456789\r\n", false}, {"123456789   ", true}}) {
        messages_.clear();
        OBSPV t = o;
        t.cObs = obs;
        pv().lVrfEdtObs(t, {}, {}, nullptr, nullptr, nullptr, nullptr);
        const auto infos = shown(Mensagem::Tipo::Informacao);
        EXPECT_EQ(std::find(infos.begin(), infos.end(), obsMsg) != infos.end(), refused) << obs;
    }
    // A standard conformity point without any comment asks; "no" keeps the dialog.
    installMessageSink([this](const Mensagem& m) {
        messages_.push_back(m);
        return 0;
    });
    messages_.clear();
    // A standard conformity point with no comment asks whether to continue, and the "no" answer
    // makes the check fail.
    EXPECT_FALSE(pv().lVrfEdtObs(o, {}, {}, nullptr, nullptr, nullptr, nullptr));
    const auto q = shown(Mensagem::Tipo::Confirmacao);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].rfind("Você não informou nenhum comentário RA como resultado"_w, 0), 0u);
    EXPECT_NE(q[0].find("\r\rDeseja continuar?"), std::string::npos);
    // lFimEdtObs ends the dialog's hold, so the point can be locked again.
    pv().lFimEdtObs(o);
    EXPECT_TRUE(pv().lTrava(r));
    pv().nDestrava(r);
    pv().lFecha(area);
}

TEST_F(Pontos, ACommentWrittenForAPointWithoutOriginCarriesItsGroup) {
    const long r = direto(-1, "001", "", "1.1-1", 1, 0, 0, true, "00000001");
    const int area = pv().nAbre();
    table::area(area)->goTo(r);
    OBSPV o;
    ASSERT_TRUE(pv().lLeObs(area, o));
    // The second panel gets a new comment with sign, requirement and text, and the point gets an
    // observation and situation 3; all are checked, then saved.
    o.aPainel[1].nPFOM = 3;
    o.aPainel[1].nIndReq = 1;
    o.aPainel[1].cTexto = "Comentário escrito depois da visita."_w;
    o.cObs = "Observado durante a visita.";
    o.nSit = 3;
    ASSERT_TRUE(pv().lVrfEdtObs(o, {}, {}, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(pv().lGravaObs(area, o, {}));
    pv().lFimEdtObs(o);
    {
        // The new comment carries the point's group 00000001 and is found by it in order 4.
        AreaPropria c(ra(), 4);
        ASSERT_TRUE(lBusca(*c, "00000001"));
        EXPECT_EQ(cCampoDecripto(*c, "TEXTO"), "Comentário escrito depois da visita."_w);
    }
    // Opened again, the comment is in the first panel.
    table::area(area)->goTo(r);
    OBSPV again;
    ASSERT_TRUE(pv().lLeObs(area, again));
    EXPECT_EQ(again.aPainel[0].cTexto, "Comentário escrito depois da visita."_w);
    EXPECT_EQ(again.cObs, "Observado durante a visita.");
    EXPECT_EQ(again.nSit, 3);
    pv().lFimEdtObs(again);
    pv().lFecha(area);
}

// Each copy writes n points for examiner 12 once its tables are in place (it then writes the
// file `ready`) and the file `go` exists. The copies' openings never run beside the other's
// writes: an opening may take the table alone for a moment, refusing the other's.
bool escreveVarios(const std::string& folder, const std::filesystem::path& ready,
                   const std::filesystem::path& go, int n) {
    // Opens the tables in the folder as examiner 12.
    Copia c(folder, 12);
    criaTabelasVisita(c.base, folder, 12);
    writeFileBytes(ready, "1");
    waitForFile(go);
    bool ok = true;
    // Stops at the first failed write and reports it.
    for (int i = 0; i < n && ok; ++i)
        ok = novoGrupo(pontosDe(c.base), {linha("SEDE", "GERENTE", std::to_string(i))},
                       "Ponto escrito ao mesmo tempo.");
    return ok;
}

TEST_F(Pontos, TwoCopiesGiveDistinctCodes) {
    const auto ready = dir_.path() / "ready";
    const auto go = dir_.path() / "go";
    table::closeAllAreas();
    // The child copy writes 100 points once it sees the go file.
    const int child = spawn([&] { return escreveVarios(folder(), ready, go, 100); });
    ASSERT_TRUE(waitForFile(ready));
    // The child waits while this copy's tables open; this copy's "ready" is the child's go.
    EXPECT_TRUE(escreveVarios(folder(), go, go, 100));
    ASSERT_TRUE(succeeded(child));
    const auto l = linhas();
    // 200 rows with 200 distinct codes and groups: neither copy gave out a value the other had
    // already taken.
    ASSERT_EQ(l.size(), 200u);
    std::set<std::string> codes, groups;
    for (const auto& r : l) {
        codes.insert(r.code);
        groups.insert(r.group);
    }
    EXPECT_EQ(codes.size(), 200u);
    EXPECT_EQ(groups.size(), 200u);
}

// An opening that finds another copy's change under way in an index (the mark in the header's
// byte 279) takes the table alone to build the index again; when it gets it, that change has
// ended (the copy closed the table, the mark gone) and the index is sound: it stays as it is.
TEST_F(Pontos, AnOpeningBuildsNoIndexAgainWhoseChangeEndedBeforeItHeldTheTable) {
    table::closeAllAreas();
    const std::string index = file("PONVER2.ntx");
    // The file's inode, or 0 when stat fails. An unchanged number shows the index was not built
    // again.
    auto inode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_ino) : 0;
    };
    // Writes the single mark byte at offset 279 in place.
    auto putMark = [&](char mark) {
        const int fd = ::open(index.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, &mark, 1, 279), 1);
        ::close(fd);
    };
    char original = 0;
    {
        const int fd = ::open(index.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // The unmarked byte is kept so it can be put back later.
        ASSERT_EQ(::pread(fd, &original, 1, 279), 1);
        ::close(fd);
    }
    // A second name keeps the file's number from going to a file built in its place.
    std::filesystem::create_hard_link(index, dir_.path() / "PONVER2.keep");
    const auto before = inode(index);
    putMark('P');
    // The other copy's change ends while this one reads its index files and takes the table:
    // at the first read of the table after the index was looked at.
    auto named = [](int fd) {
        std::error_code ec;
        return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec)
            .filename()
            .string();
    };
    bool looked = false, ended = false;
    // Called on each read. The first read of PONVER.dbf after PONVER2.ntx was read puts the
    // original byte back, which ends the other copy's change at that moment. Returning 0 lets the
    // read go on.
    const auto previous = table::setReadFaultHook([&](int fd) {
        const std::string name = named(fd);
        if (name == "PONVER2.ntx") looked = true;
        if (looked && !ended && name == "PONVER.dbf") {
            ended = true;
            putMark(original);
        }
        return 0;
    });
    std::vector<std::string> reports;
    // Collects every index problem the opening reports.
    const auto reporter = table::setIndexProblemReporter(
        [&](const std::string& m, table::IndexReport) { reports.push_back(m); });
    {
        PONVERDBF t;
        // Opens and closes the points table as examiner 12; this is the opening under test.
        t.Cria(nullptr, folder(), 12);
        t.Fim();
    }
    // The previous hooks are restored before the checks, so a failed check does not leave them
    // installed.
    table::setReadFaultHook(previous);
    table::setIndexProblemReporter(reporter);
    EXPECT_TRUE(ended);
    EXPECT_EQ(inode(index), before);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Pontos, ARenameWhileAnotherCopyHoldsAPointLeavesNoPlaceHalfReplaced) {
    for (const char* code : {"001", "002", "003"})
        direto(kEx, code, "", "1.1-1", 1, 3);
    const auto done = dir_.path() / "done";
    table::closeAllAreas();
    // Another copy holds slot 2 until the done file appears.
    const int child = outraCopiaSegura(folder(), 2, done);
    installMessageSink([this](const Mensagem& m) {
        messages_.push_back(m);
        // From here every confirmation is answered 0, that is "no".
        return 0; // "no" to going on
    });
    // nTrocaLocal returns -1, and every row still reads SEDE.
    EXPECT_EQ(pv().nTrocaLocal("SEDE", "CENTRAL"), -1);
    for (const auto& r : linhas())
        EXPECT_EQ(r.place, "SEDE");
    writeFileBytes(done, "1");
    ASSERT_TRUE(succeeded(child));
    // Once the hold ends, the rename returns 3, the number of rows changed.
    EXPECT_EQ(pv().nTrocaLocal("SEDE", "CENTRAL"), 3);
    for (const auto& r : linhas())
        EXPECT_EQ(r.place, "CENTRAL");
}

TEST_F(Pontos, TheTablesReadBackThroughAnIndependentReader) {
    // The test needs the XBase perl module and fails at once without it.
    ASSERT_EQ(std::system("perl -MXBase -e 1 2>/dev/null"), 0)
        << "the XBase perl module (Debian package libdbd-xbase-perl) is missing";
    ASSERT_TRUE(novoGrupo(pv(), {linha("Sede", "COLABORADOR", "Qualquer", "b", "05/03/24")},
                          "Verificar a rotina\r\nde compras."));
    table::closeAllAreas();
    const LeituraXBase lc = leXBase(file("CARGOS.dbf"), "NUMCAND CARGO CONTATO");
    // Fields are listed as name:type:length:decimals.
    EXPECT_EQ(lc.fields, "NUMCAND:N:4:0|CARGO:C:15:0|CONTATO:C:25:0");
    const auto& cargos = lc.records;
    // Two roles; contacts and roles are stored encrypted and padded to their field widths.
    ASSERT_EQ(cargos.size(), 2u);
    EXPECT_EQ(cargos[0][1], "-1");
    EXPECT_EQ(cargos[0][2], "\xCB\xB9\xA4\xB5\xCA\xBB\x9E\xC9\xC8\xB7\x9E\xEA\xEE\xEE\xEE");
    EXPECT_EQ(cargos[0][3], CCRIPTO(cPad("Qualquer", 25)));
    EXPECT_EQ(cargos[1][2], CCRIPTO(cPad("COMUNICADOR", 15)));
    EXPECT_EQ(cargos[1][3], CCRIPTO(cPad("Quadro de avisos", 25)));

    const LeituraXBase lp = leXBase(
        file("PONVER.dbf"), "NUMEX CODPV CODGRUPOPV LOCAL CARGO CONTATO GRUPO DTCONT TEXTO");
    const auto& pontos = lp.records;
    EXPECT_EQ(lp.fields,
              "NUMCAND:N:4:0|NUMEX:N:5:0|CODPV:C:3:0|CODGRUPOPV:C:8:0|PADRAO:L:1:0|"
              "NUMCODRA:C:8:0|CODCRIT:C:7:0|PLANO:N:1:0|PFOM:N:1:0|TEXTO:M:10:0|LOCAL:C:30:0|"
              "CARGO:C:15:0|CONTATO:C:25:0|DTCONT:D:8:0|GRUPO:C:1:0|OBS:M:10:0|SIT:N:1:0|"
              "DHATZ:C:14:0");
    ASSERT_EQ(pontos.size(), 1u);
    const auto& p = pontos[0];
    EXPECT_EQ(p[1], "12");
    EXPECT_EQ(p[2], "001");
    EXPECT_EQ(p[3], "00012001");
    EXPECT_EQ(p[4], CCRIPTO(cPad("Sede", 30)));
    // The role bytes are the same as those in the first CARGOS record.
    EXPECT_EQ(p[5], "\xCB\xB9\xA4\xB5\xCA\xBB\x9E\xC9\xC8\xB7\x9E\xEA\xEE\xEE\xEE");
    EXPECT_EQ(CDECRIPTO(p[6]), cPad("Qualquer", 25));
    // Subgroup "b" is stored as "B"; the TEXTO memo keeps its CR LF.
    EXPECT_EQ(p[7], "B");
    EXPECT_EQ(p[8], "20240305");
    EXPECT_EQ(CDECRIPTO(p[9]), "Verificar a rotina\r\nde compras.");
}

} // namespace
} // namespace vorlap::test
