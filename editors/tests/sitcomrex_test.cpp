/*
 * Tests AvaliaSitComRex, which takes the required topics, a wildcard code and the comments' topic
 * codes, and flags missing topics and an excess of comments. nCelula turns those flags into a cell
 * number. Also tests the tip sentences cDicaSitComRex builds from the flags.
 */
#include "editors/sitcomrex.h"
#include "support/text1252.h"

#include <gtest/gtest.h>

using namespace vorlap;

namespace {

// repeat(three, 2) yields the three codes twice, six in all.
std::vector<std::string> repeat(const std::vector<std::string>& codes, int times) {
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), codes.begin(), codes.end());
    return out;
}

// Six comments over three topics pass, but seven are excess, while five over two topics pass. A
// comment off the listed topics leaves a topic missing, a matching wildcard covers all topics, and
// an empty topic list misses nothing. In every case the cell is 2 when a flag is set and 1
// otherwise.
TEST(SitComRex, CountsAgainstTheRequiredTopics) {
    const std::vector<std::string> three{"1.1-1", "1.1-2", "1.1-3"};
    struct Case {
        std::vector<std::string> topics;
        std::string wildcard;
        std::vector<std::string> comments;
        bool missing, excess;
        int cell;
    } cases[] = {
        {three, "", repeat(three, 2), false, false, 1}, // 6 of 3 topics
        {three, "",
         [&] {
             auto c = repeat(three, 2);
             c.push_back("1.1-1");
             return c;
         }(),
         false, true, 2}, // 7
        {{"1.1-1", "1.1-2"}, "", {"1.1-1", "1.1-2", "1.1-2", "1.1-2", "1.1-2"}, false, false, 1},
        {three, "", {}, true, false, 2}, // none at all
        {three, "", {"1.1-1", "1.1-2"}, true, false, 2},
        {three, "", {"1.1-9"}, true, false, 2},       // off the topics
        {three, "1.1-*", {"1.1-*"}, false, false, 1}, // wildcard covers
        {{}, "", {"1.1"}, false, false, 1},
    };
    for (const Case& c : cases) {
        const SitComRex s = AvaliaSitComRex(c.topics, c.wildcard, c.comments);
        EXPECT_EQ(s.lFaltaTopico, c.missing) << c.comments.size();
        EXPECT_EQ(s.lExcesso, c.excess) << c.comments.size();
        EXPECT_EQ(s.nCelula(), c.cell) << c.comments.size();
    }
}

// Without flags, the tip says all topics are covered. Excess alone opens with "Atenção:". With
// both flags, the missing-topics line comes before the excess line, joined by "\r".
TEST(SitComRex, TipTexts) {
    SitComRex s;
    EXPECT_EQ(cDicaSitComRex(s, "1.1", "todos os tópicos"_w, "do item", "o item"),
              "Você forneceu comentários para todos os tópicos do item 1.1, sem exagerar na "
              "quantidade."_w);
    s.lExcesso = true;
    EXPECT_EQ(cDicaSitComRex(s, "1.1", "todos os tópicos"_w, "do item", "o item"),
              "Atenção:\rVocê forneceu um número elevado de comentários para o item 1.1."_w);
    s.lFaltaTopico = true;
    EXPECT_EQ(cDicaSitComRex(s, "1.1", "todos os tópicos"_w, "do item", "o item"),
              "Atenção:\rVocê não forneceu comentários para todos os tópicos do item 1.1.\r"
              "Você forneceu um número elevado de comentários para o item 1.1."_w);
}

} // namespace
