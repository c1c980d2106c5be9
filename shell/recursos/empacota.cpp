// Builds the resource archive "Recursos.cip" from the sources kept in the tree:
//
//   vorlap_empacota <archive> <work folder> [--tabela script]... [--texto file]...
//                   [--binario file]... [--figuras]
//
// --tabela   a table script (UTF-8) run by the table script runner; its tables are packed
// --texto    a UTF-8 text, packed as Windows-1252 with CR LF line ends
// --binario  a file packed as it is (pictures, icons)
// --figuras  the program's pictures, drawn here, are packed too
//
// The work folder is emptied first. The archive is replaced only by a complete, tested one.
// Needs no display and no installed program.

#include "shell/recursos/figuras.h"
#include "shell/tabelatexto.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/text1252.h"

#include <QGuiApplication>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vorlap;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "vorlap_empacota: %s\n", toUtf8(message).c_str());
    return 1;
}

bool readAll(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeAll(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// UTF-8 text to Windows-1252 with every line ending in CR LF. A character the code page lacks
// is an error, not a silent '?'.
bool toWindowsText(const std::string& utf8, std::string& out, std::string& error) {
    std::string lf;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') continue;
        lf += utf8[i];
    }
    out.clear();
    const std::string converted = fromUtf8(lf);
    if (toUtf8(converted) != lf) {
        error = "a character has no Windows-1252 form";
        return false;
    }
    for (char c : converted) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return true;
}

std::set<fs::path> filesIn(const fs::path& folder) {
    std::set<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.insert(e.path());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return fail("usage: vorlap_empacota <archive> <work folder> [--tabela|--texto|--binario "
                    "file]... [--figuras]");
    const fs::path archive = fs::absolute(argv[1]);
    const fs::path work = fs::absolute(argv[2]);
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    if (ec) return fail("cannot create " + work.string());

    std::vector<std::string> entries; // files to pack, in order
    bool pictures = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--figuras") {
            pictures = true;
            continue;
        }
        if (i + 1 >= argc) return fail("missing file after " + option);
        const fs::path source = argv[++i];
        std::string bytes;
        if (!readAll(source, bytes)) return fail("cannot read " + source.string());
        const fs::path target = work / source.filename();
        if (option == "--binario") {
            if (!writeAll(target, bytes)) return fail("cannot write " + target.string());
            entries.push_back(fromPath(target));
            continue;
        }
        std::string text, error;
        if (!toWindowsText(bytes, text, error)) return fail(source.string() + ": " + error);
        if (option == "--texto") {
            if (!writeAll(target, text)) return fail("cannot write " + target.string());
            entries.push_back(fromPath(target));
        } else if (option == "--tabela") {
            // The script runs in a folder of its own, so that its tables are the new files.
            const fs::path folder = work / ("script-" + source.stem().string());
            fs::create_directories(folder, ec);
            const fs::path script = folder / source.filename();
            if (!writeAll(script, text)) return fail("cannot write " + script.string());
            std::ostringstream answer;
            const bool ok = CRIADBF([&](const std::string& l) { answer << toUtf8(l) << '\n'; },
                                    fromPath(script));
            if (!ok) return fail(source.string() + ":\n" + fromUtf8(answer.str()));
            for (const fs::path& made : filesIn(folder)) {
                if (made == script) continue;
                // Entries are asked for as NAME.DBF and NAME.DBT.
                std::string ext = made.extension().string();
                for (char& c : ext)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                const fs::path packed = work / (made.stem().string() + ext);
                fs::rename(made, packed, ec);
                if (ec) return fail("cannot move " + made.string());
                entries.push_back(fromPath(packed));
            }
        } else {
            return fail("unknown option " + option);
        }
    }
    if (pictures) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int qtArgc = 1;
        char name[] = "vorlap_empacota";
        char* qtArgv[] = {name, nullptr};
        QGuiApplication app(qtArgc, qtArgv);
        std::vector<std::string> drawn;
        std::string error;
        if (!desenhaFiguras(fromPath(work), drawn, error)) return fail(error);
        entries.insert(entries.end(), drawn.begin(), drawn.end());
    }
    // One entry per name: the program asks for entries by name.
    std::set<std::string> names;
    for (const std::string& entry : entries) {
        std::string name = CREMOVECAMINHO(entry);
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!names.insert(name).second) return fail("two entries named " + CREMOVECAMINHO(entry));
    }
    std::string error;
    if (!CipWriteFilesDirect(fromPath(archive), entries, &error)) return fail(error);
    return 0;
}
