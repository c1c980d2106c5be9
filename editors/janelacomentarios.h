#pragma once
// JANELACOMENTARIOS: what the comment editors (individual, depuration, team report) share:
// one item at a time on a record-form page, its topics as light-blue header rows with the
// comments under them (or the item's comments without headers), the toolbar's topics,
// explanation, previous/next item, item chooser and refresh buttons, and the window's
// position, and how each kind of editor is opened (one window at a time) and closed. Every
// action that leaves the current row first asks the page to validate it; a refusal changes
// nothing.

#include "toolkit/janela.h"

#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class BOTAO;
class BOTAOBITMAP;
class CAIXADIALOGOVORLANE;
class COMBOBOX;
class CONTROLE;
class CRITDBF;
class MOLDURA;
class SHAREDDBF;
class TABFORM;
class TABFORMREGCOMENTARIO;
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
    // Builds, opens and fills the window of the type; false when it could not.
    virtual bool lCria(int type, JANELA* owner, Acao afterClosing) = 0;
    // The end of a session with nobody to answer: the row being typed is saved as the closing
    // saves it, without a question; a row that does not validate, or whose record another copy
    // holds, is not written and its typed texts are kept for the next opening.
    void SalvaSemUsuario();

    CAIXADIALOGOVORLANE* dialogo() const { return oDlg_.data(); }
    bool lFechado() const { return fechado_; }
    // The item codes of the chooser, in order.
    const std::vector<std::string>& acItens() const { return acItens_; }

    // The window's own work area of its comment table, which the page reads in the temporary
    // index order (0 none).
    int nAreaCom = 0;
    // The table whose area that is (while it is open).
    SHAREDDBF* oTabCom_ = nullptr;

protected:
    CRITDBF* crit() const;
    // Whether the record at the area's position is shown, and adding its row.
    virtual bool lMostraRegistro(const table::WorkArea& a) const = 0;
    virtual void AdicionaComentario(long record) = 0;
    // After the page or the item changed, or the page was read again (a status the window
    // keeps from the tables, such as the individual editor's score caption).
    virtual void aposMudanca() {}

    // The start of a build: the type and what runs once the window has closed; false without
    // criteria or without the comment table.
    bool lIniciaCria(int type, Acao afterClosing, bool hasTable);
    // The text of the window's type (1, 2, any other as 3).
    const std::string& cPorTipo(const std::string& first, const std::string& second,
                                const std::string& third) const {
        return nTipo == 1 ? first : nTipo == 2 ? second : third;
    }
    // The items of the scoring level and the chooser's texts; false without criteria.
    bool lColetaItens();
    // The items, then the window's own area of the comment table in the temporary order of
    // `key`; false without (when the table cannot be opened, `onFailure` runs before the error
    // message).
    bool lAbreArea(SHAREDDBF& table, const char* key, const Acao& onFailure = {});
    // The dialog (positioned at 64, 64 with the screen less 128 when nothing was saved), the
    // page and the toolbar frame below it.
    CAIXADIALOGOVORLANE* criaDialogo(const std::string& id, const std::string& title, JANELA* owner,
                                     int& state);
    // Where "Novo" puts a new comment row: after the focused row (else at the end), under
    // the focused row's topic when it is valid at this level, else its item, else the current
    // item.
    void posicaoNovoComentario(std::string& start, int& position) const;
    BOTAOBITMAP* botao(int cell, Acao action, CONTROLE* before, int gap, const std::string& status,
                       const std::string& tip);
    // The topics and (when the criteria have them) explanation buttons; `after` is called
    // between them and the item buttons (the depuration's situations button).
    CONTROLE* criaBotoesTopicos();
    // The previous, chooser, next and refresh buttons after `last`.
    CONTROLE* criaBotoesItem(CONTROLE* last, int gapPrevious, int gapChooser, int gapNext,
                             const std::string& chooserTip);
    // The toolbar's comment buttons "Novo", "Salvar" and "Excluir".
    BOTAOBITMAP* botaoNovo(Acao action, CONTROLE* before, int gap);
    BOTAOBITMAP* botaoSalvar(Acao action, CONTROLE* before, int gap);
    BOTAOBITMAP* botaoExcluir(Acao action, CONTROLE* before, int gap);
    // The bottom buttons, given left to right, each before the next, the last before `last`
    // (in the bottom-right corner).
    void alinhaBotoesBase(const std::vector<BOTAO*>& buttons, BOTAO* last);
    // A comment row in the colour: added at the page's end, or a new one inserted at the
    // position, shown and given the focus on its text.
    void adicionaLinha(TABFORMREGCOMENTARIO* row, long colour);
    void insereLinhaNova(TABFORMREGCOMENTARIO* row, long colour, int position);
    // "Novo": a new row made by `make` from where posicaoNovoComentario puts it, inserted there
    // in the colour `colour` then gives.
    void insereComentarioNovo(const std::function<TABFORMREGCOMENTARIO*(const std::string&)>& make,
                              const std::function<long()>& colour);
    // Closing: the area leaves its temporary order and closes (nothing without one).
    void fechaArea(SHAREDDBF* table);
    // The end of a close: the window is closed and says so to its opener. True.
    bool lFechou();
    // The topics button's cell and texts.
    void atzBotaoCrits();
    // The explanation button enabled on a header row whose topic has an explanation.
    void atzBotaoExplic();

    QPointer<CAIXADIALOGOVORLANE> oDlg_;
    std::vector<std::string> acItens_;
    std::vector<std::string> nomesItens_;
    std::string cTitulo_; // the window's title
    bool fechado_ = false;
};

// Whether the comment editors are record-form windows (else the list windows stand in).
bool lComentariosEmTabForm();

// One kind of comment editor: the activities of its types 1, 2 and 3, the function an error
// message names for another activity, the list window that stands in without record-form
// windows, and whether a window that is closing but still has its dialog comes forward.
struct TipoEditorComentarios {
    std::array<int, 3> anAtividades;
    const char* cFuncao;
    JANELA* (*bLista)(int activity, Acao afterClosing);
    bool lTrazFechando = false;
};

// How one kind of comment editor is opened: one window at a time, of one of its three types.
class AberturaComentarios {
public:
    // The open window, or null.
    JANELACOMENTARIOS* janela() const;
    // The window of the activity: refused for another activity (an error message) or an
    // obsolete one; an open window comes forward, and the call ends there when it is of the
    // type or would not close; else `beforeNew` runs (false ends the call) and a new window of
    // the type made by `make` opens, or without record-form windows the list window.
    void Abre(int activity, const TipoEditorComentarios& kind,
              const std::function<std::unique_ptr<JANELACOMENTARIOS>()>& make,
              const std::function<bool()>& beforeNew);

private:
    std::unique_ptr<JANELACOMENTARIOS> janela_;
    int nTipo_ = 0;
};

// The opening of the editors of class J (one for the program's life).
template <class J>
class AberturaEditor : public AberturaComentarios {
public:
    static AberturaEditor& unica() {
        static AberturaEditor a;
        return a;
    }
    J* janela() const { return static_cast<J*>(AberturaComentarios::janela()); }
    void Abre(int activity, const TipoEditorComentarios& kind,
              const std::function<bool()>& beforeNew = {}) {
        AberturaComentarios::Abre(
            activity, kind, [] { return std::make_unique<J>(); }, beforeNew);
    }
};

} // namespace vorlap
