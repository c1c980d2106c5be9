// The standard filter of the table browser: a control with a button and the filter in force,
// the dialog "SelFiltroBrw" that edits it, and the predicate "lFiltraArea(n)" that the
// browser's index expression calls for the rows of work area n.

#include "data/navegador/filtropadrao.h"

#include "data/base/recortes.h"
#include "data/navegador/swbrowser.h"
#include "platform/expr/expr.h"
#include "support/lists.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/radio.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace vorlap {

namespace {

// Upper limit on the length of the expressions text. The dialog fits the text to this length, and
// the status box starts 20 characters wider to leave room for the suffix.
constexpr int kExpressoesFiltroMax = 100;

// --- the module tables of the standard filter, indexed by work area -------------------------

struct FiltroArea {
    // One entry per work area: the browser whose row is tested (a QPointer, so it reads null once
    // the browser is destroyed), the upper-cased patterns, and whether all of them must match.
    QPointer<SWBROWSER> browser;
    std::vector<std::string> padroes;
    bool todas = false;
};

// Entry n-1 belongs to work area n. The list grows on demand, and entries are reset rather than
// removed.
std::vector<FiltroArea>& filtros() {
    static std::vector<FiltroArea> list;
    return list;
}

// Strips leading spaces only, so a text made only of spaces becomes empty.
std::string semBrancosEsq(const std::string& s) {
    const auto start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

} // namespace

// The static initialiser registers the function once per process, although every browser calls
// this.
void REGISTRAFILTROPADRAO() {
    static const bool done = [] {
        expr::registerFunction(
            "lFiltraArea", [](const Array& args, expr::Context*) -> Result<Value> {
                // A call without a numeric first argument is reported to the evaluator as an error
                // rather than treated as a pass.
                if (args.empty() || !args[0].isNumber())
                    return Error{"lFiltraArea() takes the number of a work area"};
                return Value(LFILTRAAREA(static_cast<int>(args[0].number())));
            });
        return true;
    }();
    (void)done;
}

// Builds the frame and hooks the button to the dialog. It then applies the browser's stored filter
// at once, without a dialog, so the text shows the filter in force from the start.
CONTROLE* OCTRLFILPADRAO(SWBROWSER* browser, JANELA* dialog, MOLDURA* area, int workArea) {
    MOLDURA* frame = SWMOLDURA(0, true, area);
    // The button is made before the text box, so its action reaches the box through this shared
    // holder, which is filled in below. The QPointers make a click do nothing once the browser or
    // the box is gone.
    auto holder = std::make_shared<QPointer<CAIXAEDICAO>>();
    QPointer<SWBROWSER> b = browser;
    QPointer<JANELA> d = dialog;
    auto* button =
        (new BOTAOBITMAP)
            ->Cria(
                folhaBotoesComando(), 10, {},
                [b, d, holder, workArea] {
                    if (b && *holder)
                        EDITAFILTROPADRAO(b.data(), d.data(), holder->data(), workArea, true);
                },
                TAM_AUTO, TAM_AUTO, frame, true, true,
                "Clique para filtrar registros da tabela, informando critérios de seleção"_w,
                "Filtrar registros da tabela");
    button->InfoPos(POS_ESQUERDA, frame, 0, POS_CENTRO, frame, 0);
    // The text box's value lives in a shared Value that starts 120 spaces wide; the block stores
    // its argument when given one and always returns the current value.
    auto texto = std::make_shared<Value>(std::string(kExpressoesFiltroMax + 20, ' '));
    CAIXAEDICAO* text = SWTEXTO(
        [texto](const Array& a) {
            if (!a.empty()) *texto = a.front();
            return *texto;
        },
        1, -12, true, false, frame,
        "Padrões utilizados para definir o filtro aplicado aos registros da tabela"_w,
        "Filtro vigente para a tabela");
    text->InfoPos(POS_DEPOIS, button, 4, POS_CENTRO, frame, 0);
    text->InfoTam(1, 1, 0, 0);
    *holder = text;
    EDITAFILTROPADRAO(browser, dialog, text, workArea, false);
    return frame;
}

// The label is placed relative to the box so that it centres vertically on it, and the group sits
// 8 below the box. The radio stores false for its first option and true for its second.
CAIXAEDICAO* CAMPOSEXPRESSOES(Value& text, Value& all, double widthRule, const std::string& tip,
                              const std::string& groupTitle, CONTINENTE* owner,
                              CAIXAGRUPO*& group) {
    ROTULO* label = SWROTULO("Expressões"_w, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, owner);
    CAIXAEDICAO* box = SWTEXTO(vinculo(text), 0, widthRule, false, false, owner, tip);
    box->InfoPos(POS_DEPOIS, label, 4, POS_TOPO, owner, 0);
    box->InfoTam(1, 1, 0, 0);
    label->InfoPos(POS_ESQUERDA, owner, 0, POS_CENTRO, box, 0);
    group = SWGRUPO(groupTitle, true, owner);
    RADIOMENU* r = SWRADIO({"... pelo menos uma das expressões"_w, "... todas as expressões"_w},
                           {false, true}, vinculo(all), {}, TAM_AUTO, true, group);
    r->InfoPos(POS_ESQUERDA, group, 0, POS_TOPO, group, 0);
    group->InfoPos(POS_ESQUERDA, owner, 0, POS_ABAIXO, box, 8);
    return box;
}

void EDITAFILTROPADRAO(SWBROWSER* browser, JANELA* dialog, CAIXAEDICAO* textBox, int workArea,
                       bool withDialog) {
    if (!browser) return;
    REGISTRAFILTROPADRAO();
    // The stored parameters are read from positions 1 to 3 as active, expressions and all; any
    // other shape leaves the filter off and empty.
    const Value p = browser->uParmEditFiltro();
    bool active = false, all = false;
    std::string expressions;
    if (p.isArray() && p.size() >= 3) {
        active = p.at(1).logical();
        expressions = p.at(2).text();
        all = p.at(3).logical();
    }
    // Without the dialog, the stored parameters are applied again as if the user had confirmed
    // them.
    bool confirmed = !withDialog;
    if (withDialog) {
        int state = 1;
        CAIXADIALOGOVORLANE* dlg =
            SWDIALOGO("SelFiltroBrw", "Filtrar tabela", true, false, dialog, {}, state);
        struct Estado {
            Value active, text, all;
            bool confirmed = false;
        };
        // The dialog's bound values live in shared state so that the OK action can mark the
        // confirmation and the results can be read after Abre returns.
        auto st = std::make_shared<Estado>();
        st->active = active;
        st->text = dados::ajustaLargura(expressions, kExpressoesFiltroMax);
        st->all = all;
        auto group = std::make_shared<QPointer<CAIXAGRUPO>>();
        CHECKBOX* check = SWCHECKBOX(
            "Ativar filtro", vinculo(st->active),
            [group](const Array& args) -> Value {
                if (*group) (*group)->Habilita(!args.empty() && args.front().logical());
                return Value();
            },
            TAM_AUTO, dlg, "Assinale para habilitar a filtragem de linhas da tabela");
        check->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
        CAIXAGRUPO* g = SWGRUPO({}, true, dlg);
        *group = g;
        g->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, check, 0);
        CAIXAGRUPO* which = nullptr;
        CAMPOSEXPRESSOES(
            st->text, st->all, -15,
            "Expressões ou palavras que selecionam linhas da tabela, separadas por vírgula. Ex: gerência, alta diretoria, \" indicadores, \""_w,
            "Exibir somente linhas que contenham...", g, which);
        // The group starts enabled only if the filter was active.
        g->Habilita(active);
        dlg->NovoGrupo();
        BOTAO* ok = nullptr;
        BOTAO* cancel = nullptr;
        QPointer<JANELA> d = dlg;
        QPointer<SWBROWSER> b = browser;
        SWBOTOKCAN(ok, cancel, dlg, [d, st, b] {
            if (!d) return;
            d->AtzVariavel();
            st->confirmed = true;
            d->Fim();
            if (b) b->RecebeFoco();
        });
        dlg->Abre(true);
        // A cancel leaves confirmed false, so the function returns below and nothing is stored.
        confirmed = st->confirmed;
        active = st->active.logical();
        expressions = st->text.text();
        all = st->all.logical();
    }
    if (!confirmed) return;
    // Trims the trailing spaces that the fixed-width field leaves before the text is stored.
    expressions = dados::semBrancosDireita(expressions);
    browser->uParmEditFiltro(Value(Array{active, expressions, all}));
    std::string filter;
    if (active) {
        filter = "lFiltraArea(" + std::to_string(workArea) + ")";
        auto& list = filtros();
        // A work area below 1 still gets the filter text but no entry, so LFILTRAAREA passes every
        // row there.
        if (workArea >= 1) {
            if (list.size() < static_cast<std::size_t>(workArea))
                list.resize(static_cast<std::size_t>(workArea));
            // Patterns are upper-cased here and the row is upper-cased in LFILTRAAREA, so matching
            // ignores case; for example, "gestao" matches "GESTAO".
            list[static_cast<std::size_t>(workArea - 1)] =
                FiltroArea{browser, ACPADROES(CMAIUSCULAS(expressions)), all};
        }
        // Shows, for example, "gestao (todas)". With empty expressions the leading space is
        // stripped, leaving "(todas)".
        if (textBox)
            textBox->cTexto(semBrancosEsq(expressions + (all ? " (todas)" : " (pelo menos uma)")));
    } else if (textBox) {
        textBox->cTexto("nenhum");
    }
    // An inactive filter passes an empty filter text to the browser.
    browser->InfoFiltro(filter, 0, {}, {}, withDialog);
}

bool LFILTRAAREA(int workArea) {
    const auto& list = filtros();
    // An area with no entry, or whose browser or table is gone, passes every row.
    if (workArea < 1 || static_cast<std::size_t>(workArea) > list.size()) return true;
    const FiltroArea& f = list[static_cast<std::size_t>(workArea - 1)];
    SWBROWSER* b = f.browser.data();
    if (!b || !b->oDbf) return true;
    // The row text is built from the browser's selected column indexes.
    const std::string row = CMAIUSCULAS(b->oDbf->cStringSel(b->anIndCampo));
    return LSELPORPADROES(row, f.padroes, f.todas);
}

// Resets matching entries instead of erasing them, so every other area keeps its index.
void LIBERAFILTROPADRAO(const SWBROWSER* browser) {
    for (auto& f : filtros())
        if (f.browser == browser || f.browser.isNull()) f = FiltroArea{};
}

} // namespace vorlap
