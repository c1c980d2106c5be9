/*
 * Reads, checks and writes the dBase III table header, and converts single field values to and
 * from their stored text. normaliseStructure checks a structure before a table is created, and
 * buildHeader turns the checked structure into header bytes. readLayout parses an existing file's
 * header and field descriptors, works out each field's offset, and lowers the record count to the
 * records the file holds whole. writeRecordCount later rewrites the count and date in place.
 * decodeField and encodeField work on one field's bytes at those offsets.
 */
#include "platform/table/dbf.h"

#include "platform/table/fileio.h"
#include "support/numtext.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>

namespace vorlap::table {

// buildHeader does not call this; it sets the memo version byte from the same test on type 'M'.
bool DbfLayout::hasMemo() const {
    for (const auto& f : fields)
        if (f.type == 'M') return true;
    return false;
}

// localtime_r fills tm with the year counted from 1900 and the month from 0, hence the +1900 and
// +1.
Date today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

namespace {

// Only an upper-case letter may start a name; later characters may also be digits or '_'. Lower
// case is refused, so callers upper-case first.
bool validNameChar(char c, bool first) {
    if (c >= 'A' && c <= 'Z') return true;
    if (first) return false;
    return (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// Works on a copy and stops at the first field in error. Names are compared after upper-casing, so
// "name" and "NAME" count as a duplicate.
Result<Structure> normaliseStructure(const Structure& structure) {
    if (structure.empty()) return Error{"a table needs at least one field"};
    if (structure.size() > 255) return Error{"a table holds at most 255 fields"};
    Structure out;
    // Starts at 1 for the deletion flag byte that leads each record.
    int recordLength = 1;
    for (const auto& in : structure) {
        FieldDef f = in;
        // ASCII-only upper-casing; any other byte is left for the character check to refuse.
        for (auto& c : f.name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (f.name.empty() || f.name.size() > 10)
            return Error{"field name '" + f.name + "' must have 1 to 10 characters"};
        for (std::size_t i = 0; i < f.name.size(); ++i)
            if (!validNameChar(f.name[i], i == 0))
                return Error{"field name '" + f.name + "' has a character that is not allowed"};
        for (const auto& g : out)
            if (g.name == f.name) return Error{"field name '" + f.name + "' appears twice"};
        if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 32);
        switch (f.type) {
        case 'C':
            if (f.width < 1 || f.width > 254)
                return Error{"field " + f.name + ": a text field is 1 to 254 wide"};
            f.decimals = 0;
            break;
        case 'N':
            // Decimals leave room for a digit and the point. With width 5, decimals up to 3 pass
            // and 4 fails; with width 1 or 2, any decimals above 0 fail.
            if (f.width < 1 || f.width > 19 || f.decimals < 0 ||
                (f.decimals > 0 && f.decimals > f.width - 2))
                return Error{"field " + f.name + ": bad numeric width or decimals"};
            break;
        case 'D':
            // Fixed widths replace whatever width and decimals the caller gave.
            f.width = 8, f.decimals = 0;
            break;
        case 'L':
            f.width = 1, f.decimals = 0;
            break;
        case 'M':
            f.width = 10, f.decimals = 0;
            break;
        default:
            return Error{"field " + f.name + ": unknown type '" + std::string(1, f.type) + "'"};
        }
        recordLength += f.width;
        out.push_back(f);
    }
    if (recordLength > 65535) return Error{"records longer than 65535 bytes"};
    return out;
}

// Expects a normalised structure. The length is one 32-byte header, 32 bytes per field and the
// 0x0D terminator, e.g. 3 fields give 129. Bytes not set stay zero, which leaves the birth bytes
// 24-27 at 0.
std::string buildHeader(const Structure& structure, std::uint32_t recordCount, Date lastUpdate) {
    const std::size_t headerLength = 32 + 32 * structure.size() + 1;
    std::string header(headerLength, '\0');
    auto* p = reinterpret_cast<unsigned char*>(header.data());
    bool memo = false;
    int recordLength = 1;
    for (const auto& f : structure) {
        memo = memo || f.type == 'M';
        recordLength += f.width;
    }
    // 0x83 marks a table with a memo file. readLayout checks only the low three bits, so it
    // accepts both values.
    p[0] = memo ? 0x83 : 0x03;
    int y = 0, m = 0, d = 0;
    lastUpdate.toYmd(y, m, d);
    // The year is kept as its distance from 1900, modulo 256: 2024 stores 124, and years before
    // 1900 store 0.
    p[1] = static_cast<unsigned char>(y >= 1900 ? (y - 1900) % 256 : 0);
    p[2] = static_cast<unsigned char>(m);
    p[3] = static_cast<unsigned char>(d);
    putU32(p + 4, recordCount);
    putU16(p + 8, static_cast<std::uint32_t>(headerLength));
    putU16(p + 10, static_cast<std::uint32_t>(recordLength));
    for (std::size_t i = 0; i < structure.size(); ++i) {
        unsigned char* q = p + 32 + 32 * i;
        const auto& f = structure[i];
        // Names longer than 10 bytes are cut. The rest of the 11-byte name area stays zero, which
        // readLayout takes as the end of the name.
        std::memcpy(q, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
        q[11] = static_cast<unsigned char>(f.type);
        q[16] = static_cast<unsigned char>(f.width);
        q[17] = static_cast<unsigned char>(f.decimals);
    }
    p[headerLength - 1] = 0x0D;
    return header;
}

Result<DbfLayout> readLayout(int fd, FileId* id, std::string* start) {
    // The header before the size: another copy appends a record before it counts it, so a
    // size taken after the count holds every record counted, while a size taken before it may
    // miss the record being appended meanwhile and make a sound table look cut.
    // One read takes the field descriptors with the header, as far as a common header goes;
    // asked for, it takes the file's first block, kept by the caller.
    unsigned char own[4096];
    // Without `start`, a 4096-byte stack buffer is used. With it, the read fills kTableBlock bytes
    // of the buffer threadBlock answers, and those bytes are copied out to the caller.
    std::size_t want = sizeof own;
    unsigned char* bytes = own;
    if (start) {
        want = kTableBlock;
        bytes = reinterpret_cast<unsigned char*>(threadBlock());
    }
    const long long got = readSome(fd, bytes, want, 0);
    // A failed read leaves `start` empty rather than holding stale bytes.
    if (start)
        start->assign(reinterpret_cast<const char*>(bytes),
                      got > 0 ? static_cast<std::size_t>(got) : 0);
    const bool headerRead = got >= 32;
    const unsigned char* h = bytes;
    // A read that came back short ended at the end of the file: it saw at least that much
    // of it, which is enough when the header and every record counted lie within it. The
    // size is asked (after the header, as above) when the identity is wanted too, when the
    // read filled its buffer, or when what it saw does not hold them.
    off_t size = -1;
    bool measured = false;
    bool unreadable = false;
    // Asks the size and the identity together, at most once in practice. The identity is passed to
    // `id` only when the call succeeded.
    const auto measure = [&] {
        FileId identity;
        size = fileSize(fd, identity);
        measured = true;
        unreadable = size < 0;
        if (id && !unreadable) *id = identity;
        return !unreadable;
    };
    // A failed read (got < 0) also measures, so an unreadable file is told apart from a short one.
    if (id || got < 0 || static_cast<std::size_t>(got) >= want) {
        if (!measure()) return Error{"the table file cannot be read"};
    } else {
        size = static_cast<off_t>(got);
    }
    // The size known so far answers first. Only when it is too small and unmeasured is the file
    // asked. Example: a 100-byte short read and holds(200) measure the file, which then decides.
    const auto holds = [&](off_t least) {
        return size >= least || (!measured && measure() && size >= least);
    };
    const Error unread{"the table file cannot be read"};
    // 65 bytes is the least a table can be: the header, one descriptor and the terminator.
    if (!holds(32 + 32 + 1))
        return unreadable ? unread : Error{"the table file is too short to hold a header"};
    if (!headerRead) return Error{"the table header cannot be read"};
    DbfLayout layout;
    layout.version = h[0];
    // Any version byte whose low three bits are 3 passes, such as 0x03 and 0x83.
    const unsigned kind = h[0] & 0x07;
    if (kind != 0x03)
        return Error{"not a dBase III table (version byte " + std::to_string(h[0]) + ")"};
    layout.recordCount = getU32(h + 4);
    layout.birth = getU32(h + kBirthAt);
    layout.headerLength = getU16(h + 8);
    layout.recordLength = getU16(h + 10);
    if (layout.headerLength < 32 + 32 + 1 || !holds(layout.headerLength))
        return unreadable ? unread : Error{"the table header has a bad length"};
    // A record needs the deletion flag plus at least one field byte.
    if (layout.recordLength < 2) return Error{"the table header has a bad record length"};
    std::string desc;
    // The descriptors come from the first read when it covered the whole header; otherwise they
    // are read from offset 32.
    if (static_cast<long long>(layout.headerLength) <= got) {
        desc.assign(reinterpret_cast<const char*>(bytes) + 32, layout.headerLength - 32);
    } else {
        desc.assign(layout.headerLength - 32, '\0');
        if (!readAt(fd, desc.data(), desc.size(), 32))
            return Error{"the field descriptors cannot be read"};
    }
    // Field offsets start at 1, past the deletion flag.
    int offset = 1;
    std::size_t pos = 0;
    for (;;) {
        // The loop ends only at a 0x0D found on a descriptor boundary. Running out of bytes first
        // is an error.
        if (pos >= desc.size()) return Error{"the field descriptors have no terminator"};
        if (static_cast<unsigned char>(desc[pos]) == 0x0D) break;
        if (pos + 32 > desc.size()) return Error{"a field descriptor is cut short"};
        const auto* q = reinterpret_cast<const unsigned char*>(desc.data() + pos);
        FieldDef f;
        std::size_t n = 0;
        // A name ends at a NUL or after 11 bytes. Trailing blanks are then dropped and the name
        // upper-cased, the same form normaliseStructure gives.
        while (n < 11 && q[n] != 0)
            ++n;
        f.name.assign(reinterpret_cast<const char*>(q), n);
        while (!f.name.empty() && f.name.back() == ' ')
            f.name.pop_back();
        for (auto& c : f.name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        f.type = static_cast<char>(q[11]);
        f.width = q[16];
        f.decimals = q[17];
        // Example: width byte 44 with decimals 1 reads as 44 + 256 = 300 wide.
        if (f.type == 'C' && f.decimals > 0)
            f.width += 256 * f.decimals,
                f.decimals = 0; // texts over 255 wide, as some writers store them
        else if (f.type == 'C')
            f.decimals = 0;
        if (f.name.empty()) return Error{"a field has no name"};
        if (f.type != 'C' && f.type != 'N' && f.type != 'D' && f.type != 'L' && f.type != 'M' &&
            f.type != 'F')
            return Error{"field " + f.name + " has an unknown type"};
        // Type 'F' is read as 'N', so callers only see C, N, D, L and M.
        if (f.type == 'F') f.type = 'N';
        if (f.width < 1) return Error{"field " + f.name + " has no width"};
        // A memo field holds the 10-character block number that memoFieldText writes.
        if (f.type == 'M' && f.width != 10)
            return Error{"memo field " + f.name + " is not 10 wide"};
        layout.fields.push_back(f);
        layout.offsets.push_back(offset);
        offset += f.width;
        pos += 32;
    }
    if (layout.fields.empty()) return Error{"the table has no fields"};
    // Fields may leave spare bytes at a record's end but may not run past it.
    if (offset > layout.recordLength) return Error{"the fields do not fit the record length"};
    // Keeps the header's own count before it may be lowered below.
    layout.headerCount = layout.recordCount;
    // Example: header 129 bytes, record length 50, count 10 needs 629 bytes. A 600-byte file gives
    // (600 - 129) / 50 = 9 records; integer division drops the partial one.
    const off_t needed = static_cast<off_t>(layout.headerLength) +
                         static_cast<off_t>(layout.recordCount) * layout.recordLength;
    if (!holds(needed)) {
        if (unreadable) return unread;
        // A count written before its records reached the disk: the records the file holds.
        layout.recordCount = static_cast<std::uint32_t>(
            (size - static_cast<off_t>(layout.headerLength)) / layout.recordLength);
    }
    return layout;
}

// Writes the three date bytes and the four count bytes from offset 1 in one write. The year uses
// the same encoding as buildHeader.
bool writeRecordCount(int fd, std::uint32_t count, Date lastUpdate) {
    unsigned char h[7];
    int y = 0, m = 0, d = 0;
    lastUpdate.toYmd(y, m, d);
    h[0] = static_cast<unsigned char>(y >= 1900 ? (y - 1900) % 256 : 0);
    h[1] = static_cast<unsigned char>(m);
    h[2] = static_cast<unsigned char>(d);
    putU32(h + 3, count);
    return writeAt(fd, h, 7, 1);
}

std::uint32_t readBirth(int fd) {
    unsigned char b[4];
    // A failed read answers 0 as well, so 0 means either no birth yet or unreadable.
    return readAt(fd, b, 4, kBirthAt) ? getU32(b) : 0;
}

// Mixes random_device with the steady clock and draws again on 0, since 0 stands for "no birth".
std::uint32_t newBirth() {
    std::random_device device;
    std::uint32_t n = 0;
    while (n == 0)
        n = static_cast<std::uint32_t>(device()) ^
            static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return n;
}

// Text keeps its padding. A logical value is true only for T, t, Y or y, so a blank or anything
// else reads false. Other types, memo included, give an empty Value.
Value decodeField(const FieldDef& field, std::string_view bytes) {
    switch (field.type) {
    case 'C':
        return Value(std::string(bytes));
    case 'N':
        return Value(VAL(bytes));
    case 'D':
        return Value(STOD(bytes));
    case 'L': {
        const char c = bytes.empty() ? ' ' : bytes[0];
        return Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    default:
        return Value();
    }
}

// Answers false without a usable `out` when the value's type does not match the field.
bool encodeField(const FieldDef& field, const Value& value, std::string& out) {
    const auto width = static_cast<std::size_t>(field.width);
    switch (field.type) {
    case 'C': {
        if (!value.isTextOrMemo()) return false;
        // Text is cut or padded with blanks to the width: "ABC" in width 5 gives "ABC  ".
        out = value.text().substr(0, width);
        out.resize(width, ' ');
        return true;
    }
    case 'N': {
        if (!value.isNumber() || !std::isfinite(value.number())) return false;
        // The number's text is refused unless it has exactly the field's width and holds no '*'.
        out = STR(value.number(), field.width, field.decimals);
        if (out.size() != width || out.find('*') != std::string::npos) return false;
        return true;
    }
    case 'D':
        if (!value.isDate()) return false;
        out = DTOS(value.date());
        return out.size() == 8;
    case 'L':
        if (!value.isLogical()) return false;
        out = value.logical() ? "T" : "F";
        return true;
    default:
        return false;
    }
}

} // namespace vorlap::table
