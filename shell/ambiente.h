#pragma once
// The work settings ("Opções" > "Ambiente de trabalho"): the examiner's options kept in the
// settings table "Config" (menus, toolbars, window and column memory, the tip of the day, the
// comment page, the two fonts and the print margins), and the forgetting of the open
// evaluation's window positions and column widths. And the About dialog, reached from the
// "Ajuda" menu and from a click on the main window's background picture.

#include <functional>
#include <string>

namespace vorlap {

class CAIXADIALOGOVORLANE;
class CAIXAEDICAO;
class ROTULO;

// The work-settings dialog (modal). A valid "Ok" stores every setting; "Cancelar" stores none.
void AMBIENTETRAB();

// A font written as the dialog shows it: "Face: " + face, CR, "Tamanho: " + size + ", Negrito:
// " + Sim/Não + ", Itálico: " + Sim/Não.
std::string cDescricaoFonte(const std::string& face, int size, bool bold, bool italic);
// Writes that description into the label.
void ATZSAYFONTE(ROTULO* label, const std::string& face, int size, bool bold, bool italic);

// The margins of the four fields, in whole per cent: left + right and top + bottom may take at
// most 60 each. Otherwise the examiner is told which pair is too wide, the focus goes to the
// left (or top) field, and the answer is false.
bool LVRFAMB(CAIXAEDICAO* left, CAIXAEDICAO* right, CAIXAEDICAO* top, CAIXAEDICAO* bottom);

// The About dialog, not modal; while it is open another call only brings it to the front.
void SOBRE();
// The open About dialog, or null.
CAIXADIALOGOVORLANE* dialogoSobre();

// What a valid "Ok" of the work settings rebuilds: the main menu when "MenuOffLine" changed,
// the toolbars when "TitulosBarras" changed. They are MENUPRINCIPAL and TOOLBARATZ; tests count
// the calls.
struct ReconstrucaoAmbiente {
    std::function<void()> menu;
    std::function<void()> barras;
};
ReconstrucaoAmbiente& reconstrucaoAmbiente();

} // namespace vorlap
