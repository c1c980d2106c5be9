#pragma once
// Durability per user action. A commit writes its changes through to the files at once, so
// that every other area and program copy sees them; the flush to the disk is the costly part.
// Outside any action a commit flushes its files itself. Inside an action (an object of
// DurableAction alive on the thread) the files a commit wrote are noted, each once, and flushed
// together when the action finishes, before it reports success. A rename or a folder flush of
// the file layer first flushes what the thread's action noted so far, so that a name never
// comes to stand for a file whose data is not on the disk yet. An action begun inside another
// is part of it: the outer one flushes at its end.

#include <cstddef>

namespace vorlap::table {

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

private:
    friend bool commitFile(int fd);
    friend bool flushNotedFiles();
    struct Noted;
    bool flushNoted();
    bool inner_;   // begun inside another action of the thread
    Noted* noted_; // the outermost action's only
    bool failed_ = false;
};

// Flushes the file to the disk now outside any action; inside one, notes it for the action's
// end.
bool commitFile(int fd);
// Flushes every file that the thread's action noted so far; false when one failed.
bool flushNotedFiles();

} // namespace vorlap::table
