/*
 * Implements the use-counted resources: each Cria makes a shared object and passes the new handle
 * to Inicializa, which zeroes the count and records auto-destroy; Fim deletes the handle and
 * clears both. Bitmap sheets load from a file or from a per-process cache of decoded pictures, are
 * cut into cells by Mapeia and drawn one cell at a time through a memory context. Fonts, pens and
 * brushes only wrap their creation calls.
 */
#include "toolkit/recursos.h"

#include "support/qtext.h"

#include <mutex>
#include <unordered_map>

namespace vorlap {

// The count stays at zero or above, so a FimUso on a count of 0 still reaches Fim when
// auto-destroy is set. Fim clears the flag, so later calls release nothing.
void RecursoContado::FimUso() {
    nRefs_ = std::max(0, nRefs_ - 1);
    if (nRefs_ == 0 && lAutoDestroi_) Fim();
}

void RECURSO::Inicializa(HGDIOBJ object, bool autoDestroi) {
    oC3 = object;
    inicializaContagem(autoDestroi);
}

void RECURSO::Fim() {
    if (oC3 != 0) W32_DELETEOBJECT(oC3);
    oC3 = 0;
    zeraContagem();
}

void RECURSOWIN32::Inicializa(HGDIOBJ handle, bool autoDestroi) {
    hHnd = handle;
    inicializaContagem(autoDestroi);
}

void RECURSOWIN32::Fim() {
    if (hHnd != 0) W32_DELETEOBJECT(hHnd);
    hHnd = 0;
    zeraContagem();
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<BITMAP> BITMAP::Cria(const std::string& path, bool autoDestroi, bool cinza) {
    auto b = std::make_shared<BITMAP>();
    b->oC3cinza = 0;
    HGDIOBJ picture = 0;
    int w = 0, h = 0;
    if (W32_OBTEMINFOARQBITMAP(path, w, h)) {
        picture = loadBitmapFile(path);
        // The grey copy is a second, separate load of the same file, made only when the first load
        // succeeded.
        if (picture != 0 && cinza) b->oC3cinza = loadBitmapFile(path);
    }
    if (picture != 0) {
        // The picture's own size: a header may disagree with what was decoded.
        const auto image = gdiBitmap(picture);
        b->nLarg = image->width();
        b->nAlt = image->height();
    } else {
        b->nLarg = b->nAlt = 15;
    }
    b->Inicializa(picture, autoDestroi);
    // For a non-empty picture, mapping the whole picture as one cell gives one cell a row and one
    // cell in all, until a caller maps smaller cells.
    b->Mapeia(b->nLarg, b->nAlt);
    return b;
}

std::shared_ptr<BITMAP> BITMAP::CriaRecurso(const std::string& key,
                                            const std::function<std::string()>& path,
                                            bool autoDestroi) {
    // The lock covers only the map; the file is read outside it. Two callers with the same key may
    // both load it, and the later store replaces the earlier one.
    static std::mutex mutex;
    static std::unordered_map<std::string, QImage> lidas;
    QImage image;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (const auto it = lidas.find(key); it != lidas.end()) image = it->second;
    }
    if (image.isNull()) {
        auto b = Cria(path(), autoDestroi);
        if (const auto picture = b->oC3 != 0 ? gdiBitmap(b->oC3) : nullptr;
            picture && !picture->isNull()) {
            std::lock_guard<std::mutex> lock(mutex);
            lidas[key] = *picture;
        }
        return b;
    }
    auto b = std::make_shared<BITMAP>();
    b->nLarg = image.width();
    b->nAlt = image.height();
    // A hit builds a new graphics object from the cached copy: no file is read, and the sheet gets
    // no grey copy.
    b->Inicializa(createBitmap(image), autoDestroi);
    b->Mapeia(b->nLarg, b->nAlt);
    return b;
}

void BITMAP::Mapeia(int cellWidth, int cellHeight) {
    ++alteracoes_;
    nLargCel = cellWidth;
    nAltCel = cellHeight;
    // Example: a 320 x 224 picture with 32 x 32 cells gives 10 cells a row and 7 rows, 70 cells. A
    // cell size of 0 gives no cells, so every cell draws the cross.
    nCelsPorLin = cellWidth > 0 ? nLarg / cellWidth : 0;
    nMaxCel = cellHeight > 0 ? (nAlt / cellHeight) * nCelsPorLin : 0;
}

void BITMAP::SubstCor(long oldColour, long newColour) {
    if (oC3 == 0) return;
    ++alteracoes_;
    W32_SUBSTITUIRGBBITMAP(oC3, oldColour, newColour);
    if (oC3cinza != 0) W32_SUBSTITUIRGBBITMAPCINZA(oC3cinza, oldColour, newColour);
}

QRect BITMAP::cellRect(int cell) const {
    // With 10 cells a row and 32 x 32 cells, cell 12 is the second cell of the second row, at (32,
    // 32).
    if (nCelsPorLin <= 0 || cell < 1) return {};
    return QRect(((cell - 1) % nCelsPorLin) * nLargCel, ((cell - 1) / nCelsPorLin) * nAltCel,
                 nLargCel, nAltCel);
}

void BITMAP::DesenhaCelula(HDC dc, int x, int y, int cell, const std::optional<ClipCelula>& clip,
                           bool grey) const {
    if (!dc) return;
    if (oC3 != 0 && cell >= 1 && cell <= nMaxCel) {
        const QRect source = cellRect(cell);
        int sx = source.x(), sy = source.y(), w = nLargCel, h = nAltCel;
        if (clip) {
            // The left and top cuts move both the destination and the source corner; the right and
            // bottom cuts only shorten. Example: a cell at x 10 clipped to x 14, width 20, starts
            // 4 pixels in with w 28. The right cut of 14 + 28 - 34 = 8 then leaves 20.
            int d = clip->x - x;
            if (d > 0) {
                sx += d;
                w -= d;
                x = clip->x;
            }
            d = x + w - (clip->x + clip->width);
            if (d > 0) w -= d;
            d = clip->y - y;
            if (d > 0) {
                sy += d;
                h -= d;
                y = clip->y;
            }
            d = y + h - (clip->y + clip->height);
            if (d > 0) h -= d;
        }
        if (w > 0 && h > 0) {
            const HGDIOBJ picture = grey && oC3cinza != 0 ? oC3cinza : oC3;
            auto memory = W32_CREATECOMPATIBLEDC(dc);
            if (!memory) return;
            const HGDIOBJ old = memory->selectObject(picture);
            W32_BITBLT(dc, x, y, w, h, memory.get(), sx, sy, kSrcCopy);
            // Putting the old object back leaves the picture selected in no context.
            memory->selectObject(old);
        }
        return;
    }
    // No picture, or no such cell: a cross of one cell.
    dc->moveTo(x, y);
    dc->lineTo(x + nLargCel, y + nAltCel);
    dc->moveTo(x + nLargCel - 1, y);
    dc->lineTo(x - 1, y + nAltCel);
}

void BITMAP::Fim() {
    ++alteracoes_;
    // The grey copy is deleted here because RECURSO::Fim deletes only the main object.
    if (oC3cinza != 0) W32_DELETEOBJECT(oC3cinza);
    oC3cinza = 0;
    RECURSO::Fim();
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<FONTE> FONTE::Cria(const std::string& face, int width, int height, bool bold,
                                   bool italic, bool autoDestroi) {
    LogFont f;
    f.face = face;
    f.width = width;
    f.height = height;
    f.weight = bold ? 700 : 400;
    f.italic = italic;
    auto r = std::make_shared<FONTE>();
    r->Inicializa(createFontIndirect(f), autoDestroi);
    return r;
}

QFont FONTE::qFont() const {
    const LogFont* f = gdiLogFont(oC3);
    return f ? qFontOf(*f) : QFont();
}

std::shared_ptr<FONTEWIN32> FONTEWIN32::Cria(const std::string& face, int width, int height,
                                             int weight, bool italic, bool underline,
                                             bool strikeOut, int escapement, int orientation,
                                             int charSet, int outPrecision, int clipPrecision,
                                             int quality, int pitchAndFamily, bool autoDestroi) {
    auto r = std::make_shared<FONTEWIN32>();
    // The platform call takes height before width, the reverse of this Cria's order.
    r->Inicializa(W32_CREATEFONT(height, width, escapement, orientation, weight, italic, underline,
                                 strikeOut, charSet, outPrecision, clipPrecision, quality,
                                 pitchAndFamily, face),
                  autoDestroi);
    return r;
}

std::shared_ptr<CANETAWIN32> CANETAWIN32::Cria(int style, int width, long colour,
                                               bool autoDestroi) {
    auto r = std::make_shared<CANETAWIN32>();
    r->Inicializa(W32_CREATEPEN(style, width, colour), autoDestroi);
    return r;
}

std::shared_ptr<PINCELWIN32> PINCELWIN32::Cria(long colour, bool autoDestroi) {
    auto r = std::make_shared<PINCELWIN32>();
    r->Inicializa(W32_CREATESOLIDBRUSH(colour), autoDestroi);
    return r;
}

std::string pastaRecursosDaCompilacao() {
    // The folder is fixed at build time by the VORLAP_BUILD_RESOURCES definition.
    return VORLAP_BUILD_RESOURCES;
}

} // namespace vorlap
