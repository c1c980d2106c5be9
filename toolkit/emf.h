#pragma once
// EXIBEEMF shows one report page, recorded as a page file, as a white sheet with a black
// border on a coloured background, at a zoom in per cent or fitted to the view, with scroll
// bars, panning by dragging the page and keyboard scrolling. It paints through its adapter,
// double-buffered.

#include "support/gdi.h"
#include "toolkit/desenhado.h"

#include <QPointer>
#include <QScrollBar>
#include <optional>
#include <string>

namespace vorlap {

using EXIBEEMFC3 = ADAPTADORC3;

class EXIBEEMF : public CONTROLE, public MESTREDESENHO {
public:
    bool lAtiva = false;
    int nXzero = 0, nYzero = 0;
    int nLargIni = 209, nAltIni = 297;
    int nLargView = 0, nAltView = 0;
    int nLargTotal = 0, nAltTotal = 0;
    int nZoomAtual = 100;
    int nXscroll = 0, nYscroll = 0;
    std::uintptr_t hMeta = 0;
    bool lCapturado = false;
    int nXcap = 0, nYcap = 0, nXscrCap = 0, nYscrCap = 0;
    bool lDisponivel = true;
    QPointer<QScrollBar> oBarraVer, oBarraHor;
    HGDIOBJ hPenClaro = 0, hPenEscuro = 0, hPenPreto = 0;
    HGDIOBJ hBruBranco = 0, hBruFundo = 0;

    // The background defaults to the system's application-workspace colour.
    EXIBEEMF* Cria(const std::string& pageFile, double minWidthRule, double minHeightRule,
                   std::optional<long> background, CONTINENTE* parent, BlocoFim mayClose = {},
                   const std::string& statusMessage = {}, const std::string& tooltip = {});
    void CliqEsq(int x, int y) override;
    void SoltaEsq(int x, int y) override;
    void MoveMouse(int x, int y) override;
    void TrataTecla(int key) override;
    void ScrollVer(std::optional<int> offset = std::nullopt);
    void ScrollHor(std::optional<int> offset = std::nullopt);
    void PosTam(int x, int y, int width, int height) override;
    void PosTam() { PosTam(nX, nY, nLarg, nAlt); }
    void Desenha(HDC dc) override;
    // -1 fits the width, -2 the height, -3 the whole page; a result of 0 or less changes
    // nothing. Answers the zoom in force.
    int nZoom(std::optional<double> zoom = std::nullopt);
    void Arquivo(const std::string& pageFile);
    void FimArquivo();
    void Fim() override;

    // The page's size at a zoom with its one-pixel border.
    static int tamanhoTotal(int sizeAt100, int zoom);

private:
    void atzBarras();
};

} // namespace vorlap
