#pragma once
// The depuration editor: after the individual phase the team weeds every examiner's comments
// of one item at a time (situations "Ok" and "Ignorado"), rewords them, and picks those for
// the team's report, which it copies there. Three kinds: depurate (1), view (2, read only),
// analyse, pick and copy (3). Only one editor is open at a time.

#include "editors/janelacomentarios.h"

#include <memory>
#include <string>
#include <vector>

namespace vorlap {

class BITMAP;
class COMDEPDBF;
class TABFORMREGCOMDEP;

class JANELAEDICAOCOMDEP : public JANELACOMENTARIOS {
public:
    bool lExibeTodos = false;
    std::shared_ptr<BITMAP> oBmpSitDep;
    BOTAOBITMAP *oBotTodos = nullptr, *oBotSalvar = nullptr;
    std::vector<BOTAOBITMAP*> aoBotDep; // the situation buttons 0, 1, 2, or none
    std::vector<BOTAO*> aoBotPadrao;    // the bottom buttons, left to right
    BOTAO* oBotCopiaUm = nullptr;

    JANELAEDICAOCOMDEP* Cria(int type, JANELA* owner, Acao afterClosing);
    bool lCria(int type, JANELA* owner, Acao afterClosing) override {
        return Cria(type, owner, std::move(afterClosing)) != nullptr;
    }
    BOTAOBITMAP* oBotSitDep(int situation, CONTROLE* before, int gap);
    void AlternaExibTodos(std::optional<bool> all = std::nullopt);
    TABFORMREGCOMDEP* AdicionaRegComDep(long record);
    void AtualizaBotoes(bool topicsIcon = false) override { AtualizaBotoes(topicsIcon, false); }
    void AtualizaBotoes(bool topicsIcon, bool situationsIcon);
    void AtribuiSitDep(int situation);
    void GeraForm(int which);
    void CopiaParaRA(bool all);
    bool lPodeFechar() override;

    // The bottom button of that caption, or null.
    BOTAO* oBotPadrao(const std::string& caption) const;

protected:
    bool lMostraRegistro(const table::WorkArea& a) const override;
    void AdicionaComentario(long record) override { AdicionaRegComDep(record); }

private:
    COMDEPDBF* dep() const;
    bool lDepura() const;
};

// Opens or brings forward the depuration editor of the activity (2000, 2010, 2020).
void EDICAOCOMDEP(int activity);
// The open editor, or null.
JANELAEDICAOCOMDEP* janelaEdicaoComDep();

} // namespace vorlap
