// SWBROWSER: the table browser over a work area, its command area, its search and order
// dialogs and its filter in force (the standard filter is filtropadrao.cpp, the saved column
// widths larguracolunas.cpp).

#include "data/navegador/swbrowser.h"

#include "data/base/configdbf.h"
#include "data/base/recortes.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/navegador/filtropadrao.h"
#include "data/navegador/larguracolunas.h"
#include "platform/expr/expr.h"
#include "platform/table/workarea.h"
#include "support/lists.h"
#include "support/numtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"
#include "toolkit/recursos.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace vorlap {

namespace {

// Upper bound on the joined order-key expression built in AtzNtx, and the number of blanks that
// pre-sizes the order text boxes. A key stops taking fields before its length would reach 250.
constexpr int kChaveMax = 250;
// Width to which the last search text is padded when the search dialog opens.
constexpr int kExpressoesMax = 100;

// --- the grid's work areas are the engine's ------------------------------------------------------

class SeletorTabela : public SeletorArea {
public:
    // Both members forward to the engine, so the grid and the browser read and select the same
    // current work area.
    int nAreaAtual() override { return table::selectedArea(); }
    void selecionaArea(int area) override { table::selectArea(area); }
};

// A function-local static holds the one shared button sheet. installCommandSheet replaces it and
// folhaBotoesComando reads it. Each command area uses whatever sheet is installed when it is
// built, which is null if none was installed.
std::shared_ptr<BITMAP>& folhaSlot() {
    static std::shared_ptr<BITMAP> sheet;
    return sheet;
}

} // namespace

// Cria calls this only when no area selector is installed yet.
void INSTALASELETORAREA() {
    installSeletorArea(std::make_shared<SeletorTabela>());
}

void installCommandSheet(std::shared_ptr<BITMAP> sheet) {
    folhaSlot() = std::move(sheet);
}

std::shared_ptr<BITMAP> folhaBotoesComando() {
    return folhaSlot();
}

// --- creation
// --------------------------------------------------------------------------------------

SWBROWSER::~SWBROWSER() {
    // The filter's entry must not outlive the browser that it reads.
    LIBERAFILTROPADRAO(this);
}

// The order of steps matters. Fields and saved state are set first, then the grid is built and its
// columns defined with computed and saved widths. Then the optional command area is made. AtzNtx
// runs last because it reorders the grid's columns, builds the temporary index and counts the
// rows. Returns this so the call can be chained.
SWBROWSER*
SWBROWSER::Cria(const std::string& id, SHAREDDBF* table, int area, std::vector<int> fields,
                double widthRule, double heightRule, std::optional<BOTAOBRW> insert,
                std::optional<BOTAOBRW> modify, std::optional<BOTAOBRW> remove, int options,
                const std::string& fixedFilter, const std::string& fixedKey, int initialOrder,
                std::vector<int> orders, std::optional<CONFIGBRW> saved, BlocoMudaLinha rowChanged,
                BlocoColuna click, BlocoColuna doubleClick, BlocoColuna rightClick, JANELA* dialog,
                const std::string& statusMessage, const std::string& tooltip, BlocoLinha rowColours,
                BlocoCtrlFiltro filterControl) {
    if (!seletorArea()) INSTALASELETORAREA();
    REGISTRAFILTROPADRAO();
    setParent(dialog);
    cIdent_ = id;
    oDlg = dialog;
    oDbf = table;
    nArea = area;
    // anIndCampo follows the column order that AtzNtx sets. anIndDefault keeps the creation order,
    // which the heading click and the order dialog use.
    anIndCampo = fields;
    anIndDefault = fields;
    cExpOrdFixa = fixedKey;
    anOrdem = std::move(orders);
    cExpPreFiltro = fixedFilter;
    cExpFiltro.clear();
    bCoresLinha = std::move(rowColours);
    lVertical_ = (options & BRW_VERTICAL) != 0;
    // A saved CONFIGBRW, as returned by aConfig, restores the direction, key fields, search
    // criteria and filter parameter. It does not restore column widths.
    if (saved) {
        lDecrescente = saved->lDecrescente;
        anIndChave = saved->anIndChave;
        cSelBusca = saved->cSelBusca;
        lBuscaTodas = saved->lBuscaTodas;
        lBuscaAbaixo = saved->lBuscaAbaixo;
        uParmFiltro = saved->uParmFiltro;
    } else {
        lDecrescente = false;
        // An initial order of zero or less leaves the key empty, so AtzNtx orders by record
        // number.
        anIndChave = initialOrder > 0 ? oDbf->anChaveOrd(initialOrder) : std::vector<int>{};
        cSelBusca.clear();
        lBuscaTodas = false;
        lBuscaAbaixo = true;
        uParmFiltro = Value();
    }
    // At least 1, so the width conversions below never divide by zero. The width helpers also do
    // nothing when given a height of zero or less.
    nAltChr_ = std::max(1, dialog ? dialog->nAltX() : 1);
    const int h = nAltChr_;
    const std::vector<std::string> names = oDbf->acNome(fields);

    // Every callback handed to controls checks this guarded pointer, so it does nothing once the
    // browser is destroyed.
    QPointer<SWBROWSER> self = this;
    BlocoColuna heading;
    // The heading click is wired only with BRW_ORDEMCABECALHO. Without it, the grid receives an
    // empty block.
    if (options & BRW_ORDEMCABECALHO)
        heading = [self](const Value& column) {
            if (self) self->ClickCab(column);
        };
    // The grid gets MoveLinha as its row-move block, plus a block that saves the current column
    // widths. That block captures the character height by value, so it works from the height known
    // at creation.
    oDlb = (new TABELA)
               ->Cria(
                   nArea, [self](int row) { return self ? self->MoveLinha(row) : Value(); },
                   widthRule, heightRule, dialog, std::move(rowChanged), std::move(click),
                   std::move(doubleClick), std::move(rightClick), std::move(heading), std::nullopt,
                   std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                   [self, h] {
                       // Reads the grid's current column ids and pixel widths. Each is stored as
                       // width divided by height with two decimals; for example, width 150 with
                       // height 12 gives "12.50".
                       if (self && self->oDlb) {
                           std::vector<std::string> ids;
                           for (const Value& v : self->oDlb->auIDcols())
                               ids.push_back(v.text());
                           LSALVAINFOBRW(self->cIdent_, self->oDlb->anLargCols(), ids, h);
                       }
                       return true;
                   },
                   true, true, true, statusMessage, tooltip);
    // The widths the table declares, in heights of "X", and at least what the heading and the
    // widest value of the column take in the grid's font; then the widths saved for this
    // browser, the examiner's.
    std::vector<int> widths;
    // Declared widths arrive already scaled by the character height. Each column takes the larger
    // of the rounded declared width and the room its heading and widest value need.
    const std::vector<double> declared = oDbf->anLargura(fields, h);
    for (std::size_t i = 0; i < fields.size(); ++i)
        widths.push_back(std::max(
            static_cast<int>(std::lround(declared[i])),
            oDlb->nLargNecColuna(oDbf->cTitulo(fields[i]), oDbf->cValorMaisLargo(fields[i]))));
    // Only columns whose name is saved with a valid value (above 0, at most 200) are changed, to
    // value times height, rounded. For example, "12.50" with height 12 gives 150. Every other
    // column keeps the width computed above.
    LEINFOBRW(cIdent_, widths, names, h);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int f = fields[i];
        const Block value = oDbf->bValor(f);
        // A row that the area no longer holds shows empty cells until the recount.
        Block cell = [self, value](const Array& args) -> Value {
            // lFantasma_ is set by MoveLinha when a skip left the rows. Until Situa clears it,
            // cells give an empty text instead of reading the area.
            if (!self || self->lFantasma_ || !value) return Value(std::string());
            return value(args);
        };
        oDlb->DefineColuna(Value(names[i]), oDbf->cTitulo(f), oDbf->nAlinHor(f), oDbf->nAlinVer(f),
                           oDbf->lUmaLinha(f), widths[i], std::move(cell));
    }
    // With no button and none of the search, order or filter options, criaAreaComandos is not
    // called and no command frame is built.
    if (insert || modify || remove || (options & (BRW_BUSCA | BRW_ORDEM | BRW_FILTRO)))
        criaAreaComandos(std::move(insert), std::move(modify), std::move(remove), options,
                         std::move(filterControl));
    // Must follow DefineColuna, because AtzNtx reorders the columns just defined.
    AtzNtx();
    return this;
}

// Builds a frame under the grid and chains its controls one after another. `last` always holds the
// previously placed control, so both placing helpers below depend on the order of creation.
void SWBROWSER::criaAreaComandos(std::optional<BOTAOBRW> insert, std::optional<BOTAOBRW> modify,
                                 std::optional<BOTAOBRW> remove, int options,
                                 BlocoCtrlFiltro filterControl) {
    JANELA* dlg = oDlg.data();
    oGrp = SWMOLDURA(4, true, dlg);
    oGrp->InfoPos(POS_ESQUERDA, oDlb, 0, POS_ABAIXO, oDlb, 4);
    const std::shared_ptr<BITMAP> sheet = folhaBotoesComando();
    // In vertical mode the first control sits at the frame's top instead of its centre.
    const int vertical = lVertical_ ? POS_TOPO : POS_CENTRO;
    CONTROLE* last = nullptr;
    // The first button goes at the frame's left edge. Each later one goes after the previous
    // button, with the given gap, aligned to its top.
    const auto botao = [&](int cell, Acao action, const std::string& tip,
                           const std::string& message, int gap) {
        auto* b = (new BOTAOBITMAP)
                      ->Cria(sheet, cell, {}, std::move(action), TAM_AUTO, TAM_AUTO, oGrp, true,
                             true, message, tip);
        if (!last)
            b->InfoPos(POS_ESQUERDA, oGrp, 0, vertical, oGrp, 0);
        else
            b->InfoPos(POS_DEPOIS, last, gap, POS_TOPO, last, 0);
        last = b;
        return b;
    };
    // An absent button gives a null pointer, which Refresca then skips. The tip falls back to the
    // standard word, and the status message falls back to the tip. The action is moved out of the
    // optional.
    const auto comando = [&](std::optional<BOTAOBRW>& given, int cell, const char* standard) {
        if (!given) return static_cast<BOTAOBITMAP*>(nullptr);
        const std::string tip = given->cToolTip.empty() ? std::string(standard) : given->cToolTip;
        const std::string message = given->cMensagem.empty() ? tip : given->cMensagem;
        return botao(cell, std::move(given->acao), tip, message, 0);
    };
    oBotInc = comando(insert, 1, "Incluir");
    oBotMod = comando(modify, 2, "Modificar");
    oBotExc = comando(remove, 4, "Excluir");
    QPointer<SWBROWSER> self = this;
    if (options & BRW_BUSCA) {
        oBotBusca = botao(
            7,
            [self] {
                if (self) self->SelPesq();
            },
            "Localizar registro da tabela",
            "Clique para localizar registro da tabela, informando critérios de seleção"_w, 8);
        // Repeats with the last successful criteria and next set, so it starts from the neighbour
        // of the current row. The pointer is checked again because the search shows modal notices,
        // during which the browser may be destroyed.
        oBotRepete = botao(
            8,
            [self] {
                if (!self) return;
                self->lPesquisa(self->cSelBusca, self->lBuscaTodas, self->lBuscaAbaixo, true);
                if (self) self->RecebeFoco();
            },
            "Repetir busca na tabela",
            "Clique para localizar outro registro da tabela, utilizando os últimos critérios de seleção informados"_w,
            0);
    }
    // In vertical mode a control goes at the left, 2 below the previous one. Otherwise it goes 8
    // after the previous one, centred in the frame.
    const auto coloca = [&](CONTROLE* c) {
        if (!last)
            c->InfoPos(POS_ESQUERDA, oGrp, 0, vertical, oGrp, 0);
        else if (lVertical_)
            c->InfoPos(POS_ESQUERDA, oGrp, 0, POS_ABAIXO, last, 2);
        else
            c->InfoPos(POS_DEPOIS, last, 8, POS_CENTRO, oGrp, 0);
        last = c;
    };
    if (options & BRW_ORDEM) {
        // A sub-frame holding the order button and a text box that shows the current order
        // description, which AtzNtx writes.
        oGrpOrdem = SWMOLDURA(0, true, oGrp);
        oBotOrdem = (new BOTAOBITMAP)
                        ->Cria(
                            sheet, 9, {},
                            [self] {
                                if (self) self->SelOrdem();
                            },
                            TAM_AUTO, TAM_AUTO, oGrpOrdem, true, true,
                            "Clique para definir outra ordem para a tabela", "Ordenar tabela");
        oBotOrdem->InfoPos(POS_ESQUERDA, oGrpOrdem, 0, POS_CENTRO, oGrpOrdem, 0);
        // The text box's getter/setter keeps its value in this shared Value. A call with an
        // argument stores it, and every call returns the stored value.
        auto texto = std::make_shared<Value>(std::string(kChaveMax, ' '));
        oCxtOrdem = SWTEXTO(
            [texto](const Array& a) {
                if (!a.empty()) *texto = a.front();
                return *texto;
            },
            1, -12, true, false, oGrpOrdem,
            "Campos utilizados para definir a ordem dos registros da tabela",
            "Ordem vigente para a tabela");
        oCxtOrdem->InfoPos(POS_DEPOIS, oBotOrdem, 4, POS_CENTRO, oGrpOrdem, 0);
        coloca(oGrpOrdem);
    }
    // Without a filter block but with BRW_FILTRO, the standard filter control is used.
    if (!filterControl && (options & BRW_FILTRO))
        filterControl = [](SWBROWSER* b, JANELA* d, MOLDURA* m, int a) {
            return OCTRLFILPADRAO(b, d, m, a);
        };
    if (filterControl) {
        // The factory may return null, and then no filter control is placed or enabled.
        oCtrlFiltro = filterControl(this, dlg, oGrp, nArea);
        if (oCtrlFiltro) {
            coloca(oCtrlFiltro);
            oCtrlFiltro->InfoTam(1, 1, 0, 0);
        }
    }
}

// --- rows
// ------------------------------------------------------------------------------------------

void SWBROWSER::Situa(bool countOnly) {
    // Counts the rows by walking the whole area from the top, and finds the line of the record
    // that was current. It then leaves the area on that record, or on the first row.
    table::WorkArea* a = table::area(nArea);
    int rows = 0, line = 0;
    if (a) {
        // The count before the records are read: a change committed while they are read moves
        // it past this one.
        nContagem_ = a->exclusive() ? 0 : a->changeCount();
        // The order shows what other copies of the program committed since it was built.
        if (oDbf) oDbf->AtualizaNtxTemp(nArea);
        // At end of file there is no current record to keep, so keep is 0.
        const long keep = a->eof() ? 0 : a->recNo();
        a->goTop();
        while (!a->eof()) {
            ++rows;
            // The first visit of the kept record gives its line. For example, with records 5, 9, 3
            // in order and keep 9, line is 2.
            if (a->recNo() == keep && line == 0) line = rows;
            if (!a->skip(1)) break;
        }
        if (line == 0 && rows > 0) {
            line = 1;
            a->goTop();
        } else if (keep > 0) {
            a->goTo(keep);
        }
    }
    // Fresh counts, so cells read the area again.
    nLinhas = rows;
    nLinAtual = line;
    lFantasma_ = false;
    // countOnly leaves the grid untouched, for callers such as lPesquisa that update it themselves
    // after resuming it.
    if (!countOnly && oDlb) oDlb->AtzConteudo(nLinhas, nLinAtual);
}

// Returns true only when it recounted and repainted. It returns false at once for exclusive use, a
// suspended grid or a running search, and also when the area reports no change since the count
// saved by Situa.
bool SWBROWSER::lAtzOutraCopia() {
    table::WorkArea* a = table::area(nArea);
    if (!a || a->exclusive() || !oDlb || oDlb->lSuspensa || lPesquisando_) return false;
    if (!a->changedElsewhere(nContagem_)) return false;
    // Counting reads every row and the current record again; the grid is painted whole.
    Situa();
    Refresca(true, true);
    return true;
}

// The grid asks for an absolute row. The area moves by the difference from nLinAtual; for example,
// from 3 to 7 it skips 4. The row-colour block's result is returned whether or not a move
// happened.
Value SWBROWSER::MoveLinha(int row) {
    table::WorkArea* a = table::area(nArea);
    if (a && !lFantasma_ && row >= 1 && row <= nLinhas && row != nLinAtual) {
        a->skip(row - nLinAtual);
        nLinAtual = row;
        // Counts that another program copy made stale: the skip left the rows.
        if (a->eof() || a->bof()) {
            lFantasma_ = true;
            agendaRecontagem();
        }
    }
    if (bCoresLinha) return bCoresLinha(row);
    return Value();
}

// The pending flag keeps one recount queued at most. A zero-delay single shot runs after the
// current event is handled.
void SWBROWSER::agendaRecontagem() {
    if (lRecontaPendente_) return;
    lRecontaPendente_ = true;
    // Qt drops this call if the browser is destroyed first. When it runs, it still gives up during
    // a search, with a suspended grid or without the area.
    QTimer::singleShot(0, this, [this] {
        lRecontaPendente_ = false;
        if (lPesquisando_ || !oDlb || oDlb->lSuspensa || !table::area(nArea)) return;
        Situa();
        Refresca(true, true);
    });
}

// With noRecount false it recounts, and the grid is updated unless noGridRefresh is set. Modify,
// remove, order and search buttons need rows; insert is never touched here.
void SWBROWSER::Refresca(bool noRecount, bool noGridRefresh) {
    if (!noRecount) Situa(noGridRefresh);
    const bool rows = nLinhas > 0;
    for (CONTROLE* c :
         std::initializer_list<CONTROLE*>{oBotMod, oBotExc, oBotOrdem, oBotBusca, oBotRepete})
        if (c) c->Habilita(rows);
    // The filter control also stays enabled while a filter is in force, so a filter that left no
    // rows can still be changed.
    if (oCtrlFiltro) oCtrlFiltro->Habilita(rows || !cExpFiltro.empty());
    // Repaints the grid only when no recount was asked for and a grid refresh was. Refresca(true,
    // true) only updates the enabling.
    if (noRecount && !noGridRefresh && oDlb) oDlb->Refresca();
}

// Area notification. During a search it only records that one came.
void SWBROWSER::TrataAtz(int, long record, int kind) {
    if (lPesquisando_) {
        // The search walks the area; the rows are counted again when it ends.
        lAtzPendente_ = true;
        return;
    }
    table::WorkArea* a = table::area(nArea);
    if (!a || !oDlb) return;
    // Kind 4 on the current record drops one row without a full count. The grid is suspended so it
    // does not paint the moves in between.
    if (kind == 4 && !a->eof() && record == a->recNo() && nLinAtual > 0) {
        oDlb->Suspende(true);
        if (nLinAtual < nLinhas) {
            a->skip(1);
        } else if (nLinAtual > 1) {
            a->skip(-1);
            --nLinAtual;
        } else {
            nLinAtual = 0;
        }
        nLinhas = std::max(0, nLinhas - 1);
        if (nLinhas > 0 && (a->eof() || a->bof())) {
            // The neighbour is gone too (another copy): count again.
            oDlb->Suspende(false);
            Situa();
            Refresca(true, true);
            return;
        }
        oDlb->Suspende(false);
        oDlb->AtzConteudo(nLinhas, nLinAtual);
        Refresca(true, true);
        return;
    }
    // Any other notification leads to a full recount.
    Situa();
    Refresca(true, true);
}

// A guarded callback for area notifications that forwards to TrataAtz while the browser lives.
AcaoNotificacao SWBROWSER::acaoNotificacao() {
    QPointer<SWBROWSER> self = this;
    return [self](int area, long record, int kind) {
        if (self) self->TrataAtz(area, record, kind);
    };
}

// --- order
// -----------------------------------------------------------------------------------------

void SWBROWSER::AtzNtx() {
    // Builds the index key and its description from the key fields, joined by "+" and " + ". A
    // field stops being added once the length would reach kChaveMax; for example, a key of 240
    // plus "+" and 9 characters gives 250 and stops.
    std::string key, description;
    if (cExpOrdFixa.empty()) {
        if (!anIndChave.empty()) {
            const std::vector<std::string> exps = oDbf->acExpressao(anIndChave);
            const std::vector<std::string> titles = oDbf->acTitulo(anIndChave);
            key = exps[0];
            description = titles[0];
            for (std::size_t i = 1; i < exps.size(); ++i) {
                if (key.size() + 1 + exps[i].size() >= kChaveMax) break;
                key += "+" + exps[i];
                description += " + " + titles[i];
            }
        } else {
            // Without key fields, the order is the record number.
            key = "str(recno(),10)";
            description = "nenhuma";
        }
        description += lDecrescente ? " (decrescente)" : " (crescente)";
    } else {
        // With a fixed key the description stays empty and gets no direction suffix.
        key = cExpOrdFixa;
    }
    // The fixed pre-filter and the user's filter are joined by .and.. With neither, ".T." lets the
    // index take every record.
    std::string condition = cExpPreFiltro;
    if (!cExpFiltro.empty())
        condition = condition.empty() ? cExpFiltro : condition + " .and. " + cExpFiltro;
    if (condition.empty()) condition = ".T.";
    oDbf->NtxTemp(nArea, key, condition, lDecrescente);

    // Key fields that are grid columns come first, in key order and without repeats, then the
    // other columns in creation order. For example, columns [1,2,3,4] with key [3,1] give
    // [3,1,2,4].
    std::vector<int> columns;
    for (const int f : anIndChave)
        if (std::find(anIndDefault.begin(), anIndDefault.end(), f) != anIndDefault.end() &&
            std::find(columns.begin(), columns.end(), f) == columns.end())
            columns.push_back(f);
    for (const int f : anIndDefault)
        if (std::find(columns.begin(), columns.end(), f) == columns.end()) columns.push_back(f);
    Array ids;
    for (const std::string& n : oDbf->acNome(columns))
        ids.emplace_back(n);
    oDlb->OrdenaCols(ids, true);
    // Search rows and cCampoCol read columns through this, so it must match the grid's new order.
    anIndCampo = columns;
    Situa(false);
    Refresca(true, true);
    if (oCxtOrdem) oCxtOrdem->cTexto(description);
}

// The clicked column becomes the whole key, and the direction is kept. An id that matches no
// column leaves the key as it was, but the index is still rebuilt.
void SWBROWSER::ClickCab(const Value& id) {
    for (const int f : anIndDefault)
        if (oDbf->cNomeCampo(f) == id.text()) {
            anIndChave = {f};
            break;
        }
    AtzNtx();
}

// Toggles a field in the key. Removing it moves later fields up; for example, [3,1,4] with field 1
// becomes [3,4].
void SWBROWSER::FlipChave(std::vector<int>& key, int field) {
    const auto it = std::find(key.begin(), key.end(), field);
    if (it != key.end())
        key.erase(it);
    else
        key.push_back(field);
}

// Replaces the dialog's working key with a predefined order's fields. The key is the dialog's
// shared copy, so the browser changes only on OK.
Acao SWBROWSER::bAcaoBotOrdem(std::shared_ptr<std::vector<int>> key, int order, Acao refresh) {
    QPointer<SWBROWSER> self = this;
    return [self, key, order, refresh] {
        if (!self) return;
        *key = self->oDbf->anChaveOrd(order);
        if (refresh) refresh();
    };
}

Acao SWBROWSER::bAcaoBotCampo(std::shared_ptr<std::vector<int>> key, int field, Acao refresh) {
    QPointer<SWBROWSER> self = this;
    return [self, key, field, refresh] {
        if (!self) return;
        self->FlipChave(*key, field);
        if (refresh) refresh();
    };
}

// Each field button shows its 1-based position in the working key, or blank. For example, with key
// [3,1] the button for field 1 shows "2".
void SWBROWSER::AtzDlgOrdem(const std::vector<int>& key, const std::vector<BOTAO*>& fieldButtons,
                            CAIXAEDICAO* text) {
    for (std::size_t i = 0; i < fieldButtons.size() && i < anIndDefault.size(); ++i) {
        const auto it = std::find(key.begin(), key.end(), anIndDefault[i]);
        fieldButtons[i]->cTexto(it == key.end() ? std::string()
                                                : std::to_string(it - key.begin() + 1));
    }
    std::string titles;
    for (const std::string& t : oDbf->acTitulo(key))
        titles += (titles.empty() ? "" : " + ") + t;
    if (text) text->cTexto(titles);
}

// Edits a copy of the key and direction, and applies them only if OK was pressed and the browser
// still exists when the modal dialog returns.
void SWBROWSER::SelOrdem() {
    if (!oDlg) return;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO("SelOrdemBrw", "Ordenar tabela", true, false, oDlg.data(), {}, state);
    struct Estado {
        std::shared_ptr<std::vector<int>> key;
        std::vector<BOTAO*> buttons;
        CAIXAEDICAO* text = nullptr;
        Value descending;
        Value orderText;
        bool confirmed = false;
    };
    // Shared so the buttons' blocks and this function all reach the same state, whichever finishes
    // last.
    auto st = std::make_shared<Estado>();
    st->key = std::make_shared<std::vector<int>>(anIndChave);
    st->descending = lDecrescente;
    st->orderText = std::string(kChaveMax, ' ');
    QPointer<SWBROWSER> self = this;
    const Acao refresh = [self, st] {
        if (self) self->AtzDlgOrdem(*st->key, st->buttons, st->text);
    };

    CAIXAGRUPO* predefined = nullptr;
    // The predefined-order group appears only with predefined orders. Its buttons are stacked and
    // given the first button's width.
    if (!anOrdem.empty()) {
        predefined = SWGRUPO("Ordens pré-definidas"_w, true, dlg);
        std::vector<CONTROLE*> others;
        BOTAO* first = nullptr;
        BOTAO* previous = nullptr;
        for (const int o : anOrdem) {
            BOTAO* b =
                SWBOTAO(oDbf->cDescOrd(o), bAcaoBotOrdem(st->key, o, refresh), TAM_AUTO, predefined,
                        "Clique para selecionar a ordem pré-definida indicada"_w);
            if (!previous) {
                b->InfoPos(POS_CENTRO, predefined, 0, POS_TOPO, predefined, 0);
                first = b;
            } else {
                b->InfoPos(POS_ESQUERDA, previous, 0, POS_ABAIXO, previous, 4);
                others.push_back(b);
            }
            previous = b;
        }
        if (first) first->nMesmaLarg(others, TAM_AUTO);
        predefined->InfoPos(POS_CENTRO, dlg, 0, POS_TOPO, dlg, 0);
    }
    CAIXAGRUPO* custom = SWGRUPO("Definição de ordem personalizada"_w, true, dlg);
    ROTULO* heading = SWROTULO("Selecione campos em seqüência para definir ordem"_w, POS_ESQUERDA,
                               TAM_AUTO, TAM_AUTO, custom);
    heading->InfoPos(POS_ESQUERDA, custom, 0, POS_TOPO, custom, 0);
    std::vector<ROTULO*> labels;
    BOTAO* lastOfFirstColumn = nullptr;
    // Field buttons fill columns of five. A sixth, eleventh and so on start a new column beside
    // the label five places back, and the five labels of the finished column get a common width.
    // For example, at index 5, labels 0 to 4 are evened.
    for (std::size_t i = 0; i < anIndDefault.size(); ++i) {
        BOTAO* b = SWBOTAO({}, bAcaoBotCampo(st->key, anIndDefault[i], refresh), -1.5, custom,
                           "Adiciona campo ao critério de ordenação ou remove-o dele"_w);
        ROTULO* l =
            SWROTULO(oDbf->cTitulo(anIndDefault[i]), POS_ESQUERDA, TAM_AUTO, TAM_AUTO, custom);
        if (i == 0) {
            b->InfoPos(POS_ESQUERDA, custom, 0, POS_ABAIXO, heading, 8);
        } else if (i % 5 == 0) {
            b->InfoPos(POS_DEPOIS, labels[i - 5], 8, POS_TOPO, st->buttons[i - 5], 0);
            std::vector<CONTROLE*> column(labels.begin() + static_cast<std::ptrdiff_t>(i - 4),
                                          labels.begin() + static_cast<std::ptrdiff_t>(i));
            labels[i - 5]->nMesmaLarg(column, TAM_AUTO);
        } else {
            b->InfoPos(POS_DIREITA, st->buttons[i - 1], 0, POS_ABAIXO, st->buttons[i - 1], 4);
        }
        l->InfoPos(POS_DEPOIS, b, 4, POS_CENTRO, b, 0);
        // The first column is the tallest, so the order text is placed under its last button, or
        // under the heading when there are no fields.
        if (i < 5) lastOfFirstColumn = b;
        st->buttons.push_back(b);
        labels.push_back(l);
    }
    ROTULO* orderLabel = SWROTULO("Ordem", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, custom);
    st->text = SWTEXTO(vinculo(st->orderText), 0, -12, true, false, custom,
                       "Ordem definida pela seleção de campos"_w);
    st->text->InfoPos(POS_DEPOIS, orderLabel, 4, POS_ABAIXO,
                      lastOfFirstColumn ? static_cast<CONTROLE*>(lastOfFirstColumn) : heading, 8);
    st->text->InfoTam(1, 1, 0, 0);
    orderLabel->InfoPos(POS_ESQUERDA, custom, 0, POS_CENTRO, st->text, 0);
    // Clears the working key; refresh blanks the button numbers and the text.
    BOTAO* clear = SWBOTAO(
        "Limpar",
        [st, refresh] {
            st->key->clear();
            refresh();
        },
        -6, custom, "Limpa campos selecionados para definir ordem");
    clear->InfoPos(POS_CENTRO, custom, 0, POS_ABAIXO, st->text, 8);
    if (predefined)
        custom->InfoPos(POS_CENTRO, dlg, 0, POS_ABAIXO, predefined, 4);
    else
        custom->InfoPos(POS_CENTRO, dlg, 0, POS_TOPO, dlg, 0);
    dlg->NovoGrupo();
    CHECKBOX* check = SWCHECKBOX("Ordem decrescente", vinculo(st->descending), {}, TAM_AUTO, dlg,
                                 "Assinale para inverter a ordem escolhida");
    check->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, custom, 8);
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    QPointer<JANELA> d = dlg;
    // Copies the controls' values back into the bound Values before marking the result confirmed.
    // Cancel leaves it false.
    SWBOTOKCAN(ok, cancel, dlg, [d, st] {
        if (!d) return;
        d->AtzVariavel();
        st->confirmed = true;
        d->Fim();
    });
    // Shows the current key's numbers and titles before the dialog opens.
    refresh();
    dlg->Abre(true);
    if (st->confirmed && self) {
        anIndChave = *st->key;
        lDecrescente = st->descending.logical();
        AtzNtx();
    }
}

// --- search
// ----------------------------------------------------------------------------------------

void SWBROWSER::SelPesq() {
    // The dialog starts from the last successful criteria. It stays open when nothing matches,
    // because SelPesqOk then returns false.
    if (!oDlg) return;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO("SelBuscaBrw", "Localizar na tabela", true, false, oDlg.data(), {}, state);
    struct Estado {
        Value text, all, down;
    };
    auto st = std::make_shared<Estado>();
    st->text = dados::ajustaLargura(cSelBusca, kExpressoesMax);
    st->all = lBuscaTodas;
    st->down = lBuscaAbaixo;
    CAIXAGRUPO* which = nullptr;
    CAMPOSEXPRESSOES(
        st->text, st->all, -30,
        "Expressões ou palavras a localizar, separadas por vírgula. Ex: gerência, alta diretoria, \" indicadores, \""_w,
        "Localizar linhas que contenham...", dlg, which);
    CAIXAGRUPO* direction = SWGRUPO("Pesquisar...", true, dlg);
    RADIOMENU* r2 = SWRADIO({"... para cima", "... para baixo"}, {false, true}, vinculo(st->down),
                            {}, TAM_AUTO, true, direction);
    r2->InfoPos(POS_ESQUERDA, direction, 0, POS_TOPO, direction, 0);
    direction->InfoPos(POS_DEPOIS, which, 4, POS_TOPO, which, 0);
    dlg->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancel = nullptr;
    QPointer<JANELA> d = dlg;
    QPointer<SWBROWSER> self = this;
    SWBOTOKCAN(ok, cancel, dlg, [d, st, self] {
        if (!d || !self) return;
        d->AtzVariavel();
        // Trailing blanks from the padded text are dropped before searching.
        if (self->SelPesqOk(dados::semBrancosDireita(st->text.text()), st->all.logical(),
                            st->down.logical())) {
            d->Fim();
            if (self) self->RecebeFoco();
        }
    });
    dlg->Abre(true);
}

// Criteria are kept only after a match, so the repeat button always uses the last criteria that
// found a row.
bool SWBROWSER::SelPesqOk(const std::string& text, bool all, bool downwards) {
    if (!lPesquisa(text, all, downwards, true)) return false;
    cSelBusca = text;
    lBuscaTodas = all;
    lBuscaAbaixo = downwards;
    return true;
}

// First checks for an empty area by peeking at the top, then returns to the kept record. With
// next, it starts at the current row's neighbour; without it, the current row is tested first.
bool SWBROWSER::lPesquisa(const std::string& text, bool all, bool downwards, bool next) {
    table::WorkArea* a = table::area(nArea);
    bool empty = true;
    if (a) {
        const long keep = a->eof() ? 0 : a->recNo();
        a->goTop();
        empty = a->eof();
        if (keep > 0) a->goTo(keep);
    }
    if (empty) {
        INFORMACAO("A tabela está vazia."_w);
        return false;
    }
    JANELA* wait = SWJANAGUARDE(oDlg.data(), "Pesquisando tabela...", 4);
    // Both the patterns and each row are upper-cased, so letter case does not decide a match.
    const std::vector<std::string> patterns = ACPADROES(CMAIUSCULAS(text));
    bool found = false;
    QPointer<SWBROWSER> self = this;
    {
        dados::AreaSelecionada selected(nArea);
        if (a->eof()) {
            a->goTop();
            nLinAtual = 1;
        }
        // An unknown line number is counted first, without touching the grid.
        if (nLinAtual < 1 || nLinAtual > nLinhas) Situa(true);
        const long start = a->recNo();
        int line = nLinAtual;
        // While suspended and marked as searching, notifications only set lAtzPendente_, so they
        // do not move the area under the loop.
        oDlb->Suspende(true);
        lPesquisando_ = true;
        lAtzPendente_ = false;
        bool noticeShown = false;
        bool first = true;
        // One full pass at most: the start record may vanish meanwhile (another program copy,
        // or a notification handled while a notice is shown).
        const long limit = static_cast<long>(nLinhas) + 1;
        long moves = 0;
        const auto wrap = [&](const std::string& notice) {
            if (next && !noticeShown) {
                noticeShown = true;
                INFORMACAO(notice);
            }
        };
        while (self) {
            // Without next, the first pass tests the current row before any move.
            if (next || !first) {
                if (moves >= limit) break;
                ++moves;
                bool moved = true;
                if (downwards) {
                    // Passing the end wraps to the other end. The notice shows at most once per
                    // search, and only when next is set.
                    if (line >= nLinhas) {
                        wrap("A pesquisa atingiu o fim da tabela e continuará do início."_w);
                        moved = a->goTop();
                        line = 1;
                    } else {
                        a->skip(1);
                        ++line;
                        if (a->eof()) {
                            wrap("A pesquisa atingiu o fim da tabela e continuará do início."_w);
                            moved = a->goTop();
                            line = 1;
                        }
                    }
                } else {
                    if (line <= 1) {
                        wrap("A pesquisa atingiu o início da tabela e continuará do fim."_w);
                        moved = a->goBottom();
                        line = nLinhas;
                    } else {
                        a->skip(-1);
                        --line;
                        if (a->bof()) {
                            wrap("A pesquisa atingiu o início da tabela e continuará do fim."_w);
                            moved = a->goBottom();
                            line = nLinhas;
                        }
                    }
                }
                if (!moved || a->eof()) break; // the area cannot move: nothing is left
            }
            first = false;
            table::selectArea(nArea);
            // The row's text is built from the columns in their display order.
            const std::string row = CMAIUSCULAS(oDbf->cStringSel(anIndCampo));
            if (LSELPORPADROES(row, patterns, all)) {
                found = true;
                break;
            }
            // Back on the start record: the circle is complete without a match.
            if (a->recNo() == start) break;
        }
        // The browser was destroyed during a notice, so its members are not touched.
        if (!self) return found;
        lPesquisando_ = false;
        nLinAtual = line;
        bool recount = lAtzPendente_;
        // A search without a match that ends away from the start returns there and forces a
        // recount.
        if (!found && (a->eof() || a->recNo() != start)) {
            // The circle did not close on the start record: back to it, wherever it now is.
            a->goTo(start);
            recount = true;
        }
        // Counts only, because the grid is resumed and given the counts below.
        if (recount || a->eof() || a->bof()) Situa(true);
        lAtzPendente_ = false;
    }
    // The wait window closes before the no-match message.
    if (wait) wait->Fim();
    if (!found) INFORMACAO("Nenhuma linha da tabela se encaixa na seleção."_w);
    oDlb->Suspende(false);
    oDlb->AtzConteudo(nLinhas, nLinAtual);
    Refresca(true, true);
    return found;
}

// --- filter
// ----------------------------------------------------------------------------------------

Value SWBROWSER::uParmEditFiltro(std::optional<Value> parameters) {
    // Getter and setter of the filter parameter that aConfig saves.
    if (parameters) uParmFiltro = *parameters;
    return uParmFiltro;
}

// Stores the filter in force. Only the expression enters the index condition in AtzNtx; with
// rebuild false the index stays as it is until the next AtzNtx.
void SWBROWSER::InfoFiltro(const std::string& expression, int order, const std::string& key,
                           const std::string& whileText, bool rebuild) {
    cExpFiltro = expression;
    nFilOrdem = order;
    cFilChave = key;
    cFilWhile = whileText;
    if (rebuild) AtzNtx();
}

// --- small services
// ----------------------------------------------------------------------------------

void SWBROWSER::RecebeFoco() {
    if (oDlb) oDlb->RecebeFoco();
}

void SWBROWSER::InfoPos(int regraX, CONTROLE* refX, int dx, int regraY, CONTROLE* refY, int dy) {
    if (oDlb) oDlb->InfoPos(regraX, refX, dx, regraY, refY, dy);
}

void SWBROWSER::InfoTam(int fracDx, int indX, int fracDy, int indY) {
    if (oDlb) oDlb->InfoTam(fracDx, indX, fracDy, indY);
}

// Gives exactly the state that Cria restores from a saved CONFIGBRW.
CONFIGBRW SWBROWSER::aConfig() const {
    return CONFIGBRW{lDecrescente, anIndChave, cSelBusca, lBuscaTodas, lBuscaAbaixo, uParmFiltro};
}

// 1-based, in the current display order. Out of range gives an empty text.
std::string SWBROWSER::cCampoCol(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) > anIndCampo.size()) return {};
    return oDbf->cNomeCampo(anIndCampo[static_cast<std::size_t>(n - 1)]);
}

void SWBROWSER::Suspende() {
    if (oDlb) oDlb->Suspende(true);
}

// Shows each column's width divided by the divisor; for example, 150 with divisor 12 gives 12.5,
// which numberText then formats. A zero divisor shows nothing.
void SWBROWSER::InfoCols(double divisor) {
    if (!oDlb || divisor == 0) return;
    std::string text = "Largura das colunas:";
    const Array ids = oDlb->auIDcols();
    const std::vector<int> widths = oDlb->anLargCols();
    for (std::size_t i = 0; i < ids.size(); ++i)
        text += "\r" + ids[i].text() + " = " + numberText(widths[i] / divisor);
    INFORMACAO(text);
}

} // namespace vorlap
