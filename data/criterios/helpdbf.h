#pragma once
// HELPDBF: the help table (help topics of windows, tips of the day and information texts) and
// its modeless window "Ajuda - Tópicos e dicas disponíveis", which follows the examiner from
// window to window: once a second, while another window is active, it asks that window's
// context for its identifier and shows the topic of that name when the table has one.
//
// The table ships in the resource archive and nothing ever writes it: every work area on it is
// opened shared and read-only, so that two program copies can both show help. Rebuilding its
// indexes (start-up's lReindexa) needs it alone and fails quietly while another copy holds it.

#include "data/base/shareddbf.h"

#include <QPointer>
#include <optional>
#include <string>

namespace vorlap {

class CAIXADIALOGOVORLANE;
class EXIBEBITMAP;
class TEMPORIZADOR;
class CAIXAEDICAOMEMO;
class BOTAO;
class SWBROWSER;

class HELPDBF : public SHAREDDBF {
public:
    // --- instance variables -------------------------------------------------------------------
    QPointer<CAIXADIALOGOVORLANE> oDlg; // the window
    EXIBEBITMAP* oBmp = nullptr;        // its picture (none without the decoration sheet)
    TEMPORIZADOR* oTmr = nullptr;       // the follower, once a second
    CAIXAEDICAOMEMO* oGet = nullptr;    // the read-only text box
    BOTAO* oBot = nullptr;              // "Visualizar" / "Índice"
    SWBROWSER* oBrw = nullptr;          // the list
    std::string cContxtAnt;             // the last context followed
    bool lAtivo = false;                // the window is open
    bool lOcupado = false;              // Ativa or lDesativa is running
    int nAreaJan = 0;                   // the window's work area
    int nCelula = 0;                    // the picture's cell (kept without a picture too)
    bool lTextoExibido = false;         // the text box is shown instead of the list

    // --- methods -------------------------------------------------------------------------------
    // Extracts the table and its memo file from the resource archive and declares them (user
    // number 0); the window is closed and the object not busy.
    HELPDBF& Cria();
    void Fim() override;
    // Opens the window or brings it forward, and shows the topic (the active window's when
    // none is given).
    void Ativa(const std::string& topic = {});
    // The window's may-close action: false while busy.
    bool lDesativa();
    // The help of a logo's owner.
    void SobreLogo(int logo);
    // The tip after the one shown last, wrapping to the first.
    void DicaDoDia();
    // Follows a topic; without one (the timer), the active window's context.
    void Atualiza(const std::optional<std::string>& topic = std::nullopt);
    // The active window's context identifier up to its first "/"; "" without one.
    std::string cContexto() const;
    // Seeks the topic in the window's area; true (the list on it) when found.
    bool lBusca(const std::string& topic);
    // Text (true) or list (false).
    void Modo(bool show);
    static std::string cDescTipo(int type);

    // A work area on the table, shared and read-only; 0 when it cannot be opened.
    int nAbreLeitura();

private:
    bool janelaAtiva() const;
};

// The help of the running program: start-up creates it.
inline HELPDBF* OHELP = nullptr;

} // namespace vorlap
