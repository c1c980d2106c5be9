// The companion library's exported functions. Each is bound by name at the moment of the call
// and answers through buffers that the caller owns. Texts are Windows-1252, zero-terminated;
// path buffers hold 261 bytes (a path of at most 260 characters and its zero).
//
// On this desktop a shortcut is a desktop entry file, the special folders are the user's
// standard folders, and the folder browser is Qt's folder dialog with the caller's instruction
// above its folders.

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define TENPAK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr std::size_t kPathBuffer = 261;
constexpr int kOk = 0;
constexpr int kFail = static_cast<int>(0x80004005u);
constexpr int kInvalidArg = static_cast<int>(0x80070057u);

// --- Windows-1252 ---------------------------------------------------------------------------
const char16_t kHighRow[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string toUtf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        const char32_t cp = (c >= 0x80 && c < 0xA0) ? kHighRow[c - 0x80] : c;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// UTF-8 to Windows-1252; false when a character has no place in the code page.
bool fromUtf8(const std::string& utf8, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else {
            return false;
        }
        if (i + extra >= utf8.size()) return false;
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
            out += static_cast<char>(cp);
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k)
            if (kHighRow[k] == cp) found = k;
        if (found < 0) return false;
        out += static_cast<char>(0x80 + found);
    }
    return true;
}

// A caller's text of at most `limit` bytes, up to its first zero.
std::string bounded(const char* text, std::size_t limit) {
    if (!text) return {};
    std::size_t n = 0;
    while (n < limit && text[n] != '\0')
        ++n;
    return std::string(text, n);
}

// Writes a path into a caller's 261-byte buffer; false when it does not fit.
bool putPath(char* buffer, const std::string& utf8Path) {
    std::string text;
    if (!buffer || !fromUtf8(utf8Path, text) || text.empty() || text.size() >= kPathBuffer)
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

// --- special folders -----------------------------------------------------------------------
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string home() {
    return env("HOME");
}

std::string configHome() {
    const std::string v = env("XDG_CONFIG_HOME");
    return !v.empty() && v.front() == '/' ? v : home() + "/.config";
}

std::string dataHome() {
    const std::string v = env("XDG_DATA_HOME");
    return !v.empty() && v.front() == '/' ? v : home() + "/.local/share";
}

// A user folder from user-dirs.dirs ("XDG_DESKTOP_DIR="$HOME/Desktop""), or its default.
std::string userDir(const std::string& key, const std::string& fallback) {
    std::ifstream in(configHome() + "/user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        std::string expanded;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value.compare(i, 5, "$HOME") == 0) {
                expanded += home();
                i += 4;
            } else if (value[i] == '\\' && i + 1 < value.size()) {
                expanded += value[++i];
            } else {
                expanded += value[i];
            }
        }
        if (!expanded.empty() && expanded.front() == '/') found = expanded;
    }
    return found.empty() ? home() + "/" + fallback : found;
}

std::string specialFolder(int csidl) {
    if (home().empty()) return {};
    switch (csidl) {
    case 0x00: // desktop
    case 0x10: // desktop folder
        return userDir("XDG_DESKTOP_DIR", "Desktop");
    case 0x02: // programs of the start menu
        return dataHome() + "/applications";
    case 0x05: // documents
        return userDir("XDG_DOCUMENTS_DIR", "Documents");
    case 0x07: // programs started at log-in
        return configHome() + "/autostart";
    case 0x0d:
        return userDir("XDG_MUSIC_DIR", "Music");
    case 0x0e:
        return userDir("XDG_VIDEOS_DIR", "Videos");
    case 0x15:
        return userDir("XDG_TEMPLATES_DIR", "Templates");
    case 0x1a: // application data
    case 0x1c: // local application data
        return dataHome();
    case 0x27:
        return userDir("XDG_PICTURES_DIR", "Pictures");
    case 0x28:
        return home(); // the user's profile
    default:
        return {};
    }
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the missing folders of an absolute path, each with mode 0700.
void makeFolders(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (!isFolder(part) && ::mkdir(part.c_str(), 0700) != 0) return;
    }
}

// --- desktop entries ------------------------------------------------------------------------
// A string value: backslash and control characters escaped.
std::string escapeValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The program of an Exec line: quoted, with the characters that quoting reserves escaped and
// "%" doubled; then escaped as any string value.
std::string execValue(const std::string& program) {
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return escapeValue(quoted);
}

std::string withDesktopExtension(std::string path) {
    auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        if (path.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != suffix[i])
                return false;
        return true;
    };
    if (endsWith(".desktop")) return path;
    if (endsWith(".lnk")) path.resize(path.size() - 4);
    return path + ".desktop";
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace

// Creates a desktop entry at the link file (".lnk" becomes ".desktop", which is added when
// missing) that starts the target in the working folder. Answers 0, or a negative code.
TENPAK_EXPORT int Tenpak_CreateShortcut(const char* linkFile, const char* target,
                                        const char* workingFolder, const char* description) {
    const std::string link = withDesktopExtension(slashes(toUtf8(bounded(linkFile, kPathBuffer))));
    const std::string program = slashes(toUtf8(bounded(target, kPathBuffer)));
    if (link.size() <= std::strlen(".desktop") || program.empty()) return kInvalidArg;
    const std::string folder = slashes(toUtf8(bounded(workingFolder, kPathBuffer)));
    const std::string comment = toUtf8(bounded(description, 1024));
    // Shown under the file's name, as a shortcut is; the description is its comment.
    const std::string name = baseName(link);

    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=" +
                        escapeValue(name) + "\n";
    if (!comment.empty() && comment != name) entry += "Comment=" + escapeValue(comment) + "\n";
    entry += "Exec=" + execValue(program) + "\n";
    if (!folder.empty()) entry += "Path=" + escapeValue(folder) + "\n";
    entry += "Terminal=false\n";

    // Written beside its final name and renamed into place: a failed write leaves no entry.
    const std::string part = link + ".part";
    FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) return kFail;
    const bool written = std::fwrite(entry.data(), 1, entry.size(), out) == entry.size();
    if (std::fclose(out) != 0 || !written || ::chmod(part.c_str(), 0755) != 0 ||
        std::rename(part.c_str(), link.c_str()) != 0) {
        std::remove(part.c_str());
        return kFail;
    }
    return kOk;
}

// Writes the path of a special folder into the buffer; 0 when the folder is not known here,
// does not exist or its path does not fit.
TENPAK_EXPORT int Tenpak_GetSpecialFolderPath(int csidl, char* buffer) {
    const std::string path = specialFolder(csidl);
    // A fresh account has no folder of menu entries yet: it is made (with its missing parents,
    // private to the user), as the desktop does when it first installs an entry. No other
    // folder is ever created here.
    if (csidl == 0x02 && !path.empty() && !isFolder(path)) makeFolders(path);
    if (path.empty() || !isFolder(path)) return 0;
    return putPath(buffer, path) ? 1 : 0;
}

// Lets the user choose a folder, starting at the one in the buffer; writes the chosen path into
// the buffer and answers non-zero, or answers 0 when cancelled or when no dialog can be shown.
namespace {
// The instruction as a wrapped label in the dialog's top row, every other row one row lower.
void mostraInstrucao(QFileDialog& dialog, const QString& instruction) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (instruction.isEmpty() || !grid) {
        if (!instruction.isEmpty()) dialog.setWindowTitle(instruction);
        return;
    }
    struct Lugar {
        QLayoutItem* item;
        int row, column, rows, columns;
    };
    std::vector<Lugar> lugares;
    while (grid->count() > 0) {
        Lugar l{nullptr, 0, 0, 1, 1};
        grid->getItemPosition(0, &l.row, &l.column, &l.rows, &l.columns);
        l.item = grid->takeAt(0);
        lugares.push_back(l);
    }
    auto* label = new QLabel(instruction, &dialog);
    label->setObjectName(QStringLiteral("instrucao"));
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, std::max(1, grid->columnCount()));
    for (const Lugar& l : lugares)
        grid->addItem(l.item, l.row + 1, l.column, l.rows, l.columns);
}
} // namespace

TENPAK_EXPORT int Tenpak_BrowseForFolder(void* owner, char* buffer, const char* title) {
    if (!buffer || !qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    const std::string initial = slashes(toUtf8(bounded(buffer, kPathBuffer - 1)));
    QWidget* parent = owner ? QWidget::find(reinterpret_cast<WId>(owner)) : nullptr;
    // The caller's title is the instruction, shown inside the dialog above the folders, where
    // no window frame cuts it; the title bar holds a short caption of its own.
    QFileDialog dialog(parent, QString::fromUtf8("Escolha de pasta"),
                       QString::fromUtf8(initial.c_str()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    mostraInstrucao(dialog, QString::fromUtf8(toUtf8(bounded(title, 1024))).trimmed());
    // Above every window of the program, all of which it blocks while it asks.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty()) return 0;
    return putPath(buffer, chosen.toUtf8().toStdString()) ? 1 : 0;
}
