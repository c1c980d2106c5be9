#pragma once
// The record forms' check button (TABFORMBOTAOCHECK) and choice button (TABFORMBOTAOCOMBO):
// drawn fields with one look and one mouse protocol. Flat or raised, pressed while the left
// button is held over them, an action run when the value changes, the space bar from the
// keyboard. The choice button opens the toolkit's popup list of its options.

#include "support/value.h"
#include "toolkit/tabformcampo.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

namespace vorlap {

class LISTAPOPUP;

class TABFORMBOTAOCHECK : public TABFORMCAMPO {
public:
    bool lVal = false;
    std::string cTxt;
    bool lPodeFoco = true, lPlano = false;
    int nDxy = 4;
    int nEstado = 1;
    bool lCapturado = false, lClicado = false;
    std::function<void(bool)> bFuncao;

    TABFORMBOTAOCHECK* Cria(bool value, const std::string& caption,
                            std::function<void(bool)> action, double widthRule,
                            TABFORMPORTACAMPOS* container, bool canFocus, bool flat);
    bool lValor(std::optional<bool> value = std::nullopt, bool noAction = false);
    std::string cTexto(const std::optional<std::string>& caption = std::nullopt);
    void CalcLargMin() override;
    void Desenha(TabFormDC& dc, int xScroll, int yScroll) override;
    bool lAceitaFoco() override;
    void TrataPressEsq(int x, int y, int flags) override;
    void TrataSoltaEsq(int x, int y, int flags) override;
    void TrataEntraMouse(int x, int y, int flags) override;
    void TrataMoveMouse(int x, int y, int flags) override;
    void TrataSaiMouse() override;
    void TrataTecla(int key, int modifiers) override;
    void Fim() override;
};

class TABFORMBOTAOCOMBO : public TABFORMCAMPO {
public:
    Value uVal;
    std::vector<std::string> acOpcoes;
    Array auValOpcoes;
    std::vector<std::string> acDescOpcoes;
    int nOpcaoSel = 1;
    bool lPodeFoco = true, lPlano = false, lCentro = true;
    int nDxy = 4;
    int nEstado = 1;
    bool lCapturado = false, lClicado = false;
    std::function<void(const Value&)> bFuncao;
    QPointer<LISTAPOPUP> oLista;
    int nXtela = 0, nYtela = 0;

    TABFORMBOTAOCOMBO* Cria(const Value& value, const std::vector<std::string>& texts,
                            const Array& values, const std::vector<std::string>& descriptions,
                            std::function<void(const Value&)> action, double widthRule,
                            TABFORMPORTACAMPOS* container, bool canFocus, bool flat);
    void Centro(bool on);
    int nIndiceValor() const { return nOpcaoSel; }
    Value uValor(std::optional<Value> value = std::nullopt, bool noAction = false);
    void NovasOpcoes(const std::vector<std::string>& texts, const Array& values,
                     const std::vector<std::string>& descriptions,
                     std::optional<Value> value = std::nullopt, bool noAction = false);
    void CalcLargMin() override;
    void Desenha(TabFormDC& dc, int xScroll, int yScroll) override;
    bool lAceitaFoco() override;
    void TrataPressEsq(int x, int y, int flags) override;
    void TrataSoltaEsq(int x, int y, int flags) override;
    void TrataEntraMouse(int x, int y, int flags) override;
    void TrataMoveMouse(int x, int y, int flags) override;
    void TrataSaiMouse() override;
    void TrataTecla(int key, int modifiers) override;
    void AtivaLista();
    void Fim() override;

    // The texts the list shows: "..." for an empty option, " - " and the description when
    // there is one.
    std::vector<std::string> textosLista() const;

private:
    std::shared_ptr<bool> vivo_;
};

} // namespace vorlap
