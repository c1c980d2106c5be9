#pragma once
// Start-up of the program and what it hands back when the main window closes: the program and
// resource folders, the companion library check, the four bitmap sheets shared by the whole
// program, the program settings "Config" and the default dialog font. Nothing here needs a
// display; the entry point creates the main window between INICIO and FIMINICIO.

#include "toolkit/recursos.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlap {

// The application-wide bitmap sheets, loaded by start-up and released when it ends.
inline std::shared_ptr<BITMAP> OBMPBOTFERR; // toolbar buttons, 32 x 32
inline std::shared_ptr<BITMAP> OBMPBOTCMD;  // command buttons, 16 x 16, with a grey copy
inline std::shared_ptr<BITMAP> OBMPDECPEQ;  // small decorations, 32 x 32
inline std::shared_ptr<BITMAP> OBMPDECGDE;  // large decorations, 47 x 47

// Who above the shell draws with the toolbar sheet (the print preview's toolbar): told the sheet
// once start-up has loaded it, and told none when FIMINICIO releases it. Installed before
// start-up by the whole program; empty, nobody is told.
std::function<void(std::shared_ptr<BITMAP>)>& avisoFolhaFerramentas();

// Runs start-up after the version and the edition information were recorded: fixes the program
// folder (the given one, or the running program's when empty) and its resource folder
// "Recursos", requires the companion library there, loads the sheets, tests the resource
// archive, opens the settings with their defaults and sets the default dialog font. False,
// after an error message and with nothing held, when the program must not start.
// In installer mode the resource folder is the program folder itself, the folder's length is
// not checked, and neither the settings nor the font are touched. A program folder longer
// than 80 characters is refused.
bool INICIO(const std::string& programFolder = {}, bool installer = false);

// The components that start-up required in the program folder (the installer copies them).
const std::vector<std::string>& componentesRequeridos();

// Gives back what INICIO took: the settings are closed and the sheets released. Safe to call
// when start-up failed or twice.
void FIMINICIO();

} // namespace vorlap
