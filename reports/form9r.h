#pragma once
// Form 9R: the verification points of a selection as a list grouped by location, position and
// contact, with subtotals and the time the checks will take, under a summary of the selection.
// The selection, its dialog and the print action are Form 9's.
#include "reports/form9.h"

#include <string>
#include <utility>
#include <vector>

namespace vorlap {

// The time text of Form 9R: "1h 05min", "35min", "1h " (hours and no rest), "" for nothing.
std::string CFORM9RTEMPO(long count, int minutesPerPV);

struct EstadoForm9R {
    IMPRESSORAEMF* canvas = nullptr;
    std::vector<std::pair<std::string, std::string>> resumo; // label, value
    std::string cNivel;                                      // the deepest level's name
    int nMinutos = 5;
    bool lSoTotais = true;
    int nPagina = 0;
    bool lPaginaAberta = false;
    double nLinha = 0;
    bool lTabelaAberta = false;
    double nTopoTabela = 0;
    std::string cChave; // the open group's key
    bool lGrupoAberto = false;
    long nGrupo = 0, nTotal = 0;
    CanetaPtr oCanetaPont; // the dotted pen of the table
};
// Closes the open page (when there is one) and opens the next with its head.
void FORM9RPAG(EstadoForm9R& state);
// Closes the open group (when `close`) and opens the group `key` (when not empty); the next
// PV's text lines decide whether the group head starts a new page.
void FORM9RQUEBRA(EstadoForm9R& state, bool close, const std::string& key, int nextLines);
// The summary rows of the selection.
std::vector<std::pair<std::string, std::string>> aResumoForm9R(const SelecaoPV& selection);
void GeraForm9R(EstadoForm9R& state, const std::vector<FichaPV>& pvs);
void IMPFORM9R(IMPRESSORAEMF& canvas, int pvArea, const SelecaoPV& selection, int minutes,
               bool totalsOnly);

} // namespace vorlap
