#pragma once
// The orthography review: chosen texts of the open evaluation (individual comments, comments of
// the team's report, conclusions per criterion, the general conclusion) are written, each under
// an identifier line, into a review document in a temporary folder of the program folder; a
// program of the examiner's choice (by default the desktop's program for documents) works on a
// copy of it; what the examiner changed is written back into the records it came from.
//
// The document is UTF-8 with CR LF line ends, as the desktop's editors expect; it is read back
// with CR, LF or CR LF line ends. Each portion of the revised copy is paired with the same
// portion of the original: only changed portions are written, and a portion that holds a
// character the evaluation cannot store, or whose record another copy holds, is not written
// and is named in the final message; so is a portion whose identifier line the reviewer
// repeated, removed or changed, with the portion that may hold its text. The revised text of
// each portion not written is then shown, so that the examiner can copy the corrections. A text
// that holds a line of the identifier's shape is never put in the document.

#include <string>
#include <utility>
#include <vector>

namespace vorlap {

class CAIXAEDICAO;
class CONTROLE;

// The line begins with "[" and ends with "]".
bool LEHLINID(const std::string& line);

// One text portion: its tag (the identifier line without its brackets, "ComREX_00123007") and
// its plain text (Windows-1252, CR LF between lines).
struct PorcaoRevisao {
    std::string cTag;
    std::string cTexto;
    bool lRepresentavel = true; // false: the revised text holds a character outside the code page
    // Read back only: the tag that stands more than once in the document and keeps this
    // portion from being written (its own tag, or one whose pasted copy stands in it).
    std::string cRepetida = {};
    // Read back only: the written tags whose identifier line no longer opens their portion
    // (removed, changed, or moved out of the written order) and whose text may stand in this
    // portion, which keep it from being written.
    std::vector<std::string> acSemCodigo = {};
    // Read back only, for a tag that stands more than once: the text after each of its copies,
    // in the document's order, trimmed as a portion's text.
    std::vector<std::string> acCopias = {};
};

// What the examiner chose in the dialog.
struct SelecaoRevisao {
    bool lIndividuais = false;
    std::string cCodsIndividuais = "TODOS";
    bool lSoProprios = true;
    bool lEquipe = false;
    std::string cCodsEquipe = "TODOS";
    bool lConclusoes = false;
    std::string cCodsConclusoes = "TODOS";
    bool lGeral = false;
};

// The portions of the open evaluation that the choice selects, in the document's order; the
// tags of texts left out because they hold an identifier-shaped line go to `leftOut`.
std::vector<PorcaoRevisao> aPorcoesRevisao(const SelecaoRevisao& choice,
                                           std::vector<std::string>& leftOut);

// The marker line of a moment: "[Rev_" + yyyymmdd + hh:mm:ss + "]".
std::string cMarcadorRevisao(int year, int month, int day, int hour, int minute, int second);

// The document's bytes: the marker, the portions, the marker again, in UTF-8 with CR LF.
std::string cDocumentoRevisao(const std::string& marker,
                              const std::vector<PorcaoRevisao>& portions);

// Reads a document's bytes back: false when they are not valid UTF-8 or the first line is not
// the marker. A portion opens only at the identifier line of one of `tags`, the tags the
// document was written with, in their order and each once; any other line in brackets is text
// of the portion it stands in. A written tag that stands more than once is ambiguous: its
// portion comes back once, marked with it, and so does the portion in which a copy of it
// stands out of its place in the order; the text after each of its copies comes back with it,
// copy by copy, and belongs to no portion that can be written. A written tag that opens no
// portion and does not stand twice lost its identifier line (removed, changed, moved out of the
// order): its text may stand in the portion before the place of that line, or in the one where
// the moved line stands, and each such portion comes back marked with it; text before the first
// portion that may hold such text comes back as a portion without a tag, marked so. Each
// portion's text is trimmed as written back (leading blanks and line breaks, trailing blanks,
// line breaks and NULs); reading stops at the closing marker or at the end.
bool lLeDocumentoRevisao(const std::string& bytes, const std::string& marker,
                         const std::vector<std::string>& tags,
                         std::vector<PorcaoRevisao>& portions);

// The revised text of a portion that was not written: the tag of the comment it was meant for,
// why it was not written, the text.
struct TextoNaoGravado {
    std::string cTag;
    std::string cMotivo;
    std::string cTexto;
    bool operator==(const TextoNaoGravado&) const = default;
};

// What writing back did.
struct ResultadoRevisao {
    int nGravadas = 0;
    std::vector<std::string> acNaoGravadas; // tags: unrepresentable text or a record held elsewhere
    // {tag, the repeated tag}: portions left as they were because a tag stood more than once.
    std::vector<std::pair<std::string, std::string>> aRepetidas;
    // {tag, the tags whose text it may hold}, in the written order: portions left as they were
    // because an identifier line was removed or changed; an empty list for the portion whose
    // own line it was.
    std::vector<std::pair<std::string, std::vector<std::string>>> aSemCodigo;
    // The revised texts of the portions above that are not empty and differ from what their
    // records hold, in the document's order (a repeated tag: the text after each of its copies).
    std::vector<TextoNaoGravado> aTextos;
};

// Writes each revised portion that differs from its original (and is not empty) into its
// record, enciphered, under the record's lock; time stamps are left as they were. A portion of
// the original that did not come back, and one marked as holding another's text, is not written.
ResultadoRevisao GravaRevisao(const std::vector<PorcaoRevisao>& original,
                              const std::vector<PorcaoRevisao>& revised);

// The review's outcome message: whether texts were written, and every portion left unchanged
// with why.
std::string cMensagemRevisao(const ResultadoRevisao& result);

// The revised texts not written, as the window after the message shows them to be copied: each
// under a line that names its tag, the comment or conclusion it was meant for and why it was not
// written; "" when there is none.
std::string cTextosNaoGravados(const ResultadoRevisao& result);

// The review dialog "VerifOrtografica1" (activity 1400); true when it was confirmed.
bool LORTOGRAFIA();

// The dialog's checks: something ticked, valid code lists, an existing program file that can be
// run. False after the message, with the focus on the field at fault.
bool LVRFORTOG(bool individual, CONTROLE* individualField, bool team, CONTROLE* teamField,
               bool conclusions, CONTROLE* conclusionsField, bool general,
               CAIXAEDICAO* programField);

// Writes the document, has it reviewed by the program and reads it back.
void ORTOGCONT(const std::string& program, const SelecaoRevisao& choice);

// Starts the program on the document and waits in the popup "Revisão ortográfica manual" until
// "Concluir" is clicked.
void REVMANUAL(const std::string& program, const std::string& document);

} // namespace vorlap
