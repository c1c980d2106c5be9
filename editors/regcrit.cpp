/*
 * Builds a topic's header row as a label stretched to the row's edge, holding the topic's
 * description from the criteria, or the topic code itself when there are no criteria.
 */
#include "editors/regcrit.h"

#include "data/criterios/critdbf.h"
#include "toolkit/controle.h"

namespace vorlap {

TABFORMREGCRIT* TABFORMREGCRIT::Cria(TABFORM* page, CRITDBF* criteria, const std::string& topic) {
    TABFORMREGISTRO::Cria(page);
    cCodigoCrit = topic;
    const std::string text = criteria ? criteria->cEspecificacaoCrit(topic) : topic;
    oRotTexto = (new TABFORMROTULO)->Cria(text, POS_ESQUERDA, 20, this);
    oRotTexto->InfoTam(TAM_ATEBORDA, 0, TAM_PROPRIO, 0);
    return this;
}

} // namespace vorlap
