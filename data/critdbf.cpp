#include "data/critdbf.h"

namespace vorlap {

CRITDBF& CRITDBF::Cria(BASEVORLANE* registry, int /*examiner*/, std::string_view /*fileName*/,
                       std::string_view codeColumn, bool /*wildcards*/) {
    oBase = registry;
    cCampoCod = codeColumn;
    return *this;
}
void CRITDBF::Fim() { SHAREDDBF::Fim(); }
int CRITDBF::nPlanos() const { return 0; }
bool CRITDBF::lUsaPlano(int /*flags*/) const { return false; }
int CRITDBF::nNivel(int /*level*/) const { return 0; }
std::string CRITDBF::cNomeConjCrit() const { return {}; }
std::string CRITDBF::cNomeNivel(int /*plan*/, int /*level*/, bool /*plural*/, bool /*article*/, bool /*capital*/) const { return {}; }
std::string CRITDBF::InfoNomeNivel(int /*plan*/, int /*level*/, bool /*plural*/, std::string& /*name*/, int& /*gender*/) const { return {}; }
int CRITDBF::nTamCodCrit(int /*level*/) const { return 0; }
std::string CRITDBF::cSuperCodCrit(std::string_view /*code*/, int /*level*/) const { return {}; }
std::string CRITDBF::cSubCodCrit(std::string_view /*code*/, int /*level*/) const { return {}; }
bool CRITDBF::lCodCritValido(std::string_view /*code*/, int /*plan*/, int /*level*/, int* /*levelSearched*/) const { return false; }
int CRITDBF::nPlanoCrit(std::string_view /*code*/) const { return 0; }
double CRITDBF::nPontosCrit(std::string_view /*code*/) { return 0; }
double CRITDBF::nTotalPontos() const { return 0; }
std::string CRITDBF::cNomeCrit(std::string_view /*code*/) { return {}; }
std::string CRITDBF::cTextoCrit(std::string_view /*code*/) { return {}; }
std::string CRITDBF::cDescCrit(std::string_view /*code*/) { return {}; }
std::string CRITDBF::cEspecificacaoCrit(std::string_view /*code*/) { return {}; }
void CRITDBF::InfoReqsCrit(std::string_view /*code*/, std::vector<int>& /*classes*/, std::vector<std::string>& /*texts*/) {  }
void CRITDBF::QtdReqsItem(std::string_view /*item*/, int& /*class1*/, int& /*class2*/, int& /*class3*/) const {  }
std::string CRITDBF::cPrefixoReq(int /*reqClass*/) { return {}; }
int CRITDBF::nTipoCrit(std::string_view /*code*/) const { return 0; }
bool CRITDBF::lCritTemExplic(std::string_view /*code*/) { return false; }
std::string CRITDBF::cCodCritAnt(int /*level*/, std::string_view /*code*/) const { return {}; }
std::string CRITDBF::cCodCritSeg(int /*level*/, std::string_view /*code*/) const { return {}; }
std::vector<std::string> CRITDBF::acCodCrit(int /*plan*/, int /*level*/) const { return {}; }
std::vector<std::string> CRITDBF::acSubCodCrit(std::string_view /*prefix*/, int /*plan*/, int /*level*/) const { return {}; }
bool CRITDBF::lVrfLstCods(std::string_view /*text*/, CONTROLE* /*control*/, int /*plan*/, int /*level*/, bool /*noneAllowed*/) const { return false; }
bool CRITDBF::lCodCritSel(std::string_view /*code*/, std::string_view /*list*/) const { return false; }
std::string CRITDBF::cLstSimples(std::string_view /*list*/, int /*level*/) const { return {}; }
std::string CRITDBF::cTxtSaySel(int /*plan*/, int /*level*/) const { return {}; }
std::string CRITDBF::cMsgGetSel(int /*plan*/, int /*level*/) const { return {}; }
bool CRITDBF::lSubstTagReq(std::string_view /*item*/, std::string_view /*subCode*/, int /*n*/, std::string& /*text*/) { return false; }
bool CRITDBF::lParseReqs(std::string_view /*text*/, std::vector<int>& /*classes*/, std::vector<std::string>& /*texts*/) { return false; }
ListaAbrevs CRITDBF::aaCarregaAbrevs() { return {}; }
std::string CRITDBF::cExpandeAbrevs(std::string_view /*text*/, const ListaAbrevs& /*list*/) { return {}; }
int CRITDBF::nIDnome(int /*plan*/, int /*level*/, bool /*plural*/) { return 0; }
bool CRITDBF::lBuscaCodCrit(std::string_view /*code*/, int& /*level*/, int& /*flags*/) const { return false; }

} // namespace vorlap
