/*
 * Checks the whole-percentage rounding against worked fractions, and both shapes of the comment
 * value lines: three lines when some comments are marked for the visit, one line with the note
 * when none are.
 */
#include "scoring/totais.h"
#include "support/text1252.h"

#include <gtest/gtest.h>

using namespace vorlap;

namespace {

TEST(Totais, PercentagesRoundHalfAwayFromZero) {
    struct Case {
        long n, total, p;
    } cases[] = {{2, 3, 67},  {1, 3, 33}, {1, 8, 13},  {3, 8, 38}, {1, 200, 1},
                 {1, 201, 0}, {0, 5, 0},  {5, 5, 100}, {1, 0, 0}};
    // 1/200 is exactly half a percent and rounds up to 1, while 1/201 is just under half and gives
    // 0.
    for (const Case& c : cases)
        EXPECT_EQ(nPercInteiro(c.n, c.total), c.p) << c.n << "/" << c.total;
}

TEST(Totais, VisitLines) {
    EXPECT_EQ(acTotaisComentarios(10, 3, 2, 1),
              (std::vector<std::string>{
                  "10", "Do total de 3 comentário(s) assinalado(s) para verificar na visita,"_w,
                  "67% (2) é (são) de PF(s) e 33% (1) é (são) de OM(s)."_w}));
    EXPECT_EQ(acTotaisComentarios(4, 0, 0, 0),
              (std::vector<std::string>{
                  "4    (Não há comentários assinalados para verificar na visita)"_w}));
}

} // namespace
