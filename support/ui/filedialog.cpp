/*
 * Runs the desktop's file dialog for the program's open and save choices. CSELARQ settles the
 * start path and adds an all-files filter. CPESQUISAARQ packs the filters into zero-separated text
 * and a path buffer. W32_GETFILENAME unpacks both into a FileDialogRequest, turning each mask into
 * case-free patterns, and hands it to the installed runner or, when none is set, to a modal
 * QFileDialog. The chosen path comes back into the caller's buffer only when it fits with its
 * closing zero.
 */
#include "support/ui/filedialog.h"

#include "support/choosefolder.h"
#include "support/companion.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>
#include <QWidget>
#include <cctype>
#include <utility>

namespace vorlap {

// Each label and mask is followed by a zero, and one more zero ends the list; no rows give the
// single zero.
std::string filterText(const std::vector<FileFilter>& filters) {
    std::string text;
    for (const FileFilter& f : filters) {
        text += f.label;
        text += '\0';
        text += f.mask;
        text += '\0';
    }
    text += '\0';
    return text;
}

std::vector<FileFilter> parseFilterText(std::string_view filter) {
    std::vector<FileFilter> rows;
    std::size_t at = 0;
    auto next = [&](std::string& out) {
        const std::size_t end = filter.find('\0', at);
        // An empty field ends the parse, so the closing double zero stops it and a label with an
        // empty mask is dropped. A field missing its zero yields nothing.
        if (end == std::string_view::npos || end == at) return false;
        out = std::string(filter.substr(at, end - at));
        at = end + 1;
        return true;
    };
    FileFilter row;
    while (next(row.label) && next(row.mask))
        rows.push_back(row);
    return rows;
}

std::string dialogPattern(std::string_view mask) {
    if (mask == "*.*") return "*";
    std::string out;
    for (char c : mask) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Only ASCII letters are bracketed; bytes from 0x80 up are copied unchanged.
        if (std::isalpha(u) && u < 0x80) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

QString nameFilter(const FileFilter& row) {
    QStringList patterns;
    std::size_t at = 0;
    // Each piece between semicolons becomes one pattern, and the <= lets the piece after the last
    // semicolon be read. Empty pieces are skipped: "*.dbf;;*.dbt" gives two patterns and "" gives
    // "Label ()".
    while (at <= row.mask.size()) {
        std::size_t end = row.mask.find(';', at);
        if (end == std::string::npos) end = row.mask.size();
        const std::string one = row.mask.substr(at, end - at);
        if (!one.empty()) patterns << toQString(dialogPattern(one));
        at = end + 1;
    }
    // The label keeps what it shows; the patterns go in the parentheses the dialog reads.
    return toQString(row.label) + " (" + patterns.join(' ') + ")";
}

} // namespace

namespace {

FileDialogRunner& runner() {
    // Empty until setFileDialogRunner installs a function; while it is empty, W32_GETFILENAME
    // shows the desktop dialog.
    static FileDialogRunner installed;
    return installed;
}

bool runDesktopDialog(const FileDialogRequest& request, std::string& chosen) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    // The owner is a native window id; when it matches no widget of this program, the dialog has
    // no parent.
    QWidget* parent = request.owner ? QWidget::find(static_cast<WId>(request.owner)) : nullptr;
    QFileDialog dialog(parent, QString::fromStdString(request.title));
    // Above every window of the program, all of which it blocks while it asks (the program's
    // dialogs stand only above the window each was opened from).
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Hides the patterns the dialog would add to each label, since each label already shows its
    // own.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.defaultSuffix.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    QStringList filters;
    for (const std::string& f : request.nameFilters)
        filters << QString::fromStdString(f);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.folder.empty()) dialog.setDirectory(QString::fromStdString(request.folder));
    if (!request.file.empty()) dialog.selectFile(QString::fromStdString(request.file));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().constFirst().toStdString();
    return true;
}

} // namespace

void setFileDialogRunner(FileDialogRunner r) {
    runner() = std::move(r);
}

bool W32_GETFILENAME(std::uintptr_t owner, std::string_view filter, std::string& buffer,
                     std::string_view title, std::string_view defaultExtension, bool open) {
    const std::size_t room = std::min(buffer.size(), kPathBufferSize);
    // The initial text ends at the first zero or at room, whichever comes first.
    const std::string initial = buffer.substr(0, std::min(buffer.find('\0'), room));

    FileDialogRequest request;
    request.owner = owner;
    request.title = toUtf8(title);
    request.defaultSuffix = toUtf8(defaultExtension);
    request.open = open;
    for (const FileFilter& row : parseFilterText(filter))
        request.nameFilters.push_back(nameFilter(row).toStdString());
    // The initial text is a folder, a file, or a folder and a mask.
    if (!initial.empty()) {
        const std::string last = CREMOVECAMINHO(initial);
        if (LEHDIR(initial)) {
            request.folder = toUtf8(fromPath(nativePath(initial)));
        } else {
            if (last.size() != initial.size())
                request.folder = toUtf8(fromPath(nativePath(CREMOVEARQ(initial))));
            if (last.find_first_of("*?") == std::string::npos) request.file = toUtf8(last);
        }
    }
    std::string chosenUtf8;
    const bool confirmed =
        runner() ? runner()(request, chosenUtf8) : runDesktopDialog(request, chosenUtf8);
    if (!confirmed) return false;
    const std::string chosen = fromUtf8(chosenUtf8);
    // A path needs room for its closing zero: with room 261, paths up to 260 bytes are accepted,
    // and longer ones leave the buffer untouched.
    if (chosen.empty() || chosen.size() >= room) return false;
    std::copy(chosen.begin(), chosen.end(), buffer.begin());
    buffer[chosen.size()] = '\0';
    return true;
}

std::string CPESQUISAARQ(std::uintptr_t owner, const std::vector<FileFilter>& filters,
                         std::string_view initial, std::string_view title,
                         std::string_view defaultExtension, bool open) {
    std::string buffer = initialPathBuffer(initial);
    if (!W32_GETFILENAME(owner, filterText(filters), buffer, title, defaultExtension, open))
        return {};
    return buffer.substr(0, buffer.find('\0'));
}

std::string CSELARQ(std::uintptr_t owner, std::string_view title, std::string_view remembered,
                    std::vector<FileFilter>& filters, std::string_view defaultExtension, bool open,
                    bool quiet) {
    // The row is added on every call, so a vector reused across calls grows each time; it also
    // makes front() exist when the caller passes no filters.
    filters.push_back({"Todos os tipos (*.*)", "*.*"});
    const std::string& firstMask = filters.front().mask;
    std::string start(remembered);
    if (start.empty()) {
        start = CCONCATDIR(programFolder(), firstMask);
    } else if (LEHDIR(start)) {
        start = CCONCATDIR(start, firstMask);
    } else if (!LEHARQ(start) && !LEHDIR(CREMOVEARQ(start))) {
        if (!quiet)
            showInformation(
                "O arquivo ou pasta "_w + start +
                ", selecionado(a) anteriormente para esta operação, não está acessível."_w + "\r" +
                "A janela de seleção de arquivo exibirá inicialmente o conteúdo a pasta onde "
                "reside o aplicativo "_w +
                appInfo(1) + ".");
        start = CCONCATDIR(programFolder(), firstMask);
    }
    return CPESQUISAARQ(owner, filters, start, title, defaultExtension, open);
}

} // namespace vorlap
