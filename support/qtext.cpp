/*
 * Maps Windows-1252 bytes to QString one character each and back, through the code-page tables of
 * text1252. Surrogate pairs are the one case handled apart.
 */
#include "support/qtext.h"

#include "support/text1252.h"

namespace vorlap {

QString toQString(std::string_view text) {
    QString out;
    // Each byte maps to exactly one UTF-16 unit, so the string is sized once and filled in place.
    out.resize(static_cast<qsizetype>(text.size()));
    QChar* dst = out.data();
    for (char c : text)
        *dst++ = QChar(static_cast<char16_t>(cp1252ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

std::string fromQString(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // a character outside the basic plane: never in the code page
            out += '?';
            continue;
        }
        out += unicodeToCp1252(ch.unicode());
    }
    return out;
}

} // namespace vorlap
