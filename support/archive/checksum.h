#pragma once
// The checksum of a stream's source bytes: the XOR of the source's consecutive 4-byte groups
// read as big-endian numbers; a final group of 1 to 3 bytes does not enter it.

#include <cstddef>
#include <cstdint>

namespace vorlap {

class CipChecksum {
public:
    void add(const std::uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        // Finish a group begun in an earlier call.
        while (phase_ != 0 && i < n)
            addByte(p[i++]);
        for (; i + 4 <= n; i += 4) {
            const std::uint32_t group = (std::uint32_t{p[i]} << 24) |
                                        (std::uint32_t{p[i + 1]} << 16) |
                                        (std::uint32_t{p[i + 2]} << 8) | p[i + 3];
            sum_ ^= group;
            recent_ = group;
        }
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
    std::uint32_t sum_ = 0;
    std::uint32_t recent_ = 0; // the last four bytes, the oldest highest
    int phase_ = 0;            // bytes of the current group seen
};

} // namespace vorlap
