/*
 * Wraps the native file layer in path and file helpers: existence tests, folder creation, path
 * text composition, listing and copying by mask, byte comparison and search, line reading, icon
 * replacement, volume queries and document launching. Path texts are split on either separator
 * through lastSeparator and joined by CCONCATDIR, which also folds ".." components. AADIR and
 * NCOPIAARQS both walk listDirectory, and AADIR filters through the attribute bits of NATRIBRHSDA.
 * LTROCAICONE uses NBUSCAARQ to find the old image before overwriting it in place. NABREDOC picks
 * the program through CNOMEEXEDOC, and LABREDOC then closes the process handle it answers.
 */
#include "support/files.h"

#include "support/companion.h"
#include "support/nativeprocess.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace vorlap {

namespace {

// Buffers of the value functions that ask the native layer for a whole path. The program's
// own paths stay short, but the folders of this platform may be deep.
constexpr long kLongPathBuffer = 4097;

// Native calls fill a fixed-size buffer and end the text with a NUL, so cutting at the first NUL
// drops the unused tail; with no NUL, find gives npos and the whole buffer is kept.
std::string untilNul(const std::string& buffer) {
    return buffer.substr(0, buffer.find('\0'));
}

// Only a letter-colon pair such as "C:" counts; "C:\" does not, and only the second character is
// checked.
bool isBareDrive(std::string_view text) {
    return text.size() == 2 && text[1] == ':';
}

std::size_t lastSeparator(std::string_view path) {
    return path.find_last_of("\\/");
}

// The folder part of a mask ("" for a bare mask).
std::string maskFolder(std::string_view mask) {
    const std::size_t sep = lastSeparator(mask);
    if (sep == std::string_view::npos) return {};
    // A separator at index 0 keeps the root itself, so "\*.txt" gives "\" rather than the empty
    // text that means a bare mask.
    return std::string(mask.substr(0, sep == 0 ? 1 : sep));
}

std::string inFolder(const std::string& folder, const std::string& name) {
    // An empty folder leaves the name relative instead of prefixing a separator that would turn it
    // into a root path.
    return folder.empty() ? name : CCONCATDIR(folder, name);
}

bool readWhole(std::string_view path, std::string& bytes) {
    const FileHandle f = fileOpen(path, kOpenRead | kShareDenyNone);
    if (f < 0) return false;
    // The size comes from seeking to the end, and the pointer is then rewound; a negative size or
    // a rewind that does not land on 0 fails the read.
    const std::int64_t size = fileSeek(f, 0, kSeekEnd);
    bool ok = size >= 0 && fileSeek(f, 0, kSeekSet) == 0;
    if (ok) {
        bytes.assign(static_cast<std::size_t>(size), '\0');
        // A short read counts as failure, and `bytes` then holds a partly filled buffer.
        ok = fileRead(f, bytes.data(), static_cast<long>(size)) == size;
    }
    fileClose(f);
    return ok;
}

} // namespace

// --- existence, folders, the current folder -------------------------------------------------
bool LEHARQ(std::string_view path) {
    return W32_ISFILE(path);
}
bool LEHDIR(std::string_view path) {
    return W32_ISDIRECTORY(path);
}

bool LCRIADIR(std::string_view folder) {
    if (folder.empty()) return false;
    // The loop runs one past the end so the whole folder is the last prefix tried; each separator
    // ends a prefix, so folders are created from the root down.
    for (std::size_t at = 0; at <= folder.size(); ++at) {
        if (at < folder.size() && !isPathSeparator(folder[at])) continue;
        const std::string_view prefix = folder.substr(0, at);
        // Prefixes that cannot be created are skipped: the empty one before a leading separator, a
        // bare drive, and one ending in a doubled separator. For "C:\a\b" this tries "C:\a" and
        // then "C:\a\b".
        if (prefix.empty() || isBareDrive(prefix) || isPathSeparator(prefix.back())) continue;
        if (!W32_ISDIRECTORY(prefix) && !W32_CREATEDIRECTORY(prefix) && !W32_ISDIRECTORY(prefix))
            return false; // another program may have made it meanwhile
    }
    // The final test gives the answer even when every step passed.
    return W32_ISDIRECTORY(folder);
}

bool LMATADIR(std::string_view folder) {
    return W32_REMOVEDIRECTORY(folder);
}
bool LMOVEARQ(std::string_view from, std::string_view to) {
    return W32_MOVEFILE(from, to);
}

std::string CDIRATUAL(std::string_view folder) {
    if (!folder.empty()) W32_SETCURRENTDIRECTORY(folder);
    std::string buffer(kLongPathBuffer, '\0');
    return W32_GETCURRENTDIRECTORY(buffer, kLongPathBuffer) ? untilNul(buffer) : std::string();
}

std::string CDIRWINDOWS() {
    std::string buffer(kPathBufferSize, '\0');
    return W32_GETWINDOWSDIRECTORY(buffer, kPathBufferSize) ? untilNul(buffer) : std::string();
}

std::string CNOMEEXEAPP() {
    std::string buffer(kLongPathBuffer, '\0');
    return W32_GETMODULEFILENAME(0, buffer, kLongPathBuffer) ? untilNul(buffer) : std::string();
}

std::string CWINDOWSDIR(int csidl) {
    std::string buffer(kPathBufferSize, ' ');
    return W32_GETSPECIALFOLDERPATH(csidl, buffer) ? CTRIMCRLF(untilNul(buffer)) : std::string();
}

// --- path texts -----------------------------------------------------------------------------
std::string CCONCATDIR(std::string_view folder, std::string_view name) {
    // A separator is added only between a non-empty folder and the name, so ("", "x") stays "x".
    std::string path(folder);
    if (!path.empty() && !isPathSeparator(path.back())) path += kPathSeparator;
    path += name;

    // Fold each ".." component with the component before it.
    for (;;) {
        std::size_t at = std::string::npos;
        // Finds the first separator followed by ".." as a whole component, one that ends the path
        // or is followed by a separator; "\..x" does not match.
        for (std::size_t i = 0; i + 2 < path.size(); ++i) {
            if (isPathSeparator(path[i]) && path[i + 1] == '.' && path[i + 2] == '.' &&
                (i + 3 == path.size() || isPathSeparator(path[i + 3]))) {
                at = i;
                break;
            }
        }
        // A ".." at index 0 has nothing before it to fold, so folding stops there, as it does when
        // no separator precedes it.
        if (at == std::string::npos || at == 0) break;
        const std::size_t before = path.find_last_of("\\/", at - 1);
        if (before == std::string::npos) break;
        const bool absolute = isPathSeparator(path.front());
        // For "a\b\..\c": at=3 and before=1, so erasing 5 characters from index 1 removes "\b\.."
        // and leaves "a\c".
        path.erase(before, at + 3 - before);
        // Folding "\x\.." erases the whole text, and an absolute path then keeps its root
        // separator.
        if (path.empty() && absolute) path = std::string(1, kPathSeparator);
    }
    // Folding "C:\x\.." leaves "C:", and the separator added here turns it back into "C:\".
    if (isBareDrive(path)) path += kPathSeparator;
    return path;
}

std::string CREMOVEEXT(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t sep = lastSeparator(path);
    // A dot before the last separator belongs to a folder name, so "a.b\c" comes back whole, while
    // "a\b.txt" loses ".txt".
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string CREMOVECAMINHO(std::string_view path) {
    const std::size_t sep = lastSeparator(path);
    // A path ending in a separator gives "", and one with no separator comes back unchanged.
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string CREMOVEARQ(std::string_view path) {
    const std::size_t sep = lastSeparator(path);
    if (sep == 0) return std::string(1, path[0]); // the root itself
    // Otherwise the folder comes back without its trailing separator: "C:\a\b.txt" gives "C:\a",
    // and "C:\b.txt" gives "C:".
    if (sep != std::string_view::npos) return std::string(path.substr(0, sep));
    const std::size_t colon = path.find(':');
    // With no separator, a drive prefix is kept, so "C:b.txt" gives "C:"; a bare name comes back
    // as it is.
    if (colon != std::string_view::npos) return std::string(path.substr(0, colon + 1));
    return std::string(path);
}

// --- files by mask and file contents ----------------------------------------------------------
int NATRIBRHSDA(std::string_view letters) {
    // Letters are matched case-sensitively and any other character is ignored, so "RA" gives 17
    // and "ra" gives 0.
    int bits = 0;
    for (char c : letters) {
        switch (c) {
        case 'R':
            bits |= 1;
            break;
        case 'H':
            bits |= 2;
            break;
        case 'S':
            bits |= 4;
            break;
        case 'D':
            bits |= 8;
            break;
        case 'A':
            bits |= 16;
            break;
        default:
            break;
        }
    }
    return bits;
}

Value AADIR(std::string_view mask, std::string_view filter) {
    int required = 0, forbidden = 0;
    for (char c : filter) {
        // Each letter is upper-cased so NATRIBRHSDA can map it, and whether it was already upper
        // decides which set receives the bit. Characters that are not attribute letters give 0 and
        // change neither set.
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const int bit = NATRIBRHSDA(std::string_view(&upper, 1));
        (upper == c ? required : forbidden) |= bit;
    }
    Array rows;
    for (const DirEntry& e : listDirectory(mask)) {
        const int bits = NATRIBRHSDA(e.attributes);
        // With filter "dH", required is 2 and forbidden is 8, so only hidden entries that are not
        // folders pass.
        if ((bits & required) != required || (bits & forbidden) != 0) continue;
        rows.push_back(Value(Array{Value(e.name), Value(static_cast<double>(e.size)), Value(e.date),
                                   Value(e.time), Value(e.attributes)}));
    }
    return Value(std::move(rows));
}

int NCOPIAARQS(std::string_view mask, std::string_view targetFolder) {
    // Listed names carry no folder, so the mask's folder is put back in front of each to form the
    // source path.
    const std::string folder = maskFolder(mask);
    int copied = 0;
    for (const DirEntry& e : listDirectory(mask)) {
        // Entries marked D are folders and are skipped, so the copy does not descend into
        // subfolders.
        if (e.attributes.find('D') != std::string::npos) continue;
        // Only successful copies are counted, and a failed one is passed over without any report.
        if (LCOPIAARQ(inFolder(folder, e.name), CCONCATDIR(targetFolder, e.name))) ++copied;
    }
    return copied;
}

int NMATAARQS(std::string_view mask, std::vector<std::string>* failed) {
    return eraseByMask(mask, failed);
}

bool LCRIAARQ(std::string_view file) {
    const FileHandle f = fileCreate(file);
    // The close runs only for a valid handle, and the answer also needs the close to report
    // success.
    return f >= 0 && fileClose(f);
}

bool LCOPIAARQ(std::string_view from, std::string_view to) {
    return copyFileWhole(from, to);
}

bool LARQSIGUAIS(std::string_view file1, std::string_view file2) {
    const FileHandle a = fileOpen(file1, kOpenRead | kShareDenyNone);
    if (a < 0) return false;
    const FileHandle b = fileOpen(file2, kOpenRead | kShareDenyNone);
    if (b < 0) {
        // The first handle is closed before giving up when the second cannot be opened.
        fileClose(a);
        return false;
    }
    const std::int64_t sizeA = fileSeek(a, 0, kSeekEnd);
    const std::int64_t sizeB = fileSeek(b, 0, kSeekEnd);
    // The sizes must match before any byte is read, so files of different sizes answer false
    // without reading.
    bool same = sizeA >= 0 && sizeA == sizeB && fileSeek(a, 0, kSeekSet) == 0 &&
                fileSeek(b, 0, kSeekSet) == 0;
    constexpr long kBlock = 256 * 1024;
    const std::unique_ptr<char[]> bufA(new char[kBlock]);
    const std::unique_ptr<char[]> bufB(new char[kBlock]);
    while (same) {
        const long n = fileRead(a, bufA.get(), kBlock);
        const long m = fileRead(b, bufB.get(), kBlock);
        // With equal sizes the two reads should return the same count. A mismatch or error ends
        // with false, and two zero reads mean both ends were reached with every block equal, which
        // makes two empty files equal.
        if (n != m || n < 0)
            same = false;
        else if (n == 0)
            break;
        else
            same = std::memcmp(bufA.get(), bufB.get(), static_cast<std::size_t>(n)) == 0;
    }
    fileClose(a);
    fileClose(b);
    return same;
}

std::int64_t NBUSCAARQ(FileHandle file, std::string_view pattern, std::int64_t start) {
    // The position is saved first so that every failing exit can restore it through giveUp.
    const std::int64_t saved = fileSeek(file, 0, kSeekCurrent);
    if (pattern.empty() || saved < 0 || start < 0) return -1;
    const std::int64_t size = fileSeek(file, 0, kSeekEnd);
    // Each window is searched only for the first 32 bytes (or fewer) of the pattern, and a hit is
    // then confirmed by reading the whole pattern at that offset.
    const std::string_view probe = pattern.substr(0, 32);
    constexpr std::int64_t kWindow = 512;
    // Windows overlap by the probe size minus one byte, so a probe is never split across a
    // boundary unseen. With a 32-byte probe the step is 481, and a window at 0 is followed by one
    // at 481.
    const std::int64_t step = kWindow - static_cast<std::int64_t>(probe.size()) + 1;
    char window[kWindow];
    std::string candidate(pattern.size(), '\0');
    auto giveUp = [&](std::int64_t answer) {
        fileSeek(file, saved, kSeekSet);
        return answer;
    };
    std::int64_t pos = start;
    while (pos < size) {
        const std::int64_t want = std::min(kWindow, size - pos);
        if (fileSeek(file, pos, kSeekSet) != pos ||
            fileRead(file, window, static_cast<long>(want)) != want)
            return giveUp(-2);
        const std::string_view seen(window, static_cast<std::size_t>(want));
        const std::size_t hit = seen.find(probe);
        if (hit == std::string_view::npos) {
            // The window that reaches the end has already been searched, so there is nothing left
            // to step to.
            if (pos + want >= size) break;
            pos += step;
            continue;
        }
        const std::int64_t at = pos + static_cast<std::int64_t>(hit);
        // A hit too near the end to hold the whole pattern cannot match and is skipped without
        // reading.
        if (at + static_cast<std::int64_t>(pattern.size()) <= size) {
            if (fileSeek(file, at, kSeekSet) != at ||
                fileRead(file, candidate.data(), static_cast<long>(candidate.size())) !=
                    static_cast<long>(candidate.size()))
                return giveUp(-2);
            if (candidate == pattern) {
                fileSeek(file, at, kSeekSet);
                return at;
            }
        }
        // After a failed confirmation the search resumes one byte past the hit, so overlapping
        // occurrences are still found.
        pos = at + 1;
    }
    return giveUp(-1);
}

bool LGRAVATXT(FileHandle file, std::string_view text) {
    // Succeeds only when every byte is reported written; no line end is added.
    return fileWrite(file, text.data(), static_cast<long>(text.size())) ==
           static_cast<long>(text.size());
}

Value CLELINHATXT(FileHandle file) {
    char c;
    // A file already at its end gives NIL, while a last line without CR still comes back as text.
    if (fileRead(file, &c, 1) != 1) return Value();
    std::string line;
    while (c != '\r') {
        line += c;
        if (fileRead(file, &c, 1) != 1) return Value(line);
    }
    // After a CR one more byte is read: an LF is consumed, and any other byte is given back by
    // seeking one byte back, so the next call starts with it.
    if (fileRead(file, &c, 1) == 1 && c != '\n') fileSeek(file, -1, kSeekCurrent);
    return Value(line);
}

bool LTROCAICONE(std::string_view file, std::string_view oldIcon, std::string_view newIcon) {
    // The image is taken as the last 640 bytes of the 766-byte file, and only those bytes are
    // searched for and replaced.
    constexpr std::size_t kIconFile = 766, kImage = 640;
    std::string oldBytes, newBytes;
    if (!readWhole(oldIcon, oldBytes) || oldBytes.size() != kIconFile ||
        !readWhole(newIcon, newBytes) || newBytes.size() != kIconFile)
        return false;
    // One exclusive read-write handle serves both the search and the overwrite.
    const FileHandle f = fileOpen(file, kOpenReadWrite | kShareExclusive);
    if (f < 0) return false;
    const std::int64_t at = NBUSCAARQ(f, std::string_view(oldBytes).substr(kIconFile - kImage), 0);
    // The new image overwrites the first occurrence in place, so the file size never changes.
    const bool done = at >= 0 && fileSeek(f, at, kSeekSet) == at &&
                      fileWrite(f, newBytes.data() + (kIconFile - kImage), kImage) == kImage;
    fileClose(f);
    return done;
}

// --- volumes and documents ------------------------------------------------------------------
bool LINFOVOLUME(std::string_view drive, std::string& name, long& serial, long& maxComponentLength,
                 long& flags, std::string& fileSystemName) {
    std::string root(drive);
    // One letter, or a letter and colon, becomes its root, so both "D" and "D:" give "D:" followed
    // by the separator.
    if (drive.size() == 1 || isBareDrive(drive))
        root = std::string(1, drive[0]) + ":" + kPathSeparator;
    std::string nameBuffer(33, '\0'), fsBuffer(33, '\0');
    const bool ok = W32_GETVOLUMEINFORMATION(root, nameBuffer, 33, serial, maxComponentLength,
                                             flags, fsBuffer, 33);
    // The texts are cleared on failure so no leftover buffer text reaches the caller; serial,
    // component length and flags are left as the call set them.
    name = ok ? CTRIMCRLF(untilNul(nameBuffer)) : std::string();
    fileSystemName = ok ? CTRIMCRLF(untilNul(fsBuffer)) : std::string();
    return ok;
}

std::string CNOMEEXEDOC(std::string_view document) {
    std::string buffer(kPathBufferSize, '\0');
    // The first three characters of the system folder, such as "C:\" from "C:\Windows", are passed
    // as the folder for the lookup.
    const std::string root = CDIRWINDOWS().substr(0, 3);
    return W32_FINDEXECUTABLE(document, root, buffer) ? CTRIMCRLF(untilNul(buffer)) : std::string();
}

long NABREDOC(std::string_view document, std::string_view fallback, int show) {
    std::string program = CNOMEEXEDOC(document);
    // The fallback is used only when no program is associated with the document.
    if (program.empty()) program = CTRIMCRLF(fallback);
    // The document as the file system names it, so the program finds it whatever its case.
    const std::string argument = quoteArgument(fromPath(nativePath(document)));
    if (!program.empty()) {
        // A zero process means the launch failed, and the document then goes on to the desktop's
        // opener.
        if (const long process =
                W32_LAUNCHAPPLICATION(program, quoteProgram(program) + " " + argument, show))
            return process;
    }
    // Without a program of its own, the desktop's opener hands the document on where there
    // is one.
    return W32_LAUNCHAPPLICATION("xdg-open", "xdg-open " + argument, show);
}

bool LABREDOC(std::string_view document, std::string_view fallback, int show) {
    const long process = NABREDOC(document, fallback, show);
    if (!process) return false;
    // Nobody waits for it: it is reaped when it ends.
    W32_CLOSEHANDLE(process);
    return true;
}

} // namespace vorlap
