#pragma once
// The printer chosen for the run and its set-up dialog. Until the user chooses one, the
// desktop's default printer is taken silently at the first question.

#include <cstdint>
#include <string>

namespace vorlap {

class PrinterDeviceContext;

// Shows the printer set-up dialog ("Configurar impressora": the printer, its file when it
// prints into one, its paper; "Ok" and "Cancelar"); true when confirmed, and the chosen printer
// and its settings are kept for the rest of the run. A cancelled dialog changes nothing.
bool W32_PRINTDLGSETUP(std::uintptr_t owner);

// The kept printer: its name (in a buffer of at least 32 bytes, cut to 31 bytes and padded with
// zeros), the printable width and height in its pixels, the paper's width and height in whole
// millimetres (all measured when the printer was chosen) and its orientation (1 portrait,
// 2 landscape). False when no printer is known.
bool W32_PRINTERINFORMATION(std::string& name, long& width, long& height, long& widthMm,
                            long& heightMm, long& orientation);

// The kept printer's device context, made at the first question and kept until the printer or
// its orientation changes; null when no printer is known. The context belongs to this layer.
PrinterDeviceContext* W32_PRINTERDC();

// Sets the kept printer's orientation (1 portrait, 2 landscape); answers the previous one, or
// 0 when no printer is known. Outside a print job the context is made again with it; during a
// job the context stays (the job goes on with it) and the next page comes out in the new
// orientation.
int W32_PRINTERORIENTATION(int orientation);

// Keeps a PDF writer as the chosen printer, as if chosen in the set-up dialog: A4 portrait at
// high resolution, printing into the file. Its name is "PDF: " + the file's name. An empty file
// name forgets the kept printer (no printer is known until one is chosen again).
void usePdfPrinter(const std::string& file);

} // namespace vorlap
