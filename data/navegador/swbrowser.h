#pragma once
// SWBROWSER: one work area of a table object shown in the grid (TABELA) inside a dialog, with
// an optional command area below the grid: insert, modify and delete buttons running the
// caller's actions, a search pair (search, repeat search), an order button with a text showing
// the order in force, and a filter control. The browser keeps the grid's rows in step with the
// work area: a temporary index for the chosen order and filter, the row count, the record
// pointer following the grid, the table's change notifications, and the users' column widths
// per browser in the evaluation's table "PosBrw".
//
// It lives in the data layer because it stands on the table objects and "PosBrw"; the grid
// below it is the toolkit's.
//
// The caller creates the dialog and the browser in it, places the browser (through its grid)
// with InfoPos/InfoTam, registers TrataAtz as a change action of the table object (and in the
// dialog's may-close block removes it, suspends the browser and closes the work area), and
// opens the dialog. The browser is a child of its dialog and goes with it.
//
// The browser only reads its work area. Another program copy may write the table without a
// notification arriving here: counts may then be stale, and the browser recounts instead of
// showing a record that is not a row; its owner may ask it to read again what the table's change
// count says another copy changed (lAtzOutraCopia).

#include "data/base/shareddbf.h"
#include "toolkit/tabela.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class BITMAP;
class BOTAO;
class BOTAOBITMAP;
class CAIXAEDICAO;
class CONTROLE;
class JANELA;
class MOLDURA;
class SWBROWSER;

// Option bits of the browser.
inline constexpr int BRW_ORDEMCABECALHO = 1; // a heading click orders by that column
inline constexpr int BRW_VERTICAL = 2;       // command area arranged vertically
inline constexpr int BRW_BUSCA = 4;          // search buttons
inline constexpr int BRW_ORDEM = 8;          // order button and order text
inline constexpr int BRW_FILTRO = 16;        // the standard filter control

// An insert, modify or delete button: its action, tooltip and status message (empty ones take
// "Incluir", "Modificar", "Excluir", and the message the tooltip).
struct BOTAOBRW {
    Acao acao;
    std::string cToolTip{};
    std::string cMensagem{};
};

// The state aConfig gives and Cria takes back.
struct CONFIGBRW {
    bool lDecrescente = false;
    std::vector<int> anIndChave;
    std::string cSelBusca;
    bool lBuscaTodas = false;
    bool lBuscaAbaixo = true;
    Value uParmFiltro;
};

// The filter-control block: {browser, dialog, command area, work area} -> the control.
using BlocoCtrlFiltro = std::function<CONTROLE*(SWBROWSER*, JANELA*, MOLDURA*, int area)>;

class SWBROWSER : public QObject {
public:
    // --- instance variables ---
    QPointer<JANELA> oDlg;
    TABELA* oDlb = nullptr;
    MOLDURA* oGrp = nullptr;
    BOTAOBITMAP* oBotInc = nullptr;
    BOTAOBITMAP* oBotMod = nullptr;
    BOTAOBITMAP* oBotExc = nullptr;
    BOTAOBITMAP* oBotBusca = nullptr;
    BOTAOBITMAP* oBotRepete = nullptr;
    MOLDURA* oGrpOrdem = nullptr;
    BOTAOBITMAP* oBotOrdem = nullptr;
    CAIXAEDICAO* oCxtOrdem = nullptr;
    CONTROLE* oCtrlFiltro = nullptr;
    SHAREDDBF* oDbf = nullptr;
    int nArea = 0;
    std::vector<int> anIndCampo;
    std::vector<int> anIndDefault;
    std::string cExpOrdFixa;
    std::vector<int> anOrdem;
    bool lDecrescente = false;
    std::vector<int> anIndChave;
    std::string cSelBusca;
    bool lBuscaTodas = false;
    bool lBuscaAbaixo = true;
    std::string cExpPreFiltro;
    std::string cExpFiltro;
    int nFilOrdem = 0;
    std::string cFilChave, cFilWhile;
    Value uParmFiltro;
    int nLinhas = 0, nLinAtual = 0;
    BlocoLinha bCoresLinha;

    ~SWBROWSER() override;

    // --- methods ---
    // Arguments in this order: identifier (key of the widths in "PosBrw"; empty: not saved),
    // table object, work area, the fields of the columns in display order, the grid's width
    // and height rules, the insert, modify and delete buttons, the option bits, a fixed filter
    // expression, a fixed index key, the predefined order of the initial key (0 none), the
    // predefined orders offered in the order dialog, a saved state, the row-changed, click,
    // double-click and right-click blocks of the grid, the dialog, the grid's status message
    // and tooltip, the row-colour block and the filter-control block.
    SWBROWSER* Cria(const std::string& id, SHAREDDBF* table, int area, std::vector<int> fields,
                    double widthRule, double heightRule, std::optional<BOTAOBRW> insert,
                    std::optional<BOTAOBRW> modify, std::optional<BOTAOBRW> remove, int options,
                    const std::string& fixedFilter, const std::string& fixedKey, int initialOrder,
                    std::vector<int> orders, std::optional<CONFIGBRW> saved,
                    BlocoMudaLinha rowChanged, BlocoColuna click, BlocoColuna doubleClick,
                    BlocoColuna rightClick, JANELA* dialog, const std::string& statusMessage = {},
                    const std::string& tooltip = {}, BlocoLinha rowColours = {},
                    BlocoCtrlFiltro filterControl = {});
    // Counts the rows and finds the current one; unless `countOnly`, the grid follows.
    void Situa(bool countOnly = false);
    // What another program copy committed to the table since the rows were last counted: the
    // rows are counted again and the grid painted afresh from the records as stored (true).
    // While the table's change count says that no one else changed it, nothing is read (false).
    bool lAtzOutraCopia();
    // The filter control's own parameters (the standard control keeps {active, expressions,
    // all}).
    Value uParmEditFiltro(std::optional<Value> parameters = std::nullopt);
    // Sets the filter expression (empty: none); with `rebuild` the index is built at once.
    void InfoFiltro(const std::string& expression, int order = 0, const std::string& key = {},
                    const std::string& whileText = {}, bool rebuild = false);
    void RecebeFoco();
    void InfoPos(int regraX, CONTROLE* refX, int dx, int regraY, CONTROLE* refY, int dy);
    void InfoTam(int fracDx, int indX, int fracDy, int indY);
    void Refresca(bool noRecount = false, bool noGridRefresh = false);
    CONFIGBRW aConfig() const;
    // The field name of column n in the current order ("" beyond the columns).
    std::string cCampoCol(int n) const;
    void Suspende();
    // The change-notification action (1 appended, 2 updated, 4 deleted, 5 whole area).
    void TrataAtz(int area, long record, int kind);
    // The grid's row-positioning block: answers the row colours.
    Value MoveLinha(int row);
    void AtzNtx();
    void ClickCab(const Value& id);
    void SelOrdem();
    // The order dialog's buttons and text follow the working key.
    void AtzDlgOrdem(const std::vector<int>& key, const std::vector<BOTAO*>& fieldButtons,
                     CAIXAEDICAO* text);
    // Adds the field at the end of the working key, or removes it when present.
    void FlipChave(std::vector<int>& key, int field);
    Acao bAcaoBotOrdem(std::shared_ptr<std::vector<int>> key, int order, Acao refresh);
    Acao bAcaoBotCampo(std::shared_ptr<std::vector<int>> key, int field, Acao refresh);
    void SelPesq();
    bool lPesquisa(const std::string& text, bool all, bool downwards, bool next = true);
    // "Ok" of the search dialog: true (and the search kept) when a row was found.
    bool SelPesqOk(const std::string& text, bool all, bool downwards);
    void InfoCols(double divisor);

    // The action that the caller registers with the table object.
    AcaoNotificacao acaoNotificacao();
    // The height of "X" in the dialog's font, the unit of the saved widths.
    int nAltChr() const { return nAltChr_; }

private:
    void criaAreaComandos(std::optional<BOTAOBRW> insert, std::optional<BOTAOBRW> modify,
                          std::optional<BOTAOBRW> remove, int options,
                          BlocoCtrlFiltro filterControl);

    void agendaRecontagem();

    std::string cIdent_;
    int nAltChr_ = 0;
    bool lVertical_ = false;
    bool lPesquisando_ = false; // a search walks the area
    bool lAtzPendente_ = false; // a notification arrived meanwhile
    bool lRecontaPendente_ = false;
    bool lFantasma_ = false; // the area left the rows (stale counts)
    // The table's change count when the rows were last counted.
    std::uint64_t nContagem_ = 0;
    QPointer<CAIXAEDICAO> oCxtFiltro_;
};

// Makes the grid's work areas those of the table engine; start-up calls it (and every browser
// makes sure of it).
void INSTALASELETORAREA();

// The command-button sheet (16 x 16 cells): start-up installs it once loaded; null before.
void installCommandSheet(std::shared_ptr<BITMAP> sheet);
std::shared_ptr<BITMAP> folhaBotoesComando();

} // namespace vorlap
