#pragma once
// PONITEMDBF: the item scores, table "PONITEM": one row per candidate and item with the
// item's maximum points, the statistics of the examiners' scores (a cache recomputed by
// lAtualiza) and the consensus score in three stages, each with its enciphered discussion.
// A later stage follows an earlier one until it is given on its own.
//
// Statistics use integer tenths of a percent and round half away from zero. Examiner and
// candidate 0 mean none.

#include "data/base/shareddbf.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class BASEVORLANE;
class BITMAP;
class CONTROLE;
class EDITORPON;
class JANELA;
class SISPON;

class PONITEMDBF : public SHAREDDBF {
public:
    static constexpr int MAXEX = 16; // examiner columns PERCEX1 ... PERCEX16

    BASEVORLANE* oBase = nullptr;
    SISPON* oSisPon = nullptr;
    std::vector<int> anEx; // examiners of the last statistics run
    int nPrimCampoPercEx = 0;
    int nPrimCampoParEx = 0;
    std::shared_ptr<BITMAP> oBmpParecer; // "ConsensoRemoto.bmp", cells of 17 x 17
    int nBlocoPC1 = 0, nBlocoPC2 = 0, nBlocoPC3 = 0;
    int nBlocoPercEx = 0, nBlocoParEx = 0, nBlocoPerda = 0;

    PONITEMDBF& Cria(BASEVORLANE* registry, std::string_view folder, int user, SISPON* scoring);
    // 5 blanks for -1, else the points lost by the current row of the selected area.
    std::string cPerda(double score);
    void Fim() override;

    bool lChkRegs(int candidate);
    bool lChkPtMax(int candidate, bool fix);
    void ResetaPtMax(int candidate);
    // Recomputes the statistics of the candidate's rows from the examiners' revised (or
    // individual) scores; the examiners default to the candidate's scoring examiners.
    bool lAtualiza(int candidate, const std::optional<std::vector<int>>& examiners = {},
                   bool revised = true);
    // The consensus dialog of the area's current row for the stage; the browser is not used.
    bool lEdita(JANELA* parent, CONTROLE* browser, int area, int stage, int proposer = 0);
    // The automatic proposal of an item's consensus: it writes the score and detail of stage 2
    // (and stage 1 with the flag), and of the stages after them that follow, while no person
    // saved that stage or an earlier one (its stamp or its discussion); it never stamps.
    struct Proposta {
        bool lProposta = false; // some stage took the proposal
        bool lMantida = false;  // a stage the proposal was meant for kept a person's save
    };
    Proposta AutoCalcPerc(int candidate, const std::string& item, bool withStage1 = false);
    struct Propostas {
        int nPropostas = 0; // items whose consensus took the proposal
        int nMantidas = 0;  // items whose saved consensus was kept
    };
    Propostas AutoCalcArray(int candidate, const std::vector<std::string>& items, bool withStage1);
    std::string cTextoPerc(int area, int stage, bool simple, int candidate = 0,
                           const std::string& item = {});
    // Whether a person saved the stage of the area's current row: only a person's save stamps
    // a stage; a proposal, and a stage that follows an earlier one, leave its stamp blank.
    bool lGravadaPorPessoa(int area, int stage);
    // The stage's score text of the area's current row as the score grids and Form 16 show it:
    // a figure no person saved at that stage in parentheses, "(20.0%)"; no figure, the empty
    // text of cTextoPerc.
    std::string cTextoPercMarcado(int area, int stage, bool simple);
    // What those parentheses mean, as the grids and Form 16 explain them: before the visit the
    // figure is the automatic proposal; after it, it may also follow the consensus.
    static std::string cLegendaPercMarcado(bool segueConsenso);
    bool lMudouPerc(int area, int stage);
    void CopiaPerc(int sourceArea, int targetArea, int stage);
    void Conta(int stage, int& total, int& empty, int& discussed);
    void TemConsenso(int candidate, bool& stage1, bool& stage2, bool& stage3);
    bool lPodeInicEstatRO(int candidate);
    void InicEstatRO(int candidate, int examiner);
    double nPontosMax(int candidate, const std::string& item,
                      std::optional<double> newValue = std::nullopt);
    void InsColsPercExs(std::vector<std::string>& columns, int position);
    void InsColsParExs(std::vector<std::string>& columns, int position);
    // MED (1), MEDPOND (2), MEDSIGMA (3) or MEDPARC (4) of the area's current row.
    double nPegaMedia(int area, int kind);
    CAMPODBF aCampoPercEx(int k);
    CAMPODBF aCampoParEx(int k);
    std::string cPercEx(int k);
    int nParecerEx(int k, int stage);
    // The dialog's Ok check (the discussion as typed in the box).
    bool lVrfEdita(int candidate, int stage, int proposer, EDITORPON* frame, CONTROLE* box,
                   const std::string& discussion, const std::string& item, double range,
                   double stage1Score);
    // Writes the dialog's consensus (confirmed); false, with ALERTA, when the write failed.
    bool lFimEdita(int area, long record, int stage, int proposer, EDITORPON* frame,
                   const std::string& discussion, bool confirmed);
};

// The sigma-trimmed mean: the mean of the values within sigma x M / 2 of the mean (M the
// setting "MultiploSigma", 1 when absent; sigma the population deviation); -1 for no values or
// none within the band. The mean is computed when not given.
double NMEDIASIGMA(const std::vector<double>& values, std::optional<double> mean = std::nullopt);

} // namespace vorlap
