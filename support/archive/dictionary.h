#pragma once
// The string dictionary that the compressor and the expander build in step.
//
// Both sides add the same strings in the same order under the same refusals: no more than
// 32767 entries, no string longer than 250 bytes, no string longer than the pool's free space
// (204,800 bytes in all). The dictionary is never reset; once full it freezes. A string of
// one byte needs no entry: its code is the byte itself.

#include <cstdint>
#include <cstring>

namespace vorlap {

inline constexpr int kCipMaxEntries = 32767;
inline constexpr std::uint32_t kCipPoolSize = 204800;
inline constexpr int kCipMaxString = 250;

// Strings are copied in 16-byte steps: their buffers have this much room beyond their ends.
// The expander extends the newest string into the bytes right after it, so source and target
// may overlap.
inline constexpr int kCipCopySlack = 16;
inline void cipCopyString(std::uint8_t* to, const std::uint8_t* from, int n) {
    if (n <= kCipCopySlack)
        std::memmove(to, from, kCipCopySlack);
    else
        std::memmove(to, from, static_cast<std::size_t>(n));
}

// Whether a string of this length may still be added.
inline bool cipMayAdd(int count, std::uint32_t poolUsed, int length) {
    return count < kCipMaxEntries && length <= kCipMaxString &&
           static_cast<std::uint32_t>(length) <= kCipPoolSize - poolUsed;
}

// Compressor side. Every entry is an earlier string (or a single byte) extended by one byte,
// and the coder adds only strings it does not hold, so an entry is known by its prefix's code
// and its last byte.
//
// Strings of two bytes are found in a table indexed by both bytes. Longer ones sit in an
// open-addressed table whose slot is chosen by a hash of the string's bytes, not of its
// prefix's code: the coder computes the next string's hash while the current look-up is still
// under way, so the memory reads of successive look-ups overlap instead of waiting for one
// another. A slot holds the key (prefix code and last byte) and the entry's index in one
// 64-bit word, read at once. Emptying the dictionary clears only the places in use.
class CipCoderDictionary {
public:
    CipCoderDictionary() {
        std::memset(pairs_, 0, sizeof pairs_);
        std::memset(slots_, 0, sizeof slots_);
    }

    void clear() {
        for (int i = 0; i < count_; ++i) {
            const std::uint32_t place = used_[i];
            if (place & kPairPlace)
                pairs_[place & ~kPairPlace] = 0;
            else
                slots_[place] = 0;
        }
        count_ = 0;
        poolUsed_ = 0;
    }
    int count() const { return count_; }

    // The hash of the one-byte string x, and of a string (hash h) extended by x.
    static std::uint32_t hashOf(std::uint8_t x) { return (x + 1u) * kMultiplier; }
    static std::uint32_t hashOf(std::uint32_t h, std::uint8_t x) {
        return (h + x + 1u) * kMultiplier;
    }

    // The entry for the string `prefix` + x, where prefix is a single byte (node: the byte) or
    // an entry (node: 256 + its index), and h is hashOf(prefix's hash, x); -1 when there is
    // none.
    int find(std::uint32_t prefixNode, std::uint8_t x, std::uint32_t h) const {
        if (prefixNode < 256) return pairs_[(prefixNode << 8) | x] - 1;
        const std::uint32_t key = makeKey(prefixNode, x);
        for (std::uint32_t slot = home(h);; slot = (slot + 1) & kMask) {
            const std::uint64_t e = slots_[slot];
            if (static_cast<std::uint32_t>(e) == key) return static_cast<int>(e >> 32);
            if (e == 0) return -1;
        }
    }

    // Adds prefix + x, a string of `length` bytes (node and hash as for find), unless it is
    // refused.
    void add(std::uint32_t prefixNode, int length, std::uint8_t x, std::uint32_t h) {
        if (!cipMayAdd(count_, poolUsed_, length)) return;
        if (prefixNode < 256) {
            const std::uint32_t pair = (prefixNode << 8) | x;
            pairs_[pair] = static_cast<std::uint16_t>(count_ + 1);
            used_[count_] = pair | kPairPlace;
        } else {
            std::uint32_t slot = home(h);
            while (slots_[slot] != 0)
                slot = (slot + 1) & kMask;
            slots_[slot] = makeKey(prefixNode, x) | (static_cast<std::uint64_t>(count_) << 32);
            used_[count_] = slot;
        }
        poolUsed_ += static_cast<std::uint32_t>(length);
        ++count_;
    }

private:
    static constexpr int kSlotBits = 17; // four times the entries
    static constexpr std::uint32_t kSlots = 1u << kSlotBits;
    static constexpr std::uint32_t kMask = kSlots - 1;
    static constexpr int kShift = 32 - kSlotBits;
    static constexpr std::uint32_t kMultiplier = 2654435761u;
    static constexpr std::uint32_t kPairPlace = 0x80000000u;

    static std::uint32_t home(std::uint32_t h) {
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        return h >> kShift;
    }

    // Never 0, which marks an empty slot.
    static std::uint32_t makeKey(std::uint32_t prefixNode, std::uint8_t x) {
        return ((prefixNode << 8) | x) + 1;
    }

    int count_ = 0;
    std::uint32_t poolUsed_ = 0;
    std::uint16_t pairs_[1u << 16];      // entry index + 1 of each two-byte string, 0 for none
    std::uint64_t slots_[kSlots];        // key in the low half, entry index in the high half
    std::uint32_t used_[kCipMaxEntries]; // where each entry sits, kPairPlace marking pairs_
};

// Expander side: the strings themselves, in the pool.
class CipExpandDictionary {
public:
    int count() const { return count_; }
    const std::uint8_t* string(int index) const { return pool_ + offset_[index]; }
    int length(int index) const { return length_[index]; }
    bool mayAdd(int length) const { return cipMayAdd(count_, poolUsed_, length); }

    // Adds the string s (n bytes) followed by x, unless it is refused.
    void add(const std::uint8_t* s, int n, std::uint8_t x) {
        if (!mayAdd(n + 1)) return;
        std::uint8_t* to = pool_ + poolUsed_;
        cipCopyString(to, s, n);
        to[n] = x;
        offset_[count_] = poolUsed_;
        length_[count_] = static_cast<std::uint8_t>(n + 1);
        poolUsed_ += static_cast<std::uint32_t>(n + 1);
        ++count_;
    }

private:
    int count_ = 0;
    std::uint32_t poolUsed_ = 0;
    std::uint32_t offset_[kCipMaxEntries];
    std::uint8_t length_[kCipMaxEntries];
    std::uint8_t pool_[kCipPoolSize + kCipCopySlack] = {};
};

} // namespace vorlap
