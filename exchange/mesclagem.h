#pragma once
// Merging another examiner's data into the open evaluation. Every purpose runs the same frame:
// the check of the received file, the team check, the selection dialog where it has one, the
// automatic backup, then the staged application: the evaluation is closed and claimed, its
// tables are copied into a staging folder, the routine's steps run there on a registry of its
// own, the staging is verified, journaled and swapped in place, and the evaluation is opened
// again. A merge applies whole or leaves the evaluation as it was; start-up recovery settles
// a staging left by a program that ended mid-way.

#include "exchange/selecao.h"
#include "exchange/servicos.h"

#include <functional>
#include <string>

namespace vorlap {

// The team limit of an evaluation.
inline constexpr int kLimiteEquipe = 16;

// The routine of a reading purpose (1010 to 1091) for what LEDISCO received; false for a
// purpose whose routine is not part of the program.
bool RECEBEMESCLA(const LeituraRecebida& received);

// The purposes' routines against the open evaluation.
void LEREX(const std::string& folder, int sender);
void LEAEX(const std::string& folder, int sender);
void LEDEP(const std::string& folder, int sender);
void LECONS(int purpose, const std::string& folder, int sender);
void LERA(const std::string& folder, int sender);
void LEPVS(bool onlyWithSituation, int role, const std::string& folder, int sender);
void LETUDO(int role, const std::string& folder, int sender, bool protection,
            const std::function<void()>& afterAction);

// The file's table (and memo) files put in the staging in place of its own, whose indexes go
// (they are built again on the next opening).
bool copiaTabelaInteira(const std::string& folder, const std::string& staging,
                        const std::string& name);
// Merges the file's examiner-performance answers into the registry's; true when any changed.
bool LADICAEX(const std::string& folder, int sender);

// Copies the ticked consensus data of the file's item scores over the registry's rows.
bool copiaConsenso(const std::string& folder, const SelecaoConsenso& chosen);

// The steps run on the staged registry (OBASESIS): the sender's examiner record, and the
// file's whole team. False when a write failed.
bool LEREMETENTE(const std::string& folder, int sender);
bool LEEQUIPE(const std::string& folder);

// What one merge does in the staging. `passos` runs the routine's steps on the staged registry
// (OBASESIS); `confere`, when given, checks the staging after the registry ended.
struct MesclaEncenada {
    std::string frase; // the routine's phrase, for the failure message
    std::function<bool()> passos;
    std::function<bool(const std::string& staging)> confere;
    // Whole table files put in the staging after the registry ended, before the check.
    std::function<bool(const std::string& staging)> arquivos;
    bool integridade = false; // the integrity pass after opening again
};
// Applies the merge to the open evaluation through a staging; true when it was swapped in and
// the evaluation opened again. A refusal or failure has been told to the examiner, and the
// evaluation's tables are as they were, except when only the final flush failed: the received
// data then stay, and the examiner is told that the disk did not confirm them.
bool LAPLICAMESCLA(const MesclaEncenada& merge);

// Frame step 1 for a sender: false (after the local-team-full warning) when the sender is not
// in the open evaluation's team and the team is full.
bool LEQUIPEACEITA(int sender);
// Frame step 3: the automatic backup and its information, or the question when none could be
// made; false when the examiner declined to go on.
bool LBKPMESCLA(const std::string& phrase);

} // namespace vorlap
