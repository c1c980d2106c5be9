#include "toolkit/despacho.h"

#include "support/shellservices.h"
#include "support/text1252.h"

#include <exception>

namespace vorlap {

void erroFatalDaExcecao() noexcept {
    try {
        throw;
    } catch (const VorError& e) {
        LERROFATAL(e);
    } catch (const std::exception& e) {
        VorError error(e.what());
        error.subsistema = "C++";
        LERROFATAL(error);
    } catch (...) {
        LERROFATAL(VorError("Exceção desconhecida"_w));
    }
}

void executaBloco(const std::function<void()>& block) noexcept {
    if (!block) return;
    try {
        block();
    } catch (...) {
        erroFatalDaExcecao();
    }
}

bool executaBlocoFim(const std::function<bool()>& block) noexcept {
    if (!block) return true;
    try {
        return block();
    } catch (...) {
        erroFatalDaExcecao();
    }
}

} // namespace vorlap
