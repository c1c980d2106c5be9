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

// Whether the file lacks its header: too short to hold the next free block's number, or a number
// that names block 0 (the header's own). A cut that kept a file's emptying and lost its new
// header leaves it so. False also when the file cannot be read (that is no missing header).
bool memoHeaderMissing(int fd);
// Writes the header again over block 0: the next free block is the first after every block the
// file holds, so that no text still in it is written over.
bool rewriteMemoHeader(int fd);

// The text of the memo that starts at `block`; an error when the block lies past the end of
// the file or the text runs to the end of the file without its terminator.
Result<std::string> readMemo(int fd, std::uint32_t block);
// Whether the memo at `block` reached the disk whole: its terminator is there and no NUL byte
// (which no text of this system holds: blocks that never arrived read as zeros) comes before it.
bool memoWhole(int fd, std::uint32_t block);

// Stores a text at the end of the file and answers its first block; the empty text answers 0
// (no memo). A text is never written over an older one, not even where it would fit in the old
// one's blocks: until the record that points at it reaches the disk, the older text must stay
// whole there (a write that fails half-way, or a power cut, leaves the record pointing at it).
// The blocks of replaced texts stay unused until the table is rebuilt. Texts holding the byte
// 0x1A cannot be stored in this format and are refused.
Result<std::uint32_t> writeMemo(int fd, std::string_view text);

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

// The memo field's text for a block number: ten characters, right-aligned; blanks for none.
std::string memoFieldText(std::uint32_t block);
// The block number of a memo field's text; 0 for blanks. False for text that is no number.
bool memoBlockOf(std::string_view field, std::uint32_t& block);

} // namespace vorlap::table
