#pragma once
// The orthography review: chosen texts of the open evaluation (individual comments, comments of
// the team's report, conclusions per criterion, the general conclusion) are written, each under
// an identifier line, into a review document in a temporary folder of the program folder; a
// program of the examiner's choice (by default the desktop's program for documents) works on a
// copy of it; what the examiner changed is written back into the records it came from.
//
// The document is UTF-8 with CR LF line ends, as the desktop's editors expect; it is read back
// with CR, LF or CR LF line ends. Only changed portions are written. Whatever the reviewer did
// to the identifier lines (removed, changed, moved, repeated, pasted with a text), it is read
// from where each text stands against the lines that open a portion: the line of a written tag
// that stands once, with no other such line on the wrong side of it in the written order, is
// taken to stand where it was written. The document from one opening line to the next may hold
// the texts of the portions written between the two and of any other written tag whose line
// stands in it; a portion is written only when that stretch after its own line holds nothing
// but its text. Every portion not written is named in the final message, with the portions
// whose text may stand with its own, and so is one that holds a character the evaluation cannot
// store or whose record another copy holds; the revised texts not written are then shown, each
// under the tags whose text it may hold, so that the examiner can copy the corrections. A text
// that holds a line of the identifier's shape is never put in the document.

#include <string>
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

// Where the identifier line of a written tag stands in a revised document.
enum class LinhaDaTag {
    Abre,        // once, with no other tag that stands once on the wrong side of it: it opens
    Ausente,     // nowhere: removed, or changed into a line that names no written tag
    ForaDeOrdem, // once, but another tag that stands once stands on the wrong side of it
    Repetida,    // more than once
};

// A text of a revised document: what follows one identifier line of a written tag up to the
// next such line or the end, or what stands before the first one (no tag). Trimmed as a
// portion's text is written back.
struct TrechoRevisado {
    std::string cTag; // the tag of the line it follows; "" before the first
    std::string cTexto;
    bool lRepresentavel = true; // false: it holds a character outside the code page ("?")
    int nCopia = 0;             // for a tag that stands more than once: which of its lines, from 1
    // The other written tags whose text may stand in it, in the written order.
    std::vector<std::string> acTextoDe = {};
};

// What a revised document gives back for one written portion.
struct PorcaoLida {
    std::string cTag;
    LinhaDaTag eLinha = LinhaDaTag::Ausente;
    int nVezes = 0;    // how often its identifier line stands in the document
    long nTrecho = -1; // the text its line opens (an index of DocumentoRevisado::aTrechos)
    // For a portion that opens, what stands between its line and the next opening line, in the
    // written order: the tags that stand more than once with a copy there, and the other tags
    // whose text may stand there (written between the two and not named among the copies, or
    // whose line stands there once, out of the order).
    std::vector<std::string> acCopias = {};
    std::vector<std::string> acTextoDe = {};
    // Its text is its own: its line opens and nothing else may stand up to the next opening.
    bool lGravavel() const {
        return eLinha == LinhaDaTag::Abre && acCopias.empty() && acTextoDe.empty();
    }
};

// A revised document read back.
struct DocumentoRevisado {
    std::vector<PorcaoLida> aPorcoes;     // every written portion, in the written order
    std::vector<TrechoRevisado> aTrechos; // in the document's order; the one before the first
                                          // identifier line only when it holds text
};

// Reads a document's bytes back against `tags`, the tags it was written with, in their order:
// false when the bytes are not valid UTF-8 or the first line is not the marker. Only a line
// that names one of `tags` is an identifier line; any other line in brackets is text. Reading
// stops at the closing marker or at the end.
bool lLeDocumentoRevisao(const std::string& bytes, const std::string& marker,
                         const std::vector<std::string>& tags, DocumentoRevisado& read);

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
    // The portions not written because their text is not known to be their own, in the written
    // order.
    std::vector<PorcaoLida> aForaDoLugar;
    // The revised texts of the portions not written, in the document's order, when they hold
    // something and are not what their records hold.
    std::vector<TextoNaoGravado> aTextos;
};

// Writes each portion whose revised text is its own, differs from its original and is not
// empty into its record, enciphered, under the record's lock; time stamps are left as they
// were.
ResultadoRevisao GravaRevisao(const std::vector<PorcaoRevisao>& original,
                              const DocumentoRevisado& revised);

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
