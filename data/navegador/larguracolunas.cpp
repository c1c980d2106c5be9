// The users' column widths of the table browsers, kept per browser in the evaluation's table
// "PosBrw".

#include "data/navegador/larguracolunas.h"

#include "data/base/configdbf.h"
#include "data/base/registro.h"
#include "platform/expr/expr.h"
#include "support/valuetext.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace vorlap {

namespace {

// A width in heights of "X" with two decimals and a point, whatever the locale.
std::string larguraTexto(int width, int charHeight) {
    const long long hundredths = std::llround(width * 100.0 / charHeight);
    std::string frac = std::to_string(hundredths % 100);
    if (frac.size() < 2) frac.insert(0, "0");
    return std::to_string(hundredths / 100) + "." + frac;
}

// A saved width: a whole number text of the program's parser, above 0 and at most 200.
std::optional<double> larguraSalva(std::string_view token) {
    if (token.empty()) return std::nullopt;
    std::size_t pos = 1;
    const Value v = UPARSEEXP(token, pos);
    if (!v.isNumber() || pos <= token.size()) return std::nullopt;
    const double w = v.number();
    if (!(w > 0 && w <= 200)) return std::nullopt;
    return w;
}

} // namespace

bool LEINFOBRW(const std::string& id, std::vector<int>& widths,
               const std::vector<std::string>& names, int charHeight) {
    if (!OBASESIS || !OBASESIS->oPosBrw || charHeight <= 0) return false;
    const Value stored = OBASESIS->oPosBrw->uValor(id, std::string());
    const std::string text = " " + stored.text() + " ";
    for (std::size_t i = 0; i < names.size() && i < widths.size(); ++i) {
        const std::string entry = " " + names[i] + "=";
        const auto at = text.find(entry);
        if (at == std::string::npos) continue;
        const auto from = at + entry.size();
        const auto to = text.find(' ', from);
        const auto w = larguraSalva(std::string_view(text).substr(from, to - from));
        if (w) widths[i] = static_cast<int>(std::lround(*w * charHeight));
    }
    return true;
}

bool LSALVAINFOBRW(const std::string& id, const std::vector<int>& widths,
                   const std::vector<std::string>& columnIds, int charHeight) {
    if (!OBASESIS || id.empty() || !OBASESIS->oPosBrw || !OCONFIG || charHeight <= 0) return true;
    const Value on = OCONFIG->uValor("SalvaColTabelas", false);
    if (!on.isLogical() || !on.logical()) return true;
    std::string text;
    for (std::size_t i = 0; i < columnIds.size() && i < widths.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += columnIds[i] + "=" + larguraTexto(widths[i], charHeight);
    }
    OBASESIS->oPosBrw->NovoValor(id, Value(text));
    return true;
}

} // namespace vorlap
