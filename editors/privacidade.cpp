/*
 * Asks, before a window that shows the examiners' initials opens, whether to give up their
 * protection when the control value "ProtegeIniExSeNec" is set, and lifts the protection on yes.
 */
#include "editors/privacidade.h"

#include "data/base/configdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"

namespace vorlap {

// Without a base or a control table there is nothing to protect, so the window opens without
// asking.
bool LCONFIRMALIBERAINIEX(const std::string& function, const std::string& window) {
    if (!OBASESIS || !OBASESIS->oCtrl) return true;
    if (!OBASESIS->oCtrl->uValor("ProtegeIniExSeNec", false).logical()) return true;
    const std::string question =
        "Atenção!"_w + "\r\r" + "O acionamento da função de "_w + function +
        " liberará a visualização das iniciais dos "_w + CTRADUZTOKEN("Examinadores") +
        " em janelas e formulários a partir da próxima remessa de dados para a equipe. "_w +
        "Não será possível voltar a proteger esses dados."_w + "\r\r" +
        "Deseja mesmo abrir a janela de " + window + " agora?";
    // A no keeps the protection as it is and stops the opening.
    if (!LCONFIRMACAO(question)) return false;
    ATZPROTINIEX(false, NCARGOSIS);
    return true;
}

} // namespace vorlap
