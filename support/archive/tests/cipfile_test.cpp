// The file object's bit stream: least significant bit first, zero-padded to a whole byte, and
// reads that fail only when the bytes run out.
#include "support/archive/cipfile.h"
#include "support/archive/tests/cipfixtures.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace vorlap::test {
namespace {

TEST(CipFileBits, WritesLeastSignificantBitFirst) {
    const struct {
        const char* what;
        std::vector<std::pair<std::uint32_t, int>> writes; // value, bit count
        std::string image;
    } cases[] = {
        {"nothing pending writes nothing", {}, ""},
        {"one bit", {{1, 1}}, bytes({0x01})},
        {"eight bits", {{0xA5, 8}}, bytes({0xA5})},
        {"nine bits pad the second byte", {{0x1FF, 9}}, bytes({0xFF, 0x01})},
        {"fields follow each other", {{0, 1}, {0x41, 8}, {1, 1}, {2, 2}}, bytes({0x82, 0x0A})},
        {"high bits above n are ignored", {{0xFFFFFFFF, 3}}, bytes({0x07})},
        {"a full 32-bit value", {{0x12345678, 32}, {1, 1}}, bytes({0x78, 0x56, 0x34, 0x12, 1})},
        {"sixteen bits low byte first", {{0xBEEF, 16}}, bytes({0xEF, 0xBE})},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = fromPath(dir / "bits.bin");
        {
            CipFile f;
            ASSERT_TRUE(f.open(path, false, true));
            for (const auto& [value, n] : c.writes)
                EXPECT_EQ(f.writeBits(value, n), n) << c.what;
            EXPECT_TRUE(f.flushBits()) << c.what;
            EXPECT_TRUE(f.flushBits()) << c.what; // a second flush adds nothing
            EXPECT_TRUE(f.close()) << c.what;
        }
        EXPECT_EQ(readFileBytes(dir / "bits.bin"), c.image) << c.what;
    }
}

TEST(CipFileBits, WritesBitStrings) {
    TempDir dir;
    const std::string path = fromPath(dir / "bits.bin");
    const std::uint8_t string[] = {0xF0, 0x0F, 0x55};
    {
        CipFile f;
        ASSERT_TRUE(f.open(path, false, true));
        EXPECT_EQ(f.writeBits(1, 1), 1);
        EXPECT_EQ(f.writeBitString(string, 20), 20);
        EXPECT_TRUE(f.close()); // closing flushes the pending bits
    }
    // 1, then F0 0F and the low nibble of 55, all moved up by one bit.
    EXPECT_EQ(readFileBytes(dir / "bits.bin"), bytes({0xE1, 0x1F, 0x0A}));
}

TEST(CipFileBits, ReadsUntilTheBytesRunOut) {
    TempDir dir;
    writeFileBytes(dir / "bits.bin", bytes({0x82, 0x08, 0xA5}));
    CipFile f;
    ASSERT_TRUE(f.open(fromPath(dir / "bits.bin"), true, false));
    EXPECT_EQ(f.remaining(), 3u);
    std::uint32_t v = 0;
    const std::pair<int, std::uint32_t> reads[] = {{1, 0}, {8, 0x41}, {1, 0}, {8, 0x42},
                                                   {1, 1}, {2, 0},    {1, 1}, {2, 2}};
    for (const auto& [n, expected] : reads) {
        ASSERT_EQ(f.readBits(n, v), n);
        EXPECT_EQ(v, expected);
    }
    EXPECT_EQ(f.readBits(1, v), 0); // no byte left
    // Rewinding starts over; a read limit stops reads early.
    ASSERT_TRUE(f.rewind());
    f.setReadLimit(1);
    ASSERT_EQ(f.readBits(8, v), 8);
    EXPECT_EQ(v, 0x82u);
    EXPECT_EQ(f.readBits(1, v), 0);
    ASSERT_TRUE(f.rewind());
    std::uint8_t three[3];
    EXPECT_EQ(f.readBytes(three, 3), 3u);
    EXPECT_EQ(f.remaining(), 0u);
}

} // namespace
} // namespace vorlap::test
