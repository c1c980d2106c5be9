#pragma once
// A memory device context on a white bitmap, for tests that draw and read the pixels back, and
// the reading of a box's edges from the pixels of any picture.

#include "support/devicecontext.h"
#include "support/gdi.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <climits>
#include <memory>
#include <string>

namespace vorlap::test {

struct Canvas {
    static constexpr long kWhite = 0xFFFFFF;

    std::unique_ptr<DeviceContext> dc = W32_CREATECOMPATIBLEDC(nullptr);
    HGDIOBJ bitmap;

    Canvas(int w, int h) : bitmap(W32_CREATECOMPATIBLEBITMAP(nullptr, w, h)) {
        dc->selectObject(bitmap);
        dc->fillRectColor(0, 0, w, h, kWhite);
    }
    ~Canvas() {
        dc.reset();
        W32_DELETEOBJECT(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    long at(int x, int y) const { return dc->pixel(x, y); }
    // Rows of the bitmap as text: '#' for the colour, '.' for white, '?' for anything else.
    std::string rows(long colour, int w, int h) const {
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                s += at(x, y) == colour ? '#' : at(x, y) == kWhite ? '.' : '?';
            s += '\n';
        }
        return s;
    }
};

// What is missing of the box that stands alone in an area of an image: the box is the rectangle
// its dark pixels span, and each of its four edges must be marked over its whole length. Empty
// when the box is whole.
inline std::string bordasQueFaltam(const QImage& image, const QRect& area) {
    const QRect a = area.intersected(image.rect());
    const auto cinza = [&image](int x, int y) { return qGray(image.pixel(x, y)); };
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (cinza(x, y) < 128) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return "nenhuma caixa";
    if (x1 - x0 < 2 || y1 - y0 < 2)
        return "caixa de " + std::to_string(x1 - x0 + 1) + " x " + std::to_string(y1 - y0 + 1);
    const auto abertas = [&](int fx, int fy, int dx, int dy, int n) {
        int k = 0;
        for (int i = 0; i < n; ++i)
            k += cinza(fx + i * dx, fy + i * dy) >= 160;
        return k;
    };
    std::string falta;
    const struct {
        const char* nome;
        int pixels;
    } bordas[] = {{"esquerda", abertas(x0, y0, 0, 1, y1 - y0 + 1)},
                  {"direita", abertas(x1, y0, 0, 1, y1 - y0 + 1)},
                  {"topo", abertas(x0, y0, 1, 0, x1 - x0 + 1)},
                  {"base", abertas(x0, y1, 1, 0, x1 - x0 + 1)}};
    for (const auto& b : bordas)
        if (b.pixels > 0)
            falta += std::string(" ") + b.nome + " (" + std::to_string(b.pixels) + " pixels)";
    if (falta.empty()) return {};
    if (x1 - x0 > 60 || y1 - y0 > 60) return "sem borda:" + falta;
    std::string desenho;
    for (int y = std::max(a.top(), y0 - 1); y <= std::min(a.bottom(), y1 + 1); ++y) {
        desenho += '\n';
        for (int x = std::max(a.left(), x0 - 1); x <= std::min(a.right(), x1 + 1); ++x)
            desenho += cinza(x, y) < 128 ? '#' : cinza(x, y) < 160 ? '+' : '.';
    }
    return "sem borda:" + falta + desenho;
}

} // namespace vorlap::test
