#pragma once
// The team-report comment editor: the comments of the evaluation team's report, one item at a
// time. Three kinds: edit every member's comments, void them and write new ones (1), view
// (2), and produce verification points (3, comments voided hidden). Only one editor is open
// at a time; it does not follow changes made elsewhere until a refresh or an item change.

#include "editors/janelacomentarios.h"

#include <string>

namespace vorlap {

class COMRADBF;
class TABFORMREGCOMRA;

class JANELAEDICAOCOMRA : public JANELACOMENTARIOS {
public:
    bool lPodeModif = false;
    bool lPodeAnular = false;
    bool lBuscaPVs = false;
    BOTAOBITMAP *oBotNovo = nullptr, *oBotSalvar = nullptr, *oBotExcluir = nullptr;
    BOTAO *oBotPont = nullptr, *oBotConCrit = nullptr, *oBotConGer = nullptr, *oBotPVs = nullptr,
          *oBotFormA = nullptr, *oBotFormB = nullptr, *oBotFechar = nullptr;
    int nAtvPont = 0; // the score grid's activity, fixed when the window is built

    JANELAEDICAOCOMRA* Cria(int type, JANELA* owner, Acao afterClosing);
    bool lCria(int type, JANELA* owner, Acao afterClosing) override {
        return Cria(type, owner, std::move(afterClosing)) != nullptr;
    }
    TABFORMREGCOMRA* AdicionaRegComRa(long record);
    void AtualizaBotoes(bool topicsIcon = false) override;
    void NovoComentario();
    void ExcluiComentario();
    void DCliqEsq();
    void GeraPVs();
    void GeraForm(int which);
    bool lPodeFechar() override;

    // The bottom buttons present, left to right ("Fechar" last).
    std::vector<BOTAO*> aoBotPadrao() const;

protected:
    bool lMostraRegistro(const table::WorkArea& a) const override;
    void AdicionaComentario(long record) override { AdicionaRegComRa(record); }

private:
    COMRADBF* ra() const;
    // A row of the record (0: a new one, under `start`).
    TABFORMREGCOMRA* linha(long record, const std::string& start);
};

// Opens or brings forward the team-report editor of the activity (2100, 2110, 2120).
void EDICAOCOMRA(int activity);
// The open editor, or null.
JANELAEDICAOCOMRA* janelaEdicaoComRa();

} // namespace vorlap
