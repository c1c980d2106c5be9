#pragma once
// The comment list windows: a browser over one comment table with its item filter bar, the
// edit cell of the comment selected under it, and a column of buttons for scores, forms,
// copies and PVs. The comment openers use them instead of the record-form editors when the
// setting "UsaTabForm" is off. One window of each table at a time (the opener sees to it):
// individual comments (1900 own, 1910 adjustment, 1920 aggregated), depurated comments
// (2000 depurate, 2010 choose for the team report, 2020 view) and team-report comments
// (2100 edit, 2110 PV production, 2120 view).
//
// Every action that saves first (score button, forms, copies, PVs, closing) stops when the
// cell refuses; the cell then keeps the typed text with the focus on the faulty field. Each
// action takes the item and the comment key from the comment the cell shows, and from the
// browser's current row only when the cell shows nothing, so that a row change the cell
// refused never makes an action work on another comment.

#include "data/comentarios/comentario.h"
#include "editors/janelas.h"

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorlap {

class BOTAO;
class BOTAOBITMAP;
class CAIXADIALOGOVORLANE;
class CONTROLE;
class MOLDURA;
class ROTULO;
class SHAREDDBF;
class SWBROWSER;

// What a type of list window shows, from its activity alone (and the evaluation type's
// parameters): the texts, the columns, the named orders, the restriction and how rows are
// coloured.
struct TIPOLISTACOM {
    int nAtividade = 0;
    std::string cTitulo;
    std::string cIdDialogo;
    std::string cIdBrowser;
    std::vector<std::string> acColunas;
    std::vector<int> anOrdens; // named orders offered
    std::string cRestricao;    // fixed filter ("" none)
    // Row colours: 0 none, 1 the logged examiner's colour on his own rows, 2 each row in its
    // owner's colour, 3 the depuration colours by situation.
    int nCores = 0;
};
// The type of an activity (1900-1920, 2000-2020, 2100-2120); nAtividade 0 for any other.
// `examiner` is the logged examiner (for the restriction of 1900).
TIPOLISTACOM tipoListaCom(int activity, int examiner);

// The colours of a depurated comment's row: black on the owner's colour for a situation that
// counts as kept, else the owner's colour on a background 40% of the way from black to it.
// {text colour, background colour}.
std::pair<long, long> coresLinhaComDep(long ownerColour, int situation);

// The score button's caption: item + " - " + the score text, "%..." standing for "---";
// "%..." alone without an item.
std::string cLegendaPerc(const std::string& item, const std::string& scoreText);

// What a window asks of the edit cell below its list. The adapters of the three cells fill it.
struct CELULALISTA {
    CONTROLE* oCtrl = nullptr;                 // the cell's group box
    std::function<void(long record)> conteudo; // saves, then loads (0: blank new one)
    std::function<bool()> salva;               // false when refused
    std::function<long()> registro;            // record shown (0: new or none)
    std::function<std::string()> codCrit;      // item + topic shown ("" none)
    std::function<int()> examinador;           // owner of the comment shown
    std::function<std::string()> codigo;       // its code (CODREX / CODRA)
    std::function<void()> repoe;               // puts the list back on its record
    std::function<void()> fim;
    std::function<COMENTARIO()> valores; // what the cell holds now
    // Depuration only.
    std::function<void(int situation)> situacao;
    std::function<void()> destrava;
    std::function<bool()> retrava;
    std::function<void()> perdeuTrava; // the lock is no longer held
};

// The open list window of one table.
struct JANELALISTACOM {
    int nAtividade = 0;
    TIPOLISTACOM oTipo;
    QPointer<CAIXADIALOGOVORLANE> oDlg;
    QPointer<SWBROWSER> oBrw;
    SHAREDDBF* oDbf = nullptr;
    int nArea = 0;
    int nAcao = 0;             // listener on the comment table
    int nAcaoPonEx = 0;        // listener on the examiners' scores (1900, 1910)
    int nAreaPonEx = 0;        // the scores' area the score caption reads, open from its first read
    bool lLeituraExam = false; // holds the examiners' reading area (initials on every row)
    int nExLogado = 0;
    long nCorEx = 0;
    Acao bAposFim;
    std::function<void(const std::string&)> bExibeItem;
    CELULALISTA oCel;
    // The button column, top to bottom ("Fechar" last); absent ones are null.
    ROTULO* oRotPerc = nullptr;
    BOTAO* oBotPerc = nullptr;
    BOTAO* oBotPont = nullptr;
    BOTAO* oBotIntro = nullptr;
    BOTAO* oBotConCrit = nullptr;
    BOTAO* oBotConGer = nullptr;
    BOTAO* oBotCopiaUm = nullptr;
    BOTAO* oBotCopia = nullptr;
    BOTAO* oBotPVs = nullptr;
    std::vector<BOTAO*> aoBotForm;
    BOTAO* oBotFechar = nullptr;
    std::vector<BOTAO*> aoBotColuna; // every button of the column, top to bottom
    int nAtvPont = 0;                // score grid of 2100
    // The depuration window's situation column.
    MOLDURA* oGrpSit = nullptr;
    std::vector<BOTAOBITMAP*> aoBotSit;
    bool lFechada = false;
    bool lSalvando = false;
    long nRegLinha = 0; // the row's record loaded last into the cell
    bool lLinhaCarregada = false;
    std::map<int, long> aCorEx; // the owners' colours, read once
};

// The open windows (null when closed).
JANELALISTACOM* listaComInd();
JANELALISTACOM* listaComDep();
JANELALISTACOM* listaComRel();

// Row change: loads the current row into the cell (0 on an empty list).
void COMINDATZBRW();
void COMDEPATZBRW();
void COMRELATZBRW();
// The score button's caption of 1900/1910.
void COMINDATZPERC();
// The buttons' and the closing actions; false when the action stopped (a refused save, an
// empty list) or the number is unknown.
bool LCOMINDACAO(int action);
bool LCOMDEPACAO(int action);
bool LCOMRELACAO(int action);
// One situation button of the depuration window, in the frame.
BOTAOBITMAP* OBOTSITDEP(JANELALISTACOM* window, MOLDURA* frame, int situation,
                        const std::string& text, CONTROLE* above);

// The cells of the three tables as the windows build them (replaceable for tests; an empty
// one leaves the window without a cell).
using FabricaCelula =
    std::function<CELULALISTA(JANELALISTACOM& window, bool newAllowed, bool editAllowed)>;
struct FABRICASCELULA {
    FabricaCelula rex, dep, ra;
};
FABRICASCELULA& fabricasCelula();
CELULALISTA celulaListaRex(JANELALISTACOM& window, bool newAllowed, bool editAllowed);
CELULALISTA celulaListaDep(JANELALISTACOM& window, bool newAllowed, bool editAllowed);
CELULALISTA celulaListaRa(JANELALISTACOM& window, bool newAllowed, bool editAllowed);

// The message beep of the windows (16 error, 48 warning); replaceable for tests.
void instalaBipListaCom(std::function<void(int)> beep);

} // namespace vorlap
