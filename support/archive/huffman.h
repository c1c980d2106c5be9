#pragma once
// The optional Huffman code for the literals of a stream: the tree built from the literal
// counts, its code table and cost, and the tree as written in and read from a stream.

#include "support/archive/cipfile.h"
#include "support/archive/cipresult.h"

#include <cstdint>

namespace vorlap {

inline constexpr int kCipHuffmanNodes = 511; // 256 leaves and up to 255 inner nodes

// Compressor side.
class CipHuffmanTree {
public:
    // Builds the tree from the literal count of every byte value. False when no byte value
    // occurs (there is no tree then).
    bool build(const std::uint32_t counts[256]);
    // True when coding the literals with the tree makes the stream shorter than plain bytes.
    bool pays(std::uint64_t literalTokens) const;
    // Writes the tree in pre-order: a leaf is 1 and its symbol in 8 bits, an inner node 0 and
    // its first and then its second subtree. 4 when there is no tree, 3 on a failed write.
    CipResult write(CipFile& out) const;
    // Writes one literal token: the flag bit 0 and the byte's code. False when the byte has
    // no code (it never occurred) or a write failed.
    bool writeLiteral(CipFile& out, std::uint8_t byte) const;

    struct Code {
        bool present = false;
        std::uint8_t length = 0;    // 0 for the only leaf of a one-leaf tree
        std::uint64_t bits[4] = {}; // bit i of the code is the decision at depth i
    };
    const Code& code(std::uint8_t byte) const { return codes_[byte]; }

private:
    struct Node {
        std::uint8_t symbol = 0;
        std::uint32_t frequency = 0;
        std::uint8_t height = 0;
        std::int16_t child[2] = {-1, -1};
    };
    Node nodes_[kCipHuffmanNodes];
    int nodeCount_ = 0;
    int root_ = -1;
    std::uint64_t cost_ = 0; // bits of tree and coded literals
    Code codes_[256];
};

// Expander side.
class CipHuffmanDecoder {
public:
    // Reads a tree written by CipHuffmanTree::write. 2 on a short read, 4 for a tree of more
    // than 511 nodes.
    CipResult read(CipFile& in);
    // Decodes the code of one literal (after its flag bit). 2 when the stream ends first.
    CipResult decode(CipFile& in, std::uint8_t& byte) const {
        if (in.bitsHeld() < kTableBits) in.ensureBits(kTableBits);
        const std::uint32_t e =
            table_[static_cast<std::size_t>(in.peekBits() & ((1u << kTableBits) - 1))];
        if ((e & kLong) == 0) {
            const int length = static_cast<int>((e >> 8) & 0xFF);
            if (length > in.bitsHeld()) return kCipReadFailed;
            in.dropBits(length);
            byte = static_cast<std::uint8_t>(e);
            return kCipOk;
        }
        return decodeLong(in, static_cast<int>(e & 0xFFFF), byte);
    }

private:
    static constexpr int kTableBits = 10;
    static constexpr std::uint32_t kLong = 0x80000000u;
    struct Node {
        std::int16_t child[2] = {-1, -1};
        std::uint8_t symbol = 0;
        bool leaf = false;
    };
    CipResult decodeLong(CipFile& in, int node, std::uint8_t& byte) const;
    void fillTable();

    Node nodes_[kCipHuffmanNodes];
    int nodeCount_ = 0;
    // Indexed by the next kTableBits bits: a leaf (symbol, code length) or, for longer codes,
    // the inner node reached after kTableBits decisions.
    std::uint32_t table_[1u << kTableBits] = {};
};

} // namespace vorlap
