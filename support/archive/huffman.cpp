/*
 * Builds, scores, writes and reads the Huffman code for a stream's literal bytes. On the
 * compressor side, build turns literal counts into a tree, per-byte codes and a bit cost, pays
 * weighs that cost against plain bytes, and write and writeLiteral emit the tree in pre-order and
 * each literal as a flag bit and its code. On the expander side, read rebuilds the tree from that
 * pre-order and fillTable derives a 10-bit look-up table, with decodeLong walking the tree for
 * longer codes. Both sides take code bits lowest first: bit i is the branch at depth i.
 */
#include "support/archive/huffman.h"

#include <vector>

namespace vorlap {

bool CipHuffmanTree::build(const std::uint32_t counts[256]) {
    nodeCount_ = 0;
    root_ = -1;
    cost_ = 0;
    for (Code& c : codes_)
        c = Code{};
    // The working list, leaves in increasing byte order.
    std::vector<int> list;
    list.reserve(256);
    for (int b = 0; b < 256; ++b) {
        if (counts[b] == 0) continue;
        Node& n = nodes_[nodeCount_];
        n = Node{};
        n.symbol = static_cast<std::uint8_t>(b);
        n.frequency = counts[b];
        list.push_back(nodeCount_++);
    }
    // With no literal there is no tree: root_ stays -1, so pays and write refuse it.
    if (list.empty()) return false;
    // Smallest by frequency, then height; among equals the earlier in the list.
    auto smallest = [&](int skip) {
        int best = -1;
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            if (i == skip) continue;
            const Node& n = nodes_[list[static_cast<std::size_t>(i)]];
            if (best < 0) {
                best = i;
                continue;
            }
            const Node& b = nodes_[list[static_cast<std::size_t>(best)]];
            if (n.frequency < b.frequency || (n.frequency == b.frequency && n.height < b.height))
                best = i;
        }
        return best;
    };
    // Each round merges the two smallest nodes, the first becoming child 0; for counts a:5, b:2,
    // c:2, b and c merge into a node of 4, which then becomes child 0 beside a, so a gets the
    // one-bit code 1 and b two bits of 0.
    while (list.size() > 1) {
        const int first = smallest(-1);
        const int second = smallest(first);
        const int a = list[static_cast<std::size_t>(first)];
        const int b = list[static_cast<std::size_t>(second)];
        Node& inner = nodes_[nodeCount_];
        inner = Node{};
        inner.frequency = nodes_[a].frequency + nodes_[b].frequency;
        inner.height = static_cast<std::uint8_t>(
            1 + (nodes_[a].height > nodes_[b].height ? nodes_[a].height : nodes_[b].height));
        inner.child[0] = static_cast<std::int16_t>(a);
        inner.child[1] = static_cast<std::int16_t>(b);
        // The later position is erased first so the earlier one still names the same node.
        list.erase(list.begin() + (first > second ? first : second));
        list.erase(list.begin() + (first > second ? second : first));
        // Put at the front, the new node is taken before older nodes of equal frequency and
        // height.
        list.insert(list.begin(), nodeCount_++);
    }
    root_ = list.front();

    // Codes and cost: each leaf costs depth x frequency plus 9 bits in the tree, each inner
    // node 1 bit in the tree.
    struct Visit {
        int node;
        int depth;
        std::uint64_t bits[4];
    };
    std::vector<Visit> stack;
    stack.push_back(Visit{root_, 0, {}});
    while (!stack.empty()) {
        const Visit v = stack.back();
        stack.pop_back();
        const Node& n = nodes_[v.node];
        // Only leaves lack child 0; a one-leaf tree gives its byte a code of length 0.
        if (n.child[0] < 0) {
            Code& c = codes_[n.symbol];
            c.present = true;
            c.length = static_cast<std::uint8_t>(v.depth);
            for (int i = 0; i < 4; ++i)
                c.bits[i] = v.bits[i];
            cost_ += static_cast<std::uint64_t>(v.depth) * n.frequency + 9;
            continue;
        }
        cost_ += 1;
        // Taking side 1 sets the code bit at the parent's depth; 256 bits cover the deepest code,
        // 255 branches in a tree of 256 leaves.
        for (int side = 1; side >= 0; --side) {
            Visit child{n.child[side], v.depth + 1, {}};
            for (int i = 0; i < 4; ++i)
                child.bits[i] = v.bits[i];
            if (side == 1) child.bits[v.depth / 64] |= std::uint64_t{1} << (v.depth % 64);
            stack.push_back(child);
        }
    }
    return true;
}

bool CipHuffmanTree::pays(std::uint64_t literalTokens) const {
    // Plain literals take 8 bits each and the flag bit is paid either way; two byte values at 50
    // each cost 2×(50+9)+1 = 119 bits against 800.
    return root_ >= 0 && 8 * literalTokens > cost_;
}

CipResult CipHuffmanTree::write(CipFile& out) const {
    if (root_ < 0) return kCipDamaged;
    // Child 1 is pushed under child 0 so child 0's subtree is written first, the order read fills
    // children in.
    int stack[kCipHuffmanNodes + 1];
    int depth = 0;
    stack[depth++] = root_;
    while (depth > 0) {
        const Node& n = nodes_[stack[--depth]];
        if (n.child[0] < 0) {
            if (out.writeBits(1u | (std::uint32_t{n.symbol} << 1), 9) != 9) return kCipWriteFailed;
        } else {
            if (out.writeBits(0, 1) != 1) return kCipWriteFailed;
            stack[depth++] = n.child[1];
            stack[depth++] = n.child[0];
        }
    }
    return kCipOk;
}

bool CipHuffmanTree::writeLiteral(CipFile& out, std::uint8_t byte) const {
    const Code& c = codes_[byte];
    if (!c.present) return false;
    // The flag 0 and a short code go out in one write of length+1 bits: code 0b101 of length 3
    // becomes 0b1010 in 4 bits.
    if (c.length < 32) {
        const int n = c.length + 1;
        return out.writeBits(static_cast<std::uint32_t>(c.bits[0] << 1), n) == n;
    }
    if (out.writeBits(0, 1) != 1) return false;
    int done = 0;
    // With done a multiple of 32, each piece lies inside one 64-bit word of bits.
    while (done < c.length) {
        const int n = c.length - done < 32 ? c.length - done : 32;
        const auto part = static_cast<std::uint32_t>(c.bits[done / 64] >> (done % 64));
        if (out.writeBits(part, n) != n) return false;
        done += n;
    }
    return true;
}

CipResult CipHuffmanDecoder::read(CipFile& in) {
    nodeCount_ = 0;
    // Open child slots, innermost last: node number times 2 plus the side; -1 for the root.
    int open[kCipHuffmanNodes + 2];
    int depth = 0;
    open[depth++] = -1;
    while (depth > 0) {
        const int slot = open[--depth];
        std::uint32_t bit = 0;
        if (in.readBits(1, bit) != 1) return kCipReadFailed;
        // Checked before allocating, so a 512th node is refused as damaged.
        if (nodeCount_ == kCipHuffmanNodes) return kCipDamaged;
        const int index = nodeCount_++;
        Node& n = nodes_[index];
        n = Node{};
        if (slot >= 0) nodes_[slot / 2].child[slot % 2] = static_cast<std::int16_t>(index);
        if (bit == 1) {
            std::uint32_t symbol = 0;
            if (in.readBits(8, symbol) != 8) return kCipReadFailed;
            n.leaf = true;
            n.symbol = static_cast<std::uint8_t>(symbol);
        } else {
            open[depth++] = index * 2 + 1;
            open[depth++] = index * 2;
        }
    }
    // Reading ends only once every open child slot is filled, so the tree is full and fillTable
    // reaches every table entry.
    fillTable();
    return kCipOk;
}

void CipHuffmanDecoder::fillTable() {
    struct Visit {
        int node;
        int depth;
        std::uint32_t code;
    };
    Visit stack[kCipHuffmanNodes + 1];
    int depth = 0;
    stack[depth++] = Visit{0, 0, 0};
    while (depth > 0) {
        const Visit v = stack[--depth];
        const Node& n = nodes_[v.node];
        if (n.leaf) {
            // Symbol in bits 0–7, code length in bits 8–15; a leaf at depth 2 with code 0b10 fills
            // entries 2, 6, 10, … 1022.
            const std::uint32_t entry = n.symbol | (static_cast<std::uint32_t>(v.depth) << 8);
            for (std::uint32_t rest = 0; rest < (1u << (kTableBits - v.depth)); ++rest)
                table_[v.code | (rest << v.depth)] = entry;
        } else if (v.depth == kTableBits) {
            // An inner node at depth 10 owns exactly one entry, from which decodeLong resumes.
            table_[v.code] = kLong | static_cast<std::uint32_t>(v.node);
        } else {
            stack[depth++] = Visit{n.child[0], v.depth + 1, v.code};
            stack[depth++] = Visit{n.child[1], v.depth + 1, v.code | (1u << v.depth)};
        }
    }
}

CipResult CipHuffmanDecoder::decodeLong(CipFile& in, int node, std::uint8_t& byte) const {
    // The table look-up has already used these 10 bits; they are dropped only now that the code is
    // known to be longer.
    if (in.bitsHeld() < kTableBits) return kCipReadFailed;
    in.dropBits(kTableBits);
    while (!nodes_[node].leaf) {
        if (!in.ensureBits(1)) return kCipReadFailed;
        const int bit = static_cast<int>(in.peekBits() & 1);
        in.dropBits(1);
        node = nodes_[node].child[bit];
        if (node < 0) return kCipDamaged;
    }
    byte = nodes_[node].symbol;
    return kCipOk;
}

} // namespace vorlap
