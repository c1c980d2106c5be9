#pragma once
// The main window: its work area with the background picture, the maker's logo and the version
// label; the toolbars; the first show (JANPRIINI), the refresh for the current evaluation type
// (APARENCIA) and the may-close check that runs the shut-down (LJANPRIFIM).

#include "support/colour.h"
#include "toolkit/controle.h"

#include <string>
#include <vector>

namespace vorlap {

class JANELAAPLICATIVO;
class EXIBEBITMAP;
class ROTULO;

// The main window; null until it is created.
inline JANELAAPLICATIVO* OJANPRI = nullptr;

// Creates the main window with its work area and status bar (a menu bar except in installer
// mode); in installer mode the work area is navy.
JANELAAPLICATIVO* CRIAJANPRI(bool installer);
// The background picture, the maker's logo and the version label of the work area, and the
// current colours from the neutral background colour.
void CRIAAREAPRINCIPAL();
// Places the window by the stored "EstadoJanPri" (defaults: centred, 1280 x 720, normal) and
// answers the state to open it in.
int POSICIONAJANPRI();

void JANPRIINI(int state);
void APARENCIA();
void TOOLBARATZ();

struct BotaoBarra {
    int codigo;
    int celula;
    Acao acao;
    std::string dica;
};
// Creates one toolbar when the list is not empty (its buttons in list order), and empties it.
void TOOLBARCRIA(const std::string& title, std::vector<BotaoBarra>& buttons);

bool LJANPRIFIM();
// The part of the shut-down after the evaluation closed: the window's state stored, the help
// and the settings ended.
void FIMJANPRI();

// What the work area shows, for tests.
struct AreaPrincipal {
    EXIBEBITMAP* fundo = nullptr;
    EXIBEBITMAP* logo = nullptr;
    ROTULO* versao = nullptr;
    bool tipoExibido = false;
    int tipo = 0;
    Rgb cor{0, 0, 0};
    Rgb contraste{255, 255, 255};
    int passosUltimoEsmaecimento = 0; // colour steps of the last type change
};
const AreaPrincipal& areaPrincipal();

// The maker's logo (1): picture path, caption, tooltip and help topic; other numbers give empty
// texts.
void INFOLOGO(int logo, std::string& picture, std::string& caption, std::string& tooltip,
              std::string& topic);

} // namespace vorlap
