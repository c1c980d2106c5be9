#pragma once
// What a folder may hold after a power cut, built from its bytes before some work and the
// recording of that work (testsupport/filerecorder.h). A kill keeps every write the process
// made; a cut keeps, per file, what its last completed flush covered and any part of the writes
// after it, in any order: the page cache writes a file back in 4 KiB pages, in no set order.
//
// A cut point is a place in the recording: the changes before it were made, none after. At a
// cut, each file holds its bytes before the work with every write and truncation made before
// its last flush (durable), and the later ones (pending) cut at 4096-byte file offsets into
// pieces. A state keeps some of the pending pieces, applied over the durable bytes in the
// order written; the file's length either grew with every pending write (zeros where a piece
// never arrived) or only with the pieces kept. Creations, removals and renames of the
// recording take effect at their place; a file created in the work exists from there on.
//
// The families of states at a cut: every piece lost in turn (the others kept), the prefixes of
// the pieces in the order written, and seeded random choices within one file (the other files
// whole or without their pending pieces) and across all files. Identical states are dropped by
// `distinct`.

#include "testsupport/filerecorder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vorlap::test {

// The files of a folder (no sub-folders): name -> bytes.
using FolderImage = std::map<std::string, std::string>;
FolderImage readFolder(const std::filesystem::path& folder);
// Writes the files into the folder (made when missing; files already there are removed first).
bool writeFolder(const FolderImage& image, const std::filesystem::path& folder);

// Done with a state written into a folder of its own: its files go, but its index files (".ntx"
// in any letter case), which stay until the test ends. The engine tells the user once of each
// torn index, known by its file's identity (device and inode), which a file of a later state
// would otherwise take again.
void leaveStateFolder(const std::filesystem::path& folder);

constexpr std::size_t kCachePage = 4096;

// A part of a pending write that lies within one 4 KiB page of its file, or a pending truncation.
struct PendingPiece {
    std::size_t change = 0; // its place in the recording
    std::string name;       // its file, as named at the cut
    off_t offset = 0;       // where it starts (a truncation: the new size)
    std::size_t length = 0;
    bool truncation = false;
};

struct CrashState {
    std::string family;
    std::size_t cut = 0;
    bool fullLength = true; // each file as long as all its pending writes made it
    std::vector<bool> kept; // per pending piece of the cut
};

class CrashStates {
public:
    CrashStates(FolderImage before, std::vector<FileChange> changes);

    const std::vector<FileChange>& changes() const { return changes_; }
    // The cut points from `from` to `to` (places in the recording): right before each flush of
    // a file, and `to` itself.
    std::vector<std::size_t> cutPoints(std::size_t from, std::size_t to) const;
    // The pieces pending at a cut, in the order written.
    const std::vector<PendingPiece>& pending(std::size_t cut) const;

    // The families (see above); `stride` > 1 takes every stride-th prefix (and the whole).
    std::vector<CrashState> lostOne(std::size_t cut) const;
    std::vector<CrashState> prefixes(std::size_t cut, std::size_t stride = 1) const;
    std::vector<CrashState> randomPerFile(std::size_t cut, int perFile, std::mt19937& random) const;
    std::vector<CrashState> randomAcross(std::size_t cut, int count, std::mt19937& random) const;

    // The folder's files in the state.
    FolderImage image(const CrashState& state) const;
    // A fingerprint of the image, the same for identical folders.
    static std::uint64_t fingerprint(const FolderImage& image);
    // The states whose image no state before them (here or in `seen`) had; `seen` gets theirs.
    std::vector<CrashState> distinct(const std::vector<CrashState>& states,
                                     std::set<std::uint64_t>& seen) const;
    // One line: the family, the cut (what change follows it), the length rule and the pieces
    // lost (or kept, when fewer).
    std::string describe(const CrashState& state) const;

private:
    struct AtCut {
        // Per file reachable at the cut (by its name there): its name in the folder before the
        // work (none for a file the work made) and its changes that its last flush made
        // durable, in order.
        struct Durable {
            std::optional<std::string> before;
            std::vector<std::size_t> changes;
        };
        std::map<std::string, Durable> durable;
        // Those files' durable bytes, made when an image is first asked for at the cut: the
        // pieces alone are asked for far more cuts.
        mutable std::optional<FolderImage> durableBytes;
        std::vector<PendingPiece> pieces;
        // Per file (by its name at the cut), the pending changes in order: for a write, its
        // pieces' numbers in `pieces`.
        struct Pending {
            std::size_t change;
            std::vector<std::size_t> pieces;
        };
        std::map<std::string, std::vector<Pending>> perFile;
    };
    const AtCut& at(std::size_t cut) const;
    const FolderImage& durableBytes(const AtCut& a) const;

    FolderImage before_;
    std::vector<FileChange> changes_;
    // The recording walked once: files by identity (a rename moves a name, a removal drops
    // one), each change's file, and the changes to the names, to be replayed up to any cut.
    struct Step {
        std::size_t file = 0;
        bool change = false; // a write, truncation or emptying of the file
        bool flush = false;
    };
    std::vector<Step> steps_;
    struct NameEvent {
        enum Kind { Add, Erase, Move, Swap } kind;
        std::size_t at; // its place in the recording
        std::string name, to;
        std::size_t file = 0; // Add's
    };
    std::vector<NameEvent> nameEvents_;
    std::vector<std::optional<std::string>> fileBefore_; // each file's name before the work
    mutable std::map<std::size_t, AtCut> cuts_;
};

} // namespace vorlap::test
