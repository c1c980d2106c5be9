// The stream compressor and expander: streams fixed to the bit, round trips, and damaged or
// hostile streams.
#include <gtest/gtest.h>

#include "support/archive/cipcodec.h"
#include "support/archive/tests/cipfixtures.h"

namespace vorlap::test {
namespace {

// Streams worked out by hand, bit by bit, from the stream layout.
struct FixedStream {
    const char* what;
    std::string source;
    std::string stream;
};

std::vector<FixedStream> fixedStreams() {
    return {
        // One literal, no dictionary entry (w = 0), plain: bit 0 then 0x41.
        {"one byte", "A",
         bytes({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x82, 0x00})},
        // Two literals, one entry (w = 0); a Huffman tree would cost more than it saves.
        {"two bytes", "AB",
         bytes({2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x82, 0x08, 0x01})},
        // Run stage a a 2; literals a, a, 2; Huffman tree 0 (1 02) (1 61), codes 02 -> 0,
        // 61 -> 1; w = 1; checksum 61616161.
        {"short run", "aaaa",
         bytes({4, 0, 0, 0, 3, 0, 0, 0, 0x61, 0x61, 0x61, 0x61, 0x11, 0x0A, 0x0C, 0x53, 0x00})},
        // Literals A, B, then index 0 (AB) and index 2, which equals the expander's count and
        // is resolved from the previous string (AB + A); w = 2; checksum 41424142.
        {"repeats", "ABABABA",
         bytes({7, 0, 0, 0, 4, 0, 0, 0, 0x42, 0x41, 0x42, 0x41, 0x02, 0x82, 0x08, 0xA5})},
        // 258 equal bytes: run output x x 255 x; Huffman codes FF -> 0, 78 -> 1; w = 2; the
        // 64 equal groups cancel in the checksum.
        {"long run", std::string(258, 'x'),
         bytes({0x02, 0x01, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0x12, 0xFE, 0xC7, 0x53, 0x04})},
    };
}

TEST(CipCodec, CompressesToTheFixedStreams) {
    TempDir dir;
    for (const FixedStream& f : fixedStreams()) {
        const Compressed c = compressBytes(dir, f.source);
        EXPECT_EQ(c.result, kCipOk) << f.what;
        EXPECT_EQ(c.stream, f.stream) << f.what;
    }
}

TEST(CipCodec, ExpandsTheFixedStreams) {
    TempDir dir;
    for (const FixedStream& f : fixedStreams()) {
        const Expanded e = expandBytes(dir, f.stream);
        EXPECT_EQ(e.result, kCipOk) << f.what;
        EXPECT_EQ(e.bytes, f.source) << f.what;
    }
}

TEST(CipCodec, RefusesAnEmptySource) {
    TempDir dir;
    EXPECT_EQ(compressBytes(dir, "").result, kCipDamaged);
}

} // namespace
} // namespace vorlap::test
