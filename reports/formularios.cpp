/*
 * Builds the one table of printed forms from a compact row list and runs the print road they
 * share. lRoteiroForm gets a canvas from the row's prefix and grid, or from the road's own grid,
 * and lets the form close its dialog. It then draws under a wait window that opens only with the
 * first page. Finally it either deletes the folder and says nothing was selectable, or hands the
 * pages to the preview. Dialogs opened through SWDIALOGOFORM go in a list that lFechaDialogosForm
 * closes last-opened first, and a counter kept by ImpressaoEmCurso lets lPodeFecharAvaliacao
 * refuse while a print runs.
 */
#include "reports/formularios.h"

#include "data/base/termos.h"
#include "data/tabelas/basevorlane.h"
#include "reports/canvas.h"
#include "reports/consultasform.h"
#include "reports/form1.h"
#include "reports/form16.h"
#include "reports/form1a.h"
#include "reports/form1b.h"
#include "reports/form3r.h"
#include "reports/form4c.h"
#include "reports/form4v.h"
#include "reports/form6.h"
#include "reports/form7.h"
#include "reports/form8.h"
#include "reports/form9.h"
#include "reports/form9t.h"
#include "reports/formaval.h"
#include "reports/formconf.h"
#include "reports/formperc.h"
#include "reports/formpont.h"
#include "reports/grafico.h"
#include "reports/preview.h"
#include "support/tempfolders.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QPointer>
#include <cstdlib>

namespace vorlap {

namespace {

// Only ImpressaoEmCurso's constructor and destructor change this, so it is back at zero once every
// road and chart print has left its scope.
int impressoesEmCurso = 0;

// The wait window of a drawing: opened with the first page, so a form that finds nothing
// to print shows none; ended when the drawing is done or at the end of the scope.
struct JanelaAguarde {
    // Null until abre runs; fim sets it back to null, so an explicit fim followed by the
    // destructor ends the window only once.
    JANELA* janela = nullptr;
    void abre() {
        // Opens at most one window, however many times abre is called; lRoteiroForm wires this to
        // the canvas's before-first-page hook.
        if (!janela) janela = SWJANAGUARDE(nullptr, "Preparando páginas do impresso..."_w, 5);
    }
    void fim() {
        if (janela) janela->Fim();
        janela = nullptr;
    }
    JanelaAguarde() = default;
    ~JanelaAguarde() { fim(); }
    // Not copyable, because a copy would end the same window a second time.
    JanelaAguarde(const JanelaAguarde&) = delete;
    JanelaAguarde& operator=(const JanelaAguarde&) = delete;
};

} // namespace

namespace {

// The options dialogs of the forms, as the table calls them: with the items and the examiner a
// button passes, neither from the print menu.
using Itens = const std::optional<std::string>&;
using Avaliador = std::optional<int>;
// Every adapter has the DialogoFormulario signature, so the table can store them as plain function
// pointers; an adapter leaves unnamed any parameter its dialog does not take.
void abre1(Itens i, Avaliador e) {
    FORM1(i, e);
}
void abre1A(Itens i, Avaliador e) {
    FORM1A(i, e);
}
void abre1B(Itens i, Avaliador) {
    FORM1B(i);
}
void abre2(Itens, Avaliador e) {
    FORM2(e);
}
void abre2F(Itens, Avaliador e) {
    FORM2F(e);
}
void abre3(Itens, Avaliador) {
    FORM3();
}
void abre3M(Itens, Avaliador) {
    FORM3M();
}
void abre3C(Itens, Avaliador) {
    FORM3C();
}
void abre3V(Itens, Avaliador) {
    FORM3V();
}
void abre3R(Itens, Avaliador) {
    FORM3R();
}
void abre4C(Itens, Avaliador) {
    FORM4C();
}
void abre4V(Itens, Avaliador) {
    FORM4V();
}
void abre5M(Itens, Avaliador) {
    FORM5M();
}
void abre5C(Itens, Avaliador) {
    FORM5C();
}
void abre5V(Itens, Avaliador) {
    FORM5V();
}
void abre5F(Itens, Avaliador) {
    FORM5F();
}
void abre5Fat(Itens, Avaliador) {
    FORM5FAT();
}
void abre6(Itens i, Avaliador) {
    FORM6(i);
}
void abre7(Itens i, Avaliador) {
    FORM7(i);
}
void abre8(Itens, Avaliador) {
    DIALOGOFORM8();
}
void abre9(Itens, Avaliador) {
    // Forms 9 and 9R share one dialog and are told apart only by this flag.
    FORM9(false);
}
void abre9R(Itens, Avaliador) {
    FORM9(true);
}
void abre9T(Itens, Avaliador) {
    FORM9T();
}
void abre16(Itens i, Avaliador e) {
    FORM16(i, e);
}
void abreGrafico(Itens, Avaliador) {
    GRAFICO3();
}
void abreA(Itens, Avaliador) {
    // The evaluation forms share FORMAVAL, chosen by the same activity code as their table rows
    // (3100, 3120, 3130).
    FORMAVAL(3100);
}
void abreAEX(Itens, Avaliador e) {
    FORMAVEX(e);
}
void abreASR(Itens, Avaliador) {
    FORMAVAL(3120);
}
void abreAP(Itens, Avaliador) {
    FORMAVAL(3130);
}
// What the buttons open where it is not the menu's dialog: one PV or one comment of form 9 or
// 9R, and the evaluation forms A, ASR and AP by their activity code passed as the items.
void abrePV9(Itens pv, Avaliador e) {
    FORM9PV(false, pv, e);
}
void abrePV9R(Itens pv, Avaliador e) {
    FORM9PV(true, pv, e);
}
void abreComentario9(Itens c, Avaliador e) {
    FORM9COMENTARIO(false, c, e);
}
void abreComentario9R(Itens c, Avaliador e) {
    FORM9COMENTARIO(true, c, e);
}
void abreAvalPorCodigo(Itens code, Avaliador) {
    // A missing item string gives 0, and atoi also gives 0 for text that is not a number, so both
    // reach FORMAVAL as 0.
    FORMAVAL(code ? std::atoi(code->c_str()) : 0);
}

} // namespace

const std::vector<Formulario>& tabelaFormularios() {
    // Built once, on the first call, as a function-local static. The returned reference stays
    // valid for the rest of the program, which is what lets formulario hand out pointers into it.
    static const std::vector<Formulario> tabela = [] {
        struct Linha {
            const char* codigo;
            int atividade;
            const char* prefixo;
            int colunas, linhas;
            bool retrato;
            const char* dialogo; // "" for "Formulario" + code
            const char* titulo;
            DialogoFormulario abre;
            std::vector<EntradaBotao> entradas; // none: only the print menu opens the form
        };
        // A 0 in the columns or lines means the road must supply that size, since lRoteiroForm
        // takes the road's value when it is positive. Form 2's row, for instance, fixes 100
        // columns and leaves its lines to the form.
        const Linha linhas[] = {
            {"1",
             2700,
             "Form1",
             120,
             80,
             true,
             "",
             "COMENTÁRIOS INDIVIDUAIS (",
             abre1,
             {{"FORM1"}}},
            {"1A",
             2710,
             "Form1A",
             200,
             60,
             false,
             "",
             "COMPARAÇÃO DE AVALIAÇÕES INDIVIDUAIS (",
             abre1A,
             {{"FORM1A"}}},
            {"1B",
             2720,
             "Form1B",
             120,
             80,
             true,
             "",
             "COMENTÁRIOS INDIVIDUAIS ",
             abre1B,
             {{"FORM1B"}}},
            {"2", 2730, "Form2", 100, 0, true, "", "", abre2, {{"FORM2"}}},
            {"2F", 2740, "Form2F", 0, 0, true, "", "", abre2F, {}},
            {"3", 2750, "Form3", 0, 0, true, "", "", abre3, {{"FORM3"}}},
            {"3M", 2770, "Form3M", 0, 0, true, "", "", abre3M, {{"FORM3M"}}},
            {"3C", 2760, "Form3C", 0, 0, true, "", "", abre3C, {{"FORM3C"}}},
            {"3V", 2790, "Form3V", 0, 0, true, "", "", abre3V, {{"FORM3V"}}},
            {"3R", 2780, "Form3R", 0, 0, true, "", "", abre3R, {{"FORM3R"}}},
            {"4C",
             2800,
             "Form4C",
             120,
             80,
             true,
             "",
             "RELATO DA DISCUSSÃO DE CONSENSO",
             abre4C,
             {{"FORM4C"}}},
            {"4V",
             2810,
             "Form4V",
             120,
             80,
             true,
             "",
             "RELATO DA DISCUSSÃO DE CONSENSO PÓS-VISITA",
             abre4V,
             {{"FORM4V"}}},
            {"5M", 2840, "Form5M", 100, 0, true, "", "", abre5M, {{"FORM5M"}}},
            {"5C", 2830, "Form5C", 100, 0, true, "", "", abre5C, {{"FORM5C"}}},
            {"5V", 2850, "Form5V", 100, 0, true, "", "", abre5V, {{"FORM5V"}}},
            {"5F", 2860, "Form5F", 0, 0, true, "", "", abre5F, {}},
            {"5Fat", 2861, "Form5Fat", 0, 0, true, "", "", abre5Fat, {}},
            {"6", 2890, "Form6", 120, 80, true, "", "COMENTÁRIOS DO ", abre6, {{"FORM6"}}},
            {"7", 2910, "Form7", 120, 80, true, "", "CONCLUSÕES POR ", abre7, {{"FORM7"}}},
            {"8", 2920, "Form8", 120, 80, true, "", "CONCLUSÃO GERAL", abre8, {}},
            {"9",
             2930,
             "Form9",
             132,
             75,
             true,
             "",
             "",
             abre9,
             {{"FORM9", abrePV9}, {"FORM9COM", abreComentario9}}},
            {"9R",
             2940,
             "Form9R",
             132,
             75,
             true,
             "",
             "",
             abre9R,
             {{"FORM9R", abrePV9R}, {"FORM9RCOM", abreComentario9R}}},
            {"9T", 2950, "Form9T", 120, 0, true, "", "", abre9T, {}},
            {"16",
             2960,
             "Form16",
             160,
             80,
             true,
             "",
             "COMENTÁRIOS INDIVIDUAIS VS. DO ",
             abre16,
             {{"FORM16"}}},
            {"chart", 3020, "Graf3", 150, 60, false, "Grafico3", "", abreGrafico, {}},
            {"A",
             3100,
             "",
             120,
             80,
             true,
             "FormularioARG",
             "",
             abreA,
             {{"FORMAVAL", abreAvalPorCodigo}}},
            {"AEX", 3110, "", 120, 80, true, "FormularioAEX", "", abreAEX, {{"FORMAVEX"}}},
            {"ASR", 3120, "", 120, 80, true, "FormularioASR", "", abreASR, {}},
            {"AP", 3130, "", 120, 80, true, "FormularioAP", "", abreAP, {}},
        };
        std::vector<Formulario> out;
        for (const Linha& l : linhas) {
            Formulario f;
            f.cCodigo = l.codigo;
            f.nAtividade = l.atividade;
            f.cPrefixo = l.prefixo;
            f.nColunas = l.colunas;
            f.nLinhas = l.linhas;
            f.lRetrato = l.retrato;
            // An empty dialog field gives "Formulario" plus the code, so row "5C" gets
            // "Formulario5C"; the chart and the A forms set theirs explicitly.
            f.cIdDialogo = *l.dialogo ? std::string(l.dialogo) : "Formulario" + f.cCodigo;
            f.cTitulo = fromUtf8(l.titulo);
            f.abre = l.abre;
            // Entries are copied so that a null abre can be filled from the row. Form 1's "FORM1"
            // entry therefore opens abre1, while Form 9's "FORM9" keeps abrePV9.
            for (EntradaBotao e : l.entradas) {
                if (!e.abre) e.abre = l.abre;
                f.entradas.push_back(std::move(e));
            }
            out.push_back(std::move(f));
        }
        return out;
    }();
    return tabela;
}

// Linear search in table order, where the first row with the code wins; the pointer points into
// the static table, which is never modified after it is built.
const Formulario* formulario(std::string_view code) {
    for (const Formulario& f : tabelaFormularios())
        if (f.cCodigo == code) return &f;
    return nullptr;
}

std::string cNomeFormulario(std::string_view code) {
    return "Formulário "_w + std::string(code);
}

int nSelNiveisForm(bool hasBoxes, bool first, bool second, CONTROLE* firstBox) {
    // No boxes, or both boxes ticked, gives 0 and both levels print. On -1 the caller must stop;
    // the examiner has already been told.
    if (!hasBoxes || (first && second)) return 0;
    if (first) return 1;
    if (second) return 2;
    INFORMACAO("Você não indicou nenhum tipo de comentário."_w);
    if (firstBox) firstBox->RecebeFoco();
    return -1;
}

std::string cMsgNenhumComentario() {
    return "Nenhum comentário é selecionável para o formulário."_w;
}

bool lRoteiroForm(const RoteiroForm& road) {
    const Formulario* f = formulario(road.cCodigo);
    // An unknown code or a road without a generator prints nothing and shows no message.
    if (!f || !road.bGerador) return false;
    // Counted until this function returns, which is after VISUAIMP, so the evaluation cannot close
    // while the canvas or its folder is in use.
    ImpressaoEmCurso emCurso;
    std::string pasta;
    std::string titulo = cNomeFormulario(f->cCodigo);
    std::unique_ptr<IMPRESSORAEMF> canvas =
        SWIMPWMF(pasta, titulo, f->cPrefixo, road.nColunas > 0 ? road.nColunas : f->nColunas,
                 road.nLinhas > 0 ? road.nLinhas : f->nLinhas, f->lRetrato);
    if (!canvas) return false; // the folder function has told the examiner
    // Runs only once the canvas exists, so a failed canvas leaves the form's dialog open.
    if (road.bAposCanvas) road.bAposCanvas();
    bool nada = false;
    {
        // This scope ends the wait window and the ConsultasForm as soon as drawing is done, before
        // the last page is closed and the preview is called.
        JanelaAguarde aguarde;
        formularios::ConsultasForm consultas;
        // The hook captures aguarde by reference, so it is cleared right after drawing, before
        // aguarde leaves scope. A generator that never starts a page never opens the window.
        canvas->bAntesPrimeiraPagina = [&aguarde] { aguarde.abre(); };
        road.bGerador(*canvas, nada);
        canvas->bAntesPrimeiraPagina = nullptr;
    }
    canvas->Fim(nada);
    // Zero pages count as nothing selectable unless the road asks for the preview anyway.
    if (nada || (canvas->nPaginas() == 0 && !road.lPreviewSemPaginas)) {
        // The canvas is released before its folder is deleted.
        canvas.reset();
        MATADIRTEMP(pasta);
        // An empty road message falls back to the comment forms' message.
        INFORMACAO(road.cNadaSelecionavel.empty() ? cMsgNenhumComentario()
                                                  : road.cNadaSelecionavel);
        if (road.bFocoItens) road.bFocoItens();
        return false;
    }
    canvas.reset();
    VISUAIMP(pasta, titulo, !road.lVisualiza, true);
    return true;
}

std::string cNomeAvaliacaoForm() {
    // With no base or no control table the name is empty, and the page head then shows only the
    // form's name.
    if (!OBASESIS || !OBASESIS->oCtrl) return {};
    // An absent CICLO value defaults to an empty string; the value is deciphered before use.
    return CDECRIPTO(OBASESIS->oCtrl->uValor("CICLO", Value(std::string())).text());
}

void CabecalhoForm(IMPRESSORAEMF& canvas, std::string_view code, const std::string& title) {
    canvas.Texto(2, 1, cNomeAvaliacaoForm());
    canvas.TextoAlin(2, 1, canvas.nCols, 1, cNomeFormulario(code));
    canvas.LinhaHor(3.5);
    canvas.Texto(4, 1, title);
}

void RodapeForm(IMPRESSORAEMF& canvas, double lastLine, bool withDate) {
    canvas.LinhaHor(lastLine);
    // The date goes on the rule's own line, at column 1.
    if (withDate) canvas.Texto(lastLine, 1, DTOC(DDHPARAD(CDHATUAL())));
}

void ContinuaForm(IMPRESSORAEMF& canvas, double line, double column) {
    canvas.Texto(line, column, "Continua...");
}

std::string cTruncadoForm() {
    return "**** Comentário truncado pelo Vorlane ****"_w;
}

namespace {
// The options dialogs opened, the last opened last; an entry goes once its dialog has ended.
std::vector<QPointer<JANELA>>& dialogosAbertos() {
    // A QPointer turns null when its window is destroyed, so a deleted dialog leaves a null entry
    // rather than a dangling pointer.
    static std::vector<QPointer<JANELA>> dialogos;
    return dialogos;
}

void esqueceEncerrados() {
    // Drops entries whose dialog is gone or already finished. Every caller runs this first, so the
    // back of the list is a live dialog.
    std::erase_if(dialogosAbertos(),
                  [](const QPointer<JANELA>& d) { return !d || d->lFinalizado; });
}
} // namespace

CAIXADIALOGOVORLANE* SWDIALOGOFORM(const std::string& id, const std::string& caption,
                                   std::function<bool()> mayClose, int& state) {
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO(id, caption, true, false, nullptr, std::move(mayClose), state);
    // Pruned before the push so the list does not keep growing with finished dialogs.
    esqueceEncerrados();
    dialogosAbertos().emplace_back(dlg);
    return dlg;
}

bool lFechaDialogosForm() {
    // Each round prunes first and then asks the dialog at the back. It returns true once the list
    // is empty and false at the first dialog whose lFim refuses.
    for (;;) {
        esqueceEncerrados();
        if (dialogosAbertos().empty()) return true;
        JANELA* last = dialogosAbertos().back().data();
        if (!last->lFim()) return false;
        // A dialog asked once is not asked again, whatever its close did.
        auto& dialogos = dialogosAbertos();
        // Compared before popping, because lFim can finish the dialog and the next pruning would
        // then have dropped it already.
        if (!dialogos.empty() && dialogos.back() == last) dialogos.pop_back();
    }
}

ImpressaoEmCurso::ImpressaoEmCurso() {
    ++impressoesEmCurso;
}
ImpressaoEmCurso::~ImpressaoEmCurso() {
    --impressoesEmCurso;
}

int nImpressoesEmCurso() {
    return impressoesEmCurso;
}

bool lPodeFecharAvaliacao() {
    // Zero means every ImpressaoEmCurso has been destroyed.
    if (impressoesEmCurso == 0) return true;
    INFORMACAO("Aguarde o fim da impressão em andamento."_w);
    return false;
}

} // namespace vorlap
