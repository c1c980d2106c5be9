/*
 * Turns standard-library exceptions into VorError reports and runs the program's blocks so that
 * any exception they throw reaches the fatal-error handler. erroDaBiblioteca classifies by
 * exception type, erroFatalDaExcecao rethrows the exception being handled to choose among a
 * VorError, a standard exception and an unknown one, and the two executaBloco functions wrap a
 * call in a catch-all that hands off to it.
 */
#include "toolkit/despacho.h"

#include "support/shellservices.h"
#include "support/text1252.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <typeinfo>
#include <variant>

namespace vorlap {

VorError erroDaBiblioteca(const std::exception& e) {
    std::string description;
    std::string file;
    int systemCode = 0;
    // The order of these tests matters: filesystem_error and ios_base::failure derive from
    // system_error, and out_of_range and length_error from logic_error, so the more specific kinds
    // are tested first.
    if (const auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
        description = "Falha de uma operação com arquivo ou pasta"_w;
        file = fromPath(f->path1());
        systemCode = f->code().value();
    } else if (dynamic_cast<const std::ios_base::failure*>(&e) ||
               std::string_view(typeid(e).name()).find("ios_failure") != std::string_view::npos ||
               std::string_view(typeid(e).name()).find("ios_base7failure") !=
                   std::string_view::npos) {
        // A stream's failure, in any of the forms the library's own code throws.
        description = "Falha de leitura ou gravação de arquivo"_w;
        // A stream failure carries a system code only when it is also a system_error.
        if (const auto* io = dynamic_cast<const std::system_error*>(&e))
            systemCode = io->code().value();
    } else if (const auto* s = dynamic_cast<const std::system_error*>(&e)) {
        description = "Falha de um serviço do sistema operacional"_w;
        systemCode = s->code().value();
    } else if (dynamic_cast<const std::bad_alloc*>(&e)) {
        description = "Memória insuficiente"_w;
    } else if (dynamic_cast<const std::out_of_range*>(&e) ||
               dynamic_cast<const std::length_error*>(&e)) {
        // For example std::out_of_range from a bounds-checked access lands here rather than in the
        // logic_error branch below.
        description = "Acesso fora dos limites de um dado"_w;
    } else if (dynamic_cast<const std::logic_error*>(&e)) {
        description = "Erro de lógica interna do programa"_w;
    } else if (dynamic_cast<const std::range_error*>(&e) ||
               dynamic_cast<const std::overflow_error*>(&e) ||
               dynamic_cast<const std::underflow_error*>(&e)) {
        description = "Erro de cálculo"_w;
    } else if (dynamic_cast<const std::bad_cast*>(&e) || dynamic_cast<const std::bad_typeid*>(&e) ||
               dynamic_cast<const std::bad_function_call*>(&e) ||
               dynamic_cast<const std::bad_optional_access*>(&e) ||
               dynamic_cast<const std::bad_variant_access*>(&e)) {
        description = "Uso indevido de um dado interno do programa"_w;
    } else {
        description = "Erro inesperado de execução"_w;
    }
    VorError error(description);
    // The library's own text is kept only as extra data; the description stays the Portuguese one
    // chosen above.
    error.dadosExtras = Value(fromUtf8(e.what()));
    error.arquivo = file;
    error.codigoSO = systemCode;
    error.subsistema = "C++";
    return error;
}

void erroFatalDaExcecao() noexcept {
    try {
        // Rethrowing the exception currently being handled is what lets the catches below sort it;
        // called outside a catch, there is nothing to rethrow.
        throw;
    } catch (const VorError& e) {
        LERROFATAL(e);
    } catch (const std::exception& e) {
        LERROFATAL(erroDaBiblioteca(e));
    } catch (...) {
        LERROFATAL(VorError("Exceção desconhecida"_w));
    }
}

void executaBloco(const std::function<void()>& block) noexcept {
    // An empty block is simply skipped.
    if (!block) return;
    try {
        block();
    } catch (...) {
        erroFatalDaExcecao();
    }
}

bool executaBlocoFim(const std::function<bool()>& block) noexcept {
    // An empty may-close block answers true, so the window may close.
    if (!block) return true;
    try {
        return block();
    } catch (...) {
        erroFatalDaExcecao();
    }
}

} // namespace vorlap
