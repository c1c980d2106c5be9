#pragma once
// Forms 9 and 9R: the verification points (PVs) printed before the site visit, as sheets to be
// filled in on site (9: three to a page, room for the observations, a box for the outcome) or
// as a list grouped by location, position and contact with subtotals and the time the checks
// will take (9R, drawn in form9r). One selection dialog per form, one validation and print
// action, one record filter named "lForm9Filtro()" in the filter of the temporary index.
#include "reports/canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class CAIXADIALOGOVORLANE;
class CONTROLE;
class CRITDBF;

// The PV selection the filter holds between calls.
struct SelecaoPV {
    int nAreaPV = 0;  // the PV work area (0: none)
    int nAreaCom = 0; // the team comments' work area, order 1 (0: none)
    int nModo = 3;    // 1 one PV, 2 the PVs of one team comment, 3 by items and places
    int nExaminador = 0;
    std::string cNumPV;  // three characters, compared exactly
    std::string cCodCom; // three characters
    std::string cItens = "TODOS";
    std::string cLocais = "TODOS"; // ",a,b," or "TODOS"
    std::string cCargos = "TODOS"; // ",a,b," or "TODOS"
    std::string cGrupos = "TODOS"; // " a b " or "TODOS"
    int nPlano = 0;
};

// The columns of a PV the filter looks at, as stored (location and position deciphered).
struct RegistroFiltroPV {
    int nExaminador = 0;
    std::string cCodPV, cNumCodRa, cCodCrit, cLocal, cCargo, cGrupo;
};

// Whether the PV passes the selection (`criteria` null: every code and plan passes).
bool lPVSelecionado(const SelecaoPV& selection, const RegistroFiltroPV& pv,
                    const CRITDBF* criteria);

// Stores the selection and answers for the current PV of its area; the comment area is
// positioned on the comment the PV came from.
bool LFORM9FILTRO(const SelecaoPV& selection);
// Answers for the current PV with the stored selection.
bool LFORM9FILTRO();
const SelecaoPV& selecaoForm9();
// Registers "lForm9Filtro()" with the evaluator (safe to call again).
void registraFiltroForm9();

// The lists as the validation rewrites them: "Sala 1, Sala 2" -> ",Sala 1,Sala 2,";
// "G1 G2" -> " G1 G2 "; a list holding "TODOS" (or empty) stays "TODOS".
std::string cListaEntreVirgulas(const std::string& list);
std::string cListaEntreBrancos(const std::string& list);

// The minutes per PV as typed: 1 to 99, else 0.
int nMinutosPorPV(const std::string& typed);

// --- Form 9 sheets ------------------------------------------------------------------------------

// One PV as a sheet prints it, read whole from its record.
struct FichaPV {
    int nExaminador = 0;
    std::string cCodPV, cNumCodRa, cCodCrit;
    int nPlano = 0, nPFOM = 0, nSit = 0;
    bool lPadrao = false;
    std::string cLocal, cCargo, cContato, cGrupo; // deciphered and trimmed
    std::string cTexto, cObs;                     // deciphered
    int nComentario = 0;   // 1 the comment was found, 0 the PV has none, -1 it is missing
    std::string cTextoCom; // the comment's deciphered text
};

// The three blocks of a sheet share 17.25 lines: the lines each keeps.
void ReparteBlocosFicha(int& comment, int& pv, int& observations);
// The comment block's text of a PV.
std::string cBlocoComentarioPV(const FichaPV& pv, const CRITDBF* criteria);
// The sheet of a PV from line `top` (24 lines).
void FichaForm9(IMPRESSORAEMF& canvas, double top, const FichaPV& pv,
                const std::string& candidateName);
// The head of a Form 9 page.
void PaginaForm9(IMPRESSORAEMF& canvas);
// The sheets of the PVs, in order (1 location and position, 2 subgroup, 3 item).
void GeraForm9(IMPRESSORAEMF& canvas, const std::vector<FichaPV>& pvs, int order,
               const std::string& candidateName);
// Reads the PVs of the area in its order, each positioning the comment area once more.
std::vector<FichaPV> LeFichasPV(int pvArea, int commentArea);
void IMPFORM9(IMPRESSORAEMF& canvas, int pvArea, int commentArea, int order, int plan);

// --- the dialogs and the print action -----------------------------------------------------------

struct OpcoesForm9 {
    bool lResumo = false; // Form 9R
    SelecaoPV sel;
    int nOrdem = 1;
    std::string cMinutos = "5";
    bool lSoTotais = true;
    bool lVisualiza = true;
    CONTROLE* oNumPV = nullptr;
    CONTROLE* oCodCom = nullptr;
    CONTROLE* oItens = nullptr;
    CONTROLE* oMinutos = nullptr;
};
// Validates, selects, draws and previews or prints; false when nothing was printed.
bool FORM9OK(OpcoesForm9& options);

// Opens the dialog of Form 9 (summary false) or 9R; a call while it is open brings it to the
// front and changes nothing.
void FORM9(bool summary, std::optional<int> mode = std::nullopt,
           const std::optional<std::string>& items = std::nullopt,
           std::optional<int> examiner = std::nullopt,
           const std::optional<std::string>& commentCode = std::nullopt,
           const std::optional<std::string>& pvNumber = std::nullopt, int order = 1);
// Shows the fields of the mode and hides the others.
void FORM9GETS(bool summary, int mode);
CAIXADIALOGOVORLANE* dialogoForm9(bool summary);

// The entry points of the callers: the print menu (nothing), the PV register (a PV's number and
// examiner), the team report editor and its comment list (a comment's code and examiner, or
// the current item).
void FORM9PV(bool summary, const std::optional<std::string>& pvNumber, std::optional<int> examiner);
void FORM9COMENTARIO(bool summary, const std::optional<std::string>& codeOrItems,
                     std::optional<int> examiner);

} // namespace vorlap
