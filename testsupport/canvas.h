#pragma once
// A memory device context on a white bitmap, for tests that draw and read the pixels back.

#include "support/devicecontext.h"
#include "support/gdi.h"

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

} // namespace vorlap::test
