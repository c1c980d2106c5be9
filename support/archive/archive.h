#pragma once
// Archive files: the one container in which the program keeps and moves files (backups,
// exchange files, the resource archive).
//
// An archive is the 4-byte file magic 02 'C' 'i' 'p' followed by entries up to the end of the
// file; there is no directory and no end marker. An entry is a 25-byte header, the file's bare
// name (Windows-1252, no terminating NUL) and the file compressed into one stream
// (cipcodec.h). All integers are little-endian.
//
// Every path and name here is Windows-1252; conversion to the file system happens inside.

#include "support/archive/cipresult.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

inline constexpr std::uint32_t kCipFileMagic = 0x70694302;  // 02 43 69 70
inline constexpr std::uint32_t kCipEntryMagic = 0x71724102; // 02 41 72 71
inline constexpr int kCipEntryHeaderSize = 25;

struct CipEntryHeader {
    std::uint32_t magic = kCipEntryMagic;
    std::uint32_t size = 0;         // stored file's size (low 32 bits)
    std::uint32_t streamLength = 0; // bytes of compressed stream after the name
    std::uint32_t attributes = 0;   // Windows file attributes (read-only 1, archive 32 ...)
    std::uint64_t writeTime = 0;    // Windows file time of the last write
    std::uint8_t nameLength = 0;

    void encode(std::uint8_t out[kCipEntryHeaderSize]) const;
    static CipEntryHeader decode(const std::uint8_t in[kCipEntryHeaderSize]);
};

// Creates the archive anew (an existing file is replaced) holding only the file magic. True
// when all 4 bytes were written.
bool CIP32_CRIACIP(const std::string& archive);

// True when the file opens for reading and begins with the file magic.
bool CIP32_EHCIP(const std::string& archive);

// Appends one entry for the source file to an existing archive. On failure the archive is cut
// back to what it was, so no partial entry is left behind.
CipResult CIP32_ADICIONA(const std::string& archive, const std::string& source);

// Extracts the entries whose names match the mask into the folder; with an empty folder only
// expands and verifies them. With `continueAfterErrors` an entry whose stream is damaged does
// not stop the work (and its failure is not reported); a damaged entry header, or an output
// file that cannot be created, always stops it. An entry whose stream runs past the end of the
// file (a cut archive, a damaged stream length) gives 2 once the entries before it, and the
// entry itself as far as it goes, were handled; this too whether or not the work continues.
// 5 when the work went well but no name matched.
//
// Entry names come from other computers: a name that is empty, "." or "..", or holds '/', '\',
// ':' or NUL is refused (its stream skipped, counted as damaged, nothing written). Output files
// replace existing files of the same name up to case, never follow a symbolic link, and get
// the entry's last-write time and read-only attribute.
CipResult CIP32_EXTRAI(const std::string& archive, const std::string& folder,
                       const std::string& mask, bool continueAfterErrors);

// One entry as its header declares it, without expanding it.
struct CipEntryInfo {
    std::string name;
    std::uint32_t size = 0;         // declared size of the stored file
    std::uint32_t streamLength = 0; // compressed bytes
    std::uint64_t offset = 0;       // where the header begins
};

// Walks the entry headers of an archive, expanding nothing: 0 with every entry listed when
// each header, name and stream lies wholly inside the file; 2 when the file cannot be read or
// an entry reaches past its end; 4 when the file magic or an entry magic is wrong. The list
// holds the entries read before a failure.
CipResult CipListEntries(const std::string& archive, std::vector<CipEntryInfo>& entries);

// Entry-name mask: "*" matches the rest at once, "?" any one character, other characters
// compare after folding to upper case (a-z and the accented letters). An empty mask matches
// every name.
bool CipNameMatch(std::string_view name, std::string_view mask);

// Whether an entry name may be written into a folder as a file of that name.
bool CipSafeEntryName(std::string_view name);

} // namespace vorlap
