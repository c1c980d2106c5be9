#pragma once
// The dBase III+ table file: a 32-byte header, one 32-byte descriptor per field, the 0x0D
// terminator, the records (a deletion flag byte, then the fields at their widths) and the
// end-of-file byte 0x1A.

#include "platform/table/fileio.h"
#include "support/date.h"
#include "support/result.h"
#include "support/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vorlap::table {

// One column of a table: name (upper case, at most 10 characters), type C N D L M, width and
// decimals.
struct FieldDef {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};
using Structure = std::vector<FieldDef>;

struct DbfLayout {
    Structure fields;
    std::vector<int> offsets; // of each field inside a record (after the deletion flag)
    unsigned char version = 0x03;
    std::uint32_t recordCount = 0;
    // The count the header holds: more than recordCount when the file ends before the records
    // it counts (their writes never reached the disk whole).
    std::uint32_t headerCount = 0;
    // A number drawn at the table's first write by this engine, in the header's reserved bytes
    // 24-27 (0 until then): what the table's journal is tied to (tablejournal.h).
    std::uint32_t birth = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    bool hasMemo() const;
};

// Checks and completes a structure for creation: names upper-cased and checked, the fixed
// widths of M (10), L (1) and D (8) applied, C 1..254, N 1..19 with decimals below the width.
Result<Structure> normaliseStructure(const Structure& structure);

// The header bytes of a new table with the structure, stamped with the date.
std::string buildHeader(const Structure& structure, std::uint32_t recordCount, Date lastUpdate);

// The blocks in which an exclusive area reads a table.
constexpr std::size_t kTableBlock = kBlockBytes;

// Reads and checks the header of an open table file. The records counted are those the header
// counts that the file holds whole (see DbfLayout::headerCount). The file's identity goes to `id`
// (when given) as soon as its status is read; with `start`, the read takes the file's first block
// (kTableBlock bytes, or the whole file when shorter) into it.
Result<DbfLayout> readLayout(int fd, FileId* id = nullptr, std::string* start = nullptr);

// Writes the record count and the date of the last update into an open table's header.
bool writeRecordCount(int fd, std::uint32_t count, Date lastUpdate);

constexpr off_t kBirthAt = 24;
// The table's birth number as the file holds it now (0: none yet, or unreadable).
std::uint32_t readBirth(int fd);
// A new birth number (never 0).
std::uint32_t newBirth();

// Field texts of a record buffer.
Value decodeField(const FieldDef& field, std::string_view bytes); // not for memos
// The stored text of a value for a field (not a memo); false when the value has the wrong
// type or a number does not fit the width.
bool encodeField(const FieldDef& field, const Value& value, std::string& out);

// Today, for the header stamp.
Date today();

} // namespace vorlap::table
