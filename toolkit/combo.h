#pragma once
// The owner-drawn drop-down buttons: BOTAOCOMBO, bound to a variable, shows the selected
// option's text with a small down arrow and opens the list of options; COLEGACOMBO, a small
// arrow button beside an edit box, computes its suggestions when opened and hands the chosen
// one to a block.

#include "toolkit/desenhado.h"

#include <QPointer>
#include <string>
#include <vector>

namespace vorlap {

class LISTAPOPUP;

class BOTAOCOMBO : public BOTAODESENHADO {
public:
    Block bSetGetVar;
    std::vector<std::string> acOpcoes;
    Array auValOpcoes;
    std::vector<std::string> acDescOpcoes; // empty: no descriptions
    int nOpcaoSel = 1;
    bool lCentro = true;
    Block bFuncao;
    QPointer<LISTAPOPUP> oLista;

    BOTAOCOMBO* Cria(Block variable, const std::vector<std::string>& texts, const Array& values,
                     const std::vector<std::string>& descriptions, Block change,
                     double minWidthRule, double minHeightRule, CONTINENTE* parent, bool takesFocus,
                     bool flat, const std::string& statusMessage = {},
                     const std::string& tooltip = {});
    void Centro(bool centred);
    void NovasOpcoes(const std::vector<std::string>& texts, const Array& values,
                     const std::vector<std::string>& descriptions,
                     std::optional<Value> value = std::nullopt, bool silent = false);
    int nIndiceValor() const { return nOpcaoSel; }
    Value uValor(std::optional<Value> value = std::nullopt, bool silent = false);
    void AtivaLista();
    void CalcTamMin() override;
    void Desenha(HDC dc) override;
    void Fim() override;

    // The text the button shows: the selected option's, "..." when empty.
    std::string cTextoSel() const;

protected:
    void Aciona() override { AtivaLista(); }

private:
    int posicaoDe(const Value& v) const; // from 1; 0 when absent
};

class COLEGACOMBO : public BOTAODESENHADO {
public:
    Block bSetGetVar;
    std::function<std::vector<std::string>()> bOpcoes;
    std::function<Array()> bValOpcoes; // none: the texts are the values
    Array auValOpcoes;
    QPointer<LISTAPOPUP> oLista;

    COLEGACOMBO* Cria(Block receive, std::function<std::vector<std::string>()> texts,
                      std::function<Array()> values, double minWidthRule, double minHeightRule,
                      CONTINENTE* parent, bool takesFocus, bool flat,
                      const std::string& statusMessage = {}, const std::string& tooltip = {});
    // Opens the suggestions under the arrow; an arrow placed right after an edit box
    // (POS_DEPOIS) opens them under the box and itself, at least as wide as both.
    void AtivaLista();
    void CalcTamMin() override;
    void Desenha(HDC dc) override;
    void Fim() override;

protected:
    void Aciona() override { AtivaLista(); }
};

} // namespace vorlap
