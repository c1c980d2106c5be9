// The evaluation team: look-ups, record writes, deletion, working time and the protection of
// colleagues' initials.

#include "data/base/registros.h"
#include "data/base/termos.h"
#include "support/textutil.h"
#include "testsupport/data/avaliacaofixture.h"

#include <chrono>
#include <thread>

namespace vorlap::test {
namespace {

using ExamTest = AvaliacaoTest;

// No record numbered 5 is written in this test, so each look-up answers its own fallback: four
// blanks for the initials, an empty name, candidate -1 and a fixed colour value.
TEST_F(ExamTest, MissingExaminersAnswerTheirEmptyValues) {
    EXPECT_EQ(base.oExam->cIniciais(5), "    ");
    // Number -1 gets a fixed marker instead of the four blanks that an absent positive number
    // gets.
    EXPECT_EQ(base.oExam->cIniciais(-1), "(sw)");
    EXPECT_EQ(base.oExam->nCorEx(5), 16777215);
    EXPECT_EQ(base.oExam->nCandEx(5), -1);
    EXPECT_EQ(base.oExam->cNomeEx(5), "");
    EXPECT_FALSE(base.oExam->lExisteExam(5));
}

TEST_F(ExamTest, PersonalDataAreStoredEncipheredAndReadBack) {
    examinador(7, "ab", "Joana Ávila"_w);
    // Initials are kept as typed here ("ab", not uppercased) and padded to four characters.
    EXPECT_EQ(base.oExam->cIniciais(7), "ab  ");
    EXPECT_EQ(dados::semBrancosDireita(base.oExam->cNomeEx(7)), "Joana Ávila"_w);
    // The record's candidate is -1 (checked on the next line), and asking with 3 instead of -1
    // makes the look-up fail.
    EXPECT_TRUE(base.oExam->lExisteExam(7, -1));
    EXPECT_FALSE(base.oExam->lExisteExam(7, 3));
    EXPECT_EQ(base.oExam->nCandEx(7), -1);
    // A private area reads the raw, enciphered columns directly; lBusca seeks the key built by
    // cStrN(7, 5).
    dados::AreaPropria a(*base.oExam);
    ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(7, 5)));
    // Every enciphered column holds the cipher of its padded text: blanks become 0xEE.
    const std::string tel = a->fieldGet("TEL").text();
    // TEL was never given, yet it holds the cipher of twenty spaces rather than of an empty
    // string, so an unset column still fills its whole width.
    EXPECT_EQ(tel, CCRIPTO(std::string(20, ' ')));
    EXPECT_EQ(static_cast<unsigned char>(tel[0]), 0xEE);
    // The name is padded to forty characters before encipherment, so the stored column equals
    // CCRIPTO of the padded text.
    EXPECT_EQ(a->fieldGet("NOMEX").text(), CCRIPTO(dados::cPad("Joana Ávila"_w, 40)));
}

TEST_F(ExamTest, AHeldReadingAreaReadsWhatAnotherCopyWrote) {
    examinador(7, "AB", "Joana");
    // In lAtzExam, {} leaves a column as stored; this call writes only the designated items "1.1"
    // and colour 111.
    ASSERT_TRUE(base.oExam->lAtzExam(7, {}, {}, {}, {}, {}, {}, {}, {}, {}, "1.1", 111));
    const std::size_t before = base.oExam->anArea.size();
    // The first SeguraLeitura opens one reading area and the second only counts another holder, so
    // the area list grows by one, not two.
    base.oExam->SeguraLeitura();
    base.oExam->SeguraLeitura(); // a second reader shares the area
    EXPECT_EQ(base.oExam->anArea.size(), before + 1);
    EXPECT_EQ(base.oExam->cIniciais(7), "AB  ");
    EXPECT_EQ(base.oExam->nCorEx(7), 111);
    {
        // A second copy on the same folder rewrites examiner 7; the reads that follow must show
        // its values through the already held area.
        OutraCopia other(folder(), 7);
        ASSERT_TRUE(
            other.base.oExam->lAtzExam(7, {}, "CD", "Clara", {}, {}, {}, {}, {}, {}, "8.1", 222));
        other.base.Fim();
    }
    EXPECT_EQ(base.oExam->cIniciais(7), "CD  ");
    EXPECT_EQ(dados::semBrancosDireita(base.oExam->cNomeEx(7)), "Clara");
    EXPECT_EQ(base.oExam->cItensDesig(7), "8.1");
    EXPECT_EQ(base.oExam->nCorEx(7), 222);
    // An absent number still answers its fallbacks while the area is held.
    EXPECT_EQ(base.oExam->cIniciais(5), "    ");
    EXPECT_EQ(base.oExam->nCorEx(5), 16777215);
    // The first release only drops a holder; the area closes on the second.
    base.oExam->SoltaLeitura();
    EXPECT_EQ(base.oExam->anArea.size(), before + 1);
    base.oExam->SoltaLeitura();
    EXPECT_EQ(base.oExam->anArea.size(), before);
    // The release count stops at zero, and later look-ups still work by opening their own area.
    base.oExam->SoltaLeitura(); // one release too many: nothing
    EXPECT_EQ(base.oExam->cIniciais(7), "CD  ");
    // The caller's area stays selected through a hold and a look-up.
    const int mine = base.oPonEx->nAbre();
    {
        // Leitura holds the reading area for its scope and releases it when destroyed.
        const EXAMDBF::Leitura hold(base.oExam.get());
        EXPECT_EQ(base.oExam->cIniciais(7), "CD  ");
        EXPECT_EQ(table::selectedArea(), mine);
    }
    EXPECT_EQ(table::selectedArea(), mine);
    base.oPonEx->lFecha(mine);
}

TEST_F(ExamTest, ANewRecordFromAFewValuesHoldsEncipheredBlanks) {
    // A new record made from a flag, items and colour alone gets enciphered blanks in each
    // personal column, so deciphering and trimming gives an empty string.
    ASSERT_TRUE(base.oExam->lAtzExam(9, {}, {}, {}, {}, {}, {}, true, {}, {}, "1.1", 123));
    dados::AreaPropria a(*base.oExam);
    ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(9, 5)));
    for (const char* c : {"INIEX", "NOMEX", "TEL", "CIDADE", "EMAIL"})
        EXPECT_EQ(dados::semBrancos(dados::cCampoDecripto(*a, c)), "") << c;
    EXPECT_EQ(base.oExam->cItensDesig(9), "1.1");
}

// {} keeps a stored value, but false is a real value: the second call clears the flag, which drops
// 7 from anNumExPont.
TEST_F(ExamTest, OnlyTheValuesGivenAreChanged) {
    examinador(7, "AB", "Joana");
    ASSERT_TRUE(
        base.oExam->lAtzExam(7, -1, "AB", "Joana", "555", "Recife", "j@x", true, 10, 20, "1.1", 5));
    ASSERT_TRUE(base.oExam->lAtzExam(7, {}, {}, {}, {}, {}, {}, false, {}, {}, "8.1", 777));
    EXPECT_EQ(base.oExam->cIniciais(7), "AB  ");
    EXPECT_EQ(dados::semBrancosDireita(base.oExam->cNomeEx(7)), "Joana");
    EXPECT_EQ(base.oExam->cItensDesig(7), "8.1");
    EXPECT_EQ(base.oExam->nCorEx(7), 777);
    EXPECT_TRUE(base.oExam->anNumExPont(-1).empty());
    int count = 0;
    double on = 0, off = 0;
    // Conta gives the record count and the sums of on and off seconds; the single record gives 1,
    // 10 and 20.
    base.oExam->Conta(count, on, off);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(on, 10);
    EXPECT_EQ(off, 20);
    dados::AreaPropria a(*base.oExam);
    ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(7, 5)));
    EXPECT_EQ(dados::semBrancosDireita(dados::cCampoDecripto(*a, "TEL")), "555");
    EXPECT_EQ(dados::semBrancosDireita(dados::cCampoDecripto(*a, "CIDADE")), "Recife");
}

TEST_F(ExamTest, NumberZeroIsNoExaminer) {
    // Number zero is refused both by the write and by the dialog check, and the check shows the
    // mandatory-number alert.
    EXPECT_FALSE(base.oExam->lAtzExam(0, -1, "ZZ"));
    EXPECT_FALSE(base.oExam->lVrfEdita("ZZ", nullptr, 0, nullptr, true));
    EXPECT_EQ(shown(Mensagem::Tipo::Alerta).back(), "O número do Avaliador é mandatório."_w);
}

TEST_F(ExamTest, ListsAreInNumberOrder) {
    examinador(30, "CC", "Carla");
    examinador(10, "AA", "Ana", false);
    examinador(20, "BB", "Bia");
    // Records written as 30, 10, 20 come back sorted; anNumExPont leaves out 10, whose flag was
    // false.
    EXPECT_EQ(base.oExam->anNumExCand(-1), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(base.oExam->anNumExPont(-1), (std::vector<int>{20, 30}));
    std::vector<int> numbers;
    std::vector<std::string> texts;
    // With true each text is the five-digit number and the name; with false, the number and the
    // initials.
    base.oExam->Examinadores(numbers, texts, -1, true);
    EXPECT_EQ(numbers, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(texts.front(), "00010 - Ana");
    base.oExam->Examinadores(numbers, texts, -1, false);
    EXPECT_EQ(texts.back(), "00030 - CC");
}

// The rules are checked in order, so each case shows only the first failure: blank initials, then
// number zero, then a number already in use when novo is true; the same number passes when
// editing.
TEST_F(ExamTest, TheDialogChecksItsFieldsInOrder) {
    examinador(7, "AB");
    struct Caso {
        std::string ini;
        int num;
        bool novo;
        const char* message; // nullptr: accepted
    } casos[] = {
        {"", 0, true, "As iniciais do Avaliador são mandatórias."},
        {" ", 8, true, "As iniciais do Avaliador são mandatórias."},
        {"XY", 0, true, "O número do Avaliador é mandatório."},
        {"XY", 7, true, "Já existe um Avaliador cadastrado com esse número."},
        {"XY", 7, false, nullptr},
        {"XY", 8, true, nullptr},
    };
    for (const Caso& c : casos) {
        // Clearing the messages lets each case expect exactly one alert.
        messages_.clear();
        const bool ok = base.oExam->lVrfEdita(c.ini, nullptr, c.num, nullptr, c.novo);
        EXPECT_EQ(ok, c.message == nullptr) << c.ini << c.num;
        if (c.message) {
            ASSERT_EQ(shown(Mensagem::Tipo::Alerta).size(), 1u);
            EXPECT_EQ(shown(Mensagem::Tipo::Alerta)[0], fromUtf8(c.message));
        }
    }
}

// The owner's record is made with the colour NCOREXPADRAO(1), and its initials " ab" come back
// without the leading blank, uppercased and padded: "AB  ".
TEST_F(ExamTest, TheCreatorsRecordGetsTheFirstColourAndCandidateMinusOne) {
    const int area = base.oExam->nAbre();
    ASSERT_TRUE(base.oExam->lFimEdita(area, 0, kDono, " ab", "Nome", "", "", "", true,
                                      NCOREXPADRAO(1), true));
    base.oExam->lFecha(area);
    EXPECT_EQ(base.oExam->nCorEx(kDono), 14737663);
    EXPECT_EQ(base.oExam->nCandEx(kDono), -1);
    EXPECT_EQ(base.oExam->cIniciais(kDono), "AB  ");
    // A second record under the same number is refused and nothing is added.
    const int again = base.oExam->nAbre();
    // A new record with a number already stored is refused, and the list still holds one number.
    EXPECT_FALSE(base.oExam->lFimEdita(again, 0, kDono, "CD", "Outro", "", "", "", true, 1, true));
    base.oExam->lFecha(again);
    EXPECT_EQ(base.oExam->anNumExCand(-1).size(), 1u);
}

// The owner is refused with an alert naming him, before any confirmation is asked.
TEST_F(ExamTest, TheOwnerCannotBeDeleted) {
    examinador(kDono, "DN", "Dono da Pasta");
    const int area = base.oExam->nAbre();
    table::area(area)->goTop();
    EXPECT_FALSE(base.oExam->lExclui(area, table::area(area)->recNo()));
    base.oExam->lFecha(area);
    ASSERT_EQ(shown(Mensagem::Tipo::Alerta).size(), 1u);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Alerta)[0],
        "\"Dono da Pasta\" é o criador desta avaliação e, portanto, não pode ser excluído."_w);
    EXPECT_TRUE(shown(Mensagem::Tipo::Confirmacao).empty());
}

// lChkRegsEx(-1, n) gives examiner n score records; deleting 7 asks for confirmation, then removes
// only 7's scores, and the owner keeps his three.
TEST_F(ExamTest, DeletingAnExaminerTakesHisScores) {
    examinador(7, "AB", "Joana");
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 7));
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, kDono));
    const int area = base.oExam->nAbre();
    ASSERT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(7, 5)));
    EXPECT_TRUE(base.oExam->lExclui(area, table::area(area)->recNo()));
    base.oExam->lFecha(area);
    ASSERT_EQ(shown(Mensagem::Tipo::Confirmacao).size(), 1u);
    EXPECT_NE(shown(Mensagem::Tipo::Confirmacao)[0].find(
                  "Caso confirme, todo os comentários, pontuações"_w),
              std::string::npos);
    EXPECT_FALSE(base.oExam->lExisteExam(7));
    int total = 0, empty = 0;
    base.oPonEx->Conta(7, -1, false, false, total, empty);
    EXPECT_EQ(total, 0);
    base.oPonEx->Conta(kDono, -1, false, false, total, empty);
    EXPECT_EQ(total, 3);
}

// A one-byte COMREX.DBF that the deletion cannot clean makes it refuse everything: examiner 7 and
// his three scores all remain.
TEST_F(ExamTest, DeletionIsRefusedWhileAnotherTableCannotBeCleaned) {
    examinador(7, "AB", "Joana");
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 7));
    ASSERT_TRUE(writeFileBytes(dir_ / "COMREX.DBF", "x"));
    const int area = base.oExam->nAbre();
    ASSERT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(7, 5)));
    EXPECT_FALSE(base.oExam->lExclui(area, table::area(area)->recNo()));
    base.oExam->lFecha(area);
    EXPECT_TRUE(base.oExam->lExisteExam(7));
    int total = 0, empty = 0;
    base.oPonEx->Conta(7, -1, false, false, total, empty);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(
        shown(Mensagem::Tipo::Alerta).back(),
        "Existem dados vinculados ao Avaliador que possivelmente estão abertos para edição. Feche todas as outras janelas do Vorlane para poder acionar a exclusão desse Avaliador."_w);
}

// An area left open on the scores blocks the deletion; it is closed only after lExclui answers.
TEST_F(ExamTest, DeletionIsRefusedWhileTheScoresAreOpen) {
    examinador(7, "AB", "Joana");
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 7));
    const int scores = base.oPonEx->nAbre();
    const int area = base.oExam->nAbre();
    ASSERT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(7, 5)));
    EXPECT_FALSE(base.oExam->lExclui(area, table::area(area)->recNo()));
    base.oExam->lFecha(area);
    base.oPonEx->lFecha(scores);
    EXPECT_TRUE(base.oExam->lExisteExam(7));
}

TEST_F(ExamTest, WorkingTimeCountsWholeSeconds) {
    examinador(kDono, "DN");
    // The stored on and off seconds are 100 and 50; IniSegsOn loads them into nSegsOn and
    // nSegsOff.
    ASSERT_TRUE(base.oExam->lAtzExam(kDono, {}, {}, {}, {}, {}, {}, {}, 100, 50));
    base.oExam->IniSegsOn();
    EXPECT_EQ(base.oExam->nSegsOn, 100);
    EXPECT_EQ(base.oExam->nSegsOff, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    double on = 0;
    // Only whole seconds since nSegsAnt are added, so 0.4 s leaves on at 100.
    base.oExam->AtzSegsOnOff(on);
    EXPECT_EQ(on, 100);        // 0.4 s adds nothing
    // Lowering nSegsAnt by three makes three whole seconds elapse: on becomes 100 + 3 = 103, while
    // off is written as the caller gave it (70), and Conta reads both back.
    base.oExam->nSegsAnt -= 3; // three seconds ago
    double off = 70;
    base.oExam->AtzSegsOnOff(on, off);
    EXPECT_EQ(on, 103);
    EXPECT_EQ(off, 70);
    int count = 0;
    double sumOn = 0, sumOff = 0;
    base.oExam->Conta(count, sumOn, sumOff);
    EXPECT_EQ(sumOn, 103);
    EXPECT_EQ(sumOff, 70);
}

// While the record is locked, the caller still gets the elapsed 0 + 5 seconds, but SEGSON in the
// record stays 0.
TEST_F(ExamTest, AHeldRecordKeepsItsTime) {
    examinador(kDono, "DN");
    base.oExam->IniSegsOn();
    dados::AreaPropria a(*base.oExam);
    ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(kDono, 5)));
    ASSERT_TRUE(base.oExam->lTrava(a->recNo()));
    base.oExam->nSegsAnt -= 5;
    double on = 0;
    base.oExam->AtzSegsOnOff(on);
    EXPECT_EQ(on, 5);
    EXPECT_EQ(dados::nCampo(*a, "SEGSON"), 0);
    base.oExam->nDestrava(a->recNo());
}

// --- protection --------------------------------------------------------------------------------

TEST_F(ExamTest, ProtectionNeedsMoreThanTwoExaminers) {
    examinador(kDono, "DN", "Dono");
    examinador(7, "AB", "Joana");
    // With only the owner and one other examiner, the wish is stored (ProtegeIniExSeNec) but not
    // put into effect, and no message is shown.
    ATZPROTINIEX(true, 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(LPROTEGEEX(7));
    EXPECT_TRUE(base.oCtrl->uValor("ProtegeIniExSeNec").logical());
    EXPECT_FALSE(base.oCtrl->uValor("ProtegeIniExEfet").logical());

    examinador(8, "CD", "Carla");
    // {} re-applies the stored wish; a third examiner makes the protection take effect, with an
    // information message.
    ATZPROTINIEX({}, 1); // the stored wish
    ASSERT_EQ(shown(Mensagem::Tipo::Informacao).size(), 1u);
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao)[0].rfind(
                  "Atenção!\r\rOs dados pessoais dos integrantes da equipe serão inibidos"_w, 0),
              0u);
    // Protected examiners get substitutes in order of request, AAA then BBB, while the owner is
    // never protected and keeps "DN  ".
    EXPECT_TRUE(LPROTEGEEX(7));
    EXPECT_FALSE(LPROTEGEEX(kDono));
    EXPECT_EQ(CINIEXPROTEGIDA(7), "AAA");
    EXPECT_EQ(CINIEXPROTEGIDA(8, "CD"), "BBB");
    EXPECT_EQ(CINIEXPROTEGIDA(kDono), "DN  ");
    EXPECT_EQ(CSTRINGPROTEGIDA(7, "Joana"), "(não disponível)"_w);
    // With true, the substitute text is cut to the original's length: "Joana" has five characters,
    // so "(não " is kept.
    EXPECT_EQ(CSTRINGPROTEGIDA(7, "Joana", true), "(não "_w);
    EXPECT_EQ(CSTRINGPROTEGIDA(kDono, "Dono", true), "Dono");
    EXPECT_EQ(dados::semBrancosDireita(base.oExam->cNomeEx(7)),
              "Joana"); // the table itself answers

    messages_.clear();
    // Turning protection off shows its own message and lifts it for examiner 7.
    ATZPROTINIEX(false, 2);
    ASSERT_EQ(shown(Mensagem::Tipo::Informacao).size(), 1u);
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao)[0].rfind(
                  "As iniciais reais e demais dados pessoais dos Avaliadores"_w, 0),
              0u);
    EXPECT_FALSE(LPROTEGEEX(7));
}

TEST_F(ExamTest, ProtectedInitialsAreCalledFromIndexTexts) {
    examinador(kDono, "DN");
    examinador(7, "AB");
    examinador(8, "CD");
    ATZPROTINIEX(true, 1);
    const int area = base.oExam->nAbre();
    // The temporary index evaluates cIniExProtegida for each record, so records sort by the
    // substitutes, not by the stored initials.
    ASSERT_TRUE(base.oExam->NtxTemp(area, "cIniExProtegida(NUMEX, cDecripto(INIEX))"));
    table::WorkArea* a = table::area(area);
    std::vector<int> order;
    for (a->goTop(); !a->eof(); a->skip())
        order.push_back(static_cast<int>(dados::nCampo(*a, "NUMEX")));
    // "AAA" (7), "BBB" (8), "DN" (owner)
    EXPECT_EQ(order, (std::vector<int>{7, 8, kDono}));
    base.oExam->lFecha(area);
}

// Each new number takes the next three-letter substitute, a repeated number gets its first one
// back, and 0 gets an empty string.
TEST_F(ExamTest, SubstituteInitialsFollowTheOrderOfRequest) {
    struct Caso {
        int pedido;
        std::string esperado;
    } casos[] = {{500, "AAA"}, {501, "BBB"}, {502, "CCC"}, {503, "DDD"}, {500, "AAA"}, {0, ""}};
    for (const Caso& c : casos)
        EXPECT_EQ(CINIEXFACIL(c.pedido), c.esperado) << c.pedido;
    // Requests 504 to 524 take the fifth to twenty-fifth substitutes.
    for (int n = 504; n < 525; ++n)
        CINIEXFACIL(n);
    EXPECT_EQ(CINIEXFACIL(525), "ZZZ"); // the 26th
    EXPECT_EQ(CINIEXFACIL(526), "[[["); // the 27th: nothing limits the table
    EXPECT_EQ(CINIEXFACIL(), "");
}

TEST_F(ExamTest, TheStoredTableSurvivesAndItsCutLastPairIsDropped) {
    // The assigned pairs are kept in the control table under "TabIniFacil", so after the call with
    // no argument, 501 still reads BBB.
    CINIEXFACIL(500);
    CINIEXFACIL(501);
    CINIEXFACIL(); // forgotten: read again from the control table
    EXPECT_EQ(CINIEXFACIL(501), "BBB");
    // A stored last pair without its text is dropped on reading, so 501 is assigned again and,
    // with one pair left, gets BBB.
    ASSERT_TRUE(base.oCtrl->NovoValor("TabIniFacil", Array{Array{500, "AAA"}, Array{501}}));
    CINIEXFACIL();
    EXPECT_EQ(CINIEXFACIL(501), "BBB"); // the broken pair dropped, 501 new again
}

} // namespace
} // namespace vorlap::test
