#pragma once
// TABFORMCAIXAEDICAOMEMO: the multi-line text editor of the record forms. It word-wraps its
// text to its width in the page's user font, grows and shrinks its row as lines come and go,
// keeps a caret and a selection, edits with the keyboard and the mouse and exchanges text
// with the clipboard.
//
// Positions are 1-based character indexes; len + 1 is the end. Line breaks are CR LF and the
// caret never stands between the two.

#include "toolkit/tabformcampo.h"

#include <functional>
#include <vector>

namespace vorlap {

class TABFORMCAIXAEDICAOMEMO : public TABFORMCAMPO {
public:
    std::string cTxt;
    bool lPodeAlterar = true;
    std::vector<int> anPosIniLinha;
    int nPosCursor = 1;
    int nPosIniSel = 1;
    bool lCapturado = false;
    bool lPoeCursor = false;

    TABFORMCAIXAEDICAOMEMO* Cria(const std::string& text, double widthRule,
                                 TABFORMPORTACAMPOS* container, bool readOnly);
    bool lPodeModificar(std::optional<bool> flag = std::nullopt);
    std::string cTexto(const std::optional<std::string>& text = std::nullopt);
    // Replaces the text keeping the caret among the characters around it: a change before the
    // caret moves it along with them, one after it leaves it in place, and a caret inside the
    // changed part goes to that part's end. The selection collapses.
    void TrocaTexto(const std::string& text);
    std::string cTextoSelecao() const;
    void CalcLargMin() override;
    void CalcAltPropria() override;
    void MudouTexto();
    void Desenha(TabFormDC& dc, int xScroll, int yScroll) override;
    // Wraps a text to a width; the width becomes the widest line's width.
    std::vector<std::string> acQuebraTexto(const std::string& text, int& width) const;
    std::string cLinhaTexto(int n) const;
    int nPosNoTexto(int x, int y) const;
    void PosXYcursor(int position, int& x, int& y, int& line) const;
    void PoeCursor();
    bool lAceitaPerdaFoco() override;
    void TrataPressEsq(int x, int y, int flags) override;
    void TrataSoltaEsq(int x, int y, int flags) override;
    void TrataEntraMouse(int x, int y, int flags) override;
    void TrataMoveMouse(int x, int y, int flags) override;
    void TrataSaiMouse() override;
    void TrataTecla(int key, int modifiers) override;
    void TrataChrs(const std::string& text) override;
    void Fim() override;

    int nLinhas() const { return static_cast<int>(anPosIniLinha.size()); }

private:
    void quebraDesde(const std::string& text, std::size_t from, int width, std::vector<int>& starts,
                     std::vector<int>& deps, const std::function<bool(std::size_t)>& stop) const;
    int alturaLinha() const;
    int largura(std::string_view s) const;
    // The measurer's guess of how many of the first characters fit the width (-1: none).
    int palpite(std::string_view s, int width) const;
    bool focado() const;
    // Declares the caret to the page when the editor shows one.
    void declaraCursor();
    void apagaSelecao();
    bool lLayoutFeito_ = false;
    int larguraQuebra_ = -1, alturaQuebra_ = -1;
    std::string textoQuebra_;
    std::vector<int> anFimDep_; // per line, how far the text decided it
};

} // namespace vorlap
