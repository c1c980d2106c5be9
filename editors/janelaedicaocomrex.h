#pragma once
// The individual comment editor: one item at a time, its topics as header rows and the
// comments under them as rows of the record-form page. Three kinds: the examiner's own
// comments (1), adjusting them while seeing every examiner's (2) and every examiner's
// comments together (3, read only but for the owner's). Only one editor is open at a time.
//
// Every action that leaves the current row (item change, header toggle, refresh, "Novo", the
// score and form buttons, closing) first asks the page to validate the row; a refusal changes
// nothing.

#include "editors/janelacomentarios.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlap {

class BITMAP;
class BOTAO;
class BOTAOBITMAP;
class CAIXADIALOGOVORLANE;
class COMBOBOX;
class COMREXDBF;
class CRITDBF;
class EXIBEBITMAP;
class JANELA;
class MOLDURA;
class TABFORM;
class TABFORMREGCOMREX;
class TABFORMREGCRIT;
class TABFORMREGISTRO;

class JANELAEDICAOCOMREX : public JANELACOMENTARIOS {
public:
    int nExDono = 0;
    int nAcaoPonEx = 0;
    BOTAOBITMAP *oBotNovo = nullptr, *oBotSalvar = nullptr, *oBotExcluir = nullptr;
    std::shared_ptr<BITMAP> oBmpSitComs;
    EXIBEBITMAP* oExbSitComs = nullptr;
    BOTAO *oBotPerc = nullptr, *oBotPont = nullptr, *oBotForm = nullptr, *oBotFechar = nullptr;

    // Builds, opens and fills the window; null when the comment table cannot be opened.
    JANELAEDICAOCOMREX* Cria(int type, JANELA* owner, Acao afterClosing);
    bool lCria(int type, JANELA* owner, Acao afterClosing) override {
        return Cria(type, owner, std::move(afterClosing)) != nullptr;
    }
    TABFORMREGCOMREX* AdicionaRegComRex(long record);
    void AtualizaBotoes(bool topicsIcon = false) override;
    void AtzSitComRexItem(const std::string& item);
    void AtualizaBotPerc();
    void NovoComentario();
    void ExcluiComentario();
    void DCliqEsq();
    void AbreJanelaPerc();
    void AbreQuadroPont();
    void GeraForm();
    bool lPodeFechar() override;

    // The status image's cell (1 good count, 2 a warning) and its tool tip.
    int nCelSitComs() const { return nCelSit_; }
    const std::string& cDicaSitComs() const { return cDicaSit_; }

protected:
    bool lMostraRegistro(const table::WorkArea& a) const override;
    void AdicionaComentario(long record) override { AdicionaRegComRex(record); }
    void aposMudanca() override;

private:
    COMREXDBF* rex() const;
    // A row of the record (0: a new one, under `start`).
    TABFORMREGCOMREX* linha(long record, const std::string& start);
    long corLinha(int examiner) const;
    bool validaEAtualiza();
    // The row is shown by the window's type.
    bool lMostra(int examiner) const;

    int nCelSit_ = 1;
    std::string cDicaSit_;
};

// Opens or brings forward the editor of the activity (1900, 1910, 1920).
void EDICAOCOMREX(int activity);
// The open editor, or null.
JANELAEDICAOCOMREX* janelaEdicaoComRex();
// The comment-count check of the list window: an information message, silent when the
// examiner has no comment on the item or nothing is wrong.
void CHECAQTDCOMREXITEM(const std::string& item);

// The count judgement of the logged-in examiner's comments on the item (cell and tool tip),
// as the editor's status image shows it.
int nSitComRexItem(const std::string& item, int examiner, std::string& tip);

} // namespace vorlap
