/*
 * Builds each evaluation type's parameter set in layers, where later assignments override earlier
 * ones. The constructor sets the shared nouns. Cria resets the object, takes four members from the
 * application information, applies the defaults common to the four known types, then the model's
 * own switches, then the type's names, files and background. Each helper writes only its own
 * members, so the order of calls decides which value survives. The role lookups at the end read
 * the given set, else the open evaluation's, else a neutral set.
 */
#include "data/base/parmsistema.h"

#include "support/colour.h"
#include "support/numtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/valuetext.h"
#include "toolkit/mensagens.h"

namespace vorlap {

namespace {

// The nouns every type shares.
void nomesNeutros(PARMSISTEMA& p) {
    p.cNomeRG = "Relatório de Gestão"_w;
    p.cIniRG = "RG";
    p.cNomeREX = "Relatório de Avaliação Individual"_w;
    p.cIniREX = "RAI";
    p.cNomeRA = "Relatório de Avaliação"_w;
    p.cIniRA = "RA";
    p.cNomeNPV = "Nota para PV";
    p.cIniNPV = "NPV";
    p.cNomeEX = "Avaliador";
    p.cIniEX = "AV";
    p.cNomeEXSR = "Avaliador Senior";
    p.cIniEXSR = "AVSR";
    p.cNomeEXRL = "Avaliador Relator";
    p.cIniEXRL = "AVRL";
    p.cNomeEXEX = "Avaliador Extraordinário"_w;
    p.cIniEXEX = "AVEX";
}

// What the four reachable types have in common.
void tipoAlcancavel(PARMSISTEMA& p) {
    // Every known type passes through here, so a logo number read from the application information
    // survives only for type 0 and unknown types.
    p.nClasseAval = 1;
    p.cNomeCoord = "o Organizador do prêmio"_w;
    p.nEtapas = 2;
    p.nEtapaCons = 1;
    p.anCargos = {1, 2};
    p.nLogoCoord = 0;
    p.cArqAEX = "NAEX";
    p.cArqARG = "NARG";
    p.cArqASR = "NASR";
    p.cArqAP = "NAP";
    p.lTopCoringa = true;
    p.lProtegeIniEx = true;
    p.lPonRev = true;
    p.lFormMedia = true;
    p.lPreCons = true;
    p.lDesignaEXs = true;
    p.lEXfazRA = true;
    p.lRAtexto = true;
    p.lNPV = true;
    p.lElimCand = true;
}

// The excellence model (4001, 4002).
void excelencia(PARMSISTEMA& p) {
    p.lPFsemFator = true;
    p.lDepuraREX = true;
    p.lREXcoord = true;
    p.lIniConGer = true;
    p.lRLfazAEX = true;
    p.lPlanVis = true;
    p.lEXregOVs = true;
    p.lApresCand = true;
}

// The public-management programme (4003, 4004).
void gestaoPublica(PARMSISTEMA& p) {
    p.cNomeCiclo = "Ciclo 2023";
    p.cArqFundo = "FundoPQA.bmp";
    // These three background values replace the application-information ones that Cria assigns
    // before its switch.
    p.nCorFundo = NRGB(216, 216, 232);
    p.cMsgFundo = "Vorlane Programa Qualidade Avançada"_w;
    p.lUsaDestaque = true;
    p.lConCrit = true;
    // Overrides the noun and initials that nomesNeutros set, which is why this helper must run
    // after the constructor.
    p.cNomeNPV = "Tópico Para Visita"_w;
    p.cIniNPV = "TPV";
}

} // namespace

PARMSISTEMA::PARMSISTEMA() {
    nomesNeutros(*this);
}

PARMSISTEMA& PARMSISTEMA::Cria(int evaluationType) {
    *this = PARMSISTEMA();
    nTipoAval = evaluationType;
    // Read before the switch so each type's case can replace them; type 0 keeps all four.
    nLogoCoord = static_cast<int>(VAL(UINFOAPP(4)));
    nCorFundo = static_cast<long>(VAL(UINFOAPP(5)));
    cArqFundo = UINFOAPP(6);
    cMsgFundo = UINFOAPP(1);
    switch (evaluationType) {
    case 0:
        break;
    case 4001:
        // tipoAlcancavel runs before excelencia or gestaoPublica, so the model's values win where
        // both write a member.
        tipoAlcancavel(*this);
        excelencia(*this);
        cNomeAval = "Avaliação Rota da Excelência 2023 (500 pts)"_w;
        cArqCrit = "CRITRE";
        nTipoSisPon = 4;
        cArqFundo = "FundoRE.bmp";
        nCorFundo = NRGB(224, 96, 96);
        cMsgFundo = "Vorlane KEV Rota da Excelência"_w;
        break;
    case 4002:
        tipoAlcancavel(*this);
        excelencia(*this);
        cNomeAval = "Avaliação Conquista da Excelência 2023 (250 pts)"_w;
        cArqCrit = "CRITCCE";
        nTipoSisPon = 5;
        cArqFundo = "FundoCCE.bmp";
        nCorFundo = NRGB(224, 112, 0);
        cMsgFundo = "Vorlane KEV Conquista da Excelência"_w;
        break;
    case 4003:
        tipoAlcancavel(*this);
        gestaoPublica(*this);
        cNomeAval = "Avaliação Conquista da Excelência - Gestão Pública (250 pontos)"_w;
        cArqCrit = "CRITPQA1";
        nTipoSisPon = 7;
        cTxtNivel = "250 pontos";
        break;
    case 4004:
        tipoAlcancavel(*this);
        gestaoPublica(*this);
        cNomeAval = "Avaliação Rota da Excelência - Gestão Pública (500 pontos)"_w;
        cArqCrit = "CRITPQA2";
        nTipoSisPon = 8;
        cTxtNivel = "500 pontos";
        break;
    default:
        ERRO("ParmSistema:Cria() - Falta parametrização do tipo de avaliação (nTipoAval = "_w +
             CSTRCOMPILAVEL(Value(evaluationType)) + ")");
        break;
    }
    // Keeps the rule that lProtegeIniEx is never set without lDesignaEXs, whatever the helpers
    // assigned.
    if (!lDesignaEXs) lProtegeIniEx = false;
    return *this;
}

std::vector<int> PARMSISTEMA::anEtapas() const {
    std::vector<int> stages{1, 2, 3};
    // Only 0 to 2 shorten the list: nEtapas 2 gives {1, 2}, 0 gives an empty list, and 3, more or
    // a negative value keep all three stages.
    if (nEtapas >= 0 && nEtapas < 3) stages.resize(static_cast<std::size_t>(nEtapas));
    return stages;
}

std::string CNOMEETAPA(int stage) {
    // Stage 3 gives "Etapa III"; zero or a negative stage gives "Etapa " with no letters.
    return "Etapa " + std::string(static_cast<std::size_t>(stage > 0 ? stage : 0), 'I');
}

namespace {
const PARMSISTEMA& parametros(const PARMSISTEMA* given) {
    // Built once by the constructor alone, so it has only the neutral nouns and no
    // application-information values.
    static const PARMSISTEMA neutral;
    if (given) return *given;
    return OPARMSIS ? *OPARMSIS : neutral;
}
} // namespace

std::string CNOMECARGO(int role, const PARMSISTEMA* parameters) {
    const PARMSISTEMA& p = parametros(parameters);
    switch (role) {
    case 1:
        return p.cNomeEX;
    case 2:
        return p.cNomeEXSR;
    case 3:
        return p.cNomeEXRL;
    case 4:
        return p.cNomeEXEX;
    default:
        return "???";
    }
}

std::string CINICARGO(int role, const PARMSISTEMA* parameters) {
    const PARMSISTEMA& p = parametros(parameters);
    switch (role) {
    case 1:
        return p.cIniEX;
    case 2:
        return p.cIniEXSR;
    case 3:
        return p.cIniEXRL;
    case 4:
        return p.cIniEXEX;
    default:
        return "???";
    }
}

} // namespace vorlap
