#pragma once
// TABFORMREGCOMREX: one individual comment on the comment page. The row reads its record when
// it is built and writes it only through the comment table, when the page asks it to
// validate (the focus leaving the row, or the editor's own actions). Moving between the
// row's fields never validates; a refused save keeps every value typed and puts the focus on
// the field at fault.

#include "data/comentario.h"
#include "toolkit/tabformcampo.h"

#include <functional>
#include <optional>
#include <string>

namespace vorlap {

class COMREXDBF;
class CRITDBF;
class TABFORMBOTAOCHECK;
class TABFORMBOTAOCOMBO;
class TABFORMCAIXAEDICAOMEMO;
class TABFORMGETFATORES;
class TABFORMGRUPO;
class Value;

class TABFORMREGCOMREX : public TABFORMREGISTRO {
public:
    using AcaoEstado = std::function<void(TABFORMREGCOMREX*)>;

    COMREXDBF* oComREX = nullptr;
    int nAreaComREX = 0;
    long nReg = 0;
    int nExDono = 0;
    std::string cItemDefault;
    bool lPodeModif = true;
    bool lAtzEstado = false;
    AcaoEstado bAcaoEstado;
    int nNumCand = -1;
    int nEx = 0;
    std::string cCodRex = "000";
    std::string cAssist;
    TABFORMGRUPO* oGrp = nullptr;
    TABFORMBOTAOCOMBO *oBotItem = nullptr, *oBotSubItem = nullptr, *oBotSinal = nullptr;
    TABFORMGETFATORES* oGetFatores = nullptr;
    TABFORMBOTAOCHECK *oBotVV = nullptr, *oBotDestaq = nullptr;
    TABFORMBOTAOCOMBO* oBotReq = nullptr;
    TABFORMCAIXAEDICAOMEMO *oGetTexto = nullptr, *oGetNPV = nullptr;

    TABFORMREGCOMREX* Cria(TABFORM* page, COMREXDBF* table, int area, long record,
                           const std::string& startCode, AcaoEstado stateAction, int owner);
    long nCorFundo(std::optional<long> colour = std::nullopt) override;
    std::string cCodCrit() const;
    void MudouItem(const Value& item);
    void MudouSubItem(const Value& topic);
    void MudouSinal(const Value& sign);
    void AtzTitulo() {}
    void AtzEstado();
    void AtzExibFats();
    bool lValidaGrava() override;
    bool lExclui();

    // The row's current values as the table takes them.
    COMENTARIO oValores() const;
    int nSinal() const;

private:
    CRITDBF* crit() const;
    void preencheTopicos(const std::string& item);
    void preencheReqs(const std::string& code);
    // Before writing over the record: has somebody else changed or deleted it since the row
    // read it? Answers false when the save is to stop.
    bool lConfereRegistro(const COMENTARIO& values);
    void focaCampo(int field);

    bool carregando_ = false;
    COMENTARIO lido_; // the record's values as the row read or last wrote them
};

} // namespace vorlap
