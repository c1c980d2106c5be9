#pragma once
// The desktop's open and save file dialogs, and the file choices built on them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

struct FileFilter {
    std::string label; // "Arquivos texto (*.txt)"
    std::string mask;  // "*.txt", several separated by ";"
};

// The file dialog. The filter text holds pairs of label and mask, each ended by a zero, and one
// more zero at the end; the buffer (261 bytes) holds the initial file or mask up to its first
// zero and receives the chosen file's full path. True when the user confirmed a file. The open
// dialog wants an existing file; the save dialog asks before replacing one.
bool W32_GETFILENAME(std::uintptr_t owner, std::string_view filter, std::string& buffer,
                     std::string_view title, std::string_view defaultExtension, bool open);

// The chosen file's path, or "" on cancel.
std::string CPESQUISAARQ(std::uintptr_t owner, const std::vector<FileFilter>& filters,
                         std::string_view initial, std::string_view title,
                         std::string_view defaultExtension, bool open);

// As CPESQUISAARQ after adding the row {"Todos os tipos (*.*)", "*.*"} to the caller's filters
// (which grow) and replacing a start that no longer exists by the program folder, telling the
// user so unless quiet. A start that is a folder opens on the first filter's mask.
std::string CSELARQ(std::uintptr_t owner, std::string_view title, std::string_view remembered,
                    std::vector<FileFilter>& filters, std::string_view defaultExtension, bool open,
                    bool quiet);

// --- parts of the dialog's set-up, on their own for tests ------------------------------------
// What the file dialog is asked to show; paths are the file system's names, as UTF-8.
struct FileDialogRequest {
    std::uintptr_t owner = 0;
    std::string title;                    // UTF-8
    std::vector<std::string> nameFilters; // "Label (patterns)", UTF-8
    std::string folder;                   // the folder it opens on, "" for the current one
    std::string file;                     // the file name it proposes, "" for none
    std::string defaultSuffix;
    bool open = true;
};
// Shows the dialog: true with the chosen path (UTF-8). Tests replace the desktop's dialog;
// an empty function restores it.
using FileDialogRunner = std::function<bool(const FileDialogRequest&, std::string& chosen)>;
void setFileDialogRunner(FileDialogRunner runner);

// The filter text of CPESQUISAARQ.
std::string filterText(const std::vector<FileFilter>& filters);
// The rows of a filter text.
std::vector<FileFilter> parseFilterText(std::string_view filter);
// A mask as a pattern of the desktop's dialog: "*.*" is every name, and letters match either
// case ("*.txt" becomes "*.[tT][xX][tT]").
std::string dialogPattern(std::string_view mask);

} // namespace vorlap
