#pragma once
// The stream compressor and expander of archive entries.
//
// A stream is a 13-byte header (source size, token count, checksum, flags: bits 0-3 the code
// width w, bit 4 set when literals are Huffman-coded) followed by a bit stream: the Huffman
// tree when the flag is set, then the tokens. A token is a literal (bit 0 and the byte, plain
// or by its code) or a dictionary index (bit 1 and the index in w bits).
//
// Three stages, in this order when compressing:
//   1. runs of 2 to 257 equal bytes b become the three bytes b, b, length - 2;
//   2. a dictionary coder over the run stage's output (the dictionary grows to at most 32767
//      strings of 2 to 250 bytes, 204,800 bytes in all, and is never reset);
//   3. a Huffman code for the literals when it makes the stream shorter.
// The stream depends only on the source bytes. Memory is bounded and independent of the size
// of the file; the source is read twice and never held whole.

#include "support/archive/cipfile.h"
#include "support/archive/cipresult.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vorlap {

inline constexpr int kCipStreamHeaderSize = 13;
inline constexpr std::uint8_t kCipFlagHuffman = 16;

struct CipStreamHeader {
    std::uint32_t size = 0;   // source size in bytes
    std::uint32_t tokens = 0; // number of tokens
    std::uint32_t checksum = 0;
    std::uint8_t flags = 0;
};

// Compresses the whole source (open for reading, at its start) into the target (open for
// writing, where the stream begins). The caller flushes the target's bits afterwards.
// 0; 1 no memory; 2 source read failed; 3 target write failed; 4 empty source, or a source
// that changed between the two passes over it.
CipResult CipCompress(CipFile& source, CipFile& target);

// Receives expanded bytes in blocks; answers false when it cannot take them.
using CipSink = std::function<bool(const std::uint8_t* bytes, std::size_t n)>;

// Expands the stream at the source's position into the sink and verifies size and checksum.
// The sink never receives more bytes than the header declares. 0; 1 no memory; 2 the stream
// ended early; 3 the sink failed; 4 damaged stream.
CipResult CipExpand(CipFile& source, const CipSink& sink);

} // namespace vorlap
