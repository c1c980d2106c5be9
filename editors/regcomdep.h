#pragma once
// TABFORMREGCOMDEP: one depurated comment on the depuration page. Every row is an existing
// record (the depuration never creates or deletes comments). Above the comment's first line
// it shows its title, and where the evaluation type depurates, the depuration situation as an
// image and a choice box; with a linked team-report area, the team-report status of the
// comment and the box that picks it for the copy.

#include "editors/regcomentario.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorlap {

class BITMAP;
class COMDEPDBF;
class TABFORMIMAGEMBITMAP;
class TABFORMROTULO;

class TABFORMREGCOMDEP : public TABFORMREGCOMENTARIO {
public:
    using AcaoEstado = std::function<void(TABFORMREGCOMDEP*)>;

    COMDEPDBF* oComDep = nullptr;
    int nAreaComDep = 0;
    AcaoEstado bAcaoEstado;
    std::string cCodRex = "000";
    int nAreaComRa = 0; // linked team-report area (copy reference order), 0 none
    int nSitDep = 0;    // the stored situation
    bool lSelRA = false;
    std::shared_ptr<BITMAP> oBmpSitDep;
    TABFORMROTULO* oRotTitulo = nullptr;
    TABFORMIMAGEMBITMAP* oImgSitDep = nullptr;
    TABFORMBOTAOCOMBO* oBotSitDep = nullptr;
    TABFORMIMAGEMBITMAP* oImgSitRA = nullptr;
    TABFORMBOTAOCHECK* oBotSelRA = nullptr;

    TABFORMREGCOMDEP* Cria(TABFORM* page, COMDEPDBF* table, int area, long record,
                           std::shared_ptr<BITMAP> bitmap, AcaoEstado stateAction, bool mayEdit,
                           int linkedArea);
    void AtzImgSitDep(std::optional<int> situation = std::nullopt);
    // The team-report status: 9 not copied, 10 copied as the row shows it, 11 different.
    void AtzSitRA();
    bool lValidaGrava() override;
    void AtribuiSitDep(int situation);

    int nSituacao() const;
    bool lSelecionado() const;
    int nCelSitRA() const { return nCelSitRA_; }
    const std::string& cTitulo() const;

protected:
    void habilitaExtras(bool mayEdit) override;
    void avisaEstado() override {
        if (bAcaoEstado) bAcaoEstado(this);
    }

private:
    int nCelSitRA_ = 0;
};

} // namespace vorlap
