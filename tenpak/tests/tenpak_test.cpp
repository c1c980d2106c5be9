// The companion library as the program sees it: loaded by path, its functions found by name.
#include "testsupport/testsupport.h"

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using vorlap::test::Environment;
using vorlap::test::readFileBytes;
using vorlap::test::TempDir;
namespace fs = std::filesystem;

namespace {

using CreateShortcut = int (*)(const char*, const char*, const char*, const char*);
using GetSpecialFolderPath = int (*)(int, char*);
using BrowseForFolder = int (*)(void*, char*, const char*);

// Loads the library at the path in TENPAK_LIBRARY with RTLD_NOW, so unresolved symbols fail the
// load at once; RTLD_LOCAL keeps its symbols out of later lookups. Closing happens on destruction,
// so pointers from find must not outlive the Library.
class Library {
public:
    Library() : handle_(::dlopen(TENPAK_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_) ::dlclose(handle_);
    }
    template <class Fn>
    Fn find(const char* name) const {
        // nullptr both when the library did not load and when no such name is exported.
        return handle_ ? reinterpret_cast<Fn>(::dlsym(handle_, name)) : nullptr;
    }
    bool loaded() const { return handle_ != nullptr; }

private:
    void* handle_;
};

// Windows-1252 bytes of a UTF-8 literal, for the few accented letters used here.
std::string w(const std::string& utf8) {
    // Only two-byte sequences led by 0xC3 are converted: "é" is C3 A9, giving 0xC0 + 0x29 = 0xE9.
    // Every other byte is copied as it is.
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = utf8[i];
        if (c == 0xC3 && i + 1 < utf8.size()) {
            out += static_cast<char>(0xC0 + (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Answers false when the validator is not installed, so the checks that use it fail instead of
// passing unnoticed.
bool validates(const fs::path& entry) {
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) return false;
    return std::system(("desktop-file-validate '" + entry.string() + "'").c_str()) == 0;
}

} // namespace

// The one name checked must not resolve, or the library exports more than the three functions.
TEST(Tenpak, ExportsItsThreeFunctionsByPlainName) {
    Library library;
    ASSERT_TRUE(library.loaded()) << ::dlerror();
    EXPECT_NE(library.find<CreateShortcut>("Tenpak_CreateShortcut"), nullptr);
    EXPECT_NE(library.find<GetSpecialFolderPath>("Tenpak_GetSpecialFolderPath"), nullptr);
    EXPECT_NE(library.find<BrowseForFolder>("Tenpak_BrowseForFolder"), nullptr);
    EXPECT_EQ(library.find<void*>("FolderBrowseInit"), nullptr); // nothing else is exported
}

TEST(Tenpak, ShortcutIsAValidDesktopEntry) {
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "desktop-file-validate is missing (package desktop-file-utils)";
    Library library;
    const auto create = library.find<CreateShortcut>("Tenpak_CreateShortcut");
    ASSERT_NE(create, nullptr);
    TempDir dir;
    // The link is given in Windows-1252, with a backslash before its file name and a ".lnk"
    // extension; the library must turn it into UTF-8, a slash and ".desktop", as the entry path
    // below expects.
    fs::create_directories(dir / "Área de Trabalho");
    const std::string link = w((dir / "Área de Trabalho").string() + "\\Avaliação.lnk");
    // The space, double quotes, dollar sign, percent sign and backticks each need escaping in an
    // Exec line.
    const std::string target = w("/opt/my apps/Vorlap \"$HOME\" 100%`x`");
    ASSERT_EQ(create(link.c_str(), target.c_str(), "/opt/my apps",
                     w("Sistema de Registro de Avaliações").c_str()),
              0);
    const fs::path entry = dir / "Área de Trabalho" / "Avaliação.desktop";
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_TRUE(validates(entry));
    const std::string text = readFileBytes(entry);
    EXPECT_NE(text.find("Name=Avaliação\nComment=Sistema de Registro de Avaliações\n"),
              std::string::npos);
    // execValue puts a backslash before '"', '$' and '`' and doubles '%', then escapeValue doubles
    // that backslash, so the file shows two backslashes before each such character and this C++
    // literal writes four.
    EXPECT_NE(text.find("Exec=\"/opt/my apps/Vorlap \\\\\"\\\\$HOME\\\\\" 100%%\\\\`x\\\\`\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Path=/opt/my apps\n"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat(entry.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR); // desktops start only entries marked executable
    // The temporary ".part" file must be gone once it is renamed into place.
    EXPECT_FALSE(fs::exists(entry.string() + ".part"));

    // A name without an extension gets one; without a description there is no comment.
    const std::string plain = (dir / "Atalho").string();
    // An empty working folder gives no Path line, and an empty description no Comment line.
    ASSERT_EQ(create(plain.c_str(), "/bin/true", "", ""), 0);
    EXPECT_TRUE(validates(dir / "Atalho.desktop"));
    EXPECT_NE(readFileBytes(dir / "Atalho.desktop").find("Name=Atalho\n"), std::string::npos);
}

TEST(Tenpak, ShortcutFailuresAreNegative) {
    Library library;
    const auto create = library.find<CreateShortcut>("Tenpak_CreateShortcut");
    ASSERT_NE(create, nullptr);
    TempDir dir;
    // The missing "none" folder makes the write fail; an empty target and an empty link are
    // rejected as invalid, the empty link because it becomes just ".desktop"; null pointers read
    // as empty texts.
    EXPECT_LT(create((dir / "none" / "x.lnk").c_str(), "/bin/true", "", "x"), 0);
    EXPECT_LT(create((dir / "x.lnk").c_str(), "", "", "x"), 0);
    EXPECT_LT(create("", "/bin/true", "", "x"), 0);
    EXPECT_LT(create(nullptr, nullptr, nullptr, nullptr), 0);
    // No failure may leave an entry or a ".part" file behind.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Tenpak, SpecialFoldersAreTheUsersStandardFolders) {
    Library library;
    const auto find = library.find<GetSpecialFolderPath>("Tenpak_GetSpecialFolderPath");
    ASSERT_NE(find, nullptr);
    TempDir dir;
    const Environment home("HOME", dir.path().string());
    const Environment config("XDG_CONFIG_HOME", (dir / "cfg").string());
    const Environment data("XDG_DATA_HOME", (dir / "data").string());
    fs::create_directories(dir / "cfg");
    fs::create_directories(dir / "Mesa");
    fs::create_directories(dir / "Documents");
    fs::create_directories(dir / "data" / "applications");
    // Names the desktop as $HOME/Mesa, so 0x10 and 0x00 answer that folder; documents has no line
    // here and falls back to "Documents" under HOME.
    std::ofstream(dir / "cfg" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Mesa\"\n";
    struct C {
        int csidl;
        fs::path want; // empty: answers 0
    };
    // 0x27 maps to a Pictures folder and 0x07 to cfg/autostart, neither of them created, and 12345
    // maps to nothing, so all three answer 0.
    const C cases[] = {
        {0x10, dir / "Mesa"},
        {0x00, dir / "Mesa"},
        {0x05, dir / "Documents"},
        {0x02, dir / "data" / "applications"},
        {0x28, dir.path()},
        {0x27, {}}, // Pictures does not exist
        {0x07, {}},
        {12345, {}},
    };
    for (const C& c : cases) {
        char buffer[261];
        // Blanks rather than zeros, so the answer compares equal only when the library wrote its
        // own terminating zero.
        std::memset(buffer, ' ', sizeof buffer);
        const int answer = find(c.csidl, buffer);
        if (c.want.empty()) {
            EXPECT_EQ(answer, 0) << c.csidl;
        } else {
            EXPECT_NE(answer, 0) << c.csidl;
            EXPECT_EQ(std::string(buffer), c.want.string()) << c.csidl;
        }
    }
    // A path that does not fit the caller's 261 bytes is not written.
    const fs::path deep = dir / std::string(150, 'd') / std::string(150, 'e');
    // Two 150-character levels under the temporary folder exceed the 260 characters the buffer
    // allows.
    fs::create_directories(deep);
    std::ofstream(dir / "cfg" / "user-dirs.dirs", std::ios::trunc)
        << "XDG_DESKTOP_DIR=\"" << deep.string() << "\"\n";
    char buffer[261];
    std::memset(buffer, ' ', sizeof buffer);
    EXPECT_EQ(find(0x10, buffer), 0);
    // The first byte still blank shows that nothing was written for a path that does not fit.
    EXPECT_EQ(buffer[0], ' ');
}

TEST(Tenpak, TheMenuEntriesFolderOfAFreshAccountIsCreatedTheDesktopNever) {
    Library library;
    const auto find = library.find<GetSpecialFolderPath>("Tenpak_GetSpecialFolderPath");
    ASSERT_NE(find, nullptr);
    TempDir dir;
    const Environment home("HOME", dir.path().string());
    const Environment config("XDG_CONFIG_HOME", (dir / "cfg").string());
    // Neither "novo" nor "dados" exists, so asking for 0x02 must make both and "applications",
    // each with mode 0700.
    const Environment data("XDG_DATA_HOME", (dir / "novo" / "dados").string());
    char buffer[261];
    std::memset(buffer, ' ', sizeof buffer);
    ASSERT_NE(find(0x02, buffer), 0);
    const fs::path applications = dir / "novo" / "dados" / "applications";
    EXPECT_EQ(std::string(buffer), applications.string());
    struct stat st;
    ASSERT_EQ(::stat(applications.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((dir / "novo").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Asked again, the folder is found as it is.
    std::memset(buffer, ' ', sizeof buffer);
    EXPECT_NE(find(0x02, buffer), 0);
    // The desktop folder is never made.
    std::memset(buffer, ' ', sizeof buffer);
    // With no user-dirs.dirs the desktop falls back to "Desktop" under HOME, which does not exist;
    // the answer is 0 and no folder is made.
    EXPECT_EQ(find(0x10, buffer), 0);
    EXPECT_FALSE(fs::exists(dir / "Desktop"));
}

// Nothing shown here creates a QApplication, so the function must answer 0 before any dialog and
// leave the buffer as it was; a null buffer also answers 0.
TEST(Tenpak, FolderBrowserNeedsARunningApplication) {
    Library library;
    const auto browse = library.find<BrowseForFolder>("Tenpak_BrowseForFolder");
    ASSERT_NE(browse, nullptr);
    char buffer[261] = "/tmp";
    EXPECT_EQ(browse(nullptr, buffer, "Escolha"), 0);
    EXPECT_STREQ(buffer, "/tmp");
    EXPECT_EQ(browse(nullptr, nullptr, "Escolha"), 0);
}
