#pragma once
// Files, folders and paths as the rest of the program uses them: existence tests, folder
// creation and removal, path composition and decomposition, copying, comparing, listing and
// erasing files by mask, searching bytes in a file, text lines, volume information and opening
// a document with its program. Built on the native layer (nativefiles.h, nativeprocess.h,
// companion.h). Failures come back as results; none of these shows a message.
//
// Path texts are Windows-1252; both "\" and "/" separate components, and composed paths get
// this platform's separator. A mask is a path whose last component may hold "*" and "?".

#include "support/nativefiles.h"
#include "support/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

// --- existence, folders, the current folder -------------------------------------------------
bool LEHARQ(std::string_view path);
bool LEHDIR(std::string_view path);
// True when the folder exists afterwards; every missing folder of the path is created. A
// creation that fails part-way leaves the folders already made.
bool LCRIADIR(std::string_view folder);
bool LMATADIR(std::string_view folder);
bool LMOVEARQ(std::string_view from, std::string_view to);
// Changes to the folder when one is given (a failure is ignored), then the current folder, or
// "" when it cannot be read.
std::string CDIRATUAL(std::string_view folder = {});
std::string CDIRWINDOWS();
std::string CNOMEEXEAPP();
// A special folder's path through the companion library, or "".
std::string CWINDOWSDIR(int csidl);

// --- path texts (no file access) --------------------------------------------------------------
// folder + separator + name (none added when the folder is empty or ends with one), then each
// "\.." component folded with the one before it; a bare drive gets its separator.
std::string CCONCATDIR(std::string_view folder, std::string_view name);
std::string CREMOVEEXT(std::string_view path);
std::string CREMOVECAMINHO(std::string_view path);
std::string CREMOVEARQ(std::string_view path);

// --- files by mask and file contents ----------------------------------------------------------
// Bits of the attribute letters R 1, H 2, S 4, D 8, A 16.
int NATRIBRHSDA(std::string_view letters);
// The entries {name, size, date, time, attributes} of a mask that pass the attribute filter:
// an upper-case letter names a bit that must be set, a lower-case one a bit that must be clear
// ("d" files only, "D" folders only, "" everything).
Value AADIR(std::string_view mask, std::string_view filter = {});
int NCOPIAARQS(std::string_view mask, std::string_view targetFolder);
// The number of files of the mask erased; the names that could not be erased are added to
// `failed` when given. Folders are never touched, and no link is followed out of the folder.
int NMATAARQS(std::string_view mask, std::vector<std::string>* failed = nullptr);
bool LCRIAARQ(std::string_view file);
// True when the copy is complete. The copy is written under a passing name beside the target
// and takes the target's name only once whole, so a failure leaves no partial target (and an
// existing target as it was). Time stamps and attributes are not copied.
bool LCOPIAARQ(std::string_view from, std::string_view to);
bool LARQSIGUAIS(std::string_view file1, std::string_view file2);
// Offset of the first occurrence of the bytes at or after the start, the file pointer left
// there; -1 when there is none (an empty pattern never occurs), -2 on a short read; in both
// cases the file pointer is back where it was.
std::int64_t NBUSCAARQ(FileHandle file, std::string_view pattern, std::int64_t start = 0);
bool LGRAVATXT(FileHandle file, std::string_view text);
// The next line without its line end (CR, or CR LF), or NIL at the end of the file.
Value CLELINHATXT(FileHandle file);
// Replaces the image of a 766-byte icon file found in the file by that of another.
bool LTROCAICONE(std::string_view file, std::string_view oldIcon, std::string_view newIcon);

// --- volumes and documents ------------------------------------------------------------------
// A drive letter is asked for its root (letter, colon, separator); anything longer is taken as
// the root itself. Texts come back trimmed, "" on failure.
bool LINFOVOLUME(std::string_view drive, std::string& name, long& serial, long& maxComponentLength,
                 long& flags, std::string& fileSystemName);
std::string CNOMEEXEDOC(std::string_view document);
// Hands the document to its program, or to the fallback program when it has none; failing
// both, to the desktop's opener where there is one.
bool LABREDOC(std::string_view document, std::string_view fallback, int show = 1);
// The same, answering the process handle of the program started (W32_LAUNCHAPPLICATION), for a
// caller that watches how it ends (its exit code tells whether the document could be shown);
// 0 when no program could be started. The caller closes the handle.
long NABREDOC(std::string_view document, std::string_view fallback, int show = 1);

} // namespace vorlap
