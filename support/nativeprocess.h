#pragma once
// The native layer for processes and documents.
//
// A command line is one text in the platform's usual form: the program first, then the
// arguments, an argument that holds blanks or double quotes written between double quotes
// (quoteArgument builds one). It is split here into separate arguments and the program is
// started directly, never through a shell, so blanks, quotes and shell characters in names
// reach it unchanged. Texts are Windows-1252.
//
// All calls come from the user-interface thread. The platform-specific code of this service is
// in nativeprocess_posix.cpp.

#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

// The arguments of a command line, the program first (possibly empty, when the line begins
// with a blank). The program name ends at the first blank, or is everything between a
// leading double quote and the next; in the other arguments a double quote toggles quoting,
// two double quotes inside quotes stand for one, and backslashes are literal except before a
// double quote, where each pair stands for one backslash and an odd one escapes the quote.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// An argument written so that splitCommandLine gives it back unchanged.
std::string quoteArgument(std::string_view argument);
// A program name written for the start of a command line.
std::string quoteProgram(std::string_view program);

// Show states are accepted for the platform's sake and have no effect here.
inline constexpr int kShowNormal = 1;

// Starts the command line's program with its arguments and does not wait for it; true when
// the program was started.
bool W32_WINEXEC(std::string_view commandLine, int show);

// The program of the desktop's default application for the document's kind (the MIME type of
// its name, or of its contents when the name tells nothing; the default application recorded
// for that type, asked of "xdg-mime"; the program of that entry's Exec line), whose process
// lasts while the document is open in it; never the desktop's opener, which hands the document
// on and ends at once. True when the document exists and such a program was found and fitted
// the caller's buffer (at most 260 characters). The default folder is accepted for the
// platform's sake.
bool W32_FINDEXECUTABLE(std::string_view document, std::string_view defaultFolder,
                        std::string& buffer);

// Starts the application with the arguments of the command line (its first word, the
// program's own name in the platform's convention, is skipped: a line that begins with a blank
// has an empty one). Answers a process handle, 0 when the program could not be started.
long W32_LAUNCHAPPLICATION(std::string_view application, std::string_view commandLine, int show);

// True while the process of the handle runs.
bool W32_PROCESSSTILLACTIVE(long process);

// Waits for the process to end; true with its exit code (128 + the signal's number when a
// signal ended it).
bool W32_WAITFORPROCESS(long process, long& exitCode);

// Forgets a handle; a process that still runs goes on and is reaped when it ends.
bool W32_CLOSEHANDLE(long process);

} // namespace vorlap
