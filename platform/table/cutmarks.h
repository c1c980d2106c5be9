#pragma once
// Marks of writes that a power cut may lose.
//
// A killed program leaves every write it made: the system holds them and writes them to the
// disk later. A power cut (or a crash of the system) keeps only what each file's last completed
// flush covered, and any part of the later writes, in 4 KiB pieces, in any order. So before a
// user's first write to a table, its memo file or an index since it last had nothing pending,
// the machine it runs on is named in the file (or, for the table and its memo, in the table's
// journal) and that name flushed; the name goes once everything the machine wrote there reached
// the disk. A name found after the system started again stands for writes that may be lost:
// the index is to be built again before anyone reads it, the table's last records and its
// records' images are checked (see workarea.h).
//
// A machine is named by its boot identity: the same for every program of one boot. A name of
// this very boot is no sign of a cut: its writer may have been killed, but the system kept its
// writes. A name of another boot stands for a writer that may still live on another computer
// sharing the folder: each user holds, while its machine's name stands in a file, a read lock on
// that machine's byte of the file, so a name whose byte no one holds is a dead writer's.

#include "platform/table/fileio.h"

#include <array>
#include <cstddef>
#include <optional>
#include <sys/types.h>

namespace vorlap::table {

constexpr std::size_t kBootBytes = 16;
using BootId = std::array<unsigned char, kBootBytes>;

// The running system's boot: read once per process.
const BootId& bootIdentity();

// For tests that build the state a power cut leaves without restarting the machine: while an
// object lives, the process takes itself for a machine of another boot (the writes recorded
// under it then look like those of a boot that ended).
class OtherBootScope {
public:
    explicit OtherBootScope(const BootId& boot);
    ~OtherBootScope();
    OtherBootScope(const OtherBootScope&) = delete;
    OtherBootScope& operator=(const OtherBootScope&) = delete;

private:
    std::optional<BootId> previous_;
};

// The byte a machine's users of a file hold while its name stands there.
off_t machineLockByte(const BootId& boot);

// A table of machine names: kWriterSlots slots of kBootBytes each, all zero when free. Each slot
// of the table's journal carries after the name the table's record count when it was written.
constexpr int kWriterSlots = 16;

struct SlotTable {
    const unsigned char* bytes = nullptr;
    std::size_t stride = kBootBytes; // bytes from one slot to the next
    BootId name(int slot) const;
    bool free(int slot) const;
    // This machine's slot, or -1.
    int mine() const;
    // The first free slot, or -1.
    int firstFree() const;
    // The slot this machine's name goes in: its own written in part before (a write that stopped
    // short), or the first free one; kNamed when it is there whole, -1 when no slot is free.
    static constexpr int kNamed = -2;
    int slotToClaim() const;
    bool allFree() const;
    // Whether the slot names a writer of another boot whose lock on the file (`fd`) nobody
    // holds; namesTheDead, whether any slot does.
    bool dead(int fd, int slot) const;
    bool namesTheDead(int fd) const;
    // Whether a user of the slot's machine (this one, for a slot of this machine's) holds its lock
    // on the file (`fd`) through another open file description: a live writer names it. A slot
    // of this machine that no one holds is a killed writer's, whose writes the system kept.
    bool held(int fd, int slot) const;
    // Whether any slot names another boot (a cheap look before namesTheDead's locks).
    bool namesOtherBoots() const;
};

// Holds this machine's lock on an open file (blocking while a user of this machine clears its
// name there, which takes the byte for writing).
bool holdMachineLock(int fd);
// Whether this user alone of its machine holds the lock: it then takes the byte for writing, and
// may clear the machine's name (the byte goes back to a read lock with releaseMachineLock's).
bool machineLockAlone(int fd);
void releaseMachineLock(int fd);

} // namespace vorlap::table
