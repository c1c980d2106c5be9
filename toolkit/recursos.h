#pragma once
// Graphic resources shared by use count: bitmap sheets, framework fonts, and platform pens,
// brushes and logical fonts.
//
// A user takes a use with NovoUso() and gives it back with FimUso(); an object made with
// auto-destroy releases its graphics object when the last use ends. Fim() releases it at
// once; afterwards the object holds nothing, its count and auto-destroy flag are cleared, and
// later uses release nothing. The C++ object itself lives as long as its holders keep it
// (std::shared_ptr).
//
// A bitmap sheet is one picture cut into equal cells numbered from 1, left to right along a
// row, then row by row from the top. Magenta (255, 0, 255) is the transparent colour of the
// prepared sheets, replaced by the button-face colour when they are loaded.

#include "support/devicecontext.h"
#include "support/gdi.h"

#include <QFont>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorlap {

// The transparent colour of the program's sheets.
inline constexpr long kMagenta = 255 + 65536 * 255;

// Count and auto-destroy shared by both roots.
class RecursoContado {
public:
    virtual ~RecursoContado() = default;
    void NovoUso() { ++nRefs_; }
    void FimUso();
    virtual void Fim() = 0;
    int nRefs() const { return nRefs_; }
    bool lAutoDestroi() const { return lAutoDestroi_; }

protected:
    void inicializaContagem(bool autoDestroi) {
        nRefs_ = 0;
        lAutoDestroi_ = autoDestroi;
    }
    void zeraContagem() {
        nRefs_ = 0;
        lAutoDestroi_ = false;
    }

private:
    int nRefs_ = 0;
    bool lAutoDestroi_ = false;
};

// A graphics object of the framework (a bitmap or a font), kept as a drawing-object handle.
class RECURSO : public RecursoContado {
public:
    void Inicializa(HGDIOBJ object, bool autoDestroi);
    HGDIOBJ hHandle() const { return oC3; }
    void Fim() override;

protected:
    HGDIOBJ oC3 = 0;
};

// A raw platform handle of a pen, brush or logical font.
class RECURSOWIN32 : public RecursoContado {
public:
    void Inicializa(HGDIOBJ handle, bool autoDestroi);
    HGDIOBJ hHandle() const { return hHnd; }
    void Fim() override;

protected:
    HGDIOBJ hHnd = 0;
};

// The clip rectangle of a cell drawing: x, y, width, height.
struct ClipCelula {
    int x = 0, y = 0, width = 0, height = 0;
};

class BITMAP : public RECURSO {
public:
    // Loads the sheet from a Windows bitmap file, optionally with a grey copy for disabled
    // controls; a file that cannot be read gives a 15 x 15 sheet without picture (every cell
    // drawn as a cross). A fresh sheet is one cell as large as the picture.
    static std::shared_ptr<BITMAP> Cria(const std::string& path, bool autoDestroi,
                                        bool cinza = false);
    // A sheet of the program's own resources, which nobody edits: decoded once per process
    // under `key` (its path), `path` asked for the file (extracting it when needed) only
    // until it was read. Each sheet made from it keeps its own picture, so that one changed
    // (SubstCor) leaves the others as they are. A file that could not be read is tried again
    // the next time.
    static std::shared_ptr<BITMAP>
    CriaRecurso(const std::string& key, const std::function<std::string()>& path, bool autoDestroi);
    // Cell size; cells per row and cell count follow. Nothing is reloaded.
    void Mapeia(int cellWidth, int cellHeight);
    // Pixels of the old colour become the new one; the grey copy takes its grey look here.
    void SubstCor(long oldColour, long newColour);
    // Draws a cell with its top-left corner at (x, y), cut to the clip rectangle when given,
    // from the grey copy when asked and there is one; a missing picture or a cell outside
    // 1 to nMaxCel draws a cross of one cell with the context's pen.
    void DesenhaCelula(HDC dc, int x, int y, int cell,
                       const std::optional<ClipCelula>& clip = std::nullopt,
                       bool grey = false) const;
    void Fim() override;

    // The cell's source rectangle on the sheet (cells from 1).
    QRect cellRect(int cell) const;
    HGDIOBJ greyHandle() const { return oC3cinza; }
    // How many times its cells or pixels changed (Mapeia, SubstCor, Fim): a cell drawn
    // earlier looks the same now while the count stays.
    unsigned nAlteracoes() const { return alteracoes_; }

    int nLarg = 0, nAlt = 0;
    int nLargCel = 0, nAltCel = 0;
    int nCelsPorLin = 0;
    int nMaxCel = 0;

private:
    HGDIOBJ oC3cinza = 0;
    unsigned alteracoes_ = 0;
};

// A framework font (the record-form page's user font).
class FONTE : public RECURSO {
public:
    // Height in pixels (negative: character height), width only when not 0.
    static std::shared_ptr<FONTE> Cria(const std::string& face, int width, int height, bool bold,
                                       bool italic, bool autoDestroi);
    // The Qt font for widgets and painters; the default font after Fim.
    QFont qFont() const;
};

class FONTEWIN32 : public RECURSOWIN32 {
public:
    static std::shared_ptr<FONTEWIN32> Cria(const std::string& face, int width, int height,
                                            int weight, bool italic, bool underline, bool strikeOut,
                                            int escapement, int orientation, int charSet,
                                            int outPrecision, int clipPrecision, int quality,
                                            int pitchAndFamily, bool autoDestroi);
};

class CANETAWIN32 : public RECURSOWIN32 {
public:
    static std::shared_ptr<CANETAWIN32> Cria(int style, int width, long colour, bool autoDestroi);
};

class PINCELWIN32 : public RECURSOWIN32 {
public:
    static std::shared_ptr<PINCELWIN32> Cria(long colour, bool autoDestroi);
};

// The folder where the build puts the program's authored pictures (the BMP sheets and icons)
// until they are packed into the resource archive.
std::string pastaRecursosDaCompilacao();

} // namespace vorlap
