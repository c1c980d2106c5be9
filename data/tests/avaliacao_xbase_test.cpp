// The examiners', scores' and item scores' tables read back by an independent xBase reader
// (Debian's XBase perl module).

#include "data/base/registros.h"
#include "support/textutil.h"
#include "testsupport/data/avaliacaofixture.h"
#include "testsupport/data/xbasefixture.h"

namespace vorlap::test {
namespace {

using Leitura = LeituraXBase;

// Reads a table file through the external reader, asking for the given space-separated columns;
// the result holds the file's full field list and one row of text values per record.
Leitura le(const std::string& table, const std::string& columns) {
    return leXBase(table, columns);
}

using XBaseTest = AvaliacaoTest;

TEST_F(XBaseTest, TheThreeTablesReadBack) {
    // std::system returns 0 only when perl can load the XBase module, so a missing module fails
    // here with the package name, not later with unclear read errors.
    ASSERT_EQ(std::system("perl -MXBase -e 1 2>/dev/null"), 0)
        << "the XBase perl module (Debian package libdbd-xbase-perl) is missing";
    examinador(7, "ÁB"_w, "Joana Ávila"_w);
    // Examiner 8's values 12, 34, "1.1 8" and 14737663 turn up below in SEGSON, SEGSOFF, ITENS and
    // COR.
    ASSERT_TRUE(
        base.oExam->lAtzExam(8, -1, "CD", {}, {}, {}, {}, false, 12, 34, "1.1 8", 14737663));
    ASSERT_TRUE(base.oPonEx->lChkRegsEx(-1, 7));
    // The score written below, 87.5 with detail "{80,95}", is the value later read back from both
    // tables.
    EditorSimples frame;
    frame.perc = 87.5;
    frame.det = "{80,95}";
    {
        // Holds the lock on item 1.2's row for examiner 7 throughout the write, then unlocks and
        // closes.
        const int area = base.oPonEx->nAbre();
        table::area(area)->setOrder(1);
        ASSERT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(7, 5) + "1.2    "));
        const long r = table::area(area)->recNo();
        ASSERT_TRUE(base.oPonEx->lTrava(r));
        ASSERT_TRUE(base.oPonEx->lFimEdita(area, r, false, &frame, true));
        base.oPonEx->nDestrava(r);
        base.oPonEx->lFecha(area);
    }
    ASSERT_TRUE(base.oPonItem->lChkRegs(-1));
    ASSERT_TRUE(base.oPonItem->lAtualiza(-1, std::vector<int>{7}));
    {
        const int area = base.oPonItem->nAbre();
        // Item-score rows are keyed by candidate padded to 4 (NUMCAND is N:4) followed by the item
        // code padded to 7.
        ASSERT_TRUE(dados::lBusca(*table::area(area), dados::cStrN(-1, 4) + "1.2    "));
        const long r = table::area(area)->recNo();
        ASSERT_TRUE(base.oPonItem->lTrava(r));
        // The discussion text carries a CRLF and an accented letter, so the decrypted DISCU1
        // checks that both survive storage.
        ASSERT_TRUE(base.oPonItem->lFimEdita(area, r, 1, 0, &frame, "Discussão\r\nlonga"_w, true));
        base.oPonItem->nDestrava(r);
        base.oPonItem->lFecha(area);
    }

    const Leitura exam = le(file("EXAM.dbf"), "NUMEX INIEX NOMEX USAPONT SEGSON SEGSOFF ITENS COR");
    // fields lists every column of the file as name:type:length:decimals joined by '|', whatever
    // columns were requested.
    EXPECT_EQ(exam.fields, "NUMCAND:N:4:0|NUMEX:N:5:0|INIEX:C:4:0|NOMEX:C:40:0|TEL:C:20:0|"
                           "CIDADE:C:25:0|EMAIL:C:40:0|USAPONT:L:1:0|SEGSON:N:8:0|SEGSOFF:N:8:0|"
                           "ITENS:C:80:0|COR:N:8:0");
    ASSERT_EQ(exam.records.size(), 2u);
    const auto& e7 = exam.records[0];
    // Each record has one leading value before the requested columns, so requested column j sits
    // at index j+1 (here NUMEX is at index 1).
    EXPECT_EQ(e7[0], "0");
    EXPECT_EQ(e7[1], "7");
    // INIEX and NOMEX are stored encrypted; decrypted, they come back padded with spaces to their
    // widths of 4 and 40.
    EXPECT_EQ(CDECRIPTO(e7[2]), "ÁB  "_w);
    EXPECT_EQ(CDECRIPTO(e7[3]), dados::cPad("Joana Ávila"_w, 40));
    EXPECT_EQ(e7[4], "1");
    const auto& e8 = exam.records[1];
    EXPECT_EQ(e8[4], "0");
    EXPECT_EQ(e8[5], "12");
    EXPECT_EQ(e8[6], "34");
    EXPECT_EQ(CDECRIPTO(e8[7]), dados::cPad("1.1 8", 80));
    EXPECT_EQ(e8[8], "14737663");

    const Leitura ponex = le(file("PONEX.dbf"), "NUMCAND NUMEX CODCRIT PERC1 DETPON1 PERC2 DHATZ2");
    EXPECT_EQ(ponex.fields, "NUMCAND:N:4:0|NUMEX:N:5:0|CODCRIT:C:7:0|PERC1:N:5:1|DETPON1:C:200:0|"
                            "DHATZ1:C:14:0|PERC2:N:5:1|DETPON2:C:200:0|DHATZ2:C:14:0");
    ASSERT_EQ(ponex.records.size(), 3u);
    EXPECT_EQ(ponex.records[1][1], "-1");
    EXPECT_EQ(ponex.records[1][3], "1.2");
    EXPECT_EQ(ponex.records[1][4], "87.5");
    EXPECT_EQ(ponex.records[1][5], "{80,95}");
    // PERC2 holds the same 87.5 as PERC1.
    EXPECT_EQ(ponex.records[1][6], "87.5");
    EXPECT_EQ(ponex.records[0][4], "-1"); // the reader gives numbers as numbers

    const Leitura item =
        le(file("PONITEM.dbf"), "CODCRIT MED MDNA VAR MEDSIGMA PERCC1 PERCC3 DISCU1");
    EXPECT_EQ(item.fields.substr(0, 61),
              "NUMCAND:N:4:0|CODCRIT:C:7:0|PONTOSMAX:N:5:1|MED:N:5:1|MEDPOND");
    EXPECT_EQ(item.fields.find("PERCEX"), std::string::npos); // computed, not stored
    ASSERT_EQ(item.records.size(), 3u);
    const auto& i12 = item.records[1];
    EXPECT_EQ(i12[1], "1.2");
    // With a single examiner score of 87.5, every computed column read here is 87.5 apart from
    // VAR, which is 0.
    EXPECT_EQ(i12[2], "87.5");
    EXPECT_EQ(i12[3], "87.5");
    EXPECT_EQ(i12[4], "0");
    EXPECT_EQ(i12[5], "87.5");
    EXPECT_EQ(i12[6], "87.5");
    EXPECT_EQ(i12[7], "87.5");
    EXPECT_EQ(CDECRIPTO(i12[8]), "Discussão\r\nlonga"_w);
    EXPECT_EQ(item.records[0][2], "-1");
}

} // namespace
} // namespace vorlap::test
