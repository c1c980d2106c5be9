#include "data/termos.h"

namespace vorlap {

std::string CTRADUZTOKEN(std::string_view /*token*/) { return {}; }
std::string CZEROSESQ(long long /*number*/, int /*width*/) { return {}; }
std::string CSTRPERC(double /*percentage*/, int /*width*/, int /*decimals*/, bool /*sign*/) { return {}; }
std::string CTXTPERC(double /*percentage*/, int /*width*/, int /*decimals*/, bool /*shortForm*/) { return {}; }
double NTXTPARAPERC(std::string_view /*text*/) { return 0; }
std::string CNTXPERC(double /*percentage*/, int /*width*/, std::optional<int> /*decimals*/) { return {}; }
std::string CTRIMSUBCOD(std::string_view /*subCode*/) { return {}; }
std::string CNTXMEMO(std::string_view /*text*/) { return {}; }
std::string CPFOMPARAC(int /*code*/) { return {}; }
std::string CPFOUOM(int /*code*/) { return {}; }
std::string CNTXPFOM(int /*code*/) { return {}; }
void OPCOESPFOM(int /*plan*/, std::vector<std::string>& /*texts*/, std::vector<int>& /*codes*/) {  }
std::string CPLANOPARAC(int /*plan*/) { return {}; }
void OPCSITEXCEL(std::vector<std::string>& /*texts*/, std::vector<int>& /*codes*/) {  }
std::string CSITPARAC(int /*code*/) { return {}; }
std::string CDEPPARAC(int /*code*/) { return {}; }
void OPCSITDEP(std::vector<int>& /*codes*/, std::vector<std::string>& /*texts*/) {  }
bool LSITDEPVISIVEL(int /*code*/) { return false; }
std::string CPARECERPARATXT(int /*code*/) { return {}; }
std::string CDHATUAL() { return {}; }
std::string CDEHPARADH(Date /*date*/, std::string_view /*time*/) { return {}; }
std::string CDHPARATXT(std::string_view /*stamp*/) { return {}; }
Date DDHPARAD(std::string_view /*stamp*/) { return {}; }
std::string CTXTLSTEXS(const std::vector<int>& /*examiners*/) { return {}; }
std::string CPICTLISTA(std::string_view /*list*/, std::optional<int> /*width*/, bool /*none*/) { return {}; }
std::string CTXTBULLETS(std::string /*text*/, const std::vector<std::string>& /*lines*/, std::string_view /*bullet*/, std::string_view /*separator*/) { return {}; }
bool LCODCRITSELECIONADO(std::string_view /*code*/, std::string_view /*list*/) { return false; }
bool LEHDDVORLANE(std::string_view /*folder*/) { return false; }
long NCORPADRAO(int /*n*/) { return 0; }
long NCOREXPADRAO(int /*n*/) { return 0; }
void registerDataFunctions() {  }

} // namespace vorlap
