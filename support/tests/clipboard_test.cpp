// Clipboard text, on the application's clipboard.
#include "support/clipboard.h"
#include "testsupport/testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace vorlap;

TEST(Clipboard, EmptyClipboardHasNoText) {
    QGuiApplication::clipboard()->clear();
    // With no buffer the call only reports a length. A cleared clipboard reports -1, which
    // COBTEMTEXTOAREATRANSF shows as nil.
    EXPECT_EQ(W32_GETCLIPBOARDTEXT(0, nullptr, 0), -1);
    EXPECT_TRUE(COBTEMTEXTOAREATRANSF(0).isNil());
}

TEST(Clipboard, LengthAndPartialCopies) {
    ASSERT_TRUE(W32_SETCLIPBOARDTEXT(0, "abcdef", 3));
    EXPECT_EQ(W32_GETCLIPBOARDTEXT(0, nullptr, 0), 3);
    std::string buffer(10, '.');
    // A limit of 0 copies nothing but still returns the full length 3. A limit of 2 overwrites
    // only the first two characters of the buffer.
    EXPECT_EQ(W32_GETCLIPBOARDTEXT(0, &buffer, 0), 3);
    EXPECT_EQ(W32_GETCLIPBOARDTEXT(0, &buffer, 2), 2);
    EXPECT_EQ(buffer, "ab........"); // no terminating zero
    std::string tiny(1, '.');
    EXPECT_EQ(W32_GETCLIPBOARDTEXT(0, &tiny, 50), 1); // never past the buffer
    EXPECT_EQ(tiny, "a");
    EXPECT_FALSE(W32_SETCLIPBOARDTEXT(0, "ab", 5));
    EXPECT_FALSE(W32_SETCLIPBOARDTEXT(0, "ab", -1));
}

TEST(Clipboard, TextsRoundTripWithTheirLineEnds) {
    const std::string text = "Observação:\r\nlinha 2 “aspas” €"_w;
    ASSERT_TRUE(LDEFINETEXTOAREATRANSF(0, text));
    // The clipboard holds LF line ends and Unicode characters. Reading back restores the CR LF and
    // the program's own encoding of the _w literal.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromUtf8("Observação:\nlinha 2 “aspas” €"));
    const Value back = COBTEMTEXTOAREATRANSF(0);
    ASSERT_TRUE(back.isText());
    EXPECT_EQ(back.text(), text);
    // An empty text on the clipboard reads as none.
    ASSERT_TRUE(LDEFINETEXTOAREATRANSF(0, ""));
    EXPECT_TRUE(COBTEMTEXTOAREATRANSF(0).isNil());
}
