#include "editors/janelas.h"

#include "toolkit/mensagens.h"

namespace vorlap {

// The comment list windows are not in this build yet.
JANELA* OJANCOMIND(int activity, Acao) {
    funcaoIndisponivel(activity);
    return nullptr;
}

JANELA* OJANCOMDEP(int activity, Acao) {
    funcaoIndisponivel(activity);
    return nullptr;
}

JANELA* OJANCOMREL(int activity, Acao) {
    funcaoIndisponivel(activity);
    return nullptr;
}

} // namespace vorlap
