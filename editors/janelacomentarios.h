#pragma once
// JANELACOMENTARIOS: what the comment editors (individual, depuration, team report) share:
// one item at a time on a record-form page, its topics as light-blue header rows with the
// comments under them (or the item's comments without headers), the toolbar's topics,
// explanation, previous/next item, item chooser and refresh buttons, and the window's
// position. Every action that leaves the current row first asks the page to validate it; a
// refusal changes nothing.

#include "toolkit/janela.h"

#include <QPointer>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class BOTAOBITMAP;
class CAIXADIALOGOVORLANE;
class COMBOBOX;
class CONTROLE;
class CRITDBF;
class MOLDURA;
class TABFORM;
class TABFORMREGCRIT;

namespace table {
class WorkArea;
}

class JANELACOMENTARIOS {
public:
    virtual ~JANELACOMENTARIOS() = default;

    int nTipo = 1;
    Acao bAvisaFim;
    bool lExibeCrits = true;
    std::string cItem;
    TABFORM* oTabForm = nullptr;
    MOLDURA* oGrp = nullptr;
    BOTAOBITMAP *oBotCrits = nullptr, *oBotExplic = nullptr, *oBotAnt = nullptr;
    COMBOBOX* oBotItem = nullptr;
    BOTAOBITMAP *oBotSeg = nullptr, *oBotAtz = nullptr;

    void AlternaExibCrits(std::optional<bool> show = std::nullopt);
    void ExibeExplicacao();
    void MudaItem(const std::string& item);
    void CarregaRegistros();
    TABFORMREGCRIT* AdicionaRegCrit(const std::string& topic);
    virtual void AtualizaBotoes(bool topicsIcon = false) = 0;
    // Closing: the page must empty (the current row saves), then the window lets go.
    virtual bool lPodeFechar() = 0;

    CAIXADIALOGOVORLANE* dialogo() const { return oDlg_.data(); }
    bool lFechado() const { return fechado_; }
    // The item codes of the chooser, in order.
    const std::vector<std::string>& acItens() const { return acItens_; }

protected:
    CRITDBF* crit() const;
    // The window's work area, which the page reads in the temporary index order.
    virtual int nAreaPagina() const = 0;
    // Whether the record at the area's position is shown, and adding its row.
    virtual bool lMostraRegistro(const table::WorkArea& a) const = 0;
    virtual void AdicionaComentario(long record) = 0;
    // After the page or the item changed (a status the window keeps).
    virtual void aposMudanca() {}

    // The items of the scoring level and the chooser's texts; false without criteria.
    bool lColetaItens();
    // The dialog (positioned at 64, 64 with the screen less 128 when nothing was saved), the
    // page and the toolbar frame below it.
    CAIXADIALOGOVORLANE* criaDialogo(const std::string& id, const std::string& title,
                                     JANELA* owner, int& state);
    // Where "Novo" puts a new comment row: after the focused row (else at the end), under
    // the focused row's topic when it is valid at this level, else its item, else the current
    // item.
    void posicaoNovoComentario(std::string& start, int& position) const;
    BOTAOBITMAP* botao(int cell, Acao action, CONTROLE* before, int gap,
                       const std::string& status, const std::string& tip);
    // The topics and (when the criteria have them) explanation buttons; `after` is called
    // between them and the item buttons (the depuration's situations button).
    CONTROLE* criaBotoesTopicos();
    // The previous, chooser, next and refresh buttons after `last`.
    CONTROLE* criaBotoesItem(CONTROLE* last, int gapPrevious, int gapChooser, int gapNext,
                             const std::string& chooserTip);
    // The topics button's cell and texts.
    void atzBotaoCrits();
    // The explanation button enabled on a header row whose topic has an explanation.
    void atzBotaoExplic();

    QPointer<CAIXADIALOGOVORLANE> oDlg_;
    std::vector<std::string> acItens_;
    std::vector<std::string> nomesItens_;
    bool fechado_ = false;
};

} // namespace vorlap
