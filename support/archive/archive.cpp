/*
 * Builds, extends, reads and lists archives kept as the file magic followed by entries. An entry
 * is appended with a header whose stream length is not yet known, then the name and the compressed
 * stream; the header is rewritten with the measured length, and on any failure the archive is
 * truncated back to where the entry began. Extraction and listing walk from offset 4, finding each
 * next entry from its name length and stream length, and extraction keeps the stream reader inside
 * the current entry. A process-wide hook runs after each appended entry and after each entry
 * walked by extraction.
 */
#include "support/archive/archive.h"

#include "support/archive/cipcodec.h"
#include "support/archive/cipfile.h"
#include "support/archive/cipos.h"
#include "support/archive/le32.h"
#include "support/nativefiles.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace vorlap {

namespace fs = std::filesystem;

namespace {

CipBlockHook& blockHook() {
    // A function-local static is built on first use, so it exists before any caller can reach it;
    // it holds the hook last set by setCipBlockHook.
    static CipBlockHook hook;
    return hook;
}

// Upper case for names: a-z and the accented lower-case letters; every other byte stays.
std::array<unsigned char, 256> makeFold() {
    // Starts from the identity and then overrides letters: 'q' becomes 'Q', while digits and
    // punctuation map to themselves.
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b)
        t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b - 'a' + 'A');
    for (int k = 0; k < kAccentCount; ++k)
        t[kAccentLower[k]] = kAccentUpper[k];
    return t;
}
// Built once during static initialisation and shared by mask matching and the output-name lookup.
const std::array<unsigned char, 256> kFold = makeFold();

unsigned char fold(char c) {
    return kFold[static_cast<unsigned char>(c)];
}

// Names of different lengths never match; otherwise the names are compared byte by byte after
// folding.
bool sameNameUpToCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// The same bytes as kCipFileMagic stored little-endian, so CIP32_EHCIP accepts what CIP32_CRIACIP
// writes.
constexpr std::uint8_t kFileMagicBytes[4] = {0x02, 0x43, 0x69, 0x70};

// The file an entry is extracted into: the name in the folder or, as on a file system that
// ignores case, an existing file whose name differs from it only in case.
fs::path outputPath(const fs::path& folder, const std::string& name) {
    const fs::path exact = folder / toPath(name);
    std::error_code ec;
    // symlink_status sees a link itself, so an exact name that is a symbolic link is chosen
    // without following it.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    // An error opening or advancing the directory ends the search, and the exact path is used.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path file = it->path().filename();
        const std::string candidate = fromPath(file);
        // Only a name that converts back to the same path takes part, so a file whose name cannot
        // be carried in Windows-1252 is never picked.
        if (toPath(candidate) == file && sameNameUpToCase(candidate, name)) return it->path();
    }
    return exact;
}

// A regular file without write permission stands for the read-only attribute: extraction
// must not replace it.
bool isReadOnlyFile(const fs::path& file) {
    std::error_code ec;
    // A symbolic link is not a regular file under symlink_status, so it never counts as read-only.
    const fs::file_status st = fs::symlink_status(file, ec);
    return !ec && fs::is_regular_file(st) &&
           (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Expands the entry's stream into the file. `created` tells a file that could not be created
// (which ends an extraction) from a stream that failed.
CipResult extractEntry(CipFile& archive, const fs::path& file, const CipEntryHeader& header,
                       bool& created) {
    CipFile out;
    // created keeps the result of the open on its own, because the caller stops the whole
    // extraction on it but not on a failed stream.
    created = out.open(fromPath(file), false, true, true);
    if (!created) return kCipWriteFailed;
    CipResult r = CipExpand(archive, [&out](const std::uint8_t* p, std::size_t n) {
        // A short write makes the callback return false, which CipExpand sees as a failed write.
        return out.writeBytes(p, n) == n;
    });
    // A failure to set the time or to close is reported only when the stream itself succeeded, so
    // the first error found wins.
    if (!out.setWriteTime(header.writeTime) && r == kCipOk) r = kCipWriteFailed;
    if (!out.close() && r == kCipOk) r = kCipWriteFailed;
    // Attributes are applied after closing and whatever the result was.
    cipos::setAttributes(file, header.attributes);
    return r;
}

} // namespace

CipBlockHook setCipBlockHook(CipBlockHook hook) {
    // The previous hook is handed back, so a caller can install its own hook for a while and then
    // restore the old one.
    CipBlockHook previous = std::move(blockHook());
    blockHook() = std::move(hook);
    return previous;
}

void cipBlockDone() {
    const CipBlockHook& hook = blockHook();
    if (hook) hook();
}

// Layout: magic at 0, size at 4, stream length at 8, attributes at 12, the time's low and high
// halves at 16 and 20, and the name length at 24, making 25 bytes.
void CipEntryHeader::encode(std::uint8_t out[kCipEntryHeaderSize]) const {
    putLe32(out, magic);
    putLe32(out + 4, size);
    putLe32(out + 8, streamLength);
    putLe32(out + 12, attributes);
    putLe32(out + 16, static_cast<std::uint32_t>(writeTime));
    putLe32(out + 20, static_cast<std::uint32_t>(writeTime >> 32));
    out[24] = nameLength;
}

CipEntryHeader CipEntryHeader::decode(const std::uint8_t in[kCipEntryHeaderSize]) {
    CipEntryHeader h;
    h.magic = getLe32(in);
    h.size = getLe32(in + 4);
    h.streamLength = getLe32(in + 8);
    h.attributes = getLe32(in + 12);
    // The high half is widened to 64 bits before the shift, so it is not lost.
    h.writeTime = getLe32(in + 16) | (std::uint64_t{getLe32(in + 20)} << 32);
    h.nameLength = in[24];
    return h;
}

// Examples: "DADOS.DBF" against "DADOS.*" reaches '*' at index 6 and matches; "abc" against "A?C"
// matches; "ABC" against "AB" fails on length.
bool CipNameMatch(std::string_view name, std::string_view mask) {
    if (mask.empty()) return true;
    for (std::size_t i = 0; i < name.size() && i < mask.size(); ++i) {
        if (mask[i] == '*') return true;
        if (mask[i] != '?' && fold(name[i]) != fold(mask[i])) return false;
    }
    return name.size() == mask.size();
}

bool CipSafeEntryName(std::string_view name) {
    // These names would name the folder or its parent, leave it, or be cut short by a NUL when
    // used as a path.
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

bool CIP32_CRIACIP(const std::string& archive) {
    CipFile f;
    // The file is closed even when the write failed, and the result is true only when both the
    // write and the close succeeded.
    if (!f.open(archive, false, true)) return false;
    const bool written = f.writeBytes(kFileMagicBytes, 4) == 4;
    return f.close() && written;
}

bool CIP32_EHCIP(const std::string& archive) {
    CipFile f;
    if (!f.open(archive, true, false)) return false;
    std::uint8_t magic[4];
    return f.readBytes(magic, 4) == 4 && getLe32(magic) == kCipFileMagic;
}

CipResult CIP32_ADICIONA(const std::string& archive, const std::string& source) {
    // The source's bare name, size, attributes and time. A name the archive cannot carry (too
    // long, or one that extraction would refuse) is refused here.
    const fs::path sourcePath = nativePath(source);
    cipos::FileInfo info;
    // Only a regular file whose size fits the header's 32-bit size field is taken.
    if (!cipos::lookUp(sourcePath, info) || !info.regular || info.size > 0xFFFFFFFFu)
        return kCipReadFailed;
    const fs::path bare = sourcePath.filename();
    const std::string name = fromPath(bare);
    // 255 is the most the one-byte name length can hold.
    if (name.size() > 255 || !CipSafeEntryName(name)) return kCipReadFailed;

    CipFile out;
    if (!out.open(archive, true, true)) return kCipWriteFailed;
    CipFile in;
    // Nothing has been written yet, so a source that cannot be opened leaves the archive
    // untouched.
    if (!in.open(source, true, false)) return kCipReadFailed;

    CipEntryHeader header;
    header.size = static_cast<std::uint32_t>(info.size);
    header.attributes = info.attributes;
    header.writeTime = info.writeTime;
    header.nameLength = static_cast<std::uint8_t>(name.size());

    const std::uint64_t start = out.seekToEnd();
    // The entry must begin exactly at the size seen when the archive was opened; any difference
    // fails before a byte is written.
    if (start != out.sizeAtOpen()) return kCipWriteFailed;
    // Whatever fails from here on, the archive is cut back to where the entry began.
    auto fail = [&](CipResult r) {
        out.truncateTo(start);
        return r;
    };
    std::uint8_t raw[kCipEntryHeaderSize];
    // This first header still has stream length 0; it is rewritten below once the stream has been
    // measured.
    header.encode(raw);
    if (out.writeBytes(raw, sizeof raw) != sizeof raw ||
        out.writeBytes(name.data(), name.size()) != name.size())
        return fail(kCipWriteFailed);

    const std::uint64_t streamStart = out.position();
    const CipResult r = CipCompress(in, out);
    if (r != kCipOk) return fail(r);
    // Bits the compressor still holds are written out before the length is measured.
    if (!out.flushBits()) return fail(kCipWriteFailed);
    const std::uint64_t streamLength = out.position() - streamStart;
    if (streamLength > 0xFFFFFFFFu) return fail(kCipWriteFailed);
    header.streamLength = static_cast<std::uint32_t>(streamLength);
    header.encode(raw);
    // The end must lie at start + 25 + name + stream; for example a 9-byte name and a 1000-byte
    // stream put it 1034 bytes past start. writeOk also reports any earlier write error.
    if (!out.seekTo(start) || out.writeBytes(raw, sizeof raw) != sizeof raw ||
        out.seekToEnd() != start + kCipEntryHeaderSize + name.size() + streamLength ||
        !out.writeOk())
        return fail(kCipWriteFailed);
    in.close();
    if (!out.close()) return kCipWriteFailed;
    // The hook runs only after the entry has been written completely and the archive closed.
    cipBlockDone();
    return kCipOk;
}

CipResult CIP32_EXTRAI(const std::string& archive, const std::string& folder,
                       const std::string& mask, bool continueAfterErrors) {
    // An empty folder means the entries are expanded and verified only, with nothing written.
    const bool testOnly = folder.empty();
    CipFile in;
    if (!in.open(archive, true, false)) return kCipReadFailed;
    std::uint8_t magic[4];
    if (in.readBytes(magic, 4) != 4) return kCipReadFailed;
    if (getLe32(magic) != kCipFileMagic) return kCipDamaged;

    const fs::path folderPath = nativePath(folder);
    const fs::path archivePath = nativePath(archive);
    // The walk is bounded by the size at open, not by the declared lengths.
    const std::uint64_t end = in.sizeAtOpen();
    std::uint64_t offset = 4;
    CipResult result = kCipOk;
    bool matched = false;
    // With continueAfterErrors the result stays kCipOk after a bad stream; the returns inside the
    // loop still stop the walk.
    while (offset < end && result == kCipOk) {
        std::uint8_t raw[kCipEntryHeaderSize];
        if (!in.seekTo(offset) || in.readBytes(raw, sizeof raw) != sizeof raw)
            return kCipReadFailed;
        const CipEntryHeader header = CipEntryHeader::decode(raw);
        if (header.magic != kCipEntryMagic) return kCipDamaged;
        std::string name(header.nameLength, '\0');
        if (in.readBytes(name.data(), name.size()) != name.size()) return kCipReadFailed;
        // For example, an entry at offset 4 with a 9-byte name has its stream at 38, and a
        // 100-byte stream puts the next entry at 138.
        const std::uint64_t streamStart = offset + kCipEntryHeaderSize + header.nameLength;
        const std::uint64_t next = streamStart + header.streamLength;

        if (CipNameMatch(name, mask)) {
            matched = true;
            CipResult r = kCipOk;
            // The stream's reader stays inside the stream.
            in.setReadLimit(next < end ? next : end);
            if (!CipSafeEntryName(name)) {
                r = kCipDamaged; // never written anywhere
            } else if (testOnly) {
                r = CipExpand(in, [](const std::uint8_t*, std::size_t) { return true; });
            } else {
                const fs::path file = outputPath(folderPath, name);
                // Neither a read-only file nor the archive itself (which is open) is replaced.
                std::error_code ec;
                // This return ignores continueAfterErrors and ends the extraction at once.
                if (isReadOnlyFile(file) || fs::equivalent(file, archivePath, ec))
                    return kCipWriteFailed;
                bool created = false;
                r = extractEntry(in, file, header, created);
                if (!created) return kCipWriteFailed;
            }
            result = continueAfterErrors ? kCipOk : r;
        }
        // Leftover bits and the read limit are cleared before the next entry, which is read after
        // a seek.
        in.flushBits();
        in.setReadLimit(~std::uint64_t{0});
        // A stream that runs past the end of the file: the archive was cut or its header is
        // damaged, and whatever followed this entry is lost. The entries before it stand.
        if (next > end && result == kCipOk) result = kCipReadFailed;
        // The next entry is located from the declared length, not from how far the expansion read,
        // so a stream that stops early is still skipped correctly.
        offset = next;
        // The hook runs for every entry walked, matched or not.
        cipBlockDone();
    }
    if (result == kCipOk && !matched) return kCipNoMatch;
    return result;
}

CipResult CipListEntries(const std::string& archive, std::vector<CipEntryInfo>& entries) {
    entries.clear();
    CipFile in;
    if (!in.open(archive, true, false)) return kCipReadFailed;
    std::uint8_t magic[4];
    if (in.readBytes(magic, 4) != 4) return kCipReadFailed;
    if (getLe32(magic) != kCipFileMagic) return kCipDamaged;
    const std::uint64_t end = in.sizeAtOpen();
    std::uint64_t offset = 4;
    while (offset < end) {
        std::uint8_t raw[kCipEntryHeaderSize];
        // The header must lie wholly within the file before it is read.
        if (end - offset < kCipEntryHeaderSize || !in.seekTo(offset) ||
            in.readBytes(raw, sizeof raw) != sizeof raw)
            return kCipReadFailed;
        const CipEntryHeader header = CipEntryHeader::decode(raw);
        if (header.magic != kCipEntryMagic) return kCipDamaged;
        const std::uint64_t streamStart = offset + kCipEntryHeaderSize + header.nameLength;
        const std::uint64_t next = streamStart + header.streamLength;
        // Unlike extraction, listing stops at such an entry without adding it to the list.
        if (next > end) return kCipReadFailed; // the entry reaches past the archive's end
        CipEntryInfo info;
        info.name.assign(header.nameLength, '\0');
        if (in.readBytes(info.name.data(), info.name.size()) != info.name.size())
            return kCipReadFailed;
        info.size = header.size;
        info.streamLength = header.streamLength;
        info.offset = offset;
        entries.push_back(std::move(info));
        offset = next;
    }
    return kCipOk;
}

} // namespace vorlap
