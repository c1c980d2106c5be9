#pragma once
// The drawn fields of the record-form page (TABFORM, tabform.h) and the containers that lay
// them out. None of them is a widget: the page hit-tests, paints and feeds them.
//
// Positions are page coordinates, absolute for every field whatever container it sits in, so
// that hit-testing and painting need no translation. Moving a container moves all of its
// descendants.
//
// Ownership: a container owns every field created in it (it deletes them when it is itself
// deleted); a row is owned by the page once inserted. Ending a field (Fim) unregisters it and
// makes the page forget every reference to it; its memory lives on until its owner goes, so a
// caller that ended a field may still read it but the page never calls it again.

#include "toolkit/controle.h"

#include <QFont>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class DeviceContext;
class BITMAP;
class TABFORM;
class TABFORMREGISTRO;
class TABFORMPORTACAMPOS;

// What a field draws on while the page paints.
using TabFormDC = DeviceContext;

class TABFORMCAMPO {
public:
    TABFORMCAMPO() = default;
    virtual ~TABFORMCAMPO() = default;
    TABFORMCAMPO(const TABFORMCAMPO&) = delete;
    TABFORMCAMPO& operator=(const TABFORMCAMPO&) = delete;

    // --- instance variables ---
    TABFORMPORTACAMPOS* oPai = nullptr;
    TABFORMREGISTRO* oReg = nullptr;
    int nX = 0, nY = 0, nLarg = 0, nAlt = 0;
    double nRegraLargMin = 0;
    int nLargMin = 0;
    int nRegraX = POS_ESQUERDA;
    TABFORMCAMPO* oRefX = nullptr;
    int nDx = 0;
    int nRegraY = POS_TOPO;
    TABFORMCAMPO* oRefY = nullptr;
    int nDy = 0;
    int nFracDx = 0, nIndX = 0;
    int nFracDy = 0, nIndY = 0;
    bool lHabil = true, lExib = true;
    std::string cTip, cMsg;
    long nRGBfundo = -1;

    // --- methods ---
    void InfoDefault(TABFORMPORTACAMPOS* container, double widthRule);
    void InfoPos(int regraX, TABFORMCAMPO* refX, int dx, int regraY, TABFORMCAMPO* refY, int dy);
    void InfoTam(int fracDx, int indX, int fracDy, int indY);
    std::string cToolTip(const std::optional<std::string>& text = std::nullopt);
    std::string cMensagem(const std::optional<std::string>& text = std::nullopt);
    virtual long nCorFundo(std::optional<long> colour = std::nullopt);
    virtual void CalcLargMin() {}
    virtual void AtzLarg(int) {}
    virtual void Desloca(int dx, int dy);
    virtual void CalcAltPropria() {}
    virtual void Desenha(TabFormDC&, int, int) {}
    virtual TABFORMCAMPO* oCampoEmXY(int x, int y);
    virtual void Habilita(bool on = true);
    virtual void AtzHabil(bool) {}
    bool lHabilitado(bool ownOnly = false) const;
    virtual void Exibe(bool on = true);
    virtual void AtzExib(bool) {}
    bool lVisivel(bool ownOnly = false) const;
    virtual bool lAceitaFoco();
    virtual bool lAceitaPerdaFoco() { return true; }
    virtual void TrataPressEsq(int, int, int) {}
    virtual void TrataSoltaEsq(int, int, int) {}
    virtual void TrataEntraMouse(int, int, int) {}
    virtual void TrataMoveMouse(int, int, int) {}
    virtual void TrataSaiMouse() {}
    virtual void TrataTecla(int, int) {}
    virtual void TrataChrs(const std::string&) {}
    virtual void Fim();

    // The page of the field's row (none before the field joins a row).
    TABFORM* oTabForm() const;
    // The field has ended: the page no longer calls it.
    bool lFinalizado() const { return fim_; }
    // Height of "X" in the page's font (0 without a page).
    int nAltChrPagina() const;

    // Repaints the field through its page.
    void repinta();

protected:
    // The minimum width of a leaf field from its rule: the rule when >= 0, `natural` for
    // TAM_AUTO, k units for another -k; `extra` added to the last two.
    int larguraPelaRegra(int natural, double unit, int extra) const;

private:
    bool fim_ = false;
};

class TABFORMPORTACAMPOS : public TABFORMCAMPO {
public:
    std::vector<TABFORMCAMPO*> aoFilho;
    int nDxBorda = 2, nDyBorda = 2;
    int nDxGrupo = 8, nDyGrupo = 8;
    std::vector<TABFORMCAMPO*> aoSeqCalX, aoSeqCalY;
    std::vector<std::size_t> anFimGrupo;

    void InfoDefault(TABFORMPORTACAMPOS* container, double widthRule);
    void NovoFilho(TABFORMCAMPO* field);
    void RemoveFilho(TABFORMCAMPO* field);
    void NovoGrupo();
    void CalcLargMin() override;
    void AtzLarg(int width) override;
    void Desloca(int dx, int dy) override;
    void IniSeqCalc();
    bool lCalcPosFilhos(int width, bool test);
    bool lEncavala() const;
    // Whether the children's heights can change the answer of a test layout: with closed
    // groups (overlap) or a child placed above, at the base or centred against a sibling.
    bool lAlturasNoTeste() const;
    // Whether that child's height can: it enters the top of a child that can land above the
    // border (see alturasNoTeste).
    bool lAlturaNoTeste(const TABFORMCAMPO* child) const;
    void Desenha(TabFormDC& dc, int xScroll, int yScroll) override;
    TABFORMCAMPO* oCampoEmXY(int x, int y) override;
    void Habilita(bool on = true) override;
    void AtzHabil(bool on) override;
    void Exibe(bool on = true) override;
    void AtzExib(bool on) override;
    void Fim() override;

private:
    // The children whose heights a test layout must compute.
    std::vector<const TABFORMCAMPO*> alturasNoTeste() const;
    // Every field ever created in the container; they go with it.
    std::vector<std::unique_ptr<TABFORMCAMPO>> possuidos_;
    bool seqCalculada_ = false;
};

class TABFORMGRUPO : public TABFORMPORTACAMPOS {
public:
    TABFORMGRUPO* Cria(TABFORMPORTACAMPOS* container, double widthRule);
};

class TABFORMREGISTRO : public TABFORMPORTACAMPOS {
public:
    TABFORM* oTabForm = nullptr;

    TABFORMREGISTRO* Cria(TABFORM* page);
    long nCorFundo(std::optional<long> colour = std::nullopt) override;
    bool lAceitaFoco() override { return false; }
    // Validates and saves the row before the focus leaves it; false keeps the focus in it.
    virtual bool lValidaGrava() { return true; }
};

class TABFORMROTULO : public TABFORMCAMPO {
public:
    std::string cTxt;
    int nDrawFlags = 0;

    TABFORMROTULO* Cria(const std::string& text, int alignment, double widthRule,
                        TABFORMPORTACAMPOS* container);
    std::string cTexto(const std::optional<std::string>& text = std::nullopt);
    void CalcLargMin() override;
    void CalcAltPropria() override;
    void Desenha(TabFormDC& dc, int xScroll, int yScroll) override;
    bool lAceitaFoco() override { return false; }
};

class TABFORMIMAGEMBITMAP : public TABFORMCAMPO {
public:
    std::shared_ptr<BITMAP> oBmp;
    int nIndCel = 1;
    bool lBorda = false;

    TABFORMIMAGEMBITMAP* Cria(std::shared_ptr<BITMAP> sheet, int cell, bool bordered,
                              double widthRule, TABFORMPORTACAMPOS* container);
    void TrocaImagem(int cell);
    void CalcLargMin() override;
    void Desenha(TabFormDC& dc, int xScroll, int yScroll) override;
    bool lAceitaFoco() override { return false; }
    void Fim() override;
};

} // namespace vorlap
