#pragma once
// What the table classes need of the scoring object of the open evaluation and of the scoring
// systems' other services. The scoring subsystem implements SISPON per award model and installs
// its factory and functions at start-up; tests install small ones.
//
// "plan" is 1 (the excellence plan) in every call of the table classes. Scores are 0 to 100
// with one decimal, -1 for none; a score detail travels as its value text. Where a call takes
// an examiner or a candidate, 0 means none (-1 is a real candidate: every record the program
// creates has candidate -1).

#include "support/value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class CONTROLE;
class JANELA;
class CRITDBF;

// The score editor that a scoring object builds for an item: a frame panel placed in the
// dialog, which takes the toolkit's placement and sizing through its control.
class EDITORPON {
public:
    virtual ~EDITORPON() = default;
    virtual bool lVerifica() = 0;
    virtual double nValPerc() = 0;        // the item score, -1 while incomplete
    virtual std::string cValDetPon() = 0; // the detail as a value text
    virtual CONTROLE* oControle() = 0;
};

// The row of check boxes of the scoring factors of one comment.
class GETFATORES {
public:
    virtual ~GETFATORES() = default;
    // Shows the boxes of the topic's item type and ticks those whose codes are in the text;
    // without factor codes the ticks stay.
    virtual void Atualiza(const std::string& topic,
                          const std::optional<std::string>& factorCodes) = 0;
    virtual std::string cValAtrib() = 0; // the codes of the ticked boxes
    virtual CONTROLE* oControle() = 0;
};

class SISPON {
public:
    virtual ~SISPON() = default;
    virtual std::string cIDgetPerc(int plan) = 0;
    virtual std::string cDetPonVazio(int plan, const std::string& item) = 0;
    virtual std::string cTxtPerc(int plan, const std::string& item, double score,
                                 const std::string& detail, bool simple) = 0;
    virtual std::string cTxtPercDet(int plan, const std::string& item, double score,
                                    const std::string& detail) = 0;
    // The editor placed in the dialog; it belongs to the dialog.
    virtual EDITORPON* oGetPon(int plan, JANELA* dialog, const std::string& item, double score,
                               const std::string& detail, int examiner, int candidate) = 0;
    // Warning lines about a score (empty when there is nothing to say); grave is set.
    virtual std::vector<std::string> acTstPonREX(int examiner, const std::string& item,
                                                 double score, const std::string& detail,
                                                 bool& grave) = 0;
    virtual std::vector<std::string> acTstPonItem(int candidate, const std::string& item,
                                                  double score, const std::string& detail,
                                                  bool& grave) = 0;
    // A proposed score and detail, or false when the model proposes none.
    virtual bool lAutoCalcPerc(int examiner, int candidate, const std::string& item, double& score,
                               std::string& detail) = 0;
    virtual bool lNecDiscu(const std::string& item, double range, std::string& message) = 0;
    // 0 when the comment is valid, else its code (5 factors missing, 4 text too short), with
    // the warning shown unless silent. Changes nothing.
    virtual int nValidaCom(const std::string& commentCode, int sign, const std::string& plainText,
                           const std::string& factorCodes, int requirement, bool silent) = 0;
    virtual std::string cTextoCom(const std::string& item, const std::string& plainText,
                                  const std::string& factorCodes, bool bestPractice) = 0;
    virtual int nConjFatores() = 0;

    // --- the further answers that editors and reports ask for; a scoring object that does
    // not give them answers neutrally (no detail, no factors, nothing to say).
    // Kind of score detail of a plan: 0 none, 4 list of macro-factor percentages.
    virtual int nTipoDetPon(int /*plan*/) { return 0; }
    // Whether reports print the partial percentages of the plan.
    virtual bool lUsaSubPerc(int /*plan*/) { return false; }
    // The macro-factor identifiers of an item type (1 process, 2 results), in table order.
    virtual std::vector<std::string> acIdFator(int /*itemType*/) { return {}; }
    // The sub-factor identifiers of an item type, in factor-box order.
    virtual std::vector<std::string> acIdSubfat(int /*itemType*/) { return {}; }
    // The factor boxes of an item type: short and long names, identifiers, fixed ticks.
    virtual void InfoFatores(int /*plan*/, int /*itemType*/, std::vector<std::string>& shortNames,
                             std::vector<std::string>& longNames, std::vector<std::string>& ids,
                             Array& fixedTicks) {
        shortNames.clear();
        longNames.clear();
        ids.clear();
        fixedTicks.clear();
    }
    virtual int nQtdSubfats(int /*itemType*/) { return 0; }
    // The number of factor boxes a comment row needs.
    virtual int nMaxSubfats() { return 0; }
    // The percentages a macro-factor may take.
    virtual std::vector<double> anOpcPercFator(const std::string& /*macroFactor*/) { return {}; }
    // The texts of the partial percentages of a detail.
    virtual std::vector<std::string> acTxtSubPerc(int /*plan*/, const std::string& /*item*/,
                                                  const std::string& /*detail*/) {
        return {};
    }
    // The items whose individual scores diverge, per examiner (parallel to the examiners; an
    // empty list: the candidate's scoring examiners); `allItems` receives every listed item.
    virtual std::vector<std::string> acItensDesig(std::vector<int> examiners,
                                                  std::vector<bool> /*selected*/,
                                                  std::string& allItems) {
        allItems.clear();
        return std::vector<std::string>(examiners.size());
    }
    // Warning lines about visit observations; grave is set.
    virtual std::vector<std::string> acTstOVs(const Value& /*first*/, const Value& /*second*/,
                                              bool& grave) {
        grave = false;
        return {};
    }
    // Whether a comment assistant is offered.
    virtual bool lTemAssistente(const std::string& /*commentCode*/, int /*sign*/) { return false; }
};

struct ScoringServices {
    // The scoring object of a scoring-system code over the criteria tree.
    std::function<std::unique_ptr<SISPON>(int code, CRITDBF* criteria)> criaSisPon;
    // Whether a score detail read back from its value text is a results-statistics detail.
    std::function<bool(const Value& detail)> lehDetPonEstatRo;
    // The factor boxes in a parent panel.
    std::function<std::unique_ptr<GETFATORES>(CONTROLE* parentPanel)> criaGetFatores;
    // The statistics report of a results detail: lines of text and, parallel to them, the
    // value printed at the right of each (empty for none). A line of a carriage return alone
    // separates two factors; an empty line is a small gap.
    std::function<void(const Value& detail, std::vector<std::string>& lines,
                       std::vector<std::string>& values)>
        relEstatRo;
};

// Replaces the installed services (an empty member: that service is missing).
void installScoringServices(ScoringServices services);

// The scoring object of the open evaluation: the opening stores it and the closing releases
// it; empty while no evaluation is open.
inline std::unique_ptr<SISPON> OSISPON;

// The calls the data subsystem makes; null or false while nothing is installed.
std::unique_ptr<SISPON> OCRIASISPON(int code, CRITDBF* criteria);
bool LEHDETPONESTATRO(const Value& detail);
std::unique_ptr<GETFATORES> CRIAGETFATORES(CONTROLE* parentPanel);
// The statistics report; false (lists emptied) while no report is installed.
bool RELESTATRO(const Value& detail, std::vector<std::string>& lines,
                std::vector<std::string>& values);

} // namespace vorlap
