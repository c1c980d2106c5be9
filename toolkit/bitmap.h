#pragma once
// Owner-drawn controls that show cells of bitmap sheets: the bitmap button BOTAOBITMAP (flat
// or raised, hot tracking, pressed look, grey copy when disabled, focus rectangle), the plain
// picture EXIBEBITMAP, and the toolbar BARRAFERRAMENTAS, a small borderless form with a title
// and a row of flat bitmap buttons that the application window lays out at its top.

#include "toolkit/desenhado.h"
#include "toolkit/janela.h"

#include <memory>
#include <string>
#include <vector>

namespace vorlap {

class BITMAP;
class ROTULO;

class BOTAOBITMAP : public BOTAODESENHADO {
public:
    std::shared_ptr<BITMAP> oBmp;
    int nIndCel = 1;
    Acao bAcao;

    // Without a sheet the picture file is loaded as one cell.
    BOTAOBITMAP* Cria(std::shared_ptr<BITMAP> sheet, int cell, const std::string& pictureFile,
                      Acao action, double minWidthRule, double minHeightRule, CONTINENTE* parent,
                      bool takesFocus, bool flat, const std::string& statusMessage = {},
                      const std::string& tooltip = {});
    void CalcTamMin() override;
    void TrocaImagem(int cell);
    void Desenha(HDC dc) override;
    void Fim() override;

protected:
    void Aciona() override;
};

using EXIBEBITMAPC3 = ADAPTADORC3;

class EXIBEBITMAP : public CONTROLEDESENHADO {
public:
    std::shared_ptr<BITMAP> oBmp;
    int nIndCel = 1;
    int nIndSeqAnim = 0;
    std::vector<int> anIndCels;
    TEMPORIZADOR* oTempo = nullptr;

    EXIBEBITMAP* Cria(std::shared_ptr<BITMAP> sheet, int cell, const std::string& pictureFile,
                      double minWidthRule, double minHeightRule, CONTINENTE* parent,
                      const std::string& statusMessage = {}, const std::string& tooltip = {});
    void CalcTamMin() override;
    // Another cell, or (without one) another picture file; with `resize` the viewer takes
    // the cell's size and its parent is laid out again.
    void TrocaImagem(std::optional<int> cell, const std::string& pictureFile = {},
                     bool resize = false);
    void PreparaAnimacao(const std::vector<int>& cells, int milliseconds);
    void ProximaImagem();
    void Anima(bool on);
    void SubstCor(long oldColour, long newColour);
    // Draws the current cell at (0, 0).
    void Desenha(HDC dc) override;
    void Fim() override;
};

class BARRAFERRAMENTAS;

// The toolbar's form: an adapter whose close ends the toolbar.
class BARRAFERRAMENTASC3 : public ADAPTADORC3 {
public:
    BARRAFERRAMENTAS* oBarra = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
};

class BARRAFERRAMENTAS : public CONTINENTE, public MESTREDESENHO {
public:
    int nDxCtrl = 0;
    bool lTitulo = true;
    bool lC3CloseOk = false;

    BARRAFERRAMENTAS* Cria(const std::string& title, int borderX, int borderY, int buttonGap,
                           int groupGapX, JANELAAPLICATIVO* window);
    // A flat bitmap button without focus; the message defaults to the tooltip.
    BOTAOBITMAP* NovoBotao(std::shared_ptr<BITMAP> sheet, int cell, Acao action,
                           const std::string& tooltip = {},
                           std::optional<std::string> statusMessage = std::nullopt);
    void Abre();
    int nXcliente(int x) const override { return 1 + x; }
    int nYcliente(int y) const override { return 1 + y; }
    void CalcTamMin() override;
    void Desenha(HDC dc) override;
    void Fim() override;

private:
    JANELAAPLICATIVO* janela_ = nullptr;
    friend class BARRAFERRAMENTASC3;
};

// The toolbar factory of the application window: borders 1 and 1, no gap between buttons,
// group gap 16.
BARRAFERRAMENTAS* SWBARRFERR(JANELAAPLICATIVO* window, const std::string& title);

} // namespace vorlap
