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
// and the coder adds only strings it does not hold, so an entry is found by its prefix's code
// and its last byte.
class CipCoderDictionary {
public:
    void clear() {
        count_ = 0;
        poolUsed_ = 0;
        std::memset(keys_, 0, sizeof keys_);
    }
    int count() const { return count_; }

    // The entry for the string `prefix` + x, where prefix is a single byte (prefixLength 1,
    // prefixCode the byte) or an entry; -1 when there is none.
    int find(int prefixCode, int prefixLength, std::uint8_t x) const {
        const std::uint32_t key = makeKey(prefixCode, prefixLength, x);
        for (std::uint32_t slot = hash(key);; slot = (slot + 1) & kMask) {
            if (keys_[slot] == key) return values_[slot];
            if (keys_[slot] == 0) return -1;
        }
    }

    // Adds prefix + x unless it is refused.
    void add(int prefixCode, int prefixLength, std::uint8_t x) {
        const int length = prefixLength + 1;
        if (!cipMayAdd(count_, poolUsed_, length)) return;
        const std::uint32_t key = makeKey(prefixCode, prefixLength, x);
        std::uint32_t slot = hash(key);
        while (keys_[slot] != 0)
            slot = (slot + 1) & kMask;
        keys_[slot] = key;
        values_[slot] = static_cast<std::int16_t>(count_);
        poolUsed_ += static_cast<std::uint32_t>(length);
        ++count_;
    }

private:
    static constexpr int kSlotBits = 17; // four times the entries
    static constexpr std::uint32_t kSlots = 1u << kSlotBits;
    static constexpr std::uint32_t kMask = kSlots - 1;

    // Never 0, which marks an empty slot.
    static std::uint32_t makeKey(int prefixCode, int prefixLength, std::uint8_t x) {
        const auto prefix =
            static_cast<std::uint32_t>(prefixLength == 1 ? prefixCode : 256 + prefixCode);
        return ((prefix << 8) | x) + 1;
    }
    static std::uint32_t hash(std::uint32_t key) { return (key * 2654435761u) >> (32 - kSlotBits); }

    int count_ = 0;
    std::uint32_t poolUsed_ = 0;
    std::uint32_t keys_[kSlots];
    std::int16_t values_[kSlots];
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
