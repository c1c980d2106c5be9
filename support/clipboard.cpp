/*
 * Moves plain text between the program and the Qt clipboard and converts line ends on the way.
 * Reads go through clipboardText, which adds a CR before each bare LF. Writes drop the CR of each
 * CR LF pair before handing the text to Qt. W32_GETCLIPBOARDTEXT answers the length when it is
 * given no buffer and copies into the buffer otherwise. COBTEMTEXTOAREATRANSF relies on exactly
 * that: it asks for the length, sizes a buffer, then reads a second time.
 */
#include "support/clipboard.h"

#include "support/qtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>

namespace vorlap {

namespace {

// Null when the process runs no QGuiApplication, for example a bare QCoreApplication. Callers turn
// null into the no-text or false answer instead of calling QGuiApplication::clipboard.
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

// LF line ends of the desktop become CR LF; CR LF pairs stay.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A LF at the very start, or after anything but CR, gets a CR in front, so "a\nb" becomes
        // "a\r\nb" while "a\r\nb" is left as it is.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string withLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

// The clipboard's text; false when it holds none.
bool clipboardText(std::string& text) {
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data || !data->hasText()) return false;
    // The CR LF ends are added after fromQString, so every length answered later counts the
    // converted bytes, not Qt's characters.
    text = withCrLf(fromQString(data->text()));
    return true;
}

} // namespace

long W32_GETCLIPBOARDTEXT(std::uintptr_t, std::string* buffer, long maximum) {
    std::string text;
    if (!clipboardText(text)) return -1;
    const long length = static_cast<long>(text.size());
    // A null buffer or a non-positive maximum is the size query. It answers the full converted
    // length, for example 6 for a clipboard holding "ab\ncd", which reads as "ab\r\ncd".
    if (!buffer || maximum <= 0) return length;
    // The buffer is written in place and never resized, so its current size caps the copy along
    // with the maximum: 10 bytes of text with a maximum of 4 into a 20-byte buffer copies 4.
    const long n = std::min({length, maximum, static_cast<long>(buffer->size())});
    std::copy_n(text.begin(), n, buffer->begin());
    return n;
}

bool W32_SETCLIPBOARDTEXT(std::uintptr_t, std::string_view text, long length) {
    QClipboard* board = clipboard();
    // A negative length, or one past the end of the view, is refused before the clipboard is
    // touched.
    if (!board || length < 0 || length > static_cast<long>(text.size())) return false;
    board->setText(toQString(withLf(text.substr(0, static_cast<std::size_t>(length)))));
    return true;
}

Value COBTEMTEXTOAREATRANSF(std::uintptr_t owner) {
    const long length = W32_GETCLIPBOARDTEXT(owner, nullptr, 0);
    // Both -1 (no text) and 0 (empty text) give the default Value.
    if (length <= 0) return Value();
    std::string buffer(static_cast<std::size_t>(length), ' ');
    const long n = W32_GETCLIPBOARDTEXT(owner, &buffer, length);
    // The clipboard is read again here. If its text vanished between the two calls, the default
    // Value is answered; if the text shrank, the count trims the buffer below.
    if (n <= 0) return Value();
    buffer.resize(static_cast<std::size_t>(n));
    return Value(buffer);
}

bool LDEFINETEXTOAREATRANSF(std::uintptr_t owner, std::string_view text) {
    return W32_SETCLIPBOARDTEXT(owner, text, static_cast<long>(text.size()));
}

} // namespace vorlap
