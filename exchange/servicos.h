#pragma once
// What the exchange and backup functions need of the application shell and of the parts of the
// program above the evaluation data: the open evaluation, the main window, the update log, the
// evaluations present and their opening and closing, the release of activities and the merge
// routines of the other reading purposes. The whole program (programa/subsistemas.cpp) installs
// the real ones before start-up; tests install their own. An entry left empty answers as described
// beside it.

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

// One evaluation present in the program folder.
struct AvaliacaoPresente {
    std::string pasta; // full path of its folder
    std::string idCand;
    std::string nomeCand;
    int tipoAval = 0;
    int cargo = 1;
    std::string dhCria;   // creation stamp, fourteen digits
    std::string dhAcesso; // last-access stamp
};

// What a reading purpose other than the restore hands to its merge routine.
struct LeituraRecebida {
    int finalidade = 0;
    int cargo = 0;
    std::string pastaTemp; // the unpacked, checked file
    int remetente = 0;     // the file's examiner number
    bool protegeIniEx = false;
    std::function<void()> posAcao;
};

struct ServicosIntercambio {
    // Open child windows of the main window. Empty: none.
    std::function<int()> janelasAbertas;
    // Whether an activity is released for the logged role. Empty: every activity.
    std::function<bool(int activity)> atividadeLiberada;
    // The open evaluation's folder, "" when none is open. Empty: none is open.
    std::function<std::string()> pastaAberta;
    // The word as the open evaluation's type names it. Empty: the word itself.
    std::function<std::string(const std::string& word)> traduzToken;
    // The update log of the program folder. Empty: "Atualizacoes.def" there.
    std::function<std::string()> arquivoLogAtz;
    // Takes over the update log of a folder of received data when newer. Empty: nothing.
    std::function<void(const std::string& folder)> novoLogAtz;
    // Whether data of that version (a decimal number) and evaluation type can be read. Empty:
    // only data of this version or older.
    std::function<bool(double version, int type)> podeLerDados;
    // The program's version as a decimal number (26.00). Empty: from NVERSAOSIS.
    std::function<double()> versaoSistema;
    // The evaluations present that the examiner created. Empty: none.
    std::function<std::vector<AvaliacaoPresente>(int examiner)> avaliacoesPresentes;
    // A free folder name of the program folder for a new evaluation of the candidate, "" when
    // none is left or the identifier cannot name a folder. Empty: "Dados-" + identifier + "-"
    // + the first free three-digit number.
    std::function<std::string(const std::string& candidateId)> nomeNovoDir;
    // Opens an evaluation; false when it could not be opened. Empty: false.
    std::function<bool(const std::string& folder, int examiner, int role, bool integrity)> abreDir;
    // Closes the open evaluation; false when the closing was refused. Empty: true.
    std::function<bool(bool logOut)> fechaDir;
    // Whether another copy of the program holds the evaluation folder open. Empty: the
    // folder's claim is asked (a folder another copy claims is held).
    std::function<bool(const std::string& folder)> abertaEmOutraCopia;
    // The base names of the tables that opening an evaluation of the type creates (a file
    // lacking one of them was cut short). Empty: the control and examiners tables.
    std::function<std::vector<std::string>(int type)> tabelasDaAbertura;
    // The merge routine of a reading purpose (1010 to 1091); empty or a purpose it does not
    // know (answering false): the routine is not available yet.
    std::function<bool(const LeituraRecebida&)> rotinaLeitura;
    // The message of an entry whose routine has not landed yet. Empty: an information of
    // its own.
    std::function<void()> avisoNaoDisponivel;
    // After a merge: the protection of the initials brought up to date. Empty: nothing.
    std::function<void()> atzProtIniEx;
    // The noun of a role. Empty: "Examinador" or "Examinador Sênior".
    std::function<std::string(int role)> nomeCargo;
    // The findings of a pre-write check bit (1 to 256, not 64), in place of the checks over the
    // open evaluation's tables and scoring object. Empty: those checks.
    std::function<std::vector<std::string>(int bit)> achadosPontuacao;
    // Whether the criteria use the conformity plan (plan 2). Empty: the open evaluation's
    // criteria table answers.
    std::function<bool()> usaPlanoConformidade;
    // The examiner's comments and blank initial item scores for the dispatch protocol; false
    // when they cannot be counted. Empty: counted in the open evaluation's tables.
    std::function<bool(int examiner, int& comments, int& blankScores)> contaProtocolo;
    // The examiner's online and offline seconds stored before a write. Empty: through the open
    // evaluation's examiners table.
    std::function<void()> atzSegsOnOff;
    // A registry of an evaluation's tables over a folder (a merge's staging), made as the
    // opening makes it but without windows or log-in stamps, set as OBASESIS while no
    // evaluation is open; false when it could not be made. Empty: the merges refuse.
    std::function<bool(const std::string& folder, int examiner, int role)> criaRegistro;
    // Ends that registry and clears what it set.
    std::function<void()> fimRegistro;
    // The integrity pass of the open evaluation, run without asking. Empty: nothing.
    std::function<void()> integridade;
};

void instalaServicosIntercambio(ServicosIntercambio servicos);
const ServicosIntercambio& servicosIntercambio();

// The calls, each with its fallback.
int nJanelasAbertas();
bool atividadeLiberada(int activity);
std::string pastaAvaliacaoAberta();
std::string traduzToken(const std::string& word);
std::string arquivoLogAtz();
double versaoSistema();

} // namespace vorlap
