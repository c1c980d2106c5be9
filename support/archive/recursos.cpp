/*
 * Locates, extracts and checks the program's resources, and writes archives so that an existing
 * one is replaced only by a copy that has passed a full test. A resource missing from the resource
 * folder is extracted on demand from the archive in the program folder, a shared flag keeping a
 * second extraction from starting during the first. Writers build the archive, in a temporary
 * folder or in place, bring it beside the destination under an unused name, test it there and only
 * then rename it over the destination, deleting it on any failure.
 */
#include "support/archive/recursos.h"

#include "support/archive/archive.h"
#include "support/files.h"
#include "support/nativefiles.h"
#include "support/shellservices.h"
#include "support/tempfolders.h"
#include "support/text1252.h"

#include <filesystem>
#include <system_error>

namespace vorlap {

namespace fs = std::filesystem;

namespace {

const char CR = '\r';

// Empty means the default folder, until setResourceFolder names another.
std::string& resourceFolderSetting() {
    static std::string folder;
    return folder;
}

// False while an extraction (with its possible error message) is under way.
bool& extractionIdle() {
    static bool idle = true;
    return idle;
}

bool hasMaskCharacter(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

// Replaces the destination by the file (both in one folder).
bool replaceFile(const std::string& file, const std::string& destination) {
    std::error_code ec;
    // An existing destination is replaced under its own name, whatever its letter case.
    fs::rename(nativePath(file), nativePath(destination), ec);
    return !ec;
}

void removeFile(const std::string& file) {
    fileErase(file);
}

// A name beside the destination that no file has yet: the destination's name with a
// numbered suffix.
std::string passingName(const std::string& destination) {
    // Tries .~1 to .~999, skipping names held by a file or folder: for R.cip with R.cip.~1 present
    // this gives R.cip.~2; after 999 taken names .~0 is returned unchecked.
    for (int n = 1; n < 1000; ++n) {
        std::string candidate = destination + ".~" + std::to_string(n);
        if (!LEHARQ(candidate) && !LEHDIR(candidate)) return candidate;
    }
    return destination + ".~0";
}

bool fullTest(const std::string& archive) {
    // Passes the mask * for every entry with an empty folder; only kCipOk counts as passing.
    return CIP32_EXTRAI(archive, "", "*", false) == kCipOk;
}

} // namespace

std::string CDIRRECURSOS() {
    const std::string& set = resourceFolderSetting();
    return set.empty() ? CCONCATDIR(programFolder(), "Recursos") : set;
}

void setResourceFolder(std::string folder) {
    resourceFolderSetting() = std::move(folder);
}

// Always in the program folder, whatever folder setResourceFolder names.
std::string resourceArchivePath() {
    return CCONCATDIR(programFolder(), "Recursos.cip");
}

void CRECTESTA() {
    const std::string path = resourceArchivePath();
    const std::string purpose =
        "Esse arquivo serve como fonte de recursos (ícones, imagens e algumas "
        "tabelas) do "_w +
        UINFOAPP(1) + ". ";
    const std::string reinstall =
        std::string(2, CR) + "Reinstale o " + UINFOAPP(1) + " para garantir seu funcionamento.";
    // Only failures are reported; a present archive that passes its test shows nothing.
    if (LEHARQ(path)) {
        if (!fullTest(path))
            showError("O arquivo " + path + " está corrompido."_w + std::string(2, CR) + purpose +
                      "Estando corrompido, o aplicativo pode não ser capaz de obter recursos "
                      "ainda não extraídos."_w +
                      reinstall);
    } else {
        showError("O arquivo " + path + " não foi localizado."_w + std::string(2, CR) + purpose +
                  "Sem ele, o aplicativo não será capaz de obter recursos ainda não extraídos."_w +
                  reinstall);
    }
}

std::string CRECURSO(const std::string& name) {
    const std::string folder = CDIRRECURSOS();
    const std::string path = CCONCATDIR(folder, name);
    // An existing file, or another extraction under way, returns the path at once, so such a call
    // may get a path not yet holding the file.
    if (LEHARQ(path) || !extractionIdle()) return path;
    // Set again at the end, with no return in between.
    extractionIdle() = false;
    // Failing to create the folder is reported, yet the extraction is still tried.
    if (!LEHDIR(folder) && !LCRIADIR(folder))
        showError("A pasta " + folder + " não pôde ser criada."_w + CR +
                  "Solicite suporte da Taldrum.");
    // The name is passed to the archive as a mask: one holding a mask character would take
    // every entry it matches, and a folder part would place the file outside the folder.
    CipResult result = kCipNoMatch;
    // A rejected name leaves result at kCipNoMatch, ending in the error below without opening the
    // archive.
    if (!hasMaskCharacter(name) && CipSafeEntryName(name))
        result = CIP32_EXTRAI(resourceArchivePath(), folder, name, false);
    if (result != kCipOk) {
        // A partly extracted file is removed only for a plain name, so the removal stays inside
        // the resource folder.
        if (LEHARQ(path) && !hasMaskCharacter(name) && CipSafeEntryName(name)) removeFile(path);
        showError("Não foi possível obter o arquivo de recurso "_w + name + "." + CR +
                  "Se já experimentou reinstalar o sistema, solicite suporte da Taldrum."_w);
    }
    extractionIdle() = true;
    return path;
}

bool CipWriteFiles(const std::string& destination, const std::string& sourceFolder,
                   const std::vector<CipSourceFile>& files, const CipWriteProgress& progress) {
    auto label = [&](const std::string& text) {
        if (progress.label) progress.label(text);
    };
    // No temporary folder: false with no warning.
    const std::string temp = CNOVODIRTEMP();
    if (temp.empty()) return false;
    const std::string working = CCONCATDIR(temp, CREMOVECAMINHO(destination));
    bool ok = CIP32_CRIACIP(working);
    if (!ok) {
        showWarning("O arquivo compactado não pôde ser criado."_w + CR +
                    "Verifique se existe espaço livre suficiente em seu disco rígido."_w);
    }
    // A failed creation leaves ok false, so nothing is added; progress advances by a file's size
    // only after it is added.
    for (std::size_t i = 0; ok && i < files.size(); ++i) {
        if (CIP32_ADICIONA(working, CCONCATDIR(sourceFolder, files[i].name)) != kCipOk) {
            showWarning("Não foi possível gerar todo o arquivo compactado."_w + CR +
                        "Verifique se existe espaço livre suficiente em seu disco rígido."_w);
            ok = false;
        } else if (progress.advance) {
            progress.advance(files[i].size);
        }
    }
    if (ok) {
        label("Copiando arquivo compactado para pasta destino..."_w);
        // The copy reaches the destination's folder under a passing name and is tested where
        // it lies; only a sound copy takes the destination's name, so an earlier archive of
        // that name survives every failure.
        const std::string passing = passingName(destination);
        if (!LCOPIAARQ(working, passing)) {
            removeFile(passing);
            showWarning("Não foi possível copiar o arquivo compactado para a pasta destino."_w +
                        CR +
                        "Certifique-se de que haja espaço livre suficiente no disco destino e de "
                        "que o mesmo não esteja protegido contra gravação ou danificado."_w);
            ok = false;
        } else {
            label("Testando arquivo compactado..."_w);
            if (!fullTest(passing)) {
                removeFile(passing);
                showWarning(
                    "O arquivo compactado não passou no teste de integridade."_w + CR +
                    "Verifique se o disco onde o arquivo foi gravado não está danificado."_w);
                ok = false;
            } else if (!replaceFile(passing, destination)) {
                removeFile(passing);
                showWarning(
                    "Não foi possível copiar o arquivo compactado para a pasta destino."_w + CR +
                    "Certifique-se de que haja espaço livre suficiente no disco destino e de "
                    "que o mesmo não esteja protegido contra gravação ou danificado."_w);
                ok = false;
            }
        }
    }
    // Reached on every path after the temporary folder exists, taking the working archive with it.
    MATADIRTEMP(temp);
    return ok;
}

bool CipBuildFiles(const std::string& archive, const std::vector<std::string>& sources,
                   std::string* error, const std::function<void(std::size_t index)>& added) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    // A failed creation leaves nothing to remove; a failed addition deletes the partial archive.
    if (!CIP32_CRIACIP(archive)) return fail("cannot create " + archive);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (CIP32_ADICIONA(archive, sources[i]) != kCipOk) {
            removeFile(archive);
            return fail("cannot add " + sources[i]);
        }
        if (added) added(i);
    }
    return true;
}

bool CipWriteFilesDirect(const std::string& destination, const std::vector<std::string>& sources,
                         std::string* error) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    const std::string passing = passingName(destination);
    // Built directly at the passing name, without a temporary folder; CipBuildFiles has already
    // set error when it fails.
    if (!CipBuildFiles(passing, sources, error)) return false;
    if (!fullTest(passing)) {
        removeFile(passing);
        return fail("the new archive fails its test");
    }
    if (!replaceFile(passing, destination)) {
        removeFile(passing);
        return fail("cannot rename the new archive to " + destination);
    }
    return true;
}

} // namespace vorlap
