/*
 * Drives the real program inside the test process, as a user would. The constructor prepares a
 * program folder, writes the settings, installs a window event filter and a 15 ms timer, then
 * starts the program. Every step (menu, barra, executa) goes through mede: it presses from a
 * nested event loop, settles the queue, and gathers the windows that came up. On each timer tick,
 * tique answers the active modal window, using the first matching rule or else
 * Janela::respondePadrao, and logs it in vistos_. FiltroJanelas logs every window shown in
 * mostradas_. Janela holds its widget through a QPointer, so every call on a destroyed window does
 * nothing, and its copies share one pressionado string.
 */
#include "programa/tests/percurso.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/comentarios/comentario.h"
#include "data/comentarios/comrexdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "shell/aplicativo.h"
#include "shell/janelaprincipal.h"
#include "shell/servicos.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/bitmap.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/menu.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace vorlap::percurso {

namespace fs = std::filesystem;

namespace {

// A caption as the user reads it: the doubled "&" of the menus and the access-key marks of the
// system's buttons undone.
std::string legivel(const QString& text) {
    // Builds a new string. A pair "&&" yields one literal '&'; a lone '&' (an access-key mark) is
    // dropped, and so is a trailing one. For example, "S&alvar && Sair" becomes "Salvar & Sair".
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return fromQString(out);
}

// The entry's text matches the caption: whole, before its tab, or after its step number.
bool confere(const std::string& text, const std::string& caption) {
    if (text == caption) return true;
    const auto tab = text.find('\t');
    if (tab != std::string::npos && text.substr(0, tab) == caption) return true;
    // Worked case: "3. Abrir\tCtrl+A" against "Abrir". It is not equal, and the text before the
    // tab is "3. Abrir". The prefix "3" is all digits, so the recursion tests "Abrir\tCtrl+A",
    // whose text before the tab matches. dot > 0 demands at least one digit.
    const auto dot = text.find(". ");
    if (dot != std::string::npos && dot > 0 &&
        std::all_of(text.begin(), text.begin() + static_cast<long>(dot),
                    [](char c) { return c >= '0' && c <= '9'; }))
        return confere(text.substr(dot + 2), caption);
    return false;
}

// Types text into a widget: ASCII through key clicks, other characters as key events carrying
// their text.
void teclas(QWidget* w, const std::string& text) {
    // Works byte by byte. A byte of 128 or more is one Windows-1252 character, sent as a key event
    // with no key code, so the widget inserts it from the event's text alone.
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 128) {
            QTest::keyClick(w, c);
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, toQString(std::string(1, c)),
                                Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, toQString(std::string(1, c)),
                                Qt::NoModifier);
        }
    }
}

// Windows a user can see: neither menus nor tool tips.
bool ehJanela(QWidget* w) {
    // The same window test as the Hide branch of FiltroJanelas, plus visibility.
    if (!w || !w->isWindow() || !w->isVisible()) return false;
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) return false;
    return qobject_cast<QMenu*>(w) == nullptr;
}

// QPointer entries let later comparisons in mede survive windows deleted in the meantime.
std::vector<QPointer<QWidget>> janelasVisiveis() {
    std::vector<QPointer<QWidget>> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (ehJanela(w)) out.emplace_back(w);
    return out;
}

// Records every window as it appears.
class FiltroJanelas : public QObject {
public:
    // out_ refers to Programa::mostradas_. filtro_ is declared after it, so the filter is
    // destroyed first, and the destructor removes it from qApp before that.
    explicit FiltroJanelas(std::vector<Visto>& out) : out_(out) {}
    // Called with every window as it hides, its controls still in place.
    std::function<void(QWidget*)> aoEsconder;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide && aoEsconder && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            const Qt::WindowType type = w->windowType();
            // The same test as ehJanela, but without isVisible, which a widget already hiding
            // would fail.
            if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop &&
                !qobject_cast<QMenu*>(w))
                aoEsconder(w);
        }
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (ehJanela(w)) {
                Janela j(w);
                Visto v;
                v.titulo = j.titulo();
                v.ident = j.ident();
                v.texto = j.texto();
                v.geometria = j.geometria();
                v.naTela = j.naTela();
                // Shown windows are not answered here; only whether they are modal is kept.
                v.resposta = w->isModal() ? "modal" : "aberta";
                out_.push_back(v);
            }
        }
        // Returns false so the event still reaches its window; the filter only observes.
        return false;
    }

private:
    std::vector<Visto>& out_;
};

// A single slot shared by every Programa: the constructor sets it and the destructor clears it.
// The QPointer goes null when the main window is deleted, which makes encerrado() true.
QPointer<JANELAAPLICATIVO>& principalAtual() {
    static QPointer<JANELAAPLICATIVO> p;
    return p;
}

} // namespace

std::vector<std::string> entradaQueComeca(const Programa& p, const std::string& menu,
                                          const std::string& inicio) {
    // path[0] is the top menu; every path from listaAcoes has at least one caption. rfind(inicio,
    // 0) == 0 tests that the last caption starts with inicio, so an empty inicio takes the first
    // enabled entry of that menu.
    for (const auto& [path, enabled] : p.entradasDoMenu())
        if (enabled && path[0] == menu && path.back().rfind(inicio, 0) == 0) return path;
    return {};
}

// --- waiting -----------------------------------------------------------------------------------

bool espera(const std::function<bool()>& condicao, int milissegundos) {
    // Each pass handles up to 20 ms of events and also deletes what was marked by deleteLater, so
    // QPointers watched by the condition turn null. The condition is tested once more at the
    // deadline, so a state reached in the last pass still counts.
    QElapsedTimer clock;
    clock.start();
    while (!condicao()) {
        if (clock.elapsed() > milissegundos) return condicao();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qSleep(2);
    }
    return true;
}

// A do-while loop, so even 0 ms processes one round of events.
void aguarda(int milissegundos) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (clock.elapsed() < milissegundos);
}

// Ends when a dispatch pass delivers nothing, returning true. It returns false when the deadline
// passes after a pass that did deliver. Without a dispatcher there is nothing to run, so it
// returns true at once. processEvents is called without WaitForMoreEvents, so it never blocks.
bool assenta(int milissegundos) {
    QElapsedTimer clock;
    clock.start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return true;
    for (;;) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // True when it delivered something: what that posted is looked at in the next turn.
        if (!dispatcher->processEvents(QEventLoop::AllEvents)) return true;
        if (clock.elapsed() > milissegundos) return false;
    }
}

// --- a window ----------------------------------------------------------------------------------

JANELA* Janela::janela() const {
    // Only widgets that are FormaC3 carry a program window; the system's dialogs give null.
    auto* form = dynamic_cast<FormaC3*>(w_.data());
    return form ? form->janela() : nullptr;
}

std::string Janela::titulo() const {
    return w_ ? fromQString(w_->windowTitle()) : std::string();
}

std::string Janela::ident() const {
    auto* d = dynamic_cast<CAIXADIALOGOVORLANE*>(janela());
    return d ? d->cIdent : std::string();
}

// Gathers all labels first, then the read-only plain-text edits, each in findChildren order; blank
// texts are skipped. isVisibleTo(w_) judges visibility relative to the window, so it works while
// the window itself is hiding.
std::string Janela::texto() const {
    if (!w_) return {};
    std::string out;
    auto junta = [&out](const QString& t) {
        if (t.trimmed().isEmpty()) return;
        if (!out.empty()) out += '\n';
        out += fromQString(t);
    };
    for (QLabel* l : w_->findChildren<QLabel*>())
        if (l->isVisibleTo(w_)) junta(l->text());
    for (QPlainTextEdit* e : w_->findChildren<QPlainTextEdit*>())
        if (e->isVisibleTo(w_) && e->isReadOnly()) junta(e->toPlainText());
    return out;
}

std::vector<std::string> Janela::botoes() const {
    std::vector<std::string> out;
    if (!w_) return out;
    for (QPushButton* b : w_->findChildren<QPushButton*>())
        if (b->isVisibleTo(w_)) out.push_back(legivel(b->text()));
    return out;
}

QRect Janela::geometria() const {
    return w_ ? w_->geometry() : QRect();
}

// A missing window counts as on the screen, so a closed one is never reported as off it. Example:
// 100,100 800x600 on a 1920x1080 screen is inside; x = -5 is not, since the whole rectangle must
// fit.
bool Janela::naTela() const {
    if (!w_) return true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The program places the client area; the frame is the window manager's.
    return screen && screen->geometry().contains(geometria());
}

// The first matching button in findChildren order wins. The caption is recorded before click(),
// because the click can open a modal window whose nested loop runs before click() returns.
bool Janela::pressiona(const std::string& caption) const {
    if (!w_) return false;
    for (QPushButton* b : w_->findChildren<QPushButton*>())
        if (legivel(b->text()) == caption && b->isVisibleTo(w_) && b->isEnabled()) {
            *pressionado = caption;
            // A click that leaves the focus where it is, as the user's mouse does when the
            // window manager is slow to move it.
            b->click();
            return true;
        }
    return false;
}

// Tool tips pass through legivel too. Unlike pressiona, this is a real mouse click at the
// control's centre, so focus moves as it would for a user.
bool Janela::clica(const std::string& dica) const {
    if (!w_) return false;
    for (QWidget* c : w_->findChildren<QWidget*>())
        if (legivel(c->toolTip()) == dica && c->isVisibleTo(w_) && c->isEnabled()) {
            *pressionado = dica;
            QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
            return true;
        }
    return false;
}

// Keys go to the focused control, or to the window itself when nothing has focus.
void Janela::digitaNoFoco(const std::string& text) const {
    if (!w_) return;
    QWidget* target = w_->focusWidget();
    teclas(target ? target : w_.data(), text);
}

// For example, Qt::Key_Return is recorded as its QKeySequence name, "Return".
void Janela::tecla(int key) const {
    if (!w_) return;
    QWidget* target = w_->focusWidget();
    *pressionado = fromQString(QKeySequence(key).toString());
    QTest::keyClick(target ? target : w_.data(), static_cast<Qt::Key>(key));
}

// The object name is read as Latin-1. Visibility is not checked, only presence and being enabled.
bool Janela::digita(const std::string& objectName, const std::string& text) const {
    if (!w_) return false;
    auto* e = w_->findChild<QLineEdit*>(QString::fromLatin1(objectName.c_str()));
    if (!e || !e->isEnabled()) return false;
    e->setFocus();
    e->selectAll();
    // Clears the old text through the keyboard, so the edit's own key handling runs as it would
    // for the user.
    QTest::keyClick(e, Qt::Key_Delete);
    teclas(e, text);
    return true;
}

// Answers how many edits were filled; edits holding only spaces count as empty.
int Janela::preencheVazios(const std::string& text) const {
    if (!w_) return 0;
    int n = 0;
    for (QLineEdit* e : w_->findChildren<QLineEdit*>())
        if (e->isVisibleTo(w_) && e->isEnabled() && !e->isReadOnly() &&
            e->text().trimmed().isEmpty()) {
            e->setFocus();
            teclas(e, text);
            ++n;
        }
    return n;
}

// within is searched for by object name anywhere below the window. Visibility is not checked.
bool Janela::escolhe(const std::string& caption, const std::string& within) const {
    if (!w_) return false;
    QWidget* root = w_;
    if (!within.empty()) {
        root = w_->findChild<QWidget*>(QString::fromLatin1(within.c_str()));
        if (!root) return false;
    }
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QRadioButton*>(b) && !qobject_cast<QCheckBox*>(b)) continue;
        if (legivel(b->text()) == caption && b->isEnabled()) {
            // click() toggles a check box, so a box that is already ticked gets unticked.
            b->click();
            return true;
        }
    }
    return false;
}

// Uses the printer list "printers" and the name box "filename" inside Qt's print dialog. Because
// the loop does not stop, the last entry containing "PDF" is the one chosen. The dialog is
// accepted even when neither control exists.
bool Janela::escolhePdf(const std::string& file) const {
    auto* dialog = qobject_cast<QPrintDialog*>(w_.data());
    if (!dialog) return false;
    if (auto* printers = dialog->findChild<QComboBox*>("printers"))
        for (int i = 0; i < printers->count(); ++i)
            if (printers->itemText(i).contains("PDF")) printers->setCurrentIndex(i);
    if (auto* name = dialog->findChild<QLineEdit*>("filename")) name->setText(toQString(file));
    *pressionado = "PDF";
    dialog->accept();
    return true;
}

namespace {

// The path typed into the file dialog's name box, the dialog showing the folder that holds it,
// and the dialog confirmed. Typed, not selected: QFileDialog::selectFile leaves the box alone
// while it has the keyboard focus, which it has or not by when the window system activated the
// dialog.
bool escolheCaminho(QWidget* w, const std::string& path) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!name) return false;
    // Opens the folder that holds the path, so the dialog resolves the typed name there.
    dialog->setDirectory(toQString(fromPath(toPath(path).parent_path())));
    name->setText(toQString(path));
    static_cast<QDialog*>(dialog)->accept();
    return true;
}

} // namespace

bool Janela::escolhePasta(const std::string& folder) const {
    *pressionado = "pasta escolhida";
    return escolheCaminho(w_.data(), folder);
}

bool Janela::escolheArquivo(const std::string& file) const {
    *pressionado = "arquivo escolhido";
    return escolheCaminho(w_.data(), file);
}

void Janela::fecha() const {
    if (!w_) return;
    *pressionado = "fechada";
    w_->close();
}

// Captions are tried in this order, so a window with both "Ok" and "Cancelar" gets "Cancelar". A
// QDialog with none of them (the system's file or print dialog) is rejected; any other window is
// closed.
std::string Janela::respondePadrao() const {
    if (!w_) return {};
    for (const char* caption : {"Não", "Cancelar", "Fechar", "Ok"})
        if (pressiona(fromUtf8(caption))) return fromUtf8(caption);
    if (auto* d = qobject_cast<QDialog*>(w_.data())) {
        *pressionado = "recusada";
        d->reject();
        return "recusada";
    }
    fecha();
    return "fechada";
}

// --- what was seen -----------------------------------------------------------------------------

std::string Visto::resumo() const {
    // Example: titulo "Aviso", no ident, texto "Salvo", resposta "Ok" gives [Aviso] "Salvo" -> Ok,
    // converted to UTF-8 as a whole at the end.
    std::string out = "[" + titulo + (ident.empty() ? "" : " / " + ident) + "]";
    if (!texto.empty()) out += " \"" + texto + "\"";
    out += " -> " + resposta;
    if (!naTela) out += " (fora da tela)";
    return toUtf8(out);
}

std::string resumo(const std::vector<Visto>& vistos) {
    std::string out;
    for (const Visto& v : vistos)
        out += "\n  " + v.resumo();
    return out;
}

// Entries are joined with "; ". "(nada)" means the press happened and nothing came up or stayed.
std::string Passo::resumo() const {
    if (!pressionado) return "(não pressionado)"_w;
    std::string out;
    for (const Visto& v : modais)
        out += (out.empty() ? "" : "; ") + v.resumo();
    for (const Janela& j : janelas) {
        const QRect g = j.geometria();
        out += (out.empty() ? "" : "; ") + ("janela [" + toUtf8(j.titulo()) + "]");
        if (!j.naTela())
            out += " fora da tela em " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
                   std::to_string(g.width()) + "x" + std::to_string(g.height());
    }
    if (encerrou) out += (out.empty() ? "" : "; ") + std::string("encerrou");
    return out.empty() ? "(nada)" : out;
}

// --- the program -------------------------------------------------------------------------------

struct Programa::Pasta {
    // Owns the temporary program folder for as long as the Programa that made it.
    test::TempDir dir;
};

Programa::Programa(Opcoes opcoes) {
    // A temporary folder is made only when the options give none. skip_existing leaves files
    // already in a given folder untouched.
    if (opcoes.pasta.empty()) pastaTemp_ = std::make_unique<Pasta>();
    const fs::path dir = pastaTemp_ ? pastaTemp_->dir.path() : toPath(opcoes.pasta);
    fs::copy_file(VORLAP_RECURSOS_CIP, dir / "Recursos.cip", fs::copy_options::skip_existing);
    fs::copy_file(VORLAP_TENPAK_LIB, dir / "libTenpak.so", fs::copy_options::skip_existing);
    pasta_ = fromPath(dir);

    // No sink: every message is a window.
    installMessageSink({});
    // The main window's end does not quit a loop: the test runs none.
    JANELAAPLICATIVO::aoFimPrincipal() = [] {};

    {
        // The settings object lives only in this block; the flags are written first, then each
        // pair of opcoes.config in order.
        CONFIGDBF config;
        config.Cria("Config", pasta_, 16, 200);
        config.NovoValor("UsaTabForm", opcoes.usaTabForm);
        config.NovoValor("ExibeDica", opcoes.exibeDica);
        for (const auto& [key, value] : opcoes.config)
            config.NovoValor(key, value);
    }
    table::closeAllAreas();

    // Installed on qApp before the start, so the program's first windows are recorded too.
    filtro_ = std::make_unique<FiltroJanelas>(mostradas_);
    qApp->installEventFilter(filtro_.get());

    // The timer fires only while events are processed: inside espera, assenta, mede's loop, or a
    // modal loop of the program. That is how a dialog opened by a press gets answered while the
    // press is still running.
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(15);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { tique(); });
    timer_->start();

    // The program file is stamped with the standard edition.
    NTIPOAPP(1);
    // On a failed start iniciado_ stays false, and the timer and filter wait for the destructor.
    if (!INICIAPROGRAMA(opcoes.palavra1, opcoes.palavra2, pasta_)) return;
    principalAtual() = OJANPRI;
    // Short-circuit: with no main window it does not wait at all.
    iniciado_ = OJANPRI && espera([] { return areaPrincipal().tipoExibido; }, kPrazoDaEspera);
}

Programa::~Programa() {
    // Rules go first, so the windows still to come get the default answers.
    esqueceRegras();
    if (!encerrado()) {
        for (Janela& j : janelasAbertas())
            j.fecha();
        assenta();
        // With no evaluation open, the main window ends directly through Fim. Otherwise the
        // evaluation is closed and "Sair" is pressed, and Fim is the fallback when either fails.
        if (CDIRDADOS.empty() || !fechaAvaliacao() || !sai()) {
            if (JANELAAPLICATIVO* w = principal()) w->Fim();
        }
    }
    assenta();
    // The timer goes before the filter is removed and the program ends, so tique does not run
    // during ENCERRAPROGRAMA.
    timer_.reset();
    qApp->removeEventFilter(filtro_.get());
    ENCERRAPROGRAMA();
    table::closeAllAreas();
    defineDirExe({});
    principalAtual() = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

JANELAAPLICATIVO* Programa::principal() const {
    return principalAtual().data();
}

// A main window that was never made, or was deleted, counts as ended.
bool Programa::encerrado() const {
    JANELAAPLICATIVO* w = principal();
    return !w || w->lFinalizado;
}

void Programa::quando(const std::string& tituloOuIdent, Resposta resposta) {
    // Rules are kept in the order given; tique consumes the first one that matches.
    regras_.push_back({tituloOuIdent, std::move(resposta)});
}

void Programa::quando(const std::string& tituloOuIdent, const std::string& botao) {
    // When the button is missing, the default answer still closes the window, so it never stays
    // waiting.
    quando(tituloOuIdent, [botao](Janela& j) {
        if (!j.pressiona(botao)) j.respondePadrao();
    });
}

std::vector<std::string> Programa::regrasPendentes() const {
    std::vector<std::string> out;
    for (const Regra& r : regras_)
        out.push_back(r.chave);
    return out;
}

void Programa::esqueceRegras() {
    regras_.clear();
}

void Programa::inspeciona(std::function<void(QWidget*)> olhar) {
    olhar_ = std::move(olhar);
}

void Programa::inspecionaAoFechar(std::function<void(QWidget*)> olhar) {
    // filtro_ always holds the FiltroJanelas made in the constructor.
    if (auto* f = static_cast<FiltroJanelas*>(filtro_.get())) f->aoEsconder = std::move(olhar);
}

void Programa::tique() {
    // A pop-up menu (the print menu of the toolbar) is recorded with its entries and closed.
    if (QPointer<QMenu> popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (olhar_) olhar_(popup);
        // olhar_ may close the menu itself; the QPointer is then null and nothing is recorded.
        if (!popup) return;
        Visto v;
        v.titulo = "(menu)";
        for (QAction* a : popup->actions())
            if (!a->isSeparator()) v.botoes.push_back(legivel(a->text()));
        // For example, three actions that are not separators give "3 entradas".
        v.texto = std::to_string(v.botoes.size()) + " entradas";
        v.geometria = popup->frameGeometry();
        const QScreen* screen = QGuiApplication::primaryScreen();
        v.naTela = screen && screen->geometry().contains(v.geometria);
        v.resposta = "fechado";
        vistos_.push_back(v);
        popup->close();
        return;
    }
    // Only the active modal window is answered; windows that are not modal are left alone.
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    // Drops entries whose windows were destroyed.
    emTratamento_.erase(std::remove(emTratamento_.begin(), emTratamento_.end(), nullptr),
                        emTratamento_.end());
    // Answering can run a nested event loop in which this timer fires again. The window already
    // being answered is skipped, while a newer modal window on top gets its own turn.
    if (std::find(emTratamento_.begin(), emTratamento_.end(), w) != emTratamento_.end()) return;
    emTratamento_.emplace_back(w);

    Janela j(w);
    Visto v;
    v.titulo = j.titulo();
    v.ident = j.ident();
    v.texto = j.texto();
    v.botoes = j.botoes();
    v.geometria = j.geometria();
    v.naTela = j.naTela();
    if (olhar_) olhar_(w);
    const std::size_t at = vistos_.size();
    // Matches the caption, the identifier when there is one, or the widget's class name; the first
    // rule in order wins.
    auto rule = std::find_if(regras_.begin(), regras_.end(), [&v, w](const Regra& r) {
        return r.chave == v.titulo || (!v.ident.empty() && r.chave == v.ident) ||
               r.chave == w->metaObject()->className();
    });
    // The print progress asks nothing: it ends with its printing, unless a rule answers it.
    if (rule == regras_.end() && v.ident == "ProgessoImpressao") {
        emTratamento_.erase(std::remove(emTratamento_.begin(), emTratamento_.end(), w),
                            emTratamento_.end());
        return;
    }
    Resposta answer;
    if (rule != regras_.end()) {
        // The rule is taken out before its answer runs, so a window of the same caption opened
        // during the answer gets the next rule.
        answer = std::move(rule->resposta);
        regras_.erase(rule);
        v.previsto = true;
    }
    // Recorded before answering, so windows opened by the answer come after it in vistos_. The
    // entry is reached later by index, since those pushes may reallocate the vector.
    vistos_.push_back(v);
    if (answer)
        answer(j);
    else
        j.respondePadrao();
    // Read through the shared pressionado, so presses made by a rule through j or its copies
    // count; "(nenhuma)" means nothing was pressed.
    vistos_[at].resposta = j.pressionado->empty() ? "(nenhuma)" : *j.pressionado;
    // Still open after its answer (a refused "Ok"): the next tick answers it again.
    emTratamento_.erase(std::remove(emTratamento_.begin(), emTratamento_.end(), w),
                        emTratamento_.end());
}

Passo Programa::mede(const std::function<void()>& acao) {
    // On a real window system the press comes after everything the window system has told the
    // program so far (windows activated, mapped, stacked), as a user's click reaches the program
    // behind those events through the same connection; the press itself is a call of the test
    // and would otherwise run ahead of events still unread.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) QGuiApplication::sync();
    Passo s;
    // A snapshot of the visible windows; novas() reports those not in it.
    const auto antes = janelasVisiveis();
    const std::size_t first = vistos_.size();
    const std::size_t shown = mostradas_.size();
    // Pressed from a running event loop, as the user's click reaches the program from its
    // main loop: what the press leaves to be deleted later is deleted as in the program.
    QEventLoop loop;
    // The action runs inside loop.exec(). A modal window it opens blocks there in its own loop,
    // where tique answers it.
    QTimer::singleShot(0, &loop, [&acao, &loop] {
        acao();
        loop.quit();
    });
    loop.exec();
    // Always true here; menu and barra return an empty Passo before reaching mede when the entry
    // is missing.
    s.pressionado = true;
    assenta();
    QWidget* main = principal() ? principal()->oC3.data() : nullptr;
    // The main window is left out even when it was not visible before the press.
    auto novas = [&antes, main] {
        std::vector<QPointer<QWidget>> out;
        for (const QPointer<QWidget>& w : janelasVisiveis())
            if (w != main && std::find(antes.begin(), antes.end(), w) == antes.end())
                out.push_back(w);
        return out;
    };
    // On a real window system the window manager maps what the press showed from a program of
    // its own, a while later: each window the press left open is awaited until it is on the
    // screen, and what the window system said meanwhile is read.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        for (const QPointer<QWidget>& w : novas()) {
            const QPointer<QWindow> h = w ? w->windowHandle() : nullptr;
            // Waits until the window is exposed, or hidden, or destroyed.
            espera([h] { return !h || !h->isVisible() || h->isExposed(); }, kPrazoDaEspera);
        }
        QGuiApplication::sync();
        assenta();
    }
    // modais and mostradas are what the two logs gained since the press began.
    s.modais.assign(vistos_.begin() + static_cast<long>(first), vistos_.end());
    s.mostradas.assign(mostradas_.begin() + static_cast<long>(shown), mostradas_.end());
    for (const QPointer<QWidget>& w : novas()) {
        if (!w) continue;
        s.janelas.emplace_back(w.data());
        if (olhar_) olhar_(w.data());
    }
    s.encerrou = encerrado();
    return s;
}

Passo Programa::executa(const std::function<void()>& acao) {
    return mede(acao);
}

namespace {

// Depth-first search. At the last caption only a leaf is accepted; a submenu of that caption is
// skipped and the search goes on. Separators are skipped, but visibility and enabled state are
// left to the caller.
QAction* achaAcao(const QList<QAction*>& actions, const std::vector<std::string>& path,
                  std::size_t at) {
    for (QAction* a : actions) {
        if (a->isSeparator() || !confere(legivel(a->text()), path[at])) continue;
        if (at + 1 == path.size()) {
            if (!a->menu()) return a;
            continue;
        }
        if (a->menu())
            if (QAction* found = achaAcao(a->menu()->actions(), path, at + 1)) return found;
    }
    return nullptr;
}

// path works as a stack: pushed on entering an action and popped after it. Only leaves are listed,
// and whether each is enabled ignores its parent menus. Hidden actions are skipped along with
// their submenus.
void listaAcoes(const QList<QAction*>& actions, std::vector<std::string>& path,
                std::vector<std::pair<std::vector<std::string>, bool>>& out) {
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible()) continue;
        path.push_back(legivel(a->text()));
        if (a->menu())
            listaAcoes(a->menu()->actions(), path, out);
        else
            out.emplace_back(path, a->isEnabled());
        path.pop_back();
    }
}

} // namespace

Passo Programa::menu(const std::vector<std::string>& caminho) {
    JANELAAPLICATIVO* w = principal();
    // An empty path, a missing or ended main window, or no menu bar gives an empty Passo, with
    // pressionado false.
    if (caminho.empty() || !w || w->lFinalizado || !w->oBarraMenu()) return {};
    QAction* a = achaAcao(w->oBarraMenu()->qBarra()->actions(), caminho, 0);
    if (!a || !a->isEnabled() || !a->isVisible()) return {};
    // Guards against the action being deleted between the lookup and the press.
    QPointer<QAction> item(a);
    return mede([item] {
        if (item) item->trigger();
    });
}

Passo Programa::barra(const std::string& dica) {
    JANELAAPLICATIVO* w = principal();
    if (!w || w->lFinalizado) return {};
    // The tool tip is compared as it stands, without legivel, and the first visible, enabled match
    // is clicked.
    for (CONTROLE* bar : w->aoBarFer)
        for (CONTROLE* c : static_cast<CONTINENTE*>(bar)->aoFilho)
            if (auto* b = dynamic_cast<BOTAOBITMAP*>(c))
                if (b->cToolTip() == dica && b->oC3 && b->oC3->isVisible() && b->lHabil) {
                    QPointer<QWidget> button = b->oC3;
                    return mede([button] {
                        if (button)
                            QTest::mouseClick(button.data(), Qt::LeftButton, {},
                                              button->rect().center());
                    });
                }
    return {};
}

std::vector<std::pair<std::vector<std::string>, bool>> Programa::entradasDoMenu() const {
    std::vector<std::pair<std::vector<std::string>, bool>> out;
    JANELAAPLICATIVO* w = principal();
    if (!w || w->lFinalizado || !w->oBarraMenu()) return out;
    std::vector<std::string> path;
    listaAcoes(w->oBarraMenu()->qBarra()->actions(), path, out);
    return out;
}

std::vector<std::string> Programa::menusDosCargos() const {
    std::vector<std::string> roles;
    // Keeps first captions outside the five fixed menus, each once, in order of first appearance.
    // A menu with no visible leaf entry never appears.
    for (const auto& [path, enabled] : entradasDoMenu())
        if (path[0] != "Arquivo" && path[0] != "Opções"_w && path[0] != "Ferramentas" &&
            path[0] != "Zapro!" && path[0] != "Ajuda" &&
            std::find(roles.begin(), roles.end(), path[0]) == roles.end())
            roles.push_back(path[0]);
    return roles;
}

std::vector<std::string> Programa::botoesDaBarra() const {
    std::vector<std::string> out;
    JANELAAPLICATIVO* w = principal();
    if (!w || w->lFinalizado) return out;
    for (CONTROLE* bar : w->aoBarFer)
        for (CONTROLE* c : static_cast<CONTINENTE*>(bar)->aoFilho)
            if (auto* b = dynamic_cast<BOTAOBITMAP*>(c)) out.push_back(b->cToolTip());
    return out;
}

std::vector<Janela> Programa::janelasAbertas() const {
    std::vector<Janela> out;
    // Windows that are not modal are included too; only the main window is left out.
    QWidget* main = principal() ? principal()->oC3.data() : nullptr;
    for (const QPointer<QWidget>& w : janelasVisiveis())
        if (w != main) out.emplace_back(w.data());
    return out;
}

bool Programa::criaAvaliacao(const Avaliacao& a) {
    // The parameters of the evaluation type give the captions of the type and role radio buttons.
    PARMSISTEMA tipo;
    tipo.Cria(a.tipo);
    const std::string nomeTipo = tipo.cNomeAval;
    quando("LogIn", [a](Janela& j) {
        j.digita("numeroExaminador", std::to_string(a.examinador));
        j.pressiona("Ok");
    });
    // Role 2 takes cNomeEXSR; any other role takes cNomeEX with the suffix.
    const std::string nomeCargo =
        a.cargo == 2 ? tipo.cNomeEXSR : tipo.cNomeEX + " (normal ou relator)";
    quando("AberturaAvaliacao", [a, nomeTipo, nomeCargo](Janela& j) {
        j.escolhe("Criar e abrir uma nova avaliação em branco"_w);
        j.digita("identificador", a.identificador);
        j.digita("nome", a.nome);
        // The roles offered follow the type.
        j.escolhe(nomeTipo);
        j.escolhe(nomeCargo);
        // A type without a fixed cycle name leaves the cycle to be typed.
        if (auto* cycle = j.widget()->findChild<QLineEdit*>("ciclo"))
            if (cycle->isEnabled() && cycle->text().trimmed().isEmpty())
                j.digita("ciclo", "Ciclo de teste");
        j.pressiona("Ok");
    });
    quando("Cadastramento do Avaliador criador da avaliação"_w, [](Janela& j) {
        j.preencheVazios("ABC");
        j.pressiona("Ok");
    });
    const Passo s = menu({"Arquivo", "Novo"});
    // A rule whose dialog never came stays pending; regrasPendentes reports it.
    return s.pressionado && OBASESIS != nullptr && OPARMSIS && OPARMSIS->nTipoAval == a.tipo;
}

bool Programa::abreAvaliacao(int examinador) {
    quando("LogIn", [examinador](Janela& j) {
        j.digita("numeroExaminador", std::to_string(examinador));
        j.pressiona("Ok");
    });
    quando("AberturaAvaliacao", "Ok");
    const Passo s = menu({"Arquivo", "Abrir"});
    return s.pressionado && OBASESIS != nullptr;
}

bool Programa::fechaAvaliacao() {
    // With nothing open, this answers true without pressing anything.
    if (CDIRDADOS.empty()) return true;
    quando("Log out", "Ok");
    menu({"Arquivo", "Fechar"});
    return CDIRDADOS.empty();
}

bool Programa::sai() {
    if (encerrado()) return true;
    if (!CDIRDADOS.empty()) quando("Log out", "Ok");
    menu({"Arquivo", "Sair"});
    // "Sair" may end the program later, so this waits up to kPrazoDaEspera.
    return espera([this] { return encerrado(); }, kPrazoDaEspera);
}

void escolhePercentuais(QWidget* dialogo, const std::vector<int>& percents) {
    const auto lists = dialogo->findChildren<QComboBox*>();
    // ASSERT_EQ can only be used here because the function returns void; on a mismatch it returns
    // before any list is touched.
    ASSERT_EQ(lists.size(), static_cast<qsizetype>(percents.size()));
    for (std::size_t i = 0; i < percents.size(); ++i) {
        QComboBox* c = lists[static_cast<qsizetype>(i)];
        c->setFocus();
        while (c->currentIndex() > 0)
            QTest::keyClick(c, Qt::Key_Up);
        // Starting from index 0, percents[i] / 10 + 1 Down presses are made. For 30 that is four
        // presses, reaching index 4; for 0 it is one press, reaching index 1, since index 0 stands
        // for none.
        for (int k = 0; k <= percents[i] / 10; ++k)
            QTest::keyClick(c, Qt::Key_Down);
    }
}

bool comentaIndividual(const std::string& item, const std::string& text, int sign) {
    if (!OBASESIS || !OBASESIS->oComRex) return false;
    COMENTARIO c;
    c.cItem = item;
    c.cTopico = "-1";
    c.nPFOM = sign;
    c.nIndReq = 1;
    c.cTexto = text;
    COMREXDBF& rex = *OBASESIS->oComRex;
    // The area opened here is closed whatever the write's outcome.
    const int area = rex.nAbre();
    std::string code;
    long record = 0;
    int field = -1;
    bool written = false;
    const bool ok = rex.lValidaGrava(code, c, area, record, field, true, true, written);
    rex.lFecha(area);
    // true only when the comment was both valid and written.
    return ok && written;
}

} // namespace vorlap::percurso
