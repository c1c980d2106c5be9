#pragma once
// The toolkit boundary: Windows-1252 texts to and from QString. Only code that hands a text to
// Qt or takes one from it calls these.

#include <QString>
#include <string>
#include <string_view>

namespace vorlap {

QString toQString(std::string_view text);

// Characters that Windows-1252 lacks become '?'.
std::string fromQString(const QString& text);

} // namespace vorlap
