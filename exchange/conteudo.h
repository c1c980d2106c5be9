#pragma once
// What goes into an evaluation's data file and under which name: the files of the evaluation
// folder that travel, the data file's name, the automatic backups' names and their rotation,
// the dispatch protocol number, and the one writer of every data file, which builds the archive
// under a passing name, makes it durable, tests it whole and checks its entries before the
// file takes its final name, and removes the passing files that writers ended midway left.

#include "support/archive/recursos.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

// One file of a data file: its name inside the archive, where it is read from, its size.
struct ArquivoDados {
    std::string nome;
    std::string origem;
    std::uint64_t tamanho = 0;
};

// The update log's name, inside the program folder and inside every data file.
inline constexpr const char* kNomeLogAtz = "Atualizacoes.def";

// Every table and memo file of the folder (extension "DBF" or "DBT" in any case; no index,
// lock or other file, no sub-folder, no passing copy of a rebuild "Tmp<k>"), by name, then the
// update log when it exists.
std::vector<ArquivoDados> listaArquivosAvaliacao(const std::string& folder,
                                                 const std::string& updateLog);
// The four questionnaire answer tables and their memo files only.
std::vector<ArquivoDados> listaQuestionarios(const std::string& folder);

// "Vor-" + identifier + "-" + examiner in five digits + "." + extension.
std::string nomeArquivoDados(const std::string& candidateId, int examiner,
                             const std::string& extension);
// The data file name of the open evaluation; the extension defaults to the edition's.
std::string CNOMEDEFBKP(const std::string& extension = {});
// The edition's data file extension ("bd" where the edition gives none).
std::string extensaoDados();

// The automatic backup names of an evaluation folder for one moment: the plain name, then the
// suffixes "_(1)" to "_(99)", each with the extension.
std::vector<std::string> nomesBackupAuto(const std::string& evaluationFolderName,
                                         const std::tm& moment, const std::string& extension);

// True when the name is one that nomesBackupAuto gives the evaluation folder, for any moment.
bool lNomeBackupAuto(std::string_view name, std::string_view evaluationFolderName,
                     std::string_view extension);

// An automatic backup already present.
struct BackupPresente {
    std::string nome;
    std::int64_t modificacao = 0; // nanoseconds since the epoch
};
// The backups to delete so that, with the new one, `keep` remain: oldest by modification time,
// ties by name.
std::vector<std::string> backupsAExcluir(std::vector<BackupPresente> present,
                                         std::size_t keep = 20);

// The sixteen digits of the dispatch protocol.
std::string protocoloRemessa(int day, int month, int comments, int blankScores, int examiner);
// The two check digits that bring a digit sum to a multiple of 100.
std::string digitosVerificacao(int digitSum);

// Removes from the folder the passing files (gravaArquivoDados) that writers which ended midway
// left for the targets that `alvo` accepts (bare names): a passing file whose writer still
// writes it, in this or another program copy, stays, and so does every file of another name.
void removePassagensOrfas(const std::string& folder,
                          const std::function<bool(std::string_view target)>& alvo);

// Writes the files into a data file. The archive is built under a passing name beside the
// first destination (the destination's name, ".~", the writer's process id, "-" and a number),
// which the writer holds locked while it works; synced, tested whole and checked to hold exactly
// the names and sizes given; only then does it take its name. Passing files that writers ended
// midway left for these destinations are removed first (removePassagensOrfas). With `replace` the
// first destination is replaced; otherwise the first destination that no file has is taken and
// never replaced (a name taken meanwhile by another writer passes on to the next). Failures are
// shown as warnings and leave every existing file as it was and no passing file. `written` receives
// the path taken; `progress` hears of each file added and of the stages.
bool gravaArquivoDados(const std::vector<std::string>& destinations,
                       const std::vector<ArquivoDados>& files, bool replace,
                       std::string* written = nullptr, const CipWriteProgress& progress = {});

} // namespace vorlap
