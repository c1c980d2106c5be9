#pragma once
// Reading a data file: the file chosen, its entries checked before anything is written, the
// unpacking into a temporary folder, the checks that it holds an evaluation of this program
// generation that this version can read, and the hand-over to the purpose's routine (the
// restore, or a merge into the open evaluation).

#include <functional>
#include <string>
#include <vector>

namespace vorlap {

namespace table {
class WorkArea;
}

// What the control table of a received file says.
struct ValoresArquivo {
    int remetente = 0;
    int tipoAval = 0;
    std::string idCand = "???";
    std::string nomeCand;
    int cargo = 1;
    std::string dhCria;
    std::string dhAcesso;
    bool protegeIniEx = false;
    double versao = 0;
};

// The title of the file dialog of a reading purpose; "" for a purpose that does not exist.
std::string tituloLeitura(int purpose);

// Reads a data file for the purpose; the examiner argument is accepted and not used.
void LEDISCO(int purpose, int role, int examiner = 0, std::function<void()> afterAction = {});
// True when the examiner chose a data file that was unpacked into a new temporary folder and
// passed every check; the folder and the file's values are given back. A refused file's folder
// is deleted at once.
bool LCRIABASETEMP(const std::string& title, std::string& tempFolder,
                   ValoresArquivo* values = nullptr);
// Checks the file's entries and unpacks them into the folder, telling the examiner why it
// failed.
bool LVORUNCIP(const std::string& file, const std::string& folder);
// The checks after unpacking, in their order; "" when the folder passed, else the warning to
// show. The update log is taken over in its turn.
std::string verificaPastaRecebida(const std::string& file, const std::string& folder,
                                  ValoresArquivo& values);

// True when the folder holds the control table "CONTROLE.DBF" and the examiners table
// "EXAM.DBF".
bool LEHDDVORLANE(const std::string& folder);
// True when the table opens with the engine, read-only, and every record reads. For tables no
// one else reads (received or staged: opened alone when they can be).
bool tabelaAbreLimpa(const std::string& tablePath);
// The control table's values, read-only; false when the table cannot be read.
bool leValoresArquivo(const std::string& folder, ValoresArquivo& values);
// "26.50": a version as a decimal number with two decimals.
std::string textoVersao(double version);

// A work area of its own on a table, opened shared and read-only, closed on leaving with the
// caller's area selected again.
class AreaLeitura {
public:
    AreaLeitura();
    ~AreaLeitura();
    AreaLeitura(const AreaLeitura&) = delete;
    AreaLeitura& operator=(const AreaLeitura&) = delete;
    // `sozinha`: a table that no one else reads (a received one in its temporary folder, one
    // of a staging) is opened exclusively when it can be, so that a record is read once and
    // not again at every field; shared when someone has it open.
    bool abre(const std::string& tablePath, bool sozinha = false);
    table::WorkArea* area() const;

private:
    int saved_;
    int number_;
};

// The message of an unpacking result code, "" for success or a code without one.
std::string mensagemDescompactacao(int code);

} // namespace vorlap
