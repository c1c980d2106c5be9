/*
 * Helpers for building dialogs and their contents. A process-wide record holds the dialogs'
 * default font; window geometry is read from and written to a settings table as five numbers, and
 * LFIMJANSW ties saving it to the may-close decision. Factory functions create controls with fixed
 * sizing rules and place the standard button rows. ACLINTXTDLG wraps text to a pixel width,
 * AGRUPLINHAS joins the lines into chunks, and AOSAYTXTDLG turns these into stacked labels. A
 * registry of window contexts, cleaned of ended windows on each change, answers which registered
 * window is active and what numbers and keyed values it carries.
 */
#include "toolkit/dialogos.h"

#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/impressora.h"
#include "toolkit/mensagens.h"
#include "toolkit/metrics.h"
#include "toolkit/radio.h"
#include "toolkit/tabconfig.h"

#include <QApplication>
#include <algorithm>

namespace vorlap {

// --- font ------------------------------------------------------------------------------------

namespace {
// The dialogs' default font; SWFONTE reads and replaces it.
struct FonteDialogo {
    std::string face = "Microsoft Sans Serif";
    int size = 15;
    bool bold = false, italic = false;
};
// One record for the whole process, created on first use.
FonteDialogo& fonte() {
    static FonteDialogo f;
    return f;
}
} // namespace

// With an empty face this reads the stored font into the arguments; otherwise it stores the
// arguments. In both cases the stored font is then applied to the window, when one is given.
void SWFONTE(JANELA* window, std::string& face, int& size, bool& bold, bool& italic) {
    FonteDialogo& f = fonte();
    if (face.empty()) {
        face = f.face;
        size = f.size;
        bold = f.bold;
        italic = f.italic;
    } else {
        f.face = face;
        f.size = size;
        f.bold = bold;
        f.italic = italic;
    }
    if (window) window->AjustaFonte(nullptr, f.face, f.size, f.bold, f.italic);
}

// --- geometry --------------------------------------------------------------------------------

namespace {
// An explicit table wins; otherwise the settings' window-position table, or nullptr when there are
// no settings.
TabelaConfig* tabelaPosJan(TabelaConfig* table) {
    if (table) return table;
    SettingsTables* s = settingsTables();
    return s ? s->posJan() : nullptr;
}

// The five numbers of a saved geometry, or false when the value has another shape.
bool geometriaSalva(const Value& v, int out[5]) {
    // Elements after the fifth are ignored; a shorter array or a non-array is refused.
    if (!v.isArray() || v.size() < 5) return false;
    for (std::size_t i = 0; i < 5; ++i) {
        const Value& e = v.array()[i];
        if (!e.isNumber()) return false;
        const double n = e.number();
        // The bounds keep the cast to int within range; the cast truncates, so 12.7 is read as 12.
        if (!(n > -1e6 && n < 1e6)) return false; // also refuses NaN
        out[i] = static_cast<int>(n);
    }
    return true;
}
} // namespace

void LEINFOJANSW(const std::string& id, int& x, int& y, int* width, int* height, int* state,
                 TabelaConfig* table) {
    TabelaConfig* t = tabelaPosJan(table);
    // On any failure to read, x, y and the pointed-to values keep what the caller passed.
    if (!t) return;
    Value v;
    int g[5];
    if (!t->lLeValor(id, v) || !geometriaSalva(v, g)) return;
    // A saved state of 3 is read as 1; other values pass through unchanged.
    if (state) *state = g[4] == 3 ? 1 : g[4];
    const int sw = screenMetrics().screenWidth(), sh = screenMetrics().screenHeight();
    int w = width ? *width : 0, h = height ? *height : 0;
    // The saved size is used only when it fits the screen; otherwise the caller's size (or 0) is
    // kept and is used in the visibility test below.
    if (g[2] <= sw && g[3] <= sh) {
        w = g[2];
        h = g[3];
        if (width) *width = w;
        if (height) *height = h;
    }
    // The window must keep more than 40 pixels on screen from each edge. On a 1920x1080 screen, a
    // saved x of -790 with width 800 leaves 10 pixels, so the position is refused while the size
    // was already written.
    if (g[0] + w <= 40 || g[1] + h <= 40 || g[0] >= sw - 40 || g[1] >= sh - 40) return;
    x = g[0];
    y = g[1];
}

void SALVAINFOJANSW(const std::string& id, JANELA* window, TabelaConfig* table) {
    TabelaConfig* t = tabelaPosJan(table);
    if (!t || !window || !window->oC3) return;
    // normalGeometry is the geometry outside the maximized or minimized state, so a maximized
    // window saves its restored size, with its state as the fifth number.
    const QRect r = window->oC3->normalGeometry();
    if (!r.isValid()) return;
    // The order x, y, width, height, state matches what geometriaSalva and LEINFOJANSW read back.
    t->NovoValor(id, Value(Array{r.x(), r.y(), r.width(), r.height(), window->nEstado()}));
}

bool LFIMJANSW(const std::string& id, JANELA* dialog, const BlocoFim& callerBlock) {
    // AtzVariavel runs before the caller's block is asked.
    dialog->AtzVariavel();
    const bool answer = callerBlock ? callerBlock() : true;
    if (answer) {
        TabelaConfig* t = tabelaPosJan(nullptr);
        // Geometry is saved only with an id, a table and the SalvaPosJanelas setting on (off by
        // default); the context is removed on every yes.
        if (t && !id.empty() && lConfig("SalvaPosJanelas", false)) SALVAINFOJANSW(id, dialog, t);
        FIMCONTEXTO(dialog);
    }
    return answer;
}

std::string cAvisoJanelaTruncada() {
    // Lines are joined with CR, the separator ACLINTXTDLG splits on; the double CR leaves a blank
    // line between the two paragraphs.
    const std::string cr = "\r";
    return "A janela que será exibida a seguir aparecerá truncada e alguns campos ou botões poderão não estar visíveis."_w +
           cr + cr +
           "Para resolver esse problema, você pode abrir a janela de configurações do ambiente de trabalho (menu 'Opções', opção 'Ambiente de Trabalho') e tentar:"_w +
           cr + "1) Escolher um tamanho menor para a fonte do sistema" + cr +
           "2) Diminuir o número de comentários por painel"_w;
}

namespace {
// Routes the standard dialog service calls to this file's functions.
class ServicosDialogo : public StandardDialogServices {
public:
    void readGeometry(const std::string& id, int& x, int& y, int* width, int* height,
                      int* state) override {
        LEINFOJANSW(id, x, y, width, height, state);
    }
    bool mayClose(const std::string& id, JANELA* dialog, const BlocoFim& callerBlock) override {
        return LFIMJANSW(id, dialog, callerBlock);
    }
    void registerContext(JANELA* dialog, const std::string& id) override {
        NOVOCONTEXTO(dialog, id);
    }
    void applyDefaultFont(JANELA* dialog) override {
        std::string face;
        int size = 0;
        bool bold = false, italic = false;
        SWFONTE(nullptr, face, size, bold, italic);
        // The first call reads the stored font into the locals; the second passes it back
        // unchanged, which stores the same values and applies them to the dialog.
        SWFONTE(dialog, face, size, bold, italic);
    }
    void showInformation(const std::string& text) override { INFORMACAO(text); }
};
} // namespace

std::shared_ptr<StandardDialogServices> criaServicosDialogo() {
    // Each call makes a new instance.
    return std::make_shared<ServicosDialogo>();
}

// --- dialogs ---------------------------------------------------------------------------------

CAIXADIALOGOVORLANE* SWDIALOGO(const std::string& id, const std::string& title, bool widthFirst,
                               bool resizable, JANELA* owner, BlocoFim mayClose, int& state) {
    return (new CAIXADIALOGOVORLANE)
        ->Cria(id, title, widthFirst, resizable, owner, std::move(mayClose), state);
}

CAIXADIALOGO* SWDIALOGOPOPUP(const std::string& title, bool widthFirst, JANELA* owner,
                             BlocoFim mayClose) {
    // widthFirst chooses which dimension is minimized and which is automatic; the last block shows
    // the truncation warning text.
    CAIXADIALOGO* dlg =
        (new CAIXADIALOGO)
            ->Cria(title, POS_CENTRO, POS_CENTRO, widthFirst ? TAM_MINIMIZA : TAM_AUTO,
                   widthFirst ? TAM_AUTO : TAM_MINIMIZA, 0, 0, 3, 2, 2, 8, 8, owner, {},
                   std::move(mayClose), [] { INFORMACAO(cAvisoJanelaTruncada()); });
    // In the dialogs' font, as every dialog of the program.
    standardDialogServices().applyDefaultFont(dlg);
    return dlg;
}

// --- factories -------------------------------------------------------------------------------

MOLDURA* SWMOLDURA(int appearance, bool widthFirst, CONTINENTE* owner) {
    // Appearance 0 gets no border margin; any other appearance gets 2 on each axis.
    const int b = appearance == 0 ? 0 : 2;
    return (new MOLDURA)
        ->Cria(appearance, widthFirst ? TAM_MINIMIZA : TAM_AUTO,
               widthFirst ? TAM_AUTO : TAM_MINIMIZA, b, b, owner);
}

CAIXAGRUPO* SWGRUPO(const std::string& title, bool widthFirst, CONTINENTE* owner) {
    return (new CAIXAGRUPO)
        ->Cria(title, widthFirst ? TAM_MINIMIZA : TAM_AUTO, widthFirst ? TAM_AUTO : TAM_MINIMIZA,
               owner);
}

ROTULO* SWROTULO(const std::string& text, int alignment, double minWidthRule, double minHeightRule,
                 CONTINENTE* owner, bool border) {
    return (new ROTULO)->Cria(text, alignment, minWidthRule, minHeightRule, owner, border);
}

BOTAO* SWBOTAO(const std::string& caption, Acao action, double minWidthRule, CONTINENTE* owner,
               const std::string& statusMessage, const std::string& tooltip) {
    return (new BOTAO)->Cria(caption, std::move(action), minWidthRule, TAM_AUTO, owner,
                             statusMessage, tooltip);
}

CAIXAEDICAO* SWTEXTO(Block variable, int format, double minWidthRule, bool readOnly, bool password,
                     CONTINENTE* owner, const std::string& statusMessage,
                     const std::string& tooltip) {
    return (new CAIXAEDICAO)
        ->Cria(std::move(variable), POS_ESQUERDA, format, minWidthRule, TAM_AUTO, readOnly,
               password, owner, statusMessage, tooltip);
}

CAIXAEDICAOMEMO* SWMEMO(Block variable, int alignment, double minWidthRule, double minHeightRule,
                        bool readOnly, CONTINENTE* owner, const std::string& statusMessage,
                        const std::string& tooltip) {
    return (new CAIXAEDICAOMEMO)
        ->Cria(std::move(variable), alignment, minWidthRule, minHeightRule, true, false, readOnly,
               owner, statusMessage, tooltip);
}

CHECKBOX* SWCHECKBOX(const std::string& caption, Block variable, Block change, double minWidthRule,
                     CONTINENTE* owner, const std::string& statusMessage,
                     const std::string& tooltip) {
    return (new CHECKBOX)
        ->Cria(caption, std::move(variable), std::move(change), minWidthRule, TAM_AUTO, owner,
               statusMessage, tooltip);
}

COMBOBOX* SWCOMBOBOX(const std::vector<std::string>& texts, const Array& values, Block variable,
                     double minWidthRule, Block change, CONTINENTE* owner,
                     const std::string& statusMessage, const std::string& tooltip) {
    return (new COMBOBOX)
        ->Cria(texts, values, std::move(variable), minWidthRule, 10, std::move(change), owner,
               statusMessage, tooltip);
}

RADIOMENU* SWRADIO(const std::vector<std::string>& texts, const Array& values, Block variable,
                   Block change, double minWidthRule, bool vertical, CONTINENTE* owner,
                   const std::string& statusMessage, const std::string& tooltip) {
    return (new RADIOMENU)
        ->Cria(texts, values, std::move(variable), std::move(change), minWidthRule, TAM_AUTO,
               vertical, vertical ? 0 : 8, 0, owner, statusMessage, tooltip);
}

MEDIDOR* SWMEDIDOR(int total, double minWidthRule, CONTINENTE* owner,
                   const std::string& statusMessage, const std::string& tooltip) {
    return (new MEDIDOR)->Cria(0, total, minWidthRule, TAM_AUTO, owner, statusMessage, tooltip);
}

namespace {
Acao fimDaJanela(JANELA* window) {
    // A guarded pointer, so a click after the window was destroyed does nothing.
    QPointer<JANELA> w = window;
    return [w] {
        if (w) w->lFim();
    };
}
} // namespace

void SWBOTOKCAN(BOTAO*& ok, BOTAO*& cancel, JANELA* window, Acao okBlock, Acao cancelBlock) {
    ok = SWBOTAO("Ok", std::move(okBlock), TAM_AUTO, window);
    // Without a cancel block, Cancelar just ends the window.
    cancel = SWBOTAO("Cancelar", cancelBlock ? std::move(cancelBlock) : fimDaJanela(window),
                     TAM_AUTO, window);
    ok->nMesmaLarg({cancel}, -6);
    // Cancel is placed first, at the window's bottom right, because Ok is placed relative to it: 4
    // before it, aligned with its top.
    cancel->InfoPos(POS_DIREITA, window, 0, POS_BASE, window, 0);
    ok->InfoPos(POS_ANTES, cancel, 4, POS_TOPO, cancel, 0);
}

BOTAO* SWBOTSAI(JANELA* window) {
    BOTAO* b = SWBOTAO("Fechar", fimDaJanela(window), -6, window);
    b->InfoPos(POS_DIREITA, window, 0, POS_BASE, window, 0);
    return b;
}

void SWBOTIMPSAI(BOTAO*& printer, BOTAO*& print, BOTAO*& close, JANELA* window, Acao printBlock) {
    QPointer<JANELA> w = window;
    print = SWBOTAO("Imprimir", std::move(printBlock), -6, window);
    printer = SWBOTAO(
        "Impressora...", [w] { LCONFIGIMP(w.data()); }, -6, window);
    close = SWBOTAO("Fechar", fimDaJanela(window), -6, window);
    // Enter prints, unless the focus is on another button.
    window->oBotEnter = print;
    // The three buttons form a row from the right: Fechar at the bottom right, then Impressora...
    // and Imprimir before it, 4 apart.
    close->InfoPos(POS_DIREITA, window, 0, POS_BASE, window, 0);
    printer->InfoPos(POS_ANTES, close, 4, POS_TOPO, close, 0);
    print->InfoPos(POS_ANTES, printer, 4, POS_TOPO, printer, 0);
}

// --- text layout -----------------------------------------------------------------------------

namespace {
// Width of one line (without line breaks) in the control's font.
int larguraLinha(std::string_view s, CONTROLE* m) {
    // A default-constructed font stands in when there is no control or no widget.
    static const QFont standard;
    return textMeasurer().lineWidth(s, m && m->oC3 ? m->oC3->font() : standard);
}

// The measurer's guess of how many of the first characters fit the width (-1: none).
int palpite(std::string_view s, int width, CONTROLE* m) {
    static const QFont standard;
    return textMeasurer().fittingPrefixGuess(s, m && m->oC3 ? m->oC3->font() : standard, width);
}

void tiraBrancosFinais(std::string& s) {
    // A string of blanks only becomes empty.
    const auto end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
}
} // namespace

// width is both input and output: the limit to wrap at, then the width of the widest resulting
// line. Each line is cut repeatedly at the longest prefix that fits, preferring a blank as the
// break.
std::vector<std::string> ACLINTXTDLG(const std::string& text, int& width, CONTROLE* measurer) {
    const int limit = width;
    // Lines end at CR; a line feed after it, or alone, ends a line too.
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(cur));
            cur.clear();
            // CR LF counts as one break, so "ab\r\ncd\ref" gives "ab", "cd", "ef".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    lines.push_back(std::move(cur));
    // The last line keeps its trailing blanks.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        tiraBrancosFinais(lines[i]);

    // A remainder is inserted right after the current line, so the following iteration wraps it in
    // turn.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = lines[i];
        // Lines of 0 or 1 character are never split, even when one character is wider than the
        // limit.
        if (line.size() < 2) continue;
        // The longest fitting prefix (1 when nothing fits), searched from the measurer's
        // guess, so that a long line is measured about as far as the piece that fits, never
        // whole.
        const FittingPrefix fit = longestFittingPrefix(
            static_cast<int>(line.size()), palpite(line, limit, measurer), [&](int n) {
                return larguraLinha(std::string_view(line).substr(0, static_cast<std::size_t>(n)),
                                    measurer) > limit;
            });
        if (fit.whole) continue;
        const std::size_t lo = static_cast<std::size_t>(fit.length);
        std::string head, rest;
        const std::string prefix = line.substr(0, lo);
        const auto blank = prefix.rfind(' ');
        // The break is chosen in order: at a blank right at the cut, which is dropped; else at the
        // prefix's last blank; else mid-word. Say "hello world foo" fits 13 characters, "hello
        // world f": the next character is 'o', so the break falls at the blank at 11, giving
        // "hello world" and "foo".
        if (line[lo] == ' ') {
            head = prefix;
            rest = line.substr(lo + 1);
        } else if (blank != std::string::npos && blank > 0 &&
                   prefix.find_first_not_of('\t') < blank) {
            head = line.substr(0, blank);
            rest = line.substr(blank + 1);
        } else {
            head = prefix;
            rest = line.substr(lo);
        }
        tiraBrancosFinais(head);
        if (head.empty()) { // a prefix of blanks only: cut after it instead
            head = prefix;
            rest = line.substr(lo);
        }
        lines[i] = head;
        if (!rest.empty()) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
    }
    // The width is measured again from the final lines, so it may be below the limit, or above it
    // when a lone character overflows.
    width = 0;
    for (const auto& l : lines)
        width = std::max(width, larguraLinha(l, measurer));
    return lines;
}

// Joins consecutive lines greedily, separated by CR, while the chunk's length plus the line plus
// the separator stays within maxLength; counts gets each chunk's number of lines. With 10: "abc"
// and "def" make "abc\rdef" (7, count 2), then "ghijklm" needs 15 and starts a new chunk. A longer
// line stands alone.
void AGRUPLINHAS(std::vector<std::string>& lines, std::vector<int>& counts, std::size_t maxLength) {
    std::vector<std::string> chunks;
    counts.clear();
    for (auto& l : lines) {
        if (!chunks.empty() && chunks.back().size() + l.size() + 1 <= maxLength) {
            chunks.back() += '\r';
            chunks.back() += l;
            ++counts.back();
        } else {
            chunks.push_back(std::move(l));
            counts.push_back(1);
        }
    }
    lines = std::move(chunks);
}

std::vector<ROTULO*> AOSAYTXTDLG(const std::string& text, int& width, CONTINENTE* container,
                                 int alignment) {
    std::vector<std::string> lines = ACLINTXTDLG(text, width, container);
    std::vector<int> counts;
    AGRUPLINHAS(lines, counts, 1024);
    const int hx = container->nAltX();
    std::vector<ROTULO*> labels;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each label is as tall as its line count times the container's nAltX, and sits
        // left-aligned below the previous one.
        ROTULO* r = SWROTULO(lines[i], alignment, width, counts[i] * hx, container, false);
        if (!labels.empty())
            r->InfoPos(POS_ESQUERDA, labels.back(), 0, POS_ABAIXO, labels.back(), 0);
        labels.push_back(r);
    }
    return labels;
}

// Every text is wrapped at the same incoming limit; the answer is the largest line count, and
// width becomes the widest line among all texts.
int NCALCMAXLINS(const std::vector<std::string>& texts, int& width, CONTROLE* window) {
    const int limit = width;
    int most = 0, widest = 0;
    for (const auto& t : texts) {
        int w = limit;
        most = std::max(most, static_cast<int>(ACLINTXTDLG(t, w, window).size()));
        widest = std::max(widest, w);
    }
    width = widest;
    return most;
}

// --- window contexts -------------------------------------------------------------------------

namespace {
// One registered window: its identifier, a number and key/value pairs held in parallel vectors.
// handle stays 0 until CONTEXTO first fills it.
struct Contexto {
    QPointer<JANELA> janela;
    std::uintptr_t handle = 0;
    std::string ident;
    int numero = 0;
    std::vector<std::string> chaves;
    std::vector<Value> valores;
};

std::vector<Contexto>& contextos() {
    static std::vector<Contexto> list;
    return list;
}

// Windows that ended without removing their context (a message dialog ends by its button,
// past its refusing may-close block) leave no stale entry behind.
void limpaContextos() {
    std::erase_if(contextos(),
                  [](const Contexto& c) { return !c.janela || c.janela->lFinalizado; });
}

// Empty until installActiveWindowQuery sets it; CONTEXTO then falls back to
// QApplication::activeWindow.
ActiveWindowQuery& consultaAtiva() {
    static ActiveWindowQuery q;
    return q;
}
} // namespace

void installActiveWindowQuery(ActiveWindowQuery query) {
    consultaAtiva() = std::move(query);
}

void NOVOCONTEXTO(JANELA* window, const std::string& id) {
    // Cleaning before the push keeps entries of ended windows from piling up.
    limpaContextos();
    Contexto c;
    c.janela = window;
    c.ident = id;
    contextos().push_back(std::move(c));
}

void FIMCONTEXTO(JANELA* window) {
    auto& list = contextos();
    auto it = std::find_if(list.begin(), list.end(),
                           [window](const Contexto& c) { return c.janela == window; });
    // Only the first entry for the window is removed.
    if (it != list.end()) list.erase(it);
    limpaContextos();
}

// Only the first context of the window is updated. A number given replaces the old one; a
// non-empty key adds a pair or replaces its value. An unregistered window changes nothing.
void ATZCONTEXTO(JANELA* window, std::optional<int> number, const std::string& key,
                 const Value& value) {
    for (auto& c : contextos()) {
        if (c.janela != window) continue;
        if (number) c.numero = *number;
        if (!key.empty()) {
            auto k = std::find(c.chaves.begin(), c.chaves.end(), key);
            if (k == c.chaves.end()) {
                c.chaves.push_back(key);
                c.valores.push_back(value);
            } else {
                c.valores[static_cast<std::size_t>(k - c.chaves.begin())] = value;
            }
        }
        return;
    }
}

void CONTEXTO(JANELA*& window, std::string& id, int& number, const std::string& key, Value& value) {
    // The outputs are reset first, so no active window or no match gives null, empty and 0, while
    // value is left untouched.
    window = nullptr;
    id.clear();
    number = 0;
    limpaContextos();
    QWidget* active = consultaAtiva() ? consultaAtiva()() : QApplication::activeWindow();
    if (!active) return;
    const auto h = reinterpret_cast<std::uintptr_t>(active);
    for (auto& c : contextos()) {
        // limpaContextos ran just before, so c.janela is non-null here; the handle is compared
        // with the active widget's address as an integer.
        if (c.handle == 0) c.handle = c.janela->hWnd();
        if (c.handle != h) continue;
        window = c.janela;
        id = c.ident;
        number = c.numero;
        if (!key.empty()) {
            auto k = std::find(c.chaves.begin(), c.chaves.end(), key);
            // A key the context lacks leaves value as the caller passed it.
            if (k != c.chaves.end())
                value = c.valores[static_cast<std::size_t>(k - c.chaves.begin())];
        }
        return;
    }
}

JANELA* oJanelaAtivaContexto() {
    JANELA* w = nullptr;
    std::string id;
    int n = 0;
    Value v;
    // Only the window is kept; the identifier, number and value are discarded.
    CONTEXTO(w, id, n, {}, v);
    return w;
}

} // namespace vorlap
