#pragma once
// The comment edit cells: a group box under a comment list that edits the one comment
// selected in the list (item, topic, sign, factors, requirement, text, the "V V" mark with its
// note for the writing of verification points, "Melhores"). The cell saves the comment it shows
// before it loads another, holds the lock of the comment it shows, and writes only through the
// comment table. A save that is refused keeps every value typed and puts the focus on the
// field at fault; the list then goes back to the cell's comment (VoltaLista).
//
// One base, CELULACOM, and one kind per comment table: CELULACOMREX (individual comments),
// CELULACOMDEP (depurated comments) and CELULACOMRA (the team's report). The list window
// builds the cell with `new` and Cria (the dialog owns it), calls SegueLista (or Conteudo)
// whenever its current row changes, lSalva before anything that needs the comment stored,
// and Fim when it closes.

#include "data/comentarios/comentario.h"
#include "support/value.h"
#include "toolkit/radio.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class BOTAOBITMAP;
class BOTAOCOMBO;
class CAIXAEDICAOMEMO;
class CHECKBOX;
class COMDEPDBF;
class COMRADBF;
class COMREXDBF;
class CRITDBF;
class GETFATORESCKB;
class JANELA;
class ROTULO;
class SHAREDDBF;
class SISPON;
class SWBROWSER;

class CELULACOM : public CAIXAGRUPO {
public:
    // Shows the given item in the list window (the list switches to it).
    using ExibeItem = std::function<void(const std::string& item)>;

    SWBROWSER* oBrw = nullptr;
    int nAreaCom = 0; // the list's work area
    ExibeItem bExibeItem;

    long nReg = 0;           // record shown, 0 for a new comment not yet stored
    bool lPodeModif = false; // the comment shown may be changed
    bool lTravado = false;   // the cell holds nReg's lock
    bool lSalvando = false;  // a save is running
    bool lExcluindo = false; // a delete or discard is running
    int nCampoFoco = 4;      // 1 item, 2 topic, 3 sign, 4 text, 5 factors, 6 requirement

    BOTAOBITMAP *oBotNovo = nullptr, *oBotSalvar = nullptr, *oBotExcluir = nullptr;
    MOLDURA* oGrp = nullptr; // the frame of the fields
    BOTAOCOMBO *oBotItem = nullptr, *oBotTop = nullptr, *oBotSinal = nullptr;
    GETFATORESCKB* oGetAtrib = nullptr; // null when comments carry no factors
    CHECKBOX* oCkbCVV = nullptr;
    BOTAOBITMAP* oBotTPV = nullptr;
    BOTAOCOMBO* oBotReq = nullptr; // null when the criteria define no requirements
    CAIXAEDICAOMEMO* oGetTexto = nullptr;
    CHECKBOX* oCkbDestaq = nullptr; // null unless the evaluation type uses "Melhores"

    // The key of the comment shown (a new comment: -1, the logged examiner, "000").
    int nNumCand = -1;
    int nEx = 0;
    std::string cCodRex = "000";

    // The values bound to the controls, as the last load or copy left them.
    std::string cItem, cTop;
    int nSinal = 0;
    bool lCVV = false;
    int nIndReq = 0;
    std::string cTxt, cTPV;
    bool lDestaque = false;
    std::string cAssist; // the stored assistant text, carried unchanged through saves

    // Saves the comment shown, then loads the record (0: a blank new comment). False when the
    // save was refused: the cell keeps its comment, with the focus on the field at fault.
    bool Conteudo(long record);
    // Follows the list: loads the list area's current record (0 past the end); when the
    // comment shown cannot be saved, puts the list back on it (VoltaLista). False then.
    bool SegueLista();
    // Puts the list's area and its browser back on the record the cell shows (nothing for a
    // new comment, which the list does not show).
    void VoltaLista();
    // Saves the comment shown: true when saved or nothing needed saving; false when
    // validation or writing failed (the focus is then on the faulty field).
    virtual bool lSalva(bool fromButton = false);
    // Deletes the comment shown, or discards a new one; true when done.
    virtual bool lExclui();
    void RecebeFoco() override;
    // Releases the lock held, then ends the group box.
    void Fim() override;

    void MudouItem();
    void MudouTop();
    virtual void AtzTitulo();
    void AtzEstado();
    void AtzExibFats();
    // The note dialog: editable when the comment is, else read-only ("Visualização").
    void EditaTPV();
    void AjudaCrit();

    // The values the controls hold now (the texts plain).
    COMENTARIO oValores() const;
    // The title shown, its colour (0x00BBGGRR) and weight.
    std::string cTitulo() const;
    long nCorTitulo() const { return nCorTitulo_; }
    bool lTituloNegrito() const { return lTituloNegrito_; }

    // The note dialog's identifier ("ComREXTPV", "ComDepTPV", "ComRATPV").
    virtual std::string cIdDlgTPV() const = 0;

protected:
    // Builds the group box and its fields in the dialog; `buttons`: the new and delete
    // buttons beside the save button.
    void criaCelula(JANELA* dialog, SWBROWSER* browser, SHAREDDBF* table, SISPON* scoring, int area,
                    bool buttons, ExibeItem showItem);
    CRITDBF* crit() const;
    // The kind's pieces.
    virtual SHAREDDBF* tabela() const = 0;
    // Who may change the comment shown.
    virtual bool lPodeModificar() const = 0;
    // The kind's own values read from the area's current record, and cleared for a new one.
    virtual void leExtras(const table::WorkArea&) {}
    virtual void limpaExtras() {}
    // A new comment with nothing in it (nothing is written for it).
    virtual bool lNovoVazio(const COMENTARIO& v) const;
    // True when the record holds these values; `changed`: the text or the side changed.
    virtual bool lIgual(long record, const COMENTARIO& v, bool& changed) = 0;
    // The same against the values the cell read (the kind's own values too, as read).
    virtual bool lIgualLido(long record, const COMENTARIO& read, bool& changed) {
        return lIgual(record, read, changed);
    }
    // The write through the table (record 0 creates one and comes back with it).
    virtual bool lGrava(const COMENTARIO& v, long& record, int& field, bool lock) = 0;
    virtual bool lExcluiRegistro() = 0;
    // The kind's own controls enabled with the others.
    virtual void habilitaExtras(bool) {}
    // Whether a comment stored elsewhere in the meantime may be saved as a new one.
    virtual bool lPodeNovo() const { return true; }
    // The note button's enabling beyond the "V V" mark.
    virtual bool lNotaHabilitada() const { return true; }

    void carregaNovo();
    void focaCampo();

    std::shared_ptr<Value> vItem_, vTop_, vSinal_, vCVV_, vReq_, vTexto_, vDestaque_;
    COMENTARIO lido_; // the record's values as the cell read or last wrote them
    // The examiner logged in, read at the first load (the log-in is made when the evaluation
    // opens, and the cell lives in a window of the open evaluation); a new comment reads it
    // again.
    int nExLogado_ = 0;
    bool carregando_ = false;
    bool fimFeito_ = false;
    long nCorTitulo_ = 0;
    bool lTituloNegrito_ = false;
};

class CELULACOMREX : public CELULACOM {
public:
    COMREXDBF* oComRex = nullptr;
    bool lPodeNovoCom = false;

    // `allowNew` enables the new-comment button.
    CELULACOMREX* Cria(JANELA* dialog, SWBROWSER* browser, COMREXDBF* table, int area,
                       bool allowNew, ExibeItem showItem = {});
    std::string cIdDlgTPV() const override { return "ComREXTPV"; }

protected:
    SHAREDDBF* tabela() const override;
    bool lPodeModificar() const override;
    void leExtras(const table::WorkArea& a) override;
    void limpaExtras() override { cCodRex = "000"; }
    bool lIgual(long record, const COMENTARIO& v, bool& changed) override;
    bool lGrava(const COMENTARIO& v, long& record, int& field, bool lock) override;
    bool lExcluiRegistro() override;
};

class CELULACOMDEP : public CELULACOM {
public:
    COMDEPDBF* oComDep = nullptr;
    bool lPodeEditar = false;
    int nSitDep = 0;     // the situation shown
    bool lSelRA = false; // "Sel." shown
    ROTULO* oSaySitDep = nullptr;
    BOTAOCOMBO* oBotSitDep = nullptr; // only when the type depurates individual comments
    CHECKBOX* oCkbSelRA = nullptr;

    CELULACOMDEP* Cria(JANELA* dialog, SWBROWSER* browser, COMDEPDBF* table, int area, bool mayEdit,
                       ExibeItem showItem = {});
    // Sets the situation (through the drop-down when shown, running its reaction).
    void Situacao(int situation);
    // Releases the lock held and takes it again (around a copy into the team's report).
    void DestravaReg();
    bool RetravaReg();
    // The situation's reaction: 1 ticks "Sel.", any other unticks it.
    void MudouSitDep();
    bool lExclui() override { return false; } // depurated comments are never deleted here
    void AtzTitulo() override;
    std::string cIdDlgTPV() const override { return "ComDepTPV"; }

protected:
    SHAREDDBF* tabela() const override;
    bool lPodeModificar() const override;
    void leExtras(const table::WorkArea& a) override;
    void limpaExtras() override;
    bool lNovoVazio(const COMENTARIO&) const override { return true; }
    bool lIgual(long record, const COMENTARIO& v, bool& changed) override;
    bool lIgualLido(long record, const COMENTARIO& read, bool& changed) override;
    bool lGrava(const COMENTARIO& v, long& record, int& field, bool lock) override;
    bool lExcluiRegistro() override { return false; }
    void habilitaExtras(bool mayEdit) override;
    bool lPodeNovo() const override { return false; }
    bool lNotaHabilitada() const override { return lPodeEditar; }

private:
    int nSitEditada() const;
    bool lSelEditada() const;
    std::shared_ptr<Value> vSit_, vSel_;
    // The situation and selection as read or last written (the situation buttons change
    // nSitDep at once when there is no drop-down).
    int nSitLida_ = 0;
    bool lSelLida_ = false;
};

class CELULACOMRA : public CELULACOM {
public:
    COMRADBF* oComRa = nullptr;
    bool lPodeNovoCom = false;
    bool lPodeEditar = false;
    bool lNulo = false;
    std::string cCodGrupoRA, cNumCodREX, cCodGrupoPV;
    CHECKBOX* oCkbNulo = nullptr;

    CELULACOMRA* Cria(JANELA* dialog, SWBROWSER* browser, COMRADBF* table, int area, bool allowNew,
                      bool mayEdit, ExibeItem showItem = {});
    void AtzTitulo() override;
    std::string cIdDlgTPV() const override { return "ComRATPV"; }

protected:
    SHAREDDBF* tabela() const override;
    bool lPodeModificar() const override;
    void leExtras(const table::WorkArea& a) override;
    void limpaExtras() override;
    bool lNovoVazio(const COMENTARIO& v) const override;
    bool lIgual(long record, const COMENTARIO& v, bool& changed) override;
    // Against what was read, "Nulo" as read (lNulo), not as ticked now.
    bool lIgualLido(long record, const COMENTARIO& read, bool& changed) override;
    bool lGrava(const COMENTARIO& v, long& record, int& field, bool lock) override;
    bool lExcluiRegistro() override;
    void habilitaExtras(bool mayEdit) override;

private:
    bool lNuloEditado() const;
    std::shared_ptr<Value> vNulo_;
};

} // namespace vorlap
