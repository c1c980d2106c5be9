// The one-line edit box and its formats.
#include "support/date.h"
#include "support/numtext.h"
#include "support/qtext.h"
#include "support/recortes.h"
#include "support/text1252.h"
#include "support/textmeasure.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/medidas.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>
#include <cctype>

namespace vorlap {

namespace {

// The framework edit box: formats its text again when the focus leaves it.
class LinhaEdicao : public QLineEdit {
public:
    LinhaEdicao(QWidget* parent, CAIXAEDICAO* owner) : QLineEdit(parent), owner_(owner) {}

protected:
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        if (owner_) owner_->FormataTexto();
    }
    // The box holds its text padded with blanks to its full length, so the padding must give
    // way to what is typed: a click in it or a focus given by the program puts the cursor after
    // the last character typed, and a character typed into a full box takes the place of a
    // padding blank after the cursor. The padding is the blanks the program put at the end of
    // the text it gave the box; a blank the examiner typed is text, never overwritten.
    void mousePressEvent(QMouseEvent* e) override {
        QLineEdit::mousePressEvent(e);
        cursorAfterText();
    }
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        // The keyboard's Tab selects the whole text, a click places the cursor; a focus given by
        // the program leaves the cursor where the text ends.
        if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
            e->reason() == Qt::MouseFocusReason)
            return;
        // A box its text fills (a formatted value: hours, a date, a zero-filled number) has
        // no padding to type into: its text is selected, as the Tab key does, so that what is
        // typed replaces it.
        if (cheia() && !isReadOnly())
            selectAll();
        else
            cursorAfterText();
    }
    bool cheia() const {
        const QString t = text();
        return maxLength() > 0 && t.size() >= maxLength() && !t.endsWith(QLatin1Char(' '));
    }
    void cursorAfterText() {
        if (hasSelectedText()) return;
        const int end = inicioPadding();
        if (cursorPosition() <= end) return;
        // Through the start, painted there, so that the box scrolls back to show the text
        // rather than the padding the cursor came from (the box scrolls only as it paints,
        // and a window not yet shown is not painted).
        setCursorPosition(0);
        QPixmap scratch(1, 1);
        render(&scratch);
        setCursorPosition(end);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const QString typed = e->text();
        if (!typed.isEmpty() && typed.at(0).isPrint()) abreEspaco(static_cast<int>(typed.size()));
        inicioPadding();
        const QString before = text();
        QLineEdit::keyPressEvent(e);
        depoisDaEdicao(before);
    }
    // A letter composed with a dead key (or given by an input method) comes as a commit, not
    // as a key: it makes room in the padding as a typed character does.
    void inputMethodEvent(QInputMethodEvent* e) override {
        const int incoming = static_cast<int>(e->commitString().size()) - e->replacementLength();
        if (incoming > 0) abreEspaco(incoming);
        inicioPadding();
        const QString before = text();
        QLineEdit::inputMethodEvent(e);
        depoisDaEdicao(before);
    }
    // Where the padding starts. A text the box did not see typed (set by the program, or
    // changed by the edit menu) is padded as far as its trailing blanks go.
    int inicioPadding() {
        const QString t = text();
        if (t != contado_) {
            padding_ = brancosFinais(t);
            contado_ = t;
        }
        return static_cast<int>(t.size()) - padding_;
    }
    // After a keystroke or a commit changed the text: the padding is what of it still stands
    // after the cursor; what was typed, blanks too, is before it.
    void depoisDaEdicao(const QString& before) {
        const QString t = text();
        if (t == before) return;
        padding_ =
            std::min({padding_, brancosFinais(t), static_cast<int>(t.size()) - cursorPosition()});
        contado_ = t;
    }
    static int brancosFinais(const QString& t) {
        int n = 0;
        for (auto i = t.size(); i > 0 && t.at(i - 1) == QLatin1Char(' '); --i)
            ++n;
        return n;
    }
    // A box whose text is a formatted value (a date, hours, a number, a zero-filled code)
    // takes what is typed into its full text; a full box of free text takes no more.
    bool valorFormatado() const { return owner_ && (owner_->nFormato & (16 | 128 | 256 | 512)); }
    // Makes room at the cursor for `count` characters about to be typed.
    void abreEspaco(int count) {
        if (hasSelectedText() || isReadOnly() || maxLength() <= 0) return;
        const int padStart = inicioPadding();
        const QString t = text();
        int cursor = cursorPosition();
        int room = static_cast<int>(t.size()) + count - maxLength();
        // A full box whose cursor stands at its very end, past the padding (the End key,
        // or a focus that never reached the box to place the cursor): there is no blank
        // after the cursor to give way, so the character goes right after the text instead
        // of being lost.
        if (room > 0 && cursor == t.size() && cursor > padStart) {
            cursor = padStart;
            setCursorPosition(cursor);
        }
        // Only padding gives way: the blanks the examiner typed stay.
        int end = static_cast<int>(t.size());
        while (room > 0 && end > std::max(cursor, padStart) && t.at(end - 1) == QLatin1Char(' ')) {
            --end;
            --room;
        }
        if (end < t.size()) {
            padding_ -= static_cast<int>(t.size()) - end;
            setText(t.left(end));
            contado_ = text();
            setCursorPosition(cursor);
        }
        // Still no room in a formatted value: what is typed takes the place of the text after
        // the cursor, which is selected so that the keystroke replaces it (and the undo key
        // brings it back).
        if (room > 0 && cursor < end && valorFormatado()) setSelection(cursor, end - cursor);
    }

private:
    QPointer<CAIXAEDICAO> owner_;
    // The blanks at the end of the text that are padding, counted on the text `contado_`.
    int padding_ = 0;
    QString contado_;
};

// Sets the box's text. A box without the focus shows its text from the start, as it is read,
// rather than the trailing padding the cursor would be left after.
void poeTexto(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    if (!edit->hasFocus()) edit->setCursorPosition(0);
}

std::string padTo(std::string text, int length) {
    text.resize(static_cast<std::size_t>(std::max(length, 0)), ' ');
    return text;
}

std::string trimLeft(const std::string& s) {
    const auto i = s.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(i);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits as a number capped at `cap`; an over-long run of digits is capped too.
long cappedValue(const std::string& digits, long cap) {
    long v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        if (v > cap) return cap;
    }
    return v;
}

std::string hoursAndMinutes(const std::string& entry, int length) {
    std::string hours, minutes;
    if (!CAIXAEDICAO::partesHoras(entry, hours, minutes)) return {};
    const int n = std::max(1, length - 3);
    long cap = 0;
    for (int k = 0; k < n && cap < 100000000L; ++k)
        cap = cap * 10 + 9;
    std::string h = std::to_string(cappedValue(hours, cap));
    if (static_cast<int>(h.size()) < n) h.insert(0, static_cast<std::size_t>(n) - h.size(), '0');
    std::string m = std::to_string(cappedValue(minutes, 59));
    if (m.size() < 2) m.insert(0, 1, '0');
    return h + ":" + m;
}

bool holdsWordTodos(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ')
            ++j;
        if (text.compare(i, j - i, "TODOS") == 0 && j > i) return true;
        i = j;
    }
    return false;
}

} // namespace

bool CAIXAEDICAO::partesHoras(const std::string& entry, std::string& hours, std::string& minutes) {
    hours.clear();
    minutes.clear();
    const std::string t = semBrancos(entry);
    if (t.empty()) return false;
    std::size_t i = 0;
    while (i < t.size() && isDigit(t[i]))
        hours += t[i++];
    if (i < t.size()) ++i; // the separator
    for (; i < t.size(); ++i)
        if (isDigit(t[i])) minutes += t[i];
    return true;
}

std::string CAIXAEDICAO::cSoDigitos(const std::string& text) {
    std::string out;
    for (char c : text)
        if (isDigit(c)) out += c;
    return out;
}

std::string CAIXAEDICAO::cSoAlfaNumericos(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char32_t u = cp1252ToUnicode(static_cast<unsigned char>(c));
        if (u < 0x10000 && QChar(static_cast<char16_t>(u)).isLetterOrNumber()) out += c;
    }
    return out;
}

std::string CAIXAEDICAO::cZerosEsq(const std::string& text, int length) {
    std::string t = semBrancos(text);
    const auto len = static_cast<std::size_t>(std::max(length, 0));
    if (t.size() < len) t.insert(0, len - t.size(), '0');
    return t.substr(t.size() - std::min(t.size(), len));
}

std::string CAIXAEDICAO::formata(const std::string& text, int format, int length, int decimals) {
    std::string r;
    if (format & 128) {
        const Date d = CTOD(semBrancos(text));
        r = d.isEmpty() ? std::string() : DTOC(d);
    } else if (format & 256) {
        r = hoursAndMinutes(text, length);
    } else if (format & 512) {
        r = trimLeft(STR(VAL(text), length, decimals));
    } else {
        r = text;
        if (format & 1) r = trimLeft(r);
        if (format & 2) r = cSoDigitos(r);
        if (format & 4) r = cSoAlfaNumericos(r);
        if (format & 8) r = CMAIUSCULAS(r);
        if ((format & 16) && !semBrancos(r).empty()) r = cZerosEsq(r, length);
        if (format & 32) {
            if (semBrancos(r).empty())
                r = (format & 64) ? "NENHUM" : "TODOS";
            else if (holdsWordTodos(r))
                r = "TODOS";
            else
                r = trimLeft(r);
        }
    }
    return padTo(r, length);
}

CAIXAEDICAO* CAIXAEDICAO::Cria(Block variable, int alignment, int format, double minWidthRule,
                               double minHeightRule, bool readOnly, bool password,
                               CONTINENTE* container, const std::string& statusMessage,
                               const std::string& tooltip) {
    auto* edit = new LinhaEdicao(hostOf(container), this);
    adota(edit);
    bSetGetVar = std::move(variable);
    nFormato = format;
    const std::string value = bSetGetVar ? bSetGetVar({}).text() : std::string();
    nTamTexto = (format & 128) ? 8 : static_cast<int>(value.size());
    nDecimais = 0;
    if (format & 512) {
        const auto point = value.find('.');
        if (point != std::string::npos) nDecimais = static_cast<int>(value.size() - point - 1);
    }
    InfoDefault(container, minWidthRule, minHeightRule);
    if (alignment == POS_DIREITA)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (alignment == POS_CENTRO)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    edit->setReadOnly(readOnly);
    if (password) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42 }"));
    }
    edit->setMaxLength(std::max(nTamTexto, 0));
    poeTexto(edit, toQString(value));
    FormataTexto();
    cToolTip(tooltip);
    cMensagem(statusMessage);
    QObject::connect(edit, &QLineEdit::textEdited, this, [this] {
        if (Acao a = acao_) a();
    });
    return this;
}

std::string CAIXAEDICAO::cTexto(const std::optional<std::string>& text) {
    if (!oC3) return {};
    auto* edit = static_cast<QLineEdit*>(oC3.data());
    if (text) poeTexto(edit, toQString(*text));
    return padTo(fromQString(edit->text()), nTamTexto);
}

void CAIXAEDICAO::TamTexto(int length) {
    nTamTexto = std::max(length, 0);
    if (auto* edit = static_cast<QLineEdit*>(oC3.data())) edit->setMaxLength(nTamTexto);
}

void CAIXAEDICAO::FormataTexto(const std::optional<std::string>& text) {
    if (!oC3) return;
    auto* edit = static_cast<QLineEdit*>(oC3.data());
    const std::string current = fromQString(edit->text());
    const std::string result = formata(text ? *text : current, nFormato, nTamTexto, nDecimais);
    if (result != current) poeTexto(edit, toQString(result));
}

namespace {
// The width of a value of the box's length in the characters its format accepts.
int larguraValor(const CAIXAEDICAO& box) {
    const int nTamTexto = box.nTamTexto, nFormato = box.nFormato;
    if (!box.oC3 || nTamTexto <= 0) return 0;
    const QFont font = box.oC3->font();
    // The characters the format accepts: digits for numbers, dates, hours and digit codes,
    // capitals for upper-case fields; any other text takes the font's average character.
    if (nFormato & (2 | 128 | 256 | 512)) {
        // Digits share one width in most faces: the widest of them, as many times as the
        // length (measured as a run too: advances add up to more than their rounded widths).
        int unit = 0;
        char widest = '0';
        for (char c = '0'; c <= '9'; ++c) {
            const int w = textMeasurer().lineWidth(std::string_view(&c, 1), font);
            if (w > unit) {
                unit = w;
                widest = c;
            }
        }
        return std::max(nTamTexto * unit,
                        textMeasurer().lineWidth(
                            std::string(static_cast<std::size_t>(nTamTexto), widest), font));
    }
    if (nFormato & 8) {
        // Capitals differ in width (I against W): a run of the length in typical capitals,
        // the alphabet's from its start, and at least its average capital as many times.
        static constexpr std::string_view kAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::string run;
        for (int i = 0; i < nTamTexto; ++i)
            run += kAlfabeto[static_cast<std::size_t>(i) % kAlfabeto.size()];
        const int alphabet = textMeasurer().lineWidth(kAlfabeto, font);
        const int average = (nTamTexto * alphabet + static_cast<int>(kAlfabeto.size()) - 1) /
                            static_cast<int>(kAlfabeto.size());
        return std::max(average, textMeasurer().lineWidth(run, font));
    }
    // A long free text scrolls in its box: the box shows at most kVisiveis characters.
    constexpr int kVisiveis = 30;
    return std::min(nTamTexto, kVisiveis) * textMeasurer().averageCharWidth(font);
}
} // namespace

void CAIXAEDICAO::CalcTamMin() {
    int w = 0, h = 0;
    DimensoesTexto(bSetGetVar ? bSetGetVar({}).text() : std::string(), w, h);
    const int x = nAltX();
    // Naturally as wide as a value of its length.
    const int valueWidth = larguraValor(*this);
    nLargMin = tamMinRegra(nRegraLargMin, std::max(w, valueWidth), x, 8);
    nAltMin = nRegraAltMin >= 0 ? static_cast<int>(nRegraAltMin) : x + 8;
    nLarg = std::max(nLarg, nLargMin);
    nAlt = std::max(nAlt, nAltMin);
    // Whatever the rules, a line of text shows whole, and a value of digits or capitals shows
    // all its characters.
    const bool narrowSet = (nFormato & (2 | 8 | 128 | 256 | 512)) != 0;
    const QSize least = tamanhoTexto(*this, EstiloTexto::Edicao, std::string_view());
    garanteMinimo(*this, QSize(narrowSet ? least.width() + valueWidth : 0, least.height()));
}

Acao CAIXAEDICAO::bAcao(std::optional<Acao> action) {
    if (action) acao_ = std::move(*action);
    return acao_;
}

void CAIXAEDICAO::AtzVariavel() {
    if (bSetGetVar && oC3) bSetGetVar({Value(cTexto())});
}

} // namespace vorlap
