#pragma once
// The print preview: one application window for the whole program that shows the pages of a
// report's folder one at a time, with page navigation, zoom and the print dialog. Closing it
// deletes the folder.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace vorlap {

class BITMAP;
class EXIBEEMF;
class ROTULO;
class BARRAROLAGEM;
class JANELAAPLICATIVO;

// Prints every page at once with the default options (`printDirectly`) or opens the preview on
// the folder; `deleteFolder` deletes the folder when the preview closes (or when it has no
// page).
void VISUAIMP(const std::string& folder, const std::string& title, bool printDirectly = false,
              bool deleteFolder = true);

// Adds "Exibir página " + n to the menu; the entry sets the page choice to n.
void MNIPAG(QMenu* menu, std::function<void(int)> pageChoice, int page);

// Sets the viewer's zoom (per cent, -1 width, -2 height, -3 whole page; nothing or 0 does
// nothing), shows the zoom in force in the label and moves the bar to it without its action.
void VISIMPZOOM(std::optional<double> zoom, EXIBEEMF* viewer, ROTULO* label, BARRAROLAGEM* bar);

// The page files of a folder in page order: every "*.emf" that passes the header check, names
// of one prefix sorted by the number after their last hyphen.
std::vector<std::string> paginasDaPasta(const std::string& folder);

// The preview window while one is open, else null, and the number of the page it shows.
JANELAAPLICATIVO* janelaVisualizacao();
int paginaVisualizada();

// The tool-bar bitmap sheet (cells of 32 x 32) that the preview's buttons show; start-up
// installs the program's. Without one the buttons show crosses.
void installPreviewToolbarSheet(std::shared_ptr<BITMAP> sheet);

// What plays the system's error sound (16) when an old preview refuses to close; replaceable
// for tests (an empty one restores the system's).
void installPreviewBeep(std::function<void(int)> beep);

} // namespace vorlap
