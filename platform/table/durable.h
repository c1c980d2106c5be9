#pragma once
// Durability per user action. A commit writes its changes through to the files at once, so
// that every other area and program copy sees them; the flush to the disk is the costly part.
//
// The crash model kept: a killed program loses nothing it wrote; a power cut (or a crash of the
// system) keeps what each file's last completed flush covered and any part of the later writes,
// in 4 KiB pieces, in any order. A change of a record, however many calls put its fields, is
// written in one write (WorkArea::fieldPut). After a cut, an action that finished (finish()
// answered true) is on the disk whole. Of an action the cut broke off, each record reads whole as
// before or as after each of its changes, its memo texts included; a record it appended is
// whole or missing; an index it wrote is never read before it is built again: by the next user
// that has the table alone, while users beside another copy are told and leave it unused
// (cutmarks.h, tablejournal.h, ntx.h). An emptying of a table (zap) leaves it with all its
// records or none, and its memo file starting with a header; a memo file found without one (an
// older emptying's) is given it again at the next lone opening. A program that ends with tables
// open, by exit() or a return from main, closes them first (closeAreasAtEnd): what they held
// back is written and their names go, as at a closing.
// Not kept: a write torn inside a 512-byte sector, a disk
// that answers a flush before its data is safe, and a copy on another computer that stopped
// while a third copy keeps the table open (the table is reported and mended at the next lone
// opening, its records meanwhile read as they are).
// Cost in flushes: only a write that a cut could leave half made names the machine first (one
// round, files in parallel): an append (the table's journal, with the count it starts from), a
// record written over across a 4 KiB boundary (its image in the journal), and the indexes whose
// entries a change moves; each name is flushed once, at the first such write since the process
// last had nothing pending in the table. A record written over within one 4 KiB piece, moving no
// entry, needs no name: a cut leaves it as before or as after. A record pointing at new memo
// texts flushes the memo file first. The action's end flushes the files written (one round);
// the last area's closing flushes a table set that had names again (nothing pending costs
// little) before the names go.
// Outside any action a commit flushes its files itself. Inside an action (an object of
// DurableAction alive on the thread) the files a commit wrote are noted, each once, and flushed
// together when the action finishes, before it reports success. A rename or a folder flush of
// the file layer first flushes what the thread's action noted so far, so that a name never
// comes to stand for a file whose data is not on the disk yet. An action begun inside another
// is part of it: the outer one flushes at its end.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vorlap::table {

struct FileId;

class DurableAction {
public:
    DurableAction();
    // Flushes what finish() did not (a failure there goes unreported: call finish()).
    ~DurableAction();
    DurableAction(const DurableAction&) = delete;
    DurableAction& operator=(const DurableAction&) = delete;

    // Flushes every file noted (an inner action leaves them to the outer one); false when
    // one of them, or an earlier flush of the action's files, failed: the action then reports
    // failure, not success.
    bool finish();
    // The files noted and not flushed yet.
    std::size_t pending() const;
    // Something to do once the thread's outermost action has flushed its files (`flushed`
    // false when a flush failed), right after that flush; done at once when no action is under
    // way. Whether an action is under way: underWay().
    static void afterFlush(std::function<void(bool flushed)> then);
    static bool underWay();
    // Whether the thread's action is flushing its noted files right now (for a test of a disk
    // that fails at that very step).
    static bool flushingNoted();

private:
    friend bool commitFile(int fd, const FileId* id);
    friend bool flushNotedFiles();
    struct Noted;
    bool flushNoted();
    bool inner_;   // begun inside another action of the thread
    Noted* noted_; // the outermost action's only
    bool failed_ = false;
};

// A folder whose content counts for nothing until its owner makes it durable whole: a staging,
// flushed file by file and journaled before it takes an evaluation's place, and discarded by
// the recovery when a crash comes first. While an object of this class lives on the thread,
// the file layer leaves the folder's files and the folder itself to its owner: a flush or a
// commit of a file in it, a flush of the folder and the flush of noted files before a rename
// within it do nothing. The owner ends the scope before it makes the folder durable.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view folder);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    friend bool inScratch(int fd);
    friend bool inScratchFolder(std::string_view folder);
    ScratchFolder* outer_;
    std::string native_; // the folder's real path; empty when it could not be resolved
};

// Whether the open file, or the folder, lies in a scratch folder of the thread.
bool inScratch(int fd);
bool inScratchFolder(std::string_view folder);

// Flushes the file to the disk now outside any action; inside one, notes it for the action's
// end. A file of a scratch folder is left alone. `id`, when the caller knows it, is the open
// file's identity (not asked of the file again).
bool commitFile(int fd, const FileId* id = nullptr);
// Flushes every file that the thread's action noted so far; false when one failed.
bool flushNotedFiles();

} // namespace vorlap::table
