#include "toolkit/janela.h"

#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/despacho.h"
#include "toolkit/dialogos.h"
#include "toolkit/menu.h"
#include "toolkit/metrics.h"
#include "toolkit/tabela.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>

namespace vorlap {

// --- the form ----------------------------------------------------------------------------------

namespace {

// Modal loops of the toolkit now running, and forms of ended windows waiting for all of
// them to return: a window ended inside a nested loop may still have a handler of its own
// further down the stack, so its form is released only when every modal loop is gone.
int& modalDepth() {
    static int depth = 0;
    return depth;
}

std::vector<QPointer<QWidget>>& formsWaiting() {
    static std::vector<QPointer<QWidget>> forms;
    return forms;
}

void releaseForm(QWidget* form) {
    if (modalDepth() > 0) {
        formsWaiting().emplace_back(form);
        return;
    }
    form->deleteLater();
    auto waiting = std::move(formsWaiting());
    formsWaiting().clear();
    for (auto& f : waiting)
        if (f) f->deleteLater();
}

// The toolkit window activated last, by the examiner or by the toolkit itself (the window
// system reports an activation only later).
QPointer<JANELA>& ultimaAtivada() {
    static QPointer<JANELA> w;
    return w;
}

// The windows other than the main window in the order they were last activated, the latest
// last.
std::vector<QPointer<JANELA>>& ativadasForaDaPrincipal() {
    static std::vector<QPointer<JANELA>> list;
    return list;
}

void registraAtiva(JANELA* w) {
    ultimaAtivada() = w;
    if (!w || w == JANELAAPLICATIVO::principal()) return;
    auto& list = ativadasForaDaPrincipal();
    std::erase_if(list, [w](const QPointer<JANELA>& p) { return !p || p == w; });
    list.emplace_back(w);
}

bool lVisivel(const JANELA* w) {
    return w && !w->lFinalizado && w->oC3 && w->oC3->isVisible();
}

// The window itself or, when it has ended or is hidden, the nearest one below it still shown.
JANELA* visivelAbaixo(JANELA* w) {
    for (int i = 0; w && i < 64; ++i, w = w->oBase())
        if (lVisivel(w)) return w;
    return nullptr;
}

void ativa(JANELA* w) {
    registraAtiva(w);
    w->oC3->raise();
    w->oC3->activateWindow();
    w->oC3->setFocus(Qt::ActiveWindowFocusReason);
}

// The toolkit window the examiner works in now, if any.
JANELA* janelaAtiva() {
    if (JANELA* w = visivelAbaixo(ultimaAtivada().data())) return w;
    if (auto* f = dynamic_cast<FormaC3*>(QApplication::activeWindow()))
        return visivelAbaixo(f->janela());
    return nullptr;
}

// The window in front of the main window that the examiner worked in last: the windows opened
// from the main window stand above it, and one of them is in front while the examiner goes to
// the main window's menu or toolbar. None when no such window is shown.
JANELA* janelaEmFrenteDaPrincipal(const JANELA* except) {
    const auto& list = ativadasForaDaPrincipal();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        JANELA* w = it->data();
        if (w && w != except && lVisivel(w) && !w->oC3->isMinimized()) return w;
    }
    return nullptr;
}

} // namespace

FormaC3::FormaC3(JANELA* window, Qt::WindowFlags flags) : QWidget(nullptr, flags), janela_(window) {
    window->setParent(this); // the window lives as long as its form
}

void FormaC3::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (lEventosLigados && janela_) janela_->AtzPos();
}

void FormaC3::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (lEventosLigados && janela_) janela_->AtzTam();
}

void FormaC3::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (bPrimeiraExibicao) {
        Acao once = std::move(bPrimeiraExibicao);
        bPrimeiraExibicao = nullptr; // removed before it runs
        once();
    }
}

void FormaC3::closeEvent(QCloseEvent* e) {
    QPointer<JANELA> j = janela_;
    if (!j || j->lFinalizado) {
        e->accept();
        return;
    }
    bool agreed = j->lC3CloseOk;
    if (!agreed) {
        emFechamento_ = true;
        agreed = j->lPodeFim();
        emFechamento_ = false;
    }
    if (!j) return; // ended and destroyed by the question itself
    if (!agreed && !fimPendente_) {
        e->ignore();
        return;
    }
    fimPendente_ = false;
    j->lC3CloseOk = true;
    const bool modal = j->lModal;
    j->Fim();
    e->accept();
    // A modal window's form is released by Abre once its loop has returned.
    if (!modal) releaseForm(this);
}

void FormaC3::keyPressEvent(QKeyEvent* e) {
    // Keys the focused control left unused reach the form; only dialogs answer them.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int k = e->key();
    const bool key = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape;
    if (key && mods == Qt::NoModifier && janela_ && !janela_->lFinalizado &&
        dynamic_cast<CAIXADIALOGO*>(janela_.data())) {
        QPointer<JANELA> j = janela_;
        if (j->lTeclaDialogo(k)) {
            e->accept();
            return;
        }
    }
    if (k == Qt::Key_Escape && mods == Qt::NoModifier && janela_ && !janela_->lFinalizado &&
        janela_->lEscFecha) {
        e->accept();
        close(); // as the close box: the may-close block decides
        return;
    }
    QWidget::keyPressEvent(e);
}

bool FormaC3::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && janela_ && !janela_->lFinalizado) {
        registraAtiva(janela_);
        if (janela_->bAoAtivar)
            QTimer::singleShot(0, this, [j = janela_] {
                if (j && !j->lFinalizado && j->bAoAtivar) j->bAoAtivar();
            });
    }
    if (e->type() == QEvent::StatusTip) {
        EXIBEMSGSTATUS(fromQString(static_cast<QStatusTipEvent*>(e)->tip()));
        return true;
    }
    return QWidget::event(e);
}

// --- JANELA ----------------------------------------------------------------------------------

FormaC3* JANELA::forma() const {
    return static_cast<FormaC3*>(oC3.data());
}

FormaC3* JANELA::criaForma(Qt::WindowFlags flags) {
    auto* form = new FormaC3(this, flags | Qt::Window);
    oC3 = form;
    return form;
}

int JANELA::nEstado(std::optional<int> state) {
    if (!oC3) return 0;
    if (state) {
        Qt::WindowStates s = Qt::WindowNoState;
        if (*state == 2) s = Qt::WindowMaximized;
        if (*state == 3) s = Qt::WindowMinimized;
        oC3->setWindowState(s);
    }
    const Qt::WindowStates s = oC3->windowState();
    if (s & Qt::WindowMinimized) return 3;
    if (s & Qt::WindowMaximized) return 2;
    return 1;
}

void JANELA::InfoDefault(JANELA* owner, double minWidthRule, double minHeightRule,
                         std::optional<int> width, std::optional<int> height, BlocoFim mayClose,
                         int frameWidth, int frameHeight, std::optional<int> borderX,
                         std::optional<int> borderY, std::optional<int> groupGapX,
                         std::optional<int> groupGapY, std::optional<int> x, std::optional<int> y,
                         bool clientCoordinates) {
    CONTINENTE::InfoDefault(oC3, nullptr, minWidthRule, minHeightRule, std::move(mayClose),
                            frameWidth, frameHeight, borderX, borderY, groupGapX, groupGapY);
    oPai = owner;
    if (owner) owner->NovaJanela(this);
    if (width) nLarg = *width;
    if (height) nAlt = *height;
    if (x) nX = *x;
    if (y) nY = *y;
    aoJanela.clear();
    aoTimer.clear();
    lCliParaTela = clientCoordinates;
    lAberta = lModal = lC3CloseOk = false;
    lTestaFim = true;
}

void JANELA::InfoTam(int horizontalShare, int verticalShare) {
    nFracDx = horizontalShare;
    nFracDy = verticalShare;
}

void JANELA::NovaJanela(JANELA* window) {
    aoJanela.push_back(window);
}

void JANELA::ExcluiJanela(JANELA* window) {
    auto it = std::find(aoJanela.begin(), aoJanela.end(), window);
    if (it != aoJanela.end()) aoJanela.erase(it);
}

bool JANELA::lFimJanelas() {
    while (!aoJanela.empty()) {
        JANELA* last = aoJanela.back();
        if (!last->lFim()) return false;
        if (!aoJanela.empty() && aoJanela.back() == last) aoJanela.pop_back(); // never loop
    }
    return true;
}

void JANELA::SalvaSemUsuario() {
    const std::vector<JANELA*> owned = aoJanela;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        (*it)->SalvaSemUsuario();
    if (bSalvaSemUsuario) bSalvaSemUsuario();
}

void JANELA::EscolheFoco() {
    JANELA* target = aoJanela.empty() ? this : aoJanela.front();
    if (target->oC3 && !target->lFinalizado) {
        registraAtiva(target);
        target->oC3->activateWindow();
        target->oC3->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void JANELA::aplicaExib(bool on) {
    if (oC3) oC3->setVisible(on);
}

void JANELA::ExibeJanelas(bool on) {
    const auto owned = aoJanela;
    for (JANELA* w : owned) {
        w->Exibe(on);
        w->ExibeJanelas(on);
    }
}

void JANELA::NovoTemporizador(TEMPORIZADOR* timer) {
    aoTimer.push_back(timer);
}

void JANELA::ExcluiTemporizador(TEMPORIZADOR* timer) {
    auto it = std::find(aoTimer.begin(), aoTimer.end(), timer);
    if (it != aoTimer.end()) aoTimer.erase(it);
}

void JANELA::AgendaAcao(int milliseconds, Acao block) {
    // One-shot timers are known only here: release those that have run.
    std::erase_if(agendados_, [](const QPointer<TEMPORIZADOR>& t) {
        if (!t) return true;
        if (t->oC3 || t->lExecutando()) return false;
        delete t.data();
        return true;
    });
    auto* timer = (new TEMPORIZADOR)->Cria(this, milliseconds, {});
    QPointer<TEMPORIZADOR> self = timer;
    timer->NovaAcao([self, block = std::move(block)] {
        if (self) self->Fim();
        if (block) block();
    });
    agendados_.push_back(self);
    timer->Ativa();
}

void JANELA::AtzPos() {
    if (!lAberta || !oC3) return;
    nX = oC3->geometry().x();
    nY = oC3->geometry().y();
}

void JANELA::AtzTam() {
    if (!lAberta || !oC3 || atzTamOcupado_ || lFinalizado) return;
    atzTamOcupado_ = true;
    int w = oC3->width(), h = oC3->height();
    if (nFracDx == 0 || w < nLargMin) w = nLargMin;
    if (nFracDy == 0 || h < nAltMin) h = nAltMin;
    PosTam(oC3->geometry().x(), oC3->geometry().y(), w, h);
    atzTamOcupado_ = false;
}

void JANELA::Centraliza() {
    nX = nY = POS_CENTRO;
}

void JANELA::InicPosTam() {
    const int sw = screenMetrics().screenWidth(), sh = screenMetrics().screenHeight();
    // The size the window is given (a saved geometry, a default place) bounds it as the
    // screen does.
    const int givenW = nLarg, givenH = nAlt;
    const int limitW = givenW > 0 ? std::min(givenW, sw) : sw;
    const int limitH = givenH > 0 ? std::min(givenH, sh) : sh;
    CalcTamMin();
    // Both dimensions searched: the one searched first is kept small at the cost of the other,
    // and rows that stand side by side at the least height may make the window wider than
    // it may be. The other order is tried then, and kept when it fits.
    const auto searched = [](double rule) { return rule == TAM_MINIMIZA || rule == TAM_AUTO; };
    const auto fits = [&] { return nLargMin <= limitW && nAltMin <= limitH; };
    if (!fits() && searched(nRegraLargMin) && searched(nRegraAltMin) &&
        nRegraLargMin != nRegraAltMin) {
        const auto rules = std::pair(nRegraLargMin, nRegraAltMin);
        const auto calcula = [&](double ruleW, double ruleH) {
            nRegraLargMin = ruleW;
            nRegraAltMin = ruleH;
            nLarg = givenW;
            nAlt = givenH;
            CalcTamMin();
        };
        calcula(rules.second, rules.first);
        if (!fits()) calcula(rules.first, rules.second);
    }
    const bool centreX = nX == POS_CENTRO, centreY = nY == POS_CENTRO;
    const auto place = [&] {
        if (centreX) nX = (sw - nLarg) / 2;
        if (centreY) nY = (sh - nAlt) / 2;
        // A place given before the size was known does not push a window that fits the
        // screen past its right or bottom edge.
        if (nLarg <= sw && nX + nLarg > sw) nX = sw - nLarg;
        if (nAlt <= sh && nY + nAlt > sh) nY = sh - nAlt;
        PosTam(nX, nY, nLarg, nAlt);
    };
    place();
    if (givenW <= 0 || givenH <= 0) {
        const int w = nLarg, h = nAlt;
        ajustaATabelas(givenW <= 0, givenH <= 0, limitW, limitH);
        if (nLarg != w || nAlt != h) place();
    }
    lAberta = true;
}

void JANELA::AcomodaFilhos() {
    if (lFinalizado) return;
    const int x = nX, y = nY, w = nLarg, h = nAlt;
    ZeraDimensoes();
    CalcTamMin();
    const int width = std::max(w, nLargMin), height = std::max(h, nAltMin);
    int left = x - (width - w) / 2, top = y - (height - h) / 2;
    const int sw = screenMetrics().screenWidth(), sh = screenMetrics().screenHeight();
    if (width <= sw) left = std::clamp(left, 0, sw - width);
    if (height <= sh) top = std::clamp(top, 0, sh - height);
    PosTam(left, top, width, height);
}

void JANELA::Rearranja() {
    if (lFinalizado) return;
    IniSeqCalc();
    const int x = nX, y = nY, w = nLarg, h = nAlt;
    ZeraDimensoes();
    CalcTamMin();
    PosTam(x, y, nFracDx == 0 ? nLargMin : std::max(w, nLargMin),
           nFracDy == 0 ? nAltMin : std::max(h, nAltMin));
}

namespace {
void colheTabelas(CONTROLE* c, std::vector<TABELA*>& out) {
    if (auto* t = dynamic_cast<TABELA*>(c)) out.push_back(t);
    if (auto* k = dynamic_cast<CONTINENTE*>(c))
        for (CONTROLE* f : k->aoFilho)
            if (f && !dynamic_cast<JANELA*>(f)) colheTabelas(f, out);
}
} // namespace

void JANELA::ajustaATabelas(bool width, bool height, int limitW, int limitH) {
    width = width && nFracDx != 0;
    height = height && nFracDy != 0;
    if (!width && !height) return;
    std::vector<TABELA*> tables;
    for (CONTROLE* f : aoFilho)
        if (f && !dynamic_cast<JANELA*>(f)) colheTabelas(f, tables);
    int extraW = 0, extraH = 0;
    for (const TABELA* t : tables) {
        if (t->lFinalizado) continue;
        extraW = std::max(extraW, t->nLargConteudo() - t->nLarg);
        extraH = std::max(extraH, t->nAltConteudo() - t->nAlt);
    }
    // Up to nine tenths of the screen's width, which leaves room for the window's frame.
    const int w = width ? std::max(nLarg, std::min(nLarg + extraW, limitW * 9 / 10)) : nLarg;
    // All the rows when they fit the screen; else as many as two thirds of it hold.
    int h = nAlt;
    if (height && extraH > 0)
        h = nAlt + extraH <= limitH ? nAlt + extraH : std::max(nAlt, limitH * 2 / 3);
    if (w <= nLarg && h <= nAlt) return;
    std::vector<std::pair<int, int>> before;
    for (const TABELA* t : tables)
        before.emplace_back(t->nLarg, t->nAlt);
    const int oldW = nLarg, oldH = nAlt;
    PosTam(nX, nY, w, h);
    // A dimension in which no table grew with the window (its share is fixed) stays as it was.
    bool grewW = false, grewH = false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        grewW = grewW || tables[i]->nLarg > before[i].first;
        grewH = grewH || tables[i]->nAlt > before[i].second;
    }
    if ((w > oldW && !grewW) || (h > oldH && !grewH))
        PosTam(nX, nY, grewW ? w : oldW, grewH ? h : oldH);
}

void JANELA::PosTam(int x, int y, int width, int height) {
    // The form can be dragged no smaller than the minimum, nor resized along a fixed share.
    if (oC3) {
        const bool busy = atzTamOcupado_;
        atzTamOcupado_ = true; // the size constraints resize the form: not a user's resize
        oC3->setMinimumSize(nLargMin, nAltMin);
        oC3->setMaximumSize(nFracDx == 0 && lAberta ? std::max(nLargMin, width) : QWIDGETSIZE_MAX,
                            nFracDy == 0 && lAberta ? std::max(nAltMin, height) : QWIDGETSIZE_MAX);
        atzTamOcupado_ = busy;
    }
    const bool busy = atzTamOcupado_;
    atzTamOcupado_ = true;
    CONTINENTE::PosTam(x, y, width, height);
    atzTamOcupado_ = busy;
}

bool JANELA::lPodeFim() {
    if (!lTestaFim) return true;
    if (!lFimJanelas()) return false;
    if (!CONTINENTE::lPodeFim()) return false;
    lTestaFim = false;
    return true;
}

bool JANELA::lFim() {
    if (lFinalizado) return true;
    if (!lPodeFim()) return false;
    if (oC3 && !forma()->emFechamento_ && oC3->close()) return true;
    Fim();
    return true;
}

void JANELA::Fim() {
    if (lFinalizado) return;
    const bool eraAtiva = ultimaAtivada() == this || (oC3 && QApplication::activeWindow() == oC3);
    if (!lC3CloseOk && oC3) {
        lTestaFim = false;
        if (forma()->emFechamento_) {
            // Asked from inside the form's own close question: that close ends the window.
            forma()->fimPendente_ = true;
            return;
        }
        QPointer<JANELA> self = this;
        const bool closed = oC3->close(); // the close event comes back here confirmed
        if (!self || lFinalizado || closed) return;
    }
    lC3CloseOk = true;
    while (!aoJanela.empty()) {
        JANELA* last = aoJanela.back();
        last->Fim();
        if (!aoJanela.empty() && aoJanela.back() == last) aoJanela.pop_back();
    }
    if (oC3) oC3->hide();
    while (!aoTimer.empty()) {
        TEMPORIZADOR* last = aoTimer.back();
        last->Fim();
        if (!aoTimer.empty() && aoTimer.back() == last) aoTimer.pop_back();
    }
    FimExtra();
    JANELA* owner = oDono();
    if (owner) owner->ExcluiJanela(this);
    oPai = nullptr;
    CONTINENTE::Fim();
    if (loop_) loop_->quit();
    // The focus goes back to the window this one was opened from, when the examiner was here.
    JANELA* base = visivelAbaixo(base_.data());
    if (base && base != owner) {
        if (eraAtiva) ativa(base);
    } else if (owner && !owner->lFinalizado) {
        owner->EscolheFoco();
    }
}

namespace {
// The visible and enabled push button of the form with one of the captions.
QPushButton* botaoDaForma(QWidget* form, std::initializer_list<const char*> captions) {
    if (!form) return nullptr;
    for (const char* caption : captions)
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->window() == form && b->isVisible() && b->isEnabled() &&
                b->text() == QLatin1String(caption))
                return b;
    return nullptr;
}

QPushButton* botaoDoControle(const CONTROLE* c) {
    auto* b = c ? qobject_cast<QPushButton*>(c->oC3.data()) : nullptr;
    return b && b->isVisible() && b->isEnabled() ? b : nullptr;
}

// Presses the button as a click does: the focus moves to it first, so that the control left
// behind takes its value (an edit box formats its text) before the button acts.
void pressiona(QPushButton* b) {
    QPointer<QPushButton> button = b;
    button->setFocus(Qt::OtherFocusReason);
    if (button && button->isVisible() && button->isEnabled()) button->click();
}
} // namespace

bool JANELA::lTeclaDialogo(int key) {
    QWidget* form = oC3.data();
    if (!form) return false;
    if (key == Qt::Key_Escape) {
        QPushButton* b = botaoDoControle(oBotEsc.data());
        if (!b) b = botaoDaForma(form, {"Cancelar", "Fechar"});
        if (b) {
            pressiona(b);
        } else {
            form->close(); // as the close box: the may-close block decides
        }
        return true;
    }
    auto* focused = qobject_cast<QPushButton*>(form->focusWidget());
    QPushButton* b = focused && focused->isEnabled() ? focused : botaoDoControle(oBotEnter.data());
    if (!b) b = botaoDaForma(form, {"Ok"});
    if (!b) return false;
    pressiona(b);
    return true;
}

bool JANELA::lFechoPeloSistema() const {
    const FormaC3* form = forma();
    return form && form->emFechamento_;
}

void JANELA::FicaAcimaDe(JANELA* base) {
    base_ = base != this ? base : nullptr;
    if (oC3 && oC3->isVisible()) aplicaBase();
}

void JANELA::escolheBase() {
    if (base_) return;
    JANELA* from = janelaAtiva();
    // A dialog opened from the main window's menu or toolbar serves the window in front of the
    // main window, as one opened from that window's own buttons does: it stays above it, and a
    // click in that window leaves the dialog in front. A window the examiner works in (one he
    // may size) stays beside the others.
    if (from && from == JANELAAPLICATIVO::principal() && dynamic_cast<CAIXADIALOGO*>(this) &&
        nFracDx == 0 && nFracDy == 0)
        if (JANELA* front = janelaEmFrenteDaPrincipal(this)) from = front;
    base_ = from && from != this ? from : oDono();
}

void JANELA::FicaIndependente() {
    independente_ = true;
    if (QWidget* form = oC3.data()) {
        Qt::WindowFlags flags = form->windowFlags();
        flags.setFlag(Qt::Dialog, false);
        form->setWindowFlags(flags | Qt::Window);
    }
}

void JANELA::aplicaBase() {
    if (independente_) return;
    FormaC3* form = forma();
    JANELA* base = base_.data();
    if (!form || !base || !base->oC3) return;
    QWindow* below = base->oC3->windowHandle();
    if (!below) return;
    form->winId(); // the window system's window, made now to be told what it stays above
    QWindow* mine = form->windowHandle();
    if (mine && mine != below) mine->setTransientParent(below);
}

void JANELA::Traz() {
    QWidget* w = oC3.data();
    if (!w) return;
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
    RecebeFoco();
}

void JANELA::EmUso() {
    if (!lFinalizado && oC3 && oC3->isVisible()) registraAtiva(this);
}

void JANELA::mostra(int state, Acao onFirstShow) {
    FormaC3* form = forma();
    if (!form) return;
    escolheBase();
    nEstado(state);
    form->lEventosLigados = true;
    if (onFirstShow) form->bPrimeiraExibicao = std::move(onFirstShow);
    form->show();
}

// --- CAIXADIALOGO ----------------------------------------------------------------------------

CAIXADIALOGO* CAIXADIALOGO::Cria(const std::string& title, int x, int y, double minWidthRule,
                                 double minHeightRule, int width, int height, int kind,
                                 std::optional<int> borderX, std::optional<int> borderY,
                                 std::optional<int> groupGapX, std::optional<int> groupGapY,
                                 JANELA* owner, const std::string& statusMessage, BlocoFim mayClose,
                                 Acao oversizeWarning) {
    // A dialog: the window system keeps it above the window it was opened from (aplicaBase),
    // and only above that one.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    FrameStyle style = FrameStyle::FixedDialog;
    switch (kind) {
    case 2:
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
        style = FrameStyle::ResizableDialog;
        break;
    case 3:
        style = FrameStyle::CaptionOnly;
        break;
    default:
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    }
    criaForma(flags);
    int fw = 0, fh = 0;
    screenMetrics().frameSize(style, fw, fh);
    JANELA::InfoDefault(owner, minWidthRule, minHeightRule, width, height, std::move(mayClose), fw,
                        fh, borderX, borderY, groupGapX, groupGapY, x, y, false);
    cTexto(title);
    cMensagem(statusMessage);
    bAvisoTam = std::move(oversizeWarning);
    const int share = kind == 2 ? TAM_AUTO : 0;
    InfoTam(share, share);
    return this;
}

void CAIXADIALOGO::Abre(bool modal, int state, Acao onFirstShow) {
    // A modal dialog has no minimize box. Its flags change before the window is placed: Qt
    // makes a window of new flags again and puts it back where it stood with a move, which
    // takes the place for the frame's, and a window manager then sets the frame where the
    // window was to stand (lower and further right each time a dialog comes back to its
    // remembered place).
    if (modal && oC3) oC3->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    InicPosTam();
    if ((nLarg > screenMetrics().screenWidth() || nAlt > screenMetrics().screenHeight()) &&
        bAvisoTam)
        bAvisoTam();
    if (lFinalizado || !oC3) return;
    // A dialog stays above the window it was opened from.
    escolheBase();
    aplicaBase();
    if (!modal) {
        mostra(state, std::move(onFirstShow));
        return;
    }
    lModal = true;
    oC3->setWindowModality(Qt::ApplicationModal);
    QPointer<JANELA> self = this;
    QPointer<QWidget> form = oC3;
    mostra(state, std::move(onFirstShow));
    if (self && !lFinalizado) {
        QEventLoop loop;
        loop_ = &loop;
        ++modalDepth();
        loop.exec();
        --modalDepth();
        if (self) loop_ = nullptr;
    }
    // Released when control returns to the caller's loop, so the caller may still read
    // the dialog after Abre.
    if (form) releaseForm(form);
}

// --- standard dialog -------------------------------------------------------------------------

void StandardDialogServices::readGeometry(const std::string&, int&, int&, int*, int*, int*) {}

bool StandardDialogServices::mayClose(const std::string&, JANELA* dialog,
                                      const BlocoFim& callerBlock) {
    dialog->AtzVariavel();
    return callerBlock ? callerBlock() : true;
}

void StandardDialogServices::registerContext(JANELA*, const std::string&) {}
void StandardDialogServices::applyDefaultFont(JANELA*) {}
QIcon StandardDialogServices::applicationIcon() {
    return {};
}
void StandardDialogServices::showInformation(const std::string& text) {
    notifier().warning(text);
}

namespace {
std::shared_ptr<StandardDialogServices>& dialogServicesSlot() {
    static std::shared_ptr<StandardDialogServices> s;
    return s;
}
} // namespace

StandardDialogServices& standardDialogServices() {
    auto& s = dialogServicesSlot();
    if (!s) s = criaServicosDialogo();
    return *s;
}

void installStandardDialogServices(std::shared_ptr<StandardDialogServices> services) {
    dialogServicesSlot() = std::move(services);
}

CAIXADIALOGOVORLANE* CAIXADIALOGOVORLANE::Cria(const std::string& id, const std::string& title,
                                               bool widthFirst, bool resizable, JANELA* owner,
                                               BlocoFim mayClose, int& state) {
    int x = POS_CENTRO, y = POS_CENTRO, w = 0, h = 0;
    state = 1;
    StandardDialogServices& svc = standardDialogServices();
    if (resizable)
        svc.readGeometry(id, x, y, &w, &h, &state);
    else
        svc.readGeometry(id, x, y, nullptr, nullptr, nullptr);
    cIdent = id;
    const std::string cr = "\r";
    const std::string warning =
        "A janela que será exibida a seguir aparecerá truncada e alguns campos ou botões poderão não estar visíveis."_w +
        cr + cr +
        "Para resolver esse problema, abra a janela de configurações do ambiente de trabalho (menu 'Opções', opção 'Ambiente de Trabalho') e escolha tamanhos menores para as fontes usadas no sistema."_w +
        cr + "Aumentar a resolução de vídeo do Windows também pode resolver o problema."_w + cr +
        cr + "Caso necessário, use a combinação de teclas Alt+F4 para fechar a janela truncada."_w;
    CAIXADIALOGO::Cria(
        title, x, y, widthFirst ? TAM_MINIMIZA : TAM_AUTO, widthFirst ? TAM_AUTO : TAM_MINIMIZA, w,
        h, resizable ? 2 : 1, 2, 2, 8, 8, owner, {},
        [this, id, block = std::move(mayClose)] {
            return standardDialogServices().mayClose(id, this, block);
        },
        [warning] { standardDialogServices().showInformation(warning); });
    svc.registerContext(this, id);
    if (oC3) oC3->setWindowIcon(svc.applicationIcon());
    svc.applyDefaultFont(this);
    return this;
}

// --- application window ----------------------------------------------------------------------

namespace {
QPointer<JANELAAPLICATIVO>& principalSlot() {
    static QPointer<JANELAAPLICATIVO> p;
    return p;
}
} // namespace

JANELAAPLICATIVO* JANELAAPLICATIVO::principal() {
    return principalSlot().data();
}

Acao& JANELAAPLICATIVO::aoFimPrincipal() {
    static Acao action = [] { QCoreApplication::quit(); };
    return action;
}

void JANELAAPLICATIVO::DefineBarraMenu(std::shared_ptr<BARRAMENU> bar) {
    if (barraMenu_ && barraMenu_->qBarra()) barraMenu_->qBarra()->hide();
    barraMenu_ = std::move(bar); // the old bar's widget goes once its events are done
    if (barraMenu_ && barraMenu_->qBarra() && oC3) {
        barraMenu_->qBarra()->setParent(oC3.data());
        barraMenu_->qBarra()->show();
    }
    AtzTam();
}

void JANELAAPLICATIVO::FimExtra() {
    FimBarrasFerramentas();
    barraMenu_.reset();
    if (lPrincipal_) {
        lPrincipal_ = false;
        if (Acao end = aoFimPrincipal()) end();
    }
}

JANELAAPLICATIVO* JANELAAPLICATIVO::Cria(const std::string& title, int x, int y,
                                         double minWidthRule, double minHeightRule, int width,
                                         int height, std::optional<int> borderX,
                                         std::optional<int> borderY, std::optional<int> groupGapX,
                                         std::optional<int> groupGapY, bool menu, JANELA* owner,
                                         const std::string& statusMessage, BlocoFim mayClose) {
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    // The first application window is the main one; so is the next one made after the main
    // window ended, as when a process runs the program's start more than once.
    const JANELAAPLICATIVO* current = principal();
    if (!current || !current->lPrincipal_) {
        lPrincipal_ = true;
        principalSlot() = this;
        // From now on the end of this window, not the last window closed, ends the loop.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    } else {
        // A secondary window stays above the window it was opened from, as a dialog does.
        flags |= Qt::Dialog;
    }
    criaForma(flags);
    int fw = 0, fh = 0;
    screenMetrics().frameSize(
        menu ? FrameStyle::ApplicationWithMenu : FrameStyle::ApplicationWindow, fw, fh);
    JANELA::InfoDefault(owner, minWidthRule, minHeightRule, width, height, std::move(mayClose), fw,
                        fh, borderX, borderY, groupGapX, groupGapY, x, y, false);
    cTexto(title);
    cMensagem(statusMessage);
    InfoTam(TAM_AUTO, TAM_AUTO);
    aoBarFer.clear();
    oArea = nullptr;
    nDxEsq = nDxDir = nDySup = nDyInf = 0;
    return this;
}

AREAUTIL* JANELAAPLICATIVO::CriaArea(int borderX, int borderY, int groupGapX, int groupGapY,
                                     std::optional<long> background,
                                     const std::string& statusMessage) {
    auto* area = (new AREAUTIL)
                     ->Cria(2 * borderX, 2 * borderY, borderX, borderY, groupGapX, groupGapY,
                            background, this, statusMessage);
    oArea = area;
    return area;
}

void JANELAAPLICATIVO::MargensArea(int left, int right, int top, int bottom) {
    nDxEsq = left;
    nDxDir = right;
    nDySup = top;
    nDyInf = bottom;
}

void JANELAAPLICATIVO::NovaBarraFerramentas(CONTROLE* toolbar) {
    RemoveFilho(toolbar);
    aoBarFer.push_back(toolbar);
}

void JANELAAPLICATIVO::RemoveBarraFerramentas(CONTROLE* toolbar) {
    auto it = std::find(aoBarFer.begin(), aoBarFer.end(), toolbar);
    if (it == aoBarFer.end()) return;
    aoBarFer.erase(it);
    if (aoBarFer.empty()) AtzTam();
}

void JANELAAPLICATIVO::FimBarrasFerramentas() {
    while (!aoBarFer.empty()) {
        CONTROLE* last = aoBarFer.back();
        last->Fim();
        if (!aoBarFer.empty() && aoBarFer.back() == last) aoBarFer.pop_back();
    }
}

void JANELAAPLICATIVO::AtzTam() {
    if (!lAberta || !oC3 || atzTamOcupado_ || lFinalizado) return;
    atzTamOcupado_ = true;
    int w = oC3->width(), h = oC3->height();
    if (nFracDx == 0 || w < nLargMin) w = nLargMin;
    if (nFracDy == 0 || h < nAltMin) h = nAltMin;

    const int clientWidth = w - nLargInutil;
    int menuHeight = 0;
    if (barraMenu_ && barraMenu_->qBarra()) {
        QMenuBar* menuBar = barraMenu_->qBarra();
        menuHeight = menuBar->heightForWidth(clientWidth);
        if (menuHeight <= 0) menuHeight = menuBar->sizeHint().height();
        menuBar->setGeometry(0, 0, clientWidth, menuHeight);
        menuBar->raise();
    }
    int x = 0, rowTop = menuHeight, rowsHeight = menuHeight;
    bool firstOfRow = true;
    for (CONTROLE* bar : aoBarFer) {
        bar->CalcTamMin();
        if (!firstOfRow && x + bar->nLargMin > clientWidth) {
            x = 0;
            rowTop = rowsHeight;
        }
        bar->InfoPos(POS_ESQUERDA, this, x, POS_TOPO, this, rowTop);
        bar->PosTam(x, rowTop, bar->nLarg, bar->nAlt);
        x += bar->nLarg;
        firstOfRow = false;
        rowsHeight = rowTop + bar->nAlt;
    }
    if (oArea) {
        oArea->nLarg = std::max(0, w - nLargInutil - nDxEsq - nDxDir);
        oArea->nAlt = std::max(0, h - nAltInutil - rowsHeight - nDySup - nDyInf);
        oArea->InfoPos(POS_ESQUERDA, this, nDxEsq, POS_TOPO, this, nDySup + rowsHeight);
    }
    IniSeqCalc();
    PosTam(oC3->geometry().x(), oC3->geometry().y(), w, h);
    atzTamOcupado_ = false;
}

void JANELAAPLICATIVO::Abre(int state, Acao onFirstShow) {
    InicPosTam();
    if (lFinalizado) return;
    if (!lPrincipal_) {
        escolheBase();
        aplicaBase();
    }
    mostra(state, std::move(onFirstShow));
    AtzTam();
}

AREAUTIL* AREAUTIL::Cria(double minWidthRule, double minHeightRule, int borderX, int borderY,
                         int groupGapX, int groupGapY, std::optional<long> background,
                         JANELAAPLICATIVO* window, const std::string& statusMessage) {
    adota(new QWidget(hostOf(window)));
    CONTINENTE::InfoDefault(oC3, window, minWidthRule, minHeightRule, {}, 0, 0, borderX, borderY,
                            groupGapX, groupGapY);
    cMensagem(statusMessage);
    if (background) TrocaCores(std::nullopt, background);
    return this;
}

// --- timers ----------------------------------------------------------------------------------

TEMPORIZADOR* TEMPORIZADOR::Cria(JANELA* window, int milliseconds, Acao action) {
    oJanPai = window;
    nInterv = milliseconds;
    bAcao = std::move(action);
    lAtivo = false;
    setParent(window);
    oC3 = new QTimer(window->oC3.data());
    oC3->setInterval(10000);
    QObject::connect(oC3.data(), &QTimer::timeout, this, [this] { dispara(); });
    window->NovoTemporizador(this);
    return this;
}

void TEMPORIZADOR::dispara() {
    Acao h = handler_; // the handler may be replaced or removed while it runs
    if (!h) return;
    ++executando_;
    executaBloco(h);
    --executando_;
}

void TEMPORIZADOR::Ativa(bool on) {
    if (!oC3) return;
    lAtivo = on;
    if (on) {
        handler_ = bAcao;
        oC3->setInterval(nInterv);
        oC3->start();
    } else {
        handler_ = nullptr;
        oC3->stop();
        oC3->setInterval(10000);
    }
}

int TEMPORIZADOR::nIntervalo(std::optional<int> milliseconds) {
    if (milliseconds) {
        nInterv = *milliseconds;
        if (oC3 && handler_) oC3->setInterval(nInterv);
    }
    return nInterv;
}

void TEMPORIZADOR::NovaAcao(Acao action) {
    bAcao = std::move(action);
    if (lAtivo && oC3) handler_ = bAcao;
}

void TEMPORIZADOR::Fim() {
    if (oC3) {
        Ativa(false);
        oC3->deleteLater();
        oC3 = nullptr;
    }
    lAtivo = false;
    handler_ = nullptr;
    if (oJanPai) {
        oJanPai->ExcluiTemporizador(this);
        oJanPai = nullptr;
    }
}

} // namespace vorlap
