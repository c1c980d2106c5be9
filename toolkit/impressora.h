#pragma once
// The printer set-up behind the "Impressora..." button of the print dialogs, and the cached
// description of the chosen printer that the reports size their pages by.

#include <string>

namespace vorlap {

class JANELA;

// Shows the system's printer set-up owned by the window (the main window when none is given)
// and refreshes the kept printer; true when a printer is then known. Refuses, answering false,
// while another set-up is running or when an update blocks printing.
bool LCONFIGIMP(JANELA* window = nullptr);

// The chosen printer as the reports see it, read once and kept until refreshed: its name (cut
// at the first NUL), the printable width and height in printer points, the paper in
// millimetres, and whether the printer stood in portrait. Sizes are portrait-first: a printer
// set to landscape is cached with width and height swapped. When no printer is known it warns
// and caches "", 1273 x 1800 points, 0 x 0 mm, portrait.
void INFOIMP(bool refresh, std::string& name, int& width, int& height, int& widthMm, int& heightMm,
             bool& portrait);
void INFOIMP(bool refresh = false);

} // namespace vorlap
