// The record-form page: rows, layout, scrolling, hit-testing, the focus and saving protocol,
// the mouse and its capture, keys with dead-key accents, the caret and the tooltip.
#include "toolkit/tabform.h"

#include "support/devicecontext.h"
#include "support/gdi.h"
#include "support/qtext.h"
#include "support/sharedgdi.h"
#include "support/text1252.h"
#include "support/ui/window.h"
#include "toolkit/desenhado.h"
#include "toolkit/janela.h"
#include "toolkit/metrics.h"
#include "toolkit/popup.h"
#include "toolkit/recursos.h"
#include "toolkit/tabconfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vorlap {

namespace {

// The key-state word of a mouse event: left button 1, Shift 4, Ctrl 8.
int estadoMouse(const QMouseEvent* e) {
    // Only the left button is reported, and Alt and the other buttons set no bit. A left drag with
    // Ctrl held gives 1 | 8 = 9.
    int f = 0;
    if (e->buttons() & Qt::LeftButton) f |= 1;
    if (e->modifiers() & Qt::ShiftModifier) f |= 4;
    if (e->modifiers() & Qt::ControlModifier) f |= 8;
    return f;
}

// Turns Qt's modifiers into the MOD_ bits that the fields test. Meta and the keypad flag are
// dropped.
int palavraModificadores(Qt::KeyboardModifiers m) {
    int w = 0;
    if (m & Qt::ShiftModifier) w |= MOD_SHIFT;
    if (m & Qt::ControlModifier) w |= MOD_CTRL;
    if (m & Qt::AltModifier) w |= MOD_ALT;
    return w;
}

// The accent of a dead key, 0 for other keys.
char acentoDaTecla(int qtKey) {
    // The acute and the diaeresis are taken as the first character of their _w text, the same form
    // that compoe looks up in its accent list. The other three accents are plain ASCII.
    static const std::string acute = "´"_w, diaeresis = "¨"_w;
    switch (qtKey) {
    case Qt::Key_Dead_Acute:
        return acute[0];
    case Qt::Key_Dead_Circumflex:
        return '^';
    case Qt::Key_Dead_Diaeresis:
        return diaeresis[0];
    case Qt::Key_Dead_Grave:
        return '`';
    case Qt::Key_Dead_Tilde:
        return '~';
    default:
        return 0;
    }
}

// The text that an accent and the following text compose. A letter that the code page has
// with the accent replaces both; otherwise both are kept, accent first.
std::string compoe(char accent, const std::string& text) {
    // accents and table are in the same order: the accent's index a picks table[a], and the
    // letter's index k in bases picks its column. Example: '^' then "o" gives a = 1, k = 4, and
    // table[1][4] is 'ô'. Index 0 of bases is the space, and column 0 of each row is the accent
    // itself, so an accent followed by a space gives the accent alone.
    static const std::string accents = "´^¨`~"_w;
    static const std::string bases = " aeiouAEIOU";
    static const std::string table[] = {"´áéíóúÁÉÍÓÚ"_w, "^âêîôûÂÊÎÔÛ"_w, "¨äëïöüÄËÏÖÜ"_w,
                                        "`àèìòùÀÈÌÒÙ"_w, "~ã??õ?Ã??Õ?"_w};
    static const std::string cedilla = "ç"_w, cedillaUpper = "Ç"_w;
    const auto a = accents.find(accent);
    // An accent that is not in the list, or an empty text, keeps the accent in front of the text
    // as it is.
    if (a == std::string::npos || text.empty()) return std::string(1, accent) + text;
    const auto k = bases.find(text[0]);
    if (k != std::string::npos) {
        // '?' marks a letter that the row lacks. The tilde row has only a, o, A and O, so '~' then
        // "e" keeps both characters as "~e".
        const char c = table[a][k];
        if (c != '?') return std::string(1, c) + text.substr(1);
    } else if ((text[0] == 'c' || text[0] == 'C') && a == 0) {
        return (text[0] == 'c' ? cedilla : cedillaUpper) + text.substr(1);
    }
    return std::string(1, accent) + text;
}

} // namespace

// Turns a Qt key code into the vk-style number the fields test. Letters and digits become their
// uppercase ASCII code, F1 to F24 start at 112 (F5 gives 116), the keys listed below become their
// vk:: constant, and any other key gives 0. Backtab, which is what Qt reports for Shift+Tab,
// becomes Tab; the Shift bit reaches the field in the modifier word.
int teclaVirtual(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return vk::BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vk::TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::RETURN;
    case Qt::Key_Escape:
        return vk::ESCAPE;
    case Qt::Key_Space:
        return vk::SPACE;
    case Qt::Key_PageUp:
        return vk::PRIOR;
    case Qt::Key_PageDown:
        return vk::NEXT;
    case Qt::Key_End:
        return vk::END;
    case Qt::Key_Home:
        return vk::HOME;
    case Qt::Key_Left:
        return vk::LEFT;
    case Qt::Key_Up:
        return vk::UP;
    case Qt::Key_Right:
        return vk::RIGHT;
    case Qt::Key_Down:
        return vk::DOWN;
    case Qt::Key_Insert:
        return vk::INSERT;
    case Qt::Key_Delete:
        return vk::DELETE_;
    default:
        return 0;
    }
}

std::function<void()>& TABFORM::sinal() {
    // One beep action is kept for every page. It is returned by reference, so a caller can replace
    // it for the whole program.
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

TABFORMC3* TABFORM::widget() const {
    // oC3 is the widget that Cria makes, which is a TABFORMC3, so the cast holds whenever oC3 is
    // not empty.
    return static_cast<TABFORMC3*>(oC3.data());
}

// --- creation and configuration ----------------------------------------------------------

TABFORM* TABFORM::Cria(double widthRule, double heightRule, CONTINENTE* parent) {
    // The widget is made and adopted before the scroll bars, which are its children, and before
    // the fonts, which are measured from the widget's font through fontePagina. The final lEsvazia
    // sets the counters of the empty page and calls Atualiza for the first layout.
    W32GDIINI();
    auto* w = new TABFORMC3(hostOf(parent), this);
    adota(w);
    CONTROLE::InfoDefault(parent, widthRule, heightRule);
    nLargView = nAltView = 0;
    nXscroll = nYscroll = 0;
    oBarraVer = new QScrollBar(Qt::Vertical, w);
    oBarraHor = new QScrollBar(Qt::Horizontal, w);
    oBarraVer->setFocusPolicy(Qt::NoFocus);
    oBarraHor->setFocusPolicy(Qt::NoFocus);
    // Called with no argument, ScrollVer reads the new position from the bar itself.
    QObject::connect(oBarraVer.data(), &QScrollBar::valueChanged, this, [this] { ScrollVer(); });
    // The scroll bars map presses, drags and wheel turns against the page height: every row
    // is laid out before they see one.
    oBarraVer->installEventFilter(this);
    oBarraHor->installEventFilter(this);
    // A zero-interval timer fires each time the event loop is idle and runs passoOcioso. layoutAte
    // and InsereRegistro start it while rows wait to be laid out, and it is stopped once none are
    // left.
    timerLayout_ = new QTimer(this);
    timerLayout_->setInterval(0);
    QObject::connect(timerLayout_, &QTimer::timeout, this, [this] { passoOcioso(); });
    QObject::connect(oBarraHor.data(), &QScrollBar::valueChanged, this, [this] { ScrollHor(); });
    if (JANELA* base = oJanelaBase()) {
        // Each tick turns this timer off and scrolls the caret into view. AtzCursor turns it on
        // when a wanted caret lies outside the view. Without a base window there is no timer, and
        // the caret is then never scrolled to.
        oTimer = (new TEMPORIZADOR)->Cria(base, 100, [this] {
            if (oTimer) oTimer->Ativa(false);
            GaranteCursorVisivel();
        });
    }
    oRegFoco = nullptr;
    oCampoFoco = oCampoMouse = nullptr;
    lCapturado = false;
    // The height of "X" in the page font. CalcTamMin counts in it, and it is the scroll bars'
    // single step.
    nAltChr = nAltX();
    hFontePagina_ = criaFonteDe(fontePagina());
    criaFonteUsuario();
    // The page starts with a white background (0xFFFFFF); nCorFundo changes it.
    nRGBfundo = 0xFFFFFF;
    cAcento = 0;
    nLargCursor = nAltCursor = nXcursor = nYcursor = 0;
    lUsaCursor = lTemCursor = lCursorVisivel = lTemFoco = false;
    bMudaReg = nullptr;
    bAcaoDCliqEsq = nullptr;
    lEsvazia();
    return this;
}

// The comment font of the settings: {face, size, bold, italic}; what is missing or of the
// wrong kind keeps the default {"Arial", 15, false, true}.
void TABFORM::criaFonteUsuario() {
    std::string face = "Arial";
    int size = 15;
    bool bold = false, italic = true;
    Value v;
    if (SettingsTables* t = settingsTables())
        if (TabelaConfig* c = t->config(); c && c->lLeValor("FonteUsuario", v) && v.isArray()) {
            // The settings list is indexed from 1: face, size, bold, italic. An entry of the wrong
            // kind keeps its default.
            if (v.at(1).isText() && !v.at(1).text().empty()) face = v.at(1).text();
            // A size outside 1 to 200 keeps 15; a size in range is truncated, so 12.7 becomes 12.
            if (v.at(2).isNumber() && v.at(2).number() >= 1 && v.at(2).number() <= 200)
                size = static_cast<int>(v.at(2).number());
            if (v.at(3).isLogical()) bold = v.at(3).logical();
            if (v.at(4).isLogical()) italic = v.at(4).logical();
        }
    oFonteUsuario = FONTE::Cria(face, 0, -size, bold, italic, false);
    qFonteUsuario_ = oFonteUsuario->qFont();
    int xw = 0;
    // nAltChrUsuario gets the height of "X" in the comment font; the width that is measured is
    // thrown away.
    measureText("X", qFonteUsuario_, xw, nAltChrUsuario);
}

std::uintptr_t TABFORM::hFonteUsuario() const {
    return oFonteUsuario ? oFonteUsuario->hHandle() : 0;
}

// Sets the background only when a colour is given, and always answers the current one. Nothing is
// repainted here: the colour shows at the next paint.
long TABFORM::nCorFundo(std::optional<long> colour) {
    if (colour) nRGBfundo = *colour;
    return nRGBfundo;
}

void TABFORM::AcaoMudaReg(std::function<void(TABFORMREGISTRO*)> action) {
    bMudaReg = std::move(action);
}

void TABFORM::AcaoDCliqEsq(Acao action) {
    bAcaoDCliqEsq = std::move(action);
}

// A rule of 0 or more is in pixels. A negative rule above -3000 counts text heights, so -2.5 with
// h = 13 gives 32. Anything lower gives 0. h falls back to nAltX while nAltChr is not yet known.
void TABFORM::CalcTamMin() {
    const int h = nAltChr > 0 ? nAltChr : nAltX();
    auto rule = [h](double r) {
        if (r >= 0) return static_cast<int>(r);
        if (r > -3000) return static_cast<int>(-r * h);
        return 0;
    };
    nLargMin = rule(nRegraLargMin);
    nAltMin = rule(nRegraAltMin);
}

QFont TABFORM::fontePagina() const {
    return oC3 ? oC3->font() : QFont();
}

int TABFORM::nLargLinha(std::string_view line, const QFont* font) const {
    return textMeasurer().lineWidth(line, font ? *font : fontePagina());
}

// --- rows -------------------------------------------------------------------------------

void TABFORM::InsereRegistro(TABFORMREGISTRO* row, int position, bool refresh) {
    // A null row, a page that has ended, and a row already on the page are all refused, so a row
    // is never listed twice.
    if (!row || fimFeito_ || nIndRegistro(row) != 0) return;
    const int count = static_cast<int>(aoReg.size());
    // Position 0 or less becomes 1, and any position past the end appends: 9 on a page of 3 rows
    // gives 4.
    position = std::clamp(position, 1, count + 1);
    // A row appended joins the rows waiting; one put before others needs them in place.
    if (position != count + 1) completaLayout();
    row->oTabForm = this;
    row->InfoTam(1, 1, TAM_PROPRIO, 0);
    // A row appended while the page waits for a new layout, or below rows still waiting, is
    // measured when the layout reaches it, as the rows before it are: the page's width is
    // widened then if it needs more.
    const bool espera =
        position == count + 1 && (nIndMed_ < count || lRecalcPag || nIndPend_ >= 0 ||
                                  (nYscroll == 0 && nAltView > 0 && nAltPag > nAltView));
    aoReg.insert(aoReg.begin() + (position - 1), row);
    // The page owns each row exactly once. possuidos_ holds the owning pointers, while aoReg holds
    // the order.
    if (std::none_of(possuidos_.begin(), possuidos_.end(),
                     [row](const auto& p) { return p.get() == row; }))
        possuidos_.emplace_back(row);
    if (espera) {
        // Below the first screen of a page at the top it is laid out when reached, too.
        if (nIndPend_ >= 0 || !lRecalcPag) {
            // With no lazy layout running, one starts at the new row, whose top is the page's
            // current height.
            if (nIndPend_ < 0) {
                nIndPend_ = count;
                yPend_ = nAltPag;
            }
            nAltPag = estimaAltPag();
            if (timerLayout_ && !timerLayout_->isActive()) timerLayout_->start();
            lRecalcRegs = true;
        }
        if (refresh) Atualiza();
        return;
    }
    mede(row);
    ++nIndMed_;
    const int w = row->nLargMin;
    // A row wider than the common width of the rows is not placed now. It flags a recompute of
    // every row for the next PosTam, which Atualiza runs when refresh is set.
    if (nLargRegs < w) {
        lRecalcPag = true;
    } else {
        // Rows stand 2 pixels apart. The first is at y 2. An appended row goes at the page height,
        // which already counts the gap after the last row. A row between others goes 2 below the
        // bottom of the row before it: a row at y 40 that is 20 high puts the next one at 62.
        int y;
        if (position == 1)
            y = 2;
        else if (position == count + 1)
            y = nAltPag;
        else {
            const TABFORMREGISTRO* prev = aoReg[static_cast<std::size_t>(position - 2)];
            y = prev->nY + prev->nAlt + 2;
        }
        // Desloca moves by a delta, so the delta is worked out from where the row stands now to x
        // 2 and the chosen y.
        row->Desloca(2 - row->nX, y - row->nY);
        row->AtzLarg(nLargRegs);
        const int h = row->nAlt + 2;
        // Every row after the inserted one moves down by its height plus the 2-pixel gap.
        for (std::size_t i = static_cast<std::size_t>(position); i < aoReg.size(); ++i)
            aoReg[i]->Desloca(0, h);
        nAltPag += h;
        lRecalcRegs = true;
    }
    if (refresh) Atualiza();
}

void TABFORM::AdicionaRegistro(TABFORMREGISTRO* row, bool refresh) {
    InsereRegistro(row, static_cast<int>(aoReg.size()) + 1, refresh);
}

// anLargMinReg and anFreqLargMin are parallel lists: each distinct least width once, with how many
// measured rows have it. Widths 120, 120 and 90 give {120, 90} and {2, 1}. jogaFora uses the
// counts to drop a width once its last row leaves.
void TABFORM::mede(TABFORMREGISTRO* row) {
    row->CalcLargMin();
    const int w = row->nLargMin;
    auto it = std::find(anLargMinReg.begin(), anLargMinReg.end(), w);
    if (it == anLargMinReg.end()) {
        anLargMinReg.push_back(w);
        anFreqLargMin.push_back(1);
    } else {
        ++anFreqLargMin[static_cast<std::size_t>(it - anLargMinReg.begin())];
    }
}

// Takes a row off the page (geometry, references) without ending it; the rows after it move
// up unless every row is going.
void TABFORM::jogaFora(TABFORMREGISTRO* row, bool moveOthers) {
    const int i = nIndRegistro(row);
    if (i == 0) return;
    const int w = row->nLargMin;
    const int h = row->nAlt + 2;
    // Rows are measured in list order, so the row at index i has been measured exactly when i - 1
    // < nIndMed_.
    const bool medida = i - 1 < nIndMed_;
    if (medida) --nIndMed_;
    // A lazy layout that has passed this row has counted its height in yPend_, so both the next
    // index and the next top move back.
    if (nIndPend_ > i - 1) {
        --nIndPend_;
        yPend_ -= h;
    }
    // The page forgets the row as current row, as focused field and as the field under the mouse.
    // The caret and the tooltip go with it.
    if (oRegFoco == row) {
        oRegFoco = nullptr;
        oCampoFoco = nullptr;
        CursorEdicao(false);
    }
    if (oCampoFoco && oCampoFoco->oReg == row) oCampoFoco = nullptr;
    if (oCampoMouse && oCampoMouse->oReg == row) {
        oCampoMouse = nullptr;
        lCapturado = false;
        AtzDica();
    }
    aoReg.erase(aoReg.begin() + (i - 1));
    // A row never measured holds no width of the page's.
    auto it = medida ? std::find(anLargMinReg.begin(), anLargMinReg.end(), w) : anLargMinReg.end();
    if (it != anLargMinReg.end()) {
        const auto k = static_cast<std::size_t>(it - anLargMinReg.begin());
        // A width whose count reaches 0 is dropped. It no longer widens the rows when PosTam next
        // recomputes the page's width.
        if (--anFreqLargMin[k] <= 0) {
            anLargMinReg.erase(anLargMinReg.begin() + static_cast<long>(k));
            anFreqLargMin.erase(anFreqLargMin.begin() + static_cast<long>(k));
        }
    }
    // Without moveOthers the later rows keep their places; terminaLinhas uses this when every row
    // is going.
    if (moveOthers)
        for (std::size_t j = static_cast<std::size_t>(i - 1); j < aoReg.size(); ++j)
            aoReg[j]->Desloca(0, -h);
    nAltPag -= h;
    lRecalcRegs = true;
    // The page keeps the row's memory until control returns to the event loop: the caller
    // (often the row itself) may still be running.
    auto p = std::find_if(possuidos_.begin(), possuidos_.end(),
                          [row](const auto& q) { return q.get() == row; });
    if (p != possuidos_.end()) {
        terminados_.push_back(std::move(*p));
        possuidos_.erase(p);
        // The ended rows are freed on the next turn of the event loop. If a paint is running at
        // that moment they are kept, and a later clear frees them.
        QTimer::singleShot(0, this, [this] {
            if (!pintando_) terminados_.clear();
        });
    }
}

void TABFORM::ExcluiRegistro(TABFORMREGISTRO* row, bool refresh) {
    // The layout is completed first, so that the rows after this one have real positions before
    // they move up by its height. Fim runs only after the page has dropped every reference to the
    // row.
    if (!row || nIndRegistro(row) == 0) return;
    completaLayout();
    jogaFora(row);
    row->Fim();
    if (refresh) Atualiza();
}

// A changed height moves every later row by the difference: a row growing from 30 to 45 moves them
// down by 15. An unchanged height returns without repainting.
void TABFORM::RedimensionaRegistro(TABFORMREGISTRO* row) {
    const int i = nIndRegistro(row);
    if (i == 0) return;
    completaLayout();
    const int old = row->nAlt;
    row->AtzLarg(nLargRegs);
    const int d = row->nAlt - old;
    if (d == 0) return;
    nAltPag += d;
    for (std::size_t j = static_cast<std::size_t>(i); j < aoReg.size(); ++j)
        aoReg[j]->Desloca(0, d);
    lRecalcRegs = true;
    Atualiza();
}

void TABFORM::terminaLinhas() {
    // Every row goes: none is moved up for the ones after it.
    const auto rows = aoReg;
    for (TABFORMREGISTRO* r : rows) {
        jogaFora(r, false);
        r->Fim();
    }
}

// Focus first leaves the current field and row, which validates and saves the row. A refusal keeps
// the page as it is unless force is set; with force the rows end anyway.
bool TABFORM::lEsvaziaInterno(bool force) {
    if (!lPassaFocoCampo(nullptr, true) && !force) return false;
    // The rows go: none of them needs laying out any more.
    nIndPend_ = -1;
    if (timerLayout_) timerLayout_->stop();
    terminaLinhas();
    aoReg.clear();
    nIndMed_ = 0;
    anLargMinReg.clear();
    anFreqLargMin.clear();
    nLargRegs = 0;
    nAltPag = 0;
    // The sizes just used are recorded, so that the next PosTam at the same size does not flag a
    // recompute.
    nLargCalcPag = nLarg;
    nAltCalcRegs = nAlt;
    lRecalcPag = lRecalcRegs = false;
    nIndPrimRegTela = nIndUltRegTela = 0;
    oRegFoco = nullptr;
    oCampoFoco = nullptr;
    oCampoMouse = nullptr;
    lCapturado = false;
    // After Fim has run, the empty page is not laid out again.
    if (!fimFeito_) Atualiza();
    return true;
}

bool TABFORM::lEsvazia() {
    return lEsvaziaInterno(false);
}

void TABFORM::Atualiza() {
    PosTam(nX, nY, nLarg, nAlt);
}

// naoPedida_ is the opposite of pedida while the row validates. The old value is put back only if
// the page still exists, because lValidaGrava may end it.
bool TABFORM::lValida(bool pedida) {
    if (!oRegFoco) return true;
    const bool antes = naoPedida_;
    naoPedida_ = !pedida;
    QPointer<TABFORM> vivo = this;
    const bool ok = oRegFoco->lValidaGrava();
    if (vivo) naoPedida_ = antes;
    return ok;
}

int TABFORM::nIndRegistro(const TABFORMREGISTRO* row) const {
    for (std::size_t i = 0; i < aoReg.size(); ++i)
        if (aoReg[i] == row) return static_cast<int>(i) + 1;
    return 0;
}

// A binary search over the rows, which are sorted by y. Only the rows before nIndPend_ have real
// positions, so a y at or past yPend_ completes the layout first. A y in the 2-pixel gap between
// rows gives 0: with rows at 2–21 and 24–43, y 22 finds none.
int TABFORM::nIndRegistroEmY(int y) const {
    if (nIndPend_ >= 0 && y >= yPend_) const_cast<TABFORM*>(this)->completaLayout();
    std::size_t lo = 0, hi = nIndPend_ >= 0 ? static_cast<std::size_t>(nIndPend_) : aoReg.size();
    while (lo < hi) {
        const std::size_t m = (lo + hi) / 2;
        const TABFORMREGISTRO* r = aoReg[m];
        if (y < r->nY)
            hi = m;
        else if (y >= r->nY + r->nAlt)
            lo = m + 1;
        else
            return static_cast<int>(m) + 1;
    }
    return 0;
}

TABFORMCAMPO* TABFORM::oCampoEmXY(int x, int y, int* index) {
    // Window coordinates become page coordinates by removing the one-pixel frame and adding the
    // scroll: x 10 with nXscroll 30 gives px 39. Only x within the rows' span, 2 to 1 + nLargRegs,
    // is searched.
    const int px = x - 1 + nXscroll;
    const int py = y - 1 + nYscroll;
    int i = 0;
    TABFORMCAMPO* f = nullptr;
    if (px >= 2 && px <= 1 + nLargRegs) {
        i = nIndRegistroEmY(py);
        if (i > 0) f = aoReg[static_cast<std::size_t>(i - 1)]->oCampoEmXY(px, py);
    }
    if (index) *index = i;
    return f;
}

void TABFORM::GaranteRegVisivel(int index, TABFORMREGISTRO* row) {
    if (index == 0 && row) index = nIndRegistro(row);
    if (index < 1 || index > static_cast<int>(aoReg.size())) return;
    completaLayout();
    const TABFORMREGISTRO* r = aoReg[static_cast<std::size_t>(index - 1)];
    int t = nYscroll;
    // The bottom test runs before the top test, so a row taller than the view shows its top. In a
    // view 200 high, a row at y 300 that is 40 high gives t = 342 - 200 = 142.
    if (r->nY + r->nAlt + 2 > t + nAltView) t = r->nY + r->nAlt + 2 - nAltView;
    if (r->nY - 2 < t) t = r->nY - 2;
    ScrollVer(t);
}

// --- focus and saving --------------------------------------------------------------------

bool TABFORM::lPassaFocoCampo(TABFORMCAMPO* field, bool withoutFocusGrab) {
    // The order matters. The focused field must first accept losing focus; then the current row
    // must validate and save, but only when the target is another row. Only after both succeed do
    // the current row and field change.
    if (field && field->lFinalizado()) return false;
    if (!withoutFocusGrab && oC3) oC3->setFocus(Qt::OtherFocusReason);
    bool ok = !oCampoFoco || field == oCampoFoco || oCampoFoco->lAceitaPerdaFoco();
    if (!ok) return false;
    oCampoFoco = nullptr;
    TABFORMREGISTRO* target = field ? field->oReg : nullptr;
    // A target beyond the rows laid out is laid out first, so that its row has a real position.
    if (target && nIndPend_ >= 0 && nIndRegistro(target) > nIndPend_) completaLayout();
    ok = !oRegFoco || target == oRegFoco || oRegFoco->lValidaGrava();
    if (!ok) return false;
    // The row may have been taken off the page while it validated.
    if (target && (field->lFinalizado() || nIndRegistro(target) == 0)) return false;
    const bool changed = bMudaReg && target != oRegFoco;
    oRegFoco = target;
    // A field that refuses focus leaves its row current with no field focused.
    oCampoFoco = field && field->lAceitaFoco() ? field : nullptr;
    Refresca();
    if (changed) {
        // The action is copied before it is called, so it stays alive even if it replaces
        // bMudaReg.
        auto action = bMudaReg;
        action(target);
    }
    return true;
}

// On losing the keyboard focus the caret is dropped, and lPassaFocoCampo runs with the current row
// as target, without taking the widget's focus back.
void TABFORM::MudaFoco(bool gained) {
    lTemFoco = gained;
    if (!gained) {
        lUsaCursor = false;
        if (oRegFoco) lPassaFocoCampo(oRegFoco, true);
    }
    AtzCursor();
}

// Clears every reference the page holds to a field that is going away. A field that is a row still
// on the page is first taken off it.
void TABFORM::EsqueceCampo(TABFORMCAMPO* field) {
    if (auto* row = dynamic_cast<TABFORMREGISTRO*>(field); row && nIndRegistro(row) != 0)
        jogaFora(row);
    if (oCampoFoco == field) {
        oCampoFoco = nullptr;
        CursorEdicao(false);
    }
    if (oRegFoco == field) oRegFoco = nullptr;
    if (oCampoMouse == field) {
        oCampoMouse = nullptr;
        lCapturado = false;
        AtzDica();
    }
}

// --- mouse -------------------------------------------------------------------------------

// what: 0 press, 1 release, 2 enter + move
void TABFORM::passaMouse(TABFORMCAMPO* f, int x, int y, int flags, int what) {
    if (!f || f->lFinalizado()) return;
    // Field coordinates are page coordinates relative to the field's origin: window x 50 with
    // nXscroll 0 and the field at x 20 gives fx 29.
    const int fx = x - 1 + nXscroll - f->nX;
    const int fy = y - 1 + nYscroll - f->nY;
    if (what == 0)
        f->TrataPressEsq(fx, fy, flags);
    else if (what == 1)
        f->TrataSoltaEsq(fx, fy, flags);
    else {
        f->TrataEntraMouse(fx, fy, flags);
        // The move is skipped when entering ended the field.
        if (!f->lFinalizado()) f->TrataMoveMouse(fx, fy, flags);
    }
}

// Under capture the press goes to the capturing field, shifted by the capture delta, and focus
// does not change. Otherwise focus moves to the field under the mouse, and the press reaches it
// only when that move succeeded and the field is still alive and enabled. A press on empty space
// passes focus to nothing, which saves the current row.
void TABFORM::TrataPressEsq(int x, int y, int flags) {
    nXmouse = x;
    nYmouse = y;
    if (oC3) oC3->setFocus(Qt::MouseFocusReason);
    if (lCapturado && oCampoMouse) {
        oCampoMouse->TrataPressEsq(x + nDxCaptura, y + nDyCaptura, flags);
        return;
    }
    TABFORMCAMPO* f = oCampoEmXY(x, y);
    if (lPassaFocoCampo(f) && f && !f->lFinalizado() && f->lHabilitado())
        passaMouse(f, x, y, flags, 0);
}

void TABFORM::TrataSoltaEsq(int x, int y, int flags) {
    nXmouse = x;
    nYmouse = y;
    if (lCapturado && oCampoMouse) {
        oCampoMouse->TrataSoltaEsq(x + nDxCaptura, y + nDyCaptura, flags);
        return;
    }
    TABFORMCAMPO* f = oCampoEmXY(x, y);
    // A release never moves focus; it reaches an enabled field under the mouse.
    if (f && f->lHabilitado()) passaMouse(f, x, y, flags, 1);
}

void TABFORM::TrataMoveMouse(int x, int y, int flags) {
    nXmouse = x;
    nYmouse = y;
    if (lCapturado && oCampoMouse) {
        oCampoMouse->TrataMoveMouse(x + nDxCaptura, y + nDyCaptura, flags);
        return;
    }
    TABFORMCAMPO* f = oCampoEmXY(x, y);
    // oCampoMouse is set before the old field hears that the mouse left. If the leave handler
    // changed it, this move stops there. The tooltip takes the field's window rectangle.
    if (f != oCampoMouse) {
        TABFORMCAMPO* old = oCampoMouse;
        oCampoMouse = f;
        if (old && !old->lFinalizado() && old->lHabilitado()) old->TrataSaiMouse();
        if (oCampoMouse != f) return; // the leaving field changed the page
        if (!f)
            AtzDica();
        else
            AtzDica(f->cToolTip(), f->nX - nXscroll + 1, f->nY - nYscroll + 1, f->nLarg, f->nAlt);
    }
    if (f && f->lHabilitado()) passaMouse(f, x, y, flags, 2);
}

// A second capture succeeds only for the field that already holds it. The delta is the field's
// press position minus the window's; later events add it, and each scroll grows it, so the field
// keeps receiving its own coordinates.
bool TABFORM::lCapturaMouse(TABFORMCAMPO* field, int x, int y) {
    if (lCapturado) return oCampoMouse == field;
    if (field) oCampoMouse = field;
    // The widget holds the mouse from the press that asks for the capture to its release.
    lCapturado = true;
    nDxCaptura = x - nXmouse;
    nDyCaptura = y - nYmouse;
    return true;
}

void TABFORM::LiberaMouse() {
    if (!lCapturado) return;
    lCapturado = false;
    // A move at the last mouse position brings the field under the mouse, and its tooltip, up to
    // date.
    if (!fimFeito_) TrataMoveMouse(nXmouse, nYmouse, 0);
}

void TABFORM::DCliqEsq() {
    if (bAcaoDCliqEsq) {
        // The action is copied before it is called, so it survives even if it replaces
        // bAcaoDCliqEsq.
        auto action = bAcaoDCliqEsq;
        action();
    }
}

// --- keys --------------------------------------------------------------------------------

void TABFORM::TrataTecla(int key, int modifiers, const std::string& chars, char deadAccent) {
    std::string text;
    // Control characters (below 32) and DEL are dropped. A text that is one character repeated is
    // cut to one, so "aa" becomes "a".
    for (char c : chars)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) text += c;
    if (text.size() > 1 &&
        std::all_of(text.begin(), text.end(), [&](char c) { return c == text[0]; }))
        text.resize(1);
    bool produces = !text.empty();
    // A first dead key only stores its accent, and the text it produces is empty. A second dead
    // key produces both accents, so ´ then ^ types "´^". Printable text that follows a stored
    // accent is composed with it.
    if (deadAccent) {
        produces = true;
        if (!cAcento) {
            cAcento = deadAccent;
            text.clear();
        } else {
            text = std::string(1, cAcento) + deadAccent;
            cAcento = 0;
        }
    } else if (!text.empty() && cAcento) {
        text = compoe(cAcento, text);
        cAcento = 0;
    }
    // Any key hides the tooltip.
    AtzDica();
    TABFORMCAMPO* f = oCampoFoco;
    if (!f || f->lFinalizado()) return;
    // A key may carry the caret past the rows laid out (arrows, Page Down, typing).
    completaLayout();
    // The field gets the key code first. It gets the characters only if it still has focus and has
    // not ended.
    f->TrataTecla(key, modifiers);
    if (produces && f == oCampoFoco && !f->lFinalizado()) f->TrataChrs(text);
}

// --- layout and scrolling ----------------------------------------------------------------

void TABFORM::PosTam(int x, int y, int width, int height) {
    // Sizes below the minimum are raised. A changed width flags a recompute of the rows' width; a
    // changed height flags only the rows shown.
    width = std::max(width, nLargMin);
    height = std::max(height, nAltMin);
    if (width != nLargCalcPag) {
        nLargCalcPag = width;
        lRecalcPag = true;
    }
    if (height != nAltCalcRegs) {
        nAltCalcRegs = height;
        lRecalcRegs = true;
    }
    nX = x;
    nY = y;
    nLarg = width;
    nAlt = height;
    ScreenMetrics& sm = screenMetrics();
    const int vs = sm.vScrollWidth(), hs = sm.hScrollHeight();
    // The view leaves out the frame and the thickness of both scroll bars, whether or not a bar is
    // needed.
    nLargView = width - 2 - vs;
    nAltView = height - 2 - hs;
    if (lRecalcPag) {
        lRecalcPag = false;
        lRecalcRegs = true;
        // The rows' width is the view less 4 (2 pixels each side), widened to the widest measured
        // row. With a view of 400 and a widest row of 450 it is 450, and the horizontal bar ranges
        // over 450 + 4 - 400 = 54.
        int w = std::max(0, nLargView - 4);
        for (int m : anLargMinReg)
            w = std::max(w, m);
        nLargRegs = w;
        // Only the rows of the first screen are laid out now; the others wait for idle time
        // or for the first thing that reaches them. A page scrolled down is laid out whole.
        nIndPend_ = aoReg.empty() ? -1 : 0;
        yPend_ = 2;
        nAltPag = 2;
        if (nYscroll > 0)
            completaLayout();
        else
            layoutAte(std::max(2, nAltView));
    } else if (nIndPend_ >= 0) {
        // With no recompute, the waiting rows are laid out down to the bottom of the current
        // screen.
        layoutAte(nYscroll + std::max(2, nAltView));
    }
    nXscroll = std::clamp(nXscroll, 0, std::max(0, nLargRegs + 4 - nLargView));
    nYscroll = std::clamp(nYscroll, 0, std::max(0, nAltPag - nAltView));
    atzBarras();
    if (oC3) {
        const CONTINENTE* c = oContinente();
        const int cx = c ? c->nXcliente(x) : x;
        const int cy = c ? c->nYcliente(y) : y;
        // The widget's geometry is set only when it differs from the one asked for.
        if (oC3->geometry() != QRect(cx, cy, width, height))
            oC3->setGeometry(cx, cy, width, height);
    }
    Refresca();
}

// Lays out waiting rows from nIndPend_ while their top is within limit. A layout starting from row
// 0 always places at least one row. A newly measured row wider than nLargRegs restarts from row 0
// at its width, because every row above it must be laid out again at that width.
void TABFORM::layoutAte(int limit) {
    if (nIndPend_ < 0) return;
    const int n = static_cast<int>(aoReg.size());
    bool first = nIndPend_ == 0;
    bool widened = false;
    while (nIndPend_ < n && (first || yPend_ <= limit)) {
        first = false;
        TABFORMREGISTRO* r = aoReg[static_cast<std::size_t>(nIndPend_)];
        if (nIndPend_ >= nIndMed_) {
            mede(r);
            ++nIndMed_;
            if (r->nLargMin > nLargRegs) {
                // Wider than the rows laid out: they are laid out again at its width.
                nLargRegs = r->nLargMin;
                widened = first = true;
                nIndPend_ = 0;
                yPend_ = 2;
                continue;
            }
        }
        r->Desloca(2 - r->nX, yPend_ - r->nY);
        r->AtzLarg(nLargRegs);
        yPend_ += r->nAlt + 2;
        ++nIndPend_;
    }
    // Once every row is placed, nAltPag is exact; until then it is an estimate, and the idle timer
    // keeps running.
    if (nIndPend_ >= n) {
        nIndPend_ = -1;
        if (timerLayout_) timerLayout_->stop();
        nAltPag = yPend_;
    } else {
        nAltPag = estimaAltPag();
        if (timerLayout_ && !timerLayout_->isActive()) timerLayout_->start();
    }
    if (widened) {
        lRecalcRegs = true;
        // During a paint the bars and the repaint wait for the next turn of the event loop.
        if (pintando_) {
            QTimer::singleShot(0, this, [this] {
                atzBarras();
                Refresca();
            });
        } else {
            atzBarras();
            Refresca();
        }
    }
}

// The rows done took yPend_ - 2 pixels, and the rows left are scaled from that, rounded. With 10
// rows done up to yPend_ 222 and 90 left: 222 + (220 × 90 + 5) / 10 = 2202. With nothing done,
// max(1, …) keeps the division valid.
int TABFORM::estimaAltPag() const {
    // The rows waiting are taken as tall as the average of those laid out.
    const long done = std::max(1, nIndPend_);
    const long left = static_cast<long>(aoReg.size()) - nIndPend_;
    return yPend_ + static_cast<int>((static_cast<long>(yPend_ - 2) * left + done / 2) / done);
}

// With no lazy layout running, rows appended while the page waited are measured here, and one
// wider than the rows flags a recompute for the next PosTam. Otherwise every remaining row is laid
// out now; if the page height differs from its estimate, the scroll is clamped and the bars are
// set again.
void TABFORM::completaLayout() {
    // Rows appended while the page waits for a new layout are measured for it.
    while (nIndPend_ < 0 && nIndMed_ < static_cast<int>(aoReg.size())) {
        TABFORMREGISTRO* r = aoReg[static_cast<std::size_t>(nIndMed_)];
        mede(r);
        ++nIndMed_;
        if (r->nLargMin > nLargRegs) lRecalcPag = true;
    }
    if (nIndPend_ < 0) return;
    const int before = nAltPag;
    layoutAte(std::numeric_limits<int>::max());
    if (nAltPag != before) {
        nYscroll = std::clamp(nYscroll, 0, std::max(0, nAltPag - nAltView));
        lRecalcRegs = true;
        atzBarras();
    }
}

void TABFORM::passoOcioso() {
    if (nIndPend_ < 0 || fimFeito_) {
        if (timerLayout_) timerLayout_->stop();
        return;
    }
    // Layout waits while a paint runs, because it moves the rows the paint is walking; the timer
    // fires again later.
    if (pintando_) return;
    // A few milliseconds of rows at a time, so that input is never kept waiting long.
    QElapsedTimer t;
    t.start();
    while (nIndPend_ >= 0 && !t.hasExpired(8))
        layoutAte(yPend_);
    if (nIndPend_ < 0) {
        // nAltPag is exact now.
        nYscroll = std::clamp(nYscroll, 0, std::max(0, nAltPag - nAltView));
        lRecalcRegs = true;
        atzBarras();
    }
}

bool TABFORM::eventFilter(QObject* watched, QEvent* event) {
    // Only presses, wheel turns and keys on the bars complete the layout; other events pass
    // through unchanged.
    if (nIndPend_ >= 0 && (watched == oBarraVer.data() || watched == oBarraHor.data())) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            completaLayout();
            break;
        default:
            break;
        }
    }
    return CONTROLE::eventFilter(watched, event);
}

// The bars' signals are blocked while they are set, so setValue does not call back into ScrollVer
// or ScrollHor. Each range is the page less the view, or 0 when the page fits. A bar is enabled
// only when it is needed and the page is enabled.
void TABFORM::atzBarras() {
    if (!oBarraVer || !oBarraHor) return;
    ScreenMetrics& sm = screenMetrics();
    const int vs = sm.vScrollWidth(), hs = sm.hScrollHeight();
    const bool enabled = lHabilitado();
    {
        const QSignalBlocker block(oBarraVer.data());
        oBarraVer->setGeometry(nLarg - vs - 1, 1, vs, std::max(0, nAlt - 2 - hs));
        const bool need = nAltPag > nAltView;
        oBarraVer->setRange(0, need ? nAltPag - nAltView : 0);
        oBarraVer->setPageStep(std::max(1, nAltView));
        oBarraVer->setSingleStep(std::max(1, nAltChr));
        oBarraVer->setValue(nYscroll);
        oBarraVer->setEnabled(need && enabled);
    }
    {
        const QSignalBlocker block(oBarraHor.data());
        const int pageWidth = nLargRegs + 4;
        oBarraHor->setGeometry(1, nAlt - hs - 1, std::max(0, nLarg - 2 - vs), hs);
        const bool need = pageWidth > nLargView;
        oBarraHor->setRange(0, need ? pageWidth - nLargView : 0);
        oBarraHor->setPageStep(std::max(1, nLargView));
        oBarraHor->setSingleStep(std::max(1, nAltChr));
        oBarraHor->setValue(nXscroll);
        oBarraHor->setEnabled(need && enabled);
    }
}

// The layout is completed first, so that the range covers the real page height. Scrolling down by
// 30 moves a caret at y 100 to 70, and the capture delta grows by 30. When a position is given,
// the bar is moved to it without firing a signal.
void TABFORM::ScrollVer(std::optional<int> y) {
    completaLayout();
    int v = y ? *y : (oBarraVer ? oBarraVer->value() : nYscroll);
    v = std::clamp(v, 0, std::max(0, nAltPag - nAltView));
    const int d = v - nYscroll;
    if (d != 0) {
        nYcursor -= d;
        if (lCapturado) nDyCaptura += d;
        nYscroll = v;
        lRecalcRegs = true;
        Desenha();
        AtzCursor();
    }
    if (y && oBarraVer) {
        const QSignalBlocker block(oBarraVer.data());
        oBarraVer->setValue(nYscroll);
    }
}

// Unlike ScrollVer, the layout is not completed here: the width it clamps to is nLargRegs, known
// for every row laid out.
void TABFORM::ScrollHor(std::optional<int> x) {
    int v = x ? *x : (oBarraHor ? oBarraHor->value() : nXscroll);
    v = std::clamp(v, 0, std::max(0, nLargRegs + 4 - nLargView));
    const int d = v - nXscroll;
    if (d != 0) {
        nXcursor -= d;
        if (lCapturado) nDxCaptura += d;
        nXscroll = v;
        Desenha();
        AtzCursor();
    }
    if (x && oBarraHor) {
        const QSignalBlocker block(oBarraHor.data());
        oBarraHor->setValue(nXscroll);
    }
}

// --- caret and tooltip --------------------------------------------------------------------

void TABFORM::CursorEdicao(bool wanted, std::optional<int> width, std::optional<int> height,
                           std::optional<int> x, std::optional<int> y) {
    // Arguments that are left out keep the caret's previous size or place. The position is in view
    // coordinates; AtzCursor adds the frame.
    lUsaCursor = wanted;
    if (width) nLargCursor = *width;
    if (height) nAltCursor = *height;
    if (x) nXcursor = *x;
    if (y) nYcursor = *y;
    AtzCursor();
}

void TABFORM::AtzCursor() {
    // The caret counts as inside only when the whole of it lies within the view.
    const bool inside = nXcursor >= 0 && nXcursor + nLargCursor <= nLargView && nYcursor >= 0 &&
                        nYcursor + nAltCursor <= nAltView;
    // The caret is the platform's: created on the page's window while the page has the
    // keyboard focus and a field wants it in view; it keeps the size it was created with.
    QWidget* w = (oC3 && !fimFeito_) ? oC3.data() : nullptr;
    if (lUsaCursor && lTemFoco && inside && w) {
        const HWND window = hwndOf(w);
        if (!lTemCursor) lTemCursor = W32_CREATECARET(window, 0, nLargCursor, nAltCursor);
        if (lTemCursor) {
            // The caret position moves past the one-pixel frame.
            W32_SETCARETPOS(nXcursor + 1, nYcursor + 1);
            if (!lCursorVisivel) lCursorVisivel = W32_SHOWCARET(window);
        }
    } else {
        if (lCursorVisivel) {
            W32_HIDECARET(w ? hwndOf(w) : 0);
            lCursorVisivel = false;
        }
        if (lTemCursor) {
            W32_DESTROYCARET();
            lTemCursor = false;
        }
    }
    // A caret that is wanted but lies outside the view turns on the timer, which after 100 ms
    // scrolls it into view.
    if (lUsaCursor && lTemFoco && !inside && oTimer && !oTimer->lAtivo) oTimer->Ativa(true);
}

void TABFORM::GaranteCursorVisivel() {
    // Scrolls by the caret's overhang: a caret at x -15 scrolls left by 15, and a caret whose
    // right edge is at 410 in a view 400 wide scrolls right by 10.
    if (nXcursor < 0)
        ScrollHor(nXscroll + nXcursor);
    else if (nXcursor + nLargCursor > nLargView)
        ScrollHor(nXscroll + nXcursor + nLargCursor - nLargView);
    if (nYcursor < 0)
        ScrollVer(nYscroll + nYcursor);
    else if (nYcursor + nAltCursor > nAltView)
        ScrollVer(nYscroll + nYcursor + nAltCursor - nAltView);
}

void TABFORM::AtzDica(const std::string& text, int x, int y, int width, int height) {
    // Any call removes the current tooltip. Only a non-empty text on a live page makes a new one,
    // with the page's view inside the frame and the given rectangle.
    if (oDica) oDica->Fim();
    oDica = nullptr;
    if (text.empty() || !oC3 || fimFeito_) return;
    ScreenMetrics& sm = screenMetrics();
    oDica = DICAFERRAMENTA::Cria(this, text, 1, 1, nLarg - 2 - sm.vScrollWidth(),
                                 nAlt - 2 - sm.hScrollHeight(), x, y, width, height);
}

// --- painting ----------------------------------------------------------------------------

void TABFORM::Refresca() {
    if (oC3) oC3->update();
}

void TABFORM::DesenhaCampo(TABFORMCAMPO* field) {
    Desenha(nullptr, field);
}

// With a context, the whole widget is painted now. Otherwise Qt is asked for a later paint: only
// the field's visible rectangle, shifted by the frame, when the rows shown need no recompute, or
// else everything. Nothing is asked for during a paint.
void TABFORM::Desenha(TabFormDC* dc, TABFORMCAMPO* field) {
    if (!oC3 || fimFeito_) return;
    if (dc) {
        paint(*dc, QRect(0, 0, nLarg, nAlt));
        return;
    }
    if (pintando_) return;
    if (field && !lRecalcRegs) {
        QRect r(field->nX - nXscroll, field->nY - nYscroll, field->nLarg, field->nAlt);
        r = r.intersected(QRect(0, 0, nLargView, nAltView));
        if (!r.isEmpty()) oC3->update(r.translated(1, 1));
        return;
    }
    oC3->update();
}

void TABFORM::recalcVisiveis() {
    layoutAte(nYscroll + nAltView);
    lRecalcRegs = false;
    nIndPrimRegTela = nIndUltRegTela = 0;
    if (aoReg.empty()) return;
    const int last = nYscroll + nAltView - 1;
    int first = 0;
    // The first row is found by probing each y down from the top of the view, so a top that falls
    // in a gap moves on to the next row.
    for (int y = nYscroll; y <= last && first == 0; ++y)
        first = nIndRegistroEmY(y);
    if (first == 0) return;
    int i = first;
    // The last index is the first row whose bottom plus its gap passes the view's last line, or
    // the last row of the page.
    while (i < static_cast<int>(aoReg.size())) {
        const TABFORMREGISTRO* r = aoReg[static_cast<std::size_t>(i - 1)];
        if (r->nY + r->nAlt + 2 > last) break;
        ++i;
    }
    nIndPrimRegTela = first;
    nIndUltRegTela = i;
}

void TABFORM::paint(DeviceContext& dc, const QRect& dirty) {
    // pintando_ holds off relayouts, the freeing of ended rows and nested repaint requests while
    // rows draw.
    pintando_ = true;
    const HGDIOBJ light = HW32GDIHANDLE(1), dark = HW32GDIHANDLE(2);
    ScreenMetrics& sm = screenMetrics();
    dc.saveDC();
    // The sunken border, and the square between the scroll bars in the face colour.
    dc.draw3DRect(0, 0, nLarg - 1, nAlt - 1, dark, light);
    dc.fillRectColor(nLarg - 1 - sm.vScrollWidth(), nAlt - 1 - sm.hScrollHeight(), nLarg - 1,
                     nAlt - 1, W32_GETSYSCOLOR(15));
    // From here on, drawing is in view coordinates. The dirty area is clipped to the view and
    // filled with the background before the rows draw.
    dc.setViewportOrg(1, 1);
    const QRect view(0, 0, std::max(0, nLargView), std::max(0, nAltView));
    const QRect area = view.intersected(dirty.translated(-1, -1));
    if (!area.isEmpty()) {
        dc.intersectClipRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
        dc.fillRectColor(area.left(), area.top(), area.right() + 1, area.bottom() + 1, nRGBfundo);
        dc.selectObject(hFontePagina_);
        dc.setBkMode(kTransparent);
        areaPintura_ = area;
        pintaRegistros(dc, area);
    }
    dc.restoreDC();
    pintando_ = false;
    // The caret is not hidden around the painting: it is a layer of its own above the page,
    // which painting cannot damage, and hiding or showing it here would ask for another paint
    // of the area below it (every blink would then repaint the page without end). A field
    // that declares the caret while it paints has it shown by AtzCursor.
}

void TABFORM::pintaRegistros(DeviceContext& dc, const QRect& area) {
    if (lRecalcRegs) recalcVisiveis();
    if (nIndPrimRegTela == 0) return;
    for (int i = nIndPrimRegTela; i <= nIndUltRegTela; ++i) {
        TABFORMREGISTRO* r = aoReg[static_cast<std::size_t>(i - 1)];
        const QRect rr(r->nX - nXscroll, r->nY - nYscroll, r->nLarg, r->nAlt);
        // Only rows that meet the dirty area draw.
        if (rr.intersects(area)) r->Desenha(dc, nXscroll, nYscroll);
    }
    if (oRegFoco) {
        // The current row is framed by two one-pixel rectangles in the 2-pixel gap around it,
        // across the rows' full width. A row at y 50 that is 20 high, with no scroll, gives top 48
        // and bottom 71.
        const int t = 2;
        const int top = oRegFoco->nY - t - nYscroll;
        const int bottom = top + t + oRegFoco->nAlt + t - 1;
        if (top < nAltView && bottom >= 0) {
            const int left = 2 - t - nXscroll;
            const int right = left + t + nLargRegs + t - 1;
            dc.selectObject(HW32GDIHANDLE(3));
            for (int i = 0; i < t; ++i)
                dc.drawRect(left + i, top + i, right - i, bottom - i);
        }
    }
}

// --- ending ------------------------------------------------------------------------------

void TABFORM::Fim() {
    // The order matters. The timers, tooltip, caret and capture go first; then the rows are ended
    // while the page is still live. Only after that is fimFeito_ set, which makes later painting,
    // caret and tooltip calls do nothing.
    if (fimFeito_ || lFinalizado) return;
    if (timerLayout_) timerLayout_->stop();
    if (oTimer) {
        oTimer->Fim();
        oTimer = nullptr;
    }
    AtzDica();
    CursorEdicao(false, 0, 0, 0, 0);
    LiberaMouse();
    // The rows end with the page even when the current one refuses to be saved.
    if (!lEsvazia()) lEsvaziaInterno(true);
    fimFeito_ = true;
    if (auto* w = widget()) w->FimMestre();
    if (oBarraVer) oBarraVer->hide();
    if (oBarraHor) oBarraHor->hide();
    if (oFonteUsuario) oFonteUsuario->Fim();
    W32_DELETEOBJECT(hFontePagina_);
    hFontePagina_ = 0;
    W32GDIFIM();
    CONTROLE::Fim();
}

bool TABFORM::lPodeFim() {
    // A changed row is saved before the window closes; a refusal keeps the window open.
    if (!fimFeito_ && !lValida()) return false;
    // With the rows saved, the closing is decided by the base control.
    return CONTROLE::lPodeFim();
}

TABFORM::~TABFORM() {
    // If Fim never ran, only the tooltip, the page font and the GDI start are released, after the
    // widget has been told through FimMestre.
    if (auto* w = widget()) w->FimMestre();
    if (!fimFeito_) {
        if (oDica) oDica->Fim();
        if (hFontePagina_) W32_DELETEOBJECT(hFontePagina_);
        W32GDIFIM();
    }
}

// --- the widget --------------------------------------------------------------------------

TABFORMC3::TABFORMC3(QWidget* parent, TABFORM* master) : QWidget(parent), oMestre(master) {
    // Mouse tracking delivers moves with no button held, which feed the tooltip and the field
    // under the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The caret names this widget by its window id, which gives it a native window of its own;
    // the containers around it stay as they are.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
}

void TABFORMC3::paintEvent(QPaintEvent* e) {
    if (!oMestre) return;
    QPainter p(this);
    DeviceContext dc(&p);
    // Each paint event hands the page only its dirty rectangle.
    oMestre->paint(dc, e->rect());
}

void TABFORMC3::mousePressEvent(QMouseEvent* e) {
    if (oMestre && e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        oMestre->TrataPressEsq(p.x(), p.y(), estadoMouse(e));
    }
}

void TABFORMC3::mouseReleaseEvent(QMouseEvent* e) {
    if (oMestre && e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        oMestre->TrataSoltaEsq(p.x(), p.y(), estadoMouse(e));
    }
}

void TABFORMC3::mouseMoveEvent(QMouseEvent* e) {
    if (!oMestre) return;
    const QPoint p = e->position().toPoint();
    oMestre->TrataMoveMouse(p.x(), p.y(), estadoMouse(e));
}

void TABFORMC3::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click is a press too.
    if (!oMestre || e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    // The press may end the widget, so the pointer is checked before the double-click action runs.
    QPointer<TABFORMC3> self = this;
    oMestre->TrataPressEsq(p.x(), p.y(), estadoMouse(e));
    if (self && oMestre) oMestre->DCliqEsq();
}

void TABFORMC3::keyPressEvent(QKeyEvent* e) {
    if (!oMestre) return;
    // No field uses Esc: it goes on to the window, which closes as its own closing decides.
    if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        e->ignore();
        return;
    }
    // The key code, the modifiers, the text Qt produced and any dead-key accent all go to the page
    // together.
    oMestre->TrataTecla(teclaVirtual(e->key()), palavraModificadores(e->modifiers()),
                        fromQString(e->text()), acentoDaTecla(e->key()));
    e->accept();
}

void TABFORMC3::wheelEvent(QWheelEvent* e) {
    // The wheel turns the page as it turns any list: through its scroll bar, by lines, the
    // bar across for a sideways turn.
    QScrollBar* bar = nullptr;
    if (oMestre)
        bar = std::abs(e->angleDelta().x()) > std::abs(e->angleDelta().y())
                  ? oMestre->oBarraHor.data()
                  : oMestre->oBarraVer.data();
    if (bar && bar->isEnabled()) {
        QCoreApplication::sendEvent(bar, e);
        return;
    }
    e->ignore();
}

void TABFORMC3::focusInEvent(QFocusEvent*) {
    if (oMestre) oMestre->MudaFoco(true);
}

void TABFORMC3::focusOutEvent(QFocusEvent*) {
    if (oMestre) oMestre->MudaFoco(false);
}

void TABFORMC3::leaveEvent(QEvent*) {
    if (oMestre) oMestre->AtzDica();
}

bool TABFORMC3::focusNextPrevChild(bool) {
    // Returning false keeps Qt from moving focus on Tab, so the key reaches keyPressEvent.
    return false; // Tab goes to the focused field
}

} // namespace vorlap
