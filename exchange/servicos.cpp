/*
 * Keeps one process-wide set of exchange services, which an install replaces as a whole. Each
 * accessor calls its installed entry, or gives the fallback the header describes when that entry
 * is empty.
 */
#include "exchange/servicos.h"

#include "support/files.h"
#include "support/shellservices.h"

namespace vorlap {

namespace {

// A function-local static built on first use, so calls made before any install already get the
// fallbacks.
ServicosIntercambio& instalados() {
    static ServicosIntercambio servicos;
    return servicos;
}

} // namespace

void instalaServicosIntercambio(ServicosIntercambio servicos) {
    instalados() = std::move(servicos);
}

const ServicosIntercambio& servicosIntercambio() {
    return instalados();
}

int nJanelasAbertas() {
    const auto& f = instalados().janelasAbertas;
    return f ? f() : 0;
}

bool atividadeLiberada(int activity) {
    const auto& f = instalados().atividadeLiberada;
    return f ? f(activity) : true;
}

std::string pastaAvaliacaoAberta() {
    const auto& f = instalados().pastaAberta;
    return f ? f() : std::string();
}

std::string traduzToken(const std::string& word) {
    const auto& f = instalados().traduzToken;
    return f ? f(word) : word;
}

std::string arquivoLogAtz() {
    const auto& f = instalados().arquivoLogAtz;
    return f ? f() : CCONCATDIR(programFolder(), "Atualizacoes.def");
}

double versaoSistema() {
    const auto& f = instalados().versaoSistema;
    if (f) return f();
    // Start-up records the version either as the number of the cycle's generation (26) or in
    // hundredths (2600).
    const int v = NVERSAOSIS();
    // A value of 1000 or more is taken as hundredths: 2650 gives 26.5, while 26 stays 26.0.
    return v >= 1000 ? v / 100.0 : static_cast<double>(v);
}

} // namespace vorlap
