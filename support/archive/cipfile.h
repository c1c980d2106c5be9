#pragma once
// CipFile: the archive engine's handle on an open file, with buffered byte operations and the
// bit stream that every compressed stream is written in.
//
// Bit order: bit i of a stream (counting from 0) is bit (i mod 8) of byte (i div 8); values
// enter and leave the stream least significant bit first, and the last byte is padded with
// zero bits. Reading hands out only bits of bytes that exist: asking for a bit beyond the end
// of the file (or of the read limit) fails.

#include "support/archive/cipos.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace vorlap {

class CipFile {
public:
    CipFile() = default;
    ~CipFile();
    CipFile(const CipFile&) = delete;
    CipFile& operator=(const CipFile&) = delete;

    // Reading needs an existing file; writing without reading creates the file anew (an
    // existing one is replaced); both together open an existing file for both. `output` makes
    // a created file replace a symbolic link at its path instead of following it. The path is
    // Windows-1252. False when the file cannot be opened.
    bool open(const std::string& path, bool read, bool write, bool output = false);
    bool isOpen() const { return handle_ != cipos::kNoHandle; }
    // Writes out pending bits and bytes, then closes. False when something could not be
    // written.
    bool close();

    // Reads up to n bytes and returns how many were read (0 on failure); adds n to the
    // requested count.
    std::size_t readBytes(void* buffer, std::size_t n);
    std::size_t writeBytes(const void* buffer, std::size_t n);
    bool writeByte(std::uint8_t b) { return writeBytes(&b, 1) == 1; }

    std::uint64_t position() const { return pos_; }
    bool seekTo(std::uint64_t offset);
    // Moves to the end and returns the file's size (0 on failure).
    std::uint64_t seekToEnd();
    // Position 0; requested count, bit buffer and read limit cleared.
    bool rewind();
    // Size at open minus bytes requested.
    std::uint64_t remaining() const { return requested_ >= size_ ? 0 : size_ - requested_; }
    std::uint64_t sizeAtOpen() const { return size_; }
    // Reads never go beyond this offset (the end of one stream inside an archive).
    void setReadLimit(std::uint64_t end) { limit_ = end; }
    // Cuts the file at the given length and moves there (undoing a failed addition).
    bool truncateTo(std::uint64_t length);
    // Writes out buffered bytes, then sets the file's last-write time (Windows file time).
    bool setWriteTime(std::uint64_t fileTime);
    // True while every write so far succeeded.
    bool writeOk() const { return !writeFailed_; }
    // True after a read that failed (rather than found the end of the file).
    bool readError() const { return readFailed_; }

    // --- bit stream ----------------------------------------------------------------------
    // Appends the n (0..32) low bits of value; returns n, or 0 when a write failed.
    int writeBits(std::uint32_t value, int n) {
        if (n <= 0) return writeFailed_ ? 0 : n;
        const std::uint64_t v = n >= 32 ? value : (value & ((std::uint32_t{1} << n) - 1));
        bitAcc_ |= v << bitCount_;
        bitCount_ += n;
        bitsWritten_ = true;
        if (bitCount_ >= 32) spillBits();
        return writeFailed_ ? 0 : n;
    }
    // Appends n bits of a byte array, 8 per byte from the first, each least significant first.
    int writeBitString(const std::uint8_t* bytes, int n);
    // Takes the next n (0..32) bits, least significant first; returns n, or 0 when the file
    // ended first.
    int readBits(int n, std::uint32_t& value) {
        if (n <= 0) {
            value = 0;
            return n;
        }
        if (bitCount_ < n && !refillBits(n)) return 0;
        value = static_cast<std::uint32_t>(bitAcc_ & ((std::uint64_t{1} << n) - 1));
        bitAcc_ >>= n;
        bitCount_ -= n;
        return n;
    }
    // Writing: pads pending bits with zeros to a whole byte and writes it. In every case the
    // bit buffer is emptied. False when a write failed.
    bool flushBits();

    // Fast reading for the expander: make at least n (<= 57) bits available if the file has
    // them, then look at and take them.
    bool ensureBits(int n) { return bitCount_ >= n || refillBits(n); }
    int bitsHeld() const { return bitCount_; }
    std::uint64_t peekBits() const { return bitAcc_; }
    void dropBits(int n) {
        bitAcc_ >>= n;
        bitCount_ -= n;
    }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
    enum class BufferMode { None, Reading, Writing };

    bool flushBuffer();
    bool fillBuffer();
    bool endBufferMode();
    void spillBits();
    bool refillBits(int n);

    cipos::Handle handle_ = cipos::kNoHandle;
    bool canRead_ = false;
    bool canWrite_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t requested_ = 0;
    std::uint64_t pos_ = 0;          // logical position
    std::uint64_t limit_ = kNoLimit; // reads stop here
    bool writeFailed_ = false;
    bool readFailed_ = false;

    std::unique_ptr<std::uint8_t[]> buffer_;
    BufferMode mode_ = BufferMode::None;
    std::uint64_t bufStart_ = 0; // file offset of buffer_[0]
    std::size_t bufLen_ = 0;     // valid bytes (reading) or pending bytes (writing)
    std::size_t bufPos_ = 0;     // next byte to read

    std::uint64_t bitAcc_ = 0;
    int bitCount_ = 0;
    bool bitsWritten_ = false; // the bit buffer holds bits to write, not bits read
};

} // namespace vorlap
