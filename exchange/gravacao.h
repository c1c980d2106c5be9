#pragma once
// Writing the evaluation to a data file: for a purpose chosen by the examiner (backup or one of
// the exchanges), the questionnaire answers of the closing of the cycle, and the automatic
// backups that every restore and merge takes before it replaces data.

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

// One write purpose: its activity code, its label in the purpose dialog and the mask of its
// pre-write checks.
struct FinalidadeGravacao {
    int codigo = 0;
    std::string rotulo;
    int mascara = 0;
};
// Every write purpose, in order, labelled for the open evaluation's type.
std::vector<FinalidadeGravacao> finalidadesGravacao();
// The mask of a purpose's pre-write checks (the conformity plan adds 128 to 930).
int mascaraGravacao(int purpose, bool conformityPlan);

// Writes the open evaluation's data file for the purpose; 0 asks for it first. The role is
// passed by every caller and not used.
void GRAVADISCO(int purpose = 0, int role = 0);
// The pre-write checks of the mask's bits; true with no finding or when the examiner writes
// anyway.
bool LTESTAGRAVA(int mask);
// The findings of the mask's bits, in their order, each as "* " + finding.
std::vector<std::string> achadosPreGravacao(int mask);

// The data file of an evaluation folder: its tables, their memo files and the update log.
// `autoClose` is kept for the callers; the writer shows no progress dialog of its own.
bool LCIPDIRDADOS(const std::string& file, const std::string& folder, bool autoClose);
// The questionnaire answers of the closing of the cycle.
bool LCIPAVALCICLO(const std::string& file, const std::string& folder);
// An automatic backup of the evaluation folder into its "Backup"; its path, or "" when none
// could be written. The oldest backups beyond twenty go, only after the new one is written.
std::string CBKPAUTO(const std::string& folder);
// Computes and shows the dispatch protocol of the examiner.
void PROTOCOLOREX(int examiner);

// The folder choice of GRAVADISCO (the folder browser); tests replace it. Empty restores it.
using SeletorPasta = std::function<std::string(const std::string& start, const std::string& title)>;
void defineSeletorPasta(SeletorPasta seletor);

} // namespace vorlap
