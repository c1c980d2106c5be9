/*
 * Keeps five shared handles alive under a use count. W32GDIINI creates them on the first call and
 * counts every call. HW32GDIHANDLE hands them out by number, 1 to 5. W32GDIFIM deletes them and
 * resets the state when the count falls to zero, so INI and FIM calls must pair.
 */
#include "support/sharedgdi.h"

#include "support/colour.h"

#include <array>

namespace vorlap {

namespace {
struct Shared {
    std::array<HGDIOBJ, 5> handles{};
    bool exist = false;
    int uses = 0;
};

Shared& shared() {
    static Shared s;
    return s;
}
} // namespace

void W32GDIINI() {
    Shared& s = shared();
    if (!s.exist) {
        s.handles = {W32_CREATEPEN(0, 0, W32_GETSYSCOLOR(20)),
                     W32_CREATEPEN(0, 0, W32_GETSYSCOLOR(16)), W32_CREATEPEN(0, 0, NRGB(0, 0, 0)),
                     W32_CREATESOLIDBRUSH(W32_GETSYSCOLOR(15)),
                     W32_CREATESOLIDBRUSH(NRGB(255, 255, 255))};
        s.exist = true;
    }
    ++s.uses;
}

HGDIOBJ HW32GDIHANDLE(int number) {
    const Shared& s = shared();
    // Numbers outside 1 to 5, and calls made before the handles exist, give 0.
    if (!s.exist || number < 1 || number > 5) return 0;
    return s.handles[static_cast<std::size_t>(number - 1)];
}

void W32GDIFIM() {
    Shared& s = shared();
    --s.uses;
    if (s.uses <= 0) {
        if (s.exist) {
            for (HGDIOBJ h : s.handles)
                W32_DELETEOBJECT(h);
        }
        s = Shared{};
    }
}

int sharedGdiUseCount() {
    return shared().uses;
}

} // namespace vorlap
