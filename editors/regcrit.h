#pragma once
// TABFORMREGCRIT: the topic header row of a comment page. It shows the topic's own description
// text, takes no field focus and has nothing to save.

#include "toolkit/tabformcampo.h"

#include <string>

namespace vorlap {

class CRITDBF;

class TABFORMREGCRIT : public TABFORMREGISTRO {
public:
    std::string cCodigoCrit;
    TABFORMROTULO* oRotTexto = nullptr;

    TABFORMREGCRIT* Cria(TABFORM* page, CRITDBF* criteria, const std::string& topic);
    const std::string& cCodCrit() const { return cCodigoCrit; }
};

} // namespace vorlap
