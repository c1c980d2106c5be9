#pragma once
// HISTDISCDBF: the history of the remote consensus, table "HISTDISC": per candidate, stage and
// item, rounds of one proposal (PARECER 2) and the other examiners' opinions (3 agree, 4
// disagree). Only evaluation types with the remote consensus create it.
//
// The rows of the current round of one (candidate, stage, item) are kept in memory (the round
// buffer) until a write or a question about another key.

#include "data/base/shareddbf.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class BASEVORLANE;
class BITMAP;

class HISTDISCDBF : public SHAREDDBF {
public:
    static constexpr int MAXRODADA = 99; // RODADA has two digits

    BASEVORLANE* oBase = nullptr;
    int nBuffCand = -1;
    int nBuffCons = 0;
    std::string cBuffItem;
    int nBuffRodada = 0;
    std::vector<int> anBuffEx;
    std::vector<double> anBuffPerc;
    std::vector<std::string> acBuffDetPon;
    std::vector<int> anBuffParecer;
    std::vector<std::string> acBuffTexto; // deciphered
    std::vector<long> anBuffReg;
    std::shared_ptr<BITMAP> oBmpParecer;
    int nBlocoPerc = 0;
    int nBlocoIni = 0;

    HISTDISCDBF& Cria(BASEVORLANE* registry, std::string_view folder, int user);
    void Fim() override;

    int nParecerAtual(int candidate, int stage, const std::string& item, int examiner);
    void ParecerAtual(int candidate, int stage, const std::string& item, int examiner, int proposer,
                      int& round, double& score, std::string& detail, int& opinion,
                      std::string& text);
    bool lVaiFecharRodada(int candidate, int stage, const std::string& item, int proposer);
    bool lSalvaProposta(int candidate, int stage, const std::string& item, int proposer,
                        double score, const std::string& detail, const std::string& text);
    bool lSalvaParecer(int candidate, int stage, const std::string& item, int examiner,
                       int proposer, int opinion, const std::string& text);
    std::string cHistorico(int candidate, int stage, const std::string& item);
    void LimpaBuffRodada();
    // Loads the buffer for the key (area 0: an area of its own).
    void AtzBuffRodada(int area, int candidate, int stage, const std::string& item);
};

} // namespace vorlap
