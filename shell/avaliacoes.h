#pragma once
// Evaluations: the scan of the evaluation folders of the program folder, the naming and
// creation of a new evaluation folder, the opening and closing of an evaluation, its deletion,
// the one-time initialisations, the forced re-check after an installation, and the online and
// offline working-time dialog.
//
// While an evaluation is open this copy of the program holds a shared lock on the marker file
// "SESSAO.LCK" of its folder. Another live copy of the program on the same evaluation is seen
// by that lock: only when no other copy holds it does the opening warn of an abnormal end and
// run the integrity pass, the closing clear EMUSO, and the deletion go on.
//
// EMUSO, the mark of the evaluation in use, reaches the disk in a flush of its own before the
// opening changes anything else, and is cleared in a flush of its own once everything else the
// closing wrote is on the disk; with it the control table counts the copies that opened the
// evaluation and have not closed it, so that the last copy's closing keeps the mark of one that
// ended without closing. The opening alone on the folder checks the control table's index (and
// builds it again when it does not find every key) before it reads the mark.

#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class CAIXAEDICAO;
class PARMSISTEMA;

// One listed evaluation.
struct EntradaAvaliacao {
    std::string pasta;
    std::string id = "???";
    std::string nome;
    int tipo = 0;
    int cargo = 1;
    std::string dhCria;
    std::string dhAcesso;
};

// The evaluation folders of the program folder: the count of all found; `entries` receives the
// examiner's ones sorted, `names` their display names.
int NSCANDADOS(int examiner, std::vector<EntradaAvaliacao>& entries,
               std::vector<std::string>& names);
bool LSCANORDEM(const EntradaAvaliacao& a, const EntradaAvaliacao& b);

// Whether an identifier may name a folder: no "/", "\", ".." nor control characters.
bool LIDCANDVALIDO(const std::string& id);
// The first free folder name for the identifier ("Dados-" + id + "-" + 001..999); empty when
// all 999 are taken or the identifier is refused. With `create` the folder is made as it is
// chosen, so two program copies never take the same one.
std::string CNOMENOVODIR(const std::string& id, bool create = false);
// Creates a new evaluation folder with its control table and the creator's examiner record;
// the folder, or empty when nothing was created (an error was shown, or the creator's dialog
// was cancelled, or the open evaluation refused to close).
std::string CNOVODIR(const std::string& id, const std::string& name, int type,
                     const std::string& cycle, int examiner, int role);

// Opening and closing.
bool ABREDIR(const std::string& folder, int examiner, int role, bool forceIntegrity);
bool LFECHADIR(bool withLogout);
// The data part of the closing, with no window asked and nothing shown: the working times
// recorded, the evaluation marked as no longer in use (unless another copy works on it), its
// tables ended in their order.
void FECHADADOS();
void EXCLUIDIR();
// The one-time initialisations: 4 the minimum records, 2 the standard verification points of
// the plan-2 topics that have neither a team-report comment nor a standard point yet.
void INICDADOS(int wanted);
// Asks and adds those standard points: how many were added, or -1 when the examiner declined or
// a table could not be opened.
int PVSPADRAO(bool first);
void FORCAREORG(const std::string& base);

// The working-time dialog; false when cancelled.
bool LATZOFFLINE(bool logout);
// "HHH:MM" of a number of seconds (above 999:59 shows "999:59").
std::string CSEGSPARAHHHMM(double seconds);
// Reads an "HHH:MM" field: false when invalid; `empty` when no digit was typed.
bool LLEHHHMM(const std::string& text, double& seconds, bool& empty);

// Validates the working-time field as it was typed (`typed`; the field's own text when not
// given), read as the field's format reads it ("130" is 130:00, "1:30" is 001:30): the box caps
// the minutes at 59 when the focus leaves it, which must not turn a refused entry into an
// accepted one. An invalid one is warned of and set back to `previous`.
bool LVRFATZOFFLINE(CAIXAEDICAO* field, const std::string& previous,
                    const std::optional<std::string>& typed = std::nullopt);

// Whether two paths name the same folder (compared canonically).
bool LMESMAPASTA(const std::string& a, const std::string& b);

// A registry of the evaluation's tables over a folder, made by the same creation table as the
// opening but without windows, log-in stamps or start-up work, set as OBASESIS (with the type's
// parameters and scoring object) while no evaluation is open; false, with nothing set, when
// it could not be made. FIMREGISTRO ends it and clears what it set.
bool CRIAREGISTRO(const std::string& folder, int examiner, int role);
void FIMREGISTRO();

// Whether another live copy of the program holds the evaluation of the folder open.
bool LOUTRACOPIAUSA(const std::string& folder);

// The types this build offers, in the order of the opening dialog.
std::vector<int> tiposDeAvaliacao();

// Installs the evaluations' actions in the entry table.
void instalaAvaliacoes();

// The log-in prompt and the opening dialog.
int NEXLOGIN(int fallback = 0);
void SELDIR(bool isNew);

} // namespace vorlap
