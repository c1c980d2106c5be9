#pragma once
// Restoring a backup as an evaluation of this computer, in one of four ways, and the merge
// purposes' common checks. The backup's content is first copied into a staging folder
// "Restauracao-NNN" of the program folder and verified there; only then does it take the
// target's name, by a rename that replaces nothing (new folders) or by swapping it with the
// target in one step (replaced evaluations). A staging left by a program that ended
// mid-way is resolved by RECUPERARESTAURACOES, so that one whole evaluation with all its
// backups always stands under the target's name.

#include "exchange/leitura.h"
#include "exchange/servicos.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

// The evaluations present as the restore dialog offers them.
struct OpcoesRestauracao {
    bool temOriginal = false;
    AvaliacaoPresente original;            // the original evaluation, when present
    std::vector<AvaliacaoPresente> outras; // same candidate and type, other creation stamp
    std::vector<std::string> rotulos;      // labels of the list
    int formaInicial = 1;
};
OpcoesRestauracao opcoesRestauracao(const ValoresArquivo& backup,
                                    const std::vector<AvaliacaoPresente>& present);

// Which ways and list the dialog enables, and the way selected after a change.
struct EstadoRestauracao {
    bool forma[5] = {false, true, true, true, true}; // index 1 to 4
    bool lista = false;
    int selecionada = 1;
};
EstadoRestauracao ATZDLGLEBKP(bool hasOriginal, bool hasOthers, int selectedWay);

// The restore dialog "Restauracao": the way chosen (1 to 4) and, for way 4, the index in
// `outras`; 0 when cancelled, -1 when another file was asked for.
struct EscolhaRestauracao {
    int forma = 0;
    int outra = 0;
};
using DialogoRestauracao =
    std::function<EscolhaRestauracao(const ValoresArquivo&, const OpcoesRestauracao&)>;
// Replaces the dialog (tests); empty restores the real one.
void defineDialogoRestauracao(DialogoRestauracao dialog);
EscolhaRestauracao DLGRESTAURACAO(const ValoresArquivo& backup, const OpcoesRestauracao& options);

// Restores the backup of the temporary folder; `anotherFile` comes back true when the
// examiner asked for another file.
void LEBKP(const std::string& tempFolder, const ValoresArquivo& values, int role,
           bool& anotherFile);

// The widget-free restore after the dialog and the questions: stages the temporary folder,
// writes the way's stamps and puts the staging in place. Ways 1 and 3 create a new folder
// (its path in `restored`); ways 2 and 4 replace `target`, whose "Backup" is kept. False after
// an error message, with nothing changed.
bool restauraPasta(const std::string& tempFolder, const ValoresArquivo& values, int way,
                   const std::string& target, const std::string& keptCreation,
                   std::string& restored);

// The folder a new evaluation of the candidate takes: the shell's choice, else "Dados-" +
// identifier + "-" + the first free three-digit number, in the program folder.
std::string nomePastaRestaurada(const std::string& candidateId);

// Resolves every staging folder that no running copy holds.
void RECUPERARESTAURACOES();

// The staging road that the restore and the merges share. A new staging folder of the program
// folder, created exclusively and claimed by this copy; "" when none could be made.
std::string criaStaging();
// Removes a staging folder with everything in it and lets go of its claim.
void descartaStaging(const std::string& staging);
// A whole copy into a staging, compared byte for byte with its source; it reaches the disk with
// the rest of the staging (fechaStaging).
bool copiaConferida(const std::string& from, const std::string& to);
// Makes every file of a verified staging durable and writes its journal naming the target it
// is to replace ("" for a new folder); from here on start-up recovery knows what it is.
bool fechaStaging(const std::string& staging, const std::string& target);
// Puts a journaled staging in the place of the target in one step (or in two renames that
// recovery rolls forward), with the target's "Backup" carried over, then deletes the old
// content. False with the target as it was and the staging gone.
bool trocaStaging(const std::string& staging, const std::string& target);

// A merge purpose (1010 to 1091) against the open evaluation.
void recebeDados(int purpose, int role, const std::string& tempFolder, const ValoresArquivo& v,
                 const std::function<void()>& afterAction);

} // namespace vorlap
