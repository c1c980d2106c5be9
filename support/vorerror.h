#pragma once
// An unexpected run-time error: the eleven values the fatal-error report shows, and the call
// stack where it was raised. Raised only where the program cannot go on; the toolkit's
// dispatcher and the shell's safety nets hand it to LERROFATAL.

#include "support/value.h"

#include <exception>
#include <string>
#include <vector>

namespace vorlap {

struct VorError : std::exception {
    std::string descricao;          // description
    Value argumentos;               // arguments
    Value dadosExtras;              // extra data
    std::string arquivo;            // file name
    int codigo = 0;                 // general error code
    int subcodigo = 0;              // sub-code
    std::string operacao;           // operation
    int codigoSO = 0;               // operating-system code
    int severidade = 0;             // severity
    std::string subsistema;         // subsystem
    int tentativas = 0;             // tries
    std::vector<std::string> pilha; // "routine (line)", innermost first; empty: taken when reported

    VorError() = default;
    explicit VorError(std::string description) : descricao(std::move(description)) {}
    const char* what() const noexcept override { return descricao.c_str(); }
};

} // namespace vorlap
