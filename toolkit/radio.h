#pragma once
// Controls that group others: the radio button BOTAORADIO and its ring of companions bound
// to one variable, the radio menu RADIOMENU that builds and lays out such a ring, the
// captioned group box CAIXAGRUPO and the bevelled frame MOLDURA.
//
// The children of a radio menu or a group box are widgets of the enclosing window, drawn
// over the box because they are created after it; the children of a frame are widgets of
// the frame's own panel.

#include "toolkit/controle.h"

#include <string>
#include <vector>

namespace vorlap {

class BOTAORADIO : public CONTROLE {
public:
    Value uValor;
    BOTAORADIO* oColega = this;
    Block bSetGetVar;
    Block bMudou;
    bool lOcupado = false;

    BOTAORADIO* Cria(const std::string& caption, Value value, Block variable, double minWidthRule,
                     double minHeightRule, CONTINENTE* parent, BOTAORADIO* previous = nullptr,
                     const std::string& statusMessage = {}, const std::string& tooltip = {});
    void PegaMarca();
    Block bAcao(std::optional<Block> change = std::nullopt);
    bool lMarcado() const;
    BOTAORADIO* oColegaMarcado();
    Value uValorMarcado() const;
    void MarcaValor(const Value& value);
    void ChecaMarca();
    void HabilitaValores(const Array& values, bool on = true, bool others = false);
    void ExibeValores(const Array& values, bool on = true, bool others = false);
    void TrocaTextos(const Array& values, const std::vector<std::string>& texts);
    void CalcTamMin() override;

    // The buttons of the ring, this one first.
    std::vector<BOTAORADIO*> anel();
    bool lChecado() const; // the framework button shows the mark

private:
    Value variavel() const { return bSetGetVar ? bSetGetVar({}) : Value(); }
};

class RADIOMENU : public CONTINENTE {
public:
    BOTAORADIO* oRadPrimeiro = nullptr;

    RADIOMENU* Cria(const std::vector<std::string>& texts, const Array& values, Block variable,
                    Block change, double minWidthRule, double minHeightRule, bool vertical, int dx,
                    int dy, CONTINENTE* parent, const std::string& statusMessage = {},
                    const std::string& tooltip = {});
    void RecebeFoco() override;
    int nXcliente(int x) const override;
    int nYcliente(int y) const override;
    Block bAcao(std::optional<Block> change = std::nullopt);
    Value uValor(std::optional<Value> value = std::nullopt);
    void HabilitaValores(const Array& values, bool on = true, bool others = false);
    void ExibeValores(const Array& values, bool on = true, bool others = false);
    void TrocaTextos(const Array& values, const std::vector<std::string>& texts);
};

class CAIXAGRUPO : public CONTINENTE {
public:
    int nAltTexto = 0;

    CAIXAGRUPO* Cria(const std::string& caption, double minWidthRule, double minHeightRule,
                     CONTINENTE* parent);
    int nXcliente(int x) const override;
    int nYcliente(int y) const override;
    void CalcTamMin() override;
    std::string cTexto(const std::optional<std::string>& text = std::nullopt) override;
};

class MOLDURA : public CONTINENTE {
public:
    int nAparencia = 0;
    int nEspessura = 0;

    // A border of TAM_AUTO takes the parent's.
    MOLDURA* Cria(int appearance, double minWidthRule, double minHeightRule, int borderX,
                  int borderY, CONTINENTE* parent);
    int nXcliente(int x) const override { return nEspessura + x; }
    int nYcliente(int y) const override { return nEspessura + y; }
    void Levanta(bool raise = true);

private:
    void aplicaAparencia();
};

} // namespace vorlap
