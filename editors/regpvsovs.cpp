#include "editors/janelas.h"

#include "toolkit/mensagens.h"

namespace vorlap {

// The verification-point windows are not in this build yet.
void REGPVSOVS(int activity, const std::string&, Acao, JANELA*) {
    funcaoIndisponivel(activity);
}

} // namespace vorlap
