// The stream compressor and expander: streams fixed to the bit, round trips, and damaged or
// hostile streams.
#include "support/archive/cipcodec.h"
#include "support/archive/cipfile.h"
#include "support/archive/huffman.h"
#include "support/archive/tests/cipfixtures.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace vorlap::test {
namespace {

// Streams worked out by hand, bit by bit, from the stream layout.
struct FixedStream {
    // Label printed with a failing expectation.
    const char* what;
    // Input to the compressor, and the output expected from the expander.
    std::string source;
    // Exact compressed bytes, header included.
    std::string stream;
};

// Each entry is checked in both directions: the compressor must produce the stream, and the
// expander must recover the source from it.
std::vector<FixedStream> fixedStreams() {
    return {
        // One literal, no dictionary entry (w = 0), plain: bit 0 then 0x41.
        {"one byte", "A", bytes({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x82, 0x00})},
        // Two literals, one entry (w = 0); a Huffman tree would cost more than it saves.
        {"two bytes", "AB", bytes({2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x82, 0x08, 0x01})},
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

// Compares byte for byte, so any change to the run stage, the dictionary rules, the tree choice or
// the bit order shows up here.
TEST(CipCodec, CompressesToTheFixedStreams) {
    TempDir dir;
    for (const FixedStream& f : fixedStreams()) {
        const Compressed c = compressBytes(dir, f.source);
        EXPECT_EQ(c.result, kCipOk) << f.what;
        EXPECT_EQ(c.stream, f.stream) << f.what;
    }
}

// The expander must rebuild each source from the hand-made streams alone, without relying on the
// compressor.
TEST(CipCodec, ExpandsTheFixedStreams) {
    TempDir dir;
    for (const FixedStream& f : fixedStreams()) {
        const Expanded e = expandBytes(dir, f.stream);
        EXPECT_EQ(e.result, kCipOk) << f.what;
        EXPECT_EQ(e.bytes, f.source) << f.what;
    }
}

// An empty source is rejected as kCipDamaged rather than coded as an empty stream.
TEST(CipCodec, RefusesAnEmptySource) {
    TempDir dir;
    EXPECT_EQ(compressBytes(dir, "").result, kCipDamaged);
}

// Alternates between 'a' and the zero byte for each length; runs({1, 2}) gives "a\0\0".
std::string runs(std::initializer_list<int> lengths) {
    std::string s;
    char b = 'a';
    for (int n : lengths) {
        s.append(static_cast<std::size_t>(n), b);
        b = b == 'a' ? '\0' : 'a';
    }
    return s;
}

// A random block repeated: the dictionary's strings grow to their longest and fill the
// string pool long before the entry count.
std::string repeatedBlock(std::size_t block, std::size_t total) {
    // The same block is repeated, so the dictionary keeps extending earlier strings.
    const std::string unit = randomBytes(block, 11);
    std::string s;
    // Whole copies are appended until the total is reached, then the tail is cut off. Block 500
    // and total 1 << 20 give 2098 copies (1,049,000 bytes) cut to 1,048,576.
    while (s.size() < total)
        s += unit;
    s.resize(total);
    return s;
}

// Compresses and then expands each source, requiring the bytes to come back unchanged.
TEST(CipCodec, RoundTrips) {
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    const struct {
        const char* what;
        std::string source;
    } cases[] = {
        {"one zero byte", std::string(1, '\0')},
        {"two equal bytes", "zz"},
        {"three zero bytes", std::string(3, '\0')},
        {"every byte value", allBytes},
        {"runs around the cut", runs({1, 2, 3, 255, 256, 257, 258, 259, 514, 515, 1000, 1})},
        {"runs of zeros ending odd", runs({300, 2, 1, 2}) + std::string(2, '\0')},
        {"short text", "A organização definiu práticas de gestão."_w},
        {"text", sampleText(200000)},
        {"random", randomBytes(100000, 3)},
        {"run-heavy", runs({5000, 3, 70000, 1, 1, 2, 40000}) + sampleText(5000)},
    };
    // The lengths 255 to 259 and 514 to 515 sit around the run stage's largest group of 257 equal
    // bytes. At 258, one group of 257 is followed by a single byte.
    TempDir dir;
    for (const auto& c : cases) {
        const Compressed z = compressBytes(dir, c.source);
        ASSERT_EQ(z.result, kCipOk) << c.what;
        const Expanded e = expandBytes(dir, z.stream);
        EXPECT_EQ(e.result, kCipOk) << c.what;
        // EXPECT_TRUE on == keeps a failure from printing strings of up to 200,000 bytes.
        EXPECT_TRUE(e.bytes == c.source) << c.what;
    }
}

// Checks that coding goes on after the dictionary stops growing, whichever limit stops it first.
TEST(CipCodec, KeepsCodingWithAFullDictionary) {
    const struct {
        const char* what;
        std::string source;
        int width;
    } cases[] = {
        // Short strings: the entry count reaches 32767 (w = 15).
        {"entries exhausted", randomBytes(1 << 20, 5), 15},
        // Long strings: the 204,800-byte pool fills while there are fewer than 16384 entries
        // (w = 14 at most).
        {"pool exhausted", repeatedBlock(500, 3 << 20), 14},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const Compressed z = compressBytes(dir, c.source);
        ASSERT_EQ(z.result, kCipOk) << c.what;
        // Byte 12 of the stream holds the index width in its low four bits; the Huffman flag sits
        // above them.
        EXPECT_EQ(z.stream[12] & 0x0F, c.width) << c.what;
        const Expanded e = expandBytes(dir, z.stream);
        EXPECT_EQ(e.result, kCipOk) << c.what;
        EXPECT_TRUE(e.bytes == c.source) << c.what;
    }
}

// The stream as the coding rules make it, by a plain coder that keeps every dictionary
// string whole: run stage, dictionary coder with its refusals, header, optional tree, tokens.
std::string plainStream(const TempDir& dir, const std::string& source) {
    // Run stage: each group of up to 257 equal bytes becomes the byte itself. A group of 2 or more
    // also gets the byte again and a count byte of k - 2, so "aaaa" becomes a a 2.
    std::string runOut;
    for (std::size_t i = 0; i < source.size();) {
        std::size_t k = 1;
        while (i + k < source.size() && k < 257 && source[i + k] == source[i])
            ++k;
        runOut += source[i];
        if (k >= 2) {
            runOut += source[i];
            runOut += static_cast<char>(k - 2);
        }
        i += k;
    }
    // Maps each dictionary string to its index, in order of creation. pool is the total length of
    // all entries.
    std::map<std::string, int> dictionary;
    std::uint32_t pool = 0;
    std::vector<std::pair<bool, int>> tokens; // literal?, byte or index
    std::uint32_t literalCounts[256] = {};
    // A single byte codes as its own value; longer strings code as their dictionary index.
    auto codeOf = [&](const std::string& s) {
        return s.size() == 1 ? static_cast<unsigned char>(s[0]) : dictionary.at(s);
    };
    std::string current;
    for (const char x : runOut) {
        const std::string longer = current + x;
        // Greedy longest match: current keeps growing while the longer string is already an entry.
        if (current.empty() || dictionary.count(longer)) {
            current = longer;
            continue;
        }
        // The match ends here. It is emitted as a literal when it is one byte long; only literals
        // count toward the Huffman frequencies.
        tokens.emplace_back(current.size() == 1, codeOf(current));
        if (current.size() == 1) ++literalCounts[static_cast<unsigned char>(current[0])];
        // The coder's refusals: a new entry is added only while there are fewer than 32767
        // entries, the string is at most 250 bytes, and it fits in what is left of the
        // 204,800-byte pool. The pool check keeps pool at or below 204800, so the subtraction
        // cannot wrap.
        if (dictionary.size() < 32767 && longer.size() <= 250 && longer.size() <= 204800 - pool) {
            dictionary.emplace(longer, static_cast<int>(dictionary.size()));
            pool += static_cast<std::uint32_t>(longer.size());
        }
        // Matching restarts with the byte that broke the match.
        current = std::string(1, x);
    }
    // Whatever is still held when the input ends becomes the last token.
    tokens.emplace_back(current.size() == 1, codeOf(current));
    if (current.size() == 1) ++literalCounts[static_cast<unsigned char>(current[0])];

    // XOR of each whole 4-byte group read big-endian; a trailing 1 to 3 bytes is left out. "aaaa"
    // gives 61616161.
    std::uint32_t checksum = 0;
    for (std::size_t i = 0; i + 4 <= source.size(); i += 4)
        checksum ^= (std::uint32_t{static_cast<unsigned char>(source[i])} << 24) |
                    (std::uint32_t{static_cast<unsigned char>(source[i + 1])} << 16) |
                    (std::uint32_t{static_cast<unsigned char>(source[i + 2])} << 8) |
                    static_cast<unsigned char>(source[i + 3]);
    // Smallest w with 2^w at least the entry count, or 0 with fewer than 2 entries. With 3
    // entries: w=1 gives 2 < 3, and w=2 gives 4, so w = 2.
    int width = 0;
    while (dictionary.size() >= 2 && (std::size_t{1} << width) < dictionary.size())
        ++width;
    // The count of literal tokens lets pays() compare the tree's cost against the plain 9-bit
    // literals.
    std::uint64_t literals = 0;
    for (const auto& t : tokens)
        literals += t.first ? 1 : 0;
    CipHuffmanTree tree;
    // The tree is used only when it can be built and pays for itself.
    const bool huffman = tree.build(literalCounts) && tree.pays(literals);

    const auto path = dir / "plain.bin";
    CipFile out;
    EXPECT_TRUE(out.open(fromPath(path), false, true));
    // 13-byte header: source size, token count and checksum, each 32-bit little-endian, then one
    // byte holding the width and the Huffman flag.
    for (const std::uint32_t v : {static_cast<std::uint32_t>(source.size()),
                                  static_cast<std::uint32_t>(tokens.size()), checksum})
        for (int i = 0; i < 4; ++i)
            out.writeByte(static_cast<std::uint8_t>(v >> (8 * i)));
    out.writeByte(static_cast<std::uint8_t>(width | (huffman ? kCipFlagHuffman : 0)));
    if (huffman) {
        EXPECT_EQ(tree.write(out), kCipOk);
    }
    // A plain literal is 9 bits: a 0 flag in the low bit, with the byte value above it. An index
    // is width + 1 bits with a 1 flag in the low bit. A Huffman literal is left to writeLiteral,
    // which also writes the flag.
    for (const auto& [literal, code] : tokens) {
        if (literal && huffman)
            tree.writeLiteral(out, static_cast<std::uint8_t>(code));
        else if (literal)
            out.writeBits(static_cast<std::uint32_t>(code) << 1, 9);
        else
            out.writeBits(1u | (static_cast<std::uint32_t>(code) << 1), width + 1);
    }
    // Flushes the last partial byte before the file is read back.
    out.flushBits();
    out.close();
    return readFileBytes(path);
}

// The real compressor may store dictionary strings differently, but its stream must match this
// straightforward coder exactly.
TEST(CipCodec, CompressesAsAPlainCoderOfTheRulesWould) {
    std::string runs;
    for (int i = 0; i < 3000; ++i)
        runs += std::string(static_cast<std::size_t>(1 + (i * 37) % 300), static_cast<char>(i % 5));
    std::string table;
    // Records of digits, text, space padding and eight zero bytes, so repeated fields and runs are
    // mixed together.
    for (int r = 0; r < 4000; ++r)
        table += " 12345" + std::to_string(100 + r % 900) +
                 sampleText(20 + r % 60, static_cast<unsigned>(r)) +
                 std::string(static_cast<std::size_t>(40 + r % 80), ' ') + std::string(8, '\0');
    const struct {
        const char* what;
        std::string source;
    } cases[] = {
        {"text", sampleText(300000, 7)},
        {"runs of every length", runs},
        {"records", table},
        {"random bytes, entries exhausted", randomBytes(400000, 9)},
        {"long strings, pool exhausted", repeatedBlock(500, 1 << 20)},
        {"every pair",
         [] {
             std::string s;
             for (int a = 0; a < 256; ++a)
                 for (int b = 0; b < 256; b += 3)
                     s += {static_cast<char>(a), static_cast<char>(b)};
             return s;
         }()},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const Compressed z = compressBytes(dir, c.source);
        ASSERT_EQ(z.result, kCipOk) << c.what;
        // The stream is compared with == so that a failure does not print megabytes.
        EXPECT_TRUE(z.stream == plainStream(dir, c.source)) << c.what;
    }
}

// Overwrites four bytes at the offset, little-endian, in a copy of the stream.
std::string withLe32(std::string stream, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        stream[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return stream;
}

// Reads four bytes at the offset as a little-endian value, high byte first into the shift.
std::uint32_t le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

// The good stream's header fields are read from offsets 0 (size), 4 (token count) and 8
// (checksum), so each case can change just one of them.
TEST(CipCodec, ReportsDamagedStreams) {
    TempDir dir;
    const std::string source = sampleText(5000);
    const std::string good = compressBytes(dir, source).stream;
    const std::uint32_t size = le32(good, 0);
    const std::uint32_t tokens = le32(good, 4);
    const std::uint32_t sum = le32(good, 8);
    // The results tell header and token mismatches (kCipDamaged) apart from running out of input
    // (kCipReadFailed). Thirteen zero bytes declare no data and no tokens, and are accepted with
    // nothing handed out.
    const struct {
        const char* what;
        std::string stream;
        CipResult result;
    } cases[] = {
        {"size one more", withLe32(good, 0, size + 1), kCipDamaged},
        {"size one less", withLe32(good, 0, size - 1), kCipDamaged},
        {"checksum changed", withLe32(good, 8, sum ^ 0x100), kCipDamaged},
        {"huge token count", withLe32(good, 4, 0xFFFFFFFFu), kCipReadFailed},
        {"one token less", withLe32(good, 4, tokens - 1), kCipDamaged},
        {"cut in the middle", good.substr(0, good.size() / 2), kCipReadFailed},
        {"header only", good.substr(0, 13), kCipReadFailed},
        {"short header", good.substr(0, 12), kCipReadFailed},
        {"no tokens", withLe32(good, 4, 0), kCipDamaged},
        {"nothing at all", bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), kCipOk},
        // One token, w = 3: an index of 5 with an empty dictionary.
        {"index beyond the dictionary", bytes({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0x0B}),
         kCipDamaged},
        // An index equal to the count with no previous string to extend.
        {"first token an index", bytes({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}), kCipDamaged},
        // A Huffman tree of nothing but inner nodes.
        {"oversized tree",
         bytes({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x10}) + std::string(100, '\0'), kCipDamaged},
        {"tree cut short", bytes({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x00}), kCipReadFailed},
    };
    // Each case is expanded separately; only the result code is checked.
    for (const auto& c : cases)
        EXPECT_EQ(expandBytes(dir, c.stream).result, c.result) << c.what;
}

// The stream is sound except that it declares 10 bytes against 100,000. The expander must report
// damage and still hand out no more than 10 bytes.
TEST(CipCodec, NeverHandsMoreThanTheDeclaredSize) {
    TempDir dir;
    const std::string source(100000, 'q');
    const std::string stream = withLe32(compressBytes(dir, source).stream, 0, 10);
    const Expanded e = expandBytes(dir, stream);
    EXPECT_EQ(e.result, kCipDamaged);
    EXPECT_LE(e.bytes.size(), 10u);
}

// The compressor reads its source twice. Replacing the file after the first pass has read its last
// block must be caught as damage.
TEST(CipCodec, RefusesASourceThatChangesBetweenPasses) {
    TempDir dir;
    const std::string source = sampleText(300000);
    const auto file = dir / "source.bin";
    const auto out = dir / "stream.bin";
    const struct {
        const char* what;
        std::string replacement;
    } cases[] = {
        {"rewritten", randomBytes(source.size(), 9)},
        {"shortened", source.substr(0, 1000)},
    };
    for (const auto& c : cases) {
        writeFileBytes(file, source);
        // One hook call per 2048-byte block: 300,000 bytes gives (300000 + 2047) / 2048 = 147
        // calls in the first pass.
        const std::size_t blocks = (source.size() + 2047) / 2048;
        std::size_t calls = 0;
        const CipBlockHook before = setCipBlockHook([&] {
            if (++calls == blocks)
                writeFileBytes(file, c.replacement); // after the last block of pass 1
        });
        CipFile src;
        CipFile dst;
        ASSERT_TRUE(src.open(fromPath(file), true, false));
        ASSERT_TRUE(dst.open(fromPath(out), false, true));
        EXPECT_EQ(CipCompress(src, dst), kCipDamaged) << c.what;
        // Restores the previous hook so that later tests do not rewrite this file.
        setCipBlockHook(before);
        // The hook must have reached the end of the first pass, so the replacement did happen.
        EXPECT_GE(calls, blocks) << c.what;
    }
}

// 10,000 bytes make (10000 + 2047) / 2048 = 5 blocks. Compression calls the hook once per block in
// each of its two passes, 10 in all, and expansion adds more.
TEST(CipCodec, CallsTheBlockHookWhileWorking) {
    TempDir dir;
    int calls = 0;
    const CipBlockHook before = setCipBlockHook([&] { ++calls; });
    const Compressed z = compressBytes(dir, sampleText(10000));
    const int compressing = calls;
    const Expanded e = expandBytes(dir, z.stream);
    setCipBlockHook(before);
    EXPECT_EQ(compressing, 10); // 5 blocks of 2048 bytes, twice
    EXPECT_GT(calls, compressing);
    EXPECT_EQ(e.result, kCipOk);
}

// Trees worked out by hand: the two smallest nodes by frequency, then height, the earlier
// winning ties; the new node goes to the front of the list.
TEST(CipHuffman, BuildsTheTreeByTheListRules) {
    const struct {
        const char* what;
        std::vector<std::pair<int, std::uint32_t>> counts;
        std::vector<std::pair<int, std::pair<int, std::uint64_t>>> codes; // byte, length, bits
    } cases[] = {
        {"four equal",
         {{'A', 1}, {'B', 1}, {'C', 1}, {'D', 1}},
         {{'C', {2, 0}}, {'D', {2, 2}}, {'A', {2, 1}}, {'B', {2, 3}}}},
        {"height decides",
         {{'A', 2}, {'B', 1}, {'C', 1}},
         {{'A', {1, 0}}, {'B', {2, 1}}, {'C', {2, 3}}}},
        {"single leaf", {{'z', 5}}, {{'z', {0, 0}}}},
    };
    for (const auto& c : cases) {
        // Bytes not listed keep a count of zero and get no leaf.
        std::uint32_t counts[256] = {};
        for (const auto& [b, n] : c.counts)
            counts[b] = n;
        CipHuffmanTree tree;
        ASSERT_TRUE(tree.build(counts)) << c.what;
        for (const auto& [b, code] : c.codes) {
            // bits[0] holds the whole code when it is short. A single leaf gets length 0.
            EXPECT_TRUE(tree.code(static_cast<std::uint8_t>(b)).present) << c.what;
            EXPECT_EQ(tree.code(static_cast<std::uint8_t>(b)).length, code.first) << c.what;
            EXPECT_EQ(tree.code(static_cast<std::uint8_t>(b)).bits[0], code.second) << c.what;
        }
    }
    // With no byte counted there is nothing to build, and build reports failure.
    std::uint32_t none[256] = {};
    CipHuffmanTree tree;
    EXPECT_FALSE(tree.build(none));
}

// Fibonacci counts give codes far longer than the decoder's table.
TEST(CipHuffman, WritesAndReadsLongCodes) {
    // Fibonacci counts at bytes 0, 3, …, 117. Byte 0, with the smallest count, ends up deepest,
    // with a code longer than 32 bits, as the check below requires.
    std::uint32_t counts[256] = {};
    std::uint32_t a = 1, b = 1;
    for (int i = 0; i < 40; ++i) {
        counts[i * 3] = a;
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    CipHuffmanTree tree;
    ASSERT_TRUE(tree.build(counts));
    EXPECT_GT(tree.code(0).length, 32);
    TempDir dir;
    const std::string path = fromPath(dir / "tree.bin");
    {
        CipFile out;
        ASSERT_TRUE(out.open(path, false, true));
        ASSERT_EQ(tree.write(out), kCipOk);
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(tree.writeLiteral(out, static_cast<std::uint8_t>(i * 3)));
        ASSERT_TRUE(out.close());
    }
    CipFile in;
    ASSERT_TRUE(in.open(path, true, false));
    CipHuffmanDecoder decoder;
    ASSERT_EQ(decoder.read(in), kCipOk);
    for (int i = 0; i < 40; ++i) {
        // Each literal is preceded by a flag bit of 0. The flag starts at 1, so a read that does
        // not set it fails the check.
        std::uint32_t flag = 1;
        ASSERT_EQ(in.readBits(1, flag), 1);
        EXPECT_EQ(flag, 0u);
        std::uint8_t byte = 0;
        // The decoder must follow codes longer than its table across several lookups and still
        // return the right byte.
        ASSERT_EQ(decoder.decode(in, byte), kCipOk);
        EXPECT_EQ(byte, i * 3);
    }
}

} // namespace
} // namespace vorlap::test
