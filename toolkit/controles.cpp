/*
 * Builds the standard controls on Qt widgets and works out their minimum sizes. Each Cria makes
 * the widget under its container's host, hands it over with adota, records the size rules with
 * InfoDefault, then sets text and hints and connects the widget's signals. Each CalcTamMin turns
 * the width and height rules into nLargMin and nAltMin through tamMinRegra, lifts the current size
 * to them, and usually adds a garanteMinimo floor from the text's measured size. Value controls
 * write a change to the bound block first and then call the change block; carregando_ and
 * lDisponivel stop program-made changes from looping back. Status bars are kept in a static list,
 * and EXIBEMSGSTATUS writes to the newest one still alive.
 */
#include "toolkit/controles.h"

#include "support/colour.h"
#include "support/lists.h"
#include "support/qtext.h"
#include "toolkit/despacho.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/medidas.h"
#include "toolkit/metrics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>

namespace vorlap {

// The checks run in this order, so a rule of 0 or more is never treated as TAM_AUTO. With natural
// 50, unit 14 and padding 10: a rule of 120 gives 120, TAM_AUTO gives 60, and -2.5 gives 35 + 10 =
// 45. The casts truncate fractional pixels.
int tamMinRegra(double rule, int natural, int unit, int padding) {
    if (rule >= 0) return static_cast<int>(rule);
    if (rule == TAM_AUTO) return natural + padding;
    return static_cast<int>(-rule * unit) + padding;
}

namespace {

// Keeps the current size at or above the minimum just computed, so each CalcTamMin calls it after
// it sets nLargMin and nAltMin.
void raise(CONTROLE* c) {
    c->nLarg = std::max(c->nLarg, c->nLargMin);
    c->nAlt = std::max(c->nAlt, c->nAltMin);
}

// Any value other than right or centre, POS_ESQUERDA included, gives left alignment. Callers that
// want their own vertical alignment mask out the horizontal part.
Qt::Alignment alignmentOf(int alignment) {
    if (alignment == POS_DIREITA) return Qt::AlignRight | Qt::AlignVCenter;
    if (alignment == POS_CENTRO) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void setHint(CONTROLE* c, const std::string& statusMessage, const std::string& tooltip) {
    c->cToolTip(tooltip);
    c->cMensagem(statusMessage);
}

} // namespace

// --- BOTAO -----------------------------------------------------------------------------------

BOTAO* BOTAO::Cria(const std::string& caption, Acao action, double minWidthRule,
                   double minHeightRule, CONTINENTE* container, const std::string& statusMessage,
                   const std::string& tooltip) {
    auto* button = new QPushButton(hostOf(container));
    // cTexto and the other accessors work through oC3 and return nothing without it, so the widget
    // is adopted before the caption is set.
    adota(button);
    InfoDefault(container, minWidthRule, minHeightRule);
    cTexto(caption);
    setHint(this, statusMessage, tooltip);
    acao_ = std::move(action);
    // Runs only on a click. The window, if any, is marked EmUso before the action runs, and an
    // empty action does nothing.
    QObject::connect(button, &QPushButton::clicked, this, [this] {
        if (JANELA* w = oJanelaBase()) w->EmUso();
        if (Acao a = acao_)
            executaBloco(a); // a copy: the action may replace itself or end the window
    });
    return this;
}

// Padding is 10 in each direction. A caption measuring 60x14 with TAM_AUTO rules gives 70x24, and
// garanteMinimo can still raise that to what the style needs for a button with that caption.
void BOTAO::CalcTamMin() {
    int w = 0, h = 0;
    DimensoesTexto(cTexto(), w, h);
    const int x = nAltX();
    nLargMin = tamMinRegra(nRegraLargMin, w, x, 10);
    nAltMin = tamMinRegra(nRegraAltMin, h, x, 10);
    raise(this);
    garanteMinimo(*this, tamanhoTexto(*this, EstiloTexto::Botao, cTexto()));
}

// With an argument, replaces the action. Either way, returns the current action. CAIXAEDICAOMEMO
// and COMBOBOX follow the same pattern.
Acao BOTAO::bAcao(std::optional<Acao> action) {
    if (action) acao_ = std::move(*action);
    return acao_;
}

// --- ROTULO ----------------------------------------------------------------------------------

ROTULO::Quebra& ROTULO::quebraLinhas() {
    // A single wrapper is shared by every label. Because a reference is returned, callers can
    // replace it or clear it, and PosTam checks for an empty one.
    static Quebra q = [](const std::string& text, int& width, CONTROLE* measurer) {
        return ACLINTXTDLG(text, width, measurer);
    };
    return q;
}

namespace {
// A label's text as shown: its CR, LF and CR LF break lines.
QString textoExibido(const std::string& text) {
    QString s = toQString(text);
    // CR LF is replaced before a lone CR. In the other order, "a\r\nb" would become "a\n\nb", an
    // extra blank line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}
} // namespace

ROTULO* ROTULO::Cria(const std::string& text, int alignment, double minWidthRule,
                     double minHeightRule, CONTINENTE* container, bool border) {
    auto* label = new QLabel(hostOf(container));
    // Qt's own wrapping is off. A wrapping label is wrapped in PosTam through quebraLinhas, so its
    // width follows the wrapper's answer.
    label->setWordWrap(false);
    label->setAlignment((alignmentOf(alignment) & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    if (border) label->setFrameStyle(QFrame::Box | QFrame::Plain);
    adota(label);
    // The alignment and border are kept for PosTam's shift and for the 5 and 3 pixel border
    // padding in cTexto and CalcTamMin.
    nAlinhamento_ = alignment;
    lBorda_ = border;
    InfoDefault(container, minWidthRule, minHeightRule);
    // texto_ keeps the text as given; the QLabel gets the display form with LF breaks.
    texto_ = text;
    label->setText(textoExibido(text));
    return this;
}

void ROTULO::Habilita(bool on) {
    CONTROLE::Habilita(on);
    // The colour follows lHabilitado() after the base call rather than the argument. The colour is
    // 0 when enabled and grey when disabled. AtzHabil repeats this so either way of enabling
    // updates it.
    TrocaCores(lHabilitado() ? 0L : NRGB(160, 160, 160));
}

void ROTULO::AtzHabil(bool on) {
    CONTROLE::AtzHabil(on);
    TrocaCores(lHabilitado() ? 0L : NRGB(160, 160, 160));
}

std::string ROTULO::cTexto(const std::optional<std::string>& text) {
    // Without a widget, the text is neither stored nor shown, and the result is empty.
    if (!oC3) return {};
    if (text) {
        texto_ = *text;
        static_cast<QLabel*>(oC3.data())->setText(textoExibido(*text));
        int w = 0, h = 0;
        DimensoesTexto(*text, w, h);
        // For right or centred text, the new width becomes nLargNec, and repositioning at the
        // current place recomputes the shift in PosTam.
        if (nAlinhamento_ == POS_DIREITA || nAlinhamento_ == POS_CENTRO) {
            nLargNec = w;
            PosTam(nX, nY, nLarg, nAlt);
        }
        // A text larger than the label, given once its window is laid out (the stage of a
        // long task, its outcome), widens or heightens the label, and its window with it.
        const int p = lBorda_ ? 5 : 0, q = lBorda_ ? 3 : 0;
        JANELA* window = oJanelaBase();
        // Growth happens only for a non-wrapping label that has been laid out, in an open window
        // that is not finished. For example, a 100-pixel label given a 130-pixel text gets a width
        // rule of 130 (plus 5 with a border) and the window relays its children. A TAM_AUTO rule
        // is left as it is because CalcTamMin already uses the natural width. A text that is only
        // taller changes no rule and relies on CalcTamMin's garanteMinimo.
        if (!lQuebraLinhas && nLarg > 0 && (w + p > nLarg || h + q > nAlt) && window &&
            window->lAberta && !window->lFinalizado) {
            if (w + p > nLarg && nRegraLargMin != TAM_AUTO) nRegraLargMin = w + p;
            window->AcomodaFilhos();
        }
    }
    // Returns the stored text, never the wrapped lines the label may show.
    return texto_;
}

void ROTULO::PosTam(int x, int y, int width, int height) {
    // The position and size are stored even when there is no widget to move.
    GuardaPosTam(x, y, width, height);
    if (!oC3) return;
    auto* label = static_cast<QLabel*>(oC3.data());
    if (lQuebraLinhas) {
        // CRs become spaces, so the wrapper receives one paragraph and sets `wrapped` to the
        // widest line's width. Without a wrapper, the text stays one line and `wrapped` becomes
        // its measured width.
        std::string flat = texto_;
        std::replace(flat.begin(), flat.end(), '\r', ' ');
        int wrapped = width;
        std::vector<std::string> lines;
        if (quebraLinhas()) {
            lines = quebraLinhas()(flat, wrapped, this);
        } else {
            lines = {flat};
            int h = 0;
            DimensoesTexto(flat, wrapped, h);
        }
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i)
            joined += (i ? "\r" : "") + lines[i];
        label->setText(toQString(joined).replace(QChar('\r'), QChar('\n')));
        // The label takes the widest line's width but never less than its minimum. Given 200, with
        // a widest line of 170 and nLargMin 120, the width is 170.
        nLarg = width = std::max(wrapped, nLargMin);
        if (nAlinhamento_ == POS_DIREITA || nAlinhamento_ == POS_CENTRO) nLargNec = wrapped;
    }
    // The widget starts where the text starts. With a width of 100 and nLargNec 60, centred text
    // gives a box at x+20 that is 80 wide, and right-aligned text gives one at x+40 that is 60
    // wide.
    int shift = 0;
    if (nAlinhamento_ == POS_CENTRO) shift = (width - nLargNec) / 2;
    if (nAlinhamento_ == POS_DIREITA) shift = width - nLargNec;
    const CONTINENTE* c = oContinente();
    // The stored position is relative to the container. The widget's geometry is in the
    // container's client coordinates, or the position as given when there is no container.
    const int cx = c ? c->nXcliente(x) : x;
    const int cy = c ? c->nYcliente(y) : y;
    label->update();
    const QRect box(cx + shift, cy, width - shift, height);
    // The geometry is set only when it differs, so repeated layouts at the same place do not move
    // or resize the widget.
    if (label->geometry() != box) label->setGeometry(box);
}

void ROTULO::CalcTamMin() {
    int w = 0, h = 0;
    DimensoesTexto(texto_, w, h);
    // nLargNec is the natural text width that PosTam uses for its alignment shift.
    nLargNec = w;
    const int p = lBorda_ ? 5 : 0, q = lBorda_ ? 3 : 0;
    const int x = nAltX();
    // With a border, the padding is 5 across and 3 down. A 80x14 text with TAM_AUTO rules gives
    // 85x17.
    nLargMin = tamMinRegra(nRegraLargMin, w, x, p);
    nAltMin = tamMinRegra(nRegraAltMin, h, x, q);
    raise(this);
    // Its lines show whole, whatever the rules (a wrapping label takes the width it is given;
    // a text given later widens the label then, see cTexto).
    if (!lQuebraLinhas) garanteMinimo(*this, QSize(w + p, h + q));
}

// --- CAIXAEDICAOMEMO -------------------------------------------------------------------------

CAIXAEDICAOMEMO* CAIXAEDICAOMEMO::Cria(Block variable, int alignment, double minWidthRule,
                                       double minHeightRule, bool verticalBar, bool horizontalBar,
                                       bool readOnly, CONTINENTE* container,
                                       const std::string& statusMessage,
                                       const std::string& tooltip) {
    auto* memo = new QPlainTextEdit(hostOf(container));
    // Each scroll bar is either always shown or never shown. A horizontal bar turns line wrapping
    // off, and otherwise lines wrap at the widget's width.
    memo->setVerticalScrollBarPolicy(verticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(horizontalBar ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(horizontalBar ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    memo->setReadOnly(readOnly);
    adota(memo);
    lBarraV_ = verticalBar;
    lBarraH_ = horizontalBar;
    bSetGetVar = std::move(variable);
    InfoDefault(container, minWidthRule, minHeightRule);
    QTextOption opt = memo->document()->defaultTextOption();
    // Only the horizontal part of the alignment goes into the document's default text option.
    opt.setAlignment(alignmentOf(alignment) & Qt::AlignHorizontal_Mask);
    memo->document()->setDefaultTextOption(opt);
    // The bound block is called with no arguments to read the variable and with one value to write
    // it. The initial text is the value's text, or empty without a variable.
    cTexto(bSetGetVar ? bSetGetVar({}).text() : std::string());
    setHint(this, statusMessage, tooltip);
    // The connection is made after the initial text is set, so loading it calls nothing. After
    // that, every change, whether typed or set by the program, runs the action if there is one.
    QObject::connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        if (Acao a = acao_) a();
    });
    return this;
}

namespace {

// Puts a text in a plain-text editor as setPlainText puts it (the cursor at its start, shown;
// nothing to undo; unmodified; one textChanged), in one change of the document that replaces
// its text: the editor lays the new text out once, when it is first needed, and keeps its
// glyphs for the cursor's place and for painting, where setPlainText lays it out twice and
// shapes it a third time to place the cursor. A text put where there was none, or none put,
// goes the editor's own way, which costs nothing there.
void trocaTextoMemo(QPlainTextEdit& memo, const QString& text) {
    QTextDocument* doc = memo.document();
    // Putting a text into an empty editor, or clearing the editor, falls back to setPlainText.
    if (text.isEmpty() || doc->isEmpty()) {
        memo.setPlainText(text);
        return;
    }
    const bool undo = doc->isUndoRedoEnabled();
    // Undo is switched off around the replacement so it leaves no undo step. The previous setting
    // is then restored.
    doc->setUndoRedoEnabled(false);
    QTextCursor all(doc);
    all.beginEditBlock();
    // characterCount includes the final paragraph separator, so the selection stops one short. For
    // "ab", the count is 3 and the selection runs from 0 to 2.
    all.setPosition(doc->characterCount() - 1, QTextCursor::KeepAnchor);
    all.insertText(text);
    // Each new block's layout keeps its glyphs cached, which is what lets the text be laid out
    // once.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        b.layout()->setCacheEnabled(true);
    all.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    // The cursor goes back to the start and the document is marked unmodified, as setPlainText
    // leaves it.
    memo.setTextCursor(QTextCursor(doc));
    doc->setModified(false);
}

} // namespace

// Without a widget, the text is ignored and the result is empty. Given "a\r\nb\rc", the editor
// holds "a\nb\nc" and the method returns "a\r\nb\r\nc", so a lone CR comes back as CR LF.
std::string CAIXAEDICAOMEMO::cTexto(const std::optional<std::string>& text) {
    if (!oC3) return {};
    auto* memo = static_cast<QPlainTextEdit*>(oC3.data());
    if (text) {
        // Stored texts break lines with CR LF; the editor with LF.
        QString q = toQString(*text);
        q.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
        trocaTextoMemo(*memo, q);
    }
    QString q = memo->toPlainText();
    q.replace(QChar('\n'), QStringLiteral("\r\n"));
    return fromQString(q);
}

// The whole document is replaced with undo left on, inside one edit block, so it is one undoable
// step. The cursor is left at the end of the new text.
void CAIXAEDICAOMEMO::SubstituiTexto(const std::string& text) {
    if (!oC3) return;
    auto* memo = static_cast<QPlainTextEdit*>(oC3.data());
    QString q = toQString(text);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    QTextCursor cursor(memo->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(q);
    cursor.endEditBlock();
    memo->setTextCursor(cursor);
}

// True means editable; setting it clears or sets the widget's read-only flag. Without a widget,
// the result is false.
bool CAIXAEDICAOMEMO::lPermiteAlterar(std::optional<bool> on) {
    if (!oC3) return false;
    auto* memo = static_cast<QPlainTextEdit*>(oC3.data());
    if (on) memo->setReadOnly(!*on);
    return !memo->isReadOnly();
}

void CAIXAEDICAOMEMO::CalcTamMin() {
    int w = 0, h = 0;
    // The size comes from the bound variable's text, not from what the editor holds now.
    DimensoesTexto(bSetGetVar ? bSetGetVar({}).text() : std::string(), w, h);
    const int x = nAltX();
    const int v = lBarraV_ ? screenMetrics().vScrollWidth() : 0;
    const int hb = lBarraH_ ? screenMetrics().hScrollHeight() : 0;
    // The padding is 8 plus any scroll bar's thickness. A 100x14 text with a 17-pixel vertical bar
    // gives a TAM_AUTO width of 125.
    nLargMin = tamMinRegra(nRegraLargMin, w, x, 8 + v);
    nAltMin = tamMinRegra(nRegraAltMin, h, x, 8 + hb);
    raise(this);
    const QSize line = tamanhoTexto(*this, EstiloTexto::Memo, std::string_view());
    // The floor is at least one line in the memo's text style plus the scroll bars.
    garanteMinimo(*this, QSize(line.width() + v, line.height() + hb));
}

Acao CAIXAEDICAOMEMO::bAcao(std::optional<Acao> action) {
    if (action) acao_ = std::move(*action);
    return acao_;
}

void CAIXAEDICAOMEMO::AtzVariavel() {
    // The variable receives the editor's text with CR LF line breaks, as cTexto returns it.
    if (bSetGetVar && oC3) bSetGetVar({Value(cTexto())});
}

// --- CHECKBOX --------------------------------------------------------------------------------

CHECKBOX* CHECKBOX::Cria(const std::string& caption, Block variable, Block change,
                         double minWidthRule, double minHeightRule, CONTINENTE* container,
                         const std::string& statusMessage, const std::string& tooltip) {
    auto* box = new QCheckBox(hostOf(container));
    adota(box);
    bSetGetVar = std::move(variable);
    bFuncao = std::move(change);
    InfoDefault(container, minWidthRule, minHeightRule);
    cTexto(caption);
    setHint(this, statusMessage, tooltip);
    // The box starts checked only when there is a bound variable and its value is logically true.
    box->setChecked(bSetGetVar && bSetGetVar({}).logical());
    // clicked comes only from the user, not from setChecked, so lValor calls Mudou itself.
    QObject::connect(box, &QCheckBox::clicked, this, [this] { Mudou(); });
    return this;
}

void CHECKBOX::Mudou() {
    const bool on = oC3 && static_cast<QCheckBox*>(oC3.data())->isChecked();
    // The variable is written before the change block runs, so the block sees the updated
    // variable. The block is copied before the call.
    if (bSetGetVar) bSetGetVar({Value(on)});
    if (Block f = bFuncao) f({Value(on)});
}

bool CHECKBOX::lValor(std::optional<bool> on) {
    if (!oC3) return false;
    auto* box = static_cast<QCheckBox*>(oC3.data());
    // Setting the value it already has does nothing, so no notice is sent.
    if (on && *on != box->isChecked()) {
        box->setChecked(*on);
        Mudou();
    }
    return box->isChecked();
}

void CHECKBOX::CalcTamMin() {
    int w = 0, h = 0;
    DimensoesTexto(cTexto(), w, h);
    const int x = nAltX();
    // The padding of 20 leaves room for the check indicator beside the caption.
    nLargMin = tamMinRegra(nRegraLargMin, w, x, 20);
    // The height is at least 15 unless a pixel rule is given. TAM_AUTO with a 14-pixel text gives
    // 17. A rule of -1 with an X height of 14 gives max(24, 15) = 24.
    if (nRegraAltMin >= 0)
        nAltMin = static_cast<int>(nRegraAltMin);
    else if (nRegraAltMin == TAM_AUTO)
        nAltMin = std::max(h + 3, 15);
    else
        nAltMin = std::max(static_cast<int>(-nRegraAltMin * x) + 10, 15);
    raise(this);
    // Its caption shows whole in height whatever the rule, and naturally in width too (a width
    // in pixels is the caller's: rows of factor boxes share one).
    const QSize least = tamanhoTexto(*this, EstiloTexto::CaixaMarcacao, cTexto());
    garanteMinimo(*this, QSize(nRegraLargMin == TAM_AUTO ? least.width() : 0, least.height()));
}

// --- COMBOBOX --------------------------------------------------------------------------------

COMBOBOX* COMBOBOX::Cria(const std::vector<std::string>& texts, const Array& values, Block variable,
                         double minWidthRule, int listLines, Block change, CONTINENTE* container,
                         const std::string& statusMessage, const std::string& tooltip) {
    auto* combo = new QComboBox(hostOf(container));
    // The pop-up shows at least one line. listLines also goes to InfoDefault as the height rule.
    combo->setMaxVisibleItems(std::max(1, listLines));
    adota(combo);
    bSetGetVar = std::move(variable);
    InfoDefault(container, minWidthRule, listLines);
    setHint(this, statusMessage, tooltip);
    QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this](int) {
        // Index changes made while options are loaded or selected by the program are ignored here.
        // Those paths call Mudou themselves when needed.
        if (carregando_ == 0) Mudou();
    });
    // The first load selects the bound value and sends no notice. bFuncao is set afterwards, so
    // loading never reaches it.
    NovasOpcoes(texts, values, bSetGetVar ? bSetGetVar({}) : Value(), true);
    bFuncao = std::move(change);
    return this;
}

void COMBOBOX::NovasOpcoes(const std::vector<std::string>& texts, const Array& values,
                           std::optional<Value> select, bool noNotice) {
    const bool hadOptions = carregado_;
    const Value old = bSetGetVar ? bSetGetVar({}) : Value();
    Value wanted;
    // The choice comes from an explicit selection, otherwise from the variable's old value when
    // options were already loaded. If there is neither, the first option is chosen.
    if (select)
        wanted = *select;
    else if (hadOptions)
        wanted = old;
    int index = 0;
    if (!wanted.isNil()) {
        // The result of NPOSVALOR is used as a 1-based position, with 0 meaning not found. A value
        // that does not match keeps index 0.
        const std::size_t p = NPOSVALOR(values, wanted);
        if (p > 0 && !LDIFERENTES(values[p - 1], wanted)) index = static_cast<int>(p) - 1;
    }
    textos_ = texts;
    auValOpcoes = values;
    carregado_ = true;
    if (oC3) {
        auto* combo = static_cast<QComboBox*>(oC3.data());
        // carregando_ is a counter, so the guard holds through nested loads. Clearing and
        // refilling the list fires currentIndexChanged, which is then ignored.
        ++carregando_;
        combo->clear();
        for (const std::string& t : texts)
            combo->addItem(toQString(t));
        // An empty list is left with no selection (-1).
        combo->setCurrentIndex(texts.empty() ? -1 : index);
        --carregando_;
    }
    // Only a reload can notify, and only when the option now selected differs from the old bound
    // value. For example, if the old value was "B" and the new options lack it, index 0's value is
    // written and announced unless noNotice is set.
    if (hadOptions && static_cast<std::size_t>(index) < values.size() &&
        LDIFERENTES(values[static_cast<std::size_t>(index)], old))
        Mudou(noNotice);
}

void COMBOBOX::Mudou(bool noNotice) {
    // uValor() with no argument reads the current selection, which may be nil. That value is
    // written to the variable and, unless noNotice is set, passed to the change block.
    const Value v = uValor();
    if (bSetGetVar) bSetGetVar({v});
    if (!noNotice)
        if (Block f = bFuncao) f({v});
}

Value COMBOBOX::uValor(std::optional<Value> value, bool noNotice) {
    auto selected = [this]() -> Value {
        if (!oC3) return {};
        const int i = static_cast<QComboBox*>(oC3.data())->currentIndex();
        if (i < 0 || static_cast<std::size_t>(i) >= auValOpcoes.size()) return {};
        return auValOpcoes[static_cast<std::size_t>(i)];
    };
    // The selection changes only when there is a widget and the value differs from the bound
    // variable, or there is no variable, and the value is one of the options. Any other value
    // leaves the selection as it is.
    if (value && oC3 && (!bSetGetVar || LDIFERENTES(*value, bSetGetVar({})))) {
        const std::size_t p = NPOSVALOR(auValOpcoes, *value);
        if (p > 0 && !LDIFERENTES(auValOpcoes[p - 1], *value)) {
            ++carregando_;
            static_cast<QComboBox*>(oC3.data())->setCurrentIndex(static_cast<int>(p) - 1);
            --carregando_;
            Mudou(noNotice);
        }
    }
    // Returns the value of the selected option, or nil when there is no selection or the index
    // lies beyond auValOpcoes.
    return selected();
}

Block COMBOBOX::bAcao(std::optional<Block> change) {
    if (change) bFuncao = std::move(*change);
    return bFuncao;
}

void COMBOBOX::CalcTamMin() {
    int widest = 0;
    for (const std::string& t : textos_) {
        int w = 0, h = 0;
        DimensoesTexto(t, w, h);
        widest = std::max(widest, w);
    }
    const int x = nAltX();
    const int v = screenMetrics().vScrollWidth();
    // Room beside the text for the frame and the arrow: a scroll bar's width and a margin, or
    // what the style draws around the text when it takes more, so the widest option is read whole.
    int chrome = 8 + v;
    if (auto* combo = qobject_cast<QComboBox*>(oC3.data())) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        const QSize around =
            combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(widest, x), combo);
        chrome = std::max(chrome, around.width() - widest);
    }
    nLargMin = tamMinRegra(nRegraLargMin, widest, x, chrome);
    nAltMin = x + 8; // the height rule is the number of lines of the list
    raise(this);
    garanteMinimo(*this,
                  QSize(0, tamanhoTexto(*this, EstiloTexto::Lista, std::string_view()).height()));
}

// --- MEDIDOR ---------------------------------------------------------------------------------

MEDIDOR* MEDIDOR::Cria(int minimum, int maximum, double minWidthRule, double minHeightRule,
                       CONTINENTE* container, const std::string& statusMessage,
                       const std::string& tooltip) {
    auto* bar = new QProgressBar(hostOf(container));
    // The bar starts at its minimum and shows no percentage text.
    bar->setRange(minimum, maximum);
    bar->setValue(minimum);
    bar->setTextVisible(false);
    adota(bar);
    InfoDefault(container, minWidthRule, minHeightRule);
    setHint(this, statusMessage, tooltip);
    return this;
}

void MEDIDOR::CalcTamMin() {
    const int x = nAltX();
    // The natural size is a scroll bar's thickness in each direction, with no padding.
    nLargMin = tamMinRegra(nRegraLargMin, screenMetrics().vScrollWidth(), x, 0);
    nAltMin = tamMinRegra(nRegraAltMin, screenMetrics().hScrollHeight(), x, 0);
    raise(this);
}

int MEDIDOR::nValor(std::optional<int> value) {
    if (!oC3) return 0;
    auto* bar = static_cast<QProgressBar*>(oC3.data());
    // Values are clamped to the range, so 150 on a 0..100 bar gives 100.
    if (value) bar->setValue(std::clamp(*value, bar->minimum(), bar->maximum()));
    return bar->value();
}

int MEDIDOR::nTotal(std::optional<int> total) {
    if (!oC3) return 0;
    auto* bar = static_cast<QProgressBar*>(oC3.data());
    // Setting a total also resets the minimum to 0, so the result is then equal to the total.
    if (total) bar->setRange(0, *total);
    return bar->maximum() - bar->minimum();
}

int MEDIDOR::nSomaValor(int n) {
    // The sum is clamped by nValor, so it never passes the range.
    return nValor(nValor() + n);
}

// --- BARRAROLAGEM ----------------------------------------------------------------------------

BARRAROLAGEM* BARRAROLAGEM::Cria(int minimum, int maximum, int position, double minWidthRule,
                                 double minHeightRule, CONTINENTE* container, bool vertical,
                                 std::function<int()> pageStep, Block action,
                                 const std::string& statusMessage, const std::string& tooltip) {
    nMin = minimum;
    // A maximum below the minimum is raised to it. With a minimum of 10 and a maximum of 5, the
    // range is 10..10 and the position is 10.
    nMax = std::max(minimum, maximum);
    nPos = std::clamp(position, nMin, nMax);
    lVertical = vertical;
    bPassoPag = std::move(pageStep);
    bAcao = std::move(action);
    lDisponivel = true;
    auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, hostOf(container));
    bar->setRange(nMin, nMax);
    bar->setValue(nPos);
    adota(bar);
    InfoDefault(container, minWidthRule, minHeightRule);
    setHint(this, statusMessage, tooltip);
    QObject::connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
        // Actions the switch does not list map to -1, which Scroll ignores. For code 5, Scroll
        // reads the dragged slider position.
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = 0;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = 1;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = 2;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = 3;
            break;
        case QAbstractSlider::SliderMove:
            code = 5;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = 6;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = 7;
            break;
        default:
            break;
        }
        // The scroll action may destroy the bar, so a guarded pointer is checked before the slider
        // is reset.
        QPointer<QScrollBar> guard = bar;
        Scroll(code);
        if (guard) guard->setSliderPosition(nPos); // the position is ours, not the slider's
    });
    return this;
}

void BARRAROLAGEM::CalcTamMin() {
    const int v = screenMetrics().vScrollWidth(), h = screenMetrics().hScrollHeight();
    // A vertical bar's natural size is one thickness wide and four tall; a horizontal bar's is the
    // reverse. A -k rule counts scroll bar thicknesses, not X heights.
    nLargMin = tamMinRegra(nRegraLargMin, lVertical ? v : 4 * v, v, 0);
    nAltMin = tamMinRegra(nRegraAltMin, lVertical ? 4 * h : h, h, 0);
    raise(this);
}

int BARRAROLAGEM::nPosicao(std::optional<int> position, bool noAction) {
    int p = nPos;
    if (position)
        p = *position;
    else if (oC3)
        p = static_cast<QScrollBar*>(oC3.data())->sliderPosition();
    p = std::clamp(p, nMin, nMax);
    if (p != nPos) {
        nPos = p;
        // The widget is set only for a position passed in; a read position is already there. The
        // action gets the new position unless noAction is set, and only when the position changed.
        if (position && oC3) static_cast<QScrollBar*>(oC3.data())->setValue(p);
        if (!noAction)
            if (Block a = bAcao) a({Value(p)});
    }
    return nPos;
}

void BARRAROLAGEM::MinMax(int& minimum, int& maximum, bool set) {
    if (set) {
        nMin = minimum;
        nMax = std::max(minimum, maximum);
        if (oC3) static_cast<QScrollBar*>(oC3.data())->setRange(nMin, nMax);
        // nPos is re-clamped to the new range, taking the widget's value when there is a widget.
        nPos = std::clamp(oC3 ? static_cast<QScrollBar*>(oC3.data())->value() : nPos, nMin, nMax);
    }
    minimum = nMin;
    maximum = nMax;
}

void BARRAROLAGEM::Scroll(int code) {
    // lDisponivel blocks re-entry: while a scroll and its action run, further Scroll calls return
    // at once.
    if (!lDisponivel) return;
    lDisponivel = false;
    // The page step is asked for on each scroll, or is 1 without a function.
    const int page = bPassoPag ? bPassoPag() : 1;
    switch (code) {
    case 0:
        nPosicao(nPos - 1);
        break;
    case 1:
        nPosicao(nPos + 1);
        break;
    case 2:
        nPosicao(nPos - page);
        break;
    case 3:
        nPosicao(nPos + page);
        break;
    case 5:
        nPosicao();
        break;
    case 6:
        nPosicao(nMin);
        break;
    case 7:
        nPosicao(nMax);
        break;
    default:
        break;
    }
    lDisponivel = true;
}

// --- BARRASTATUS -----------------------------------------------------------------------------

namespace {
std::vector<QPointer<BARRASTATUS>>& statusBars() {
    // Guarded pointers become null when a bar is destroyed. EXIBEMSGSTATUS prunes those before
    // use.
    static std::vector<QPointer<BARRASTATUS>> bars;
    return bars;
}
} // namespace

BARRASTATUS* BARRASTATUS::Cria(JANELA* window) {
    auto* bar = new QStatusBar(hostOf(window));
    auto* panel = new QLabel(bar);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The panel gets stretch 1, so it fills the bar.
    bar->addWidget(panel, 1);
    bar->setSizeGripEnabled(false);
    oPainel = panel;
    adota(bar);
    InfoDefault(window, TAM_AUTO, TAM_AUTO);
    // Bars are appended, so the last entry is the newest.
    statusBars().push_back(this);
    return this;
}

void BARRASTATUS::Fim() {
    // Runs only once. The search starts from the newest entry, and std::next(it).base() turns the
    // reverse iterator into the forward one that points at this bar.
    if (lFinalizado) return;
    oPainel = nullptr;
    auto& bars = statusBars();
    for (auto it = bars.rbegin(); it != bars.rend(); ++it)
        if (*it == this) {
            bars.erase(std::next(it).base());
            break;
        }
    CONTROLE::Fim();
}

void BARRASTATUS::CalcTamMin() {
    // The minimums are 0 because PosTam sets the size itself.
    nLargMin = nAltMin = 0;
    raise(this);
}

void BARRASTATUS::PosTam(int, int, int, int) {
    const CONTINENTE* w = oContinente();
    if (!w) return;
    // For a 400x300 window with 8 unusable across and 30 down, the bar is 392 wide with its top at
    // 250.
    const int width = w->nLarg - w->nLargInutil;
    const int top = w->nAlt - w->nAltInutil - kAltura;
    nX = 0;
    nY = top;
    nLarg = width;
    nAlt = kAltura;
    if (oC3) oC3->setGeometry(w->nXcliente(0), w->nYcliente(top), width, kAltura);
}

std::string BARRASTATUS::cPainel() const {
    // Empty when the bar has no panel.
    return oPainel ? fromQString(static_cast<QLabel*>(oPainel.data())->text()) : std::string();
}

void EXIBEMSGSTATUS(const std::string& message) {
    auto& bars = statusBars();
    // Destroyed bars are dropped first. With no live bar, the message goes nowhere.
    std::erase_if(bars, [](const QPointer<BARRASTATUS>& b) { return b.isNull(); });
    if (bars.empty()) return;
    if (BARRASTATUS* bar = bars.back(); bar->oPainel)
        static_cast<QLabel*>(bar->oPainel.data())->setText(toQString(message));
}

} // namespace vorlap
