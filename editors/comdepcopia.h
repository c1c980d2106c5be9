#pragma once
// The copy of depurated comments into the evaluation team's report: one comment, or every
// comment picked for the report ("Sel." + the report's initials). A copy is found again by
// its copy reference (the examiner number in five characters, right-aligned, followed by
// the individual comment's code): a copied comment that is copied again replaces the text,
// sign and marks of its copy and keeps the copy's codes; a copy whose comment is no longer
// picked stays.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

// Copies the depurated comment of that record, or (nothing) every picked one. False only
// when the user declined the batch copy.
bool LCOMDEPCOPIA(std::optional<long> record = std::nullopt);

// True while a copy runs (the depuration editor refuses to close meanwhile).
bool lCopiaComDepEmCurso();

// What the last copy did.
struct ResultadoCopiaRA {
    int nNovos = 0;
    int nAtualizados = 0;
    int nNaoCopiados = 0; // picked comments refused by the table's checks or held PVs
    bool lInterrompida = false;
    bool lNotificou = false;
    bool lFalhouGravacao = false;     // what it wrote could not be made durable: not reported done
    std::vector<std::string> acItens; // items whose team scores were recomputed
    int nPropostas = 0;               // of them, items whose consensus took the automatic proposal
    int nMantidas = 0; // of them, items whose consensus a person saved, kept as saved
};
const ResultadoCopiaRA& ultimaCopiaRA();

// The information beep of a single copy; replaceable for tests.
void instalaBipCopiaRA(std::function<void(int)> beep);
// Runs after each comment of a copy (between comments nothing is held); for tests.
void instalaPassoCopiaRA(std::function<void(int done)> step);

} // namespace vorlap
