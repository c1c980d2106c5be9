#pragma once
// The archive front-ends that talk to the user: the archive writer with its progress dialog,
// through which backups and exchange files are written, and the developer's archive
// maintenance dialog (create and add, extract, test). They stand above the toolkit; the
// archive writing itself (support/archive/recursos.h) needs no window.

#include "support/archive/recursos.h"
#include "support/value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vorlap {

class JANELA;
class ROTULO;
class MEDIDOR;
class BOTAO;

// Writes the files of the list (rows {bare name, size, ...} of one source folder, as the
// directory listing gives them) into the archive at the destination, showing its progress in a
// modal dialog. True when the archive was written to its destination and passed the test.
// With `autoClose` the dialog closes itself at the end; otherwise its "Ok" button closes it.
bool LVORCIP(const std::string& destination, const std::string& sourceFolder, const Value& fileList,
             bool autoClose);

// The worker that LVORCIP runs inside its dialog. Whatever happens, the dialog may be closed
// when it returns.
bool LCIPPROC(const std::string& destination, const std::string& sourceFolder,
              const Value& fileList, bool autoClose, JANELA* dialog, bool& mayClose, ROTULO* label,
              MEDIDOR* meter, BOTAO* button);

// Any writer of an archive, told of its stages and of each file added; true on success. Its
// failures are shown by itself.
using CipWriter = std::function<bool(const CipWriteProgress& progress)>;
// Runs the writer inside the progress dialog of LVORCIP ("ProgressoCip"): the meter counts up to
// `total` bytes, the label follows the writer's stages and ends on the outcome; with
// `autoClose` the dialog closes itself, otherwise its "Ok" button is enabled and closes it.
// Without a window system the writer runs alone. Answers the writer's result.
bool CipProgressDialog(const std::string& destination, std::uint64_t total, bool autoClose,
                       CipWriter writer);

// Opens the archive maintenance dialog (not modal).
JANELA* CIPUTIL();

// The maintenance actions; each reports in the log, a line at a time.
using CipLog = std::function<void(const std::string& text)>;
void CIPADICIONA(const CipLog& log, const std::string& archive, const std::string& targets);
void CIPEXTRAI(const CipLog& log, const std::string& archive, const std::string& mask,
               const std::string& destination);
void CIPTESTA(const CipLog& log, const std::string& archive, const std::string& mask);
// Runs action 1 (add), 2 (extract) or 3 (test); an empty archive path is refused.
void CIPSUBMETE(const CipLog& log, int action, std::string archive, std::string targets,
                std::string destination);

// The files (not folders) of the mask: rows as the directory listing gives them, each name
// prefixed with the mask's folder.
Value AACIPLISTAARQS(const std::string& mask);

} // namespace vorlap
