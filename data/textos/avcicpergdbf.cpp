// AVCICPERGDBF: the questions of a questionnaire and the relation to their answers.

#include "data/textos/avcicpergdbf.h"

#include "data/base/recursolegivel.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/textos/avcicrespdbf.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/colour.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/valuetext.h"
#include "toolkit/controles.h"

#include <map>
#include <unistd.h>

namespace vorlap {

using namespace dados;

namespace {

// Declares the questions table of a questionnaire and computes the grid cells that pair each
// question with its answer. Cria extracts the table's files, declares the columns and collects the
// code and type of each question of type 2 or 4. It reuses the list an earlier object read when
// the files' content is unchanged. Relaciona ties the questions area to the answers area with a
// key built from the candidate and examiner held in the object. The virtual OPCAO and OBS columns
// then read the related answer row through questaoAtual and respostaAtual. lAvalObrigOk checks the
// collected type-2 questions against the answers object given to DefineResp.
const long kAzul = NRGB(64, 64, 255);
const long kCinza = NRGB(192, 192, 192);

// One cached read per table path: conteudo is the files' content at read time, and codigos and
// tipos are parallel lists in index order.
struct QuestoesLidas {
    std::string conteudo; // of the table's files
    std::vector<std::string> codigos;
    std::vector<int> tipos;
};

// TIPOQ is numeric and truncated to int; the header lists types 1 to 4.
int tipo(const table::WorkArea& q) {
    return static_cast<int>(nCampo(q, "TIPOQ"));
}

} // namespace

// OPCOES is parsed as a value text, and its array is 1-based, hence the loop from 1 to size. A
// non-text element becomes an empty string, so option n stays at index n-1. For example, an array
// of three texts yields three entries, and option 2 reads index 1.
std::vector<std::string> AVCICPERGDBF::acOpcoes(const table::WorkArea& question) {
    std::vector<std::string> out;
    const Value v = UVALOREXP(question.fieldGet("OPCOES").text());
    if (!v.isArray()) return out;
    for (std::size_t i = 1; i <= v.size(); ++i)
        out.push_back(v.at(i).isTextOrMemo() ? v.at(i).text() : std::string());
    return out;
}

AVCICPERGDBF& AVCICPERGDBF::Cria(std::string_view fileName, int examiner) {
    registerDataFunctions();
    const std::string name(fileName);
    const std::string folder = CDIRRECURSOS();
    LRECURSOLEGIVEL(name + ".DBF");
    LRECURSOLEGIVEL(name + ".DBT");
    // The table opens read-only when the resource folder is not writable; the flag is passed to
    // nAbre below.
    somenteLeitura_ = ::access(toPath(folder).c_str(), W_OK) != 0;
    // Cleared before the early return, so an object whose file is missing keeps no questions from
    // an earlier Cria.
    acCodQitem.clear();
    anTipoQitem.clear();
    // A questions file that could not be extracted is not created empty: it would stand in the
    // way of every later extraction. The object then opens nothing and has no questions.
    if (!table::existingCase(table::withExtension(CCONCATDIR(folder, name), ".dbf"))) return *this;
    // Reads the row being shown and turns line breaks into spaces, so a memo fits on one grid
    // line; with no row or at eof it gives an empty text.
    auto texto = [](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof()) return std::string();
        std::string t = cCampo(*a, "TEXTO");
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        return t;
    };
    auto codq = [](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        return a && !a->eof() ? Value(cCampo(*a, "CODQ")) : Value(std::string());
    };
    // The virtual columns capture this and compute their cells from the current question and its
    // related answer.
    Block opcao = [this](const Array&) { return uColOpcao(); };
    Block obs = [this](const Array&) { return uColObs(); };
    SHAREDDBF::Cria(
        name, folder,
        {{"CODQ", "C", 3, 0, codq, "Código"_w, 4, POS_CENTRO, POS_CENTRO, true, "CODQ", codq},
         {"TIPOQ", "N", 1, 0},
         {"TEXTO", "M", 10, 0, texto, "Questão"_w, 25, POS_ESQUERDA, POS_TOPO, false,
          "cNtxMemo(TEXTO)", texto},
         {"OPCOES", "M", 10, 0},
         {"PERCS", "M", 10, 0},
         {"OPCAO", "V", 0, 0, opcao, "Parecer", 10, POS_CENTRO, POS_TOPO, false, "", nullptr},
         {"OBS", "V", 0, 0, obs, "Comentário"_w, 20, POS_ESQUERDA, POS_TOPO, false, "", nullptr}},
        {{name, "CODQ"}}, {}, examiner);
    // The answerable questions as an earlier object read them from the same files.
    static std::map<std::string, QuestoesLidas> lidas;
    // The cache is a function-level static shared by every object for the life of the process,
    // keyed by the table's full path; it is valid only while the files' content matches.
    const std::string files = cConteudoArquivos();
    QuestoesLidas& lida = lidas[CCONCATDIR(cDir, cNome)];
    // An empty content string never counts as a match, so the table is then always walked.
    if (!files.empty() && files == lida.conteudo) {
        acCodQitem = lida.codigos;
        anTipoQitem = lida.tipos;
        return *this;
    }
    // Reset before the walk, so a failed or partial read leaves no stale entry behind.
    lida = QuestoesLidas();
    AreaSelecionada caller;
    const int n = nAbre(false, somenteLeitura_);
    if (table::WorkArea* a = table::area(n)) {
        // Order 1 is the only declared index, CODQ, so the lists come out in code order.
        a->setOrder(1);
        for (a->goTop(); !a->eof(); a->skip()) {
            const int t = tipo(*a);
            // Headings (types 1 and 3) have no answers and are skipped.
            if (t == 2 || t == 4) {
                acCodQitem.push_back(cCampo(*a, "CODQ"));
                anTipoQitem.push_back(t);
            }
        }
        // An empty lastError means the walk was not cut short.
        const bool whole = a->lastError().empty();
        lFecha(n);
        // Kept when the walk read every record and nothing changed the files meanwhile.
        if (whole && !files.empty() && cConteudoArquivos() == files)
            lida = QuestoesLidas{files, acCodQitem, anTipoQitem};
    }
    return *this;
}

void AVCICPERGDBF::Fim() {
    // The relation is ended before the table closes, so no relation is left on an area that is
    // about to go.
    Relaciona(0, 0, 0, 0);
    SHAREDDBF::Fim();
}

void AVCICPERGDBF::DefineResp(AVCICRESPDBF* answers) {
    oDbfResp = answers;
}

void AVCICPERGDBF::Relaciona(int questionsArea, int answersArea, int candidate, int examiner) {
    AreaSelecionada caller;
    if (questionsArea == 0) {
        // Relations are cleared only when one was set; both area numbers are then zeroed.
        if (nAreaRel > 0) {
            if (table::WorkArea* q = table::area(nAreaRel)) q->clearRelations();
        }
        nAreaRel = nAreaResp = 0;
        return;
    }
    nNumCandResp = candidate;
    nExResp = examiner;
    table::WorkArea* q = table::area(questionsArea);
    if (!q) return;
    // The first call sets the relation; later calls only replace the stored candidate and
    // examiner, which the key block reads.
    if (nAreaRel == 0) {
        table::WorkArea* r = table::area(answersArea);
        if (!r) return;
        // Order 1 of the answers table is the key index str(NUMCAND, 4) + str(NUMEX, 5) + CODQ,
        // which cChaveResposta builds.
        r->setOrder(1);
        // The key reads the stored candidate and examiner each time it is evaluated.
        if (!q->setRelation(answersArea, Block([this](const Array&) -> Value {
                                // The area being evaluated is the questions row being related; its
                                // CODQ completes the key.
                                const table::WorkArea* a = table::WorkArea::evaluating();
                                return cChaveResposta(nNumCandResp, nExResp,
                                                      a ? cCampo(*a, "CODQ") : "");
                            })))
            return;
        nAreaRel = questionsArea;
        nAreaResp = answersArea;
        return;
    }
    // Another candidate or examiner: the current question follows at once, the others as the
    // questions area moves.
    if (table::WorkArea* rel = table::area(nAreaRel); rel && !rel->eof() && rel->recNo() > 0)
        rel->goTo(rel->recNo());
}

bool AVCICPERGDBF::lAvalObrigOk(int candidate, int examiner) {
    // Without an answers object the check always fails.
    if (!oDbfResp) return false;
    AreaPropria a(*oDbfResp, 1);
    if (!a.ok()) return false;
    for (std::size_t i = 0; i < acCodQitem.size(); ++i) {
        // Only type-2 questions are mandatory. Each needs a row found by key with a nonzero OPCAO.
        // A row left at OPCAO 0 by lChkRegs counts as unanswered.
        if (anTipoQitem[i] != 2) continue;
        if (!lBusca(*a, cChaveResposta(candidate, examiner, acCodQitem[i])) ||
            nCampo(*a, "OPCAO") == 0)
            return false;
    }
    return true;
}

const table::WorkArea* AVCICPERGDBF::questaoAtual() const {
    const table::WorkArea* a = linhaAtual();
    // A row with a TIPOQ field belongs to the questions table; otherwise the related questions
    // area is used.
    if (a && a->fieldPos("TIPOQ") > 0) return a;
    const table::WorkArea* rel = nAreaRel > 0 ? table::area(nAreaRel) : nullptr;
    return rel;
}

const table::WorkArea* AVCICPERGDBF::respostaAtual() const {
    if (nAreaResp == 0) return nullptr;
    const table::WorkArea* r = table::area(nAreaResp);
    // The related area is at eof when the seek found no answer row.
    return r && !r->eof() && r->recNo() > 0 ? r : nullptr;
}

Value AVCICPERGDBF::uColOpcao() {
    const table::WorkArea* q = questaoAtual();
    if (!q || q->eof()) return std::string();
    const int t = tipo(*q);
    // Headings colour both cells blue, and open questions colour only the option cell grey; these
    // are returned as numbers.
    if (t == 1 || t == 3) return static_cast<double>(kAzul);
    if (t == 4) return static_cast<double>(kCinza);
    if (t != 2) return std::string();
    const table::WorkArea* r = respostaAtual();
    if (!r) return std::string();
    const long option = static_cast<long>(nCampo(*r, "OPCAO"));
    const std::vector<std::string> options = acOpcoes(*q);
    // Option 0 (none) or a number past the list gives an empty text. For example, OPCAO 3 with two
    // options shows nothing.
    if (option < 1 || option > static_cast<long>(options.size())) return std::string();
    return options[static_cast<std::size_t>(option - 1)];
}

Value AVCICPERGDBF::uColObs() {
    const table::WorkArea* q = questaoAtual();
    if (!q || q->eof()) return std::string();
    const int t = tipo(*q);
    if (t == 1 || t == 3) return static_cast<double>(kAzul);
    if (t != 2 && t != 4) return std::string();
    const table::WorkArea* r = respostaAtual();
    // The comment is stored enciphered in TEXTO.
    return r ? cCampoDecripto(*r, "TEXTO") : std::string();
}

} // namespace vorlap
