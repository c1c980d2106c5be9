/*
 * Wraps an operating-system file handle with one 64 KiB buffer, which serves either reads or
 * writes at a time, and a 64-bit bit accumulator for the compressed bit stream. pos_ is the
 * position callers see. The system's own position differs from it while the buffer holds unread or
 * unwritten bytes, and endBufferMode brings the two together before any seek, truncation or time
 * change. Written bits reach the file through writeBytes in 4-byte spills, so flushBits must run
 * before the buffer is flushed. Read bits are pulled straight from the read buffer by refillBits.
 */
#include "support/archive/cipfile.h"

#include "support/nativefiles.h"
#include "support/text1252.h"

#include <algorithm>

namespace vorlap {

CipFile::~CipFile() {
    close();
}

bool CipFile::open(const std::string& path, bool read, bool write, bool output) {
    // Closing first lets one object be reopened; a buffer allocated by an earlier open is kept and
    // reused.
    close();
    if (!read && !write) return false;
    cipos::OpenMode mode = cipos::OpenMode::Read;
    if (read && write)
        mode = cipos::OpenMode::ReadWrite;
    else if (write)
        mode = output ? cipos::OpenMode::CreateOutput : cipos::OpenMode::Create;
    handle_ = cipos::open(nativePath(path), mode);
    if (handle_ == cipos::kNoHandle) return false;
    // The size is taken once here and remaining() counts down from it, so a later change to the
    // file shows up only as a short read.
    if (!cipos::size(handle_, size_)) {
        cipos::close(handle_);
        handle_ = cipos::kNoHandle;
        return false;
    }
    if (!buffer_) buffer_.reset(new std::uint8_t[kBufferSize]);
    canRead_ = read;
    canWrite_ = write;
    requested_ = 0;
    pos_ = 0;
    limit_ = kNoLimit;
    writeFailed_ = false;
    readFailed_ = false;
    mode_ = BufferMode::None;
    bufStart_ = bufLen_ = bufPos_ = 0;
    bitAcc_ = 0;
    bitCount_ = 0;
    bitsWritten_ = false;
    return true;
}

bool CipFile::close() {
    if (!isOpen()) return true;
    // Pending bits enter the byte buffer through writeBytes, so they must be flushed before the
    // buffer itself is written out.
    flushBits();
    endBufferMode();
    const bool ok = !writeFailed_;
    // The handle is closed even after a failed write; only the result reports the failure.
    cipos::close(handle_);
    handle_ = cipos::kNoHandle;
    mode_ = BufferMode::None;
    return ok;
}

// Leaves the buffer's mode so that the system's position is the logical one again.
bool CipFile::endBufferMode() {
    bool ok = true;
    if (mode_ == BufferMode::Writing) {
        ok = flushBuffer();
    } else if (mode_ == BufferMode::Reading && bufPos_ != bufLen_) {
        ok = cipos::seek(handle_, pos_);
    }
    mode_ = BufferMode::None;
    bufStart_ = pos_;
    bufLen_ = bufPos_ = 0;
    return ok;
}

bool CipFile::flushBuffer() {
    std::size_t done = 0;
    while (done < bufLen_ && !writeFailed_) {
        const long long put = cipos::write(handle_, buffer_.get() + done, bufLen_ - done);
        if (put <= 0)
            writeFailed_ = true;
        else
            done += static_cast<std::size_t>(put);
    }
    bufStart_ += bufLen_;
    bufLen_ = 0;
    return !writeFailed_;
}

// Reading mode with an empty buffer: reads the next block, never beyond the read limit.
bool CipFile::fillBuffer() {
    bufStart_ = pos_;
    bufLen_ = bufPos_ = 0;
    if (pos_ >= limit_) return false;
    // The limit keeps a read inside one stream from pulling the next stream's bytes into the
    // buffer; for example, pos_ 100 and limit 140 read at most 40 bytes.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, limit_ - pos_));
    const long long got = cipos::read(handle_, buffer_.get(), want);
    if (got < 0) {
        readFailed_ = true;
        return false;
    }
    bufLen_ = static_cast<std::size_t>(got);
    return bufLen_ > 0;
}

std::size_t CipFile::readBytes(void* buffer, std::size_t n) {
    // The count grows before any check, so a failed or short read still lowers remaining() by the
    // full n; for example, size 10 and a request of 4 leave 6.
    requested_ += n;
    if (!isOpen() || !canRead_) return 0;
    if (mode_ != BufferMode::Reading) {
        if (!endBufferMode()) return 0;
        mode_ = BufferMode::Reading;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        if (bufPos_ == bufLen_ && !fillBuffer()) break;
        const std::size_t take = std::min(n - done, bufLen_ - bufPos_);
        std::memcpy(out + done, buffer_.get() + bufPos_, take);
        bufPos_ += take;
        pos_ += take;
        done += take;
    }
    return done;
}

std::size_t CipFile::writeBytes(const void* buffer, std::size_t n) {
    if (!isOpen() || !canWrite_ || writeFailed_) return 0;
    if (mode_ != BufferMode::Writing) {
        if (!endBufferMode()) return 0;
        mode_ = BufferMode::Writing;
        bufStart_ = pos_;
        bufLen_ = 0;
    }
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        // When the flush fails, the bytes already copied are not counted and the call answers 0.
        if (bufLen_ == kBufferSize && !flushBuffer()) return 0;
        const std::size_t take = std::min(n - done, kBufferSize - bufLen_);
        std::memcpy(buffer_.get() + bufLen_, in + done, take);
        bufLen_ += take;
        pos_ += take;
        done += take;
    }
    return done;
}

bool CipFile::seekTo(std::uint64_t offset) {
    if (!isOpen()) return false;
    // An offset inside the bytes already read, or just past the last of them, is reached by moving
    // within the buffer, with no system call.
    if (mode_ == BufferMode::Reading && offset >= bufStart_ && offset <= bufStart_ + bufLen_) {
        bufPos_ = static_cast<std::size_t>(offset - bufStart_);
        pos_ = offset;
        return true;
    }
    const bool flushed = endBufferMode();
    if (!cipos::seek(handle_, offset)) return false;
    pos_ = offset;
    bufStart_ = offset;
    return flushed;
}

std::uint64_t CipFile::seekToEnd() {
    if (!isOpen() || !endBufferMode()) return 0;
    std::uint64_t end = 0;
    // The size is asked of the system again rather than taken from the size at open, so bytes
    // written since then count.
    if (!cipos::size(handle_, end) || !cipos::seek(handle_, end)) return 0;
    pos_ = bufStart_ = end;
    return end;
}

bool CipFile::rewind() {
    if (!isOpen()) return false;
    requested_ = 0;
    bitAcc_ = 0;
    bitCount_ = 0;
    bitsWritten_ = false;
    limit_ = kNoLimit;
    return seekTo(0);
}

bool CipFile::truncateTo(std::uint64_t length) {
    if (!isOpen()) return false;
    // Pending bits are discarded rather than written, because the bytes they would follow are
    // being cut away.
    bitAcc_ = 0;
    bitCount_ = 0;
    bitsWritten_ = false;
    const bool flushed = endBufferMode();
    if (!cipos::truncate(handle_, length) || !cipos::seek(handle_, length)) return false;
    pos_ = bufStart_ = length;
    return flushed;
}

bool CipFile::setWriteTime(std::uint64_t fileTime) {
    if (!isOpen()) return false;
    const bool flushed = endBufferMode();
    return cipos::setWriteTime(handle_, fileTime) && flushed;
}

void CipFile::spillBits() {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(bitAcc_ >> (8 * i));
    // The four low bytes go out least significant first, matching the bit order. The accumulator
    // held at most 63 bits, so at most 31 remain.
    if (writeBytes(bytes, 4) != 4) writeFailed_ = true;
    bitAcc_ >>= 32;
    bitCount_ -= 32;
}

int CipFile::writeBitString(const std::uint8_t* bytes, int n) {
    int done = 0;
    while (n - done >= 8) {
        if (writeBits(bytes[done / 8], 8) != 8) return 0;
        done += 8;
    }
    // The last partial byte supplies only its low n - done bits; for example, n = 13 writes all of
    // bytes[0] and the low 5 bits of bytes[1].
    if (done < n && writeBits(bytes[done / 8], n - done) != n - done) return 0;
    return writeFailed_ ? 0 : n;
}

bool CipFile::flushBits() {
    bool ok = true;
    if (bitsWritten_ && bitCount_ > 0 && canWrite_) {
        std::uint8_t bytes[8];
        // Rounds up to whole bytes: 13 pending bits become 2 bytes, and the top 3 bits of the
        // second byte are zero.
        const int n = (bitCount_ + 7) / 8;
        for (int i = 0; i < n; ++i)
            bytes[i] = static_cast<std::uint8_t>(bitAcc_ >> (8 * i));
        ok = writeBytes(bytes, static_cast<std::size_t>(n)) == static_cast<std::size_t>(n);
    }
    // Bits held for reading are dropped as well, so calling this while reading discards bits not
    // yet taken.
    bitAcc_ = 0;
    bitCount_ = 0;
    bitsWritten_ = false;
    return ok && !writeFailed_;
}

// Pulls whole bytes into the bit buffer until it holds more than 56 bits or the readable
// bytes run out. True when at least n bits are held.
bool CipFile::refillBits(int n) {
    if (!isOpen() || !canRead_) return false;
    // Bits still waiting to be written must not mix with bits read, so they are dropped when
    // switching to reading.
    if (bitsWritten_) {
        bitAcc_ = 0;
        bitCount_ = 0;
        bitsWritten_ = false;
    }
    if (mode_ != BufferMode::Reading) {
        if (!endBufferMode()) return false;
        mode_ = BufferMode::Reading;
    }
    while (bitCount_ <= 56) {
        if (bufLen_ - bufPos_ >= 8) {
            std::uint64_t v = 0;
            for (int i = 7; i >= 0; --i)
                v = (v << 8) | buffer_[bufPos_ + static_cast<std::size_t>(i)];
            // Takes as many whole bytes as fit above the held bits. With 20 bits held, (64 - 20) /
            // 8 = 5 bytes, giving 60 bits; the mask keeps a sixth byte's bits out of the top four
            // positions.
            const int take = (64 - bitCount_) / 8;
            if (take < 8) v &= (std::uint64_t{1} << (8 * take)) - 1;
            bitAcc_ |= v << bitCount_;
            bitCount_ += 8 * take;
            bufPos_ += static_cast<std::size_t>(take);
            pos_ += static_cast<std::uint64_t>(take);
            // One fast load always leaves at least 57 bits held, which is why ensureBits promises
            // up to 57.
            break;
        }
        // The slow path adds one byte at a time while at most 56 bits are held, so each byte fits
        // in the 64-bit accumulator. It stops at the end of the file or at the read limit.
        if (bufPos_ == bufLen_ && !fillBuffer()) break;
        bitAcc_ |= std::uint64_t{buffer_[bufPos_]} << bitCount_;
        bitCount_ += 8;
        ++bufPos_;
        ++pos_;
    }
    return bitCount_ >= n;
}

} // namespace vorlap
