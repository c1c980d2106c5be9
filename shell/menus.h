#pragma once
// The main menu and the release list of activity codes. Every build of the main menu empties
// the list, and each item the current state offers releases its code; the toolbars, the print
// menu and the work windows then offer an action exactly when its code is released.

#include <string>
#include <vector>

namespace vorlap {

class MENU;

// Without a code: empties the release list. With one: adds it when the condition holds.
void LIBERAATV();
void LIBERAATV(int code, bool condition = true);
bool LATVLIBERADA(int code);
// The codes released by the last build, in the order of release.
const std::vector<int>& atividadesLiberadas();

// Builds the menu bar of the main window for the current state, refills the release list and
// replaces the print pop-up.
void MENUPRINCIPAL();
// Opens the print pop-up at the main window's position plus (4, 82), when there is one.
void MENUIMPRESSAO();
// Adds the print items to a menu, each enabled when its code is released.
void ITENSMENUIMP(MENU* menu);
// Developer mode: the individual comments of the folder's owner into "Comentarios REX.txt" and
// the team-report comments into "Comentarios RA.txt", in the current folder.
void GERAREXTXT();
void GERARATXT();
// One comment of those exports, with its two line ends.
std::string CENTRADACOMTXT(const std::string& code, int pfom, bool vv, const std::string& text,
                           const std::string& tpv);
// The print pop-up of the last build (null before the first).
MENU* menuImpressao();

} // namespace vorlap
