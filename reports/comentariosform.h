#pragma once
// What the comment forms (1, 1A, 1B, 6 and 16) share: the filter functions their orders read,
// the records of a comment table read through a temporary index on one of its named orders,
// the printed text of a comment, the page frame, the sign and requirement heads, the marks and
// the row and line rules of the comment bodies, the score foot, the print action's checks and
// the dialog's rows, state and printing.
#include "support/value.h"

#include <functional>
#include <map>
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
class PONITEMDBF;
class SHAREDDBF;
class SISPON;
struct RoteiroForm;

namespace dados {
class AreaPropria;
}

namespace expr {
class Context;
}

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
    std::string cItem;   // the item (scoring level) of the topic
    std::string cTopico; // the topic's full code, trimmed
    std::string cSubCod; // the topic's sub-code without its separator
    std::string cCodigo; // CODREX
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

// --- the filters --------------------------------------------------------------------------------
// A column of the record a filter function tests (empty without it).
Value campoFiltroForm(expr::Context* ctx, std::string_view name);
// What every comment filter stores and asks of a record: the criteria are there, the
// candidate is the record's, and its topic is in the levels (0 any) and the item list.
struct FiltroItensForm {
    int candidato = 0;
    int niveis = 0;
    std::string itens;
    // Stores the candidate, the levels and the item list.
    void Guarda(int candidate, int levels, const std::string& items);
    bool lPassa(expr::Context* ctx) const;
};
// Registers, once, the filter function `name` of the record the expression reads, taking
// `arguments` (0 or 1) arguments: the stored `filter` (which lives as long as the program)
// passes the record, and then `test`.
void RegistraFiltroForm(const std::string& name, int arguments, const FiltroItensForm& filter,
                        bool (*test)(expr::Context* ctx, const Array& args));

// --- the page -----------------------------------------------------------------------------------
// The item's name as the forms print it, trimmed ("" without criteria).
std::string cNomeItemForm(const std::string& item);
// The items' places in the criteria tree's order.
class PosicaoItensForm {
public:
    PosicaoItensForm();
    // The item's place; the count of items for one not in the tree.
    std::size_t operator()(const std::string& item) const;
    bool lContem(const std::string& item) const { return pos_->count(item) > 0; }

private:
    std::shared_ptr<std::map<std::string, std::size_t>> pos_;
};
// Lines 2 to 6 and the foot of a comment form's page: a new page, the form's head with the
// title, the centred line 4 when given, "label: item name" at line 6, the foot at line 80.
void MolduraForm(IMPRESSORAEMF& canvas, const std::string& form, const std::string& title,
                 const std::string& label, const std::string& item,
                 const std::optional<std::string>& line4 = std::nullopt);
// The columns of a page by sign (rules at 6.5, 12.5 and 17.5 from 7.5 down) and its first
// sign head (see CabecalhoGrupoPFOM): the line of the first row.
double ColunasPorSinalForm(IMPRESSORAEMF& canvas, int sign, const std::string& second,
                           const std::string& third);
// The topic head ("Topico: code name") and the requirement head (its prefix and text) of the
// grouping by requirement: the line of the next row.
double CabTopicoForm(IMPRESSORAEMF& canvas, double line, const std::string& topic);
double CabRequisitoForm(IMPRESSORAEMF& canvas, double line, const std::string& topic,
                        int requirement);
// The score foot at line 80: `label` and the scoring's text of the score; an item's score
// found also draws its statistics pages first (under `statisticsHead`), one not found prints
// the text of no score.
void PontuacaoRodapeForm(IMPRESSORAEMF& canvas, const std::string& item, bool found, double score,
                         std::string detail, const std::string& label,
                         const std::function<void()>& statisticsHead);
// The item's score record of the candidate under way, read by `read`; false without one.
bool lPonItemForm(const std::string& item,
                  const std::function<void(PONITEMDBF& table, dados::AreaPropria& area)>& read);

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

// The box "Imprimir somente comentários de melhores práticas/resultados" `gap` below `above`,
// when the evaluation type marks best practices; else none, and `above` is answered.
CONTROLE* CaixaDestaqueForm(CAIXADIALOGOVORLANE* dlg, CONTROLE* above, int gap,
                            const std::shared_ptr<Value>& bestOnly);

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
                          COMBOBOX** examinerBox = nullptr, const std::string& examinerStatus = {});

// A form's dialog asked for again while open: it takes the items and the examiner given, and
// the focus.
void ReabreDialogoForm(CAIXADIALOGOVORLANE* dlg, CAIXAEDICAO* itemsBox, COMBOBOX* examinerBox,
                       const std::optional<std::string>& items, std::optional<int> examiner);

// The options every comment form's print action reads.
struct OpcoesComentariosForm {
    std::string cItens = "TODOS";
    bool lNivel1 = true, lNivel2 = true; // the "Imprimir..." boxes (two plans only)
    bool lVisualiza = true;
    CONTROLE* oNivel1 = nullptr; // takes the focus when no level is ticked
    CONTROLE* oItens = nullptr;  // takes the focus after a refused list or nothing selectable
};
// Those of a form of one examiner's comments.
struct OpcoesExaminadorForm : OpcoesComentariosForm {
    int nExaminador = 0;
};
// The print action's checks: the levels chosen (see nSelNiveisForm) and the item list; -1
// when refused (the box concerned has the focus).
int nNiveisOpcoesForm(const OpcoesComentariosForm& options);
// The road of a comment form's print: its code, the preview, the focus to the item field.
RoteiroForm RoteiroComentariosForm(const std::string& form, const OpcoesComentariosForm& options);
// Nothing to print, said before any folder is made; the item field takes the focus. False.
bool lNenhumComentarioForm(const OpcoesComentariosForm& options);

// What a comment form's dialog holds: the dialog, the item field, the examiner's box, the
// first level box, "Imprimir", whether it prints, its variables and its state.
struct DialogoComentariosForm {
    CAIXADIALOGOVORLANE* dlg = nullptr;
    CAIXAEDICAO* itens = nullptr;
    COMBOBOX* exam = nullptr;
    CHECKBOX* nivel1 = nullptr;
    BOTAO* imprimir = nullptr;
    bool imprimindo = false;
    int nEstado = 1;
    std::shared_ptr<Value> vItens, vExam, vN1, vN2, vAgrupa, vTPV, vDestaque, vNulos, vVisualiza;
    // The options of the item field, the levels and the preview.
    void LeOpcoes(OpcoesComentariosForm& options) const;
};
// The options of a form's print action as its dialog holds them: the item field, the levels
// and the preview, and those of the examiner, the grouping, the points, the best practices
// and the null comments when the form has them.
template <class O>
void LeOpcoesForm(const DialogoComentariosForm& d, O& o) {
    d.LeOpcoes(o);
    if constexpr (requires { o.nExaminador; }) o.nExaminador = static_cast<int>(d.vExam->number());
    if constexpr (requires { o.nAgrupa; }) o.nAgrupa = static_cast<int>(d.vAgrupa->number());
    if constexpr (requires { o.lIncluiTPV; }) o.lIncluiTPV = d.vTPV->logical();
    if constexpr (requires { o.lSoDestaques; }) o.lSoDestaques = d.vDestaque->logical();
    if constexpr (requires { o.lNulos; }) o.lNulos = d.vNulos->logical();
}
// The dialog's "Imprimir": the variables are taken from the controls and `print` runs, while
// "Imprimir" cannot be pressed again nor the dialog closed.
void ImprimeDoDialogoForm(DialogoComentariosForm& dialog, const std::function<void()>& print);
// The same for a form whose options are all read by LeOpcoesForm.
template <class O>
void ImprimeDoDialogoForm(DialogoComentariosForm& d, bool (*print)(const O&)) {
    ImprimeDoDialogoForm(d, [&d, print] {
        O o;
        LeOpcoesForm(d, o);
        print(o);
    });
}
// The dialog "Formulario" + form ("Impressão do Formulário " + form), whose closing is refused
// while it prints and otherwise runs `forget`; its state is set to 1.
CAIXADIALOGOVORLANE* DialogoImpressaoForm(DialogoComentariosForm& dialog, const std::string& form,
                                          std::function<void()> forget);
// The start of the dialog "Formulario" + form of a comment form: its variables (the item list
// given; the examiner given, else the evaluation's, when `examinerTip` is given; the levels
// and preview ticked, grouping 1, points ticked, best practices and null ones not), the dialog,
// whose closing is refused while it prints and otherwise forgets the dialog, the item field,
// the examiner's box ("Selecione o " + the examiner's noun + `examinerTip`), and with two
// plans the group "Imprimir..." of the level boxes. A dialog already open takes the items and
// the examiner given instead. Answers the last row, or null when no dialog was begun.
CONTROLE* InicioDialogoForm(DialogoComentariosForm& dialog, const std::string& form, int activity,
                            const std::optional<std::string>& items, std::optional<int> examiner,
                            const std::optional<std::string>& examinerTip);
// The blank between a comment form dialog's controls and its left and right edges.
inline constexpr int kMargemLateralForm = 8;
// The end of a comment form's dialog: its "Imprimir", then the dialog opens with the blank of
// kMargemLateralForm at its sides.
void AbreDialogoForm(DialogoComentariosForm& dialog, BOTAO* print);
// The dialog of the comment form of that code (Form 1B keeps its own).
DialogoComentariosForm& DialogoForm(const std::string& form);
// The print of the form's dialog through `print`.
template <class O>
std::function<void()> ImpressaoForm(const std::string& form, bool (*print)(const O&)) {
    return [form, print] { ImprimeDoDialogoForm(DialogoForm(form), print); };
}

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
// The layout by sign of Forms 1, 6 and 1B: wrap width 103 at column 18; the sign (columns 1
// to 5) and sub-code (7 to 11), then with `withCode` the comment's code (13 to 16) and "VV"
// under it (a one-line "VV" comment takes two lines), else "VV" in the code's place.
LayoutPorSinal LayoutPorSinalForm(IMPRESSORAEMF& canvas, bool withCode);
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
// The layout by requirement of Forms 1, 6 and 1B: the topic and requirement heads above; the
// sign (columns 5 and 6) and "VV" (8 to 10), then with `withCode` the code (12 to 15) and the
// text at column 17, wrapped at 104; else the text at column 12, wrapped at 109.
LayoutPorRequisito LayoutPorRequisitoForm(IMPRESSORAEMF& canvas, bool withCode);

// The statistics pages of a results item whose score detail is a results-statistics detail:
// "Continua..." at the foot of the page left, then the report's lines from line 9 under the
// head `head` draws, going on on another such page rather than over the foot. Nothing when the
// detail is not one or no report is installed; true when pages were drawn.
bool PaginasEstatRo(IMPRESSORAEMF& canvas, const std::string& item, const std::string& detail,
                    const std::function<void()>& head);

} // namespace formularios
} // namespace vorlap
