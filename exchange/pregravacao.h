#pragma once
// The checks run before the open evaluation is written for a purpose: what is missing from
// the examiner's comments and scores, from the team report and from the consensus, and what
// the scoring object has to say. Widget-free: the findings are texts; LTESTAGRAVA shows them.

#include <string>
#include <vector>

namespace vorlap {

class SISPON;

// One item of the criteria tree and its topics of the excellence plan, in table order.
struct ItemVerificado {
    std::string item;
    std::vector<std::string> topicos;
};

// A comment as the checks see it.
struct ComentarioVerificado {
    int examinador = 0;
    std::string codigo; // criterion code, trailing blanks removed
    int sinal = 0;      // 1, 2 strengths; 3, 4 opportunities; 5 "NA"
    bool visita = false;
};

// An examiner's score row.
struct PontuacaoVerificada {
    int examinador = 0;
    std::string item;
    double perc1 = -1;
    double perc2 = -1;
    std::string detalhe2;
};

// An item's consensus scores.
struct ConsensoVerificado {
    std::string item;
    double perc1 = -1; // first stage
    double perc2 = -1; // after the visit
    std::string detalhe2;
};

// Everything the checks read, gathered once.
struct DadosPreGravacao {
    int examinador = 0; // the control table's NUMEX
    bool topCoringa = false;
    std::string iniREX, iniRA;
    std::vector<ItemVerificado> itens;
    std::vector<ComentarioVerificado> comRex;
    std::vector<ComentarioVerificado> comRa;
    std::vector<PontuacaoVerificada> ponEx;
    std::vector<int> examinadoresPontuam; // the team's scoring examiners
    std::vector<ConsensoVerificado> consenso;
    int candidato = -1;
    SISPON* sisPon = nullptr; // the scoring object; none: nothing to say
};

// The findings of one check bit (1, 2, 4, 8, 16, 32, 128, 256), without the bullet, the
// sub-findings already carrying theirs.
std::vector<std::string> achadosDoBit(int bit, const DadosPreGravacao& dados);

// The open evaluation's data for the checks, read from its folder's tables; the comments and
// scores are read only for the bits of the mask.
DadosPreGravacao lePreGravacao(const std::string& folder, int mask);

// The examiner's comments in the individual comments table and his item scores whose initial
// percentage is blank, in the folder's tables; false when a table cannot be read.
bool contaProtocoloPasta(const std::string& folder, int examiner, int& comments, int& blankScores);

// Percentage of a part in a whole, rounded half up to a whole number (0 for no whole).
int percentualInteiro(int part, int whole);

} // namespace vorlap
