#pragma once
// PARMSISTEMA: the parameters of an evaluation type, which the rest of the program consults
// instead of testing the type: the award's names, the nouns and initials of roles and
// documents, the criteria table and scoring system, the questionnaires, the main window's
// background and the switches of process steps, columns, menu entries and forms.
//
// Type 0 is the neutral set used while no evaluation is open; 4001 and 4002 are the excellence
// model at 500 and at 250 points, 4003 and 4004 the public-management programme at 250 and at
// 500 points. The object never changes after Cria.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class PARMSISTEMA {
public:
    // Every member starts with its neutral value; the four taken from the application
    // information are filled in by Cria.
    int nTipoAval = 0;
    int nClasseAval = 0;
    std::string cNomeAval;
    std::string cNomeCiclo;
    std::string cNomeCoord;
    int nEtapas = 0;
    int nEtapaCons = 0;
    std::vector<int> anCargos;
    std::string cArqCrit;
    int nTipoSisPon = 0;
    int nLogoCoord = 0;
    std::string cArqFundo;
    long nCorFundo = 0;
    std::string cMsgFundo;
    std::string cTxtNivel;
    bool lLogoEsq = true;
    std::string cLogoExtra;
    std::string cArqPVs;
    std::string cArqPrat, cArqReqPrat;
    std::string cArqAEX, cArqARG, cArqASR, cArqAP;
    bool lEditaPtMax = false;
    bool lTopCoringa = false;
    bool lProtegeIniEx = false;
    bool lPFOMsimples = false;
    bool lPFOMtexto = false;
    bool lPFsemFator = false;
    bool lUsaDestaque = false;
    bool lPonRev = false;
    bool lDepuraREX = false;
    bool lDepREXopc = false;
    bool lFormMedia = false;
    bool lREXcoord = false;
    bool lCoordAgreg = false;
    bool lPreCons = false;
    bool lDesignaEXs = false;
    bool lConsRemoto = false;
    bool lConCrit = false;
    bool lIniConGer = false;
    bool lEXfazRA = false;
    bool lRLfazAEX = false;
    bool lRAtexto = false;
    bool lNPV = false;
    bool lElimCand = false;
    bool lConsNaoElim = false;
    bool lPlanVis = false;
    bool lSoSRfazPV = false;
    bool lEXregOVs = false;
    bool lRevTecnica = false;
    bool lApresCand = false;
    std::string cNomeRG, cIniRG;
    std::string cNomeREX, cIniREX;
    std::string cNomeRA, cIniRA;
    std::string cNomeNPV, cIniNPV;
    std::string cNomeEX, cIniEX;
    std::string cNomeEXSR, cIniEXSR;
    std::string cNomeEXRL, cIniEXRL;
    std::string cNomeEXEX, cIniEXEX;

    PARMSISTEMA();
    // The parameters of the type; a type without parameters is reported with ERRO and keeps
    // the neutral values with the given nTipoAval.
    PARMSISTEMA& Cria(int evaluationType);

    std::vector<int> anEtapas() const;
    bool lUsaPVpadrao() const { return !cArqPVs.empty(); }
    bool lUsaPraticas() const { return !cArqPrat.empty(); }
    bool lUsaAEX() const { return !cArqAEX.empty(); }
    bool lUsaARG() const { return !cArqARG.empty(); }
    bool lUsaASR() const { return !cArqASR.empty(); }
    bool lUsaAP() const { return !cArqAP.empty(); }
};

// The parameters of the open evaluation (type 0 while none is open); start-up creates them,
// the opening and the closing of an evaluation replace them.
inline std::unique_ptr<PARMSISTEMA> OPARMSIS;

// "Etapa " followed by n letters I: stage 2 is "Etapa II".
std::string CNOMEETAPA(int stage);
// The noun and the initials of a role (1 to 4) in the given parameters, OPARMSIS by default;
// "???" for any other role.
std::string CNOMECARGO(int role, const PARMSISTEMA* parameters = nullptr);
std::string CINICARGO(int role, const PARMSISTEMA* parameters = nullptr);

} // namespace vorlap
