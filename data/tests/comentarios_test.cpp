// The comment tables: codes and groups, validation, comparison, counters, the save's write
// order and recomputation, the import of depurated comments and the filter texts.

#include "data/comentarios/comentario.h"
#include "data/criterios/terminologia.h"
#include "platform/table/dbt.h"
#include "testsupport/data/comentarios_fixture.h"
#include "testsupport/faults.h"
#include "toolkit/tabela.h"

namespace vorlap::test {
namespace {

using namespace dados;

std::vector<std::string> alertas(const std::vector<Mensagem>& ms) {
    std::vector<std::string> out;
    for (const auto& m : ms)
        if (m.tipo == Mensagem::Tipo::Alerta) out.push_back(m.texto);
    return out;
}

// A first save of a new comment (rec 0) creates record 1, receives code 001 and stores 001 in the
// ULTCODREX counter. A second save with the returned rec 1 rewrites that same record. The table
// therefore still holds one row, and the code does not change.
TEST_F(ComentariosTest, TheFirstSaveGivesTheCodeAndTheSecondUpdates) {
    const int area = rex().nAbre();
    std::vector<int> kinds;
    // Records the kind of each notification sent. The expectation {1, 2} shows that the append
    // notifies with kind 1 and the in-place update notifies with kind 2.
    rex().nAcaoNotificacao([&](int, long, int kind) { kinds.push_back(kind); });
    std::string code;
    long rec = 0;
    int field = -1;
    bool written = false;
    COMENTARIO c = com("1.1", "-1", 3, "Não há governança definida."_w);
    // The arguments are, in order: code out, the comment, the work area, rec in/out (0 means
    // append), field out (0 when valid, otherwise the number of the refused field), the lock flag,
    // the silent flag, and written out.
    ASSERT_TRUE(rex().lValidaGrava(code, c, area, rec, field, true, false, written));
    EXPECT_EQ(code, "001");
    EXPECT_EQ(rec, 1);
    EXPECT_TRUE(written);
    EXPECT_EQ(field, 0);
    EXPECT_EQ(ult("ULTCODREX"), "001");
    c.cTexto = "Outro texto mais longo."_w;
    ASSERT_TRUE(rex().lValidaGrava(code, c, area, rec, field, true, false, written));
    EXPECT_EQ(code, "001");
    EXPECT_EQ(rec, 1);
    // The rewrite keeps the single record instead of appending a second one.
    EXPECT_EQ(table::area(area)->recCount(), 1);
    EXPECT_EQ(kinds, (std::vector<int>{1, 2}));
    table::area(area)->goTo(1);
    // The stored record carries NUMCAND -1 and the fixture's examiner number in NUMEX.
    EXPECT_EQ(nCampo(*table::area(area), "NUMCAND"), -1);
    EXPECT_EQ(nCampo(*table::area(area), "NUMEX"), kEx);
    // TEXTO holds the CCRIPTO form of the text, not the plain text.
    EXPECT_EQ(cCampo(*table::area(area), "TEXTO"), CCRIPTO(c.cTexto));
    rex().lFecha(area);
    // A valid save raises no message of any kind.
    EXPECT_TRUE(messages_.empty());
}

// The next code is one more than the higher of the examiner's highest CODREX in the table and the
// ULTCODREX counter, padded to three digits. After two saves both sources give 002, so the next
// code is 003.
TEST_F(ComentariosTest, CodesComeFromTheHigherOfTableAndCounterAndNeverReturn) {
    EXPECT_EQ(rex().cProxCodRex(kEx), "001");
    ASSERT_GT(novoRex(com("1.1", "-1", 1, "Um ponto forte claro.")), 0);
    ASSERT_GT(novoRex(com("1.1", "-1", 1, "Um ponto forte claro.")), 0);
    EXPECT_EQ(rex().cProxCodRex(kEx), "003");
    // The highest one deleted: its code is not given again.
    const int area = rex().nAbre();
    // Record 2 is the one that received code 002.
    ASSERT_TRUE(rex().lExclui(area, 2));
    rex().lFecha(area);
    // The table's highest code is now 001, but the counter still says 002, so the next code
    // remains 003.
    EXPECT_EQ(rex().cProxCodRex(kEx), "003");
    // A counter ahead of the table (a folder restored from an older copy).
    base().oCtrl->NovoValor("ULTCODREX", Value(std::string("041")));
    // The counter at 041 beats the table's 001, so the next code is 042.
    EXPECT_EQ(rex().cProxCodRex(kEx), "042");
    // Another examiner's codes are his own; an examiner after the last one in the table.
    base().oCtrl->NovoValor("ULTCODREX", Value(std::string("000")));
    // With the counter back at 000, examiners 7 and 99 have no rows in the table, so each starts
    // at 001.
    EXPECT_EQ(rex().cProxCodRex(7), "001");
    EXPECT_EQ(rex().cProxCodRex(99), "001");
}

// A row already coded 999 leaves no three-digit code for this examiner. A new save is refused with
// an alert and appends nothing, but the existing row can still be saved.
TEST_F(ComentariosTest, NoCodeLeftRefusesAndAppendsNothing) {
    const int area = rex().nAbre();
    table::WorkArea& a = *table::area(area);
    // The row is appended directly, committed and unlocked, so the code search sees it and a later
    // save can lock record 1.
    ASSERT_TRUE(a.appendBlank());
    a.fieldPut("NUMEX", Value(kEx));
    a.fieldPut("CODREX", Value(std::string("999")));
    a.commit();
    a.unlockAll();
    // An empty result means no code is left for this examiner.
    EXPECT_EQ(rex().cProxCodRex(kEx), "");
    std::string code;
    long rec = 0;
    int field = -1;
    bool written = true;
    // A refusal here reports field 0, because the comment itself is valid. rec stays 0 and written
    // is cleared.
    EXPECT_FALSE(rex().lValidaGrava(code, com("1.1", "-1", 1, "Texto suficiente."), area, rec,
                                    field, true, false, written));
    EXPECT_FALSE(written);
    EXPECT_EQ(field, 0);
    EXPECT_EQ(rec, 0);
    // The refused save added no record.
    EXPECT_EQ(a.recCount(), 1);
    EXPECT_EQ(alertas(messages_),
              std::vector<std::string>{
                  "Não é possível gravar mais comentários para o Avaliador 00012."_w});
    // The existing one can still be changed.
    rec = 1;
    // Saving over record 1 needs no new code, so it keeps 999.
    EXPECT_TRUE(rex().lValidaGrava(code, com("1.1", "-1", 1, "Texto suficiente."), area, rec, field,
                                   true, false, written));
    EXPECT_EQ(code, "999");
    rex().lFecha(area);
}

// Each case lists a comment, the field number its save must report, and the alert it must raise.
// The field numbers are 1 item, 2 topic, 3 sign, 4 text, 5 factors and 6 requirement index. A
// field of 0 means the save must pass.
TEST_F(ComentariosTest, ValidationRowsInOrder) {
    struct Caso {
        COMENTARIO c;
        int field;
        std::string message;
    };
    // The topic's translated token starts the topic-invalid message, so that message is built from
    // tp.
    const std::string tp = CTRADUZTOKEN("Topico");
    const std::vector<Caso> casos{
        {com("", "-1", 1, "Texto suficiente."), 1,
         "Informe "_w + CTRADUZTOKEN("o item") + " de avaliação."_w},
        {com("1.9", "-1", 1, "Texto suficiente."), 1,
         CTRADUZTOKEN("Item") + " de avaliação '1.9' inválido."_w},
        {com("1.1", "", 1, "Texto suficiente."), 2,
         "Informe "_w + CTRADUZTOKEN("o topico") + " a abordar."},
        {com("1.1", "-7", 1, "Texto suficiente."), 2,
         tp + " a abordar '-7' inválido para "_w + CTRADUZTOKEN("o item") + " 1.1."},
        {com("1.1", "-1", 0, "Texto suficiente."), 3,
         "Informe uma sinalização que indique se o comentário é de Ponto Forte ou de Oportunidade para Melhoria."_w},
        {com("1.1", "-1", 1, "Texto suficiente.", 0), 6,
         "Indique o Requisito abordado pelo comentário"_w},
        {com("1.1", "-1", 1, "Texto suficiente.", 3), 6,
         "Indique o Requisito abordado pelo comentário"_w},
        {com("1.1", "-1", 1, "Curto", 1), 4, ""},
        // More factors than the stored field holds are refused, never cut.
        {com("1.1", "-1", 3, "Texto suficiente.", 1, "ACDFGWYQSZ@"), 5,
         "Assinale no máximo 10 fatores de pontuação."_w},
        // Topics without requirements take any index.
        {com("8.1", "-1", 1, "Texto suficiente.", 4), 0, ""},
    };
    // One area serves every case. Only the passing 8.1 case appends, which is why the table ends
    // with one record.
    const int area = rex().nAbre();
    for (const auto& caso : casos) {
        messages_.clear();
        std::string code;
        long rec = 0;
        int field = -1;
        bool written = true;
        const bool ok = rex().lValidaGrava(code, caso.c, area, rec, field, true, false, written);
        // The save must succeed exactly when the case expects field 0. The streamed item and topic
        // identify the failing case.
        EXPECT_EQ(ok, caso.field == 0) << caso.c.cItem << caso.c.cTopico;
        EXPECT_EQ(field, caso.field) << caso.c.cItem << caso.c.cTopico;
        EXPECT_EQ(written, caso.field == 0);
        // An empty expected message skips the alert check, as in the short-text case that refuses
        // field 4.
        if (!caso.message.empty()) {
            EXPECT_EQ(alertas(messages_), std::vector<std::string>{caso.message});
        }
    }
    // Silent: no message.
    messages_.clear();
    std::string code;
    long rec = 0;
    int field = -1;
    bool written = false;
    // The seventh argument set to true makes the refusal silent. The field is still reported as 1,
    // and no message is queued.
    EXPECT_FALSE(
        rex().lValidaGrava(code, com("", "-1", 1, "x"), area, rec, field, true, true, written));
    EXPECT_EQ(field, 1);
    EXPECT_TRUE(messages_.empty());
    // The single record is the one appended by the passing 8.1 case in the loop.
    EXPECT_EQ(table::area(area)->recCount(), 1);
    rex().lFecha(area);
}

// The team-report save takes code and group out, two empty strings, the comment, a voided flag,
// then area, rec, field, three flags and written. On 1.1-1 it refuses index 0 (field 6) but
// accepts index 4, which the individual save refused for index 3.
TEST_F(ComentariosTest, TeamAndDepuratedRefuseOnlyIndexZeroAndFactorsAreEmptied) {
    // Index 4 on a topic with 2 requirements passes in the team report and keeps its factors.
    const int area = ra().nAbre();
    std::string code, group;
    long rec = 0;
    int field = -1;
    bool written = false;
    EXPECT_FALSE(ra().lValidaGrava(code, group, "", "", com("1.1", "-1", 1, "Texto suficiente.", 0),
                                   false, area, rec, field, true, true, true, written));
    EXPECT_EQ(field, 6);
    // Index 4 passes, and the factors "ab" and INDREQ 4 are stored as given.
    ASSERT_TRUE(ra().lValidaGrava(code, group, "", "",
                                  com("1.1", "-1", 1, "Texto suficiente.", 4, "ab"), false, area,
                                  rec, field, true, true, true, written));
    table::area(area)->goTo(rec);
    EXPECT_EQ(semBrancos(cCampo(*table::area(area), "ATRIB")), "ab");
    EXPECT_EQ(nCampo(*table::area(area), "INDREQ"), 4);
    // Requirement 2 of 1.1-1 is of kind 2: its factors are not kept.
    rec = 0;
    group.clear();
    // rec and group are cleared so this save appends a new row instead of rewriting the previous
    // one.
    ASSERT_TRUE(ra().lValidaGrava(code, group, "", "",
                                  com("1.1", "-1", 1, "Texto suficiente.", 2, "ab"), false, area,
                                  rec, field, true, true, true, written));
    table::area(area)->goTo(rec);
    // With index 2 the stored ATRIB is blank even though "ab" was passed.
    EXPECT_EQ(semBrancos(cCampo(*table::area(area), "ATRIB")), "");
    ra().lFecha(area);
    // Strengths without factors when the evaluation type says so.
    auto parms = std::make_unique<PARMSISTEMA>();
    parms->lPFsemFator = true;
    parms->cNomeEX = "Avaliador";
    OPARMSIS = std::move(parms);
    std::string c2;
    const long r = novoRex(com("1.1", "-1", 2, "Texto suficiente.", 1, "xy"), &c2);
    OPARMSIS.reset();
    ASSERT_GT(r, 0);
    const int ar = rex().nAbre();
    table::area(ar)->goTo(r);
    EXPECT_EQ(semBrancos(cCampo(*table::area(ar), "ATRIB")), "");
    rex().lFecha(ar);
}

// lRegIgual compares a record with a comment and sets changed as a second result. Record 0 never
// matches and sets changed. The saved record matches itself and clears changed.
TEST_F(ComentariosTest, RegIgualAndTheChangeFlag) {
    COMENTARIO c = com("1.1", "-1", 1, "Texto suficiente.");
    c.cAssist = "assist";
    c.cTPV = "nota";
    const long r = novoRex(c);
    ASSERT_GT(r, 0);
    const int area = rex().nAbre();
    bool changed = false;
    EXPECT_FALSE(rex().lRegIgual(area, 0, c, changed));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(rex().lRegIgual(area, r, c, changed));
    EXPECT_FALSE(changed);
    struct Caso {
        std::function<void(COMENTARIO&)> muda;
        bool flag;
    };
    // Each change makes the comparison differ. Only some changes set the flag: sign 1 to 3, sign 1
    // to 5 and a text change set it. Sign 1 to 2, the note, the CVV mark, the index and the assist
    // text do not.
    const std::vector<Caso> casos{
        {[](COMENTARIO& x) { x.nPFOM = 2; }, false},
        {[](COMENTARIO& x) { x.nPFOM = 3; }, true},
        {[](COMENTARIO& x) { x.nPFOM = 5; }, true},
        {[](COMENTARIO& x) { x.cTexto += " "; }, true},
        {[](COMENTARIO& x) { x.cTPV = "outra"; }, false},
        {[](COMENTARIO& x) { x.lCVV = true; }, false},
        {[](COMENTARIO& x) { x.nIndReq = 2; }, false},
        {[](COMENTARIO& x) { x.cAssist = "assist "; }, false},
    };
    for (std::size_t i = 0; i < casos.size(); ++i) {
        COMENTARIO d = c;
        casos[i].muda(d);
        // changed is overwritten on every call, so each case reads its own result.
        EXPECT_FALSE(rex().lRegIgual(area, r, d, changed)) << i;
        EXPECT_EQ(changed, casos[i].flag) << i;
    }
    // Trailing blanks of the codes and factors do not count.
    COMENTARIO d = c;
    d.cTopico = "-1  ";
    // "-1  " compares equal to the stored "-1", because trailing blanks of codes are ignored.
    EXPECT_TRUE(rex().lRegIgual(area, r, d, changed));
    rex().lFecha(area);
    // Voided, situation and selection compare without the flag.
    const int ar = ra().nAbre();
    std::string code, group;
    long rec = 0;
    int field = 0;
    bool written = false;
    ASSERT_TRUE(ra().lValidaGrava(code, group, "", "", c, false, ar, rec, field, true, true, true,
                                  written));
    // The team comparison takes the voided flag as a fifth argument. A record saved with false
    // matches false.
    EXPECT_TRUE(ra().lRegIgual(ar, rec, c, false, changed));
    // Passing true where false was stored makes the records differ while changed stays false.
    EXPECT_FALSE(ra().lRegIgual(ar, rec, c, true, changed));
    EXPECT_FALSE(changed);
    ra().lFecha(ar);
}

// Each saved improvement (sign 3) adds 10 to its item's PERC1. Moving a comment to another item
// recomputes both items, the new item first, and unmoved saves recompute only their own item.
TEST_F(ComentariosTest, SavesRecomputeTheItemAndAMovedCommentBothItems) {
    ASSERT_TRUE(base().oPonEx->lChkRegsEx(-1, kEx));
    // Looks up the item's row in oPonEx by the 5-digit examiner number plus the item padded to 7
    // characters. It returns -9 when no row exists.
    auto perc = [&](const std::string& item) {
        dados::AreaPropria a(*base().oPonEx, 1);
        if (!lBusca(*a, cStrN(kEx, 5) + cPad(item, 7))) return -9.0;
        return nCampo(*a, "PERC1");
    };
    const int area = rex().nAbre();
    std::string code;
    long rec = 0;
    int field = 0;
    bool written = false;
    COMENTARIO c = com("1.1", "-1", 3, "Oportunidade de melhoria.");
    ASSERT_TRUE(rex().lValidaGrava(code, c, area, rec, field, true, false, written));
    // One improvement on 1.1 gives 10.
    EXPECT_EQ(perc("1.1"), 10);
    long rec2 = 0;
    ASSERT_TRUE(rex().lValidaGrava(code, c, area, rec2, field, true, false, written));
    // rec2 starts at 0, so this save appends a second improvement, and 1.1 rises to 20.
    EXPECT_EQ(perc("1.1"), 20);
    copia->pontuacao.pedidos.clear();
    c.cItem = "1.2";
    c.nIndReq = 1;
    // rec2 now names the second record, so this save moves it from 1.1 to 1.2.
    ASSERT_TRUE(rex().lValidaGrava(code, c, area, rec2, field, true, false, written));
    EXPECT_EQ(perc("1.1"), 10);
    EXPECT_EQ(perc("1.2"), 10);
    // The requests name 1.2, where the comment went, before 1.1, where it came from.
    EXPECT_EQ(copia->pontuacao.pedidos, (std::vector<std::string>{"12/0/1.2", "12/0/1.1"}));
    // Unmoved: only its item.
    copia->pontuacao.pedidos.clear();
    c.cTexto = "Oportunidade de melhoria revista.";
    ASSERT_TRUE(rex().lValidaGrava(code, c, area, rec2, field, true, false, written));
    EXPECT_EQ(copia->pontuacao.pedidos, std::vector<std::string>{"12/0/1.2"});
    rex().lFecha(area);
    // The team report with the flag asks the item scores, without it nothing; depurated never.
    copia->pontuacao.pedidos.clear();
    const int ar = ra().nAbre();
    std::string g;
    long r3 = 0;
    ASSERT_TRUE(
        ra().lValidaGrava(code, g, "", "", c, false, ar, r3, field, true, false, false, written));
    EXPECT_TRUE(copia->pontuacao.pedidos.empty());
    ASSERT_TRUE(
        ra().lValidaGrava(code, g, "", "", c, false, ar, r3, field, true, false, true, written));
    // With the last flag true the team save asks for the item, with a different prefix from the
    // individual saves.
    EXPECT_EQ(copia->pontuacao.pedidos, std::vector<std::string>{"0/-1/1.2"});
    ra().lFecha(ar);
}

// A comment held by another lock is refused, and its stored text is left unchanged. The holder can
// still save it by passing the lock flag as false.
TEST_F(ComentariosTest, ACommentHeldElsewhereIsRefusedAndKeepsItsText) {
    const long r = novoRex(com("1.1", "-1", 1, "Texto original."));
    ASSERT_GT(r, 0);
    const int area = rex().nAbre();
    // lTrava takes the record's lock as another window would.
    ASSERT_TRUE(rex().lTrava(r)); // the row of another window holds it
    std::string code;
    long rec = r;
    int field = -1;
    bool written = true;
    // The refusal reports field 0 and raises the open-comment alert.
    EXPECT_FALSE(rex().lValidaGrava(code, com("1.1", "-1", 1, "Texto mudado aqui."), area, rec,
                                    field, true, false, written));
    EXPECT_FALSE(written);
    EXPECT_EQ(field, 0);
    EXPECT_EQ(alertas(messages_), std::vector<std::string>{cMsgComentarioAberto()});
    table::area(area)->goTo(r);
    EXPECT_EQ(cCampoDecripto(*table::area(area), "TEXTO"), "Texto original.");
    // The holder saves with the lock flag off.
    EXPECT_TRUE(rex().lValidaGrava(code, com("1.1", "-1", 1, "Texto mudado aqui."), area, rec,
                                   field, false, false, written));
    // The lock taken above is released before the area closes.
    rex().nDestrava(r);
    rex().lFecha(area);
}

// The deletion prompt quotes at most 1000 characters of the text and then adds "...". A
// 1500-character text therefore shows 1000 'a' characters.
TEST_F(ComentariosTest, DeletionPromptCutsTheTextAt1000) {
    const long r = novoRex(com("1.1", "-1", 1, std::string(1500, 'a')));
    ASSERT_GT(r, 0);
    const int area = rex().nAbre();
    ASSERT_TRUE(rex().lExclui(area, r));
    ASSERT_FALSE(messages_.empty());
    // The prompt is the last queued message. The alert filter is not used, so its kind is not
    // checked.
    EXPECT_EQ(messages_.back().texto,
              "Confirma a exclusão do comentário\r\r\""_w + std::string(1000, 'a') + "...\"?");
    table::area(area)->goTo(r);
    // The deleted record can still be reached by number and is marked deleted.
    EXPECT_TRUE(table::area(area)->deleted());
    rex().lFecha(area);
}

// Conta returns total, CVV-marked, strengths, CVV strengths, improvements and CVV improvements.
// Four comments give total 4, two strengths (signs 1 and 2), one improvement (sign 3) that is also
// the CVV one, and the sign-5 comment counted only in the total.
TEST_F(ComentariosTest, CountersAndConformity) {
    novoRex(com("1.1", "-1", 1, "Forte um aqui."));
    COMENTARIO vv = com("1.1", "-1", 3, "Melhoria um aqui.");
    vv.lCVV = true;
    novoRex(vv);
    novoRex(com("1.1", "-2", 5, "Não aplicável aqui."_w));
    novoRex(com("1.2", "-1", 2, "Forte dois aqui."));
    int t, v, pf, pfv, om, omv;
    rex().Conta(kEx, t, v, pf, pfv, om, omv);
    // The CVV comment has sign 3, so it counts once in v and once in omv, and pfv stays 0.
    EXPECT_EQ((std::vector<int>{t, v, pf, pfv, om, omv}), (std::vector<int>{4, 1, 2, 0, 1, 1}));
    rex().Conta(7, t, v, pf, pfv, om, omv);
    EXPECT_EQ(t, 0);
    int none, pfOnly, withOm, na;
    // Each topic falls in one bucket: 1.1-1 has a strength and an improvement, 1.1-2 only sign 5,
    // 1.2-1 only a strength, and 8.1-1 nothing. That gives one topic in each of the four buckets.
    rex().SitConfReqs({"1.1-1", "1.1-2", "1.2-1", "8.1-1"}, kEx, none, pfOnly, withOm, na);
    EXPECT_EQ((std::vector<int>{none, pfOnly, withOm, na}), (std::vector<int>{1, 1, 1, 1}));
    // Plan 2 topics of item 1.2: 1.2-1.
    rex().SitConfItem("1.2", kEx, none, pfOnly, withOm, na);
    // Topic 1.2-1 has only a strength, so it lands in pfOnly.
    EXPECT_EQ((std::vector<int>{none, pfOnly, withOm, na}), (std::vector<int>{0, 1, 0, 0}));
}

// A team group is the 5-digit examiner number, a 3-digit group number and a letter. An empty group
// takes the next number with letter a, while passing an existing group takes its next letter.
TEST_F(ComentariosTest, TeamCodesAndGroups) {
    const int area = ra().nAbre();
    // Saves a sign-1 comment with the given group and returns the group as the save left it, with
    // the code optionally returned as well.
    auto novo = [&](std::string group, std::string* code = nullptr) {
        std::string c;
        long rec = 0;
        int field = 0;
        bool written = false;
        EXPECT_TRUE(ra().lValidaGrava(c, group, "", "", com("1.1", "-1", 1, "Texto suficiente."),
                                      false, area, rec, field, true, false, false, written));
        if (code) *code = c;
        return group;
    };
    std::string code;
    // The first two empty-group saves get groups 001 and 002, and codes 001 and 002. Both ULTCODRA
    // and ULTGRUPORA then read 002.
    EXPECT_EQ(novo("", &code), "00012001a");
    EXPECT_EQ(code, "001");
    EXPECT_EQ(novo("", &code), "00012002a");
    EXPECT_EQ(code, "002");
    EXPECT_EQ(ult("ULTCODRA"), "002");
    EXPECT_EQ(ult("ULTGRUPORA"), "002");
    base().oCtrl->NovoValor("ULTGRUPORA", Value(std::string("006")));
    EXPECT_EQ(novo(""), "00012007a");
    // Reusing group 00012007a gives the next letter, b, and then c.
    EXPECT_EQ(novo("00012007a"), "00012007b");
    EXPECT_EQ(novo("00012007a"), "00012007c");
    // The test expects an empty next-group result for 00012099a.
    EXPECT_EQ(ra().cProxCodGrupo(kEx, "00012099a"), "");
    // No number left: saved with an empty group.
    base().oCtrl->NovoValor("ULTGRUPORA", Value(std::string("999")));
    // At counter 999 no group number is left. The comment is still saved, with an empty group.
    EXPECT_EQ(novo(""), "");
    EXPECT_EQ(table::area(area)->recCount(), 6);
    int t, v, ig, pf, pfv, om, omv;
    // All six saved comments have sign 1, so all six count as strengths and none as voided or
    // ignored.
    ra().Conta(t, v, ig, pf, pfv, om, omv);
    EXPECT_EQ((std::vector<int>{t, v, ig, pf, pfv, om, omv}),
              (std::vector<int>{6, 0, 0, 6, 0, 0, 0}));
    ra().lFecha(area);
}

// The opening text of a criterion's conclusion: its team comments signed ++ or --, not voided,
// item by item, strengths before improvements, then by topic and by group.
TEST_F(ComentariosTest, TheConclusionsOpeningTextTakesTheCriterionsStrongestComments) {
    const int area = ra().nAbre();
    auto novo = [&](const std::string& item, const std::string& topic, int sign,
                    const std::string& text, bool voided = false) {
        std::string code, group;
        long rec = 0;
        int field = 0;
        bool written = false;
        EXPECT_TRUE(ra().lValidaGrava(code, group, "", "", com(item, topic, sign, text), voided,
                                      area, rec, field, true, false, false, written))
            << text;
    };
    // A criterion with no team comments gives an empty text.
    EXPECT_EQ(ra().cIniConCrit("1"), "");
    // Leading blanks and trailing line breaks are trimmed from the text. Blank lines inside the
    // text, as in the sign-4 one, keep their inner line breaks.
    novo("1.1", "-2", 1, "  Forte em riscos.\r\n\r\n");
    // Sign 4 shows as "--" and sign 1 as "++". Signs 2, 3 and 5 and the voided comment stay out of
    // the text.
    novo("1.1", "-1", 4, "\r\nFraco em valores.\r\nSem método.  "_w);
    novo("1.1", "-1", 2, "Apenas um ponto forte.");
    novo("1.1", "-1", 3, "Apenas uma melhoria.");
    novo("1.1", "-1", 1, "Forte, mas anulado.", true);
    novo("1.2", "-1", 5, "Não se aplica aqui."_w);
    novo("1.2", "-1", 1, "Partes bem tratadas.");
    novo("8.1", "-1", 1, "De outro critério."_w);
    novo("1.1", "-1", 1, "Forte em valores.");
    novo("8.1", "-2", 4, "Lucro em queda.");
    ra().lFecha(area);
    // Entries are joined by a blank line. The 1.1-1 strength saved last still comes first, because
    // ordering goes by sign and topic rather than save order.
    EXPECT_EQ(ra().cIniConCrit("1"), "[1.1-1 ++] Forte em valores.\r\n\r\n"
                                     "[1.1-2 ++] Forte em riscos.\r\n\r\n"
                                     "[1.1-1 --] Fraco em valores.\r\nSem método.\r\n\r\n"
                                     "[1.2-1 ++] Partes bem tratadas."_w);
    EXPECT_EQ(ra().cIniConCrit("8"),
              "[8.1-1 ++] De outro critério.\r\n\r\n[8.1-2 --] Lucro em queda."_w);
    // Criterion 5 has no comments, so its text is empty.
    EXPECT_EQ(ra().cIniConCrit("5"), "");
}

// The test replaces oPonVer with a points table it can inspect. A text-only change leaves the
// points alone, and a sign change rewrites them. A topic change fails when a point is held.
// Deletion removes the points.
TEST_F(ComentariosTest, TeamCommentsMoveTheirPointsFirst) {
    auto pv = std::make_unique<PontosFalsos>();
    PontosFalsos& pontos = *pv;
    base().oPonVer = std::move(pv);
    const int area = ra().nAbre();
    std::string code, group;
    long rec = 0;
    int field = 0;
    bool written = false;
    COMENTARIO c = com("1.1", "-1", 2, "Texto suficiente.");
    ASSERT_TRUE(ra().lValidaGrava(code, group, "", "", c, false, area, rec, field, true, false,
                                  true, written));
    // Points are keyed by the 5-digit examiner number followed by the comment code, so both
    // inserted points belong to this comment.
    const std::string key = cStrN(kEx, 5) + code;
    pontos.pontos.insert({key, {"1.1-1", 2}});
    pontos.pontos.insert({key, {"1.1-1", 2}});
    // Only the text: the points stay.
    c.cTexto = "Texto suficiente mudado.";
    ASSERT_TRUE(ra().lValidaGrava(code, group, "", "", c, false, area, rec, field, true, false,
                                  true, written));
    // chamadas records each call to the points table and stays empty after a text-only save.
    EXPECT_TRUE(pontos.chamadas.empty());
    // The sign: the points move.
    c.nPFOM = 3;
    ASSERT_TRUE(ra().lValidaGrava(code, group, "", "", c, false, area, rec, field, true, false,
                                  true, written));
    for (const auto& [k, p] : pontos.pontos)
        EXPECT_EQ(p.second, 3);
    // A point held elsewhere: refused, nothing written, the slot free again.
    pontos.presos.insert(key);
    messages_.clear();
    c.cTopico = "-2";
    // presos marks the key as held, so moving the topic to -2 is refused with the alert and
    // nothing is written.
    EXPECT_FALSE(ra().lValidaGrava(code, group, "", "", c, false, area, rec, field, true, false,
                                   true, written));
    EXPECT_FALSE(written);
    EXPECT_EQ(
        alertas(messages_),
        std::vector<std::string>{
            "Não é possível atualizar os Pontos de Verificação associados a esse comentário RA.\rVerifique se eles estão abertos em outra janela."_w});
    table::area(area)->goTo(rec);
    // The record keeps its old topic.
    EXPECT_EQ(semBrancos(cCampo(*table::area(area), "CODCRIT")), "1.1-1");
    // lTrava succeeds, which shows the refused save released the record's lock.
    EXPECT_TRUE(ra().lTrava(rec));
    ra().nDestrava(rec);
    // Deletion with points: slot first, then the points, then the comment.
    pontos.presos.clear();
    // Once nothing holds the key, deletion removes both points with the comment.
    ASSERT_TRUE(ra().lExclui(area, rec));
    EXPECT_TRUE(pontos.pontos.empty());
    ra().lFecha(area);
}

// The wall clock reads t, so every save is stamped with a later time. Import copies new or
// later-changed individual comments into the depurated table and leaves situation-1 rows as they
// are.
TEST_F(ComentariosTest, ImportCopiesNewAndChangedKeepsTheRest) {
    int t = 0;
    auto relogio = [&t] { return static_cast<std::time_t>(1700000000 + t); };
    setWallClock(relogio);
    const long r1 = novoRex(com("1.1", "-1", 1, "Primeiro comentário."_w));
    ++t;
    novoRex(com("1.1", "-1", 3, "Segundo comentário."_w));
    ASSERT_GT(r1, 0);
    // Both comments are copied with situation 0, SELRA false and the same code and text.
    dep().ImportaREX();
    const int da = dep().nAbre();
    table::WorkArea& d = *table::area(da);
    ASSERT_EQ(d.recCount(), 2);
    d.goTo(1);
    EXPECT_EQ(cCampo(d, "CODREX"), "001");
    EXPECT_EQ(nCampo(d, "SITDEP"), 0);
    EXPECT_FALSE(d.fieldGet("SELRA").logical());
    EXPECT_EQ(cCampoDecripto(d, "TEXTO"), "Primeiro comentário."_w);
    // Nothing changed: nothing written.
    const std::string before = readFileBytes(dir_.path() / "COMDEP.DBF");
    // A second import finds nothing newer and leaves the file byte for byte the same.
    dep().ImportaREX();
    EXPECT_EQ(readFileBytes(dir_.path() / "COMDEP.DBF"), before);
    // Situation 1 keeps the depurated one; situation 0 follows a later individual save.
    std::string code;
    int field = 0;
    bool written = false;
    COMENTARIO c2 = com("1.1", "-1", 3, "Segundo comentário."_w);
    // Depurated record 2 is saved with situation 1.
    ASSERT_TRUE(dep().lValidaGrava(c2, 1, true, da, 2, field, true, false, written));
    // Jumping the clock by 10 makes the next individual saves later than both depurated rows.
    t += 10;
    const int ra = rex().nAbre();
    long rr = 1;
    ASSERT_TRUE(rex().lValidaGrava(code, com("1.1", "-1", 1, "Primeiro mudado."), ra, rr, field,
                                   true, false, written));
    rr = 2;
    ASSERT_TRUE(rex().lValidaGrava(code, com("1.1", "-1", 3, "Segundo mudado."), ra, rr, field,
                                   true, false, written));
    rex().lFecha(ra);
    // Row 1 (situation 0) takes the changed text. Row 2 (situation 1) keeps its own text.
    dep().ImportaREX();
    d.goTo(1);
    EXPECT_EQ(cCampoDecripto(d, "TEXTO"), "Primeiro mudado.");
    d.goTo(2);
    EXPECT_EQ(cCampoDecripto(d, "TEXTO"), "Segundo comentário."_w);
    EXPECT_EQ(nCampo(d, "SITDEP"), 1);
    // A deleted depurated comment comes back; one whose individual comment is gone stays.
    messages_.clear();
    // Deleting depurated row 1 does not stop the next import from copying that comment again.
    ASSERT_TRUE(dep().lExclui(da, 1));
    dep().ImportaREX();
    // The re-import appends a third row rather than reusing the deleted one.
    EXPECT_EQ(d.recCount(), 3);
    dep().lFecha(da);
    // An empty clock function ends the fake time for later tests.
    setWallClock({});
}

// nBmpSitRA reports the depurated row's standing against the team report. The test expects 1
// before linking and 9 once linked with no copy. It expects 10 after an equal copy and 11 after
// the copy's text changes.
TEST_F(ComentariosTest, CopyStatusOfDepuratedComments) {
    novoRex(com("1.1", "-1", 1, "Primeiro comentário."_w));
    dep().ImportaREX();
    const int da = dep().nAbre();
    table::WorkArea& d = *table::area(da);
    d.goTo(1);
    // nBmpSitRA takes no area, so the depurated area is selected before each call.
    EXPECT_EQ(dep().nBmpSitRA(), 1);
    ASSERT_TRUE(dep().lVinculaComRa());
    table::selectArea(da);
    EXPECT_EQ(dep().nBmpSitRA(), 9);
    // The copy into the team report.
    const int ar = ra().nAbre();
    const long rec = ra().nNovoRegistro(ar);
    ASSERT_GT(rec, 0);
    table::WorkArea& r = *table::area(ar);
    for (const char* f : {"NUMCAND", "NUMEX", "CODCRIT", "PFOM", "TEXTO"})
        r.fieldPut(f, d.fieldGet(f));
    // NUMCODREX, the examiner number plus code 001, ties the team row to the depurated row.
    r.fieldPut("NUMCODREX", Value(cStrN(kEx, 5) + "001"));
    r.commit();
    r.unlockRecord(rec);
    ra().nDestrava(rec);
    table::selectArea(da);
    EXPECT_EQ(dep().nBmpSitRA(), 10);
    r.lockRecord(rec);
    // Changing only the copy's enciphered text is enough to move the status from 10 to 11.
    r.fieldPut("TEXTO", Value::memo(CCRIPTO("Outro texto.")));
    r.commit();
    r.unlockRecord(rec);
    table::selectArea(da);
    EXPECT_EQ(dep().nBmpSitRA(), 11);
    ra().lFecha(ar);
    dep().DesvinculaComRa();
    // Unlinking drops the related-comment count to zero.
    EXPECT_EQ(dep().nComRaRel, 0);
    dep().lFecha(da);
}

TEST_F(ComentariosTest, FilterTexts) {
    // The filters are expression texts. An item filter matches CODCRIT starting with the item.
    EXPECT_EQ(cFiltroItem("1.1"), "at('1.1', CODCRIT) == 1");
    EXPECT_EQ(cFiltroLista("TODOS"), "lCodCritSelecionado(CODCRIT,'TODOS')");
    EXPECT_EQ(cFiltroListaDep("TODOS", {0, 1}),
              "lCodCritSelecionado(CODCRIT,'TODOS') .and. ascan({0,1},SITDEP) > 0");
    EXPECT_EQ(cFiltroItemDep("1.1", true), "at('1.1', CODCRIT) == 1 .and. lSitDepVisivel(SITDEP)");
    EXPECT_EQ(cFiltroItemDep("1.1", false), "at('1.1', CODCRIT) == 1");
    // A quote never reaches the expression; the criteria tree refuses such a list first.
    EXPECT_EQ(cFiltroLista("1.1') .or. .T. .or. ('"), ".F.");
    // lVrfLstCods refuses a code list with a quote and accepts blank-separated codes.
    EXPECT_FALSE(base().oCrit->lVrfLstCods("1.1'", nullptr, 0, -1, false));
    EXPECT_TRUE(base().oCrit->lVrfLstCods("1.1 1.2", nullptr, 0, -1, false));
    // The texts work as filters of the table.
    novoRex(com("1.1", "-1", 1, "Primeiro comentário."_w));
    novoRex(com("1.2", "-1", 1, "Segundo comentário."_w));
    const int area = rex().nAbre();
    // NtxTemp builds a temporary order on CODREX with the filter. Only the 1.2 comment passes, so
    // the walk counts one record.
    ASSERT_TRUE(rex().NtxTemp(area, "CODREX", cFiltroLista("1.2")));
    int n = 0;
    for (table::area(area)->goTop(); !table::area(area)->eof(); table::area(area)->skip())
        ++n;
    EXPECT_EQ(n, 1);
    rex().lFecha(area);
}

TEST_F(ComentariosTest, TheTextOnDiskIsEnciphered) {
    // The dump needs Perl with the XBase module. Without it the test fails here.
    ASSERT_EQ(std::system("perl -MXBase -e 1 2>/dev/null"), 0);
    const std::string text = "Avaliação da gestão."_w;
    ASSERT_GT(novoRex(com("1.1", "-1", 1, text)), 0);
    // The table's file path is taken first, and Fim is called before the external dump reads that
    // file.
    const std::string path = rex().cArqTabela();
    rex().Fim();
    const std::string script = fromPath(fixturePath("data/tests/xbase_dump.pl"));
    // The dump prints the named fields of each record in hex, separated by "|" and ended by a
    // newline.
    const std::string cmd = "perl '" + script + "' '" + path + "' NUMCAND TEXTO";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (std::size_t k; (k = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, k);
        pclose(p);
    }
    // Turns each byte into two lowercase hex digits. The buffer holds two digits plus the
    // terminator.
    auto hex = [](const std::string& s) {
        std::string h;
        char b[3];
        for (unsigned char ch : s) {
            std::snprintf(b, sizeof b, "%02x", ch);
            h += b;
        }
        return h;
    };
    // The row must carry the enciphered bytes right after the "-1" NUMCAND field.
    EXPECT_NE(out.find("|" + hex("-1") + "|" + hex(CCRIPTO(text)) + "\n"), std::string::npos)
        << out;
    // The plain text's bytes must appear nowhere in the file.
    EXPECT_EQ(out.find(hex(text)), std::string::npos);
    EXPECT_NE(CCRIPTO(text), text);
    // The fixture's comment object is dropped after Fim.
    copia->base.oComRex.reset();
}

// Each round injects one file fault at step k and raises k until a round where the fault no longer
// fires, so every failing step is covered. The stored text must always be wholly old or wholly
// new.
TEST_F(ComentariosTest, AFailingDiskLeavesOldOrNewTextAndNoSecondRecord) {
    const std::string velho = "Texto velho do comentário."_w;
    // A 700-character text plus accented letters, so the new text is longer than the old and not
    // plain ASCII.
    const std::string novo = std::string(700, 'n') + "ção"_w;
    const long r = novoRex(com("1.1", "-1", 1, velho));
    ASSERT_EQ(r, 1);
    // Both kinds of failure are tried in full, one after the other.
    for (const auto kind : {FileFaults::Kind::DiskFull, FileFaults::Kind::IoError}) {
        for (long k = 1;; ++k) {
            const int area = rex().nAbre();
            std::string code;
            long rec = r;
            int field = -1;
            bool written = false;
            messages_.clear();
            bool ok = false;
            bool fired = false;
            {
                // The faults are in force only inside this block, so checks and restores run on a
                // working disk.
                FileFaults faults(k, kind);
                ok = rex().lValidaGrava(code, com("1.1", "-1", 1, novo), area, rec, field, true,
                                        false, written);
                fired = faults.fired();
            }
            table::WorkArea& a = *table::area(area);
            a.goTo(r);
            const std::string stored = cCampoDecripto(a, "TEXTO");
            // Whether or not the save succeeded, the record never holds a mix of the two texts.
            EXPECT_TRUE(stored == velho || stored == novo) << k;
            // A failed save reports field 0, leaves written false and raises exactly one alert.
            if (!ok) {
                EXPECT_FALSE(written) << k;
                EXPECT_EQ(field, 0);
                EXPECT_EQ(alertas(messages_).size(), 1u) << k;
            }
            // Put the old text back for the next round.
            messages_.clear();
            // The old text is written back so every round starts from the same record.
            ASSERT_TRUE(rex().lValidaGrava(code, com("1.1", "-1", 1, velho), area, rec, field, true,
                                           false, written))
                << k << " " << (alertas(messages_).empty() ? "" : alertas(messages_)[0]);
            rex().lFecha(area);
            // A round where the fault never fired ran with no fault, so the loop ends.
            if (!fired) break;
        }
    }
    // A new comment under faults: the retry never makes a second record.
    for (long k = 1;; ++k) {
        // A new comment is saved under faults. The retry must leave exactly one 1.2-1 record,
        // whether or not the faulted save created one.
        const int area = rex().nAbre();
        table::WorkArea& a = *table::area(area);
        std::string code;
        long rec = 0;
        int field = -1;
        bool written = false;
        bool fired = false;
        long live = 0;
        {
            // This save is silent, and its result is not checked, because it may fail at any step.
            FileFaults faults(k, FileFaults::Kind::DiskFull);
            rex().lValidaGrava(code, com("1.2", "-1", 3, novo), area, rec, field, true, true,
                               written);
            fired = faults.fired();
        }
        // The retry passes rec as the faulted save left it.
        ASSERT_TRUE(rex().lValidaGrava(code, com("1.2", "-1", 3, novo), area, rec, field, true,
                                       true, written))
            << k;
        // Counts the records whose CODCRIT is 1.2-1. A faulted save followed by the retry must not
        // leave two.
        for (a.goTop(); !a.eof(); a.skip())
            if (semBrancos(cCampo(a, "CODCRIT")) == "1.2-1") ++live;
        EXPECT_EQ(live, 1) << k;
        // Take it away for the next round.
        for (a.goTop(); !a.eof(); a.skip())
            if (semBrancos(cCampo(a, "CODCRIT")) == "1.2-1") {
                // Each match is removed under its own lock so the next round starts clean.
                a.lockRecord(a.recNo());
                a.deleteRecord();
                a.unlockRecord(a.recNo());
            }
        a.commit();
        rex().lFecha(area);
        // Ends after a round in which no fault fired.
        if (!fired) break;
    }
}

// Deleting an examiner removes his individual and team comments and every point under his number.
// The points are removed comment by comment, then by a sweep over the whole examiner.
TEST_F(ComentariosTest, DeletingAnExaminerDeletesHisCommentsAndTheirPoints) {
    // Adds examiner 34 so there is a second examiner to delete.
    ASSERT_TRUE(base().oExam->lAtzExam(34, -1, "CD", "Nome", "", "", "", true, 0, 0, "", 0));
    ASSERT_GT(novoRex(com("1.1", "-1", 1, "Comentário do doze."_w)), 0);
    auto pv = std::make_unique<PontosFalsos>();
    // The points table is created in the folder before it replaces oPonVer.
    pv->criaTabela(folder(), kEx);
    PontosFalsos& pontos = *pv;
    base().oPonVer = std::move(pv);
    {
        // A second copy on the same folder, working as examiner 34, saves two individual comments
        // and two team comments. Its scope closes before the deletion.
        Copia outro(folder(), 34);
        for (int i = 0; i < 2; ++i) {
            const int a = outro.base.oComRex->nAbre();
            std::string code;
            long rec = 0;
            int field = 0;
            bool written = false;
            ASSERT_TRUE(outro.base.oComRex->lValidaGrava(
                code, com("1.1", "-1", 1, "Comentário do outro."_w), a, rec, field, true, true,
                written));
            outro.base.oComRex->lFecha(a);
            const int r = outro.base.oComRa->nAbre();
            std::string g;
            rec = 0;
            ASSERT_TRUE(outro.base.oComRa->lValidaGrava(
                code, g, "", "", com("1.1", "-1", 1, "Comentário do outro."_w), false, r, rec,
                field, true, true, false, written));
            outro.base.oComRa->lFecha(r);
            // Each team comment gets one point keyed by 34 and its code.
            pontos.pontos.insert({cStrN(34, 5) + code, {"1.1-1", 1}});
        }
    }
    pontos.pontos.insert({cStrN(34, 5) + "777", {"1.1-1", 1}}); // a point of no comment
    // The examiner's row is found by the 5-digit number and deleted by record number.
    const int area = base().oExam->nAbre();
    ASSERT_TRUE(lBusca(*table::area(area), cStrN(34, 5)));
    ASSERT_TRUE(base().oExam->lExclui(area, table::area(area)->recNo()));
    base().oExam->lFecha(area);
    // The call log shows one removal per comment code (001 and 002) and then a sweep for the whole
    // examiner. The sweep also takes the point of code 777, which has no comment.
    EXPECT_EQ(pontos.chamadas,
              (std::vector<std::string>{"exclui    34001/0", "exclui    34002/0", "exclui /34"}));
    EXPECT_TRUE(pontos.pontos.empty());
    int t, v, pf, pfv, om, omv;
    // Examiner 34 has no individual comments left, while the fixture examiner keeps his one.
    rex().Conta(34, t, v, pf, pfv, om, omv);
    EXPECT_EQ(t, 0);
    rex().Conta(kEx, t, v, pf, pfv, om, omv);
    EXPECT_EQ(t, 1);
    int ig;
    // Every team comment belonged to examiner 34, so the team table counts none.
    ra().Conta(t, v, ig, pf, pfv, om, omv);
    EXPECT_EQ(t, 0);
}

} // namespace
} // namespace vorlap::test

namespace vorlap::test {
namespace {

// The picture cell a table's column shows on one record: the cell number, or 0 when the
// column's value is not a cell of a picture sheet (a bare number is painted as a colour).
int celulaDe(SHAREDDBF& t, const std::string& column, long record) {
    // Opens its own area and goes to the record. If the record cannot be reached, the cell stays
    // 0.
    const int area = t.nAbre();
    // previous is declared before this area is selected, to keep the selection that was current.
    dados::AreaSelecionada previous;
    int cell = 0;
    if (table::WorkArea* a = table::area(area); a && a->goTo(record)) {
        table::selectArea(area);
        // anIndCampo yields the column's index. A missing column gives an empty Value, which
        // leaves the cell at 0.
        const std::vector<int> col = t.anIndCampo({column});
        const Value v = col.empty() ? Value() : t.bValor(col[0])({});
        // A cell is read only from an array whose element 1 is a VALORBITMAP object and whose
        // element 2 is a number.
        if (v.isArray() && v.size() >= 2 && v.at(1).isObject() &&
            dynamic_cast<VALORBITMAP*>(v.at(1).object().get()) && v.at(2).isNumber())
            cell = static_cast<int>(v.at(2).number());
    }
    t.lFecha(area);
    return cell;
}

// Writes one logical field into one record and commits it. Each step asserts, so the first failure
// stops the test.
void escreve(SHAREDDBF& t, long record, const char* field, bool value) {
    dados::AreaPropria a(t, 0);
    // goTo must succeed before the lock is taken, and the record is unlocked after the commit.
    ASSERT_TRUE(a->goTo(record));
    ASSERT_TRUE(a->lockRecord(record));
    a->fieldPut(field, Value(value));
    ASSERT_TRUE(a->commit());
    a->unlockRecord(record);
}

TEST_F(ComentariosTest, PictureColumnsShowCellsOfTheirSheets) {
    // Adds the fixture examiner's row so the USAPONT column has a record to show.
    ASSERT_TRUE(base().oExam->lAtzExam(kEx, -1, "AB", "Ana", "", "", "", true));
    long exam = 0;
    {
        dados::AreaPropria a(*base().oExam, 1);
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(kEx, 5)));
        exam = a->recNo();
    }
    const long rexRec = novoRex(com("1.1", "-1", 2, "Valores definidos."));
    ASSERT_GT(rexRec, 0);
    long raRec = 0;
    {
        // A team row is appended directly with IGNRA true, which gives the IGNRA column a record
        // without passing through validation.
        dados::AreaPropria a(ra(), 0);
        a->appendBlank();
        raRec = a->recNo();
        a->fieldPut("NUMEX", Value(kEx));
        a->fieldPut("IGNRA", Value(true));
        ASSERT_TRUE(a->commit());
        a->unlockRecord(raRec);
    }
    // Each case names a table, a column, a record, the logical field behind the column and the
    // cell expected for false and for true. For example, USAPONT shows cell 3 when false and cell
    // 2 when true.
    struct Caso {
        SHAREDDBF* tabela;
        const char* coluna;
        long registro;
        const char* campo; // written false, then true
        int falso, verdadeiro;
    } casos[] = {
        {base().oExam.get(), "USAPONT", exam, "USAPONT", 3, 2},
        {&rex(), "CVV", rexRec, "CVV", 1, 2},
        {&rex(), "DESTAQUE", rexRec, "DESTAQUE", 1, 2},
        {&ra(), "IGNRA", raRec, "IGNRA", 2, 3},
    };
    // Every column is written false and then true, and its cell is read after each write.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.coluna);
        escreve(*k.tabela, k.registro, k.campo, false);
        EXPECT_EQ(celulaDe(*k.tabela, k.coluna, k.registro), k.falso);
        escreve(*k.tabela, k.registro, k.campo, true);
        EXPECT_EQ(celulaDe(*k.tabela, k.coluna, k.registro), k.verdadeiro);
    }
}

} // namespace
} // namespace vorlap::test
