/*
 * Checks the Windows-1252 conversions: _w literals and fromUtf8 give code-page bytes with '?' for
 * what the page lacks, and all 256 byte values survive the round trips through QString and UTF-8.
 */
#include "support/qtext.h"
#include "support/text1252.h"

#include <gtest/gtest.h>

using namespace vorlap;

TEST(Text1252, LiteralsBecomeWindows1252Bytes) {
    EXPECT_EQ("ação"_w, std::string("a\xE7\xE3o"));
    EXPECT_EQ("€“”"_w, std::string("\x80\x93\x94"));
    EXPECT_EQ("漢"_w, "?");             // not in the code page
    EXPECT_EQ(fromUtf8("a\xC3"), "a?"); // truncated sequence
}

TEST(Text1252, EveryByteSurvivesQStringAndUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(fromQString(toQString(all)), all);
    EXPECT_EQ(fromUtf8(toUtf8(all)), all);
    // Byte 0 is left out, since a path cannot hold it.
    EXPECT_EQ(fromPath(toPath(all.substr(1))), all.substr(1));
    EXPECT_EQ(toQString("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(fromQString(QString::fromUtf8("\xF0\x9F\x98\x80x")), "?x"); // outside the plane
}
