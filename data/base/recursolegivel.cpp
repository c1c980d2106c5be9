/*
 * Each attempt asks CRECURSO for the file's path, opens it and reads it whole. A file that is
 * absent ends the check with false at once. Any other failure removes the file and retries, and
 * after three failures the fatal-error handler runs.
 */
#include "data/base/recursolegivel.h"

#include "platform/table/fileio.h"
#include "support/archive/recursos.h"
#include "support/shellservices.h"
#include "support/textutil.h"
#include "support/value.h"

#include <cerrno>

namespace vorlap {

bool LRECURSOLEGIVEL(const std::string& name) {
    std::string path;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        path = CRECURSO(name);
        const table::FileHandle fd(table::openAnyCase(path, table::OpenMode::Read));
        // Only absence stops the loop; any other open error falls through to the removal and a new
        // attempt.
        if (!fd.valid() && errno == ENOENT) return false;
        std::string bytes;
        if (fd.valid() && table::appendWholeFile(fd.fd(), bytes) >= 0) return true;
        // Taken out (a folder in its place stays): the next attempt extracts it again.
        table::removeFile(table::resolveCase(path));
    }
    // For "CRIT.DBF" the text after the last dot is "DBF"; a name without a dot gives an empty
    // extension.
    const std::size_t dot = name.rfind('.');
    const std::string extension =
        CMAIUSCULAS(dot == std::string::npos ? std::string() : name.substr(dot + 1));
    LERROFATAL(nullptr, "Falha de processamento de arquivo " + extension, Value(), Value(), path, 0,
               0, "", 0, 0, "", 3);
}

} // namespace vorlap
