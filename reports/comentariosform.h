#pragma once
// What the comment forms share: the records of a comment table read through a temporary index
// on one of its named orders, the printed text of a comment, and the row and line rules of the
// comment bodies.
#include "support/value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class BOTAO;
class CAIXADIALOGOVORLANE;
class CAIXAEDICAO;
class CHECKBOX;
class COMBOBOX;
class CONTINENTE;
class CONTROLE;
class CRITDBF;
class IMPRESSORAEMF;
class SHAREDDBF;
class SISPON;

namespace table {
class WorkArea;
}

namespace formularios {

// The columns of the record a work area stands on, as the area read it when it reached the
// record (a skip, a seek or a goto reads it): the columns of one moment, from one reading of
// the file, not each from a reading of its own. Memo columns are read from the memo file.
class RegistroLido {
public:
    explicit RegistroLido(const table::WorkArea& area) : a_(area) {}
    Value campo(std::string_view name) const;
    double n(std::string_view name) const { return campo(name).number(); }
    std::string c(std::string_view name) const { return campo(name).text(); }
    bool l(std::string_view name) const { return campo(name).logical(); }
    std::string cDecripto(std::string_view name) const;

private:
    const table::WorkArea& a_;
};

// One comment as a form prints it, read whole from its record.
struct ComentarioForm {
    std::string cItem;    // the item (scoring level) of the topic
    std::string cTopico;  // the topic's full code, trimmed
    std::string cSubCod;  // the topic's sub-code without its separator
    std::string cCodigo;  // CODREX
    int nPFOM = 0;
    int nIndReq = 0;
    int nExaminador = 0;
    int nSitDep = 0;
    bool lVV = false;
    bool lNulo = false;     // a report comment marked null (IGNRA)
    std::string cNumCodRex; // a report comment's source: examiner in five digits + code
    std::string cTexto;     // the printed text
};

// The scoring object that words the comments: the open evaluation's, else the table's.
SISPON* sisPonForm();

// The key of a named order of the table ("" when it has none by that name).
std::string cChaveOrdem(const SHAREDDBF& table, const std::string& orderName);

// The records of the table that pass the condition, in the named order. `suffix` gives what
// follows the comment's own text (before the verification points). False when the area or
// the index could not be had.
bool lLeComentarios(SHAREDDBF& table, const std::string& orderName, const std::string& condition,
                    bool withPoints,
                    const std::function<std::string(const ComentarioForm&)>& suffix,
                    std::vector<ComentarioForm>& out);

// The sign group of a sign: 1 strengths, 2 opportunities, 3 not applicable, 0 other.
int nGrupoPFOM(int sign);

// Writes the wrapped lines from the line at the column, one per line, while the line is not
// beyond 78; a cut comment shows the truncation line at its last line instead. Answers the
// line after the last written.
double EscreveLinhas(IMPRESSORAEMF& canvas, double line, double column,
                     const std::vector<std::string>& lines, bool cut, double lastLine = 78);

// The sign head of a sign's group from the line: a rule half a line down, then on the next line
// the group's sign text (columns 1 to 5), the second and third column heads and the group's
// title at column 18. Answers the line of the next row, two lines further.
double CabecalhoGrupoPFOM(IMPRESSORAEMF& canvas, double line, int sign, const std::string& second,
                          const std::string& third);

// The two plan-level boxes "... comentários de " + level name, under `above` in the group (at
// its top when null), ticked by the variables. Answers the first box.
CHECKBOX* CaixasNiveisForm(const CRITDBF& criteria, CONTINENTE* group, CONTROLE* above,
                           const std::shared_ptr<Value>& level1,
                           const std::shared_ptr<Value>& level2);
// The end of a comment form's dialog under `above`: the group "Agrupar comentários...", the box
// of the verification points, the best-practice box when `bestOnly` is given and the evaluation
// type marks best practices, the preview box, and the row of buttons. Answers "Imprimir".
BOTAO* FinalDialogoForm(CAIXADIALOGOVORLANE* dialog, CONTROLE* above,
                        const std::shared_ptr<Value>& grouping,
                        const std::shared_ptr<Value>& withPoints,
                        const std::shared_ptr<Value>& bestOnly,
                        const std::shared_ptr<Value>& preview, std::function<void()> print,
                        const std::shared_ptr<Value>& withNull = nullptr);

// A dialog variable held by the dialog's state: the block answers it, or stores its argument.
Block vinculoForm(const std::shared_ptr<Value>& variable);

// The foot every form dialog ends with: the preview box `gap` below `above` (at the dialog's
// top without one), bound to `preview`, then a new group with "Imprimir", "Impressora..." and
// "Fechar"; "Imprimir" runs `print`. Answers the "Imprimir" button.
BOTAO* RodapeDialogoForm(CAIXADIALOGOVORLANE* dlg, CONTROLE* above, int gap,
                         const std::shared_ptr<Value>& preview, std::function<void()> print);

// The team's examiners in a combo box bound to `examiner`, their numbers as the values.
COMBOBOX* ComboExaminadoresForm(CONTINENTE* parent, const std::shared_ptr<Value>& examiner,
                                const std::string& statusText);

// The rows a comment form's dialog starts with: the list of items (label and field bound to
// `items`) and, when `examiner` is given, the examiner's combo box below it, whose label is the
// examiner's noun. Each field stands below the one before, its label centred beside it, so
// that a field taller than its label neither rises above the dialog nor reaches into the next
// row. Answers the last field.
CONTROLE* CamposItensForm(CAIXADIALOGOVORLANE* dlg, const CRITDBF& criteria,
                          const std::shared_ptr<Value>& items, CAIXAEDICAO*& itemsBox,
                          const std::shared_ptr<Value>& examiner = nullptr,
                          COMBOBOX** examinerBox = nullptr,
                          const std::string& examinerStatus = {});

// A form's dialog asked for again while open: it takes the items and the examiner given, and
// the focus.
void ReabreDialogoForm(CAIXADIALOGOVORLANE* dlg, CAIXAEDICAO* itemsBox, COMBOBOX* examinerBox,
                       const std::optional<std::string>& items, std::optional<int> examiner);

// How a comment form lays an item's comments out by sign group.
struct LayoutPorSinal {
    double nLargura = 103;     // wrap width in columns
    double nColTexto = 18;     // the text's column
    bool lVVLinhaExtra = true; // a one-line "VV" comment takes two lines
    // A new page of the item headed for the sign's group: the line of the first row.
    std::function<double(const std::string& item, int sign)> bPagina;
    // The sign head from the line: the line of the next row.
    std::function<double(double line, int sign)> bCabSinal;
    // The marks of a row at its first line.
    std::function<void(double line, const ComentarioForm& comment)> bMarcas;
    // The foot of the item's last page.
    std::function<void(const std::string& item)> bRodape;
    // "Continua..." on a page the item goes on from (empty: at line 80, column 110).
    std::function<void()> bContinua;
};
// The comments, in the order of their item and sign group, page by page: a new item starts a
// page; a comment that does not fit moves whole to a new page after "Continua...", or is cut on
// a page that holds no other comment.
void GeraPorSinal(IMPRESSORAEMF& canvas, const std::vector<ComentarioForm>& comments,
                  const LayoutPorSinal& layout);

// How a comment form lays an item's comments out by topic and requirement.
struct LayoutPorRequisito {
    double nLargura = 104;
    double nColTexto = 17;
    std::function<double(const std::string& item)> bPagina;
    std::function<double(double line, const std::string& topic)> bCabTopico;
    std::function<double(double line, const std::string& topic, int requirement)> bCabRequisito;
    std::function<void(double line, const ComentarioForm& comment)> bMarcas;
    std::function<void(const std::string& item)> bRodape;
};
void GeraPorRequisito(IMPRESSORAEMF& canvas, const std::vector<ComentarioForm>& comments,
                      const LayoutPorRequisito& layout);

// The statistics pages of a results item whose score detail is a results-statistics detail:
// "Continua..." at the foot of the page left, then the report's lines from line 9 under the
// head `head` draws, going on on another such page rather than over the foot. Nothing when the
// detail is not one or no report is installed; true when pages were drawn.
bool PaginasEstatRo(IMPRESSORAEMF& canvas, const std::string& item, const std::string& detail,
                    const std::function<void()>& head);

} // namespace formularios
} // namespace vorlap
