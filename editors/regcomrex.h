#pragma once
// TABFORMREGCOMREX: one individual comment on the comment page. The row reads its record when
// it is built and writes it only through the comment table, when the page asks it to
// validate (the focus leaving the row, or the editor's own actions). Moving between the
// row's fields never validates; a refused save keeps every value typed and puts the focus on
// the field at fault.

#include "editors/regcomentario.h"

#include <functional>
#include <optional>
#include <string>

namespace vorlap {

class COMREXDBF;

class TABFORMREGCOMREX : public TABFORMREGCOMENTARIO {
public:
    using AcaoEstado = std::function<void(TABFORMREGCOMREX*)>;

    COMREXDBF* oComREX = nullptr;
    int nAreaComREX = 0;
    int nExDono = 0;
    AcaoEstado bAcaoEstado;
    std::string cCodRex = "000";

    TABFORMREGCOMREX* Cria(TABFORM* page, COMREXDBF* table, int area, long record,
                           const std::string& startCode, AcaoEstado stateAction, int owner);
    void AtzTitulo() {}
    bool lValidaGrava() override;
    bool lExclui();

protected:
    void avisaEstado() override {
        if (bAcaoEstado) bAcaoEstado(this);
    }
};

} // namespace vorlap
