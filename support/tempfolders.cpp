#include "support/tempfolders.h"

#include "support/files.h"
#include "support/shellservices.h"
#include "support/text1252.h"

#include <cctype>
#include <cstdio>

namespace vorlap {

namespace {

constexpr int kLastNumber = 999;

std::string numberedName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "Temp-%03d", n);
    return name;
}

// "Temp-" and three digits, in any case.
bool isTempName(std::string_view name) {
    if (name.size() != 8 || !matchesMask(name.substr(0, 5), "Temp-")) return false;
    for (char c : name.substr(5))
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Erases the files of a claimed folder and removes it; the claim ends either way.
void removeClaimed(const std::string& folder) {
    NMATAARQS(CCONCATDIR(folder, "*.*"));
    const bool removed = LMATADIR(folder);
    releaseFolder(folder);
    if (!removed)
        showWarning("Não foi possível excluir a pasta temporária "_w + folder + "." + "\r" +
                    "Tente excluir essa pasta via Windows Explorer ou Gerenciador de Arquivos."_w);
}

} // namespace

std::string CNOVODIRTEMP() {
    const std::string base = programFolder();
    const FolderGuard guard(base);
    for (int n = 1; n <= kLastNumber; ++n) {
        const std::string path = CCONCATDIR(base, numberedName(n));
        if (LEHDIR(path)) continue;
        // Created exclusively: when another copy made it first, the next number is tried.
        if (!W32_CREATEDIRECTORY(path)) {
            if (LEHDIR(path)) continue;
            showError("Não foi possível criar a pasta temporária "_w + path +
                      " para continuar a operação."_w);
            return {};
        }
        if (!claimFolder(path)) {
            LMATADIR(path);
            showError("Não foi possível criar a pasta temporária "_w + path +
                      " para continuar a operação."_w);
            return {};
        }
        return path;
    }
    showError("Não é possível criar mais uma pasta temporária para continuar a operação."_w);
    return {};
}

void MATADIRTEMP(std::string_view folder) {
    if (!LEHDIR(folder)) return;
    // Named as the file system names it, so that the claim is found whatever the case.
    const std::string path = fromPath(nativePath(folder));
    if (!claimFolder(path)) return; // another copy of the program is working in it
    removeClaimed(path);
}

void MATADIRTEMP() {
    const std::string base = programFolder();
    if (base.empty()) return;
    const FolderGuard guard(base);
    const Value entries = AADIR(CCONCATDIR(base, "Temp-*"), "D");
    for (const Value& entry : entries.array()) {
        const std::string& name = entry.at(1).text();
        if (!isTempName(name)) continue;
        const std::string path = fromPath(nativePath(CCONCATDIR(base, name)));
        if (!holdsFolder(path) && claimFolder(path)) // our own live folders stay too
            removeClaimed(path);
    }
}

} // namespace vorlap
