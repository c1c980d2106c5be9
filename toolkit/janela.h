#pragma once
// Top-level windows and timers: JANELA (a container that is a form, owns windows and
// timers and carries the window side of the close protocol), the dialogs CAIXADIALOGO and
// CAIXADIALOGOVORLANE, the application window JANELAAPLICATIVO with its toolbars and work
// area AREAUTIL, and TEMPORIZADOR.
//
// Windows are placed by client geometry: nX, nY, nLarg and nAlt are the client rectangle on
// the screen, and the window manager owns the frame.

#include "toolkit/controle.h"

#include <QEventLoop>
#include <QIcon>
#include <QTimer>
#include <memory>

namespace vorlap {

class FormaC3;
class TEMPORIZADOR;

class JANELA : public CONTINENTE {
public:
    std::vector<JANELA*> aoJanela;
    std::vector<TEMPORIZADOR*> aoTimer;
    bool lCliParaTela = false;
    bool lAberta = false;
    bool lModal = false;
    bool lTestaFim = true;
    bool lC3CloseOk = false;

    int nEstado(std::optional<int> state = std::nullopt);
    void InfoDefault(JANELA* owner, double minWidthRule, double minHeightRule,
                     std::optional<int> width, std::optional<int> height, BlocoFim mayClose,
                     int frameWidth, int frameHeight, std::optional<int> borderX,
                     std::optional<int> borderY, std::optional<int> groupGapX,
                     std::optional<int> groupGapY, std::optional<int> x, std::optional<int> y,
                     bool clientCoordinates = false);
    using CONTROLE::InfoTam;
    void InfoTam(int horizontalShare, int verticalShare);
    void NovaJanela(JANELA* window);
    void ExcluiJanela(JANELA* window);
    bool lFimJanelas();
    // What the window does each time it becomes active (the examiner comes back to it: its
    // click raises it, another window of the program gives it the focus back), run from the
    // event loop just after the window system's word, never inside it. Empty: nothing.
    Acao bAoAtivar;
    // What the window keeps when the program must end with nobody to answer (the session
    // ended, the display lost): saved without a question, read from memory, showing nothing.
    // Empty for a window with nothing to keep so (what it holds is then left as after a kill).
    Acao bSalvaSemUsuario;
    // Runs the block of every window this one owns, the last opened first, then its own.
    void SalvaSemUsuario();
    int nJanelas() const { return static_cast<int>(aoJanela.size()); }
    void EscolheFoco();
    void ExibeJanelas(bool on = true);
    void NovoTemporizador(TEMPORIZADOR* timer);
    void ExcluiTemporizador(TEMPORIZADOR* timer);
    void AgendaAcao(int milliseconds, Acao block);
    JANELA* oJanelaBase() override { return this; }
    void AtzPos();
    virtual void AtzTam();
    void Centraliza();
    void InicPosTam();
    // A child needs more room than it had when the window was laid out (a label given a
    // longer text): the least sizes are computed anew and the children placed again. The
    // window grows, about its centre and within the screen, where its least size passed its
    // size; otherwise it keeps its size.
    void AcomodaFilhos();
    // The children's rules changed while the window is open (a control now placed against a
    // group that shows in place of another): the calculation order and the least sizes are
    // made anew and the children placed again. The window keeps its place; along a dimension
    // the user cannot resize it takes its least size, along another it keeps its size unless
    // that is below the least.
    void Rearranja();
    bool lFim() override;
    void Fim() override;
    virtual void FimExtra() {}
    bool lPodeFim() override;

    CONTINENTE* oContinente() const override { return nullptr; }
    JANELA* oDono() const { return static_cast<JANELA*>(oPai); }
    // The window this one was opened from, which gets the focus back when this one ends, and
    // which a dialog stays above (the window system keeps it below). Unless given before, it
    // is chosen when the window first shows: the window active then, or else the owner.
    // Neither window ends the other.
    void FicaAcimaDe(JANELA* base);
    JANELA* oBase() const { return base_.data(); }
    // The window belongs to no other on the screen: the window system neither keeps it above
    // the window it was opened from nor minimises it with that one (a notice that stays while
    // the main window is minimised). Given before the window first shows.
    void FicaIndependente();
    // Brings the open window back to the examiner, as when its button is pressed again: shown
    // again if minimised, above the others, active and with the focus.
    void Traz();
    // The examiner works in this window now: one of its buttons was pressed. A dialog opened
    // from there stays above it even when the window manager's word that it became active has
    // not reached the program yet.
    void EmUso();
    // The close now being asked was asked of the window system (the examiner's close box),
    // not by the program's own lFim or Fim.
    bool lFechoPeloSistema() const;
    void PosTam(int x, int y, int width, int height) override;
    FormaC3* forma() const;

    // The keyboard of a dialog. Enter presses the button focused, else the default button:
    // the one given here, or else the one captioned "Ok"; a control that uses Enter itself
    // (an edit box of several lines, a drawn control) keeps it. Esc presses the button given
    // here, or else the one captioned "Cancelar" or "Fechar"; without one it asks the window
    // to close as its close box does, so the may-close block has its say.
    QPointer<CONTROLE> oBotEnter, oBotEsc;
    // Esc closes a window that is not a dialog too, as its close box does, when this is set.
    bool lEscFecha = false;
    // Enter or Esc as the dialog answers them; false when it has no answer for that key.
    bool lTeclaDialogo(int key);

protected:
    // Creates the form of the window; the form keeps the window alive.
    FormaC3* criaForma(Qt::WindowFlags flags);
    // Shows the form and wires its events; runs `onFirstShow` when it first appears.
    void mostra(int state, Acao onFirstShow);
    void aplicaExib(bool on) override;
    void escolheBase();
    void aplicaBase();
    // A resizable window opened without a size of its own grows, from its least size, until
    // its tables show all their columns (up to the screen's width) and all their rows (when
    // they all fit the screen's height; else up to two thirds of it).
    void ajustaATabelas(bool width, bool height, int limitW, int limitH);

    bool atzTamOcupado_ = false;
    QEventLoop* loop_ = nullptr;
    std::vector<QPointer<TEMPORIZADOR>> agendados_;
    QPointer<JANELA> base_;
    bool independente_ = false;
    friend class FormaC3;
};

class CAIXADIALOGO : public JANELA {
public:
    Acao bAvisoTam;

    CAIXADIALOGO*
    Cria(const std::string& title, int x, int y, double minWidthRule, double minHeightRule,
         int width, int height, int kind, std::optional<int> borderX = std::nullopt,
         std::optional<int> borderY = std::nullopt, std::optional<int> groupGapX = std::nullopt,
         std::optional<int> groupGapY = std::nullopt, JANELA* owner = nullptr,
         const std::string& statusMessage = {}, BlocoFim mayClose = {}, Acao oversizeWarning = {});
    void Abre(bool modal = true, int state = 1, Acao onFirstShow = {});
};

// What the standard dialog needs of the dialog functions (saved geometry, the may-close
// wrapper, window contexts, the default font and icon, the oversize message). They install
// their implementation at start-up; until then geometry is not remembered.
class StandardDialogServices {
public:
    virtual ~StandardDialogServices() = default;
    // Saved geometry of a dialog: position always, size and state only when asked for.
    virtual void readGeometry(const std::string& id, int& x, int& y, int* width, int* height,
                              int* state);
    // The may-close answer of a standard dialog around its caller's block.
    virtual bool mayClose(const std::string& id, JANELA* dialog, const BlocoFim& callerBlock);
    virtual void registerContext(JANELA* dialog, const std::string& id);
    virtual void applyDefaultFont(JANELA* dialog);
    virtual QIcon applicationIcon();
    virtual void showInformation(const std::string& text);
};
StandardDialogServices& standardDialogServices();
void installStandardDialogServices(std::shared_ptr<StandardDialogServices> services);

class CAIXADIALOGOVORLANE : public CAIXADIALOGO {
public:
    std::string cIdent;
    CAIXADIALOGOVORLANE* Cria(const std::string& id, const std::string& title, bool widthFirst,
                              bool resizable, JANELA* owner, BlocoFim mayClose, int& state);
};

class AREAUTIL;
class BARRAMENU;

class JANELAAPLICATIVO : public JANELA {
public:
    std::vector<CONTROLE*> aoBarFer;
    CONTROLE* oArea = nullptr;
    int nDxEsq = 0, nDxDir = 0, nDySup = 0, nDyInf = 0;

    JANELAAPLICATIVO*
    Cria(const std::string& title, int x, int y, double minWidthRule, double minHeightRule,
         int width, int height, std::optional<int> borderX = std::nullopt,
         std::optional<int> borderY = std::nullopt, std::optional<int> groupGapX = std::nullopt,
         std::optional<int> groupGapY = std::nullopt, bool menu = false, JANELA* owner = nullptr,
         const std::string& statusMessage = {}, BlocoFim mayClose = {});
    AREAUTIL* CriaArea(int borderX, int borderY, int groupGapX, int groupGapY,
                       std::optional<long> background = std::nullopt,
                       const std::string& statusMessage = {});
    void DefineArea(CONTROLE* control) { oArea = control; }
    void MargensArea(int left, int right, int top, int bottom);
    void NovaBarraFerramentas(CONTROLE* toolbar);
    void RemoveBarraFerramentas(CONTROLE* toolbar);
    void FimBarrasFerramentas();
    // The menu bar along the top of the client area, above the toolbars; a new bar replaces
    // the previous one, which is destroyed (none: the window has no bar).
    void DefineBarraMenu(std::shared_ptr<BARRAMENU> bar);
    BARRAMENU* oBarraMenu() const { return barraMenu_.get(); }
    void AtzTam() override;
    void Abre(int state = 1, Acao onFirstShow = {});
    void FimExtra() override;

    // The main window: the first application window created, or the first one created after
    // the previous main window ended. When it ends, `aoFimPrincipal` runs, which ends the
    // program's event loop unless something else is installed.
    static JANELAAPLICATIVO* principal();
    static Acao& aoFimPrincipal();

private:
    bool lPrincipal_ = false;
    std::shared_ptr<BARRAMENU> barraMenu_;
};

class AREAUTIL : public CONTINENTE {
public:
    AREAUTIL* Cria(double minWidthRule, double minHeightRule, int borderX, int borderY,
                   int groupGapX, int groupGapY, std::optional<long> background,
                   JANELAAPLICATIVO* window, const std::string& statusMessage = {});
};

class TEMPORIZADOR : public QObject {
public:
    JANELA* oJanPai = nullptr;
    int nInterv = 0;
    Acao bAcao;
    bool lAtivo = false;
    QPointer<QTimer> oC3;

    TEMPORIZADOR* Cria(JANELA* window, int milliseconds, Acao action);
    int nIntervalo(std::optional<int> milliseconds = std::nullopt);
    void Ativa(bool on = true);
    void NovaAcao(Acao action);
    void Fim();

    // The action is running (its block may end the timer meanwhile).
    bool lExecutando() const { return executando_ > 0; }

private:
    void dispara();
    Acao handler_;
    int executando_ = 0;
};

// The form of a window: forwards move, resize, close and first show to its JANELA.
class FormaC3 : public QWidget {
public:
    FormaC3(JANELA* window, Qt::WindowFlags flags);
    JANELA* janela() const { return janela_; }
    bool lEventosLigados = false; // move and resize reach the window (set when opened)
    Acao bPrimeiraExibicao;       // run once when first shown

protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    QPointer<JANELA> janela_;
    bool emFechamento_ = false;
    bool fimPendente_ = false;
    friend class JANELA;
};

} // namespace vorlap
