// The stream expander: tokens back to strings through the dictionary, the inverse run stage,
// then size and checksum verified against the stream header.

#include "support/archive/checksum.h"
#include "support/archive/cipcodec.h"
#include "support/archive/dictionary.h"
#include "support/archive/huffman.h"
#include "support/archive/keptstate.h"
#include "support/archive/le32.h"

#include <cstring>
#include <memory>
#include <new>

namespace vorlap {

namespace {

constexpr std::size_t kBatch = 2048;
constexpr std::size_t kOutSize = 1 << 16;

// Every byte value as a one-byte string, for literal tokens (readable 16 bytes on, like the
// dictionary's strings).
struct ByteStrings {
    std::uint8_t bytes[256 + kCipCopySlack];
    constexpr ByteStrings() : bytes() {
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
    }
};
constexpr ByteStrings kByteStrings;

struct ExpandState {
    CipExpandDictionary dictionary;
    CipHuffmanDecoder decoder;
    // Run-stage bytes awaiting the inverse stage.
    std::uint8_t run[kBatch + kCipMaxString + kCipCopySlack];
    std::uint8_t out[kOutSize]; // expanded bytes awaiting the sink
};

// Made ready for the next stream: made anew in place (an evaluation's opening expands dozens).
void expanderReady(ExpandState& state) {
    state.~ExpandState();
    new (&state) ExpandState;
}

// Hands expanded bytes to the sink, never beyond the size the header declares.
class Output {
public:
    Output(const CipSink& sink, std::uint32_t declared, std::uint8_t* buffer)
        : sink_(sink), declared_(declared), buffer_(buffer) {}

    std::uint8_t* cursor() { return buffer_ + used_; }
    // Beyond this the buffer may not have room for one more run (at most 257 bytes) and a
    // last byte.
    std::uint8_t* limit() { return buffer_ + kOutSize - 259; }
    void advanceTo(std::uint8_t* p) { used_ = static_cast<std::size_t>(p - buffer_); }

    CipResult flush() {
        if (used_ == 0) return kCipOk;
        if (handed_ + used_ > declared_) return kCipDamaged;
        checksum_.add(buffer_, used_);
        handed_ += used_;
        const std::size_t n = used_;
        used_ = 0;
        return sink_(buffer_, n) ? kCipOk : kCipWriteFailed;
    }
    std::uint64_t handed() const { return handed_; }
    std::uint32_t checksum() const { return checksum_.value(); }

private:
    const CipSink& sink_;
    std::uint64_t declared_;
    std::uint8_t* buffer_;
    std::size_t used_ = 0;
    std::uint64_t handed_ = 0;
    CipChecksum checksum_;
};

// The inverse run stage over run[0, n): a byte not followed by an equal one stands for itself;
// an equal pair b, b and a count c stand for c + 2 bytes b. A single last byte waits unless
// this is the last batch; an equal pair without its count always waits. Returns how many
// bytes of run were consumed.
CipResult unrun(const std::uint8_t* run, std::size_t n, bool last, Output& out,
                std::size_t& consumed) {
    std::size_t i = 0;
    std::uint8_t* o = out.cursor();
    std::uint8_t* const full = out.limit();
    while (i + 1 < n) {
        if (o > full) {
            out.advanceTo(o);
            const CipResult r = out.flush();
            if (r != kCipOk) return r;
            o = out.cursor();
        }
        const std::uint8_t b = run[i];
        if (run[i + 1] != b) {
            *o++ = b;
            ++i;
            continue;
        }
        if (i + 2 >= n) break;
        const std::size_t count = std::size_t{run[i + 2]} + 2;
        std::memset(o, b, count);
        o += count;
        i += 3;
    }
    if (last && i + 1 == n) {
        *o++ = run[i];
        ++i;
    }
    out.advanceTo(o);
    consumed = i;
    return kCipOk;
}

CipResult expandTokens(CipFile& in, ExpandState& st, const CipStreamHeader& header, Output& out) {
    const int width = header.flags & 0x0F;
    const bool huffman = (header.flags & kCipFlagHuffman) != 0;
    CipExpandDictionary& dict = st.dictionary;
    const std::uint8_t* prev = nullptr; // the previous token's string
    int prevLength = 0;
    std::size_t held = 0; // bytes in st.run
    std::uint32_t left = header.tokens;
    while (left > 0) {
        // One batch of tokens into the run buffer.
        while (left > 0 && held < kBatch) {
            if (!in.ensureBits(1 + width) && in.bitsHeld() < 1) return kCipReadFailed;
            const bool isIndex = (in.peekBits() & 1) != 0;
            in.dropBits(1);
            const std::uint8_t* s = nullptr;
            int length = 0;
            if (!isIndex) {
                std::uint8_t byte = 0;
                if (huffman) {
                    const CipResult r = st.decoder.decode(in, byte);
                    if (r != kCipOk) return r;
                } else {
                    std::uint32_t v = 0;
                    if (in.readBits(8, v) != 8) return kCipReadFailed;
                    byte = static_cast<std::uint8_t>(v);
                }
                s = &kByteStrings.bytes[byte];
                length = 1;
            } else {
                std::uint32_t index = 0;
                if (in.readBits(width, index) != width) return kCipReadFailed;
                const int count = dict.count();
                if (static_cast<int>(index) < count) {
                    s = dict.string(static_cast<int>(index));
                    length = dict.length(static_cast<int>(index));
                } else if (static_cast<int>(index) == count && prev != nullptr) {
                    // The string the compressor has just added: the previous one and its own
                    // first byte. The compressor can only have used it if it was added.
                    if (!dict.mayAdd(prevLength + 1)) return kCipDamaged;
                    dict.add(prev, prevLength, prev[0]);
                    s = dict.string(count);
                    length = dict.length(count);
                    prev = nullptr;
                } else {
                    return kCipDamaged;
                }
            }
            if (prev != nullptr) dict.add(prev, prevLength, s[0]);
            prev = s;
            prevLength = length;
            cipCopyString(st.run + held, s, length);
            held += static_cast<std::size_t>(length);
            --left;
        }
        std::size_t consumed = 0;
        const CipResult r = unrun(st.run, held, left == 0, out, consumed);
        if (r != kCipOk) return r;
        std::memmove(st.run, st.run + consumed, held - consumed);
        held -= consumed;
        cipBlockDone();
    }
    return out.flush();
}

} // namespace

CipResult CipExpand(CipFile& source, const CipSink& sink) {
    const KeptStateLease<ExpandState> state(expanderReady);
    if (!state) return kCipNoMemory;
    std::uint8_t raw[kCipStreamHeaderSize];
    if (source.readBytes(raw, sizeof raw) != sizeof raw) return kCipReadFailed;
    CipStreamHeader header;
    header.size = getLe32(raw);
    header.tokens = getLe32(raw + 4);
    header.checksum = getLe32(raw + 8);
    header.flags = raw[12];
    if ((header.flags & kCipFlagHuffman) != 0) {
        const CipResult r = state->decoder.read(source);
        if (r != kCipOk) return r;
    }
    Output out(sink, header.size, state->out);
    const CipResult r = expandTokens(source, *state, header, out);
    if (r != kCipOk) return r;
    if (out.handed() != header.size || out.checksum() != header.checksum) return kCipDamaged;
    return kCipOk;
}

} // namespace vorlap
