#pragma once
// The text export of the individual report (the examiner's score summary and comments) and of
// the evaluation team's report (the summary at the stage reached, the conclusions and the
// team's comments): plain Windows-1252 lines ending in CRLF that any text editor opens, outside
// the cipher.
//
// The generators write through a line sink: a file of the program (written through the table
// engine's file layer, at the end of what it holds) or a string, so that the exact bytes can be
// compared. Every generator answers false at the first write that failed, so that the frame of
// the export deletes the half-written file and says so.

#include "support/nativefiles.h"

#include <string>
#include <string_view>

namespace vorlap {

// Where the lines go. A file sink keeps up to 64 KiB before writing them; the first failed
// write makes every later one fail too.
class SaidaTexto {
public:
    explicit SaidaTexto(FileHandle file);
    explicit SaidaTexto(std::string& text);
    ~SaidaTexto(); // writes what is kept (its failure is seen through lDescarrega)
    SaidaTexto(const SaidaTexto&) = delete;
    SaidaTexto& operator=(const SaidaTexto&) = delete;

    // The bytes as given; false once a write failed.
    bool lGrava(std::string_view bytes);
    // The text and CRLF.
    bool lLinha(std::string_view text = {});
    // Writes what is kept to the file; false once a write failed.
    bool lDescarrega();
    bool lOk() const { return ok_; }

private:
    FileHandle file_ = -1;
    std::string* text_ = nullptr;
    std::string pendente_;
    long long posicao_ = 0;
    bool ok_ = true;
};

// A line of the score table: the description padded (or cut) to 70, two blanks, the first value
// right-aligned in 6, two blanks, the second in 7, two blanks, the third in 7, trailing blanks
// removed (a value longer than its width keeps its first characters).
std::string cLinhaTabelaTexto(std::string_view description, std::string_view value1,
                              std::string_view value2, std::string_view value3);
// Writes the table line and CRLF; false when the write failed. The two reports share it.
bool GRAVALINREX(SaidaTexto& out, std::string_view description, std::string_view value1,
                 std::string_view value2, std::string_view value3);
inline bool GRAVALINRA(SaidaTexto& out, std::string_view description, std::string_view value1,
                       std::string_view value2, std::string_view value3) {
    return GRAVALINREX(out, description, value1, value2, value3);
}

// The statistics block of a results item: the examiner's revised detail, or the team's detail
// of the stage (that of stage 1 for stages 0 and 1). Nothing for other items, for a detail that
// is not a results-statistics detail, or while no statistics report is installed.
bool REXESTATRO(SaidaTexto& out, int candidate, int examiner, const std::string& item);
bool RAESTATRO(SaidaTexto& out, int candidate, const std::string& item, int stage);

// The individual report of the examiner on the candidate. Without factors, comments are
// written without their scoring factors.
bool LGERAREXTEXTO(SaidaTexto& out, int candidate, int examiner, const std::string& candidateName,
                   const std::string& examinerName, bool withoutFactors);
// The team's report at the stage (0: the stage the evaluation has reached, after recomputing
// the items' means when asked and no consensus is complete); `meanKind` chooses the mean shown
// before any consensus (1 the plain mean).
bool LGERARATEXTO(SaidaTexto& out, int candidate, int stage, const std::string& candidateName,
                  int meanKind, bool recompute, bool withoutFactors);

// The stage of the team's report that the candidate's item scores have reached: 3, 2 or 1
// when every item has a consensus of that stage, else 0.
int nEtapaRATexto(int candidate);

// The two exports of the "Ferramentas" menu (activities 1500 and 1510): the notice, the choice
// of the file, the wait window and the file opened in the text editor.
void REXTEXTO();
void RATEXTO();

// Whether an export is being written (a second one, and the closing of the evaluation, wait).
bool lExportandoTexto();
// The closing's question: true when no export is being written; else tells the examiner to
// wait and answers false.
bool lPodeFecharExportacaoTexto();

} // namespace vorlap
