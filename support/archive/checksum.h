#pragma once
// The checksum of a stream's source bytes: the XOR of the source's consecutive 4-byte groups
// read as big-endian numbers; a final group of 1 to 3 bytes does not enter it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorlap {

class CipChecksum {
public:
    void add(const std::uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        // Finish a group begun in an earlier call.
        while (phase_ != 0 && i < n)
            addByte(p[i++]);
        // XOR commutes with the byte order: the groups are XORed as they lie in memory, eight
        // bytes at a time, and the result is put in big-endian order once.
        std::uint64_t wide = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            wide ^= w;
        }
        std::uint32_t groups =
            static_cast<std::uint32_t>(wide) ^ static_cast<std::uint32_t>(wide >> 32);
        if (i + 4 <= n) {
            std::uint32_t w;
            std::memcpy(&w, p + i, 4);
            groups ^= w;
            i += 4;
        }
        sum_ ^= std::endian::native == std::endian::little ? swapBytes(groups) : groups;
        while (i < n)
            addByte(p[i++]);
    }
    void addByte(std::uint8_t b) {
        recent_ = (recent_ << 8) | b;
        if (++phase_ == 4) {
            phase_ = 0;
            sum_ ^= recent_;
        }
    }
    std::uint32_t value() const { return sum_; }

private:
    static std::uint32_t swapBytes(std::uint32_t v) {
        return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }

    std::uint32_t sum_ = 0;
    std::uint32_t recent_ = 0; // the last four bytes, the oldest highest
    int phase_ = 0;            // bytes of the current group seen
};

} // namespace vorlap
