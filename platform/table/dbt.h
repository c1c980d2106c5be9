#pragma once
// The dBase III memo file: 512-byte blocks; block 0 holds the number of the next free block;
// a memo text starts on a block of its own and ends with 0x1A 0x1A.

#include "support/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlap::table {

constexpr std::size_t kMemoBlock = 512;

// The bytes of a new, empty memo file.
std::string emptyMemoFile();

// The text of the memo that starts at `block`; an error when the block lies past the end of
// the file or the text runs to the end of the file without its terminator.
Result<std::string> readMemo(int fd, std::uint32_t block);

// Stores a text and answers its first block: in place of the memo at `oldBlock` when it fits
// in that memo's blocks, else at the end of the file. The empty text answers 0 (no memo).
// Texts holding the byte 0x1A cannot be stored in this format and are refused.
Result<std::uint32_t> writeMemo(int fd, std::uint32_t oldBlock, std::string_view text);

// Stores texts one after the other at the end of a memo file that no one else writes meanwhile
// (under the table's update lock): the next free block is read once, and written to the header
// once, by finish() or at the latest when the object ends.
class MemoAppender {
public:
    explicit MemoAppender(int fd) : fd_(fd) {}
    ~MemoAppender();
    MemoAppender(const MemoAppender&) = delete;
    MemoAppender& operator=(const MemoAppender&) = delete;
    // As writeMemo with no old memo: the text's first block, 0 for the empty text.
    Result<std::uint32_t> append(std::string_view text);
    Result<void> finish();

private:
    int fd_;
    std::uint32_t next_ = 0;
    bool started_ = false;
    bool moved_ = false;
};

// While an object of this class lives, writeMemo never stores a text in place of the old one:
// every text goes to fresh blocks at the end of the file, so that a write that fails half-way
// leaves the old text whole (the file is compacted when the table is rebuilt). Scopes nest.
class MemoSempreNovo {
public:
    MemoSempreNovo();
    ~MemoSempreNovo();
    MemoSempreNovo(const MemoSempreNovo&) = delete;
    MemoSempreNovo& operator=(const MemoSempreNovo&) = delete;
};

// The memo field's text for a block number: ten characters, right-aligned; blanks for none.
std::string memoFieldText(std::uint32_t block);
// The block number of a memo field's text; 0 for blanks. False for text that is no number.
bool memoBlockOf(std::string_view field, std::uint32_t& block);

} // namespace vorlap::table
