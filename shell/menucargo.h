#pragma once
// The role menus: one numbered roadmap of the evaluation process per role, phases as numbered
// submenus of numbered steps. Online steps run their action; offline steps only remind. Only
// the logged-in role's steps are enabled and release their activity codes.

#include "toolkit/controle.h"

#include <optional>
#include <string>

namespace vorlap {

class MENU;

// Empties the numbering stack (every menu build starts so).
void reiniciaMenuCargo();
// Appends the roadmap of the role to the menu.
void MENUCARGO(MENU* menu, int role);
// Adds a numbered step that opens a submenu, and pushes its numbering level.
MENU* INICIAMENU(MENU* menu, const std::string& caption, bool enabled = true);
// Pops the innermost numbering level.
void TERMINAMENU();
// Adds one numbered step; without an action the step is offline.
void ITEMMENUCARGO(MENU* menu, const std::string& caption, Acao action, bool enabled);
// What every offline step does: explains itself.
void ATVOFFLINE();

// The developer's menu transcript "MenuPrincipal.txt" in the current folder: without a line it
// is created empty; with one, the line and CR LF are appended.
void MENUPRITXT(std::optional<std::string> line = std::nullopt);

} // namespace vorlap
