#pragma once
// The team report and the verification points between examiners: the replacement of parts of
// the team report by the file's, and the newest-wins synchronisation of the verification
// points and visit observations with the comments they belong to. Both work on the registry
// of a merge's staging (OBASESIS) and read the received file's tables.

#include <string>

namespace vorlap {

struct ContagemRA {
    int comentariosRecebidos = 0;
    int conclusoesSubstituidas = 0;
};
// Replaces the team-report parts that qualify (selected by the lists in replace mode, not
// selected in preserve mode) with the file's. The general conclusion, when it qualifies, is
// only marked: its files are put in place by `substituiConGer` on the staging folder after
// the registry ended. False when a write failed.
bool SUBSTRAEPVS(const std::string& folder, const std::string& comments,
                 const std::string& conclusions, bool general, bool preserve, ContagemRA& counts);
// The general conclusion of the staging replaced by the file's table and memo files (its
// indexes are rebuilt on the next opening).
bool substituiConGer(const std::string& folder, const std::string& staging);

struct ContagemPVs {
    int pvsAtualizados = 0;
    int pvsNovos = 0;
    int comentariosAtualizados = 0;
    int comentariosNovos = 0;
};
// Brings the file's verification points (only those with a situation when asked) and their
// team-report comments in, newest wins; then the visit sites and contacts. False when a write
// failed.
bool SINCPVS(bool onlyWithSituation, const std::string& folder, ContagemPVs& counts);

// The rule of one verification point already present here (verified: it has a situation):
// whether the file's row replaces the local one (stamps compared as text, an equal stamp counting
// as newer).
bool pvTomado(bool localVerified, const std::string& localStamp, bool fileVerified,
              const std::string& fileStamp);
// The rule of the replacement: only a strictly later stamp replaces.
bool pvSubstituido(const std::string& localStamp, const std::string& fileStamp);

} // namespace vorlap
