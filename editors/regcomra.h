#pragma once
// TABFORMREGCOMRA: one comment of the evaluation team's report on its page. Its title tells
// its code and author, the individual comment it was copied from, and (where asked) whether
// it has verification points; where the editor allows, the "Nulo" box voids it without losing
// those points.

#include "editors/regcomentario.h"

#include <functional>
#include <optional>
#include <string>

namespace vorlap {

class COMRADBF;
class TABFORMROTULO;

class TABFORMREGCOMRA : public TABFORMREGCOMENTARIO {
public:
    using AcaoEstado = std::function<void(TABFORMREGCOMRA*)>;

    COMRADBF* oComRA = nullptr;
    int nAreaComRA = 0;
    AcaoEstado bAcaoEstado;
    bool lPodeAnular = false;
    bool lBuscaPVs = false;
    std::string cCodRa = "000";
    std::string cCodGrupoRA;
    std::string cNumCodREX;
    std::string cCodGrupoPV;
    bool lNulo = false;
    TABFORMROTULO* oRotTitulo = nullptr;
    TABFORMBOTAOCHECK* oBotNulo = nullptr;

    TABFORMREGCOMRA* Cria(TABFORM* page, COMRADBF* table, int area, long record,
                          const std::string& startCode, AcaoEstado stateAction, bool mayEdit,
                          bool mayVoid, bool lookUpPVs);
    void AtzTitulo();
    bool lValidaGrava() override;
    bool lExclui();

    const std::string& cTitulo() const;
    bool lAnulado() const;

protected:
    void habilitaExtras(bool mayEdit) override;
    void avisaEstado() override {
        if (bAcaoEstado) bAcaoEstado(this);
    }
};

} // namespace vorlap
