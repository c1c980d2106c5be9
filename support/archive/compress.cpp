// The stream compressor: run stage, dictionary coder and the optional Huffman code for the
// literals, in two passes over the source.

#include "support/archive/checksum.h"
#include "support/archive/cipcodec.h"
#include "support/archive/dictionary.h"
#include "support/archive/huffman.h"
#include "support/archive/keptstate.h"
#include "support/archive/le32.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace vorlap {

namespace {

constexpr std::size_t kBlock = 2048;
constexpr int kRunMax = 257;

struct CompressState {
    CipCoderDictionary dictionary;
    CipHuffmanTree tree;
    std::uint32_t literalCounts[256] = {};
};

// Made ready for the next stream: the dictionary emptied and the literals uncounted.
void compressorReady(CompressState& state) {
    state.dictionary.clear();
    std::memset(state.literalCounts, 0, sizeof state.literalCounts);
}

// How many of the first `limit` bytes at p equal b.
std::size_t equalBytes(const std::uint8_t* p, std::uint8_t b, std::size_t limit) {
    std::size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t pattern = b * std::uint64_t{0x0101010101010101};
        for (; n + 8 <= limit; n += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + n, 8);
            if (const std::uint64_t differ = w ^ pattern; differ != 0)
                return n + static_cast<std::size_t>(std::countr_zero(differ) >> 3);
        }
    }
    while (n < limit && p[n] == b)
        ++n;
    return n;
}

// What one pass learns: pass 1 keeps it to write the header, pass 2 must meet it again.
struct PassTotals {
    std::uint64_t tokens = 0;
    std::uint64_t literals = 0;
    std::uint32_t checksum = 0;
};

// One pass over the whole source: the run stage and the dictionary coder, handing every token
// to `emit(isLiteral, code)`, which answers a result code.
template <class Emit>
CipResult codePass(CipFile& source, CipCoderDictionary& dictionary, bool secondPass,
                   PassTotals& totals, Emit&& emit) {
    CipChecksum checksum;
    // The dictionary coder's current string s: its node (the byte itself for one byte, 256 +
    // the entry's index for an entry), its length, 0 while empty, and its hash.
    std::uint32_t node = 0;
    int length = 0;
    std::uint32_t hash = 0;
    CipResult result = kCipOk;
    auto coder = [&](std::uint8_t x) {
        if (length == 0) [[unlikely]] {
            node = x;
            length = 1;
            hash = CipCoderDictionary::hashOf(x);
            return;
        }
        const std::uint32_t extended = CipCoderDictionary::hashOf(hash, x);
        const int found = dictionary.find(node, x, extended);
        if (found >= 0) {
            node = 256 + static_cast<std::uint32_t>(found);
            ++length;
            hash = extended;
            return;
        }
        ++totals.tokens;
        const bool literal = node < 256;
        if (literal) ++totals.literals;
        const CipResult r = emit(literal, static_cast<int>(literal ? node : node - 256));
        if (r != kCipOk && result == kCipOk) result = r;
        dictionary.add(node, length + 1, x, extended);
        node = x;
        length = 1;
        hash = CipCoderDictionary::hashOf(x);
    };
    // The run stage: a pending run of `run` bytes equal to `current`, which the next block may
    // still lengthen.
    std::uint8_t current = 0;
    int run = 0;
    auto finishRun = [&]() {
        coder(current);
        if (run >= 2) {
            coder(current);
            coder(static_cast<std::uint8_t>(run - 2));
        }
        run = 0;
    };

    std::uint8_t block[kBlock];
    while (source.remaining() > 0 && result == kCipOk) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, source.remaining()));
        const std::size_t got = source.readBytes(block, want);
        if (got != want) {
            // A source that is shorter now than when it was opened changed under us; after a
            // first pass that read it whole, that makes the stream unreadable.
            return source.readError() || !secondPass ? kCipReadFailed : kCipDamaged;
        }
        checksum.add(block, got);
        std::size_t i = 0;
        if (run > 0) {
            // The run pending from the last block takes the equal bytes that follow.
            const std::size_t same =
                equalBytes(block, current, std::min<std::size_t>(kRunMax - run, got));
            i = same;
            run += static_cast<int>(same);
            if (run == kRunMax || i < got) finishRun();
        }
        while (i < got) {
            const std::uint8_t b = block[i++];
            if (i < got && block[i] != b) {
                coder(b); // a byte without an equal neighbour stays as it is
                continue;
            }
            current = b;
            run = 1;
            const std::size_t same =
                equalBytes(block + i, b, std::min<std::size_t>(kRunMax - 1, got - i));
            i += same;
            run += static_cast<int>(same);
            if (run == kRunMax || i < got) finishRun();
        }
        cipBlockDone();
    }
    if (result != kCipOk) return result;
    if (run > 0) finishRun();
    if (length == 0) return kCipDamaged; // an empty source is never stored
    ++totals.tokens;
    const bool literal = node < 256;
    if (literal) ++totals.literals;
    result = emit(literal, static_cast<int>(literal ? node : node - 256));
    totals.checksum = checksum.value();
    return result;
}

} // namespace

CipResult CipCompress(CipFile& source, CipFile& target) {
    const KeptStateLease<CompressState> state(compressorReady);
    if (!state) return kCipNoMemory;
    const std::uint64_t size = source.sizeAtOpen();
    if (size > 0xFFFFFFFFu)
        return kCipReadFailed; // the stream header has room for 32-bit sizes only

    // Pass 1: count tokens and literals, compute the checksum.
    state->dictionary.clear();
    PassTotals first;
    CipResult r = codePass(source, state->dictionary, false, first, [&](bool literal, int code) {
        if (literal) ++state->literalCounts[code];
        return kCipOk;
    });
    if (r != kCipOk) return r;
    if (first.tokens > 0xFFFFFFFFu) return kCipDamaged;

    const int entries = state->dictionary.count();
    int width = 0;
    while (entries >= 2 && (1 << width) < entries)
        ++width;
    const bool huffman =
        state->tree.build(state->literalCounts) && state->tree.pays(first.literals);

    // Header and tree.
    if (!source.rewind()) return kCipReadFailed;
    state->dictionary.clear();
    std::uint8_t header[kCipStreamHeaderSize];
    putLe32(header, static_cast<std::uint32_t>(size));
    putLe32(header + 4, static_cast<std::uint32_t>(first.tokens));
    putLe32(header + 8, first.checksum);
    header[12] = static_cast<std::uint8_t>(width | (huffman ? kCipFlagHuffman : 0));
    if (target.writeBytes(header, sizeof header) != sizeof header) return kCipWriteFailed;
    if (huffman && (r = state->tree.write(target)) != kCipOk) return r;

    // Pass 2: the same tokens again, now written. Should the source have changed since pass 1,
    // the tokens no longer fit the header; that is reported as damaged data rather than
    // leaving a stream that cannot be read back.
    PassTotals second;
    r = codePass(source, state->dictionary, true, second, [&](bool literal, int code) {
        if (second.tokens > first.tokens) return kCipDamaged;
        if (literal) {
            if (huffman) {
                if (!state->tree.code(static_cast<std::uint8_t>(code)).present) return kCipDamaged;
                return state->tree.writeLiteral(target, static_cast<std::uint8_t>(code))
                           ? kCipOk
                           : kCipWriteFailed;
            }
            return target.writeBits(static_cast<std::uint32_t>(code) << 1, 9) == 9
                       ? kCipOk
                       : kCipWriteFailed;
        }
        if (code >= entries) return kCipDamaged;
        return target.writeBits(1u | (static_cast<std::uint32_t>(code) << 1), width + 1) ==
                       width + 1
                   ? kCipOk
                   : kCipWriteFailed;
    });
    if (r != kCipOk) return r;
    if (second.tokens != first.tokens || second.checksum != first.checksum) return kCipDamaged;
    return target.writeOk() ? kCipOk : kCipWriteFailed;
}

} // namespace vorlap
