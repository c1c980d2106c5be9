#pragma once
// The questionnaire forms A, AEX, ASR and AP: every examiner's answers to an end-of-cycle
// questionnaire, section by section, with the chosen option of each multiple-choice question,
// the written observations and, for scored sections, a box of the section means. One
// generator draws all four; FORMAVAL is the dialog of A, ASR and AP, FORMAVEX the one of AEX.
#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class AVCICPERGDBF;
class AVCICRESPDBF;
class CAIXADIALOGOVORLANE;
class IMPRESSORAEMF;

// --- the widget-free core ----------------------------------------------------------------------
// The option texts and percentages of a question, read as value texts (never evaluated): one
// percentage per option text; an entry missing from the percentages, or not a number, is -1.
void LeOpcoesFormAval(const std::string& optionsText, const std::string& percentsText,
                      std::vector<std::string>& options, std::vector<double>& percents);

// A section's mean in tenths of a percent: the sum of its options' percentages (in tenths)
// over its questions, rounded half away from zero; -1 when the sum is -1 (a choice question
// without an option) or the section has no question.
long long nMediaSecaoAval(long long sumTenths, int questions);
// The mean as the totals box prints it: width 5, one decimal, "%"; six dashes for -1.
std::string cMediaSecaoAval(long long meanTenths);

// What a questionnaire type (1 A, 2 AEX, 3 ASR, 4 AP) prints: the name of the form, the
// page-file prefix, the text after the examiner's name; and its two tables (null while the
// evaluation has none).
struct TipoFormAval {
    std::string cNome;
    std::string cPrefixo;
    std::string cAposNome;
    AVCICPERGDBF* oPerg = nullptr;
    AVCICRESPDBF* oResp = nullptr;
};
TipoFormAval tipoFormAval(int type);
// The type of a print code (3100 1, 3110 2, 3120 3, 3130 4); 0 for any other.
int nTipoFormAval(int code);

// --- the pages -----------------------------------------------------------------------------------
// Page change: "Continua..." and the end of the open page, a new page with its head (the
// examiner's header on his first page); `line` becomes the body's first line and `page`
// counts the examiner's pages.
void FORMAVALPAG(IMPRESSORAEMF& canvas, const std::string& formName, double& line, int& page,
                 int candidate, int examiner, const std::string& afterName);
// The pages of every examiner of the list (with its candidate number; -1 is the evaluation's
// candidate), one after another.
void DesenhaFormAval(IMPRESSORAEMF& canvas, int type, const std::vector<int>& candidates,
                     const std::vector<int>& examiners);
// The road: the canvas, the dialog closed, the pages under the wait window, then the preview
// or the printer. The count of prints in progress is held throughout. True when pages were
// made.
bool GERAFORMAVAL(int type, const std::vector<int>& candidates, const std::vector<int>& examiners,
                  bool preview, CAIXADIALOGOVORLANE* dialog);

// --- the dialogs
// ----------------------------------------------------------------------------------- The dialog of
// 3100, 3120 or 3130 (any other code does nothing); open, it is brought back.
void FORMAVAL(int code);
// The dialog of AEX: the fellow examiners, one (choice 1) or all (choice 2).
void FORMAVEX(std::optional<int> examiner = std::nullopt);
// The print of AEX: choice 1 the examiner, 2 the whole list.
bool IMPFORMAEX(int choice, int examiner, const std::vector<int>& list, bool preview,
                CAIXADIALOGOVORLANE* dialog);
// The fellow examiners of the register: every examiner but the evaluation's own.
std::vector<int> anColegasFormAval();
// The open dialog of a print code (3100-3130), or null.
CAIXADIALOGOVORLANE* dialogoFormAval(int code);

} // namespace vorlap
