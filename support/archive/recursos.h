#pragma once
// The resource archive "Recursos.cip" of the program folder and the resource folder it fills:
// pictures, icons, template tables and reference texts are extracted on first use and used
// from the folder from then on. Also the writing of a new archive from a list of files, shared
// by the archive writer with its progress dialog and by the build's resource packer.
//
// Messages go through the shell services (shellservices.h); nothing here needs a window.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorlap {

// The resource folder: set by the shell at start-up; until then the program folder's
// subfolder "Recursos".
std::string CDIRRECURSOS();
void setResourceFolder(std::string folder);

// Path of the resource archive: "Recursos.cip" in the program folder.
std::string resourceArchivePath();

// At start-up: reports a missing or damaged resource archive; the program goes on.
void CRECTESTA();

// Full path of the resource in the resource folder, extracted from the resource archive first
// when missing. Only the entry of exactly that name is extracted: a name that holds a mask
// character ('*', '?') or a folder part is never extracted. A call made while an extraction is
// under way answers the path at once.
std::string CRECURSO(const std::string& name);

// One file of the list of an archive to write: its bare name and size in bytes.
struct CipSourceFile {
    std::string name;
    std::uint64_t size = 0;
};

// What the writer tells its caller while it works.
struct CipWriteProgress {
    std::function<void(const std::string& label)> label; // a new stage
    std::function<void(std::uint64_t bytes)> advance;    // a file was added
};

// Writes the files of the source folder into a new archive at the destination: built in a
// new temporary folder, copied into the destination's folder under a passing name, tested
// there, and only then put in place of the destination. Any failure is shown as a warning and
// leaves an earlier file at the destination as it was, no passing copy and no temporary folder.
// True when the destination now holds the new, tested archive.
bool CipWriteFiles(const std::string& destination, const std::string& sourceFolder,
                   const std::vector<CipSourceFile>& files, const CipWriteProgress& progress = {});

// Builds a new archive at the path (an existing file is replaced) holding the sources in order,
// each under its bare name; nothing is tested, synced or renamed. On failure the file is
// removed. The writers below and the evaluation's data files share it, so that one list of
// sources always gives the same archive bytes. `added` hears of each source added, by its index.
bool CipBuildFiles(const std::string& archive, const std::vector<std::string>& sources,
                   std::string* error = nullptr,
                   const std::function<void(std::size_t index)>& added = {});

// The same without temporary folder: the archive is built under a passing name beside the
// destination (build tools, which have no program folder).
bool CipWriteFilesDirect(const std::string& destination, const std::vector<std::string>& sources,
                         std::string* error = nullptr);

} // namespace vorlap
