#include "support/text1252.h"
#include "support/textutil.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace vorlap;

TEST(BitOperations, FoldLeftToRight) {
    EXPECT_EQ(NAND(5), 5);
    EXPECT_EQ(NAND(12, 10, 6), 0);
    EXPECT_EQ(NOR(1, 2, 4), 7);
    EXPECT_EQ(NXOR(6, 3), 5);
    EXPECT_EQ(NNOT(0), -1);
    EXPECT_LT(NOR(static_cast<std::int32_t>(0x80000000u), 1), 0); // top bit set is negative
}

TEST(TrimCrLf, SystemBuffersAndBlankTexts) {
    std::string buffer = std::string("C:\\DADOS") + '\0' + std::string(252, ' ');
    ASSERT_EQ(buffer.size(), 261u);
    EXPECT_EQ(CTRIMCRLF(buffer), "C:\\DADOS");
    EXPECT_EQ(CTRIMCRLF(""), "");
    EXPECT_EQ(CTRIMCRLF(std::string(" \r\n\0 \0", 6)), "");
    EXPECT_EQ(CTRIMCRLF(std::string("\0ab\0", 4)), std::string("\0ab", 3));
    EXPECT_EQ(CTRIMCRLF("\r\n  x y \r\n"), "x y");
    EXPECT_EQ(C_UTIL_NCRLFSPCESQ(nullptr, 5), 0);
    EXPECT_EQ(C_UTIL_NCRLFSPCDIR(nullptr, 5), 0);
}

TEST(Folding, CaseAndAccents) {
    EXPECT_EQ(CMAIUSCULAS("ação ñ"_w), "AÇÃO ñ"_w);
    EXPECT_EQ(CSEMACENTOS("Ação é"_w), "AÇAO E"_w);
    EXPECT_EQ(CMINUSCULAS("AÇÃO Ñ"_w), "ação Ñ"_w);
    EXPECT_EQ(CSEMACENTOS("üÖçÇýß1-z"_w), "UOÇÇýß1-Z"_w);
    // the caller's text is never changed, and nothing beyond the length is touched
    const std::string original = "abc";
    EXPECT_EQ(CMAIUSCULAS(original), "ABC");
    EXPECT_EQ(original, "abc");
    char buffer[] = "abcd";
    C_UTIL_MAIUSCULAS(buffer, 2);
    C_UTIL_MAIUSCULAS(buffer, -1);
    EXPECT_STREQ(buffer, "ABcd");
}

TEST(Cipher, ValuesWorkedOutByHand) {
    // k = 103: 'A' (65) reflects about 135 to 205; the next k is 103 - (65 AND 15) = 102,
    // about which 'B' (66) reflects to 202.
    EXPECT_EQ(CCRIPTO("AB"), "\xCD\xCA");
    // a blank never stays a blank: 32 reflects to 2k + 32 = 238
    EXPECT_EQ(CCRIPTO(" "), "\xEE");
    // 'a' (97) -> 173; then k = 102 and the blank goes to 236
    EXPECT_EQ(CCRIPTO("a "), "\xAD\xEC");
    // 238 is 2k + 32 for the first byte: it turns into a blank
    EXPECT_EQ(CCRIPTO("\xEE"), " ");
    // control bytes and bytes above 2k + 32 pass through
    EXPECT_EQ(CCRIPTO(std::string("\r\n\0\xFA", 4)), std::string("\r\n\0\xFA", 4));
    EXPECT_EQ(CCRIPTO(""), "");
}

// Deciphering byte by byte as the rule says: reflect about k + 32, then take the next k from
// the plain byte.
std::string decipherByTheRule(std::string text) {
    int k = 103;
    for (char& ch : text) {
        const int c = static_cast<unsigned char>(ch);
        if (c >= 32 && c <= 2 * k + 32) ch = static_cast<char>(2 * (k + 32) - c);
        k = 103 - (static_cast<unsigned char>(ch) & 15);
    }
    return text;
}

TEST(Cipher, LongBuffersDecipherAsByteByByte) {
    const std::string kText = "Avalia\xE7\xE3o pr\xE1tica, \r\n";
    std::mt19937 random(17);
    const auto pick = [&random](int low, int high) {
        return static_cast<char>(std::uniform_int_distribution<int>(low, high)(random));
    };
    const struct {
        const char* what;
        std::function<char()> next;
    } kinds[] = {
        {"text with accents", [&] { return kText[random() % kText.size()]; }},
        {"any byte", [&] { return pick(0, 255); }},
        // Bytes whose reflection depends on the key, where the state forgets least.
        {"bytes near the top of the range", [&] { return pick(205, 240); }},
        {"only blanks", [] { return ' '; }},
        // Bytes after which the key state never settles: a long run of one of them keeps
        // several states possible, whatever came before.
        {"0xD1 repeated", [] { return '\xD1'; }},
        {"0xE5 repeated", [] { return '\xE5'; }},
        {"0xD1 and 0xDB mixed", [&] { return random() % 2 ? '\xD1' : '\xDB'; }},
    };
    for (const auto& kind : kinds) {
        for (const std::size_t size : {4095u, 4096u, 4103u, 9000u, 9001u, 65537u, 65542u}) {
            std::string plain(size, '\0');
            for (char& c : plain)
                c = kind.next();
            const std::string enciphered = CCRIPTO(plain);
            EXPECT_EQ(CDECRIPTO(enciphered), plain) << kind.what << " " << size;
            // Bytes that were never enciphered decipher as the rule says too.
            EXPECT_EQ(CDECRIPTO(plain), decipherByTheRule(plain)) << kind.what << " " << size;
        }
    }
}

TEST(Cipher, RestoresEveryByteValueAndKeepsLength) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (int b = 255; b >= 0; --b) // and every byte after every nibble of key
        for (int c = 0; c < 16; ++c)
            all += static_cast<char>(c * 16 + (b & 15)), all += static_cast<char>(b);
    const std::string enciphered = CCRIPTO(all);
    EXPECT_EQ(enciphered.size(), all.size());
    EXPECT_NE(enciphered, all);
    EXPECT_EQ(CDECRIPTO(enciphered), all);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (static_cast<unsigned char>(all[i]) < 32) {
            EXPECT_EQ(enciphered[i], all[i]) << "control byte moved at " << i;
        }
        if (all[i] == ' ') {
            EXPECT_NE(enciphered[i], ' ');
        }
    }
    EXPECT_NE(CCRIPTO(CCRIPTO("Texto de teste")), "Texto de teste");
}
