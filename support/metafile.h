#pragma once
// Enhanced metafiles, our own writer and player: the page files of the reports.
//
// A recording context (EnhMetaFileRecorder) is a device context that writes each drawing
// call as a record of the published enhanced-metafile format instead of painting: header
// (with bounds exactly the drawn extent, in the reference device's pixels), end of file,
// pens, brushes and fonts, text as UTF-16 records, lines, rectangles, ellipses, polygons,
// fills, bitmaps as device-independent bitmaps, clipping, saved states and mapping mode.
// The player draws such a file into any device context (screen, memory bitmap, printer, PDF)
// stretched into a rectangle. It reads only what it knows: unknown records are skipped,
// damaged ones (sizes past the end, counts beyond the record) end the play without harm.

#include "support/devicecontext.h"

#include <QRect>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vorlap {

class EnhMetaFileRecorder : public DeviceContext {
public:
    // `frame` in hundredths of a millimetre, or empty to compute it from the bounds;
    // `dpiX`/`dpiY` the reference device's resolution.
    EnhMetaFileRecorder(std::string file, QRect frame, int dpiX, int dpiY, std::string description);
    ~EnhMetaFileRecorder() override;

    // Finishes the picture and writes the file; false when it could not be written.
    bool close();
    // The finished file's bytes (after close).
    const std::string& bytes() const { return out_; }
    // The same, taken away from the recorder.
    std::string takeBytes();
    // Drawn extent so far, inclusive device pixels; empty when nothing was drawn.
    QRect bounds() const { return bounds_; }

    HGDIOBJ selectObject(HGDIOBJ object) override;
    long setTextColor(long colour) override;
    long setBkColor(long colour) override;
    int setBkMode(int mode) override;
    int setMapMode(int mode) override;
    bool setViewportOrg(int x, int y, int* oldX = nullptr, int* oldY = nullptr) override;
    bool setViewportExt(int width, int height, int* oldW = nullptr, int* oldH = nullptr) override;
    bool setWindowOrg(int x, int y, int* oldX = nullptr, int* oldY = nullptr) override;
    bool setWindowExt(int width, int height, int* oldW = nullptr, int* oldH = nullptr) override;
    bool intersectClipRect(int left, int top, int right, int bottom) override;
    bool clearClip() override;
    bool saveDC() override;
    bool restoreDC() override;
    bool moveTo(int x, int y) override;
    bool lineTo(int x, int y) override;
    bool polyline(const std::vector<QPoint>& points) override;
    bool rectangle(int left, int top, int right, int bottom) override;
    bool ellipse(int left, int top, int right, int bottom) override;
    bool polygon(const std::vector<QPoint>& points) override;
    bool fillRect(int left, int top, int right, int bottom, HGDIOBJ brush) override;
    bool invertRect(int left, int top, int right, int bottom) override;
    bool drawFocusRect(int left, int top, int right, int bottom) override;
    bool extTextOut(int x, int y, unsigned options, const QRect* rect,
                    std::string_view text) override;
    bool stretchImage(int x, int y, int width, int height, const QImage& image, int sourceX,
                      int sourceY, int sourceWidth, int sourceHeight) override;

private:
    void record(std::uint32_t type, const std::string& body);
    std::u16string descriptionText() const; // as the header holds it
    std::uint32_t headerSize() const;
    std::uint32_t objectIndex(HGDIOBJ object); // creates the object record when needed
    void forget(HGDIOBJ object);
    void grow(QRect deviceRect);
    void growLogical(int left, int top, int right, int bottom); // right, bottom inclusive

    std::string file_;
    QRect frame_;
    std::string description_;
    std::string out_;
    std::uint32_t records_ = 0;
    QRect bounds_;
    std::map<HGDIOBJ, std::uint32_t> objects_; // our handle -> metafile index
    std::uint32_t maxIndex_ = 0;
    bool closed_ = false;
    bool holding_ = false; // objects stay in the table while a fill swaps them
};

using HENHMETAFILE = std::uintptr_t;

// Starts recording into a file (the file is created at once; 0 bounds: the frame is
// computed from what is drawn). nullptr when the file cannot be created.
std::unique_ptr<EnhMetaFileRecorder> W32_CREATEENHMETAFILE(HDC reference, const std::string& file,
                                                           int left, int top, int right, int bottom,
                                                           const std::string& description);
// Finishes the recording and ends the context; the handle of the finished picture, or 0.
HENHMETAFILE W32_CLOSEENHMETAFILE(std::unique_ptr<EnhMetaFileRecorder>& recorder);
// The picture of a file; 0 when it cannot be read or is not an enhanced metafile.
HENHMETAFILE W32_GETENHMETAFILE(const std::string& file);
bool W32_DELETEENHMETAFILE(HENHMETAFILE metafile);
// Plays a picture into a rectangle given in the context's logical units.
bool W32_PLAYENHMETAFILE(HDC dc, HENHMETAFILE metafile, int left, int top, int right, int bottom);

// Plays the bytes of a metafile; false when the header is not one (nothing drawn). Records
// past damage are not played.
bool playEnhMetaFile(DeviceContext& dc, std::string_view bytes, QRect target);

// Reads a page file's 88-byte header: true when it has the " EMF" signature at offset 40,
// then stores bounds (inclusive pixels) and frame (hundredths of a millimetre); the values
// are left untouched otherwise.
bool LEHEMF(const std::string& file, int& left, int& top, int& right, int& bottom, int& frameLeft,
            int& frameTop, int& frameRight, int& frameBottom);

} // namespace vorlap
