#pragma once
// The site-visit windows: the verification points (PVs) of one team-report comment (modal),
// the completion of the standard PVs, the registration of the visit observations (OVs), and
// the registers of visit locations and interview contacts. The PV/OV windows share one place
// (REGPVSOVS in janelas.h opens them): at most one of the three is open at a time. Each
// register has its own place.
//
// The windows are lists over the tables; editing one PV, observation, location or contact is
// done by the table objects' dialogs, which take their own locks and say their own messages.

#include "toolkit/controle.h" // Acao

#include <functional>
#include <string>

namespace vorlap {

class JANELA;
class SWBROWSER;
namespace table {
class WorkArea;
}

// What these windows need of the shell: the one-time preparation of the evaluation's data
// (asked with bit 2: the standard PVs), the developer beep, and the warning beep (48) of the
// mark buttons on an empty list. Empty members: the preparation is not available, no
// developer beep, the platform's beep.
struct ServicosVisita {
    std::function<void(int wanted)> inicDados;
    std::function<void(int kind)> debugBeep;
    std::function<void(int kind)> bipe;
};
void instalaServicosVisita(ServicosVisita services);

// The three PV/OV windows; REGPVSOVS calls them after taking the place.
void REGPVS(const std::string& key, Acao refresh, JANELA* owner);
void REGPVSSTD();
void REGOVS();

// The registers of visit locations (2300) and of interview contacts (2310).
void CADLOC();
void CADCONT();

// The heading line of a team-report comment ("Comentário RA    Ex: AB    Cód: 001 ...") and
// its text for the PV window (preceded by its requirement when the criteria use
// requirements and the index is one of its topic's), from the area's current row.
std::string CCABECALHOCOMRA(const table::WorkArea& comment);
std::string CTEXTOCOMRA(const table::WorkArea& comment);

// The place of the PV/OV windows: taken for an activity before its window is built, freed by
// the window's closing (or at once when the window is not built).
void MARCAPVSOVS(int activity);
bool LFIMPVSOVS();

// The open PV/OV window, its activity and its browser (null, 0, null when none); the open
// location and contact registers.
JANELA* oJanelaPVsOVs();
int nAtividadePVsOVs();
SWBROWSER* oBrowserPVsOVs();
JANELA* oJanelaLocais();
JANELA* oJanelaContatos();

} // namespace vorlap
