#include "shell/entradas.h"

#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

namespace vorlap {

Entradas& entradas() {
    static Entradas table;
    return table;
}

void funcaoIndisponivel(int code) {
    if (LATVOBSOLETA(code)) return;
    INFORMACAO("Esta função ainda não está disponível nesta versão do "_w + UINFOAPP(1) + ".");
}

} // namespace vorlap
