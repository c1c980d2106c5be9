#pragma once
// TABFORM: a scrollable page of records drawn entirely inside one widget. Each row
// (TABFORMREGISTRO) is a container of drawn fields; the page hit-tests the mouse against
// them, passes the keyboard to the field with the focus, keeps the single edit caret, shows
// tooltips and scrolls.
//
// The page carries the rule that a record is saved when the focus leaves it: before the
// focus moves to another row (or to no row) the row left is asked to validate and save
// itself (lValidaGrava); a refusal keeps it current with everything typed in it. The page
// alone moves the focus between its fields, so losing the window's keyboard focus (a dialog,
// another window) never validates and never drops text.
//
// Coordinates: client (the widget's, with a 1 px sunken border), view (client - 1) and page
// (view + scroll offsets). Rows and fields keep page coordinates.

#include "toolkit/tabformcampo.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace vorlap {

class TEMPORIZADOR;
class TABFORMC3;
class DICAFERRAMENTA;
class FONTE;

// The colour of a disabled field's or button's text (grey 160, 160, 160).
inline constexpr long kCinzaDesabilitado = 0xA0A0A0;

// Virtual-key codes that the fields receive with their keys.
namespace vk {
inline constexpr int BACK = 8;
inline constexpr int TAB = 9;
inline constexpr int RETURN = 13;
inline constexpr int ESCAPE = 27;
inline constexpr int SPACE = 32;
inline constexpr int PRIOR = 33;
inline constexpr int NEXT = 34;
inline constexpr int END = 35;
inline constexpr int HOME = 36;
inline constexpr int LEFT = 37;
inline constexpr int UP = 38;
inline constexpr int RIGHT = 39;
inline constexpr int DOWN = 40;
inline constexpr int INSERT = 45;
inline constexpr int DELETE_ = 46;
} // namespace vk

// Modifier word of the key hooks.
inline constexpr int MOD_SHIFT = 1;
inline constexpr int MOD_CTRL = 2;
inline constexpr int MOD_ALT = 4;

// The virtual-key code of a Qt key (0 for keys the page does not know).
int teclaVirtual(int qtKey);

class TABFORM : public CONTROLE {
public:
    // --- instance variables ---
    std::vector<TABFORMREGISTRO*> aoReg;
    std::vector<int> anLargMinReg, anFreqLargMin;
    int nLargRegs = 0;
    int nAltPag = 0;
    int nLargCalcPag = 0;
    int nAltCalcRegs = 0;
    bool lRecalcPag = false;
    int nLargView = 0, nAltView = 0;
    int nIndPrimRegTela = 0, nIndUltRegTela = 0;
    bool lRecalcRegs = false;
    int nXscroll = 0, nYscroll = 0;
    QPointer<QScrollBar> oBarraVer, oBarraHor;
    TEMPORIZADOR* oTimer = nullptr;
    QPointer<DICAFERRAMENTA> oDica;
    TABFORMREGISTRO* oRegFoco = nullptr;
    TABFORMCAMPO* oCampoFoco = nullptr;
    TABFORMCAMPO* oCampoMouse = nullptr;
    std::shared_ptr<FONTE> oFonteUsuario;
    bool lCapturado = false;
    int nXmouse = 0, nYmouse = 0;
    int nDxCaptura = 0, nDyCaptura = 0;
    int nAltChr = 0, nAltChrUsuario = 0;
    long nRGBfundo = 0xFFFFFF;
    char cAcento = 0; // pending dead-key accent, 0 for none
    int nLargCursor = 0, nAltCursor = 0;
    int nXcursor = 0, nYcursor = 0;
    bool lUsaCursor = false, lTemCursor = false, lCursorVisivel = false, lTemFoco = false;
    std::function<void(TABFORMREGISTRO*)> bMudaReg;
    Acao bAcaoDCliqEsq;

    ~TABFORM() override;

    // --- methods ---
    TABFORM() = default;
    // The user font is the setting "FonteUsuario" {face, size, bold, italic} of "Config"
    // (the program's default {"Arial", 15, false, true} while there is none).
    TABFORM* Cria(double widthRule, double heightRule, CONTINENTE* parent);
    long nCorFundo(std::optional<long> colour = std::nullopt);
    void AcaoMudaReg(std::function<void(TABFORMREGISTRO*)> action);
    void AcaoDCliqEsq(Acao action);
    bool lEsvazia();
    void InsereRegistro(TABFORMREGISTRO* row, int position, bool refresh = true);
    void AdicionaRegistro(TABFORMREGISTRO* row, bool refresh = true);
    void ExcluiRegistro(TABFORMREGISTRO* row, bool refresh = true);
    void RedimensionaRegistro(TABFORMREGISTRO* row);
    void Atualiza();
    // Saves the current row (its lValidaGrava). `pedida`: the examiner asked for this save (a
    // save button); otherwise the save comes first in another action (a button that prints,
    // scores or closes), and while it runs lGravacaoNaoPedida answers true.
    bool lValida(bool pedida = false);
    // A save runs that the examiner did not ask for: the row stays on the screen as he typed
    // it (what it stores may be trimmed), since he goes on typing there.
    bool lGravacaoNaoPedida() const { return naoPedida_; }
    bool lPassaFocoCampo(TABFORMCAMPO* field, bool withoutFocusGrab = false);
    void GaranteRegVisivel(int index = 0, TABFORMREGISTRO* row = nullptr);
    void ScrollVer(std::optional<int> y = std::nullopt);
    void ScrollHor(std::optional<int> x = std::nullopt);
    void TrataPressEsq(int x, int y, int flags);
    void TrataSoltaEsq(int x, int y, int flags);
    void TrataMoveMouse(int x, int y, int flags);
    bool lCapturaMouse(TABFORMCAMPO* field, int x, int y);
    void LiberaMouse();
    // A key: its virtual-key code, the modifier word, the characters the keyboard produced
    // for it, and whether it was a dead key (then `accent` is its accent character).
    void TrataTecla(int key, int modifiers, const std::string& chars, char deadAccent = 0);
    void DCliqEsq();
    int nIndRegistro(const TABFORMREGISTRO* row) const;
    int nIndRegistroEmY(int y) const;
    TABFORMCAMPO* oCampoEmXY(int x, int y, int* index = nullptr);
    void PosTam(int x, int y, int width, int height) override;
    void PosTam() { PosTam(nX, nY, nLarg, nAlt); }
    void Desenha(TabFormDC* dc = nullptr, TABFORMCAMPO* field = nullptr);
    void DesenhaCampo(TABFORMCAMPO* field);
    void MudaFoco(bool gained);
    void CursorEdicao(bool wanted, std::optional<int> width = std::nullopt,
                      std::optional<int> height = std::nullopt, std::optional<int> x = std::nullopt,
                      std::optional<int> y = std::nullopt);
    void AtzCursor();
    void GaranteCursorVisivel();
    void AtzDica(const std::string& text = {}, int x = 0, int y = 0, int width = 0, int height = 0);
    void Fim() override;
    bool lPodeFim() override;
    void CalcTamMin() override;
    void Refresca() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Rows below the first screen of a new layout are laid out in idle time; until then the
    // page height is an estimate. A row appended to such a page is measured (its minimum
    // width) only when the layout reaches it, and widens every row then if it is the widest.
    // Everything that reaches those rows (scrolling, hit tests below them, keys, focus moves
    // into them, inserting, removing, resizing) first lays them all out, so what it sees is
    // exact. True while rows wait.
    bool lLayoutPendente() const { return nIndPend_ >= 0; }
    // Lays out every row still waiting (nothing when none waits).
    void completaLayout();

    // --- services for fields ---
    // Width of one line (no line breaks) in a font; the page's font without one.
    int nLargLinha(std::string_view line, const QFont* font = nullptr) const;
    QFont fontePagina() const;
    // The user font for measuring, and the drawing objects of both fonts.
    const QFont& fonteUsuario() const { return qFonteUsuario_; }
    std::uintptr_t hFontePagina() const { return hFontePagina_; }
    std::uintptr_t hFonteUsuario() const;
    // The part of the view being painted, in view coordinates (fields skip what lies outside).
    const QRect& areaPintura() const { return areaPintura_; }
    // A field ended: the page drops every reference to it.
    void EsqueceCampo(TABFORMCAMPO* field);
    // The caret in view coordinates (the platform caret stands one pixel further, in client
    // coordinates).
    QRect retCursor() const { return QRect(nXcursor, nYcursor, nLargCursor, nAltCursor); }
    // Beeps (a refused clipboard operation); replaceable for tests.
    static std::function<void()>& sinal();
    TABFORMC3* widget() const;

private:
    void paint(DeviceContext& dc, const QRect& dirty);
    void pintaRegistros(DeviceContext& dc, const QRect& dirty);
    void criaFonteUsuario();
    void recalcVisiveis();
    void atzBarras();
    void passaMouse(TABFORMCAMPO* f, int x, int y, int flags, int what);
    bool lEsvaziaInterno(bool force);
    void terminaLinhas();
    void jogaFora(TABFORMREGISTRO* row, bool moveOthers = true);
    // Measures a row (its minimum width) and counts its width among the page's.
    void mede(TABFORMREGISTRO* row);
    // Lays out waiting rows while the next one starts at or above page y `limit`.
    void layoutAte(int limit);
    void passoOcioso();
    int estimaAltPag() const;

    bool naoPedida_ = false;
    int nIndPend_ = -1; // 0-based index of the first row waiting, -1 when none waits
    int nIndMed_ = 0;   // 0-based index of the first row not measured yet (the rows after it
                        // are not measured either); the row count when every row is
    int yPend_ = 0;     // page y where that row goes
    QTimer* timerLayout_ = nullptr;

    std::vector<std::unique_ptr<TABFORMREGISTRO>> possuidos_;
    std::vector<std::unique_ptr<TABFORMREGISTRO>> terminados_;
    bool pintando_ = false;
    bool fimFeito_ = false;
    QFont qFonteUsuario_;
    std::uintptr_t hFontePagina_ = 0;
    QRect areaPintura_;
    friend class TABFORMC3;
};

// The page's widget: paints through its master and feeds it the mouse, keys and focus.
class TABFORMC3 : public QWidget {
public:
    TABFORM* oMestre = nullptr;

    TABFORMC3(QWidget* parent, TABFORM* master);
    void FimMestre() { oMestre = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
};

} // namespace vorlap
