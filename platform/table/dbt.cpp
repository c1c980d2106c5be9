/*
 * Reads and writes dBase III memo files in 512-byte blocks, whose block 0 begins with the next
 * free block number. New texts are only ever written past the last block: writeMemo writes one
 * text at a time, while MemoAppender reads the free block once and writes the header back in
 * finish. readMemo reads a text back up to its double 0x1A terminator. memoFieldText and
 * memoBlockOf convert block numbers to and from the 10-character field stored in the record.
 */
#include "platform/table/dbt.h"

#include "platform/table/fileio.h"

#include <algorithm>
#include <cstring>

namespace vorlap::table {

std::string emptyMemoFile() {
    std::string bytes(kMemoBlock, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    // The next free block is 1, because block 0 is the header itself.
    putU32(p, 1);
    p[16] = 0x03;
    return bytes;
}

bool memoHeaderMissing(int fd) {
    unsigned char h[4]{};
    const long long got = readSome(fd, h, sizeof h, 0);
    // True only when the read worked and gave fewer than 4 bytes or a zero number; a failed read
    // answers false.
    return got >= 0 && (got < static_cast<long long>(sizeof h) || getU32(h) == 0);
}

bool rewriteMemoHeader(int fd) {
    const off_t size = fileSize(fd);
    if (size < 0) return false;
    std::string header = emptyMemoFile();
    // Blocks are rounded up: a 1100-byte file holds 3, so the next free block is 3. An empty file
    // still gets 1.
    const auto blocks = static_cast<std::uint32_t>((size + kMemoBlock - 1) / kMemoBlock);
    putU32(reinterpret_cast<unsigned char*>(header.data()), std::max<std::uint32_t>(1, blocks));
    return writeAt(fd, header.data(), header.size(), 0);
}

namespace {

// Takes the larger of the header's number and the block count from the file's size, and never less
// than 1.
Result<std::uint32_t> nextFreeBlock(int fd) {
    unsigned char h[4];
    if (!readAt(fd, h, 4, 0)) return Error{"the memo file has no header"};
    std::uint32_t next = getU32(h);
    const off_t size = fileSize(fd);
    const auto blocks = static_cast<std::uint32_t>((size + kMemoBlock - 1) / kMemoBlock);
    // Never write over blocks that are in the file, whatever the header says.
    if (next < blocks) next = blocks;
    if (next == 0) next = 1;
    return next;
}

} // namespace

Result<std::string> readMemo(int fd, std::uint32_t block) {
    if (block == 0) return std::string();
    const off_t start = static_cast<off_t>(block) * kMemoBlock;
    // Read in growing pieces up to the end of the file (a short read): most texts take one.
    std::string text;
    // Pieces start at 2048 bytes and double up to 1 MiB.
    std::size_t piece = 4 * kMemoBlock;
    off_t at = start;
    for (;;) {
        const std::size_t before = text.size();
        text.resize(before + piece);
        const long long n = readSome(fd, text.data() + before, piece, at);
        if (n < 0) return Error{"the memo file cannot be read"};
        text.resize(before + static_cast<std::size_t>(n));
        // Nothing at the first read means the block lies past the end. Nothing later means the
        // text ran out without a terminator.
        if (n == 0) {
            if (at == start)
                return Error{"memo block " + std::to_string(block) +
                             " lies past the end of the memo file"};
            return Error{"the memo at block " + std::to_string(block) + " has no end marker"};
        }
        // The terminator may straddle two pieces.
        const auto end = text.find("\x1a\x1a", before > 0 ? before - 1 : 0);
        if (end != std::string::npos) {
            text.resize(end);
            return text;
        }
        at += static_cast<off_t>(n);
        piece = std::min<std::size_t>(piece * 2, 1 << 20);
    }
}

bool memoWhole(int fd, std::uint32_t block) {
    if (block == 0) return true;
    auto text = readMemo(fd, block);
    // False when the text cannot be read or holds a NUL.
    return text && text->find('\0') == std::string::npos;
}

Result<std::uint32_t> writeMemo(int fd, std::string_view text) {
    if (text.find('\x1a') != std::string_view::npos)
        return Error{"a memo text cannot hold the byte 1A"};
    if (text.empty()) return std::uint32_t{0};
    // The count includes the two terminator bytes: a 510-byte text takes 1 block, a 511-byte text
    // takes 2.
    const std::size_t needed = (text.size() + 2 + kMemoBlock - 1) / kMemoBlock;
    auto next = nextFreeBlock(fd);
    if (!next) return next.error();
    const std::uint32_t block = *next;
    std::string bytes(needed * kMemoBlock, '\0');
    std::memcpy(bytes.data(), text.data(), text.size());
    bytes[text.size()] = '\x1a';
    bytes[text.size() + 1] = '\x1a';
    if (!writeAt(fd, bytes.data(), bytes.size(), static_cast<off_t>(block) * kMemoBlock))
        return Error{"the memo file cannot be written"};
    // The header moves only after the text is written. If this write fails, nextFreeBlock still
    // skips the text through the file's size.
    unsigned char h[4];
    putU32(h, block + static_cast<std::uint32_t>(needed));
    if (!writeAt(fd, h, 4, 0)) return Error{"the memo file header cannot be written"};
    return block;
}

MemoAppender::~MemoAppender() {
    (void)finish();
}

// The free block is read at the first non-empty text only. Later texts advance next_ in memory,
// and moved_ marks that the header needs writing.
Result<std::uint32_t> MemoAppender::append(std::string_view text) {
    if (text.find('\x1a') != std::string_view::npos)
        return Error{"a memo text cannot hold the byte 1A"};
    if (text.empty()) return std::uint32_t{0};
    if (!started_) {
        auto next = nextFreeBlock(fd_);
        if (!next) return next.error();
        next_ = *next;
        started_ = true;
    }
    const std::size_t needed = (text.size() + 2 + kMemoBlock - 1) / kMemoBlock;
    std::string bytes(needed * kMemoBlock, '\0');
    std::memcpy(bytes.data(), text.data(), text.size());
    bytes[text.size()] = '\x1a';
    bytes[text.size() + 1] = '\x1a';
    if (!writeAt(fd_, bytes.data(), bytes.size(), static_cast<off_t>(next_) * kMemoBlock))
        return Error{"the memo file cannot be written"};
    const std::uint32_t block = next_;
    next_ += static_cast<std::uint32_t>(needed);
    moved_ = true;
    return block;
}

// moved_ is cleared only after the header write succeeds, so a failed finish is tried again by the
// destructor.
Result<void> MemoAppender::finish() {
    if (!moved_) return {};
    unsigned char h[4];
    putU32(h, next_);
    if (!writeAt(fd_, h, 4, 0)) return Error{"the memo file header cannot be written"};
    moved_ = false;
    return {};
}

std::string memoFieldText(std::uint32_t block) {
    // Right-aligned in ten characters: block 42 gives eight blanks then "42".
    if (block == 0) return std::string(10, ' ');
    std::string digits = std::to_string(block);
    return std::string(10 - digits.size(), ' ') + digits;
}

// Accepts one run of digits with blanks or NULs around it, so all blanks give 0. A gap inside the
// digits, any other character, or a value above 32 bits gives false.
bool memoBlockOf(std::string_view field, std::uint32_t& block) {
    std::uint64_t n = 0;
    bool digits = false, ended = false;
    for (const char c : field) {
        if (c == ' ' || c == '\0') {
            if (digits) ended = true;
            continue;
        }
        if (c < '0' || c > '9' || ended) return false;
        digits = true;
        n = n * 10 + static_cast<unsigned>(c - '0');
        if (n > 0xFFFFFFFFull) return false;
    }
    block = static_cast<std::uint32_t>(n);
    return true;
}

} // namespace vorlap::table
